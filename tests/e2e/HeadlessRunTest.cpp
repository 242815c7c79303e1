/*
 * Starts the game's root symbol on a host without a window and on an SDL one, and checks that it
 * runs. Both tests first load the art and class bindings into process-wide state, from which the
 * root is then created by name. The headless test does this twice with a new host each time and
 * compares the snapshot files byte for byte.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "game/GameRegistry.h"
#include "runtime/art/Library.h"
#include "runtime/host/Driver.h"
#include "runtime/host/HeadlessHost.h"
#include "runtime/host/WindowHost.h"
#include "runtime/render/Renderer.h"

using namespace rt;

namespace {

void loadArt() {
    static bool loaded = false;
    // The library outlives each test, so it is set up once; the flag is set last, so a load that
    // throws is tried again.
    if (loaded) return;
    auto& lib = art::Library::instance();
    if (!lib.hasSymbol("GameMain")) lib.loadDirectory(std::string(DENTIST_SOURCE_DIR) + "/art");
    game::registerClasses(lib);
    DisplayObject::setInstanceFactory([](const std::string& n) { return art::Library::instance().create(n); });
    render::Renderer::installBitmapDrawHook();
    loaded = true;
}

// A file that cannot be opened gives an empty string, not an error.
std::string readAll(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

std::filesystem::path tempDir(const std::string& name) {
    auto d = std::filesystem::temp_directory_path() / ("dentist-e2e-" + name + "-" + std::to_string(::getpid()));
    std::filesystem::create_directories(d);
    return d;
}

// Runs the root for some frames headless and writes a snapshot.
std::string runAndSnapshot(const std::filesystem::path& png, int frames) {
    host::HeadlessHost host;
    host.player().stage().setFrameRate(art::Library::instance().frameRate());
    auto root = art::Library::instance().create("GameMain");
    // ASSERT needs a function that returns void, so a failure here is only recorded.
    EXPECT_TRUE(root);
    host.player().setRoot(root);
    host::Driver d(host);
    d.runFrames(frames);
    EXPECT_TRUE(d.snapshot(png.string()));
    return readAll(png);
}

}  // namespace

TEST(HeadlessRun, TwoRunsGiveByteIdenticalSnapshots) {
    loadArt();
    auto dir = tempDir("snap");
    std::string a = runAndSnapshot(dir / "a.png", 30);
    std::string b = runAndSnapshot(dir / "b.png", 30);
    // Two empty files would also compare equal; stopping here also keeps substr in range.
    ASSERT_GT(a.size(), 1000u);
    EXPECT_EQ(a.substr(1, 3), "PNG");
    EXPECT_EQ(a, b);
    std::filesystem::remove_all(dir);
}

// The real window path, on SDL's dummy video driver (set by the test environment).
TEST(WindowSmoke, OpensRunsFramesAndCloses) {
    loadArt();
    // The final 0 keeps a driver that the environment has already set.
    setenv("SDL_VIDEODRIVER", "dummy", 0);
    host::WindowHost::Options o;
    // Reaching this limit makes run() return by itself.
    o.maxFrames = 5;
    host::WindowHost win(o);
    ASSERT_TRUE(win.open());
    auto root = art::Library::instance().create("GameMain");
    ASSERT_TRUE(root);
    win.player().setRoot(root);
    EXPECT_EQ(win.run(), 5u);
    EXPECT_EQ(win.player().framesRun(), 5u);
}
