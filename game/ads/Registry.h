#pragma once
// Binds the ads' classes to their art symbols, and the no-connection dialog's qualified name for the
// optional-class test.
#include "runtime/art/Library.h"

namespace game::ads {
void registerClasses(rt::art::Library& lib);
}
