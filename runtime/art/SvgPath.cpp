/*
 * Turns SVG path text into drawing calls on a Graphics. appendSvgPath loops over the text, takes a
 * command letter or repeats the last one, and pulls its numbers through a Reader that moves along
 * the string. The pen, the start of the subpath, the last control point and the previous command
 * carry over from one command to the next, since relative and smooth commands depend on them. Arcs
 * go through arcTo, which draws them as cubic curves. A command's numbers and end point are
 * checked before it draws, so a fault stops the path there, but segments already added stay in the
 * Graphics.
 */
#include "runtime/art/SvgPath.h"

#include <cctype>
#include <cmath>
#include <cstdlib>

#include "runtime/art/Limits.h"

namespace rt::art {
namespace {

// A cursor over the path text. It holds a reference, so the string must outlive it.
struct Reader {
    const std::string& s;
    size_t i = 0;
    // Commas count as blanks, so "10,20", "10 20" and "10,,20" read alike.
    void skip() {
        while (i < s.size() && (std::isspace(static_cast<unsigned char>(s[i])) || s[i] == ',')) ++i;
    }
    // Moves past separators but not into the number. Testing the first character keeps out the
    // words "inf" and "nan", which strtod would accept.
    bool atNumber() {
        skip();
        if (i >= s.size()) return false;
        char c = s[i];
        return std::isdigit(static_cast<unsigned char>(c)) || c == '-' || c == '+' || c == '.';
    }
    // strtod stops at the first character that cannot continue the number, so packed text splits
    // by itself: "10-5" gives 10, then -5, and ".5.5" gives .5 twice. A signed infinity or an
    // overflow such as 1e999 is refused as not finite, and the cursor then stays before the
    // number.
    bool number(double& out) {
        if (!atNumber()) return false;
        const char* start = s.c_str() + i;
        char* end = nullptr;
        out = std::strtod(start, &end);
        if (end == start || !std::isfinite(out)) return false;
        i += static_cast<size_t>(end - start);
        return true;
    }
    // Takes exactly one character, because arc flags may be written without separators: in "0110"
    // the flags are 0 and 1 and the next number is 10. Reading them with number() would swallow
    // all four digits.
    bool flag(bool& out) {
        skip();
        if (i < s.size() && (s[i] == '0' || s[i] == '1')) {
            out = s[i] == '1';
            ++i;
            return true;
        }
        return false;
    }
};

constexpr double kPi = 3.14159265358979323846;

// Every point a path reaches (its pen and its control points) lies in the catalogue's coordinate
// range, however many relative steps lead there.
bool inRange(Point p) { return std::fabs(p.x) <= kMaxCoordinate && std::fabs(p.y) <= kMaxCoordinate; }
bool inRange(Point a, Point b) { return inRange(a) && inRange(b); }

// Elliptic arc as cubic curves (endpoint parameterisation).
void arcTo(Graphics& g, Point p0, double rx, double ry, double phiDeg, bool large, bool sweep, Point p1) {
    // A flat ellipse has no arc, and the divisions by the radii below need both to be non-zero.
    if (rx == 0 || ry == 0) {
        g.lineTo(p1.x, p1.y);
        return;
    }
    rx = std::fabs(rx);
    ry = std::fabs(ry);
    double phi = phiDeg * kPi / 180, cs = std::cos(phi), sn = std::sin(phi);
    double dx = (p0.x - p1.x) / 2, dy = (p0.y - p1.y) / 2;
    double x1 = cs * dx + sn * dy, y1 = -sn * dx + cs * dy;
    // Above 1, the radii are too small to span the end points, so both grow by the same factor
    // until they just do. From (0,0) to (10,0) with radii 3, lambda is 25/9 and the radii become
    // 5.
    double lambda = x1 * x1 / (rx * rx) + y1 * y1 / (ry * ry);
    if (lambda > 1) {
        rx *= std::sqrt(lambda);
        ry *= std::sqrt(lambda);
    }
    // Two ellipses of this size pass through both end points, and the sign of coef picks one. With
    // radii 10 and end points 12 apart, coef is 4/3 and the centre lies 8 to one side of the chord
    // or the other. Rounding can leave num just below zero after the radii have grown, hence the
    // max before the root.
    double num = rx * rx * ry * ry - rx * rx * y1 * y1 - ry * ry * x1 * x1;
    double den = rx * rx * y1 * y1 + ry * ry * x1 * x1;
    double coef = den > 0 ? std::sqrt(std::max(0.0, num / den)) : 0;
    if (large == sweep) coef = -coef;
    double cxp = coef * rx * y1 / ry, cyp = -coef * ry * x1 / rx;
    double cx = cs * cxp - sn * cyp + (p0.x + p1.x) / 2, cy = sn * cxp + cs * cyp + (p0.y + p1.y) / 2;
    auto angle = [](double ux, double uy, double vx, double vy) {
        return std::atan2(ux * vy - uy * vx, ux * vx + uy * vy);
    };
    double t1 = angle(1, 0, (x1 - cxp) / rx, (y1 - cyp) / ry);
    double dt = angle((x1 - cxp) / rx, (y1 - cyp) / ry, (-x1 - cxp) / rx, (-y1 - cyp) / ry);
    // atan2 gives the shorter turn, so a turn against the sweep flag is replaced by the one going
    // the other way round: -160 degrees with sweep set becomes 200.
    if (!sweep && dt > 0) dt -= 2 * kPi;
    if (sweep && dt < 0) dt += 2 * kPi;
    // One cubic follows at most a quarter turn closely, so 200 degrees takes three pieces. k is
    // the control handle length on a unit circle, about 0.552 for a quarter, and has the sign of
    // step, so backward arcs need no special case.
    int segs = std::max(1, int(std::ceil(std::fabs(dt) / (kPi / 2))));
    double step = dt / segs, k = 4.0 / 3.0 * std::tan(step / 4);
    double t = t1;
    for (int n = 0; n < segs; ++n) {
        double ca = std::cos(t), sa = std::sin(t), cb = std::cos(t + step), sb = std::sin(t + step);
        // Takes a unit circle point to the real ellipse: scale by the radii, rotate by phi, move
        // to the centre.
        auto map = [&](double ex, double ey) {
            return Point{cx + rx * ex * cs - ry * ey * sn, cy + rx * ex * sn + ry * ey * cs};
        };
        Point c1 = map(ca - k * sa, sa + k * ca), c2 = map(cb + k * sb, sb - k * cb), e = map(cb, sb);
        g.cubicCurveTo(c1.x, c1.y, c2.x, c2.y, e.x, e.y);
        t += step;
    }
}

}  // namespace

// Returns true for empty text and adds nothing. On false, error holds the reason.
bool appendSvgPath(Graphics& g, const std::string& d, std::string& error) {
    Reader r{d};
    Point pen, start, lastCtrl;
    char prev = 0;
    char cmd = 0;
    while (true) {
        r.skip();
        if (r.i >= d.size()) break;
        char c = d[r.i];
        if (std::isalpha(static_cast<unsigned char>(c))) {
            cmd = c;
            // Without a letter here the previous command runs again on the next numbers, so "M 10
            // 10 20 10" moves to (10,10) and draws a line to (20,10).
            ++r.i;
        } else if (!cmd) {
            error = "path data must start with a command";
            return false;
        } else if (cmd == 'M') {
            cmd = 'L';  // further pairs after a move are lines
        } else if (cmd == 'm') {
            cmd = 'l';
        }
        bool rel = std::islower(static_cast<unsigned char>(cmd));
        char up = static_cast<char>(std::toupper(static_cast<unsigned char>(cmd)));
        double a, b, c1, c2, c3, c4;
        // Both helpers return false so that a case can set the error and leave in one statement.
        auto bad = [&](const char* what) {
            error = std::string("malformed '") + cmd + "' command: " + what;
            return false;
        };
        auto outside = [&] {
            error = std::string("'") + cmd + "' command reaches a point outside -" + std::to_string(int(kMaxCoordinate)) +
                    ".." + std::to_string(int(kMaxCoordinate));
            return false;
        };
        switch (up) {
            case 'M':
                if (!r.number(a) || !r.number(b)) return bad("needs x y");
                pen = rel ? Point{pen.x + a, pen.y + b} : Point{a, b};
                if (!inRange(pen)) return outside();
                start = pen;
                g.moveTo(pen.x, pen.y);
                break;
            case 'L':
                if (!r.number(a) || !r.number(b)) return bad("needs x y");
                pen = rel ? Point{pen.x + a, pen.y + b} : Point{a, b};
                if (!inRange(pen)) return outside();
                g.lineTo(pen.x, pen.y);
                break;
            case 'H':
                if (!r.number(a)) return bad("needs x");
                pen.x = rel ? pen.x + a : a;
                if (!inRange(pen)) return outside();
                g.lineTo(pen.x, pen.y);
                break;
            case 'V':
                if (!r.number(a)) return bad("needs y");
                pen.y = rel ? pen.y + a : a;
                if (!inRange(pen)) return outside();
                g.lineTo(pen.x, pen.y);
                break;
            case 'C': {
                if (!r.number(a) || !r.number(b) || !r.number(c1) || !r.number(c2) || !r.number(c3) || !r.number(c4))
                    return bad("needs six numbers");
                Point o = rel ? pen : Point{0, 0};
                Point p1{o.x + a, o.y + b}, p2{o.x + c1, o.y + c2}, e{o.x + c3, o.y + c4};
                if (!inRange(p1) || !inRange(p2, e)) return outside();
                g.cubicCurveTo(p1.x, p1.y, p2.x, p2.y, e.x, e.y);
                lastCtrl = p2;
                pen = e;
                break;
            }
            case 'S': {
                if (!r.number(a) || !r.number(b) || !r.number(c1) || !r.number(c2)) return bad("needs four numbers");
                Point o = rel ? pen : Point{0, 0};
                char pu = static_cast<char>(std::toupper(static_cast<unsigned char>(prev)));
                // The first control point mirrors the last one about the pen: pen (10,0) and
                // control (8,3) give (12,-3). After any command but C or S, lastCtrl is stale, so
                // the pen itself serves. The mirrored point can leave the range although the
                // text's own numbers do not, so it is checked too.
                Point p1 = (pu == 'C' || pu == 'S') ? Point{2 * pen.x - lastCtrl.x, 2 * pen.y - lastCtrl.y} : pen;
                Point p2{o.x + a, o.y + b}, e{o.x + c1, o.y + c2};
                if (!inRange(p1) || !inRange(p2, e)) return outside();
                g.cubicCurveTo(p1.x, p1.y, p2.x, p2.y, e.x, e.y);
                lastCtrl = p2;
                pen = e;
                break;
            }
            case 'Q': {
                if (!r.number(a) || !r.number(b) || !r.number(c1) || !r.number(c2)) return bad("needs four numbers");
                Point o = rel ? pen : Point{0, 0};
                Point q{o.x + a, o.y + b}, e{o.x + c1, o.y + c2};
                if (!inRange(q, e)) return outside();
                g.curveTo(q.x, q.y, e.x, e.y);
                lastCtrl = q;
                pen = e;
                break;
            }
            case 'T': {
                if (!r.number(a) || !r.number(b)) return bad("needs x y");
                Point o = rel ? pen : Point{0, 0};
                char pu = static_cast<char>(std::toupper(static_cast<unsigned char>(prev)));
                Point q = (pu == 'Q' || pu == 'T') ? Point{2 * pen.x - lastCtrl.x, 2 * pen.y - lastCtrl.y} : pen;
                Point e{o.x + a, o.y + b};
                if (!inRange(q, e)) return outside();
                g.curveTo(q.x, q.y, e.x, e.y);
                // Keeps the mirrored point, so a run of T commands goes on reflecting from one to
                // the next.
                lastCtrl = q;
                pen = e;
                break;
            }
            case 'A': {
                double rx, ry, rot, x, y;
                bool large, sweep;
                if (!r.number(rx) || !r.number(ry) || !r.number(rot) || !r.flag(large) || !r.flag(sweep) ||
                    !r.number(x) || !r.number(y))
                    return bad("needs rx ry rotation large-arc sweep x y");
                Point e = rel ? Point{pen.x + x, pen.y + y} : Point{x, y};
                // Radii in the range keep the whole arc within a few times the range.
                if (!inRange(e) || !inRange(Point{rx, ry})) return outside();
                arcTo(g, pen, rx, ry, rot, large, sweep, e);
                pen = e;
                break;
            }
            case 'Z':
                g.closePath();
                // A relative command after the close counts from the start of the subpath.
                pen = start;
                break;
            default:
                error = std::string("unknown path command '") + cmd + "'";
                return false;
        }
        prev = cmd;
        // Z reads no numbers, so repeating it on a following digit would never advance the cursor
        // and the loop would not end. Clearing cmd makes such a digit an error instead.
        if (up == 'Z') cmd = 0;
    }
    return true;
}

}  // namespace rt::art
