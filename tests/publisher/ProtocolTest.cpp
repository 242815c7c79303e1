// The request protocol: each request's parameters by rights and install state, escaping, the
// reports, and how each kind of answer is taken.
#include "game/publisher/utils/Requests.h"
#include "publisher/PublisherFixture.h"
#include "runtime/storage/LengthPrefixed.h"

namespace publishertest {
namespace {

using P = PublisherService;
namespace requests = game::publisher::requests;

// Drives the publisher client through whole runs against a loopback service, compares what the
// service recorded with exact parameter texts, then feeds the client good, odd and broken answers
// and checks the state they leave. Consent is set first, then come start() and settle(), and only
// then last() or count(), since the server's record lags behind the sending. Client state lives in
// statics and in files: restart() keeps the files for a second run on the same install, while
// freshInstall() wipes both between looped cases.
class ProtocolTest : public PublisherTest {
protected:
    // A clean device: no stores, no files.
    void freshInstall() {
        // Cancelled first, so that no answer to the previous case can land in the statics that are
        // about to be made fresh.
        rt::net::Http::instance().cancelAll();
        resetStatics();
        rt::storage::resetForTests();
        std::error_code ec;
        fs::remove_all(base_ / "data", ec);
        // The record of requests outlives a case; without this, counts per route would add up
        // across cases.
        service_.server().clearRequests();
    }
    bool udidStored() { return fs::exists(rt::storage::storesDir() / rt::storage::storeFileName("VobRelix_data")); }
};

// Builds the expected text in the form params() gives: decoded name=value lines in the order sent.
// Without an id the udid line is missing altogether, not empty.
std::string authParams(bool install, bool udid, const std::string& installed, const std::string& age = "G") {
    return std::string("key=") + kKey + "\ninstall=" + (install ? "true" : "false") + "\n" +
           (udid ? std::string("udid=") + kTracking + "\n" : "") + "instantiate=true\ninstalled_games=" + installed +
           "\nage=" + age + "\n";
}

TEST_F(ProtocolTest, AuthenticationParametersByRightsAndInstallState) {
    struct Case {
        const char* name;
        AdvertConsent::Rights rights;
        bool tracking;
        std::string first, second;
    };
    const std::string K = kKey;
    // Rights are in the order storage, write, read, measurement. Without storage even the first
    // run says install=false, though the id is still sent. Read without write sends an empty list
    // on a clean device, since the own key is not added; write without read sends the word null.
    const Case cases[] = {
        {"all rights", {true, true, true, true}, true, authParams(true, true, K), authParams(false, true, K)},
        {"no storage", {false, true, true, true}, true, authParams(false, true, K), authParams(false, true, K)},
        {"no measurement", {true, true, true, false}, true, authParams(true, false, K), authParams(false, false, K)},
        {"no tracking id", {true, true, true, true}, false, authParams(true, false, K), authParams(false, false, K)},
        {"read without write", {true, false, true, true}, true, authParams(true, true, ""), authParams(false, true, "")},
        {"write without read", {true, true, false, true}, true, authParams(true, true, "null"),
         authParams(false, true, "null")},
    };
    for (const Case& c : cases) {
        freshInstall();
        std::optional<std::string> tracking;
        if (c.tracking) tracking = kTracking;
        consent(c.rights, tracking);
        start();
        settle();
        EXPECT_EQ(params(last(P::AUTH)), c.first) << c.name << ", first run";
        EXPECT_EQ(udidStored(), c.rights.storage) << c.name << ": the store is touched only with storage consent";
        // Keeps the files, so a store written in the first run turns install to false here.
        restart(c.rights, tracking);
        settle();
        EXPECT_EQ(params(last(P::AUTH)), c.second) << c.name << ", second run";
        EXPECT_EQ(count(P::AUTH), 2u) << c.name;
    }
}

TEST_F(ProtocolTest, TheStoredIdFollowsTheTrackingId) {
    consent(allRights(), std::nullopt);
    start();
    settle();
    // Opens the store again at each call, because restart() resets storage between the uses.
    auto stored = [] { return rt::SharedObject::getLocal("VobRelix_data")->data()["UDID"]; };
    EXPECT_TRUE(stored().is_null()) << "a null id is stored, and marks the install";
    EXPECT_FALSE(VobRelix::udid());
    restart(allRights(), std::string("new-tracking-id-7777"));
    settle();
    EXPECT_EQ(last(P::AUTH).queryValue("install"), "false");
    EXPECT_EQ(stored(), "new-tracking-id-7777");
    EXPECT_EQ(VobRelix::udid(), "new-tracking-id-7777");
    EXPECT_EQ(logged("new-tracking-id"), 0) << "ids reach debug output by their last 4 characters only";
    EXPECT_GE(logged("...7777"), 1);
}

TEST_F(ProtocolTest, ValuesArePercentEncodedAndRouteTextsStayAsWritten) {
    const std::string sibling = "fedcba9876543210fedcba9876543210";
    ASSERT_TRUE(rt::storage::writeUTFFile(rt::storage::Folder::App, "orvandi/installedList/installedGames.str", sibling));
    consent(allRights(), kTracking, "a&b=c, d");
    start();
    settle();
    const RecordedRequest r = last(P::AUTH);
    // Compares the raw query, as decoding would hide the escapes: the slash in the route stays,
    // while the comma between keys becomes %2C and the space in the age %20, not a plus sign.
    EXPECT_EQ(r.rawQuery, std::string("r=getAuth/index&key=") + kKey + "&install=true&udid=" + kTracking +
                              "&instantiate=true&installed_games=" + sibling + "%2C" + kKey + "&age=a%26b%3Dc%2C%20d");
    EXPECT_EQ(r.queryValue("age"), "a&b=c, d");
}

TEST_F(ProtocolTest, ReportsCarryTheirParametersWithAndWithoutADeviceId) {
    for (bool measure : {true, false}) {
        freshInstall();
        // The tracking id stays set in both passes, so only the measurement right decides whether
        // device_id is sent.
        consent({true, true, true, measure});
        start();
        settle();
        const std::string dev = measure ? std::string("device_id=") + kTracking + "\n" : "";
        VobRelix::showMoreGamesApp(root_);
        VobRelix::showInterstitialAds(root_);
        requests::interstitialClick(VobRelix::interstitialAds()->DATA()["games"][0]);
        // Each entry joins a campaign and a game by an underscore: 41_301 names the same pair that
        // the second form sends as id_campaign=41 and game_id=301.
        requests::impressionBannerV1("40_300,41_301");
        requests::impressionBannerV2(41, 301);
        requests::bannerClick("300", 40, 7);
        settle();
        EXPECT_EQ(params(last(P::MORE_IMPRESSION)), "id_campaigns=" + VobRelix::moreGamesAppList() + "\nmaster_id=7\n" + dev);
        // The first 54 characters end inside the second entry, just far enough to show the
        // underscore left alone and the comma sent as %2C.
        EXPECT_EQ(last(P::MORE_IMPRESSION).rawQuery.substr(0, 54), "r=sendData/moreappsImpression&id_campaigns=50_500%2C51");
        EXPECT_EQ(params(last(P::INTERSTITIAL_IMPRESSION)),
                  std::string("id_campaign=61\nmaster_id=7\ninterstitial_creative_id=71\ngame_id=81\nkey=") + kKey + "\n" +
                      dev + "age=G\ninstalled_games=" + kKey + "\n");
        EXPECT_EQ(params(last(P::INTERSTITIAL_CLICK)),
                  std::string("id_campaign=61\nmaster_id=7\ninterstitial_creative_id=71\ngame_id=81\nkey=") + kKey + "\n" + dev);
        // Both forms share a route; they may arrive in either order.
        auto banners = service_.requestsTo(P::BANNER_IMPRESSION);
        ASSERT_EQ(banners.size(), 2u);
        // Only the list form has id_campaigns, so it is moved to the front and the checks below
        // can go by position.
        if (!banners[0].hasQuery("id_campaigns")) std::swap(banners[0], banners[1]);
        EXPECT_EQ(params(banners[0]), "id_campaigns=40_300,41_301\nmaster_id=7\n" + dev);
        EXPECT_EQ(params(banners[1]), "id_campaign=41\nmaster_id=7\n" + dev + "game_id=301\n");
        const RecordedRequest click = last(P::BANNER_CLICK);
        EXPECT_EQ(click.method, "POST");
        // The target keeps just the route and a trailing ampersand; the parameters travel in the
        // form body, which is why params() is told to read the form.
        EXPECT_EQ(click.target, "/index.php?r=sendData/click&");
        EXPECT_EQ(params(click, true), "id_game=300\n" + dev + "creative_id=40\nmaster_id=7\n");
    }
}

TEST_F(ProtocolTest, EachKindOfAuthenticationAnswer) {
    struct Case {
        const char* name;
        std::function<void()> setUp;
        int masterId;
        bool enabled;
        // Expected getAuthLoaded(): 1 once a 200 answer has come, even one whose body is of no
        // use, and -1 after an error status or a refused connection.
        int gate;
        const char* logLine;
    };
    testsupport::ClosedPort closed;
    // Well-formed and marked as a success, with 2 << 20 = 2097152 bytes of padding, so that size
    // is the reason for turning it down.
    const std::string huge = R"({"success":true,"pad":")" + std::string(2 << 20, 'x') + "\"}";
    auto answer = [this](Reply r) { return [this, r] { service_.answer(P::AUTH, r); }; };
    auto withAuth = [this](const std::function<void(rt::Value&)>& edit) {
        return [this, edit] {
            rt::Value a = rt::Value::parse(PublisherService::sample("auth.json"));
            edit(a);
            service_.answer(P::AUTH, Reply::json(a.dump()));
        };
    };
    // The master id is taken even when the answer is otherwise turned down: one without banners
    // still leaves 7, and success false leaves the 3 it carries. A 500 leaves 0 although its body
    // is the good sample. An empty list is still logged as registered but does not enable more
    // games.
    const Case cases[] = {
        {"200", [] {}, 7, true, 1, "Registered Device"},
        {"404", answer(Reply::empty(404)), 0, false, -1, "authentication failed: "},
        {"500", answer(Reply::json(PublisherService::sample("auth.json"), 500)), 0, false, -1, "authentication failed: "},
        {"refused", [] {}, 0, false, -1, "authentication failed: "},
        {"not JSON", answer(Reply::text("<html>busy</html>")), 0, false, 1, "not JSON"},
        {"not an object", answer(Reply::json("[1,2]")), 0, false, 1, "not an object"},
        {"success false", answer(Reply::json(R"({"success":false,"master_id":3})")), 3, false, 1,
         "Cant't load the VobRelix API. Put a correct game key."},
        {"no banners", withAuth([](rt::Value& a) { a.erase("banners"); }), 7, false, 1, "answer lacks banners"},
        {"wrong types", withAuth([](rt::Value& a) { a["moreapps"] = "twelve"; }), 7, false, 1, "answer lacks moreapps"},
        {"huge", answer(Reply::json(huge)), 0, false, 1, "answer too large"},
        {"total beyond the list", withAuth([](rt::Value& a) { a["moreapps"]["total"] = 99; a["banners"]["total"] = 99; }),
         7, true, 1, "Registered Device"},
        {"empty list", withAuth([](rt::Value& a) { a["moreapps"]["total"] = 0; }), 7, false, 1, "Registered Device"},
    };
    for (const Case& c : cases) {
        freshInstall();
        // Back to the good answer first: the cases with an empty setUp rely on it, and the others
        // replace it.
        service_.answer(P::AUTH, Reply::json(PublisherService::sample("auth.json")));
        c.setUp();
        log_.clear();
        consent(allRights());
        start(std::string(c.name) == "refused" ? closed.baseUrl() : service_.baseUrl());
        settle();
        EXPECT_EQ(VobRelix::master_id(), c.masterId) << c.name;
        EXPECT_EQ(VobRelix::moreGamesEnable, c.enabled) << c.name;
        EXPECT_EQ(VobRelix::getAuthLoaded(), c.gate) << c.name;
        EXPECT_EQ(logged(c.logLine), 1) << c.name;
    }
    // What the last accepted answers handed on had a total within its list.
    EXPECT_EQ(VobRelix::banner().nextCampaign()["total"], 3);
}

TEST_F(ProtocolTest, BannerSettingsAreTakenOnlyWhenPresentAndNotZero) {
    consent(allRights());
    service_.answer(P::AUTH, Reply::json(R"({"success":true,"banner_version":1,"banner_align":-1,)"
                                         R"("banners":{"total":1,"games":[{}]},"moreapps":{"total":0,"games":[]},)"
                                         R"("interstitials":{"games":[]}})"));
    start();
    settle();
    EXPECT_EQ(VobRelix::bannerVersion(), 1);
    EXPECT_EQ(VobRelix::bannerAlign(), -1);
    service_.answer(P::AUTH, Reply::json(R"({"success":true,"banner_version":0,"banner_align":0,)"
                                         R"("banners":{"total":1,"games":[{}]},"moreapps":{"total":0,"games":[]},)"
                                         R"("interstitials":{"games":[]}})"));
    // settle() leaves the virtual clock where it is, so frames are run to let time pass before new
    // work is asked for.
    runMs(6100);
    VobRelix::hndNewWork();
    settle();
    // Shows that the second answer was really fetched; without it, unchanged values would prove
    // nothing.
    EXPECT_EQ(count(P::AUTH), 2u);
    EXPECT_EQ(VobRelix::bannerVersion(), 1) << "0 leaves the earlier value";
    EXPECT_EQ(VobRelix::bannerAlign(), -1);
}

TEST_F(ProtocolTest, CampaignAndImpressionAnswers) {
    consent(allRights());
    start();
    settle();
    service_.answer(P::CAMPAIGN, Reply::json(R"({"total":2})"));
    requests::getCampaign();
    settle();
    EXPECT_EQ(logged("VobRelix.getCampaign: {\"total\":2}"), 1);
    EXPECT_EQ(VobRelix::banner().nextCampaign()["games"][0]["game_id"], "300") << "the next campaign stays";

    // The answer to an impression can bring new ads, taken here only when result is ok: the game
    // id stays 81 from authentication after this one, and becomes 2 after the next.
    service_.answer(P::INTERSTITIAL_IMPRESSION, Reply::json(R"({"result":"no","interstitials":{"games":[{"game_id":1}]}})"));
    VobRelix::showInterstitialAds(root_);
    settle();
    EXPECT_EQ(VobRelix::interstitialAds()->DATA()["games"][0]["game_id"], 81);
    service_.answer(P::INTERSTITIAL_IMPRESSION,
                    Reply::json(R"({"result":"ok","interstitials":{"games":[{"game_id":2}],"frame_template":{}}})"));
    VobRelix::showInterstitialAds(root_);
    settle();
    EXPECT_EQ(VobRelix::interstitialAds()->DATA()["games"][0]["game_id"], 2);
}

// Nothing subscribes to removed-package notices; the request and its answer still work when called.
TEST_F(ProtocolTest, ARemovedPackageDropsTheKeysTheServiceNames) {
    ASSERT_TRUE(rt::storage::writeUTFFile(rt::storage::Folder::App, "orvandi/installedList/installedGames.str", "aaa,bbb"));
    consent(allRights());
    start();
    settle();
    ASSERT_EQ(VobRelix::storageInstalledGames->istalledGames(), std::string("bbb,aaa,") + kKey);
    // Only aaa can take effect: 5 is not text and zzz is not in the list, and neither may disturb
    // the removal.
    service_.answer(P::PACKAGE_REMOVE, Reply::json(R"({"keys":["aaa",5,"zzz"]})"));
    requests::packageRemoved("com.orvandi.teeth");
    settle();
    EXPECT_EQ(last(P::PACKAGE_REMOVE).rawQuery, "r=sendData/packageRemove&package_id=com.orvandi.teeth");
    EXPECT_EQ(VobRelix::storageInstalledGames->istalledGames(), std::string("bbb,") + kKey);
}

}  // namespace
}  // namespace publishertest
