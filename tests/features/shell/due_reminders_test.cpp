#include "features/shell/due_reminders.h"

#include "state/content_actions/content_actions_fixture.h"

#include "core/async/clock.h"
#include "core/i18n/locale_controller.h"
#include "features/player/player_routes.h"
#include "features/shell/main_scaffold_controller.h"
#include "state/hidden_content_sets.h"
#include "state/live/live_lists.h"
#include "state/live/live_signals.h"
#include "state/parental/adult_filter.h"
#include "state/recording_lines.h"
#include "support/memory_recorder.h"
#include "support/root_navigator_scene.h"

#include "core/navigation/navigator.h"
#include "widgets/snack_bar.h"

#include <QPointer>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>

#include <limits>

namespace zv::test {
namespace {

using namespace std::chrono_literals;

// In seconds, like the reminders' start times; the fake clock and the row ids take the same moment
// times 1000, in milliseconds.
constexpr qint64 kStartS = 1'700'000'000;

const SettableProvider<QList<LiveChannel>> dueTestChannels = SettableProvider<QList<LiveChannel>>(QList<LiveChannel>{});
const SettableProvider<AdultVisibility> dueTestVisibility = SettableProvider<AdultVisibility>(AdultVisibility::hidden);

LiveChannel dueChannel(const QString &streamId, const QString &categoryId)
{
    LiveChannelFields fields;
    fields.streamId = streamId;
    fields.name = QStringLiteral("Channel ") + streamId;
    fields.categoryId = categoryId;
    fields.playlistId = QStringLiteral("p");
    return LiveChannel(fields);
}

struct ShownReminderPopup
{
    QString title;
    QString channelName;
    bool offersRecord = false;
    // A QPointer because the state is not owned here: it turns null by itself once the pass has
    // destroyed the state, so a test can still ask about a pop-up that is over.
    QPointer<ReminderPopupState> state;
};

struct ReminderPlayerOpen
{
    Playable playable;
    OpenPlayerOptions options;
};

// The shell on a fake clock over a real database, with the stand-in panel as playlist "p" once
// added, the channel list and the adult lock in the test's hands, the in-memory recorder, and
// pop-ups, confirmations, players and notices caught.
class DueRemindersTest : public ContentActionsTest
{
protected:
    // The shell goes first, while the container and the clock it is attached to still exist; the
    // short spin lets work it left pending run out before the base fixture takes the scope down.
    void TearDown() override
    {
        m_shell.reset();
        spin(50);
        ContentActionsTest::TearDown();
    }

    std::vector<Override> extraOverrides() override
    {
        m_recorder = std::make_shared<MemoryRecorder>([clock = &m_clock] { return clock->nowMs(); });
        return {
            memoryRecorderOverride(m_recorder),
            liveChannelsProvider.overrideWith([](Ref ref, QString) -> QCoro::Task<QList<LiveChannel>> {
                // Watching, not just reading, makes a later set of dueTestChannels rebuild the
                // list, so a test can change the channels after the scope exists.
                co_return ref.watch(dueTestChannels);
            }),
            adultVisibilityProvider.overrideWith([](Ref &ref) { return ref.watch(dueTestVisibility); }),
            adultStrictProvider.overrideWithValue(false),
            adultCategoryIdsProvider.overrideWithValue(QSet<QString>{QStringLiteral("adult")}),
            reminderPopupAskerProvider.overrideWithValue(
                ReminderPopupAsker([this](QObject *, ReminderPopupState *popup) -> QCoro::Task<void> {
                    // The texts are copied now, since the state may be gone by the time a test
                    // compares them.
                    m_shown.append(ShownReminderPopup{popup->title(), popup->channelName(), popup->offersRecord(), popup});
                    auto waiting = popup->untilClosed();
                    // Stays suspended until the pop-up is closed by a choice or by its timer.
                    // Returning at once would let the pass run on to the next row while the test
                    // still looks at this one.
                    co_await std::move(waiting);
                })),
            reminderRecordConfirmerProvider.overrideWithValue(
                ReminderRecordConfirmer([this](QObject *, QString title, QString body) -> QCoro::Task<bool> {
                    m_confirmTitles.append(title);
                    m_confirmBodies.append(body);
                    // Answers at once with whatever m_confirm holds at that moment, so a test must
                    // set it before choosing "record".
                    co_return m_confirm;
                })),
            livePlayerOpenerProvider.overrideWithValue(
                LivePlayerOpener([this](QObject *, ProviderContainer &, Playable playable, OpenPlayerOptions options) -> QCoro::Task<void> {
                    m_opened.append(ReminderPlayerOpen{playable, options});
                    co_return;
                })),
            playerSnackProvider.overrideWithValue(
                PlayerSnack([this](QObject *, QString text, std::chrono::milliseconds) { m_snacks.append(text); })),
        };
    }

    void addPlaylistP()
    {
        addPanel();
        waitForActive(QStringLiteral("p"));
    }
    void waitForActive(const QString &id)
    {
        // The active playlist arrives asynchronously after its row is written, and a pass without
        // one touches no reminder, so tests wait here before they tick.
        ASSERT_TRUE(waitUntil([&] { return activePlaylistIdOf(c().read(activePlaylistProvider)) == id; }));
    }

    void add(const QString &id, const QString &channelId, qint64 startS, const QString &title = QStringLiteral("News"))
    {
        runTask(db().addReminder(RemindersCompanion{.id = id, .profileId = QStringLiteral("default"), .channelId = channelId,
                                                    .startTime = startS, .title = title}));
    }
    // Builds the id form that names its playlist: playlist "p", channel "5" and start
    // 1,700,000,090 s give "remp:p:5:1700000090000". The older "rem:" form, written out by hand in
    // the tests, carries no playlist.
    static QString scoped(const QString &playlist, const QString &channel, qint64 startS)
    {
        return QStringLiteral("remp:") + playlist + u':' + channel + u':' + QString::number(startS * 1000);
    }
    // Whole seconds; a part second is cut off, so 60.6 s after the start counts as 60. A row added
    // with this start is therefore due already.
    qint64 nowS() const { return m_clock.nowMs() / 1000; }

    // Asks for rows due up to the largest possible time, which also returns those still in the
    // future. Sorting makes comparisons independent of the order the database gives.
    QStringList rowIds()
    {
        QStringList ids;
        for (const Reminder &row : runTask(db().dueReminders(QStringLiteral("default"), std::numeric_limits<qint64>::max())))
            ids.append(row.id);
        ids.sort();
        return ids;
    }

    // Makes and attaches a new controller, whose polls count from this moment: the first comes one
    // period later. The reference stays good until the next call or TearDown.
    MainScaffoldController &shell()
    {
        m_shell = std::make_unique<MainScaffoldController>();
        m_shell->attach(c(), m_clock);
        return *m_shell;
    }
    // One friends-poll tick, and the database work of its pass.
    void tick()
    {
        m_clock.advance(MainScaffoldController::kFriendsPeriod);
        // The fake clock moves in one step, but the database answers in real time, so the pass
        // needs this wait to finish before a test checks that nothing happened.
        spin(150);
    }
    // Waits for exactly this many, so a surplus pop-up fails the wait just as a missing one does.
    bool waitForShown(qsizetype count)
    {
        return waitUntil([&] { return m_shown.size() == count; });
    }
    void dismissLast()
    {
        ASSERT_FALSE(m_shown.isEmpty());
        ASSERT_TRUE(m_shown.last().state);
        // Counted before the choice, because choosing may let the pass show its next pop-up
        // straight away, and a later count would already include it.
        const qsizetype shown = m_shown.size();
        m_shown.last().state->choose(QStringLiteral("dismiss"));
        // The pass may put up its next pop-up at once, before the flag is seen down.
        ASSERT_TRUE(waitUntil([&] { return !m_shell->reminderPopupOpen() || m_shown.size() > shown; }));
    }
    // These counters are never reset between cases, so tests take a value before the action and
    // compare the difference.
    int pulses(const SettableProvider<int> &counter) { return c().read(counter); }

    // Declared ahead of the recorder and the shell, which both use it: members are destroyed in
    // reverse order, so the clock outlives them.
    FakeClock m_clock{kStartS * 1000};
    std::shared_ptr<MemoryRecorder> m_recorder;
    std::unique_ptr<MainScaffoldController> m_shell;
    QList<ShownReminderPopup> m_shown;
    QStringList m_confirmTitles;
    QStringList m_confirmBodies;
    bool m_confirm = true;
    QList<ReminderPlayerOpen> m_opened;
    QStringList m_snacks;
};

// The start lies between two polls: due at 90 s, with polls at 60 s and 120 s, so the row must
// wait through the first and fire at the second, 30 s late.
TEST_F(DueRemindersTest, FiresAtTheFirstTickAtOrAfterItsStartAndOnlyOnce)
{
    addPlaylistP();
    c().set(dueTestChannels, QList<LiveChannel>{dueChannel(QStringLiteral("5"), QStringLiteral("news"))});
    const QString id = scoped(QStringLiteral("p"), QStringLiteral("5"), kStartS + 90);
    add(id, QStringLiteral("5"), kStartS + 90);
    MainScaffoldController &scaffold = shell();

    tick(); // 60 s: not yet
    EXPECT_TRUE(m_shown.isEmpty());
    EXPECT_EQ(rowIds(), QStringList{id});

    tick(); // 120 s
    ASSERT_TRUE(waitForShown(1));
    EXPECT_EQ(m_shown.at(0).title, QStringLiteral("News"));
    EXPECT_EQ(m_shown.at(0).channelName, QStringLiteral("Channel 5"));
    EXPECT_TRUE(m_shown.at(0).offersRecord);
    EXPECT_TRUE(scaffold.reminderPopupOpen());
    // Deleted before it shows.
    EXPECT_EQ(rowIds(), QStringList{});

    dismissLast();
    // One more poll with the row gone: a reminder that had been kept or marked wrongly would come
    // up again here.
    tick();
    EXPECT_EQ(m_shown.size(), 1);
    EXPECT_TRUE(m_opened.isEmpty());

    // Coming back to the foreground runs a pass at once.
    add(scoped(QStringLiteral("p"), QStringLiteral("5"), nowS()), QStringLiteral("5"), nowS(), QStringLiteral("Back"));
    // The clock does not move between adding the row and resuming, so no poll can be the cause of
    // the second pop-up.
    scaffold.setLifecycle(MainScaffoldController::Lifecycle::Paused);
    scaffold.setLifecycle(MainScaffoldController::Lifecycle::Resumed);
    ASSERT_TRUE(waitForShown(2));
    EXPECT_EQ(m_shown.at(1).title, QStringLiteral("Back"));
}

// One tick over rows of every kind: which announce (in start order), which stay.
TEST_F(DueRemindersTest, OneTickFiresDeletesAndKeepsByLatenessScopeAndHiddenSets)
{
    addPlaylistP();
    c().set(dueTestChannels, QList<LiveChannel>{dueChannel(QStringLiteral("5"), QStringLiteral("news")),
                                               dueChannel(QStringLiteral("6"), QStringLiteral("news"))});
    // Channel 7 is known only to the search index, in a hidden category.
    runTask(db().searchIndexInsert({SearchIndexRow{QStringLiteral("p"), 0, QStringLiteral("7"), QStringLiteral("seven"),
                                                   QStringLiteral("{\"stream_id\":\"7\",\"name\":\"Seven\",\"category_id\":\"sport\"}")}}));
    // The hidden sets are stored per playlist, under a key ending in the playlist's id. Channel 6
    // is hidden by itself, channel 7 through the category "sport" in its index entry.
    m_prefs->setStringList(QStringLiteral("hidden_channels::p"), {QStringLiteral("6")});
    m_prefs->setStringList(QStringLiteral("hidden_live_categories::p"), {QStringLiteral("sport")});
    bumpHiddenRevision();

    // The first poll's time. Row starts are counted back from it, so each row's lateness is exact
    // at the moment the pass looks.
    const qint64 tickS = kStartS + 60;
    struct Row
    {
        QString id;
        QString channel;
        qint64 lateS; // at the tick
        QString title;
    };
    // At the tick a lateness of 1,800 s still announces and 1,801 s deletes silently. The older id
    // form has no playlist and fires under the active one; the row for "q" and the two hidden ones
    // stay. The late limit and the playlist scope are thus tested apart from each other.
    const QList<Row> rows{
        {scoped(QStringLiteral("p"), QStringLiteral("5"), tickS - 1'800), QStringLiteral("5"), 1'800, QStringLiteral("Just in time")},
        {scoped(QStringLiteral("p"), QStringLiteral("5"), tickS - 1'801), QStringLiteral("5"), 1'801, QStringLiteral("Too late")},
        {QStringLiteral("rem:5:") + QString::number((tickS - 100) * 1000), QStringLiteral("5"), 100, QStringLiteral("Older form")},
        {scoped(QStringLiteral("q"), QStringLiteral("5"), tickS - 100), QStringLiteral("5"), 100, QStringLiteral("Other playlist")},
        {scoped(QStringLiteral("p"), QStringLiteral("6"), tickS - 200), QStringLiteral("6"), 200, QStringLiteral("Hidden channel")},
        {scoped(QStringLiteral("p"), QStringLiteral("7"), tickS - 300), QStringLiteral("7"), 300, QStringLiteral("Hidden category")},
    };
    for (const Row &row : rows)
        add(row.id, row.channel, tickS - row.lateS, row.title);
    shell();

    // The row of the other playlist and the two hidden ones. They must still be there while the
    // first pop-up is open, when the two announced rows and the late one are already deleted.
    QStringList kept{rows[3].id, rows[4].id, rows[5].id};
    kept.sort();
    tick();
    ASSERT_TRUE(waitForShown(1));
    EXPECT_EQ(m_shown.at(0).title, QStringLiteral("Just in time"));
    EXPECT_EQ(rowIds(), kept);
    // "Just in time" started 1,700 s before "Older form", so it comes first; the second pop-up
    // appears only after this one is answered.
    dismissLast();
    ASSERT_TRUE(waitForShown(2));
    EXPECT_EQ(m_shown.at(1).title, QStringLiteral("Older form"));
    dismissLast();
    spin(100);
    EXPECT_EQ(m_shown.size(), 2);

    // The hidden rows stay until they are more than 1,800 s late, then go without a word.
    m_clock.advance(std::chrono::seconds(1'500));
    // Channel 6 is now 1,700 s late and channel 7 exactly 1,800 s, which is still within the
    // limit, so both rows stay.
    spin(150);
    EXPECT_EQ(rowIds(), kept);
    // Two more polls bring channel 6 to 1,820 s and channel 7 to 1,920 s, both over the limit. The
    // row of "q" is at 1,720 s and stays.
    m_clock.advance(std::chrono::seconds(120));
    ASSERT_TRUE(waitUntil([&] { return rowIds() == QStringList{rows[3].id}; }));
    EXPECT_EQ(m_shown.size(), 2);
}

// A row of an inactive playlist is left alone, not dropped, so it can still fire after a switch as
// long as it is not too late.
TEST_F(DueRemindersTest, AnotherPlaylistsRowFiresOnceThatPlaylistIsActive)
{
    addPlaylistP();
    addRow(QStringLiteral("q"), false, 1);
    c().set(dueTestChannels, QList<LiveChannel>{dueChannel(QStringLiteral("5"), QStringLiteral("news"))});
    const QString id = scoped(QStringLiteral("q"), QStringLiteral("5"), kStartS);
    add(id, QStringLiteral("5"), kStartS, QStringLiteral("On q"));
    shell();

    tick();
    EXPECT_TRUE(m_shown.isEmpty());
    EXPECT_EQ(rowIds(), QStringList{id});

    // Writing both rows again moves the active flag from "p" to "q". The wait that follows
    // matters: a tick before the switch has arrived would still run for "p".
    addRow(QStringLiteral("q"), true, 1);
    addRow(QStringLiteral("p"), false, 0, m_panel.baseUrl());
    waitForActive(QStringLiteral("q"));
    // The row is 120 s late at this second poll, well inside the 1,800 s in which a reminder is
    // still announced.
    tick();
    ASSERT_TRUE(waitForShown(1));
    EXPECT_EQ(m_shown.at(0).title, QStringLiteral("On q"));
    EXPECT_EQ(rowIds(), QStringList{});
}

// Without an active playlist the pass cannot tell which rows are its own, so even the 5,000 s late
// one, which would otherwise be deleted, survives both ticks.
TEST_F(DueRemindersTest, NoActivePlaylistDeletesNothing)
{
    add(scoped(QStringLiteral("p"), QStringLiteral("5"), kStartS - 5'000), QStringLiteral("5"), kStartS - 5'000);
    add(QStringLiteral("rem:5:") + QString::number(kStartS * 1000), QStringLiteral("5"), kStartS);
    shell();
    tick();
    tick();
    EXPECT_TRUE(m_shown.isEmpty());
    EXPECT_EQ(rowIds().size(), 2);
}

// Channel 99 is neither in the list nor in the search index, so its pop-up has only a title.
// Channel 8 belongs to the category the scope marks as adult, and the lock is on.
TEST_F(DueRemindersTest, AnUnknownChannelShowsTheTitleAloneAndAnAdultOneStaysSilentWhileLocked)
{
    addPlaylistP();
    c().set(dueTestChannels, QList<LiveChannel>{dueChannel(QStringLiteral("8"), QStringLiteral("adult"))});
    add(scoped(QStringLiteral("p"), QStringLiteral("99"), kStartS - 30), QStringLiteral("99"), kStartS - 30, QStringLiteral("Unknown"));
    add(scoped(QStringLiteral("p"), QStringLiteral("8"), kStartS - 20), QStringLiteral("8"), kStartS - 20, QStringLiteral("Adult"));
    shell();

    tick();
    ASSERT_TRUE(waitForShown(1));
    EXPECT_EQ(m_shown.at(0).title, QStringLiteral("Unknown"));
    EXPECT_EQ(m_shown.at(0).channelName, QString());
    EXPECT_FALSE(m_shown.at(0).offersRecord);
    // Without a channel there is nothing to watch.
    m_shown.at(0).state->choose(QStringLiteral("watch"));
    // With no channel the choice "watch" is turned into a dismissal inside choose(), so it can be
    // read back at once, before the pass goes on and drops the state.
    EXPECT_EQ(m_shown.at(0).state->choice(), ReminderPopupState::Choice::dismiss);
    ASSERT_TRUE(waitUntil([&] { return !m_shell->reminderPopupOpen(); }));
    spin(100);
    EXPECT_EQ(m_shown.size(), 1);
    // The locked channel's row is used up without a pop-up, unlike rows of hidden channels, which
    // stay until they are too late.
    EXPECT_EQ(rowIds(), QStringList{});

    // Unlocked, the same channel is announced.
    c().set(dueTestVisibility, AdultVisibility::visible);
    // A fresh row is needed because the first one was deleted while the lock was on.
    add(scoped(QStringLiteral("p"), QStringLiteral("8"), nowS()), QStringLiteral("8"), nowS(), QStringLiteral("Adult"));
    tick();
    ASSERT_TRUE(waitForShown(2));
    EXPECT_EQ(m_shown.at(1).channelName, QStringLiteral("Channel 8"));
}

// Times from the start: the first pop-up opens at 60 s and closes at 105 s, the second closes at
// 150 s, and the third reminder waits for the poll due at 180 s.
TEST_F(DueRemindersTest, AnUnattendedPopupClosesAfter45SecondsAndTheNextShows)
{
    addPlaylistP();
    c().set(dueTestChannels, QList<LiveChannel>{dueChannel(QStringLiteral("5"), QStringLiteral("news"))});
    add(scoped(QStringLiteral("p"), QStringLiteral("5"), kStartS - 20), QStringLiteral("5"), kStartS - 20, QStringLiteral("First"));
    add(scoped(QStringLiteral("p"), QStringLiteral("5"), kStartS - 10), QStringLiteral("5"), kStartS - 10, QStringLiteral("Second"));
    MainScaffoldController &scaffold = shell();

    tick();
    ASSERT_TRUE(waitForShown(1));
    m_clock.advance(44s);
    spin(50);
    EXPECT_EQ(m_shown.size(), 1);
    // The null check has to come first: the state may be destroyed once its pop-up closes, and
    // closed() must not be called through a null pointer.
    EXPECT_FALSE(m_shown.at(0).state.isNull() || m_shown.at(0).state->closed());
    m_clock.advance(1s);
    ASSERT_TRUE(waitForShown(2));
    EXPECT_EQ(m_shown.at(1).title, QStringLiteral("Second"));

    // A tick while that one is open starts no pass, even for a new due row.
    add(scoped(QStringLiteral("p"), QStringLiteral("5"), nowS()), QStringLiteral("5"), nowS(), QStringLiteral("Third"));
    m_clock.advance(15s); // the second tick
    spin(150);
    EXPECT_EQ(m_shown.size(), 2);
    EXPECT_TRUE(scaffold.reminderPopupOpen());
    m_clock.advance(30s); // the second pop-up's time is up
    ASSERT_TRUE(waitUntil([&] { return !scaffold.reminderPopupOpen(); }));
    // The clock goes from 150 s to 210 s and so passes the poll due at 180 s, the first one after
    // the second pop-up closed.
    tick();
    ASSERT_TRUE(waitForShown(3));
    EXPECT_EQ(m_shown.at(2).title, QStringLiteral("Third"));
}

TEST_F(DueRemindersTest, WatchOpensTheChannelInPlaceOfAnyPlayer)
{
    addPlaylistP();
    c().set(dueTestChannels, QList<LiveChannel>{dueChannel(QStringLiteral("5"), QStringLiteral("news"))});
    add(scoped(QStringLiteral("p"), QStringLiteral("5"), kStartS), QStringLiteral("5"), kStartS);
    shell();
    tick();
    ASSERT_TRUE(waitForShown(1));
    m_shown.at(0).state->choose(QStringLiteral("watch"));
    ASSERT_TRUE(waitUntil([&] { return m_opened.size() == 1; }));
    // Set so that a player already open gives way instead of a second one being stacked on it.
    EXPECT_TRUE(m_opened.at(0).options.replaceExisting);
    EXPECT_EQ(m_opened.at(0).playable.contentId, QStringLiteral("5"));
    EXPECT_TRUE(m_opened.at(0).playable.url.endsWith(QStringLiteral("/live/") + login() + QStringLiteral("/5.ts")))
        << m_opened.at(0).playable.url.toStdString();
    // This URL is filled in only when the player shows a recording's relay; plain watching leaves
    // it empty, as the URL played is the live one.
    EXPECT_FALSE(m_opened.at(0).options.recordingLiveUrl.has_value());
}

// Every case runs through one shell: a new row, a tick, "record", then the question. A yes pulses
// the preview to stop, waits 600 ms of the fake clock and only then calls the recorder; the
// outcome decides between a notice, a player and a restored preview.
TEST_F(DueRemindersTest, RecordAsksThenStopsThePreviewAndStartsAfter600Ms)
{
    addPlaylistP();
    c().set(dueTestChannels, QList<LiveChannel>{dueChannel(QStringLiteral("5"), QStringLiteral("news"))});
    shell();

    struct Case
    {
        const char *name;
        bool confirm;
        bool fail;
        std::optional<QString> relay;
        QString snack; // empty: none
        bool plays;
    };
    const QString relay = QStringLiteral("http://127.0.0.1:48123/relay/1.ts");
    const QList<Case> cases{
        {"declined", false, false, std::nullopt, QString(), false},
        {"refused by the recorder", true, true, std::nullopt, QStringLiteral("Recording failed"), false},
        {"started without a relay", true, false, std::nullopt, QStringLiteral("Recording started"), false},
        {"started with a relay", true, false, relay, QString(), true},
    };
    for (const Case &tc : cases) {
        SCOPED_TRACE(tc.name);
        m_confirm = tc.confirm;
        m_recorder->failRecordNow = tc.fail;
        m_recorder->relayUrl = tc.relay;
        // Baselines for this case; the pulses and calls of earlier cases are still counted in
        // them.
        const int stops = pulses(stopLivePreviewPulseProvider);
        const int restores = pulses(restoreLivePreviewPulseProvider);
        const int calls = m_recorder->recordNowCalls;
        const qsizetype asked = m_confirmTitles.size();
        m_snacks.clear();
        m_opened.clear();

        // The former row was deleted when it fired, and the clock has since moved by a minute, so
        // this one gets an id of its own.
        add(scoped(QStringLiteral("p"), QStringLiteral("5"), nowS()), QStringLiteral("5"), nowS());
        const qsizetype shown = m_shown.size();
        tick();
        ASSERT_TRUE(waitForShown(shown + 1));
        m_shown.last().state->choose(QStringLiteral("record"));
        ASSERT_TRUE(waitUntil([&] { return m_confirmTitles.size() == asked + 1; }));
        EXPECT_EQ(m_confirmTitles.last(), QStringLiteral("Record “Channel 5”?"));
        EXPECT_FALSE(m_confirmBodies.last().isEmpty());
        spin(50);
        if (!tc.confirm) {
            // Runs past the moment a start would have come, so a recording begun despite the "no"
            // would show up in the checks below.
            m_clock.advanceMs(600);
            spin(50);
            EXPECT_EQ(pulses(stopLivePreviewPulseProvider), stops);
            EXPECT_EQ(m_recorder->recordNowCalls, calls);
            EXPECT_TRUE(m_snacks.isEmpty());
            continue;
        }
        // The stop comes right after the yes, ahead of the wait, so the preview has the full 600
        // ms to let go of the line.
        EXPECT_EQ(pulses(stopLivePreviewPulseProvider), stops + 1);
        m_clock.advanceMs(599);
        spin(50);
        // At 599 ms nothing may have started; the next millisecond completes the wait.
        EXPECT_EQ(m_recorder->recordNowCalls, calls);
        m_clock.advanceMs(1);
        ASSERT_TRUE(waitUntil([&] { return m_recorder->recordNowCalls == calls + 1; }));
        ASSERT_TRUE(waitUntil([&] { return !m_snacks.isEmpty() || !m_opened.isEmpty(); }));
        // Gives a wrong second effect, such as a notice beside the opened player, time to appear
        // before the exact counts are compared.
        spin(50);
        // The preview comes back only when the recorder refused; after a successful start it stays
        // stopped, whether or not a player opens.
        EXPECT_EQ(pulses(restoreLivePreviewPulseProvider), restores + (tc.fail ? 1 : 0));
        EXPECT_EQ(m_snacks, tc.snack.isEmpty() ? QStringList{} : QStringList{tc.snack});
        ASSERT_EQ(m_opened.size(), tc.plays ? 1 : 0);
        if (tc.plays) {
            const ReminderPlayerOpen &opened = m_opened.at(0);
            // The player reads from the relay, while the channel's own live URL travels in the
            // options, checked below.
            EXPECT_EQ(opened.playable.url, relay);
            EXPECT_EQ(opened.playable.kind, PlayKind::live);
            EXPECT_EQ(opened.playable.title, QStringLiteral("Channel 5"));
            EXPECT_EQ(opened.playable.contentId, QStringLiteral("5"));
            EXPECT_EQ(opened.playable.categoryId, QStringLiteral("news"));
            EXPECT_FALSE(opened.playable.playlistId.has_value());
            ASSERT_TRUE(opened.options.recordingLiveUrl.has_value());
            EXPECT_TRUE(opened.options.recordingLiveUrl->endsWith(QStringLiteral("/live/") + login() + QStringLiteral("/5.ts")))
                << opened.options.recordingLiveUrl->toStdString();
        }
    }
}

// The app's own pop-up and record question over a root navigator.
class ReminderDialogsTest : public AppScopeTest
{
protected:
    void SetUp() override
    {
        // The base comes first, because showing the navigator needs the container it sets up.
        AppScopeTest::SetUp();
        QString error;
        m_nav = showRootNavigator(m_engine, c(), m_window, m_view, QStringLiteral("reminder_dialogs_test"), &error);
        ASSERT_TRUE(m_nav) << error.toStdString();
    }
    void TearDown() override
    {
        // The view is built on the container, so it has to go before the base fixture ends the
        // scope.
        m_view.reset();
        AppScopeTest::TearDown();
    }
    QQuickItem *inPopup(const QString &name) { return popupItemNamed(m_window, name); }
    bool focused(const QString &name)
    {
        // Looks the item up again at each try, since it does not exist until the pop-up has been
        // built; the null check covers the tries before that.
        return waitUntil([&] { return inPopup(name) && inPopup(name)->hasActiveFocus(); });
    }

    QQmlEngine m_engine;
    QQuickWindow m_window;
    std::unique_ptr<QQuickItem> m_view;
    // Borrowed, not owned: nothing here deletes it.
    Navigator *m_nav = nullptr;
};

TEST_F(ReminderDialogsTest, ThePopupClosesWhenItsStateEndsAndTheQuestionStartsOnCancel)
{
    // Lives on the test's stack and is used by the pop-up through a bare pointer, so it must
    // outlast the showing task, which is run to its end below.
    ReminderPopupState popup(QStringLiteral("News <b>at ten</b>"), dueChannel(QStringLiteral("5"), QStringLiteral("news")), true);
    auto showing = c().read(reminderPopupAskerProvider)(m_view.get(), &popup);
    ASSERT_TRUE(focused(QStringLiteral("watchButton")));
    // The title comes from outside data, so its markup must arrive in the text unchanged, neither
    // stripped nor escaped.
    EXPECT_EQ(inPopup(QStringLiteral("reminderTitle"))->property("text").toString(), QStringLiteral("News <b>at ten</b>"));
    EXPECT_EQ(inPopup(QStringLiteral("reminderChannel"))->property("text").toString(), QStringLiteral("Starting now · Channel 5"));
    EXPECT_TRUE(inPopup(QStringLiteral("recordButton"))->isVisible());
    // What the 45-s timer does.
    popup.finish(ReminderPopupState::Choice::dismiss);
    // Ending the state is enough: the task completes without a button being pressed, and the
    // window then loses its pop-up.
    runTask(std::move(showing));
    ASSERT_TRUE(waitUntil([&] { return windowPopup(m_window) == nullptr; }));

    auto asking = c().read(reminderRecordConfirmerProvider)(m_view.get(), QStringLiteral("Record “Arte”?"), QStringLiteral("Body"));
    // The focus starts on Cancel, so a key pressed without moving first declines the recording.
    ASSERT_TRUE(focused(QStringLiteral("cancelButton")));
    EXPECT_EQ(inPopup(QStringLiteral("confirmRecordTitle"))->property("text").toString(), QStringLiteral("Record “Arte”?"));
    QQuickItem *record = inPopup(QStringLiteral("scheduleButton"));
    EXPECT_EQ(record->property("label").toString(), QStringLiteral("Record"));
    // Emits the button's own signal, which answers the question with yes without needing focus or
    // a key event.
    QMetaObject::invokeMethod(record, "pressed");
    EXPECT_TRUE(runTask(std::move(asking)));
}

} // namespace
} // namespace zv::test
