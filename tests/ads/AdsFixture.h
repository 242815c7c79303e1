#pragma once
// The whole game started headless with ad unit ids the simulated network fills, and a record of
// every event the ad wrapper dispatches, with its time.
#include "shell/ShellFixture.h"

#include <string>
#include <utility>
#include <vector>

#include "game/privacy/PrivacyPolicy.h"

namespace adstest {

using game::ads::AdMobAsV3;
using rt::services::SimAdNetwork;

class AdsTest : public shelltest::ShellTest {
protected:
    void SetUp() override {
        ShellTest::SetUp();
        beforeStart_ = [] { game::GameMain::adUnitIds() = shelltest::testAdUnits(); };
    }

    AdMobAsV3& ad() { return *root().adMob; }
    SimAdNetwork& net() { return SimAdNetwork::sim(); }

    // From now on, every event of the wrapper is recorded.
    void record() {
        for (const char* t :
             {AdMobAsV3::DESTROY_BANNER, AdMobAsV3::FAILED_LOAD, AdMobAsV3::SCREEN_DISMISSED, AdMobAsV3::TIMER_ENDED,
              AdMobAsV3::SCREEN_PRESENTED, AdMobAsV3::REWARDED_RECEIVED, AdMobAsV3::REWARDED_OPENED,
              AdMobAsV3::REWARDED_REWARDED, AdMobAsV3::REWARDED_CLOSED, AdMobAsV3::REWARDED_INT_FAILED_LOAD,
              AdMobAsV3::ACTIVATE_ON})
            ad().addEventListener(t, [this](rt::Event& e) { events_.push_back({e.type(), now()}); });
    }
    // The recorded event types, without DESTROY_BANNER and the loads' REWARDED_RECEIVED.
    std::vector<std::string> outcomes() const {
        std::vector<std::string> out;
        for (const auto& [type, at] : events_)
            if (type != AdMobAsV3::DESTROY_BANNER && type != AdMobAsV3::REWARDED_RECEIVED) out.push_back(type);
        return out;
    }
    double timeOf(const std::string& type) const {
        for (const auto& [t, at] : events_)
            if (t == type) return at;
        return -1;
    }

    void background() {
        rt::device::NativeApplication::instance().queueFocus(false);
        runFrames(1);
    }
    void foreground() {
        rt::device::NativeApplication::instance().queueFocus(true);
        runFrames(1);
    }
    // Runs until the wrapper's ads of both kinds have loaded.
    bool untilLoaded() {
        return runUntil(
            [&] { return ad().interstitial && ad().interstitial->isLoaded() && ad().didRewardAdLoaded(); }, 120);
    }
    static void setConsent(const std::string& name, const rt::Value& v) {
        game::privacy::PrivacyPolicy::INS().setGlobalValue(name, v);
    }
    // The overlay or the black cover on the stage.
    bool onStage(const std::string& name) { return player().stage().getChildByName(name) != nullptr; }

    std::vector<std::pair<std::string, double>> events_;
};

}  // namespace adstest
