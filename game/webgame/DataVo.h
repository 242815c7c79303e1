#pragma once
// A static bag of values that one step hands to a later one (the decorated teeth go from the
// decoration step to the end step as data["temArr"]).
#include "runtime/core/Value.h"

namespace game::webgame {

struct DataVo {
    static inline rt::Value data = rt::Value::object();
    static inline int petNo = 3;
    static inline int selectColorIndex = 4;
    static inline int fenderColorIndex = 5;
    static inline rt::Value colorIndex = rt::Value::object();
    static inline int bikeWheelIndex = 3;
    static inline int selectRace = 2;

    static void resetForTests() {
        data = rt::Value::object();
        petNo = 3;
        selectColorIndex = 4;
        fenderColorIndex = 5;
        colorIndex = rt::Value::object();
        bikeWheelIndex = 3;
        selectRace = 2;
    }
};

}  // namespace game::webgame
