/*
 * Covers moving the keyboard focus with arrow keys among hand-placed items. Two searches are
 * compared: moveFocusDirectionally looks through the whole window and scores candidates by
 * distance and sideways offset, while moveFocusInScope stays within the focus scope of the item it
 * is given. Both report whether the focus moved and leave it alone when nothing fits. The rest
 * checks moving the focus to a named item, or to the first usable one of a list, and the rectangle
 * reported for an item.
 */
#include "widgets/dpad_focus.h"

#include "widgets/focus_scene.h"

#include <gtest/gtest.h>

namespace zv::test {
namespace {

using Direction = DpadFocus::Direction;

// Each test gets a new fixture and with it a new window, so no items carry over. A fatal failure
// in SetUp skips the test body.
class DpadFocusTest : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(scene.isActive()); }
    FocusScene scene;
};

// The step is +1 towards the next entry and -1 towards the previous one, so right-to-left layouts
// swap the two keys. Keys other than left and right give 0, and an automatic direction counts as
// left to right.
TEST(DpadFocusRule, TheNextEntryLiesTheWayTheReadingGoes)
{
    const struct
    {
        Qt::LayoutDirection direction;
        int key;
        int step;
    } cases[] = {
        {Qt::LeftToRight, Qt::Key_Right, 1}, {Qt::LeftToRight, Qt::Key_Left, -1},
        {Qt::RightToLeft, Qt::Key_Right, -1}, {Qt::RightToLeft, Qt::Key_Left, 1},
        {Qt::LeftToRight, Qt::Key_Up, 0},    {Qt::RightToLeft, Qt::Key_Down, 0},
        {Qt::RightToLeft, Qt::Key_Return, 0}, {Qt::LayoutDirectionAuto, Qt::Key_Right, 1},
    };
    for (const auto &c : cases)
        EXPECT_EQ(logicalStep(c.key, c.direction), c.step) << c.direction << " " << c.key;
}

// With the weights listed in the next test the straight item scores 40 + 0 * 0.5 = 40 and the
// diagonal one 10 + 200 * 4 = 810; the lower score wins.
TEST_F(DpadFocusTest, GeometricSearchPrefersTheCandidateInLineOverANearerDiagonalOne)
{
    QQuickItem *current = scene.target({100, 100, 100, 100});
    QQuickItem *straight = scene.target({100, 240, 100, 100});  // 40 below, no sideways offset
    QQuickItem *diagonal = scene.target({300, 210, 100, 100});  // 10 below, 200 across, no overlap
    Q_UNUSED(diagonal);
    current->forceActiveFocus();
    ASSERT_EQ(scene.focused(), current);
    EXPECT_TRUE(moveFocusDirectionally(scene.window(), Direction::Down));
    EXPECT_EQ(scene.focused(), straight);
}

// The score is the gap along the direction plus the sideways distance between centres, weighted
// 0.5 per px if the two overlap sideways and 4 if not. The first row gives 40 + 15 = 55 against 10
// + 840 = 850. The tie has both candidates 50 below and 50 to one side, 75 each.
TEST_F(DpadFocusTest, GeometricSearchScoresDistancePlusWeightedOffset)
{
    // Down from (100,100)-(200,200); each row is one scene with the expected winner.
    const struct
    {
        const char *what;
        QRectF a;
        // Rows that need only one candidate park this one at (900, 900), outside the 800 × 600
        // window, where it cannot win.
        QRectF b;
        const char *winner; // "a", "b" or "" for none
    } cases[] = {
        {"overlap pays 0.5 per px: 40 + 30*0.5 beats 10 + 210*4", {130, 240, 100, 50}, {310, 210, 100, 50}, "a"},
        {"2 px overlap along the direction still counts", {100, 198, 100, 50}, {900, 900, 10, 10}, "a"},
        {"3 px overlap along the direction does not", {100, 197, 100, 50}, {900, 900, 10, 10}, ""},
        {"a candidate scrolled past the right edge is never chosen", {800, 300, 100, 50}, {900, 900, 10, 10}, ""},
        {"a candidate above does not count for Down", {100, 0, 100, 50}, {900, 900, 10, 10}, ""},
        {"equal scores: the first in tree order wins", {50, 250, 100, 50}, {150, 250, 100, 50}, "a"},
        {"an empty candidate is skipped", {100, 250, 0, 50}, {100, 400, 100, 50}, "b"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        // Neither focusable nor a scope, so the holder only groups the row's items and takes no
        // part in the search.
        auto *holder = scene.item({0, 0, 800, 600}, nullptr, false, false);
        QQuickItem *current = scene.target({100, 100, 100, 100}, holder);
        QQuickItem *a = scene.target(c.a, holder);
        QQuickItem *b = scene.target(c.b, holder);
        current->forceActiveFocus();
        const bool moved = moveFocusDirectionally(scene.window(), Direction::Down);
        const QString winner = QString::fromLatin1(c.winner);
        EXPECT_EQ(moved, !winner.isEmpty());
        // Without a winner the focus must still be on the item it started from.
        EXPECT_EQ(scene.focused(), winner == "a" ? a : winner == "b" ? b : current);
        // Deletes the row's three items as well, as they are its children; left alive, they would
        // be candidates in the next row.
        delete holder;
    }
}

// The starting item and the four candidates sit in different scopes, so this passes only if the
// search looks beyond the focused item's scope. Each candidate is in line with the centre and 50
// px away.
TEST_F(DpadFocusTest, GeometricSearchRunsInEveryDirectionAcrossScopes)
{
    QQuickItem *row = scene.scope({0, 0, 800, 600});
    QQuickItem *centre = scene.target({300, 250, 100, 100}, row);
    QQuickItem *other = scene.scope({0, 0, 800, 600});
    QQuickItem *up = scene.target({300, 100, 100, 100}, other);
    QQuickItem *right = scene.target({450, 250, 100, 100}, other);
    QQuickItem *down = scene.target({300, 400, 100, 100}, other);
    QQuickItem *left = scene.target({150, 250, 100, 100}, other);
    const std::pair<Direction, QQuickItem *> cases[] = {
        {Direction::Up, up}, {Direction::Right, right}, {Direction::Down, down}, {Direction::Left, left}};
    for (const auto &[direction, expected] : cases) {
        // The previous pass moved the focus, so each direction has to start from the centre again.
        centre->forceActiveFocus();
        EXPECT_TRUE(moveFocusDirectionally(scene.window(), direction));
        EXPECT_EQ(scene.focused(), expected);
    }
}

// Each unsuitable item lies between the start and the wanted one, at 210, 240, 270 and 300 against
// 400, so accepting a single one of them would make it win by distance.
TEST_F(DpadFocusTest, GeometricSearchSkipsScopesHiddenDisabledAndUnfocusableItems)
{
    QQuickItem *current = scene.target({100, 100, 100, 100});
    QQuickItem *hidden = scene.target({100, 210, 100, 20});
    hidden->setVisible(false);
    QQuickItem *disabledParent = scene.item({100, 240, 100, 20}, nullptr, false, false);
    // This item is not disabled itself; it must be passed over because its parent is.
    scene.target({0, 0, 100, 20}, disabledParent);
    disabledParent->setEnabled(false);
    scene.item({100, 270, 100, 20}, nullptr, false, false); // not keyboard-focusable
    scene.scope({100, 300, 100, 20});                       // a scope is never a target
    QQuickItem *wanted = scene.target({100, 400, 100, 20});
    current->forceActiveFocus();
    EXPECT_TRUE(moveFocusDirectionally(scene.window(), Direction::Down));
    EXPECT_EQ(scene.focused(), wanted);
}

TEST_F(DpadFocusTest, PlainMoveStaysInsideTheFocusedItemsScope)
{
    QQuickItem *row = scene.scope({0, 0, 800, 100});
    QQuickItem *first = scene.target({0, 0, 100, 100}, row);
    QQuickItem *second = scene.target({120, 0, 100, 100}, row);
    QQuickItem *below = scene.target({0, 200, 100, 100}); // outside the row's scope
    Q_UNUSED(below);

    first->forceActiveFocus();
    EXPECT_TRUE(moveFocusInScope(first, Direction::Right));
    EXPECT_EQ(scene.focused(), second);
    // The last item in the row does not wrap round to the first.
    EXPECT_FALSE(moveFocusInScope(second, Direction::Right));
    // An item does lie further down, but in another scope, so the move is refused.
    EXPECT_FALSE(moveFocusInScope(second, Direction::Down));
    EXPECT_EQ(scene.focused(), second);
}

// The band is the strip the current item covers across the direction, here x from 100 to 200. The
// far item spans 150 to 250 and overlaps it, so it wins at 300 px below over the one 20 px below
// that starts at x = 300.
TEST_F(DpadFocusTest, PlainMovePrefersTheBandThenTheCentreLine)
{
    QQuickItem *grid = scene.scope({0, 0, 800, 600});
    QQuickItem *current = scene.target({100, 0, 100, 100}, grid);
    QQuickItem *nearOutOfBand = scene.target({300, 120, 100, 100}, grid);
    QQuickItem *farInBand = scene.target({150, 400, 100, 100}, grid);
    current->forceActiveFocus();
    EXPECT_TRUE(moveFocusInScope(current, Direction::Down));
    EXPECT_EQ(scene.focused(), farInBand);

    // With nothing left in the band, the search falls back to the item outside it.
    farInBand->setVisible(false);
    current->forceActiveFocus();
    EXPECT_TRUE(moveFocusInScope(current, Direction::Down));
    EXPECT_EQ(scene.focused(), nearOutOfBand);
}

TEST_F(DpadFocusTest, MoveFocusNeedsAnItemInTheWindow)
{
    QQuickItem *attached = scene.target({0, 0, 10, 10});
    QQuickItem detached;
    // Focusable on its own account, so what the item lacks is a window.
    detached.setActiveFocusOnTab(true);

    EXPECT_FALSE(moveFocus(nullptr));
    EXPECT_FALSE(moveFocus(&detached));
    EXPECT_TRUE(moveFocus(attached));
    EXPECT_EQ(scene.focused(), attached);

    QQuickItem *third = scene.target({20, 0, 10, 10});
    // Null and windowless entries are passed over, not treated as the end of the list.
    EXPECT_TRUE(moveFocusFirst({nullptr, &detached, third}));
    EXPECT_EQ(scene.focused(), third);
    EXPECT_FALSE(moveFocusFirst({nullptr, &detached}));
    EXPECT_EQ(scene.focused(), third);
}

// Qt itself would focus these, leaving the keys with something the user cannot see.
TEST_F(DpadFocusTest, MoveFocusRefusesWhatCannotTakeTheFocus)
{
    const struct
    {
        const char *what;
        // Receives the item and its row, so a case can switch off either one.
        void (*hide)(QQuickItem *item, QQuickItem *parent);
    } cases[] = {
        {"hidden", [](QQuickItem *item, QQuickItem *) { item->setVisible(false); }},
        {"inside a hidden row", [](QQuickItem *, QQuickItem *parent) { parent->setVisible(false); }},
        {"disabled", [](QQuickItem *item, QQuickItem *) { item->setEnabled(false); }},
        {"inside a disabled row", [](QQuickItem *, QQuickItem *parent) { parent->setEnabled(false); }},
    };
    for (const auto &c : cases) {
        QQuickItem *current = scene.target({0, 300, 10, 10});
        QQuickItem *row = scene.item({0, 0, 400, 50}, nullptr, false, false);
        QQuickItem *chip = scene.target({0, 0, 10, 10}, row);
        QQuickItem *next = scene.target({20, 0, 10, 10}, row);
        c.hide(chip, row);
        current->forceActiveFocus();
        ASSERT_EQ(scene.focused(), current) << c.what;

        EXPECT_FALSE(moveFocus(chip)) << c.what;
        EXPECT_EQ(scene.focused(), current) << c.what;
        // If only the chip is switched off, its neighbour takes the focus. If the whole row is,
        // the neighbour is unusable too, the call returns false and the focus stays put.
        EXPECT_EQ(moveFocusFirst({chip, next}), canTakeFocus(next)) << c.what;
        EXPECT_EQ(scene.focused(), canTakeFocus(next) ? next : current) << c.what;
        // Both go before the next case, which builds its own items at the same places.
        delete row;
        delete current;
    }
}

// Offsets add up through the parents: 50 + 10 = 60 and 60 + 20 = 80, with the size unchanged. An
// item without a window, or a null one, gives no rectangle.
TEST_F(DpadFocusTest, FocusRectIsInWindowCoordinates)
{
    QQuickItem *outer = scene.item({50, 60, 400, 400}, nullptr, false, false);
    QQuickItem *inner = scene.target({10, 20, 30, 40}, outer);
    EXPECT_EQ(focusRect(inner), QRectF(60, 80, 30, 40));
    QQuickItem detached;
    EXPECT_FALSE(focusRect(&detached).has_value());
    EXPECT_FALSE(focusRect(nullptr).has_value());
}

} // namespace
} // namespace zv::test
