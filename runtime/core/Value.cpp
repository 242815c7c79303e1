/*
 * Converts and compares dynamic JSON values by loose scripting rules. toNumber is the centre:
 * toInt narrows its result, and looseEquals uses it when two scalars are not both texts. Texts
 * reach it through parseNumber, where NaN marks anything that is not wholly a number. The
 * functions keep no state and leave their arguments unchanged.
 */
#include "runtime/core/Value.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>

namespace rt {

bool truthy(const Value& v) {
    switch (v.type()) {
        case Value::value_t::null:
        case Value::value_t::discarded: return false;
        case Value::value_t::boolean: return v.get<bool>();
        case Value::value_t::number_integer: return v.get<std::int64_t>() != 0;
        case Value::value_t::number_unsigned: return v.get<std::uint64_t>() != 0;
        case Value::value_t::number_float: {
            double d = v.get<double>();
            return d != 0.0 && !std::isnan(d);
        }
        // Only the length counts, so the texts "0" and "false" are true.
        case Value::value_t::string: return !v.get_ref<const std::string&>().empty();
        default: return true;  // objects, arrays, binary
    }
}

// Blanks at both ends are dropped first, so " 12 " gives 12 and a text of blanks alone gives 0.
static double parseNumber(const std::string& s) {
    size_t b = 0, e = s.size();
    while (b < e && std::isspace(static_cast<unsigned char>(s[b]))) ++b;
    while (e > b && std::isspace(static_cast<unsigned char>(s[e - 1]))) --e;
    if (b == e) return 0.0;
    std::string t = s.substr(b, e - b);
    char* end = nullptr;
    double d;
    // The prefix is skipped by hand and the rest read in base 16: "0x1F" gives 31. A bare "0x" is
    // too short for this branch; strtod stops at the x and the result is NaN.
    if (t.size() > 2 && t[0] == '0' && (t[1] == 'x' || t[1] == 'X'))
        d = static_cast<double>(std::strtoll(t.c_str() + 2, &end, 16));
    else
        d = std::strtod(t.c_str(), &end);
    // The whole text must be used up, so "12px" gives NaN instead of 12.
    if (end != t.c_str() + t.size()) return std::numeric_limits<double>::quiet_NaN();
    return d;
}

double toNumber(const Value& v) {
    switch (v.type()) {
        case Value::value_t::null: return 0.0;
        case Value::value_t::boolean: return v.get<bool>() ? 1.0 : 0.0;
        // All three kinds become a double, so integers beyond 2^53 can lose their last digits.
        case Value::value_t::number_integer:
        case Value::value_t::number_unsigned:
        case Value::value_t::number_float: return v.get<double>();
        case Value::value_t::string: return parseNumber(v.get_ref<const std::string&>());
        default: return std::numeric_limits<double>::quiet_NaN();
    }
}

int toInt(const Value& v) {
    double d = toNumber(v);
    // The checks come before the cast because casting NaN or an out-of-range double to int is
    // undefined. Large values stick at the limits: 3000000000 gives 2147483647, while -2.7 gives
    // -2.
    if (!std::isfinite(d)) return 0;
    if (d >= 2147483647.0) return 2147483647;
    if (d <= -2147483648.0) return -2147483647 - 1;
    return static_cast<int>(d);
}

std::string numberToString(double d) {
    if (std::isnan(d)) return "NaN";
    if (std::isinf(d)) return d > 0 ? "Infinity" : "-Infinity";
    // Below 1e15 a whole number is printed with all its digits, which fits the buffer easily; from
    // 1e15 on, the general format below gives "1e+15".
    if (d == std::floor(d) && std::fabs(d) < 1e15) {
        char buf[32];
        std::snprintf(buf, sizeof buf, "%.0f", d);
        return buf;
    }
    char buf[40];
    // Fifteen significant digits hide binary rounding noise: 0.1 + 0.2 prints as "0.3".
    std::snprintf(buf, sizeof buf, "%.15g", d);
    return buf;
}

std::string toString(const Value& v) {
    switch (v.type()) {
        case Value::value_t::null: return "null";
        case Value::value_t::boolean: return v.get<bool>() ? "true" : "false";
        case Value::value_t::number_integer: return std::to_string(v.get<std::int64_t>());
        case Value::value_t::number_unsigned: return std::to_string(v.get<std::uint64_t>());
        case Value::value_t::number_float: return numberToString(v.get<double>());
        case Value::value_t::string: return v.get<std::string>();
        default: return v.dump();
    }
}

bool looseEquals(const Value& a, const Value& b) {
    // Null is settled before any conversion; toNumber turns it into 0, which would make null equal
    // to 0 and false.
    if (a.is_null() || b.is_null()) return a.is_null() && b.is_null();
    // Two texts compare as text, so "1" and "1.0" differ, though each equals the number 1.
    if (a.is_string() && b.is_string()) return a.get_ref<const std::string&>() == b.get_ref<const std::string&>();
    bool aScalar = a.is_primitive(), bScalar = b.is_primitive();
    if (aScalar && bScalar) {
        double x = toNumber(a), y = toNumber(b);
        return x == y;  // NaN never equals
    }
    // At least one side is an object or array here, so this is the JSON library's comparison by
    // content, not by identity.
    return a == b;
}

}  // namespace rt
