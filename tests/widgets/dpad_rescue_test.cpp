/*
 * Covers an item that catches arrow presses and turns them into focus moves. directionOf decides
 * whether a key event counts as an arrow, rescue performs the move, and the lost signal tells that
 * no item had the focus to start from.
 */
#include "widgets/dpad_rescue.h"

#include "widgets/focus_scene.h"

#include <QKeyEvent>
#include <QSignalSpy>

#include <gtest/gtest.h>

namespace zv::test {
namespace {

// The object has no window here, hence no focused item to search from, and the signal is the only
// outcome.
TEST(DpadRescue, WithoutAnyFocusedItemOnlyLostRuns)
{
    DpadRescue rescue;
    QSignalSpy lost(&rescue, &DpadRescue::lost);
    rescue.rescue(DpadFocus::Direction::Down);
    EXPECT_EQ(lost.count(), 1);
}

// The keypad modifier is tolerated, since it only says where the key sits; Shift or Control makes
// the press a different command.
TEST(DpadRescue, TakesPlainArrowKeysOnly)
{
    const struct
    {
        int key;
        Qt::KeyboardModifiers modifiers;
        bool taken;
    } cases[] = {
        {Qt::Key_Up, Qt::NoModifier, true},
        {Qt::Key_Right, Qt::NoModifier, true},
        {Qt::Key_Down, Qt::KeypadModifier, true},
        {Qt::Key_Left, Qt::NoModifier, true},
        {Qt::Key_Down, Qt::ShiftModifier, false},
        {Qt::Key_Left, Qt::ControlModifier, false},
        {Qt::Key_Return, Qt::NoModifier, false},
        {Qt::Key_Tab, Qt::NoModifier, false},
    };
    for (const auto &c : cases) {
        QKeyEvent event(QEvent::KeyPress, c.key, c.modifiers);
        EXPECT_EQ(DpadRescue::directionOf(event).has_value(), c.taken) << c.key;
    }
}

TEST(DpadRescue, ConsumesEveryArrowPressThatReachesIt)
{
    FocusScene scene;
    ASSERT_TRUE(scene.isActive());
    auto *rescue = new DpadRescue(scene.root());
    rescue->setSize({800, 600});
    QQuickItem *only = scene.target({10, 10, 50, 50}, rescue);
    only->forceActiveFocus();
    QSignalSpy lost(rescue, &DpadRescue::lost);

    QKeyEvent down(QEvent::KeyPress, Qt::Key_Down, Qt::NoModifier);
    // Sent straight to the item, as if the focused child had let the press through.
    QCoreApplication::sendEvent(rescue, &down);
    EXPECT_TRUE(down.isAccepted());
    EXPECT_EQ(scene.focused(), only); // nothing below: the focus stays, lost is not needed
    EXPECT_EQ(lost.count(), 0);

    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QCoreApplication::sendEvent(rescue, &enter);
    // A new key event starts out accepted, so false shows that the item explicitly passed Return
    // on.
    EXPECT_FALSE(enter.isAccepted());
}

} // namespace
} // namespace zv::test
