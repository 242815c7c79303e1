#pragma once
// The dynamic value type of the game: stores, typed global values, JSON answers and untyped flags.
#include <nlohmann/json.hpp>
#include <string>

namespace rt {

using Value = nlohmann::json;

// The original runtime's truthiness: false, 0, NaN, null, unset and the empty text are false.
bool truthy(const Value& v);
// Number(v): numbers as they are, booleans 0/1, numeric texts parsed, null 0, anything else NaN.
double toNumber(const Value& v);
// int(v): toNumber cut toward zero; NaN and infinities give 0.
int toInt(const Value& v);
// String(v): texts as they are, whole numbers without a fraction, null "null", objects as JSON.
std::string toString(const Value& v);
// Loose equality (==): numbers and numeric texts compare by value, booleans as 0/1, null == null.
bool looseEquals(const Value& a, const Value& b);
// A number formatted as the original prints it ("3", "2.5", "NaN").
std::string numberToString(double d);

}  // namespace rt
