/*
 * Supplies popup art by symbol name and applies script colours to display objects. One instance,
 * made on first use, draws its listed symbols into bitmaps that getPic() then shares, while
 * getVec() asks the library for a clip on each call. Symbols that are missing or have no size are
 * left out, so getPic() gives null for them.
 */
#include "game/privacy/elements/VobPicBase.h"

#include <cmath>

#include "runtime/art/Library.h"
#include "runtime/core/Log.h"

namespace game::privacy {

namespace {
std::unique_ptr<VobPicBase>& instanceSlot() {
    static std::unique_ptr<VobPicBase> slot;
    return slot;
}
const char* const kBitmaps[] = {"BmpBgDark", "BmpBgHoney", "BmpBtnHoney", "BmpFlagUp", "BmpFlagDown"};
}  // namespace

VobPicBase& VobPicBase::INS() {
    auto& slot = instanceSlot();
    // The first call draws the bitmaps, so the library must hold the art by then; a symbol that
    // arrives later stays absent until a reset.
    if (!slot) slot.reset(new VobPicBase());
    return *slot;
}

void VobPicBase::resetForTests() { instanceSlot().reset(); }

VobPicBase::VobPicBase() {
    auto& lib = rt::art::Library::instance();
    for (const char* name : kBitmaps) {
        auto art = lib.create(name);
        if (!art) continue;
        auto [w, h] = lib.symbolSize(name);
        if (w <= 0 || h <= 0) {
            rt::log("[CtrlEU] ", std::string("popup art '") + name + "' has no size; skipped");
            continue;
        }
        auto bmp = std::make_shared<rt::BitmapData>(w, h, true, 0x00000000);
        bmp->draw(*art);
        dicPic_[name] = bmp;
    }
}

std::shared_ptr<rt::BitmapData> VobPicBase::getPic(const std::string& name) const {
    auto it = dicPic_.find(name);
    return it == dicPic_.end() ? nullptr : it->second;
}

rt::DisplayObjectPtr VobPicBase::getVec(const std::string& name) const {
    if (name != "VecBgHoney" && name != "VecBgBlue") return nullptr;
    return rt::art::Library::instance().create(name);
}

namespace GM {

// 0xFF9715 gives multipliers 1, 0.59 and 0.08. They replace an earlier tint instead of adding to
// it, and the other parts of the transform are kept.
void setColorHex(rt::DisplayObject& target, std::uint32_t colour) {
    auto part = [](std::uint32_t c) { return std::round(c * 100.0 / 255.0) / 100.0; };
    rt::ColorTransform ct = target.colorTransform();
    ct.redMultiplier = part((colour >> 16) & 0xFF);
    ct.greenMultiplier = part((colour >> 8) & 0xFF);
    ct.blueMultiplier = part(colour & 0xFF);
    target.setColorTransform(ct);
}

std::uint32_t colourOfText(const std::string& text) {
    std::string t = text;
    if (!t.empty() && t[0] == '#') t = "0x" + t.substr(1);
    double d = rt::toNumber(rt::Value(t));
    if (!std::isfinite(d)) return 0;
    // The signed step lets a negative number wrap: -1 gives 0xFFFFFF.
    return static_cast<std::uint32_t>(static_cast<std::int64_t>(d)) & 0xFFFFFF;
}

}  // namespace GM
}  // namespace game::privacy
