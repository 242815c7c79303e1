/*
 * Records drawing calls as a list of elements, each with its own copy of the fill and line in
 * force plus a path, and answers bounds and hit queries from that list. The shape helpers come
 * down to moveTo, lineTo, cubicCurveTo and closePath, which append through add() to the open
 * element; current() opens one if none is. An append takes a new content id and drops the cached
 * bounds. bounds() and hitTest() work on the polygons of flattenPath, so curves are judged by
 * their chords.
 */
#include "runtime/display/Graphics.h"

#include "runtime/display/DisplayRevision.h"

#include <algorithm>
#include <atomic>
#include <cmath>

namespace rt {
namespace {
// Shapes are also drawn off the main thread while the art catalogues load.
std::uint64_t nextContentId() {
    static std::atomic<std::uint64_t> id{1};
    noteDisplayChange();
    noteGraphicsChange();
    // fetch_add returns the old value, so the first id handed out is 2. Id 1 stays with Graphics
    // objects that were never drawn into, and 0 marks a RenderSummary not worked out. Relaxed
    // order is enough because only uniqueness matters.
    return id.fetch_add(1, std::memory_order_relaxed) + 1;
}
constexpr double kKappa = 0.5522847498307936;  // cubic approximation of a quarter circle
}

Matrix GradientSpec::createBox(double w, double h, double radians, double x, double y) {
    Matrix m;
    double cs = std::cos(radians), sn = std::sin(radians);
    // 1638.4 is the full width of the gradient box. Unrotated with w = 200 and x = 0, the box edge
    // 819.2 maps to 819.2 * 200 / 1638.4 + 100 = 200, the right side of the target.
    m.a = cs * w / 1638.4;
    m.b = sn * w / 1638.4;
    m.c = -sn * h / 1638.4;
    m.d = cs * h / 1638.4;
    m.tx = x + w / 2;
    m.ty = y + h / 2;
    return m;
}

Graphics& Graphics::operator=(const Graphics& o) {
    if (this == &o) return *this;
    elements_ = o.elements_;
    fill_ = o.fill_;
    line_ = o.line_;
    pen_ = o.pen_;
    subpathStart_ = o.subpathStart_;
    open_ = o.open_;
    version_ = o.version_;  // the same content: the same rasters
    boundsValid_ = o.boundsValid_;
    bounds_ = o.bounds_;
    summary_ = o.summary_;
    noteDisplayChange();
    noteGraphicsChange();
    return *this;
}

void Graphics::clear() {
    elements_.clear();
    fill_ = FillStyle{};
    line_ = LineStyle{};
    open_ = false;
    pen_ = subpathStart_ = {};
    version_ = nextContentId();
    boundsValid_ = false;
}

// Copies the current styles into the element, so later style changes leave earlier elements as
// they are. An element may stay without a path; bounds() and hitTest() skip such ones.
void Graphics::startElement() {
    GraphicsElement e;
    e.fill = fill_;
    e.line = line_;
    elements_.push_back(std::move(e));
    open_ = true;
    version_ = nextContentId();
    boundsValid_ = false;
}

GraphicsElement& Graphics::current() {
    if (!open_) startElement();
    return elements_.back();
}

void Graphics::add(PathCommand cmd) {
    current().path.push_back(cmd);
    version_ = nextContentId();
    boundsValid_ = false;
}

void Graphics::beginFill(std::uint32_t color, double alpha) {
    fill_ = FillStyle{};
    fill_.kind = FillStyle::Kind::Solid;
    fill_.color = color & 0xFFFFFF;
    // A NaN or infinite alpha counts as opaque; clamp would let NaN through.
    fill_.alpha = std::isfinite(alpha) ? std::clamp(alpha, 0.0, 1.0) : 1.0;
    startElement();
}

void Graphics::beginGradientFill(const GradientSpec& g) {
    fill_ = FillStyle{};
    fill_.kind = FillStyle::Kind::Gradient;
    fill_.gradient = g;
    startElement();
}

void Graphics::beginBitmapFill(std::shared_ptr<BitmapData> bmp, const Matrix& m, bool repeat, bool smooth) {
    fill_ = FillStyle{};
    // The kind must be chosen before bmp is moved from, since the move leaves it null. A null
    // bitmap gives an element without a fill.
    fill_.kind = bmp ? FillStyle::Kind::Bitmap : FillStyle::Kind::None;
    fill_.bitmap = std::move(bmp);
    fill_.bitmapMatrix = m;
    fill_.repeat = repeat;
    fill_.smooth = smooth;
    startElement();
}

// Adds no element and keeps the line style and pen. The next drawing call opens an unfilled
// element through current().
void Graphics::endFill() {
    fill_ = FillStyle{};
    open_ = false;
}

void Graphics::lineStyle(double thickness, std::uint32_t color, double alpha) {
    line_ = LineStyle{};
    if (std::isfinite(thickness) && thickness >= 0) {
        line_.thickness = thickness;
        line_.color = color & 0xFFFFFF;
        line_.alpha = std::isfinite(alpha) ? std::clamp(alpha, 0.0, 1.0) : 1.0;
    }
    // A new line style applies to what is drawn next: continue from the pen in a new element.
    Point pen = pen_;
    // Has to be read before startElement(), which makes the new, empty element the last one.
    bool hadPath = open_ && !elements_.empty() && !elements_.back().path.empty();
    startElement();
    if (hadPath) elements_.back().path.push_back({PathCommand::Op::Move, {}, {}, pen});
}

void Graphics::moveTo(double x, double y) {
    pen_ = subpathStart_ = {x, y};
    add({PathCommand::Op::Move, {}, {}, pen_});
}

void Graphics::lineTo(double x, double y) {
    // After beginFill or endFill the element has no path yet, so the sub-path is opened at the
    // pen, where the last drawing call left it.
    if (current().path.empty()) add({PathCommand::Op::Move, {}, {}, pen_});
    pen_ = {x, y};
    add({PathCommand::Op::Line, {}, {}, pen_});
}

void Graphics::curveTo(double cx, double cy, double ax, double ay) {
    if (current().path.empty()) add({PathCommand::Op::Move, {}, {}, pen_});
    Point p0 = pen_;
    // Raises the quadratic to an equal cubic: each control point lies two thirds of the way from
    // an end point to the quadratic's control. From (0, 0) through (3, 3) to (6, 0) they are (2,
    // 2) and (4, 2).
    Point c1{p0.x + 2.0 / 3.0 * (cx - p0.x), p0.y + 2.0 / 3.0 * (cy - p0.y)};
    Point c2{ax + 2.0 / 3.0 * (cx - ax), ay + 2.0 / 3.0 * (cy - ay)};
    pen_ = {ax, ay};
    add({PathCommand::Op::Cubic, c1, c2, pen_});
}

void Graphics::cubicCurveTo(double c1x, double c1y, double c2x, double c2y, double ax, double ay) {
    if (current().path.empty()) add({PathCommand::Op::Move, {}, {}, pen_});
    pen_ = {ax, ay};
    add({PathCommand::Op::Cubic, {c1x, c1y}, {c2x, c2y}, pen_});
}

void Graphics::closePath() {
    // Close carries the start point so that flattenPath can put its pen back there without
    // tracking sub-paths.
    add({PathCommand::Op::Close, {}, {}, subpathStart_});
    pen_ = subpathStart_;
}

void Graphics::drawRect(double x, double y, double w, double h) {
    moveTo(x, y);
    lineTo(x + w, y);
    lineTo(x + w, y + h);
    lineTo(x, y + h);
    closePath();
}

void Graphics::drawRoundRect(double x, double y, double w, double h, double ew, double eh) {
    if (eh < 0 || !std::isfinite(eh)) eh = ew;
    // Radii are capped at half the side so that opposite corners meet at most in the middle. With
    // w = 100, h = 20, ew = 40 and eh left at -1, rx is 20 and ry is 10.
    double rx = std::min(std::fabs(ew) / 2, std::fabs(w) / 2), ry = std::min(std::fabs(eh) / 2, std::fabs(h) / 2);
    if (rx <= 0 || ry <= 0) {
        drawRect(x, y, w, h);
        return;
    }
    double kx = rx * kKappa, ky = ry * kKappa;
    moveTo(x + rx, y);
    lineTo(x + w - rx, y);
    cubicCurveTo(x + w - rx + kx, y, x + w, y + ry - ky, x + w, y + ry);
    lineTo(x + w, y + h - ry);
    cubicCurveTo(x + w, y + h - ry + ky, x + w - rx + kx, y + h, x + w - rx, y + h);
    lineTo(x + rx, y + h);
    cubicCurveTo(x + rx - kx, y + h, x, y + h - ry + ky, x, y + h - ry);
    lineTo(x, y + ry);
    cubicCurveTo(x, y + ry - ky, x + rx - kx, y, x + rx, y);
    closePath();
}

void Graphics::drawEllipse(double x, double y, double w, double h) {
    double rx = w / 2, ry = h / 2, cx = x + rx, cy = y + ry;
    double kx = rx * kKappa, ky = ry * kKappa;
    moveTo(cx + rx, cy);
    cubicCurveTo(cx + rx, cy + ky, cx + kx, cy + ry, cx, cy + ry);
    cubicCurveTo(cx - kx, cy + ry, cx - rx, cy + ky, cx - rx, cy);
    cubicCurveTo(cx - rx, cy - ky, cx - kx, cy - ry, cx, cy - ry);
    cubicCurveTo(cx + kx, cy - ry, cx + rx, cy - ky, cx + rx, cy);
    closePath();
}

void Graphics::drawCircle(double x, double y, double r) { drawEllipse(x - r, y - r, 2 * r, 2 * r); }

void Graphics::drawPolygon(const std::vector<Point>& pts) {
    if (pts.empty()) return;
    moveTo(pts[0].x, pts[0].y);
    for (size_t i = 1; i < pts.size(); ++i) lineTo(pts[i].x, pts[i].y);
    closePath();
}

std::vector<std::vector<Point>> flattenPath(const std::vector<PathCommand>& path, int segs) {
    std::vector<std::vector<Point>> out;
    Point pen;
    for (const auto& c : path) {
        switch (c.op) {
            case PathCommand::Op::Move:
                out.push_back({c.to});
                pen = c.to;
                break;
            case PathCommand::Op::Line:
                if (out.empty()) out.push_back({pen});
                out.back().push_back(c.to);
                pen = c.to;
                break;
            case PathCommand::Op::Cubic:
                if (out.empty()) out.push_back({pen});
                // Starts at 1 because the curve's start is already in the polygon. At i = segs, u
                // is 0 and the point is exactly c.to. pen must keep the start until the loop is
                // done.
                for (int i = 1; i <= segs; ++i) {
                    double t = double(i) / segs, u = 1 - t;
                    double b0 = u * u * u, b1 = 3 * u * u * t, b2 = 3 * u * t * t, b3 = t * t * t;
                    out.back().push_back({b0 * pen.x + b1 * c.c1.x + b2 * c.c2.x + b3 * c.to.x,
                                          b0 * pen.y + b1 * c.c1.y + b2 * c.c2.y + b3 * c.to.y});
                }
                pen = c.to;
                break;
            case PathCommand::Op::Close:
                if (!out.empty() && !out.back().empty()) out.back().push_back(out.back().front());
                pen = c.to;
                break;
        }
    }
    return out;
}

// Computed on first use after a change, then cached. Without any path the result is a default
// Rect.
Rect Graphics::bounds() const {
    if (boundsValid_) return bounds_;
    Rect r;
    bool any = false;
    for (const auto& e : elements_) {
        if (e.path.empty()) continue;
        // Lines thinner than 1, including thickness 0, count as 1 wide; hitTest() uses the same
        // rule.
        double half = e.line.active() ? std::max(e.line.thickness, 1.0) / 2 : 0;
        for (const auto& poly : flattenPath(e.path, 8)) {
            for (const auto& p : poly) {
                Rect pr{p.x - half, p.y - half, 2 * half, 2 * half};
                if (!any) {
                    r = pr;
                    any = true;
                } else {
                    double l = std::min(r.x, pr.x), t = std::min(r.y, pr.y);
                    double rr = std::max(r.right(), pr.right()), bb = std::max(r.bottom(), pr.bottom());
                    r = {l, t, rr - l, bb - t};
                }
            }
        }
    }
    bounds_ = r;
    boundsValid_ = true;
    return r;
}

// Casts a ray towards larger x and flips at each edge crossed, over all polygons together, so a
// sub-path within another cuts a hole. For squares 0..10 and 2..8, the point (5, 5) crosses x = 8
// and x = 10 and ends up outside.
static bool insideEvenOdd(const std::vector<std::vector<Point>>& polys, Point p) {
    bool in = false;
    for (const auto& poly : polys) {
        size_t n = poly.size();
        if (n < 3) continue;
        for (size_t i = 0, j = n - 1; i < n; j = i++) {
            const Point& a = poly[i];
            const Point& b = poly[j];
            // Counts a vertex level with p on one side only, so it isn't crossed twice, and skips
            // horizontal edges, which keeps the division below from having a zero divisor.
            if ((a.y > p.y) != (b.y > p.y)) {
                double xc = (b.x - a.x) * (p.y - a.y) / (b.y - a.y) + a.x;
                if (p.x < xc) in = !in;
            }
        }
        // Implicitly closed: the edge back to the start is covered by j = n - 1 above.
    }
    return in;
}

static double segDist2(Point p, Point a, Point b) {
    double dx = b.x - a.x, dy = b.y - a.y;
    double len2 = dx * dx + dy * dy;
    // Clamping keeps the nearest point on the segment: for p (5, 3) and the segment (0, 0) to (4,
    // 0), t is 1.25, becomes 1, and the result is 10. A zero-length segment measures from a.
    double t = len2 > 0 ? std::clamp(((p.x - a.x) * dx + (p.y - a.y) * dy) / len2, 0.0, 1.0) : 0.0;
    double qx = a.x + t * dx - p.x, qy = a.y + t * dy - p.y;
    return qx * qx + qy * qy;
}

bool Graphics::hitTest(Point p) const {
    // The second test also lets in points exactly on the right and bottom edges.
    if (!bounds().contains(p.x, p.y) && !(bounds().x <= p.x && p.x <= bounds().right() && bounds().y <= p.y &&
                                          p.y <= bounds().bottom()))
        return false;
    for (const auto& e : elements_) {
        if (e.path.empty()) continue;
        auto polys = flattenPath(e.path);
        // Only geometry decides: a fill with alpha 0 or a transparent bitmap is still hit. Parity
        // is taken per element, so overlapping elements don't cut holes in each other.
        if (e.fill.kind != FillStyle::Kind::None && insideEvenOdd(polys, p)) return true;
        if (e.line.active()) {
            double half = std::max(e.line.thickness, 1.0) / 2;
            for (const auto& poly : polys)
                for (size_t i = 1; i < poly.size(); ++i)
                    if (segDist2(p, poly[i - 1], poly[i]) <= half * half) return true;
        }
    }
    return false;
}

}  // namespace rt
