/*
 * Checks how the main window's frame is chosen at start and remembered between runs. A table runs
 * isUsable over frames that differ by a single pixel around each limit. The plan test then shows
 * what follows from that verdict: a usable saved frame is restored, a lost one gives way to the
 * available area. The last test writes a frame through one QSettings object and reads it back
 * through another. Apart from that settings file the code works on plain rectangles, so the tests
 * open no window.
 */
#include "runner/main_window_frame.h"

#include <QSettings>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace zv::host;
using Placement = MainWindowFrame::Placement;

namespace {

// The two screens lie side by side. A QRect ends at left + width - 1, so kScreen's last column is
// 1599 and kSecondScreen starts at 1600 with no gap or overlap.
const QRect kScreen(0, 0, 1600, 1000);
const QRect kSecondScreen(1600, 0, 1280, 800);
// The limit the table passes to isUsable. Each side may fall one pixel short of it: 1023 wide or
// 639 high still passes, 1022 or 638 does not.
const QSize kMinimum(1024, 640);

// One row of the table. The frame includes the window manager's decorations, and margins say how
// much of it they take on each side.
struct UsableCase
{
    const char *name;
    QRect frame;
    QMargins margins;
    QList<QRect> areas;
    Placement placement;
    bool usable;
};

// GoogleTest finds this overload through the argument's namespace and prints the case name on a
// failure, instead of a dump of the struct's bytes.
void PrintTo(const UsableCase &c, std::ostream *os)
{
    *os << c.name;
}

class MainWindowFrameUsable : public ::testing::TestWithParam<UsableCase>
{
};

TEST_P(MainWindowFrameUsable, KeepsOnlyFramesThatAreLargeEnoughAndReachable)
{
    const UsableCase &c = GetParam();
    EXPECT_EQ(MainWindowFrame::isUsable(c.frame, c.margins, kMinimum, c.areas, c.placement), c.usable);
}

// A title bar of 30 px and 1-px borders, as a window manager might draw them.
const QMargins kDecorated(1, 30, 1, 1);

// The rows pin the title strip at the top 28 px of the frame: at y = -27 it covers rows -27 to 0
// and still touches the screen, at y = -28 it ends at row -1. On the left, a frame at -1000 that
// is 1100 wide ends at x = 99, which leaves 100 columns in view. The lambda at the end makes each
// case name part of a test name, so names must be unique and hold only letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(
    Table, MainWindowFrameUsable,
    ::testing::Values(
        UsableCase{"content_1023_wide_is_kept", QRect(100, 100, 1023, 700), {}, {kScreen}, Placement::PositionAndSize, true},
        UsableCase{"content_1022_wide_is_replaced", QRect(100, 100, 1022, 700), {}, {kScreen}, Placement::PositionAndSize, false},
        UsableCase{"content_639_high_is_kept", QRect(100, 100, 1200, 639), {}, {kScreen}, Placement::PositionAndSize, true},
        UsableCase{"content_638_high_is_replaced", QRect(100, 100, 1200, 638), {}, {kScreen}, Placement::PositionAndSize, false},
        // The size rule reads the content, not the frame around it.
        UsableCase{"decorated_content_1023_wide_is_kept", QRect(100, 100, 1025, 800), kDecorated, {kScreen}, Placement::PositionAndSize, true},
        UsableCase{"decorated_content_1022_wide_is_replaced", QRect(100, 100, 1024, 800), kDecorated, {kScreen}, Placement::PositionAndSize, false},
        // The title strip starts at 1500 and the screen ends at 1599: 100 px overlap.
        UsableCase{"title_strip_overlapping_100_px_is_kept", QRect(1500, 100, 1100, 700), {}, {kScreen}, Placement::PositionAndSize, true},
        UsableCase{"title_strip_overlapping_99_px_is_replaced", QRect(1501, 100, 1100, 700), {}, {kScreen}, Placement::PositionAndSize, false},
        UsableCase{"title_strip_overlapping_100_px_on_the_left_is_kept", QRect(-1000, 100, 1100, 700), {}, {kScreen}, Placement::PositionAndSize, true},
        UsableCase{"title_strip_overlapping_99_px_on_the_left_is_replaced", QRect(-1001, 100, 1100, 700), {}, {kScreen}, Placement::PositionAndSize, false},
        UsableCase{"title_strip_one_row_inside_is_kept", QRect(100, -27, 1200, 700), {}, {kScreen}, Placement::PositionAndSize, true},
        UsableCase{"title_strip_just_above_the_screen_is_replaced", QRect(100, -28, 1200, 700), {}, {kScreen}, Placement::PositionAndSize, false},
        UsableCase{"title_strip_below_the_screen_is_replaced", QRect(100, 1000, 1200, 700), {}, {kScreen}, Placement::PositionAndSize, false},
        // A frame left on a display that is no longer attached.
        UsableCase{"frame_on_a_detached_display_is_replaced", QRect(1700, 50, 1200, 700), {}, {kScreen}, Placement::PositionAndSize, false},
        UsableCase{"frame_on_the_second_screen_is_kept", QRect(1700, 50, 1200, 700), {}, {kScreen, kSecondScreen}, Placement::PositionAndSize, true},
        UsableCase{"no_screens_is_replaced", QRect(100, 100, 1200, 700), {}, {}, Placement::PositionAndSize, false},
        // Wayland: only the size counts.
        UsableCase{"size_only_ignores_the_position", QRect(5000, 5000, 1023, 639), {}, {kScreen}, Placement::SizeOnly, true},
        UsableCase{"size_only_still_replaces_a_small_frame", QRect(0, 0, 1022, 700), {}, {kScreen}, Placement::SizeOnly, false}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(MainWindowFrame, MinimumContentSizeIsCappedByTheAvailableArea)
{
    EXPECT_EQ(MainWindowFrame::minimumContentSize(kScreen, {}), QSize(1024, 640));
    // Each side is capped on its own: the width drops to the area's 900, while 640 still fits into
    // 700 and stays.
    EXPECT_EQ(MainWindowFrame::minimumContentSize(QRect(0, 0, 900, 700), {}), QSize(900, 640));
    EXPECT_EQ(MainWindowFrame::minimumContentSize(QRect(0, 0, 1280, 600), {}), QSize(1024, 600));
    // Decorations take their part of the area first.
    EXPECT_EQ(MainWindowFrame::minimumContentSize(QRect(0, 0, 1000, 660), kDecorated), QSize(998, 629));
    // With no area known there is nothing to cap by, so the full minimum comes back.
    EXPECT_EQ(MainWindowFrame::minimumContentSize(std::nullopt, {}), QSize(1024, 640));
}

TEST(MainWindowFrame, PlanFillsTheAvailableAreaFirstAndRestoresAUsableSavedFrame)
{
    // The panel takes the top 32 rows, and 32 + 968 = 1000 reaches the bottom edge of the screen.
    const QRect work(0, 32, 1600, 968); // below a top panel
    const QRect saved(200, 150, 1100, 720);

    // Nothing saved: the window gets the whole work area, and restored stays false so a caller can
    // tell this from a saved frame that happens to be just as large.
    const auto first = MainWindowFrame::plan(std::nullopt, work, {work}, {}, Placement::PositionAndSize);
    EXPECT_EQ(first.frame, work);
    EXPECT_FALSE(first.restored);
    EXPECT_EQ(first.minimumContent, QSize(1024, 640));

    const auto later = MainWindowFrame::plan(MainWindowFrame::Saved{saved, {}}, work, {work}, {}, Placement::PositionAndSize);
    EXPECT_EQ(later.frame, saved);
    EXPECT_TRUE(later.restored);

    // Large enough, but x = 4000 lies far to the right of the only area, so the position alone
    // rules it out.
    const QRect lost(4000, 150, 1100, 720);
    const auto replaced = MainWindowFrame::plan(MainWindowFrame::Saved{lost, {}}, work, {work}, {}, Placement::PositionAndSize);
    EXPECT_EQ(replaced.frame, work);
    EXPECT_FALSE(replaced.restored);

    // A small screen lowers the minimum, so a frame that fits it stays usable.
    const QRect small(0, 0, 900, 700);
    // The check uses the lowered minimum of 900 x 640: a width of 899 is one pixel short and
    // passes, whereas it would fail against 1024.
    const auto onSmall = MainWindowFrame::plan(MainWindowFrame::Saved{QRect(0, 0, 899, 650), {}}, small, {small}, {},
                                               Placement::PositionAndSize);
    EXPECT_EQ(onSmall.minimumContent, QSize(900, 640));
    EXPECT_TRUE(onSmall.restored);

    // Without a screen nothing is checked: the saved frame stays, or the window keeps its own.
    const auto noScreenSaved = MainWindowFrame::plan(MainWindowFrame::Saved{lost, {}}, std::nullopt, {}, {}, Placement::PositionAndSize);
    EXPECT_EQ(noScreenSaved.frame, lost);
    EXPECT_EQ(noScreenSaved.minimumContent, QSize(1024, 640));
    const auto noScreenFirst = MainWindowFrame::plan(std::nullopt, std::nullopt, {}, {}, Placement::PositionAndSize);
    EXPECT_FALSE(noScreenFirst.frame.has_value());
}

TEST(MainWindowFrame, SavedFrameRoundTripsThroughTheHostSettings)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("host.conf"));
    {
        // The inner scope ends this QSettings before the next one is opened, and its destructor
        // writes pending changes to the file.
        QSettings settings(path, QSettings::IniFormat);
        MainWindowFrame frame(settings);
        EXPECT_FALSE(frame.load().has_value());
        frame.save(QRect(10, 20, 1200, 800), kDecorated);
    }
    QSettings settings(path, QSettings::IniFormat);
    // The key and the QRect type are pinned here as well, since changing either would lose the
    // frames users already have stored.
    EXPECT_EQ(settings.value(QStringLiteral("ZelvoViewMainWindow/frame")).toRect(), QRect(10, 20, 1200, 800));
    const auto saved = MainWindowFrame(settings).load();
    ASSERT_TRUE(saved.has_value());
    EXPECT_EQ(saved->frame, QRect(10, 20, 1200, 800));
    EXPECT_EQ(saved->margins, kDecorated);

    // Something that is no frame is as good as none.
    settings.setValue(QStringLiteral("ZelvoViewMainWindow/frame"), QStringLiteral("wide"));
    // A string such as this does not convert to a rectangle, and load reports that as no saved
    // frame.
    EXPECT_FALSE(MainWindowFrame(settings).load().has_value());
}

} // namespace
