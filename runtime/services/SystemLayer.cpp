/*
 * Keeps a queue of simulated system dialogs plus an optional banner strip, and draws them over the
 * game with Cairo and Pango. The front of dialogs_ is the dialog on screen; the others wait until
 * it is dismissed. Button presses end in activate, which checks the lock time, removes the dialog
 * and then calls its callback. Drawing, hit testing and change detection share layoutButtons, so
 * what is seen is also what can be pressed. draw also records in statusBox_ where the countdown
 * line landed, and parts relies on that record to report the line as a region of its own.
 */
#include "runtime/services/SystemLayer.h"

#include <pango/pangocairo.h>

#include <algorithm>
#include <cmath>

#include "runtime/core/Clock.h"
#include "runtime/core/Log.h"
#include "runtime/device/Capabilities.h"
#include "runtime/render/Hash.h"

namespace rt::services {
namespace {

constexpr std::string_view kPrefix = "[SystemLayer] ";

// Alpha defaults to 1, so a colour written with three numbers is opaque.
struct Colour {
    double r, g, b, a = 1;
};

void setColour(cairo_t* cr, Colour c) { cairo_set_source_rgba(cr, c.r, c.g, c.b, c.a); }

// Only builds the path; the caller sets a colour and fills it. The radius is limited to half the
// shorter side, so a box 20 high asked for radius 12 gets 10.
void roundRect(cairo_t* cr, const Rect& r, double radius) {
    double rad = std::min({radius, r.width / 2, r.height / 2});
    // Without a new sub-path Cairo would join the current point to the start of the first arc with
    // a line.
    cairo_new_sub_path(cr);
    cairo_arc(cr, r.right() - rad, r.y + rad, rad, -M_PI / 2, 0);
    cairo_arc(cr, r.right() - rad, r.bottom() - rad, rad, 0, M_PI / 2);
    cairo_arc(cr, r.x + rad, r.bottom() - rad, rad, M_PI / 2, M_PI);
    cairo_arc(cr, r.x + rad, r.y + rad, rad, M_PI, 3 * M_PI / 2);
    cairo_close_path(cr);
}

enum class Align { Left, Centre };

// Draws wrapped text in a box width from (x, y); returns the height used. Sizes are in stage units.
double drawText(cairo_t* cr, const std::string& text, double x, double y, double width, double size, bool bold,
                Colour colour, Align align = Align::Centre, double maxHeight = 0) {
    // Empty text uses no height, so callers can add the result to y without checking for it.
    if (text.empty()) return 0;
    PangoLayout* layout = pango_cairo_create_layout(cr);
    PangoFontDescription* font = pango_font_description_from_string("Sans");
    // An absolute size is given in Pango units, PANGO_SCALE to one stage unit, and does not depend
    // on the font resolution.
    pango_font_description_set_absolute_size(font, size * PANGO_SCALE);
    pango_font_description_set_weight(font, bold ? PANGO_WEIGHT_BOLD : PANGO_WEIGHT_NORMAL);
    pango_layout_set_font_description(layout, font);
    pango_layout_set_width(layout, static_cast<int>(width * PANGO_SCALE));
    pango_layout_set_wrap(layout, PANGO_WRAP_WORD_CHAR);
    pango_layout_set_alignment(layout, align == Align::Centre ? PANGO_ALIGN_CENTER : PANGO_ALIGN_LEFT);
    // A maxHeight of 0 or less means no limit. With a limit, text that does not fit ends in an
    // ellipsis.
    if (maxHeight > 0) {
        pango_layout_set_height(layout, static_cast<int>(maxHeight * PANGO_SCALE));
        pango_layout_set_ellipsize(layout, PANGO_ELLIPSIZE_END);
    }
    pango_layout_set_text(layout, text.c_str(), -1);
    int w = 0, h = 0;
    // Measured after the width and text are set, so h includes the wrapped lines. Callers place
    // the next block with it.
    pango_layout_get_pixel_size(layout, &w, &h);
    setColour(cr, colour);
    cairo_move_to(cr, x, y);
    pango_cairo_show_layout(cr, layout);
    // The layout keeps its own copy of the font description, so this one is released here.
    pango_font_description_free(font);
    g_object_unref(layout);
    return h;
}

// Text centred vertically in a rectangle (button labels).
void drawLabel(cairo_t* cr, const std::string& text, const Rect& r, double size, Colour colour) {
    PangoLayout* layout = pango_cairo_create_layout(cr);
    PangoFontDescription* font = pango_font_description_from_string("Sans");
    pango_font_description_set_absolute_size(font, size * PANGO_SCALE);
    pango_font_description_set_weight(font, PANGO_WEIGHT_BOLD);
    pango_layout_set_font_description(layout, font);
    // Leaves 8 units free on each side, matching the r.x + 8 below: a button 240 wide has 224 for
    // its label. A longer label is cut with an ellipsis.
    pango_layout_set_width(layout, static_cast<int>((r.width - 16) * PANGO_SCALE));
    pango_layout_set_alignment(layout, PANGO_ALIGN_CENTER);
    pango_layout_set_ellipsize(layout, PANGO_ELLIPSIZE_END);
    pango_layout_set_text(layout, text.c_str(), -1);
    int w = 0, h = 0;
    pango_layout_get_pixel_size(layout, &w, &h);
    setColour(cr, colour);
    // In a button 96 high, a label 40 high starts 28 below the top edge.
    cairo_move_to(cr, r.x + 8, r.y + (r.height - h) / 2);
    pango_cairo_show_layout(cr, layout);
    pango_font_description_free(font);
    g_object_unref(layout);
}

// Joins ten points, 36 degrees apart starting straight up, alternating between the outer radius
// and 0.45 of it. For radius 32 the inner corners lie 14.4 from the centre.
void drawStar(cairo_t* cr, double cx, double cy, double radius, Colour fill) {
    cairo_new_path(cr);
    for (int i = 0; i < 10; ++i) {
        double rr = i % 2 == 0 ? radius : radius * 0.45;
        double a = -M_PI / 2 + i * M_PI / 5;
        double px = cx + rr * std::cos(a), py = cy + rr * std::sin(a);
        if (i == 0)
            cairo_move_to(cr, px, py);
        else
            cairo_line_to(cr, px, py);
    }
    cairo_close_path(cr);
    setColour(cr, fill);
    cairo_fill(cr);
}

// The box of an alert or a sheet for a stage size.
Rect panelRect(const SystemDialog& d, double w, double h) {
    std::size_t n = d.buttons.size();
    // A sheet rests on the bottom edge. On a 1000 x 600 stage it is 900 x 440 at x 50, y 160; on
    // smaller stages it shrinks to keep 60 free across and 40 above.
    if (d.style == SystemDialog::Style::Sheet) {
        double pw = std::min(900.0, w - 60), ph = std::min(440.0, h - 40);
        return {(w - pw) / 2, h - ph, pw, ph};
    }
    // Up to two buttons share one row, while more are stacked one to a row. Three buttons give a
    // height of 340 + 300 = 640 if the stage has room. This must agree with the choice made in
    // layoutButtons.
    double rows = n <= 2 ? 1 : double(n);
    double pw = std::min(840.0, w - 60);
    double ph = std::min(340.0 + rows * 100.0, h - 40);
    return {(w - pw) / 2, (h - ph) / 2, pw, ph};
}

// The result has the same order and length as d.buttons; draw and parts use one index for both
// lists.
std::vector<std::pair<std::string, Rect>> layoutButtons(const SystemDialog& d, double w, double h) {
    std::vector<std::pair<std::string, Rect>> out;
    std::size_t n = d.buttons.size();
    if (n == 0) return out;
    if (d.style == SystemDialog::Style::AdCard) {
        // Right to left from the top right corner, as ad cards place their close button.
        double x = w - 30;
        // On a stage 1000 wide x starts at 970, so the first button's left edge is at 730 and the
        // second's at 470, with a gap of 20 between them.
        for (std::size_t i = 0; i < n; ++i) {
            double bw = 240, bh = 96;
            x -= bw;
            out.emplace_back(d.buttons[i].id, Rect{x, 30, bw, bh});
            x -= 20;
        }
        return out;
    }
    Rect p = panelRect(d, w, h);
    const double margin = 36, gap = 20, bh = 84;
    if (n <= 2) {
        // In a panel 840 wide, two buttons get (840 - 72 - 20) / 2 = 374 each; a single one fills
        // the 768 between the margins.
        double bw = (p.width - 2 * margin - gap * double(n - 1)) / double(n);
        double y = p.bottom() - margin - bh;
        for (std::size_t i = 0; i < n; ++i)
            out.emplace_back(d.buttons[i].id, Rect{p.x + margin + double(i) * (bw + gap), y, bw, bh});
        return out;
    }
    // Counts up from the bottom margin so that the last button ends there. Three buttons start 36
    // + 252 + 32 = 320 above the panel's bottom.
    double y = p.bottom() - margin - double(n) * bh - double(n - 1) * 16;
    for (std::size_t i = 0; i < n; ++i)
        out.emplace_back(d.buttons[i].id, Rect{p.x + margin, y + double(i) * (bh + 16), p.width - 2 * margin, bh});
    return out;
}

// Returns the first match, or null. The pointer leads into d.buttons, so it is valid only while
// the dialog lives and its button list is unchanged.
const DialogButton* findButton(const SystemDialog& d, const std::string& id) {
    for (const auto& b : d.buttons)
        if (b.id == id) return &b;
    return nullptr;
}

}  // namespace

SystemLayer& SystemLayer::instance() {
    static SystemLayer layer;
    return layer;
}

// A null dialog queues nothing and returns 0. A dialog added behind another waits: it is not
// counted as shown and does not take over the pointer until dismiss brings it to the front.
SystemLayer::DialogId SystemLayer::show(std::shared_ptr<SystemDialog> dialog) {
    if (!dialog) return 0;
    DialogId id = nextId_++;
    // Has to be read before the dialog is added, since the queue is never empty afterwards.
    bool first = dialogs_.empty();
    dialogs_.emplace_back(id, std::move(dialog));
    if (first) {
        ++shown_;
        pressed_.clear();
        // The dialog takes the pointer from here on, so a finger held on the game (a tool being
        // dragged) is let go there first; otherwise the release the game waits for never comes.
        if (auto* player = host::Player::current()) player->releaseHeldPointer();
        rt::log(kPrefix, "showing " + dialogs_.front().second->kind);
    }
    return id;
}

// Removes a dialog, shown or waiting, without calling its onButton. Removing a waiting one leaves
// the visible dialog and a press in progress on it alone.
bool SystemLayer::dismiss(DialogId id) {
    for (auto it = dialogs_.begin(); it != dialogs_.end(); ++it) {
        if (it->first != id) continue;
        // Worked out before the erase, which makes the iterator invalid.
        bool wasCurrent = it == dialogs_.begin();
        rt::log(kPrefix, "closing " + it->second->kind);
        dialogs_.erase(it);
        if (wasCurrent) {
            // A finger put down on the old dialog must not press a button with the same id on the
            // next one when it lifts.
            pressed_.clear();
            if (!dialogs_.empty()) {
                ++shown_;
                rt::log(kPrefix, "showing " + dialogs_.front().second->kind);
            }
        }
        return true;
    }
    return false;
}

std::shared_ptr<const SystemDialog> SystemLayer::current() const {
    return dialogs_.empty() ? nullptr : dialogs_.front().second;
}

std::string SystemLayer::currentKind() const { return dialogs_.empty() ? "" : dialogs_.front().second->kind; }

bool SystemLayer::isEnabled(const std::string& buttonId) const {
    if (dialogs_.empty()) return false;
    const DialogButton* b = findButton(*dialogs_.front().second, buttonId);
    // The lock ends exactly at enabledAtMs: with 3000, the button is locked at 2999 and enabled at
    // 3000.
    return b && rt::clock().nowMs() >= b->enabledAtMs;
}

// The common end of the press methods. It finds the dialog by id, so a waiting one can be answered
// too, and force skips the lock time.
bool SystemLayer::activate(DialogId id, const std::string& buttonId, bool force) {
    auto it = std::find_if(dialogs_.begin(), dialogs_.end(), [&](const auto& d) { return d.first == id; });
    if (it == dialogs_.end()) {
        rt::log(kPrefix, "no such dialog; cannot press '" + buttonId.substr(0, 40) + "'");
        return false;
    }
    // This copy keeps the dialog, and the button b points to, alive after dismiss has dropped it
    // from the queue.
    std::shared_ptr<SystemDialog> dialog = it->second;
    const DialogButton* b = findButton(*dialog, buttonId);
    if (!b) {
        rt::log(kPrefix, "the " + dialog->kind + " dialog has no button '" + buttonId.substr(0, 40) + "'");
        return false;
    }
    // A press that comes too early is ignored without a log line, and the dialog stays.
    if (!force && rt::clock().nowMs() < b->enabledAtMs) return false;
    rt::log(kPrefix, dialog->kind + ": " + buttonId);
    // Dismissed before the callback runs, so the callback finds this dialog gone and may show
    // another at once. If others were waiting, the next one is already current by then.
    dismiss(id);
    if (dialog->onButton) dialog->onButton(buttonId);
    return true;
}

bool SystemLayer::press(const std::string& buttonId) {
    if (dialogs_.empty()) {
        rt::log(kPrefix, "no dialog shows; cannot press '" + buttonId.substr(0, 40) + "'");
        return false;
    }
    return activate(dialogs_.front().first, buttonId, false);
}

// Like press, but the button works even before its lock time is over.
bool SystemLayer::pressNow(const std::string& buttonId) {
    if (dialogs_.empty()) {
        rt::log(kPrefix, "no dialog shows; cannot press '" + buttonId.substr(0, 40) + "'");
        return false;
    }
    return activate(dialogs_.front().first, buttonId, true);
}

// Also answers a dialog that is still waiting in the queue, and ignores the lock time.
bool SystemLayer::pressOn(DialogId id, const std::string& buttonId) { return activate(id, buttonId, true); }

bool SystemLayer::has(DialogId id) const {
    return std::any_of(dialogs_.begin(), dialogs_.end(), [&](const auto& d) { return d.first == id; });
}

std::vector<std::pair<std::string, Rect>> SystemLayer::buttonRects(double stageW, double stageH) const {
    if (dialogs_.empty()) return {};
    return layoutButtons(*dialogs_.front().second, stageW, stageH);
}

// The position does not matter, as a dialog covers the whole stage. An empty string means no
// cover; a banner alone does not count as one.
std::string SystemLayer::coverAt(double, double) const {
    return dialogs_.empty() ? std::string() : "the system dialog " + dialogs_.front().second->kind;
}

bool SystemLayer::handlePointer(host::PointerInput::Kind kind, double x, double y) {
    if (dialogs_.empty()) return false;
    // The stored stage size is used only when no player is current.
    double w = stageW_, h = stageH_;
    if (auto* player = host::Player::current()) {
        w = player->stage().stageWidth();
        h = player->stage().stageHeight();
    }
    std::string hit;
    for (auto& [id, r] : buttonRects(w, h))
        if (r.contains(x, y)) hit = id;
    switch (kind) {
        case host::PointerInput::Kind::Down:
            // Empty when the finger lands beside the buttons, so sliding onto one afterwards does
            // not press it.
            pressed_ = hit;
            break;
        case host::PointerInput::Kind::Move:
            break;
        case host::PointerInput::Kind::Up: {
            std::string was = pressed_;
            pressed_.clear();
            // Down and up must be on the same button: going down on one and lifting on another
            // presses nothing. press still applies the lock time.
            if (!hit.empty() && hit == was) press(hit);
            break;
        }
    }
    // Taken even when no button was hit, so nothing reaches the game beneath a dialog.
    return true;
}

namespace {

// The banner strip on a stage of w x h.
Rect bannerRect(const SystemLayer::BannerStrip& b, double w, double h) {
    // Turns device pixels into stage units. A banner of 150 pixels on a screen 1600 high covers 75
    // units of a stage 800 high. The lower limit of 1 prevents a division by zero.
    const int resY = std::max(1, device::screenResolutionY());
    const double bh = b.heightPixels * h / resY;
    return {0, b.top ? 0 : h - bh, w, bh};
}

// Room for the countdown line under its top-left corner: it may wrap once.
Rect statusRoom(double x, double y, double width, double size, double measured) {
    // Reserves about two lines even when one is in use, so the region still holds the text if it
    // wraps later. At size 34 with 40 measured, the height is 88.4 + 4 = 92.4.
    return {x, y, width, std::max(measured, 2.6 * size) + 4};
}

}  // namespace

// Returns regions with a hash of what each displays; a changed hash marks a region to redraw.
// Anything new that draw makes visible has to enter one of these hashes, or the screen would keep
// the old picture.
std::vector<render::LayerPart> SystemLayer::parts(double w, double h) const {
    std::vector<render::LayerPart> out;
    if (banner_ && banner_->heightPixels > 0)
        out.push_back({bannerRect(*banner_, w, h),
                       render::Hasher(1).add(banner_->label).add(banner_->heightPixels).add(banner_->top).value()});
    if (dialogs_.empty()) return out;
    const double now = rt::clock().nowMs();
    const DialogId id = dialogs_.front().first;
    const SystemDialog& d = *dialogs_.front().second;
    render::Hasher base(2);
    // Covers the parts of a dialog that stay put. The id makes two dialogs with equal texts
    // differ, and the countdown is left out so that a tick does not change the hash of the whole
    // stage.
    base.add(std::uint64_t(id)).add(int(d.style)).add(d.badge).add(d.title).add(d.message).add(d.stars);
    out.push_back({Rect{0, 0, w, h}, base.value()});
    // The recorded box holds for one dialog at one stage size, so a change of either calls for a
    // new layout.
    if (statusBox_.dialog != id || statusBox_.stageW != w || statusBox_.stageH != h) {
        // Where the countdown line goes follows the text above it: laid out once by drawing the
        // dialog onto a single pixel.
        cairo_surface_t* probe = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 1, 1);
        cairo_t* cr = cairo_create(probe);
        // Called for its side effect on statusBox_; the picture itself is thrown away.
        draw(cr, w, h);
        cairo_destroy(cr);
        cairo_surface_destroy(probe);
    }
    const std::string status = d.status ? d.status(now) : std::string();
    out.push_back({statusBox_.rect, render::Hasher(3).add(status).value()});
    const auto rects = layoutButtons(d, w, h);
    for (std::size_t i = 0; i < rects.size(); ++i) {
        // The enabled state is hashed, not the time, so a button's hash changes once, when its
        // lock ends.
        const DialogButton& b = d.buttons[i];
        out.push_back({rects[i].second, render::Hasher(4).add(b.id).add(b.label).add(b.primary)
                                            .add(now >= b.enabledAtMs).value()});
    }
    return out;
}

bool SystemLayer::draw(cairo_t* cr, double w, double h) const {
    // Returns false, with the context untouched, when there is nothing to draw.
    if (!cr || !hasContent()) return false;
    // Paired with a cairo_restore on both ways out below, so the caller's drawing state is
    // unchanged.
    cairo_save(cr);
    double now = rt::clock().nowMs();
    if (banner_ && banner_->heightPixels > 0) {
        const Rect r = bannerRect(*banner_, w, h);
        const double bh = r.height;
        cairo_rectangle(cr, r.x, r.y, r.width, r.height);
        setColour(cr, {0.96, 0.96, 0.96});
        cairo_fill(cr);
        // Moved in by half a unit, so at a scale of one to one the thin outline fills whole pixels
        // and does not blur across two.
        cairo_rectangle(cr, r.x + 0.5, r.y + 0.5, r.width - 1, r.height - 1);
        setColour(cr, {0.6, 0.6, 0.6});
        cairo_set_line_width(cr, 1);
        cairo_stroke(cr);
        // The label takes 0.45 of the strip's height, kept between 10 and 28: a strip 40 high
        // gives 18, one 100 high gives 28.
        double size = std::max(10.0, std::min(28.0, bh * 0.45));
        drawLabel(cr, banner_->label, r, size, {0.25, 0.25, 0.25});
    }
    if (dialogs_.empty()) {
        cairo_restore(cr);
        return true;
    }
    const SystemDialog& d = *dialogs_.front().second;
    std::string status = d.status ? d.status(now) : std::string();
    if (d.style == SystemDialog::Style::AdCard) {
        cairo_pattern_t* bg = cairo_pattern_create_linear(0, 0, 0, h);
        cairo_pattern_add_color_stop_rgb(bg, 0, 0.11, 0.16, 0.22);
        cairo_pattern_add_color_stop_rgb(bg, 1, 0.16, 0.28, 0.37);
        cairo_rectangle(cr, 0, 0, w, h);
        cairo_set_source(cr, bg);
        cairo_fill(cr);
        // The context holds its own reference to the pattern, so ours can be dropped here.
        cairo_pattern_destroy(bg);
        if (!d.badge.empty()) {
            Rect badge{30, 30, 110, 64};
            roundRect(cr, badge, 12);
            setColour(cr, {0.98, 0.74, 0.02});
            cairo_fill(cr);
            drawLabel(cr, d.badge, badge, 34, {0.1, 0.1, 0.1});
        }
        double y = h * 0.26;
        // Each text block moves y down by its measured height plus a gap, so a title that wraps
        // pushes the message and countdown lower.
        y += drawText(cr, d.title, 80, y, w - 160, 64, true, {1, 1, 1}) + 30;
        y += drawText(cr, d.message, 120, y, w - 240, 32, false, {0.81, 0.85, 0.86}) + 40;
        const double sh = drawText(cr, status, 120, y, w - 240, 34, true, {1.0, 0.84, 0.31});
        // Stored even when the status is empty, because parts needs a box for the line in either
        // case.
        statusBox_ = {dialogs_.front().first, w, h, statusRoom(120, y, w - 240, 34, sh)};
    } else {
        cairo_rectangle(cr, 0, 0, w, h);
        setColour(cr, {0, 0, 0, 0.55});
        cairo_fill(cr);
        Rect p = panelRect(d, w, h);
        if (d.style == SystemDialog::Style::Sheet) {
            // The panel ends at the stage's bottom edge, so the 40 extra units put the lower
            // corners, of radius 28, out of view.
            roundRect(cr, {p.x, p.y, p.width, p.height + 40}, 28);  // rounded top corners only show
        } else {
            roundRect(cr, p, 24);
        }
        setColour(cr, {1, 1, 1});
        cairo_fill(cr);
        double y = p.y + 34;
        y += drawText(cr, d.title, p.x + 36, y, p.width - 72, 40, true, {0.13, 0.13, 0.14}) + 18;
        auto rects = layoutButtons(d, w, h);
        double buttonsTop = rects.empty() ? p.bottom() - 30 : rects.front().second.y;
        // What is left for the message after a gap of 24, plus 90 for stars and 44 for a status
        // line if present. With the buttons at 500, y at 200 and stars only, that is 186.
        double room = buttonsTop - 24 - y - (d.stars ? 90 : 0) - (status.empty() ? 0 : 44);
        // The minimum of 30 matters because drawText reads a limit of 0 or less as no limit, and a
        // long message would then run over the buttons.
        y += drawText(cr, d.message, p.x + 36, y, p.width - 72, 28, false, {0.24, 0.25, 0.26}, Align::Centre,
                      std::max(30.0, room)) +
             12;
        const double sh = drawText(cr, status, p.x + 36, y, p.width - 72, 26, true, {0.1, 0.45, 0.91});
        statusBox_ = {dialogs_.front().first, w, h, statusRoom(p.x + 36, y, p.width - 72, 26, sh)};
        if (!status.empty()) y += sh + 8;
        if (d.stars) {
            // Five stars 80 apart, centred on the panel: with the centre at 450 they stand at 290,
            // 370, 450, 530 and 610.
            double cx0 = p.x + p.width / 2 - 2 * 80, cy = y + 40;
            for (int i = 0; i < 5; ++i) drawStar(cr, cx0 + i * 80, cy, 32, {0.98, 0.74, 0.02});
        }
    }
    auto rects = layoutButtons(d, w, h);
    for (std::size_t i = 0; i < rects.size(); ++i) {
        const DialogButton& b = d.buttons[i];
        const Rect& r = rects[i].second;
        // The same comparison as in isEnabled and parts, so the look, the press and the redraw
        // change at the same moment.
        bool enabled = now >= b.enabledAtMs;
        roundRect(cr, r, 18);
        // A locked button is grey even if it is the primary one.
        Colour fill = !enabled    ? Colour{0.74, 0.76, 0.78}
                      : b.primary ? Colour{0.10, 0.45, 0.91}
                                  : Colour{0.91, 0.92, 0.93};
        setColour(cr, fill);
        cairo_fill(cr);
        Colour text = !enabled ? Colour{0.45, 0.47, 0.49} : b.primary ? Colour{1, 1, 1} : Colour{0.10, 0.45, 0.91};
        drawLabel(cr, b.label, r, 30, text);
    }
    cairo_restore(cr);
    return true;
}

// Drops the dialogs without calling their callbacks. nextId_ keeps counting, so an id kept from
// before the reset does not match a later dialog, and neither does the recorded status box.
void SystemLayer::resetForTests() {
    dialogs_.clear();
    banner_.reset();
    shown_ = 0;
    pressed_.clear();
}

}  // namespace rt::services
