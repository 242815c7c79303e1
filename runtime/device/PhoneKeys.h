#pragma once
// The keys a phone has. The window host already turns Escape, F1 and F3 into BACK, MENU and SEARCH;
// this adds the keys that an Android device or a desktop keyboard's media keys report for the same
// buttons. Anything else typed on the desktop keyboard is not a phone key and is not passed on.
#include <optional>

namespace rt::device {

// The phone key code (rt::Keyboard::BACK, MENU, SEARCH) for an SDL key code, or nullopt.
std::optional<unsigned> phoneKeyForDesktopKey(int sdlKey);
// BACK, MENU or SEARCH.
bool isPhoneKey(unsigned keyCode);

}  // namespace rt::device
