#pragma once
// A four-frame toggle button over an art clip: 1 on, 2 on with the pointer over it, 3 off, 4 off
// with the pointer over it. It stores itself in the clip's ctrl (ctrlOf) so a screen can reach
// and free it through the clip. The base does nothing on a tap; BtnSfx and BtnMus switch sound.
#include <memory>

#include "game/taskgame/interfaces/IFreeable.h"
#include "runtime/display/MovieClip.h"

namespace game::taskgame {

class SimButton : public IFreeable, public std::enable_shared_from_this<SimButton> {
public:
    explicit SimButton(std::shared_ptr<rt::MovieClip> clip);
    ~SimButton() override;
    // Wires the clip; call once, right after construction (the listeners hold the wrapper weakly).
    void attach();
    void free() override;
    const std::shared_ptr<rt::MovieClip>& clip() const { return _spr; }
    // The wrapper driving a clip, if any.
    static std::shared_ptr<SimButton> ctrlOf(const rt::DisplayObject& clip);
    // Frees the wrapper stored in a clip, if any.
    static void freeCtrlOf(const std::shared_ptr<rt::DisplayObject>& clip);

protected:
    virtual void onTap() {}
    // Toggles a switch from the clip's frame: on (1, 2) goes off on frame 4, off goes on on frame 2.
    // Returns the new state.
    bool toggleFrames();
    void showState(bool on);

    std::shared_ptr<rt::MovieClip> _spr;

private:
    rt::ListenerId tapId_ = 0, overId_ = 0, outId_ = 0;
};

class BtnSfx : public SimButton {
public:
    explicit BtnSfx(std::shared_ptr<rt::MovieClip> clip);
    static std::shared_ptr<BtnSfx> make(std::shared_ptr<rt::MovieClip> clip);
    void checkPress();

protected:
    void onTap() override;
};

class BtnMus : public SimButton {
public:
    explicit BtnMus(std::shared_ptr<rt::MovieClip> clip);
    static std::shared_ptr<BtnMus> make(std::shared_ptr<rt::MovieClip> clip);
    void checkPress();

protected:
    void onTap() override;
};

}  // namespace game::taskgame
