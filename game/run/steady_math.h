// steady_math.h: sine, cosine, tangent and arctangent computed from + - * / and sqrt only.
// The C libraries of the desktop (glibc) and the web (musl) may round these functions
// differently in the last bit, and a plan that every player shares (the daily run) must not
// depend on that: the planner and the views it measures from use these instead of <cmath>.
// Accurate to a few units in the last place for |x| below 1e6 radians; angles in radians.
#pragma once
#include <cmath>
#include <cstdint>

namespace steady {

inline constexpr double pi = 3.14159265358979323846;

namespace detail {

// sin and cos on [-pi/4, pi/4] by their Taylor series (the next term is below 1e-19).
inline double sin_kernel(double r) {
    const double r2 = r * r;
    double p = 1.0 / 355687428096000.0;   // 1/17!
    p = p * r2 - 1.0 / 1307674368000.0;   // 1/15!
    p = p * r2 + 1.0 / 6227020800.0;      // 1/13!
    p = p * r2 - 1.0 / 39916800.0;        // 1/11!
    p = p * r2 + 1.0 / 362880.0;          // 1/9!
    p = p * r2 - 1.0 / 5040.0;            // 1/7!
    p = p * r2 + 1.0 / 120.0;             // 1/5!
    p = p * r2 - 1.0 / 6.0;               // 1/3!
    return r + r * r2 * p;
}

inline double cos_kernel(double r) {
    const double r2 = r * r;
    double p = 1.0 / 6402373705728000.0;  // 1/18!
    p = p * r2 - 1.0 / 20922789888000.0;  // 1/16!
    p = p * r2 + 1.0 / 87178291200.0;     // 1/14!
    p = p * r2 - 1.0 / 479001600.0;       // 1/12!
    p = p * r2 + 1.0 / 3628800.0;         // 1/10!
    p = p * r2 - 1.0 / 40320.0;           // 1/8!
    p = p * r2 + 1.0 / 720.0;             // 1/6!
    p = p * r2 - 1.0 / 24.0;              // 1/4!
    p = p * r2 + 0.5;
    return 1.0 - r2 * p;
}

// x = k * pi/2 + r with |r| <= pi/4; pi/2 split in two parts so k * hi is exact (Cody-Waite).
inline double reduce(double x, int64_t& k) {
    constexpr double two_over_pi = 0.63661977236758134308;
    constexpr double pio2_hi = 1.57079632673412561417e+00;
    constexpr double pio2_lo = 6.07710050650619224932e-11;
    const double kf = std::floor(x * two_over_pi + 0.5);
    k = static_cast<int64_t>(kf);
    return (x - kf * pio2_hi) - kf * pio2_lo;
}

}  // namespace detail

inline double sin(double x) {
    int64_t k = 0;
    const double r = detail::reduce(x, k);
    switch (k & 3) {
        case 0: return detail::sin_kernel(r);
        case 1: return detail::cos_kernel(r);
        case 2: return -detail::sin_kernel(r);
        default: return -detail::cos_kernel(r);
    }
}

inline double cos(double x) {
    int64_t k = 0;
    const double r = detail::reduce(x, k);
    switch (k & 3) {
        case 0: return detail::cos_kernel(r);
        case 1: return -detail::sin_kernel(r);
        case 2: return -detail::cos_kernel(r);
        default: return detail::sin_kernel(r);
    }
}

inline double tan(double x) { return steady::sin(x) / steady::cos(x); }

inline double atan(double x) {
    if (x != x) return x;
    const bool negative = x < 0.0;
    double t = negative ? -x : x;
    const bool inverted = t > 1.0;
    if (inverted) t = 1.0 / t;
    // Two half-angle steps bring t from [0, 1] into [0, tan(pi/16)].
    t = t / (1.0 + std::sqrt(1.0 + t * t));
    t = t / (1.0 + std::sqrt(1.0 + t * t));
    const double t2 = t * t;
    double p = 1.0 / 27.0;
    p = 1.0 / 25.0 - t2 * p;
    p = 1.0 / 23.0 - t2 * p;
    p = 1.0 / 21.0 - t2 * p;
    p = 1.0 / 19.0 - t2 * p;
    p = 1.0 / 17.0 - t2 * p;
    p = 1.0 / 15.0 - t2 * p;
    p = 1.0 / 13.0 - t2 * p;
    p = 1.0 / 11.0 - t2 * p;
    p = 1.0 / 9.0 - t2 * p;
    p = 1.0 / 7.0 - t2 * p;
    p = 1.0 / 5.0 - t2 * p;
    p = 1.0 / 3.0 - t2 * p;
    double a = 4.0 * (t - t * t2 * p);
    if (inverted) a = pi / 2.0 - a;
    return negative ? -a : a;
}

inline constexpr double deg_to_rad(double deg) { return deg * (pi / 180.0); }
inline constexpr double rad_to_deg(double rad) { return rad * (180.0 / pi); }

}  // namespace steady
