/*
 * Keeps two campaigns, the one on display and the one waiting, and turns the first into a banner.
 * setNextCampaign stores the waiting one and makes its icons, takeNext moves data and icons over
 * together, and build then lays them out through constructV1 or constructV2. In version 2 the
 * art's frame event drives carousel, which along with the arrows and arriving pictures ends in
 * showNextBannerIcon. Icons are matched to games by their ids, not by position. A build shows only
 * what takeNext has already moved, so takeNext has to come first.
 */
#include "game/publisher/BannerState.h"

#include <algorithm>

#include "game/localization/LocVOBRELIX.h"
#include "game/publisher/VobRelix.h"
#include "game/publisher/construct/BannerLayout.h"
#include "game/publisher/utils/Requests.h"
#include "runtime/art/Library.h"
#include "runtime/core/Log.h"
#include "runtime/display/InputEvents.h"
#include "runtime/display/Stage.h"
#include "runtime/display/TextField.h"

namespace game::publisher {
namespace {

constexpr const char* kLog = "[VOBRELIX] ";

// Numbers are turned into text, so an id can be compared as text whether the service sent it as a
// number or a string. Other kinds of value count as absent.
std::string text(const rt::Value& game, const char* field) {
    if (!game.is_object() || !game.contains(field)) return "";
    const rt::Value& v = game[field];
    if (v.is_string()) return v.get<std::string>();
    if (v.is_number()) return rt::toString(v);
    return "";
}

int whole(const rt::Value& game, const char* field) {
    return game.is_object() && game.contains(field) ? rt::toInt(game[field]) : 0;
}

// Does nothing for a null pointer or an object without a parent, so callers need no checks of
// their own.
void detach(const std::shared_ptr<rt::DisplayObject>& obj) {
    if (obj)
        if (auto* parent = obj->parent()) parent->removeChild(obj.get());
}

std::shared_ptr<rt::MovieClip> clipPart(const std::shared_ptr<rt::MovieClip>& in, const std::string& name) {
    return in ? in->child<rt::MovieClip>(name) : nullptr;
}

}  // namespace

BannerState::BannerState() = default;

BannerState::~BannerState() { dropArt(); }

// The art's handlers reach this object: they go with it.
void BannerState::dropArt() {
    // Lets the destructor run after reset() has already dropped the art.
    if (!bannerMc_) return;
    for (const char* name : {"btnRight", "btnLeft"})
        if (auto button = bannerMc_->getChildByName(name)) button->removeAllEventListeners();
    bannerMc_->removeAllEventListeners();
    detach(bannerMc_);
    bannerMc_.reset();
}

BannerState& BannerState::operator=(BannerState&& other) noexcept {
    // Without this test a self-assignment would wipe the data in reset() before moving it.
    if (this == &other) return *this;
    reset();
    authAnswer_ = std::move(other.authAnswer_);
    dataLoaded_ = std::move(other.dataLoaded_);
    dataNextLoaded_ = std::move(other.dataNextLoaded_);
    iconsNext_ = std::move(other.iconsNext_);
    bgH_ = std::move(other.bgH_);
    bgV_ = std::move(other.bgV_);
    params_ = other.params_;
    // iconsNext_ was moved out and is empty by now, so this reset does not cancel the loads that
    // have just changed owner.
    other.reset();
    return *this;
}

void BannerState::cancelLoads(const std::vector<Frame1Ptr>& icons) {
    for (const auto& icon : icons) icon->cancelLoad();
}

void BannerState::reset() {
    cancelLoads(icons_);
    cancelLoads(iconsNext_);
    clean();
    // Has to run before dropArt, because it stops the art's bee and fx clips.
    cleanIcons();
    dropArt();
    authAnswer_ = nullptr;
    dataLoaded_ = nullptr;
    dataNextLoaded_ = nullptr;
    iconsNext_.clear();
    bgH_.reset();
    bgV_.reset();
    builtVersion_ = buildCount_ = 0;
    params_ = BannerParams{};
    root_.reset();
    iconInxNow_ = 0;
    clock_ = pause_ = 0;
    bannerAlreadySendedImpressions_.clear();
}

// A campaign's games that the banner takes: the first `total`, held to the list.
std::size_t BannerState::gameCount(const rt::Value& campaign) const {
    if (!campaign.is_object() || !campaign.contains("games") || !campaign["games"].is_array()) return 0;
    const std::size_t n = campaign["games"].size();
    if (!campaign.contains("total")) return n;
    const int total = rt::toInt(campaign["total"]);
    // With 3 games listed, a total of 2 gives 2 and a total of 5 gives 3. The sign is tested
    // before the cast, since a negative int would become a huge size_t and let the whole list
    // through. A campaign without a total has already returned its full list size.
    return total <= 0 ? 0 : std::min<std::size_t>(std::size_t(total), n);
}

void BannerState::setAuthAnswer(const rt::Value& answer) {
    // Stored whether accepted or not. A refused answer leaves the backgrounds of an earlier
    // accepted one in place.
    authAnswer_ = answer;
    if (answer.is_object() && answer.contains("success") && rt::truthy(answer["success"])) {
        bgH_ = Background::make("horizontal", answer);
        bgV_ = Background::make("vertical", answer);
    }
}

void BannerState::setNextCampaign(const rt::Value& campaign, int masterId) {
    const bool listed = campaign.is_object() && campaign.contains("games") && campaign["games"].is_array();
    // A list of exactly MAX_GAMES is stored as it came; only a longer one is copied.
    if (listed && campaign["games"].size() > MAX_GAMES) {
        rt::log(kLog, "banner: a campaign of " + std::to_string(campaign["games"].size()) + " games; only the first " +
                          std::to_string(MAX_GAMES) + " are taken");
        // Everything but the games is kept as it came; the games are copied only up to the cap.
        rt::Value kept = rt::Value::object();
        for (auto it = campaign.begin(); it != campaign.end(); ++it)
            if (it.key() != "games") kept[it.key()] = it.value();
        rt::Value games = rt::Value::array();
        for (std::size_t i = 0; i < MAX_GAMES; ++i) games.push_back(campaign["games"][i]);
        // The copied total may still name the old count. With 250 games and a total of 250,
        // gameCount takes the smaller of 250 and the 100 kept, so no index runs past the list.
        kept["games"] = std::move(games);
        dataNextLoaded_ = std::move(kept);
    } else {
        dataNextLoaded_ = campaign;
    }
    // Comes last because it reads the campaign from dataNextLoaded_, not from the argument.
    loadBannerImages(masterId);
}

bool BannerState::hasNextWithGames() const {
    return dataNextLoaded_.is_object() && dataNextLoaded_.contains("games") && dataNextLoaded_["games"].is_array() &&
           !dataNextLoaded_["games"].empty();
}

void BannerState::loadBannerImages(int masterId) {
    // The cancel has to precede the clear, which drops the pointers needed to reach the loads.
    cancelLoads(iconsNext_);
    iconsNext_.clear();
    const std::size_t n = gameCount(dataNextLoaded_);
    // The client's own thumb size wins when it is positive; otherwise the size left by the last
    // build is used.
    const double thumb = VobRelix::params().thumb_size > 0 ? VobRelix::params().thumb_size : params_.thumb_size;
    const double size = VobRelix::bannerVersion() == 1 ? thumb : V2_ICON;
    const std::string udid = VobRelix::udid().value_or("");
    for (std::size_t i = 0; i < n; ++i) {
        const rt::Value& g = dataNextLoaded_["games"][i];
        // A skipped entry leaves iconsNext_ shorter than the game list, so icon i need not belong
        // to game i. This is why later look-ups compare game and campaign ids.
        if (!g.is_object()) {
            rt::log(kLog, "banner: a campaign entry that is not an object; skipped");
            continue;
        }
        // Before any build params_.thumb_size is 0; if the client gives no size either, a
        // version-1 icon is made at V2_ICON and gets its real size in constructV1.
        iconsNext_.push_back(Frame1::make(text(g, "game_id"), text(g, "icon"), udid, text(g, "campaign_id"),
                                          text(g, "market_url"), masterId, size > 0 ? size : V2_ICON));
    }
    // A version-2 build starts at the first game.
    loadShownIcons(dataNextLoaded_, iconsNext_, VobRelix::bannerVersion(), 0);
}

void BannerState::loadShownIcons(const rt::Value& campaign, const std::vector<Frame1Ptr>& icons, int version,
                                 int index) {
    const std::size_t places = std::min(icons.size(), ICON_PLACES);
    if (version == 1) {
        for (std::size_t i = 0; i < places; ++i) icons[i]->startLoad();
        return;
    }
    const int n = int(gameCount(campaign));
    if (n == 0) return;
    // The game on display is asked for first, then the one after it, then the one before.
    for (int step : {0, 1, -1}) {
        // In C++ the remainder of a negative number is negative, hence the added n. With 3 games
        // and index 0, step -1 gives -1, then 2, the last game. With a single game all three steps
        // land on 0.
        const int at = ((index + step) % n + n) % n;
        const rt::Value& game = campaign["games"][std::size_t(at)];
        const std::string gameId = text(game, "game_id"), campaignId = text(game, "campaign_id");
        for (std::size_t i = 0; i < places; ++i)
            if (icons[i]->game_id() == gameId && icons[i]->campaign_id() == campaignId) icons[i]->startLoad();
    }
}

void BannerState::takeNext() {
    dataLoaded_ = dataNextLoaded_;
    // The old icons leave the display list while they can still be reached; after the move below
    // this object no longer knows them.
    for (auto& icon : icons_) detach(icon);
    cancelLoads(icons_);
    icons_ = std::move(iconsNext_);
    iconsNext_.clear();
    dataNextLoaded_ = nullptr;
}

void BannerState::build(int version, const BannerParams& params,
                        const std::shared_ptr<rt::DisplayObjectContainer>& parent) {
    params_ = params;
    root_ = parent;
    // Counts every call, even one that ends without a banner; builtVersion_ tells whether the
    // build succeeded.
    ++buildCount_;
    if (version == 1) constructV1();
    else constructV2();
}

// The waiting campaign with its icons and the version-2 art are kept, so a later build can use
// them.
void BannerState::remove() {
    dataLoaded_ = nullptr;
    cleanIcons();
    clean();
}

void BannerState::cleanIcons() {
    for (auto& icon : icons_) detach(icon);
    cancelLoads(icons_);
    icons_.clear();
    if (auto bee = clipPart(bannerMc_, "bee")) bee->stop();
    if (auto fx = clipPart(bannerMc_, "fx")) fx->stop();
}

void BannerState::clean() {
    if (back_) {
        if (thumbsContainer_) back_->removeChild(thumbsContainer_.get());
        detach(back_);
    }
    back_.reset();
    thumbsContainer_.reset();
    // Makes isBuilt() false until a construct method reaches its end. The art is left alone here
    // and is used again by the next version-2 build.
    builtVersion_ = 0;
}

void BannerState::makeArt() {
    bannerMc_ = rt::art::Library::instance().createAs<rt::MovieClip>("McVobrelixBanner");
    if (!bannerMc_) {
        rt::log(kLog, "banner: no art for McVobrelixBanner");
        // An empty clip lets the rest of the code use bannerMc_ without a null check; look-ups of
        // its parts find nothing and are skipped.
        bannerMc_ = std::make_shared<rt::MovieClip>();
    }
    bannerMc_->setName("bannerMc");
    if (auto right = bannerMc_->getChildByName("btnRight"))
        right->addEventListener(rt::MouseEvent::MOUSE_DOWN, [this](rt::Event&) {
            // Holds the automatic change back without resetting clock_. If 3 seconds had run when
            // the arrow was pressed, the next change comes after 5 seconds of pause and the
            // remaining 2.
            pause_ = CAROUSEL_SECONDS;
            showNextBannerIcon(1);
        });
    if (auto left = bannerMc_->getChildByName("btnLeft"))
        left->addEventListener(rt::MouseEvent::MOUSE_DOWN, [this](rt::Event&) {
            pause_ = CAROUSEL_SECONDS;
            showNextBannerIcon(-1);
        });
    // The handlers capture this as a raw pointer, so dropArt must remove them before the object
    // goes away.
    bannerMc_->addEventListener(rt::Event::ENTER_FRAME, [this](rt::Event&) { carousel(); });
    if (auto caption = bannerMc_->child<rt::TextField>("txtMG"))
        LocVOBRELIX::INS()->locText(*caption, LocVOBRELIX::IDS_TR_MORE_GAMES, 1, true, LocalizationBase::CASE_UP);
    if (auto bee = clipPart(bannerMc_, "bee")) bee->stop();
    if (auto fx = clipPart(bannerMc_, "fx")) fx->stop();
}

// The holder at the area's place, with the background (version 1) under a fully transparent
// rectangle of the container.
void BannerState::makeHolder(const std::shared_ptr<Background>& background) {
    back_ = std::make_shared<rt::Sprite>();
    back_->setName("vobBanner");
    back_->setX(params_.x);
    back_->setY(params_.y);
    // Version 2 passes null, and so does version 1 while no accepted answer has made a background.
    if (background) back_->addChild(background);
    thumbsContainer_ = std::make_shared<rt::Shape>();
    thumbsContainer_->graphics().beginFill(0xFFFFFF, 0);
    thumbsContainer_->graphics().drawRect(params_.cont_x, params_.cont_y, params_.cont_width, params_.cont_height);
    thumbsContainer_->graphics().endFill();
    back_->addChild(thumbsContainer_);
}

void BannerState::constructV2() {
    clean();
    auto root = root_.lock();
    // The old banner is already removed here; when the parent is gone nothing is built and
    // builtVersion_ stays 0.
    if (!root) return;
    makeHolder(nullptr);
    root->addChild(back_);
    if (!bannerMc_) makeArt();
    const auto place = banner::placeV2(params_.type, VobRelix::bannerAlign(), params_.width, params_.height,
                                       params_.cont_width, params_.cont_height);
    bannerMc_->setScaleX(place.scale);
    bannerMc_->setScaleY(place.scale);
    bannerMc_->setX(place.x);
    bannerMc_->setY(place.y);
    back_->addChild(bannerMc_);
    builtVersion_ = 2;
    // Starts the reporting afresh, so every version-2 build reports its games again.
    bannerAlreadySendedImpressions_.clear();
    pause_ = clock_ = 0;
    iconInxNow_ = 0;
    showNextBannerIcon(0, true);
}

void BannerState::showNextBannerIcon(int step, bool effect) {
    const std::size_t n = gameCount(dataLoaded_);
    if (n == 0 || !bannerMc_) return;
    auto bee = clipPart(bannerMc_, "bee");
    // Only a repeat of the same game restarts bee and fx; arrows and the carousel leave them
    // running. The effect flag has no say here, it governs osv alone.
    if (step == 0 && bee) {
        bee->gotoAndPlay(1);
        if (auto fx = clipPart(bannerMc_, "fx")) fx->gotoAndPlay(1);
    }
    iconInxNow_ += step;
    // With 3 games, 2 + 1 goes to 0 and 0 - 1 goes to 2. It also catches an index left from a
    // longer campaign: index 7 with 4 games becomes 0.
    if (iconInxNow_ >= int(n)) iconInxNow_ = 0;
    if (iconInxNow_ < 0) iconInxNow_ = int(n) - 1;
    loadShownIcons(dataLoaded_, icons_, 2, iconInxNow_);
    const rt::Value& game = dataLoaded_["games"][std::size_t(iconInxNow_)];
    const std::string gameId = text(game, "game_id"), campaignId = text(game, "campaign_id");
    Frame1Ptr picked;
    for (std::size_t i = 0; i < icons_.size() && i < 3; ++i) {
        // The icon shown before is not remembered, so each place is emptied and the match is put
        // back below. A game without an icon place leaves picked null and shows its title alone.
        detach(icons_[i]);
        if (icons_[i]->game_id() == gameId && icons_[i]->campaign_id() == campaignId) picked = icons_[i];
    }
    if (auto title = bannerMc_->child<rt::TextField>("txt"))
        LocVOBRELIX::INS()->writeInArea(*title, LocalizationBase::changeCase(text(game, "name"), LocalizationBase::CASE_UP), 1, 15);
    // Campaign 12 and game 7 give "12_7". The key is remembered, so a game that comes round again
    // in the same build is not reported twice.
    const std::string reportKey = std::to_string(whole(game, "campaign_id")) + "_" + std::to_string(whole(game, "game_id"));
    if (std::find(bannerAlreadySendedImpressions_.begin(), bannerAlreadySendedImpressions_.end(), reportKey) ==
        bannerAlreadySendedImpressions_.end()) {
        requests::impressionBannerV2(whole(game, "campaign_id"), whole(game, "game_id"));
        bannerAlreadySendedImpressions_.push_back(reportKey);
    }
    auto holder = bannerMc_->child<rt::DisplayObjectContainer>("icoCont");
    if (picked && holder) {
        picked->setX(0);
        picked->setY(0);
        holder->addChild(picked);
    }
    if (holder && effect)
        if (auto osv = holder->child<rt::MovieClip>("osv")) {
            // Adding the child once more brings it to the front, above the icon just placed.
            holder->addChild(osv);
            osv->gotoAndPlay(1);
        }
}

void BannerState::carousel() {
    // Neither timer advances while the app is inactive or the art is hidden or off stage. The
    // stage test also guards the frame rate read below.
    if (VobRelix::appDeactivatedNow() || !bannerMc_->visible() || !bannerMc_->parent() || !bannerMc_->stage()) return;
    // Time is counted in frames at the stage's nominal rate: at 30 frames a second dt is about
    // 0.0333, so five seconds take 151 frames. The small addend avoids a division by zero.
    const double dt = 1.0 / (bannerMc_->stage()->frameRate() + 0.001);
    if (pause_ > 0) {
        pause_ -= dt;
        return;
    }
    clock_ += dt;
    if (clock_ < CAROUSEL_SECONDS) return;
    clock_ = 0;
    showNextBannerIcon(1, true);
}

void BannerState::iconLoadedUpdBanner(const std::shared_ptr<Frame1>&) {
    // Step 0 keeps the index, and the game's key is already in the reported list, so a late
    // picture causes no second report.
    if (bannerMc_ && bannerMc_->visible() && bannerMc_->parent()) showNextBannerIcon(0, false);
}

void BannerState::constructV1() {
    clean();
    const std::size_t n = gameCount(dataLoaded_);
    std::string list;
    for (std::size_t i = 0; i < n; ++i) {
        const rt::Value& g = dataLoaded_["games"][i];
        // Two games give, for instance, "12_7,12_9". The list holds all games gameCount takes, not
        // just those with a thumbnail.
        list += (i ? "," : "") + std::to_string(whole(g, "campaign_id")) + "_" + std::to_string(whole(g, "game_id"));
    }
    requests::impressionBannerV1(list);
    banner::Thumbs thumbs;
    if (!banner::thumbDimensions(params_.type, params_.thumb_size, params_.cont_width, params_.cont_height, thumbs)) {
        // Only this build ends; the client and the game go on.
        rt::log(kLog, "VobRelix.construct: You need enter a valid type, it can be 'horizontal' or 'vertical'.");
        return;
    }
    // Written back so that loadBannerImages can fall back on the computed size for the next
    // campaign.
    params_.thumb_size = thumbs.size;
    thumbSeparation_ = thumbs.gap;
    loadShownIcons(dataLoaded_, icons_, 1, 0);
    for (auto& icon : icons_)
        if (icon->hasPicture()) icon->resizePicture(thumbs.size);
    auto root = root_.lock();
    if (!root) return;
    makeHolder(params_.type == "horizontal" ? bgH_ : bgV_);
    for (std::size_t i = 0; i < icons_.size() && i < 3; ++i) {
        double x = 0, y = 0;
        banner::thumbPlace(params_.type, thumbs, int(i), params_.cont_width, params_.cont_height, x, y);
        // thumbPlace works inside the container, so the container's own offset in the holder is
        // added.
        icons_[i]->setX(params_.cont_x + x);
        icons_[i]->setY(params_.cont_y + y);
        back_->addChild(icons_[i]);
    }
    root->addChild(back_);
    builtVersion_ = 1;
    // Sizes both backgrounds, not only the one in use. The loop runs over copies of the pointers,
    // which still reach the same objects; either may be null.
    for (auto& b : {bgH_, bgV_})
        if (b) {
            b->setWidth(params_.width);
            b->setHeight(params_.height);
        }
}

}  // namespace game::publisher
