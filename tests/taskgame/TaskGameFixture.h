#pragma once
// The whole game started headless and taken to the tooth-task game through the mode select, with
// helpers that play it as a child would: choose a patient, open a level with its kind button, tap
// a glowing tooth, wait for the zoom, press to finish the task, and go through the level-complete
// window.
#include <cmath>
#include <map>
#include <string>

#include "game/taskgame/GM1.h"
#include "game/taskgame/Game.h"
#include "game/taskgame/Main.h"
#include "game/taskgame/SoundManager.h"
#include "game/taskgame/Symbol11_1552.h"
#include "game/taskgame/Zat.h"
#include "game/taskgame/WinLoad.h"
#include "game/taskgame/WinZbAllMovement.h"
#include "game/taskgame/ZubBase.h"
#include "game/taskgame/ZubDer.h"
#include "game/taskgame/ZubNit.h"
#include "game/taskgame/ZubPip.h"
#include "game/taskgame/ZubUkol.h"
#include "game/taskgame/ClipTags.h"
#include "runtime/device/Capabilities.h"
#include "runtime/media/Audio.h"
#include "steps/StepsFixture.h"

namespace tasktest {

using game::taskgame::Game;
using game::taskgame::Main;

class TaskGameTest : public steptest::StepsTest {
protected:
    void SetUp() override {
        StepsTest::SetUp();
        // Each test counts the sounds of its own run, on channels no earlier test still holds.
        ASSERT_EQ(rt::media::Audio::init(rt::media::Backend::Silent), rt::media::Backend::Silent);
        rt::Random::global().seed(1);  // draws as a fresh run does, whatever ran before
        game::taskgame::GM1::resetPlanRandom();
        Game::_admobCounter = Game::_chartboostCounter = 0;
    }
    void TearDown() override {
        StepsTest::TearDown();
        game::taskgame::GM1::resetPlanRandom();
        Game::_admobCounter = Game::_chartboostCounter = 0;
    }

    // Title, Play, the mode select's third mode, then the menu and the curtain up to the
    // treatment screen with the patient panel at rest.
    // With fill false the simulated network has no ad to give (nothing is preloaded either).
    void enterTaskGame(bool adsSupported = false, bool fill = true) {
        beforeStart_ = [this, adsSupported, fill] {
            if (noAccelerometer_) {
                auto profile = rt::device::profile();
                profile.accelerometer = false;
                rt::device::setProfile(profile);
            }
            if (openChar_ >= 0) {
                auto so = rt::SharedObject::getLocal(Game::STORE);
                so->data()["openChar"] = std::to_string(openChar_);
                so->flush();
            }
            rt::services::SimAdNetwork::sim().setSupported(adsSupported);
            rt::services::SimAdNetwork::sim().setFill(fill);
            if (adsSupported) game::GameMain::adUnitIds() = shelltest::testAdUnits();
        };
        startToHome();
        ASSERT_TRUE(runUntil([&] { return driver().isShown("main.#0.stepMC.btnPlay"); }, 200));
        runFrames(1);
        ASSERT_TRUE(tapStep("stepMC.btnPlay"));
        if (adsSupported) {
            // The title's interstitial first.
            auto& ads = rt::services::SimAdNetwork::sim();
            if (runUntil([&] { return ads.shownFormat().has_value(); }, 200)) {
                runMs(3100);
                ads.closeShownAd();
            }
        }
        ASSERT_TRUE(runUntil([&] { return driver().tappable("main.#0.stepMC.lev3"); }, 300));
        ASSERT_TRUE(tapStep("stepMC.lev3"));
        ASSERT_EQ(root().currentFrame(), 15);
        waitForPanel();
    }
    // The device profile and the saved newest open patient the next enterTaskGame starts with.
    bool noAccelerometer_ = false;
    int openChar_ = -1;
    void waitForPanel() {
        ASSERT_TRUE(runUntil([&] { return driver().tappable("taskGame.game.choseChar.b0") && !curtainShown(); }, 200))
            << "the patient panel never came to rest";
    }
    // The curtain is running over the screen (it rests, empty, on its last frame).
    bool curtainShown() {
        auto m = Main::INS.lock();
        auto z = m ? m->curtain() : nullptr;
        return z && z->stage() && z->currentFrame() < z->totalFrames();
    }
    std::shared_ptr<Game> game() { return Main::INS.lock() ? Main::INS.lock()->game() : nullptr; }

    void choosePatient(int i) {
        ASSERT_TRUE(driver().tap("taskGame.game.choseChar.b" + std::to_string(i)));
        ASSERT_TRUE(runUntil([&] { return game()->panel()->currentFrame() == 31; }, 60)) << "the panel never closed";
    }
    // The instance path of a task clip in the zoom container.
    static std::string taskPath(const game::taskgame::ZubBase& task) {
        return "taskGame.game.win.zbAll." + task.clip()->name();
    }
    // Opens the level of a kind and plays every task of it; stops at the level-complete window.
    void playLevel(int kind) {
        auto g = game();
        ASSERT_TRUE(driver().tap("taskGame.game.gui.bt" + std::to_string(kind + 1)));
        ASSERT_TRUE(driver().isShown("taskGame.game.win"));
        while (!g->levels()[kind].empty()) {
            auto task = g->levels()[kind].front();
            ASSERT_TRUE(task->glowing());
            const std::string path = taskPath(*task);
            ASSERT_TRUE(runUntil([&] { return driver().tappable(path); }, 60)) << path;
            ASSERT_TRUE(driver().tap(path));
            ASSERT_EQ(g->zbNow(), task);
            ASSERT_TRUE(runUntil([&] { return g->winMove()->stepsLeft() == 0; }, 40));
            if (kind == 0) {
                brushTooth(*task);
                ASSERT_TRUE(runUntil([&] { return g->zbNow() != task; }, 20)) << "the brushed tooth never finished";
            } else {
                playTask(kind, *task);
            }
            ASSERT_TRUE(std::find(g->levels()[kind].begin(), g->levels()[kind].end(), task) == g->levels()[kind].end())
                << "the task did not finish";
            ASSERT_TRUE(runUntil([&] { return g->winMove()->stepsLeft() == 0; }, 40));
        }
    }
    // After enterTaskGame with openChar_ 1: patient 1 (whose plan always has an extraction), its
    // extraction level opened and the tooth tapped; `out` is the task once its forceps are on.
    void openExtraction(game::taskgame::ZubDer*& out) {
        out = nullptr;
        choosePatient(1);
        auto g = game();
        ASSERT_FALSE(g->levels()[3].empty());
        ASSERT_TRUE(driver().tap("taskGame.game.gui.bt4"));
        auto task = g->levels()[3].front();
        ASSERT_TRUE(runUntil([&] { return driver().tappable(taskPath(*task)); }, 60));
        ASSERT_TRUE(driver().tap(taskPath(*task)));
        auto* extraction = dynamic_cast<game::taskgame::ZubDer*>(task.get());
        ASSERT_TRUE(extraction);
        ASSERT_TRUE(runUntil([&] { return extraction->ready(); }, 60));
        out = extraction;
    }
    // The first patient (every kind below 3 is always planned), its level of the kind opened and
    // the level's first tooth tapped: the zoom towards it runs.
    void selectFirstTask(int kind, std::shared_ptr<game::taskgame::ZubBase>& task) {
        enterTaskGame();
        choosePatient(0);
        auto g = game();
        ASSERT_FALSE(g->levels()[kind].empty()) << "the first patient always has kind " << kind;
        ASSERT_TRUE(driver().tap("taskGame.game.gui.bt" + std::to_string(kind + 1)));
        task = g->levels()[kind].front();
        ASSERT_TRUE(runUntil([&] { return driver().tappable(taskPath(*task)); }, 60));
        ASSERT_TRUE(driver().tap(taskPath(*task)));
    }
    // Brushes a started tooth as a child would: one stroke along each row of plaque, left to
    // right, with the pointer held.
    void brushTooth(const game::taskgame::ZubBase& task) {
        auto marks = task.clip() ? task.clip()->child<rt::MovieClip>("msk") : nullptr;
        ASSERT_TRUE(marks);
        std::map<long, std::pair<double, double>> rows;  // stage y -> left, right
        for (int i = 0; i < marks->numChildren(); ++i) {
            rt::Rect b = marks->getChildAt(i)->getBounds(&player().stage());
            double cx = b.x + b.width / 2, cy = b.y + b.height / 2;
            auto [it, fresh] = rows.try_emplace(std::lround(cy), cx, cx);
            it->second.first = std::min(it->second.first, cx);
            it->second.second = std::max(it->second.second, cx);
        }
        for (const auto& [y, span] : rows)
            driver().dragFromTo({span.first, double(y)}, {span.second, double(y)}, 12);
    }
    // Taps the stones of a started tartar tooth, each in turn, until the tooth is done.
    void chipTartar(const game::taskgame::ZubBase& task) {
        auto stn = task.clip() ? task.clip()->child<rt::MovieClip>("stn") : nullptr;
        ASSERT_TRUE(stn);
        const int stones = stn->numChildren() / 2;  // the stones, then as many effects
        auto g = game();
        for (int round = 0; round < 8 && g->zbNow().get() == &task; ++round)
            for (int i = 0; i < stones && g->zbNow().get() == &task; ++i) {
                rt::Point at = rt::host::Driver::centreOf(*stn->getChildAt(i));
                driver().tapAt(at.x, at.y);
            }
        ASSERT_NE(g->zbNow().get(), &task) << "the tartar tooth never finished";
    }
    // A task clip of the art in a zoom container of its own on the stage, as the plan places one.
    std::shared_ptr<rt::MovieClip> taskClipOnStage(const std::string& art, double x, double y, double rotation = 0) {
        auto zoom = std::make_shared<rt::Sprite>();
        player().stage().addChild(zoom);
        auto clip = rt::art::Library::instance().createAs<rt::MovieClip>(art);
        clip->setX(x);
        clip->setY(y);
        clip->setRotation(rotation);
        zoom->addChild(clip);
        return clip;
    }
    // One displayed frame for a task driven by hand: the clips move on, then the task's step.
    void frameFor(game::taskgame::ZubBase& task) {
        runFrames(1);
        task.upd();
    }
    // Where the zoomed tooth's view is centred on the stage: any press there reaches the task.
    static constexpr rt::Point VIEW{171 + 500, 350};
    // Plays a started task of the kind through real input until it completes.
    void playTask(int kind, game::taskgame::ZubBase& task) {
        auto g = game();
        switch (kind) {
            case 1: return chipTartar(task);
            case 2: return inject(dynamic_cast<game::taskgame::ZubUkol&>(task));
            case 3: return extract(dynamic_cast<game::taskgame::ZubDer&>(task));
            case 4: return floss(dynamic_cast<game::taskgame::ZubNit&>(task));
            case 5: return squeeze(dynamic_cast<game::taskgame::ZubPip&>(task));
            default: FAIL() << "kind " << kind << " is not played by playTask";
        }
    }
    // The pointer held down at a stage point for a number of frames, then let go.
    void holdAt(rt::Point at, int frames) {
        player().queuePointer({rt::host::PointerInput::Kind::Move, at.x, at.y});
        player().queuePointer({rt::host::PointerInput::Kind::Down, at.x, at.y});
        runFrames(frames);
        player().queuePointer({rt::host::PointerInput::Kind::Up, at.x, at.y});
        runFrames(1);
    }
    bool finished(const game::taskgame::ZubBase& task) { return game()->zbNow().get() != &task; }
    // The wheel up (a spreading zoom), then the button held until the syringe is in.
    template <class Task>
    void inject(Task& task) {
        ASSERT_TRUE(runUntil([&] { return task.ready(); }, 40)) << "the syringe never arrived";
        driver().pinch(1.1);
        holdAt(VIEW, 40);
        EXPECT_TRUE(runUntil([&] { return finished(task); }, 60)) << "the injection never finished";
    }
    // Quick alternating tilts, two frames apart (a reading comes every 50 ms).
    template <class Task>
    void extract(Task& task) {
        ASSERT_TRUE(runUntil([&] { return task.ready(); }, 40)) << "the forceps never arrived";
        for (int i = 0; i < 80 && task.live(); ++i) {
            ASSERT_TRUE(driver().runScript(rt::Value::array({rt::Value{{"tilt", {i % 2 ? -0.5 : 0.5, 0}}}})));
            runFrames(1);
        }
        ASSERT_TRUE(driver().runScript(rt::Value::array({rt::Value{{"tilt", {0, 0}}}})));
        EXPECT_TRUE(runUntil([&] { return finished(task); }, 80)) << "the tooth never came out";
    }
    // Two-finger strokes left and right across the gap: a pan, then the drag.
    template <class Task>
    void floss(Task& task) {
        ASSERT_TRUE(runUntil([&] { return task.ready(); }, 40)) << "the floss never arrived";
        for (int stroke = 0; stroke < 20 && task.live(); ++stroke) {
            const double dir = stroke % 2 ? 1 : -1;
            driver().pan(dir * 10, 0);
            driver().dragFromTo({VIEW.x - dir * 100, VIEW.y}, {VIEW.x + dir * 100, VIEW.y}, 20);
        }
        EXPECT_TRUE(runUntil([&] { return finished(task); }, 60)) << "the floss never finished";
    }
    // The wheel down (a pinch), then the button held until the spot bursts, six times.
    template <class Task>
    void squeeze(Task& task) {
        ASSERT_TRUE(runUntil([&] { return task.ready(); }, 40)) << "the spot never appeared";
        driver().pinch(1 / 1.1);
        for (int burst = 0; burst < 8 && task.live(); ++burst) {
            holdAt(VIEW, 13);
            runUntil([&] { return !task.bursting(); }, 20);
        }
        EXPECT_TRUE(runUntil([&] { return finished(task); }, 60)) << "the spot never closed";
    }
    // Through the level-complete window: continue, and at an ad moment the loading bar and next.
    // Returns whether it was an ad moment.
    bool throughLevelWindow() {
        auto g = game();
        EXPECT_TRUE(runUntil([&] { return driver().tappable("taskGame.game.winLoad.bt1"); }, 60));
        EXPECT_EQ(g->winLoad()->currentFrame(), game::taskgame::WinLoad::CONTINUE_FRAME);
        EXPECT_TRUE(driver().tap("taskGame.game.winLoad.bt1"));
        runUntil([&] { return g->winLoad()->currentFrame() >= 61 || !g->winLoad()->visible(); }, 40);
        bool adMoment = g->winLoad()->visible() && g->winLoad()->currentFrame() < 89;
        if (adMoment) {
            EXPECT_TRUE(runUntil([&] { return driver().tappable("taskGame.game.winLoad.bt1"); }, 400));
            EXPECT_TRUE(driver().tap("taskGame.game.winLoad.bt1"));
        }
        EXPECT_TRUE(runUntil([&] { return !g->winLoad()->visible(); }, 40));
        return adMoment;
    }
    int kindsPlanned() {
        int n = 0;
        for (const auto& l : game()->levels()) n += !l.empty();
        return n;
    }
    static std::string savedOpenChar() {
        auto so = rt::SharedObject::getLocal(Game::STORE);
        const auto& d = so->data();
        return d.contains("openChar") && d["openChar"].is_string() ? d["openChar"].get<std::string>() : "";
    }
    static int plays(const std::string& sound) {
        int n = 0;
        for (const auto& e : rt::media::Audio::log()) n += e.event == "play" && e.sound == sound;
        return n;
    }
};

}  // namespace tasktest
