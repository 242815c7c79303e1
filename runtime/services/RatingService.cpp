/*
 * Decides when to ask the user for a rating and simulates the store's dialogs. A launch or a
 * significant event raises a saved counter and then tries the automatic prompt, which appears once
 * the counts, days and earlier answers allow it. The answer is written to the same saved store,
 * where the next check of the conditions finds it. Reads go through store(), which first clears
 * out values of the wrong type. Deferred events and dialog callbacks carry a generation number, so
 * a test reset silences those still waiting. The in-app review is separate and changes none of the
 * saved values.
 */
#include "runtime/services/RatingService.h"

#include <chrono>
#include <algorithm>
#include <cmath>
#include <limits>

#include "runtime/core/Log.h"
#include "runtime/core/Scheduler.h"
#include "runtime/device/AppInfo.h"
#include "runtime/device/OpenUrl.h"
#include "runtime/services/SimStore.h"
#include "runtime/storage/SharedObject.h"

namespace rt::services {
namespace {

constexpr std::string_view kPrefix = "[SimRating] ";
constexpr const char* kStore = "rt.services.rating";

std::shared_ptr<RatingService>& installed() {
    static std::shared_ptr<RatingService> p;
    return p;
}

// What each saved key must hold; anything else was written by something that is not us.
enum class Kind { Number, Boolean, Text };
struct Field {
    const char* key;
    Kind kind;
};
// Only keys listed here are checked by store(), so a new saved key needs its entry too.
constexpr Field kFields[] = {{"launches", Kind::Number},   {"events", Kind::Number},
                             {"firstDay", Kind::Number},   {"remindFrom", Kind::Number},
                             {"never", Kind::Boolean},     {"ratedVersion", Kind::Text}};

bool holds(const Value& v, Kind kind) {
    switch (kind) {
        case Kind::Number: return v.is_number();
        case Kind::Boolean: return v.is_boolean();
        case Kind::Text: return v.is_string();
    }
    return false;
}

void save() { saveSimStore(kStore, kPrefix, "the rating counters"); }

// The store, with values of the wrong type reset (after the file is kept as damaged).
Value& store() {
    Value& d = simStore(kStore);
    std::string wrong;
    // This pass only collects, for example "launches = "3", never = 1" when a count was saved as
    // text and a flag as a number. Nothing is erased yet, so the damaged copy can be kept first.
    for (const Field& f : kFields) {
        auto it = d.find(f.key);
        if (it == d.end() || holds(*it, f.kind)) continue;
        wrong += (wrong.empty() ? "" : ", ") + std::string(f.key) + " = " + it->dump();
    }
    if (wrong.empty()) return d;
    SharedObject::getLocal(kStore)->keepDamagedCopy("values of the wrong type reset: " + wrong);
    for (const Field& f : kFields) {
        auto it = d.find(f.key);
        if (it != d.end() && !holds(*it, f.kind)) d.erase(it);
    }
    // Saving the cleaned values means the next call finds nothing wrong and does not keep another
    // copy.
    save();
    return d;
}

// A saved counter as a wide integer: negative or not a number reads as 0, too large as the largest.
std::int64_t counter(const char* key) {
    constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max();
    Value& d = store();
    auto it = d.find(key);
    if (it == d.end() || !it->is_number()) return 0;
    // Tested before the signed case, because an unsigned value also counts as an integer and a
    // very large one would turn negative when read as signed.
    if (it->is_number_unsigned()) return std::min<std::uint64_t>(it->get<std::uint64_t>(), kMax);
    if (it->is_number_integer()) return std::max<std::int64_t>(it->get<std::int64_t>(), 0);
    const double v = it->get<double>();
    // Written as a negated comparison so that NaN, which fails every comparison, also gives 0.
    if (!(v > 0)) return 0;
    // The limit is 2 to the power 63, one more than the largest value. Converting a double that
    // large would be undefined, so it is capped; smaller ones lose their fraction, 2.7 becoming 2.
    return v >= 9.2233720368547758e18 ? kMax : static_cast<std::int64_t>(v);
}

// Stays at the largest value, since signed overflow is undefined.
std::int64_t plusOne(std::int64_t n) { return n == std::numeric_limits<std::int64_t>::max() ? n : n + 1; }

// Unlike counter(), this keeps fractions and negative values, and tells a missing value from 0.
// The day entries need both.
std::optional<double> number(const char* key) {
    Value& d = store();
    auto it = d.find(key);
    if (it == d.end() || !it->is_number()) return std::nullopt;
    return it->get<double>();
}

}  // namespace

RatingService& RatingService::instance() {
    auto& p = installed();
    return p ? *p : static_cast<RatingService&>(SimRatingService::sim());
}

// Passing null makes instance() return the simulation again.
void RatingService::setInstance(std::shared_ptr<RatingService> implementation) {
    installed() = std::move(implementation);
}

SimRatingService& SimRatingService::sim() {
    static std::shared_ptr<SimRatingService> s = std::make_shared<SimRatingService>();
    return *s;
}

device::InstallerStore SimRatingService::installerStore() const { return store_ ? *store_ : device::installerStore(); }

void SimRatingService::setApplicationId(const std::string& id, RatingImplementation implementation) {
    appId_ = id;
    impl_ = implementation;
}

// Which id is taken depends on the implementation in force, so choose that first with
// setApplicationId(); the id passed there is then overwritten.
void SimRatingService::retrieveApplicationId() {
    appId_ = impl_ == RatingImplementation::Ios ? device::appInfo().appStoreId : device::appInfo().id;
}

double SimRatingService::today() const {
    if (day_) return *day_;
    auto secs = std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch());
    // Whole days since the epoch in UTC, so the day changes at midnight UTC and not local time:
    // 172900 seconds divided by 86400 is just over 2 and gives day 2.
    return std::floor(double(secs.count()) / 86400.0);
}

std::int64_t SimRatingService::launches() const { return counter("launches"); }
std::int64_t SimRatingService::significantEvents() const { return counter("events"); }

void SimRatingService::applicationLaunched() {
    if (!supported_) return;
    Value& d = store();
    d["launches"] = plusOne(launches());
    // Written once and then left alone, as the waiting days are counted from it.
    // userDidSignificantEvent() does the same, so whichever is called first starts the wait.
    if (!number("firstDay")) d["firstDay"] = today();
    // Saved before the prompt is tried, so the count is kept whatever the dialog leads to.
    save();
    maybeAutoPrompt();
}

void SimRatingService::userDidSignificantEvent() {
    if (!supported_) return;
    Value& d = store();
    d["events"] = plusOne(significantEvents());
    if (!number("firstDay")) d["firstDay"] = today();
    save();
    maybeAutoPrompt();
}

// Every test must pass. The cheap, lasting refusals come first, then the counts, then the days.
bool SimRatingService::areConditionsMet() const {
    if (!supported_) return false;
    Value& d = store();
    if (rt::truthy(d.value("never", Value(false)))) return false;
    // Compared with the running version, so an update lifts this block. The counters are not
    // restarted by a rating, so the prompt may then return at once.
    if (d.value("ratedVersion", Value("")) == Value(device::appInfo().version)) return false;
    // Both counts are needed: with the default of 3 each, 2 launches and 10 events are not enough.
    if (launches() < launchesUntil_ || significantEvents() < eventsUntil_) return false;
    double now = today();
    // With a first day of 100 and a wait of 3, days 100 to 102 are refused and 103 passes. A
    // missing first day counts as today, so no days have passed yet.
    if (daysUntil_ >= 0 && now - number("firstDay").value_or(now) < daysUntil_) return false;
    if (auto remind = number("remindFrom"); remind && now < *remind) return false;
    return true;
}

void SimRatingService::maybeAutoPrompt() {
    if (autoPrompt_ && !dialogShowing() && areConditionsMet()) showRatingDialog();
}

// Does not look at the conditions itself; maybeAutoPrompt() does that. A direct call therefore
// shows the dialog even after "never" or a rating of this version.
void SimRatingService::showRatingDialog() {
    if (!supported_) {
        rt::log(kPrefix, "rating dialog: not supported");
        return;
    }
    if (dialogShowing()) return;
    ++dialogs_;
    auto dialog = std::make_shared<SystemDialog>();
    dialog->kind = "rating";
    dialog->title = texts_.title;
    dialog->message = texts_.message;
    // The ids are fixed, whatever texts are set: onAnswer() compares them and answerDialog()
    // presses them.
    dialog->buttons = {
        {"rate", texts_.rate, true, 0}, {"later", texts_.later, false, 0}, {"never", texts_.never, false, 0}};
    std::uint64_t gen = generation_;
    dialog->onButton = [this, gen](const std::string& id) {
        if (gen == generation_) onAnswer(id);
    };
    dialog_ = SystemLayer::instance().show(dialog);
    // Deferred so that listeners run after this method has stored the dialog's id, when
    // dialogShowing() can already find it.
    rt::callLater([this, gen] {
        if (gen != generation_) return;
        RatingEvent e(RatingEvent::DIALOG_DISPLAYED);
        dispatchEvent(e);
    });
}

void SimRatingService::onAnswer(const std::string& id) {
    // Cleared first, so the dialog no longer counts as showing when the store page opens or a
    // listener runs.
    dialog_ = 0;
    Value& d = store();
    const char* type = RatingEvent::SELECTED_LATER;
    if (id == "rate") {
        type = RatingEvent::SELECTED_RATE;
        d["ratedVersion"] = device::appInfo().version;
    } else if (id == "never") {
        type = RatingEvent::SELECTED_NEVER;
        d["never"] = true;
    } else {
        // Any id other than "rate" and "never" lands here. Answered on day 100 with the default of
        // 1 day, it blocks the prompt until day 101; the counters stay as they are.
        d["remindFrom"] = today() + remindDays_;
    }
    save();
    // Opened only after the save, so the answer is already recorded when control passes to the
    // store page.
    if (id == "rate") openStoreRating();
    std::uint64_t gen = generation_;
    // Capturing the bare pointer is fine because type points to one of the constant event names,
    // which last for the whole program.
    rt::callLater([this, gen, type] {
        if (gen != generation_) return;
        RatingEvent e(type);
        dispatchEvent(e);
    });
}

std::string SimRatingService::storeAddress() const {
    bool ios = impl_ == RatingImplementation::Ios;
    // An id that was set wins; otherwise the app's own id for the chosen implementation is used,
    // without being stored in appId_.
    std::string id = appId_.empty() ? (ios ? device::appInfo().appStoreId : device::appInfo().id) : appId_;
    if (ios) return "itms-apps://itunes.apple.com/app/id" + id + "?action=write-review";
    return "market://details?id=" + id;
}

void SimRatingService::openStoreRating() {
    if (!supported_) return;
    device::openUrl(storeAddress());
}

void SimRatingService::reset() {
    // Drops the first day, the reminder, "never" and the rated version along with the counts.
    // Thresholds, texts and an open dialog are not touched. An empty object is put in so that
    // lookups by key keep working.
    store() = Value::object();
    save();
    rt::log(kPrefix, "counters reset");
}

void SimRatingService::requestInAppReview() {
    if (!isInAppReviewSupported()) {
        rt::log(kPrefix, "in-app review: not supported");
        return;
    }
    // Counts requests, including those for which no sheet appears.
    ++reviews_;
    std::uint64_t gen = generation_;
    auto complete = [this, gen] {
        if (gen != generation_) return;
        RatingEvent e(RatingEvent::REVIEW_COMPLETE);
        dispatchEvent(e);
    };
    // The request completes even when no new sheet is shown, so a caller waiting for
    // REVIEW_COMPLETE is not left hanging. If a sheet is already up, this second request completes
    // now and the first still waits for its button.
    if (!reviewShows_ || reviewShowing()) {
        rt::callLater(complete);
        return;
    }
    auto sheet = std::make_shared<SystemDialog>();
    sheet->kind = "review";
    sheet->style = SystemDialog::Style::Sheet;
    sheet->title = std::string("Enjoying ") + device::appInfo().name + "?";
    sheet->message = std::string("Tap a star to rate it on the ") +
                     (installerStore() == device::InstallerStore::AppStore ? "App Store" : "store") +
                     ". (Simulated review sheet: nothing is sent.)";
    sheet->stars = true;
    sheet->buttons = {{"notnow", "Not now", false, 0}, {"submit", "Submit", true, 0}};
    sheet->onButton = [this, gen, complete](const std::string&) {
        if (gen != generation_) return;
        sheet_ = 0;
        // The generation is checked again inside complete, since a reset may fall between the
        // button press and the deferred call.
        rt::callLater(complete);
    };
    sheet_ = SystemLayer::instance().show(sheet);
}

bool SimRatingService::dialogShowing() const { return dialog_ && SystemLayer::instance().has(dialog_); }
bool SimRatingService::reviewShowing() const { return sheet_ && SystemLayer::instance().has(sheet_); }

bool SimRatingService::answerDialog(Answer answer) {
    if (!dialogShowing()) {
        rt::log(kPrefix, "no rating dialog shows to answer");
        return false;
    }
    // The ids must match the buttons built in showRatingDialog(); pressing one runs onAnswer()
    // just as a click would.
    const char* id = answer == Answer::Rate ? "rate" : answer == Answer::Never ? "never" : "later";
    return SystemLayer::instance().pressOn(dialog_, id);
}

bool SimRatingService::completeReview() {
    if (!reviewShowing()) {
        rt::log(kPrefix, "no review sheet shows to complete");
        return false;
    }
    return SystemLayer::instance().pressOn(sheet_, "submit");
}

// Leaves the saved counters and answers in place; reset() is the call that clears those. The
// defaults below repeat the header's initialisers and must change with them.
void SimRatingService::resetForTests() {
    if (dialog_) SystemLayer::instance().dismiss(dialog_);
    if (sheet_) SystemLayer::instance().dismiss(sheet_);
    dialog_ = sheet_ = 0;
    // Raised, never set back, so callbacks made before this point find a different number and do
    // nothing.
    ++generation_;
    supported_ = true;
    inAppReview_ = true;
    reviewShows_ = true;
    store_.reset();
    day_.reset();
    appId_.clear();
    impl_ = RatingImplementation::Android;
    autoPrompt_ = true;
    launchesUntil_ = 3;
    daysUntil_ = 3;
    remindDays_ = 1;
    eventsUntil_ = 3;
    texts_ = RatingTexts{};
    dialogs_ = 0;
    reviews_ = 0;
    removeAllEventListeners();
}

}  // namespace rt::services
