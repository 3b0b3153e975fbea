/*
 * Opens SharedChannelController on a channel a friend shared and checks the programme line, the
 * sharer's name and the heart. open() builds a launch, hands it to a new controller and attaches
 * that to the container, and the fixture keeps both alive until TearDown. Time comes from a fake
 * clock put in through sharedChannelClockProvider, so the time left and the progress are exact.
 * Hearts are read back from the favourites repository, which shows the playlist each one was
 * stored under.
 */
#include "features/friends/shared_channel_controller.h"

#include "data/repositories/favourites_repository.h"
#include "state/app_scope_fixture.h"
#include "state/content_actions/item_actions.h"

namespace zv::test {
namespace {

// With std::nullopt the channel names no playlist, the case in which the heart falls back to the
// active one.
LiveChannel sharedChannel(std::optional<QString> playlistId)
{
    LiveChannel::Fields fields;
    fields.streamId = QStringLiteral("1001");
    fields.name = QStringLiteral("Alpha News One HD");
    fields.categoryId = QStringLiteral("3");
    fields.playlistId = std::move(playlistId);
    return LiveChannel(fields);
}

// The page's controller on a scope of its own, the active playlist "p", read against a clock
// at kNow.
class SharedChannelControllerTest : public AppScopeTest
{
protected:
    static constexpr qint64 kNow = 1'800'000'000;

    void SetUp() override
    {
        AppScopeTest::SetUp();
        addRow(QStringLiteral("p"), true, 0);
        addRow(QStringLiteral("b"), false, 1);
        // A channel without a playlist of its own relies on the active one, so no test starts
        // before it is known.
        ASSERT_TRUE(settle(activePlaylistProvider, [](const std::optional<Playlist> &p) { return p.has_value(); }));
    }
    void TearDown() override
    {
        // Each controller was given a bare pointer to its launch, so the controllers go before the
        // launches, and both before the container.
        m_controllers.clear();
        m_launches.clear();
        AppScopeTest::TearDown();
    }
    std::vector<Override> extraOverrides() override
    {
        return {sharedChannelClockProvider.overrideWithValue(static_cast<Clock *>(&m_clock))};
    }

    SharedChannelController &open(LiveChannel channel, std::optional<QString> sharedBy = std::nullopt,
                                  std::optional<SharedProgramme> programme = std::nullopt)
    {
        // The launch is stored before its address is passed on. The vectors hold unique_ptrs, so
        // earlier controllers and launches keep their addresses when a test calls open() again.
        m_launches.push_back(std::make_unique<SharedChannelLaunch>(std::move(channel), std::move(sharedBy), std::move(programme)));
        m_controllers.push_back(std::make_unique<SharedChannelController>());
        SharedChannelController &controller = *m_controllers.back();
        controller.setLaunch(m_launches.back().get());
        controller.attach(c());
        return controller;
    }
    QList<Favourite> storedChannels() { return runTask(c().read(favouritesRepositoryProvider)->ordered(QStringLiteral("channel"))); }

    // The extra 999 ms show that the time is cut to whole seconds. Rounded up, the "seconds_left"
    // case would give 3542 / 3600 instead of 3541 / 3600.
    FakeClock m_clock{kNow * 1000 + 999};
    std::vector<std::unique_ptr<SharedChannelLaunch>> m_launches;
    std::vector<std::unique_ptr<SharedChannelController>> m_controllers;
};

struct LineCase
{
    const char *name;
    // Relative to now, in seconds.
    qint64 start;
    qint64 end;
    QString status;
    bool ended;
    // Whether a progress bar is shown; progress is compared only when it is.
    bool bar;
    double progress;
};

class SharedChannelLine : public SharedChannelControllerTest, public ::testing::WithParamInterface<LineCase>
{
};

TEST_P(SharedChannelLine, TheProgrammeLineReadsTheClockWhenThePageIsDrawn)
{
    const LineCase &t = GetParam();
    SharedChannelController &controller =
        open(sharedChannel(std::nullopt), QStringLiteral("A"), SharedProgramme{QStringLiteral("News"), kNow + t.start, kNow + t.end});
    ASSERT_TRUE(controller.hasProgramme());
    const SharedProgrammeLineState &line = *controller.line();
    EXPECT_EQ(line.title(), QStringLiteral("News"));
    EXPECT_EQ(line.statusText(), t.status);
    EXPECT_EQ(line.ended(), t.ended);
    EXPECT_EQ(line.hasProgress(), t.bar);
    if (t.bar)
        EXPECT_DOUBLE_EQ(line.progress(), t.progress);
    // Only the shape is checked here: a dash between two times, then a dot and the status. The
    // clock times themselves are not compared.
    EXPECT_TRUE(line.timesText().endsWith(QStringLiteral("  \u00B7  ") + t.status)) << line.timesText().toStdString();
    EXPECT_TRUE(line.timesText().contains(QStringLiteral(" \u2013 ")));
}

// Before the start, the time left is the programme's whole length: 5400 s read "1h 30m left",
// although the end is 6000 s away. A start exactly at now counts as running, so the bar is there
// at 0. In "two_hours_left" 1800 s of 9000 s have passed, which is 0.2. An end one second ago is
// enough for "Ended" and no bar.
INSTANTIATE_TEST_SUITE_P(
    Cases, SharedChannelLine,
    ::testing::Values(LineCase{"not_started", 600, 600 + 5400, QStringLiteral("1h 30m left"), false, false, 0},
                      LineCase{"seconds_left", -3541, 59, QStringLiteral("1m left"), false, true, 3541.0 / 3600.0},
                      LineCase{"two_hours_left", -1800, 7200, QStringLiteral("2h left"), false, true, 0.2},
                      LineCase{"two_and_a_half_hours_left", 0, 9000, QStringLiteral("2h 30m left"), false, true, 0},
                      LineCase{"ended", -3600, -1, QStringLiteral("Ended"), true, false, 0}),
    [](const auto &info) { return std::string(info.param.name); });

// Anything under a minute, zero included, reads "1m". Above that, leftover seconds are dropped and
// a zero part is left out: 3640 s give "1h", 3660 s give "1h 1m".
TEST(SharedTimeLeft, DurationsReadInWholeHoursAndMinutes)
{
    const struct
    {
        qint64 seconds;
        const char *text;
    } cases[] = {{0, "1m"}, {30, "1m"}, {59, "1m"}, {60, "1m"}, {45 * 60, "45m"}, {3600 + 40, "1h"}, {61 * 60, "1h 1m"},
                 {135 * 60, "2h 15m"}, {7200, "2h"}, {9000, "2h 30m"}};
    for (const auto &t : cases)
        EXPECT_EQ(sharedTimeLeftText(t.seconds), QString::fromLatin1(t.text)) << t.seconds;
}

TEST_F(SharedChannelControllerTest, AShareWithoutAProgrammeShowsTheLiveChannelLineAndABlankNameNoBanner)
{
    // A snapshot whose end equals its start is none.
    const QJsonObject extra{{QStringLiteral("progTitle"), QStringLiteral("News")},
                            {QStringLiteral("progStart"), double(kNow)},
                            {QStringLiteral("progEnd"), double(kNow)}};
    // fromExtra gives no programme here because the end is not after the start, and a name of
    // blanks counts as no name.
    SharedChannelController &controller = open(sharedChannel(std::nullopt), QStringLiteral("  "), SharedProgramme::fromExtra(extra));
    EXPECT_FALSE(controller.hasProgramme());
    EXPECT_EQ(controller.sharedBy(), QString());
    EXPECT_EQ(controller.channelName(), QStringLiteral("Alpha News One HD"));
    EXPECT_EQ(open(sharedChannel(std::nullopt), QStringLiteral(" A ")).sharedBy(), QStringLiteral("A"));
}

TEST_F(SharedChannelControllerTest, TheHeartIsStoredUnderTheChannelsOwnPlaylistAndTogglesBack)
{
    const struct
    {
        const char *name;
        std::optional<QString> channelPlaylist;
        QString storedUnder;
    } cases[] = {{"its own playlist", QStringLiteral("b"), QStringLiteral("b")}, {"none: the active one", std::nullopt, QStringLiteral("p")}};
    // Each case ends with its heart taken back, so the next one starts on an empty table and can
    // expect exactly one row.
    for (const auto &t : cases) {
        SCOPED_TRACE(t.name);
        SharedChannelController &controller = open(sharedChannel(t.channelPlaylist));
        EXPECT_EQ(controller.favouritePlaylistId(), t.storedUnder);
        EXPECT_FALSE(controller.favourite());

        runTask(controller.toggleFavouriteNow());
        // The flag is waited for rather than read at once, as it need not have changed yet when
        // the toggle task ends.
        ASSERT_TRUE(waitUntil([&] { return controller.favourite(); }));
        const QList<Favourite> rows = storedChannels();
        ASSERT_EQ(rows.size(), 1);
        EXPECT_EQ(rows.first().playlistId, t.storedUnder);
        EXPECT_EQ(rows.first().contentId, QStringLiteral("1001"));
        EXPECT_EQ(rows.first().title, OptText(QStringLiteral("Alpha News One HD")));

        runTask(controller.toggleFavouriteNow());
        ASSERT_TRUE(waitUntil([&] { return !controller.favourite(); }));
        EXPECT_TRUE(storedChannels().isEmpty());
    }
}

} // namespace
} // namespace zv::test
