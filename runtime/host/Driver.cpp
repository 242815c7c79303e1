/*
 * Turns object paths and script steps into pointer, key and gesture input for a headless player.
 * Input goes onto the player's queues and a frame is then run on the host, so the player gets to
 * handle it before the call returns. tap() and drag() first ask tappable(), which compares who
 * would take a press at the object's centre with what is drawn there. runScript() hands the steps
 * in order to runStep() and stops at the first failure. Two static registries, shared by every
 * Driver, hold the extra step kinds and the query for what lies above the stage.
 */
#include "runtime/host/Driver.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <vector>

#include "runtime/core/Log.h"
#include "runtime/core/Strings.h"
#include "runtime/display/DisplayObjectContainer.h"
#include "runtime/display/InputEvents.h"
#include "runtime/display/Stage.h"
#include "runtime/host/Dump.h"
#include "runtime/storage/Storage.h"

namespace rt::host {
namespace {

// A function-local static is built on first use, so registerStep() works even when called during
// another file's static initialisation, whatever the order.
std::map<std::string, Driver::StepHandler>& extraSteps() {
    static std::map<std::string, Driver::StepHandler> m;
    return m;
}

// Stays an empty function until setCoverAbove() is called; coveredAbove() tests for that, since
// calling an empty std::function throws.
Driver::CoverAbove& coverAbove() {
    static Driver::CoverAbove query;
    return query;
}

// Resolves one path segment to a direct child, or null. "#2" has an empty name and picks the child
// at index 2, while "row#1" skips the first child called row and returns the second. The split is
// at the first '#', and the rest must be a number that is not negative: "row#x" gives null.
DisplayObjectPtr childBySegment(const DisplayObjectContainer& c, const std::string& seg) {
    size_t hash = seg.find('#');
    if (hash == std::string::npos) return c.getChildByName(seg);
    std::string name = seg.substr(0, hash);
    char* end = nullptr;
    long k = std::strtol(seg.c_str() + hash + 1, &end, 10);
    if (*end != '\0' || k < 0) return nullptr;
    if (name.empty()) return c.getChildAt(int(k));
    long seen = 0;
    // The counter moves only when the name matches, because && stops at a mismatch; other children
    // in between do not shift the count.
    for (auto& kid : c.children())
        if (kid->name() == name && seen++ == k) return kid;
    return nullptr;
}

// 0 stands for an unknown name, which the key step turns into its error.
unsigned keyByName(const std::string& name) {
    if (name == "back") return Keyboard::BACK;
    if (name == "menu") return Keyboard::MENU;
    if (name == "search") return Keyboard::SEARCH;
    return 0;
}

// The topmost visible object drawn at a local point of obj, whether it takes the pointer or not.
const DisplayObject* topDrawnAt(const DisplayObject& obj, Point local) {
    if (!obj.visible()) return nullptr;
    if (auto* c = const_cast<DisplayObject&>(obj).asContainer()) {
        const auto& kids = c->children();
        // Later children are drawn over earlier ones, so the search runs from the last child back
        // and the first hit is the topmost.
        for (auto it = kids.rbegin(); it != kids.rend(); ++it) {
            // A matrix with determinant 0 flattens the child to a line or a point and has no
            // inverse, so the point could not be mapped into the child's own space.
            if (!(*it)->visible() || (*it)->matrix().determinant() == 0) continue;
            if (auto* hit = topDrawnAt(**it, (*it)->matrix().inverted().apply(local))) return hit;
        }
    }
    // An object's own content lies beneath its children, so it is tested only after all of them
    // have missed.
    return obj.hitTestContent(local, true) ? &obj : nullptr;
}

}  // namespace

void Driver::registerStep(const std::string& key, StepHandler handler) { extraSteps()[key] = std::move(handler); }

void Driver::setCoverAbove(CoverAbove query) { coverAbove() = std::move(query); }

std::string Driver::coveredAbove(Point stagePoint) const {
    return coverAbove() ? coverAbove()(stagePoint) : std::string();
}

void Driver::runFrames(int n) {
    for (int i = 0; i < n; ++i) host_.runFrame();
}

// The last check after the loop counts the effect of the final frame: with maxFrames 3, pred can
// be asked four times. With 0 it is asked once and no frame runs.
bool Driver::runUntil(const std::function<bool()>& pred, int maxFrames) {
    for (int i = 0; i < maxFrames; ++i) {
        if (pred()) return true;
        host_.runFrame();
    }
    return pred();
}

// Walks down from the root document, or from the stage when the first segment is "stage". The
// result is null as soon as a segment has no match or an object on the way is not a container.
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
        // Empty segments are skipped, so an empty path gives the root document and "a..b" finds
        // the same object as "a.b".
        if (parts[i].empty()) continue;
        auto* c = cur->asContainer();
        if (!c) return nullptr;
        cur = childBySegment(*c, parts[i]);
    }
    return cur;
}

bool Driver::isShown(const std::string& path) const {
    auto o = find(path);
    // An object taken off the stage can still be visible by its own flag, so being attached is
    // checked apart from the flags of the chain.
    if (!o || !o->stage()) return false;
    for (DisplayObject* p = o.get(); p; p = p->parent())
        if (!p->visible()) return false;
    return true;
}

namespace {
// The stage box of what is drawn of obj and its visible descendants (hidden parts, such as a closed
// menu's panel, do not move the aim).
Rect shownBounds(const DisplayObject& obj, const Matrix& toStage) {
    // Each level passes its children a matrix that applies the child's own transform first and
    // then the parent's, so all boxes are joined in stage units. The visibility of obj itself is
    // not looked at, only that of its descendants.
    Rect r = toStage.transformRect(obj.contentBounds());
    // A container with no content of its own adds a default Rect, not an empty box moved to some
    // stage position.
    if (obj.contentBounds().isEmpty()) r = {};
    if (auto* c = const_cast<DisplayObject&>(obj).asContainer())
        for (auto& k : c->children())
            if (k->visible()) r = r.united(shownBounds(*k, k->matrix().then(toStage)));
    return r;
}
}  // namespace

// A box at x = 100 with width 40 gives a centre at x = 120. tappable() tests this very point and
// tap() presses it, so both have to take it from here.
Point Driver::centreOf(const DisplayObject& obj) {
    Rect b = shownBounds(obj, obj.concatenatedMatrix());
    if (b.isEmpty()) b = obj.getBounds(nullptr);
    return {b.x + b.width / 2, b.y + b.height / 2};
}

// Down and Up are handled in separate frames, so the player runs one frame with the pointer held.
// Nothing is checked here: tap() and the tapAt step do their checks before calling.
void Driver::tapAt(double x, double y) {
    player().queuePointer({PointerInput::Kind::Move, x, y});
    player().queuePointer({PointerInput::Kind::Down, x, y});
    host_.runFrame();
    player().queuePointer({PointerInput::Kind::Up, x, y});
    host_.runFrame();
}

// Climbs from the object to the root document or the stage, collecting segments from the innermost
// outwards, and joins them in reverse. The segments have to keep the form that childBySegment()
// reads.
std::string Driver::pathOf(const DisplayObject& obj) const {
    Stage& stage = host_.player().stage();
    DisplayObject* rootDoc = stage.rootDocument().get();
    std::vector<std::string> parts;
    const DisplayObject* cur = &obj;
    for (; cur && cur != rootDoc && cur != &stage; cur = cur->parent()) {
        const DisplayObjectContainer* parent = cur->parent();
        std::string seg = cur->name();
        if (parent) {
            // Unnamed, or a name that an earlier sibling also has: pick it by position.
            int index = parent->getChildIndex(cur), sameName = 0;
            // Only earlier siblings are counted: the first of two children called row stays "row",
            // the second becomes "row#1".
            for (int i = 0; i < index; ++i)
                if (parent->getChildAt(i)->name() == seg) ++sameName;
            // An unnamed child is written by its index among all children, so the third one is
            // "#2".
            if (seg.empty()) seg = "#" + std::to_string(index);
            else if (sameName > 0) seg += "#" + std::to_string(sameName);
        }
        parts.push_back(seg);
    }
    std::string out = cur == &stage ? "stage" : "";
    for (auto it = parts.rbegin(); it != parts.rend(); ++it) out += (out.empty() ? "" : ".") + *it;
    // The climb ended without meeting the root document or the stage, so the object is detached;
    // the prefix marks a text that find() cannot resolve.
    if (cur == nullptr) out = "(off the stage) " + out;
    return out;
}

std::string Driver::describe(const DisplayObject& obj) const {
    std::string p = pathOf(obj);
    if (!p.empty()) return p;
    return &obj == host_.player().stage().rootDocument().get() ? "the root document" : "the stage";
}

// Queues no input and runs no frame, so it can be polled, as waitUntil does. The checks go from
// cheap and certain to detailed, and the first that fails supplies the reason; why may be null.
bool Driver::tappable(const std::string& path, std::string* why) const {
    auto fail = [&](std::string reason) {
        if (why) *why = std::move(reason);
        return false;
    };
    auto o = find(path);
    if (!o) return fail("no object at '" + path + "'");
    if (!isShown(path)) return fail("'" + path + "' is not shown");
    Point c = centreOf(*o);
    const Stage& stage = host_.player().stage();
    // The right and bottom edges are outside: on a stage 480 wide, x = 479 is accepted and x = 480
    // is refused.
    if (c.x < 0 || c.y < 0 || c.x >= stage.stageWidth() || c.y >= stage.stageHeight())
        return fail("'" + path + "' is off the stage (its centre is at " + std::to_string(int(std::lround(c.x))) + ", " +
                    std::to_string(int(std::lround(c.y))) + ")");
    // Whatever lies above the stage takes the press before any display object sees it.
    if (std::string above = coveredAbove(c); !above.empty()) return fail("'" + path + "' is covered by " + above);
    // hit is who would take the press, top is what is drawn at the point. They differ when the art
    // there does not take the pointer itself, so both are needed to judge the object.
    auto hit = host_.player().hitTarget(c);
    const DisplayObject* top = topDrawnAt(host_.player().stage(), c);
    // When an ancestor takes the press, the hit alone cannot tell whether the point shows this
    // object or a sibling drawn over it. This settles it: the topmost drawing must be the object
    // or lie inside it.
    const bool drawnOnIt = top && (top == o.get() || (o->asContainer() && o->asContainer()->contains(top)));
    // Who takes a press on the object: an ancestor whose children do not take the pointer, else
    // the object itself when it can, else its nearest ancestor that can.
    std::vector<DisplayObject*> chain;
    for (DisplayObject* a = o->parent(); a; a = a->parent()) chain.push_back(a);
    // The chain was gathered from the nearest parent outwards, so going backwards starts at the
    // outermost ancestor. The outermost one that shuts its children off takes the press for
    // everything below it, whatever the inner ones say.
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
        auto* cont = (*it)->asContainer();
        if (cont && !cont->mouseChildren()) {
            if (hit.get() == *it && drawnOnIt) return true;
            // If that ancestor did take the press, naming it would not help, so the drawing that
            // hides the object is named instead.
            const DisplayObject& by = hit.get() == *it && top ? *top : *hit;
            return fail("'" + path + "' is covered by " + describe(by));
        }
    }
    if (o->isInteractive() && o->mouseEnabled()) {
        if (hit.get() == o.get()) return true;
        // A hit on something inside the object counts as a press on it.
        if (auto* oc = o->asContainer(); oc && oc->contains(hit.get())) return true;
    } else {
        // For an object that does not take the pointer, such as a picture in a button, the nearest
        // ancestor that does must be the one hit, with the object itself drawn on top at that
        // point.
        DisplayObject* taker = nullptr;
        for (DisplayObject* a : chain)
            if (a->isInteractive() && a->mouseEnabled()) {
                taker = a;
                break;
            }
        if (taker && hit.get() == taker && drawnOnIt) return true;
    }
    std::string by = describe(*hit);
    if (top && top != hit.get()) by += " (drawn on top: " + describe(*top) + ")";
    return fail("'" + path + "' is covered by " + by);
}

bool Driver::tap(const std::string& path) {
    std::string why;
    if (!tappable(path, &why)) {
        log("[Driver] ", "tap: " + why);
        return false;
    }
    // No frame runs between the check and this lookup, so the object is still there and find() can
    // be dereferenced.
    Point c = centreOf(*find(path));
    tapAt(c.x, c.y);
    return true;
}

void Driver::dragFromTo(Point from, Point to, int frames) {
    // At least one move is needed to reach the target, and the step below divides by frames.
    if (frames < 1) frames = 1;
    player().queuePointer({PointerInput::Kind::Move, from.x, from.y});
    player().queuePointer({PointerInput::Kind::Down, from.x, from.y});
    host_.runFrame();
    for (int i = 1; i <= frames; ++i) {
        // From x = 0 to 100 in 4 frames the moves land on 25, 50, 75 and 100. With the press and
        // the release, that drag runs 6 frames.
        double t = double(i) / frames;
        player().queuePointer({PointerInput::Kind::Move, from.x + (to.x - from.x) * t, from.y + (to.y - from.y) * t});
        host_.runFrame();
    }
    player().queuePointer({PointerInput::Kind::Up, to.x, to.y});
    host_.runFrame();
}

// Only the starting point is checked; the target is a plain stage point and may lie on anything.
bool Driver::drag(const std::string& path, Point to, int frames) {
    std::string why;
    if (!tappable(path, &why)) {
        log("[Driver] ", "drag: " + why);
        return false;
    }
    dragFromTo(centreOf(*find(path)), to, frames);
    return true;
}

void Driver::key(unsigned keyCode) {
    player().queueKey({keyCode, true});
    player().queueKey({keyCode, false});
    host_.runFrame();
}

// The gesture is centred on the stage and carries no offset, just as pan() sends a scale of 1 with
// its offset.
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

bool Driver::readScript(const std::string& path, Value& steps, std::string& error) {
    // The error_code overloads report a failure through ec and do not throw, so a bad path ends in
    // the error text.
    std::error_code ec;
    if (!std::filesystem::is_regular_file(path, ec)) {
        error = std::filesystem::exists(path, ec) ? "not a regular file" : "no such file";
        return false;
    }
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    // A file that exists but cannot be opened, for want of read permission say, is caught here.
    if (!in && !in.eof()) {
        error = "cannot be read";
        return false;
    }
    // A script is a list of flat objects: anything nested deeper is refused before it is parsed,
    // before a deep value can exhaust the stack of whatever walks it later. The scan is linear, and
    // the parse then needs no callback (nlohmann's callback parser costs time quadratic in the steps).
    const std::string text = ss.str();
    if (storage::nestsDeeperThan({reinterpret_cast<const std::uint8_t*>(text.data()), text.size()}, kMaxScriptDepth)) {
        error = "nested deeper than " + std::to_string(kMaxScriptDepth) + " levels";
        return false;
    }
    try {
        // Malformed text throws, and so does an empty file; steps is assigned only when the parse
        // succeeds.
        steps = Value::parse(text);
    } catch (const std::exception& e) {
        error = e.what();
        return false;
    }
    return true;
}

bool Driver::runScript(const Value& steps, const std::string& outputDir) {
    if (!steps.is_array()) {
        log("[Driver] ", "an input file must be a JSON list of steps");
        return false;
    }
    for (size_t i = 0; i < steps.size(); ++i) {
        std::string error;
        if (!runStep(steps[i], outputDir, error)) {
            std::string text = steps[i].dump();
            // Keeps a very long step from flooding the log.
            if (text.size() > 200) text = text.substr(0, 200) + "...";
            log("[Driver] ", "input step " + std::to_string(i + 1) + " failed: " + text +
                                 (error.empty() ? "" : " (" + error + ")"));
            return false;
        }
        // Once the player has asked to exit, the remaining steps are dropped and the run still
        // counts as a success.
        if (player().exitRequested()) return true;
    }
    return true;
}

namespace {

// The steps the Driver knows itself, each with the keys that may come with it.
const std::map<std::string, std::vector<std::string>>& ownSteps() {
    // Companion keys are not actions themselves, so {"frames": 5} alone is an unknown step.
    static const std::map<std::string, std::vector<std::string>> m = {
        {"wait", {}}, {"waitUntil", {"frames", "tappable"}}, {"tap", {}}, {"tapAt", {}},
        {"drag", {"to", "frames"}}, {"key", {}}, {"pinch", {}}, {"pan", {}}, {"snapshot", {}}, {"dump", {}}};
    return m;
}

// A whole number of frames within reach of a run.
bool frameCount(const Value& v, int& out, std::string& error) {
    constexpr double kMaxFrames = 10'000'000;
    // The range is tested before the cast because converting a double that does not fit an int is
    // undefined. 5.0 passes as 5, while 2.5 and -1 are refused.
    if (!v.is_number() || v.get<double>() < 0 || v.get<double>() > kMaxFrames ||
        v.get<double>() != std::floor(v.get<double>())) {
        error = "a frame count must be a whole number from 0 to 10000000, not " + v.dump();
        return false;
    }
    out = int(v.get<double>());
    return true;
}

// An output name stays inside the output folder: relative, and never climbing out of it.
bool outputPath(const Value& v, const std::string& outputDir, std::string& out, std::string& error) {
    if (!v.is_string() || v.get<std::string>().empty()) {
        error = "an output name must be a non-empty text";
        return false;
    }
    std::filesystem::path name(v.get<std::string>());
    bool climbs = false;
    // Compares whole path parts, so "a..b.png" is accepted, while "a/../b.png" is refused even
    // though it would end up inside.
    for (const auto& part : name)
        if (part == "..") climbs = true;
    // Joining a folder with an absolute path drops the folder, so a name with a root must be
    // refused before the join.
    if (name.has_root_path() || climbs) {
        error = "an output name must stay inside the output folder: " + v.get<std::string>();
        return false;
    }
    out = (std::filesystem::path(outputDir) / name).string();
    return true;
}

}  // namespace

// Settles the action and its companion keys before anything runs, so a badly formed step has no
// effect on the player. error receives the reason for a failure.
bool Driver::runStep(const Value& step, const std::string& outputDir, std::string& error) {
    if (!step.is_object() || step.empty()) {
        error = "a step must be an object with one action";
        return false;
    }
    // Exactly one action; the other keys must belong to it.
    std::string action;
    for (auto it = step.begin(); it != step.end(); ++it) {
        bool isAction = ownSteps().count(it.key()) || extraSteps().count(it.key());
        // Keys that are not actions are passed over for now; they can be judged only once the
        // action is known.
        if (!isAction) continue;
        if (!action.empty()) {
            error = "more than one action: " + action + " and " + it.key();
            return false;
        }
        action = it.key();
    }
    if (action.empty()) {
        error = "unknown step";
        return false;
    }
    auto own = ownSteps().find(action);
    for (auto it = step.begin(); it != step.end(); ++it) {
        if (it.key() == action) continue;
        // A registered step has no entry in ownSteps(), so a second key beside it is refused.
        bool allowed = own != ownSteps().end() &&
                       std::find(own->second.begin(), own->second.end(), it.key()) != own->second.end();
        if (!allowed) {
            error = "'" + it.key() + "' does not go with " + action;
            return false;
        }
    }
    // Reading a missing key from a const JSON object is undefined; action was taken from the
    // step's own keys, and optional keys are read only after contains().
    const Value& arg = step[action];
    auto point = [&](const Value& v, Point& p) {
        if (!v.is_array() || v.size() != 2 || !v[0].is_number() || !v[1].is_number() ||
            !std::isfinite(v[0].get<double>()) || !std::isfinite(v[1].get<double>())) {
            error = "a point must be a list of two numbers";
            return false;
        }
        p = {v[0].get<double>(), v[1].get<double>()};
        return true;
    };
    auto text = [&](const Value& v, std::string& out) {
        if (!v.is_string()) {
            error = action + " takes a text";
            return false;
        }
        out = v.get<std::string>();
        return true;
    };
    std::string path;
    if (action == "wait") {
        int n = 0;
        if (!frameCount(arg, n, error)) return false;
        runFrames(n);
        return true;
    }
    if (action == "waitUntil") {
        int frames = 300;
        if (!text(arg, path) || (step.contains("frames") && !frameCount(step["frames"], frames, error))) return false;
        // value() below throws when the key holds another type, so the type is checked first.
        if (step.contains("tappable") && !step["tappable"].is_boolean()) {
            error = "tappable must be true or false";
            return false;
        }
        bool needTap = step.value("tappable", false);
        bool ok = runUntil([&] { return needTap ? tappable(path) : isShown(path); }, frames);
        if (!ok) {
            std::string why;
            // The polling discarded the reasons, so the question is put once more to get one; no
            // frame has run since the last poll.
            if (needTap && !tappable(path, &why)) error = why;
            else error = "'" + path + "' not shown after " + std::to_string(frames) + " frames";
        }
        return ok;
    }
    // A refused tap or drag names what covers the object in the step's failure.
    if (action == "tap") return text(arg, path) && tappable(path, &error) && tap(path);
    if (action == "tapAt") {
        Point p;
        if (!point(arg, p)) return false;
        if (std::string above = coveredAbove(p); !above.empty()) {
            error = "the point is covered by " + above;
            return false;
        }
        tapAt(p.x, p.y);
        return true;
    }
    if (action == "drag") {
        Point to;
        int frames = 10;
        if (!text(arg, path) || !step.contains("to") || !point(step["to"], to)) {
            // text() and point() leave their own message; error is still empty only when "to" is
            // absent.
            if (error.empty()) error = "drag needs a path and \"to\": [x, y]";
            return false;
        }
        if (step.contains("frames") && !frameCount(step["frames"], frames, error)) return false;
        // tappable() is asked here to put its reason in the step's error, as drag() would only log
        // it.
        return tappable(path, &error) && drag(path, to, frames);
    }
    if (action == "key") {
        unsigned code = arg.is_string() ? keyByName(arg.get<std::string>()) : 0;
        if (!code) {
            error = "key takes back, menu or search";
            return false;
        }
        key(code);
        return true;
    }
    if (action == "pinch") {
        if (!arg.is_number() || !std::isfinite(arg.get<double>()) || arg.get<double>() <= 0) {
            error = "pinch takes a positive scale";
            return false;
        }
        pinch(arg.get<double>());
        return true;
    }
    if (action == "pan") {
        Point d;
        if (!point(arg, d)) return false;
        pan(d.x, d.y);
        return true;
    }
    if (action == "snapshot") {
        std::string out;
        if (!outputPath(arg, outputDir, out, error)) return false;
        if (!snapshot(out)) {
            error = "cannot write " + out;
            return false;
        }
        return true;
    }
    if (action == "dump") {
        std::string out;
        if (!outputPath(arg, outputDir, out, error)) return false;
        // Opening a file does not create folders, so a name in a missing subfolder fails the step.
        std::ofstream f(out, std::ios::binary);
        f << dump();
        if (!f) {
            error = "cannot write " + out;
            return false;
        }
        return true;
    }
    // The built-in actions have all returned by now, so the action is a registered one and this
    // lookup adds no entry. A handler has no access to error, so its failure is logged without a
    // reason.
    return extraSteps()[action](*this, arg);
}

}  // namespace rt::host
