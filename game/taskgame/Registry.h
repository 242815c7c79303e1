#pragma once
// Binds the tooth-task game's art classes to their C++ classes.
#include "runtime/art/Library.h"

namespace game::taskgame {

void registerClasses(rt::art::Library& lib);

}  // namespace game::taskgame
