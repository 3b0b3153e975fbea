/*
 * Checks the splash screen's arithmetic without opening a window: how elapsed time becomes a bar
 * value and its percent text, the easing curve, and the pulse along the dots. The functions are
 * called without an object or set-up, so each test stands alone.
 */
#include "features/splash/splash_math.h"

#include <gtest/gtest.h>

namespace zv::test {
namespace {

TEST(SplashMath, TheBarCreepsTowardsNinetyFivePerCent)
{
    struct Case
    {
        double elapsedMs;
        QString shown;
    };
    const Case cases[] = {
        {0, QStringLiteral("0%")},
        {45'000, QStringLiteral("65%")},
        {90'000, QStringLiteral("95%")},
        {600'000, QStringLiteral("95%")},
    };
    for (const Case &c : cases) {
        // With 45 s of 90 s gone, easeOut(0.5) is about 0.6846, and 0.95 of that is 0.650, hence
        // 65%.
        const double value = SplashMath::progressValue(SplashMath::progressAt(c.elapsedMs, 90'000));
        EXPECT_EQ(SplashMath::percentText(value), c.shown) << c.elapsedMs;
        EXPECT_LE(value, 0.95);
    }
    EXPECT_NEAR(SplashMath::easeOut(0.5), 0.6846, 5e-4);
}

TEST(SplashMath, TheEaseOutRisesFasterThanLinearAndNeverGoesBack)
{
    double previous = 0;
    for (int i = 1; i <= 100; ++i) {
        const double t = i / 100.0;
        const double y = SplashMath::easeOut(t);
        EXPECT_GE(y, previous) << t;
        EXPECT_GE(y, t - 1e-9) << t;
        previous = y;
    }
    // Input outside 0 to 1 yields the curve's end values.
    EXPECT_DOUBLE_EQ(SplashMath::easeOut(-1), 0.0);
    EXPECT_DOUBLE_EQ(SplashMath::easeOut(2), 1.0);
}

TEST(SplashMath, ThePulseTravelsAlongTheDots)
{
    // A fifth of a cycle later each dot looks as its neighbour did.
    for (const double c : {0.0, 0.13, 0.37, 0.81, 0.99}) {
        for (int i = 0; i < SplashMath::kDotCount; ++i) {
            // c + 0.2 can pass 1 (0.99 gives 1.19), so the phase has to wrap; the modulo pairs the
            // last dot with dot 0.
            EXPECT_NEAR(SplashMath::dotPulse(c + 0.2, i), SplashMath::dotPulse(c, (i + 1) % SplashMath::kDotCount), 1e-9) << c << " " << i;
            const double p = SplashMath::dotPhase(c, i);
            EXPECT_GE(p, 0.0);
            EXPECT_LT(p, 1.0);
        }
    }
    // Full pulse at phase 0.25, none at 0.75, half at 0.
    struct Case
    {
        double cycle;
        double scale;
        double opacity;
    };
    // Phase 0 lies midway: (0.7 + 1.0) / 2 = 0.85 and (0.35 + 1.0) / 2 = 0.675.
    for (const Case &k : {Case{0.25, 1.0, 1.0}, Case{0.75, 0.7, 0.35}, Case{0.0, 0.85, 0.675}}) {
        EXPECT_NEAR(SplashMath::dotScale(k.cycle, 0), k.scale, 1e-9) << k.cycle;
        EXPECT_NEAR(SplashMath::dotOpacity(k.cycle, 0), k.opacity, 1e-9) << k.cycle;
    }
    // Dot 4 at cycle 0.85 has phase 0.65 (0.85 + 0.8, wrapped).
    EXPECT_NEAR(SplashMath::dotPhase(0.85, 4), 0.65, 1e-9);
}

} // namespace
} // namespace zv::test
