/*
 * Keeps one shared wrapper around the native extension context and turns its status notices into
 * events. service() builds the wrapper on demand, and the constructor settles which form it has;
 * the other methods branch on that form, either answering locally or calling through the context.
 * dispose() drops the wrapper, so references obtained from service() must not be used after it.
 */
#include "game/publisher/extension/Vobrelix.h"

#include <optional>
#include <stdexcept>

#include "game/publisher/extension/PackageManagerEvent.h"
#include "runtime/core/Log.h"
#include "runtime/device/DeviceId.h"
#include "runtime/services/NativeExtension.h"

namespace game::publisher::extension {
namespace {

constexpr const char* kLog = "[Vobrelix] ";

// shouldCreateInstance is the constructor's permit: make_shared needs a public constructor, so
// direct construction is refused at run time instead.
struct Shared {
    std::shared_ptr<Vobrelix> instance;
    bool shouldCreateInstance = false;
    std::optional<Vobrelix::Form> forced;
};

Shared& shared() {
    static Shared s;
    return s;
}

// A null context becomes a failed result, so callers deal with one kind of failure.
rt::services::CallResult call(const std::shared_ptr<rt::services::ExtensionContext>& ctx, const std::string& name,
                              const std::vector<rt::Value>& args = {}) {
    if (!ctx) return {false, {}, "no context"};
    return ctx->call(name, args);
}

// An answer that is not a string counts as a failure too and gives the fallback.
std::string textOf(const rt::services::CallResult& r, const std::string& fallback) {
    if (!r.ok || !r.value.is_string()) return fallback;
    return r.value.get<std::string>();
}

}  // namespace

Vobrelix& Vobrelix::service() {
    Shared& s = shared();
    if (!s.instance) {
        // The permit is up only during construction and is withdrawn on a throw as well. After a
        // failure instance stays null, so the next call tries again.
        s.shouldCreateInstance = true;
        try {
            auto made = std::make_shared<Vobrelix>();
            s.shouldCreateInstance = false;
            s.instance = made;
        } catch (...) {
            s.shouldCreateInstance = false;
            throw;
        }
    }
    return *s.instance;
}

void Vobrelix::init(const std::string&) { service(); }

// Makes the wrapper if there is none yet, so this can throw the creation error as well as the
// error of a failed call.
bool Vobrelix::isSupported() {
    Vobrelix& v = service();
    if (v.form_ == Form::Default) return true;
    auto r = call(v.context_, "isSupported");
    if (!r.ok) throw std::runtime_error("isSupported: " + r.error);
    return rt::truthy(r.value);
}

bool Vobrelix::hasInstance() { return shared().instance != nullptr; }

Vobrelix::Vobrelix() {
    Shared& s = shared();
    if (!s.shouldCreateInstance) {
        bool device = s.forced ? *s.forced == Form::Device : true;
        throw std::logic_error(device ? ERROR_SINGLETON : ERROR_SINGLETON_DEFAULT);
    }
    _extensionId = EXT_CONTEXT_ID;
    std::shared_ptr<rt::services::ExtensionContext> ctx;
    try {
        ctx = rt::services::ExtensionContext::create(EXT_CONTEXT_ID);
    } catch (const std::exception& e) {
        rt::log(kLog, std::string("context: ") + e.what());
        throw std::runtime_error(ERROR_CREATION);
    }
    // Unless a form is forced, a null context selects the default form; an exception from create()
    // has already ended construction above.
    Form form = s.forced ? *s.forced : (ctx ? Form::Device : Form::Default);
    form_ = form;
    if (form == Form::Default) {
        // Reached when the default form is forced although a context was made: nothing will use
        // it, so it is released here.
        if (ctx) ctx->dispose();
        return;
    }
    if (!ctx) throw std::runtime_error(ERROR_CREATION);
    context_ = ctx;
    // The wrapper owns the context and removes this listener before it goes, so the notices never
    // reach a wrapper that is gone.
    statusListener_ = ctx->addEventListener(rt::services::StatusEvent::STATUS, [this](rt::Event& e) { onStatus(e); });
}

// dispose() resets context_, so a wrapper already disposed does not release its context a second
// time.
Vobrelix::~Vobrelix() {
    if (context_) {
        context_->removeEventListener(statusListener_);
        context_->dispose();
    }
}

void Vobrelix::onStatus(rt::Event& e) {
    auto* status = dynamic_cast<rt::services::StatusEvent*>(&e);
    if (!status) return;
    // Parsing the level can throw, and so can a listener during dispatch; standard exceptions are
    // logged here and do not travel back into the context's dispatch.
    try {
        if (status->code == "extension:error") {
            ExtensionErrorEvent error(status->level);
            dispatchEvent(error);
        } else if (status->code == PackageManagerEvent::PACKAGE_REMOVED) {
            rt::Value level = rt::Value::parse(status->level);
            std::optional<std::string> name;
            // A notice without a usable package name is still dispatched, with the name left
            // empty, so listeners must check it.
            if (level.is_object() && level.contains("packageName") && level["packageName"].is_string())
                name = level["packageName"].get<std::string>();
            PackageManagerEvent removed(PackageManagerEvent::PACKAGE_REMOVED, name);
            dispatchEvent(removed);
        }
    } catch (const std::exception& ex) {
        rt::log(kLog, std::string("status notice ignored: ") + ex.what());
    }
}

void Vobrelix::dispose() {
    if (context_) {
        context_->removeEventListener(statusListener_);
        context_->dispose();
        context_.reset();
    }
    // The last reference may be this object: keep it alive until the call returns.
    auto keep = shared().instance;
    // Clearing the slot leaves keep as the owner; when it goes at the closing brace this object
    // may be destroyed, so no member may be touched after this line.
    shared().instance.reset();
}

std::string Vobrelix::version() const { return form_ == Form::Device ? VERSION_DEVICE : VERSION_DEFAULT_FORM; }

std::string Vobrelix::nativeVersion() const {
    if (form_ == Form::Default) return VERSION_DEFAULT;
    return textOf(call(context_, "version"), VERSION_DEFAULT);
}

std::string Vobrelix::implementation() const {
    if (form_ == Form::Default) return "default";
    return textOf(call(context_, "implementation"), IMPLEMENTATION_DEFAULT);
}

// A failed call throws here, unlike in the text queries above, so callers never mistake a fallback
// for an identifier.
std::string Vobrelix::uniqueId(const std::string& kind) const {
    if (form_ == Form::Default) return rt::device::deviceUniqueId();
    auto r = call(context_, "deviceUniqueId", {kind});
    if (!r.ok) throw std::runtime_error("deviceUniqueId: " + r.error);
    return rt::toString(r.value);
}

rt::ListenerId Vobrelix::addEventListener(const std::string& type, rt::Listener fn, int priority, bool useCapture) {
    // Registered locally first, so a notice sent as soon as the native side is asked already finds
    // its listener. The id returned is the local one, whatever the native call answers.
    rt::ListenerId id = rt::EventDispatcher::addEventListener(type, std::move(fn), priority, useCapture);
    if (form_ == Form::Device && type == PackageManagerEvent::PACKAGE_REMOVED) {
        auto r = call(context_, "addEventListener", {type});
        if (!r.ok) rt::log(kLog, "addEventListener: " + rt::quoteOutside(r.error) + "; ignored");
    }
    return id;
}

void Vobrelix::forceFormForTests(Form form) { shared().forced = form; }

// Disposes the wrapper first, then resets the shared state, which also drops a forced form.
void Vobrelix::resetForTests() {
    if (shared().instance) shared().instance->dispose();
    shared() = Shared{};
}

}  // namespace game::publisher::extension
