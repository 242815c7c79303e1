/*
 * Gives the sound names used by the step game one place each, as plain string constants that can
 * be passed to the MusicController as a name or as a key.
 */
#pragma once
// Library sound class names played through the MusicController.

namespace game::webgame {

struct MusicNameDefined {
    // The first three constants hold the same string. Played without a key of their own they share
    // the key "pop", so a later one replaces an earlier one there and stopSound("pop") ends them
    // all.
    static constexpr const char* BTN_show = "pop";
    static constexpr const char* btn_hide = "pop";
    static constexpr const char* btn_click = "pop";
    static constexpr const char* music_print = "camera";
    static constexpr const char* BROOM = "broom";
    static constexpr const char* HORSE_SHOE = "horseShoe";
    static constexpr const char* GLASS = "glass";
    static constexpr const char* PET_SOUND = "petSound";
    static constexpr const char* Shuaya = "yashua";
    static constexpr const char* Shalun = "shalun";
    static constexpr const char* Zhuanzi = "zhuanzi";
    static constexpr const char* Dianzuan = "dianzuan";
    static constexpr const char* LOVE = "loveSound";
    static constexpr const char* FLYER = "flyerSound";
    static constexpr const char* ADD_GOLD = "addGoldSound";
    static constexpr const char* SELECT_TOOL = "SelectToolSound";
    static constexpr const char* Syringe = "syringe";
    static constexpr const char* Numbersnd = "numbersnd";
    static constexpr const char* btn_press = "click";
    static constexpr const char* apply_mus = "click1";
    static constexpr const char* obj_pick = "click2";
};

}  // namespace game::webgame
