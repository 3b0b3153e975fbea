/*
 * Checks when a booked recording is announced by a pop-up, what that pop-up offers and when it is
 * dropped for good. A test books a recording, runs a pass with arm() and moves the fake clock; the
 * overridden asker notes the pop-up and stays suspended until its state closes, so it remains up
 * until choose() or its own time ends it. RecordingSoon is built on DueReminders, because an open
 * reminder keeps a warning from showing. The second fixture swaps the recorder for one in memory
 * and can have MainScaffoldController do the arming instead of arm().
 */
#include "features/shell/recording_soon.h"

#include "state/content_actions/content_actions_fixture.h"

#include "core/async/clock.h"
#include "features/player/player_routes.h"
#include "features/recordings/pc/pc_recorder.h"
#include "features/recordings/schedule_service.h"
#include "features/shell/due_reminders.h"
#include "features/shell/main_scaffold_controller.h"
#include "state/live/live_lists.h"
#include "state/recording_lines.h"
#include "support/memory_recorder.h"
#include "support/record_now_rig.h"

#include <QPointer>

namespace zv::test::recording_soon_test {

using namespace std::chrono_literals;

constexpr qint64 kSoonStartMs = 1'700'000'000'000;

const SettableProvider<QList<LiveChannel>> soonTestChannels = SettableProvider<QList<LiveChannel>>(QList<LiveChannel>{});

LiveChannel soonChannel(const QString &streamId)
{
    LiveChannelFields fields;
    fields.streamId = streamId;
    fields.name = QStringLiteral("Channel ") + streamId;
    fields.categoryId = QStringLiteral("news");
    fields.playlistId = QStringLiteral("p");
    return LiveChannel(fields);
}

// The values are copied when the pop-up is asked for, because `state` turns null once the pop-up's
// object is destroyed; the title and flags can still be checked then.
struct ShownWarning
{
    QString title;
    bool hasChannel = false;
    bool offersShare = false;
    QPointer<RecordingSoonPopupState> state;
};

struct OpenedPlayer
{
    Playable playable;
    OpenPlayerOptions options;
};

// The warning over the program's recorder and schedule service (bookings kept in a temp
// folder's preferences), on a fake clock, with the stand-in panel as the active playlist "p",
// the channel list in the test's hands and the pop-ups and players caught. The recorder fires
// a capture at a booking's start, so these tests stay before every start.
class RecordingSoonTest : public ContentActionsTest
{
protected:
    void SetUp() override
    {
        ContentActionsTest::SetUp();
        addPanel();
        // A booking's channel is looked up in the active playlist, so the tests wait for "p" to be
        // active first.
        ASSERT_TRUE(waitUntil([&] { return activePlaylistIdOf(c().read(activePlaylistProvider)) == QStringLiteral("p"); }));
        c().set(soonTestChannels, QList<LiveChannel>{soonChannel(QStringLiteral("5")), soonChannel(QStringLiteral("6"))});
    }
    void TearDown() override
    {
        // RecordingSoon was given a reference to DueReminders, so it goes first. The event loop
        // then runs a little for work still queued, before the recorder and the container go.
        m_shell.reset();
        m_soon.reset();
        m_reminders.reset();
        spin(50);
        // Null in the in-memory fixture, whose override makes no rig.
        if (m_rig)
            runTask(m_rig->recorder().dispose());
        ContentActionsTest::TearDown();
    }

    virtual Override scheduleOverride()
    {
        // The rig is made here because the override comes from it; it is kept so that TearDown can
        // dispose its recorder.
        m_rig = std::make_unique<RecordNowRig>(*m_prefs, *m_secure, m_clock, m_dir.filePath(QStringLiteral("ZelvoView")));
        return m_rig->scheduleServiceOverride();
    }

    std::vector<Override> extraOverrides() override
    {
        return {
            scheduleOverride(),
            liveChannelsProvider.overrideWith([](Ref ref, QString) -> QCoro::Task<QList<LiveChannel>> {
                // The playlist id is ignored: the same list is given whichever playlist is asked
                // for, so a booking from "q" is told apart by its own playlist id.
                co_return ref.watch(soonTestChannels);
            }),
            recordingSoonPopupAskerProvider.overrideWithValue(
                RecordingSoonPopupAsker([this](QObject *, RecordingSoonPopupState *popup) -> QCoro::Task<void> {
                    m_warnings.append(ShownWarning{popup->title(), popup->hasChannel(), popup->offersShare(), popup});
                    auto waiting = popup->untilClosed();
                    co_await std::move(waiting);
                })),
            reminderPopupAskerProvider.overrideWithValue(
                ReminderPopupAsker([this](QObject *, ReminderPopupState *popup) -> QCoro::Task<void> {
                    m_reminderPopups.append(popup);
                    auto waiting = popup->untilClosed();
                    co_await std::move(waiting);
                })),
            livePlayerOpenerProvider.overrideWithValue(
                LivePlayerOpener([this](QObject *, ProviderContainer &, Playable playable, OpenPlayerOptions options) -> QCoro::Task<void> {
                    m_opened.append(OpenedPlayer{playable, options});
                    co_return;
                })),
        };
    }

    // Books `title` to start `aheadMs` from now; answers its id.
    qint64 book(const QString &title, qint64 aheadMs, const QString &channelId = QStringLiteral("5"),
                const QString &playlistId = QStringLiteral("p"), const QString &url = {})
    {
        ScheduleRequest request;
        request.start = QDateTime::fromMSecsSinceEpoch(m_clock.nowMs() + aheadMs);
        request.durationSeconds = 1'800;
        request.title = title;
        request.url = url.isEmpty() ? QStringLiteral("http://panel.test/live/u/p/") + channelId + QStringLiteral(".ts") : url;
        request.channelId = channelId;
        request.playlistId = playlistId;
        const std::shared_ptr<ScheduleService> service = c().read(scheduleServiceProvider);
        EXPECT_TRUE(runTask(service->schedule(request))) << title.toStdString();
        // The result of schedule() is used only as success or failure, so the id is looked up by
        // title; bookings held at the same time therefore need different titles.
        for (const ScheduledRecording &booked : runTask(service->list()))
            if (booked.title == title)
                return booked.id;
        ADD_FAILURE() << "not listed: " << title.toStdString();
        return -1;
    }
    void unbook(qint64 id) { runTask(c().read(scheduleServiceProvider)->cancel(id)); }
    QStringList listedTitles()
    {
        QStringList titles;
        for (const ScheduledRecording &booked : runTask(c().read(scheduleServiceProvider)->list()))
            titles.append(booked.title);
        return titles;
    }

    // Built at first use and kept, so a test's passes share one memory of what was warned about.
    // m_reminders is set here too and is null before the first call.
    RecordingSoon &soon()
    {
        if (!m_soon) {
            m_reminders = std::make_unique<DueReminders>(c(), m_clock, [this] { return &m_context; });
            m_soon = std::make_unique<RecordingSoon>(c(), m_clock, [this] { return &m_context; }, *m_reminders);
        }
        return *m_soon;
    }
    void arm() { runTask(soon().armRecordingSoon()); }
    bool waitForWarnings(qsizetype count)
    {
        // Counts from the start of the test and wants the exact number, so a loop passes the
        // earlier count plus one.
        return waitUntil([&] { return m_warnings.size() == count; });
    }
    void choose(const QString &choice)
    {
        ASSERT_FALSE(m_warnings.isEmpty());
        ASSERT_TRUE(m_warnings.last().state);
        m_warnings.last().state->choose(choice);
        // Waits until RecordingSoon itself has taken the answer: a pass made while the pop-up
        // still counts as open would drop its warning.
        ASSERT_TRUE(waitUntil([&] { return !soon().popupOpen(); }));
    }

    FakeClock m_clock{kSoonStartMs};
    QObject m_context;
    std::unique_ptr<RecordNowRig> m_rig;
    // Declared before m_soon, which refers to it: members are destroyed in reverse order.
    std::unique_ptr<DueReminders> m_reminders;
    std::unique_ptr<RecordingSoon> m_soon;
    std::unique_ptr<MainScaffoldController> m_shell;
    QList<ShownWarning> m_warnings;
    QList<QPointer<ReminderPopupState>> m_reminderPopups;
    QList<OpenedPlayer> m_opened;
};

TEST_F(RecordingSoonTest, WarnsFortyFiveSecondsBeforeTheStartOrAtOnceWhenThatHasPassed)
{
    struct Case
    {
        const char *name;
        qint64 aheadMs;
        qint64 warnAfterMs;
    };
    // The wait is the lead time less 45 s, and not below zero: 46,000 - 45,000 = 1,000 ms, and
    // 300,000 - 45,000 = 255,000 ms.
    const Case cases[] = {
        {"30 s ahead", 30'000, 0},
        {"exactly 45 s ahead", 45'000, 0},
        {"46 s ahead", 46'000, 1'000},
        {"5 min ahead", 300'000, 255'000},
    };
    for (const Case &k : cases) {
        const QString title = QString::fromLatin1(k.name);
        const qint64 id = book(title, k.aheadMs);
        const qsizetype before = m_warnings.size();
        arm();
        if (k.warnAfterMs > 0) {
            // One millisecond short, nothing shows and the timer is still pending; the next one
            // brings the warning.
            m_clock.advanceMs(k.warnAfterMs - 1);
            EXPECT_EQ(m_warnings.size(), before) << k.name;
            EXPECT_TRUE(soon().timerPending()) << k.name;
            m_clock.advanceMs(1);
        }
        ASSERT_TRUE(waitForWarnings(before + 1)) << k.name;
        EXPECT_EQ(m_warnings.last().title, title);
        EXPECT_TRUE(m_warnings.last().hasChannel) << k.name;
        EXPECT_FALSE(m_warnings.last().offersShare) << "sharing is not there yet";
        choose(QStringLiteral("dismiss"));
        // Warned once: the next pass leaves it alone.
        arm();
        EXPECT_FALSE(soon().timerPending()) << k.name;
        unbook(id);
        // The recorder's ids are whole seconds: the next booking gets its own.
        m_clock.advanceMs(1'000);
    }
    EXPECT_TRUE(m_opened.isEmpty());
}

TEST_F(RecordingSoonTest, OfTwoWithOneStartOnlyTheFirstListedIsWarnedAndNeitherAgain)
{
    book(QStringLiteral("News — First"), 100'000);
    book(QStringLiteral("Sport — Second"), 100'000, QStringLiteral("6"));
    // The two share a start, so the list order decides; it is read from the service, not assumed
    // from the booking order.
    const QStringList listed = listedTitles();
    ASSERT_EQ(listed.size(), 2);

    arm();
    m_clock.advanceMs(55'000);
    ASSERT_TRUE(waitForWarnings(1));
    EXPECT_EQ(m_warnings.at(0).title, listed.first());

    // The next pass picks the other, due at once, while the first is still up: dropped.
    arm();
    EXPECT_FALSE(soon().timerPending());
    EXPECT_EQ(m_warnings.size(), 1);
    choose(QStringLiteral("dismiss"));
    // The dropped one still starts 45 s from now, so its time has not run out; it stays silent
    // because being picked already counted as its warning.
    arm();
    EXPECT_FALSE(soon().timerPending()) << "both were warned about";
    EXPECT_EQ(m_warnings.size(), 1);
}

TEST_F(RecordingSoonTest, OneDueWhileAReminderIsUpNeverShowsAndIsNotRepeated)
{
    const qint64 nowS = m_clock.nowMs() / 1000;
    runTask(db().addReminder(RemindersCompanion{.id = QStringLiteral("remp:p:5:") + QString::number(nowS * 1000),
                                                .profileId = QStringLiteral("default"), .channelId = QStringLiteral("5"),
                                                .startTime = nowS, .title = QStringLiteral("Evening news")}));
    // Called to build m_reminders, which the next line uses.
    soon();
    m_reminders->check();
    ASSERT_TRUE(waitUntil([&] { return m_reminderPopups.size() == 1; }));
    ASSERT_TRUE(m_reminders->popupOpen());

    book(QStringLiteral("News — Late"), 30'000);
    arm();
    EXPECT_TRUE(m_warnings.isEmpty());
    EXPECT_FALSE(soon().popupOpen());

    ASSERT_TRUE(m_reminderPopups.at(0));
    m_reminderPopups.at(0)->choose(QStringLiteral("dismiss"));
    ASSERT_TRUE(waitUntil([&] { return !m_reminders->popupOpen(); }));
    // The clock has not moved, so the start is still 30 s ahead: what rules the booking out is
    // having been picked, not being past.
    arm();
    EXPECT_FALSE(soon().timerPending());
    EXPECT_TRUE(m_warnings.isEmpty());
}

// The recorder lists its bookings without their addresses: the stream id booked with one names
// its channel, in the active playlist only.
TEST_F(RecordingSoonTest, AChannelOutsideTheActiveListGivesDismissAloneAndViewNowOpensAKnownOne)
{
    struct Case
    {
        const char *name;
        QString channelId;
        QString playlistId;
        bool known;
    };
    // Stream id 5 is in the active list, so the third case is unknown on account of the playlist
    // id alone.
    const Case cases[] = {
        {"booked without a stream id", QString(), QStringLiteral("p"), false},
        {"not in the active playlist", QStringLiteral("999"), QStringLiteral("p"), false},
        {"another playlist's channel 5", QStringLiteral("5"), QStringLiteral("q"), false},
        {"channel 6", QStringLiteral("6"), QStringLiteral("p"), true},
    };
    for (const Case &k : cases) {
        // The address ends in a slash and so names no channel; the booked stream id is the only
        // clue.
        const qint64 id = book(QString::fromLatin1(k.name), 30'000, k.channelId, k.playlistId,
                               QStringLiteral("http://panel.test/live/u/p/"));
        const qsizetype before = m_warnings.size();
        arm();
        ASSERT_TRUE(waitForWarnings(before + 1)) << k.name;
        EXPECT_EQ(m_warnings.last().hasChannel, k.known) << k.name;
        EXPECT_FALSE(m_warnings.last().offersShare) << k.name;
        // Chosen for the unknown channels as well, where it must open nothing; one player is
        // expected over all four cases.
        choose(QStringLiteral("view_now"));
        unbook(id);
        m_clock.advanceMs(1'000);
    }
    ASSERT_TRUE(waitUntil([&] { return m_opened.size() == 1; }));
    EXPECT_EQ(m_opened.at(0).playable.contentId, QStringLiteral("6"));
    // The booked address held no 6.ts, so this one was made for the channel and not copied from
    // the booking.
    EXPECT_TRUE(m_opened.at(0).playable.url.endsWith(QStringLiteral("/live/") + login() + QStringLiteral("/6.ts")))
        << m_opened.at(0).playable.url.toStdString();
    EXPECT_TRUE(m_opened.at(0).options.replaceExisting);
}

// The same with the in-memory recorder, which keeps a booking's address and lets one pass its
// start without a capture; and in the shell as the program has it.
class RecordingSoonShellTest : public RecordingSoonTest
{
protected:
    Override scheduleOverride() override
    {
        // Reads the fixture's clock through a pointer, so advancing m_clock moves the recorder's
        // time too.
        m_memory = std::make_shared<MemoryRecorder>([clock = &m_clock] { return clock->nowMs(); });
        return memoryRecorderOverride(m_memory);
    }
    // Makes a new controller at each call and destroys the one before, so a test calls it once and
    // keeps the reference. The controller does its own arming; soon() is not involved.
    MainScaffoldController &shell()
    {
        m_shell = std::make_unique<MainScaffoldController>();
        m_shell->attach(c(), m_clock);
        return *m_shell;
    }
    // Takes an absolute start, unlike book(), and goes straight to the recorder without the
    // schedule service.
    qint64 bookAt(const QString &title, qint64 startMs, const QString &url)
    {
        ScheduledRecording booking;
        booking.title = title;
        booking.url = url;
        booking.startMs = startMs;
        booking.durationMs = 1'800'000;
        return m_memory->addBooking(booking);
    }
    void tick() { m_clock.advance(MainScaffoldController::kFriendsPeriod); }

    std::shared_ptr<MemoryRecorder> m_memory;
};

TEST_F(RecordingSoonShellTest, TheFriendsTickArmsItAndPausingCancelsItSoAStartPassedMeanwhileIsNotWarned)
{
    MainScaffoldController &scaffold = shell();
    // The 60,000 allows for the tick, which leaves the start 300 s ahead and the warning 255 s
    // ahead. The pause comes 40 s into that wait, and the 400 s spent paused run past both.
    bookAt(QStringLiteral("Missed"), m_clock.nowMs() + 60'000 + 300'000, QStringLiteral("http://panel.test/live/u/p/5.ts"));
    tick();
    m_clock.advanceMs(40'000);
    scaffold.setLifecycle(MainScaffoldController::Lifecycle::Paused);
    m_clock.advanceMs(400'000); // past its warning and its start
    scaffold.setLifecycle(MainScaffoldController::Lifecycle::Resumed);
    EXPECT_TRUE(m_warnings.isEmpty());

    // The first tick after the return arms again: the passed one is no longer picked.
    bookAt(QStringLiteral("Next"), m_clock.nowMs() + 60'000 + 30'000, QStringLiteral("http://panel.test/live/u/p/6.ts"));
    tick();
    ASSERT_TRUE(waitForWarnings(1));
    EXPECT_EQ(m_warnings.at(0).title, QStringLiteral("Next"));
}

// Where the schedule gives the address, its last segment names the channel.
TEST_F(RecordingSoonShellTest, TheStreamAddressNamesTheChannel)
{
    struct Case
    {
        const char *url;
        bool known;
    };
    // The id counts with or without its .ts ending. An empty last segment or an id not in the list
    // names nothing; the final address has an unclosed bracket in its host, so it is not valid and
    // its 6.ts is not used.
    const Case cases[] = {
        {"http://panel.test/live/u/p/6.ts", true},
        {"http://panel.test/live/u/p/6", true},
        {"http://panel.test/live/u/p/", false},
        {"http://panel.test/live/u/p/999.ts", false},
        {"http://[::1/live/6.ts", false},
    };
    for (const Case &k : cases) {
        // The booking is given no channel id, so the address is all there is to go by; it doubles
        // as the title.
        bookAt(QString::fromLatin1(k.url), m_clock.nowMs() + 30'000, QString::fromLatin1(k.url));
        const qsizetype before = m_warnings.size();
        arm();
        ASSERT_TRUE(waitForWarnings(before + 1)) << k.url;
        EXPECT_EQ(m_warnings.last().hasChannel, k.known) << k.url;
        choose(QStringLiteral("dismiss"));
        // Removes the booking, so that the next case's is the only one to pick.
        m_memory->booked.clear();
    }
}

// It closes at the start, which the program's recorder would begin to capture.
TEST_F(RecordingSoonShellTest, AnUnattendedWarningClosesItselfAfterFortyFiveSeconds)
{
    bookAt(QStringLiteral("News — Late"), m_clock.nowMs() + 120'000, QStringLiteral("http://panel.test/live/u/p/5.ts"));
    arm();
    // 120 - 45 = 75 s to the warning, then 45 s more to the start: still up at 44,999 ms, closed
    // at 45,000.
    m_clock.advanceMs(75'000);
    ASSERT_TRUE(waitForWarnings(1));
    m_clock.advanceMs(44'999);
    ASSERT_TRUE(m_warnings.at(0).state);
    EXPECT_FALSE(m_warnings.at(0).state->closed());
    EXPECT_TRUE(soon().popupOpen());
    m_clock.advanceMs(1);
    EXPECT_TRUE(waitUntil([&] { return !soon().popupOpen(); }));
    EXPECT_TRUE(m_opened.isEmpty());
}

} // namespace zv::test::recording_soon_test
