#pragma once
// List operations on std::vector. Equality is the runtime's loose equality for plain values (a
// text and a number of the same decimal form are equal) and == for everything else.
#include <cmath>
#include <optional>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <vector>

#include "runtime/core/Random.h"
#include "runtime/core/Value.h"

namespace game::webgame {

class ArrayUtils {
public:
    template <class T, class U> static bool looseEqual(const T& a, const U& b) {
        if constexpr (isPlain<T>() && isPlain<U>()) {
            return rt::looseEquals(rt::Value(a), rt::Value(b));
        } else {
            return a == b;
        }
    }

    // Index of the first element equal to the item, or -1.
    template <class T, class U> static int container(const std::vector<T>& list, const U& item) {
        for (std::size_t i = 0; i < list.size(); ++i)
            if (looseEqual(list[i], item)) return int(i);
        return -1;
    }
    template <class T, class U> static int getIndex(const std::vector<T>& list, const U& item) {
        return container(list, item);
    }

    // Removes the first element equal to the item and returns it as a one-element list; none when
    // it is absent.
    template <class T, class U>
    static std::optional<std::vector<T>> deleteItem(std::vector<T>& list, const U& item) {
        int i = container(list, item);
        if (i < 0) return std::nullopt;
        std::vector<T> out{list[std::size_t(i)]};
        list.erase(list.begin() + i);
        return out;
    }

    // Takes count elements out of the list at random. Asking for more than the list holds fails
    // with std::out_of_range("不能超出范围"); asking for all returns a copy and leaves the list whole.
    template <class T> static std::vector<T> getRandomList(std::vector<T>& list, int count) {
        if (count > int(list.size())) throw std::out_of_range("不能超出范围");
        if (count == int(list.size())) return list;
        std::vector<T> out;
        for (int n = 0; n < count; ++n) {
            // Every element, the last one included, can be picked.
            std::size_t i = std::size_t(std::floor(rt::random() * double(list.size())));
            if (i >= list.size()) i = list.size() - 1;
            out.push_back(list[i]);
            list.erase(list.begin() + std::ptrdiff_t(i));
        }
        return out;
    }

    template <class T, class U> static void vectToArr(const std::vector<T>& typed, std::vector<U>& plain) {
        for (const auto& v : typed) plain.push_back(v);
    }
    template <class T, class U> static void arrToVect(const std::vector<T>& plain, std::vector<U>& typed) {
        for (const auto& v : plain) typed.push_back(v);
    }

private:
    template <class T> static constexpr bool isPlain() {
        using D = std::decay_t<T>;
        return std::is_arithmetic_v<D> || std::is_same_v<D, std::string> || std::is_same_v<D, const char*> ||
               std::is_same_v<D, char*> || std::is_same_v<D, rt::Value>;
    }
};

}  // namespace game::webgame
