/*
 * Turns elapsed time into the bar's fill and label, and a cycle position into a dot's size and
 * opacity. For the bar, progressAt() gives the position, progressValue() eases and caps it, and
 * percentText() labels the result. For the dots, dotPhase() feeds dotPulse(), which dotScale() and
 * dotOpacity() stretch to their own ranges; no state is kept between calls.
 */
#include "features/splash/splash_math.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace zv {

namespace {

constexpr double kX1 = 0.0;
constexpr double kY1 = 0.0;
constexpr double kX2 = 0.58;
constexpr double kY2 = 1.0;

// One coordinate of the Bézier curve from 0 to 1 with inner control values a and b.
double bezier(double a, double b, double u)
{
    const double v = 1.0 - u;
    return 3.0 * v * v * u * a + 3.0 * v * u * u * b + u * u * u;
}

} // namespace

double SplashMath::easeOut(double t)
{
    // Written as a negation so that NaN also ends here and gives 0.
    if (!(t > 0.0))
        return 0.0;
    if (t >= 1.0)
        return 1.0;
    // x(u) rises monotonically over 0..1, so halving the interval always converges.
    double lo = 0.0;
    double hi = 1.0;
    for (int i = 0; i < 60; ++i) {
        const double mid = (lo + hi) / 2.0;
        if (bezier(kX1, kX2, mid) < t)
            lo = mid;
        else
            hi = mid;
    }
    return bezier(kY1, kY2, (lo + hi) / 2.0);
}

double SplashMath::progressValue(double t)
{
    return easeOut(t) * kCeiling;
}

double SplashMath::progressAt(double elapsedMs, double expectedMs)
{
    // Zero, negative and NaN durations count as finished, which also keeps them out of the
    // division.
    if (!(expectedMs > 0.0))
        return 1.0;
    return std::clamp(elapsedMs / expectedMs, 0.0, 1.0);
}

QString SplashMath::percentText(double value)
{
    return QString::number(static_cast<int>(std::lround(value * 100.0))) + QLatin1Char('%');
}

double SplashMath::dotPhase(double cycle, int index)
{
    // Neighbouring dots are a fifth of a cycle apart: cycle 0.9 with index 2 gives 1.3, wrapped to
    // 0.3. fmod keeps the sign, so a negative result is lifted by 1 below.
    const double p = std::fmod(cycle + static_cast<double>(index) / kDotCount, 1.0);
    return p < 0.0 ? p + 1.0 : p;
}

double SplashMath::dotPulse(double cycle, int index)
{
    return (std::sin(2.0 * std::numbers::pi * dotPhase(cycle, index)) + 1.0) / 2.0;
}

double SplashMath::dotScale(double cycle, int index)
{
    return 0.7 + 0.3 * dotPulse(cycle, index);
}

double SplashMath::dotOpacity(double cycle, int index)
{
    return 0.35 + 0.65 * dotPulse(cycle, index);
}

} // namespace zv
