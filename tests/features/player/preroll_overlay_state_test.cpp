/*
 * Drives a PrerollOverlayState on a FakeClock and checks its slow panel, status line, trivia and
 * signals to the millisecond. The overlay reads the percent and the ultra HD flag through two
 * getters, so a test changes a plain variable and then advances the clock for the next poll to
 * pick it up. The clock reaches the overlay through the container it is attached to, under
 * playerClockProvider, so no real time passes.
 */
#include "features/player/preroll_overlay_state.h"

#include "core/async/clock.h"
#include "core/reactive/provider_container.h"
#include "player/player_services.h"

#include <QSet>
#include <QSignalSpy>

#include <gtest/gtest.h>

namespace zv {
namespace {

// An overlay on a fake player clock whose two getters the test moves by hand.
class PrerollOverlayTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The getters capture this and run again at each poll, so they return whatever the test
        // last stored in the members.
        m_state.setSources([this] { return m_percent; }, [this] { return m_ultraHd; });
        m_state.attach(m_container);
    }
    void advance(std::int64_t ms) { m_clock.advanceMs(ms); }

    // Members are destroyed in reverse order: the overlay goes first, then the container, while
    // the clock they use is still alive. Keep the clock above them.
    FakeClock m_clock;
    ProviderContainer m_container{{playerClockProvider.overrideWithValue(static_cast<Clock *>(&m_clock))}};
    int m_percent = 0;
    bool m_ultraHd = false;
    PrerollOverlayState m_state;
};

TEST_F(PrerollOverlayTest, TheSlowPanelShowsAfter30sAndAgain90sAfterEachWait)
{
    advance(29'999);
    EXPECT_FALSE(m_state.slowShown());
    advance(1);
    EXPECT_TRUE(m_state.slowShown());

    // Two rounds show that the longer delay holds after a repeated wait too. The steps add up to
    // 30,000 + 59,999 + 1 = 90,000 ms from wait().
    for (int round = 0; round < 2; ++round) {
        m_state.wait();
        EXPECT_FALSE(m_state.slowShown());
        advance(30'000);
        EXPECT_FALSE(m_state.slowShown()) << "not the first prompt's 30 s after a wait";
        advance(59'999);
        EXPECT_FALSE(m_state.slowShown());
        advance(1);
        EXPECT_TRUE(m_state.slowShown()) << round;
    }
    // The desktop engine never reports progress: the bar stays indeterminate.
    EXPECT_EQ(m_state.lastPercent(), 0);
    EXPECT_EQ(m_state.statusText(), QStringLiteral("Loading the video…"));
}

TEST_F(PrerollOverlayTest, OnlyARisingPercentRearmsThePromptAndHidesThePanel)
{
    // Polls run every 500 ms from the start; a value set at 10 s is seen at 10.5 s.
    advance(10'000);
    // Seen at 10.5 s as a rise from 0, which moves the prompt from 30 s to 40.5 s.
    m_percent = 40;
    advance(500);
    EXPECT_EQ(m_state.lastPercent(), 40);
    advance(10'000);
    m_percent = 30; // falling: seen, but the prompt stays due at 40.5 s
    advance(500);
    EXPECT_EQ(m_state.lastPercent(), 30);
    // The clock stands at 21 s here, and 21 + 19.499 = 40.499 s. Had the fall to 30 counted as
    // progress, the panel would hold off until 51 s.
    advance(19'499);
    EXPECT_FALSE(m_state.slowShown());
    advance(1);
    EXPECT_TRUE(m_state.slowShown());

    m_percent = 30; // unchanged: the panel stays
    advance(500);
    EXPECT_TRUE(m_state.slowShown());
    // A rise is measured against the last value seen, 30, and not the earlier peak of 40, so 31
    // hides the panel and sets the next prompt for 71.5 s.
    m_percent = 31;
    advance(500); // 41.5 s
    EXPECT_FALSE(m_state.slowShown());
    advance(29'999);
    EXPECT_FALSE(m_state.slowShown());
    advance(1);
    EXPECT_TRUE(m_state.slowShown());
}

TEST_F(PrerollOverlayTest, TheStatusLineFollowsPercentThenUltraHd)
{
    struct Case
    {
        int percent;
        bool ultraHd;
        QString status;
    };
    // Each row differs from the one before in percent or flag, starting from 0 and false, so each
    // poll has a change to report. Rows 98 and 99, both with ultra HD on, mark the threshold where
    // the percent overrides the flag.
    const QList<Case> cases{
        {0, true, QStringLiteral("Optimising video playback…")},
        {98, true, QStringLiteral("Optimising video playback…")},
        {99, true, QStringLiteral("Starting the video…")},
        {100, false, QStringLiteral("Starting the video…")},
        {50, false, QStringLiteral("Loading the video…")},
    };
    QSignalSpy changes(&m_state, &PrerollOverlayState::progressChanged);
    for (const Case &c : cases) {
        m_percent = c.percent;
        m_ultraHd = c.ultraHd;
        advance(500);
        EXPECT_EQ(m_state.lastPercent(), c.percent);
        EXPECT_EQ(m_state.lastUltraHd(), c.ultraHd);
        EXPECT_EQ(m_state.statusText(), c.status) << c.percent << c.ultraHd;
    }
    // Five polls, five signals: a poll that changes both values at once emits one, and the fall
    // from 100 to 50 is reported too.
    EXPECT_EQ(changes.count(), cases.size());
}

TEST_F(PrerollOverlayTest, TriviaAdvancesEvery9sAndWrapsToTheFirst)
{
    // Set before the spy exists, so this jump is not among the two changes counted. From 38 the
    // last of the 40 sentences is one step away and the wrap two.
    m_state.setTip(38);
    QSignalSpy changes(&m_state, &PrerollOverlayState::tipChanged);
    advance(8'999);
    EXPECT_EQ(m_state.tip(), 38);
    advance(1);
    EXPECT_EQ(m_state.tip(), 39);
    advance(9'000);
    EXPECT_EQ(m_state.tip(), 0);
    EXPECT_EQ(m_state.tipText(), prerollTrivia().first());
    EXPECT_EQ(changes.count(), 2);
}

TEST_F(PrerollOverlayTest, HeadingRetryAndBack)
{
    EXPECT_EQ(m_state.headingKey(), QStringLiteral("preroll_title"));
    m_state.setIsEpisode(true);
    EXPECT_EQ(m_state.headingKey(), QStringLiteral("preroll_title_show"));
    // Both flags are on now, and catch-up wins over episode.
    m_state.setIsCatchup(true);
    EXPECT_EQ(m_state.headingKey(), QStringLiteral("preroll_title_catchup"));

    // Brings the slow panel up first, so that the check after retry() has something to keep.
    // Unlike wait(), retry() leaves the panel visible.
    advance(30'000);
    QSignalSpy retries(&m_state, &PrerollOverlayState::retryRequested);
    QSignalSpy backs(&m_state, &PrerollOverlayState::backRequested);
    m_state.retry();
    EXPECT_TRUE(m_state.slowShown()) << "the panel stays on show while the player retries";
    m_state.back();
    EXPECT_EQ(retries.count(), 1);
    EXPECT_EQ(backs.count(), 1);
}

// The overlay sits in a unique_ptr so that it can be destroyed while the clock and container live
// on. Its getter counts its own calls: 1,000 ms gives polls at 500 and 1,000 ms, hence 2. A timer
// that outlived the overlay would raise that count.
TEST(PrerollOverlayLifetime, NothingRunsAfterTheOverlayIsGone)
{
    FakeClock clock;
    ProviderContainer container({playerClockProvider.overrideWithValue(static_cast<Clock *>(&clock))});
    int polls = 0;
    auto state = std::make_unique<PrerollOverlayState>();
    EXPECT_GE(state->tip(), 0);
    EXPECT_LT(state->tip(), 40);
    state->setSources([&polls] { return ++polls; }, [] { return false; });
    state->attach(container);
    clock.advanceMs(1'000);
    EXPECT_EQ(polls, 2);
    state.reset();
    clock.advanceMs(60'000);
    EXPECT_EQ(polls, 2);
}

TEST(PrerollTrivia, FortyDistinctSentencesWithTheGivenOnesInPlace)
{
    const QStringList &trivia = prerollTrivia();
    // Stops the test on a wrong size, since the lookups at the end index into the list. The set
    // drops duplicates, so a set of 40 means that no sentence occurs twice.
    ASSERT_EQ(trivia.size(), 40);
    EXPECT_EQ(QSet<QString>(trivia.begin(), trivia.end()).size(), 40);
    for (const QString &sentence : trivia) {
        EXPECT_FALSE(sentence.trimmed().isEmpty());
        EXPECT_TRUE(sentence.endsWith(u'.')) << sentence.toStdString();
    }
    // Positions count from 1.
    const QList<std::pair<int, QString>> given{
        {1, QStringLiteral("The Wilhelm Scream has been used in more than 400 films, starting with Distant Drums in 1951.")},
        {3, QStringLiteral("Toy Story was the first entirely computer-animated feature film, released in 1995.")},
        {4, QStringLiteral("The Lord of the Rings trilogy was filmed all at once, over 438 days in New Zealand.")},
        {6, QStringLiteral("Psycho was the first American film to show a toilet flushing — it caused complaints.")},
        {7, QStringLiteral("The dinosaurs in Jurassic Park total roughly 15 minutes of screen time, and only about 6 of those are computer generated.")},
        {9, QStringLiteral("Casablanca was shot largely in script order because the ending had not been finalised — the cast did not know who would get on the plane.")},
        {11, QStringLiteral("Alien's chestburster scene was kept from most of the cast. Their shock is genuine.")},
        {12, QStringLiteral("The Matrix's \"bullet time\" used 120 still cameras firing in sequence.")},
        {13, QStringLiteral("Gone with the Wind, adjusted for inflation, is still the highest-grossing film ever made.")},
        {15, QStringLiteral("The Simpsons has run since 1989, making it the longest-running American scripted primetime series.")},
        {17, QStringLiteral("The Shawshank Redemption lost money in cinemas and became a classic on video and television.")},
        {18, QStringLiteral("Mad Max: Fury Road used around 150 real vehicles and comparatively little computer imagery.")},
        {21, QStringLiteral("Titanic cost more to make than the actual Titanic, even adjusting for inflation.")},
        {22, QStringLiteral("The Blair Witch Project was made for around $60,000 and took over $240 million.")},
        {24, QStringLiteral("Friends' six leads negotiated their salaries together, as a group, which is why they were always paid the same.")},
        {25, QStringLiteral("The opening shot of Touch of Evil runs over three minutes with no cut, in 1958, with no digital assistance whatsoever.")},
        {27, QStringLiteral("Goodfellas' famous Copacabana entrance is a single unbroken shot — it took eight takes.")},
        {28, QStringLiteral("The Empire Strikes Back's most famous line was kept secret; most of the crew were given a different one.")},
        {30, QStringLiteral("Game of Thrones filmed multiple endings to keep the real one from leaking.")},
        {31, QStringLiteral("Studio Ghibli's Spirited Away was the first — and for years the only — hand-drawn, non-English film to win the animation Oscar.")},
        {33, QStringLiteral("The Rocky steps in Philadelphia are now a genuine tourist attraction, with a statue at the top.")},
        {39, QStringLiteral("The Sopranos ends mid-scene on a cut to black — the sound cut too, and thousands of viewers rang their cable companies.")},
    };
    for (const auto &[position, sentence] : given)
        EXPECT_EQ(trivia.at(position - 1), sentence) << position;
}

} // namespace
} // namespace zv
