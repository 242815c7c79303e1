// The four tool tasks (injection, extraction, floss, gum spot) share one life cycle: waiting with
// the tool resting in the task clip, the tool's approach after the start, the live step driven by
// the kind's input, the withdrawal, and one completion, after which nothing moves any more.
#include "taskgame/TaskGameFixture.h"

#include <functional>
#include <vector>

#include "runtime/device/Accelerometer.h"

namespace tasktest {
namespace {

namespace tg = game::taskgame;
using tg::ZubBase;
using Phase = ZubBase::Phase;

struct ToolCase {
    const char* art;
    const char* toolName;
    int approachFrom, readyFrame;
    int doneFrame;  // the task clip's frame once the tool has gone
    std::function<std::shared_ptr<ZubBase>(std::shared_ptr<rt::MovieClip>)> make;
    std::function<std::shared_ptr<rt::MovieClip>(ZubBase&)> tool;
};

template <class Task>
ToolCase toolCase(const char* art, const char* toolName, int approachFrom, int readyFrame, int doneFrame,
                  const std::shared_ptr<rt::MovieClip>& (Task::*tool)() const) {
    return {art,
            toolName,
            approachFrom,
            readyFrame,
            doneFrame,
            [](std::shared_ptr<rt::MovieClip> clip) { return std::make_shared<Task>(std::move(clip), nullptr); },
            [tool](ZubBase& t) { return (dynamic_cast<Task&>(t).*tool)(); }};
}

class ToolLifeCycleTest : public TaskGameTest {
protected:
    // One displayed frame of the live step, with the kind's input: a held finger after a spread,
    // alternating tilts, two-finger strokes left and right, a held finger pressed again after
    // each burst under a pinch.
    void liveFrame(ZubBase& task, int i) {
        auto g = game();
        switch (task.kind()) {
            case 2:
                g->zx = 1.1;
                task.mDown();
                return frameFor(task);
            case 3:
                rt::device::Accelerometer::setTilt(i % 2 ? -0.5 : 0.5, 0);
                frameFor(task);
                return frameFor(task);
            case 4:
                g->twoFinger = true;
                task.mDown();
                flossX_ += (i / 20) % 2 ? 10 : -10;
                player().stage().setMouse(flossX_, 0);
                return frameFor(task);
            case 5:
                g->zy = 1 / 1.1;
                task.mDown();
                return frameFor(task);
        }
    }
    double flossX_ = 400;
};

TEST_F(ToolLifeCycleTest, EveryToolTaskWaitsApproachesGoesLiveWithdrawsAndCompletesOnce) {
    enterTaskGame();
    const ToolCase cases[] = {
        toolCase<tg::ZubUkol>("McZubUkol", "ukl", 1, tg::ZubUkol::FRAME_READY, 3, &tg::ZubUkol::syringe),
        toolCase<tg::ZubDer>("McZubDer", "ukl", tg::ZubDer::FRAME_APPROACH, tg::ZubDer::FRAME_READY, 2,
                             &tg::ZubDer::forceps),
        toolCase<tg::ZubNit>("McZubNit", "nit", 1, tg::ZubNit::FRAME_READY, 3, &tg::ZubNit::container),
        toolCase<tg::ZubPip>("McZubPip", "pip", tg::ZubPip::FRAME_APPEAR, tg::ZubPip::FRAME_EMPTY, 3,
                             &tg::ZubPip::pip),
    };
    auto& stage = player().stage();
    for (const ToolCase& c : cases) {
        SCOPED_TRACE(c.art);
        auto clip = taskClipOnStage(c.art, 400, 300);
        clip->gotoAndStop(1);  // as the plan places it: the panel view
        auto* zoom = clip->parent();
        auto resting = clip->child<rt::MovieClip>(c.toolName);
        ASSERT_TRUE(resting);
        auto task = c.make(clip);
        std::vector<Phase> phases{task->phase()};
        auto note = [&] {
            if (task->phase() != phases.back()) phases.push_back(task->phase());
        };

        // Waiting: frames and presses pass, the tool rests on its first frame inside the task clip.
        for (int i = 0; i < 5; ++i) {
            task->mDown();
            frameFor(*task);
        }
        task->mUp();
        EXPECT_EQ(task->phase(), Phase::Waiting);
        EXPECT_FALSE(task->started());
        EXPECT_EQ(resting->parent(), clip.get());
        EXPECT_EQ(resting->currentFrame(), 1);
        EXPECT_EQ(task->progress(), 0);

        // Started: frame 2, the tool out in the zoom container playing its approach.
        task->startGame();
        note();
        auto tool = c.tool(*task);
        ASSERT_EQ(tool, resting);
        EXPECT_EQ(tool->parent(), zoom);
        EXPECT_EQ(clip->currentFrame(), 2);
        EXPECT_EQ(tool->currentFrame(), c.approachFrom);
        EXPECT_TRUE(tool->isPlaying());
        const double x = tool->x(), y = tool->y();
        task->startGame();  // a second start changes nothing
        EXPECT_EQ(task->phase(), Phase::Approach);
        EXPECT_EQ(tool->x(), x);
        EXPECT_EQ(tool->y(), y);
        EXPECT_EQ(tool->currentFrame(), c.approachFrom);

        // The approach ends on the ready frame, where the tool waits.
        int frames = 0;
        while (task->phase() == Phase::Approach && frames < 60) frameFor(*task), note(), ++frames;
        ASSERT_EQ(task->phase(), Phase::Live);
        EXPECT_TRUE(task->ready());
        EXPECT_EQ(tool->currentFrame(), c.readyFrame);
        EXPECT_FALSE(tool->isPlaying());
        EXPECT_GE(frames, c.readyFrame - c.approachFrom);
        EXPECT_EQ(task->progress(), 0);

        // Live: the kind's input moves it on until its rules end the live step.
        stage.setMouse(flossX_ = 400, 0);
        int steps = 0;
        while (task->phase() == Phase::Live && steps < 400) liveFrame(*task, steps++), note();
        task->mUp();
        ASSERT_EQ(task->phase(), Phase::Withdrawal);
        EXPECT_GT(task->progress(), 100 - 1e-9);
        EXPECT_TRUE(tool->isPlaying()) << "the tool plays its way out";

        // Withdrawal: the tool plays to its last frame, goes, and the task completes once.
        const int wins = plays("Sfx_win2");
        frames = 0;
        while (task->phase() == Phase::Withdrawal && frames < 200) frameFor(*task), note(), ++frames;
        EXPECT_EQ(task->phase(), Phase::Done);
        EXPECT_TRUE(task->completed());
        EXPECT_FALSE(task->started());
        EXPECT_EQ(tool->currentFrame(), tool->totalFrames());
        EXPECT_FALSE(tool->parent()) << "the tool went";
        EXPECT_EQ(clip->currentFrame(), c.doneFrame);
        EXPECT_FALSE(task->clip()) << "completion freed the task";
        EXPECT_EQ(plays("Sfx_win2"), wins + 1) << "completed once";

        // Nothing after completion: no step, no start, no second completion.
        const double progress = task->progress();
        for (int i = 0; i < 10; ++i) {
            task->startGame();
            liveFrame(*task, i);
            task->upd();
        }
        task->free();
        EXPECT_EQ(task->phase(), Phase::Done);
        EXPECT_EQ(task->progress(), progress);
        EXPECT_EQ(plays("Sfx_win2"), wins + 1);
        EXPECT_FALSE(tool->parent());

        const std::vector<Phase> cycle{Phase::Waiting, Phase::Approach, Phase::Live, Phase::Withdrawal, Phase::Done};
        EXPECT_EQ(phases, cycle);
        stage.removeChild(zoom);
    }
    rt::device::Accelerometer::setTilt(0, 0);
}

}  // namespace
}  // namespace tasktest
