/*
 * Computes a tweened value from elapsed time, start, change and duration, one stateless function
 * per curve. Each curve asks ends() first, so its formula only has to serve times strictly between
 * start and end. The formulas then rescale t, to 0..1 for one-sided curves and to 0..2 for most
 * InOut ones, and scale the shape by c before adding b. The bounce variants are built from
 * bounceOut, and byName turns a name into a pointer to one of these functions.
 */
#include "runtime/tween/Ease.h"

#include <cmath>
#include <numbers>
#include <optional>
#include <string>
#include <unordered_map>

namespace rt::tween::ease {
namespace {

constexpr double kPi = std::numbers::pi;
constexpr double kDefaultOvershoot = 1.70158;

// The value at the ends, exact (some equations leave a rounding error of about 1e-16 there).
// Every equation divides by d, so a zero (or negative) duration is already at its end.
std::optional<double> ends(double t, double b, double c, double d) {
    // Tested before the start, so a zero duration gives b + c even at t = 0. Late times clamp as
    // well: b = 10, c = 5, d = 2, t = 3 gives 15.
    if (d <= 0 || t >= d) return b + c;
    if (t <= 0) return b;
    return std::nullopt;
}

// Presence is tested, not the value, so an explicit 0 is kept; it reduces backIn and backOut to
// the cubic curves.
double overshootOf(const EaseParams& p) { return p.overshoot ? *p.overshoot : kDefaultOvershoot; }

// Amplitude and phase shift of the elastic wave. A missing or small amplitude becomes the change
// itself and the wave starts at its peak (s = p / 4); a larger one starts where the wave crosses c.
void elasticShape(double c, double period, const EaseParams& p, double& a, double& s) {
    a = p.amplitude ? *p.amplitude : 0;
    // The test for 0 also covers c = 0, where 0 < 0 is false and the other branch would compute
    // asin(0 / 0).
    if (a == 0 || a < std::abs(c)) {
        // Takes c with its sign, so a falling tween swings the right way.
        a = c;
        s = period / 4;
    } else {
        // Here a >= |c|, which keeps c / a within asin's domain. With c = 10, a = 20 and period
        // 0.3, asin(0.5) is pi / 6 and s is 0.025.
        s = period / (2 * kPi) * std::asin(c / a);
    }
}

}  // namespace

double linear(double t, double b, double c, double d, const EaseParams&) {
    if (auto e = ends(t, b, c, d)) return *e;
    return c * t / d + b;
}

double quadIn(double t, double b, double c, double d, const EaseParams&) {
    if (auto e = ends(t, b, c, d)) return *e;
    t /= d;
    return c * t * t + b;
}

double quadOut(double t, double b, double c, double d, const EaseParams&) {
    if (auto e = ends(t, b, c, d)) return *e;
    t /= d;
    return -c * t * (t - 2) + b;
}

double quadInOut(double t, double b, double c, double d, const EaseParams&) {
    if (auto e = ends(t, b, c, d)) return *e;
    // Dividing by half the duration puts the midpoint at 1: below it runs the In curve at half
    // height, above it the Out curve.
    t /= d / 2;
    if (t < 1) return c / 2 * t * t + b;
    t -= 1;
    // Both halves meet at c / 2: the shifted t is 0 there and -c / 2 * (0 - 1) gives the same
    // value as the first half.
    return -c / 2 * (t * (t - 2) - 1) + b;
}

double cubicIn(double t, double b, double c, double d, const EaseParams&) {
    if (auto e = ends(t, b, c, d)) return *e;
    t /= d;
    return c * t * t * t + b;
}

double cubicOut(double t, double b, double c, double d, const EaseParams&) {
    if (auto e = ends(t, b, c, d)) return *e;
    // Shifts t to -1..0, so the cube climbs from -1 to 0. Halfway, -0.125 + 1 gives 0.875 of the
    // change.
    t = t / d - 1;
    return c * (t * t * t + 1) + b;
}

double cubicInOut(double t, double b, double c, double d, const EaseParams&) {
    if (auto e = ends(t, b, c, d)) return *e;
    t /= d / 2;
    if (t < 1) return c / 2 * t * t * t + b;
    // Subtracting 2 moves the second half to -1..0; at -1 the bracket is 1, which continues from c
    // / 2.
    t -= 2;
    return c / 2 * (t * t * t + 2) + b;
}

double quartIn(double t, double b, double c, double d, const EaseParams&) {
    if (auto e = ends(t, b, c, d)) return *e;
    t /= d;
    return c * t * t * t * t + b;
}

double quartOut(double t, double b, double c, double d, const EaseParams&) {
    if (auto e = ends(t, b, c, d)) return *e;
    t = t / d - 1;
    // An even power loses the sign of t, hence the negated form, unlike cubic and quint. Halfway,
    // -(0.0625 - 1) gives 0.9375 of the change.
    return -c * (t * t * t * t - 1) + b;
}

double quartInOut(double t, double b, double c, double d, const EaseParams&) {
    if (auto e = ends(t, b, c, d)) return *e;
    t /= d / 2;
    if (t < 1) return c / 2 * t * t * t * t + b;
    t -= 2;
    return -c / 2 * (t * t * t * t - 2) + b;
}

double quintIn(double t, double b, double c, double d, const EaseParams&) {
    if (auto e = ends(t, b, c, d)) return *e;
    t /= d;
    return c * t * t * t * t * t + b;
}

double quintOut(double t, double b, double c, double d, const EaseParams&) {
    if (auto e = ends(t, b, c, d)) return *e;
    t = t / d - 1;
    return c * (t * t * t * t * t + 1) + b;
}

double quintInOut(double t, double b, double c, double d, const EaseParams&) {
    if (auto e = ends(t, b, c, d)) return *e;
    t /= d / 2;
    if (t < 1) return c / 2 * t * t * t * t * t + b;
    t -= 2;
    return c / 2 * (t * t * t * t * t + 2) + b;
}

double sineIn(double t, double b, double c, double d, const EaseParams&) {
    if (auto e = ends(t, b, c, d)) return *e;
    // The cosine falls from 1 to 0 over a quarter wave, so the result rises from b to b + c.
    return -c * std::cos(t / d * (kPi / 2)) + c + b;
}

double sineOut(double t, double b, double c, double d, const EaseParams&) {
    if (auto e = ends(t, b, c, d)) return *e;
    return c * std::sin(t / d * (kPi / 2)) + b;
}

double sineInOut(double t, double b, double c, double d, const EaseParams&) {
    if (auto e = ends(t, b, c, d)) return *e;
    return -c / 2 * (std::cos(kPi * t / d) - 1) + b;
}

double expoIn(double t, double b, double c, double d, const EaseParams&) {
    if (auto e = ends(t, b, c, d)) return *e;
    // The power starts near 1 / 1024, not 0, so only ends() yields exactly b. Halfway it is 2^-5,
    // about 3 % of the change.
    return c * std::pow(2.0, 10 * (t / d - 1)) + b;
}

double expoOut(double t, double b, double c, double d, const EaseParams&) {
    if (auto e = ends(t, b, c, d)) return *e;
    // Approaches the end without reaching it: about c / 1024 is still left just before d, and
    // ends() closes that gap.
    return c * (-std::pow(2.0, -10 * t / d) + 1) + b;
}

double expoInOut(double t, double b, double c, double d, const EaseParams&) {
    if (auto e = ends(t, b, c, d)) return *e;
    t /= d / 2;
    if (t < 1) return c / 2 * std::pow(2.0, 10 * (t - 1)) + b;
    t -= 1;
    return c / 2 * (-std::pow(2.0, -10 * t) + 2) + b;
}

double circIn(double t, double b, double c, double d, const EaseParams&) {
    if (auto e = ends(t, b, c, d)) return *e;
    t /= d;
    // Follows a quarter circle; t below 1 keeps the root's argument positive. At t = 0.6 the root
    // is 0.8 and the value is b + 0.2 * c.
    return -c * (std::sqrt(1 - t * t) - 1) + b;
}

double circOut(double t, double b, double c, double d, const EaseParams&) {
    if (auto e = ends(t, b, c, d)) return *e;
    t = t / d - 1;
    return c * std::sqrt(1 - t * t) + b;
}

double circInOut(double t, double b, double c, double d, const EaseParams&) {
    if (auto e = ends(t, b, c, d)) return *e;
    t /= d / 2;
    if (t < 1) return -c / 2 * (std::sqrt(1 - t * t) - 1) + b;
    t -= 2;
    return c / 2 * (std::sqrt(1 - t * t) + 1) + b;
}

double backIn(double t, double b, double c, double d, const EaseParams& p) {
    if (auto e = ends(t, b, c, d)) return *e;
    double s = overshootOf(p);
    t /= d;
    // Negative while t < s / (s + 1), about 0.63 by default, which pulls the value back behind b
    // before it moves forward.
    return c * t * t * ((s + 1) * t - s) + b;
}

double backOut(double t, double b, double c, double d, const EaseParams& p) {
    if (auto e = ends(t, b, c, d)) return *e;
    double s = overshootOf(p);
    t = t / d - 1;
    // Mirror of backIn with t in -1..0: halfway the default overshoot gives about 1.088 of the
    // change, already past the end.
    return c * (t * t * ((s + 1) * t + s) + 1) + b;
}

double backInOut(double t, double b, double c, double d, const EaseParams& p) {
    if (auto e = ends(t, b, c, d)) return *e;
    // The overshoot is widened so that each half overshoots as much as the one-sided eases do.
    double s = overshootOf(p) * 1.525;
    t /= d / 2;
    // At t = 1 the s terms cancel and leave c / 2, whatever the overshoot, so the halves join
    // without a jump.
    if (t < 1) return c / 2 * (t * t * ((s + 1) * t - s)) + b;
    t -= 2;
    return c / 2 * (t * t * ((s + 1) * t + s) + 2) + b;
}

double elasticIn(double t, double b, double c, double d, const EaseParams& p) {
    if (auto e = ends(t, b, c, d)) return *e;
    // An explicit 0 counts as absent because the sine divides by the period. With d = 2 the
    // fallback is 0.6.
    double period = (p.period && *p.period != 0) ? *p.period : d * 0.3;
    double a, s;
    elasticShape(c, period, p, a, s);
    t = t / d - 1;
    // t * d returns to time units, as s and period are. The envelope grows from 1 / 1024 to 1, and
    // at t = 0 the phase s makes the term equal c.
    return -(a * std::pow(2.0, 10 * t) * std::sin((t * d - s) * (2 * kPi) / period)) + b;
}

double elasticOut(double t, double b, double c, double d, const EaseParams& p) {
    if (auto e = ends(t, b, c, d)) return *e;
    double period = (p.period && *p.period != 0) ? *p.period : d * 0.3;
    double a, s;
    elasticShape(c, period, p, a, s);
    t /= d;
    // At the start the sine term is -c, cancelling the added c; it then decays, leaving b + c.
    return a * std::pow(2.0, -10 * t) * std::sin((t * d - s) * (2 * kPi) / period) + c + b;
}

double elasticInOut(double t, double b, double c, double d, const EaseParams& p) {
    if (auto e = ends(t, b, c, d)) return *e;
    double period = (p.period && *p.period != 0) ? *p.period : d * (0.3 * 1.5);
    double a, s;
    elasticShape(c, period, p, a, s);
    t /= d / 2;
    if (t < 1) {
        t -= 1;
        // Both halves are scaled by 0.5 and reach b + c / 2 at the midpoint, where t is 0 in each.
        return -0.5 * (a * std::pow(2.0, 10 * t) * std::sin((t * d - s) * (2 * kPi) / period)) + b;
    }
    t -= 1;
    return a * std::pow(2.0, -10 * t) * std::sin((t * d - s) * (2 * kPi) / period) * 0.5 + c + b;
}

double bounceOut(double t, double b, double c, double d, const EaseParams&) {
    if (auto e = ends(t, b, c, d)) return *e;
    t /= d;
    // Four parabolas share the factor 7.5625 = 2.75^2, and each touches 1 where it meets the next.
    // The second is centred at 1.5 / 2.75 and adds 0.25 at its edges to its base of 0.75.
    if (t < 1 / 2.75) return c * (7.5625 * t * t) + b;
    if (t < 2 / 2.75) {
        t -= 1.5 / 2.75;
        return c * (7.5625 * t * t + 0.75) + b;
    }
    if (t < 2.5 / 2.75) {
        t -= 2.25 / 2.75;
        return c * (7.5625 * t * t + 0.9375) + b;
    }
    t -= 2.625 / 2.75;
    return c * (7.5625 * t * t + 0.984375) + b;
}

double bounceIn(double t, double b, double c, double d, const EaseParams& p) {
    if (auto e = ends(t, b, c, d)) return *e;
    // Plays bounceOut backwards in time and subtracts it from c; b is passed as 0 so that it is
    // added only once.
    return c - bounceOut(d - t, 0, c, d, p) + b;
}

double bounceInOut(double t, double b, double c, double d, const EaseParams& p) {
    if (auto e = ends(t, b, c, d)) return *e;
    // Each half runs a whole bounce at double speed and half height. At t = d / 2 bounceOut gets
    // time 0 and returns 0, leaving b + c / 2.
    if (t < d / 2) return bounceIn(t * 2, 0, c, d, p) * 0.5 + b;
    return bounceOut(t * 2 - d, 0, c, d, p) * 0.5 + c * 0.5 + b;
}

// Names match exactly, including case. Check for nullptr before calling the result, and pass the
// params explicitly: a function pointer carries no default arguments.
Ease byName(std::string_view name) {
    static const std::unordered_map<std::string, Ease> table = {
        {"linear", linear},
        {"quadIn", quadIn}, {"quadOut", quadOut}, {"quadInOut", quadInOut},
        {"cubicIn", cubicIn}, {"cubicOut", cubicOut}, {"cubicInOut", cubicInOut},
        {"quartIn", quartIn}, {"quartOut", quartOut}, {"quartInOut", quartInOut},
        {"quintIn", quintIn}, {"quintOut", quintOut}, {"quintInOut", quintInOut},
        {"sineIn", sineIn}, {"sineOut", sineOut}, {"sineInOut", sineInOut},
        {"expoIn", expoIn}, {"expoOut", expoOut}, {"expoInOut", expoInOut},
        {"circIn", circIn}, {"circOut", circOut}, {"circInOut", circInOut},
        {"backIn", backIn}, {"backOut", backOut}, {"backInOut", backInOut},
        {"elasticIn", elasticIn}, {"elasticOut", elasticOut}, {"elasticInOut", elasticInOut},
        {"bounceIn", bounceIn}, {"bounceOut", bounceOut}, {"bounceInOut", bounceInOut},
    };
    // The map is keyed by std::string without transparent lookup, so the view has to be copied
    // into a string.
    auto it = table.find(std::string(name));
    return it == table.end() ? nullptr : it->second;
}

}  // namespace rt::tween::ease
