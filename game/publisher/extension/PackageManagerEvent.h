#pragma once
// A package removed from the device, as the publisher's native extension reports it.
#include <memory>
#include <optional>
#include <string>

#include "runtime/core/Event.h"

namespace game::publisher::extension {

class PackageManagerEvent : public rt::Event {
public:
    static constexpr const char* PACKAGE_REMOVED = "packagemanager:packageremoved";
    static constexpr const char* TAG = "PackageManagerEvent";

    explicit PackageManagerEvent(std::string type, std::optional<std::string> packageName = std::nullopt,
                                 bool bubbles = false, bool cancelable = false)
        : rt::Event(std::move(type), bubbles, cancelable), packageName(std::move(packageName)) {}

    std::optional<std::string> packageName;

    std::unique_ptr<rt::Event> clone() const override {
        return std::make_unique<PackageManagerEvent>(type(), packageName, bubbles(), cancelable());
    }
};

// An error the native side reported; text is its message.
class ExtensionErrorEvent : public rt::Event {
public:
    static constexpr const char* ERROR = "error";
    explicit ExtensionErrorEvent(std::string text) : rt::Event(ERROR), text(std::move(text)) {}
    std::string text;
    std::unique_ptr<rt::Event> clone() const override { return std::make_unique<ExtensionErrorEvent>(*this); }
};

}  // namespace game::publisher::extension
