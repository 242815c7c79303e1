#pragma once
// Binds the timeline game's symbols (targets, patient clips, slots, tools, close-up parts) to the
// frame scripts that drive them.
namespace rt::art {
class Library;
}

namespace game::timeline {
void registerTimelineSymbols(rt::art::Library& lib);
}
