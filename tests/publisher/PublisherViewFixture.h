#pragma once
// A bare player (stage 1365 x 768, the art loaded, pictures drawable) with a fresh data dir, for the
// publisher's screens driven on their own: frames, pointer presses at stage points, and pictures
// made in the test and served by a loopback server.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "shell/ShellFixture.h"
#include "game/localization/LocVOBRELIX.h"
#include "game/privacy/AdvertConsent.h"
#include "game/publisher/VobRelix.h"
#include "runtime/art/Library.h"
#include "runtime/core/Guard.h"
#include "runtime/core/Log.h"
#include "runtime/device/OpenUrl.h"
#include "runtime/host/Driver.h"
#include "runtime/host/HeadlessHost.h"
#include "runtime/net/Picture.h"
#include "runtime/render/Renderer.h"
#include "runtime/storage/Folders.h"
#include "runtime/storage/SharedObject.h"
#include "runtime/storage/Storage.h"
#include "support/Fixtures.h"

namespace pubtest {

namespace fs = std::filesystem;

using shelltest::loadArtOnce;

// A square picture of one colour, as PNG bytes (with an alpha channel when transparent).
inline std::vector<std::uint8_t> picturePNG(int side, std::uint32_t argb, bool transparent = false) {
    rt::BitmapData bmd(side, side, transparent, argb);
    return rt::net::encodePNG(bmd);
}

class PublisherViewTest : public ::testing::Test {
protected:
    void SetUp() override {
        base_ = testsupport::makeTempDir("dentist-pub");
        ASSERT_FALSE(base_.empty());
        rt::storage::setDataDir(base_ / "data");
        rt::storage::resetForTests();
        loadArtOnce();
        game::publisher::VobRelix::resetForTests();
        game::LocVOBRELIX::resetInstanceForTests();
        game::privacy::AdvertConsent::resetForTests();
        rt::device::clearOpenedUrls();
        host_ = std::make_unique<rt::host::HeadlessHost>();
        driver_ = std::make_unique<rt::host::Driver>(*host_);
    }

    void TearDown() override {
        for (const auto& line : log_.lines()) EXPECT_EQ(line.find(rt::UNCAUGHT_ERROR), std::string::npos) << line;
        driver_.reset();
        host_.reset();
        game::publisher::VobRelix::resetForTests();
        game::LocVOBRELIX::resetInstanceForTests();
        game::privacy::AdvertConsent::resetForTests();
        rt::storage::resetForTests();
        std::error_code ec;
        fs::remove_all(base_, ec);
    }

    static void consent(bool storage) {
        game::privacy::AdvertConsent::installForTests({storage, true, true, true}, std::string("test-tracking-id"));
    }

    rt::Stage& stage() { return host_->player().stage(); }
    void runFrames(int n) { driver_->runFrames(n); }
    bool runUntil(const std::function<bool()>& pred, int maxFrames) { return driver_->runUntil(pred, maxFrames); }
    // Waits for a loopback answer: frames with a short real pause each, so that a busy machine's
    // slow answer still comes within the frames counted (the loopback server answers in real time).
    bool waitFor(const std::function<bool()>& pred, int maxFrames) {
        return testsupport::waitFor(pred, [this] { runFrames(1); }, maxFrames, 5);
    }
    void pointer(rt::host::PointerInput::Kind kind, double x, double y) {
        host_->player().queuePointer({kind, x, y});
    }
    void down(double x, double y) { pointer(rt::host::PointerInput::Kind::Down, x, y); }
    void move(double x, double y) { pointer(rt::host::PointerInput::Kind::Move, x, y); }
    void up(double x, double y) { pointer(rt::host::PointerInput::Kind::Up, x, y); }
    // The stage centre of an object.
    rt::Point centre(const rt::DisplayObject& obj) { return rt::host::Driver::centreOf(obj); }

    fs::path base_;
    std::unique_ptr<rt::host::HeadlessHost> host_;
    std::unique_ptr<rt::host::Driver> driver_;
    rt::LogCapture log_{std::getenv("DENTIST_TEST_VERBOSE") != nullptr};
};

}  // namespace pubtest

namespace pubtest {

// A service list of n games: campaign 1, games 100 + i, stamps "100", icons at iconBase + i + ".png".
inline rt::Value gamesList(int n, const std::string& iconBase = "", std::optional<int> total = std::nullopt) {
    rt::Value games = rt::Value::array();
    for (int i = 0; i < n; ++i)
        games.push_back({{"campaign_id", 1}, {"id_game", 100 + i}, {"title", "Game " + std::to_string(i)},
                         {"icon_url", iconBase.empty() ? "" : iconBase + std::to_string(i) + ".png"},
                         {"icon_last_update", "100"}, {"market_url", "market://details?id=game" + std::to_string(i)},
                         {"priority", i}, {"featured", i % 3 == 0 ? 1 : 0}});
    return {{"total", total.value_or(n)}, {"games", games}};
}

// Writes a snapshot when DENTIST_SNAPSHOT_DIR is set, for a person to look at.
inline void lookAt(rt::host::HeadlessHost& host, const std::string& name) {
    if (const char* dir = std::getenv("DENTIST_SNAPSHOT_DIR")) host.snapshot(std::string(dir) + "/" + name);
}

}  // namespace pubtest
