#pragma once
// The base of the six tooth tasks. It records the task's kind on its placeholder (mg), shows a
// highlight over a selectable tooth and turns a tap on it into the task's selection
// (Game::nextZub), and gives the default camera point (the task clip's position, fraction cut),
// progress share (0), start, press and teardown. free() may run any number of times.
//
// Kinds, by index: 0 brushing (McZubLet), 1 tartar (McZubStn), 2 injection (McZubUkol),
// 3 extraction (McZubDer), 4 floss (McZubNit), 5 gum spot (McZubPip).
#include <array>
#include <memory>

#include "game/taskgame/Ctrl.h"
#include "game/taskgame/interfaces/IClickable.h"
#include "game/taskgame/interfaces/IFreeable.h"
#include "game/taskgame/interfaces/IZub.h"

namespace game::taskgame {

class ZubBase : public Ctrl, public IZub, public IClickable, public IFreeable,
                public std::enable_shared_from_this<ZubBase> {
public:
    static constexpr int KINDS = 6;
    static const std::array<const char*, KINDS>& artClasses();
    // The kind of a task clip by its art class, tested from the gum spot down; -1 for none.
    static int kindOfClip(const rt::DisplayObject& clip);

    ZubBase(std::shared_ptr<rt::MovieClip> clip, std::shared_ptr<rt::MovieClip> placeholder);
    ~ZubBase() override;

    // Shows or hides the highlight and makes the tooth selectable or not.
    void glow(bool on);

    void startGame() override {}
    int xCam() const override;
    int yCam() const override;
    double proStep() const override { return 0; }
    void mDown() override {}
    void mUp() override {}
    void free() override;

    int kind() const { return kind_; }
    const std::shared_ptr<rt::MovieClip>& clip() const { return _mc; }
    const std::shared_ptr<rt::MovieClip>& placeholder() const { return _mcP; }
    bool glowing() const { return _glow && _glow->visible(); }
    bool selectable() const { return _evt; }

protected:
    // The task clip's position in the zoom container, fraction cut, and whether it is rotated.
    int clipX() const;
    int clipY() const;
    bool rotated() const;
    // Moves a child clip of the task clip into the task clip's parent, adding the task clip's
    // position so it stays where it was drawn; null (with a debug line) when the art has none.
    std::shared_ptr<rt::MovieClip> moveToolOut(const char* name);
    // Stops the named child clip of the task clip, and every clip inside it, where they stand: a
    // tool waits on its first frame until its task starts.
    void restTool(const char* name);
    // Takes a clip off its parent, if it has one.
    static void takeOff(const std::shared_ptr<rt::MovieClip>& clip);
    // One step of the level bar, a sound effect, and the task's completion.
    static void barStep();
    static void sfx(int n, int coolDown = 0);
    void complete();
    // Completes the task the first time only; completed() tells whether it has.
    void completeOnce();
    bool completed() const { return completed_; }
    // The pointer's position in the task clip's coordinates.
    rt::Point pointerInClip() const;

private:
    void onTap();

    std::shared_ptr<rt::MovieClip> _glow;
    bool _evt = false;
    bool completed_ = false;
    rt::ListenerId tapId_ = 0;
    int kind_ = -1;
};

}  // namespace game::taskgame
