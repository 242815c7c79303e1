#pragma once
// Native extensions, as the original runtime reaches them: an extension context made for an
// extension id, named calls with arguments and an answer, and status notices (a code and a level
// text) that the native side sends back.
//
// The publisher's extension "com.vobrelix.Plugin" is simulated by SimPublisherPlugin. Its calls:
//   "isSupported" -> true     "version" -> "1.1.129"     "implementation" -> "android" | "ios"
//   "deviceUniqueId" (kind)   -> the device unique id for "vendor", a stable id per other kind
//   "addEventListener" (type) -> starts the notices of that type ("packagemanager:packageremoved")
// and notices that tests inject: "packagemanager:packageremoved" with the level
// {"packageName": "<package>"}, or any code and level. Notices arrive on the main loop.
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "runtime/core/EventDispatcher.h"
#include "runtime/core/Value.h"

namespace rt::services {

class StatusEvent : public Event {
public:
    static constexpr const char* STATUS = "status";
    StatusEvent(std::string type, std::string code, std::string level)
        : Event(std::move(type)), code(std::move(code)), level(std::move(level)) {}
    std::string code;
    std::string level;
    std::unique_ptr<Event> clone() const override { return std::make_unique<StatusEvent>(*this); }
};

struct CallResult {
    bool ok = false;
    Value value;        // the answer when ok
    std::string error;  // why the call failed otherwise
};

class ExtensionContext : public EventDispatcher {
public:
    // A context for the extension, or nullptr (logged) when no such extension is part of the build.
    static std::shared_ptr<ExtensionContext> create(const std::string& extensionId,
                                                    const std::string& contextType = "");

    virtual const std::string& extensionId() const = 0;
    virtual CallResult call(const std::string& functionName, const std::vector<Value>& args = {}) = 0;
    // After dispose() calls fail and no notices come.
    virtual void dispose() = 0;
};

class SimPublisherPlugin {
public:
    static constexpr const char* EXTENSION_ID = "com.vobrelix.Plugin";
    static constexpr const char* NATIVE_VERSION = "1.1.129";
    static constexpr const char* PACKAGE_REMOVED = "packagemanager:packageremoved";

    static SimPublisherPlugin& sim();

    std::shared_ptr<ExtensionContext> createContext(const std::string& contextType);

    // --- Test controls ---
    // Whether the extension is part of the build (contexts can be made).
    void setPresent(bool on) { present_ = on; }
    bool present() const { return present_; }
    // Every call fails (the native side throws).
    void setCallsFail(bool on) { callsFail_ = on; }
    // A removed package: a notice to every live context that asked for such notices. False (logged)
    // when none did.
    bool injectPackageRemoved(const std::string& packageName);
    // Any notice to every live context.
    int injectStatus(const std::string& code, const std::string& level);
    // Calls made in this run, as "name" or "name(arg)".
    const std::vector<std::string>& calls() const { return calls_; }
    int liveContexts() const;

    void resetForTests();

    // Internal: used by the contexts.
    CallResult answer(const std::string& functionName, const std::vector<Value>& args,
                      std::set<std::string>& listening);
    std::uint64_t generation() const { return generation_; }

private:
    bool present_ = true;
    bool callsFail_ = false;
    std::uint64_t generation_ = 1;
    std::vector<std::string> calls_;
    std::vector<std::weak_ptr<ExtensionContext>> contexts_;
};

}  // namespace rt::services
