#pragma once
// The app-group shared-defaults store: text values shared by the apps of one group (the maker's
// games), set up with the group's number, its identifier ("group.orvandi") and a sharing type, and
// usable once its initialised notice has come.
//
// SimAppGroup is the desktop simulation. It is active on the ios profile only: there set-up sends
// the initialised notice on the main loop and the values live in a local store named after the group.
// On the android profile the service is not available: set-up sends nothing, reads give nothing and
// writes fail.
#include <memory>
#include <optional>
#include <string>

#include "runtime/core/EventDispatcher.h"

namespace rt::services {

enum class AppGroupSharing { UserDefaults, ContentProvider };

class AppGroupEvent : public Event {
public:
    static constexpr const char* INITIALISED = "appGroupInitialised";
    using Event::Event;
    std::unique_ptr<Event> clone() const override { return std::make_unique<AppGroupEvent>(*this); }
};

class AppGroupDefaults : public EventDispatcher {
public:
    static AppGroupDefaults& instance();
    static void setInstance(std::shared_ptr<AppGroupDefaults> implementation);

    virtual bool isSupported() const = 0;
    // INITIALISED follows where the service is available.
    virtual void setup(const std::string& groupNumber, const std::string& groupIdentifier, AppGroupSharing sharing) = 0;
    virtual bool isInitialised() const = 0;
    // nullopt when absent or the service is not initialised.
    virtual std::optional<std::string> getString(const std::string& key) const = 0;
    // The service's success flag.
    virtual bool setString(const std::string& key, const std::string& value) = 0;
    virtual bool remove(const std::string& key) = 0;
    virtual bool removeAll() = 0;
};

class SimAppGroup : public AppGroupDefaults {
public:
    static SimAppGroup& sim();

    bool isSupported() const override;
    void setup(const std::string& groupNumber, const std::string& groupIdentifier, AppGroupSharing sharing) override;
    bool isInitialised() const override { return initialised_ && isSupported(); }
    std::optional<std::string> getString(const std::string& key) const override;
    bool setString(const std::string& key, const std::string& value) override;
    bool remove(const std::string& key) override;
    bool removeAll() override;

    const std::string& groupIdentifier() const { return group_; }
    // The local store the group's values are kept in.
    std::string storeName() const;

    void resetForTests();

private:
    bool initialised_ = false;
    std::string group_;
    std::uint64_t generation_ = 1;
};

}  // namespace rt::services
