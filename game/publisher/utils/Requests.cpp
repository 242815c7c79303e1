/*
 * Builds the requests to the publisher's service and turns the answers into changes of the shared
 * facade state. Most request functions collect parameters in a Query and pass route and text to
 * get(), which sends nothing unless the facade is initialised and online; the banner click posts
 * form fields itself. Answers return through handle(), which logs failures and catches what a
 * handler throws, so the parsing helpers are free to throw. Authentication comes first in effect:
 * the master id it stores goes into the later reports, and its answer feeds the banner, the
 * more-games list and the interstitial.
 */
#include "game/publisher/utils/Requests.h"

#include <algorithm>
#include <functional>
#include <stdexcept>

#include "game/privacy/AdvertConsent.h"
#include "game/publisher/VobRelixState.h"
#include "game/publisher/extension/Vobrelix.h"
#include "game/publisher/utils/Data.h"
#include "game/publisher/utils/Path.h"
#include "game/publisher/utils/Query.h"
#include "game/publisher/utils/StorageRight.h"
#include "runtime/core/Log.h"
#include "runtime/net/Http.h"
#include "runtime/storage/Storage.h"

namespace game::publisher::requests {
namespace {

// Answers larger than this, or nested deeper, are refused before they are parsed.
constexpr std::size_t kMaxAnswerBytes = 1 << 20;
constexpr std::size_t kMaxAnswerDepth = 64;

using AnswerHandler = std::function<void(const std::string& body)>;

void log(const std::string& text) { VobRelix::debugLog("[VobRelix] " + text); }

// An answer quoted in a debug line or an error message: escaped and cut.
std::string quoted(const std::string& body) { return rt::quoteOutside(body); }

// get() tests this after its caller has built the query, so an unready client builds the text and
// then drops it. getAuth() and bannerClick() test it up front because they have side effects or
// bypass get().
bool canSend() { return facade().inited && facade().online; }

// Runs an answer handler; an error it raises ends only the handling of this answer.
void handle(const std::string& what, const AnswerHandler& onAnswer, const rt::net::Response& r) {
    // A failed transport never reaches the handler, so the facade state stays as it was and a
    // later answer can still be taken.
    if (!r.ok()) {
        log(what + " failed: " + rt::quoteOutside(r.error));
        return;
    }
    // Reports sent without a handler end here. Calling the empty std::function inside the try
    // would throw std::bad_function_call and log an error for each successful report.
    if (!onAnswer) return;
    // Catching does not roll anything back: whatever the handler stored before it threw stays
    // stored.
    try {
        onAnswer(r.body);
    } catch (const std::exception& e) {
        // The error may carry answer text (already quoted and cut where it was put in): escaped again,
        // with room for the quote, so nothing in it can reach the log raw.
        log(what + ": " + rt::quoteOutside(e.what(), 400));
    }
}

// `what` is only a label for the log. It and the handler are captured by value, so they do not
// depend on the caller's frame when the answer arrives.
void get(const std::string& what, const std::string& routeAndParams, AnswerHandler onAnswer = {}) {
    if (!canSend()) return;
    // The route follows "r=" directly and the query text brings its own leading "&", for example
    // "index.php?r=" + "campaign/view" + "&key=...". No further separator is needed.
    std::string address = Path::url() + routeAndParams;
    log(what + ": " + maskAddress(address));
    rt::net::Http::instance().get(address, [what, onAnswer](const rt::net::Response& r) { handle(what, onAnswer, r); });
}

// Returns the parsed answer or throws; it does not check the shape, so each handler must test for
// an object or a games list before reading members.
rt::Value parse(const std::string& body) {
    // The limit is inclusive: 1,048,576 bytes pass and one more is refused. The message carries
    // the size alone, not the body.
    if (body.size() > kMaxAnswerBytes) throw std::runtime_error("answer too large (" + std::to_string(body.size()) + " bytes)");
    std::span<const std::uint8_t> bytes(reinterpret_cast<const std::uint8_t*>(body.data()), body.size());
    // Depth is measured on the raw bytes, so a deeply nested answer is turned away before any tree
    // of values is built from it.
    if (rt::storage::nestsDeeperThan(bytes, kMaxAnswerDepth)) throw std::runtime_error("answer nested too deeply");
    // With the last argument false the parser does not throw on bad JSON but returns a discarded
    // value, which is turned into an error quoting the body below.
    rt::Value v = rt::Value::parse(body, nullptr, false);
    if (v.is_discarded()) throw std::runtime_error("answer is not JSON: " + quoted(body));
    return v;
}

// The order of the tests matters: `v` is const, and operator[] on a const value must not be asked
// for a key that is absent.
bool hasGames(const rt::Value& v) { return v.is_object() && v.contains("games") && v["games"].is_array(); }

// "total" is the number of leading games taken: clamped to 0..the list's length, so every reader can
// rely on it.
rt::Value withClampedTotal(rt::Value v) {
    // A value without a games array comes back unchanged, so callers still have to test hasGames()
    // themselves, before or after this call.
    if (!hasGames(v)) return v;
    // A missing "total" counts as 0. With five games, a total of 9 becomes 5, -2 becomes 0 and 3
    // stays 3.
    int total = v.contains("total") ? rt::toInt(v["total"]) : 0;
    v["total"] = std::clamp(total, 0, static_cast<int>(v["games"].size()));
    return v;
}

// The result is a reference into `answer`, which must outlive it. A missing or non-object part
// throws and so ends the handling of the whole answer.
const rt::Value& part(const rt::Value& answer, const char* name) {
    if (!answer.contains(name) || !answer[name].is_object()) throw std::runtime_error(std::string("answer lacks ") + name);
    return answer[name];
}

// "campaign_id" "_" "id_game" of every game, joined by ",".
std::string impressionList(const rt::Value& list) {
    // Needs a list that passed hasGames(). Games 3 and 4 of campaign 12 give "12_3,12_4"; "total"
    // is not consulted, so games beyond it are included.
    std::string out;
    for (const auto& g : list["games"]) {
        // value() throws on anything but an object, so a stray entry is skipped rather than losing
        // the whole list.
        if (!g.is_object()) continue;
        if (!out.empty()) out += ",";
        out += rt::toString(g.value("campaign_id", rt::Value())) + "_" + rt::toString(g.value("id_game", rt::Value()));
    }
    return out;
}

// A missing member yields an empty text, not an absent optional, so the parameter is still
// written, as in "&game_id=".
std::string field(const rt::Value& game, const char* name) {
    return game.is_object() && game.contains(name) ? rt::toString(game[name]) : "";
}

// The parameters an interstitial impression and click share, for one game of the interstitial.
Query interstitialQuery(const rt::Value& game) {
    Query q;
    q.add("id_campaign", field(game, "campaign_id"))
        .add("master_id", facade().master_id)
        .add("interstitial_creative_id", field(game, "interstitial_creative_id"))
        .add("game_id", field(game, "game_id"))
        .add("key", facade().gameKey)
        .add("device_id", VobRelix::getGUID());
    return q;
}

// The registry's list while it exists and the select-personalised right holds; "null" otherwise.
std::string installedGames() {
    // Both the registry and the consent object may be absent. The fallback is the four-letter text
    // "null", so the parameter is sent in either case.
    auto c = privacy::AdvertConsent::instance();
    if (VobRelix::storageInstalledGames && c && c->selectPersonalisedAdsSupported())
        return VobRelix::storageInstalledGames->istalledGames();
    return "null";
}

// getAuth() stores a null when there is no tracking id, so a written field may hold no text; that
// reads as no id here.
std::optional<std::string> textOrNull(const std::optional<rt::Value>& v) {
    if (!v || !v->is_string()) return std::nullopt;
    return v->get<std::string>();
}

// Works through the answer in order and throws at the first part that does not fit, keeping what
// was already applied. An answer without "moreapps", for instance, has by then set the master id
// and the next banner campaign.
void onAuthAnswer(const std::string& body) {
    FacadeState& s = facade();
    if (s.getAuthLoaded == 1) {
        log("authentication answer dropped: one was taken already");
        return;
    }
    // Raised before the body is parsed, so a malformed answer also counts as the one taken.
    s.getAuthLoaded = 1;
    // Taken after its request's timer fired: nothing would reopen the gate, so reopen it 6 s from now.
    if (s.getAuthLoadTimer && !s.getAuthLoadTimer->running()) armAuthTimer();
    rt::Value answer = parse(body);
    if (!answer.is_object()) throw std::runtime_error("authentication answer is not an object");
    // The banner and the master id are updated before "success" is examined, so a refused answer
    // changes them too; without a "master_id" the id becomes 0.
    s.banner.setAuthAnswer(answer);
    s.master_id = answer.contains("master_id") ? rt::toInt(answer["master_id"]) : 0;
    if (!answer.contains("success") || !rt::truthy(answer["success"]))
        throw std::runtime_error("Cant't load the VobRelix API. Put a correct game key.");
    const rt::Value banners = withClampedTotal(part(answer, "banners"));
    if (!hasGames(banners)) throw std::runtime_error("answer's banners lack games");
    s.banner.setNextCampaign(banners, s.master_id);
    s.moreGameListloaded = 1;
    const rt::Value moreapps = withClampedTotal(part(answer, "moreapps"));
    if (!hasGames(moreapps)) throw std::runtime_error("answer's moreapps lack games");
    if (s.moreGames) s.moreGames->newGamesListFromServer(moreapps);
    // Missing interstitials throw here, so the more-games switch and the banner settings further
    // down keep their former values.
    const rt::Value& interstitials = part(answer, "interstitials");
    if (s.interstitial) s.interstitial->newGamesListFromServer(interstitials, true);
    // The clamp guarantees that "total" exists within 0..size, so this branch also covers an empty
    // list and an answer that gave no total.
    if (rt::toInt(moreapps["total"]) <= 0) {
        VobRelix::moreGamesEnable = false;
        if (s.moreGames) s.moreGames->hide();
    } else {
        VobRelix::moreGamesEnable = true;
        s.moreGamesAppList = impressionList(moreapps);
    }
    if (answer.contains("banner_version")) {
        // Only 1 and 2 are taken over. 0 is passed over silently and any other number is logged;
        // in both cases the former version stays.
        int v = rt::toInt(answer["banner_version"]);
        if (v == 1 || v == 2) s.bannerVersion = v;
        else if (v != 0) log("banner_version " + quoted(rt::toString(answer["banner_version"])) + " ignored");
    }
    if (answer.contains("banner_align")) {
        int a = rt::toInt(answer["banner_align"]);
        if (a == 1 || a == -1) s.bannerAlign = a;
        else if (a != 0) log("banner_align " + quoted(rt::toString(answer["banner_align"])) + " ignored");
    }
}

// Replaces the more-games list and its impression text. Unlike the authentication answer it leaves
// moreGamesEnable alone, even when the total is 0.
void onListAnswer(const std::string& body) {
    FacadeState& s = facade();
    rt::Value list = parse(body);
    if (!hasGames(list)) throw std::runtime_error("VobRelix.getMoreApps: " + quoted(body));
    // Only a list with games closes the fetch gate for good.
    s.moreGameListloaded = 1;
    list = withClampedTotal(list);
    s.moreGamesAppList = impressionList(list);
    if (s.moreGames) s.moreGames->newGamesListFromServer(list);
}

void onCampaignAnswer(const std::string& body) {
    rt::Value campaign = parse(body);
    if (!hasGames(campaign)) throw std::runtime_error("VobRelix.getCampaign: " + quoted(body));
    facade().banner.setNextCampaign(withClampedTotal(campaign), facade().master_id);
}

// Most impressions need no follow-up, so an answer without result "ok" or without interstitials is
// left quietly instead of raising an error.
void onInterstitialImpressionAnswer(const std::string& body) {
    rt::Value answer = parse(body);
    if (!answer.is_object() || answer.value("result", rt::Value()) != rt::Value("ok")) return;
    if (!answer.contains("interstitials")) return;
    if (auto* ads = facade().interstitial.get()) ads->newGamesListFromServer(answer["interstitials"], false);
}

}  // namespace

// Settles the stored device registration, then asks for authentication. The send check comes
// first, so an offline start writes nothing and the next online one still reports install=true.
void getAuth() {
    if (!canSend()) return;
    FacadeState& s = facade();
    const StartUpValues start = startUpValues();
    const std::optional<std::string>& tracking = start.trackingId;
    bool install = false;
    s.udid.reset();
    std::optional<std::string> storedBefore;
    if (storageAllowed()) {
        // An empty result means the field was never written, which marks a new install; a stored
        // null means registered without an id. The two must not be merged.
        std::optional<rt::Value> stored = Data::load(Data::UDID);
        if (!stored) {
            install = true;
            s.udid = tracking;
            // Saved even without a tracking id: the null makes the field exist, so the next run is
            // not counted as an install again.
            Data::save(Data::UDID, tracking ? rt::Value(*tracking) : rt::Value());
            log("Registered Device");
        } else {
            s.udid = textOrNull(stored);
        }
        storedBefore = s.udid;
        // Two absent ids compare equal and cause no write. With "A" stored and "B" current, "B" is
        // saved and the debug line shows the masked A -> B; with no current id, null replaces "A".
        if (tracking != s.udid) {
            Data::save(Data::UDID, tracking ? rt::Value(*tracking) : rt::Value());
            s.udid = tracking;
        }
    }
    std::string deviceId = "unavailable";
    try {
        deviceId = maskId(extension::Vobrelix::service().uniqueId());
    } catch (const std::exception&) {
        // The id is for this debug line only; the request goes out without it.
    }
    log("Advertiser Id : " + maskId(start.advertiserId));
    log("Device Id : " + deviceId);
    log("Stored id : " + maskId(storedBefore) + " -> " + maskId(s.udid));
    log(std::string("IBA : ") + (start.iba ? "true" : "false"));
    Query q;
    q.add("key", s.gameKey)
        .add("install", install)
        .add("udid", VobRelix::getGUID())
        .add("instantiate", true)
        .add("installed_games", installedGames())
        .add("age", s.age);
    get("authentication", "getAuth/index" + q.text(), onAuthAnswer);
}

void getMoreApps() {
    Query q;
    q.add("key", facade().gameKey).add("installed_games", installedGames()).add("age", facade().age);
    get("more-games list", "campaign/viewMoreapps" + q.text(), onListAnswer);
}

void getCampaign() {
    Query q;
    q.add("key", facade().gameKey).add("installed_games", installedGames()).add("age", facade().age);
    get("campaign", "campaign/view" + q.text(), onCampaignAnswer);
}

// Reports the list kept from the last accepted more-games answer. The comma is escaped on the way,
// so "12_3,12_4" is sent as "12_3%2C12_4".
void moreAppSendImpressions() {
    Query q;
    q.add("id_campaigns", facade().moreGamesAppList)
        .add("master_id", facade().master_id)
        .add("device_id", VobRelix::getGUID());
    get("more-games impression", "sendData/moreappsImpression" + q.text());
}

void moreAppSendClick(int campaignId, int gameId) {
    Query q;
    q.add("id_campaign", campaignId)
        .add("game_id", gameId)
        .add("master_id", facade().master_id)
        .add("device_id", VobRelix::getGUID());
    get("more-games click", "sendData/moreappsClick" + q.text());
}

// Adds age and installed games to the parameters shared with the click. The answer may bring a new
// interstitial list, which the click's answer is not read for.
void interstitialSendImpressions(const rt::Value& game) {
    Query q = interstitialQuery(game);
    q.add("age", facade().age).add("installed_games", installedGames());
    get("interstitial impression", "sendData/interstitialImpression" + q.text(), onInterstitialImpressionAnswer);
}

void interstitialClick(const rt::Value& game) {
    get("interstitial click", "sendData/interstitialClick" + interstitialQuery(game).text());
}

void impressionBannerV1(const std::string& idCampaigns) {
    Query q;
    q.add("id_campaigns", idCampaigns).add("master_id", facade().master_id).add("device_id", VobRelix::getGUID());
    get("banner impression", "sendData/impression" + q.text(), [](const std::string& body) { log("Impression: " + quoted(body)); });
}

void impressionBannerV2(int campaignId, int gameId) {
    Query q;
    q.add("id_campaign", campaignId)
        .add("master_id", facade().master_id)
        .add("device_id", VobRelix::getGUID())
        .add("game_id", gameId);
    get("banner impression", "sendData/impression" + q.text());
}

// Takes the master id from the caller instead of the facade, since a later authentication may have
// changed the facade's value after the icon was made.
void bannerClick(const std::string& idGame, int creativeId, int masterId) {
    if (!canSend()) return;
    Query q;
    q.add("id_game", idGame).add("device_id", VobRelix::getGUID()).add("creative_id", creativeId).add("master_id", masterId);
    std::string address = Path::url() + "sendData/click&";
    log("banner click: " + address);
    // The fields go out unencoded because the transport encodes forms. The empty handler means
    // that only a failure is logged.
    rt::net::Http::instance().postForm(address, q.fields(),
                                       [](const rt::net::Response& r) { handle("banner click", {}, r); });
}

void packageRemoved(const std::string& packageName) {
    get("package removed", "sendData/packageRemove" + Query().add("package_id", packageName).text(),
        [](const std::string& body) {
            // Answers with the registry keys belonging to the removed package. An answer of
            // another shape is ignored, and the registry is looked up now, not when the request
            // was sent.
            rt::Value answer = parse(body);
            if (!answer.is_object() || !answer.contains("keys") || !answer["keys"].is_array()) return;
            if (!VobRelix::storageInstalledGames) return;
            for (const auto& key : answer["keys"])
                if (key.is_string()) VobRelix::storageInstalledGames->installedGamesRemoveThis(key.get<std::string>());
        });
}

}  // namespace game::publisher::requests
