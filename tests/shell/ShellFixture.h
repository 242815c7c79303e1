#pragma once
// A headless run of the whole game from its root document, as app/main.cpp starts it: the art
// catalogue, the game's classes, the simulated phone with its system layer, a fresh data dir per
// test, debug lines captured. restart() is the app ending and starting again on the same install.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "game/GameRegistry.h"
#include "game/ads/AdMobAsV3.h"
#include "game/ads/NNetwork.h"
#include "game/localization/LocVOBRELIX.h"
#include "game/localization/LocalizationGAMETITLE.h"
#include "game/privacy/BootUp.h"
#include "game/publisher/VobRelix.h"
#include "game/shell/GameMain.h"
#include "game/shell/LeaveUi.h"
#include "game/taskgame/Game.h"
#include "game/taskgame/Main.h"
#include "game/taskgame/SoundManager.h"
#include "game/webgame/API.h"
#include "game/webgame/common/BusEventListener.h"
#include "game/webgame/common/MusicController.h"
#include "runtime/art/Library.h"
#include "runtime/core/Guard.h"
#include "runtime/core/Log.h"
#include "runtime/device/NativeApplication.h"
#include "runtime/device/OpenUrl.h"
#include "runtime/host/Driver.h"
#include "runtime/host/HeadlessHost.h"
#include "runtime/render/Renderer.h"
#include "runtime/services/AdNetwork.h"
#include "runtime/services/Reachability.h"
#include "runtime/services/Services.h"
#include "runtime/services/SystemLayer.h"
#include "runtime/storage/SharedObject.h"
#include "runtime/storage/Storage.h"
#include "runtime/tween/Tween.h"
#include "support/Fixtures.h"

namespace shelltest {

namespace fs = std::filesystem;

inline void loadArtOnce() {
    static bool loaded = false;
    if (loaded) return;
    auto& lib = rt::art::Library::instance();
    if (!lib.hasSymbol("GameMain")) lib.loadDirectory(fs::path(DENTIST_SOURCE_DIR) / "art");
    game::registerClasses(lib);
    rt::DisplayObject::setInstanceFactory([](const std::string& n) { return rt::art::Library::instance().create(n); });
    rt::render::Renderer::installBitmapDrawHook();
    loaded = true;
}

// Every static of the game back to a fresh process's.
inline void resetGameStatics() {
    game::webgame::resetForTests();
    game::privacy::BootUp::resetForTests();
    game::publisher::VobRelix::resetForTests();
    game::LocalizationGAMETITLE::resetInstanceForTests();
    game::LocVOBRELIX::resetInstanceForTests();
    game::taskgame::SoundManager::INS.reset();
    game::taskgame::Main::INS.reset();
    game::taskgame::Game::INS.reset();
    game::ads::NNetwork::INS.reset();
    game::ads::AdMobAsV3::resetClassForTests();
    game::GameMain::adUnitIds() = game::AdUnitIds{};
    rt::tween::Tween::killAll();
}

// Ad unit ids for the runs that need the simulated network to fill ads.
inline game::AdUnitIds testAdUnits() {
    game::AdUnitIds ids;
    ids.bannerAndroid = ids.bannerIos = "test-banner";
    ids.interstitialAndroid = ids.interstitialIos = "test-interstitial";
    ids.rewardedAndroid = ids.rewardedIos = "test-rewarded";
    return ids;
}

class ShellTest : public ::testing::Test {
protected:
    void SetUp() override {
        base_ = testsupport::makeTempDir("dentist-shell");
        ASSERT_FALSE(base_.empty());
        rt::storage::setDataDir(base_ / "data");
        rt::storage::resetForTests();
        loadArtOnce();
    }

    void TearDown() override {
        // The game's code must never throw out of a handler, script or timer.
        for (const auto& line : log_.lines())
            EXPECT_EQ(line.find(rt::UNCAUGHT_ERROR), std::string::npos) << line;
        stop();
        rt::services::resetForTests();
        rt::storage::resetForTests();
        std::error_code ec;
        fs::remove_all(base_, ec);
    }

    // Runs before the root is made, after the services are reset (test controls go here).
    std::function<void()> beforeStart_;
    rt::device::DeviceOptions options_ = [] {
        rt::device::DeviceOptions o;
        o.lang = "en";
        return o;
    }();

    void start() {
        resetGameStatics();
        host_ = std::make_unique<rt::host::HeadlessHost>();
        rt::services::resetForTests();
        auto& player = host_->player();
        rt::services::installForHost(player, nullptr, options_);
        player.setPointerFilter(rt::services::systemLayerTakesPointer);
        player.setKeyFilter(rt::services::systemLayerTakesKey);
        player.setExitHandler([] { rt::device::NativeApplication::instance().exit(); });
        if (beforeStart_) beforeStart_();
        player.stage().setFrameRate(rt::art::Library::instance().frameRate());
        auto root = rt::art::Library::instance().createAs<game::GameMain>("GameMain");
        ASSERT_TRUE(root);
        player.setRoot(root);
        root_ = root;
        driver_ = std::make_unique<rt::host::Driver>(*host_);
    }

    void stop() {
        driver_.reset();
        root_.reset();
        host_.reset();
        resetGameStatics();
    }

    // The app ends and starts again on the same install.
    void restart() {
        stop();
        rt::storage::resetForTests();
        start();
    }

    game::GameMain& root() { return *root_; }
    rt::host::Driver& driver() { return *driver_; }
    rt::host::Player& player() { return host_->player(); }
    double now() const { return host_->clock().nowMs(); }
    std::uint64_t frames() const { return host_->player().framesRun(); }

    void runFrames(int n) { driver_->runFrames(n); }
    bool runUntil(const std::function<bool()>& pred, int maxFrames) { return driver_->runUntil(pred, maxFrames); }
    // Runs whole frames until the clock has moved on by at least ms.
    void runMs(double ms) {
        double until = now() + ms;
        while (now() < until) driver_->runFrames(1);
    }

    // Starts and runs until the home frame shows the title step.
    void startToHome() {
        start();
        ASSERT_TRUE(runUntil([&] { return root().currentFrame() == 2; }, 400)) << "never left the loading screen";
        runFrames(1);
    }

    // The class name of the step the sequencer holds.
    std::string stepClass() {
        auto obj = std::dynamic_pointer_cast<rt::DisplayObject>(root().m_gameStep);
        return obj ? obj->className() : "";
    }
    // Waits for the fading cover of the last step change to go (it takes the pointer while it
    // shows), then taps a control of the current step (a path below the step).
    bool tapStep(const std::string& path) {
        runUntil([&] { return !root().getChildByName("fadeCover"); }, 60);
        bool ok = driver_->tap("main.#0." + path);
        runFrames(1);
        return ok;
    }
    void send(const std::string& type, std::any data = {}, std::optional<std::string> dataType = std::nullopt,
              std::optional<std::string> copyEvent = std::nullopt) {
        game::webgame::API::eventListener().send(type, std::move(data), std::move(dataType), std::move(copyEvent));
    }

    // The step game's music is silenced (the controller's volume is 0).
    static bool stepMusicMuted() { return game::webgame::MusicController::getInstance().soundVolume() == 0; }

    std::shared_ptr<game::shell::LeaveUi> leaveUi() { return root().leaveui; }
    bool dialogOnStage() { return leaveUi() && leaveUi()->stage() != nullptr; }

    fs::path base_;
    std::unique_ptr<rt::host::HeadlessHost> host_;
    std::shared_ptr<game::GameMain> root_;
    std::unique_ptr<rt::host::Driver> driver_;
    rt::LogCapture log_{std::getenv("DENTIST_TEST_VERBOSE") != nullptr};
};

}  // namespace shelltest
