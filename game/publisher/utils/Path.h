#pragma once
// Addresses of the publisher's service, built from its base address (a build setting that ends in
// "/"; empty: the client stays offline).
#include <string>

namespace game::publisher {

class Path {
public:
    // The base address: the build setting, unless a test put its own here.
    static std::string& baseAddress();
    // base + "index.php?r=": every request's address starts so, followed by its route.
    static std::string url();
    // base + "images/uploads/" + the picture name: each "/"-separated segment percent-encoded and
    // joined by "/", so that a name may name a sub-folder. Empty, "." and ".." segments are left
    // out (with a log line), so that no name reaches outside the uploads folder.
    static std::string icon(const std::string& id);
    // The picture-name part of icon().
    static std::string pictureName(const std::string& id);
    // Back to the build setting.
    static void resetForTests();
};

}  // namespace game::publisher
