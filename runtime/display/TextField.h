#pragma once
// A text field: plain or a small HTML subset, per-range formats, measured and drawn by Pango.
//
// The box is width x height with a 2-unit gutter; textWidth/textHeight measure the text without it.
// Setting width or height changes the box, not the scale. Indexes count code points.
// htmlText understands <a href>, <br>, <b>, <i>, <u>, <p align>, <font color size face> and the
// entities &amp; &lt; &gt; &quot; &apos; &nbsp;.
#include <memory>
#include <string>
#include <vector>

#include "runtime/display/DisplayObject.h"
#include "runtime/text/TextLayout.h"

namespace rt {

using TextFormat = text::TextFormat;
using TextAlign = text::Align;

class TextField : public DisplayObject {
public:
    enum class AutoSize { None, Left, Center, Right };

    TextField();

    bool isInteractive() const override { return true; }

    const std::string& text() const { return content_.text; }
    void setText(const std::string& t);
    void appendText(const std::string& t);
    // A field on no tree that shows what this one would with text t set: its format, box, sizing
    // and look (for drawing ahead what code will write into this one, rt::hintTextSoon).
    std::shared_ptr<TextField> withText(const std::string& t) const;
    // The html form of the text (rebuilt from the runs).
    std::string htmlText() const;
    void setHtmlText(const std::string& html);
    int length() const;

    const TextFormat& defaultTextFormat() const { return content_.defaultFormat; }
    // Applies to text set afterwards (and to the whole text when it is empty).
    void setDefaultTextFormat(const TextFormat& f);
    // Format of the range (begin..end, end exclusive; -1 = whole text); the first run's when mixed.
    TextFormat getTextFormat(int begin = -1, int end = -1) const;
    void setTextFormat(const TextFormat& f, int begin = -1, int end = -1);
    const std::vector<text::TextRun>& runs() const { return content_.runs; }

    // Setting width or height sets the box (the scale stays).
    void setWidth(double w) override;
    void setHeight(double h) override;
    // Box size in own units.
    double boxWidth() const { return content_.width; }
    double boxHeight() const { return content_.height; }
    void setBoxWidth(double w);
    void setBoxHeight(double h);

    double textWidth() const;
    double textHeight() const;
    int numLines() const;
    // Lays out about maxBytes more of a long text (see text::prepareLayout); true once all of it
    // is laid out and the metrics above cost no more layout.
    bool prepareLayout(std::size_t maxBytes) const;

    bool multiline() const { return content_.multiline; }
    void setMultiline(bool v);
    bool wordWrap() const { return content_.wordWrap; }
    void setWordWrap(bool v);
    AutoSize autoSize() const { return autoSize_; }
    void setAutoSize(AutoSize a);
    bool selectable() const { return selectable_; }
    void setSelectable(bool v) { selectable_ = v; }
    bool border() const { return border_; }
    void setBorder(bool v) { border_ = v; bumpContent(); }
    std::uint32_t borderColor() const { return borderColor_; }
    void setBorderColor(std::uint32_t c) { borderColor_ = c; bumpContent(); }
    bool background() const { return background_; }
    void setBackground(bool v) { background_ = v; bumpContent(); }
    std::uint32_t backgroundColor() const { return backgroundColor_; }
    void setBackgroundColor(std::uint32_t c) { backgroundColor_ = c; bumpContent(); }
    bool embedFonts() const { return embedFonts_; }
    void setEmbedFonts(bool v) { embedFonts_ = v; }
    int maxChars() const { return maxChars_; }
    void setMaxChars(int n) { maxChars_ = n; }

    // Box of a character in own coordinates (gutter included); empty when out of range.
    Rect getCharBoundaries(int index) const;
    int getCharIndexAtPoint(double x, double y) const;
    // Link target of the <a> range under a local point, or "".
    std::string linkAtPoint(Point local) const;

    const text::TextContent& content() const { return content_; }
    Rect contentBounds() const override { return {0, 0, content_.width, content_.height}; }

private:
    void changed();
    void applyAutoSize();
    void normaliseRuns();
    text::TextContent content_;
    AutoSize autoSize_ = AutoSize::None;
    bool selectable_ = true;
    bool border_ = false, background_ = false, embedFonts_ = false;
    std::uint32_t borderColor_ = 0, backgroundColor_ = 0xFFFFFF;
    int maxChars_ = 0;
};

}  // namespace rt
