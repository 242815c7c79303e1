#pragma once
// The device unique id: a random id made once per installation and kept in the app's private
// storage, so it stays the same across runs and is new after a fresh install (a new data dir).
// It is never derived from hardware (no network addresses, no serial numbers).
#include <string>
#include <string_view>

namespace rt::device {

// The id as lowercase UUID text ("3f2b9c1e-....-4...-....-............"). Made and saved on first
// use; a damaged saved id is logged and replaced. When it cannot be saved, the same id is still
// answered for the rest of the run.
std::string deviceUniqueId();

// A UUID of version 4 from the system's random source (not the game's seeded generator).
std::string randomUuid();
bool isUuid(std::string_view text);

// Where the id is kept, relative to the app's private storage folder.
inline constexpr const char* DEVICE_ID_FILE = "runtime/deviceUniqueId";

// Forgets the id answered in this run (the saved file decides again).
void resetDeviceIdForTests();

}  // namespace rt::device
