/*
 * Covers a headline crawl driven step by step by a fake clock, and the style values of the bar it
 * runs in. The offset grows from 0, where the text waits at the right edge, to the viewport plus
 * one loop, then drops back by one loop. From it follows the leading headline, which is reported
 * on each change if a listener asked for that. Motion needs headlines, a viewport width and an
 * attached view. The widths depend on the fonts of the machine, so most tests compare against the
 * ticker's own measurements.
 */
#include "widgets/headline_ticker_bar_style.h"
#include "widgets/headline_ticker_controller.h"

#include "core/async/clock.h"

#include <QFontMetricsF>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

namespace zv::test {
namespace {

using Ticker = HeadlineTickerController;

const QStringList kThreeHeadlines = {
    QStringLiteral("Storm closes the northern pass"),
    QStringLiteral("Markets open higher"),
    QStringLiteral("Local team wins the cup after extra time"),
};

// A ticker on a fake clock, laid out as its view would lay it out.
struct TickerOnClock
{
    // Sets all that the crawl needs, with the clock first, so that time passes only when a test
    // advances it.
    explicit TickerOnClock(const QStringList &headlines, qreal viewport, bool reportsLeading = true)
    {
        ticker.setClock(&clock);
        ticker.setFontSize(16);
        ticker.setReportsLeading(reportsLeading);
        ticker.setHeadlines(headlines);
        ticker.setViewportWidth(viewport);
        ticker.setAttached(true);
    }
    // Widened before multiplying, so a large step count cannot overflow int.
    void steps(int n) { clock.advanceMs(qint64(n) * Ticker::kStepMs); }

    // Declared before the ticker, so it is destroyed after it and outlives the timer that uses it.
    FakeClock clock;
    Ticker ticker;
};

TEST(HeadlineTickerLeading, LastHeadlineStartingAtOrBeforeTheLeftEdgeWithinOnePass)
{
    // Passes of 100, 200 and 300 px behind a viewport of 800 px.
    const QList<qreal> starts = {0, 100, 300};
    // The viewport is taken off the offset and the rest reduced modulo the pass width: 1,450 - 800
    // = 650, which is 50 into the second pass, so headline 0 leads; 1,500 gives 100 and headline
    // 1. Below 800 nothing has reached the left edge and the result is -1.
    const struct
    {
        qreal offset;
        int leading;
    } cases[] = {
        {0, -1}, {799.9, -1}, {800, 0}, {899.9, 0}, {900, 1}, {1'099.9, 1}, {1'100, 2},
        {1'150, 2}, {1'399.9, 2}, {1'400, 0}, {1'450, 0}, {1'500, 1}, {2'000, 0},
    };
    for (const auto &c : cases)
        EXPECT_EQ(Ticker::leadingIndexAt(c.offset, 800, starts, 600), c.leading) << c.offset;

    EXPECT_EQ(Ticker::leadingIndexAt(1'000, 800, {}, 600), -1) << "nothing measured";
    EXPECT_EQ(Ticker::leadingIndexAt(1'000, 800, starts, 0), -1) << "an empty pass";
    // 802 - 800 = 2 lies before the first start at 5.
    EXPECT_EQ(Ticker::leadingIndexAt(802, 800, {5, 10}, 20), 0) << "before the first start is still the first";
}

TEST(HeadlineTickerLoop, HeadlinesJoinedAndEndedByTheDotAndDoubledUpToOneAndAHalfViewports)
{
    const QString sep = Ticker::kSeparator;
    EXPECT_EQ(sep, QStringLiteral("     ·     "));
    EXPECT_EQ(Ticker::loopTextFor({}, 16, 800), QString());
    // 2 + 11 + 1 + 11 = 25 characters at 10 px: 137.5 px estimated.
    const QString once = QStringLiteral("Ab") + sep + QStringLiteral("C") + sep;
    EXPECT_EQ(Ticker::loopTextFor({QStringLiteral("Ab"), QStringLiteral("C")}, 10, 0), once);
    EXPECT_EQ(Ticker::loopTextFor({QStringLiteral("Ab"), QStringLiteral("C")}, 10, 91), once) << "137.5 reaches 136.5";
    // 92 * 1.5 = 138 is just more than the estimated 137.5, so the text is doubled once.
    EXPECT_EQ(Ticker::loopTextFor({QStringLiteral("Ab"), QStringLiteral("C")}, 10, 92), once + once);
    // Doubling runs 137.5, 275, 550, 1,100; 550 still falls short of 600.
    EXPECT_EQ(Ticker::loopTextFor({QStringLiteral("Ab"), QStringLiteral("C")}, 10, 400), once.repeated(8))
        << "1,100 px estimated: 600 px is reached";
    // Each line break, tab or carriage return turns into one space, so "\r\n" leaves two.
    EXPECT_EQ(Ticker::loopTextFor({QStringLiteral("Two\nlines\tand\r\na tab")}, 10, 0),
              QStringLiteral("Two lines and  a tab") + sep)
        << "the crawl is one line";
}

TEST(HeadlineTickerLoop, OneShortHeadlineOnAWideBarRepeatsWithTheSeparatorAndNoGap)
{
    TickerOnClock t({QStringLiteral("Hi")}, 1'600, false);
    const Ticker &ticker = t.ticker;
    const QString unit = QStringLiteral("Hi") + Ticker::kSeparator;
    const QString loop = ticker.loopText();
    ASSERT_FALSE(loop.isEmpty());
    ASSERT_EQ(loop.size() % unit.size(), 0);
    const qsizetype copies = loop.size() / unit.size();
    EXPECT_EQ(loop, unit.repeated(copies));
    EXPECT_GE(copies, 2);
    // True only for powers of two: 8 & 7 is 0, while 6 & 5 is 4.
    EXPECT_EQ(copies & (copies - 1), 0) << "grown by doubling";
    // Measured at the drawing font: the second copy follows the first without a gap, and one
    // copy spans the viewport, so the blank never shows once the text has come in.
    EXPECT_DOUBLE_EQ(ticker.loopWidth(), QFontMetricsF(ticker.font()).horizontalAdvance(loop));
    // If one loop were narrower than the viewport, the end of the second copy would come into view
    // before the wrap.
    EXPECT_GE(ticker.loopWidth(), ticker.viewportWidth());

    // The crawl moves from creation, though nothing overflows; at the wrap it drops back by
    // exactly one copy, and it never reaches the end of the second copy.
    const qreal end = ticker.viewportWidth() + ticker.loopWidth();
    // The number of steps that reaches the end for the first time; the ten extra ones below carry
    // the crawl past the wrap.
    const int stepsToEnd = int(std::ceil(end / Ticker::kStepPx));
    qreal previous = 0;
    bool wrapped = false;
    for (int i = 0; i < stepsToEnd + 10; ++i) {
        t.steps(1);
        ASSERT_LT(ticker.offset(), end);
        if (ticker.offset() < previous) {
            // The drop is one loop width and not a restart, so the part of the step beyond the end
            // is kept and the picture does not jump.
            EXPECT_NEAR(ticker.offset(), previous + Ticker::kStepPx - ticker.loopWidth(), 1e-9);
            EXPECT_GE(ticker.offset(), ticker.viewportWidth());
            wrapped = true;
        } else {
            EXPECT_NEAR(ticker.offset() - previous, Ticker::kStepPx, 1e-9);
        }
        previous = ticker.offset();
    }
    EXPECT_TRUE(wrapped);
}

// The text has to cross the whole viewport first. 363 steps stay under 800 px and the 364th
// reaches it, which holds for a step between about 2.198 and 2.204 px.
TEST(HeadlineTickerMotion, TheFirstReportComesAtStep364WithAn800PixelViewport)
{
    TickerOnClock t(kThreeHeadlines, 800);
    QSignalSpy reports(&t.ticker, &Ticker::leading);
    t.steps(363);
    EXPECT_NEAR(t.ticker.offset(), 363 * Ticker::kStepPx, 1e-6);
    EXPECT_EQ(reports.count(), 0) << "the text has not reached the left edge";
    EXPECT_EQ(t.ticker.leadingIndex(), -1);
    t.steps(1);
    ASSERT_EQ(reports.count(), 1);
    EXPECT_EQ(reports.at(0).at(0).toInt(), 0);
    // 18.2 s over 364 steps, so 50 ms each.
    EXPECT_EQ(t.clock.monotonicMicros(), 18'200'000);
}

TEST(HeadlineTickerMotion, OneReportPerChangeOfLeaderThroughTheWrapFromLastToFirst)
{
    TickerOnClock t(kThreeHeadlines, 500);
    const Ticker &ticker = t.ticker;
    ASSERT_EQ(ticker.headlineStarts().size(), 3);
    EXPECT_EQ(ticker.headlineStarts().at(0), 0);
    EXPECT_GT(ticker.passWidth(), ticker.headlineStarts().at(2));

    std::vector<int> reports;
    QObject::connect(&ticker, &Ticker::leading, [&](int index) { reports.push_back(index); });
    // The leader the rule gives at every step, to count its changes independently.
    std::vector<int> changes;
    int last = -1;
    int wraps = 0;
    qreal previous = 0;
    // The first wrap takes the viewport plus one loop, each later one just a loop, so three times
    // that distance holds at least two wraps.
    const int total = int(3 * (ticker.viewportWidth() + ticker.loopWidth()) / Ticker::kStepPx);
    for (int i = 0; i < total; ++i) {
        t.steps(1);
        if (ticker.offset() < previous)
            ++wraps;
        previous = ticker.offset();
        // Works the leader out afresh from the public state, so the signals are compared with the
        // rule and not with the ticker's own leadingIndex().
        const int now = Ticker::leadingIndexAt(ticker.offset(), ticker.viewportWidth(), ticker.headlineStarts(),
                                               ticker.passWidth());
        // The -1 before the text arrives is no leader and must not count as a change.
        if (now >= 0 && now != last)
            changes.push_back(last = now);
        ASSERT_EQ(reports, changes) << "step " << i;
    }
    EXPECT_GE(wraps, 2);
    // Seven reports show two full rounds of three headlines and the start of a third.
    ASSERT_GE(reports.size(), 7u);
    for (size_t i = 0; i < reports.size(); ++i)
        EXPECT_EQ(reports[i], int(i % 3)) << i;
}

// The timer runs regardless, so the crawl starts at the next step once the last condition is met,
// whichever that is.
TEST(HeadlineTickerMotion, NothingMovesWithoutHeadlinesOrLayoutThoughTheTimerRuns)
{
    {
        TickerOnClock t({}, 800);
        QSignalSpy reports(&t.ticker, &Ticker::leading);
        EXPECT_TRUE(t.ticker.timerActive());
        t.steps(1'000);
        EXPECT_EQ(t.ticker.offset(), 0);
        EXPECT_EQ(t.ticker.loopWidth(), 0);
        EXPECT_EQ(t.ticker.loopText(), QString());
        EXPECT_EQ(reports.count(), 0);
    }
    {
        // Headlines, but the view has not laid the crawl out yet.
        FakeClock clock;
        Ticker ticker;
        ticker.setClock(&clock);
        ticker.setReportsLeading(true);
        ticker.setHeadlines(kThreeHeadlines);
        clock.advanceMs(10'000);
        EXPECT_TRUE(ticker.timerActive());
        EXPECT_EQ(ticker.offset(), 0);
        ticker.setViewportWidth(300);
        clock.advanceMs(10'000);
        EXPECT_EQ(ticker.offset(), 0) << "not attached";
        ticker.setAttached(true);
        clock.advanceMs(Ticker::kStepMs);
        // Exactly one step: the 20 s that passed before are not made up for.
        EXPECT_NEAR(ticker.offset(), Ticker::kStepPx, 1e-9);
    }
}

// Measuring each headline serves the reports alone. Without a listener the starts stay empty and
// the pass width 0, for which the rule gives -1, while the crawl itself still moves.
TEST(HeadlineTickerMotion, WithoutAListenerNoHeadlineIsMeasuredOrReported)
{
    TickerOnClock t(kThreeHeadlines, 300, false);
    QSignalSpy reports(&t.ticker, &Ticker::leading);
    EXPECT_TRUE(t.ticker.headlineStarts().isEmpty());
    EXPECT_EQ(t.ticker.passWidth(), 0);
    t.steps(2'000);
    EXPECT_GT(t.ticker.offset(), 0);
    EXPECT_EQ(reports.count(), 0);
    EXPECT_EQ(t.ticker.leadingIndex(), -1);
}

TEST(HeadlineTickerMotion, NewHeadlinesAreMeasuredAgainAndTheCrawlGoesOnFromWhereItWas)
{
    TickerOnClock t(kThreeHeadlines, 400);
    t.steps(200);
    const qreal offset = t.ticker.offset();
    const qreal oldLoop = t.ticker.loopWidth();
    t.ticker.setHeadlines({QStringLiteral("Only one now")});
    // New text does not send the crawl back to the right edge.
    EXPECT_EQ(t.ticker.offset(), offset);
    EXPECT_NE(t.ticker.loopWidth(), oldLoop);
    EXPECT_EQ(t.ticker.headlineStarts(), QList<qreal>{0});
    t.steps(1);
    EXPECT_NEAR(t.ticker.offset(), offset + Ticker::kStepPx, 1e-9);

    // A loop that shrinks under an offset run far past it lands back inside it.
    t.ticker.setHeadlines({QStringLiteral("A")});
    t.ticker.setViewportWidth(10);
    // After more than 200 steps the offset is past 440 px, while one copy of this text is
    // estimated at 12 * 16 * 0.55 = 105.6 px. Taking off a single loop would not be enough, so the
    // offset has to be reduced by as many as needed.
    t.steps(1);
    EXPECT_GE(t.ticker.offset(), t.ticker.viewportWidth());
    EXPECT_LT(t.ticker.offset(), t.ticker.viewportWidth() + t.ticker.loopWidth());
}

// 16 * 1.25 = 20 px. The scale changes after the layout, so the widths must be measured again. The
// ratio has some tolerance because glyph widths need not scale exactly with the pixel size.
TEST(HeadlineTickerMotion, MeasuresAtTheTextScaleInForce)
{
    TickerOnClock t(kThreeHeadlines, 200);
    const qreal plain = t.ticker.passWidth();
    EXPECT_EQ(t.ticker.font().pixelSize(), 16);
    EXPECT_EQ(t.ticker.font().weight(), QFont::Bold);
    t.ticker.setTextScale(1.25);
    EXPECT_EQ(t.ticker.font().pixelSize(), 20);
    EXPECT_NEAR(t.ticker.passWidth() / plain, 1.25, 0.05);
    EXPECT_DOUBLE_EQ(t.ticker.loopWidth(), QFontMetricsF(t.ticker.font()).horizontalAdvance(t.ticker.loopText()));
}

TEST(HeadlineTickerMotion, TheTimerEndsWithTheTicker)
{
    FakeClock clock;
    auto ticker = std::make_unique<Ticker>();
    ticker->setClock(&clock);
    ticker->setHeadlines(kThreeHeadlines);
    ticker->setViewportWidth(300);
    ticker->setAttached(true);
    clock.advanceMs(500);
    // The sleep already under way stays with the clock. It has to run out without touching the
    // destroyed ticker and without starting another.
    ticker.reset();
    clock.advanceMs(500);
    EXPECT_LE(clock.pendingSleeps(), 1) << "at most the dropped wake-up runs out";
    clock.advanceMs(500);
    EXPECT_EQ(clock.pendingSleeps(), 0);
}

TEST(TickerBarStyle, PicturesRatiosBandsAndTheTextSizeOfTheBar)
{
    EXPECT_EQ(TickerBarStyle::picture(TickerBarStyle::News), QStringLiteral("assets/news/breaking_bar.webp"));
    EXPECT_EQ(TickerBarStyle::picture(TickerBarStyle::Sports), QStringLiteral("assets/sports/sports_live_bar.png"));
    EXPECT_DOUBLE_EQ(TickerBarStyle::aspectRatio(TickerBarStyle::News), 20.0 / 3.0);
    EXPECT_NEAR(TickerBarStyle::aspectRatio(TickerBarStyle::Sports), 5.180851, 1e-6);
    EXPECT_EQ(TickerBarStyle::bandLeft(TickerBarStyle::News), 0.27);
    EXPECT_EQ(TickerBarStyle::bandRight(TickerBarStyle::News), 0.96);
    EXPECT_EQ(TickerBarStyle::bandLeft(TickerBarStyle::Sports), 0.28);
    EXPECT_EQ(TickerBarStyle::bandRight(TickerBarStyle::Sports), 0.90);

    const struct
    {
        qreal height;
        qreal fontSize;
    } cases[] = {{20, 13}, {48, 13}, {50, 13.5}, {60, 16.2}, {77.7, 20.979}, {100, 21}, {400, 21}};
    // The size is 0.27 of the height, kept between 13 and 21: 60 gives 16.2, 48 would give 12.96
    // and is raised to 13, 100 would give 27 and is cut to 21.
    for (const auto &c : cases)
        EXPECT_NEAR(TickerBarStyle::fontSizeFor(c.height), c.fontSize, 1e-9) << c.height;
    EXPECT_EQ(TickerBarStyle::fontSizeFor(50), 13.5);
}

} // namespace
} // namespace zv::test
