// The real screens, played headless through the game as a player would (Release, 1365 x 768, the
// renderer drawing every frame): the title after its intro, a step change with its fade, mode
// select, the patient gallery while dragged, the leave dialog's opening frame and its steady frames,
// then the later games' busier screens: the step game's treatment and decoration, the timeline
// game's tool screen and its last frame, a task game level, the tooth-task zoom into a tooth with
// the tooth brushed and the zoom back, and the privacy screen scrolled. The busy screens are also
// played through the game's own input: the treatment's first tools dragged over their targets, the
// decoration's galleries dragged, the timeline game's first tools rubbed on the mouth. A
// screen the run cannot get to prints a "not reached" line; the others still run.
//
// The cases are one play-through in order: each case first plays (untimed) whatever lies between
// the previous case's screen and its own, so a filtered run still reaches the right screen.
// Per frame each case reports tick and render time, pixels composited, rasterisations, text layouts,
// entries left out under opaque ones (hidden) and the ratio of the render time to a plain blit of
// the same draw list pre-rasterised, clipped to the same dirty pixels (the baseline bench/frame
// builds for its synthetic screen). Benchmark time is the tick plus the render. Between frames the
// renderer rasterises ahead what the last frame kept hidden, as the window host does in its idle
// time; that time is reported apart (ahead_ms).
// Last, a start of its own (a second process, so the play-through is not disturbed) against a
// consent service on loopback that answers the privacy text with a long page: the longest frame
// from the start until the text is laid out, then while the privacy screen opens and scrolls.
// Then starts against a publisher service on loopback that answers a banner campaign of 18,000 games
// or a more-games list of 500 icons of 2048 px, each beside the same start against the sample
// answers: the child's peak resident memory, its growth and the longest frame.
// A start with ads on (a child process): the frames from Play until the interstitial shows, the
// ad wrapper's loading overlay over the stage, against their blit.
// Last, the three games played in turn in a child process (the step game's treatment and
// decoration, the timeline game's tools, the tooth-task game's first patient level by level): its
// peak resident memory against 120 MB.
// The cases played in this process and the start with ads on are then played again in fresh
// processes with the same input (DENTIST_BENCH_PLAYS plays in all, 7 unless set), and each frame's
// times are its median over the plays (see playAgain).
// A summary at the end sets each goal beside its figure.
#include <benchmark/benchmark.h>
#include <cairo.h>
#include <nlohmann/json.hpp>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "game/GameRegistry.h"
#include "game/privacy/AdvertConsent.h"
#include "game/privacy/BootUp.h"
#include "game/privacy/ConsentReport.h"
#include "game/privacy/PrivacyPolicy.h"
#include "game/shell/AdUnitIds.h"
#include "game/shell/GameMain.h"
#include "game/steps/GameStep1.h"
#include "game/taskgame/Game.h"
#include "game/taskgame/Main.h"
#include "game/taskgame/WinLoad.h"
#include "game/taskgame/WinZbAllMovement.h"
#include "game/taskgame/ZubBase.h"
#include "game/publisher/BannerState.h"
#include "game/publisher/VobRelix.h"
#include "game/webgame/API.h"
#include "game/webgame/common/BusEventListener.h"
#include "game/webgame/common/GameType.h"
#include "runtime/art/Library.h"
#include "runtime/core/Log.h"
#include "runtime/core/Random.h"
#include "runtime/display/BitmapData.h"
#include "runtime/device/NativeApplication.h"
#include "runtime/display/InputEvents.h"
#include "runtime/display/MovieClip.h"
#include "runtime/host/Driver.h"
#include "runtime/host/HeadlessHost.h"
#include "runtime/media/Audio.h"
#include "runtime/net/Http.h"
#include "runtime/net/Picture.h"
#include "runtime/render/Renderer.h"
#include "runtime/services/AdNetwork.h"
#include "runtime/services/Services.h"
#include "runtime/storage/Storage.h"
#include "runtime/text/TextLayout.h"

#include "bench/BenchMain.h"
#include "support/LoopbackServer.h"
#include "support/PublisherService.h"

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;
using rt::host::PointerInput;

// What a window host has between frames for rasterising ahead (a 30 fps frame less its work).
constexpr double kIdleBudgetMs = 20;

double msSince(Clock::time_point t) { return std::chrono::duration<double, std::milli>(Clock::now() - t).count(); }

// What one frame cost: its tick and render, the blit of what it changed, and its rasterisations.
struct FrameTime {
    double tick = 0, render = 0, blit = 0;
    std::uint64_t rasters = 0;
};

// Sums over the frames of one case.
struct Figures {
    int frames = 0;
    double tickMs = 0, renderMs = 0, blitMs = 0;
    double maxFrameMs = 0;        // tick + render of the slowest frame
    int framesOver8 = 0;          // frames whose tick + render took more than 8 ms
    double bitmapDrawMs = 0;      // of the ticks: drawing display objects into images
    double maxRatio = 0;          // the worst frame's render / blit (frames that composited)
    int maxRatioFrame = -1;
    double maxRatioNoRasters = 0;  // the same among frames that rasterised nothing
    double rasterFrameMs = 0;      // render time of the frame that rasterised most
    std::uint64_t rasterFrameCount = 0;
    std::uint64_t pixels = 0, rasterisations = 0, layouts = 0, hidden = 0;
    double aheadMs = 0;  // rasterised ahead between frames (outside the frames' time)
    std::vector<FrameTime> times;  // each frame's, in order
    // With more plays of the same input (the times are then each frame's median): the first
    // play's own figures.
    std::shared_ptr<const Figures> first;
    double ratio() const { return blitMs > 0 ? renderMs / blitMs : 0; }

    // Forgets the frames' times, their sums and the worst frames (the other figures stay).
    void clearTimes() {
        times.clear();
        tickMs = renderMs = blitMs = maxFrameMs = maxRatio = maxRatioNoRasters = rasterFrameMs = 0;
        framesOver8 = 0;
        maxRatioFrame = -1;
        rasterFrameCount = 0;
    }
    // Adds a frame's times to the sums and the worst frames.
    void add(const FrameTime& t) {
        const int index = int(times.size());
        times.push_back(t);
        tickMs += t.tick;
        renderMs += t.render;
        blitMs += t.blit;
        maxFrameMs = std::max(maxFrameMs, t.tick + t.render);
        if (t.tick + t.render > 8) ++framesOver8;
        if (t.blit > 0 && t.render / t.blit > maxRatio) {
            maxRatio = t.render / t.blit;
            maxRatioFrame = index;
        }
        if (t.blit > 0 && t.rasters == 0) maxRatioNoRasters = std::max(maxRatioNoRasters, t.render / t.blit);
        if (t.rasters > rasterFrameCount) {
            rasterFrameCount = t.rasters;
            rasterFrameMs = t.render;
        }
    }
};

// A case's frame times as written between the plays of a run (below): [tick, render, blit, rasters].
nlohmann::json timesJson(const Figures& f) {
    auto out = nlohmann::json::array();
    for (const FrameTime& t : f.times) out.push_back({t.tick, t.render, t.blit, t.rasters});
    return out;
}
std::vector<FrameTime> timesFrom(const nlohmann::json& j) {
    std::vector<FrameTime> out;
    if (!j.is_array()) return out;
    for (const auto& t : j)
        if (t.is_array() && t.size() == 4)
            out.push_back({t[0].get<double>(), t[1].get<double>(), t[2].get<double>(), t[3].get<std::uint64_t>()});
    return out;
}

// Set in a play after the first (see "plays of the same input" below): the file its frame times go
// to. Such a play leaves out the cases measured in processes of their own that have no per-frame
// goal, and writes no traces.
std::string& framesOut() {
    static std::string path;
    return path;
}
bool repeatPlay() { return !framesOut().empty(); }

// The game started as app/main.cpp starts it headless, with a renderer drawing every frame.
class Session {
public:
    static Session& get() {
        static Session* s = new Session();  // lives to the end of the process
        return *s;
    }

    // Off: no blit of the frame's leaves is timed beside it (a run measuring the game's memory).
    bool measureBlit = true;
    // Set before the first get(): the simulated ad network serves ads (off: it has none).
    static inline bool adsOn = false;

    rt::host::Driver& driver() { return driver_; }
    rt::host::Player& player() { return host_.player(); }
    rt::render::Renderer& renderer() { return host_.renderer(); }

    // One frame, tick and render timed; its figures are added to f when given.
    void frame(Figures* f = nullptr) {
        const auto layouts0 = rt::text::stats().layoutsBuilt;
        const auto st0 = renderer().stats();
        auto t0 = Clock::now();
        host_.runFrame();
        const double tick = msSince(t0);
        auto t1 = Clock::now();
        renderer().render(player().stage());
        const double render = msSince(t1);
        const auto st1 = renderer().stats();
        const double blit = f && measureBlit ? blitBaseline() : 0;
        // The window host's idle time between frames: hidden content is rasterised ahead.
        auto t2 = Clock::now();
        renderer().prepare(kIdleBudgetMs);
        const double ahead = msSince(t2);
        if (std::getenv("DENTIST_BENCH_MEMORY")) traceMemory(tick, render);
        if (!f) return;
        f->aheadMs += ahead;
        const std::uint64_t rasters = st1.rasterisations - st0.rasterisations;
        f->add({tick, render, blit, rasters});
        f->bitmapDrawMs += st1.bitmapDrawMs - st0.bitmapDrawMs;
        f->pixels += st1.pixelsComposited - st0.pixelsComposited;
        f->rasterisations += rasters;
        f->hidden += st1.objectsHidden - st0.objectsHidden;
        f->layouts += rt::text::stats().layoutsBuilt - layouts0;
        if (std::getenv("DENTIST_BENCH_FRAMES"))
            std::fprintf(stderr,
                         "frame %d: tick %.3f ms (drawing into images %.3f ms), render %.3f ms, blit %.3f ms, %llu px, "
                         "%llu dirty px, %llu rasters, %.1f MB of rasters held\n",
                         f->frames, tick, st1.bitmapDrawMs - st0.bitmapDrawMs, render, blit,
                         static_cast<unsigned long long>(st1.pixelsComposited - st0.pixelsComposited),
                         static_cast<unsigned long long>(st1.dirtyPixels - st0.dirtyPixels),
                         static_cast<unsigned long long>(st1.rasterisations - st0.rasterisations),
                         st1.rasterBytes / 1048576.0);
        if (std::getenv("DENTIST_BENCH_LEAVES"))
            for (const auto& l : renderer().frameLeaves())
                std::fprintf(stderr, "  leaf %dx%d at %.1f,%.1f scale %.3f alpha %.2f\n",
                             cairo_image_surface_get_width(l.image.get()), cairo_image_surface_get_height(l.image.get()),
                             l.toPixels.tx, l.toPixels.ty, l.toPixels.a, l.alpha);
        ++f->frames;
    }
    void frames(int n, Figures* f = nullptr) {
        for (int i = 0; i < n; ++i) frame(f);
    }
    // Frames until pred holds (checked before each); false when maxFrames ran out.
    bool framesUntil(const std::function<bool()>& pred, int maxFrames, Figures* f = nullptr) {
        for (int i = 0; i < maxFrames; ++i) {
            if (pred()) return true;
            frame(f);
        }
        return pred();
    }
    bool shown(const std::string& path) { return driver_.isShown(path); }
    bool tappable(const std::string& path) { return driver_.tappable(path); }
    // The game's root and the class of the step screen it shows ("" when none).
    std::shared_ptr<game::GameMain> root() {
        return std::dynamic_pointer_cast<game::GameMain>(player().stage().rootDocument());
    }
    std::string stepClass() {
        auto r = root();
        auto step = r ? std::dynamic_pointer_cast<rt::DisplayObject>(r->m_gameStep) : nullptr;
        return step ? step->className() : "";
    }
    // Asks the sequencer for a step of the step game by its index, as the game's own messages do.
    void goToStep(int index) {
        game::webgame::API::eventListener().send(game::webgame::GameType::NEXT_GAME, index, std::string("stay"));
    }
    bool fading() { return shown("fadeCover"); }
    // Pointer down on the object's centre, a frame, up, a frame (both timed into f).
    bool tap(const std::string& path, Figures* f = nullptr) {
        auto o = driver_.find(path);
        if (!o) return false;
        const rt::Point c = rt::host::Driver::centreOf(*o);
        player().queuePointer({PointerInput::Kind::Move, c.x, c.y});
        player().queuePointer({PointerInput::Kind::Down, c.x, c.y});
        frame(f);
        player().queuePointer({PointerInput::Kind::Up, c.x, c.y});
        frame(f);
        return true;
    }
    void key(unsigned code, Figures* f = nullptr) {
        player().queueKey({code, true});
        player().queueKey({code, false});
        frame(f);
    }

private:
    // Prints a line whenever the resident peak grew by a few MB, with what the frame did.
    void traceMemory(double tick, double render);

    Session() : driver_(host_) {
        rt::setLogEnabled(false);
        dir_ = std::filesystem::temp_directory_path() / ("dentist-bench-screens-" + std::to_string(::getpid()));
        std::filesystem::remove_all(dir_);
        rt::storage::setDataDir(dir_);
        rt::Random::global().seed(1);
        auto& lib = rt::art::Library::instance();
        lib.loadDirectory(std::filesystem::path(DENTIST_SOURCE_DIR) / "art");
        game::registerClasses(lib);
        rt::DisplayObject::setInstanceFactory([&lib](const std::string& name) { return lib.create(name); });
        rt::render::Renderer::installBitmapDrawHook();
        // DENTIST_BENCH_BUDGET_MB: another shared raster budget, to see what the budget costs.
        if (const char* mb = std::getenv("DENTIST_BENCH_BUDGET_MB"))
            rt::render::Renderer::setRasterBudget(std::size_t(std::strtoull(mb, nullptr, 10)) << 20);
        rt::media::Audio::init(rt::media::Backend::Silent);
        rt::device::DeviceOptions dev;
        dev.lang = "en";
        auto& p = host_.player();
        rt::services::installForHost(p, nullptr, dev);
        p.setPointerFilter(rt::services::systemLayerTakesPointer);
        p.setKeyFilter(rt::services::systemLayerTakesKey);
        p.setExitHandler([] { rt::device::NativeApplication::instance().exit(); });
        rt::services::SimAdNetwork::sim().setSupported(adsOn);
        if (adsOn) {
            game::AdUnitIds ids;
            ids.bannerAndroid = ids.bannerIos = "bench-banner";
            ids.interstitialAndroid = ids.interstitialIos = "bench-interstitial";
            ids.rewardedAndroid = ids.rewardedIos = "bench-rewarded";
            game::GameMain::adUnitIds() = ids;
        }
        // What a frame's work costs is measured: no frame waits for a transfer on the network.
        host_.setPaceWhileInFlight(false);
        p.stage().setFrameRate(lib.frameRate());
        p.setRoot(lib.create("GameMain"));
        renderer().resize(p.stage().stageWidth(), p.stage().stageHeight());
        // As the window host: it prepares between frames (frame() below) and lets a raster at a
        // nearby scale stand in for an animated one in its frame.
        renderer().setNearScaleRasters(true);
        scratch_ = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, renderer().width(), renderer().height());
    }

    // A plain Cairo blit of the last frame's draw list into the last frame's dirty rectangles.
    double blitBaseline() {
        const auto& rects = renderer().dirtyRects();
        if (rects.empty()) return 0;
        const auto leaves = renderer().frameLeaves();
        auto t0 = Clock::now();
        cairo_t* cr = cairo_create(scratch_);
        for (const rt::Rect& r : rects) cairo_rectangle(cr, r.x, r.y, r.width, r.height);
        cairo_clip(cr);
        cairo_set_source_rgb(cr, 1, 1, 1);
        cairo_paint(cr);
        for (const auto& l : leaves) {
            cairo_matrix_t m;
            cairo_matrix_init(&m, l.toPixels.a, l.toPixels.b, l.toPixels.c, l.toPixels.d, l.toPixels.tx,
                              l.toPixels.ty);
            cairo_save(cr);
            cairo_transform(cr, &m);
            cairo_set_source_surface(cr, l.image.get(), 0, 0);
            cairo_pattern_set_filter(cairo_get_source(cr), l.nearest ? CAIRO_FILTER_NEAREST : CAIRO_FILTER_BILINEAR);
            if (l.alpha >= 1) cairo_paint(cr);
            else cairo_paint_with_alpha(cr, l.alpha);
            cairo_restore(cr);
        }
        cairo_destroy(cr);
        cairo_surface_flush(scratch_);
        return msSince(t0);
    }

    rt::host::HeadlessHost host_;
    rt::host::Driver driver_;
    std::filesystem::path dir_;
    cairo_surface_t* scratch_ = nullptr;
};

double residentPeakMB();
double residentNowMB();

void Session::traceMemory(double tick, double render) {
    static double shownPeak = 0;
    static int frameNo = 0;
    ++frameNo;
    const double peak = residentPeakMB();
    if (peak < shownPeak + 4) return;
    shownPeak = peak;
    const auto st = renderer().stats();
    std::fprintf(stderr, "frame %d (%s): peak %.1f MB, now %.1f MB, rasters %.1f MB in %zu, tick %.1f ms, render %.1f ms\n",
                 frameNo, stepClass().c_str(), peak, residentNowMB(), st.rasterBytes / 1048576.0, st.cacheEntries, tick,
                 render);
}

// --- the play-through, one screen after another ---

// Asks for a step of the step game and plays until it shows, its fade over.
bool enterStep(Session& s, int index, const char* stepClass) {
    s.goToStep(index);
    return s.framesUntil([&] { return s.stepClass() == stepClass && !s.fading(); }, 150);
}

struct Screen {
    const char* name;
    std::function<bool(Session&)> reach;  // from the previous screen, untimed; false: the game is stuck
};

const std::vector<Screen>& screens() {
    static const std::vector<Screen> list = {
        {"title", [](Session& s) {
             if (!s.framesUntil([&] { return s.shown("main.#0.stepMC.btnPlay"); }, 600)) return false;
             s.frames(30);  // the intro's last movements
             return true;
         }},
        {"modeSelect", [](Session& s) {
             return s.tap("main.#0.stepMC.btnPlay") && s.framesUntil([&] { return !s.fading(); }, 120);
         }},
        {"gallery", [](Session& s) {
             return s.tap("main.#0.stepMC.lev1") && s.framesUntil([&] { return !s.fading(); }, 120);
         }},
        {"leaveDialog", [](Session& s) {
             s.key(rt::Keyboard::BACK);
             return s.shown("stage.leaveui.leave_ui");
         }},
        // The later games' busier screens, reached by the game's own step messages and the names
        // of their buttons, so a change in the flow between them does not stop the run.
        {"treatment", [](Session& s) {
             if (s.shown("stage.leaveui.leave_ui")) s.tap("stage.leaveui.leave_ui.leaveui_no");
             s.frames(5);
             return enterStep(s, 3, "GameStep1");
         }},
        {"decoration", [](Session& s) { return enterStep(s, 5, "GameStep3"); }},
        {"timelineTools", [](Session& s) {
             if (!enterStep(s, 1, "MainLevelSelect")) return false;
             if (!s.framesUntil([&] { return s.tappable("main.#0.stepMC.lev2"); }, 300)) return false;
             s.tap("main.#0.stepMC.lev2");
             if (!s.framesUntil([&] { return s.tappable("char2"); }, 300)) return false;
             s.tap("char2");
             return s.framesUntil([&] { return s.root() && s.root()->currentFrame() == 12; }, 120);
         }},
        {"timelineDone", [](Session& s) {
             // The decorated patient: the frame all twelve tools lead to.
             if (!s.root()) return false;
             s.root()->gotoAndStop(13);
             s.frames(2);
             return s.root()->currentFrame() == 13;
         }},
        {"taskLevel", [](Session& s) {
             if (!s.root()) return false;
             s.root()->gotoAndStop(2);
             if (!enterStep(s, 1, "MainLevelSelect")) return false;
             if (!s.framesUntil([&] { return s.tappable("main.#0.stepMC.lev3"); }, 300)) return false;
             s.tap("main.#0.stepMC.lev3");
             if (!s.framesUntil([&] { return s.tappable("taskGame.game.choseChar.b0"); }, 400)) return false;
             s.tap("taskGame.game.choseChar.b0");
             if (!s.framesUntil([&] { return s.tappable("taskGame.game.gui.bt1"); }, 400)) return false;
             s.tap("taskGame.game.gui.bt1");
             s.frames(45);  // the level's opening
             return true;
         }},
        // The privacy screen from the title's settings button (offline: the kit's connect message,
        // which a drag still scrolls). The publisher's more-games list and interstitial show only
        // with the publisher's service, which this offline run has not.
        {"privacy", [](Session& s) {
             if (!s.root()) return false;
             s.root()->gotoAndStop(2);
             s.frames(30);
             return s.tap("privacyTxt.btnConfigMc.menu.btnPrv.btnMainPrivacy") &&
                    s.framesUntil([&] { return s.shown("stage.privacyPolicy"); }, 30);
         }},
    };
    return list;
}

// --- the busy screens played through the game's own input ---

// The pointer pressed at p, moved along the points one frame each, let go at the last.
void dragAlong(Session& s, rt::Point p, const std::vector<rt::Point>& path, Figures* f) {
    s.player().queuePointer({PointerInput::Kind::Move, p.x, p.y});
    s.player().queuePointer({PointerInput::Kind::Down, p.x, p.y});
    s.frame(f);
    for (const rt::Point& q : path) {
        s.player().queuePointer({PointerInput::Kind::Move, q.x, q.y});
        s.frame(f);
    }
    const rt::Point last = path.empty() ? p : path.back();
    s.player().queuePointer({PointerInput::Kind::Up, last.x, last.y});
    s.frame(f);
}
// Small moves rocking around a point: each a contact of the tool in hand.
std::vector<rt::Point> rubAt(rt::Point p, int moves) {
    std::vector<rt::Point> out;
    for (int i = 0; i < moves; ++i) out.push_back({p.x + (i % 2 ? 2 : -2), p.y + (i % 3 == 0 ? 1 : -1)});
    return out;
}
rt::Point centreOf(Session& s, const std::string& path) {
    auto o = s.driver().find(path);
    return o ? rt::host::Driver::centreOf(*o) : rt::Point{-1000, -1000};
}

// The treatment's first tools as a child uses them: the lamp on, then each of the first kinds'
// tools taken from its button and rubbed over every target it has, the copy gliding home after.
bool treatmentToolDrags(Session& s, Figures* f) {
    auto root = s.root();
    auto step = root ? std::dynamic_pointer_cast<game::steps::GameStep1>(root->m_gameStep) : nullptr;
    if (!step) return false;
    const std::string prefix = "main.#0.stepMC.";
    auto lit = [&](int k) {
        auto b = s.driver().find(prefix + "btn" + std::to_string(k));
        return b && b->alpha() == 1 && b->visible() && step->num_var == k && !step->currentItem;
    };
    if (!s.framesUntil([&] { return lit(0); }, 120, f)) return false;
    s.tap(prefix + "btn10", f);  // the lamp
    auto move = [&](rt::Point p, PointerInput::Kind kind = PointerInput::Kind::Move) {
        s.player().queuePointer({PointerInput::Kind::Move, p.x, p.y});
        if (kind != PointerInput::Kind::Move) s.player().queuePointer({kind, p.x, p.y});
        s.frame(f);
    };
    for (int k : {0, 1, 2}) {
        if (!s.framesUntil([&] { return lit(k); }, 150, f)) return false;
        // The tool taken from its button and rubbed on each target until the target is done.
        auto& list = step->manager[std::size_t(k)];
        const std::vector<std::shared_ptr<rt::MovieClip>> targets = list;
        move(centreOf(s, prefix + "btn" + std::to_string(k)), PointerInput::Kind::Down);
        rt::Point at{0, 0};
        for (const auto& target : targets) {
            at = rt::host::Driver::centreOf(*target);
            for (int i = 0; i < 80 && std::find(list.begin(), list.end(), target) != list.end(); ++i)
                move({at.x + (i % 2 ? 2 : -2), at.y + (i % 3 == 0 ? 1 : -1)});
        }
        move(at, PointerInput::Kind::Up);
        s.framesUntil([&] { return step->itemArr.empty(); }, 60, f);
    }
    return true;
}

// The timeline game's first tools: tool 1 over every crumb, then tool 2 rubbed on the stains.
bool timelineToolUse(Session& s, Figures* f) {
    const std::string mouth = "animals_mc.ani_mouth.";
    auto slotFrame = [&](int tool) {
        auto c = std::dynamic_pointer_cast<rt::MovieClip>(s.driver().find("panel_mc.item" + std::to_string(tool) + "_mc"));
        return c ? c->currentFrame() : -1;
    };
    if (!s.tappable("panel_mc.item1_mc")) return false;
    std::vector<rt::Point> crumbs;
    for (int i = 1; i <= 7; ++i) {
        const auto rub = rubAt(centreOf(s, mouth + "b" + std::to_string(i) + ".hit"), 2);
        crumbs.insert(crumbs.end(), rub.begin(), rub.end());
    }
    dragAlong(s, centreOf(s, "panel_mc.item1_mc"), crumbs, f);
    if (!s.framesUntil([&] { return slotFrame(2) == 2; }, 150, f)) return false;
    std::vector<rt::Point> stains;
    for (int i = 1; i <= 5; ++i) {
        const auto rub = rubAt(centreOf(s, mouth + "y" + std::to_string(i) + ".hit"), 22);
        stains.insert(stains.end(), rub.begin(), rub.end());
    }
    dragAlong(s, centreOf(s, "panel_mc.item2_mc"), stains, f);
    return s.framesUntil([&] { return slotFrame(3) == 2; }, 150, f);
}

// The decoration's two galleries dragged left and right along their rows by the pointer.
bool decorationGalleryDrags(Session& s, Figures* f) {
    for (const char* entry : {"main.#0.stepMC.desings.p1", "main.#0.stepMC.colors.c1"}) {
        if (!s.driver().find(entry)) return false;
        const double y = centreOf(s, entry).y;
        std::vector<rt::Point> path;
        double x = 700;
        for (int i = 0; i < 40; ++i) {
            x += i < 20 ? -15 : 15;
            path.push_back({x, y});
        }
        dragAlong(s, {700, y}, path, f);
        s.frames(30, f);  // the glide after the release
    }
    return true;
}

// One tooth of the task game's level: tapped, the zoom towards it, brushed as a child would (the
// held pointer rubbed along each row of plaque), its end and the zoom back to the whole mouth.
bool playBrushingTooth(Session& s, game::taskgame::Game& g, const std::shared_ptr<game::taskgame::ZubBase>& task,
                       Figures* zoom, Figures* brushing) {
    const std::string path = "taskGame.game.win.zbAll." + task->clip()->name();
    if (!s.framesUntil([&] { return s.tappable(path); }, 120)) return false;
    s.tap(path, zoom);
    if (!s.framesUntil([&] { return g.winMove()->stepsLeft() == 0; }, 40, zoom)) return false;
    // Each row of plaque marks, left to right, in 12 frames with the pointer held.
    auto marks = task->clip()->child<rt::MovieClip>("msk");
    if (!marks) return false;
    std::map<long, std::pair<double, double>> rows;  // stage y -> left, right
    for (int i = 0; i < marks->numChildren(); ++i) {
        const rt::Rect b = marks->getChildAt(i)->getBounds(&s.player().stage());
        const double cx = b.x + b.width / 2, cy = b.y + b.height / 2;
        auto [it, fresh] = rows.try_emplace(std::lround(cy), cx, cx);
        it->second.first = std::min(it->second.first, cx);
        it->second.second = std::max(it->second.second, cx);
    }
    for (const auto& [y, span] : rows) {
        std::vector<rt::Point> stroke;
        for (int k = 1; k <= 12; ++k) stroke.push_back({span.first + (span.second - span.first) * k / 12, double(y)});
        dragAlong(s, {span.first, double(y)}, stroke, brushing);
    }
    // The brushed layer fades, then the zoom back to the whole mouth.
    if (!s.framesUntil([&] { return g.zbNow() != task; }, 30, brushing)) return false;
    return s.framesUntil([&] { return g.winMove()->stepsLeft() == 0; }, 40, zoom);
}

// Through the level-complete window: continue, and at an ad moment the loading bar, then next.
bool throughLevelWindow(Session& s, game::taskgame::Game& g) {
    if (!s.framesUntil([&] { return s.tappable("taskGame.game.winLoad.bt1"); }, 90)) return false;
    s.tap("taskGame.game.winLoad.bt1");
    s.framesUntil([&] { return g.winLoad()->currentFrame() >= 61 || !g.winLoad()->visible(); }, 40);
    if (g.winLoad()->visible() && g.winLoad()->currentFrame() < 89) {
        if (!s.framesUntil([&] { return s.tappable("taskGame.game.winLoad.bt1"); }, 400)) return false;
        s.tap("taskGame.game.winLoad.bt1");
    }
    return s.framesUntil([&] { return !g.winLoad()->visible(); }, 60);
}

// Taps the stones of the started tartar tooth, each in turn, until the tooth is done.
bool chipTartar(Session& s, game::taskgame::Game& g, const std::shared_ptr<game::taskgame::ZubBase>& task) {
    const std::string path = "taskGame.game.win.zbAll." + task->clip()->name();
    if (!s.framesUntil([&] { return s.tappable(path); }, 120)) return false;
    s.tap(path);
    if (!s.framesUntil([&] { return g.winMove()->stepsLeft() == 0; }, 40)) return false;
    auto stn = task->clip()->child<rt::MovieClip>("stn");
    if (!stn) return false;
    const int stones = stn->numChildren() / 2;  // the stones, then as many effects
    for (int round = 0; round < 8 && g.zbNow() == task; ++round)
        for (int i = 0; i < stones && g.zbNow() == task; ++i) {
            const rt::Point at = rt::host::Driver::centreOf(*stn->getChildAt(i));
            s.player().queuePointer({PointerInput::Kind::Move, at.x, at.y});
            s.player().queuePointer({PointerInput::Kind::Down, at.x, at.y});
            s.frame();
            s.player().queuePointer({PointerInput::Kind::Up, at.x, at.y});
            s.frame();
        }
    if (g.zbNow() == task) return false;
    return s.framesUntil([&] { return g.winMove()->stepsLeft() == 0; }, 40);
}

int reached = -1;
std::vector<std::string> notReached;

// Plays on to the screen (nothing when the run is already there); false when it cannot. A screen
// on the way that cannot be reached is noted and passed over: the later ones are still tried.
bool reach(const std::string& name) {
    Session& s = Session::get();
    const auto& list = screens();
    for (int i = 0; i < int(list.size()); ++i) {
        if (list[i].name != name) continue;
        bool ok = reached == i;
        for (int k = reached + 1; k <= i; ++k) {
            ok = list[k].reach(s);
            if (!ok) notReached.push_back(list[k].name);
            reached = k;
        }
        return ok;
    }
    return false;
}

std::map<std::string, Figures>& results() {
    static std::map<std::string, Figures> r;
    return r;
}

void report(benchmark::State& state, const std::string& name, const Figures& f) {
    const double n = std::max(1, f.frames);
    state.counters["frames"] = f.frames;
    state.counters["tick_ms"] = f.tickMs / n;
    state.counters["render_ms"] = f.renderMs / n;
    state.counters["max_frame_ms"] = f.maxFrameMs;
    state.counters["pixels"] = double(f.pixels) / n;
    state.counters["rasters"] = double(f.rasterisations) / n;
    state.counters["layouts"] = double(f.layouts) / n;
    state.counters["hidden"] = double(f.hidden) / n;
    state.counters["x_blit"] = f.ratio();
    state.counters["worst_x_blit"] = f.maxRatio;
    state.counters["ahead_ms"] = f.aheadMs;
    results()[name] = f;
}

// Runs the frames of a case one benchmark iteration each; the benchmark time is tick + render.
template <typename Body>
void runCase(benchmark::State& state, const std::string& screen, const std::string& name, Body&& body) {
    if (!reach(screen)) {
        std::printf("%s: not reached (the play-through could not get to the %s screen)\n", name.c_str(),
                    screen.c_str());
        state.SkipWithError(("not reached: " + screen).c_str());
        return;
    }
    Figures f;
    for (auto _ : state) {
        const double before = f.tickMs + f.renderMs;
        body(Session::get(), f);
        state.SetIterationTime((f.tickMs + f.renderMs - before) / 1000.0);
    }
    report(state, name, f);
}

void TitleIdle(benchmark::State& state) {
    runCase(state, "title", "TitleIdle", [](Session& s, Figures& f) { s.frame(&f); });
}

// A step change: the tap's frames and every frame of the fade, from one screen of the play-through
// to the next.
void fadeCase(benchmark::State& state, const char* from, const char* button, const char* name) {
    if (!reach(from)) return state.SkipWithError((std::string("the play-through cannot reach ") + from).c_str());
    Session& s = Session::get();
    s.frames(3);
    Figures f;
    for (auto _ : state) {
        s.tap(button, &f);
        s.framesUntil([&] { return !s.fading(); }, 120, &f);
        state.SetIterationTime((f.tickMs + f.renderMs) / 1000.0);
    }
    ++reached;
    report(state, name, f);
}

void FadeToModeSelect(benchmark::State& state) { fadeCase(state, "title", "main.#0.stepMC.btnPlay", "FadeToModeSelect"); }

// The privacy screen: 60 frames, then a drag that scrolls its text.
void PrivacyScreen(benchmark::State& state) {
    runCase(state, "privacy", "PrivacyScreen", [](Session& s, Figures& f) {
        s.frames(60, &f);
        double y = 500;
        s.player().queuePointer({PointerInput::Kind::Move, 600, y});
        s.player().queuePointer({PointerInput::Kind::Down, 600, y});
        s.frame(&f);
        for (int i = 0; i < 20; ++i) {
            y -= 10;
            s.player().queuePointer({PointerInput::Kind::Move, 600, y});
            s.frame(&f);
        }
        s.player().queuePointer({PointerInput::Kind::Up, 600, y});
        s.frame(&f);
    });
}

void ModeSelectIdle(benchmark::State& state) {
    runCase(state, "modeSelect", "ModeSelectIdle", [](Session& s, Figures& f) { s.frame(&f); });
}

void FadeToGallery(benchmark::State& state) { fadeCase(state, "modeSelect", "main.#0.stepMC.lev1", "FadeToGallery"); }

// The gallery dragged left and right by the pointer, 20 stage units a frame.
void GalleryDrag(benchmark::State& state) {
    runCase(state, "gallery", "GalleryDrag", [](Session& s, Figures& f) {
        const double y = 410;
        double x = 900;
        s.player().queuePointer({PointerInput::Kind::Move, x, y});
        s.player().queuePointer({PointerInput::Kind::Down, x, y});
        s.frame(&f);
        for (int i = 0; i < 60; ++i) {
            x += i < 30 ? -20 : 20;
            s.player().queuePointer({PointerInput::Kind::Move, x, y});
            s.frame(&f);
        }
        s.player().queuePointer({PointerInput::Kind::Up, x, y});
        s.frame(&f);
    });
}

// The back key's frame that opens the leave dialog over the gallery (the first time: nothing of it
// is cached yet).
void LeaveDialogOpening(benchmark::State& state) {
    if (!reach("gallery")) return state.SkipWithError("the play-through cannot reach the gallery");
    Session& s = Session::get();
    s.framesUntil([&] { return false; }, 60);  // the gallery's glide settles
    Figures f;
    for (auto _ : state) s.key(rt::Keyboard::BACK, &f);
    state.SetIterationTime(f.maxFrameMs / 1000.0);
    reached = 3;
    if (!s.shown("stage.leaveui.leave_ui")) return state.SkipWithError("the back key did not open the dialog");
    report(state, "LeaveDialogOpening", f);
}

void LeaveDialogSteady(benchmark::State& state) {
    runCase(state, "leaveDialog", "LeaveDialogSteady", [](Session& s, Figures& f) { s.frame(&f); });
}

// Closed with No and opened again, a few times: the opening frame once its content is cached.
void LeaveDialogReopening(benchmark::State& state) {
    if (!reach("leaveDialog")) return state.SkipWithError("the play-through cannot reach the leave dialog");
    Session& s = Session::get();
    Figures f;
    for (auto _ : state) {
        state.PauseTiming();
        s.tap("stage.leaveui.leave_ui.leaveui_no");
        s.frames(10);
        state.ResumeTiming();
        const double before = f.tickMs + f.renderMs;
        s.key(rt::Keyboard::BACK, &f);
        state.SetIterationTime((f.tickMs + f.renderMs - before) / 1000.0);
    }
    report(state, "LeaveDialogReopening", f);
}

// The later games' screens: 60 frames each once they show (their own animations run).
void screenCase(benchmark::State& state, const char* screen, const char* name) {
    runCase(state, screen, name, [](Session& s, Figures& f) { s.frames(60, &f); });
}
void TreatmentScreen(benchmark::State& state) { screenCase(state, "treatment", "TreatmentScreen"); }
void DecorationScreen(benchmark::State& state) { screenCase(state, "decoration", "DecorationScreen"); }
void TimelineToolScreen(benchmark::State& state) { screenCase(state, "timelineTools", "TimelineToolScreen"); }
void TimelineDoneScreen(benchmark::State& state) { screenCase(state, "timelineDone", "TimelineDoneScreen"); }
void TaskGameLevel(benchmark::State& state) { screenCase(state, "taskLevel", "TaskGameLevel"); }

// The busy screens played: each case's frames, tick and render timed together.
template <typename Play>
void playedCase(benchmark::State& state, const char* screen, const char* name, Play&& play) {
    bool ok = true;
    runCase(state, screen, name, [&](Session& s, Figures& f) {
        ok = play(s, &f) && ok;
        // DENTIST_BENCH_SNAPSHOTS: a picture of the screen after its play, to look at.
        if (const char* dir = std::getenv("DENTIST_BENCH_SNAPSHOTS"))
            s.driver().snapshot((std::filesystem::path(dir) / (std::string(name) + ".png")).string());
    });
    if (!ok) std::printf("%s: the play did not go as planned (its figures are of what was played)\n", name);
}
void TreatmentToolDrags(benchmark::State& state) {
    playedCase(state, "treatment", "TreatmentToolDrags", treatmentToolDrags);
}
void DecorationGalleryDrags(benchmark::State& state) {
    playedCase(state, "decoration", "DecorationGalleryDrags", decorationGalleryDrags);
}
void TimelineTools(benchmark::State& state) { playedCase(state, "timelineTools", "TimelineTools", timelineToolUse); }

// The tooth-task zoom into the level's first tooth (a brushing one), the tooth brushed as a child
// would (the held pointer rubbed along each row of plaque), then the zoom back to the whole mouth:
// every frame timed, tick and render together. The zoom's frames and the brushing's are figures
// of their own.
std::map<std::string, Figures>& zoomParts() {
    static std::map<std::string, Figures> r;
    return r;
}

void ToothZoomAndBrushing(benchmark::State& state) {
    if (!reach("taskLevel")) return state.SkipWithError("the play-through cannot reach the task game's level");
    Session& s = Session::get();
    auto main = game::taskgame::Main::INS.lock();
    auto g = main ? main->game() : nullptr;
    if (!g || g->levels()[0].empty() || !g->winMove())
        return state.SkipWithError("the task game's level has no brushing tooth");
    Figures zoom, brushing, all;
    auto task = g->levels()[0].front();
    bool ok = false;
    for (auto _ : state) ok = playBrushingTooth(s, *g, task, &zoom, &brushing);
    if (!ok) return state.SkipWithError("the brushing tooth was not played to its end");
    for (const Figures* f : {&zoom, &brushing}) {
        all.frames += f->frames;
        all.tickMs += f->tickMs;
        all.renderMs += f->renderMs;
        all.blitMs += f->blitMs;
        all.maxFrameMs = std::max(all.maxFrameMs, f->maxFrameMs);
        all.framesOver8 += f->framesOver8;
        all.bitmapDrawMs += f->bitmapDrawMs;
        all.pixels += f->pixels;
        all.rasterisations += f->rasterisations;
    }
    zoomParts()["zoom"] = zoom;
    zoomParts()["brushing"] = brushing;
    state.SetIterationTime((all.tickMs + all.renderMs) / 1000.0);
    report(state, "ToothZoomAndBrushing", all);
    const double zn = std::max(1, zoom.frames), bn = std::max(1, brushing.frames);
    state.counters["zoom_mean_ms"] = (zoom.tickMs + zoom.renderMs) / zn;
    state.counters["zoom_max_ms"] = zoom.maxFrameMs;
    state.counters["zoom_over_8ms"] = zoom.framesOver8;
    state.counters["zoom_draw_ms"] = zoom.bitmapDrawMs / zn;
    state.counters["brush_worst_x_blit"] = brushing.maxRatio;
    state.counters["brush_pixels"] = double(brushing.pixels) / bn;
}

// --- a start with a long privacy page ---

// The privacy pages the consent service answers with: paragraphs with links, indented, with the
// line-break tags the cleaning takes out, to about the given size; or one word of that size.
std::string privacyPage(const std::string& kind, std::size_t bytes) {
    std::string page = "<html><head><title>Privacy</title></head>\n<body>\n";
    if (kind == "word") {
        page += std::string(bytes, 'w');
    } else {
        for (int i = 0; page.size() < bytes; ++i) {
            page += "  <p>" + std::to_string(i) + ". We keep what you tell us safe and use it only to run the game. ";
            page += "<a href=\"https://example.org/privacy/" + std::to_string(i) + "\">Read how</a> we use it, ";
            page += "and write to us to have it deleted.<br /><br />\n\t</p>\n";
        }
    }
    return page + "\n</body></html>\n";
}

constexpr const char* kSettingsButton = "privacyTxt.btnConfigMc.menu.btnPrv.btnMainPrivacy";

// The child process: the game started against the loopback service, played to the title with the
// text laid out, the privacy screen opened and scrolled. Prints one line of figures: frames, tick
// and render sums, then the longest frame before the answer (what every start costs), from the
// answer until the text is laid out, of the screen's opening and of its scrolling, and the bytes
// of text shown.
int privacyPageStart(const std::string& kind, std::size_t bytes) {
    testsupport::LoopbackServer server;
    server.on("GET", "/privacy.mobile.html", testsupport::Reply::text(privacyPage(kind, bytes)));
    game::privacy::consentBaseAddress() = server.baseUrl();
    Session& s = Session::get();
    Figures before, page, opening, scroll;
    auto shown = [] {
        return game::privacy::PrivacyPolicy::hasInstance() && !game::privacy::PrivacyPolicy::INS().showsConnectMessage();
    };
    auto laidOut = [&] { return shown() && game::privacy::PrivacyPolicy::INS().textField()->height() != 15000; };
    // While a transfer is on the network a frame lasts its real time, as on a device, so the
    // answer comes in the frames it would there; the wait is not counted in the frame.
    bool ready = false;
    for (int i = 0; i < 3000 && !ready; ++i) {
        ready = laidOut() && s.shown(kSettingsButton) && !s.fading();
        if (ready) break;
        const auto frameStart = Clock::now();
        Figures one;
        s.frame(&one);
        Figures& phase = shown() ? page : before;
        phase.frames += one.frames;
        phase.tickMs += one.tickMs;
        phase.renderMs += one.renderMs;
        phase.maxFrameMs = std::max(phase.maxFrameMs, one.maxFrameMs);
        if (rt::net::Http::instance().inFlight() > 0)
            std::this_thread::sleep_until(frameStart + std::chrono::microseconds(33333));
    }
    if (!ready) {
        std::printf("not reached\n");
        return 1;
    }
    s.frames(30, &page);
    s.tap(kSettingsButton, &opening);
    s.framesUntil([&] { return s.shown("stage.privacyPolicy"); }, 30, &opening);
    s.frames(10, &opening);
    double y = 600;
    s.player().queuePointer({PointerInput::Kind::Move, 600, y});
    s.player().queuePointer({PointerInput::Kind::Down, 600, y});
    s.frame(&scroll);
    for (int i = 0; i < 40; ++i) {
        y -= 12;
        s.player().queuePointer({PointerInput::Kind::Move, 600, y});
        s.frame(&scroll);
    }
    s.player().queuePointer({PointerInput::Kind::Up, 600, y});
    s.frames(10, &scroll);
    double tick = 0, render = 0;
    int frames = 0;
    for (const Figures* f : {&before, &page, &opening, &scroll}) {
        tick += f->tickMs;
        render += f->renderMs;
        frames += f->frames;
    }
    std::printf("%d %.3f %.3f %.3f %.3f %.3f %.3f %.0f\n", frames, tick, render, before.maxFrameMs, page.maxFrameMs,
                opening.maxFrameMs, scroll.maxFrameMs,
                double(game::privacy::PrivacyPolicy::INS().textField()->text().size()));
    return 0;
}

struct PageRun {
    bool ok = false;
    Figures all;  // frames, tick and render sums; the longest frame from the answer on
    double beforeMax = 0, pageMax = 0, openingMax = 0, scrollMax = 0, shownBytes = 0;
};
std::map<std::string, PageRun>& pageRuns() {
    static std::map<std::string, PageRun> r;
    return r;
}

// Runs this program again with the arguments and collects what it writes to its standard output;
// true when it started and exited with status 0.
bool runSelf(const std::vector<std::string>& args, std::string& out) {
    int pipefd[2];
    if (pipe(pipefd) != 0) return false;
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    posix_spawn_file_actions_adddup2(&fa, pipefd[1], 1);
    posix_spawn_file_actions_addclose(&fa, pipefd[0]);
    std::string self = std::filesystem::read_symlink("/proc/self/exe").string();
    std::vector<std::string> words{self};
    words.insert(words.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (auto& w : words) argv.push_back(w.data());
    argv.push_back(nullptr);
    pid_t pid;
    const bool started = posix_spawn(&pid, self.c_str(), &fa, nullptr, argv.data(), environ) == 0;
    posix_spawn_file_actions_destroy(&fa);
    close(pipefd[1]);
    char buf[4096];
    ssize_t n;
    while (started && (n = read(pipefd[0], buf, sizeof buf)) > 0) out.append(buf, std::size_t(n));
    close(pipefd[0]);
    int status = 0;
    if (started) waitpid(pid, &status, 0);
    return started && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// Runs this program again as the child above and reads its figures.
PageRun runPrivacyPageStart(const std::string& kind, std::size_t bytes) {
    PageRun run;
    std::string out;
    const bool exited = runSelf({"--privacy-page-start", kind, std::to_string(bytes)}, out);
    std::istringstream in(out);
    in >> run.all.frames >> run.all.tickMs >> run.all.renderMs >> run.beforeMax >> run.pageMax >> run.openingMax >>
        run.scrollMax >> run.shownBytes;
    run.ok = exited && !in.fail();
    run.all.maxFrameMs = std::max({run.pageMax, run.openingMax, run.scrollMax});
    return run;
}

void privacyPageCase(benchmark::State& state, const std::string& name, const std::string& kind, std::size_t bytes) {
    if (repeatPlay()) return state.SkipWithError("measured in the first play only");
    PageRun run;
    for (auto _ : state) {
        run = runPrivacyPageStart(kind, bytes);
        state.SetIterationTime(run.all.maxFrameMs / 1000.0);
    }
    if (!run.ok) return state.SkipWithError("the start with the long privacy page did not reach the privacy screen");
    pageRuns()[name] = run;
    state.counters["max_frame_ms"] = run.all.maxFrameMs;
    state.counters["before_answer_max_ms"] = run.beforeMax;
    state.counters["page_max_ms"] = run.pageMax;
    state.counters["opening_max_ms"] = run.openingMax;
    state.counters["scroll_max_ms"] = run.scrollMax;
    state.counters["frames"] = run.all.frames;
    state.counters["shown_bytes"] = run.shownBytes;
}

void PrivacyPage1MB(benchmark::State& state) { privacyPageCase(state, "PrivacyPage1MB", "paragraphs", 1u << 20); }
void PrivacyPage20MB(benchmark::State& state) { privacyPageCase(state, "PrivacyPage20MB", "paragraphs", 20u << 20); }
void PrivacyPageWord400KB(benchmark::State& state) { privacyPageCase(state, "PrivacyPageWord400KB", "word", 400u << 10); }

// --- starts against a hostile publisher service ---

// The publisher's service plays on loopback in this process; the game starts in a child against
// it, so the child's resident memory is the game's alone. Each hostile start is set beside the same
// start against the sample answers: the title with the leave dialog's banner, or the more-games
// list opened from the timeline game's character choice, then a few hundred frames.

constexpr const char* kPublisherKey = "0123456789abcdef0123456789abcdef";
constexpr const char* kMoreGamesButton = "moreGames.more_btn1";
constexpr int kPublisherIdleFrames = 300;

// A figure of the process's memory in MB from /proc/self/status.
double statusMB(const char* format) {
    std::FILE* in = std::fopen("/proc/self/status", "r");
    if (!in) return 0;
    char line[256];
    double kb = 0;
    while (std::fgets(line, sizeof line, in))
        if (std::sscanf(line, format, &kb) == 1) break;
    std::fclose(in);
    return kb / 1024;
}
// The process's peak resident memory in MB (VmHWM), and the present one.
double residentPeakMB() { return statusMB("VmHWM: %lf kB"); }
double residentNowMB() { return statusMB("VmRSS: %lf kB"); }

// The child: the game started against the service at base, consent given as the privacy forms
// would give it, played to the title and authenticated; then the scenario's screen ("banner": the
// leave dialog over the title; "moreGames": the more-games list) for kPublisherIdleFrames frames.
// Prints: peak MB, the longest frame of the start, the longest frame from the screen on, frames.
int publisherStart(const std::string& scenario, const std::string& base) {
    using game::privacy::AdvertConsent;
    using game::publisher::VobRelix;
    const AdvertConsent::Rights all{true, true, true, true};
    const std::string tracking = "a1b2c3d4-0000-4000-8000-00000000beef";
    AdvertConsent::installForTests(all, tracking);
    VobRelix::setServiceAddressForTests(base, kPublisherKey);
    Session& s = Session::get();
    // Pictures decode off the frame, as in a window (the headless host otherwise waits for them).
    rt::net::PictureLoader::instance().setSettled(false);
    rt::setLogEnabled(std::getenv("DENTIST_BENCH_LOG") != nullptr);  // the log goes to stderr
    Figures start, screen;
    bool listening = false;
    // While a transfer is on the network or a picture is being decoded a frame lasts its real
    // time, as on a device.
    auto paced = [&](Figures& f) {
        const auto frameStart = Clock::now();
        s.frame(&f);
        if (!listening && game::privacy::BootUp::hasInstance()) {
            listening = true;
            game::privacy::BootUp::instance()->addEventListener(
                game::privacy::BootUp::CONSENT_ACQUIRE,
                [all, tracking](rt::Event&) { AdvertConsent::installForTests(all, tracking); });
        }
        if (rt::net::Http::instance().inFlight() > 0 || rt::net::PictureLoader::instance().decoding() > 0)
            std::this_thread::sleep_until(frameStart + std::chrono::microseconds(33333));
    };
    auto until = [&](const std::function<bool()>& pred, int maxFrames, Figures& f) {
        for (int i = 0; i < maxFrames; ++i) {
            if (pred()) return true;
            paced(f);
        }
        return pred();
    };
    auto tap = [&](const std::string& path, Figures& f) {
        auto o = s.driver().find(path);
        if (!o) return false;
        const rt::Point c = rt::host::Driver::centreOf(*o);
        s.player().queuePointer({PointerInput::Kind::Move, c.x, c.y});
        s.player().queuePointer({PointerInput::Kind::Down, c.x, c.y});
        paced(f);
        s.player().queuePointer({PointerInput::Kind::Up, c.x, c.y});
        paced(f);
        return true;
    };
    const char* stuck = nullptr;
    if (!until([&] { return s.shown("main.#0.stepMC.btnPlay") && VobRelix::master_id() == 7; }, 900, start))
        stuck = "title";
    for (int i = 0; !stuck && i < 60; ++i) paced(start);  // the intro's last movements and its fade cover
    if (stuck) {  // nothing more to play
    } else if (scenario == "banner") {
        s.player().queueKey({rt::Keyboard::BACK, true});
        s.player().queueKey({rt::Keyboard::BACK, false});
        paced(screen);
        if (!until([&] { return VobRelix::banner().isBuilt(); }, 300, screen)) stuck = "banner";
    } else if (!tap("main.#0.stepMC.btnPlay", start) || !until([&] { return !s.fading(); }, 120, start) ||
               !until([&] { return s.tappable("main.#0.stepMC.lev2"); }, 300, start)) {
        stuck = "mode select";
    } else if (!tap("main.#0.stepMC.lev2", start) || !until([&] { return s.tappable(kMoreGamesButton); }, 300, start)) {
        stuck = "character choice";
    } else if (!tap(kMoreGamesButton, screen) || !until([] { return VobRelix::moreGamesOpen(); }, 60, screen)) {
        stuck = "more-games list";
    }
    if (!stuck) {
        for (int i = 0; i < kPublisherIdleFrames; ++i) paced(screen);
        if (scenario == "banner" ? !VobRelix::banner().isBuilt() : !VobRelix::moreGamesOpen()) stuck = "the end";
    }
    const double peak = residentPeakMB();
    std::error_code ec;
    std::filesystem::remove_all(
        std::filesystem::temp_directory_path() / ("dentist-bench-screens-" + std::to_string(::getpid())), ec);
    if (stuck) {
        std::printf("not reached: %s\n", stuck);
        return 1;
    }
    std::printf("%.1f %.3f %.3f %d\n", peak, start.maxFrameMs, screen.maxFrameMs, start.frames + screen.frames);
    return 0;
}

// A PNG of side x side pixels of one colour, for the icons the service serves.
std::shared_ptr<const std::string> iconPNG(int side, std::uint32_t argb) {
    const auto bytes = rt::net::encodePNG(rt::BitmapData(side, side, false, argb));
    return std::make_shared<const std::string>(bytes.begin(), bytes.end());
}

// Serves n icons named prefix<i>.png under images/uploads/, all the same picture.
void serveIcons(testsupport::LoopbackServer& server, const std::string& prefix, int n,
                const std::shared_ptr<const std::string>& png) {
    for (int i = 0; i < n; ++i)
        server.on("GET", "/images/uploads/" + prefix + std::to_string(i) + ".png",
                  [png](const testsupport::RecordedRequest&) { return testsupport::Reply::bytes(*png, "image/png"); });
}

// A banner campaign of n games whose icons are prefix<i>.png. Past the first hundred (all a
// campaign keeps) the games carry only what names them, so 18,000 fit the client's 1 MB answer limit.
nlohmann::json bannerCampaign(int n, const std::string& prefix) {
    nlohmann::json games = nlohmann::json::array();
    for (int i = 0; i < n; ++i) {
        nlohmann::json g = {{"game_id", 10000 + i}, {"icon", prefix + std::to_string(i) + ".png"}, {"campaign_id", 40}};
        if (i < 100) {
            g["market_url"] = "market://details?id=com.example.banner" + std::to_string(i);
            g["name"] = "Game " + std::to_string(i);
        }
        games.push_back(std::move(g));
    }
    return {{"total", n}, {"games", games}};
}

// A more-games list of n games whose icons are prefix<i>.png at base.
nlohmann::json moreGamesList(int n, const std::string& base, const std::string& prefix) {
    nlohmann::json games = nlohmann::json::array();
    for (int i = 0; i < n; ++i)
        games.push_back({{"campaign_id", 50},
                         {"id_game", 20000 + i},
                         {"title", "Game " + std::to_string(i)},
                         {"icon_url", base + "images/uploads/" + prefix + std::to_string(i) + ".png"},
                         {"icon_last_update", "20260101"},
                         {"market_url", "market://details?id=com.example.more" + std::to_string(i)},
                         {"priority", i},
                         {"featured", i < 4 ? 1 : 0}});
    return {{"total", n}, {"games", games}};
}

constexpr int kHostileCampaignGames = 18000;
constexpr int kBigIconGames = 500;
constexpr int kBigIconSide = 2048;

// The service's answers for one start: the samples, or the scenario's hostile ones.
void scriptPublisher(testsupport::PublisherService& service, const std::string& scenario, bool hostile) {
    using P = testsupport::PublisherService;
    // The sample campaign's icons, which the samples' picture folder lacks, for both starts alike.
    const auto bannerIcon = iconPNG(192, 0xFF3C8CE7);
    for (int id = 303; id <= 305; ++id)
        service.server().on("GET", "/images/uploads/icon_" + std::to_string(id) + ".png",
                            [bannerIcon](const testsupport::RecordedRequest&) {
                                return testsupport::Reply::bytes(*bannerIcon, "image/png");
                            });
    if (!hostile) return;
    const std::string base = service.baseUrl();
    std::string authText = P::sample("auth.json");
    for (std::size_t at = authText.find("http://127.0.0.1/"); at != std::string::npos;
         at = authText.find("http://127.0.0.1/", at + base.size()))
        authText.replace(at, std::string("http://127.0.0.1/").size(), base);
    nlohmann::json auth = nlohmann::json::parse(authText);
    if (scenario == "banner") {
        // The authentication's campaign and the one the dialog asks for next: 18,000 games each.
        auth["banners"] = bannerCampaign(kHostileCampaignGames, "a");
        service.answer(P::CAMPAIGN, testsupport::Reply::json(bannerCampaign(kHostileCampaignGames, "b").dump()));
        serveIcons(service.server(), "a", kHostileCampaignGames, bannerIcon);
        serveIcons(service.server(), "b", kHostileCampaignGames, bannerIcon);
    } else {
        auth["moreapps"] = moreGamesList(kBigIconGames, base, "big_");
        service.answer(P::LIST, testsupport::Reply::json(moreGamesList(kBigIconGames, base, "big_").dump()));
        serveIcons(service.server(), "big_", kBigIconGames, iconPNG(kBigIconSide, 0xFFFF9715));
    }
    service.answer(P::AUTH, testsupport::Reply::json(auth.dump()));
}

struct PublisherRun {
    bool ok = false;
    double peakMB = 0, startMaxMs = 0, screenMaxMs = 0;
    int frames = 0;
    std::size_t pictureRequests = 0;  // asked of the service's picture folder
};

// Runs this program again as the child above against a service scripted here.
PublisherRun runPublisherStart(const std::string& scenario, bool hostile) {
    PublisherRun run;
    testsupport::PublisherService service;
    scriptPublisher(service, scenario, hostile);
    std::string out;
    const bool exited = runSelf({"--publisher-start", scenario, service.baseUrl()}, out);
    std::istringstream in(out);
    in >> run.peakMB >> run.startMaxMs >> run.screenMaxMs >> run.frames;
    run.ok = exited && !in.fail();
    if (!run.ok) std::fprintf(stderr, "publisher start (%s%s): %s\n", scenario.c_str(), hostile ? ", hostile" : "", out.c_str());
    for (const auto& r : service.server().requests())
        if (r.path.rfind("/images/uploads/", 0) == 0) ++run.pictureRequests;
    return run;
}

struct PublisherCase {
    PublisherRun plain, hostile;
};
std::map<std::string, PublisherCase>& publisherRuns() {
    static std::map<std::string, PublisherCase> r;
    return r;
}

void publisherCase(benchmark::State& state, const std::string& name, const std::string& scenario) {
    if (repeatPlay()) return state.SkipWithError("measured in the first play only");
    PublisherCase c;
    for (auto _ : state) {
        c.plain = runPublisherStart(scenario, false);
        c.hostile = runPublisherStart(scenario, true);
        state.SetIterationTime(c.hostile.screenMaxMs / 1000.0);
    }
    if (!c.plain.ok || !c.hostile.ok) return state.SkipWithError("a start against the publisher service did not reach its screen");
    publisherRuns()[name] = c;
    state.counters["peak_mb"] = c.hostile.peakMB;
    state.counters["plain_peak_mb"] = c.plain.peakMB;
    state.counters["growth_mb"] = c.hostile.peakMB - c.plain.peakMB;
    state.counters["max_frame_ms"] = c.hostile.screenMaxMs;
    state.counters["start_max_ms"] = c.hostile.startMaxMs;
    state.counters["picture_requests"] = double(c.hostile.pictureRequests);
    state.counters["frames"] = c.hostile.frames;
}

void PublisherHostileCampaign(benchmark::State& state) { publisherCase(state, "PublisherHostileCampaign", "banner"); }
void PublisherBigIcons(benchmark::State& state) { publisherCase(state, "PublisherBigIcons", "moreGames"); }

// --- the three games played in turn, for the peak resident memory ---

// The child: from the title the step game (the gallery, the treatment with its first tools, the
// decoration with its galleries dragged), the timeline game (its first tools), then the tooth-task
// game's first patient, each of its three levels played tooth by tooth (brushing, tartar, the
// injection) with the level windows between, every frame rendered. Prints the peak resident
// memory in MB, the frames played and how many of the plays went through (of 6).
int threeGamesRun() {
    Session& s = Session::get();
    s.measureBlit = false;
    int frames = 0, played = 0;
    Figures all;
    auto step = [&](bool ok) {
        played += ok;
        if (std::getenv("DENTIST_BENCH_MEMORY")) {
            const auto st = s.renderer().stats();
            const auto bd = rt::render::Renderer::bitmapDrawStats();
            std::fprintf(stderr, "play %d %s: peak %.1f MB, now %.1f MB, rasters %.1f MB (window %.1f MB, drawing %.1f MB)\n",
                         played, ok ? "ok" : "failed", residentPeakMB(), residentNowMB(), st.rasterBytes / 1048576.0,
                         st.cacheBytes / 1048576.0, bd.cacheBytes / 1048576.0);
        }
    };
    step(reach("treatment") && treatmentToolDrags(s, &all));
    step(reach("decoration") && decorationGalleryDrags(s, &all));
    step(reach("timelineTools") && timelineToolUse(s, &all));
    if (reach("taskLevel")) {
        auto main = game::taskgame::Main::INS.lock();
        auto g = main ? main->game() : nullptr;
        for (int kind = 0; g && kind < 3; ++kind) {
            bool ok = true;
            if (kind > 0) {
                ok = s.tap("taskGame.game.gui.bt" + std::to_string(kind + 1), &all);
                s.frames(45, &all);
            }
            for (int guard = 0; ok && guard < 6 && !g->levels()[std::size_t(kind)].empty(); ++guard) {
                auto task = g->levels()[std::size_t(kind)].front();
                if (kind == 0) ok = playBrushingTooth(s, *g, task, &all, &all);
                else if (kind == 1) ok = chipTartar(s, *g, task);
                else {
                    // The wheel up, then the button held until the syringe is in.
                    const std::string path = "taskGame.game.win.zbAll." + task->clip()->name();
                    ok = s.framesUntil([&] { return s.tappable(path); }, 120) && s.tap(path) &&
                         s.framesUntil([&] { return task->ready(); }, 80);
                    if (!ok) break;
                    s.driver().pinch(1.1);
                    s.player().queuePointer({PointerInput::Kind::Move, 671, 350});
                    s.player().queuePointer({PointerInput::Kind::Down, 671, 350});
                    s.frames(40);
                    s.player().queuePointer({PointerInput::Kind::Up, 671, 350});
                    ok = s.framesUntil([&] { return g->zbNow() != task; }, 80) &&
                         s.framesUntil([&] { return g->winMove()->stepsLeft() == 0; }, 40);
                }
            }
            ok = ok && g->levels()[std::size_t(kind)].empty() && throughLevelWindow(s, *g);
            step(ok);
            if (!ok) break;
        }
    }
    frames = all.frames;
    std::printf("%.1f %d %d\n", residentPeakMB(), frames, played);
    return 0;
}

struct ThreeGamesRun {
    bool ok = false;
    double peakMB = 0;
    int frames = 0, played = 0;
};
ThreeGamesRun& threeGames() {
    static ThreeGamesRun r;
    return r;
}

void ThreeGamesMemory(benchmark::State& state) {
    if (repeatPlay()) return state.SkipWithError("measured in the first play only");
    ThreeGamesRun& r = threeGames();
    for (auto _ : state) {
        std::string out;
        const bool exited = runSelf({"--three-games"}, out);
        std::istringstream in(out);
        in >> r.peakMB >> r.frames >> r.played;
        r.ok = exited && !in.fail();
        if (!r.ok) std::fprintf(stderr, "three games: %s\n", out.c_str());
        state.SetIterationTime(0.001);
    }
    if (!r.ok) return state.SkipWithError("the three games' run did not finish");
    state.counters["peak_mb"] = r.peakMB;
    state.counters["frames"] = r.frames;
    state.counters["plays"] = r.played;
}

// --- the interstitial's loading overlay, ads on ---

// The child: a start with the simulated ad network serving ads, played to the title; Play is
// tapped and every frame is timed, with its blit, from the tap until the interstitial shows (the
// wrapper's loading overlay over the stage) and 10 frames more. Prints the frames, the worst
// frame's ratio to its blit, the whole run's ratio, the longest frame and whether the ad showed.
int interstitialRun() {
    Session::adsOn = true;
    Session& s = Session::get();
    if (!s.framesUntil([&] { return s.tappable("main.#0.stepMC.btnPlay"); }, 600)) {
        std::printf("not reached\n");
        return 1;
    }
    s.frames(30);
    Figures f;
    auto& ads = rt::services::SimAdNetwork::sim();
    s.tap("main.#0.stepMC.btnPlay", &f);
    const char* dir = std::getenv("DENTIST_BENCH_SNAPSHOTS");
    int n = 0;
    const bool shown = s.framesUntil(
        [&] {
            if (dir && ++n == 20) s.driver().snapshot((std::filesystem::path(dir) / "InterstitialLoading.png").string());
            return ads.shownFormat().has_value();
        },
        200, &f);
    s.frames(10, &f);
    std::printf("%s\n", nlohmann::json{{"shown", shown}, {"times", timesJson(f)}}.dump().c_str());
    return 0;
}

struct InterstitialRun {
    bool ok = false, shown = false;
    Figures f;  // the frames from the tap on
};
InterstitialRun& interstitial() {
    static InterstitialRun r;
    return r;
}

void InterstitialLoading(benchmark::State& state) {
    InterstitialRun& r = interstitial();
    for (auto _ : state) {
        std::string out;
        const bool exited = runSelf({"--interstitial"}, out);
        const auto answer = nlohmann::json::parse(out, nullptr, false);
        r.ok = exited && answer.is_object() && answer.contains("times");
        if (r.ok) {
            r.shown = answer.value("shown", false);
            r.f = Figures{};
            for (const FrameTime& t : timesFrom(answer["times"])) {
                r.f.add(t);
                ++r.f.frames;
            }
        } else {
            std::fprintf(stderr, "interstitial start: %s\n", out.c_str());
        }
        state.SetIterationTime(r.f.maxFrameMs / 1000.0);
    }
    if (!r.ok) return state.SkipWithError("the start with ads on did not reach the title");
    state.counters["frames"] = r.f.frames;
    state.counters["worst_x_blit"] = r.f.maxRatio;
    state.counters["x_blit"] = r.f.ratio();
    state.counters["max_frame_ms"] = r.f.maxFrameMs;
    state.counters["ad_shown"] = r.shown;
}

BENCHMARK(TitleIdle)->Iterations(90)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(FadeToModeSelect)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(ModeSelectIdle)->Iterations(90)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(FadeToGallery)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(GalleryDrag)->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(LeaveDialogOpening)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(LeaveDialogSteady)->Iterations(90)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(LeaveDialogReopening)->Iterations(5)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(TreatmentScreen)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(TreatmentToolDrags)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(DecorationScreen)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(DecorationGalleryDrags)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(TimelineToolScreen)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(TimelineTools)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(TimelineDoneScreen)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(TaskGameLevel)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(ToothZoomAndBrushing)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(PrivacyScreen)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(PrivacyPage1MB)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(PrivacyPage20MB)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(PrivacyPageWord400KB)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(PublisherHostileCampaign)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(PublisherBigIcons)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(ThreeGamesMemory)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(InterstitialLoading)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

// --- plays of the same input ---
// Frames of a few tens of microseconds are lengthened at random by the machine itself: on this
// virtual machine a plain memcpy loop, alone, sees pauses of 20 to 90 us about every 2.5 ms of
// running, with no context switch and no page fault. One such pause makes a small frame read twice
// its blit. So the cases played in this process are played again, with the same input, in fresh
// processes (the clock is virtual and the randomness seeded, so frame k of a case is the same frame
// in every play), and each frame's tick, render and blit are taken as their median over the plays:
// a frame is slow in the figures when it is slow in most plays. The first play's own worst frames
// are printed beside them. DENTIST_BENCH_PLAYS sets the number of plays (1: this process alone).

// This program's arguments, given again to each further play.
std::vector<std::string>& playArgs() {
    static std::vector<std::string> args;
    return args;
}

int playsWanted() {
    const char* n = std::getenv("DENTIST_BENCH_PLAYS");
    return n ? std::clamp(std::atoi(n), 1, 15) : 7;
}

// In a further play: every case's frame times into framesOut().
void writePlay() {
    nlohmann::json out = nlohmann::json::object();
    for (const auto& [name, f] : results()) out["results"][name] = timesJson(f);
    for (const auto& [name, f] : zoomParts()) out["zoom"][name] = timesJson(f);
    if (interstitial().ok) out["interstitial"] = timesJson(interstitial().f);
    std::FILE* file = std::fopen(framesOut().c_str(), "w");
    if (!file) return;
    const std::string text = out.dump();
    std::fwrite(text.data(), 1, text.size(), file);
    std::fclose(file);
}

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    const std::size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

// f's times become each frame's median over f's own and the other plays' (a play with another
// number of frames is left out, and said so); the sums and worst frames are made again from them.
void takeMedians(const std::string& name, Figures& f, const std::vector<std::vector<FrameTime>>& others) {
    std::vector<const std::vector<FrameTime>*> plays{&f.times};
    for (const auto& o : others) {
        if (o.size() == f.times.size()) plays.push_back(&o);
        else std::printf("  %s: a play had %zu frames, not %zu; left out of its medians\n", name.c_str(), o.size(),
                         f.times.size());
    }
    if (plays.size() < 2) return;
    Figures made = f;
    made.first = std::make_shared<const Figures>(f);
    made.clearTimes();
    for (std::size_t k = 0; k < f.times.size(); ++k) {
        std::vector<double> tick, render, blit;
        for (const auto* p : plays) {
            tick.push_back((*p)[k].tick);
            render.push_back((*p)[k].render);
            blit.push_back((*p)[k].blit);
        }
        made.add({median(tick), median(render), median(blit), f.times[k].rasters});
    }
    f = made;
}

// Plays the cases again in further processes, then takes every case's medians over all plays.
void playAgain() {
    const int plays = playsWanted();
    if (plays < 2 || repeatPlay()) return;
    std::vector<nlohmann::json> more;
    const auto file = std::filesystem::temp_directory_path() / ("dentist-bench-play-" + std::to_string(::getpid()));
    for (int k = 1; k < plays; ++k) {
        std::vector<std::string> args = playArgs();
        args.push_back("--frames-out=" + file.string());
        std::string out;
        std::filesystem::remove(file);
        const bool exited = runSelf(args, out);
        std::ifstream in(file);
        auto j = nlohmann::json::parse(in, nullptr, false);
        if (exited && j.is_object()) more.push_back(std::move(j));
        else std::printf("  play %d did not finish; its figures are left out\n", k + 1);
    }
    std::filesystem::remove(file);
    auto timesIn = [&](const char* part, const std::string& name) {
        std::vector<std::vector<FrameTime>> out;
        for (const auto& j : more)
            if (j.contains(part) && (name.empty() ? true : j[part].contains(name)))
                out.push_back(timesFrom(name.empty() ? j[part] : j[part][name]));
        return out;
    };
    for (auto& [name, f] : results()) takeMedians(name, f, timesIn("results", name));
    for (auto& [name, f] : zoomParts()) takeMedians(name, f, timesIn("zoom", name));
    if (interstitial().ok) takeMedians("InterstitialLoading", interstitial().f, timesIn("interstitial", ""));
}

// How often the machine itself pauses a small piece of work: a copy of 240 KB (about a small
// frame's blit), 4 times, timed 12,000 times. Printed with the goals as what a single play is up
// against.
void machinePauses() {
    std::vector<char> from(240000, 1), to(240000);
    std::vector<double> us;
    for (int i = 0; i < 12000; ++i) {
        const auto t0 = Clock::now();
        for (int k = 0; k < 4; ++k) std::memcpy(to.data(), from.data(), from.size());
        benchmark::DoNotOptimize(to.data());
        us.push_back(msSince(t0) * 1000);
    }
    const double mid = median(us);
    const auto over = std::count_if(us.begin(), us.end(), [&](double u) { return u > 1.5 * mid; });
    std::printf("  (this machine: a %.1f us copy took over 1.5 x that in %lld of %zu runs, the longest %.1f us)\n", mid,
                static_cast<long long>(over), us.size(), *std::max_element(us.begin(), us.end()));
}

// Beside a figure made of medians: the first play's own worst frame.
void firstPlayLine(const Figures& f, bool ratio = true) {
    if (!f.first) return;
    if (ratio)
        std::printf("  %-44s %-26s %.2f x (worst frame %d), worst %.2f ms\n", "    the first play alone", "",
                    f.first->maxRatio, f.first->maxRatioFrame, f.first->maxFrameMs);
    else
        std::printf("  %-44s %-26s worst %.2f ms, mean %.2f ms\n", "    the first play alone", "",
                    f.first->maxFrameMs, (f.first->tickMs + f.first->renderMs) / std::max(1, f.first->frames));
}

// Each goal beside its figure and the figure before this work.
void summary() {
    playAgain();
    if (repeatPlay()) return writePlay();
    const auto& r = results();
    auto line = [](const char* goal, const char* before, const std::string& now, bool met) {
        std::printf("  %-44s %-26s %-22s %s\n", goal, before, now.c_str(), met ? "met" : "NOT met");
    };
    auto fmt = [](const char* f, double v) {
        char b[64];
        std::snprintf(b, sizeof b, f, v);
        return std::string(b);
    };
    std::printf("\nGoals (this run)\n");
    if (playsWanted() > 1)
        std::printf("  (frame times: each frame's median over %d plays of the same input, as said above playAgain)\n",
                    playsWanted());
    machinePauses();
    std::printf("  %-44s %-26s %-22s\n", "goal", "before", "now");
    for (const char* fade : {"FadeToModeSelect", "FadeToGallery"}) {
        auto it = r.find(fade);
        if (it == r.end()) continue;
        const Figures& f = it->second;
        line((std::string(fade) + ": every frame <= 1.5 x blit").c_str(), "2.3-3.1 x blit",
             fmt("%.2f x (worst frame)", f.maxRatio), f.maxRatio <= 1.5);
        firstPlayLine(f);
        line((std::string(fade) + ":   frames drawing from cache").c_str(), "",
             fmt("%.2f x (worst frame)", f.maxRatioNoRasters), f.maxRatioNoRasters <= 1.5);
        if (f.rasterFrameCount > 0)
            std::printf("  %-44s %-26s %.2f ms for %llu rasters\n", "    the frame that rasterised most", "",
                        f.rasterFrameMs, static_cast<unsigned long long>(f.rasterFrameCount));
        std::printf("  %-44s %-26s %.2f ms\n", "    rasterised ahead between frames", "", f.aheadMs);
        line((std::string(fade) + ": whole fade").c_str(), "", fmt("%.2f x blit", f.ratio()), f.ratio() <= 1.5);
    }
    if (auto it = r.find("GalleryDrag"); it != r.end()) {
        line("GalleryDrag: about a blit", "1.0-1.15 x blit", fmt("%.2f x blit", it->second.ratio()),
             it->second.ratio() <= 1.15);
        line("GalleryDrag: every frame <= 1.5 x blit", "2.25 x (worst frame)",
             fmt("%.2f x (worst frame)", it->second.maxRatio), it->second.maxRatio <= 1.5);
        firstPlayLine(it->second);
    }
    if (auto it = r.find("LeaveDialogOpening"); it != r.end()) {
        line("LeaveDialogOpening: frame < 8 ms", "12-26 ms", fmt("%.2f ms", it->second.maxFrameMs),
             it->second.maxFrameMs < 8);
        std::printf("  %-44s %-26s tick %.2f ms, render %.2f ms\n", "    of which", "", it->second.tickMs,
                    it->second.renderMs);
    }
    if (auto it = r.find("LeaveDialogReopening"); it != r.end()) {
        const Figures& f = it->second;
        line("LeaveDialogReopening: frame < 8 ms", "", fmt("%.2f ms", f.maxFrameMs), f.maxFrameMs < 8);
    }
    // Every screen, idle or played, against a blit of what its frames changed.
    const struct {
        const char *name, *before;
    } busy[] = {
        {"TreatmentScreen", ""},
        {"TreatmentToolDrags", "8 x (worst frame)"},
        {"DecorationScreen", ""},
        {"DecorationGalleryDrags", ""},
        {"TimelineToolScreen", ""},
        {"TimelineTools", "63 x (worst frame)"},
        {"TimelineDoneScreen", ""},
        {"TaskGameLevel", ""},
        {"PrivacyScreen", ""},
    };
    for (const auto& screen : busy) {
        auto it = r.find(screen.name);
        if (it == r.end()) continue;
        const Figures& f = it->second;
        const double n = std::max(1, f.frames);
        line((std::string(screen.name) + ": every frame <= 1.5 x blit").c_str(), screen.before,
             fmt("%.2f x (worst frame)", f.maxRatio), f.maxRatio <= 1.5);
        std::printf("  %-44s %-26s %.2f ms a frame (worst %.2f ms), %.2f x blit, %.0f px, worst frame %d of %d\n",
                    "", "", (f.tickMs + f.renderMs) / n, f.maxFrameMs, f.ratio(), double(f.pixels) / n,
                    f.maxRatioFrame, f.frames);
        firstPlayLine(f);
    }
    if (const InterstitialRun& a = interstitial(); a.ok) {
        line("InterstitialLoading: every frame <= 1.5 x blit", "", fmt("%.2f x (worst frame)", a.f.maxRatio),
             a.f.maxRatio <= 1.5);
        std::printf("  %-44s %-26s %d frames from the tap, %.2f x blit, longest %.2f ms, worst frame %d, %s\n", "", "",
                    a.f.frames, a.f.ratio(), a.f.maxFrameMs, a.f.maxRatioFrame, a.shown ? "the ad showed" : "NO AD SHOWED");
        firstPlayLine(a.f);
    }
    if (const ThreeGamesRun& m = threeGames(); m.ok) {
        line("Three games in turn: peak RSS < 120 MB", "150-157 MB (first task level)", fmt("%.1f MB", m.peakMB),
             m.peakMB < 120);
        std::printf("  %-44s %-26s %d frames, %d of 6 plays through; raster budget %.0f MB\n", "", "430 MB (long random run)",
                    m.frames, m.played, double(rt::render::Renderer::rasterBudget()) / (1 << 20));
    }
    // The tooth-task zoom and brushing, played (the zoom in and back out, 30 steps each).
    if (auto z = zoomParts().find("zoom"), b = zoomParts().find("brushing"); z != zoomParts().end() && b != zoomParts().end()) {
        const Figures &zf = z->second, &bf = b->second;
        const double zMean = (zf.tickMs + zf.renderMs) / std::max(1, zf.frames);
        line("ToothZoom: every frame < 8 ms", "44-51 ms (worst)", fmt("%.2f ms (worst)", zf.maxFrameMs),
             zf.maxFrameMs < 8);
        std::printf("  %-44s %-26s %d of %d\n", "    frames over 8 ms", "41 of 59", zf.framesOver8, zf.frames);
        firstPlayLine(zf, false);
        line("ToothZoom: mean < 2 ms", "18.4-18.9 ms", fmt("%.2f ms", zMean), zMean < 2);
        std::printf("  %-44s %-26s %.2f ms a frame drawing into the zoom's image (in the tick)\n", "    of which", "",
                    zf.bitmapDrawMs / std::max(1, zf.frames));
        const double bMean = (bf.tickMs + bf.renderMs) / std::max(1, bf.frames);
        line("Brushing: every frame <= 1.5 x blit", "12.9-15.6 x (worst frame)", fmt("%.2f x (worst frame)", bf.maxRatio),
             bf.maxRatio <= 1.5);
        std::printf("  %-44s %-26s %.2f ms a frame (worst %.2f ms), %.0f px composited a frame\n", "    brushing frames",
                    "1.87 Mpx a frame", bMean, bf.maxFrameMs, double(bf.pixels) / std::max(1, bf.frames));
        firstPlayLine(bf);
    }
    // A start receiving a long privacy page: every frame from the answer on, the screen's opening
    // and scrolling included.
    const struct {
        const char *name, *goal, *before;
    } pages[] = {
        {"PrivacyPage1MB", "Privacy page of 1 MB: frame < 50 ms", "13.8 s"},
        {"PrivacyPage20MB", "Privacy page of 20 MB: frame < 50 ms", "frozen after 9 min"},
        {"PrivacyPageWord400KB", "Privacy word of 400 KB: frame < 50 ms", "2-6 s"},
    };
    for (const auto& page : pages) {
        auto it = pageRuns().find(page.name);
        if (it == pageRuns().end()) continue;
        const PageRun& p = it->second;
        line(page.goal, page.before, fmt("%.2f ms (longest)", p.all.maxFrameMs), p.all.maxFrameMs < 50);
        std::printf("  %-44s %-26s text %.2f ms, opening %.2f ms, scroll %.2f ms, %.0f bytes shown\n",
                    "    longest frame of each part", "", p.pageMax, p.openingMax, p.scrollMax, p.shownBytes);
        std::printf("  %-44s %-26s %.2f ms (every start has it; no goal here)\n", "    longest frame before the answer",
                    "", p.beforeMax);
    }
    // Starts against a hostile publisher service: the child's peak resident memory beside the same
    // start against the sample answers, and the longest frame from its screen on.
    const struct {
        const char *name, *goal, *before;
    } publisher[] = {
        {"PublisherHostileCampaign", "Banner of 18,000 games", "2.06 GB, 9.3 s frames"},
        {"PublisherBigIcons", "500 icons of 2048 px", "1 GB in 60 s"},
    };
    for (const auto& c : publisher) {
        auto it = publisherRuns().find(c.name);
        if (it == publisherRuns().end()) continue;
        const PublisherRun &plain = it->second.plain, &hostile = it->second.hostile;
        const double growth = hostile.peakMB - plain.peakMB;
        line((std::string(c.goal) + ": growth < 50 MB").c_str(), c.before,
             fmt("%.1f MB", growth) + fmt(" (peak %.0f MB)", hostile.peakMB), growth < 50);
        line((std::string(c.goal) + ": frames < 50 ms").c_str(), "", fmt("%.2f ms (longest)", hostile.screenMaxMs),
             hostile.screenMaxMs < 50);
        std::printf("  %-44s %-26s peak %.0f MB, longest frame %.2f ms\n", "    the same start, sample answers", "",
                    plain.peakMB, plain.screenMaxMs);
        std::printf("  %-44s %-26s %zu (sample answers: %zu); start's longest frame %.2f ms\n",
                    "    pictures asked for", "", hostile.pictureRequests, plain.pictureRequests, hostile.startMaxMs);
    }
    for (const std::string& name : notReached) std::printf("  %-44s not reached\n", name.c_str());
    for (const char* idle : {"TitleIdle", "ModeSelectIdle", "LeaveDialogSteady"}) {
        auto it = r.find(idle);
        if (it == r.end()) continue;
        line((std::string(idle) + ": composites nothing").c_str(), "0 px, 10-25 us",
             fmt("%.0f px", double(it->second.pixels) / std::max(1, it->second.frames)) +
                 fmt(", %.0f us", 1000 * (it->second.tickMs + it->second.renderMs) / std::max(1, it->second.frames)),
             it->second.pixels == 0);
    }
}

}  // namespace

int main(int argc, char** argv) {
    // A further play of the cases (see playAgain): its frame times go to the file named.
    std::vector<char*> args{argv[0]};
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a.rfind("--frames-out=", 0) == 0) framesOut() = a.substr(13);
        else args.push_back(argv[i]), playArgs().push_back(a);
    }
    if (repeatPlay())
        for (const char* trace : {"DENTIST_BENCH_FRAMES", "DENTIST_BENCH_LEAVES", "DENTIST_BENCH_MEMORY",
                                  "DENTIST_BENCH_SNAPSHOTS"})
            ::unsetenv(trace);
    argc = int(args.size());
    args.push_back(nullptr);
    argv = args.data();
    if (argc == 4 && std::string(argv[1]) == "--privacy-page-start")
        return privacyPageStart(argv[2], std::strtoull(argv[3], nullptr, 10));
    if (argc == 4 && std::string(argv[1]) == "--publisher-start") return publisherStart(argv[2], argv[3]);
    if (argc == 2 && std::string(argv[1]) == "--three-games") return threeGamesRun();
    if (argc == 2 && std::string(argv[1]) == "--interstitial") return interstitialRun();
    return bench::runWithSummary(argc, argv, summary, repeatPlay());
}
