#pragma once
// The version of the publisher's native part this wrapper was written against.
namespace game::publisher::extension {

struct Version {
    static constexpr const char* VERSION = "1.1.129";
};

}  // namespace game::publisher::extension
