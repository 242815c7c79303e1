#pragma once
// SVG path data ("d") into Graphics commands: M L H V C S Q T A Z, absolute and relative.
#include <string>

#include "runtime/display/Graphics.h"

namespace rt::art {

// Appends the path to g; returns false (and appends nothing further) at the first malformed command,
// with what went wrong in error.
bool appendSvgPath(Graphics& g, const std::string& d, std::string& error);

}  // namespace rt::art
