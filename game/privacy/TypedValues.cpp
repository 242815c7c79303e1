#include "game/privacy/TypedValues.h"

#include <cmath>
#include <cstdint>
#include <limits>

namespace game::privacy {

std::optional<ValueType> typeOfName(const std::string& name) {
    auto cut = name.find('_');
    if (cut == std::string::npos) return std::nullopt;
    std::string prefix = name.substr(0, cut);
    if (prefix == "int") return ValueType::Int;
    if (prefix == "num") return ValueType::Num;
    if (prefix == "str") return ValueType::Str;
    if (prefix == "bol") return ValueType::Bol;
    return std::nullopt;
}

namespace {

// Number(v), with NaN for values that are no number (null included, which only reaches here for
// the conversions of a present value).
double numberOf(const rt::Value& v) {
    if (v.is_null()) return std::numeric_limits<double>::quiet_NaN();
    if (v.is_string() && v.get_ref<const std::string&>().empty()) return 0.0;
    return rt::toNumber(v);
}

// int(v) of the original: cut toward zero, wrapped at 32 bits; no number gives 0.
std::int32_t wrapInt(double d) {
    if (!std::isfinite(d)) return 0;
    double cut = std::trunc(d);
    double m = std::fmod(cut, 4294967296.0);
    if (m < 0) m += 4294967296.0;
    auto u = static_cast<std::uint32_t>(m);
    return static_cast<std::int32_t>(u);
}

}  // namespace

std::string textForm(const rt::Value& value) {
    if (value.is_number_float()) return rt::numberToString(value.get<double>());
    return rt::toString(value);
}

bool writesNull(const rt::Value& value) { return value.is_null() || textForm(value) == "null"; }

rt::Value convertTo(ValueType type, const rt::Value& value) {
    switch (type) {
        case ValueType::Int: return wrapInt(numberOf(value));
        case ValueType::Num: return numberOf(value);
        case ValueType::Str: return textForm(value);
        case ValueType::Bol: return rt::truthy(value);
    }
    return nullptr;
}

}  // namespace game::privacy
