#pragma once
// The no-connection dialog: a holder (never shown itself) that builds its dialog on construction and
// shows it centred on its container, taken as the stage. The dialog's close and OK buttons remove it.
// Every raise builds a new holder and dialog, on top of any dialog already shown. While a dialog
// shows, a cover under it (invisible, the size of the stage) takes every press, so nothing behind
// it can be used.
#include <memory>
#include <vector>

#include "runtime/display/DisplayObjectContainer.h"
#include "runtime/display/MovieClip.h"
#include "runtime/display/Sprite.h"

namespace game::ads {

class NNetworkDialog;

class NNetwork : public std::enable_shared_from_this<NNetwork> {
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
    std::shared_ptr<rt::Sprite> cover_;
    // The holders whose dialogs show: a later raise replaces INS, and each must still close its own.
    static std::vector<std::shared_ptr<NNetwork>>& shown();
};

// The dialog clip over the art symbol NNetworkDialogMc: message text_label, button okBtn with its
// label ok_label, button closeBtn. It shows the texts drawn in its art.
class NNetworkDialog : public rt::MovieClip {
public:
    static constexpr const char* SYMBOL = "NNetworkDialogMc";
    NNetworkDialog();
    void setHolder(const std::shared_ptr<NNetwork>& holder) { holder_ = holder; }

private:
    void close();
    std::weak_ptr<NNetwork> holder_;
};

}  // namespace game::ads
