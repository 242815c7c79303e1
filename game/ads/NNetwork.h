#pragma once
// The no-connection dialog: a holder (never shown itself) that builds its dialog on construction and
// shows it centred on its container, taken as the stage. The dialog's close and OK buttons remove it.
// One shows at a time: a raise while one shows gives that one back. While it shows, a cover under it
// (invisible, the size of the stage) takes every press, so nothing behind the dialog can be used.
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

    // Makes a holder on the container; it becomes INS. While INS's dialog shows, that holder instead.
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
