/*
 * Checks the top bar's logic without drawing it: its tabs, selection, requests, friend badge,
 * arrow keys at the ends, and clock texts. The controller reports a chosen tab or a search by
 * signal and leaves its selected index alone. The badge, end guard and clock text functions need
 * no object, so they are tested with plain inputs and expected results.
 */
#include "widgets/nav_clock.h"
#include "widgets/zelvo_top_nav.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

namespace zv::test {
namespace {

TEST(ZelvoTopNav, SixTabsInOrderWithOutlinedAndFilledIcons)
{
    const QStringList keys = {"home", "live", "movies", "series", "radio", "hub"};
    const QStringList filled = {"home", "live_tv", "movie", "video_collection", "radio", "widgets"};
    const QVariantList tabs = ZelvoTopNavController::tabs();
    // Must stop the test on a mismatch, since the loop runs over the tabs and indexes the two
    // expected lists with the same number.
    ASSERT_EQ(tabs.size(), keys.size());
    for (int i = 0; i < tabs.size(); ++i) {
        const QVariantMap tab = tabs[i].toMap();
        // The stored index equals the position in the list, so index 3 is "series".
        EXPECT_EQ(tab["index"].toInt(), i);
        EXPECT_EQ(tab["key"].toString(), keys[i]);
        EXPECT_EQ(tab["filledIcon"].toString(), filled[i]);
        EXPECT_EQ(tab["icon"].toString(), filled[i] + "_outlined");
    }
}

TEST(ZelvoTopNav, SearchSelectedHighlightsNoTab)
{
    ZelvoTopNavController nav;
    // Search shares the selected index with the tabs, but its value matches none of the buttons
    // from 0 to kTabButtons - 1.
    nav.setSelectedIndex(ZelvoTopNavController::kSearchTab);
    for (int i = 0; i < ZelvoTopNavController::kTabButtons; ++i)
        EXPECT_FALSE(nav.isSelected(i)) << i;
}

TEST(ZelvoTopNav, RequestsGoToTheShell)
{
    ZelvoTopNavController nav;
    QSignalSpy tab(&nav, &ZelvoTopNavController::tabSelected);
    QSignalSpy search(&nav, &ZelvoTopNavController::searchRequested);
    nav.selectTab(3);
    nav.search();
    ASSERT_EQ(tab.count(), 1);
    EXPECT_EQ(tab[0][0].toInt(), 3);
    EXPECT_EQ(search.count(), 1);
    EXPECT_EQ(nav.selectedIndex(), 0) << "the shell decides what is shown";
}

TEST(ZelvoTopNav, FriendRequestBadge)
{
    // Zero and negative counts give an empty text; 9 is the last count shown as it is, and 10
    // already reads "9+".
    const struct
    {
        int count;
        const char *text;
    } cases[] = {{0, ""}, {-1, ""}, {1, "1"}, {3, "3"}, {9, "9"}, {10, "9+"}, {12, "9+"}};
    for (const auto &c : cases)
        EXPECT_EQ(ZelvoTopNavController::badgeTextFor(c.count), QString::fromLatin1(c.text)) << c.count;
}

// The bar's first control (Home) lies at its left in a left-to-right bar and at its right in a
// mirrored one: only the arrow pointing off the bar there is stopped.
TEST(ZelvoTopNav, EndGuardStopsOnlyTheArrowPointingOffTheBar)
{
    constexpr Qt::LayoutDirection ltr = Qt::LeftToRight;
    constexpr Qt::LayoutDirection rtl = Qt::RightToLeft;
    const struct
    {
        Qt::LayoutDirection direction;
        int key;
        // Zero-based, counted from Home; -1 means no control has the focus, and then the arrow
        // passes.
        int focused;
        // With 9 controls the ends are 0 and 8. In a mirrored bar 8 lies at the left, so Left is
        // stopped there and Right passes. A lone control is both ends at once, and an empty bar
        // stops nothing.
        int count;
        bool swallowed;
    } cases[] = {
        {ltr, Qt::Key_Left, 0, 9, true},   {ltr, Qt::Key_Right, 8, 9, true},  {ltr, Qt::Key_Right, 5, 9, false},
        {ltr, Qt::Key_Left, 2, 9, false},  {ltr, Qt::Key_Right, 0, 9, false}, {ltr, Qt::Key_Left, 8, 9, false},
        {ltr, Qt::Key_Up, 0, 9, false},    {ltr, Qt::Key_Down, 8, 9, false},  {ltr, Qt::Key_Left, -1, 9, false},
        {ltr, Qt::Key_Left, 0, 0, false},  {ltr, Qt::Key_Right, 0, 1, true},
        {rtl, Qt::Key_Right, 0, 9, true},  {rtl, Qt::Key_Left, 8, 9, true},   {rtl, Qt::Key_Left, 0, 9, false},
        {rtl, Qt::Key_Right, 8, 9, false}, {rtl, Qt::Key_Left, 5, 9, false},  {rtl, Qt::Key_Right, 2, 9, false},
        {rtl, Qt::Key_Up, 0, 9, false},    {rtl, Qt::Key_Right, -1, 9, false}, {rtl, Qt::Key_Left, 0, 1, true},
        {rtl, Qt::Key_Right, 0, 1, true},
    };
    for (const auto &c : cases)
        EXPECT_EQ(NavEndGuard::swallows(c.key, c.focused, c.count, c.direction), c.swallowed)
            << (c.direction == rtl ? "mirrored " : "") << c.key << " " << c.focused;
}

TEST(NavClock, TimeAndDateTexts)
{
    // The flag picks the 24-hour form. In the 12-hour form hours 0 and 12 both read 12, told apart
    // by AM and PM, and the hour has no leading zero.
    EXPECT_EQ(NavClockState::timeTextFor(QTime(21, 5), true), "21:05");
    EXPECT_EQ(NavClockState::timeTextFor(QTime(21, 5), false), "9:05 PM");
    EXPECT_EQ(NavClockState::timeTextFor(QTime(0, 30), false), "12:30 AM");
    EXPECT_EQ(NavClockState::timeTextFor(QTime(12, 0), false), "12:00 PM");
    const QDate monday(2026, 12, 14);
    // The second argument chooses between the full and the short weekday: 1300 still gives
    // "Monday" and 1280 gives "Mon", so the switch lies between them.
    EXPECT_EQ(NavClockState::dateTextFor(monday, 1366), "Monday, 14 Dec");
    EXPECT_EQ(NavClockState::dateTextFor(monday, 1300), "Monday, 14 Dec");
    EXPECT_EQ(NavClockState::dateTextFor(monday, 1280), "Mon, 14 Dec");
}

} // namespace
} // namespace zv::test
