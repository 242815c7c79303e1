#pragma once
// Real input for the germ search and the decoration, shared by the step tests and the shell's
// play-through: the lens put over a germ by its handle, a find tool held on a germ until its
// find ends, every germ found with its own tool; a decoration tool dragged over teeth.
#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "game/steps/GameStep2.h"
#include "game/webgame/API.h"
#include "game/webgame/common/MouseManager.h"
#include "runtime/art/Library.h"
#include "runtime/display/DisplayObjectContainer.h"
#include "runtime/host/Driver.h"

namespace stepplay {

using rt::host::PointerInput;

inline void pointer(rt::host::Driver& d, PointerInput::Kind kind, rt::Point p) {
    d.player().queuePointer({kind, p.x, p.y});
    d.runFrames(1);
}
// A snapshot for the reader when DENTIST_SNAPSHOT_DIR names a folder; nothing otherwise.
inline void snapshotIfAsked(rt::host::Driver& d, const std::string& name) {
    if (const char* dir = std::getenv("DENTIST_SNAPSHOT_DIR")) d.snapshot(std::string(dir) + "/" + name);
}
// A step class made with a screen of a test's own art (a stepMC holding only some parts): the
// screen symbol `name` places the symbol `name`MC as stepMC, whose items are given as JSON.
template <class Step> std::shared_ptr<Step> bareStep(const std::string& name, const std::string& stepItems) {
    auto& lib = rt::art::Library::instance();
    if (!lib.hasSymbol(name)) {
        lib.loadJson(rt::Value::parse(R"({"symbols": {")" + name + R"(MC": {"size": [100, 100], "frames": 1, "items": )" +
                                      stepItems + R"(}, ")" + name + R"(": {"size": [100, 100], "frames": 1, "items": [
                                          {"name": "stepMC", "symbol": ")" + name + R"(MC"}]}}})"),
                     "test");
        lib.bindFactory(name, [] { return std::make_shared<Step>(); });
    }
    return lib.createAs<Step>(name);
}
inline void press(rt::host::Driver& d, rt::Point p) {
    d.player().queuePointer({PointerInput::Kind::Move, p.x, p.y});
    pointer(d, PointerInput::Kind::Down, p);
}
inline void moveTo(rt::host::Driver& d, rt::Point p) { pointer(d, PointerInput::Kind::Move, p); }
inline void release(rt::host::Driver& d, rt::Point p) { pointer(d, PointerInput::Kind::Up, p); }

inline std::shared_ptr<game::steps::GameStep2> germStep(rt::host::Driver& d) {
    return std::dynamic_pointer_cast<game::steps::GameStep2>(d.find("main.#0"));
}
inline rt::Point originOf(rt::host::Driver& d, const std::string& path) {
    auto obj = d.find(path);
    return obj ? obj->localToGlobal({0, 0}) : rt::Point{};
}
inline rt::Point lensOrigin(rt::host::Driver& d) { return originOf(d, "main.#0.stepMC.lookMc"); }

// Takes the lens by its handle and lets it go with its glass centred on a stage point.
inline void placeLens(rt::host::Driver& d, rt::Point glass) {
    const rt::Point at = lensOrigin(d);
    const rt::Point handle{at.x, at.y + 130};
    press(d, handle);
    moveTo(d, {glass.x, glass.y + game::steps::GameStep2::kLensLift});
    release(d, {glass.x, glass.y + game::steps::GameStep2::kLensLift});
}

// Holds tool k on a point: pressed on its button, its tip brought there in one move. Returns with
// the pointer still down.
inline void holdTool(rt::host::Driver& d, int k, rt::Point tip) {
    press(d, originOf(d, "main.#0.stepMC.tool_" + std::to_string(k)));
    moveTo(d, tip);
}

// Holds tool k on a germ inside the lens until the find has ended (or 40 frames), then lets go.
// True when the germ was found (it has faded out).
inline bool findGerm(rt::host::Driver& d, int k, const std::string& germ, bool moveLens = true) {
    auto target = d.find("main.#0.stepMC." + germ);
    if (!target) return false;
    const rt::Point at = target->localToGlobal({0, 0});
    if (moveLens) placeLens(d, at);
    holdTool(d, k, at);
    d.runUntil([&] { return !game::webgame::API::mouseManager().hand(); }, 40);
    release(d, at);
    return target->alpha() == 0;
}

// Every germ of every tool, tool by tool, in the order the tools search them; it waits for the
// step change's cover to go first, and after the last find for the reward's blocker to go.
inline bool findAllGerms(rt::host::Driver& d) {
    auto step = germStep(d);
    if (!step) return false;
    d.runUntil([&] { return d.tappable("main.#0.stepMC.tool_1"); }, 90);
    for (int k = 1; k <= game::steps::GameStep2::kTools; ++k) {
        auto tool = step->tool(k);
        if (!tool) continue;
        std::vector<std::string> names;
        for (const auto& t : tool->targets()) names.push_back(t->name());
        for (const auto& n : names)
            if (!findGerm(d, k, n)) return false;
    }
    return d.runUntil([&] { return d.tappable("main.#0.btnNext"); }, 150);
}

}  // namespace stepplay
