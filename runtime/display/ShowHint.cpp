#include "runtime/display/ShowHint.h"

#include <algorithm>

namespace rt {
namespace {
constexpr std::size_t kMaxHints = 4;  // each costs a build of its subtree between frames
}

std::vector<ShowHint>& showHints() {
    static std::vector<ShowHint> hints;
    return hints;
}

void hintShowSoon(const std::shared_ptr<DisplayObject>& object, const Matrix& toStage) {
    if (!object) return;
    auto& hints = showHints();
    std::erase_if(hints, [&](const ShowHint& h) {
        auto o = h.object.lock();
        return !o || o == object;
    });
    if (hints.size() >= kMaxHints) hints.erase(hints.begin());
    hints.push_back({object, toStage});
}

}  // namespace rt
