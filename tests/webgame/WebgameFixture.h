#pragma once
// Shared set-up of the framework tests: the framework's art and classes, a headless player on a
// virtual clock with a root clip on its stage, the silent audio backend, a fresh temporary data
// dir for the stores, captured debug lines, and every framework static back at its start state.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "game/webgame/API.h"
#include "game/webgame/Registry.h"
#include "runtime/art/Library.h"
#include "runtime/core/Log.h"
#include "runtime/core/Random.h"
#include "runtime/display/MovieClip.h"
#include "runtime/host/Driver.h"
#include "runtime/host/HeadlessHost.h"
#include "runtime/media/Audio.h"
#include "runtime/media/Sound.h"
#include "runtime/render/Renderer.h"
#include "runtime/storage/Storage.h"
#include "runtime/tween/Tween.h"
#include "support/Fixtures.h"

namespace webgame_test {

namespace fs = std::filesystem;

inline void loadFrameworkArt() {
    static bool loaded = false;
    if (loaded) return;
    auto& lib = rt::art::Library::instance();
    lib.clear();
    lib.loadFile(fs::path(DENTIST_SOURCE_DIR) / "art" / "webgame.json");
    game::webgame::registerClasses(lib);
    rt::DisplayObject::setInstanceFactory([](const std::string& n) { return rt::art::Library::instance().create(n); });
    rt::render::Renderer::installBitmapDrawHook();
    loaded = true;
}

class WebgameTest : public ::testing::Test {
protected:
    void SetUp() override {
        loadFrameworkArt();
        host.player().stage().setFrameRate(rt::art::Library::instance().frameRate());
        ASSERT_EQ(rt::media::Audio::init(rt::media::Backend::Silent), rt::media::Backend::Silent);
        dataDir = testsupport::makeTempDir("dentist-webgame");
        ASSERT_FALSE(dataDir.empty());
        rt::storage::setDataDir(dataDir);
        rt::storage::resetForTests();
        rt::tween::Tween::killAll();
        rt::Random::global().seed(1);
        game::webgame::resetForTests();
        root = std::make_shared<rt::MovieClip>();
        root->setName("root1");
        host.player().setRoot(root);
    }
    void TearDown() override {
        game::webgame::resetForTests();
        rt::tween::Tween::killAll();
        rt::media::Audio::shutdown();
        rt::storage::resetForTests();
        std::error_code ec;
        fs::remove_all(dataDir, ec);
    }

    // Frames of the 30 fps stage in a time span.
    static int framesFor(double seconds) { return int(seconds * 30 + 0.5); }
    double nowMs() { return host.clock().nowMs(); }

    rt::host::HeadlessHost host;
    rt::host::Driver driver{host};
    std::shared_ptr<rt::MovieClip> root;
    fs::path dataDir;
    rt::LogCapture log{std::getenv("DENTIST_TEST_VERBOSE") != nullptr};
};

}  // namespace webgame_test
