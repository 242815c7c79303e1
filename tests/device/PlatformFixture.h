#pragma once
// A headless player with the simulated phone installed, in a fresh temporary data dir, with debug
// lines captured (and printed when DENTIST_TEST_VERBOSE is set). restart() simulates the app ending
// and starting again on the same install.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "runtime/core/EventDispatcher.h"
#include "runtime/core/Log.h"
#include "runtime/device/AppInfo.h"
#include "runtime/device/Device.h"
#include "runtime/host/Driver.h"
#include "runtime/host/HeadlessHost.h"
#include "runtime/services/Services.h"
#include "runtime/storage/SharedObject.h"
#include "runtime/storage/Storage.h"
#include "support/Fixtures.h"

namespace rt::test {

namespace fs = std::filesystem;

class PlatformTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The runtime names no app: the tests run it as this one.
        device::setAppInfo({"air.com.orvandi.toothclinic", "1.0.0", "Tooth Clinic", "1000000001", "dentist"});
        base_ = testsupport::makeTempDir("dentist-platform");
        ASSERT_FALSE(base_.empty());
        storage::setDataDir(base_ / "data");
        storage::resetForTests();
        start();
    }

    void TearDown() override {
        driver_.reset();
        host_.reset();
        services::resetForTests();
        storage::resetForTests();
        std::error_code ec;
        fs::remove_all(base_, ec);
    }

    // The options of the next start; tests change them before restart().
    device::DeviceOptions options_ = [] {
        device::DeviceOptions o;
        o.lang = "en";
        return o;
    }();

    // A new run on the same install: the player, the services' memory and the stores' caches go.
    void restart() {
        driver_.reset();
        host_.reset();
        storage::resetForTests();
        start();
    }

    host::Driver& driver() { return *driver_; }
    host::Player& player() { return host_->player(); }
    double now() const { return host_->clock().nowMs(); }

    // Runs whole frames until the clock has moved on by at least ms.
    void runMs(double ms) {
        double until = now() + ms;
        while (now() < until) driver_->runFrames(1);
    }

    bool run(const std::string& scriptJson) { return driver_->runScript(Value::parse(scriptJson)); }

    // Records the types of the events a dispatcher sends, in order.
    void record(EventDispatcher& source, const std::vector<std::string>& types) {
        for (const auto& t : types) source.addEventListener(t, [this](Event& e) { events_.push_back(e.type()); });
    }

    fs::path base_;
    std::unique_ptr<host::HeadlessHost> host_;
    std::unique_ptr<host::Driver> driver_;
    std::vector<std::string> events_;
    LogCapture log_{std::getenv("DENTIST_TEST_VERBOSE") != nullptr};

private:
    void start() {
        host_ = std::make_unique<host::HeadlessHost>();
        services::resetForTests();
        services::installForHost(host_->player(), nullptr, options_);
        driver_ = std::make_unique<host::Driver>(*host_);
    }
};

}  // namespace rt::test
