#pragma once
// The base of the six tooth tasks. It records the task's kind on its placeholder (mg), shows a
// highlight over a selectable tooth and turns a tap on it into the task's selection
// (Game::nextZub), and gives the camera point (the task clip's position, fraction cut, moved by a
// tool task's offsets), the default progress share (0), press and teardown. free() may run any
// number of times.
//
// It also runs the life cycle every task goes through, so each kind keeps only its rules:
//   waiting     until startGame(): the task clip shows frame 2 and, for a tool task, the tool clip
//               moves out into the zoom container and plays its approach;
//   approach    a tool task until its tool reaches its ready frame, where the tool stops;
//   live        the kind's live step, once a displayed frame, until the kind calls withdraw()
//               (tartar completes straight from it);
//   withdrawal  a tool task until its tool stands on its last frame (the tool then goes and the
//               task clip shows its done frame); other kinds bring their own way out;
//   done        completed: the treatment screen was told once (Game::completeZub), and nothing
//               steps any more. A freed task is done too.
// A tool task whose art has no tool is completed at its first frame: nothing may stop the game.
//
// Kinds, by index: 0 brushing (McZubLet), 1 tartar (McZubStn), 2 injection (McZubUkol),
// 3 extraction (McZubDer), 4 floss (McZubNit), 5 gum spot (McZubPip).
#include <array>
#include <memory>
#include <optional>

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

    enum class Phase { Waiting, Approach, Live, Withdrawal, Done };

    ZubBase(std::shared_ptr<rt::MovieClip> clip, std::shared_ptr<rt::MovieClip> placeholder);
    ~ZubBase() override;

    // Shows or hides the highlight and makes the tooth selectable or not.
    void glow(bool on);

    // Starts a waiting task; at any other time it does nothing.
    void startGame() final;
    // One displayed frame of the life cycle.
    void upd() final;
    // The task clip's position, or a tool task's camera point.
    int xCam() const final;
    int yCam() const final;
    double proStep() const override { return 0; }
    void mDown() override {}
    // Every release lets the held finger go.
    void mUp() override { held_ = false; }
    void free() override;

    int kind() const { return kind_; }
    const std::shared_ptr<rt::MovieClip>& clip() const { return _mc; }
    const std::shared_ptr<rt::MovieClip>& placeholder() const { return _mcP; }
    bool glowing() const { return _glow && _glow->visible(); }
    bool selectable() const { return _evt; }

    Phase phase() const { return phase_; }
    // Started and not yet done.
    bool started() const { return phase_ != Phase::Waiting && phase_ != Phase::Done; }
    // Past the tool's approach (for a tool task, its appearance) and not yet done.
    bool ready() const { return phase_ == Phase::Live || phase_ == Phase::Withdrawal; }
    // In the live step.
    bool live() const { return phase_ == Phase::Live; }
    bool completed() const { return phase_ == Phase::Done; }
    // A finger held on the task, as the kind's press rules took it.
    bool held() const { return held_; }
    // The task's progress: 0 at the start, about 100 when its live step ends.
    double progress() const { return progress_; }

protected:
    // A tool task's tool: the child of the task clip that moves out at the start, the frame its
    // approach plays from, the frame the approach ends on, and the frame the task clip shows once
    // the tool has gone (0: the task clip keeps its frame); and the camera point, where the tool
    // works, as offsets from the task clip's position on an upright and on a rotated tooth.
    struct Tool {
        const char* name;
        int approachFrom, readyFrame, doneFrame;
        struct Offset {
            int dx, dy;
        } camera, cameraRotated;
    };
    // A tool task: the tool waits on its first frame until the task starts.
    ZubBase(std::shared_ptr<rt::MovieClip> clip, std::shared_ptr<rt::MovieClip> placeholder, Tool tool);

    // The kind's own start, with the task clip on frame 2 and the tool (if any, and if the art
    // has it) moved out but not yet playing.
    virtual void setUp() {}
    // Right after the tool began its approach.
    virtual void approachBegun() {}
    // One displayed frame of the live step.
    virtual void liveStep() {}
    // One displayed frame of the withdrawal. By default the tool plays to its last frame, then
    // stops and goes, the task clip shows the done frame, and the task completes.
    virtual void withdrawalStep();
    // Ends the live step: the tool plays on from where it stands, or from the given frame.
    void withdraw(int fromFrame = 0);
    // Completes the task the first time only.
    void completeOnce();
    // Takes a press as a held finger, or lets it go before the release.
    void hold() { held_ = true; }
    void letGo() { held_ = false; }
    // The tool clip, moved out into the zoom container; null before the start.
    const std::shared_ptr<rt::MovieClip>& tool() const { return tool_; }

    // Whether the task clip is rotated (an upper tooth).
    bool rotated() const;
    // Takes a clip off its parent, if it has one.
    static void takeOff(const std::shared_ptr<rt::MovieClip>& clip);
    // One progress step of the given share, and one step of the level bar.
    void advance(double share);
    // A sound effect.
    static void sfx(int n, int coolDown = 0);
    // The pointer's position in the task clip's coordinates.
    rt::Point pointerInClip() const;

private:
    void onTap();
    // The task clip's position in the zoom container, fraction cut.
    int clipX() const;
    int clipY() const;
    // Moves a child clip of the task clip into the task clip's parent, adding the task clip's
    // position so it stays where it was drawn; null (with a debug line) when the art has none.
    std::shared_ptr<rt::MovieClip> moveToolOut(const char* name);
    // Stops the named child clip of the task clip, and every clip inside it, where they stand.
    void restTool(const char* name);

    std::shared_ptr<rt::MovieClip> _glow;
    bool _evt = false;
    rt::ListenerId tapId_ = 0;
    int kind_ = -1;
    Phase phase_ = Phase::Waiting;
    bool held_ = false;
    double progress_ = 0;
    std::optional<Tool> toolSpec_;
    std::shared_ptr<rt::MovieClip> tool_;
};

}  // namespace game::taskgame
