#pragma once
// The publisher client on a headless stage against the loopback publisher service: a plain root on
// the stage, a fresh data dir per test, consent rights and start-up values set by the test, debug
// lines captured. Answers are taken with settle(), which lets the loopback server answer without
// moving the virtual clock, so gate timelines are exact.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>

#include "game/privacy/AdvertConsent.h"
#include "game/publisher/InterstitialAds.h"
#include "game/publisher/MoreGamesApp.h"
#include "game/publisher/VobRelix.h"
#include "game/publisher/VobRelixState.h"
#include "game/publisher/extension/Vobrelix.h"
#include "game/publisher/utils/AppGroup.h"
#include "runtime/core/Guard.h"
#include "runtime/core/Log.h"
#include "runtime/device/Device.h"
#include "runtime/device/OpenUrl.h"
#include "runtime/display/MovieClip.h"
#include "runtime/host/Driver.h"
#include "runtime/host/HeadlessHost.h"
#include "runtime/net/Http.h"
#include "runtime/services/Services.h"
#include "runtime/storage/SharedObject.h"
#include "runtime/storage/Storage.h"
#include "support/Fixtures.h"
#include "support/PublisherService.h"

namespace publishertest {

namespace fs = std::filesystem;
using game::publisher::VobRelix;
using game::privacy::AdvertConsent;
using testsupport::PublisherService;
using testsupport::RecordedRequest;
using testsupport::Reply;

inline constexpr const char* kKey = "0123456789abcdef0123456789abcdef";
inline constexpr const char* kTracking = "a1b2c3d4-0000-4000-8000-00000000beef";

inline AdvertConsent::Rights allRights() { return {true, true, true, true}; }

class PublisherTest : public ::testing::Test {
protected:
    void SetUp() override {
        base_ = testsupport::makeTempDir("dentist-publisher");
        ASSERT_FALSE(base_.empty());
        rt::storage::setDataDir(base_ / "data");
        rt::storage::resetForTests();
        rt::services::resetForTests();
        rt::device::setRecordOnly(true);
        rt::device::clearOpenedUrls();
        resetStatics();
        host_ = std::make_unique<rt::host::HeadlessHost>();
        rt::device::DeviceOptions options;
        options.lang = "en";
        rt::services::installForHost(host_->player(), nullptr, options);
        root_ = std::make_shared<rt::MovieClip>();
        root_->setName("root");
        host_->player().setRoot(root_);
        driver_ = std::make_unique<rt::host::Driver>(*host_);
    }

    void TearDown() override {
        for (const auto& line : log_.lines()) EXPECT_EQ(line.find(rt::UNCAUGHT_ERROR), std::string::npos) << line;
        rt::net::Http::instance().cancelAll();
        resetStatics();
        driver_.reset();
        root_.reset();
        host_.reset();
        rt::services::resetForTests();
        rt::storage::resetForTests();
        std::error_code ec;
        fs::remove_all(base_, ec);
    }

    static void resetStatics() {
        VobRelix::resetForTests();
        AdvertConsent::resetForTests();
        game::publisher::AppGroup::resetForTests();
    }

    // Consent as the privacy forms left it, and the start-up sequence's values.
    void consent(AdvertConsent::Rights rights, std::optional<std::string> tracking = kTracking,
                 std::string contentRating = "G") {
        AdvertConsent::installForTests(rights, tracking);
        game::publisher::setStartUpValuesForTests(
            game::publisher::StartUpValues{std::move(contentRating), tracking, std::string("adv-id-0042"), true});
    }

    // init and the first initByEvent, against the service (or the given base address).
    void start(const std::string& base) {
        VobRelix::setServiceAddressForTests(base);
        VobRelix::init(root_, kKey);
        VobRelix::initByEvent();
    }
    void start() { start(service_.baseUrl()); }

    // A new run on the same install: every static fresh, the stores read again.
    void restart(AdvertConsent::Rights rights = allRights(), std::optional<std::string> tracking = kTracking) {
        rt::net::Http::instance().cancelAll();
        resetStatics();
        rt::storage::resetForTests();
        consent(rights, tracking);
        start();
    }

    // Lets every request in flight be answered, without moving the virtual clock.
    void settle() {
        auto& http = rt::net::Http::instance();
        for (int i = 0; i < 5000 && http.pending() > 0; ++i) {
            http.poll();
            if (http.pending() == 0) break;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        EXPECT_EQ(http.pending(), 0u) << "an answer never came";
    }
    // Whole frames until the virtual clock has moved on by at least ms; answers that come in the
    // meantime are taken in the frames' answer phase.
    void runMs(double ms) {
        double until = host_->clock().nowMs() + ms;
        while (host_->clock().nowMs() < until) driver_->runFrames(1);
    }
    // Requests sent and not answered yet (known at once, unlike the server's record of them).
    static std::size_t inFlight() { return rt::net::Http::instance().pending(); }
    double now() const { return host_->clock().nowMs(); }

    std::size_t count(const char* route) const { return service_.requestsTo(route).size(); }
    RecordedRequest last(const char* route) const {
        auto all = service_.requestsTo(route);
        return all.empty() ? RecordedRequest{} : all.back();
    }
    // The decoded parameters after "r", as name=value lines in order.
    static std::string params(const RecordedRequest& r, bool form = false) {
        std::string out;
        for (const auto& [n, v] : form ? r.form : r.query)
            if (n != "r" && !n.empty()) out += n + "=" + v + "\n";
        return out;
    }
    int logged(const std::string& fragment) const {
        int n = 0;
        for (const auto& line : log_.lines())
            if (line.find(fragment) != std::string::npos) ++n;
        return n;
    }

    fs::path base_;
    PublisherService service_;
    std::unique_ptr<rt::host::HeadlessHost> host_;
    std::shared_ptr<rt::MovieClip> root_;
    std::unique_ptr<rt::host::Driver> driver_;
    rt::LogCapture log_{std::getenv("DENTIST_TEST_VERBOSE") != nullptr};
};

}  // namespace publishertest
