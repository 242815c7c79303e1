#pragma once
// The language picker: shows the flag and name of the current language; while the pointer rests on
// it a grid of one button per registered language fades in above it, and a tap on a button switches
// the language. Drawn by the art symbol LocComboBoxMc (frame 1 closed, 2 open; its parts `flag`, a clip
// with one frame per flag labelled by the entry's iconLabel, and `txt`); each button is a LocBtnMc
// (frame 1 normal, 2 highlighted; `txt`, `flag` with the extra frame "gg", and `msk`, which takes the
// pointer).
//
// Grid: with n the button's index from 0, c columns, w and h the button's width and height, row = n /
// c and column = n % c; x = column * w (flush left) or (150 - c * w) / 2 + column * w (centred); y =
// the picker's closed height + 8 + h * row, so rows grow downwards below the picker, which stands at
// the top of the screen. Each new button goes beneath the earlier ones; a panel lies behind them all.
// The buttons are drawn big enough for a child's finger, so the game's 27 entries take 5 columns.
// Their names are fitted when the grid is first shown.
//
// A press on the picker opens the popup in two frames (alpha +0.5 per frame); it stays open while
// the pointer is over the picker or any of its children and closes in three once the pointer leaves
// (alpha -0.5 per frame, then hidden); a tap on a language or a second press on the picker closes it
// at once, and so does taking the picker off the stage. The pointer merely resting over the picker
// opens nothing: a touch screen's pointer stays where the last finger was, and a grid opened by the
// picker reappearing under it would catch the child's next tap anywhere on the screen. The per-frame update runs only while the picker is on the stage.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "game/localization/LocLanguage.h"
#include "runtime/display/MovieClip.h"
#include "runtime/display/Shape.h"

namespace game {

class LocalizationBase;

class McComboBox : public rt::MovieClip {
public:
    using ChangeCallback = std::function<void(const LocLanguagePtr&)>;

    struct Button {
        std::shared_ptr<rt::MovieClip> clip;  // the LocBtnMc
        LocLanguagePtr lang;
    };

    // Made inside the art's LocComboBoxMc timeline (use create()).
    McComboBox(LocalizationBase* loc, ChangeCallback eventChangeLang, int flagColumnNum, std::string alignment);
    ~McComboBox() override;

    // A picker drawn by the art symbol LocComboBoxMc (empty, and logged, when the art lacks it).
    static std::shared_ptr<McComboBox> create(LocalizationBase* loc, ChangeCallback eventChangeLang,
                                              int flagColumnNum = 3,
                                              const std::string& alignment = "menuAlignmentCenter");

    // Adds the button of one entry.
    void addLang(const LocLanguagePtr& lang);
    // Shows the entry as the current language: its flag and its name in upper case.
    void redrawChosenLang(const LocLanguagePtr& lang);
    // The picker itself, or none while it holds fewer than 2 buttons.
    std::shared_ptr<McComboBox> INS();
    // The engine that owns the picker goes away: from now on taps and refits do nothing.
    void detachEngine();
    // Fits the buttons' names (once; the grid's first showing does it).
    void fitButtonNames();

    // --- state, for the tests ---
    const std::shared_ptr<rt::Sprite>& selectPopUp() const { return _selectPopUp; }
    bool selectPopUpShow() const { return _selectPopUpShow; }
    const std::vector<Button>& buttons() const { return _arrBtn; }
    int flagColumnNum() const { return _flagColumnNum; }
    // Height of the picker's own art (the popup below it left out).
    double closedHeight() const { return _closedHeight; }
    const std::string& alignment() const { return _alignment; }

private:
    void update();
    double gridTop() const;
    void drawPanel();
    void closeAtOnce();
    bool isPopupPart(const rt::EventDispatcher* target) const;
    void choose(const LocLanguagePtr& lang);
    void startUpdates();
    void stopUpdates();

    LocalizationBase* _loc;
    ChangeCallback _eventChangeLang;
    int _flagColumnNum;
    std::string _alignment;
    std::shared_ptr<rt::Sprite> _selectPopUp;
    bool _selectPopUpShow = false;  // open (or opening): pressed, and the pointer still over it
    bool _pointerOver = false;
    std::vector<Button> _arrBtn;
    double _closedHeight = 0;
    std::shared_ptr<rt::Shape> _panel;
    bool _namesFitted = false;
    rt::ListenerId _enterFrameId = 0;
};

}  // namespace game
