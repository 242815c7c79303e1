#pragma once
// What the game's localization engine and the publisher's twin share: the registered language
// entries, the start choice from the saved code or the device's language, the switch to another
// entry, the redraw of every text already written, and the fitting of texts into their fields.
//
// Fitting: a text is written bold into a field whose box was drawn for one language, broken into
// lines at spaces and shrunk one point at a time until it takes at most the given number of lines and
// fits the box less 5 units each way; a few languages are then drawn smaller ("SV" 2 points, "FR"
// and "PL" 1 point), and the field is moved so that the text block sits on the box's vertical centre.
// The first write of a field records its key (locText) or its centre and size (writeInArea); every
// later write and every language change uses the record, so a field keeps its first settings.
//
// The redraw lists hold their fields weakly: a field that the display tree has let go of drops out
// of the lists instead of being kept alive (or rewritten) for ever.
#include <array>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "game/localization/LocLanguage.h"
#include "game/localization/LocalizationDictionary.h"
#include "runtime/display/MovieClip.h"
#include "runtime/display/TextField.h"

namespace game {

class LocalizationBase : public LocalizationDictionary {
public:
    static constexpr const char* MENU_ALIGNMENT_LEFT = "menuAlignmentLeft";
    static constexpr const char* MENU_ALIGNMENT_CENTER = "menuAlignmentCenter";
    static constexpr const char* CASE_UP = "caseUp";
    static constexpr const char* CASE_LOW = "caseLow";
    static constexpr const char* CASE_NO = "caseNo";
    static constexpr const char* CASE_UP_FIRST_ALL = "caseUpFirstAll";
    static constexpr const char* CASE_UP_FIRST = "caseUpFirst";
    // Width margin of the line breaking.
    static constexpr int WIDTH_MARGIN = 0;
    // The saved choice: the entry's short code under "loc" of the store "localization", shared by
    // every catalogue. "locEntry" holds the entry's flag label as well, because two entries may
    // share a short code ("EN": en_us and en_uk; "AR": es_ar and Arabic).
    static constexpr const char* STORE_NAME = "localization";
    static constexpr const char* STORE_FIELD = "loc";
    static constexpr const char* STORE_ENTRY_FIELD = "locEntry";
    // The fitting never goes below this size and tries at most this many sizes.
    static constexpr int MIN_FONT_SIZE = 1;
    static constexpr int MAX_FIT_PASSES = 100;

    // Settings of a field written by locText, taken from its first write.
    struct TextRecord {
        std::string key;
        int centre = 0;  // top plus half the height, cut to a whole number
        int lineLimit = 1;
        std::string caseMode;
        int startSize = 0;  // the field's font size then, plus one
        bool toCenter = true;
    };
    // Settings of a field written by writeInArea directly, taken from its first write.
    struct AreaRecord {
        std::string fittedText;  // the text as fitted last (with the breaks the fitting made)
        std::string givenText;   // the text handed in last, before any break was made
        double centre = 0;
        int lineLimit = 1;
        int startSize = 0;
        bool toCenter = true;
    };

    ~LocalizationBase() override;

    // Chooses the start language: the saved entry, else the device's language (first two letters,
    // upper-cased, searched from the last registered entry), else the first entry; and switches to it.
    void loadCookiesOrUseOSlangOrSetDefault();
    // Rewrites every field written through locText (with its recorded key), then redrawAreas().
    void redrawTextFieldsText();
    // Refits every field written through writeInArea directly.
    void redrawAreas();
    // Makes a two-frame clip a hover button (frame 2 under the pointer); a second call does nothing.
    void mcToBtn(rt::MovieClip& clip);
    // Records a periodic redraw entry that nothing acts on (kept for callers of the old interface).
    void redrawEveryNseconds(double seconds, int framesPerSecond = 30);

    // Writes the key's text in the current language into the field, fitted into at most maxLine
    // lines; a key without text shows as "!!!" + key + "!!!". setY records the field on its first
    // write; a recorded field always uses its recorded key and settings. Does nothing before the
    // first language choice.
    void locText(rt::TextField& field, const std::string& key, int maxLine = 3, bool setY = true,
                 const std::string& caseMode = CASE_NO, bool toCenter = true);
    // locText with record and re-centre on.
    void lcTxt(rt::TextField& field, const std::string& key, int maxLine = 3, const std::string& caseMode = CASE_NO);
    // Fits a given text into the field, starting at `size` (-1: the field's own size) and shrinking;
    // setY records the field on its first write (unless fromLoc), and a recorded field keeps its
    // recorded centre, line limit, start size and re-centre flag.
    void writeInArea(rt::TextField& field, const std::string& text, int maxLine = 1, int size = -1,
                     bool toCenter = true, bool setY = true, bool fromLoc = false);

    // The text in one of the case modes; any other mode leaves it unchanged. Only the plain space
    // starts a word for "caseUpFirst" (the first word) and "caseUpFirstAll" (every word).
    static std::string changeCase(const std::string& text, const std::string& caseMode,
                                  const std::string& languageCode = "");

    // The language tag texts are laid out in for an entry's flag label ("ja", "zh-CN", "pt-BR").
    static std::string languageTag(const std::string& iconLabel);

    // Called after every language change when set.
    std::function<void()> changeLangEvent;

    // --- state, for the callers and the tests ---
    const LocLanguagePtr& langNow() const { return _langNow; }
    const std::vector<LocLanguagePtr>& languages() const { return _arrLang; }
    LocLanguagePtr languageByIcon(const std::string& iconLabel) const;
    // Size offset of a short code, and of the current entry.
    int sizeAdditive(const std::string& shortCode) const;
    int sizeAdditive() const { return _langNow ? sizeAdditive(_langNow->shortCode) : 0; }
    // Width factor of the last fitting (1, or 1.1 for fields squeezed to 0.75 or 0.8 of their height).
    double widthFactor() const { return _dSclX; }
    // Fields still alive on each redraw list.
    std::size_t redrawListSize() const;
    std::size_t redrawAreasSize() const;
    const TextRecord* textRecord(const rt::TextField& field) const;
    const AreaRecord* areaRecord(const rt::TextField& field) const;
    const std::map<std::string, std::array<long long, 3>>& redrawStack() const { return _redrawStack; }

protected:
    // logPrefix is the bracketed prefix of this engine's own debug lines.
    explicit LocalizationBase(std::string logPrefix);

    // Registers one entry; its data file (by data class name) is read now.
    void addLanguage(const std::string& dataClass, const std::string& iconLabel, const std::string& shortCode,
                     const std::string& longName);
    // The same with the name the data file gives itself (its LANGUAGE_NAME_KEY), so that every
    // name the picker shows comes from the language files.
    void addLanguage(const std::string& dataClass, const std::string& iconLabel, const std::string& shortCode);
    static constexpr const char* LANGUAGE_NAME_KEY = "IDS_TR_LANGUAGE_NAME";
    // Switches to an entry: saves its code, parses its file, rewrites every listed field.
    void changeLang(const LocLanguagePtr& lang);

    // Hooks of the engine with the picker.
    virtual void onLanguageAdded(const LocLanguagePtr&) {}
    virtual void onLanguageShown(const LocLanguagePtr&) {}
    // The catalogue's keys, to report keys of a data file that the catalogue does not know.
    virtual const std::vector<std::string>* catalogueKeys() const { return nullptr; }

    void removeFromAreas(const rt::TextField& field);

    const std::string& logPrefix() const { return _logPrefix; }

    std::vector<LocLanguagePtr> _arrLang;
    LocLanguagePtr _langNow;
    std::map<std::string, int> _langSizeAdditive;
    double _dSclX = 1;
    std::map<std::string, std::array<long long, 3>> _redrawStack;

private:
    struct ListedText {
        std::weak_ptr<rt::TextField> field;
        TextRecord rec;
    };
    struct ListedArea {
        std::weak_ptr<rt::TextField> field;
        AreaRecord rec;
    };
    ListedText* findText(const rt::TextField& field);
    ListedArea* findArea(const rt::TextField& field);
    std::shared_ptr<rt::TextField> owned(rt::TextField& field) const;
    // Line count of the field's text at the format, breaking lines at spaces (see the .cpp); stops
    // breaking once the count passes lineLimit.
    int claclLen(rt::TextField& field, const rt::TextFormat& format, double k, int lineLimit);

    std::vector<ListedText> _redrawList;
    std::vector<ListedArea> _redrawListAreas;
    std::string _logPrefix;
};

}  // namespace game
