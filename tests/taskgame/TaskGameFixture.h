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
#include "game/taskgame/StandInTask.h"
#include "game/taskgame/ClipTags.h"
#include "runtime/media/Audio.h"
#include "steps/StepsFixture.h"

namespace tasktest {

using game::taskgame::Game;
using game::taskgame::Main;

class TaskGameTest : public steptest::StepsTest {
protected:
    void SetUp() override {
        StepsTest::SetUp();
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
        beforeStart_ = [adsSupported, fill] {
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
            } else if (kind == 1) {
                chipTartar(*task);
            } else {
                // Any press on the screen reaches the current task.
                driver().tapAt(171 + 500, 350);
            }
            ASSERT_TRUE(std::find(g->levels()[kind].begin(), g->levels()[kind].end(), task) == g->levels()[kind].end())
                << "the task did not finish";
            ASSERT_TRUE(runUntil([&] { return g->winMove()->stepsLeft() == 0; }, 40));
        }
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
