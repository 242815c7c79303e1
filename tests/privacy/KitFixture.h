#pragma once
// The privacy kit on a headless stage with the simulated phone's services, without the rest of the
// game: the kit's controller on a plain root with the built-in values applied (no consent service),
// the start-up object made (its sequence is not run unless frames are), and helpers to set global
// values and the IAB TCF strings the ad network's form leaves.
#include <optional>
#include <string>

#include "game/privacy/AdId.h"
#include "game/privacy/AdvertConsent.h"
#include "game/privacy/BootUp.h"
#include "game/privacy/PrivacyPolicy.h"
#include "privacy/PrivacyFixture.h"
#include "runtime/device/ApplicationDefaults.h"
#include "runtime/device/Device.h"
#include "runtime/services/Services.h"

namespace privacytest {

class KitTest : public PrivacyTest {
protected:
    void SetUp() override {
        PrivacyTest::SetUp();
        game::privacy::BootUp::resetForTests();
    }
    void TearDown() override {
        game::privacy::BootUp::resetForTests();
        rt::services::resetForTests();
        PrivacyTest::TearDown();
    }
    // The phone's services for a platform ("android" or "ios"), then the kit with its built-in
    // values and the start-up object.
    void makeKit(const std::string& device = "android") {
        rt::device::DeviceOptions o;
        o.device = device;
        o.lang = "en";
        rt::services::resetForTests();
        rt::services::installForHost(host_->player(), nullptr, o);
        auto& kit = game::privacy::PrivacyPolicy::INS();
        kit.init(*root_, 1280, 768);
        boot_ = game::privacy::BootUp::init();
    }
    rt::Value get(const std::string& name) { return game::privacy::PrivacyPolicy::INS().getGlobalValue(name); }
    void set(const std::string& name, const rt::Value& v) { game::privacy::PrivacyPolicy::INS().setGlobalValue(name, v); }
    static void tcf(const char* key, const std::optional<std::string>& v) {
        auto& d = rt::device::ApplicationDefaults::instance();
        if (v)
            d.setString(rt::device::ApplicationDefaults::Scope::Shared, key, *v);
        else
            d.remove(rt::device::ApplicationDefaults::Scope::Shared, key);
    }
    std::shared_ptr<game::privacy::BootUp> boot_;
};

}  // namespace privacytest
