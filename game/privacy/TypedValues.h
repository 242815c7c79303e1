#pragma once
// The typed global values of the consent controller: a name's type is the part before its first
// "_" ("int", "num", "str", "bol"); every write and every read converts the value to that type.
// A name with no such prefix is never stored and reads null; a null value or the text "null"
// stores null.
#include <optional>
#include <string>

#include "runtime/core/Value.h"

namespace game::privacy {

enum class ValueType { Int, Num, Str, Bol };

// The type a name's prefix gives, or nothing for an untyped name.
std::optional<ValueType> typeOfName(const std::string& name);

// The value converted to a type. Int: a number (decimal, or hexadecimal after "0x"), true 1,
// false 0, cut toward zero and wrapped at 32 bits, 0 when no number; Num: the same without the cut,
// NaN when no number; Str: the value's text form; Bol: false for false, 0, NaN and "".
rt::Value convertTo(ValueType type, const rt::Value& value);

// The text form the report and the conditions use: null "null", booleans, whole numbers in
// decimal, reals in their shortest form, texts as they are.
std::string textForm(const rt::Value& value);

// Whether a write of this value stores null (null, or a value whose text form is "null").
bool writesNull(const rt::Value& value);

}  // namespace game::privacy
