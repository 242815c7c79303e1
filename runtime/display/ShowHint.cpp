#include "runtime/display/ShowHint.h"

#include <algorithm>

#include "runtime/display/DisplayObject.h"
#include "runtime/display/TextField.h"

namespace rt {
namespace {
// Each costs a build of its subtree between frames until it is used up. Enough for the entries
// two scrolling lists at rest side by side may bring in next (six on each side of each); past it
// the oldest hints go, so hints that are never used up cannot pile up.
constexpr std::size_t kMaxHints = 24;

void note(const std::shared_ptr<DisplayObject>& object, const Matrix& toStage, bool visibleNow, bool standIn) {
    if (!object) return;
    auto& hints = showHints();
    std::erase_if(hints, [&](const ShowHint& h) {
        auto o = h.object.lock();
        return !o || o == object;
    });
    if (hints.size() >= kMaxHints) hints.erase(hints.begin());
    hints.push_back({object, toStage, visibleNow, standIn ? object : nullptr});
}
}  // namespace

std::vector<ShowHint>& showHints() {
    static std::vector<ShowHint> hints;
    return hints;
}

void hintShowSoon(const std::shared_ptr<DisplayObject>& object, const Matrix& toStage) {
    note(object, toStage, false, false);
}

void hintScrollInSoon(const std::shared_ptr<DisplayObject>& object, const Matrix& toStage) {
    note(object, toStage, true, false);
}

void hintPlaceSoon(const std::shared_ptr<DisplayObject>& object, const Matrix& toStage) {
    note(object, toStage, true, false);
}

void hintDrawSoon(const std::shared_ptr<DisplayObject>& standIn, const Matrix& toStage) {
    if (standIn && !standIn->parent()) note(standIn, toStage, false, true);
}

void hintTextSoon(const std::shared_ptr<TextField>& field, const std::string& text) {
    if (!field || !field->stage() || field->text() == text) return;
    hintDrawSoon(field->withText(text), field->concatenatedMatrix());
}

MovesSoon& movesSoon() {
    static MovesSoon hint;
    return hint;
}

void hintMovesSoon(const std::shared_ptr<DisplayObject>& object, bool anywhere) { movesSoon() = {object, anywhere}; }

}  // namespace rt
