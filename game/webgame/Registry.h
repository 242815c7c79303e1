#pragma once
#include "runtime/art/Library.h"

namespace game::webgame {
// Binds the framework's code-bound art classes (MusicButton, ProgressBar, BtnMoreGame, GoldTxtMC,
// Slider) to their symbols.
void registerClasses(rt::art::Library& lib);
}  // namespace game::webgame
