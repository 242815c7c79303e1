#pragma once
// The no-connection dialog: a holder (never shown itself) that builds its dialog on construction and
// shows it centred on its container, taken as the stage. The dialog's close and OK buttons remove it.
// Every raise builds a new holder and dialog, on top of any dialog already shown. While a dialog
// shows, its cover under it (dimmed, the size of the stage) takes every press, so nothing behind it
// can be used. The dialog owns its cover: the cover goes whenever the dialog leaves its container.
#include <memory>

#include "runtime/display/DisplayObjectContainer.h"
#include "runtime/display/MovieClip.h"
#include "runtime/display/Sprite.h"

namespace game::ads {

class NNetworkDialog;

class NNetwork {
public:
    // The holder made last.
    static inline std::shared_ptr<NNetwork> INS;

    // Makes a new holder on the container; it becomes INS.
    static std::shared_ptr<NNetwork> create(const std::shared_ptr<rt::DisplayObjectContainer>& container);

    explicit NNetwork(const std::shared_ptr<rt::DisplayObjectContainer>& container);

    // Shows the dialog on top (with its cover); nothing more when it already shows.
    void showDialog();
    void closeDialog();
    bool showing() const;
    const std::shared_ptr<NNetworkDialog>& dialog() const { return _nnetworkMc; }

private:
    std::weak_ptr<rt::DisplayObjectContainer> _dsp;
    std::shared_ptr<NNetworkDialog> _nnetworkMc;
};

// The dialog clip over the art symbol NNetworkDialogMc: message text_label, button okBtn with its
// label ok_label, button closeBtn. It shows the texts drawn in its art.
class NNetworkDialog : public rt::MovieClip {
public:
    static constexpr const char* SYMBOL = "NNetworkDialogMc";
    static constexpr const char* COVER_NAME = "nnetworkCover";
    // How dark the cover makes what lies behind the dialog.
    static constexpr double COVER_ALPHA = 0.5;

    NNetworkDialog();
    // Adds the cover (w x h at the container's origin) and then the dialog on top of the container.
    void showOn(rt::DisplayObjectContainer& container, double w, double h);
    // Takes the dialog, and with it its cover, off its container.
    void close();
    // The cover while the dialog shows; null otherwise.
    const std::shared_ptr<rt::Sprite>& cover() const { return cover_; }

private:
    void dropCover();
    std::shared_ptr<rt::Sprite> cover_;
};

}  // namespace game::ads
