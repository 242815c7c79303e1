/*
 * Scrolls a long list through a small pool of row clips. The pointer handlers only record state
 * (pressed, arrow speed, row hit); onFrame() turns that state into a speed once a frame, and
 * moveList() shifts the row container and reuses rows that have left the view. drawRow() asks
 * entryAt_ for an entry by index each time a row is given one, so redraw() must supply the keys
 * before anything shows. show() has to name a stage before setVisible(true) can open the view.
 */
#include "game/publisher/construct/MoreGamesAppView.h"

#include <algorithm>
#include <cmath>

#include "game/localization/LocVOBRELIX.h"
#include "game/publisher/VobRelix.h"
#include "runtime/art/Library.h"
#include "runtime/core/Log.h"
#include "runtime/display/Bitmap.h"
#include "runtime/display/InputEvents.h"
#include "runtime/display/TextField.h"

namespace game::publisher {
namespace {

constexpr const char* kLog = "[VOBRELIX] ";

// Missing art gives an empty clip, not null: skin_ and each row's clip are used without null
// checks throughout.
std::shared_ptr<rt::MovieClip> makeClip(const std::string& symbol) {
    if (auto clip = rt::art::Library::instance().createAs<rt::MovieClip>(symbol)) return clip;
    rt::log(kLog, "more games: no art for " + symbol);
    return std::make_shared<rt::MovieClip>();
}

// Accepts null and returns null, so lookups can be chained through art that lacks a part.
std::shared_ptr<rt::DisplayObjectContainer> part(const rt::DisplayObjectContainer* in, const std::string& name) {
    return in ? in->child<rt::DisplayObjectContainer>(name) : nullptr;
}

std::shared_ptr<rt::TextField> field(const rt::DisplayObjectContainer* in, const std::string& name) {
    return in ? in->child<rt::TextField>(name) : nullptr;
}

void writeKey(const std::shared_ptr<rt::TextField>& f, const char* key) {
    if (f) LocVOBRELIX::INS()->locText(*f, key, 1, true, LocalizationBase::CASE_UP);
}

}  // namespace

MoreGamesAppView::MoreGamesAppView(EntryAt entryAt, Click click) : entryAt_(std::move(entryAt)), click_(std::move(click)) {
    build();
}

// Stage handlers go first: they capture this and are registered on an object the view does not
// own.
MoreGamesAppView::~MoreGamesAppView() {
    detachStage();
    // The skin may outlive the view on the stage: none of its handlers may reach this object again.
    for (auto& row : pool_) row.clip->removeAllEventListeners();
    auto head = part(skin_.get(), "mcHead");
    for (auto button : {part(head.get(), "btnClose"), part(skin_.get(), "btnUp"), part(skin_.get(), "btnDown")})
        if (button) button->removeAllEventListeners();
    skin_->removeAllEventListeners();
    if (auto* parent = skin_->parent()) parent->removeChild(skin_.get());
}

void MoreGamesAppView::build() {
    skin_ = makeClip("McMoreGamesAppSkin");
    skin_->setName("moreGamesApp");
    list_ = std::make_shared<rt::Sprite>();
    list_->setName("list");
    list_->setY(-268);
    rows_ = std::make_shared<rt::Sprite>();
    rows_->setName("rows");
    rows_->setY(TOP);
    list_->addChild(rows_);
    // Above the backmost part: the header and the arrows lie over the rows.
    skin_->addChildAt(list_, skin_->numChildren() > 0 ? 1 : 0);

    for (int j = 0; j < POOL; ++j) {
        Row row;
        row.clip = makeClip("McMoreGamesAppBtn");
        row.clip->setName("row" + std::to_string(j));
        row.clip->setY(BTN_H * j);
        row.inx = j;
        if (auto install = part(row.clip.get(), "btnInstall")) install->setMouseChildren(false);
        if (auto circle = row.clip->child<rt::MovieClip>("loadingCircle")) circle->gotoAndStop(1);
        rows_->addChild(row.clip);
        writeTexts(row);
        // The handlers keep the clip's address, not a Row pointer or an index: the Row is moved
        // into pool_ below, and recycling later rotates the pool, while the clip stays the same
        // object.
        const rt::DisplayObject* target = row.clip.get();
        row.clip->addEventListener(rt::MouseEvent::MOUSE_DOWN, [this, target](rt::Event&) { hitRow_ = target; });
        row.clip->addEventListener(rt::MouseEvent::MOUSE_UP, [this, target](rt::Event& e) {
            Row* r = rowOf(target);
            // A tap counts only when the press began on this same row, the drag never turned into
            // a scroll, and the row shows an entry. Otherwise the event goes on to the stage
            // handler, which ends the drag.
            if (!r || hitRow_ != target || scrolling_ || !r->gl || !r->clip->visible()) return;
            // Copied first, so a redraw during click_ that replaces r->gl does not change the
            // entry being handed over.
            GameInfoPtr entry = r->gl;
            arrowSpeed_ = 0;
            pressed_ = false;
            scrolling_ = false;
            // The stage's release handler is not reached after this, which is why the press,
            // scroll and arrow state is cleared here as well.
            e.stopPropagation();
            if (click_) click_(entry);
        });
        pool_.push_back(std::move(row));
    }
    for (auto& row : pool_) drawRow(row, row.inx);

    auto head = part(skin_.get(), "mcHead");
    writeKey(field(head.get(), "txt"), LocVOBRELIX::IDS_TR_MORE_GAMES);
    if (auto close = part(head.get(), "btnClose")) {
        close->addEventListener(rt::MouseEvent::MOUSE_UP, [this](rt::Event&) {
            if (!visible()) return;
            // Listeners run while visible() is still true; the skin leaves the stage only
            // afterwards.
            VobRelix::DISPACHER().dispatchEvent(rt::Event(VobRelix::MORE_APPS_DISMISSED));
            setVisible(false);
        });
    }
    if (auto up = part(skin_.get(), "btnUp")) {
        up->addEventListener(rt::MouseEvent::MOUSE_DOWN, [this](rt::Event& e) {
            arrowSpeed_ = -BTN_SCROLL_SPD;
            // Keeps the press from the stage handler, which would set pressed_ and let pointer
            // movement overwrite the arrow's speed. The release does reach the stage, and there
            // arrowSpeed_ goes back to 0.
            e.stopPropagation();
        });
    }
    if (auto down = part(skin_.get(), "btnDown")) {
        down->addEventListener(rt::MouseEvent::MOUSE_DOWN, [this](rt::Event& e) {
            arrowSpeed_ = BTN_SCROLL_SPD;
            e.stopPropagation();
        });
    }
    skin_->addEventListener(rt::Event::ENTER_FRAME, [this](rt::Event&) { onFrame(); });
    skin_->setVisible(false);
    skin_->setX(5000);
}

void MoreGamesAppView::writeTexts(Row& row) {
    writeKey(field(part(row.clip.get(), "btnInstall").get(), "txt"), LocVOBRELIX::IDS_TR_INSTALL);
    writeKey(field(part(row.clip.get(), "featured").get(), "txt"), LocVOBRELIX::IDS_TR_NEW);
}

MoreGamesAppView::Row* MoreGamesAppView::rowOf(const rt::DisplayObject* target) {
    for (auto& row : pool_)
        if (row.clip.get() == target) return &row;
    return nullptr;
}

double MoreGamesAppView::rowsY() const { return rows_->y(); }

// With 20 entries this is 2560 - 843 = 1717; with 6 it would be -75 and becomes 0, so a short list
// stays put. Never being negative also keeps the clamp in moveList() valid.
double MoreGamesAppView::endOffset() const {
    return std::max(0.0, double(BTN_H) * double(keys_.size()) - 843.0);
}

std::vector<int> MoreGamesAppView::rowIndexes() const {
    std::vector<int> out;
    for (const auto& row : pool_) out.push_back(row.inx);
    return out;
}

// The scroll position and each row's index stay as they are; only the entries behind the indexes
// change.
void MoreGamesAppView::redraw(const std::vector<std::string>& keys) {
    keys_ = keys;
    for (auto& row : pool_) drawRow(row, row.inx);
}

// An index outside the list, or one without an entry, hides the row and clears gl, which also
// makes the tap handler ignore it. Callers may therefore pass indexes past the end.
void MoreGamesAppView::drawRow(Row& row, int index) {
    row.inx = index;
    row.clip->setY(double(BTN_H) * index);
    auto title = field(row.clip.get(), "txtTitle");
    const int n = int(keys_.size());
    GameInfoPtr entry = (index >= 0 && index < n && entryAt_) ? entryAt_(index) : nullptr;
    if (!entry) {
        row.gl = nullptr;
        row.clip->setVisible(false);
        if (index >= n && title) title->setText("");
        return;
    }
    row.gl = entry;
    row.clip->setVisible(true);
    if (title) title->setText(entry->title);
    if (auto badge = row.clip->getChildByName("featured")) badge->setVisible(entry->featured != 0);
    drawIcon(row);
}

// Starts from the loading look and removes the old picture, because a recycled row still carries
// the icon of its former entry. The skeleton is hidden, not removed, since later calls read its
// size and position for the next icon.
void MoreGamesAppView::drawIcon(Row& row) {
    auto ico = part(row.clip.get(), "ico");
    auto circle = row.clip->getChildByName("loadingCircle");
    auto skeleton = ico ? ico->getChildByName("skeleton") : nullptr;
    if (skeleton) skeleton->setVisible(true);
    if (circle) circle->setVisible(true);
    if (row.picture) {
        if (auto* parent = row.picture->parent()) parent->removeChild(row.picture.get());
        row.picture.reset();
    }
    if (!ico || !row.gl || !row.gl->icon_loaded || !row.gl->icon_bmp) return;
    auto picture = std::make_shared<rt::Bitmap>(row.gl->icon_bmp, true);
    picture->setName("icon");
    const double w = skeleton ? skeleton->width() : ICON_SIDE, h = skeleton ? skeleton->height() : ICON_SIDE;
    if (skeleton) {
        picture->setX(skeleton->x());
        picture->setY(skeleton->y());
    }
    ico->addChild(picture);
    if (picture->bitmapData()->width() > 0 && picture->bitmapData()->height() > 0) {
        picture->setWidth(w);
        picture->setHeight(h);
    }
    row.picture = picture;
    if (skeleton) skeleton->setVisible(false);
    if (circle) circle->setVisible(false);
}

void MoreGamesAppView::show(rt::Stage& stage) {
    // Without this a second show() would register the pointer handlers twice.
    detachStage();
    auto st = std::static_pointer_cast<rt::Stage>(stage.self());
    stage_ = st;
    stageListeners_.push_back(st->addEventListener(rt::MouseEvent::MOUSE_DOWN, [this](rt::Event&) {
        if (pressed_) return;
        auto st = stage_.lock();
        pressed_ = true;
        lastY_ = st ? std::trunc(st->mouseY()) : 0;
        fling_ = 0;
    }));
    stageListeners_.push_back(st->addEventListener(rt::MouseEvent::MOUSE_UP, [this](rt::Event&) {
        arrowSpeed_ = 0;
        pressed_ = false;
        scrolling_ = false;
    }));
    setVisible(true);
}

void MoreGamesAppView::detachStage() {
    if (auto st = stage_.lock())
        for (auto id : stageListeners_) st->removeEventListener(id);
    stageListeners_.clear();
    stage_.reset();
}

// Judged by the parent, not by the visible flag, so a skin taken off the stage by other code also
// counts as closed.
bool MoreGamesAppView::visible() const { return skin_->parent() != nullptr; }

// Opening needs a living stage and otherwise does nothing. Closing leaves the stage handlers
// registered, so the view can be opened again on the same stage without show().
void MoreGamesAppView::setVisible(bool open) {
    if (open) {
        auto st = stage_.lock();
        if (!st) return;
        skin_->setVisible(true);
        skin_->setX(0);
        LocVOBRELIX::INS()->loadCookiesOrUseOSlangOrSetDefault();
        // Each axis is scaled on its own: a 2560 x 1440 stage gives 2 across and 1.5 down.
        skin_->setScaleX(st->stageWidth() / DESIGN_W);
        skin_->setScaleY(st->stageHeight() / DESIGN_H);
        st->addChild(skin_);
    } else {
        if (!stage_.lock() && !visible()) return;
        skin_->setVisible(false);
        skin_->setX(5000);
        if (auto* parent = skin_->parent()) parent->removeChild(skin_.get());
    }
    speed_ = 0;
    pressed_ = false;
}

void MoreGamesAppView::onFrame() {
    if (!visible()) return;
    const int n = int(keys_.size());
    const double c = rowsY();
    // 1. A held arrow drives the speed.
    if (arrowSpeed_ != 0) speed_ = arrowSpeed_;
    // 2. Arrows: up while the list has moved, down until it is about 1.2 rows less the border short
    //    of its end; neither for a list that fits.
    auto up = skin_->getChildByName("btnUp");
    auto down = skin_->getChildByName("btnDown");
    const bool fits = n <= VISIBLE_BUTTONS_ON_SCREEN;
    if (up) up->setVisible(!fits && c < TOP);
    // With 20 entries the limit is trunc(153.6 - 1408) = -1254, so the arrow goes at offset 1638,
    // 79 before the end at 1717.
    if (down) down->setVisible(!fits && c > std::trunc(153.6 - double(BTN_H) * (n - 9)));
    // 3. The loading circles turn.
    if (++circleFrame_ >= 20) circleFrame_ = 1;
    for (auto& row : pool_)
        if (auto circle = row.clip->child<rt::MovieClip>("loadingCircle"); circle && circle->visible())
            circle->gotoAndStop(circleFrame_);
    // 4.-7. The pointer.
    auto st = stage_.lock();
    const double y = st ? std::trunc(st->mouseY()) : lastY_;
    if (pressed_) {
        // Moving the pointer up gives a positive speed, which moves the list up: from 500 to 480
        // is 20. fling_ keeps the strongest recent speed and is halved each frame, so a pause
        // before release weakens the throw.
        speed_ = lastY_ - y;
        lastY_ = y;
        if (std::fabs(speed_) > std::fabs(fling_)) fling_ = speed_;
    } else {
        // Also applies to a held arrow: 36 becomes 32.4, so the list moves 32 units a frame and
        // glides on after release.
        speed_ *= 0.9;
    }
    // The first frame after a release starts the glide: a drag of 20 in the frame before leaves
    // fling_ at 10.
    if (wasPressed_ && !pressed_) speed_ = fling_;
    wasPressed_ = pressed_;
    fling_ /= 2;
    // Movement of up to 3 units a frame still counts as a tap. Once set, the flag stays until
    // release, even if the pointer slows down.
    if (pressed_ && std::fabs(speed_) > 3) scrolling_ = true;
    // 8.-9. Move in whole-pixel steps of at most one row, so that recycling keeps up.
    if (std::fabs(speed_) < 1) return;
    double rest = speed_;
    const double sign = rest < 0 ? -1 : 1;
    while (std::fabs(rest) >= BTN_H) {
        moveList(int(sign * BTN_H));
        rest -= sign * BTN_H;
    }
    moveList(int(std::trunc(rest)));
}

// Positive steps move towards the end. Row clips keep their place at 128 times their index; only
// the container moves, so a recycled row needs nothing but a new index.
void MoreGamesAppView::moveList(int step) {
    if (step == 0) return;
    const int n = int(keys_.size());
    const double d = std::clamp(offset() + step, 0.0, endOffset());
    rows_->setY(TOP - d);
    // Recycle two rows at a time, with a hysteresis of two rows.
    while (d > 256.0 * (k_ + 2) && 2 * k_ + 11 < n) {
        std::rotate(pool_.begin(), pool_.begin() + 2, pool_.end());
        ++k_;
        drawRow(pool_[POOL - 2], 2 * k_ + 9);
        drawRow(pool_[POOL - 1], 2 * k_ + 10);
    }
    while (d < 256.0 * k_) {
        std::rotate(pool_.begin(), pool_.end() - 2, pool_.end());
        --k_;
        drawRow(pool_[0], 2 * k_);
        drawRow(pool_[1], 2 * k_ + 1);
    }
}

}  // namespace game::publisher
