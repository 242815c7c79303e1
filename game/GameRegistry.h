#pragma once
#include <string>
#include <vector>

#include "runtime/art/Library.h"

namespace game {
// Binds every game class to its art symbol name; called once at start-up.
void registerClasses(rt::art::Library& lib);
// The symbols without which the game cannot start: the root, its step container and the step screens.
std::vector<std::string> requiredSymbols();
}  // namespace game
