#pragma once
// Binds the privacy kit's classes to their art symbols.
#include "runtime/art/Library.h"

namespace game::privacy {
void registerClasses(rt::art::Library& lib);
}
