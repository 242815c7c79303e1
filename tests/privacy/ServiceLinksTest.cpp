// The privacy code reaches the root, the ads and the publisher's client only through the interfaces
// the layers above install. Stand-ins for the three show what the start-up and the network watcher
// ask of them, with neither the shell, the ad wrapper nor the publisher's client made.
#include "game/localization/LocalizationGAMETITLE.h"
#include "game/privacy/NetworkInfoState.h"
#include "game/privacy/ServiceLinks.h"
#include "privacy/KitFixture.h"
#include "runtime/display/TextField.h"
#include "runtime/services/Reachability.h"

#include <string>
#include <vector>

namespace privacytest {
namespace {

using game::privacy::AppRoot;
using game::privacy::NetworkInfoState;
using game::privacy::PublisherLink;
using game::privacy::ReloadableAds;
using Calls = std::vector<std::string>;

class StandInAds : public rt::EventDispatcher, public ReloadableAds {
public:
    explicit StandInAds(Calls& calls) : calls_(calls) {}
    bool inBackground() const override { return background; }
    rt::EventDispatcher& activationNotices() override { return *this; }
    void reloadAfterRegain() override { calls_.push_back("ads"); }
    bool background = false;

private:
    Calls& calls_;
};

class StandInPublisher : public PublisherLink {
public:
    explicit StandInPublisher(Calls& calls) : calls_(calls) {}
    void openAppGroup() override { calls_.push_back("appGroup"); }
    void scanInstalledGames(const std::optional<std::string>& ids, const std::optional<std::string>& keys) override {
        calls_.push_back("scan " + ids.value_or("-") + " " + keys.value_or("-"));
    }
    void renewAfterRegain() override { calls_.push_back("renew"); }
    std::optional<Rights> reloadRights() override {
        calls_.push_back("rights");
        return std::nullopt;
    }

private:
    Calls& calls_;
};

class StandInRoot : public rt::MovieClip, public AppRoot {
public:
    const rt::Value& busyFlag() const override { return busy; }
    void setBusyFlag(const rt::Value& value) override { busy = value; }
    std::shared_ptr<rt::MovieClip> loadingBar() const override { return bar; }
    bool hasTexts() const override { return true; }
    void writeText(rt::TextField& field, const std::string& key, int, bool, const std::string&) override {
        written.push_back(field.name() + "=" + key);
    }
    std::shared_ptr<ReloadableAds> reloadableAds() const override { return ads; }

    rt::Value busy;
    std::shared_ptr<rt::MovieClip> bar;
    std::shared_ptr<StandInAds> ads;
    std::vector<std::string> written;
};

class ServiceLinksTest : public KitTest {
protected:
    void TearDown() override {
        PublisherLink::uninstall(&publisher_);
        KitTest::TearDown();
    }
    void notice(bool reachable) {
        rt::services::SimReachability::sim().setInitialState(reachable);
        rt::services::NetworkChangeEvent e(rt::services::NetworkChangeEvent::NETWORK_CHANGE, reachable);
        rt::services::Reachability::instance().dispatchEvent(e);
    }
    Calls calls_;
    StandInPublisher publisher_{calls_};
};

// Steps: 'u' up notice, 'd' down notice, 'B' to the background, 'A' activation. "-" in the case's
// set-up: no ads, or no publisher's client installed.
TEST_F(ServiceLinksTest, ARegainReloadsTheAdsThenRenewsThePublisherClient) {
    struct Case {
        const char* steps;
        bool ads, publisher;
        Calls calls;
    };
    const Case cases[] = {
        {"du", true, true, {"ads", "renew"}},
        {"dudu", true, true, {"ads", "renew", "ads", "renew"}},
        {"dBu", true, true, {}},
        {"dBudA", true, true, {"ads", "renew"}},
        {"du", false, true, {"renew"}},
        {"du", true, false, {"ads"}},
    };
    makeKit();
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.steps) + (c.ads ? "" : " -ads") + (c.publisher ? "" : " -publisher"));
        calls_.clear();
        PublisherLink::uninstall(&publisher_);
        if (c.publisher) PublisherLink::install(&publisher_);
        auto ads = c.ads ? std::make_shared<StandInAds>(calls_) : nullptr;
        NetworkInfoState watcher(ads);
        for (const char* s = c.steps; *s; ++s) {
            if (*s == 'u' || *s == 'd') notice(*s == 'u');
            if (*s == 'B') ads->background = true;
            if (*s == 'A') {
                ads->background = false;
                rt::Event on(ReloadableAds::ACTIVATE_ON);
                ads->dispatchEvent(on);
            }
        }
        EXPECT_EQ(calls_, c.calls);
    }
}

// The start-up on a root that implements the interface: the app group set up before anything else,
// the installed games looked for from the consent values, the loading bar shown with its two texts,
// and the watcher made over the root's ads.
TEST_F(ServiceLinksTest, TheStartUpAsksTheInstalledRootAndPublisherClient) {
    PublisherLink::install(&publisher_);
    auto root = std::make_shared<StandInRoot>();
    root->setName("root");
    root->bar = std::make_shared<rt::MovieClip>();
    for (const char* name : {"loading", "wait"}) {
        auto field = std::make_shared<rt::TextField>();
        field->setName(name);
        root->bar->addChild(field);
    }
    root->bar->setVisible(false);
    root->ads = std::make_shared<StandInAds>(calls_);
    root_ = root;
    host_->player().setRoot(root_);
    makeKit("android");
    set("int_agree", 1);
    set("str_app_ids", "com.example.one");
    set("str_keys", "k1");
    root_->addChild(boot_);
    ASSERT_TRUE(waitFor([this] { return boot_->isInit(); }, 30 * 12));

    EXPECT_EQ(calls_, (Calls{"appGroup", "scan com.example.one k1"}));
    EXPECT_TRUE(root->bar->visible());
    const std::string loading = game::LocalizationGAMETITLE::IDS_TR_LOADING;
    const std::string wait = game::LocalizationGAMETITLE::IDS_TR_PLEASE_WAIT;
    EXPECT_EQ(root->written, (std::vector<std::string>{"loading=" + loading, "wait=" + wait}));

    calls_.clear();
    notice(false);  // the first notice is only recorded
    notice(true);
    EXPECT_EQ(calls_, (Calls{"ads", "renew"})) << "the watcher reloads the root's ads";
    boot_->networkState.reset();
}

}  // namespace
}  // namespace privacytest
