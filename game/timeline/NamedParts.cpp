/*
 * Walks a dotted instance path down from a weakly held root, one child name per step, and yields
 * null as soon as a step fails; clip() adds a type check on top.
 */
#include "game/timeline/NamedParts.h"

#include "runtime/core/Log.h"

namespace game::timeline {
namespace {
constexpr const char* kLog = "[GameMain] ";
}

rt::DisplayObjectPtr NamedParts::find(const std::string& path) {
    rt::DisplayObjectPtr cur = root_.lock();
    size_t start = 0;
    while (cur) {
        const size_t dot = path.find('.', start);
        auto* box = cur->asContainer();
        cur = box ? box->getChildByName(path.substr(start, dot == std::string::npos ? std::string::npos : dot - start))
                  : nullptr;
        if (dot == std::string::npos) break;
        start = dot + 1;
    }
    if (!cur && !silent_ && logged_.insert(path).second) rt::log(kLog, "no " + path + "; skipped");
    return cur;
}

rt::MovieClipPtr NamedParts::clip(const std::string& path) {
    auto obj = find(path);
    auto mc = std::dynamic_pointer_cast<rt::MovieClip>(obj);
    // A missing part was already logged by find(), so this reports just an object of another type.
    if (obj && !mc && !silent_ && logged_.insert(path).second) rt::log(kLog, path + " is not a clip; skipped");
    return mc;
}

}  // namespace game::timeline
