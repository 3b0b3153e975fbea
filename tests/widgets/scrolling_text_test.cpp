/*
 * Drives the marquee's cycle of waiting, scrolling out, holding and scrolling back, first on the
 * bare state object and then through the QML view. Timed steps run on a fake clock that the tests
 * advance by hand, while the first look at a text needs a turn of the real event loop. The bare
 * tests feed the overflow in themselves; in the view tests it comes from the layout. The offset
 * jumps to its goal when a move starts, and the move's duration tells the view how long to take to
 * get there.
 */
#include "widgets/scrolling_text.h"

#include "core/app_library.h"
#include "core/async/clock.h"
#include "support/run_task.h"

#include <QCoreApplication>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>

#include <gtest/gtest.h>

#include <memory>

namespace zv::test {
namespace {

using Phase = ScrollingTextState::Phase;

// A marquee on a fake clock, fed the overflow its view would measure.
class ScrollingTextCycleTest : public ::testing::Test
{
protected:
    // Sets what the first look depends on before completion, then gives the event loop one turn;
    // without that turn the state would not have looked at the text yet.
    void start(qreal overflow)
    {
        m_state.setClock(&m_clock);
        m_state.setText(QStringLiteral("A channel name too long for its card"));
        m_state.setAttached(true);
        m_state.setOverflow(overflow);
        m_state.classBegin();
        m_state.componentComplete();
        // The first look comes after the first frame (no window here: the next loop turn).
        QCoreApplication::processEvents();
    }
    void advance(int ms) { m_clock.advanceMs(ms); }

    // Declared before the state that points to it, so it is destroyed after it.
    FakeClock m_clock;
    ScrollingTextState m_state;
};

TEST(ScrollingTextTiming, SixtyMillisecondsAPixelBetweenThreeAndAHalfAndThirtySeconds)
{
    const struct
    {
        // The raw time is pixels times 60, then held within 3500 and 30000: 58.4 gives 3504, while
        // 10 gives 600 and is raised to 3500, and 1000 gives 60000 and is cut to 30000.
        qreal pixels;
        int ms;
    } cases[] = {
        {10, 3'500}, {40, 3'500}, {58.3, 3'500}, {58.34, 3'500}, {58.4, 3'504}, {100, 6'000},
        {100.5, 6'030}, {499.99, 29'999}, {500, 30'000}, {1'000, 30'000},
    };
    for (const auto &c : cases)
        EXPECT_EQ(ScrollingTextState::scrollOutMs(c.pixels), c.ms) << c.pixels;
}

TEST(ScrollingTextCycle, OverflowingTextWaitsScrollsHoldsAndComesBackForEver)
{
    // One overflow for the shortest scroll, one in between and one for the longest; a round with
    // 100 px takes 3000 + 6000 + 1200 + 700 = 10900 ms.
    for (const auto &[overflow, outMs] : {std::pair{10.0, 3'500}, {100.0, 6'000}, {1'000.0, 30'000}}) {
        SCOPED_TRACE(overflow);
        FakeClock clock;
        ScrollingTextState state;
        state.setClock(&clock);
        state.setAttached(true);
        state.setOverflow(overflow);
        state.componentComplete();
        QCoreApplication::processEvents();
        // The second round shows that the end of the way back leads into a new wait.
        for (int round = 0; round < 2; ++round) {
            SCOPED_TRACE(round);
            ASSERT_EQ(state.phase(), Phase::Waiting);
            EXPECT_TRUE(state.timerPending());
            // Stopping one millisecond short of a step and then adding that millisecond pins the
            // exact moment of the change.
            clock.advanceMs(2'999);
            EXPECT_EQ(state.phase(), Phase::Waiting);
            EXPECT_EQ(state.offset(), 0);
            clock.advanceMs(1);
            ASSERT_EQ(state.phase(), Phase::ScrollingOut);
            EXPECT_EQ(state.offset(), overflow);
            EXPECT_EQ(state.moveMs(), outMs);
            EXPECT_FALSE(state.easeOut());
            clock.advanceMs(outMs - 1);
            EXPECT_EQ(state.phase(), Phase::ScrollingOut);
            clock.advanceMs(1);
            ASSERT_EQ(state.phase(), Phase::Holding);
            clock.advanceMs(1'199);
            EXPECT_EQ(state.phase(), Phase::Holding);
            clock.advanceMs(1);
            ASSERT_EQ(state.phase(), Phase::ScrollingBack);
            EXPECT_EQ(state.offset(), 0);
            EXPECT_EQ(state.moveMs(), 700);
            EXPECT_TRUE(state.easeOut());
            clock.advanceMs(699);
            EXPECT_EQ(state.phase(), Phase::ScrollingBack);
            clock.advanceMs(1);
        }
    }
}

TEST_F(ScrollingTextCycleTest, ATextThatFitsNeverMovesAndLeavesNoTimer)
{
    start(0);
    EXPECT_EQ(m_state.phase(), Phase::Idle);
    EXPECT_FALSE(m_state.timerPending());
    EXPECT_EQ(m_clock.pendingSleeps(), 0);
    advance(120'000);
    EXPECT_EQ(m_state.phase(), Phase::Idle);
    EXPECT_EQ(m_state.offset(), 0);
    // Growing later is no reason to start: only a new text is.
    m_state.setOverflow(80);
    advance(10'000);
    EXPECT_EQ(m_state.phase(), Phase::Idle);
    EXPECT_EQ(m_clock.pendingSleeps(), 0);
}

TEST_F(ScrollingTextCycleTest, ANewTextMidScrollJumpsHomeAndWaitsThreeSecondsWhileTheOldChainEnds)
{
    start(100);
    advance(3'000); // scrolling out: 6 s from t = 3 s
    ASSERT_EQ(m_state.phase(), Phase::ScrollingOut);
    advance(2'000);
    const int before = m_state.generation();

    m_state.setText(QStringLiteral("Another name, also too long for the card"));
    EXPECT_EQ(m_state.offset(), 0);
    EXPECT_EQ(m_state.moveMs(), 0) << "a jump, not an animation";
    EXPECT_EQ(m_state.phase(), Phase::Idle);
    EXPECT_FALSE(m_state.timerPending());
    EXPECT_GT(m_state.generation(), before);

    QCoreApplication::processEvents(); // the next frame: the new text's first look
    ASSERT_EQ(m_state.phase(), Phase::Waiting);
    advance(2'999);
    EXPECT_EQ(m_state.phase(), Phase::Waiting);
    EXPECT_EQ(m_state.offset(), 0);
    advance(1); // t = 8 s
    ASSERT_EQ(m_state.phase(), Phase::ScrollingOut);
    // The old scroll would have ended at t = 9 s; the new one runs to t = 14 s.
    advance(1'500);
    // At t = 9.5 s the old scroll's end has passed; a leftover step would have shown up here as
    // Holding.
    EXPECT_EQ(m_state.phase(), Phase::ScrollingOut);
    advance(4'500);
    EXPECT_EQ(m_state.phase(), Phase::Holding);

    // The same text again is no change.
    const int now = m_state.generation();
    m_state.setText(m_state.text());
    EXPECT_EQ(m_state.generation(), now);
    EXPECT_EQ(m_state.phase(), Phase::Holding);
}

TEST_F(ScrollingTextCycleTest, ATextThatStopsOverflowingIsLookedAtEveryThreeSeconds)
{
    start(100);
    // The wait is already running, so the change is noticed when that wait ends, and a new wait
    // follows instead of a scroll.
    m_state.setOverflow(0); // its space grew while it waited
    for (int look = 0; look < 3; ++look) {
        advance(3'000);
        EXPECT_EQ(m_state.phase(), Phase::Waiting) << look;
        EXPECT_TRUE(m_state.timerPending());
        EXPECT_EQ(m_state.offset(), 0);
    }
    m_state.setOverflow(30);
    // The new overflow takes effect at the next look; 30 px would need 1800 ms, so the minimum of
    // 3500 applies.
    advance(3'000);
    EXPECT_EQ(m_state.phase(), Phase::ScrollingOut);
    EXPECT_EQ(m_state.offset(), 30);
    EXPECT_EQ(m_state.moveMs(), 3'500);
}

TEST_F(ScrollingTextCycleTest, AMarqueeThatIsNotLaidOutSchedulesNothing)
{
    // start() would attach the marquee, so the set-up is done here without it: overflow and
    // completion alone must not start a wait.
    m_state.setClock(&m_clock);
    m_state.setOverflow(300);
    m_state.componentComplete();
    QCoreApplication::processEvents();
    EXPECT_EQ(m_state.phase(), Phase::Idle);
    EXPECT_FALSE(m_state.timerPending());
    EXPECT_EQ(m_clock.pendingSleeps(), 0);
}

TEST(ScrollingTextDisposal, AMarqueeGoneWhileWaitingOrScrollingRunsNoFurtherStep)
{
    // A step that still ran would reach a destroyed marquee (and crash or trip the sanitiser).
    FakeClock clock;
    // With 100 px the scroll out runs from 3000 to 9000 ms and the hold until 10200.
    for (const int goneAtMs : {1'000, 4'000, 9'500}) { // waiting, scrolling out, holding
        SCOPED_TRACE(goneAtMs);
        auto state = std::make_unique<ScrollingTextState>();
        state->setClock(&clock);
        state->setAttached(true);
        state->setOverflow(100);
        state->componentComplete();
        QCoreApplication::processEvents();
        clock.advanceMs(goneAtMs);
        EXPECT_NE(state->phase(), Phase::Idle);
        state.reset();
        // Long enough for whatever step was pending at that point to fall due after the marquee is
        // gone.
        clock.advanceMs(60'000);
    }
}

// The QML marquee in a shown window: the overflow comes from its own layout.
class ScrollingTextViewTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        prepareEngine(m_engine);
        m_window.resize(600, 120);
        m_window.show();
    }

    // A marquee `narrower` pixels narrower than its text.
    QQuickItem *make(const QString &text, qreal narrower)
    {
        QQmlComponent component(&m_engine);
        component.setData("import QtQuick\nimport ZelvoView\nScrollingText {}", QUrl(QStringLiteral("qrc:/scrolling_text_test.qml")));
        // Creation is split so that text, clock and parent are in place before the item completes
        // and its cycle can start.
        m_item.reset(qobject_cast<QQuickItem *>(component.beginCreate(m_engine.rootContext())));
        EXPECT_TRUE(m_item) << component.errorString().toStdString();
        if (!m_item)
            return nullptr;
        m_item->setProperty("text", text);
        state()->setClock(&m_clock);
        m_item->setParentItem(m_window.contentItem());
        component.completeCreate();
        // The label's own width is needed first, so the item is sized after completion but before
        // the event loop turns; a negative `narrower` leaves spare room.
        m_item->setWidth(label()->implicitWidth() - narrower);
        m_item->setHeight(m_item->implicitHeight());
        return m_item.get();
    }
    // Found as a child: the `marquee` binding is not there before the item is complete.
    ScrollingTextState *state() const { return m_item->findChild<ScrollingTextState *>(); }
    QQuickItem *label() const { return m_item->findChild<QQuickItem *>(QStringLiteral("marqueeLabel")); }

    QQmlEngine m_engine;
    QQuickWindow m_window;
    FakeClock m_clock;
    // Last member, so the item goes before the clock, window and engine it uses.
    std::unique_ptr<QQuickItem> m_item;
};

TEST_F(ScrollingTextViewTest, TheViewMeasuresTheOverflowAndJumpsHomeOnANewText)
{
    ASSERT_TRUE(make(QStringLiteral("Sports Channel One HD — Live Football Tonight"), 100));
    ScrollingTextState *marquee = state();
    ASSERT_TRUE(waitUntil([&] { return marquee->phase() == Phase::Waiting; }));
    EXPECT_NEAR(marquee->overflow(), 100, 0.5);

    m_clock.advanceMs(3'000);
    ASSERT_EQ(marquee->phase(), Phase::ScrollingOut);
    EXPECT_EQ(marquee->moveMs(), 6'000);
    // The view animates towards the end on its own time.
    EXPECT_TRUE(waitUntil([&] { return label()->x() < -1; }, std::chrono::seconds(3)));

    // A change of style alone restarts nothing.
    const int generation = marquee->generation();
    m_item->setProperty("color", QColor(Qt::red));
    QCoreApplication::processEvents();
    EXPECT_EQ(marquee->generation(), generation);
    EXPECT_EQ(marquee->phase(), Phase::ScrollingOut);

    m_item->setProperty("text", QStringLiteral("Another Channel With A Long Name, Scrolling Again Soon"));
    // No event is processed in between, so the jump has to happen within the property change
    // itself.
    EXPECT_EQ(label()->x(), 0) << "back at the start at once";
    EXPECT_EQ(marquee->phase(), Phase::Idle);
    ASSERT_TRUE(waitUntil([&] { return marquee->phase() == Phase::Waiting; }));
    // The item keeps its old width, and this text is the wider one, so it sticks out by more than
    // the first 100 px.
    EXPECT_GT(marquee->overflow(), 100);
    m_clock.advanceMs(2'999);
    EXPECT_EQ(marquee->phase(), Phase::Waiting);
    EXPECT_EQ(label()->x(), 0);
}

TEST_F(ScrollingTextViewTest, AFittingTextStaysStillWithoutATimer)
{
    ASSERT_TRUE(make(QStringLiteral("News"), -40));
    ScrollingTextState *marquee = state();
    // Real time for the layout and the first look to happen; otherwise the checks below would pass
    // before anything could start.
    spin(100);
    EXPECT_EQ(marquee->overflow(), 0);
    EXPECT_EQ(marquee->phase(), Phase::Idle);
    EXPECT_FALSE(marquee->timerPending());
    EXPECT_EQ(m_clock.pendingSleeps(), 0);
    m_clock.advanceMs(30'000);
    EXPECT_EQ(label()->x(), 0);
}

} // namespace
} // namespace zv::test
