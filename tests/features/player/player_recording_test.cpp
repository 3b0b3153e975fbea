// Recording from the full-screen player over the real recorder, the real relay and paced
// stand-in channels of the panel, with the player on the fake engine: what the record button
// starts, plays and stops, the switch-and-record question, the strip's bookings, which booking
// belongs to a programme, and taking the line back from another device's recording.

#include "features/player/player_session_fixture.h"
#include "state/live/live_lists_fixture.h"

#include "core/i18n/locale_controller.h"
#include "features/player/player_cards.h"
#include "features/player/player_guide.h"
#include "features/player/player_programme_hooks.h"
#include "features/player/player_recording.h"
#include "features/player/player_screen_controller.h"
#include "features/recordings/pc/pc_recorder.h"
#include "features/recordings/recordings_routes.h"
#include "features/recordings/schedule_service.h"
#include "features/recordings/timeshift_relay.h"
#include "state/content_actions/playable_builders.h"
#include "state/maker_service.h"
#include "state/line_ledger.h"
#include "state/live/live_lists.h"
#include "state/live/live_schedules.h"
#include "state/maker_service.h"
#include "state/preference_switches.h"
#include "state/recording_lines.h"
#include "support/category_log.h"
#include "support/record_now_rig.h"
#include "support/test_media.h"

#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QSignalSpy>
#include <QUrl>

namespace zv::test {
namespace {

using namespace std::chrono;

constexpr qint64 kStartBytes = RecordNowRig::kStartBytes;

// Spelled out in full because the test compares it with the snack text exactly, dash and
// apostrophe included.
const QString kNothingSaved = QStringLiteral("Nothing was saved — this channel isn't broadcasting right now");

// Stands in for the QML view, which these tests do not load: the controller needs somewhere to ask
// for and set the focus. It names the same item at all times and accepts any request without
// moving anything.
class StillSeat final : public PlayerFocusSeat
{
public:
    QString focused() const override { return QStringLiteral("playerSurface"); }
    bool focus(const QString &) override { return true; }
};

// The line answers as a test sets them: nobody on the line unless `busy` names a recording.
class LineAnswers final : public ZelvonetRepository
{
public:
    QCoro::Task<LineBusyAnswer> lineBusy(LineBusyQuery) override { co_return busy; }
    QCoro::Task<int> stopOtherRecordings() override
    {
        ++stopOrders;
        co_return ordered;
    }
    QCoro::Task<bool> waitForRecordersToStop(QString) override { co_return clear; }

    // The tests change these fields directly between steps, and the next question gets the new
    // answer. `busy` and `clear` are independent, so a line can have nobody on it and still report
    // that the recorders did not stop in time.
    LineBusyAnswer busy;
    int ordered = 0;
    bool clear = true;
    int stopOrders = 0;
};

// What the switch-and-record question showed when it was asked, kept so that its wording can be
// checked.
struct SwitchQuestion
{
    QString title;
    QString body;
};

const TestMedia::ConstantRateTs &stream()
{
    // Made on first use and then shared by the tests in this process, since producing the stream
    // runs ffmpeg.
    static const TestMedia::ConstantRateTs ts = TestMedia::constantRateTs(1'000'000, 60);
    return ts;
}

// Start and stop are in seconds since the epoch, unlike the clock and the bookings, which count
// milliseconds.
EpgProgramme programme(const QString &title, qint64 start, qint64 stop)
{
    EpgProgrammeFields fields;
    fields.title = title;
    fields.start = start;
    fields.stop = stop;
    return EpgProgramme(fields);
}

class PlayerRecordingTest : public LiveListsTest
{
protected:
    void SetUp() override
    {
        LiveListsTest::SetUp();
        ASSERT_TRUE(stream().ok()) << "ffmpeg could not make the stream";
        addPanel();
        waitForActiveRepo();
    }

    void TearDown() override
    {
        // The controller goes first, while the rig and the container it works with still exist.
        // The rig is then disposed with the container it served, and the event loop runs so that
        // captures can wind down. The rig object is freed after the base class has finished,
        // because the container's overrides come from it.
        m_controller.reset();
        spin(20);
        m_rig->dispose(c());
        spin(200);
        LiveListsTest::TearDown();
        m_rig.reset();
    }

    std::vector<Override> liveExtraOverrides() override
    {
        // The rig is created here and not in SetUp(), because its own overrides have to be part of
        // the list the container is built from.
        m_rig = std::make_unique<RecordNowRig>(*m_prefs, *m_secure, m_clock, folder());
        // The pointers are copied so that the callback shares the list and the answer with the
        // test. Changing *m_switchAnswer later therefore changes what the next question returns.
        const auto asked = m_asked;
        const auto answer = m_switchAnswer;
        // The clock is cut to whole seconds once and kept in a member, so the strip test can work
        // out the programme's end from the very number the schedule used.
        const qint64 nowS = m_scheduleNowS = m_clock.nowMs() / 1000;
        // The first programme began ten minutes ago and has twenty to go; the second begins at the
        // second the first one ends, so there is no gap in between.
        const QList<EpgProgramme> schedule{programme(QStringLiteral("On now"), nowS - 600, nowS + 1200),
                                           programme(QStringLiteral("Later"), nowS + 1200, nowS + 3000)};
        std::vector<Override> overrides = m_rig->overrides(*m_prefs);
        std::vector<Override> more{
            playerClockProvider.overrideWithValue(static_cast<Clock *>(&m_clock)),
            playerEngineFactoryProvider.overrideWithValue(
                PlayerEngineFactory([this](const MpvPlayerEngine::Config &config) -> std::unique_ptr<LiveSupervisable> {
                    auto engine = std::make_unique<FakePlayerEngine>(m_clock, config);
                    // Points at the engine made last. The session owns it, so the pointer must not
                    // be used once that session has let go of it.
                    m_engine = engine.get();
                    // Notes the address and the fake time of an open. Tests compare these entries
                    // to prove in what order, and how long after a press, streams were opened.
                    QObject::connect(engine.get(), &FakePlayerEngine::opened, engine.get(),
                                     [this](const QString &url) { m_opens.append({url, m_clock.nowMs()}); });
                    return engine;
                })),
            zelvonetRepositoryProvider.overrideWithValue(std::static_pointer_cast<ZelvonetRepository>(m_line)),
            crossDeviceHistoryPusherProvider.overrideWithValue(std::static_pointer_cast<CrossDeviceHistory>(m_pusher)),
            crossDeviceHistoryProvider.overrideWith([](Ref) -> QCoro::Task<QList<RemoteHistoryRow>> { co_return {}; }),
            playerDeliveryProbeProvider.overrideWithValue(
                DeliveryProbeCall([](QString) -> QCoro::Task<DeliveryVerdict> { co_return DeliveryVerdict::unknown; })),
            channelFullScheduleProvider.overrideWith(
                [schedule](Ref, QString) -> QCoro::Task<QList<EpgProgramme>> { co_return schedule; }),
            playerSwitchRecordAskerProvider.overrideWithValue(
                PlayerSwitchRecordAsker([asked, answer](QObject *, QString title, QString body) -> QCoro::Task<bool> {
                    asked->append(SwitchQuestion{title, body});
                    co_return *answer;
                })),
        };
        // The rig's overrides come first in the list and the test's own are added after them.
        for (Override &o : more)
            overrides.push_back(std::move(o));
        return overrides;
    }

    // The recorder's target folder below the test's temporary directory; the test that deletes
    // recordings searches here.
    QString folder() const { return m_dir.filePath(QStringLiteral("Videos/ZelvoView")); }

    // The first `count` channels of the panel as a zap list, each served as a paced stream.
    LiveZapContext panelZap(int count, int index = 0)
    {
        return panelZap(count, index, nullptr);
    }
    // Builds the entries through the program's own buildLivePlayable(), then serves a paced stream
    // under the path of the address it made, so that a recorder reading this address gets data.
    // The list is shorter than `count` when the panel has fewer channels. `index` is passed on as
    // given, so callers keep it below the number of entries.
    LiveZapContext panelZap(int count, int index, QList<std::shared_ptr<const zv::test::LiveChannelLog>> *logs)
    {
        const QList<zv::LiveChannel> all = settled(liveChannelsProvider(QString()));
        LiveZapContext zap;
        // One cache for the whole loop lets the entries share a login instead of looking it up
        // channel by channel.
        auto logins = std::make_shared<LiveLoginCache>();
        for (int i = 0; i < count && i < all.size(); ++i) {
            const Playable entry = *runTask(buildLivePlayable(c(), all.at(i), logins));
            zv::test::StandInChannel live;
            live.file = stream().file;
            live.pacedBytesPerSecond = stream().bytesPerSecond;
            const auto log = serveLive(m_panel.server(), QUrl(entry.url).path(), live);
            // The logs are for tests that count how often a channel was read; others pass null.
            if (logs)
                logs->append(log);
            zap.entries.append(entry);
        }
        zap.index = index;
        return zap;
    }

    // `liveUrl` is the provider's address for a player opened on a relay. Without it such a player
    // has no stream to go back to when the recording stops.
    void open(Playable item, std::optional<LiveZapContext> zap = std::nullopt, std::optional<QString> liveUrl = std::nullopt)
    {
        PlayerScreenArgs args;
        args.playable = std::move(item);
        args.zap = std::move(zap);
        args.recordingLiveUrl = std::move(liveUrl);
        m_controller = std::make_unique<PlayerScreenController>();
        // The seat and the container must be in place before setLaunch(), which starts the player.
        // The launch object has the controller as its parent and is freed with it.
        m_controller->setFocusSeat(std::make_unique<StillSeat>());
        m_controller->attach(c());
        m_controller->setLaunch(new PlayerLaunch(args, m_controller.get()));
        // Listens from here on, so snacks() begins empty with a newly opened player.
        m_snacks = std::make_unique<QSignalSpy>(m_controller.get(), &PlayerScreenController::snackRequested);
        // Half a second on the fake clock lets the first open go through before a test looks at
        // it.
        advance(500);
    }

    PlayerScreenController &screen() { return *m_controller; }
    PlayerSession &session() { return *m_controller->session(); }
    PlayerRecording &recording() { return *m_controller->recordingOps(); }

    // Moves the clock and the playhead on together; nothing is capturing meanwhile.
    void advance(std::int64_t ms)
    {
        // Moves in steps of 50 ms, so that timers due along the way fire in turn and not all at
        // the end. A value between steps is rounded up: 120 gives three steps, or 150 ms.
        for (std::int64_t done = 0; done < ms; done += 50) {
            m_clock.advanceMs(50);
            // The playhead moves only while the session still uses this engine, since m_engine may
            // point to one that was replaced.
            if (m_engine && m_controller && m_controller->session()->engine() == m_engine)
                m_engine->advance(50ms);
        }
        spin(5);
    }

    // Takes tasks that are already running side by side, which is how two presses are made to
    // overlap.
    void drive(std::vector<QCoro::Task<void>> tasks) { m_rig->drive(std::move(tasks)); }
    void drive(QCoro::Task<void> task) { m_rig->drive(std::move(task)); }

    QStringList snacks() const
    {
        QStringList out;
        // Keeps the text of a snack, its first argument, in the order of display.
        for (const QList<QVariant> &args : *m_snacks)
            out.append(args.first().toString());
        return out;
    }
    // Reads the program's own list of recordings. The recorder's runningCount() is asked
    // separately, because the two can differ for a moment after a stop.
    QStringList recordingTitles() const
    {
        QStringList titles;
        for (const ActiveRecording &running : m_container->read(activeRecordingsProvider))
            titles.append(running.title);
        return titles;
    }
    QList<ScheduledRecording> bookings() { return runTask(c().read(scheduleServiceProvider)->list()); }

    struct Opened
    {
        QString url;
        // Time on the fake clock, comparable with m_clock.nowMs().
        qint64 atMs = 0;
    };

    qint64 m_scheduleNowS = 0;
    std::unique_ptr<RecordNowRig> m_rig;
    std::shared_ptr<LineAnswers> m_line = std::make_shared<LineAnswers>();
    std::shared_ptr<CountingPusher> m_pusher = std::make_shared<CountingPusher>();
    std::shared_ptr<QList<SwitchQuestion>> m_asked = std::make_shared<QList<SwitchQuestion>>();
    // Starts as false, so a test that does not choose an answer gets a refusal.
    std::shared_ptr<bool> m_switchAnswer = std::make_shared<bool>(false);
    FakePlayerEngine *m_engine = nullptr;
    QList<Opened> m_opens;
    std::unique_ptr<QSignalSpy> m_snacks;
    std::unique_ptr<PlayerScreenController> m_controller;
};

TEST_F(PlayerRecordingTest, TwoQuickPressesStartOneRecordingThatPlaysFromTheRelayAfterTheEngineStoppedAndStopsBackToLive)
{
    // The middle one of three channels, so there is a neighbour on both sides and the zap buttons
    // have somewhere to go.
    const LiveZapContext zap = panelZap(3, 1);
    const Playable item = zap.entries.at(1);
    open(item, zap);
    ASSERT_EQ(m_opens.last().url, item.url);
    EXPECT_TRUE(screen().recordShown());
    EXPECT_FALSE(screen().recording());
    EXPECT_TRUE(screen().channelButtonsShown());

    const int stopsBefore = m_engine->stops();
    const int opensBefore = int(m_opens.size());
    // Taken before the presses, so the pause measured below includes all that happens from the
    // first press on.
    const qint64 pressedAt = m_clock.nowMs();
    // QCoro tasks start running when they are called. The first press is therefore already under
    // way, up to its first wait, when the second one arrives, and the second must find it busy.
    std::vector<QCoro::Task<void>> presses;
    presses.push_back(recording().toggleRecording());
    presses.push_back(recording().toggleRecording());
    drive(std::move(presses));

    ASSERT_EQ(recordingTitles(), QStringList{item.title}) << "one recording for two presses";
    EXPECT_EQ(m_rig->recorder().runningCount(), 1);
    // Copied while the recording runs: the list is empty after the stop, but the file path is
    // still needed at the end.
    const ActiveRecording running = c().read(activeRecordingsProvider).first();
    ASSERT_TRUE(running.relayUrl);
    EXPECT_GT(m_engine->stops(), stopsBefore) << "the provider stream was stopped";
    // Exactly one more open is allowed. Had the player gone back to the provider for a moment
    // before the relay, there would be two.
    ASSERT_EQ(m_opens.size(), opensBefore + 1) << "nothing opened between the stop and the relay";
    EXPECT_EQ(m_opens.last().url, *running.relayUrl);
    // Both times are from the fake clock, so the 600 ms do not depend on the speed of the machine.
    EXPECT_GE(m_opens.last().atMs - pressedAt, 600) << "the relay opened only after the pause";
    EXPECT_EQ(session().playable().url, *running.relayUrl);
    EXPECT_EQ(snacks(), QStringList{QStringLiteral("Recording started · ") + item.title});
    EXPECT_TRUE(screen().recording()) << "the record button shows its stop form";
    EXPECT_TRUE(screen().recordShown());
    EXPECT_FALSE(screen().channelButtonsShown()) << "no zapping away from a recording";
    EXPECT_FALSE(recording().busy());

    drive(recording().toggleRecording());
    EXPECT_TRUE(recordingTitles().isEmpty());
    EXPECT_EQ(snacks().last(), QStringLiteral("Recording stopped"));
    EXPECT_EQ(m_opens.last().url, item.url) << "back on the provider's stream";
    EXPECT_EQ(session().playable().url, item.url);
    EXPECT_FALSE(screen().recording());
    EXPECT_TRUE(screen().channelButtonsShown());
    // The entry leaves the program's list first; the capture itself may take a little longer to
    // end, so this is waited for.
    EXPECT_TRUE(waitUntil([&] { return m_rig->recorder().runningCount() == 0; }));
    // The recording is kept after the stop and holds at least the amount the rig names as its
    // start size.
    EXPECT_GE(recordingProgress(running.filePath).bytes, kStartBytes);
}

TEST_F(PlayerRecordingTest, StoppingARecordingThatKeptNothingSaysSoAndGoesBackToLive)
{
    const LiveZapContext zap = panelZap(2, 0);
    const Playable item = zap.entries.at(0);
    open(item, zap);
    drive(recording().toggleRecording());
    ASSERT_EQ(recordingTitles(), QStringList{item.title});
    const ActiveRecording running = c().read(activeRecordingsProvider).first();

    // Its files went (the folder was cleared meanwhile): the capture left nothing behind.
    for (QDirIterator it(folder(), {QStringLiteral("*.ts")}, QDir::Files, QDirIterator::Subdirectories); it.hasNext();)
        ASSERT_TRUE(QFile::remove(it.next()));
    drive(recording().toggleRecording());
    EXPECT_EQ(snacks().last(), kNothingSaved);
    // An empty recording changes the message but not the way back: the player returns to the
    // provider's stream and stays open.
    EXPECT_EQ(session().playable().url, item.url);
    EXPECT_EQ(m_opens.last().url, item.url);
    EXPECT_FALSE(session().exiting());
    Q_UNUSED(running)
}

TEST_F(PlayerRecordingTest, APlayerOpenedOnARelayWithoutALiveAddressLeavesWhenTheRecordingStops)
{
    const LiveZapContext zap = panelZap(1, 0);
    const Playable channel = zap.entries.at(0);
    // The coroutine writes its result here. It gets everything as arguments and captures nothing,
    // since the lambda is a temporary and is gone while the coroutine may still be waiting. The
    // references hold because drive() returns after the task has ended.
    bool started = false;
    drive([](ProviderContainer &ref, Playable p, bool &out) -> QCoro::Task<void> {
        out = co_await startRecordNowRaw(ref, *p.contentId, p.playlistId, p.title, p.url);
    }(c(), channel, started));
    ASSERT_TRUE(started);
    const ActiveRecording running = c().read(activeRecordingsProvider).first();
    ASSERT_TRUE(running.relayUrl);

    // The same channel under the relay's address, as when a viewer opens a recording that is
    // already running. open() gets neither a zap list nor a live address with it.
    Playable onRelay = channel;
    onRelay.url = *running.relayUrl;
    open(onRelay);
    EXPECT_TRUE(screen().recordShown());
    EXPECT_TRUE(screen().recording());

    drive(recording().toggleRecording());
    EXPECT_TRUE(recordingTitles().isEmpty());
    EXPECT_EQ(snacks().last(), QStringLiteral("Recording stopped"));
    EXPECT_TRUE(session().exiting()) << "with no live address to go back to, the player leaves";
    // The single entry is the relay from the start; a second would mean the player had tried some
    // other stream before leaving.
    EXPECT_EQ(m_opens.size(), 1) << "nothing else was opened";
}

TEST_F(PlayerRecordingTest, OnARelayWhoseRecordingEndedElsewhereRecordStartsFromTheProviderAgain)
{
    // The log of the channel tells whether a recording read from the provider or from somewhere
    // else.
    QList<std::shared_ptr<const zv::test::LiveChannelLog>> logs;
    const LiveZapContext zap = panelZap(1, 0, &logs);
    const Playable channel = zap.entries.at(0);
    bool started = false;
    // Used once, but named, so it lives to the end of the test; it captures nothing either way.
    const auto startHere = [](ProviderContainer &ref, Playable p, bool &out) -> QCoro::Task<void> {
        out = co_await startRecordNowRaw(ref, *p.contentId, p.playlistId, p.title, p.url);
    };
    drive(startHere(c(), channel, started));
    ASSERT_TRUE(started);
    const ActiveRecording first = c().read(activeRecordingsProvider).first();
    Playable onRelay = channel;
    onRelay.url = *first.relayUrl;
    // The live address given as the third argument is what the record button falls back on once
    // the relay's recording has ended.
    open(onRelay, std::nullopt, channel.url);

    // Stopped from elsewhere (the recording bar): the relay serves only what was written.
    runTask(stopRecordNow(c(), first));
    // The capture has to be over first; otherwise the next press would meet a recorder that still
    // runs.
    ASSERT_TRUE(waitUntil([&] { return m_rig->recorder().runningCount() == 0; }));
    EXPECT_TRUE(screen().recordShown());
    EXPECT_FALSE(screen().recording());
    // A new minute, so the next capture gets a file of its own.
    advance(61'000);

    drive(recording().toggleRecording());
    // On failure the snacks are printed, as they tell the reason a start was refused.
    ASSERT_EQ(recordingTitles(), QStringList{channel.title}) << snacks().join(u'|').toStdString();
    // One connection for the recording started before the player and one for the second. Reading
    // the relay again would have left the count at 1.
    EXPECT_EQ(logs.first()->connections(), 2) << "the second recording reads the provider, not the relay";
    EXPECT_EQ(snacks().last(), QStringLiteral("Recording started · ") + channel.title);
}

TEST_F(PlayerRecordingTest, ChangeChannelAndRecordAsksAndCancelChangesNothingWhileARecordingHereIsNeverLeft)
{
    const LiveZapContext zap = panelZap(3, 0);
    open(zap.entries.at(0), zap);
    const Playable other = zap.entries.at(2);
    // The hooks are how the guide reaches the player; the test calls them directly, without going
    // through a guide on screen.
    const auto hooks = c().read(playerProgrammeHooksProvider);
    ASSERT_TRUE(hooks.recordOffered);

    *m_switchAnswer = false;
    drive(hooks.switchAndRecord(2, other));
    ASSERT_EQ(m_asked->size(), 1);
    EXPECT_EQ(m_asked->first().title, QStringLiteral("Change channel and record?"));
    EXPECT_EQ(m_asked->first().body, QStringLiteral("This is on now, so recording it means watching it. ") + other.title
                                         + QStringLiteral(" will start playing and recording."));
    EXPECT_EQ(session().playable().contentId, zap.entries.at(0).contentId);
    // The one open is that of the first channel, so Cancel caused neither a zap nor a reopening.
    EXPECT_EQ(m_opens.size(), 1);
    EXPECT_TRUE(recordingTitles().isEmpty());
    // The question counts as a modal while it is up, and must not leave the screen blocked after
    // the answer.
    EXPECT_FALSE(screen().modalOpen());

    // The channel on screen records: "Change & record" neither zaps nor stops it.
    drive(recording().toggleRecording());
    ASSERT_EQ(recordingTitles(), QStringList{zap.entries.at(0).title});
    // Counted again after the recording began, because moving to the relay added an open of its
    // own.
    const int opens = int(m_opens.size());
    *m_switchAnswer = true;
    drive(hooks.switchAndRecord(2, other));
    // The question is still asked, and this time the answer is yes. What follows shows that even a
    // yes leaves the running recording, its channel and the stream alone.
    EXPECT_EQ(m_asked->size(), 2);
    EXPECT_EQ(session().playable().contentId, zap.entries.at(0).contentId);
    EXPECT_EQ(m_opens.size(), opens);
    EXPECT_EQ(recordingTitles(), QStringList{zap.entries.at(0).title});
    EXPECT_EQ(m_rig->recorder().runningCount(), 1);
}

TEST_F(PlayerRecordingTest, TheStripBooksTheRunningProgrammeFromNowToItsEnd)
{
    const LiveZapContext zap = panelZap(1, 0);
    const Playable item = zap.entries.at(0);
    open(item, zap);
    LiveEpgStripState &strip = *screen().epgStrip();
    // The schedule is loaded in the background, so the strip is empty at first and a key would
    // have nothing to book.
    ASSERT_TRUE(waitUntil([&] { return strip.hasProgrammes(); }));
    ASSERT_EQ(strip.title(), QStringLiteral("On now"));
    const qint64 pressedAt = m_clock.nowMs();
    // The running programme ends 1200 s after the second the schedule was built from. open() has
    // since moved the clock by 500 ms, so a booking from now to the end lasts at most 1199.5 s and
    // not the programme's full 1800 s.
    const qint64 endsAt = (m_scheduleNowS + 1200) * 1000;

    // The strip is given the focus before the key, and onKey() returns true when it has used the
    // key.
    strip.setFocused(true);
    EXPECT_TRUE(strip.onKey(Qt::Key_Return));
    ASSERT_TRUE(waitUntil([&] { return !snacks().isEmpty(); }));
    // The snack names the time of the press in local time, not the programme's start ten minutes
    // earlier.
    const QString at = formatClockTime(QDateTime::fromMSecsSinceEpoch(pressedAt).toLocalTime().time());
    EXPECT_EQ(snacks().last(), QStringLiteral("Recording scheduled: On now · ") + at
                                   + QStringLiteral(" — keep this computer awake with ZelvoView open"));
    const QList<ScheduledRecording> booked = bookings();
    ASSERT_EQ(booked.size(), 1);
    EXPECT_EQ(booked.first().title, item.title + QStringLiteral(" — On now"));
    // The service's list leaves the stream id out; the recorder's own row keeps it.
    const QList<QVariantMap> rows = runTask(m_rig->recorder().list());
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows.first().value(QStringLiteral("channelId")).toString(), *item.contentId);
    EXPECT_EQ(booked.first().playlistId, item.playlistId.value_or(QString()));
    // A request gives its length in whole seconds, so up to one second of difference is allowed at
    // the start and at the end.
    EXPECT_LE(std::abs(booked.first().startMs - pressedAt), 1000) << "from now";
    EXPECT_LE(std::abs(booked.first().startMs + booked.first().durationMs - endsAt), 1000) << "to its end";
}

TEST_F(PlayerRecordingTest, TheGuidesCancelTakesTheBookingAwayAndSaysSoInItsHintBar)
{
    const LiveZapContext zap = panelZap(2, 0);
    const Playable item = zap.entries.at(0);
    open(item, zap);
    const auto hooks = c().read(playerProgrammeHooksProvider);
    const qint64 nowS = m_clock.nowMs() / 1000;
    const EpgProgramme later = programme(QStringLiteral("Later"), nowS + 1800, nowS + 3600);
    // The programme begins in 30 minutes, so this makes a booking and does not start a recording.
    runTask(hooks.scheduleEpgRecording(later, item));
    // scheduledFor() answers from the list of bookings, so the list has to show the new one before
    // it is asked.
    ASSERT_TRUE(waitUntil([&] { return c().read(scheduledRecordingsProvider).valueOr({}).size() == 1; }));
    const std::optional<ScheduledRecording> booking = hooks.scheduledFor(later, item);
    ASSERT_TRUE(booking);

    screen().openLiveGuide();
    // The guide must be open before the cancel, because the message is expected in its hint bar
    // and not in a snack.
    ASSERT_TRUE(screen().guideOpen());
    runTask(hooks.cancelScheduled(*booking));
    EXPECT_EQ(screen().guide()->message(), QStringLiteral("Recording cancelled"));
    EXPECT_TRUE(bookings().isEmpty());
    // While the list reloads, valueOr({}) may give the empty fallback, which looks just like
    // having no bookings. Asking for a settled value as well keeps the wait from ending too early.
    ASSERT_TRUE(waitUntil([&] {
        const auto v = c().read(scheduledRecordingsProvider);
        return !v.isLoading() && v.valueOr({}).isEmpty();
    }));
    EXPECT_FALSE(hooks.scheduledFor(later, item));
}

TEST_F(PlayerRecordingTest, ABookingIsTheProgrammesOnlyOnItsChannelAndWithinAMinuteOfItsStart)
{
    const LiveZapContext zap = panelZap(2, 0);
    const Playable here = zap.entries.at(0);
    const Playable elsewhere = zap.entries.at(1);
    open(here, zap);
    // An hour ahead, so even the case that begins 59 s early is still a booking for the future.
    const qint64 startS = m_clock.nowMs() / 1000 + 3600;
    const EpgProgramme show = programme(QStringLiteral("Film"), startS, startS + 1800);
    struct Case
    {
        // Printed when a check fails, since the cases share the same lines.
        const char *name;
        const Playable *channel;
        qint64 offsetS;
        bool counts;
    };
    // The limit itself is outside: 59 s to either side belongs to the programme, 60 s does not.
    // The last case has the exact start, so nothing but the channel can rule it out.
    const Case cases[] = {
        {"same channel, 59 s later", &here, 59, true},
        {"same channel, 59 s earlier", &here, -59, true},
        {"same channel, 60 s later", &here, 60, false},
        {"another channel at the same start", &elsewhere, 0, false},
    };
    const auto hooks = c().read(playerProgrammeHooksProvider);
    // A case makes one booking, checks it and removes it again. The waits for a list of one, and
    // the use of first() for the cancel, depend on the list being empty at the start of a round.
    for (const Case &row : cases) {
        ScheduleRequest request;
        request.start = QDateTime::fromSecsSinceEpoch(startS + row.offsetS);
        request.durationSeconds = 1800;
        request.title = row.channel->title + QStringLiteral(" — Film");
        request.url = row.channel->url;
        request.channelId = *row.channel->contentId;
        request.playlistId = row.channel->playlistId.value_or(QString());
        ASSERT_TRUE(runTask(c().read(scheduleServiceProvider)->schedule(request))) << row.name;
        // The booking goes straight to the service here, so the provider is told to read the list
        // again.
        c().invalidate(scheduledRecordingsProvider);
        ASSERT_TRUE(waitUntil([&] { return c().read(scheduledRecordingsProvider).valueOr({}).size() == 1; })) << row.name;
        // Asks about the same programme on the same channel in all cases; what varies is the
        // booking it is held against.
        const std::optional<ScheduledRecording> found = hooks.scheduledFor(show, here);
        EXPECT_EQ(found.has_value(), row.counts) << row.name;
        runTask(c().read(scheduleServiceProvider)->cancel(bookings().first().id));
        // The same reload is needed after the cancel, or the next round would still find the old
        // booking.
        c().invalidate(scheduledRecordingsProvider);
        ASSERT_TRUE(waitUntil([&] {
            const auto v = c().read(scheduledRecordingsProvider);
            return !v.isLoading() && v.valueOr({}).isEmpty();
        }));
    }
}

TEST_F(PlayerRecordingTest, WatchHereOrdersTheRecordersOffAndOpensAgainThoughTheLineNeverCleared)
{
    const LiveZapContext zap = panelZap(1, 0);
    open(zap.entries.at(0), zap);
    // Set after the channel was opened, so the first open met a free line and the other device's
    // recording appears during play.
    m_line->busy = LineBusyAnswer{true, QStringLiteral("Kitchen PC is recording News"), QString()};
    m_line->ordered = 1;
    m_line->clear = false;
    // By then the session has asked about the line and learnt who holds it, which turns into the
    // error checked next.
    advance(12'500);
    ASSERT_EQ(session().error() ? session().error()->code() : QString(), QStringLiteral("taken_over"));
    // Goes through the buttons the card really offers, because errorCardAction() below is called
    // with the action directly and would not show that a button is missing.
    bool offered = false;
    for (const QVariant &button : screen().errorCardMap().value(QStringLiteral("buttons")).toList())
        offered = offered || button.toMap().value(QStringLiteral("action")).toInt() == int(CardAction::watchHere);
    ASSERT_TRUE(offered) << "the card offers watching here";

    // Nobody is named on the line any more, but `clear` stays false. The wait for the recorders to
    // stop thus ends without success, and the player is expected to open all the same.
    m_line->busy = LineBusyAnswer{};
    const int opens = int(m_opens.size());
    // Must exist before the action, as it collects the lines logged from then on.
    CategoryLog log("zv.player.session");
    screen().errorCardAction(int(CardAction::watchHere));
    ASSERT_TRUE(waitUntil([&] { return m_opens.size() > opens; }));
    EXPECT_EQ(m_line->stopOrders, 1);
    const QStringList lines = log.lines();
    // Gives -1 for a line that was not logged. The first check therefore proves that the order
    // went out, and the second that the answer about the line came after it; a missing answer
    // fails too, as -1 is not greater.
    const auto at = [&](const QString &line) { return lines.indexOf(line); };
    EXPECT_GE(at(QStringLiteral("TAKEOVER(player): ordered 1 recorder(s) to stop")), 0) << lines.join(u'\n').toStdString();
    EXPECT_GT(at(QStringLiteral("TAKEOVER(player): line clear=false")), at(QStringLiteral("TAKEOVER(player): ordered 1 recorder(s) to stop")));
    EXPECT_FALSE(session().error());
    EXPECT_FALSE(session().takeoverRecording());
    // The reopening starts afresh, with no error, no recorder's name and no reconnect steps
    // carried over from the time the line was taken.
    EXPECT_EQ(session().reconnectStep(), 0);
    EXPECT_EQ(m_opens.last().url, zap.entries.at(0).url);
}

} // namespace
} // namespace zv::test
