/*
 * Plain value types that the drawing code passes by copy, with no shared state. Rectangles are a
 * corner plus a size, and most tests treat a width or height of zero or less as empty. Matrices
 * and colour transforms both compose, but in opposite reading order: then() applies its argument
 * last, while concat() applies its argument first.
 */
#pragma once
// Points, rectangles, affine matrices and colour transforms of the display tree.
#include <algorithm>
#include <cmath>

namespace rt {

struct Point {
    double x = 0, y = 0;
    bool operator==(const Point& o) const { return x == o.x && y == o.y; }
};

struct Rect {
    double x = 0, y = 0, width = 0, height = 0;
    double left() const { return x; }
    double top() const { return y; }
    double right() const { return x + width; }
    double bottom() const { return y + height; }
    bool isEmpty() const { return width <= 0 || height <= 0; }
    // Half-open: the left and top edges belong to the rectangle, the right and bottom ones do not,
    // so a point on an edge shared by two neighbours is in just one of them.
    bool contains(double px, double py) const { return px >= x && px < x + width && py >= y && py < y + height; }
    bool intersects(const Rect& o) const {
        return !isEmpty() && !o.isEmpty() && o.x < right() && x < o.right() && o.y < bottom() && y < o.bottom();
    }
    // Smallest rectangle holding both; an empty side is ignored.
    Rect united(const Rect& o) const {
        if (isEmpty()) return o;
        if (o.isEmpty()) return *this;
        double l = std::min(x, o.x), t = std::min(y, o.y);
        return {l, t, std::max(right(), o.right()) - l, std::max(bottom(), o.bottom()) - t};
    }
    Rect intersection(const Rect& o) const {
        double l = std::max(x, o.x), t = std::max(y, o.y);
        double r = std::min(right(), o.right()), b = std::min(bottom(), o.bottom());
        // Rectangles that merely touch give the default empty rectangle at (0, 0), not a
        // zero-width strip at the shared edge.
        if (r <= l || b <= t) return {};
        return {l, t, r - l, b - t};
    }
    bool operator==(const Rect& o) const { return x == o.x && y == o.y && width == o.width && height == o.height; }
};

// Affine matrix: x' = a x + c y + tx, y' = b x + d y + ty.
struct Matrix {
    double a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;

    Point apply(Point p) const { return {a * p.x + c * p.y + tx, b * p.x + d * p.y + ty}; }
    Point applyDelta(Point p) const { return {a * p.x + c * p.y, b * p.x + d * p.y}; }
    // this then other: the result maps p to other.apply(this->apply(p)).
    Matrix then(const Matrix& o) const {
        // Order matters: a translation by (10, 0) then a scale by 2 gives tx = 10 * 2 + 0 = 20,
        // whereas the scale first leaves tx at 10.
        return {a * o.a + b * o.c, a * o.b + b * o.d, c * o.a + d * o.c,
                c * o.b + d * o.d, tx * o.a + ty * o.c + o.tx, tx * o.b + ty * o.d + o.ty};
    }
    double determinant() const { return a * d - b * c; }
    Matrix inverted() const {
        double det = determinant();
        // A matrix that flattens the plane has no inverse. The result then sends every point to
        // (-tx, -ty), and the division by zero below is avoided.
        if (det == 0) return {0, 0, 0, 0, -tx, -ty};
        return {d / det, -b / det, -c / det, a / det, (c * ty - d * tx) / det, (b * tx - a * ty) / det};
    }
    void translate(double dx, double dy) { tx += dx; ty += dy; }
    // Applied after the present mapping, so tx and ty are scaled too; rotate() likewise turns them
    // about the origin.
    void scale(double sx, double sy) { *this = then(Matrix{sx, 0, 0, sy, 0, 0}); }
    void rotate(double radians) {
        double cs = std::cos(radians), sn = std::sin(radians);
        *this = then(Matrix{cs, sn, -sn, cs, 0, 0});
    }
    // Bounding box of a transformed rectangle.
    Rect transformRect(const Rect& r) const {
        // Only a rectangle with both sides zero is treated as a point. One with a single zero side
        // goes on to the corner path and keeps its length.
        if (r.isEmpty() && r.width == 0 && r.height == 0) {
            Point p = apply({r.x, r.y});
            return {p.x, p.y, 0, 0};
        }
        // All four corners are needed because rotation or skew can make any of them the extreme
        // one. A 10 by 10 square at the origin turned by 90 degrees covers x from -10 to 0.
        Point p[4] = {apply({r.x, r.y}), apply({r.right(), r.y}), apply({r.x, r.bottom()}),
                      apply({r.right(), r.bottom()})};
        double l = p[0].x, t = p[0].y, rr = p[0].x, bb = p[0].y;
        for (auto& q : p) {
            l = std::min(l, q.x); t = std::min(t, q.y);
            rr = std::max(rr, q.x); bb = std::max(bb, q.y);
        }
        return {l, t, rr - l, bb - t};
    }
    bool isIdentity() const { return a == 1 && b == 0 && c == 0 && d == 1 && tx == 0 && ty == 0; }
    bool operator==(const Matrix& o) const {
        return a == o.a && b == o.b && c == o.c && d == o.d && tx == o.tx && ty == o.ty;
    }
};

// Colour transform: channel' = channel * multiplier + offset (offsets in 0..255 units).
struct ColorTransform {
    double redMultiplier = 1, greenMultiplier = 1, blueMultiplier = 1, alphaMultiplier = 1;
    double redOffset = 0, greenOffset = 0, blueOffset = 0, alphaOffset = 0;
    bool isIdentity() const {
        return redMultiplier == 1 && greenMultiplier == 1 && blueMultiplier == 1 && alphaMultiplier == 1 &&
               redOffset == 0 && greenOffset == 0 && blueOffset == 0 && alphaOffset == 0;
    }
    // The inner offset passes through this multiplier: with multiplier 0.5 and offset 10 here, and
    // an inner offset of 100, the result is 10 + 0.5 * 100 = 60. Nothing is clamped at this stage.
    ColorTransform concat(const ColorTransform& inner) const {
        ColorTransform r;
        r.redMultiplier = redMultiplier * inner.redMultiplier;
        r.greenMultiplier = greenMultiplier * inner.greenMultiplier;
        r.blueMultiplier = blueMultiplier * inner.blueMultiplier;
        r.alphaMultiplier = alphaMultiplier * inner.alphaMultiplier;
        r.redOffset = redOffset + redMultiplier * inner.redOffset;
        r.greenOffset = greenOffset + greenMultiplier * inner.greenOffset;
        r.blueOffset = blueOffset + blueMultiplier * inner.blueOffset;
        r.alphaOffset = alphaOffset + alphaMultiplier * inner.alphaOffset;
        return r;
    }
    bool operator==(const ColorTransform& o) const = default;
};

}  // namespace rt
