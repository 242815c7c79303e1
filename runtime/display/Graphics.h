#pragma once
// Vector drawing commands of a Shape or Sprite, kept as a list that the renderer carries out.
// Each beginFill/lineStyle starts a new element; drawing calls add sub-paths to the current one.
// Fills use the even-odd rule, as the original runtime's.
#include <cstdint>
#include <memory>
#include <vector>

#include "runtime/display/Geometry.h"

namespace rt {

class BitmapData;

struct GradientSpec {
    enum class Type { Linear, Radial } type = Type::Linear;
    std::vector<std::uint32_t> colors;  // 0xRRGGBB
    std::vector<double> alphas;         // 0..1
    std::vector<double> ratios;         // 0..255
    // Maps the gradient box (-819.2..819.2 in both axes) to shape space, as createGradientBox does.
    Matrix matrix;
    double focalPointRatio = 0;
    // The matrix of a gradient filling the box (x, y, w, h), rotated by radians.
    static Matrix createBox(double w, double h, double radians = 0, double x = 0, double y = 0);
    bool operator==(const GradientSpec&) const = default;
};

struct FillStyle {
    enum class Kind { None, Solid, Gradient, Bitmap } kind = Kind::None;
    std::uint32_t color = 0;
    double alpha = 1;
    GradientSpec gradient;
    std::shared_ptr<BitmapData> bitmap;
    Matrix bitmapMatrix;
    bool repeat = true;
    bool smooth = false;
};

struct LineStyle {
    double thickness = -1;  // < 0: no line
    std::uint32_t color = 0;
    double alpha = 1;
    bool roundJoints = true;
    bool active() const { return thickness >= 0; }
};

struct PathCommand {
    enum class Op { Move, Line, Cubic, Close } op;
    Point c1, c2, to;  // control points for Cubic
};

struct GraphicsElement {
    FillStyle fill;
    LineStyle line;
    std::vector<PathCommand> path;
};

class Graphics {
public:
    Graphics() = default;
    Graphics(const Graphics&) = default;
    // Takes the other's content and notes a display change (the object now shows something else).
    Graphics& operator=(const Graphics& o);
    void clear();
    void beginFill(std::uint32_t color, double alpha = 1.0);
    void beginGradientFill(const GradientSpec& g);
    void beginBitmapFill(std::shared_ptr<BitmapData> bmp, const Matrix& m = {}, bool repeat = true,
                         bool smooth = false);
    void endFill();
    // thickness < 0 (or NaN) switches the line off.
    void lineStyle(double thickness = -1, std::uint32_t color = 0, double alpha = 1.0);
    void moveTo(double x, double y);
    void lineTo(double x, double y);
    // Quadratic curve through a control point.
    void curveTo(double cx, double cy, double ax, double ay);
    void cubicCurveTo(double c1x, double c1y, double c2x, double c2y, double ax, double ay);
    void closePath();
    void drawRect(double x, double y, double w, double h);
    // ellipseWidth/Height are the corner ellipse's full size, as the original takes them.
    void drawRoundRect(double x, double y, double w, double h, double ellipseWidth, double ellipseHeight = -1);
    void drawCircle(double x, double y, double r);
    void drawEllipse(double x, double y, double w, double h);
    void drawPolygon(const std::vector<Point>& pts);

    const std::vector<GraphicsElement>& elements() const { return elements_; }
    bool empty() const { return elements_.empty(); }
    // Bounds of every path, with half the line thickness around stroked ones.
    Rect bounds() const;
    // Point on a fill (even-odd) or within half a line's thickness of a stroke.
    bool hitTest(Point p) const;
    // Identifies the drawn content: every change gives a new value, copies keep it, so instances made
    // from one art symbol share the renderer's raster cache entries.
    std::uint64_t version() const { return version_; }

    // What a renderer works out once per content and asks of it every time it draws it: kept with
    // the content (copies keep it too), valid while its version is version(). A frame draws
    // every shape on the stage, and this saves it a table lookup for each.
    struct RenderSummary {
        std::uint64_t version = 0;  // 0: not worked out
        Rect hull;                  // bounds of the end and control points, lines included
        bool nothing = false;       // draws nothing
        bool bitmapFills = false;   // images behind fills
        // The single element is one axis-aligned rectangle with a solid fill: the rectangle, its
        // fill, and what its line reaches beyond each side (negative: no line).
        bool solidRect = false;
        Rect rect;
        std::uint32_t color = 0;
        double alpha = 0;
        double lineReach = -1;
    };
    RenderSummary& renderSummary() const { return summary_; }

private:
    GraphicsElement& current();
    void startElement();
    void add(PathCommand cmd);
    std::vector<GraphicsElement> elements_;
    FillStyle fill_;
    LineStyle line_;
    Point pen_;
    Point subpathStart_;
    bool open_ = false;  // an element is being built
    std::uint64_t version_ = 1;
    mutable bool boundsValid_ = false;
    mutable Rect bounds_;
    mutable RenderSummary summary_;
};

// Flattens a path into polygons (one per sub-path) for hit tests and bounds.
std::vector<std::vector<Point>> flattenPath(const std::vector<PathCommand>& path, int curveSegments = 12);

}  // namespace rt
