#pragma once
// Opening an address in the system browser or store.
//
// Only http, https and the store schemes market://, itms-apps:// and itms-appss:// are opened; any
// other address (javascript:, file:, intent:, a bare path, control characters, credentials in the
// host part) is refused with a debug line. On the desktop the address is handed to xdg-open as one
// argument of its own (posix_spawnp, never a shell); store addresses are first turned into the
// stores' web pages, which a desktop can show. In record mode (tests, headless runs) nothing is
// started and the address is only recorded, as the game asked for it.
#include <string>
#include <string_view>
#include <vector>

namespace rt::device {

enum class OpenResult { Opened, Recorded, Refused, Failed };

struct AddressCheck {
    bool allowed = false;
    std::string scheme;  // lower case, as found (cut to a printable, short text)
    std::string reason;  // why it was refused
};
AddressCheck checkAddress(std::string_view url);

// What the desktop opens for an allowed address: store addresses become the stores' web pages.
std::string desktopAddress(std::string_view url);

// Opens (or records) the address. Refused and failed openings are logged, never thrown.
OpenResult openUrl(std::string_view url);

// Record mode: on by default when DENTIST_TEST_MODE is set in the environment.
void setRecordOnly(bool on);
bool recordOnly();
// Addresses opened or recorded in this run, in order (refused ones are not listed).
const std::vector<std::string>& openedUrls();
void clearOpenedUrls();

// Collects finished xdg-open processes (called once per frame by the host).
void reapOpeners();
// Waits for every started xdg-open to finish (at the end of a run, and in tests).
void waitForOpeners();

}  // namespace rt::device
