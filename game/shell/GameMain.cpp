// The root document's construction, frame scripts and start-up.
#include "game/shell/GameMain.h"

#include "game/ads/AdMobAsV3.h"
#include "game/ads/RateBoxExample.h"
#include "game/config.h"
#include "game/localization/LocalizationGAMETITLE.h"
#include "game/localization/Symbol5_796.h"
#include "game/privacy/BootUp.h"
#include "game/publisher/ConsentLink.h"
#include "game/publisher/VobRelix.h"
#include "game/shell/LeaveUi.h"
#include "game/steps/commands/SOData.h"
#include "game/taskgame/Main.h"
#include "game/taskgame/Mobile.h"
#include "game/webgame/API.h"
#include "game/webgame/common/BusEventListener.h"
#include "game/webgame/common/EffectManager.h"
#include "game/webgame/common/GameType.h"
#include "game/webgame/common/MouseManager.h"
#include "game/webgame/common/TimeManager.h"
#include "game/webgame/gameHelp/FadeScreenHelp.h"
#include "game/webgame/handler/HandlerAction.h"
#include "game/webgame/utils/FrameUtils.h"
#include "game/webgame/utils/TextUpUtis.h"
#include "runtime/core/Log.h"
#include "runtime/device/Capabilities.h"
#include "runtime/device/NativeApplication.h"
#include "runtime/display/Stage.h"

namespace game {

namespace {
constexpr const char* kLog = "[GameMain] ";
}

using webgame::API;
using webgame::BusEvent;
using webgame::GameType;

// Filled on the first call and returned by reference, so ids can be replaced. frame1StartUp()
// reads them when it makes the ad wrapper; changes after that do not reach the wrapper.
AdUnitIds& GameMain::adUnitIds() {
    static AdUnitIds ids = AdUnitIds::fromBuildSettings();
    return ids;
}

// Only true and a number equal to 1 count as busy. 2, the text "1" and null all read as not busy.
bool GameMain::isBusy(const rt::Value& flag) {
    if (flag.is_boolean()) return flag.get<bool>();
    if (flag.is_number()) return flag.get<double>() == 1;
    return false;
}

GameMain::GameMain() {
    // The root never plays on by itself: frame 1 stops, every later move is a jump that stops.
    addFrameScript(1, [this] { frame1StartUp(); });
    addFrameScript(2, [this] { stop(); });
    for (int f : {3, 4, 6}) addFrameScript(f, [f] { rt::log(kLog, "frame " + std::to_string(f)); });
    addFrameScript(8, [this] {
        // The shared object is opened by frame 1, so a jump here before that leaves the flags
        // untouched.
        if (!sharedObj) return;
        const rt::Value& d = sharedObj->data();
        game1_design5 = rt::truthy(d.value("game1_design5", rt::Value()));
        game1_design6 = rt::truthy(d.value("game1_design6", rt::Value()));
    });
    // Frames 11 to 14 are the timeline game's; the replay page also readies the next step change.
    addFrameScript(14, [this] { in_level_to_normol(); });
    using Frame = void (timeline::TimelineGame::*)();
    // These members are inherited, so &GameMain::timelineFrame11 has the base-class pointer type.
    // A function of the same name declared in GameMain would have another type and no longer fit
    // this table.
    const std::pair<int, Frame> timelineFrames[] = {{11, &GameMain::timelineFrame11},
                                                    {12, &GameMain::timelineFrame12},
                                                    {13, &GameMain::timelineFrame13},
                                                    {14, &GameMain::timelineFrame14}};
    for (auto [frame, fn] : timelineFrames)
        addFrameScript(frame, [this, fn] {
            // Stopping first lets the frame's own function start a move without having it
            // cancelled afterwards.
            stop();
            (this->*fn)();
        });
    addFrameScript(15, [this] { frame15(); });
    startFuncclass();
}

GameMain::~GameMain() {
    // A newer root may have taken over `instance`. The consent link is installed without naming a
    // root, so only the root still registered may remove it; the two calls below pass `this`
    // instead.
    if (instance == this) {
        instance = nullptr;
        privacy::PublisherLink::uninstall(&publisher::consentLink());
    }
    privacy::AppRoot::uninstall(this);
    ads::AppAds::uninstall(this);
    if (progressListener_) removeEventListener(progressListener_);
    // The interval and the relays are held outside this object, so they have to be ended here. An
    // id of 0 stands for none.
    if (intervalWaitLoadGame) rt::clearInterval(intervalWaitLoadGame);
    auto& vob = publisher::VobRelix::DISPACHER();
    for (auto id : relayIds_) vob.removeEventListener(id);
    rt::device::NativeApplication::instance().removeEventListener(rt::Event::ACTIVATE,
                                                                  rt::ListenerKey{this, "vobrelixOnActivate"});
}

// Needs a shared_ptr that already owns the object: in the constructor and destructor
// shared_from_this() throws std::bad_weak_ptr, which is why those use plain `this`.
std::weak_ptr<GameMain> GameMain::weakSelf() { return std::static_pointer_cast<GameMain>(shared_from_this()); }

void GameMain::startFuncclass() {
    API::eventListener().refersh();
    // stageSetUp() calls weakSelf(), which cannot work until a shared_ptr owns the root. A root
    // built off the stage therefore waits for ADDED_TO_STAGE.
    if (stage()) {
        stageSetUp();
    } else {
        addedListener_ = addEventListener(rt::Event::ADDED_TO_STAGE, [this](rt::Event& e) {
            if (e.target() == this) stageSetUp();
        });
    }
    // The latest root built becomes the current one; the destructor compares against this pointer
    // before clearing it.
    instance = this;
    // The services beneath reach the root and the publisher's client only through these.
    privacy::AppRoot::install(this);
    ads::AppAds::install(this);
    privacy::PublisherLink::install(&publisher::consentLink());
}

void GameMain::stageSetUp() {
    // The root can be put on a stage more than once. Without the flag, each time would add another
    // Mobile and a second set of bus handlers.
    if (stageSetUpDone_) return;
    stageSetUpDone_ = true;
    if (addedListener_) removeEventListener(addedListener_);
    addedListener_ = 0;
    auto* st = stage();
    if (st) st->setQuality("low");
    addChild(std::make_shared<taskgame::Mobile>());

    // The bus is reached through a static call and can outlive the root. Weak captures neither
    // keep the root alive nor leave the handlers with a dangling pointer.
    std::weak_ptr<GameMain> weak = weakSelf();
    auto& bus = API::eventListener();
    // Adapts handlers that take a pointer to the bus, which passes a reference. SKIP and
    // MID_LOADING take the reference itself and are therefore written out below.
    auto on = [weak](void (GameMain::*fn)(const BusEvent*)) {
        return [weak, fn](const BusEvent& e) {
            if (auto self = weak.lock()) (self.get()->*fn)(&e);
        };
    };
    bus.add(GameType::NEXT_GAME_SHOW, on(&GameMain::__onlyShowNextGame));
    bus.add(GameType::NEXT_GAME, on(&GameMain::__nextGame));
    bus.add(GameType::NEXT_LEVEL, on(&GameMain::__nextlevel));
    bus.add(GameType::MORE_GAME, on(&GameMain::__moreGame));
    bus.add(GameType::SKIP, [weak](const BusEvent& e) {
        if (auto self = weak.lock()) self->__skipGame(e);
    });
    bus.add(GameType::MID_LOADING, [weak](const BusEvent& e) {
        if (auto self = weak.lock()) self->__showMid(e);
    });

    auto self = selfAs<GameMain>();
    webgame::EffectManager::init(self);
    webgame::TextUpUtis::initContainer(self);
    API::timeManager().init(self);
    if (st) API::mouseManager().Init(std::static_pointer_cast<rt::Stage>(st->self()), self);
    // Constructed only for what its constructor does; the object is gone when this function
    // returns.
    steps::SOData soData;
    (void)soData;
    m_clzList = {"HomeGameStep", "MainLevelSelect", "LevelSelect", "GameStep1", "GameStep2", "GameStep3", "EndStep"};
    webgame::FadeScreenHelp::stage = self;
    // The start script is handed over as a handler rather than run here, and does nothing if the
    // root has gone by the time it is called.
    webgame::FrameUtils::frameHandler(self, "startFrame", webgame::HandlerAction::make([weak] {
                                          if (auto s = weak.lock()) s->setStartScript();
                                      }));
}

std::shared_ptr<privacy::ReloadableAds> GameMain::reloadableAds() const { return adMob; }

std::shared_ptr<rt::MovieClip> GameMain::bar_content() const { return child<rt::MovieClip>("bar_content"); }

std::shared_ptr<rt::DisplayObject> GameMain::btnMusic() const { return getChildByName("btnMusic"); }

void GameMain::locTx(rt::TextField& field, const std::string& key, int maxLine, bool setY, const std::string& caseMode) {
    // Before frame 1 has made the localisation object this does nothing, and the field keeps its
    // text.
    if (LOC) LOC->locText(field, key, maxLine, setY, caseMode);
}

// Prepared to run again when the root returns to frame 1: the localisation, ad wrapper, rate box
// and leave dialog are kept once made, while the relays are registered anew and the saved design
// flags are set back to true.
void GameMain::frame1StartUp() {
    stop();
    auto self = selfAs<GameMain>();
    std::weak_ptr<GameMain> weak = self;
    auto* st = stage();
    auto stagePtr = st ? std::static_pointer_cast<rt::Stage>(st->self()) : nullptr;

    // The start-up object first: the ad wrapper asks it whether consent is settled.
    auto boot = privacy::BootUp::init();
    addChild(boot);
    rate_box_ctrl = false;

    sharedObj = rt::SharedObject::getLocal("log2");
    game1_design5 = game1_design6 = game1_design7 = true;
    sharedObj->data()["game1_design5"] = true;
    sharedObj->data()["game1_design6"] = true;
    sharedObj->data()["game1_design7"] = true;

    if (!LOC) {
        LOC = std::make_shared<LocalizationGAMETITLE>();
        // The lookup goes through `instance` at each call, so it follows a change of root and
        // gives null when there is none. The pointer is borrowed; LOC stays the owner.
        Symbol5_796::setCatalogueSource([] { return instance ? instance->LOC.get() : nullptr; });
    }

    // The first pass builds the wrapper, with 1365 by 768 standing in for the size when there is
    // no stage. Later passes keep it and only destroy its current ad.
    if (!adMob) {
        ads::AdMobAsV3::rewardOverwriteByInterstitial = true;
        const AdUnitIds& ids = adUnitIds();
        adMob = std::make_shared<ads::AdMobAsV3>(stagePtr, ids.bannerAndroid, ids.interstitialAndroid, ids.bannerIos,
                                                 ids.interstitialIos, st ? st->stageWidth() : 1365,
                                                 st ? st->stageHeight() : 768, false, false, true, "",
                                                 ids.rewardedAndroid, ids.rewardedIos);
    } else if (adMob->isSupported()) {
        adMob->destroyAd();
    }

    // Registered after the ad wrapper's own wait, so on consent the ad network starts first.
    auto firebaseId = std::make_shared<rt::ListenerId>(0);
    *firebaseId = boot->addEventListener(privacy::BootUp::CONSENT_ACQUIRE, [weak, firebaseId](rt::Event& e) {
        // The listener removes itself so that one consent starts Firebase once. Its id sits in a
        // shared cell because it is known only after the lambda has been made, and the dispatcher
        // comes from the event, since capturing `boot` would make it own itself.
        if (auto* b = dynamic_cast<rt::EventDispatcher*>(e.currentTarget())) b->removeEventListener(*firebaseId);
        if (auto s = weak.lock()) s->startFirebase();
    });

    publisher::VobRelix::init(self, config::GAME_KEY);
    vobrelixInterstitial = false;
    registerRelays();
    VobRelixOutClick = false;

    // Made once, and only where ads are supported. A device whose manufacturer text lacks
    // "Android" takes the second branch and gets the inline store view.
    if (adMob->isSupported() && !rateBox) {
        countPlay = 0;
        if (rt::device::manufacturer().find("Android") != std::string::npos) {
            rateBox = std::make_shared<ads::RateBoxExample>();
        } else {
            rateBox = std::make_shared<ads::RateBoxExample>("");
            rateBox->enableInlineStoreView();
        }
    }

    if (st) {
        st->setAlign("TL");
        // "exactFit" stretches the stage to the whole screen without keeping its proportions.
        st->setScaleMode("exactFit");
        st->setDisplayState("fullScreenInteractive");
    }

    startLoadingScreen();
    // Needs a stage, so a pass without one leaves `leaveui` empty and a later pass tries again.
    if (!leaveui && stagePtr) leaveui = shell::LeaveUi::create(stagePtr, *this);
    writeLoadingTexts();
}

void GameMain::registerRelays() {
    auto& vob = publisher::VobRelix::DISPACHER();
    // Drops the relays of an earlier pass over frame 1; otherwise each publisher event would be
    // handled twice after the second pass.
    for (auto id : relayIds_) vob.removeEventListener(id);
    relayIds_.clear();
    std::weak_ptr<GameMain> weak = weakSelf();
    // Ties one publisher event to one member function and keeps the listener id, which the next
    // call and the destructor need for removal.
    auto relay = [&](const char* type, void (GameMain::*fn)()) {
        relayIds_.push_back(vob.addEventListener(
            type,
            [weak, fn](rt::Event&) {
                if (auto s = weak.lock()) (s.get()->*fn)();
            },
            10));
    };
    relay(publisher::VobRelix::MORE_APPS_CLICKED, &GameMain::vobMoreAppsClicked);
    relay(publisher::VobRelix::MORE_APPS_DISMISSED, &GameMain::vobMoreAppsDismissed);
    relay(publisher::VobRelix::BANNER_CLICKED, &GameMain::vobBannerClicked);
    relay(publisher::VobRelix::INTERSTITIAL_CLICKED, &GameMain::vobInterstitialsClicked);
    relay(publisher::VobRelix::INTERSTITIAL_DISPLAYED, &GameMain::vobInterstitialsDisplayed);
    relay(publisher::VobRelix::INTERSTITIAL_DISMISSED, &GameMain::vobInterstitialsDismissed);
}

void GameMain::frame15() {
    stop();
    // Each visit builds a fresh Main. `mn1` shares ownership with the display list, so the object
    // stays reachable after being removed from it.
    mn1 = std::make_shared<taskgame::Main>();
    addChild(mn1);
}

void GameMain::playsound(const std::string& name) { playOnce(name); }

}  // namespace game
