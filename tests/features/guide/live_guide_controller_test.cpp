/*
 * Drives the live guide controller by keys and taps and checks its panes, sources, queries,
 * schedule, recording and reminders, then once more through a real window. The base fixture
 * supplies the panel, database, provider container and fake clock; LiveGuide swaps in a memory
 * recorder and a player opener that only notes what it was given. A test calls open(), which
 * attaches a controller and waits until its first source is ready, then sends input and reads the
 * result back, polling with waitUntil where the effect arrives later. Timed behaviour moves only
 * when a test advances the clock. The last tests call the row and hint functions directly.
 */
#include "state/live/live_lists_fixture.h"

#include "features/guide/guide_hints.h"
#include "features/guide/live_guide_controller.h"
#include "features/player/player_routes.h"
#include "state/cross_device_history.h"
#include "state/guide/guide_days.h"
#include "state/guide/guide_schedule_rows.h"
#include "state/live/live_recents.h"
#include "state/recording_lines.h"
#include "support/memory_recorder.h"
#include "support/root_navigator_scene.h"
#include "support/warning_log.h"

#include "core/navigation/navigator.h"

#include <QDateTime>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QTest>

namespace zv::test {
namespace {

// Whether the test's recorder offers recording.
inline const SettableProvider<bool> liveGuideTestCanRecord = SettableProvider<bool>(true).named("liveGuideTestCanRecord");

// Collects what the overridden player opener receives. Both lists grow together, so entry i of
// each describes the same opened player.
struct LiveGuideWorld
{
    QList<Playable> played;
    // Holds an empty string for a player opened without zap options or whose zap source has no
    // label.
    QList<QString> zapLabels;
};

// The live guide over the stand-in panel as the active playlist, on the fake clock, with the
// panel's guide anchored at the clock's now. Players open into `world`.
class LiveGuide : public LiveListsTest
{
protected:
    // The catalogue is filled in before addPanel(), so the playlist loads from the sizes and guide
    // anchor set here. Derived fixtures must therefore set m_categories and m_channelCount before
    // calling this method.
    void SetUp() override
    {
        LiveListsTest::SetUp();
        XtreamCatalogue catalogue = m_panel.catalogue();
        // The clock counts milliseconds and the anchor is in seconds.
        catalogue.guideAnchor = m_clock.nowMs() / 1000;
        catalogue.liveCategories = m_categories;
        catalogue.liveChannels = m_channelCount;
        m_panel.setCatalogue(catalogue);
        addPanel();
        waitForActiveRepo();
    }
    // The order matters: the controller is attached to the container, so it goes first, then
    // queued work gets a moment to run, and only then does the base fixture tear down.
    void TearDown() override
    {
        m_guide.reset();
        spin(100);
        LiveListsTest::TearDown();
    }

    // The recording switch is watched rather than read, so a test can flip liveGuideTestCanRecord
    // while the guide is open. The remote history is empty, which leaves the local database as the
    // source of recents.
    std::vector<Override> liveExtraOverrides() override
    {
        // The opener captures this copy instead of the fixture, so the world lives as long as any
        // opener that may still write to it.
        std::shared_ptr<LiveGuideWorld> world = m_world;
        // The recorder reads the time from the fake clock through a pointer, so bookings and the
        // guide agree on what is on now.
        m_recorder = std::make_shared<MemoryRecorder>([clock = &m_clock] { return clock->nowMs(); });
        return {
            memoryRecorderOverride(m_recorder),
            canRecordProvider.overrideWith([](Ref &ref) { return ref.watch(liveGuideTestCanRecord); }),
            crossDeviceHistoryProvider.overrideWith([](Ref) -> QCoro::Task<QList<RemoteHistoryRow>> { co_return {}; }),
            livePlayerOpenerProvider.overrideWithValue(
                LivePlayerOpener([world](QObject *, ProviderContainer &, Playable playable, OpenPlayerOptions options) -> QCoro::Task<void> {
                    world->played.append(playable);
                    world->zapLabels.append(options.zap ? options.zap->sourceLabel.value_or(QString()) : QString());
                    co_return;
                })),
        };
    }

    // The guide, attached, once its first source is open and its sources are loaded.
    LiveGuideController &open(LiveGuideArgs args = {})
    {
        // Arguments are set before attach(), because attaching starts the choice of the first
        // source. A second call replaces the controller, so a reference or signal spy from an
        // earlier call must not be used after it. The wait needs at least one channel, so this
        // helper does not suit a source that is meant to be empty.
        m_guide = std::make_unique<LiveGuideController>();
        m_guide->setArgs(std::move(args));
        m_guide->attach(c());
        EXPECT_TRUE(waitUntil([&] { return m_guide->sourcesLoaded() && m_guide->channelCount() > 0 && !m_guide->busy(); }));
        return *m_guide;
    }
    // Also checks on each press that the controller reports the key as handled.
    void press(int key, int times = 1)
    {
        for (int i = 0; i < times; ++i)
            EXPECT_TRUE(m_guide->handleKey(key));
    }
    // Until the selected channel's schedule is here.
    void waitForSchedule()
    {
        // A failed assertion here returns from this helper only, and the calling test continues.
        ASSERT_TRUE(waitUntil([&] { return !m_guide->dayWindow().isEmpty(); }));
    }
    // The fake clock's date in the local time zone, not the machine's current date.
    QDate today() const { return QDateTime::fromMSecsSinceEpoch(m_clock.nowMs()).date(); }

    // Reads one field of a freshly built row as text; booleans come out as "true" or "false". A
    // row that does not exist yet gives an empty string, so callers can poll with this while the
    // rows are still changing.
    QString rowField(int row, const char *field) const
    {
        const QVariantList rows = m_guide->programmeRows();
        return row < rows.size() ? rows.at(row).toMap().value(QLatin1String(field)).toString() : QString();
    }
    // The status is set by asynchronous work, so it is polled. On failure the message shows the
    // status that was there instead.
    void waitForStatus(const QString &text)
    {
        EXPECT_TRUE(waitUntil([&] { return m_guide->status() == text; })) << m_guide->status().toStdString();
    }

    std::shared_ptr<MemoryRecorder> m_recorder;
    // Sizes of the panel's catalogue. They are read once, in SetUp(), so changing them inside a
    // test body has no effect on the panel.
    int m_categories = 4;
    int m_channelCount = 40;
    std::unique_ptr<LiveGuideController> m_guide;
    std::shared_ptr<LiveGuideWorld> m_world = std::make_shared<LiveGuideWorld>();
};

TEST_F(LiveGuide, OpensAllChannelsWithoutRecentsOnItsRow)
{
    LiveGuideController &guide = open();
    EXPECT_EQ(guide.sourceLabel(), QStringLiteral("All Channels"));
    EXPECT_EQ(guide.channelCount(), settled(liveChannelsProvider(QString())).size());
    EXPECT_EQ(guide.categoryIndex(), 0);
    EXPECT_EQ(guide.pane(), GuidePanes::Channels);
    // Three fixed sources come before the panel's categories, so panel category n sits at row 3 +
    // n. With four categories there are seven rows, 0 to 6; the other tests count rows on this
    // basis.
    QStringList labels{QStringLiteral("All Channels"), QStringLiteral("My Favourites"), QStringLiteral("Recently Watched")};
    for (const Category &category : settled(liveCategoriesProvider))
        labels.append(category.categoryName());
    EXPECT_EQ(guide.sourceLabels(), labels);
}

// Having recents changes which source opens first but not the order of the list: Recently Watched
// stays at row 2 and the cursor starts there.
TEST_F(LiveGuide, OpensRecentlyWatchedFirstWhenThereAreRecents)
{
    // The watch times are 1003 for channel 3 and 1007 for channel 7, so channel 7 must lead the
    // list.
    for (int i : {3, 7})
        runTask(db().upsertHistory({.profileId = QStringLiteral("default"), .contentType = QStringLiteral("channel"),
                                    .contentId = XtreamCatalogue::liveStreamId(i), .playlistId = QStringLiteral("p"),
                                    .watchedAt = 1000 + i, .title = XtreamCatalogue::liveName(i)}));
    // The guide chooses its first source while opening, so both recents must be visible to the
    // provider beforehand.
    ASSERT_TRUE(waitUntil([&] { return c().read(recentlyWatchedChannelsProvider).valueOr({}).size() == 2; }));

    LiveGuideController &guide = open();
    EXPECT_EQ(guide.sourceLabel(), QStringLiteral("Recently Watched"));
    EXPECT_EQ(guide.categoryIndex(), 2);
    ASSERT_EQ(guide.channelCount(), 2);
    // Newest first.
    EXPECT_EQ(guide.shownChannels().at(0).streamId(), XtreamCatalogue::liveStreamId(7));
}

TEST_F(LiveGuide, LandsOnTheAskedChannelOfTheAskedCategory)
{
    // Channel 9 is in category 1 of 4, after 1 and 5.
    const QString wanted = XtreamCatalogue::liveStreamId(9);
    LiveGuideArgs args;
    args.inCategoryId = XtreamCatalogue::liveCategoryId(1);
    args.onChannelId = wanted;
    LiveGuideController &guide = open(std::move(args));
    // open() can return before the cursor has reached the asked channel. Channel 9 is third in its
    // category, at index 2, so waiting for an index above 0 works; a channel that came first in
    // its category would never satisfy this wait.
    ASSERT_TRUE(waitUntil([&] { return guide.channelIndex() > 0; }));
    EXPECT_EQ(guide.shownChannels().at(guide.channelIndex()).streamId(), wanted);
    for (const LiveChannel &channel : guide.shownChannels())
        EXPECT_EQ(channel.categoryId(), XtreamCatalogue::liveCategoryId(1));
    // The highlighted category row and the source that is open must be the same one.
    EXPECT_EQ(guide.sourceLabels().at(guide.categoryIndex()), guide.sourceLabel());
    EXPECT_NE(guide.sourceLabel(), QStringLiteral("All Channels"));
}

// Right walks channel → programmes → chip 1 (when recording is possible) → the day tabs; Down
// from the tabs goes back to the pane they were entered from with Up.
TEST_F(LiveGuide, RightAndUpReachTheDayTabsAndDownReturns)
{
    LiveGuideController &guide = open();
    waitForSchedule();

    // The first Right enters the programmes on chip 0, the second moves to chip 1 inside the same
    // pane, and the third has no chip left and goes on to the tabs.
    press(Qt::Key_Right);
    EXPECT_EQ(guide.pane(), GuidePanes::Programmes);
    press(Qt::Key_Right);
    EXPECT_EQ(guide.pane(), GuidePanes::Programmes);
    EXPECT_EQ(guide.actionIndex(), 1);
    press(Qt::Key_Right);
    EXPECT_EQ(guide.pane(), GuidePanes::Dates);
    press(Qt::Key_Down);
    EXPECT_EQ(guide.pane(), GuidePanes::Programmes);

    // `into` is pressed from the first channel, and `back` is the pane that Down must return to
    // afterwards.
    struct Case
    {
        const char *name;
        QList<int> into; // keys from the channel pane to the tabs
        GuidePane back;
    };
    // Channels and categories each have a search row at index -1 above row 0, so they need two
    // Ups: one to the search row and one to the tabs. The channels case first goes Left and Right
    // to show that a visit to the categories is not what gets remembered. The programmes have no
    // search row, so one Up is enough.
    const QList<Case> cases{
        {"channels", {Qt::Key_Left, Qt::Key_Right, Qt::Key_Up, Qt::Key_Up}, GuidePanes::Channels},
        {"categories", {Qt::Key_Left, Qt::Key_Up, Qt::Key_Up}, GuidePanes::Categories},
        {"programmes", {Qt::Key_Right, Qt::Key_Up}, GuidePanes::Programmes},
    };
    for (const Case &tc : cases) {
        SCOPED_TRACE(tc.name);
        // Back to the first channel, in the channel pane.
        press(Qt::Key_Down);
        // The previous case may have ended in any of the three panes, on any row or chip, so the
        // keys repeat until the channel pane is reached.
        while (guide.pane() != GuidePanes::Channels)
            press(guide.pane() == GuidePanes::Categories ? Qt::Key_Right : Qt::Key_Left);
        // An index of -1 is the search row and needs Down; an index above 0 needs Up.
        while (guide.channelIndex() != 0)
            press(guide.channelIndex() < 0 ? Qt::Key_Down : Qt::Key_Up);
        for (int key : tc.into)
            press(key);
        ASSERT_EQ(guide.pane(), GuidePanes::Dates);
        press(Qt::Key_Down);
        EXPECT_EQ(guide.pane(), tc.back);
    }

    // Without recording the first chip's Right goes straight to the tabs.
    c().set(liveGuideTestCanRecord, false);
    // The change reaches the controller through the overridden provider, so the keys must wait
    // until it has arrived.
    ASSERT_TRUE(waitUntil([&] { return !guide.canRecord(); }));
    press(Qt::Key_Down);
    while (guide.pane() != GuidePanes::Programmes)
        press(Qt::Key_Right);
    ASSERT_EQ(guide.actionIndex(), 0);
    press(Qt::Key_Right);
    EXPECT_EQ(guide.pane(), GuidePanes::Dates);
}

TEST_F(LiveGuide, DayKeysStopAtTheEndsAndNameTheDay)
{
    LiveGuideController &guide = open();
    // Day 0 is the first day. PageDown there is taken but changes nothing, and a key that changes
    // nothing leaves the status line empty.
    press(Qt::Key_PageDown);
    EXPECT_EQ(guide.day(), 0);
    EXPECT_EQ(guide.status(), QString());

    press(Qt::Key_PageUp);
    EXPECT_EQ(guide.day(), 1);
    EXPECT_EQ(guide.status(), englishDate(today().addDays(1), QStringLiteral("dddd d MMMM")));
    // Channel Up steps forward just as Page Up does: day 1 plus five presses gives day 6, the last
    // of the seven.
    press(Qt::Key_ChannelUp, 5);
    EXPECT_EQ(guide.day(), 6);
    // The day's name leaves the status line after a while on the fake clock. It has to be gone
    // before the next press, otherwise an old name could not be told from a new one.
    m_clock.advanceMs(4000);
    ASSERT_TRUE(waitUntil([&] { return guide.status().isEmpty(); }));
    press(Qt::Key_PageUp);
    EXPECT_EQ(guide.day(), 6);
    EXPECT_EQ(guide.status(), QString());

    // Five steps back from day 6 give day 1, and Channel Down then takes the last one to day 0.
    // That day is announced as "Today" instead of by its date.
    press(Qt::Key_PageDown, 5);
    EXPECT_EQ(guide.day(), 1);
    press(Qt::Key_ChannelDown);
    EXPECT_EQ(guide.day(), 0);
    EXPECT_EQ(guide.status(), QStringLiteral("Today"));
    EXPECT_EQ(guide.scheduleHeading(), QStringLiteral("Next 24 hours"));
}

// Twelve categories and the three fixed sources make fifteen rows, so ten Downs from row 0 end on
// row 10 with rows still below it.
class LiveGuideManyCategories : public LiveGuide
{
protected:
    void SetUp() override
    {
        // Has to come before the base SetUp(), which copies the number into the panel's catalogue.
        m_categories = 12;
        LiveGuide::SetUp();
    }
};

// Holding Down in the categories opens only where it stops, 550 ms after the last move.
TEST_F(LiveGuideManyCategories, TenDownPressesOpenOneSource550msAfterTheLast)
{
    LiveGuideController &guide = open();
    // The spy is made after open(), so the opening of the first source is not counted.
    QSignalSpy opened(&guide, &LiveGuideController::sourceOpened);
    press(Qt::Key_Left);
    ASSERT_EQ(guide.pane(), GuidePanes::Categories);
    // Each press restarts the wait. The clock also moves 100 ms after the tenth press, so 449 ms
    // more makes 549 ms since the last move, one short of the limit, and the final 1 ms reaches
    // 550.
    for (int i = 0; i < 10; ++i) {
        press(Qt::Key_Down);
        m_clock.advanceMs(100);
    }
    EXPECT_EQ(guide.categoryIndex(), 10);
    m_clock.advanceMs(449);
    // Gives an opening that started too early the chance to show before the checks below.
    spin(20);
    EXPECT_FALSE(guide.busy());
    EXPECT_EQ(opened.count(), 0);
    m_clock.advanceMs(1);
    ASSERT_TRUE(waitUntil([&] { return opened.count() == 1; }));
    EXPECT_EQ(opened.at(0).at(0).toString(), guide.sourceLabels().at(10));
    EXPECT_EQ(guide.sourceLabel(), guide.sourceLabels().at(10));
    // A second opening would arrive only after some event handling, so the count is checked again
    // after a pause.
    spin(50);
    EXPECT_EQ(opened.count(), 1);
}

// While a source opens, the latest request made meanwhile opens next; the ones between are
// dropped.
TEST_F(LiveGuideManyCategories, ALatestRequestMadeWhileBusyOpensNext)
{
    LiveGuideController &guide = open();
    QSignalSpy opened(&guide, &LiveGuideController::sourceOpened);
    const QList<GuideSource> sources = guide.shownSources();
    // The request makes the controller busy before it returns, with no event handling in between.
    // That is what makes the next two requests count as made meanwhile.
    guide.requestSource(sources.at(4));
    ASSERT_TRUE(guide.busy());
    guide.requestSource(sources.at(5));
    // Replaces the waiting request for row 5, so the signals are for rows 4 and 6 and no third one
    // follows.
    guide.requestSource(sources.at(6));
    ASSERT_TRUE(waitUntil([&] { return opened.count() == 2 && !guide.busy(); }));
    EXPECT_EQ(opened.at(0).at(0).toString(), sources.at(4).label);
    EXPECT_EQ(opened.at(1).at(0).toString(), sources.at(6).label);
    EXPECT_EQ(guide.categoryIndex(), 6);
}

// A thousand channels, well above the 300 that a source opens with.
class LiveGuideLargeSource : public LiveGuide
{
protected:
    void SetUp() override
    {
        m_channelCount = 1000;
        LiveGuide::SetUp();
    }
};

// The limit holds for the source's channels, the zap list and the list model alike. Comparing the
// last entries shows that the zap list stops at the same channel as the source.
TEST_F(LiveGuideLargeSource, ASourceOpensWithItsFirst300Channels)
{
    LiveGuideController &guide = open();
    EXPECT_EQ(guide.sourceChannels().size(), 300);
    EXPECT_EQ(guide.shownZap().size(), 300);
    EXPECT_EQ(guide.channels()->count(), 300);
    EXPECT_EQ(guide.shownZap().last().contentId, guide.sourceChannels().last().streamId());
}

// The controller only asks to be closed and stays usable, so one instance can be asked three
// times. Left closes only from the categories: from the channels the first Left moves there and
// the second one closes.
TEST_F(LiveGuide, BackEscapeAndLeftInTheCategoriesClose)
{
    LiveGuideController &guide = open();
    QSignalSpy closing(&guide, &LiveGuideController::closeRequested);
    press(Qt::Key_Escape);
    press(Qt::Key_Back);
    EXPECT_EQ(closing.count(), 2);
    press(Qt::Key_Left);
    EXPECT_EQ(guide.pane(), GuidePanes::Categories);
    EXPECT_EQ(closing.count(), 2);
    press(Qt::Key_Left);
    EXPECT_EQ(closing.count(), 3);
    // Every key is taken, also those that do nothing.
    EXPECT_TRUE(guide.handleKey(Qt::Key_5));
    EXPECT_TRUE(guide.handleKey(Qt::Key_A));
}

TEST_F(LiveGuide, TheChannelQueryNarrowsOnEveryLetterAndOkOnTheSearchRowEditsIt)
{
    LiveGuideController &guide = open();
    QSignalSpy editing(&guide, &LiveGuideController::editQueryRequested);
    // From channel 0 one Up reaches the search row, which has index -1.
    press(Qt::Key_Up);
    ASSERT_EQ(guide.channelIndex(), -1);
    press(Qt::Key_Return);
    ASSERT_EQ(editing.count(), 1);
    // The first argument tells which query to edit: true for the channels, false for the
    // categories.
    EXPECT_TRUE(editing.at(0).at(0).toBool());
    EXPECT_EQ(editing.at(0).at(2).toString(), QStringLiteral("Search channels"));

    const QString name = guide.shownChannels().at(12).name();
    // The first query is one lower-case letter and the second the full name in capitals, so
    // matching must ignore case. Each name that contains the full text also contains its first
    // letter, so the second result cannot be longer than the first.
    guide.setChannelQuery(name.left(1).toLower());
    const int afterOne = guide.channelCount();
    guide.setChannelQuery(name.toUpper());
    EXPECT_LE(guide.channelCount(), afterOne);
    EXPECT_GE(guide.channelCount(), 1);
    // Narrowing the list leaves the cursor on the search row instead of moving it to a match.
    EXPECT_EQ(guide.channelIndex(), -1);
    for (const LiveChannel &channel : guide.shownChannels())
        EXPECT_TRUE(channel.name().toLower().contains(name.toLower()));
    // The list model that the view reads must shrink together with the controller's own list.
    EXPECT_EQ(guide.channels()->count(), guide.channelCount());

    guide.setChannelQuery(QStringLiteral("zzz-nothing"));
    EXPECT_EQ(guide.channelCount(), 0);
    // OK still reopens the query on the search row.
    press(Qt::Key_Enter);
    EXPECT_EQ(editing.count(), 2);
}

TEST_F(LiveGuide, WatchingPlaysTheShownListOrHandsThePlayableBack)
{
    {
        // The inner scope ends this reference and its spy before the second open() destroys the
        // controller they belong to.
        LiveGuideController &guide = open();
        QSignalSpy closing(&guide, &LiveGuideController::closeRequested);
        // Three Downs from channel 0 select channel 3, and Return hands it to the player opener.
        press(Qt::Key_Down, 3);
        press(Qt::Key_Return);
        ASSERT_TRUE(waitUntil([&] { return m_world->played.size() == 1; }));
        EXPECT_EQ(m_world->played.at(0).contentId, guide.shownChannels().at(3).streamId());
        EXPECT_EQ(m_world->zapLabels.at(0), QStringLiteral("All Channels"));
        // Without onPlayChannel the guide does not ask to be closed when a player opens.
        EXPECT_EQ(closing.count(), 0);
    }

    std::optional<Playable> handed;
    LiveGuideArgs args;
    // With this callback set, the playable goes to the caller instead of the player opener, and
    // the guide asks to be closed.
    args.onPlayChannel = [&handed](Playable playable) { handed = std::move(playable); };
    LiveGuideController &guide = open(std::move(args));
    QSignalSpy closing(&guide, &LiveGuideController::closeRequested);
    // A second tap on the selected channel watches it.
    guide.onChannel(5);
    // The first tap on another channel only selects it.
    EXPECT_FALSE(handed);
    guide.onChannel(5);
    ASSERT_TRUE(waitUntil([&] { return handed.has_value(); }));
    EXPECT_EQ(handed->contentId, guide.shownChannels().at(5).streamId());
    EXPECT_EQ(closing.count(), 1);
    // Both halves share one world, so a count still at 1 shows that the second watch did not go
    // through the opener.
    EXPECT_EQ(m_world->played.size(), 1);
}

TEST_F(LiveGuide, TapsMoveTheSelectionOpenSourcesAndClose)
{
    LiveGuideController &guide = open();
    QSignalSpy opened(&guide, &LiveGuideController::sourceOpened);
    QSignalSpy closing(&guide, &LiveGuideController::closeRequested);

    // A tap on a programme takes the keys to that pane as well as moving the cursor.
    guide.onProgramme(2);
    EXPECT_EQ(guide.pane(), GuidePanes::Programmes);
    EXPECT_EQ(guide.programmeIndex(), 2);
    guide.onDay(3);
    EXPECT_EQ(guide.day(), 3);
    // Another day has other programmes, so the cursor returns to the first one.
    EXPECT_EQ(guide.programmeIndex(), 0);
    // A tap names no day in the status line.
    EXPECT_EQ(guide.status(), QString());

    const QString fourth = guide.sourceLabels().at(4);
    // A tap moves to the channels immediately and opens the source without the wait that the arrow
    // keys have: the clock is not advanced here, yet the source opens.
    guide.onCategory(4);
    EXPECT_EQ(guide.pane(), GuidePanes::Channels);
    EXPECT_EQ(guide.categoryIndex(), 4);
    ASSERT_TRUE(waitUntil([&] { return opened.count() == 1 && !guide.busy(); }));
    EXPECT_EQ(guide.sourceLabel(), fourth);
    // The day survives a source switch.
    EXPECT_EQ(guide.day(), 3);
    // There are seven sources, so row 99 does not exist and the tap is ignored.
    guide.onCategory(99);
    EXPECT_EQ(guide.categoryIndex(), 4);

    guide.onBack();
    EXPECT_EQ(closing.count(), 1);
}

TEST_F(LiveGuide, TheCategoryQueryFiltersTheSourcesAndOkOpensTheRowFound)
{
    LiveGuideController &guide = open();
    QSignalSpy editing(&guide, &LiveGuideController::editQueryRequested);
    press(Qt::Key_Left);
    press(Qt::Key_Up);
    ASSERT_EQ(guide.categoryIndex(), -1);
    // Space works as OK on the search row, as Return and Enter do.
    press(Qt::Key_Space);
    ASSERT_EQ(editing.count(), 1);
    EXPECT_FALSE(editing.at(0).at(0).toBool());
    EXPECT_EQ(editing.at(0).at(3).toString(), QStringLiteral("Categories"));

    const QString wanted = guide.sourceLabels().at(5);
    // The added spaces and capitals show that the query is trimmed and compared without regard to
    // case.
    guide.setCategoryQuery(QStringLiteral("  ") + wanted.toUpper() + QStringLiteral(" "));
    // The three fixed sources are filtered like the others, so a single row remains.
    EXPECT_EQ(guide.sourceLabels(), QStringList{wanted});
    EXPECT_EQ(guide.categoryIndex(), -1);
    press(Qt::Key_Down);
    // The index counts the rows now shown, so the source that was at row 5 is at row 0 while the
    // query is set.
    ASSERT_EQ(guide.categoryIndex(), 0);
    // OK opens the row directly, with no advance of the clock, and moves to the channels.
    press(Qt::Key_Return);
    EXPECT_EQ(guide.pane(), GuidePanes::Channels);
    ASSERT_TRUE(waitUntil([&] { return guide.sourceLabel() == wanted && !guide.busy(); }));
}

TEST_F(LiveGuide, TheDayTabsAndTheScheduleFollowTheClock)
{
    LiveGuideController &guide = open();
    waitForSchedule();
    const QVariantList tabs = guide.dayTabs();
    ASSERT_EQ(tabs.size(), 7);
    EXPECT_EQ(tabs.at(0).toMap().value(QStringLiteral("top")).toString(), QStringLiteral("Today"));
    EXPECT_EQ(tabs.at(6).toMap().value(QStringLiteral("bottom")).toString(), guideDayTabBottom(today(), 6));
    // Day 0 starts with the programme on now; nothing is selected until the pane has the keys.
    const QVariantList rows = guide.programmeRows();
    ASSERT_FALSE(rows.isEmpty());
    EXPECT_TRUE(rows.at(0).toMap().value(QStringLiteral("current")).toBool());
    EXPECT_FALSE(rows.at(0).toMap().value(QStringLiteral("selected")).toBool());
    press(Qt::Key_Right);
    const QVariantMap first = guide.programmeRows().at(0).toMap();
    EXPECT_TRUE(first.value(QStringLiteral("selected")).toBool());
    EXPECT_EQ(first.value(QStringLiteral("chip0Label")).toString(), QStringLiteral("Watch"));
    EXPECT_EQ(first.value(QStringLiteral("chip1Label")).toString(), QStringLiteral("Record"));
    EXPECT_EQ(guide.scheduleTitle(), guide.shownChannels().at(0).name());
}

// The page as the Live tab opens it, over the root navigator: it shows the overlay once a source
// is open, its one key item drives the guide, and Escape pops it.
class LiveGuideOnScreen : public LiveGuide
{
protected:
    // The base fixture comes first because the navigator is built on its container. A failed
    // assertion in SetUp() keeps the test body from running, so m_nav is not null there.
    void SetUp() override
    {
        LiveGuide::SetUp();
        QString error;
        m_nav = test::showRootNavigator(m_engine, c(), m_window, m_view, QStringLiteral("live_guide_test"), &error);
        ASSERT_TRUE(m_nav) << error.toStdString();
    }
    // The view uses the container, so it is destroyed before the base fixture ends.
    void TearDown() override
    {
        m_view.reset();
        LiveGuide::TearDown();
    }

    // Members are destroyed in reverse order, so the view also goes before the window and the
    // engine. m_nav is a plain pointer and owns nothing.
    QQmlEngine m_engine;
    QQuickWindow m_window;
    std::unique_ptr<QQuickItem> m_view;
    Navigator *m_nav = nullptr;
};

TEST_F(LiveGuideOnScreen, ThePageShowsTheOverlayTakesTheKeysAndEscapeClosesIt)
{
    WarningLog log;
    // The flag is shared with the detached coroutine, which could still write to it after a failed
    // assertion has ended the test.
    auto closed = std::make_shared<bool>(false);
    // The lambda captures nothing and takes the flag as a parameter, because parameters are copied
    // into the coroutine's frame while captures stay in the lambda object and may be gone when it
    // resumes.
    auto opening = [](QObject *context, std::shared_ptr<bool> done) -> QCoro::Task<void> {
        auto showing = openLiveGuideScreen(context, {});
        // Resumes once the page has been closed, which makes the flag a sign that the caller's
        // wait is over.
        co_await std::move(showing);
        *done = true;
    };
    detail::detachTask(opening(m_view.get(), closed), "guide page");
    QQuickItem *page = nullptr;
    QQuickItem *overlay = nullptr;
    // Depth 2 is the root page plus the guide. Both pointers are looked up again on each poll, so
    // neither is kept from an earlier state.
    ASSERT_TRUE(waitUntil([&] {
        page = m_nav->depth() == 2 ? m_nav->currentRoute()->item() : nullptr;
        overlay = page ? page->findChild<QQuickItem *>(QStringLiteral("guideOverlay")) : nullptr;
        return overlay && overlay->isVisible();
    })) << m_nav->depth() << log.warnings().join(u'\n').toStdString();
    auto *guide = page->findChild<LiveGuideController *>();
    ASSERT_TRUE(guide);
    ASSERT_TRUE(waitUntil([&] { return !guide->busy(); }));
    EXPECT_EQ(m_nav->depth(), 2);

    // These keys go through the window and not to the controller, so they arrive only if the
    // page's key item has the focus.
    QTest::keyClick(&m_window, Qt::Key_Down);
    EXPECT_EQ(guide->channelIndex(), 1);
    QTest::keyClick(&m_window, Qt::Key_Right);
    EXPECT_EQ(guide->pane(), GuidePanes::Programmes);
    QTest::keyClick(&m_window, Qt::Key_Escape);
    ASSERT_TRUE(waitUntil([&] { return *closed; }));
    EXPECT_EQ(m_nav->depth(), 1);
    // Loading, driving and closing the page must not log a single warning.
    EXPECT_EQ(log.warnings(), QStringList());
}

// OK on the chips of a later programme sets and clears its reminder, books and cancels it; on
// the programme on now it records the channel and stops it. Marks and chips follow.
TEST_F(LiveGuide, OkRunsTheChipsThroughTheRecorderAndTheReminders)
{
    LiveGuideController &guide = open();
    waitForSchedule();
    const LiveChannel channel = guide.shownChannels().at(0);
    // Right enters the programmes at the one on now, and Down moves to the next, where chip 0 is
    // the reminder and chip 1 the booking.
    press(Qt::Key_Right);
    press(Qt::Key_Down);
    ASSERT_EQ(guide.programmeIndex(), 1);

    press(Qt::Key_Return);
    waitForStatus(QStringLiteral("Reminder set"));
    // The row's marks follow the stored reminder and can change later than the status text, so
    // they are polled separately.
    EXPECT_TRUE(waitUntil([&] { return rowField(1, "bell") == QStringLiteral("true"); }));
    EXPECT_EQ(rowField(1, "chip0Label"), QStringLiteral("Cancel reminder"));
    press(Qt::Key_Return);
    waitForStatus(QStringLiteral("Reminder removed"));
    EXPECT_TRUE(waitUntil([&] { return rowField(1, "bell") == QStringLiteral("false"); }));

    press(Qt::Key_Right);
    ASSERT_EQ(guide.actionIndex(), 1);
    press(Qt::Key_Return);
    ASSERT_TRUE(waitUntil([&] { return guide.status().startsWith(QStringLiteral("Recording scheduled")); }))
        << guide.status().toStdString();
    // Setting and removing the reminder must not have reached the recorder, so the booking is its
    // first request.
    ASSERT_EQ(m_recorder->requests.size(), 1);
    EXPECT_EQ(m_recorder->requests.at(0).channelId, channel.streamId());
    EXPECT_EQ(m_recorder->requests.at(0).playlistId, QStringLiteral("p"));
    EXPECT_TRUE(waitUntil([&] { return rowField(1, "chip1Label") == QStringLiteral("Cancel"); }));
    EXPECT_EQ(rowField(1, "booked"), QStringLiteral("true"));
    press(Qt::Key_Return);
    waitForStatus(QStringLiteral("Recording cancelled"));
    EXPECT_TRUE(m_recorder->booked.isEmpty());
    EXPECT_TRUE(waitUntil([&] { return rowField(1, "chip1Label") == QStringLiteral("Record"); }));

    press(Qt::Key_Up);
    // Changing the programme returns the cursor to chip 0, so Right is needed again. Had it stayed
    // on chip 1, this press would have gone to the day tabs.
    press(Qt::Key_Right);
    ASSERT_EQ(guide.programmeIndex(), 0);
    ASSERT_EQ(guide.actionIndex(), 1);
    press(Qt::Key_Return);
    // On the programme on now the recording starts at once, so the status names the channel
    // instead of a scheduled recording.
    waitForStatus(QStringLiteral("Recording ") + channel.name());
    EXPECT_TRUE(waitUntil([&] { return rowField(0, "chip1Label") == QStringLiteral("Stop"); }));
    press(Qt::Key_Return);
    waitForStatus(QStringLiteral("Stopped recording ") + channel.name());
    EXPECT_EQ(m_recorder->stopCalls, 1);
}

// The chips of the selected programme by what it is and what the channel has.
TEST(GuideProgrammeRows, ChipsFollowTheProgrammeAndItsMarks)
{
    const qint64 now = 1'700'000'000;
    auto programme = [](qint64 start, qint64 stop) {
        EpgProgrammeFields fields;
        fields.title = QStringLiteral("P");
        fields.start = start;
        fields.stop = stop;
        return EpgProgramme(fields);
    };
    // The three programmes lie around `now`: one is ten minutes into its twenty, one starts in ten
    // minutes, and one ended ten minutes ago.
    const EpgProgramme onAir = programme(now - 600, now + 600);
    const EpgProgramme later = programme(now + 600, now + 1800);
    const EpgProgramme ended = programme(now - 1800, now - 600);
    // The flags are what the rows are built from, and an empty chip text means that the chip is
    // not offered.
    struct Case
    {
        const char *name;
        EpgProgramme p;
        bool booked, reminded, recording, canRecord, toggle;
        QString chip0, chip1;
    };
    // Chip 0 is Watch for a programme on air and the reminder for a later one; chip 1 switches
    // between Record and Stop, or Record and Cancel. Without the toggle a set reminder still reads
    // "Remind". Without a recorder chip 1 is empty, and an ended programme has neither chip.
    const QList<Case> cases{
        {"on air", onAir, false, false, false, true, true, QStringLiteral("Watch"), QStringLiteral("Record")},
        {"on air, recording", onAir, false, false, true, true, true, QStringLiteral("Watch"), QStringLiteral("Stop")},
        {"later, booked", later, true, false, false, true, true, QStringLiteral("Remind"), QStringLiteral("Cancel")},
        {"later, reminded", later, false, true, false, true, true, QStringLiteral("Cancel reminder"), QStringLiteral("Record")},
        {"later, reminded, no toggle", later, false, true, false, true, false, QStringLiteral("Remind"), QStringLiteral("Record")},
        {"later, no recorder", later, false, false, false, false, true, QStringLiteral("Remind"), QString()},
        {"ended", ended, false, false, false, true, true, QString(), QString()},
    };
    for (const Case &tc : cases) {
        SCOPED_TRACE(tc.name);
        GuideScheduleInputs in;
        in.window = {tc.p};
        in.nowSeconds = now;
        in.selected = 0;
        in.recordingNow = tc.recording;
        in.canRecord = tc.canRecord;
        in.reminderToggle = tc.toggle;
        // Bookings and reminders are matched to a programme by its start time in seconds.
        if (tc.booked)
            in.bookedStarts.insert(tc.p.start());
        if (tc.reminded)
            in.reminderStarts.insert(tc.p.start());
        const GuideProgrammeRow row = guideProgrammeRows(in).at(0);
        EXPECT_EQ(row.chip0Label, tc.chip0);
        EXPECT_EQ(row.chip1Label, tc.chip1);
        EXPECT_EQ(row.booked, tc.booked);
        // The bell follows the reminder even when the chip cannot toggle it.
        EXPECT_EQ(row.bell, tc.reminded);
    }
}

TEST(GuideHints, EachPaneHasItsKeysAndTheDesktopShowsNone)
{
    EXPECT_EQ(guideHintsFor(GuidePanes::Dates),
              (QList<GuideHint>{{QStringLiteral("LEFT/RIGHT"), QStringLiteral("Day")}, {QStringLiteral("DOWN"), QStringLiteral("Programmes")}}));
    EXPECT_EQ(guideHintsFor(GuidePanes::Categories).size(), 5);
    EXPECT_EQ(guideHintsFor(GuidePanes::Programmes).size(), 4);
    // The pane's hints exist, but the table returns no rows while keys are not shown.
    EXPECT_FALSE(GuideHintTable::showKeys());
    EXPECT_TRUE(GuideHintTable().rowsFor(GuidePanes::Channels).isEmpty());
}

} // namespace
} // namespace zv::test
