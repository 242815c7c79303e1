/*
 * Builds the visible popup elements: text with one optional link, a bitmap picture, a vector clip,
 * and a button made of a picture and a text. Script values arrive in setScriptProperty(), which
 * converts them, calls a setter and passes unknown names down to VobEf. Requested picture sizes
 * and text formats are remembered, so that they can be applied again when the art or the text
 * changes. A text's link is a VobButton laid invisibly over the label, and that button in turn
 * holds a VobText.
 */
#include "game/privacy/elements/VobVisual.h"

#include <algorithm>
#include <cctype>

#include "game/privacy/ScriptText.h"
#include "game/privacy/elements/VobPicBase.h"

namespace game::privacy {

namespace {

// Code points in a UTF-8 text (text field indexes count code points).
int codePoints(const std::string& s) {
    int n = 0;
    // Bytes of the form 10xxxxxx continue a character and are not counted, so "é", two bytes long,
    // counts as 1.
    for (unsigned char c : s)
        if ((c & 0xC0) != 0x80) ++n;
    return n;
}

// Negative numbers, NaN and anything above 32 bits give 0 before the cast, which is undefined for
// values out of range. The mask keeps the low 24 bits, so 0xFFFF9715 becomes 0xFF9715. Unlike
// GM::colourOfText(), nothing here rewrites a leading "#".
std::uint32_t numberColour(const std::string& text) {
    double d = rt::toNumber(rt::Value(text));
    if (!(d >= 0) || d > 4294967295.0) return 0;
    return static_cast<std::uint32_t>(d) & 0xFFFFFF;
}

// The tint and the scale that pictures and vectors share.
bool setArtProperty(rt::DisplayObject& el, const std::string& name, const rt::Value& v) {
    // Both act on the whole element, not on the art inside it. False tells the caller to try
    // VobEf's names.
    if (name == "color") {
        GM::setColorHex(el, GM::colourOfText(scriptText(v)));
    } else if (name == "scale") {
        el.setScaleX(scriptReal(v));
        el.setScaleY(scriptReal(v));
    } else {
        return false;
    }
    return true;
}

// A script's text size, kept to what a popup can show (and out of int overflow in the box sums).
int clampTextSize(int size) { return std::clamp(size, 1, VobText::kMaxTextSize); }

// Any other word, a misspelt one included, aligns left.
rt::TextAlign alignOf(const std::string& a) {
    if (a == "center") return rt::TextAlign::Center;
    if (a == "right") return rt::TextAlign::Right;
    if (a == "justify") return rt::TextAlign::Justify;
    return rt::TextAlign::Left;
}

}  // namespace

// ---- text ----

VobText::VobText() {
    setClassName("VobText");
    tf_ = std::make_shared<rt::TextField>();
    tf_->setName("tf");
    tf_->setSelectable(false);
    tf_->setMultiline(true);
    tf_->setBoxWidth(400);
    tf_->setBoxHeight(60);
    rt::TextFormat f = tf_->defaultTextFormat();
    f.font = "_sans";
    f.bold = true;
    tf_->setDefaultTextFormat(f);
    addChild(tf_);
}

// The link button is not a popup element that the script created, so its owner disposes it here,
// even when the current text has no link.
void VobText::dispose() {
    size_.reset();
    font_.reset();
    align_.reset();
    color_.reset();
    if (btn_) btn_->dispose();
    VobEf::dispose();
}

// Only options that were set replace those of f; the others keep what the run already had. Bold is
// always forced.
rt::TextFormat VobText::overlay(rt::TextFormat f) const {
    f.bold = true;
    if (size_) f.size = *size_;
    if (font_) f.font = *font_;
    if (align_) f.align = alignOf(*align_);
    if (color_) f.color = numberColour(*color_);
    return f;
}

// Formats run by run instead of the whole text at once, so that what a run has of its own, such as
// a link's underline, survives. A colour set through setColor() does replace the link's colour.
void VobText::applyFormat() {
    tf_->setDefaultTextFormat(overlay(tf_->defaultTextFormat()));
    auto runs = tf_->runs();
    for (const auto& r : runs) tf_->setTextFormat(overlay(r.format), r.begin, r.end);
}

void VobText::setTextSize(int size) { size_ = clampTextSize(size); applyFormat(); }
void VobText::setFont(const std::string& font) { font_ = font; applyFormat(); }
void VobText::setAlign(const std::string& align) { align_ = align; applyFormat(); }
void VobText::setColor(const std::string& colour) { color_ = colour; applyFormat(); }

// Not remembered in color_: if setColor() was ever used, the next applyFormat() brings that colour
// back.
void VobText::setTextColor(std::uint32_t colour) {
    rt::TextFormat f = tf_->defaultTextFormat();
    f.color = colour;
    tf_->setDefaultTextFormat(f);
    tf_->setTextFormat(f, 0, tf_->length());
}

// Shows the text without its link tags, formats the label and lays a button over it if the link
// has commands. For "See <a onPress=[x]>rules</a> now" before is "See ", the label "rules", after
// " now" and the commands "x". Only the first link is handled; tags of a later one stay in the
// shown text.
void VobText::setText(const std::string& text) {
    text_ = text;
    // The link of an earlier text goes with it; a new one is placed below.
    if (btn_ && btn_->parent() == this) removeChild(btn_);
    // Each search starts where the last one ended and is skipped once one has failed, so end is
    // npos when any of the three parts is missing. The tag ends at its first ">".
    std::size_t a = text.find("<a");
    std::size_t gt = a == std::string::npos ? a : text.find('>', a);
    std::size_t end = gt == std::string::npos ? gt : text.find("</a>", gt);
    if (end == std::string::npos) {
        // No link (or one whose tags are not closed): the text as it stands.
        tf_->setText(text);
        applyFormat();
        return;
    }
    std::string before = text.substr(0, a);
    std::string label = text.substr(gt + 1, end - gt - 1);
    std::string after = text.substr(end + 4);
    tf_->setText(before + label + after);
    applyFormat();

    // The link's attributes, each at its first occurrence anywhere in the text.
    std::uint32_t colour = color_ ? numberColour(*color_) : 0;
    double size = size_.value_or(0);
    bool underline = false;
    std::string commands;
    // The eight characters after "color=" are just enough for a form such as 0xFF9715.
    if (auto p = text.find("color="); p != std::string::npos) colour = numberColour(text.substr(p + 6, 8));
    if (auto p = text.find("underline="); p != std::string::npos && p + 10 < text.size())
        underline = text[p + 10] == '1';
    if (auto p = text.find("textSize="); p != std::string::npos) {
        std::size_t q = p + 9;
        while (q < text.size() && (std::isdigit(static_cast<unsigned char>(text[q])) || text[q] == '.')) ++q;
        // At least one digit or dot must follow, or the size stays as it was; "12.5" is cut to 12.
        if (q > p + 9) size = clampTextSize(rt::toInt(rt::Value(text.substr(p + 9, q - p - 9))));
    }
    if (auto p = text.find("onPress=["); p != std::string::npos) {
        auto q = text.find(']', p);
        // The commands end at the first "]"; without one they take the rest of the text.
        commands = text.substr(p + 9, q == std::string::npos ? std::string::npos : q - p - 9);
    }
    // The string offsets above count bytes, but the text field counts code points. In "é <a" the
    // tag starts at byte 3 and la is 2.
    int la = codePoints(before), lb = la + codePoints(label);
    if (lb > la) {
        // Starting from the label's present format keeps its font and bold, as only three fields
        // change.
        rt::TextFormat lf = tf_->getTextFormat(la, lb);
        lf.color = colour;
        lf.size = size;
        lf.underline = underline;
        tf_->setTextFormat(lf, la, lb);
    }
    if (commands.empty() || lb <= la) return;
    // Made on first need and then reused. It cannot be made in the constructor: a VobButton builds
    // a VobText, which would build a button again without end.
    if (!btn_) {
        btn_ = std::make_shared<VobButton>();
        btn_->setName("btn");
    }
    // The button's own label is emptied and its box shrunk, leaving the picture to give the button
    // its extent.
    btn_->txt()->setText("");
    btn_->txt()->tf()->setBoxWidth(2);
    btn_->txt()->tf()->setBoxHeight(2);
    btn_->setOnPress(commands);
    btn_->bg()->setDefPic("BmpBgDark");
    // The scale of an earlier link must go first, because the width or height below may not be set
    // at all.
    btn_->setScaleX(1);
    btn_->setScaleY(1);
    rt::Rect first = tf_->getCharBoundaries(la);
    rt::Rect next = tf_->getCharBoundaries(lb);
    if (next.width <= 0 && next.height <= 0) {
        // The label ends the text: the link ends at its last character's right edge.
        rt::Rect last = tf_->getCharBoundaries(lb - 1);
        next = {last.x + last.width, last.y, 0, last.height};
    }
    btn_->setX(tf_->x() + first.x);
    btn_->setY(tf_->y() + first.y);
    // With the label starting at x 30 and the next character at 80, the button is 50 wide. When
    // the next character has wrapped to a new line the difference can be zero or negative, and the
    // width is then left alone.
    double w = next.x - first.x, h = next.height;
    if (w > 0) btn_->setWidth(w);
    if (h > 0) btn_->setHeight(h);
    // Alpha 0 hides the button but still lets it take presses, which making it invisible would
    // not.
    btn_->setAlpha(0);
    addChild(btn_);
}

bool VobText::setScriptProperty(const std::string& name, const rt::Value& v) {
    if (name == "text") setText(scriptText(v));
    else if (name == "textSize") setTextSize(scriptInt(v));
    else if (name == "font") setFont(scriptText(v));
    else if (name == "align") setAlign(scriptText(v));
    else if (name == "color") setColor(scriptText(v));
    else if (name == "textColor") setTextColor(numberColour(scriptText(v)));
    else if (name == "width") tf_->setBoxWidth(scriptReal(v));
    else if (name == "height") tf_->setBoxHeight(scriptReal(v));
    else return VobEf::setScriptProperty(name, v);
    return true;
}

// "text" reads what is shown, without link tags, and "color" reads null until one has been set.
std::optional<rt::Value> VobText::scriptProperty(const std::string& name) {
    if (name == "textSize") return textSize();
    if (name == "color") return color_ ? rt::Value(*color_) : rt::Value(nullptr);
    if (name == "textColor") return static_cast<int>(tf_->defaultTextFormat().color);
    if (name == "width") return tf_->boxWidth();
    if (name == "height") return tf_->boxHeight();
    if (name == "text") return tf_->text();
    return VobEf::scriptProperty(name);
}

bool VobText::runsCommandsOnPress() const {
    return VobEf::runsCommandsOnPress() || (isControl() && btn_->runsCommandsOnPress());
}

// The button is kept after its link goes, so its place in this element, not its existence, tells
// whether there is a link now.
bool VobText::isControl() const { return btn_ && btn_->parent() == this; }

rt::DisplayObjectPtr VobText::scriptPart(const std::string& name) {
    if (name == "tf") return tf_;
    if (name == "btn") return btn_;
    return nullptr;
}

// ---- picture ----

VobPicture::VobPicture() {
    setClassName("VobPicture");
    bmp_ = std::make_shared<rt::Bitmap>(nullptr, true);
    bmp_->setName("bmp");
    addChild(bmp_);
}

void VobPicture::dispose() {
    if (bmp_ && bmp_->parent() == this) removeChild(bmp_);
    VobEf::dispose();
}

// The scale is the wanted size over the bitmap's own: 100 wanted from 200 pixels gives 0.5.
// Without a bitmap nothing happens, but the size is kept and setDefPic() applies it, so the script
// may set size and picture in either order.
void VobPicture::applySize() {
    auto data = bmp_->bitmapData();
    if (!data) return;
    if (w_ && data->width() > 0) bmp_->setScaleX(*w_ / data->width());
    if (h_ && data->height() > 0) bmp_->setScaleY(*h_ / data->height());
}

// An unknown name leaves the picture empty.
void VobPicture::setDefPic(const std::string& name) {
    bmp_->setBitmapData(VobPicBase::INS().getPic(name));
    bmp_->setScaleX(1);
    bmp_->setScaleY(1);
    applySize();
}

void VobPicture::setColor(const std::string& colour) { GM::setColorHex(*this, GM::colourOfText(colour)); }
void VobPicture::setPicWidth(double w) { w_ = w; applySize(); }
void VobPicture::setPicHeight(double h) { h_ = h; applySize(); }

// "width" and "height" size the bitmap inside while "scale" sizes the element, so the two
// multiply: width 100 at scale 2 shows 200 wide and still reads 100.
bool VobPicture::setScriptProperty(const std::string& name, const rt::Value& v) {
    if (name == "defPic") setDefPic(scriptText(v));
    else if (name == "width") setPicWidth(scriptReal(v));
    else if (name == "height") setPicHeight(scriptReal(v));
    else return setArtProperty(*this, name, v) || VobEf::setScriptProperty(name, v);
    return true;
}

std::optional<rt::Value> VobPicture::scriptProperty(const std::string& name) {
    if (name == "width") return bmp_->width();
    if (name == "height") return bmp_->height();
    return VobEf::scriptProperty(name);
}

rt::DisplayObjectPtr VobPicture::scriptPart(const std::string& name) { return partIf(name, "bmp", bmp_); }

// ---- vector ----

VobVector::VobVector() { setClassName("VobVector"); }

void VobVector::dispose() {
    if (mc_ && mc_->parent() == this) removeChild(mc_);
    mc_.reset();
    VobEf::dispose();
}

void VobVector::applySize() {
    if (!mc_) return;
    if (w_) mc_->setWidth(*w_);
    if (h_) mc_->setHeight(*h_);
}

// The old clip goes even when the new name is unknown, which leaves the element empty. A new clip
// takes on the sizes asked for earlier.
void VobVector::setDefPic(const std::string& name) {
    if (mc_ && mc_->parent() == this) removeChild(mc_);
    mc_ = VobPicBase::INS().getVec(name);
    if (!mc_) return;
    mc_->setName("mc");
    addChild(mc_);
    applySize();
}

bool VobVector::setScriptProperty(const std::string& name, const rt::Value& v) {
    if (name == "defPic") setDefPic(scriptText(v));
    else if (name == "width") { w_ = scriptReal(v); applySize(); }
    else if (name == "height") { h_ = scriptReal(v); applySize(); }
    else return setArtProperty(*this, name, v) || VobEf::setScriptProperty(name, v);
    return true;
}

std::optional<rt::Value> VobVector::scriptProperty(const std::string& name) {
    // Without a clip the size reads 0.
    if (name == "width") return mc_ ? mc_->width() : 0.0;
    if (name == "height") return mc_ ? mc_->height() : 0.0;
    return VobEf::scriptProperty(name);
}

rt::DisplayObjectPtr VobVector::scriptPart(const std::string& name) { return partIf(name, "mc", mc_); }

// ---- button ----

VobButton::VobButton() {
    setClassName("VobButton");
    bg_ = std::make_shared<VobPicture>();
    bg_->setName("bg");
    addChild(bg_);
    txt_ = std::make_shared<VobText>();
    txt_->setName("txt");
    addChild(txt_);
    bg_->setDefPic("BmpBtnHoney");
    // The label's text comes from the script; the button shows none until it is given one.
    txt_->setTextSize(DFL_SIZE);
    // Measured after setDefPic(), since the label's box is derived from the picture. A picture 200
    // wide gives a box of 180 starting at x 10. A later change of picture does not move the label.
    double pw = bg_->bmp()->width(), ph = bg_->bmp()->height();
    double bw = pw * 0.9, bh = DFL_SIZE + adt;
    txt_->tf()->setBoxWidth(bw);
    txt_->tf()->setBoxHeight(bh);
    txt_->tf()->setX((pw - bw) / 2);
    txt_->tf()->setY((ph - bh) / 2);
    txt_->setTextColor(0);
    txt_->setAlign("center");
}

// Both parts are disposed by the button that made them, and the text passes the call on to its
// link button if it has one.
void VobButton::dispose() {
    txt_->dispose();
    bg_->dispose();
    VobEf::dispose();
}

void VobButton::setTextSize(int size) {
    // Clamped here as well as in VobText, because the box height below is worked out from the same
    // number. The box keeps its width.
    size = clampTextSize(size);
    txt_->setTextSize(size);
    double ph = bg_->bmp()->height();
    double bh = size + adt;
    txt_->tf()->setBoxHeight(bh);
    txt_->tf()->setY(3 + (ph - bh - adt) / 2);
}

// "textColor" goes to the label's setColor(), so it is remembered and holds for later texts, while
// "color" tints only the background picture.
bool VobButton::setScriptProperty(const std::string& name, const rt::Value& v) {
    if (name == "text") txt_->setText(scriptText(v));
    else if (name == "textSize") setTextSize(scriptInt(v));
    else if (name == "textColor") txt_->setColor(scriptText(v));
    else if (name == "color") bg_->setColor(scriptText(v));
    else return VobEf::setScriptProperty(name, v);
    return true;
}

rt::DisplayObjectPtr VobButton::scriptPart(const std::string& name) {
    if (name == "bg") return bg_;
    if (name == "txt") return txt_;
    return nullptr;
}

}  // namespace game::privacy
