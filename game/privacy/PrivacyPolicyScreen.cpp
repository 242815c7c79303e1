// The privacy screen of the kit: the text's download, cache and retries, and the screen that shows
// it, dragged to scroll and closed by its button. A long page is cut to what the screen shows and
// laid out over a few frames.
#include "game/privacy/ConsentReport.h"
#include "game/privacy/PlatformPrivacy.h"
#include "game/privacy/PolicyText.h"
#include "game/privacy/PrivacyBottomBar.h"
#include "game/privacy/PrivacyPolicy.h"
#include "runtime/art/Library.h"
#include "runtime/core/Log.h"
#include "runtime/device/OpenUrl.h"
#include "runtime/display/InputEvents.h"
#include "runtime/display/Stage.h"
#include "runtime/storage/LengthPrefixed.h"

namespace game::privacy {
namespace {

constexpr const char* kLog = "[PrivacyPolicy] ";
// A press that moves less than this is a tap (it may open a link of the text).
constexpr double kTapSlop = 12;
// Bytes of the text laid out per frame (0.4 to 0.7 ms a kilobyte): a long text is laid out over a
// few frames instead of holding one up.
constexpr std::size_t kLayoutBytesPerFrame = 16u << 10;

// The downloaded page as the field shows it: cleaned, cut to what the field shows (a cut is
// logged) and its links styled.
std::string shownPage(const std::string& page) {
    using namespace policytext;
    std::string html = clean(cutHtml(page, MAX_PAGE_BYTES));
    const bool cut = page.size() > MAX_PAGE_BYTES || html.size() > MAX_SHOWN_BYTES;
    html = cutHtml(html, MAX_SHOWN_BYTES);
    if (cut)
        rt::log(kLog, "the privacy page is " + std::to_string(page.size()) +
                          " bytes, more than the screen shows: only the first " + std::to_string(html.size()) +
                          " bytes of its cleaned text are shown");
    return styleLinks(html);
}

// The walk starts at the object itself, so an object counts as inside itself; a null object gives
// false.
bool inside(const rt::DisplayObject* obj, const rt::DisplayObject* ancestor) {
    for (auto* o = obj; o; o = o->parent())
        if (o == ancestor) return true;
    return false;
}

}  // namespace

PrivacyPolicy::PrivacyPolicy() {
    screen_ = rt::art::Library::instance().createAs<rt::MovieClip>("McPolicy");
    if (!screen_) {
        rt::log(kLog, "no art McPolicy; the privacy screen is empty");
        screen_ = std::make_shared<rt::MovieClip>();
    }
    screen_->setName(SCREEN_NAME);
    bottomBar_ = PrivacyBottomBar::make();
    auto txt = textField();
    if (txt) {
        // The art's position and format have to be read before updText runs, because the connect
        // message changes both. txtYs_ then serves as the upper scroll limit and textFormat_ as
        // the format for the real text.
        txtYs_ = txt->y();
        textFormat_ = txt->defaultTextFormat();
        if (auto mask = screen_->getChildByName("txtMask")) txt->setMask(mask);
    }
    retryListener_ = screen_->addEventListener(rt::Event::ENTER_FRAME, [this](rt::Event&) { efLoadingTextFromServer(); });
    // The cached text, as it was put into the field last time (no cleaning again).
    auto cached = loadString(TEXT_FILE);
    // A missing or unreadable cache becomes "" here, which puts up the connect message and so
    // keeps the retries counting.
    updText(cached ? *cached : std::string(), false);
}

std::shared_ptr<rt::TextField> PrivacyPolicy::textField() const {
    return screen_ ? std::dynamic_pointer_cast<rt::TextField>(screen_->getChildByName("txt")) : nullptr;
}

// The field's own text is the state: no separate flag records whether a usable text arrived.
// Without a field the answer is true.
bool PrivacyPolicy::showsConnectMessage() const {
    auto txt = textField();
    return !txt || txt->text() == TXT_PLEASE_CONNECT;
}

std::string PrivacyPolicy::getStoragePlace(const std::string& file) { return std::string(DIRECTORY) + "/" + file; }

std::optional<std::string> PrivacyPolicy::loadString(const std::string& file) {
    std::string place = getStoragePlace(file);
    if (!rt::storage::exists(rt::storage::Folder::App, place)) return std::string();
    auto text = rt::storage::readUTFFile(rt::storage::Folder::App, place);
    if (!text) rt::log(kLog, "the file " + place + " cannot be read; taken as no text");
    return text;
}

// The directory is created before each write, and only the write decides the result.
bool PrivacyPolicy::saveString(const std::string& file, const std::string& text) {
    rt::storage::createDirectory(rt::storage::Folder::App, DIRECTORY);
    return rt::storage::writeUTFFile(rt::storage::Folder::App, getStoragePlace(file), text);
}

// Both values are percent-encoded so that a character such as "&" in them cannot split the query.
std::string PrivacyPolicy::textUrl() const {
    PlatformPrivacy platform;
    return consentBaseAddress() + "privacy.mobile.html?application_id=" + percentEncode(platform.applicationID()) +
           "&os=" + percentEncode(platform.platformOS());
}

void PrivacyPolicy::requestText() {
    if (consentBaseAddress().empty()) {
        rt::log(kLog, "no consent service address: the privacy text is not asked for");
        return;
    }
    auto& http = rt::net::Http::instance();
    // One text request runs at a time; a retry that comes due while the last one is still open
    // replaces it.
    if (textRequest_) http.cancel(textRequest_);
    textRequest_ = http.get(textUrl(), [this](const rt::net::Response& r) { getTextFromHtml(r); });
}

void PrivacyPolicy::getTextFromHtml(const rt::net::Response& r) {
    textRequest_ = 0;
    if (!r.ok()) {
        // An error page is no privacy text: nothing is shown or cached, and the retries go on.
        rt::debugLine("[errorPrivacyLoad]:" + (r.status ? "HTTP " + std::to_string(r.status) : r.error));
        return;
    }
    disposeLoading();
    updText(r.body, true);
}

// This ends the retries but leaves a request already under way alone. The id is set to 0, so a
// second call does nothing.
void PrivacyPolicy::disposeLoading() {
    if (retryListener_ && screen_) screen_->removeEventListener(retryListener_);
    retryListener_ = 0;
}

void PrivacyPolicy::efLoadingTextFromServer() {
    if (auto par = par_.lock(); par && par->currentFrame() != parFrm_) {
        disposeLoading();
        return;
    }
    if (!showsConnectMessage() || callCount_ >= CALL_TRY_MAX) return;
    if (--callDelay_ > 0) return;
    callDelay_ = CALL_TRY_EVERY_SEC;
    ++callCount_;
    // A download still under way (a long page on a slow network) is left to finish: asking again
    // would throw away what has come and start from nothing, so a page that takes longer than the
    // retry interval would never show.
    if (textRequest_) {
        rt::log(kLog, "the privacy text is still coming: no new request");
        return;
    }
    requestText();
}

void PrivacyPolicy::updText(const std::string& text, bool cleaning) {
    auto txt = textField();
    if (!txt) return;
    stopLayingOut();
    if (!policytext::isPrivacyText(text)) {
        txt->setHeight(100);
        auto format = txt->defaultTextFormat();
        format.size = 35;
        format.font = "_sans";
        txt->setDefaultTextFormat(format);
        txt->setText(TXT_PLEASE_CONNECT);
        txt->setY(txtYm_);
        placeThumb();
        return;
    }
    txt->setY(-340);
    placeThumb();
    txt->setHeight(15000);
    txt->setDefaultTextFormat(textFormat_);
    txt->setHtmlText(cleaning ? shownPage(text) : text);
    if (cleaning) {
        std::string shown = txt->htmlText();
        if (shown.size() > rt::storage::kMaxUTFBytes)
            rt::log(kLog, "the privacy text is " + std::to_string(shown.size()) + " bytes, over what the cache holds; shown, not cached");
        else if (!saveString(TEXT_FILE, shown))
            rt::log(kLog, "the privacy text could not be cached");
    }
    if (txt->text().size() <= kLayoutBytesPerFrame && txt->prepareLayout(kLayoutBytesPerFrame)) {
        fitFieldToText();
        return;
    }
    // A long text is laid out in the frames to come (this one has converted it), and until then
    // the field scrolls within the height it has.
    txtYm_ = 400 - txt->height();
    layoutListener_ = screen_->addEventListener(rt::Event::ENTER_FRAME, [this](rt::Event&) { efLayingOutText(); });
}

void PrivacyPolicy::fitFieldToText() {
    auto txt = textField();
    if (!txt) return;
    txt->setHeight(txt->textHeight() + 100);
    txtYm_ = 400 - txt->height();
}

void PrivacyPolicy::efLayingOutText() {
    auto txt = textField();
    if (txt && !txt->prepareLayout(kLayoutBytesPerFrame)) return;
    stopLayingOut();
    fitFieldToText();
    if (txt && txt->y() < txtYm_) txt->setY(txtYm_);
    placeThumb();
}

void PrivacyPolicy::stopLayingOut() {
    if (layoutListener_ && screen_) screen_->removeEventListener(layoutListener_);
    layoutListener_ = 0;
}

// The thumb has no position of its own; it is worked out from the text's y and the two limits, so
// each move of the text must be followed by this call.
void PrivacyPolicy::placeThumb() {
    auto txt = textField();
    auto thumb = screen_->getChildByName("btnScroll");
    if (txt && thumb) thumb->setY(policytext::thumbY(txt->y(), txtYs_, txtYm_));
}

void PrivacyPolicy::show(rt::DisplayObject* container) {
    rt::Stage* st = container ? container->stage() : nullptr;
    if (!st) {
        rt::log(kLog, "show: the container is not on the stage");
        return;
    }
    // The guard keeps a second show() from adding the listeners twice; disposeScrolling() clears
    // it so that the next show() adds them again.
    if (!inited_) {
        inited_ = true;
        scrollListener_ = screen_->addEventListener(rt::Event::ENTER_FRAME, [this](rt::Event&) { efTextScrolling(); });
        downListener_ = screen_->addEventListener(rt::MouseEvent::MOUSE_DOWN, [this](rt::Event& e) { hndDown(e); });
        clickListener_ = screen_->addEventListener(rt::MouseEvent::CLICK, [this](rt::Event& e) { onTextClick(e); });
        // The release is listened for on the stage because the pointer may have left the screen by
        // then, and press_ would otherwise stay true. The stage is remembered so the listener can
        // be removed from the same one.
        upListener_ = st->addEventListener(rt::MouseEvent::MOUSE_UP, [this](rt::Event&) { press_ = false; });
        upStage_ = std::static_pointer_cast<rt::Stage>(st->self());
    }
    st->addChild(screen_);
    screen_->setX(st->stageWidth() / 2.0);
    screen_->setY(st->stageHeight() / 2.0);
    // The art is laid out for a height of 768, so a stage 1536 high gives a scale of 2. Both axes
    // take the height's scale; the width plays no part.
    double s = st->stageHeight() / 768.0;
    screen_->setScaleX(s);
    screen_->setScaleY(s);
}

// The scroll listeners go while the screen is taken down, but the retry listener is left in place.
void PrivacyPolicy::hide() {
    if (!screen_ || !screen_->parent()) return;
    disposeScrolling();
    screen_->parent()->removeChild(screen_.get());
}

void PrivacyPolicy::disposeScrolling() {
    if (!screen_) return;
    // The loop goes over the addresses of the ids so that each field itself is set to 0.
    for (auto* id : {&scrollListener_, &downListener_, &clickListener_}) {
        if (*id) screen_->removeEventListener(*id);
        *id = 0;
    }
    if (auto st = upStage_.lock(); st && upListener_) st->removeEventListener(upListener_);
    upListener_ = 0;
    inited_ = false;
    press_ = false;
}

void PrivacyPolicy::hndDown(rt::Event& e) {
    e.stopImmediatePropagation();
    auto* st = screen_->stage();
    // Two copies are kept: lastMouseY_ moves along with the drag, while pressMouseY_ stays for the
    // tap test in onTextClick.
    lastMouseY_ = pressMouseY_ = st ? st->mouseY() : 0;
    auto close = screen_->getChildByName("btnClose");
    auto* target = dynamic_cast<rt::DisplayObject*>(e.target());
    // The close button acts on the press, not the release, and returns before press_ is set, so no
    // drag starts.
    if (close && inside(target, close.get())) {
        hide();
        return;
    }
    press_ = true;
}

void PrivacyPolicy::efTextScrolling() {
    if (!press_) return;
    auto txt = textField();
    auto* st = screen_->stage();
    if (!txt || !st) return;
    double my = st->mouseY();
    // The pointer moves in stage units; the screen is scaled to the stage's height.
    double scale = screen_->scaleY() != 0 ? screen_->scaleY() : 1;
    // Dividing by the scale keeps the text under the pointer: at scale 2, a move of 30 stage units
    // shifts it by 15.
    double y = txt->y() + (my - lastMouseY_) / scale;
    lastMouseY_ = my;
    // The lower limit is tested last and wins if the two cross. lastMouseY_ was already updated,
    // so after pulling past an end the text moves as soon as the pointer turns back.
    if (y > txtYs_) y = txtYs_;
    if (y < txtYm_) y = txtYm_;
    txt->setY(y);
    placeThumb();
}

// A click opens a link only if it hit the text field and the pointer ended within 12 stage units
// of the press: from 500 to 508 is a tap, to 515 a drag.
void PrivacyPolicy::onTextClick(rt::Event& e) {
    auto* st = screen_->stage();
    auto txt = textField();
    auto* me = dynamic_cast<rt::MouseEvent*>(&e);
    if (!st || !txt || !me || e.target() != txt.get()) return;
    if (std::abs(st->mouseY() - pressMouseY_) > kTapSlop) return;  // a drag, not a tap
    // The stage point is turned into the field's own coordinates, which takes scrolling and scale
    // into account.
    std::string url = txt->linkAtPoint(txt->globalToLocal({me->stageX, me->stageY}));
    if (url.empty()) return;
    if (!policytext::isWebAddress(url)) {
        rt::log(kLog, "a link of the privacy text that is not a web address is not opened");
        return;
    }
    rt::device::openUrl(url);
}

}  // namespace game::privacy
