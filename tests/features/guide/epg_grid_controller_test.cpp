/*
 * Checks the programme guide grid at three levels: the free functions for window, blocks,
 * scrolling, priming and sheet actions; the EpgGridController with its keys and clock ticks; and
 * the EpgGridRowModel that draws one row. The EpgGridRules tests call the functions directly with
 * fixed times, while the EpgGrid tests attach a controller to a scope whose clock, schedules,
 * sheet, player and recording right are replaced. The fakes and the test body share one GridWorld:
 * a test fills it before it builds the grid, drives keys or the clock, then reads back what the
 * fakes recorded. Schedules reach the grid asynchronously, so tests wait for them before checking
 * anything that depends on a programme.
 */
#include "state/app_scope_fixture.h"

#include "features/guide/epg_grid_controller.h"
#include "features/player/player_launch.h"
#include "features/player/player_routes.h"
#include "state/live/live_channel_variant.h"
#include "state/live/live_clock.h"
#include "state/live/live_schedules.h"
#include "state/recording_lines.h"
#include "support/env_override.h"

#include <QDateTime>
#include <QSignalSpy>
#include <QTimeZone>

namespace zv::test {
namespace {

// Seconds of a Berlin wall-clock time on Tuesday 5 March 2024 (UTC+1).
qint64 at(int hour, int minute, int second = 0)
{
    // The zone is named here instead of taken from the process, so the seconds come out the same
    // on any machine. hm() goes the other way through local time and therefore needs that set to
    // Berlin too.
    return QDateTime(QDate(2024, 3, 5), QTime(hour, minute, second), QTimeZone("Europe/Berlin")).toSecsSinceEpoch();
}

EpgProgramme show(const QString &title, qint64 start, qint64 stop)
{
    EpgProgrammeFields fields;
    fields.title = title;
    fields.start = start;
    fields.stop = stop;
    return EpgProgramme(fields);
}

// Row i gets stream id 100 + i, so the schedule stored under "100" belongs to row 0 and "101" to
// row 1. The tests rely on this pairing when they fill GridWorld::schedules.
QList<LiveChannel> gridChannels(int count)
{
    QList<LiveChannel> channels;
    for (int i = 0; i < count; ++i) {
        LiveChannelFields fields;
        fields.streamId = QString::number(100 + i);
        fields.name = QStringLiteral("Channel %1").arg(i);
        fields.streamUrl = QStringLiteral("http://127.0.0.1:9/live/%1.ts").arg(100 + i);
        channels.append(LiveChannel(fields));
    }
    return channels;
}

// State shared by the test body and the replaced providers. It is held through a shared_ptr that
// each fake copies, so it lives as long as the last of them.
struct GridWorld
{
    // Keyed by stream id. A channel without an entry yields an empty list, which is how the tests
    // get a row with no guide data.
    QHash<QString, QList<EpgProgramme>> schedules;
    QList<EpgSheetAsk> asked;
    // What the fake sheet returns for the next ask. The value "watch" makes openDetails() go on to
    // play the channel.
    QString answer;
    // Titles of the playables given to the fake player, in order. A title shows whether playback
    // came from a programme or from the bare channel.
    QList<QString> opened;
    bool canRecord = false;
};

// A grid on a fake clock in Berlin over channels the test gives and schedules it sets; the
// sheet and the player are the test's.
class EpgGrid : public AppScopeTest
{
protected:
    void SetUp() override
    {
        // The clock has to exist before extraOverrides() runs, because that takes its raw pointer.
        // FakeClock counts in milliseconds while at() gives seconds, hence the factor.
        m_clock = std::make_unique<FakeClock>(at(14, 47) * 1000);
        AppScopeTest::SetUp();
    }

    std::vector<Override> extraOverrides() override
    {
        // A local copy of the pointer is captured, not `this`, so the fakes own their share of the
        // world and do not depend on the fixture object.
        std::shared_ptr<GridWorld> world = m_world;
        return {
            liveClockProvider.overrideWithValue(static_cast<Clock *>(m_clock.get())),
            channelFullScheduleProvider.overrideWith([world](Ref, QString streamId) -> QCoro::Task<QList<EpgProgramme>> {
                co_return world->schedules.value(streamId);
            }),
            epgSheetAskerProvider.overrideWithValue(EpgSheetAsker([world](QObject *, EpgSheetAsk ask) -> QCoro::Task<QString> {
                // The request is recorded before the answer is returned, so a test may wait on the
                // size of `asked` and then inspect the entry. Nothing is shown, and the sheet
                // closes at once with the prepared answer.
                world->asked.append(ask);
                co_return world->answer;
            })),
            livePlayerOpenerProvider.overrideWithValue(
                LivePlayerOpener([world](QObject *, ProviderContainer &, Playable playable, OpenPlayerOptions) -> QCoro::Task<void> {
                    world->opened.append(playable.title);
                    co_return;
                })),
            canRecordProvider.overrideWith([world](Ref &) { return world->canRecord; }),
        };
    }

    // A new scope whose clock starts at `seconds`.
    void openAt(qint64 seconds)
    {
        // The order matters: the old container holds a raw pointer to the old clock, and assigning
        // m_clock destroys that clock. The container is therefore disposed first, and the new one
        // is built once the new clock is in place. Call this before grid(), since a grid is
        // attached to the container of its time.
        m_container->dispose();
        m_clock = std::make_unique<FakeClock>(seconds * 1000);
        m_container = makeContainer();
    }

    std::unique_ptr<EpgGridController> grid(const QList<LiveChannel> &channels, const QString &initial = {})
    {
        // Channels and start channel are set before attach(), so the controller has both when it
        // begins to work with the scope.
        auto g = std::make_unique<EpgGridController>();
        g->setChannels(liveChannelListVariant(channels));
        g->setInitialStreamId(initial);
        g->attach(c());
        // The expected count is capped, as the grid shows at most epg_grid::maxRows channels: 2500
        // channels give 2000 rows. EXPECT is used because ASSERT cannot return from a function
        // with a result.
        EXPECT_TRUE(waitUntil([&] { return g->count() == std::min<int>(int(channels.size()), epg_grid::maxRows); }));
        return g;
    }
    // A row delegate's model over row `index`, made as the view makes it.
    static std::unique_ptr<EpgGridRowModel> rowOf(EpgGridController &g, int index)
    {
        // componentComplete() comes last, once grid and row are known. The row gets a plain
        // pointer to the grid, so tests declare the grid first and the row is destroyed before it.
        auto row = std::make_unique<EpgGridRowModel>();
        row->setGrid(&g);
        row->setRow(index);
        row->componentComplete();
        return row;
    }
    // Until the cursor row's schedule is in.
    void settle(EpgGridController &g)
    {
        // Needs at least one channel, because the result of channelAt() is dereferenced unchecked.
        const QString id = g.channelAt(g.cursorRow())->streamId();
        const int expected = int(m_world->schedules.value(id).size());
        // Compares sizes only. For a channel without a schedule the expected size is 0, which also
        // holds before anything has loaded, so settle() says something only about rows with
        // programmes. A failed ASSERT leaves this helper but not the calling test.
        ASSERT_TRUE(waitUntil([&] { return g.cursorProgrammes().size() == expected; }));
        spin(0);
    }
    QString hm(qint64 seconds) const
    {
        return QDateTime::fromSecsSinceEpoch(seconds).toLocalTime().toString(QStringLiteral("HH:mm:ss"));
    }

    // Local time must be Berlin for the whole test, or the strings from hm() would not match the
    // hours passed to at().
    test::LocalTimeZone m_zone{"Europe/Berlin"};
    std::unique_ptr<FakeClock> m_clock;
    std::shared_ptr<GridWorld> m_world = std::make_shared<GridWorld>();
};

TEST(EpgGridRules, TheWindowStartsOnTheHalfHourAndAClockChangeKeepsItsHour)
{
    const test::LocalTimeZone zone("Europe/Berlin");
    EXPECT_EQ(epgFlooredSlot(at(14, 47, 31)), at(14, 30));
    EXPECT_EQ(epgFlooredSlot(at(14, 29, 59)), at(14, 0));
    EXPECT_EQ(epgFlooredSlot(at(15, 0)), at(15, 0));
    // 27 October 2024: 02:00-03:00 runs twice; 02:47 of the second run floors into that run.
    const qint64 secondRun = QDateTime(QDate(2024, 10, 27), QTime(1, 47), Qt::UTC).toSecsSinceEpoch();
    // 01:47 UTC is 02:47 in the second run, after the change to UTC+1. Taking off 17 minutes gives
    // 02:30 of the same run; a floor that went through the bare wall-clock time could land an hour
    // earlier.
    EXPECT_EQ(epgFlooredSlot(secondRun), secondRun - 17 * 60);
}

TEST(EpgGridRules, BlocksAreClippedToTheWindowInWholeMinutes)
{
    const test::LocalTimeZone zone("Europe/Berlin");
    const qint64 start = at(13, 30);
    const qint64 end = start + epg_grid::windowSeconds;
    const qint64 now = at(13, 40);
    const QList<EpgProgramme> all{
        show(QStringLiteral("Before"), at(12, 0), at(13, 0)),
        show(QStringLiteral("Across"), at(13, 0), at(14, 10)),
        show(QStringLiteral("Blip"), at(14, 10), at(14, 10, 30)),
        show(QStringLiteral("Next"), at(14, 10, 30), at(15, 0)),
        show(QStringLiteral("Late"), at(21, 0), at(22, 0)),
        show(QStringLiteral("After"), end, end + 3600),
    };
    // Before ends at 13:00, ahead of the 13:30 start, and After begins exactly at the end, which
    // no longer counts as inside. The other four remain.
    const QList<EpgProgramme> windowed = epgProgrammesInWindow(all, start, end);
    ASSERT_EQ(windowed.size(), 4);
    const auto blocks = EpgGridRowModel::blocksFor(windowed, start, end, now, at(14, 20));
    struct Want
    {
        const char *title;
        int x;
        int width;
        const char *kind;
        bool focused;
    };
    // The scale is 4 px a minute. Across is cut to 13:30-14:10, so 40 minutes give 160 px. Blip
    // lasts 30 seconds, which is zero whole minutes, yet keeps a width of 2. Next starts 40.5
    // minutes in, floored to x 160, and its 49.5 minutes count as 49, so 196. Late is cut at
    // 21:30, leaving 30 minutes or 120 px. The cursor time 14:20 falls in Next.
    const QList<Want> want{
        {"Across", 0, 160, "live", false},
        {"Blip", 160, 2, "upcoming", false},
        {"Next", 160, 196, "upcoming", true},
        {"Late", 1800, 120, "upcoming", false},
    };
    ASSERT_EQ(blocks.size(), want.size());
    for (qsizetype i = 0; i < want.size(); ++i) {
        SCOPED_TRACE(want[i].title);
        EXPECT_EQ(blocks[i].title, QString::fromLatin1(want[i].title));
        EXPECT_EQ(blocks[i].x, want[i].x);
        EXPECT_EQ(blocks[i].width, want[i].width);
        EXPECT_EQ(blocks[i].kind, QString::fromLatin1(want[i].kind));
        EXPECT_EQ(blocks[i].focused, want[i].focused);
    }
    // A stop exactly now is coloured as to come; a stop before now as ended.
    const QList<EpgProgramme> edge{show(QStringLiteral("Done"), at(13, 30), at(13, 40)),
                                   show(QStringLiteral("Old"), at(13, 30), at(13, 39))};
    const auto edges = EpgGridRowModel::blocksFor(edge, start, end, now, std::nullopt);
    EXPECT_EQ(edges[0].kind, QStringLiteral("upcoming"));
    EXPECT_EQ(edges[1].kind, QStringLiteral("ended"));
}

TEST(EpgGridRules, ScrollTargetsKeepMarginsAndANeighbourRow)
{
    // Cursor: 80 px kept on the left, 140 px on the right, clamped to the content.
    EXPECT_EQ(epgCursorScrollTarget(400, 0, 1000, 1920), std::nullopt);
    // A cursor at 900 needs 140 px to its right: 900 + 140 - 1000 = 40. At 100 the left margin
    // decides: 100 - 80 = 20. At 1900 the sum is 1040, but content of 1920 in a view of 1000 can
    // scroll no further than 920. No value means the cursor is already well inside.
    EXPECT_EQ(epgCursorScrollTarget(900, 0, 1000, 1920), std::optional<double>(40));
    EXPECT_EQ(epgCursorScrollTarget(100, 300, 1000, 1920), std::optional<double>(20));
    EXPECT_EQ(epgCursorScrollTarget(1900, 0, 1000, 1920), std::optional<double>(920));
    // Rows: one row above or below stays visible.
    EXPECT_EQ(epgRowScrollTarget(3, 0, 640, 64000), std::nullopt);
    // Rows are 64 px high. Row 10 and the one below it end at 12 * 64 = 768, so a 640 px view must
    // start at 128. For row 4 the row above starts at 3 * 64 = 192. Row 0 has no row above, so the
    // target is clamped to 0.
    EXPECT_EQ(epgRowScrollTarget(10, 0, 640, 64000), std::optional<double>(128));
    EXPECT_EQ(epgRowScrollTarget(4, 320, 640, 64000), std::optional<double>(192));
    EXPECT_EQ(epgRowScrollTarget(0, 64, 640, 64000), std::optional<double>(0));
}

TEST(EpgGridRules, PrimingTakesTheRowsNearestTheStartRowFirst)
{
    const QList<int> around = epgPrimingRows(9, 2000, 300);
    ASSERT_EQ(around.size(), 300);
    // The order alternates below, above, below. From row 9 the ninth pair is 18 and 0, at
    // positions 17 and 18; after that position n simply holds row n, which is why the 300th entry
    // is 299.
    EXPECT_EQ(around.mid(0, 5), (QList<int>{9, 10, 8, 11, 7}));
    // Past the top edge only rows below remain.
    EXPECT_EQ(around.mid(17, 4), (QList<int>{18, 0, 19, 20}));
    EXPECT_EQ(around.last(), 299);
    const QList<int> top = epgPrimingRows(0, 300, 300);
    ASSERT_EQ(top.size(), 300);
    EXPECT_EQ(top.first(), 0);
    EXPECT_EQ(top.last(), 299);
    EXPECT_EQ(epgPrimingRows(0, 0, 300), QList<int>{});
}

TEST(EpgGridRules, TheSheetOffersWhatFitsTheProgramme)
{
    struct Case
    {
        ProgrammeState state;
        bool canRecord;
        EpgSheetActions actions;
    };
    // Actions not named in an initialiser stay false. Watching depends on the programme being on
    // air and reminding on it still being to come, while recording also needs the right to record
    // and is not offered once the programme has ended.
    const QList<Case> cases{
        {ProgrammeState::ended, true, {}},
        {ProgrammeState::onAir, true, {.watch = true, .record = true}},
        {ProgrammeState::onAir, false, {.watch = true}},
        {ProgrammeState::upcoming, true, {.record = true, .remind = true}},
        {ProgrammeState::upcoming, false, {.remind = true}},
    };
    for (const Case &tc : cases)
        EXPECT_EQ(epgSheetActionsFor(tc.state, tc.canRecord), tc.actions) << int(tc.state) << tc.canRecord;
}

TEST_F(EpgGrid, OpensOnTheHalfHourAndTheTickMovesTheWindowAfterIt)
{
    m_world->schedules.insert(QStringLiteral("100"), {show(QStringLiteral("Noon"), at(12, 0), at(14, 40))});
    auto g = grid(gridChannels(3));
    EXPECT_EQ(hm(g->windowStart()), QStringLiteral("14:30:00"));
    EXPECT_EQ(hm(g->windowEnd()), QStringLiteral("22:30:00"));
    EXPECT_EQ(hm(g->cursorTime()), QStringLiteral("14:47:00"));
    EXPECT_EQ(g->gridWidth(), 1920);
    EXPECT_EQ(g->timeLabels().size(), 16);
    // 14:47 is 17 minutes after the window start, at 4 px a minute.
    EXPECT_EQ(g->nowX(), 17 * 4);
    // The cursor stays before the new start until the tick after 15:00.
    QSignalSpy window(g.get(), &EpgGridController::windowChanged);
    QSignalSpy now(g.get(), &EpgGridController::nowChanged);
    // Goes to 14:59, still in the same half hour: twelve minute ticks move the now line and leave
    // the window alone.
    m_clock->advanceMs(12 * 60'000);
    EXPECT_EQ(window.size(), 0);
    EXPECT_EQ(now.size(), 12);
    EXPECT_EQ(g->nowX(), 29 * 4);
    // At 15:00 the window jumps a full half hour. The cursor at 14:47 would now lie before it, so
    // it is pulled up to the new start.
    m_clock->advanceMs(60'000);
    EXPECT_EQ(window.size(), 1);
    EXPECT_EQ(hm(g->windowStart()), QStringLiteral("15:00:00"));
    EXPECT_EQ(hm(g->windowEnd()), QStringLiteral("23:00:00"));
    EXPECT_EQ(hm(g->cursorTime()), QStringLiteral("15:00:00"));
    EXPECT_EQ(g->nowX(), 0);
}

TEST_F(EpgGrid, ArrowsStepFromProgrammeToProgrammeAndLeftAtTheStartLetsGo)
{
    m_world->schedules.insert(QStringLiteral("100"), {show(QStringLiteral("A"), at(14, 0), at(15, 0)),
                                                      show(QStringLiteral("B"), at(15, 0), at(16, 0)),
                                                      show(QStringLiteral("C"), at(16, 30), at(17, 0))});
    auto g = grid(gridChannels(3));
    settle(*g);
    QSignalSpy scrolls(g.get(), &EpgGridController::scrollToCursorRequested);
    struct Step
    {
        int key;
        bool handled;
        const char *cursor;
    };
    // Right inside a programme goes to its stop plus one second, Left to its start minus one
    // minute, and in a gap either key moves half an hour. The one second puts the cursor clearly
    // into whatever follows. Each row starts from the cursor the previous one left, beginning at
    // 14:47 in A.
    const QList<Step> script{
        {Qt::Key_Right, true, "15:00:01"}, // out of A at its stop
        {Qt::Key_Right, true, "16:00:01"}, // out of B, which ends at 16:00
        {Qt::Key_Right, true, "16:30:01"}, // a gap: half an hour on, into C
        {Qt::Key_Left, true, "16:29:00"},  // out of C, which starts at 16:30
        {Qt::Key_Left, true, "15:59:00"},  // a gap again, into B
        {Qt::Key_Left, true, "14:59:00"},  // out of B, which starts at 15:00
        {Qt::Key_Left, true, "14:30:00"},  // A began before the window: the window's start
        {Qt::Key_Left, false, "14:30:00"}, // the start: the host gets the key
    };
    for (const Step &step : script) {
        EXPECT_EQ(g->handleKey(step.key), step.handled) << step.cursor;
        EXPECT_EQ(hm(g->cursorTime()), QString::fromLatin1(step.cursor));
    }
    // One request for each of the seven steps that were handled; the refused Left asks for no
    // scroll.
    EXPECT_EQ(scrolls.size(), 7);
    EXPECT_FALSE(g->handleKey(Qt::Key_Escape));

    // Without channels no key is the grid's.
    auto empty = grid({});
    for (const int key : {Qt::Key_Right, Qt::Key_Left, Qt::Key_Down, Qt::Key_Return})
        EXPECT_FALSE(empty->handleKey(key)) << key;
}

TEST_F(EpgGrid, AnEmptyRowStepsHalfHoursAndStopsAMinuteBeforeTheEnd)
{
    openAt(at(13, 40));
    auto g = grid(gridChannels(2));
    EXPECT_EQ(hm(g->windowStart()), QStringLiteral("13:30:00"));
    EXPECT_TRUE(g->guideUnavailable());
    // Fifteen half hours from 13:40 lead to 21:10. The sixteenth would reach 21:40, past the 21:30
    // end, and is held at one minute before it.
    for (int i = 0; i < 15; ++i)
        EXPECT_TRUE(g->handleKey(Qt::Key_Right));
    EXPECT_EQ(hm(g->cursorTime()), QStringLiteral("21:10:00"));
    EXPECT_TRUE(g->handleKey(Qt::Key_Right));
    EXPECT_EQ(hm(g->cursorTime()), QStringLiteral("21:29:00"));
    QSignalSpy moved(g.get(), &EpgGridController::cursorChanged);
    // Unlike Left at the start, Right at the end reports the key as handled, so the host does not
    // act on it, and no cursorChanged is sent because the time stays the same.
    EXPECT_TRUE(g->handleKey(Qt::Key_Right)) << "swallowed at the end";
    EXPECT_EQ(hm(g->cursorTime()), QStringLiteral("21:29:00"));
    EXPECT_EQ(moved.size(), 0);
}

TEST_F(EpgGrid, RowsStopAtTheEdgesAndKeepTheCursorTime)
{
    m_world->schedules.insert(QStringLiteral("101"), {show(QStringLiteral("One"), at(14, 0), at(15, 0))});
    auto g = grid(gridChannels(3));
    QSignalSpy rows(g.get(), &EpgGridController::scrollToRowRequested);
    EXPECT_FALSE(g->handleKey(Qt::Key_Up)) << "the first row lets the host have Up";
    EXPECT_TRUE(g->handleKey(Qt::Key_Down));
    EXPECT_EQ(g->cursorRow(), 1);
    // Row 1 is the one row here with a schedule, so the flag clears when that arrives. Row 2 has
    // none, and the flag returns there.
    ASSERT_TRUE(waitUntil([&] { return !g->guideUnavailable(); }));
    EXPECT_EQ(hm(g->cursorTime()), QStringLiteral("14:47:00"));
    EXPECT_TRUE(g->handleKey(Qt::Key_Down));
    EXPECT_FALSE(g->handleKey(Qt::Key_Down)) << "nor does the last wrap";
    EXPECT_EQ(g->cursorRow(), 2);
    // Only the two real moves ask for a scroll; the refused Up and Down do not.
    EXPECT_EQ(rows.size(), 2);
    ASSERT_TRUE(waitUntil([&] { return g->guideUnavailable(); }));
}

TEST_F(EpgGrid, StartsOnTheGivenChannelScrolledToShowTheRowAbove)
{
    const QList<LiveChannel> channels = gridChannels(2500);
    auto g = grid(channels, channels.at(9).streamId());
    EXPECT_EQ(g->count(), 2000);
    EXPECT_EQ(g->cursorRow(), 9);
    // Row 8 is kept visible above the start row: 8 * 64 = 512.
    EXPECT_EQ(g->initialOffset(), 512);
    // The spy is attached after grid() has returned and still catches the signal, so the request
    // must come later from the event loop and not during attach().
    QSignalSpy initial(g.get(), &EpgGridController::initialScrollRequested);
    ASSERT_TRUE(initial.wait(2000));
    EXPECT_EQ(initial.first().first().toInt(), 512);
    // An unknown channel starts at the top.
    auto top = grid(channels, QStringLiteral("nope"));
    EXPECT_EQ(top->cursorRow(), 0);
    EXPECT_EQ(top->initialOffset(), 0);
}

TEST_F(EpgGrid, OkOnAProgrammeAsksTheSheetAndInAGapWatchesTheChannel)
{
    m_world->canRecord = true;
    m_world->schedules.insert(QStringLiteral("100"), {show(QStringLiteral("Earlier"), at(14, 0), at(14, 40)),
                                                      show(QStringLiteral("Now on"), at(14, 40), at(15, 30)),
                                                      show(QStringLiteral("Later"), at(16, 0), at(17, 0))});
    auto g = grid(gridChannels(2));
    settle(*g);
    QSignalSpy closed(g.get(), &EpgGridController::sheetClosed);

    struct Case
    {
        const char *name;
        // Two presses lead from Now on to 15:30:01 in the gap, then to 16:00:01 in Later. The
        // cursor is not reset between cases, which works because the first case does not move it.
        int rights; // from 14:47
        EpgSheetActions actions;
    };
    const QList<Case> cases{
        {"live", 0, {.watch = true, .record = true}},
        {"upcoming", 2, {.record = true, .remind = true}},
    };
    for (const Case &tc : cases) {
        SCOPED_TRACE(tc.name);
        // Cleared for each case so that first() is the request of this case. After the loop it
        // still holds the one for Later, which is checked below.
        m_world->asked.clear();
        for (int i = 0; i < tc.rights; ++i)
            g->handleKey(Qt::Key_Right);
        EXPECT_TRUE(g->handleKey(Qt::Key_Return));
        ASSERT_TRUE(waitUntil([&] { return m_world->asked.size() == 1; }));
        EXPECT_EQ(m_world->asked.first().actions, tc.actions);
        EXPECT_EQ(m_world->asked.first().channelName, QStringLiteral("Channel 0"));
    }
    EXPECT_EQ(m_world->asked.first().programme.title(), QStringLiteral("Later"));
    EXPECT_FALSE(m_world->asked.first().live);
    // Closing follows the recorded request, so it is waited for: one signal for each case.
    ASSERT_TRUE(waitUntil([&] { return closed.size() == 2; }));

    // An ended programme offers nothing but Close.
    m_world->asked.clear();
    runTask(g->openDetails(g->channelAt(0).value(), show(QStringLiteral("Earlier"), at(14, 0), at(14, 40))));
    ASSERT_EQ(m_world->asked.size(), 1);
    EXPECT_EQ(m_world->asked.first().actions, EpgSheetActions{});

    // Watch Now from the sheet plays with the programme's title; OK in the gap plays at once.
    m_world->answer = QStringLiteral("watch");
    runTask(g->openDetails(g->channelAt(0).value(), m_world->schedules.value(QStringLiteral("100")).at(1)));
    ASSERT_TRUE(waitUntil([&] { return m_world->opened.size() == 1; }));
    m_world->answer.clear();
    // Later starts at 16:00, so Left leads to 15:59, between the two programmes. The key presses
    // from here on act in that gap.
    g->handleKey(Qt::Key_Left);
    EXPECT_EQ(hm(g->cursorTime()), QStringLiteral("15:59:00"));
    const qsizetype asked = m_world->asked.size();
    EXPECT_TRUE(g->handleKey(Qt::Key_Select));
    ASSERT_TRUE(waitUntil([&] { return m_world->opened.size() == 2; }));
    EXPECT_EQ(m_world->asked.size(), asked) << "no sheet in a gap";

    // A host that takes the playable gets it instead of a player.
    g->setHandsPlayBack(true);
    QSignalSpy handed(g.get(), &EpgGridController::playRequested);
    EXPECT_TRUE(g->handleKey(Qt::Key_Space));
    ASSERT_TRUE(waitUntil([&] { return handed.size() == 1; }));
    // In a gap there is no programme, so the playable carries the channel's name. The count of
    // opened players staying at 2 shows that the player was bypassed.
    EXPECT_EQ(handed.first().first().value<Playable>().title, QStringLiteral("Channel 0"));
    EXPECT_EQ(m_world->opened.size(), 2);
}

// Rows of the model: only the cursor row redraws on keys, each row on the tick only when one
// of its programmes changes colour, and a row not in use lets its schedule go.
TEST_F(EpgGrid, RowsRedrawOnlyWhereTheCursorOrAProgrammeChanged)
{
    // A ends 20 minutes later on each row: 14:50, 15:10 and 15:30. That way a tick at 14:50
    // concerns row 0 alone.
    for (int i = 0; i < 3; ++i)
        m_world->schedules.insert(QString::number(100 + i), {show(QStringLiteral("A"), at(14, 0), at(14, 50) + i * 1200),
                                                             show(QStringLiteral("B"), at(14, 50) + i * 1200, at(18, 0))});
    auto g = grid(gridChannels(3));
    settle(*g);
    std::vector<std::unique_ptr<EpgGridRowModel>> rows;
    std::vector<std::unique_ptr<QSignalSpy>> changes;
    for (int i = 0; i < 3; ++i) {
        auto row = rowOf(*g, i);
        changes.push_back(std::make_unique<QSignalSpy>(row.get(), &QAbstractItemModel::dataChanged));
        rows.push_back(std::move(row));
    }
    const bool drawn = waitUntil([&] { return rows[0]->blocks().size() == 2 && rows[1]->blocks().size() == 2 && rows[2]->blocks().size() == 2; });
    ASSERT_TRUE(drawn) << rows[0]->blocks().size() << rows[1]->blocks().size() << rows[2]->blocks().size();
    EXPECT_TRUE(rows[0]->blocks().at(0).focused);
    // 14:47 also lies in A on this row, but focus belongs to the cursor row. On row 0 the marker
    // is -1 because the cursor stands in a programme.
    EXPECT_FALSE(rows[1]->blocks().at(0).focused);
    EXPECT_EQ(rows[0]->markerX(), -1);

    // Drops whatever was signalled while the schedules loaded, so the counts below belong to the
    // key press.
    for (auto &spy : changes)
        spy->clear();
    g->handleKey(Qt::Key_Right); // into B on row 0
    EXPECT_EQ(changes[0]->size(), 1);
    EXPECT_EQ(changes[1]->size() + changes[2]->size(), 0);
    EXPECT_TRUE(rows[0]->blocks().at(1).focused);

    // 14:50: row 0's A ends; the other rows keep their colours and are not touched.
    for (auto &spy : changes)
        spy->clear();
    // Three ticks bring the clock to 14:50, the start of B on row 0, which turns live.
    m_clock->advanceMs(3 * 60'000);
    EXPECT_EQ(rows[0]->blocks().at(1).kind, QStringLiteral("live"));
    EXPECT_GE(changes[0]->size(), 1);
    EXPECT_EQ(changes[1]->size() + changes[2]->size(), 0);

    // A row not in use lets its schedule go, and takes it up again when used.
    rows[2]->setActive(false);
    EXPECT_FALSE(rows[2]->watching());
    EXPECT_TRUE(rows[2]->blocks().isEmpty());
    rows[2]->setActive(true);
    EXPECT_TRUE(rows[2]->watching());
    ASSERT_TRUE(waitUntil([&] { return rows[2]->blocks().size() == 2; }));
}

TEST_F(EpgGrid, TheMarkerStandsOnTheHalfHourOfACursorInAGap)
{
    openAt(at(15, 10));
    m_world->schedules.insert(QStringLiteral("100"), {show(QStringLiteral("Late"), at(17, 0), at(18, 0))});
    auto g = grid(gridChannels(1));
    settle(*g);
    const auto row = rowOf(*g, 0);
    ASSERT_TRUE(waitUntil([&] { return row->blocks().size() == 1; }));
    // 15:10 belongs to the half hour from 15:00, which is the window start, so x is 0. After the
    // step, 15:40 belongs to 15:30, 30 minutes in, so x is 120.
    EXPECT_EQ(row->markerX(), 0);
    g->moveTime(1);
    EXPECT_EQ(hm(g->cursorTime()), QStringLiteral("15:40:00"));
    EXPECT_EQ(row->markerX(), 120);
    EXPECT_FALSE(row->empty());
}

// The one focus frame of the grid stands where the cursor row draws the focused block: the
// programme under the cursor clipped to the window, none in a gap, and it follows the row.
TEST_F(EpgGrid, TheFocusBoxIsTheFocusedBlockOfTheCursorRow)
{
    m_world->schedules.insert(QStringLiteral("100"), {show(QStringLiteral("Early"), at(13, 0), at(15, 0)),
                                                      show(QStringLiteral("Late"), at(16, 0), at(17, 10))});
    m_world->schedules.insert(QStringLiteral("101"), {show(QStringLiteral("Other"), at(14, 40), at(15, 20))});
    auto g = grid(gridChannels(2));
    settle(*g);
    const auto row = rowOf(*g, 0);
    ASSERT_TRUE(waitUntil([&] { return row->blocks().size() == 2; }));
    QSignalSpy moved(g.get(), &EpgGridController::focusBoxChanged);

    const auto expectFocus = [&](int x, int width, const char *where) {
        EXPECT_EQ(g->focusX(), x) << where;
        EXPECT_EQ(g->focusWidth(), width) << where;
        // Compares the controller's box with the row's own drawing, so the two calculations cannot
        // drift apart. The model stands for row 0, hence the check is limited to the cursor being
        // there; in a gap no block is focused and the loop checks nothing.
        for (const EpgGridRowModel::Block &block : row->blocks()) {
            if (block.focused && g->cursorRow() == 0)
                EXPECT_TRUE(block.x == x && block.width == width) << where << ": the row's focused block";
        }
    };
    // 14:47 in Early, clipped to the window's 14:30: 30 minutes from x 0.
    expectFocus(0, 120, "opened");
    g->moveTime(1); // 15:00:01, a gap
    expectFocus(0, 0, "in the gap");
    g->moveTime(1); // 15:30:01, still a gap
    g->moveTime(1); // 16:00:01, Late
    // 16:00 is 90 minutes after 14:30, so x is 360, and 70 minutes give a width of 280.
    expectFocus(360, 280, "on Late");

    moved.clear();
    ASSERT_TRUE(g->moveRow(1)); // 16:00:01 on row 1: no programme there
    // Row 0 has two programmes and row 1 has one, so a size of 1 proves that the list now belongs
    // to the new row.
    ASSERT_TRUE(waitUntil([&] { return g->cursorProgrammes().size() == 1; }));
    EXPECT_EQ(g->focusWidth(), 0);
    EXPECT_GE(moved.size(), 1);
    g->moveTime(-1); // 15:30:01, a gap on this row
    g->moveTime(-1); // 15:00:01, in Other
    ASSERT_TRUE(epgProgrammeAt(g->cursorProgrammes(), g->cursorTime()).has_value()) << hm(g->cursorTime()).toStdString();
    // Other runs 14:40-15:20: 10 minutes in gives x 40, 40 minutes give a width of 160.
    expectFocus(40, 160, "on row 1's Other");
}

// A tap on a row opens the block whose box it falls in: not the 2 px gap after a block, not
// the 2 px above or below the boxes.
TEST_F(EpgGrid, ATapFindsTheBlockUnderIt)
{
    m_world->schedules.insert(QStringLiteral("100"), {show(QStringLiteral("A"), at(14, 30), at(15, 0)),
                                                      show(QStringLiteral("B"), at(15, 0), at(16, 0))});
    auto g = grid(gridChannels(1));
    settle(*g);
    const auto row = rowOf(*g, 0);
    ASSERT_TRUE(waitUntil([&] { return row->blocks().size() == 2; }));
    // A spans 0 to 120 px and B 120 to 360, but each box ends 2 px early, at 118 and 358. The
    // right edge is already outside the box, while y 2 and y 62 both still count as inside. -1
    // means no block, also for an x past the last one.
    const struct
    {
        double x;
        double y;
        int block;
    } cases[] = {
        {0, 32, 0}, {117.5, 32, 0}, {118, 32, -1}, {119.9, 32, -1}, {120, 32, 1},
        {357.9, 32, 1}, {358, 32, -1}, {60, 1.9, -1}, {60, 2, 0}, {60, 62, 0}, {60, 62.1, -1}, {2000, 32, -1},
    };
    for (const auto &c : cases)
        EXPECT_EQ(row->blockAt(c.x, c.y), c.block) << c.x << ", " << c.y;
}

} // namespace
} // namespace zv::test
