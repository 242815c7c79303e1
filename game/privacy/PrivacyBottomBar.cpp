/*
 * Builds the cookie bar from library art, lays it out along the bottom of the stage and passes its
 * clicks on to the privacy kit. make() creates the bar and attaches the handlers; show() places
 * and scales it, then leaves the layout to setBarHeight(), which can also be called later for a
 * new height. Text is fitted by writeInArea(), whose resulting size is used again for the HTML
 * version with the link. Missing art children are skipped throughout.
 */
#include "game/privacy/PrivacyBottomBar.h"

#include <cmath>

#include "game/privacy/PolicyText.h"
#include "game/privacy/PrivacyPolicy.h"
#include "runtime/art/Library.h"
#include "runtime/core/Log.h"
#include "runtime/display/InputEvents.h"
#include "runtime/display/Stage.h"
#include "runtime/net/Http.h"

namespace game::privacy {
namespace {
constexpr const char* kLog = "[PrivacyPolicy] ";

// The messages are plain text placed inside HTML markup. Going character by character keeps the
// inserted entities from being escaped a second time: "a<b" becomes "a&lt;b".
std::string escapeHtml(const std::string& s) {
    std::string out;
    for (char c : s) {
        if (c == '<') out += "&lt;";
        else if (c == '>') out += "&gt;";
        else if (c == '&') out += "&amp;";
        else out += c;
    }
    return out;
}
}  // namespace

std::shared_ptr<PrivacyBottomBar> PrivacyBottomBar::make() {
    auto bar = rt::art::Library::instance().createAs<PrivacyBottomBar>(SYMBOL);
    if (!bar) {
        rt::log(kLog, "no art McPrivacyBottomBar; the cookie bar is empty");
        bar = std::make_shared<PrivacyBottomBar>();
    }
    bar->setName(NAME);
    bar->bind();
    return bar;
}

std::shared_ptr<rt::TextField> PrivacyBottomBar::field(const std::string& name) const {
    return std::dynamic_pointer_cast<rt::TextField>(getChildByName(name));
}

void PrivacyBottomBar::bind() {
    // The listeners sit on the bar's own children, so a strong pointer in them would form a cycle
    // and the bar would never be freed.
    std::weak_ptr<PrivacyBottomBar> weak = selfAs<PrivacyBottomBar>();
    if (auto link = getChildByName("link")) {
        // Fully transparent: it serves as a touch area that setBarHeight() moves over the visible
        // link words. The text field's own link event leads to the same handler.
        link->setAlpha(0);
        link->addEventListener(rt::MouseEvent::MOUSE_DOWN, [weak](rt::Event&) {
            if (auto s = weak.lock()) s->hndShowPrivacy();
        });
    }
    if (auto txt = field("txt"))
        txt->addEventListener(rt::TextEvent::LINK, [weak](rt::Event&) {
            if (auto s = weak.lock()) s->hndShowPrivacy();
        });
    if (auto ok = getChildByName("btnOk"))
        ok->addEventListener(rt::MouseEvent::MOUSE_DOWN, [weak](rt::Event&) {
            if (auto s = weak.lock()) s->hndOk();
        });
}

void PrivacyBottomBar::hndShowPrivacy() {
    if (auto* p = parent()) PrivacyPolicy::INS().show(p);
    // The privacy screen has already been opened by now; the address only decides whether a
    // request follows. An empty one ends quietly, a refused one is logged.
    if (!policytext::isWebAddress(learnMoreLink_)) {
        if (!learnMoreLink_.empty()) rt::log(kLog, "the learn-more address is not a web address; not requested");
        return;
    }
    std::string url = learnMoreLink_;
    // The answer is used for a debug line only. The callback captures a copy of the address and
    // not the bar, so the bar may be gone when it runs.
    rt::net::Http::instance().get(url, [url](const rt::net::Response& r) {
        if (r.ok())
            rt::debugLine("[LEAR_MORE_CLICK]:" + url);
        else
            rt::debugLine("[errorLEAR_MORE_CLICK]:" + (r.status ? "HTTP " + std::to_string(r.status) : r.error));
    });
}

void PrivacyBottomBar::hndOk() {
    auto& kit = PrivacyPolicy::INS();
    kit.saveAgree();
    kit.hideBar();
}

void PrivacyBottomBar::show(rt::DisplayObject& container, int height, const std::string& message,
                            const std::string& learnMore, const std::string& learnMoreLink,
                            const std::string& btnOkText) {
    learnMoreLink_ = learnMoreLink;
    rt::Stage* st = container.stage();
    if (!st) {
        rt::log(kLog, "the cookie bar's container is not on the stage");
        return;
    }
    stageHeight_ = st->stageHeight();
    st->addChild(selfAs<PrivacyBottomBar>());
    setX(st->stageWidth() / 2.0);
    // The art is laid out for a stage 768 units high. On a stage 1536 high the scale is 2, so a
    // bar of height 150 covers 300 units and its y becomes 1236.
    double s = st->stageHeight() / 768.0;
    setScaleX(s);
    setScaleY(s);
    setY(st->stageHeight() - height_ * s);
    // An empty argument keeps the current text, at first the built-in default. The link address,
    // by contrast, is replaced on every call, even by an empty one.
    if (!message.empty()) message_ = message;
    if (!learnMore.empty()) learnMore_ = learnMore;
    setBarHeight(height);
    if (auto ok = std::dynamic_pointer_cast<rt::DisplayObjectContainer>(getChildByName("btnOk")))
        if (auto t = std::dynamic_pointer_cast<rt::DisplayObjectContainer>(ok->getChildByName("txt")))
            if (auto tf = std::dynamic_pointer_cast<rt::TextField>(t->getChildByName("txt"))) writeInArea(*tf, btnOkText, 1, 28, false);  // the label is centred by its art
}

void PrivacyBottomBar::setBarHeight(int h) {
    height_ = h;
    if (auto bg = getChildByName("bg")) bg->setHeight(h);
    auto ok = getChildByName("btnOk");
    if (ok) {
        ok->setY(h / 2.0);
        ok->setScaleX(1.5);
        ok->setScaleY(1.5);
        // A button taller than the bar is reduced to h + 10, and its horizontal scale then follows
        // the vertical one to keep its proportions.
        if (ok->height() > h) {
            ok->setHeight(h + 10);
            ok->setScaleX(ok->scaleY());
        }
    }
    auto txt = field("txt");
    if (txt) {
        txt->setHeight(h);
        // The fit is measured on the plain text, message and link words together, because the HTML
        // set afterwards replaces it and needs a fixed font size.
        double size = writeInArea(*txt, message_ + " " + learnMore_, 3, 48);
        std::string html = "<font size=\"" + std::to_string(int(size)) + "\">" + escapeHtml(message_) +
                           " <a href=\"event:hndShowPrivacy\"><font color=\"" + policytext::LINK_COLOR + "\"><b>" +
                           escapeHtml(learnMore_) + "</b></font></a></font>";
        txt->setHtmlText(html);
        // Index of the first link character: the message's characters plus one for the space. For
        // "Hi" the space is at 2 and the link begins at 3. Code points are counted, not bytes, so
        // accented letters do not shift it.
        int first = int(policytext::characters(message_)) + 1;
        if (auto link = getChildByName("link")) {
            rt::Rect at = txt->getCharBoundaries(first);
            link->setX(txt->x() + at.x);
            link->setY(txt->y() + at.y + 5);
        }
    }
    // stageHeight_ is 0 until show() has found a stage, so an earlier call sets the sizes but not
    // the position.
    if (stageHeight_ > 0 && ok) {
        setY(stageHeight_ - h * scaleY());
        // Distance from the button's lower edge to the stage bottom, taking the button's y as its
        // centre. At scale 1 on a 768 stage with h 100, a button 110 high ends at 668 + 50 + 55 =
        // 773, so d is -5 and the button moves up by 5.
        double d = stageHeight_ - (y() + scaleY() * (ok->y() + ok->height() / 2));
        if (d < 0) ok->setY(ok->y() + d);
    }
}

double PrivacyBottomBar::writeInArea(rt::TextField& field, const std::string& text, int maxLine, double size,
                                     bool toCenter) {
    auto format = field.defaultTextFormat();
    format.bold = true;
    double w = std::floor(field.boxWidth()), h = std::floor(field.boxHeight());
    double c = h / 2;
    double start = size == -1 ? format.size : (size < -1 ? 29 : size);
    double k = 1;
    double ratio = field.scaleY() != 0 ? std::round(field.scaleX() / field.scaleY() * 100) : 100;
    // Fields squeezed horizontally to 75 or 80 percent of their vertical scale have their text
    // width counted 10 percent larger, so a smaller size is chosen.
    if (ratio == 75 || ratio == 80) k = 1.1;
    double cur = start;
    field.setMultiline(true);
    field.setWordWrap(true);
    for (int pass = 0; pass < 100; ++pass) {
        format.size = cur;
        field.setDefaultTextFormat(format);
        field.setText(text);
        bool fits = field.numLines() <= maxLine && field.textHeight() + 5 <= h && field.textWidth() * k + 5 <= w;
        // Leaving before the decrement keeps cur equal to the size last written to the field. Size
        // 1 is accepted even if the text still does not fit.
        if (fits || cur <= 1) break;
        cur -= 1;
    }
    if (toCenter) field.setY(-2 + c - field.textHeight() * (field.scaleX() / (field.scaleY() ? field.scaleY() : 1)) / 2);
    return cur;
}

}  // namespace game::privacy
