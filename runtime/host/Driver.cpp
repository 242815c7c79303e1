#include "runtime/host/Driver.h"

#include <cmath>
#include <cstdlib>
#include <fstream>

#include "runtime/core/Log.h"
#include "runtime/core/Strings.h"
#include "runtime/display/DisplayObjectContainer.h"
#include "runtime/display/InputEvents.h"
#include "runtime/display/Stage.h"
#include "runtime/host/Dump.h"

namespace rt::host {
namespace {

std::map<std::string, Driver::StepHandler>& extraSteps() {
    static std::map<std::string, Driver::StepHandler> m;
    return m;
}

DisplayObjectPtr childBySegment(const DisplayObjectContainer& c, const std::string& seg) {
    size_t hash = seg.find('#');
    if (hash == std::string::npos) return c.getChildByName(seg);
    std::string name = seg.substr(0, hash);
    char* end = nullptr;
    long k = std::strtol(seg.c_str() + hash + 1, &end, 10);
    if (*end != '\0' || k < 0) return nullptr;
    if (name.empty()) return c.getChildAt(int(k));
    long seen = 0;
    for (auto& kid : c.children())
        if (kid->name() == name && seen++ == k) return kid;
    return nullptr;
}

unsigned keyByName(const std::string& name) {
    if (name == "back") return Keyboard::BACK;
    if (name == "menu") return Keyboard::MENU;
    if (name == "search") return Keyboard::SEARCH;
    return 0;
}

}  // namespace

void Driver::registerStep(const std::string& key, StepHandler handler) { extraSteps()[key] = std::move(handler); }

void Driver::runFrames(int n) {
    for (int i = 0; i < n; ++i) host_.runFrame();
}

bool Driver::runUntil(const std::function<bool()>& pred, int maxFrames) {
    for (int i = 0; i < maxFrames; ++i) {
        if (pred()) return true;
        host_.runFrame();
    }
    return pred();
}

DisplayObjectPtr Driver::find(const std::string& path) const {
    Stage& stage = host_.player().stage();
    auto parts = splitText(path, '.');
    DisplayObjectPtr cur;
    size_t i = 0;
    if (!parts.empty() && parts[0] == "stage") {
        cur = stage.self();
        i = 1;
    } else {
        cur = stage.rootDocument();
    }
    for (; cur && i < parts.size(); ++i) {
        if (parts[i].empty()) continue;
        auto* c = cur->asContainer();
        if (!c) return nullptr;
        cur = childBySegment(*c, parts[i]);
    }
    return cur;
}

bool Driver::isShown(const std::string& path) const {
    auto o = find(path);
    if (!o || !o->stage()) return false;
    for (DisplayObject* p = o.get(); p; p = p->parent())
        if (!p->visible()) return false;
    return true;
}

Point Driver::centreOf(const DisplayObject& obj) {
    Rect b = obj.getBounds(nullptr);
    return {b.x + b.width / 2, b.y + b.height / 2};
}

void Driver::tapAt(double x, double y) {
    player().queuePointer({PointerInput::Kind::Move, x, y});
    player().queuePointer({PointerInput::Kind::Down, x, y});
    host_.runFrame();
    player().queuePointer({PointerInput::Kind::Up, x, y});
    host_.runFrame();
}

bool Driver::tap(const std::string& path) {
    auto o = find(path);
    if (!o) {
        log("[Driver] ", "tap: no object at '" + path + "'");
        return false;
    }
    Point c = centreOf(*o);
    tapAt(c.x, c.y);
    return true;
}

void Driver::dragFromTo(Point from, Point to, int frames) {
    if (frames < 1) frames = 1;
    player().queuePointer({PointerInput::Kind::Move, from.x, from.y});
    player().queuePointer({PointerInput::Kind::Down, from.x, from.y});
    host_.runFrame();
    for (int i = 1; i <= frames; ++i) {
        double t = double(i) / frames;
        player().queuePointer({PointerInput::Kind::Move, from.x + (to.x - from.x) * t, from.y + (to.y - from.y) * t});
        host_.runFrame();
    }
    player().queuePointer({PointerInput::Kind::Up, to.x, to.y});
    host_.runFrame();
}

bool Driver::drag(const std::string& path, Point to, int frames) {
    auto o = find(path);
    if (!o) {
        log("[Driver] ", "drag: no object at '" + path + "'");
        return false;
    }
    dragFromTo(centreOf(*o), to, frames);
    return true;
}

void Driver::key(unsigned keyCode) {
    player().queueKey({keyCode, true});
    player().queueKey({keyCode, false});
    host_.runFrame();
}

void Driver::pinch(double scale) {
    Stage& s = player().stage();
    player().queueGesture({GestureInput::Kind::Zoom, scale, 0, 0, s.stageWidth() / 2.0, s.stageHeight() / 2.0});
    host_.runFrame();
}

void Driver::pan(double dx, double dy) {
    Stage& s = player().stage();
    player().queueGesture({GestureInput::Kind::Pan, 1, dx, dy, s.stageWidth() / 2.0, s.stageHeight() / 2.0});
    host_.runFrame();
}

std::string Driver::dump() const {
    return dumpTree(host_.player().stage(), host_.clock().nowMs(), host_.player().framesRun());
}

bool Driver::runScript(const Value& steps, const std::string& outputDir) {
    if (!steps.is_array()) {
        log("[Driver] ", "an input file must be a JSON list of steps");
        return false;
    }
    for (size_t i = 0; i < steps.size(); ++i) {
        if (!runStep(steps[i], outputDir)) {
            log("[Driver] ", "input step " + std::to_string(i + 1) + " failed: " + steps[i].dump());
            return false;
        }
        if (player().exitRequested()) return true;
    }
    return true;
}

bool Driver::runStep(const Value& step, const std::string& outputDir) {
    if (!step.is_object() || step.empty()) return false;
    auto num = [](const Value& v, double fallback) { return v.is_number() ? v.get<double>() : fallback; };
    auto point = [&](const Value& v, Point& p) {
        if (!v.is_array() || v.size() != 2 || !v[0].is_number() || !v[1].is_number()) return false;
        p = {v[0].get<double>(), v[1].get<double>()};
        return true;
    };
    auto out = [&](const Value& v) { return outputDir + "/" + v.get<std::string>(); };
    if (step.contains("wait")) {
        runFrames(int(num(step["wait"], 0)));
        return true;
    }
    if (step.contains("waitUntil")) {
        if (!step["waitUntil"].is_string()) return false;
        std::string path = step["waitUntil"].get<std::string>();
        return runUntil([&] { return isShown(path); }, int(num(step.value("frames", Value(300)), 300)));
    }
    if (step.contains("tap")) return step["tap"].is_string() && tap(step["tap"].get<std::string>());
    if (step.contains("tapAt")) {
        Point p;
        if (!point(step["tapAt"], p)) return false;
        tapAt(p.x, p.y);
        return true;
    }
    if (step.contains("drag")) {
        Point to;
        if (!step["drag"].is_string() || !point(step.value("to", Value()), to)) return false;
        return drag(step["drag"].get<std::string>(), to, int(num(step.value("frames", Value(10)), 10)));
    }
    if (step.contains("key")) {
        unsigned code = step["key"].is_string() ? keyByName(step["key"].get<std::string>()) : 0;
        if (!code) return false;
        key(code);
        return true;
    }
    if (step.contains("pinch")) {
        if (!step["pinch"].is_number()) return false;
        pinch(step["pinch"].get<double>());
        return true;
    }
    if (step.contains("pan")) {
        Point d;
        if (!point(step["pan"], d)) return false;
        pan(d.x, d.y);
        return true;
    }
    if (step.contains("snapshot")) return step["snapshot"].is_string() && snapshot(out(step["snapshot"]));
    if (step.contains("dump")) {
        if (!step["dump"].is_string()) return false;
        std::ofstream f(out(step["dump"]), std::ios::binary);
        f << dump();
        return bool(f);
    }
    for (auto& [key, handler] : extraSteps()) {
        if (step.contains(key)) return handler(*this, step[key]);
    }
    log("[Driver] ", "unknown input step " + step.dump());
    return false;
}

}  // namespace rt::host
