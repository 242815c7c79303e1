// The game's entry point: parses the command line, builds the host and creates the root "GameMain".
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <future>
#include <iostream>
#include <memory>
#include <optional>
#include <sstream>
#include <string>

#include "game/AppIdentity.h"
#include "game/GameRegistry.h"
#include "runtime/art/Library.h"
#include "runtime/core/Log.h"
#include "runtime/core/Random.h"
#include "runtime/host/Driver.h"
#include "runtime/host/HeadlessHost.h"
#include "runtime/host/WindowHost.h"
#include "runtime/media/Audio.h"
#include "runtime/services/Services.h"
#include "runtime/device/NativeApplication.h"
#include "runtime/render/Renderer.h"
#include "runtime/text/TextLayout.h"
#include "runtime/storage/Storage.h"

namespace {

// The defaults describe a plain windowed run. parse fills this once and main keeps it until exit;
// the art loading task holds a reference to it, so it must outlive that task.
struct Options {
    bool headless = false;
    // Zero adds no frames of its own: a headless run then plays just its script, if there is one.
    int frames = 0;
    std::string input, snapshotDir, dumpFile, dataDir, lang, device = "android", artDir;
    std::optional<std::uint64_t> seed;  // none: fresh from the system's entropy at each start
    bool stats = false;
    bool quiet = false;
    bool offline = false;
    bool tablet = false;
};

void usage() {
    std::cout << "usage: dentist [options]\n"
                 "  --headless          run without a window on a virtual clock\n"
                 "  --frames N          frames to run (headless: at least N; window: stop after N)\n"
                 "  --input FILE.json   scripted input steps (headless)\n"
                 "  --snapshot DIR      folder for PNG snapshots (headless: also one of the last frame)\n"
                 "  --dump FILE         write the display tree after the last frame\n"
                 "  --seed S            seed of the random generator, to repeat a run's draws\n"
                 "                      (default: a fresh seed from the system's entropy at each start)\n"
                 "  --data-dir DIR      where stores and files are kept\n"
                 "  --lang CODE         device language (default from LANG)\n"
                 "  --device android|ios  device profile (default android)\n"
                 "  --tablet            the tablet variant of the device profile\n"
                 "  --offline           start with the network unreachable\n"
                 "  --art DIR           art catalogue folder\n"
                 "  --stats             render every frame; print per-frame averages and maxima\n"
                 "  --quiet             no debug output\n";
}

// Whole numbers only, the whole text, within the range: "--frames -1", "abc" or "1e99" are refused.
bool wholeNumber(const std::string& text, long long lo, long long hi, long long& out) {
    // Needed because strtoll on an empty text converts nothing and leaves end on the terminator,
    // so the checks below would pass it as 0.
    if (text.empty()) return false;
    // strtoll sets errno on overflow but never clears it, so an older error would otherwise refuse
    // a good number.
    errno = 0;
    char* end = nullptr;
    long long v = std::strtoll(text.c_str(), &end, 10);
    if (errno != 0 || *end != '\0' || v < lo || v > hi) return false;
    out = v;
    return true;
}

// Covers the full unsigned 64-bit range, which wholeNumber's signed type cannot hold. A leading
// sign is refused because strtoull negates instead of failing: "-1" would read as
// 18446744073709551615. On failure out keeps its old value.
bool seedNumber(const std::string& text, std::optional<std::uint64_t>& out) {
    if (text.empty() || text[0] == '-' || text[0] == '+') return false;
    errno = 0;
    char* end = nullptr;
    unsigned long long v = std::strtoull(text.c_str(), &end, 10);
    if (errno != 0 || *end != '\0') return false;
    out = v;
    return true;
}

// Reads the arguments from left to right, so a repeated option keeps its last value. On false the
// reason has already been printed and main just exits with 2. --help ends the process on the spot,
// before later arguments are looked at.
bool parse(int argc, char** argv, Options& o) {
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        // Takes the next argument and moves i past it, so the loop does not read it as an option.
        // Whatever follows counts as the value, even if it starts with dashes: "--dump --quiet"
        // names a dump file "--quiet" and leaves quiet off.
        auto value = [&](std::string& out) {
            if (i + 1 >= argc) {
                std::cerr << "dentist: " << a << " needs a value\n";
                return false;
            }
            out = argv[++i];
            return true;
        };
        std::string v;
        if (a == "--headless") o.headless = true;
        else if (a == "--stats") o.stats = true;
        else if (a == "--quiet") o.quiet = true;
        else if (a == "--offline") o.offline = true;
        else if (a == "--tablet") o.tablet = true;
        else if (a == "--help" || a == "-h") { usage(); std::exit(0); }
        else if (a == "--frames") {
            long long n = 0;
            if (!value(v)) return false;
            if (!wholeNumber(v, 0, 10'000'000, n)) {
                std::cerr << "dentist: --frames takes a whole number from 0 to 10000000, not '" << v << "'\n";
                return false;
            }
            // The cast cannot lose anything, since the range check stops at 10,000,000.
            o.frames = int(n);
        } else if (a == "--seed") {
            if (!value(v)) return false;
            if (!seedNumber(v, o.seed)) {
                std::cerr << "dentist: --seed takes a whole number from 0 to 18446744073709551615, not '" << v << "'\n";
                return false;
            }
        }
        else if (a == "--input" || a == "--snapshot" || a == "--dump" || a == "--art") {
            // A reference, so value() writes straight into the chosen field. The four share the
            // check for emptiness because later code reads an empty field as "option not given".
            std::string& target = a == "--input" ? o.input : a == "--snapshot" ? o.snapshotDir
                                  : a == "--dump" ? o.dumpFile : o.artDir;
            if (!value(target)) return false;
            if (target.empty()) {
                std::cerr << "dentist: " << a << " needs a non-empty value\n";
                return false;
            }
        }
        else if (a == "--data-dir") {
            if (!value(o.dataDir)) return false;
            if (o.dataDir.empty()) {
                std::cerr << "dentist: --data-dir needs a folder (an empty one would mean the default)\n";
                return false;
            }
        }
        else if (a == "--lang") { if (!value(o.lang)) return false; }
        else if (a == "--device") {
            if (!value(o.device)) return false;
            if (o.device != "android" && o.device != "ios") {
                std::cerr << "dentist: --device must be android or ios\n";
                return false;
            }
        } else {
            std::cerr << "dentist: unknown option " << a << "\n";
            usage();
            return false;
        }
    }
    return true;
}

// Without --art this is the art folder under DENTIST_SOURCE_DIR, a path fixed when the program is
// built, not one relative to the working directory.
std::filesystem::path artFolder(const Options& o) {
    if (!o.artDir.empty()) return o.artDir;
    return std::filesystem::path(DENTIST_SOURCE_DIR) / "art";
}

// Device profile, lifecycle, simulated services and their system layer for this player.
void installPlatform(rt::host::Player& player, rt::host::WindowHost* window, const Options& o) {
    // main calls this before startRoot on both paths, so the services and filters are in place
    // when GameMain is created. window is null in a headless run.
    rt::device::DeviceOptions dev;
    dev.device = o.device;
    dev.tablet = o.tablet;
    dev.lang = o.lang;
    dev.offline = o.offline;
    rt::services::installForHost(player, window, dev);
    player.setPointerFilter(rt::services::systemLayerTakesPointer);
    player.setKeyFilter(rt::services::systemLayerTakesKey);
    player.setExitHandler([] { rt::device::NativeApplication::instance().exit(); });
}

// Creates the root document and puts it on the player's stage; false (with the reason) when the art
// has no root.
bool startRoot(rt::host::Player& player, rt::art::Library& lib) {
    // The frame rate and the root both come from the library, so the art must be loaded and the
    // game's classes registered before this runs.
    player.stage().setFrameRate(lib.frameRate());
    auto root = lib.create("GameMain");
    if (!root) {
        std::cerr << "dentist: the art has no root symbol GameMain\n";
        return false;
    }
    player.setRoot(root);
    return true;
}

}  // namespace

// Exit codes: 0 success, 1 a script that ran but reported failure, 2 bad arguments or an input,
// snapshot or dump path that cannot be used, 3 art that is malformed or has no root, 4 a window
// that did not open.
int main(int argc, char** argv) {
    Options opt;
    if (!parse(argc, argv, opt)) return 2;
    game::installAppIdentity();  // the data folder, dialogs and window title are the game's
    if (!opt.snapshotDir.empty()) {
        std::error_code ec;
        std::filesystem::create_directories(opt.snapshotDir, ec);
        // Checked before any loading, so a bad folder ends the run at once and not after the last
        // frame. If ec is clear but the path is still no folder, the message says so itself.
        if (ec || !std::filesystem::is_directory(opt.snapshotDir, ec)) {
            std::cerr << "dentist: cannot make the snapshot folder " << opt.snapshotDir << ": "
                      << (ec ? ec.message() : "not a folder") << "\n";
            return 2;
        }
    }
    if (opt.quiet) rt::setLogEnabled(false);
    if (!opt.dataDir.empty()) rt::storage::setDataDir(opt.dataDir);
    // Seeded before the art loads and the root is created, so that draws made during the start
    // repeat with --seed too.
    rt::seedGlobalRandom(opt.seed);

    auto& lib = rt::art::Library::instance();
    // In a window the fonts are read and the art is parsed on another thread while the window
    // opens (each side takes some 30 ms, about half of the start); headless there is nothing to
    // overlap them with.
    auto art = std::async(opt.headless ? std::launch::deferred : std::launch::async, [&lib, &opt] {
        rt::text::prepareFonts();
        // The task's result is the fault text, empty on success. Only ArtError becomes text;
        // another exception is kept in the future and thrown again by art.get().
        try {
            lib.loadDirectory(artFolder(opt));
            lib.requireSymbols(game::requiredSymbols());
        } catch (const rt::art::ArtError& e) {
            return std::string(e.what());
        }
        return std::string();
    });
    // Stays null in a headless run. Declared in main's scope because the windowed path at the end
    // still uses it.
    std::unique_ptr<rt::host::WindowHost> window;
    if (!opt.headless) {
        rt::host::WindowHost::Options wo;
        wo.stats = opt.stats;
        wo.maxFrames = opt.frames;
        window = std::make_unique<rt::host::WindowHost>(wo);
        if (!window->open()) {
            // Locals are destroyed in reverse order, the window before the future, so this lets
            // the loading finish while everything is still in place.
            art.wait();
            return 4;
        }
    }
    // In a window this waits for the loading thread; headless the deferred task runs here, on this
    // thread. Either way, lib is used by this thread alone from here on.
    if (const std::string fault = art.get(); !fault.empty()) {
        std::cerr << "dentist: the art catalogue is malformed: " << fault << "\n";
        return 3;
    }
    game::registerClasses(lib);
    // Must be set before startRoot. Capturing lib by reference works because it refers to the
    // library's shared instance and not to a local object.
    rt::DisplayObject::setInstanceFactory([&lib](const std::string& name) { return lib.create(name); });
    rt::render::Renderer::installBitmapDrawHook();

    if (opt.headless) {
        rt::media::Audio::init(rt::media::Backend::Silent);
        rt::host::HeadlessHost host;
        installPlatform(host.player(), nullptr, opt);
        if (!startRoot(host.player(), lib)) return 3;
        rt::host::Driver driver(host);
        // Switched on before the script, so that the script's frames are counted as well.
        if (opt.stats) host.collectStats();
        std::string outDir = opt.snapshotDir.empty() ? "." : opt.snapshotDir;
        bool ok = true;
        if (!opt.input.empty()) {
            rt::Value steps;
            std::string error;
            if (!rt::host::Driver::readScript(opt.input, steps, error)) {
                std::cerr << "dentist: cannot read the input file " << opt.input << ": " << error << "\n";
                return 2;
            }
            // A failed script does not end the run: the remaining frames, the snapshot and the
            // dump still follow, and ok only decides the exit code.
            ok = driver.runScript(steps, outDir);
        }
        // N is a total that includes the script's frames: with --frames 100, a script of 40 frames
        // is followed by 60 more and one of 120 by none. An exit request from the game ends the
        // loop early.
        while (!host.player().exitRequested() && host.player().framesRun() < std::uint64_t(std::max(0, opt.frames)))
            host.runFrame();
        if (!opt.snapshotDir.empty()) {
            char name[64];
            // Padded to at least four digits: 37 frames give frame-0037.png, 12345 give
            // frame-12345.png.
            std::snprintf(name, sizeof name, "frame-%04llu.png", static_cast<unsigned long long>(host.player().framesRun()));
            driver.snapshot((std::filesystem::path(opt.snapshotDir) / name).string());
        }
        int exitCode = ok ? 0 : 1;
        if (!opt.dumpFile.empty()) {
            std::ofstream f(opt.dumpFile, std::ios::binary);
            f << driver.dump();
            // Closed before the test because buffered text may reach the disk only now, and a
            // failed write shows up in the stream's state. Code 2 then replaces a script's 1.
            f.close();
            if (!f) {
                std::cerr << "dentist: cannot write the dump to " << opt.dumpFile << "\n";
                exitCode = 2;
            }
        }
        if (opt.stats) {
            char first[64];
            std::snprintf(first, sizeof first, "%.3f", host.firstRenderMonotonicMs());
            std::cerr << "[Stats] " << host.frameStats().report() << " firstRenderMonotonicMs=" << first << "\n";
        }
        rt::media::Audio::shutdown();
        return exitCode;
    }

    // Never null here: the headless branch has returned, and a window that failed to open ended
    // main earlier.
    rt::host::WindowHost& host = *window;
    rt::media::Audio::init(rt::media::Backend::Sdl);
    installPlatform(host.player(), &host, opt);
    if (!startRoot(host.player(), lib)) return 3;
    host.run();
    rt::media::Audio::shutdown();
    return 0;
}
