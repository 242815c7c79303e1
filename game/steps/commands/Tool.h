#pragma once
// Small list helpers the steps share.
#include <vector>

namespace game::steps {

struct Tool {
    // Empties a list from the front; the list itself stays. Nothing for a missing list.
    template <class T> static void removeArr(std::vector<T>* arr) {
        if (!arr) return;
        while (!arr->empty()) arr->erase(arr->begin());
    }
};

}  // namespace game::steps
