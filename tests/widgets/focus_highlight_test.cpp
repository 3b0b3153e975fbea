/*
 * Checks the switch that tells key input from pointer input: keys make it traditional, a mouse
 * press or a touch ends that. The state sits in one shared instance, so the test resets it before
 * it starts and again at the end, to leave no trace for other tests.
 */
#include "widgets/focus_highlight.h"

#include "widgets/focus_scene.h"

#include <QSignalSpy>
#include <QTest>
#include <QTouchEvent>

#include <gtest/gtest.h>

namespace zv::test {
namespace {

TEST(FocusHighlightTest, TheLastInputOfTheFocusedWindowDecides)
{
    FocusScene scene;
    ASSERT_TRUE(scene.isActive());
    FocusHighlight *highlight = FocusHighlight::instance();
    highlight->reset();
    // Created after the reset, so a change made by the reset is not counted.
    QSignalSpy changed(highlight, &FocusHighlight::traditionalChanged);
    EXPECT_TRUE(highlight->traditional()) << "traditional before any input";

    QTest::mouseClick(scene.window(), Qt::LeftButton, {}, QPoint(10, 10));
    EXPECT_FALSE(highlight->traditional());
    QTest::mouseMove(scene.window(), QPoint(40, 40));
    EXPECT_FALSE(highlight->traditional()) << "a move alone changes nothing";
    QTest::keyClick(scene.window(), Qt::Key_Right);
    EXPECT_TRUE(highlight->traditional());
    QTest::keyRelease(scene.window(), Qt::Key_Right);
    EXPECT_TRUE(highlight->traditional());

    QList<QEventPoint> points{QEventPoint(1, QEventPoint::Pressed, QPointF(20, 20), QPointF(20, 20))};
    QTouchEvent touch(QEvent::TouchBegin, QPointingDevice::primaryPointingDevice(), Qt::NoModifier, points);
    QCoreApplication::sendEvent(scene.window(), &touch);
    EXPECT_FALSE(highlight->traditional());
    // The click, the key press and the touch each flipped the state; the move and the release sent
    // no signal.
    EXPECT_EQ(changed.count(), 3);
    highlight->reset();
}

} // namespace
} // namespace zv::test
