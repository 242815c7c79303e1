// The privacy kit's side of the EU cookie bar: the request for its texts, hiding it, and the
// agreement saved in "agree.ptx".
#include "game/privacy/ConsentReport.h"
#include "game/privacy/PrivacyBottomBar.h"
#include "game/privacy/PrivacyPolicy.h"
#include "runtime/core/Log.h"

namespace game::privacy {
namespace {
constexpr const char* kLog = "[PrivacyPolicy] ";

// A missing key and a value that is not a string both come back as "", so the caller needs one
// test for either.
std::string member(const rt::Value& obj, const char* key) {
    auto it = obj.find(key);
    return it != obj.end() && it->is_string() ? it->get<std::string>() : std::string();
}
}  // namespace

// A barHeight of 0 keeps the height already stored, which starts at 150. The root and its current
// frame are also noted for the text retries, which stop once that clip is on another frame.
void PrivacyPolicy::EUzone(const std::shared_ptr<rt::MovieClip>& root, int barHeight) {
    root_ = root;
    show_EUbar = true;
    if (barHeight != 0) barHeight_ = barHeight;
    par_ = root;
    parFrm_ = root ? root->currentFrame() : 0;
    if (consentBaseAddress().empty()) {
        rt::log(kLog, "no consent service address: no cookie bar");
        return;
    }
    auto& http = rt::net::Http::instance();
    // The earlier request is cancelled so that barRequest_ names the one whose answer is awaited.
    if (barRequest_) http.cancel(barRequest_);
    barRequest_ = http.get(consentBaseAddress() + "cookie.privacy.php",
                           [this](const rt::net::Response& r) { cookieBarAnswer(r); });
}

void PrivacyPolicy::cookieBarAnswer(const rt::net::Response& r) {
    barRequest_ = 0;
    if (!r.ok()) {
        rt::debugLine("[errorPrivacyEUzone]:" + (r.status ? "HTTP " + std::to_string(r.status) : r.error));
        return;
    }
    // An unreadable file gives nullopt and counts as not agreed. A saved "1" ends here unless
    // DEBUG is set.
    auto agreed = loadString(AGREE_FILE);
    if (agreed && rt::toInt(rt::Value(*agreed)) != 0 && DEBUG == 0) return;
    rt::Value answer = rt::Value::parse(r.body, nullptr, false);
    if (answer.is_discarded() || !answer.is_object()) {
        rt::log(kLog, "the cookie bar's answer is not a JSON object; no bar");
        return;
    }
    auto ans = answer.find("ans");
    bool show = ans != answer.end() && rt::truthy(*ans);
    if (!show && DEBUG == 0) return;
    // The root is held weakly and may be gone by the time the answer comes.
    auto root = root_.lock();
    if (!show_EUbar || !root || !bottomBar_) return;
    bottomBar_->show(*root, barHeight_, member(answer, "text_msg"), member(answer, "learn_more_msg"),
                     member(answer, "learn_more_link"),
                     member(answer, "okay_button_msg").empty() ? "Okay" : member(answer, "okay_button_msg"));
}

// The flag is cleared even when no bar is up, so an answer still on its way finds show_EUbar false
// and shows nothing.
void PrivacyPolicy::hideBar() {
    show_EUbar = false;
    if (bottomBar_ && bottomBar_->parent()) bottomBar_->parent()->removeChild(bottomBar_.get());
}

void PrivacyPolicy::saveAgree() {
    if (!saveString(AGREE_FILE, "1")) rt::log(kLog, "the cookie bar's agreement could not be saved");
}

}  // namespace game::privacy
