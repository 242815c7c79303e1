#pragma once
// A consent controller on a headless stage: the art catalogue, a plain root, a fresh data dir per
// test and the debug lines captured. make() builds the controller as the privacy kit does (at the
// design stage's centre); apply() runs a script and the frames after it.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "game/privacy/CtrlEU.h"
#include "game/privacy/ConsentReport.h"
#include "game/privacy/PrivacyPolicy.h"
#include "game/privacy/elements/VobPicBase.h"
#include "runtime/core/Guard.h"
#include "runtime/core/Log.h"
#include "runtime/core/Random.h"
#include "runtime/host/Driver.h"
#include "runtime/host/HeadlessHost.h"
#include "runtime/storage/SharedObject.h"
#include "runtime/storage/Storage.h"
#include "shell/ShellFixture.h"
#include "support/Fixtures.h"

namespace privacytest {

namespace fs = std::filesystem;
using game::privacy::CtrlEU;

class PrivacyTest : public ::testing::Test {
protected:
    void SetUp() override {
        base_ = testsupport::makeTempDir("dentist-privacy");
        ASSERT_FALSE(base_.empty());
        rt::storage::setDataDir(base_ / "data");
        rt::storage::resetForTests();
        shelltest::loadArtOnce();
        game::privacy::PrivacyPolicy::resetForTests();
        rt::Random::global().seed(20);
        host_ = std::make_unique<rt::host::HeadlessHost>();
        root_ = std::make_shared<rt::MovieClip>();
        root_->setName("root");
        host_->player().setRoot(root_);
        driver_ = std::make_unique<rt::host::Driver>(*host_);
    }

    void TearDown() override {
        for (const auto& line : log_.lines()) EXPECT_EQ(line.find(rt::UNCAUGHT_ERROR), std::string::npos) << line;
        ctrl_.reset();
        game::privacy::PrivacyPolicy::resetForTests();
        driver_.reset();
        root_.reset();
        host_.reset();
        rt::storage::resetForTests();
        std::error_code ec;
        fs::remove_all(base_, ec);
    }

    // The controller on the root, at the centre of the 1280 x 768 design stage.
    CtrlEU& make(bool loadPrev = false) {
        ctrl_ = CtrlEU::make(loadPrev);
        ctrl_->hooks.formsClosed = [this] { ++closed_; };
        ctrl_->hooks.showPrivacy = [this] { ++privacyShown_; };
        ctrl_->hooks.popupSize = [] { return 1.19; };
        ctrl_->hooks.consentBase = [this] { return base_url_; };
        root_->addChild(ctrl_);
        ctrl_->setX(640);
        ctrl_->setY(384);
        ctrl_->aspectStageWH = 1280.0 / 768.0;
        return *ctrl_;
    }

    void apply(const std::string& script, int frames = 1) {
        if (!ctrl_) make();
        ctrl_->parse(script);
        driver_->runFrames(frames);
    }

    // Runs frames until pred holds, sleeping a little between them so loopback answers arrive.
    bool waitFor(const std::function<bool()>& pred, int frames = 300) {
        return testsupport::waitFor(pred, [this] { driver_->runFrames(1); }, frames);
    }

    bool tap(const std::string& path) {
        bool ok = driver_->tap(path);
        driver_->runFrames(1);
        return ok;
    }

    rt::Value val(const std::string& name) { return ctrl_->getVal(name); }

    // A snapshot to look at, when DENTIST_PRIVACY_SNAPSHOTS names a folder.
    void look(const std::string& name) {
        if (const char* dir = std::getenv("DENTIST_PRIVACY_SNAPSHOTS")) driver_->snapshot(std::string(dir) + "/" + name);
    }

    fs::path base_;
    std::string base_url_;
    std::unique_ptr<rt::host::HeadlessHost> host_;
    std::shared_ptr<rt::MovieClip> root_;
    std::unique_ptr<rt::host::Driver> driver_;
    std::shared_ptr<CtrlEU> ctrl_;
    int closed_ = 0;
    int privacyShown_ = 0;
    rt::LogCapture log_{std::getenv("DENTIST_TEST_VERBOSE") != nullptr};
};

}  // namespace privacytest
