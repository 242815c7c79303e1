#pragma once
// The publisher's native extension "com.vobrelix.Plugin": a device identifier and notices of removed
// packages, behind one shared wrapper reached through service().
//
// Two forms share this interface. The device form talks to the native part through the runtime's
// extension context; the default form, used where the extension is not part of the build, answers
// from the runtime alone (its device identifier is the per-install id, never a hardware address).
#include <memory>
#include <string>

#include "runtime/core/EventDispatcher.h"

namespace rt::services {
class ExtensionContext;
}

namespace game::publisher::extension {

class Vobrelix : public rt::EventDispatcher {
public:
    static constexpr const char* EXT_CONTEXT_ID = "com.vobrelix.Plugin";
    static constexpr const char* VERSION_DEVICE = "1.1.129";
    static constexpr const char* VERSION_DEFAULT_FORM = "1";
    static constexpr const char* VERSION_DEFAULT = "0";
    static constexpr const char* IMPLEMENTATION_DEFAULT = "unknown";
    static constexpr const char* VENDOR = "vendor";
    static constexpr const char* ERROR_CREATION = "The native extension context could not be created";
    static constexpr const char* ERROR_SINGLETON =
        "The singleton has already been created. Use Vobrelix.service to access the functionality";
    static constexpr const char* ERROR_SINGLETON_DEFAULT =
        "The extension has already been created. Use ExtensionClass.service to access the functionality of the class";

    enum class Form { Device, Default };

    // The wrapper, made on first use. Throws std::runtime_error(ERROR_CREATION) when the extension is
    // part of the build but its context cannot be made.
    static Vobrelix& service();
    // Makes the wrapper as service() does; the key is not used.
    static void init(const std::string& key = "");
    // The device form asks the native part; the default form answers true.
    static bool isSupported();
    static bool hasInstance();

    // Only service() may construct (ERROR_SINGLETON otherwise).
    Vobrelix();
    ~Vobrelix() override;

    Form form() const { return form_; }
    const std::string& extensionId() const { return _extensionId; }
    // Stops listening to the context, disposes it; the next service() makes a new wrapper.
    void dispose();

    std::string version() const;
    // The native "version" answer ("0" when the call fails); the default form "0".
    std::string nativeVersion() const;
    // The native "implementation" answer ("unknown" when the call fails); the default form "default".
    std::string implementation() const;
    // The native "deviceUniqueId" answer for the kind (throws when the call fails); the default form
    // the per-install id, whatever the kind.
    std::string uniqueId(const std::string& kind = VENDOR) const;

    // Registers a listener; for "packagemanager:packageremoved" the device form also asks the native
    // side to send those notices (a failure of that call is ignored).
    rt::ListenerId addEventListener(const std::string& type, rt::Listener fn, int priority = 0, bool useCapture = false);

    // Tests: which form the next wrapper takes regardless of the build (Device with no extension
    // makes construction fail), and back to choosing by the build.
    static void forceFormForTests(Form form);
    static void resetForTests();

private:
    void onStatus(rt::Event& e);

    std::string _extensionId;
    Form form_ = Form::Default;
    std::shared_ptr<rt::services::ExtensionContext> context_;
    rt::ListenerId statusListener_ = 0;
};

}  // namespace game::publisher::extension
