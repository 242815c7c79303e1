#pragma once
// Numeric properties of display objects that tweens can drive, by name.
//
// Built in: x, y, scaleX, scaleY, alpha, rotation, and the first GlowFilter of the object's filter
// list: glowBlur (blurX and blurY together), glowBlurX, glowBlurY, glowAlpha, glowStrength and
// glowColor (0xRRGGBB, eased per colour byte). Glow values are written back with setFilters (the
// object keeps copies of its filters).
//
// An object without a glow reads as an invisible one: blur, alpha and strength 0, and glowColor
// "no value", so a colour tween starts at its end colour. The first write of a glow property gives
// such an object a glow: GlowFilter's defaults (red, alpha 1, strength 2) with blur 0, then the
// written value. Use setGlow first to choose the inner/knockout flags or the other starting values.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>

#include "runtime/display/DisplayObject.h"
#include "runtime/display/Filters.h"

namespace rt::tween {

using PropertyGetter = std::function<double(DisplayObject&)>;
using PropertySetter = std::function<void(DisplayObject&, double)>;

struct Property {
    // The name is also what the overwrite rule compares: a new tween of a name on an object takes
    // that name away from the running tweens of the object.
    std::string name;
    // NaN means "no current value": a to-tween then starts at its end value.
    PropertyGetter get;
    PropertySetter set;
    // Interpolated per red, green and blue byte instead of as one number.
    bool color = false;
};

using PropertyPtr = std::shared_ptr<const Property>;

class PropertyRegistry {
public:
    static PropertyRegistry& instance();
    // Adds or replaces the property of that name.
    void add(Property p);
    // nullptr when unknown.
    PropertyPtr find(const std::string& name) const;

private:
    PropertyRegistry();
    std::map<std::string, PropertyPtr> props_;
};

// The first GlowFilter of the object, nullptr when it has none.
const GlowFilter* glowOf(const DisplayObject& obj);
// Replaces the first GlowFilter (or appends one when there is none).
void setGlow(DisplayObject& obj, const GlowFilter& glow);
// Removes every GlowFilter from the object's filters; other filters stay.
void removeGlow(DisplayObject& obj);

}  // namespace rt::tween
