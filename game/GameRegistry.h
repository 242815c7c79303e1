#pragma once
#include "runtime/art/Library.h"

namespace game {
// Binds every game class to its art symbol name; called once at start-up.
void registerClasses(rt::art::Library& lib);
}  // namespace game
