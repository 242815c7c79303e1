/*
 * Gives out contexts for one simulated extension and answers their named calls from a single
 * shared plugin object. A context checks that it is still usable, then passes the call on together
 * with its own set of requested notice types. The plugin keeps weak references to the contexts it
 * made, so callers own them, and it sends notices to them through the scheduler. A context stops
 * working when it is disposed or when resetForTests() raises the generation it was made under.
 */
#include "runtime/services/NativeExtension.h"

#include <cstdio>

#include "runtime/core/Log.h"
#include "runtime/core/Scheduler.h"
#include "runtime/device/Capabilities.h"
#include "runtime/device/DeviceId.h"

namespace rt::services {
namespace {

constexpr std::string_view kPrefix = "[SimPlugin] ";

// A stable id for another kind of identifier: FNV-1a of the device id and the kind, shaped as a UUID.
std::string derivedId(const std::string& base, const std::string& kind) {
    // Two running hashes are needed because one has too few bits: the id takes 60 bits from h1 (32
    // + 16 + 12) and 62 from h2 (14 + 48), 122 in all.
    std::uint64_t h1 = 1469598103934665603ull, h2 = 1099511628211ull * 7;
    for (char c : base + "/" + kind) {
        h1 = (h1 ^ static_cast<unsigned char>(c)) * 1099511628211ull;
        h2 = (h2 ^ static_cast<unsigned char>(c)) * 1469598103934665603ull + 1;
    }
    char out[40];
    // The literal 4 is the UUID version digit, and 0x8000 over 14 bits makes the fourth group
    // start with 8, 9, a or b, the standard variant. The text is 36 characters long, so with its
    // terminator it fits the 40-byte buffer.
    std::snprintf(out, sizeof out, "%08llx-%04llx-4%03llx-%04llx-%012llx", (unsigned long long)(h1 >> 32),
                  (unsigned long long)((h1 >> 16) & 0xffff), (unsigned long long)(h1 & 0xfff),
                  (unsigned long long)(0x8000 | ((h2 >> 48) & 0x3fff)), (unsigned long long)(h2 & 0xffffffffffffull));
    return out;
}

class SimContext : public ExtensionContext {
public:
    SimContext(std::uint64_t generation) : generation_(generation) {}
    const std::string& extensionId() const override { return id_; }

    CallResult call(const std::string& functionName, const std::vector<Value>& args) override {
        SimPublisherPlugin& plugin = SimPublisherPlugin::sim();
        // Refused calls end here, so they never appear in the plugin's list of calls.
        if (disposed_ || generation_ != plugin.generation()) return {false, {}, "the extension context was disposed"};
        return plugin.answer(functionName, args, listening_);
    }

    void dispose() override {
        disposed_ = true;
        listening_.clear();
    }

    bool live() const { return !disposed_ && generation_ == SimPublisherPlugin::sim().generation(); }
    bool listensFor(const std::string& type) const { return listening_.count(type) != 0; }

private:
    std::string id_ = SimPublisherPlugin::EXTENSION_ID;
    std::uint64_t generation_;
    bool disposed_ = false;
    std::set<std::string> listening_;
};

// Only a weak pointer is queued, so a waiting notice does not keep its context alive. Liveness is
// tested again on delivery, because the context may be disposed of or outdated by a reset after
// queuing. The static cast holds because createContext() puts nothing but SimContext objects into
// the list.
void notify(const std::weak_ptr<ExtensionContext>& weak, std::string code, std::string level) {
    rt::callLater([weak, code = std::move(code), level = std::move(level)] {
        auto ctx = std::static_pointer_cast<SimContext>(weak.lock());
        if (!ctx || !ctx->live()) return;
        StatusEvent e(StatusEvent::STATUS, code, level);
        ctx->dispatchEvent(e);
    });
}

}  // namespace

std::shared_ptr<ExtensionContext> ExtensionContext::create(const std::string& extensionId,
                                                           const std::string& contextType) {
    if (extensionId == SimPublisherPlugin::EXTENSION_ID) return SimPublisherPlugin::sim().createContext(contextType);
    rt::log(kPrefix, "no native extension '" + extensionId.substr(0, 80) + "' in this build");
    return nullptr;
}

SimPublisherPlugin& SimPublisherPlugin::sim() {
    static SimPublisherPlugin s;
    return s;
}

std::shared_ptr<ExtensionContext> SimPublisherPlugin::createContext(const std::string&) {
    if (!present_) {
        rt::log(kPrefix, "the extension is not present; no context");
        return nullptr;
    }
    // Entries whose owners have let go are swept out here, so the list does not grow with each
    // context ever made.
    std::erase_if(contexts_, [](const std::weak_ptr<ExtensionContext>& w) { return w.expired(); });
    auto ctx = std::make_shared<SimContext>(generation_);
    contexts_.push_back(ctx);
    return ctx;
}

CallResult SimPublisherPlugin::answer(const std::string& name, const std::vector<Value>& args,
                                      std::set<std::string>& listening) {
    // A missing or non-string first argument becomes empty text. A call with "vendor" is recorded
    // as "deviceUniqueId(vendor)", one with a number as "deviceUniqueId()".
    std::string arg = !args.empty() && args[0].is_string() ? args[0].get<std::string>() : std::string();
    calls_.push_back(args.empty() ? name : name + "(" + arg.substr(0, 60) + ")");
    // Tested after the call is recorded, so calls made to fail are still listed.
    if (callsFail_) return {false, {}, "the native call failed"};
    if (name == "isSupported") return {true, true, ""};
    if (name == "version") return {true, NATIVE_VERSION, ""};
    if (name == "implementation") return {true, device::isIos() ? "ios" : "android", ""};
    if (name == "deviceUniqueId") {
        // Looks at the argument itself, since arg is empty both for a wrong type and for an empty
        // string; the latter is accepted as a kind and gets a derived id.
        if (args.empty() || !args[0].is_string()) return {false, {}, "deviceUniqueId needs the kind of identifier"};
        std::string id = device::deviceUniqueId();
        return {true, arg == "vendor" ? id : derivedId(id, arg), ""};
    }
    if (name == "addEventListener") {
        if (arg.empty()) return {false, {}, "addEventListener needs an event type"};
        // The set belongs to the calling context, so other contexts are not subscribed, and asking
        // twice changes nothing.
        listening.insert(arg);
        return {true, Value(), ""};
    }
    rt::log(kPrefix, "no native function '" + name.substr(0, 60) + "'");
    return {false, {}, "no native function '" + name.substr(0, 60) + "'"};
}

bool SimPublisherPlugin::injectPackageRemoved(const std::string& packageName) {
    std::string level = Value{{"packageName", packageName}}.dump();
    int sent = 0;
    for (auto& weak : contexts_) {
        auto ctx = std::static_pointer_cast<SimContext>(weak.lock());
        if (ctx && ctx->live() && ctx->listensFor(PACKAGE_REMOVED)) {
            notify(weak, PACKAGE_REMOVED, level);
            // Counts notices queued, not delivered: a context disposed of before its callback runs
            // was still counted, so true does not prove that a listener heard it.
            ++sent;
        }
    }
    if (!sent) rt::log(kPrefix, "package-removed notice dropped: no context listens for it");
    return sent > 0;
}

// Unlike the package notice, this ignores which types a context asked for; the result is the
// number of live contexts a notice was queued for.
int SimPublisherPlugin::injectStatus(const std::string& code, const std::string& level) {
    int sent = 0;
    for (auto& weak : contexts_) {
        auto ctx = std::static_pointer_cast<SimContext>(weak.lock());
        if (ctx && ctx->live()) {
            notify(weak, code, level);
            ++sent;
        }
    }
    return sent;
}

int SimPublisherPlugin::liveContexts() const {
    int n = 0;
    for (auto& weak : contexts_) {
        auto ctx = std::static_pointer_cast<SimContext>(weak.lock());
        if (ctx && ctx->live()) ++n;
    }
    return n;
}

void SimPublisherPlugin::resetForTests() {
    // Contexts still held by callers keep the old number, so their calls fail and notices already
    // queued for them are dropped.
    ++generation_;
    present_ = true;
    callsFail_ = false;
    calls_.clear();
    contexts_.clear();
}

}  // namespace rt::services
