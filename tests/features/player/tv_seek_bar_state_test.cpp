/*
 * Drives a seek bar on a fake clock and checks how key nudges turn into a single delayed seek. A
 * nudge moves the shown time at once and puts the seek off; after 320 ms without another nudge,
 * seekRequested carries the target out. The target then stays on show until the reported position
 * comes near it or 1,500 ms pass. The fixture attaches the bar to its container before giving it a
 * duration and a position, and its tests move time through advance().
 */
#include "features/player/tv_seek_bar_state.h"

#include "core/async/clock.h"
#include "core/reactive/provider_container.h"
#include "player/player_services.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

namespace zv {
namespace {

// A bar over an hour-long item at 1:00, on a fake player clock.
class TvSeekBarTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_bar.attach(m_container);
        m_bar.setDurationMs(3'600'000);
        m_bar.setPositionMs(60'000);
    }
    void advance(std::int64_t ms) { m_clock.advanceMs(ms); }

    // Declared first because the container holds a pointer to it: members go in reverse order, so
    // the bar and the container are destroyed before the clock.
    FakeClock m_clock;
    ProviderContainer m_container{{playerClockProvider.overrideWithValue(static_cast<Clock *>(&m_clock))}};
    TvSeekBarState m_bar;
    QSignalSpy m_seeks{&m_bar, &TvSeekBarState::seekRequested};
    QSignalSpy m_activity{&m_bar, &TvSeekBarState::activity};
};

TEST_F(TvSeekBarTest, ABurstOfNudgesGrowsItsStepAndSeeksOnce320msAfterTheLast)
{
    for (int i = 0; i < 9; ++i) {
        EXPECT_TRUE(m_bar.nudge(+1));
        advance(100);
    }
    EXPECT_TRUE(m_bar.pending());
    // The step depends on the nudges already made: the first eight move 10 s each, the ninth 30 s,
    // so 60 + 80 + 30 = 170 s.
    EXPECT_EQ(m_bar.shownMs(), 60'000 + 8 * 10'000 + 30'000);
    EXPECT_EQ(m_activity.count(), 9);
    advance(219); // 319 ms after the last nudge
    EXPECT_EQ(m_seeks.count(), 0);
    advance(1);
    ASSERT_EQ(m_seeks.count(), 1);
    EXPECT_EQ(m_seeks.at(0).at(0).toDouble(), 170'000);
    EXPECT_FALSE(m_bar.pending());
    EXPECT_EQ(m_bar.shownMs(), 170'000) << "held while the engine catches up";

    // A new burst starts from the held time with the small step again.
    EXPECT_TRUE(m_bar.nudge(-1));
    EXPECT_EQ(m_bar.shownMs(), 160'000);
    advance(320);
    EXPECT_EQ(m_seeks.count(), 2);
}

TEST_F(TvSeekBarTest, TheHeldTimeStaysUntilThePositionIsWithin2sOr1500msPass)
{
    m_bar.nudge(+1);
    advance(320);
    ASSERT_EQ(m_seeks.count(), 1);
    // The target is 60 + 10 = 70 s. A position exactly 2 s away already counts as caught up.
    m_bar.setPositionMs(67'000); // 3 s short
    EXPECT_EQ(m_bar.shownMs(), 70'000);
    m_bar.setPositionMs(68'000);
    EXPECT_EQ(m_bar.shownMs(), 68'000) << "caught up: the position shows at once";

    m_bar.nudge(+1); // from 68 s
    advance(320);
    EXPECT_EQ(m_bar.shownMs(), 78'000);
    // Far from the 78 s target, so only the 1,500 ms counted from the seek can release the held
    // time.
    m_bar.setPositionMs(10'000);
    advance(1'499);
    EXPECT_EQ(m_bar.shownMs(), 78'000);
    advance(1);
    EXPECT_EQ(m_bar.shownMs(), 10'000);
}

TEST_F(TvSeekBarTest, TargetsStopAtTheEnds)
{
    m_bar.setPositionMs(5'000);
    m_bar.nudge(-1);
    EXPECT_EQ(m_bar.shownMs(), 0);
    m_bar.nudge(-1);
    EXPECT_EQ(m_bar.shownMs(), 0);
    advance(320);
    ASSERT_EQ(m_seeks.count(), 1);
    EXPECT_EQ(m_seeks.at(0).at(0).toDouble(), 0);

    m_bar.setPositionMs(3'595'000);
    // Lets the hold on 0 run out; otherwise the next nudge would start from there and not from
    // 3,595 s.
    advance(1'500);
    m_bar.nudge(+1);
    EXPECT_EQ(m_bar.shownMs(), 3'600'000);
    EXPECT_DOUBLE_EQ(m_bar.fraction(), 1.0);
}

TEST_F(TvSeekBarTest, WithoutADurationTheKeyIsNotConsumed)
{
    for (double duration : {0.0, -1.0}) {
        m_bar.setDurationMs(duration);
        EXPECT_FALSE(m_bar.nudge(+1));
        EXPECT_FALSE(m_bar.pending());
        EXPECT_EQ(m_bar.fraction(), 0);
    }
    advance(1'000);
    EXPECT_EQ(m_seeks.count(), 0);
    EXPECT_EQ(m_activity.count(), 0);
}

TEST(TvSeekBarSteps, TenThenThirtyThenSixtySeconds)
{
    // Both sides of each border: the argument counts earlier nudges, so 7 is the eighth press and
    // 8 the ninth.
    const QList<std::pair<int, double>> cases{{0, 10'000}, {7, 10'000}, {8, 30'000}, {15, 30'000}, {16, 60'000}, {40, 60'000}};
    for (const auto &[nudges, step] : cases)
        EXPECT_EQ(TvSeekBarState::stepMs(nudges), step) << nudges;
}

TEST(TvSeekBarLifetime, APendingSeekDiesWithTheBar)
{
    FakeClock clock;
    ProviderContainer container({playerClockProvider.overrideWithValue(static_cast<Clock *>(&clock))});
    int seeks = 0;
    auto bar = std::make_unique<TvSeekBarState>();
    bar->attach(container);
    bar->setDurationMs(100'000);
    QObject::connect(bar.get(), &TvSeekBarState::seekRequested, [&seeks](double) { ++seeks; });
    bar->nudge(+1);
    bar.reset();
    // Well past the 320 ms delay, so a timer that outlived the bar would have fired.
    clock.advanceMs(2'000);
    EXPECT_EQ(seeks, 0);
}

} // namespace
} // namespace zv
