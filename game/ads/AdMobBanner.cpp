// The banner: one adaptive view and two strips drawn on the stage behind it, a black backing strip
// a little taller than the banner and a thin yellow line along its inner edge. Every operation is
// safe on a view that never loaded, was destroyed or was never made.
#include "game/ads/AdMobAsV3.h"
#include "game/ads/AdMobShared.h"
#include "runtime/device/Capabilities.h"

namespace game::ads {
namespace {

using rt::services::AdEvent;
using rt::services::BannerView;

// The parent test makes this a no-op for a null strip or one already off the stage, so the strips
// can be removed repeatedly.
void removeFromStage(const std::shared_ptr<rt::Shape>& strip) {
    if (strip && strip->parent()) strip->parent()->removeChild(strip.get());
}

}  // namespace

void AdMobAsV3::removeStrips() {
    removeFromStage(_subBanner);
    removeFromStage(_secondBanner);
}

// Puts back whatever strips exist without redrawing them. The yellow line has no shape until
// drawStrips has run once, hence the null tests.
void AdMobAsV3::addStrips() {
    auto* st = stage();
    if (!st) return;
    if (_subBanner) st->addChild(_subBanner);
    if (_secondBanner) st->addChild(_secondBanner);
}

// Runs at each LOADED notice of the banner. The strips are rebuilt from the view's current pixel
// size, and the old pair is taken off first so that it does not stay on the stage behind the new
// one.
void AdMobAsV3::drawStrips() {
    if (!adView) return;
    adLog("Banner Received");
    const int w = adView->widthPixels(), h = adView->heightPixels();
    adLog("Banner Dimensions: " + std::to_string(w) + " x " + std::to_string(h));
    removeStrips();
    _subBanner = std::make_shared<rt::Shape>();
    _subBanner->setName("subBanner");
    _secondBanner = std::make_shared<rt::Shape>();
    _secondBanner->setName("secondBanner");
    // Stage units per screen pixel.
    const int resY = rt::device::screenResolutionY();
    // With a stage height of 500 and a screen of 1000 pixels the scale is 0.5: a 100-pixel banner
    // gives a space of 8, a strip of 58 and a line of 4. At the bottom the strip starts at 442 and
    // the line at 438; at the top they start at 0 and 58. A resolution of zero falls back to 1.0
    // instead of dividing by it.
    const double scale = resY > 0 ? double(_stageHeight) / resY : 1.0;
    const double space = SUB_BANNER_SPACE * scale;
    const double stripHeight = h * scale + space;
    const double lineHeight = _additionalHeight * scale;
    double stripY, lineY;
    if (_bannerPosition == "top") {
        stripY = 0;
        lineY = stripHeight;
    } else {
        stripY = _stageHeight - stripHeight;
        lineY = stripY - lineHeight;
    }
    _subBanner->graphics().beginFill(_subBannerColor);
    _subBanner->graphics().drawRect(0, stripY, _stageWidth, stripHeight);
    _subBanner->graphics().endFill();
    _secondBanner->graphics().beginFill(_additionalColor);
    _secondBanner->graphics().drawRect(0, lineY, _stageWidth, lineHeight);
    _secondBanner->graphics().endFill();
    addStrips();
}

void AdMobAsV3::showAdTop() { showBanner(true); }

void AdMobAsV3::showAdBottom() { showBanner(false); }

// Each call requests a new ad, even if one is already displayed. A refused load is only logged,
// and the position and show steps still run.
void AdMobAsV3::showBanner(bool top) {
    if (!showAds) return;
    if (_bannerId.empty()) {
        adLog("[WARNING] no banner Id set in constructor!");
        return;
    }
    if (!adView) {
        adLog("no banner view: the SDK has not started");
        return;
    }
    std::string err;
    if (!adView->load(buildAdRequest(), &err)) adLog("the banner cannot load: " + rt::quoteOutside(err));
    // The listeners are added once per wrapper; adding them at every call would make one load
    // redraw the strips several times.
    if (!bannerListening_) {
        bannerListening_ = true;
        adView->addEventListener(AdEvent::LOADED, [this](rt::Event&) { drawStrips(); });
        adView->addEventListener(AdEvent::FAILED_TO_LOAD,
                                 [](rt::Event& e) { adLog("Error receiving banner ad, error code: " + adErrorCode(e)); });
        adView->addEventListener(AdEvent::OPENED, [](rt::Event&) { adLog("Banner Opened"); });
        adView->addEventListener(AdEvent::CLOSED, [](rt::Event&) { adLog("Banner Closed."); });
    }
    adView->setPosition(BannerView::HAlign::Centre, top ? BannerView::VAlign::Top : BannerView::VAlign::Bottom);
    adLog(top ? "->display ad top..." : "->display ad bottom center...");
    // drawStrips reads this at a LOADED notice to choose the edge; any value other than "top"
    // means the bottom.
    _bannerPosition = top ? "top" : "bottom";
    if (!adView->show(&err)) adLog("the banner cannot show: " + rt::quoteOutside(err));
}

void AdMobAsV3::refreshAd() {
    adLog("Refreshing banner ad.");
    std::string err;
    // Without a view the load is skipped and err stays empty, so the log line carries no reason.
    if (!adView || !adView->load(buildAdRequest(), &err)) adLog("the banner cannot load: " + rt::quoteOutside(err));
}

// If the view is missing or refuses, the strips come off but adIsVisible keeps the requested
// value, unlike in toggleAdVisibility.
void AdMobAsV3::setVisibility(bool visibility) {
    adLog("Toggle visibility.");
    if (visibility)
        addStrips();
    else
        removeStrips();
    adIsVisible = visibility;
    std::string err;
    const bool ok = adView && (visibility ? adView->show(&err) : adView->hide(&err));
    if (!ok) {
        adLog("cant change visibility - do you have an ad loaded?");
        removeStrips();
    }
}

void AdMobAsV3::toggleAdVisibility() {
    adIsVisible = !adIsVisible;
    adLog("Toggle visibility.");
    if (adIsVisible)
        addStrips();
    else
        removeStrips();
    std::string err;
    const bool ok = adView && (adIsVisible ? adView->show(&err) : adView->hide(&err));
    if (!ok) {
        adLog("cant change visibility - do you have an ad loaded?");
        removeStrips();
        // Nothing changed on the view, so the flag returns to its earlier value.
        adIsVisible = !adIsVisible;
    }
}

// Also called by showInterstitialAd before it tries to show an ad. The event goes out even when
// there was no view, and adView keeps its object, so a later showBanner passes its null test.
void AdMobAsV3::destroyAd() {
    adLog("Destroying ad.**");
    if (adView) adView->destroy();
    _bannerPosition.clear();
    removeStrips();
    dispatchEvent(rt::Event(DESTROY_BANNER));
    adLog("->ad destroyed");
}

}  // namespace game::ads
