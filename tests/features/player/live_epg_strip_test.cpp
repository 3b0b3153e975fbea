/*
 * Tests the programme strip of the live player at two levels. The first fixture drives a
 * LiveEpgStripState alone: inputs() supplies programmes and callbacks that write to a log, and a
 * fake clock decides what is on air. The second opens a whole PlayerScreenController over
 * overridden providers and checks how the strip joins the page's hooks, modal state and focus. In
 * both, the action dialog is a coroutine that polls for an answer on fake time, so a test has to
 * set the answer, advance the clock and let the event loop run before the chosen action shows.
 */
#include "features/player/player_session_fixture.h"

#include "core/async/clock.h"
#include "features/player/live_epg_strip.h"
#include "features/player/player_programme_hooks.h"
#include "features/player/player_screen_controller.h"
#include "state/live/live_schedules.h"
#include "state/preference_switches.h"
#include "state/recording_lines.h"
#include "support/env_override.h"
#include "support/memory_recorder.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

namespace zv::test {
namespace {

using namespace std::chrono;

// In seconds, the unit of programme start and stop; the clocks count in milliseconds.
constexpr qint64 kStripMinute = 60;

EpgProgramme stripProgramme(const QString &title, qint64 start, qint64 stop)
{
    EpgProgrammeFields fields;
    fields.title = title;
    fields.start = start;
    fields.stop = stop;
    return EpgProgramme(fields);
}

// Reads the date in the process's local zone, so the result is Berlin time only while a
// LocalTimeZone like the fixture's m_zone is in place.
qint64 berlinSeconds(int year, int month, int day, int hour, int minute)
{
    return QDateTime(QDate(year, month, day), QTime(hour, minute), Qt::LocalTime).toSecsSinceEpoch();
}

// What the strip's actions were asked to do.
struct StripLog
{
    QStringList recorded;
    QStringList reminded;
    int shared = 0;
    int interactions = 0;
    QList<EpgStripActionAsk> asked;
    std::optional<QString> answer; // the dialog stays open until it is set
};

// The strip on its own, in Berlin, on a fake clock, 24-hour times.
class LiveEpgStripTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The 24-hour setting is shared beyond this fixture, so its old value is kept here and put
        // back in TearDown().
        m_was24 = use24HourClock();
        setUse24HourClock(true);
        // Tuesday 26 March 2024, 10:00.
        m_clock = std::make_unique<FakeClock>(berlinSeconds(2024, 3, 26, 10, 0) * 1000);
        m_strip.setClock(m_clock.get());
    }
    void TearDown() override { setUse24HourClock(m_was24); }

    qint64 now() const { return m_clock->nowMs() / 1000; }

    // Ended, on air (an hour in, half an hour left) and later.
    QList<EpgProgramme> evening() const
    {
        return {stripProgramme(QStringLiteral("Morning news"), now() - 120 * kStripMinute, now() - 60 * kStripMinute),
                stripProgramme(QStringLiteral("Quiz hour"), now() - 60 * kStripMinute, now() + 30 * kStripMinute),
                stripProgramme(QStringLiteral("Late film"), now() + 30 * kStripMinute, now() + 150 * kStripMinute)};
    }

    LiveEpgStripInputs inputs(QList<EpgProgramme> programmes, bool record = true, bool remind = true, bool share = false)
    {
        // Recording is switched by a flag while onRecord is set either way; reminder and share are
        // offered by whether their callback is set.
        LiveEpgStripInputs in;
        in.programmes = std::move(programmes);
        in.recordAllowed = record;
        in.onRecord = [this](EpgProgramme p) { m_log.recorded.append(p.title()); };
        if (remind)
            in.onRemind = [this](EpgProgramme p) { m_log.reminded.append(p.title()); };
        if (share)
            in.onShare = [this] { ++m_log.shared; };
        in.onInteract = [this] { ++m_log.interactions; };
        // Logs the request, then looks for an answer every 100 ms of fake time. Taking the answer
        // with exchange clears it, so the next dialog waits for its own.
        in.ask = [this](EpgStripActionAsk ask) -> QCoro::Task<QString> {
            m_log.asked.append(ask);
            while (!m_log.answer) {
                auto waiting = m_clock->sleep(100ms);
                co_await waiting;
            }
            co_return *std::exchange(m_log.answer, std::nullopt);
        };
        return in;
    }

    // The dialog's answer arrives; the strip carries on.
    void answer(const QString &choice)
    {
        // The answer goes in first, and 200 ms then covers at least one 100 ms poll; without the
        // spin the resumed coroutine might not have run yet.
        m_log.answer = choice;
        m_clock->advanceMs(200);
        spin(0);
    }

    LocalTimeZone m_zone{"Europe/Berlin"};
    bool m_was24 = true;
    // Declared before m_strip and so destroyed after it, since the strip works with a raw pointer
    // to this clock.
    std::unique_ptr<FakeClock> m_clock;
    LiveEpgStripState m_strip;
    StripLog m_log;
};

TEST_F(LiveEpgStripTest, NowIndexIsTheRunningProgrammeElseTheNextElseTheFirst)
{
    struct Case
    {
        const char *name;
        QList<std::pair<qint64, qint64>> spans; // minutes from now
        int expected;
    };
    // A programme runs from its start up to but not including its stop: at minute 0 the span -60
    // to 0 is over and 0 to 60 is on, giving index 1. Of two running the first in the list wins,
    // in a gap the next to start, and with all ended or an empty list the index is 0.
    const Case cases[] = {
        {"running", {{-120, -60}, {-60, 30}, {30, 90}}, 1},
        {"first of two running", {{-60, 60}, {-30, 30}}, 0},
        {"starts exactly now", {{-60, 0}, {0, 60}}, 1},
        {"in a gap: the next", {{-120, -60}, {10, 60}, {60, 120}}, 1},
        {"every one ended", {{-120, -60}, {-60, -1}}, 0},
        {"empty", {}, 0},
    };
    for (const Case &c : cases) {
        QList<EpgProgramme> list;
        for (const auto &[from, to] : c.spans)
            list.append(stripProgramme(QStringLiteral("p"), now() + from * kStripMinute, now() + to * kStripMinute));
        m_strip.setInputs(inputs(list));
        EXPECT_EQ(m_strip.nowIndex(), c.expected) << c.name;
        EXPECT_EQ(m_strip.highlighted(), c.expected) << c.name;
    }
}

TEST_F(LiveEpgStripTest, StartLabelsCountCalendarDays)
{
    struct Case
    {
        const char *name;
        qint64 now;
        qint64 start;
        const char *expected;
    };
    // The label depends on the date, not on elapsed hours. From 30 March 23:30 to 1 April 00:10
    // only 23 h 40 min pass, since the clocks skip an hour, yet the date is two days on, so the
    // weekday is shown and not "Tomorrow". A start on an earlier day gets the bare time.
    const Case cases[] = {
        {"later today", berlinSeconds(2024, 3, 26, 10, 0), berlinSeconds(2024, 3, 26, 20, 0), "20:00"},
        {"a past day", berlinSeconds(2024, 3, 26, 10, 0), berlinSeconds(2024, 3, 25, 20, 0), "20:00"},
        {"after midnight", berlinSeconds(2024, 3, 26, 23, 30), berlinSeconds(2024, 3, 27, 0, 15), "Tomorrow 00:15"},
        {"three days on", berlinSeconds(2024, 3, 26, 10, 0), berlinSeconds(2024, 3, 29, 20, 0), "Fri 20:00"},
        // The clocks go forward on Sunday 31 March: that day has 23 hours.
        {"tomorrow on a short day", berlinSeconds(2024, 3, 30, 20, 30), berlinSeconds(2024, 3, 31, 20, 0), "Tomorrow 20:00"},
        {"two days, under 24 hours", berlinSeconds(2024, 3, 30, 23, 30), berlinSeconds(2024, 4, 1, 0, 10), "Mon 00:10"},
    };
    for (const Case &c : cases) {
        FakeClock clock(c.now * 1000);
        LiveEpgStripState strip;
        strip.setClock(&clock);
        EXPECT_EQ(strip.relative(c.start), QString::fromUtf8(c.expected)) << c.name;
    }
}

TEST_F(LiveEpgStripTest, UnfocusedShowsTheProgrammeOnAirAndFollowsIt)
{
    m_strip.setInputs(inputs(evening()));
    EXPECT_EQ(m_strip.highlighted(), 1);
    EXPECT_TRUE(m_strip.onAir());
    EXPECT_EQ(m_strip.title(), QStringLiteral("Quiz hour"));
    // The quiz began 60 minutes before 10:00 and ends 30 minutes after it, so 60 of its 90 minutes
    // have passed, about 0.667.
    EXPECT_EQ(m_strip.timesText(), QStringLiteral("09:00 \u2013 10:30"));
    EXPECT_TRUE(m_strip.progressShown());
    EXPECT_NEAR(m_strip.progress(), 60.0 / 90.0, 1e-9);
    EXPECT_EQ(m_strip.secondLine(), QStringLiteral("Next up: Late film"));
    EXPECT_FALSE(m_strip.secondLineAccent());

    // The quiz ends: the strip moves on by itself, and the film has nothing after it.
    m_clock->advance(31min);
    spin(0);
    // At 10:31 the film, which runs from 10:30 to 12:30, is on air at index 2.
    EXPECT_EQ(m_strip.highlighted(), 2);
    EXPECT_TRUE(m_strip.onAir());
    EXPECT_EQ(m_strip.secondLine(), QString());
}

TEST_F(LiveEpgStripTest, KeysStepThroughTheListAndPassOnAtItsEnds)
{
    m_strip.setInputs(inputs(evening()));
    m_strip.setFocused(true);
    struct Step
    {
        int key;
        bool handled;
        int highlighted;
    };
    // The highlight starts at 1, the programme on air, in a list of indexes 0 to 2. A step past
    // either end changes nothing and returns false, so the caller may pass the key on; rewind and
    // forward act as left and right, and Up and Space are not the strip's keys.
    const Step steps[] = {
        {Qt::Key_Right, true, 2},       {Qt::Key_Right, false, 2},       {Qt::Key_AudioRewind, true, 1},
        {Qt::Key_Left, true, 0},        {Qt::Key_Left, false, 0},        {Qt::Key_AudioForward, true, 1},
        {Qt::Key_Up, false, 1},         {Qt::Key_Space, false, 1},
    };
    int i = 0;
    for (const Step &step : steps) {
        EXPECT_EQ(m_strip.onKey(step.key), step.handled) << "step " << i;
        EXPECT_EQ(m_strip.highlighted(), step.highlighted) << "step " << i;
        ++i;
    }
    // Every strip key keeps the controls up, consumed or not; the others do not.
    EXPECT_EQ(m_log.interactions, 6);
    EXPECT_FALSE(m_strip.previousDimmed());
    EXPECT_FALSE(m_strip.nextDimmed());

    // Losing the focus snaps back to the programme on air.
    m_strip.onKey(Qt::Key_Right);
    m_strip.setFocused(false);
    EXPECT_EQ(m_strip.highlighted(), 1);
}

TEST_F(LiveEpgStripTest, OkRecordsRemindsOrAsksByWhatTheProgrammeAllows)
{
    struct Case
    {
        const char *name;
        int step; // from the programme on air
        bool record;
        bool remind;
        QStringList recorded;
        QStringList reminded;
        bool asked;
    };
    const Case cases[] = {
        {"on air records the rest", 0, true, true, {QStringLiteral("Quiz hour")}, {}, false},
        {"later, both offered, asks", 1, true, true, {}, {}, true},
        {"later, recording only", 1, true, false, {QStringLiteral("Late film")}, {}, false},
        {"later, reminder only", 1, false, true, {}, {QStringLiteral("Late film")}, false},
        {"on air without recording", 0, false, true, {}, {}, false},
        {"ended offers nothing", -1, true, true, {}, {}, false},
    };
    for (const Case &c : cases) {
        m_log = {};
        LiveEpgStripState strip;
        strip.setClock(m_clock.get());
        strip.setInputs(inputs(evening(), c.record, c.remind));
        strip.setFocused(true);
        // A step of 0 goes right and then left again, so the strip has been moved by keys and is
        // back on the programme on air.
        strip.onKey(c.step < 0 ? Qt::Key_Left : Qt::Key_Right);
        if (c.step == 0)
            strip.onKey(Qt::Key_Left);
        ASSERT_EQ(strip.highlighted(), 1 + c.step) << c.name;
        // OK is consumed even where nothing is offered, as on the ended programme.
        EXPECT_TRUE(strip.onKey(Qt::Key_Return)) << c.name;
        spin(0);
        EXPECT_EQ(m_log.recorded, c.recorded) << c.name;
        EXPECT_EQ(m_log.reminded, c.reminded) << c.name;
        EXPECT_EQ(m_log.asked.size(), c.asked ? 1 : 0) << c.name;
        // The empty answer closes the dialog without an action, so its coroutine ends before this
        // round's strip is destroyed.
        if (c.asked)
            answer(QString());
    }
}

TEST_F(LiveEpgStripTest, TheDialogHoldsTheHighlightAndRunsTheChosenAction)
{
    m_strip.setInputs(inputs(evening(), true, true, true));
    m_strip.setFocused(true);
    m_strip.onKey(Qt::Key_Right);
    EXPECT_EQ(m_strip.secondLine(), QStringLiteral("10:30  \u00b7  OK to record, set a reminder or share"));
    EXPECT_TRUE(m_strip.secondLineAccent());

    struct Case
    {
        const char *answer;
        QStringList recorded;
        QStringList reminded;
        int shared;
    };
    // Each answer must run just its own callback; the empty one stands for closing the dialog
    // without a choice.
    const Case cases[] = {
        {"record", {QStringLiteral("Late film")}, {}, 0},
        {"remind", {}, {QStringLiteral("Late film")}, 0},
        {"share", {}, {}, 1},
        {"", {}, {}, 0},
    };
    for (const Case &c : cases) {
        m_log = {};
        m_strip.setFocused(true);
        m_strip.onKey(Qt::Key_Select);
        spin(0);
        ASSERT_EQ(m_log.asked.size(), 1) << c.answer;
        EXPECT_EQ(m_log.asked.first().title, QStringLiteral("Late film"));
        EXPECT_EQ(m_log.asked.first().label, QStringLiteral("10:30"));
        EXPECT_TRUE(m_log.asked.first().share);
        EXPECT_TRUE(m_strip.dialogOpen());

        // The dialog takes the focus and time passes: the highlight stays on the film.
        m_strip.setFocused(false);
        m_clock->advance(10s);
        spin(0);
        EXPECT_EQ(m_strip.highlighted(), 2) << c.answer;
        EXPECT_TRUE(m_log.recorded.isEmpty() && m_log.reminded.isEmpty()) << c.answer;

        answer(QString::fromLatin1(c.answer));
        EXPECT_FALSE(m_strip.dialogOpen()) << c.answer;
        EXPECT_EQ(m_log.recorded, c.recorded) << c.answer;
        EXPECT_EQ(m_log.reminded, c.reminded) << c.answer;
        EXPECT_EQ(m_log.shared, c.shared) << c.answer;
        // Focus back from the dialog: still on the film.
        m_strip.setFocused(true);
        EXPECT_EQ(m_strip.highlighted(), 2) << c.answer;
    }
    // Without the dialog or the focus, the next build goes back to the programme on air.
    m_strip.setFocused(false);
    EXPECT_EQ(m_strip.highlighted(), 1);
}

TEST_F(LiveEpgStripTest, HintsFollowWhatIsOffered)
{
    struct Case
    {
        bool record;
        bool remind;
        bool share;
        const char *hint; // empty: the line is only the start
    };
    // Among these cases share is named only beside recording and reminder together: with recording
    // off, share on still reads "Press OK to set a reminder". A single action gets the "Press OK
    // to" form, and with none the line is the start time without accent.
    const Case cases[] = {
        {true, true, false, "OK to record or set a reminder"},
        {true, true, true, "OK to record, set a reminder or share"},
        {true, false, false, "Press OK to record"},
        {false, true, true, "Press OK to set a reminder"},
        {false, false, false, ""},
    };
    for (const Case &c : cases) {
        LiveEpgStripState strip;
        strip.setClock(m_clock.get());
        strip.setInputs(inputs(evening(), c.record, c.remind, c.share));
        strip.setFocused(true);
        strip.onKey(Qt::Key_Right);
        const QString hint = QString::fromUtf8(c.hint);
        EXPECT_EQ(strip.secondLine(), hint.isEmpty() ? QStringLiteral("10:30") : QStringLiteral("10:30  \u00b7  ") + hint) << c.hint;
        EXPECT_EQ(strip.secondLineAccent(), !hint.isEmpty()) << c.hint;
        EXPECT_FALSE(strip.onAir());
        EXPECT_TRUE(strip.future());
        EXPECT_FALSE(strip.progressShown());
    }
}

TEST_F(LiveEpgStripTest, NewListsClampTheHighlight)
{
    m_strip.setInputs(inputs(evening()));
    m_strip.setFocused(true);
    m_strip.onKey(Qt::Key_Right);
    ASSERT_EQ(m_strip.highlighted(), 2);

    // A shorter schedule while focused: the highlight stays in the list.
    QList<EpgProgramme> shorter = evening().mid(0, 2);
    // Two entries leave index 1 as the last, so the highlight drops from 2 to 1 and nothing
    // follows it.
    m_strip.setInputs(inputs(shorter));
    EXPECT_EQ(m_strip.highlighted(), 1);
    EXPECT_TRUE(m_strip.nextDimmed());

    m_strip.setInputs(inputs({}));
    EXPECT_EQ(m_strip.highlighted(), 0);
    EXPECT_FALSE(m_strip.hasProgrammes());
    // With an empty list there is nothing to act on, so OK is left for the caller.
    EXPECT_FALSE(m_strip.onKey(Qt::Key_Return));
}

// Stands for the page's window in the strip's page tests.
class StripFocusSeat final : public PlayerFocusSeat
{
public:
    // Keeps a pointer to the fixture's string, so that string must outlive the seat; tests read it
    // to see which label last took focus.
    explicit StripFocusSeat(QString *current) : m_current(current) {}
    QString focused() const override { return *m_current; }
    bool focus(const QString &label) override
    {
        *m_current = label;
        return true;
    }

private:
    QString *m_current;
};

// The player page with a channel schedule, the recorder in memory and logging hooks.
class PlayerStripTest : public PlayerSessionTest
{
protected:
    std::vector<Override> extraOverrides() override
    {
        // Starts from the base fixture's overrides, as returning only the new ones would drop
        // them.
        auto overrides = PlayerSessionTest::extraOverrides();
        const qint64 nowS = m_clock.nowMs() / 1000;
        // "On now" runs from 10 minutes ago to 20 minutes ahead and "Later" follows without a gap,
        // so index 0 is on air and one step right is a future programme.
        const QList<EpgProgramme> schedule{stripProgramme(QStringLiteral("On now"), nowS - 600, nowS + 1200),
                                           stripProgramme(QStringLiteral("Later"), nowS + 1200, nowS + 3000)};
        overrides.push_back(channelFullScheduleProvider.overrideWith(
            [schedule](Ref, QString) -> QCoro::Task<QList<EpgProgramme>> { co_return schedule; }));
        PlayerProgrammeHooks hooks;
        hooks.recordOffered = true;
        hooks.shareOffered = true;
        hooks.scheduleEpgRecording = [this](EpgProgramme p, Playable on) -> QCoro::Task<void> {
            // Joins title and content id, such as "On now@7", to show which item the booking was
            // made for.
            m_booked.append(p.title() + u'@' + on.contentId.value_or(QString()));
            co_return;
        };
        overrides.push_back(playerProgrammeHooksProvider.overrideWithValue(hooks));
        overrides.push_back(memoryRecorderOverride(m_recorder));
        overrides.push_back(epgStripActionAskerProvider.overrideWithValue(
            EpgStripActionAsker([this](QObject *, EpgStripActionAsk ask) -> QCoro::Task<QString> {
                // The same polling dialog as in the other fixture, here on the session fixture's
                // clock.
                m_asked.append(ask.title);
                while (!m_answer) {
                    auto waiting = m_clock.sleep(100ms);
                    co_await waiting;
                }
                co_return *std::exchange(m_answer, std::nullopt);
            })));
        return overrides;
    }

    void TearDown() override
    {
        // The controller is attached to the scope from c(), so it has to go before the base
        // fixture tears down.
        m_controller.reset();
        PlayerSessionTest::TearDown();
    }

    void open(Playable item)
    {
        PlayerScreenArgs args;
        args.playable = std::move(item);
        m_controller = std::make_unique<PlayerScreenController>();
        m_controller->setFocusSeat(std::make_unique<StripFocusSeat>(&m_focus));
        m_controller->attach(c());
        m_controller->setLaunch(new PlayerLaunch(args, m_controller.get()));
        // The schedule arrives asynchronously, so the strip is empty at first. A failed assertion
        // here returns only from open(), not from the test that called it.
        ASSERT_TRUE(waitUntil([this] { return strip().hasProgrammes(); }));
    }

    LiveEpgStripState &strip() { return *m_controller->epgStrip(); }

    std::shared_ptr<MemoryRecorder> m_recorder = std::make_shared<MemoryRecorder>();
    QString m_focus = QStringLiteral("playerSurface");
    QStringList m_booked;
    QStringList m_asked;
    std::optional<QString> m_answer;
    std::unique_ptr<PlayerScreenController> m_controller;
};

TEST_F(PlayerStripTest, OkOnAirBooksTheChannelOnScreenAndALaterOneAsksAsAModal)
{
    open(liveItem());
    EXPECT_EQ(strip().title(), QStringLiteral("On now"));
    strip().setFocused(true);
    EXPECT_TRUE(strip().onKey(Qt::Key_Return));
    spin(5);
    EXPECT_EQ(m_booked, QStringList{QStringLiteral("On now@7")});
    EXPECT_TRUE(m_asked.isEmpty());

    // Watching begins after the booking, so the first snack seen belongs to the second programme.
    QSignalSpy snacks(m_controller.get(), &PlayerScreenController::snackRequested);
    strip().onKey(Qt::Key_Right);
    strip().onKey(Qt::Key_Return);
    spin(5);
    ASSERT_EQ(m_asked, QStringList{QStringLiteral("Later")});
    // The 6 s hide waits while the dialog is open.
    EXPECT_TRUE(m_controller->modalOpen());
    m_clock.advance(8s);
    EXPECT_TRUE(m_controller->controlsVisible());

    m_answer = QStringLiteral("remind");
    m_clock.advanceMs(200);
    ASSERT_TRUE(waitUntil([&] { return !snacks.isEmpty(); }));
    EXPECT_EQ(snacks.first().first().toString(), QStringLiteral("Reminder set"));
    EXPECT_FALSE(m_controller->modalOpen());
    // Still the one booking: a reminder does not record.
    EXPECT_EQ(m_booked.size(), 1);
}

TEST_F(PlayerStripTest, RecordingIsOfferedOnlyForAStreamTheEngineCanWrite)
{
    struct Case
    {
        const char *url;
        bool recorderOffers;
        const char *hint;
    };
    // The type is read from the path, in either case, and the query is ignored:
    // "7.M3U8?token=a.ts" counts as a playlist and gets no recording, while "7.ts?f=.m3u8" does.
    // The last row shows that the recorder's own refusal is enough to withdraw the offer.
    const Case cases[] = {
        {"https://panel.example/live/u/p/7.ts", true, "OK to record, set a reminder or share"},
        {"https://panel.example/live/u/p/7.M3U8?token=a.ts", true, "Press OK to set a reminder"},
        {"https://panel.example/live/u/p/7.ts?f=.m3u8", true, "OK to record, set a reminder or share"},
        {"https://panel.example/live/u/p/7.ts", false, "Press OK to set a reminder"},
    };
    for (const Case &row : cases) {
        m_recorder->offered = row.recorderOffers;
        // The answer may be cached from the round before, so it is dropped after offered changes
        // and before the page opens.
        c().invalidate(canRecordProvider);
        open(liveItem(QString::fromLatin1(row.url)));
        strip().setFocused(true);
        strip().onKey(Qt::Key_Right);
        EXPECT_TRUE(strip().secondLine().endsWith(QString::fromLatin1(row.hint))) << row.url << " " << strip().secondLine().toStdString();
        // The old page goes before the next round touches the provider, and the spin lets queued
        // work run.
        m_controller.reset();
        spin(5);
    }
}

TEST_F(PlayerStripTest, ArrowDownWithTheControlsHiddenFocusesTheStrip)
{
    open(liveItem());
    ASSERT_FALSE(m_controller->controlsVisible());
    // With a modifier the desktop volume shortcut stands aside for the remote layer.
    EXPECT_TRUE(m_controller->handleKey(Qt::Key_Down, int(Qt::ControlModifier), false));
    spin(5);
    // The one key both shows the controls and moves the focus; the seat records the label it was
    // asked for.
    EXPECT_TRUE(m_controller->controlsVisible());
    EXPECT_EQ(m_focus, QStringLiteral("epgStrip"));
}

} // namespace
} // namespace zv::test
