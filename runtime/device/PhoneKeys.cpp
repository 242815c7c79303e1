/*
 * Maps SDL key codes onto the three phone keys through one switch in which several desktop or
 * media keys share a result; isPhoneKey() tests for those same three results, not for SDL codes.
 */
#include "runtime/device/PhoneKeys.h"

#include <SDL_keycode.h>

#include "runtime/display/InputEvents.h"

namespace rt::device {

std::optional<unsigned> phoneKeyForDesktopKey(int sdlKey) {
    switch (sdlKey) {
        case SDLK_ESCAPE:
        case SDLK_AC_BACK:
            return Keyboard::BACK;
        case SDLK_F1:
        case SDLK_MENU:
        case SDLK_APPLICATION:
            return Keyboard::MENU;
        case SDLK_F3:
        case SDLK_AC_SEARCH:
        case SDLK_FIND:
            return Keyboard::SEARCH;
        default:
            return std::nullopt;
    }
}

bool isPhoneKey(unsigned keyCode) {
    return keyCode == Keyboard::BACK || keyCode == Keyboard::MENU || keyCode == Keyboard::SEARCH;
}

}  // namespace rt::device
