// A seeded monkey plays the whole game through real input: random taps, drags, gestures, keys,
// focus and network changes, and presses on whatever system dialog shows. Every screen it reaches
// earns it more frames. Under the sanitizers a crash or undefined behaviour fails the run; besides,
// no error may escape a frame, the app may only end through the leave dialog's yes (then it starts
// again on the same install), and at every check the back key offers the leave dialog, once the
// system dialog that shows (an ad, the rating dialog, the review sheet, a permission question) has
// been answered, and its no can be tapped once the covers the game shows for a moment (a step
// change's fade, the black cover after an ad) have gone.
//
// The environment makes it longer (scripts/monkey): DENTIST_MONKEY_FRAMES is the frames per screen
// reached, DENTIST_MONKEY_SEED the seed.
#include <cstdlib>
#include <random>
#include <set>

#include "runtime/core/Random.h"
#include "runtime/display/InputEvents.h"
#include "runtime/services/RatingService.h"
#include "runtime/services/SystemLayer.h"
#include "shell/ShellFixture.h"

namespace shelltest {
namespace {

long fromEnvironment(const char* name, long fallback) {
    const char* text = std::getenv(name);
    if (!text || !*text) return fallback;
    char* end = nullptr;
    const long value = std::strtol(text, &end, 10);
    return *end == '\0' && value > 0 ? value : fallback;
}

class Monkey : public ShellTest {
protected:
    void play(std::uint32_t seed, bool withAds) {
        const long perScreen = fromEnvironment("DENTIST_MONKEY_FRAMES", 3000);
        seed = std::uint32_t(fromEnvironment("DENTIST_MONKEY_SEED", seed));
        SCOPED_TRACE("seed " + std::to_string(seed));
        random_.seed(seed);
        rt::Random::global().seed(seed);
        // The rating service's days follow the system date unless fixed: fixed, so a seed replays.
        beforeStart_ = [withAds] {
            if (withAds) game::GameMain::adUnitIds() = testAdUnits();
            rt::services::SimRatingService::sim().setDayForTests(20000);
        };
        if (withAds) {
            // An install where the second mode is still locked: its badge offers a rewarded ad.
            auto modes = rt::SharedObject::getLocal("level_log");
            modes->data()["game2_add"] = false;
            ASSERT_TRUE(modes->flush());
            rt::storage::resetForTests();
        }
        start();
        if (withAds) {
            // The locked mode's badge is tapped once on purpose, so its rewarded ad shows whatever
            // walk the seed makes of the screens' buttons; the monkey takes over with the ad on
            // screen.
            ASSERT_TRUE(runUntil([&] { return driver().tappable("main.#0.stepMC.btnPlay"); }, 600));
            ASSERT_TRUE(tapStep("stepMC.btnPlay"));
            auto& ads = rt::services::SimAdNetwork::sim();
            if (runUntil([&] { return ads.shownFormat().has_value(); }, 200)) {
                runMs(3100);
                ads.closeShownAd();
            }
            ASSERT_TRUE(runUntil([&] { return driver().tappable("main.#0.stepMC.ad1"); }, 300));
            ASSERT_TRUE(tapStep("stepMC.ad1"));
        }

        std::set<std::string> screens;
        long budget = perScreen;
        std::uint64_t framesPlayed = 0;
        int actions = 0;
        while (framesPlayed < std::uint64_t(budget)) {
            const std::uint64_t before = frames();
            const bool leaveDialogMade = root().leaveui != nullptr;
            act();
            framesPlayed += frames() - before;
            if (player().exitRequested()) {
                // The leave dialog's yes ends the app; so does the back key in the moments of start-up
                // before the dialog is made, as on the phone. The child starts the app again.
                const bool earlyBack = !leaveDialogMade && log_.contains("back key not handled");
                ASSERT_TRUE(log_.contains("leave: yes") || earlyBack) << "the app ended by itself:\n" << lastLines();
                ++exits_;
                noteDialogs();
                log_.clear();
                restart();
                continue;
            }
            if (screens.insert(screen()).second) budget += perScreen;
            if (++actions % 150 == 0) {
                checkBackOffersTheLeaveDialog();
                if (HasFatalFailure()) return;
            }
            ASSERT_FALSE(log_.contains("back key not handled")) << "the back key would have ended the app";
            ASSERT_FALSE(log_.contains("[Art] no class named")) << "the code asked for art that is missing:\n"
                                                                  << lastLines();
        }
        checkBackOffersTheLeaveDialog();
        noteDialogs();
        std::string reached, shown;
        for (const auto& s : screens) reached += " " + s;
        for (const auto& d : dialogsSeen_) shown += " " + d;
        std::printf("[monkey] seed %u: %llu frames, %zu screens:%s; system dialogs:%s; %d restarts\n", seed,
                    static_cast<unsigned long long>(framesPlayed), screens.size(), reached.c_str(), shown.c_str(),
                    exits_);
        EXPECT_GE(screens.size(), 3u) << "the monkey should get past the first screens";
        if (withAds) {
            EXPECT_TRUE(dialogsSeen_.count("interstitial")) << "with ad units the interstitials show";
            EXPECT_TRUE(dialogsSeen_.count("rewardedInterstitial")) << "and the locked mode's rewarded ad";
        }
    }

private:
    std::string lastLines() const {
        std::string out;
        const auto& lines = log_.lines();
        for (std::size_t i = lines.size() > 15 ? lines.size() - 15 : 0; i < lines.size(); ++i) out += lines[i] + "\n";
        return out;
    }

    // Where the game is: the root's frame and the step or game that shows.
    std::string screen() {
        std::string where = std::to_string(root().currentFrame());
        const std::string step = stepClass();
        if (!step.empty()) where += ":" + step;
        return where;
    }

    int pick(int n) { return std::uniform_int_distribution<int>(0, n - 1)(random_); }
    double coordinate(double size) { return std::uniform_real_distribution<double>(0, size)(random_); }
    rt::Point anywhere() { return {coordinate(1365), coordinate(768)}; }

    void step(const rt::Value& json) { driver().runScript(rt::Value::array({json})); }

    // The visible things on the stage that answer a press (a child's fingers find them more often
    // than blank space).
    void collectButtons(const rt::DisplayObject& obj, std::vector<const rt::DisplayObject*>& out) {
        if (!obj.visible() || !obj.mouseEnabled()) return;
        auto* sprite = dynamic_cast<const rt::Sprite*>(&obj);
        if ((sprite && sprite->buttonMode()) || obj.hasEventListener(rt::MouseEvent::MOUSE_DOWN) ||
            obj.hasEventListener(rt::MouseEvent::CLICK))
            out.push_back(&obj);
        if (auto* box = dynamic_cast<const rt::DisplayObjectContainer*>(&obj))
            for (int i = 0; i < box->numChildren(); ++i) collectButtons(*box->getChildAt(i), out);
    }

    rt::Point aButtonOrAnywhere() {
        std::vector<const rt::DisplayObject*> buttons;
        collectButtons(player().stage(), buttons);
        if (buttons.empty()) return anywhere();
        return rt::host::Driver::centreOf(*buttons[std::size_t(pick(int(buttons.size())))]);
    }

    // One random action and a few frames.
    void act() {
        const int roll = pick(100);
        if (roll < 50) {
            const rt::Point p = roll < 25 ? aButtonOrAnywhere() : anywhere();
            driver().tapAt(p.x, p.y);
        } else if (roll < 60) {
            driver().dragFromTo(anywhere(), anywhere(), 2 + pick(12));
        } else if (roll < 64) {
            driver().key(rt::Keyboard::BACK);
        } else if (roll < 66) {
            driver().key(pick(2) ? rt::Keyboard::MENU : rt::Keyboard::SEARCH);
        } else if (roll < 67) {
            driver().key(unsigned('A' + pick(26)));
        } else if (roll < 70) {
            step({{pick(2) ? "deactivate" : "activate", true}});
        } else if (roll < 72) {
            step({{"network", bool(pick(2))}});
        } else if (roll < 74) {
            driver().pinch(0.5 + coordinate(1.5));
        } else if (roll < 76) {
            driver().pan(coordinate(200) - 100, coordinate(200) - 100);
        } else if (roll < 78) {
            step({{"tilt", {coordinate(2) - 1, coordinate(2) - 1}}});
        } else if (roll < 86) {
            pressASystemButton();
        }
        driver().runFrames(1 + pick(roll < 86 ? 8 : 40));
    }

    // A random button of the system dialog that shows, if any may be pressed now.
    bool pressASystemButton() {
        auto& layer = rt::services::SystemLayer::instance();
        auto dialog = layer.current();
        if (!dialog || dialog->buttons.empty()) return false;
        const auto& button = dialog->buttons[std::size_t(pick(int(dialog->buttons.size())))];
        if (!layer.isEnabled(button.id)) return false;
        return layer.press(button.id);
    }

    // Answers every system dialog that shows, each once its first button enables.
    void answerSystemDialogs() {
        auto& layer = rt::services::SystemLayer::instance();
        for (int answered = 0; layer.isShowing(); ++answered) {
            ASSERT_LT(answered, 20) << "system dialogs keep coming";
            const auto dialog = layer.current();
            const std::string kind = dialog->kind;
            ASSERT_FALSE(dialog->buttons.empty()) << kind << " cannot be answered";
            const std::string id = dialog->buttons.front().id;
            ASSERT_TRUE(driver().runUntil([&] { return layer.isEnabled(id); }, 600))
                << "the " << kind << " dialog's " << id << " never enables";
            ASSERT_TRUE(layer.press(id)) << kind;
            driver().runFrames(2);
        }
    }

    // Whether a refused tap's reason names a cover the game lays over the screen on purpose for a
    // moment: the white fade of a step change, the ad wrapper's loading overlay and its black cover
    // after an ad, the tooth-task game's curtain.
    static bool passingCover(const std::string& why) {
        const std::size_t by = why.find(" is covered by ");
        if (by == std::string::npos) return false;
        const std::string coverer = why.substr(by);
        for (const std::string name : {"fadeCover", "transitionRec", game::ads::AdMobAsV3::OVERLAY_NAME, "curtain"})
            for (const char* before : {".", " ", "("})
                if (coverer.find(before + name) != std::string::npos) return true;
        return false;
    }

    // Taps the object once nothing covers it: a passing cover is waited out and a system dialog that
    // comes up meanwhile is answered; any other cover, or one that stays, is a failure.
    bool tapOnceUncovered(const std::string& path) {
        constexpr int kCoverFrames = 150;  // the longest passing cover, after an ad, lasts about 2 s
        auto& layer = rt::services::SystemLayer::instance();
        std::string why;
        for (int waited = 0; !driver().tappable(path, &why); ++waited) {
            if (layer.isShowing()) {
                answerSystemDialogs();
                if (HasFatalFailure()) return false;
                continue;
            }
            if (!passingCover(why) || waited >= kCoverFrames) {
                ADD_FAILURE() << "cannot tap " << path << " after " << waited << " frames: " << why << "\n"
                              << lastLines() << driver().dump();
                return false;
            }
            driver().runFrames(1);
        }
        return driver().tap(path);
    }

    // The app in the front and every system dialog answered, back offers the leave dialog and its no
    // closes it. A system dialog may come up meanwhile (a timed rating prompt): it is answered too.
    void checkBackOffersTheLeaveDialog() {
        step({{"activate", true}});
        auto& layer = rt::services::SystemLayer::instance();
        for (int attempt = 0; attempt < 5; ++attempt) {
            answerSystemDialogs();
            if (HasFatalFailure()) return;
            if (!driver().isShown("stage.leaveui.leave_ui")) {
                driver().key(rt::Keyboard::BACK);
                driver().runFrames(1);
                if (layer.isShowing()) continue;
                ASSERT_TRUE(driver().isShown("stage.leaveui.leave_ui"))
                    << "back did not offer the leave dialog on " << screen() << "\n" << lastLines() << driver().dump();
            }
            ASSERT_TRUE(tapOnceUncovered("stage.leaveui.leave_ui.leaveui_no"));
            if (HasFatalFailure()) return;
            if (layer.isShowing()) continue;
            EXPECT_FALSE(driver().isShown("stage.leaveui.leave_ui")) << "no did not close the leave dialog\n"
                                                                    << lastLines() << driver().dump();
            EXPECT_FALSE(player().exitRequested());
            return;
        }
        ADD_FAILURE() << "system dialogs kept the leave dialog from being checked";
    }

    // The kinds of system dialog shown so far.
    void noteDialogs() {
        const std::string mark = "[SystemLayer] showing ";
        for (const auto& line : log_.lines())
            if (line.rfind(mark, 0) == 0) dialogsSeen_.insert(line.substr(mark.size()));
    }

    std::mt19937 random_;
    int exits_ = 0;
    std::set<std::string> dialogsSeen_;
};

TEST_F(Monkey, PlaysTheDefaultBuild) { play(20260101, false); }

TEST_F(Monkey, PlaysWithAdUnitsSoAdsAndTheReviewSheetShow) { play(20260102, true); }

}  // namespace
}  // namespace shelltest
