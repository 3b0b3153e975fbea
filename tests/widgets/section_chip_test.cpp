/*
 * Checks that pressing Up inside a section's content hands focus to the chip, and that a release
 * or another key leaves focus where it was.
 */
#include "widgets/section_chip.h"

#include "widgets/focus_scene.h"

#include <QKeyEvent>

#include <gtest/gtest.h>

namespace zv::test {
namespace {

TEST(SectionChipFocus, OnlyUpPressesAndRepeatsGoToTheChip)
{
    FocusScene scene;
    ASSERT_TRUE(scene.isActive());
    // The chip stays outside the content area, while the item that starts with focus is inside it.
    QQuickItem *chip = scene.target({10, 10, 80, 40});
    QQuickItem *content = scene.item({0, 100, 800, 400}, nullptr, false, false);
    QQuickItem *item = scene.target({10, 10, 100, 40}, content);

    const struct
    {
        const char *what;
        QEvent::Type type;
        int key;
        bool autoRepeat;
        bool handled;
    } cases[] = {
        {"release", QEvent::KeyRelease, Qt::Key_Up, false, false},
        {"down", QEvent::KeyPress, Qt::Key_Down, false, false},
        {"press", QEvent::KeyPress, Qt::Key_Up, false, true},
        {"repeat", QEvent::KeyPress, Qt::Key_Up, true, true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        // A handled row leaves focus on the chip, so the item takes it back before the next one.
        item->forceActiveFocus();
        const QKeyEvent event(c.type, c.key, Qt::NoModifier, QString(), c.autoRepeat);
        EXPECT_EQ(handleChipContentUp(content, event, chip), c.handled);
        EXPECT_EQ(scene.focused(), c.handled ? chip : item);
    }
}

} // namespace
} // namespace zv::test
