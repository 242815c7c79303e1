/*
 * Turns JSON art catalogues into symbols with timelines, and into sound descriptions, then makes
 * display objects from them by name. Loading has two halves: reading and parsing build a Catalogue
 * apart from the library's maps, partly on other threads, and merge() then adds it to those maps
 * on the calling thread and checks how symbols place one another. Timeline items hold closures
 * that make their object on demand, so a placed symbol is looked up through create() only when it
 * is needed. Those closures keep a plain pointer to the library, which must therefore outlive the
 * timelines. Faults in a catalogue are thrown as ArtError with the place they were found.
 */
#include "runtime/art/Library.h"

#include <algorithm>
#include <cmath>
#include <future>
#include <map>
#include <set>
#include <string_view>

#include "runtime/art/SvgPath.h"
#include "runtime/core/Log.h"
#include "runtime/display/Shape.h"
#include "runtime/display/TextField.h"
#include "runtime/storage/Storage.h"

namespace rt::art {
namespace {

constexpr double kPi = 3.14159265358979323846;
// Symbols of one catalogue made in one run, at least, and runs of one catalogue at most.
constexpr std::size_t kSymbolsPerRun = 60;
constexpr std::size_t kMaxRuns = 4;

// The place a value was read from, for error texts. It holds references, so it must not outlive
// the source and symbol strings it was built with. An item of size_t(-1) means the fault belongs
// to the definition as a whole.
struct Where {
    const std::string& source;
    const std::string& symbol;
    size_t item;
    // Never returns, which is why the checks below can go straight on after calling it and
    // parseAlign can end without a return. Items are counted from 1 in the text: index 2 in symbol
    // 'Menu' of ui.json gives "ui.json: symbol 'Menu', item 3: ...".
    [[noreturn]] void fail(const std::string& what) const {
        std::string msg = source + ": symbol '" + symbol + "'";
        if (item != size_t(-1)) msg += ", item " + std::to_string(item + 1);
        throw ArtError(msg + ": " + what);
    }
};

double num(const Value& v, const Where& w, const char* what) {
    if (!v.is_number()) w.fail(std::string("'") + what + "' must be a number");
    double d = v.get<double>();
    // NaN has to be refused here, because it compares false with both ends of a range and would
    // pass the range checks built on this function.
    if (!std::isfinite(d)) w.fail(std::string("'") + what + "' must be finite");
    return d;
}

// A number of a kind, inside the kind's range.
double num(const Value& v, const Where& w, const char* what, Range range) {
    double d = num(v, w, what);
    if (d < range.lo || d > range.hi)
        w.fail(std::string("'") + what + "' must be from " + numberToString(range.lo) + " to " +
               numberToString(range.hi) + ", not " + numberToString(d));
    return d;
}

// A whole number in the range, checked before it is converted.
int whole(const Value& v, const Where& w, const char* what, Range range) {
    double d = num(v, w, what);
    if (d < range.lo || d > range.hi || d != std::floor(d))
        w.fail(std::string("'") + what + "' must be a whole number from " + numberToString(range.lo) + " to " +
               numberToString(range.hi));
    // The cast comes after the checks because converting a double that does not fit in an int is
    // undefined behaviour.
    return static_cast<int>(d);
}

std::string text(const Value& v, const Where& w, const char* what) {
    if (!v.is_string()) w.fail(std::string("'") + what + "' must be a text");
    return v.get<std::string>();
}

bool flag(const Value& v, const Where& w, const char* what) {
    if (!v.is_boolean()) w.fail(std::string("'") + what + "' must be true or false");
    return v.get<bool>();
}

// An optional text or flag of an object, checked when present.
std::string textOr(const Value& obj, const char* key, const Where& w, const char* fallback) {
    // A key that is present with the wrong type, null included, is an error; the fallback serves
    // only an absent key.
    return obj.contains(key) ? text(obj[key], w, key) : std::string(fallback);
}
bool flagOr(const Value& obj, const char* key, const Where& w, bool fallback) {
    return obj.contains(key) ? flag(obj[key], w, key) : fallback;
}

// A list of count numbers, each inside the range.
std::vector<double> numbers(const Value& v, size_t count, const Where& w, const char* what, Range range) {
    if (!v.is_array() || v.size() != count)
        w.fail(std::string("'") + what + "' must be a list of " + std::to_string(count) + " numbers");
    std::vector<double> out;
    out.reserve(count);
    for (auto& x : v) out.push_back(num(x, w, what, range));
    return out;
}

Point pointOf(const Value& v, const Where& w, const char* what) {
    auto xy = numbers(v, 2, w, what, kCoordinateRange);
    return {xy[0], xy[1]};
}

// [x, y, width, height]: the corner a coordinate, the width and height extents.
Rect boxOf(const Value& v, const Where& w, const char* what) {
    if (!v.is_array() || v.size() != 4) w.fail(std::string("'") + what + "' must be a list of 4 numbers");
    return {num(v[0], w, what, kCoordinateRange), num(v[1], w, what, kCoordinateRange),
            num(v[2], w, what, kExtentRange), num(v[3], w, what, kExtentRange)};
}

// Reads a colour text and returns its rgb part. The alpha goes to alphaOut; a caller that passes
// none, as the text colour does, accepts an eight-digit colour but drops its alpha.
std::uint32_t color(const Value& v, const Where& w, const char* what, double* alphaOut = nullptr) {
    if (!v.is_string()) w.fail(std::string("'") + what + "' must be a colour text like \"#ff8800\"");
    std::uint32_t rgb;
    double a;
    if (!parseColor(v.get<std::string>(), rgb, a))
        w.fail(std::string("'") + what + "' is not a colour: \"" + v.get<std::string>() + "\"");
    if (alphaOut) *alphaOut = a;
    return rgb;
}

// Changes only the fields whose keys are present and leaves the rest of p as it was. The tween
// code depends on this when it lays "from" and "to" over a placement that is already filled in.
void applyPlacement(TimelinePlacement& p, const Value& item, const Where& w) {
    if (item.contains("at")) {
        const Point at = pointOf(item["at"], w, "at");
        p.x = at.x;
        p.y = at.y;
    }
    // Read after "at", so a single "x" or "y" overrides that half of the pair: "at" [10, 20] with
    // "y" 5 ends at (10, 5).
    if (item.contains("x")) p.x = num(item["x"], w, "x", kCoordinateRange);
    if (item.contains("y")) p.y = num(item["y"], w, "y", kCoordinateRange);
    if (item.contains("scale")) {
        const Value& s = item["scale"];
        if (s.is_array()) {
            auto sc = numbers(s, 2, w, "scale", kScaleRange);
            p.scaleX = sc[0];
            p.scaleY = sc[1];
        } else {
            // One number scales both axes alike.
            p.scaleX = p.scaleY = num(s, w, "scale", kScaleRange);
        }
    }
    if (item.contains("rotation")) p.rotation = num(item["rotation"], w, "rotation", kTurnRange);
    if (item.contains("alpha")) p.alpha = num(item["alpha"], w, "alpha", kAlphaRange);
    if (item.contains("visible")) p.visible = flag(item["visible"], w, "visible");
}

// Starts the fill that the next drawing calls into g will use, so it must run before the shape is
// drawn. shapeBox is the area a gradient spans unless the fill brings its own "box"; alphaScale is
// the item's "fillAlpha" and multiplies the alpha of each colour.
void beginFill(Graphics& g, const Value& fill, const Rect& shapeBox, const Where& w, double alphaScale) {
    if (fill.is_string()) {
        // Returns without starting a fill, so only the stroke, if there is one, shows.
        if (fill.get<std::string>() == "none") return;
        double a;
        std::uint32_t c = color(fill, w, "fill", &a);
        g.beginFill(c, a * alphaScale);
        return;
    }
    if (!fill.is_object()) w.fail("'fill' must be a colour or a gradient object");
    std::string type = textOr(fill, "type", w, "linear");
    if (type != "linear" && type != "radial") w.fail("gradient 'type' must be \"linear\" or \"radial\"");
    if (!fill.contains("colors") || !fill["colors"].is_array() || fill["colors"].size() < 2)
        w.fail("a gradient needs at least two 'colors'");
    GradientSpec gs;
    gs.type = type == "radial" ? GradientSpec::Type::Radial : GradientSpec::Type::Linear;
    // At least two colours are certain here, so the division by n - 1 below cannot be by zero.
    size_t n = fill["colors"].size();
    for (size_t i = 0; i < n; ++i) {
        double a;
        gs.colors.push_back(color(fill["colors"][i], w, "colors", &a));
        gs.alphas.push_back(a * alphaScale);
        // Spreads the colours evenly over 0..255 as the default: three colours get 0, 127.5 and
        // 255.
        gs.ratios.push_back(255.0 * i / (n - 1));
    }
    if (fill.contains("alphas")) {
        auto al = numbers(fill["alphas"], n, w, "alphas", kAlphaRange);
        // An "alphas" list replaces the alphas from the colour texts instead of multiplying them;
        // only alphaScale is applied on top. With "fillAlpha" 0.5, an entry of 0.8 gives 0.4
        // whatever the colour text said.
        for (size_t i = 0; i < n; ++i) gs.alphas[i] = al[i] * alphaScale;
    }
    if (fill.contains("ratios")) gs.ratios = numbers(fill["ratios"], n, w, "ratios", kGradientRatioRange);
    double angle = fill.contains("angle") ? num(fill["angle"], w, "angle", kTurnRange) : 90;  // top to bottom
    // The box is in the same coordinates as the shape, so one gradient can run across several
    // shapes that name the same box.
    const Rect b = fill.contains("box") ? boxOf(fill["box"], w, "box") : shapeBox;
    // Degrees become radians here: the default 90 is passed as pi / 2.
    gs.matrix = GradientSpec::createBox(b.width, b.height, angle * kPi / 180, b.x, b.y);
    g.beginGradientFill(gs);
}

// Draws one shape item into g. The box that gradients fill is the shape's own box.
void drawShape(Graphics& g, const Value& item, const Where& w) {
    std::string kind = item["shape"].get<std::string>();
    double itemAlpha = 1;
    Rect box;
    // Fills in box or fails. The rectangle kinds and the ellipse cannot be drawn without it, while
    // a path calls this only when it has a box for its gradient.
    auto needBox = [&] {
        if (!item.contains("box")) w.fail("shape '" + kind + "' needs 'box' [x, y, w, h]");
        box = boxOf(item["box"], w, "box");
    };
    std::vector<Point> pts;
    double cx = 0, cy = 0, r = 0;
    if (kind == "rect" || kind == "roundRect" || kind == "ellipse") {
        needBox();
    } else if (kind == "circle") {
        if (item.contains("center")) {
            const Point c = pointOf(item["center"], w, "center");
            cx = c.x;
            cy = c.y;
        }
        if (!item.contains("r")) w.fail("shape 'circle' needs 'r'");
        r = num(item["r"], w, "r", kExtentRange);
        // The square around the circle, which a gradient fill spans: centre (50, 40) with r 10
        // gives [40, 30, 20, 20].
        box = {cx - r, cy - r, 2 * r, 2 * r};
    } else if (kind == "polygon") {
        if (!item.contains("points") || !item["points"].is_array() || item["points"].size() < 2)
            w.fail("shape 'polygon' needs 'points' [[x, y], ...] with at least two points");
        // Starts the bounds inside out, at the far ends of the coordinate range, so that the first
        // point replaces all four. Points (2, 3) and (10, 8) end as the box [2, 3, 8, 5].
        double l = kMaxCoordinate, t = kMaxCoordinate, rr = -kMaxCoordinate, bb = -kMaxCoordinate;
        pts.reserve(item["points"].size());
        for (auto& p : item["points"]) {
            const Point xy = pointOf(p, w, "points");
            pts.push_back(xy);
            l = std::min(l, xy.x); t = std::min(t, xy.y);
            rr = std::max(rr, xy.x); bb = std::max(bb, xy.y);
        }
        box = {l, t, rr - l, bb - t};
    } else if (kind == "path") {
        if (!item.contains("d") || !item["d"].is_string()) w.fail("shape 'path' needs 'd' (SVG path data)");
        if (item.contains("box")) needBox();
    } else {
        w.fail("unknown shape '" + kind + "'");
    }
    // Scales the fill only; the stroke keeps the alpha of its own colour text.
    if (item.contains("fillAlpha")) itemAlpha = num(item["fillAlpha"], w, "fillAlpha", kAlphaRange);
    if (item.contains("stroke")) {
        double a;
        std::uint32_t c = color(item["stroke"], w, "stroke", &a);
        double width = item.contains("width") ? num(item["width"], w, "width", kStrokeRange) : 3;
        g.lineStyle(width, c, a);
    } else {
        // Without a "stroke" the line style is cleared, so no outline is drawn.
        g.lineStyle();
    }
    // The fill is begun only now because its gradient needs the box worked out above, and the
    // outline below needs the fill already begun.
    if (item.contains("fill")) {
        if (kind == "path" && !item.contains("box")) {
            // Gradient box of a path: its own bounds.
            Graphics probe;
            // The error is not looked at here: the same path data goes through appendSvgPath again
            // below, and a fault is reported there.
            std::string err;
            appendSvgPath(probe, item["d"].get<std::string>(), err);
            box = probe.bounds();
        }
        beginFill(g, item["fill"], box, w, itemAlpha);
    }
    if (kind == "rect") {
        g.drawRect(box.x, box.y, box.width, box.height);
    } else if (kind == "roundRect") {
        double radius = item.contains("radius") ? num(item["radius"], w, "radius", kExtentRange) : 12;
        // The call takes the full width and height of the corner ellipse, hence twice the radius:
        // the default 12 is passed as 24.
        g.drawRoundRect(box.x, box.y, box.width, box.height, radius * 2, radius * 2);
    } else if (kind == "ellipse") {
        g.drawEllipse(box.x, box.y, box.width, box.height);
    } else if (kind == "circle") {
        g.drawCircle(cx, cy, r);
    } else if (kind == "polygon") {
        g.drawPolygon(pts);
    } else {
        std::string err;
        if (!appendSvgPath(g, item["d"].get<std::string>(), err)) w.fail(err);
    }
    // Closes the fill and clears the line style, since several items may be drawn into the same
    // Graphics and the next one must not start with this one's settings.
    g.endFill();
    g.lineStyle();
}

text::Align parseAlign(const Value& v, const Where& w) {
    std::string a = text(v, w, "align");
    if (a == "left") return text::Align::Left;
    if (a == "center") return text::Align::Center;
    if (a == "right") return text::Align::Right;
    if (a == "justify") return text::Align::Justify;
    w.fail("'align' must be left, center, right or justify");
}

// Builds the field that each later instance is copied from by copyText(). Its x and y are kept
// only so that parseSymbol can add them to the item's placement.
std::shared_ptr<TextField> makeTextTemplate(const Value& t, const Where& w) {
    if (!t.is_object()) w.fail("'text' must be an object");
    if (!t.contains("box")) w.fail("a text item needs 'box' [x, y, w, h]");
    const Rect b = boxOf(t["box"], w, "box");
    auto tf = std::make_shared<TextField>();
    TextFormat f;
    f.font = textOr(t, "font", w, "_sans");
    if (t.contains("size")) f.size = num(t["size"], w, "size", kFontSizeRange);
    if (t.contains("color")) f.color = color(t["color"], w, "color");
    f.bold = flagOr(t, "bold", w, f.bold);
    if (t.contains("align")) f.align = parseAlign(t["align"], w);
    tf->setDefaultTextFormat(f);
    tf->setBoxWidth(b.width);
    tf->setBoxHeight(b.height);
    tf->setX(b.x);
    tf->setY(b.y);
    tf->setMultiline(flagOr(t, "multiline", w, false));
    tf->setWordWrap(flagOr(t, "wordWrap", w, false));
    tf->setSelectable(false);
    if (t.contains("text")) tf->setText(text(t["text"], w, "text"));
    return tf;
}

// Gives every created clip a field of its own, so that writing into one changes neither the
// template nor the other copies. The position is left out on purpose: parseSymbol has already
// moved it into the item's placement, and copying it would bring it in a second time.
std::shared_ptr<TextField> copyText(const TextField& src) {
    auto tf = std::make_shared<TextField>();
    tf->setDefaultTextFormat(src.defaultTextFormat());
    tf->setBoxWidth(src.boxWidth());
    tf->setBoxHeight(src.boxHeight());
    tf->setMultiline(src.multiline());
    tf->setWordWrap(src.wordWrap());
    tf->setSelectable(false);
    if (!src.text().empty()) tf->setText(src.text());
    return tf;
}

// Checks a sound definition and fills a description from it; keys that are absent leave the
// description's own defaults. The sound is either a single tone, whose pitch may run from one
// value to another, or a list of notes.
SoundDescription parseSound(const Value& def, const Where& w) {
    if (!def.is_object()) w.fail("a sound must be an object");
    SoundDescription sd;
    sd.wave = textOr(def, "wave", w, "sine");
    // Catalogues are parsed on several threads at once; C++ guarantees that a local static like
    // this is initialised exactly once even then.
    static const std::set<std::string> waves{"sine", "square", "triangle", "saw", "noise"};
    if (!waves.count(sd.wave)) w.fail("unknown wave '" + sd.wave + "'");
    if (def.contains("hz")) {
        if (def["hz"].is_array()) {
            auto hz = numbers(def["hz"], 2, w, "hz", kPitchRange);
            // A pair is the start and end pitch of a glide, while a single number sets both ends
            // and so holds the pitch.
            sd.hzFrom = hz[0];
            sd.hzTo = hz[1];
        } else {
            sd.hzFrom = sd.hzTo = num(def["hz"], w, "hz", kPitchRange);
        }
    }
    // Every length is bounded here: the sound is synthesised into memory at load.
    auto length = [&](const Value& v, const char* what) {
        double ms = num(v, w, what);
        if (ms < 0 || ms > kMaxSoundMs)
            w.fail(std::string("'") + what + "' must be from 0 to " + numberToString(kMaxSoundMs) + " ms");
        return ms;
    };
    if (def.contains("ms")) sd.ms = length(def["ms"], "ms");
    if (def.contains("volume")) sd.volume = num(def["volume"], w, "volume", kVolumeRange);
    if (def.contains("attack")) sd.attackMs = length(def["attack"], "attack");
    if (def.contains("release")) sd.releaseMs = length(def["release"], "release");
    if (def.contains("notes")) {
        const Value& notes = def["notes"];
        if (!notes.is_array()) w.fail("'notes' must be a list of [note, ms]");
        if (notes.size() > kMaxNotes)
            w.fail("a tune may have at most " + std::to_string(kMaxNotes) + " notes, not " +
                   std::to_string(notes.size()));
        // Each note is bounded on its own by length(), but many permitted notes could still add up
        // to a very long tune, so the sum is held to the same limit.
        double total = 0;
        for (auto& n : notes) {
            if (!n.is_array() || n.size() != 2) w.fail("each note must be [note, ms]");
            SoundNote note;
            // A note is given either as a pitch in hertz, held to the pitch range, or as a text
            // that parseNote turns into one. Anything else fails, named by its text or, if it is
            // no text, by its JSON type.
            if (n[0].is_number())
                note.hz = num(n[0], w, "notes", kPitchRange);
            else if (!n[0].is_string() || !parseNote(n[0].get<std::string>(), note.hz))
                w.fail("bad note " + (n[0].is_string() ? n[0].get<std::string>() : std::string(n[0].type_name())));
            note.ms = length(n[1], "notes");
            total += note.ms;
            sd.notes.push_back(note);
        }
        if (total > kMaxSoundMs)
            w.fail("the notes last " + numberToString(total) + " ms, more than " + numberToString(kMaxSoundMs));
    }
    // An empty "notes" list counts as no notes, so such a sound still needs a positive "ms".
    if (sd.ms <= 0 && sd.notes.empty()) w.fail("a sound needs a positive 'ms' or 'notes'");
    return sd;
}

}  // namespace

// Accepts #rgb, #rrggbb and #rrggbbaa. On failure it returns false and leaves rgb unset, though
// alpha has already become 1, so callers must test the result before using rgb.
bool parseColor(const std::string& text, std::uint32_t& rgb, double& alpha) {
    alpha = 1;
    if (text.size() < 2 || text[0] != '#') return false;
    std::string h = text.substr(1);
    // With every character known to be a hex digit and the length limited below, std::stoul has no
    // reason to throw.
    for (char c : h)
        if (!std::isxdigit(static_cast<unsigned char>(c))) return false;
    if (h.size() == 3) {
        // Each digit is doubled: "f80" becomes "ff8800".
        h = std::string{h[0], h[0], h[1], h[1], h[2], h[2]};
    } else if (h.size() == 8) {
        // #rrggbbaa
        alpha = std::stoul(h.substr(6, 2), nullptr, 16) / 255.0;
        h = h.substr(0, 6);
    } else if (h.size() != 6) {
        return false;
    }
    rgb = static_cast<std::uint32_t>(std::stoul(h, nullptr, 16));
    return true;
}

Library& Library::instance() {
    static Library lib;
    return lib;
}

// Drops what catalogues brought and puts the frame rate back to its default. Bindings made with
// bindFactory() are kept, so art can be loaded again without binding the classes anew.
void Library::clear() {
    symbols_.clear();
    sounds_.clear();
    frameRate_ = 30;
}

void Library::loadDirectory(const std::filesystem::path& dir) {
    std::vector<std::filesystem::path> files;
    std::error_code ec;
    for (auto& e : std::filesystem::directory_iterator(dir, ec))
        if (e.path().extension() == ".json") files.push_back(e.path());
    // When the folder cannot be opened the iterator starts at its end, so the loop above ran zero
    // times and the error is reported here. A folder that is readable but has no .json files loads
    // nothing and is no error.
    if (ec) throw ArtError(dir.string() + ": cannot read the art folder: " + ec.message());
    // A directory is listed in no promised order. Sorting makes the merge order the same on every
    // run, and that order decides which file's frame rate and which of two sounds with the same
    // name wins.
    std::sort(files.begin(), files.end());
    // Parsing is most of start-up; the files do not depend on each other until they are merged.
    // The files are read here (reading may log), parsed side by side, and merged in name order,
    // which keeps the faults and their order those of loading them one by one.
    std::vector<std::future<Catalogue>> parts;
    parts.reserve(files.size());
    for (auto& f : files) {
        std::vector<std::uint8_t> bytes;
        std::promise<Catalogue> failed;
        try {
            bytes = readCatalogueBytes(f);
        } catch (const ArtError&) {
            // The fault is stored as a future that is already finished, so it takes the file's
            // turn in the list and is thrown only after the files before it have been merged.
            failed.set_exception(std::current_exception());
            parts.push_back(failed.get_future());
            continue;
        }
        parts.push_back(std::async(std::launch::async, [this, f, b = std::move(bytes)] { return parseCatalogue(b, f); }));
    }
    // The first faulty part throws and ends the loading; parts merged before it stay in the
    // library. The futures left over come from std::async, so destroying them waits for their
    // threads, and none still uses this library after the exception has left.
    for (auto& part : parts) merge(part.get());
}

void Library::loadFile(const std::filesystem::path& file) { merge(parseCatalogue(readCatalogueBytes(file), file)); }

std::vector<std::uint8_t> Library::readCatalogueBytes(const std::filesystem::path& file) {
    // The kind of file first: a folder, FIFO or device named like a catalogue is said to be one.
    std::error_code ec;
    // Uses the form that reports through ec. If the status itself cannot be had, the regular-file
    // check is passed over and the read below tells a missing file from an unreadable one.
    const auto status = std::filesystem::status(file, ec);
    if (std::filesystem::is_directory(status)) throw ArtError(file.string() + ": is a directory, not a catalogue file");
    if (!ec && !std::filesystem::is_regular_file(status))
        throw ArtError(file.string() + ": is not a regular file");
    const storage::ReadResult read = storage::readFile(file, "[Art] ");
    if (read.status == storage::ReadStatus::Missing) throw ArtError(file.string() + ": no such file");
    if (read.status != storage::ReadStatus::Ok) throw ArtError(file.string() + ": cannot be read");
    return read.bytes;
}

// Runs on worker threads when a folder is loaded, so it must not touch the library's maps; it only
// builds and returns a Catalogue.
Library::Catalogue Library::parseCatalogue(const std::vector<std::uint8_t>& bytes, const std::filesystem::path& file) {
    // Measured on the raw bytes, so that a document nested too deeply is turned away before a
    // Value is built from it.
    if (storage::nestsDeeperThan(bytes, kMaxJsonDepth))
        throw ArtError(file.string() + ": nests deeper than " + std::to_string(kMaxJsonDepth) + " levels");
    Value doc;
    try {
        doc = Value::parse(bytes.begin(), bytes.end());
    } catch (const std::exception& e) {
        throw ArtError(file.string() + ": not valid JSON: " + e.what());
    }
    return readCatalogue(doc, file.filename().string());
}

// Takes a document that is already parsed, and so skips the file and nesting checks; its contents
// are checked just as a file's are. The source is the name that error texts will give.
void Library::loadJson(const Value& doc, const std::string& source) { merge(readCatalogue(doc, source)); }

// Turns one document into a Catalogue without changing the library, so a document that fails here
// leaves no trace. Symbols and sounds are both optional.
Library::Catalogue Library::readCatalogue(const Value& doc, const std::string& source) {
    if (!doc.is_object()) throw ArtError(source + ": the catalogue must be a JSON object");
    Catalogue part;
    part.source = source;
    if (doc.contains("frameRate")) {
        const Value& rate = doc["frameRate"];
        // Written as a negated "greater than" so that NaN is refused together with zero and
        // negative rates.
        if (!rate.is_number() || !(rate.get<double>() > 0) || rate.get<double>() > 1000)
            throw ArtError(source + ": 'frameRate' must be a number above 0 and at most 1000");
        part.frameRate = rate.get<double>();
    }
    // Each read is checked where it is made; this only turns a slip there into the same clear error.
    auto guarded = [&](const std::string& name, auto&& parse) {
        try {
            parse();
        } catch (const Value::exception& e) {
            throw ArtError(source + ": '" + name + "': " + e.what());
        }
    };
    if (doc.contains("symbols")) {
        if (!doc["symbols"].is_object()) throw ArtError(source + ": 'symbols' must be an object");
        const Value& symbols = doc["symbols"];
        // Pointers into the document spare copying each definition and give the runs an index to
        // split by. They are valid because doc outlives this call.
        std::vector<std::pair<const std::string*, const Value*>> defs;
        defs.reserve(symbols.size());
        for (auto it = symbols.begin(); it != symbols.end(); ++it) defs.emplace_back(&it.key(), &*it);
        // A large catalogue's symbols are made in a few runs side by side. Each run stops at its
        // first fault; the runs are taken in order, so the fault thrown is the first in the file.
        const std::size_t runs = std::clamp<std::size_t>(defs.size() / kSymbolsPerRun, 1, kMaxRuns);
        auto makeRun = [&](std::size_t first, std::size_t last) {
            std::vector<std::pair<std::string, Symbol>> made;
            made.reserve(last - first);
            for (std::size_t i = first; i < last; ++i) {
                const std::string& name = *defs[i].first;
                guarded(name, [&] { made.emplace_back(name, parseSymbol(name, *defs[i].second, source)); });
            }
            return made;
        };
        // Declared after defs and makeRun so that it is destroyed before them. If the run on this
        // thread throws, the futures here first wait for their threads, which still read defs
        // through the lambda's references.
        std::vector<std::future<std::vector<std::pair<std::string, Symbol>>>> later;
        for (std::size_t r = 1; r < runs; ++r)
            later.push_back(std::async(std::launch::async, makeRun, defs.size() * r / runs, defs.size() * (r + 1) / runs));
        // This thread makes the first run itself while the others are under way.
        part.symbols = makeRun(0, defs.size() / runs);
        for (auto& run : later)
            for (auto& made : run.get()) part.symbols.push_back(std::move(made));
    }
    if (doc.contains("sounds")) {
        if (!doc["sounds"].is_object()) throw ArtError(source + ": 'sounds' must be an object");
        for (auto& [name, def] : doc["sounds"].items())
            guarded(name, [&] { part.sounds.emplace_back(name, parseSound(def, Where{source, name, size_t(-1)})); });
    }
    return part;
}

// Adds a parsed catalogue to the library. A symbol name may be defined once over all catalogues,
// while a later sound replaces an earlier one of the same name, and a frame rate counts only when
// the catalogue states one.
void Library::merge(Catalogue&& part) {
    // All names are tested before anything is added, so a clash leaves the library as it was.
    // Without the test, emplace below would silently keep the older symbol.
    for (const auto& [name, sym] : part.symbols)
        if (auto it = symbols_.find(name); it != symbols_.end())
            throw ArtError(part.source + ": symbol '" + name + "' is already defined in " + it->second.source);
    if (part.frameRate) frameRate_ = *part.frameRate;
    for (auto& [name, sym] : part.symbols) symbols_.emplace(name, std::move(sym));
    for (auto& [name, sound] : part.sounds) sounds_[name] = std::move(sound);
    // Checks the whole library again, not just the new part, because a new symbol can close a loop
    // that runs through symbols of earlier files.
    checkPlacements();
}

// Refuses symbols that place themselves, directly or through others, and chains that are too deep;
// create() would otherwise go on making children without end. Each symbol is finished once, after
// all it places, so shared children are not walked again.
void Library::checkPlacements() const {
    // Depth-first over "places", without recursion: a long chain of symbols must not exhaust the stack.
    enum class Mark { New, Open, Done };
    // New is not yet visited, Open is on the current path and Done has its depth known. The views
    // point at names held in symbols_, which does not change during the check.
    std::map<std::string_view, Mark> marks;
    std::map<std::string_view, std::size_t> depth;  // levels of symbols below and including this one
    struct Step {
        const std::string* name;
        const Symbol* symbol;
        // Index of the next placed symbol to look at, which lets the walk carry on where it left
        // off once a child is finished.
        std::size_t next;
    };
    auto chainOf = [](const std::vector<Step>& path, std::size_t from, const std::string& last) {
        std::string chain;
        for (std::size_t i = from; i < path.size(); ++i) chain += *path[i].name + " -> ";
        return chain + last;
    };
    for (const auto& [rootName, rootSymbol] : symbols_) {
        if (marks[rootName] != Mark::New) continue;
        std::vector<Step> path{{&rootName, &rootSymbol, 0}};
        marks[rootName] = Mark::Open;
        while (!path.empty()) {
            Step& top = path.back();
            // All children are done, so the depth is one more than the deepest of them: if a
            // places b and b places c, then c gets 1, b gets 2 and a gets 3. A child without a
            // symbol reads as depth 0 and adds no level.
            if (top.next == top.symbol->placed.size()) {
                std::size_t d = 1;
                for (const auto& child : top.symbol->placed) d = std::max(d, depth[child] + 1);
                if (d > kMaxPlacementDepth)
                    throw ArtError(top.symbol->source + ": symbol '" + *top.name + "' nests placed symbols more than " +
                                   std::to_string(kMaxPlacementDepth) + " deep");
                depth[*top.name] = d;
                marks[*top.name] = Mark::Done;
                path.pop_back();
                continue;
            }
            // The index moves on before the child is entered, because push_back below may move the
            // steps in memory and leave top dangling. The child reference stays good, since it
            // points into the symbol and not into the path.
            const std::string& child = top.symbol->placed[top.next++];
            auto it = symbols_.find(child);
            if (it == symbols_.end()) continue;  // a bound class or a missing one: nothing placed below it
            Mark& mark = marks[it->first];
            if (mark == Mark::Done) continue;
            if (mark == Mark::Open) {
                // An Open symbol is always on the path, so the search ends. Steps that merely led
                // to the loop are left out: on the path root, a, b, meeting a again reports "a ->
                // b -> a".
                std::size_t from = 0;
                while (*path[from].name != child) ++from;
                throw ArtError(path[from].symbol->source + ": symbol '" + child +
                               "' places itself: " + chainOf(path, from, child));
            }
            mark = Mark::Open;
            path.push_back({&it->first, &it->second, 0});
        }
    }
}

// Collects every missing name before throwing, so one start shows them all, as in "'a', 'b'".
void Library::requireSymbols(const std::vector<std::string>& names) const {
    std::string missing;
    for (const auto& name : names)
        if (!hasSymbol(name)) missing += (missing.empty() ? "'" : ", '") + name + "'";
    if (!missing.empty()) throw ArtError("the art has no symbol " + missing + ", which the game needs to start");
}

// Builds one symbol: its size, labels and flags, and a timeline item for each entry of "items",
// except that neighbouring plain shapes may share one. It may run on a worker thread, so it takes
// this only into closures that run later and looks nothing up in the library.
Library::Symbol Library::parseSymbol(const std::string& name, const Value& def, const std::string& source) {
    Where ws{source, name, size_t(-1)};
    if (!def.is_object()) ws.fail("a symbol must be an object");
    Symbol sym;
    sym.source = source;
    sym.timeline = std::make_shared<Timeline>();
    Timeline& tl = *sym.timeline;
    // Every symbol states its design size and its length; nothing else of it is required.
    if (!def.contains("size")) ws.fail("a symbol needs 'size' [w, h]");
    if (!def.contains("frames")) ws.fail("a symbol needs 'frames'");
    // Read before the labels and items, whose frames are checked against this count.
    tl.totalFrames = whole(def["frames"], ws, "frames", kFrameRange);
    const Value& size = def["size"];
    if (!size.is_array() || size.size() != 2) ws.fail("'size' must be a list of 2 numbers");
    sym.width = whole(size[0], ws, "size", kExtentRange);
    sym.height = whole(size[1], ws, "size", kExtentRange);
    if (def.contains("labels")) {
        if (!def["labels"].is_object()) ws.fail("'labels' must be an object of label: frame");
        for (auto& [label, frame] : def["labels"].items()) {
            double f = num(frame, ws, "labels");
            if (f < 1 || f > tl.totalFrames || f != std::floor(f))
                ws.fail("label '" + label + "' is outside the frames");
            tl.labels.emplace_back(label, int(f));
        }
        // Put in frame order, whatever order the document gave. Two labels on the same frame may
        // come out either way round.
        std::sort(tl.labels.begin(), tl.labels.end(), [](auto& a, auto& b) { return a.second < b.second; });
    }
    sym.buttonMode = flagOr(def, "button", ws, false);
    sym.mouseChildren = flagOr(def, "mouseChildren", ws, true);
    if (def.contains("items")) {
        if (!def["items"].is_array()) ws.fail("'items' must be a list");
        const auto& items = def["items"];
        // Unnamed static shapes next to each other on the same span are drawn as one shape.
        std::shared_ptr<Shape> group;
        int groupFirst = 0, groupLast = 0;
        for (size_t i = 0; i < items.size(); ++i) {
            const Value& item = items[i];
            Where w{source, name, i};
            if (!item.is_object()) w.fail("an item must be an object");
            TimelineItem ti;
            if (item.contains("frames")) {
                const Value& span = item["frames"];
                if (!span.is_array() || span.size() != 2) w.fail("'frames' must be a list of 2 numbers");
                const double from = num(span[0], w, "frames"), to = num(span[1], w, "frames");
                // Frames count from 1 and both ends belong to the span: [3, 3] is a single frame.
                // The test is made on doubles so that the conversion to int below cannot overflow.
                if (from < 1 || to < from || to > tl.totalFrames || from != std::floor(from) || to != std::floor(to))
                    w.fail("'frames' span [" + numberToString(from) + ", " + numberToString(to) + "] is outside 1.." +
                           std::to_string(tl.totalFrames));
                ti.first = int(from);
                ti.last = int(to);
            } else {
                ti.first = 1;
                ti.last = tl.totalFrames;
            }
            if (item.contains("name")) {
                ti.name = text(item["name"], w, "name");
                sym.instanceNames.push_back(ti.name);
            }
            ti.keep = flagOr(item, "keep", w, false);
            applyPlacement(ti.place, item, w);
            if (item.contains("tween")) {
                const Value& tw = item["tween"];
                if (!tw.is_object()) w.fail("'tween' must be an object with 'from' and/or 'to'");
                if (tw.contains("from")) applyPlacement(ti.place, tw["from"], w);
                // The end starts as a copy of the beginning, so whatever "to" does not mention
                // stands still. An item at [10, 20] with "from" alpha 0 and "to" alpha 1 fades in
                // without moving.
                TimelinePlacement to = ti.place;
                if (tw.contains("to")) applyPlacement(to, tw["to"], w);
                ti.tweenTo = to;
            }
            bool isShape = item.contains("shape"), isText = item.contains("text"), isSymbol = item.contains("symbol");
            if (int(isShape) + int(isText) + int(isSymbol) != 1)
                w.fail("an item must have exactly one of 'shape', 'text' or 'symbol'");
            if (isShape) {
                if (!item["shape"].is_string()) w.fail("'shape' must be a text");
                bool plain = ti.name.empty() && !ti.tweenTo && !item.contains("at") && !item.contains("scale") &&
                             !item.contains("rotation") && !item.contains("alpha") && !item.contains("visible") &&
                             !ti.keep;
                // The shape joins the previous drawing and adds no timeline item of its own. Only
                // a direct neighbour qualifies, since joining across another item would change
                // which one lies on top.
                if (plain && group && groupFirst == ti.first && groupLast == ti.last) {
                    drawShape(group->graphics(), item, w);
                    continue;
                }
                auto shape = std::make_shared<Shape>();
                drawShape(shape->graphics(), item, w);
                // Anything but a plain shape ends the group, so a later plain shape starts a new
                // one above it.
                group = plain ? shape : nullptr;
                groupFirst = ti.first;
                groupLast = ti.last;
                std::shared_ptr<Shape> tpl = shape;
                ti.shapeArt = tpl;
                // Reads the template when called, not when parsed: shapes that join the group
                // after this point are drawn into the same template and must show as well.
                ti.create = [tpl] {
                    return std::static_pointer_cast<DisplayObject>(std::make_shared<Shape>(tpl->graphics()));
                };
            } else if (isText) {
                // Code finds a text field by its name to write into it; without one it could never be.
                if (ti.name.empty()) w.fail("a text item needs a 'name'");
                group = nullptr;
                auto tpl = makeTextTemplate(item["text"], w);
                // The text box places the field; "at" moves it further.
                ti.place.x += tpl->x();
                ti.place.y += tpl->y();
                // The end was copied from the placement before the box was added, so it needs the
                // same shift; otherwise the field would drift by the box's corner during the
                // tween.
                if (ti.tweenTo) {
                    ti.tweenTo->x += tpl->x();
                    ti.tweenTo->y += tpl->y();
                }
                if (item["text"].contains("selectable")) (void)0;
                ti.create = [tpl] { return std::static_pointer_cast<DisplayObject>(copyText(*tpl)); };
            } else {
                group = nullptr;
                std::string child = text(item["symbol"], w, "symbol");
                sym.placed.push_back(child);
                // The child is kept by name and resolved when it is made, so it may come from a
                // catalogue merged later or be bound to a class after loading.
                ti.create = [this, child] { return create(child); };
                ti.artTimeline = [this, child] { return artTimelineOf(child); };
            }
            tl.items.push_back(std::move(ti));
        }
    }
    return sym;
}

// Ties a name to code that makes its object. Binding the same name again replaces the earlier
// factory, and create() prefers a factory to the plain clip while still handing over the symbol's
// timeline if there is one.
void Library::bindFactory(const std::string& name, std::function<DisplayObjectPtr()> factory) {
    factories_[name] = std::move(factory);
}

std::shared_ptr<const Timeline> Library::artTimelineOf(const std::string& name) const {
    if (factories_.count(name)) return nullptr;  // code runs when it is made
    auto it = symbols_.find(name);
    return it == symbols_.end() ? nullptr : it->second.timeline;
}

// Also true for a name that is only a sound, for which create() still returns null.
bool Library::hasDefinition(const std::string& name) const {
    return symbols_.count(name) || factories_.count(name) || sounds_.count(name);
}

// Makes a new object for a name, through its bound factory or else as a plain MovieClip, and
// returns null with a log line when the name is unknown. A factory may also return null, and that
// is passed on.
DisplayObjectPtr Library::create(const std::string& name) {
    auto sit = symbols_.find(name);
    auto fit = factories_.find(name);
    if (sit == symbols_.end() && fit == factories_.end()) {
        log("[Art] ", "no class named '" + name + "'; skipped");
        return nullptr;
    }
    std::shared_ptr<const Timeline> tl = sit != symbols_.end() ? sit->second.timeline : nullptr;
    // Neither the factory nor the MovieClip constructor is given an argument here, so the timeline
    // and name are left in a pending entry. A name with a factory but no symbol gets an empty
    // timeline.
    MovieClip::pushPending({tl ? tl : std::make_shared<const Timeline>(), name});
    DisplayObjectPtr obj;
    try {
        obj = fit != factories_.end() ? fit->second() : std::make_shared<MovieClip>();
    } catch (...) {
        // The entry must be taken off on failure too, or it would be left pending when the next
        // object is made.
        MovieClip::popPending();
        throw;
    }
    MovieClip::popPending();
    if (!obj) return nullptr;
    // A class name that the object already has is kept.
    if (obj->className().empty()) obj->setClassName(name);
    if (sit != symbols_.end()) {
        if (auto* sp = dynamic_cast<Sprite*>(obj.get())) {
            // Only the settings "on" for buttonMode and "off" for mouseChildren are applied, so a
            // symbol that says nothing about them does not undo what a bound class chose while it
            // was made.
            if (sit->second.buttonMode) sp->setButtonMode(true);
            if (!sit->second.mouseChildren) sp->setMouseChildren(false);
        }
    }
    return obj;
}

// Null for an unknown name. The pointer leads into the library's own map, so it must not be used
// after clear().
const SoundDescription* Library::sound(const std::string& name) const {
    auto it = sounds_.find(name);
    return it == sounds_.end() ? nullptr : &it->second;
}

// The design size stated in the catalogue, not the measured size of a clip. An unknown name gives
// {0, 0}, and so does a class that is bound but has no symbol.
std::pair<int, int> Library::symbolSize(const std::string& name) const {
    auto it = symbols_.find(name);
    if (it == symbols_.end()) return {0, 0};
    return {it->second.width, it->second.height};
}

std::vector<std::string> Library::symbolNames() const {
    std::vector<std::string> out;
    for (auto& [n, s] : symbols_) out.push_back(n);
    return out;
}

std::vector<std::string> Library::soundNames() const {
    std::vector<std::string> out;
    for (auto& [n, s] : sounds_) out.push_back(n);
    return out;
}

// Names given to the symbol's own items, in item order and with repeats kept; names inside the
// symbols it places are not included.
std::vector<std::string> Library::instanceNames(const std::string& symbol) const {
    auto it = symbols_.find(symbol);
    return it == symbols_.end() ? std::vector<std::string>{} : it->second.instanceNames;
}

// One entry for each placing, so a symbol placed twice is listed twice.
std::vector<std::string> Library::placedSymbols(const std::string& symbol) const {
    auto it = symbols_.find(symbol);
    return it == symbols_.end() ? std::vector<std::string>{} : it->second.placed;
}

// Gives the catalogue's timeline even when a factory is bound to the name, unlike artTimelineOf(),
// which answers null then.
std::shared_ptr<const Timeline> Library::timeline(const std::string& symbol) const {
    auto it = symbols_.find(symbol);
    return it == symbols_.end() ? nullptr : it->second.timeline;
}

}  // namespace rt::art
