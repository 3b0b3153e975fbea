#include "widgets/belt_focus_reveal.h"

#include "core/async/clock.h"
#include "core/navigation/navigator.h"
#include "widgets/belt_edge_stop.h"
#include "widgets/focus_scene.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QPointer>

#include <cmath>
#include <limits>

#include <gtest/gtest.h>

namespace zv::test {
namespace {

TEST(EdgeStop, SwallowsOnlyPressesThatWouldLeaveTheRow)
{
    // A mirrored row starts on the right: its first cell stops Right, its last one Left.
    constexpr Qt::LayoutDirection ltr = Qt::LeftToRight;
    constexpr Qt::LayoutDirection rtl = Qt::RightToLeft;
    const struct
    {
        Qt::LayoutDirection direction;
        bool isFirst;
        bool isLast;
        QEvent::Type type;
        int key;
        bool repeat;
        bool swallowed;
    } cases[] = {
        {ltr, true, false, QEvent::KeyPress, Qt::Key_Left, false, true},
        {ltr, true, false, QEvent::KeyPress, Qt::Key_Left, true, true},
        {ltr, true, false, QEvent::KeyPress, Qt::Key_Right, false, false},
        {ltr, false, true, QEvent::KeyPress, Qt::Key_Right, false, true},
        {ltr, false, true, QEvent::KeyPress, Qt::Key_Right, true, true},
        {ltr, false, true, QEvent::KeyPress, Qt::Key_Left, false, false},
        // One cell, the view-all tile alone: both edges.
        {ltr, true, true, QEvent::KeyPress, Qt::Key_Left, false, true},
        {ltr, true, true, QEvent::KeyPress, Qt::Key_Right, false, true},
        {ltr, true, true, QEvent::KeyPress, Qt::Key_Up, false, false},
        {ltr, true, true, QEvent::KeyPress, Qt::Key_Down, false, false},
        {ltr, true, true, QEvent::KeyPress, Qt::Key_Return, false, false},
        {ltr, false, false, QEvent::KeyPress, Qt::Key_Left, false, false},
        {ltr, false, false, QEvent::KeyPress, Qt::Key_Right, false, false},
        {rtl, true, false, QEvent::KeyPress, Qt::Key_Right, false, true},
        {rtl, true, false, QEvent::KeyPress, Qt::Key_Left, false, false},
        {rtl, false, true, QEvent::KeyPress, Qt::Key_Left, true, true},
        {rtl, false, true, QEvent::KeyPress, Qt::Key_Right, false, false},
        {rtl, true, true, QEvent::KeyPress, Qt::Key_Left, false, true},
        {rtl, true, true, QEvent::KeyPress, Qt::Key_Right, false, true},
        {rtl, true, true, QEvent::KeyPress, Qt::Key_Down, false, false},
        {rtl, false, false, QEvent::KeyPress, Qt::Key_Left, false, false},
        {rtl, false, false, QEvent::KeyPress, Qt::Key_Right, false, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << (c.direction == rtl ? "mirrored " : "") << c.isFirst << c.isLast << " key " << c.key
                                        << " repeat " << c.repeat);
        EdgeStop stop;
        stop.setLayoutDirection(c.direction);
        stop.setIsFirst(c.isFirst);
        stop.setIsLast(c.isLast);
        QKeyEvent event(c.type, c.key, Qt::NoModifier, QString(), c.repeat);
        event.ignore();
        QCoreApplication::sendEvent(&stop, &event);
        EXPECT_EQ(event.isAccepted(), c.swallowed);
    }
}

TEST(EdgeStop, KeyReleasesNeverStop)
{
    EdgeStop stop;
    stop.setIsFirst(true);
    stop.setIsLast(true);
    for (const int key : {Qt::Key_Left, Qt::Key_Right}) {
        QKeyEvent event(QEvent::KeyRelease, key, Qt::NoModifier);
        event.ignore();
        QCoreApplication::sendEvent(&stop, &event);
        EXPECT_FALSE(event.isAccepted()) << key;
    }
}

TEST(BeltFocusReveal, TheRectangleNearestTheRowStartWinsAndUnusableOnesDoNotCount)
{
    using R = std::optional<QRectF>;
    const qreal nan = std::numeric_limits<qreal>::quiet_NaN();
    const qreal inf = std::numeric_limits<qreal>::infinity();
    constexpr Qt::LayoutDirection rtl = Qt::RightToLeft;
    const struct
    {
        const char *what;
        QList<R> rects;
        int winner;
        Qt::LayoutDirection direction = Qt::LeftToRight;
    } cases[] = {
        {"smallest left edge, wherever it is in focus order", {R({300, 0, 100, 50}), R({-120, 0, 100, 50}), R({16, 0, 100, 50})}, 1},
        {"a tie goes to the first", {R({16, 0, 100, 50}), R({16, 60, 100, 50})}, 0},
        {"empty width is skipped", {R({-50, 0, 0, 50}), R({16, 0, 100, 50})}, 1},
        {"empty height is skipped", {R({-50, 0, 100, 0}), R({16, 0, 100, 50})}, 1},
        {"a left edge that is no number is skipped", {R({nan, 0, 100, 50}), R({16, 0, 100, 50})}, 1},
        {"an infinite left edge is skipped", {R(QRectF(QPointF(-inf, 0), QPointF(10, 50))), R({16, 0, 100, 50})}, 1},
        {"an item outside any window is skipped", {R(), R({16, 0, 100, 50})}, 1},
        {"none usable", {R(), R({0, 0, 0, 0})}, -1},
        {"none at all", {}, -1},
        // A mirrored row starts on the right.
        {"right to left: greatest right edge", {R({16, 0, 100, 50}), R({700, 0, 100, 50}), R({300, 0, 100, 50})}, 1, rtl},
        {"right to left: a wide one reaching further right wins", {R({650, 0, 100, 50}), R({500, 0, 300, 50})}, 1, rtl},
        {"right to left: a tie goes to the first", {R({600, 0, 100, 50}), R({600, 60, 100, 50})}, 0, rtl},
        {"right to left: an infinite right edge is skipped", {R(QRectF(QPointF(0, 0), QPointF(inf, 50))), R({16, 0, 100, 50})}, 1, rtl},
        {"right to left: empty width is skipped", {R({900, 0, 0, 50}), R({16, 0, 100, 50})}, 1, rtl},
    };
    for (const auto &c : cases)
        EXPECT_EQ(BeltFocusReveal::leadingIndex(c.rects, c.direction), c.winner) << c.what;
}

TEST(BeltFocusReveal, LeadingFocusableFallsBackToTheFirstTarget)
{
    FocusScene scene;
    ASSERT_TRUE(scene.isActive());
    QQuickItem *row = scene.item({0, 0, 800, 200}, nullptr, false, false);
    EXPECT_EQ(BeltFocusReveal::leadingFocusable(row, Qt::LeftToRight), nullptr);
    EXPECT_EQ(BeltFocusReveal::firstFocusable(row), nullptr);

    QQuickItem *zeroWide = scene.target({200, 0, 0, 100}, row);
    QQuickItem *zeroHigh = scene.target({100, 0, 100, 0}, row);
    EXPECT_EQ(BeltFocusReveal::leadingFocusable(row, Qt::LeftToRight), zeroWide) << "nothing has a usable rectangle: the first";

    QQuickItem *right = scene.target({400, 0, 100, 100}, row);
    QQuickItem *left = scene.target({-150, 0, 100, 100}, row); // scrolled out, but still made
    EXPECT_EQ(BeltFocusReveal::leadingFocusable(row, Qt::LeftToRight), left);
    EXPECT_EQ(BeltFocusReveal::firstFocusable(row), zeroWide);
    Q_UNUSED(zeroHigh);
    Q_UNUSED(right);
}

// A root navigator with the rail on its first page; routes are pushed and popped without a view.
class BeltPopTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(scene.isActive());
        nav.setRoot(true);
        home = nav.push(QVariant(), {});
        page = scene.item({0, 0, 800, 600}, nullptr, false, true);
        home->setItem(page);
        reveal = new BeltFocusReveal;
        reveal->setClock(clock);
        reveal->setParentItem(page);
        ASSERT_EQ(reveal->route(), home);
    }
    void TearDown() override { delete reveal.data(); }

    void popAbove()
    {
        nav.push(QVariant(), {});
        ASSERT_TRUE(nav.pop());
    }

    FocusScene scene;
    FakeClock clock;
    Navigator nav;
    NavRoute *home = nullptr;
    QQuickItem *page = nullptr;
    QPointer<BeltFocusReveal> reveal;
};

TEST_F(BeltPopTest, APopAboveThePageMarksTheRailFor700Ms)
{
    EXPECT_FALSE(reveal->cameBackFromRoute());
    nav.push(QVariant(), {});
    EXPECT_FALSE(reveal->cameBackFromRoute()) << "a push is no return";
    ASSERT_TRUE(nav.pop());
    EXPECT_TRUE(reveal->cameBackFromRoute());
    clock.advanceMs(699);
    EXPECT_TRUE(reveal->cameBackFromRoute());
    clock.advanceMs(1);
    EXPECT_FALSE(reveal->cameBackFromRoute());
}

TEST_F(BeltPopTest, ASecondPopStartsThe700MsAgain)
{
    popAbove();
    clock.advanceMs(500);
    popAbove();
    clock.advanceMs(500);
    EXPECT_TRUE(reveal->cameBackFromRoute());
    clock.advanceMs(200);
    EXPECT_FALSE(reveal->cameBackFromRoute());
}

TEST_F(BeltPopTest, PopsOfAnotherNavigatorAreNotHeard)
{
    Navigator other;
    other.push(QVariant(), {});
    other.push(QVariant(), {});
    ASSERT_TRUE(other.pop());
    EXPECT_FALSE(reveal->cameBackFromRoute());
}

TEST_F(BeltPopTest, ARailTakenDownWithinThe700MsIsLeftAlone)
{
    popAbove();
    // Taken out of the window: the clearing finds it unmounted and writes nothing.
    reveal->setParentItem(nullptr);
    clock.advanceMs(700);
    EXPECT_TRUE(reveal->cameBackFromRoute());

    delete reveal.data();
    popAbove();
    EXPECT_EQ(appRouteObserver().subscriberCount(home), 0);
    clock.advanceMs(700);
}

} // namespace
} // namespace zv::test
