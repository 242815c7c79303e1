#pragma once
// The banner of promoted games: the one banner of the app, held by the publisher client's facade.
// Version 2 (the default) is a carousel art that shows one game at a time with two arrows and
// changes game every five seconds; version 1 a background picture with three thumbnails. The
// campaign arriving now is shown at the next build; a tap on an icon reports it and opens the
// game's store address. Only the first three games have icon places, and pictures are asked for
// only for the games the banner can show next: version 1 its three, version 2 the game shown and
// its neighbours either way. A campaign keeps at most MAX_GAMES games, and a campaign that is
// replaced or dropped has its pictures still under way cancelled.
#include <memory>
#include <string>
#include <vector>

#include "game/publisher/construct/Background.h"
#include "game/publisher/construct/Frame1.h"
#include "runtime/core/Value.h"
#include "runtime/display/MovieClip.h"
#include "runtime/display/Shape.h"

namespace rt {
class DisplayObjectContainer;
}

namespace game::publisher {

// The area of the last show(), in the parent's units.
struct BannerParams {
    std::string key;
    std::string type;  // "horizontal" or "vertical"
    double x = 0, y = 0, width = 0, height = 0;
    double cont_x = 0, cont_y = 0, cont_width = 0, cont_height = 0;
    double thumb_size = 0;
};

class BannerState {
public:
    static constexpr double CAROUSEL_SECONDS = 5;
    static constexpr double V2_ICON = 140;
    // Games taken from one campaign; the rest are dropped with one log line.
    static constexpr std::size_t MAX_GAMES = 100;
    // Icon places of either version: the first three games of a campaign.
    static constexpr std::size_t ICON_PLACES = 3;

    BannerState();
    ~BannerState();
    BannerState(const BannerState&) = delete;
    BannerState& operator=(const BannerState&) = delete;
    // Takes the other banner's data; the art is made again at the next version-2 build (its handlers
    // belong to the other object). The facade resets its state this way.
    BannerState& operator=(BannerState&& other) noexcept;
    // Back to a fresh process's banner.
    void reset();

    // The last authentication answer, kept whole; an accepted one makes the version-1 backgrounds.
    void setAuthAnswer(const rt::Value& answer);
    const rt::Value& authAnswer() const { return authAnswer_; }

    // A campaign ({"total": n, "games": [...]}) arrived: it becomes the next one (its first MAX_GAMES
    // games) and its icons are made at once, with the master id of the moment; the pictures of the
    // games a build shows first start loading. Replaces a next campaign no build has taken, whose
    // loads are cancelled.
    void setNextCampaign(const rt::Value& campaign, int masterId);
    const rt::Value& nextCampaign() const { return dataNextLoaded_; }
    const rt::Value& currentCampaign() const { return dataLoaded_; }
    // A next campaign holding at least one game is waiting.
    bool hasNextWithGames() const;
    // The next campaign becomes the current one with its icons; the next becomes empty.
    void takeNext();

    // Builds the banner (version 1 or 2) in the parent for the area.
    void build(int version, const BannerParams& params, const std::shared_ptr<rt::DisplayObjectContainer>& parent);
    bool isBuilt() const { return builtVersion_ != 0; }
    // Forgets the current campaign, removes its icons and the banner from its holder.
    void remove();

    int builtVersion() const { return builtVersion_; }
    int buildCount() const { return buildCount_; }
    const BannerParams& params() const { return params_; }

    // Version 2: shows the game step places on (0: the same one again), with the sparkle effect.
    void showNextBannerIcon(int step, bool effect = true);
    // An icon's picture arrived: the game on display is shown again.
    void iconLoadedUpdBanner(const std::shared_ptr<Frame1>& icon);

    // --- state, for tests ---
    const std::shared_ptr<rt::Sprite>& holder() const { return back_; }
    const std::shared_ptr<rt::MovieClip>& art() const { return bannerMc_; }
    const std::vector<Frame1Ptr>& icons() const { return icons_; }
    const std::vector<Frame1Ptr>& iconsNext() const { return iconsNext_; }
    int iconInxNow() const { return iconInxNow_; }
    const std::vector<std::string>& reported() const { return bannerAlreadySendedImpressions_; }
    double thumbSeparation() const { return thumbSeparation_; }

private:
    void loadBannerImages(int masterId);
    void constructV1();
    void constructV2();
    void makeHolder(const std::shared_ptr<Background>& background);
    void makeArt();
    void dropArt();
    void carousel();
    void clean();
    void cleanIcons();
    std::size_t gameCount(const rt::Value& campaign) const;
    // Starts the picture loads of the icons the banner can show next: version 1 the first three,
    // version 2 the game at `index` and its neighbours (of those, the ones with an icon place).
    void loadShownIcons(const rt::Value& campaign, const std::vector<Frame1Ptr>& icons, int version, int index);
    static void cancelLoads(const std::vector<Frame1Ptr>& icons);

    rt::Value authAnswer_;
    rt::Value dataLoaded_;
    rt::Value dataNextLoaded_;
    std::vector<Frame1Ptr> icons_;
    std::vector<Frame1Ptr> iconsNext_;
    std::shared_ptr<Background> bgH_, bgV_;
    int builtVersion_ = 0;
    int buildCount_ = 0;
    BannerParams params_;
    std::weak_ptr<rt::DisplayObjectContainer> root_;
    std::shared_ptr<rt::Sprite> back_;
    std::shared_ptr<rt::Shape> thumbsContainer_;
    std::shared_ptr<rt::MovieClip> bannerMc_;
    int iconInxNow_ = 0;
    double clock_ = 0, pause_ = 0;
    std::vector<std::string> bannerAlreadySendedImpressions_;
    double thumbSeparation_ = 0;
};

}  // namespace game::publisher
