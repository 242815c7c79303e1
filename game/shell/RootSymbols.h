#pragma once
#include "runtime/art/Library.h"

namespace game::shell {
// Binds the root's symbols with scripts of their own (label clips, the OK label, the more-games
// clip, the decorative clips) and the leave and resume dialog's symbols to their classes.
void registerRootSymbols(rt::art::Library& lib);
}  // namespace game::shell
