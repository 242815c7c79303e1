#pragma once
// Easing equations in the classic (t, b, c, d) form: t is the time since the start, b the start value,
// c the change (end - start) and d the duration, t and d in the same unit (the tweens pass seconds).
// Each returns the value at time t; at t = 0 it is b and at t = d it is b + c.
//
// Elastic takes an amplitude a (in the units of the value; absent, or below |c|, means |c| with the
// wave starting at the peak) and a period p (in the unit of t; absent means 0.3 * d, or 0.45 * d for
// InOut). Back takes an overshoot s (absent: 1.70158, about 10 % past the end).
#include <optional>
#include <string_view>

namespace rt::tween {

struct EaseParams {
    std::optional<double> amplitude{};  // elastic
    std::optional<double> period{};     // elastic, same unit as t and d
    std::optional<double> overshoot{};  // back
};

using Ease = double (*)(double t, double b, double c, double d, const EaseParams& params);

namespace ease {

double linear(double t, double b, double c, double d, const EaseParams& p = {});

double quadIn(double t, double b, double c, double d, const EaseParams& p = {});
double quadOut(double t, double b, double c, double d, const EaseParams& p = {});
double quadInOut(double t, double b, double c, double d, const EaseParams& p = {});

double cubicIn(double t, double b, double c, double d, const EaseParams& p = {});
double cubicOut(double t, double b, double c, double d, const EaseParams& p = {});
double cubicInOut(double t, double b, double c, double d, const EaseParams& p = {});

double quartIn(double t, double b, double c, double d, const EaseParams& p = {});
double quartOut(double t, double b, double c, double d, const EaseParams& p = {});
double quartInOut(double t, double b, double c, double d, const EaseParams& p = {});

double quintIn(double t, double b, double c, double d, const EaseParams& p = {});
double quintOut(double t, double b, double c, double d, const EaseParams& p = {});
double quintInOut(double t, double b, double c, double d, const EaseParams& p = {});

double sineIn(double t, double b, double c, double d, const EaseParams& p = {});
double sineOut(double t, double b, double c, double d, const EaseParams& p = {});
double sineInOut(double t, double b, double c, double d, const EaseParams& p = {});

double expoIn(double t, double b, double c, double d, const EaseParams& p = {});
double expoOut(double t, double b, double c, double d, const EaseParams& p = {});
double expoInOut(double t, double b, double c, double d, const EaseParams& p = {});

double circIn(double t, double b, double c, double d, const EaseParams& p = {});
double circOut(double t, double b, double c, double d, const EaseParams& p = {});
double circInOut(double t, double b, double c, double d, const EaseParams& p = {});

double backIn(double t, double b, double c, double d, const EaseParams& p = {});
double backOut(double t, double b, double c, double d, const EaseParams& p = {});
double backInOut(double t, double b, double c, double d, const EaseParams& p = {});

double elasticIn(double t, double b, double c, double d, const EaseParams& p = {});
double elasticOut(double t, double b, double c, double d, const EaseParams& p = {});
double elasticInOut(double t, double b, double c, double d, const EaseParams& p = {});

double bounceIn(double t, double b, double c, double d, const EaseParams& p = {});
double bounceOut(double t, double b, double c, double d, const EaseParams& p = {});
double bounceInOut(double t, double b, double c, double d, const EaseParams& p = {});

// The ease of a name such as "linear", "quadOut", "elasticInOut" (family + In/Out/InOut);
// nullptr when the name is unknown.
Ease byName(std::string_view name);

}  // namespace ease
}  // namespace rt::tween
