#pragma once
// The popup art by name: the five bitmaps, drawn once from their symbols and shared by every
// picture that shows them, and the two vector symbols, a new clip per request.
#include <cstdint>
#include <map>
#include <memory>
#include <string>

#include "runtime/display/BitmapData.h"
#include "runtime/display/DisplayObject.h"

namespace game::privacy {

class VobPicBase {
public:
    static VobPicBase& INS();
    // The shared bitmap of one of the five names; null for any other.
    std::shared_ptr<rt::BitmapData> getPic(const std::string& name) const;
    // A new clip of "VecBgHoney" or "VecBgBlue"; null for any other name.
    rt::DisplayObjectPtr getVec(const std::string& name) const;
    // Forgets the bitmaps (a new run in tests).
    static void resetForTests();

private:
    VobPicBase();
    std::map<std::string, std::shared_ptr<rt::BitmapData>> dicPic_;
};

namespace GM {
// Tints an object: the colour's red, green and blue parts, each as c * 100 / 255 taken to the
// nearest hundredth and divided by 100, replace the multipliers of its colour transform.
void setColorHex(rt::DisplayObject& target, std::uint32_t colour);
// A colour text ("#FF9715", "0xFF9715", "16750357"): "#" read as "0x", no number 0, low 24 bits.
std::uint32_t colourOfText(const std::string& text);
}  // namespace GM

}  // namespace game::privacy
