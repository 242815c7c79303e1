#include "runtime/display/ShowHint.h"

#include <algorithm>

#include "runtime/display/DisplayObject.h"

namespace rt {
namespace {
constexpr std::size_t kMaxHints = 4;  // each costs a build of its subtree between frames

void note(const std::shared_ptr<DisplayObject>& object, const Matrix& toStage, bool standIn) {
    auto& hints = showHints();
    std::erase_if(hints, [&](const ShowHint& h) {
        auto o = h.object.lock();
        return !o || o == object;
    });
    if (hints.size() >= kMaxHints) hints.erase(hints.begin());
    hints.push_back({object, toStage, standIn ? object : nullptr});
}
}  // namespace

std::vector<ShowHint>& showHints() {
    static std::vector<ShowHint> hints;
    return hints;
}

void hintShowSoon(const std::shared_ptr<DisplayObject>& object, const Matrix& toStage) {
    if (object) note(object, toStage, false);
}

void hintDrawSoon(const std::shared_ptr<DisplayObject>& standIn, const Matrix& toStage) {
    if (standIn && !standIn->parent()) note(standIn, toStage, true);
}

}  // namespace rt
