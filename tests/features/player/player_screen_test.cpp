/*
 * Drives the player page's controller with keys, pointer events, back and sheet answers, and
 * checks what the fake engine was asked to do and what the page would show. A test opens an item
 * or a channel list, lets fake time pass with runFor(), acts, and then compares the engine's
 * recorded opens, seeks, pauses, volumes and subtitle choices with the controller's state. The
 * channel picker, the track sheet and the window's focus are replaced by fields of the fixture, so
 * a test sets the answer and reads back the result. Fake time and the event loop are separate:
 * press() only lets queued work run, while timeouts need runFor(). Volume and language outlive a
 * test, so the code here resets the one and restores the other.
 */
#include "features/player/player_session_fixture.h"

#include "core/i18n/app_strings.h"
#include "core/i18n/locale_controller.h"
#include "core/prefs/preferences_store.h"
#include "data/repositories/settings_repository.h"
#include "features/player/pc_volume.h"
#include "features/player/player_screen_controller.h"
#include "features/player/player_sheets.h"
#include "state/active_content.h"
#include "state/recording_lines.h"
#include "state/subtitle_prefs.h"
#include "support/env_override.h"
#include "widgets/nav_clock.h"

#include <QSemaphore>
#include <QSignalSpy>

namespace zv::test {
namespace {

using namespace std::chrono;

// Stands for the page's window: which node holds the focus.
class ScriptedFocus final : public PlayerFocusSeat
{
public:
    // The string is borrowed, not owned, so it has to outlive the controller that holds this seat.
    explicit ScriptedFocus(QString *current) : m_current(current) {}
    QString focused() const override { return *m_current; }
    bool focus(const QString &label) override
    {
        *m_current = label;
        // Each request succeeds, so these tests do not cover a node that refuses the focus.
        return true;
    }

private:
    QString *m_current;
};

// Keeps the database's worker in one job until released (at the latest when it goes), so
// whatever is asked of the database meanwhile is answered only then.
class HeldDatabase
{
public:
    explicit HeldDatabase(AppDatabase &db) : m_gate(std::make_shared<QSemaphore>())
    {
        // The semaphore starts with no permits, so the job blocks the worker until release() adds
        // one. The job holds its own shared reference, so the semaphore stays alive even if this
        // object is gone before the worker wakes up.
        db.post([gate = m_gate](SqlConnection &) { gate->acquire(); }, nullptr, {});
    }
    ~HeldDatabase() { release(); }
    HeldDatabase(const HeldDatabase &) = delete;
    HeldDatabase &operator=(const HeldDatabase &) = delete;

    void release()
    {
        // A test may release by hand and the destructor releases again; the exchange lets only the
        // first call add a permit.
        if (!std::exchange(m_released, true))
            m_gate->release();
    }

private:
    std::shared_ptr<QSemaphore> m_gate;
    bool m_released = false;
};

// The player page's controller on a fake engine and a fake clock, without a window.
class PlayerScreenTest : public PlayerSessionTest
{
protected:
    std::vector<Override> extraOverrides() override
    {
        auto overrides = PlayerSessionTest::extraOverrides();
        overrides.push_back(playerSheetsProvider.overrideWithValue(PlayerSheets{
            [this](QObject *, QList<Playable> channels, int current) -> QCoro::Task<std::optional<int>> {
                // The picker answers within the same call, so pickerAnswer must be set before the
                // page opens it. An empty answer stands for leaving without a choice. The row
                // passed in is kept so a test can check which channel the page took as current.
                pickerOpenedAt.append(current);
                Q_UNUSED(channels)
                co_return pickerAnswer;
            },
            [this](QObject *, QList<AudioTrackInfo>, QList<SubtitleTrackInfo>) -> QCoro::Task<std::optional<TrackChoice>> {
                // Held open until the test answers.
                while (!trackAnswer) {
                    // The wait is on the fake clock, so an answer is noticed only at the next 100
                    // ms step: after setting trackAnswer a test must call runFor() before the
                    // sheet can close.
                    auto waiting = m_clock.sleep(100ms);
                    co_await waiting;
                }
                // Taking the answer also clears it, so a sheet opened later waits for an answer of
                // its own instead of reusing this one.
                co_return *std::exchange(trackAnswer, std::nullopt);
            }}));
        return overrides;
    }

    void SetUp() override
    {
        PlayerSessionTest::SetUp();
        // The session volume is shared by the whole process; without this a level or mute set by
        // one test would carry over into the next.
        PcVolume::setSession(PcVolume());
    }

    void TearDown() override
    {
        // The controller is attached to the base fixture's container, so it goes first, before the
        // base teardown runs.
        m_controller.reset();
        PlayerSessionTest::TearDown();
    }

    // Builds the page in the order it relies on here: the focus seat and the container are in
    // place before the launch is set. The launch is a child of the controller and goes with it.
    // Without a zap context the item plays outside any channel list.
    void open(Playable item, std::optional<LiveZapContext> zap = std::nullopt)
    {
        PlayerScreenArgs args;
        args.playable = std::move(item);
        args.zap = std::move(zap);
        m_controller = std::make_unique<PlayerScreenController>();
        m_controller->setFocusSeat(std::make_unique<ScriptedFocus>(&focus));
        m_controller->attach(c());
        m_controller->setLaunch(new PlayerLaunch(args, m_controller.get()));
        settle();
    }

    // Moves the clock and the playhead of the page's engine.
    void runFor(std::int64_t ms)
    {
        // Time moves in whole steps of 100 ms, so an odd length is rounded up: runFor(250) takes
        // three steps and moves 300 ms. Small steps let timers fall due in between instead of in
        // one jump.
        for (std::int64_t done = 0; done < ms; done += 100) {
            m_clock.advanceMs(100);
            // The playhead moves only while the session still holds this engine; otherwise the
            // clock alone goes on.
            if (m_engine && screen().session()->engine() == m_engine)
                m_engine->advance(100ms);
        }
        settle();
    }

    bool press(int key, bool repeat = false, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        // Returns whether the page consumed the key. Queued work has run by then, but no fake time
        // is added here, so several presses in a row happen at the same fake instant.
        const bool consumed = screen().handleKey(key, int(modifiers), repeat);
        settle();
        return consumed;
    }

    // Valid only between open() and the controller's reset; there is no null check.
    PlayerScreenController &screen() { return *m_controller; }
    // Lets posted work run (the focus step after a frame, queued coroutine resumptions).
    static void settle() { spin(5); }

    // A channel list of `count` entries on playlist "p", playing `index`.
    static LiveZapContext channels(int count, int index) { return liveChannelList(count, index); }

    // Plays entry `index` of a list of `count` channels.
    void openChannels(int count, int index)
    {
        // The item and the context's index come from the same list, so the page starts out aligned
        // with its entry.
        const LiveZapContext zap = channels(count, index);
        open(zap.entries.at(index), zap);
    }

    // Addresses in the order they were opened. Tests note the count beforehand and use mid() to
    // look at just the later ones.
    QStringList openedUrls() const
    {
        QStringList urls;
        for (const auto &opened : m_engine->opens())
            urls.append(opened.url);
        return urls;
    }

    // The controller's focus seat points at this string, so it is declared before m_controller and
    // destroyed after it.
    QString focus = QStringLiteral("playerSurface");
    std::optional<int> pickerAnswer;
    QList<int> pickerOpenedAt;
    // The outer optional says whether the test has answered yet, the inner one what was chosen; an
    // inner nullopt is a sheet closed without a choice.
    std::optional<std::optional<TrackChoice>> trackAnswer;
    std::unique_ptr<PlayerScreenController> m_controller;
};

TEST_F(PlayerScreenTest, KOnLiveShowsTheControlsWithoutPausingOrReopening)
{
    open(liveItem());
    runFor(500);
    ASSERT_FALSE(screen().controlsVisible());
    // Counted after the page has started, so the first open is not mistaken for one caused by the
    // key.
    const auto opens = m_engine->opens().size();

    EXPECT_TRUE(press(Qt::Key_K));
    EXPECT_TRUE(screen().controlsVisible());
    EXPECT_EQ(m_engine->pauses(), 0);
    EXPECT_EQ(m_engine->opens().size(), opens);
}

TEST_F(PlayerScreenTest, HeldRightRepeatsSeeksButHeldKTogglesOnce)
{
    open(filmItem());
    runFor(30'000);
    const Duration at = m_engine->position();

    press(Qt::Key_Right);
    press(Qt::Key_Right, true);
    press(Qt::Key_Right, true);
    ASSERT_EQ(m_engine->seeks().size(), 3);
    // Each step is 10 s and no time passes between the presses, so three of them land exactly 30 s
    // on. A repeat that started again from the old position would give less.
    EXPECT_EQ(m_engine->seeks().last(), at + 30s);

    press(Qt::Key_K);
    press(Qt::Key_K, true);
    press(Qt::Key_K, true);
    // If repeats toggled as well, the three events would be pause, play, pause: two pauses and one
    // play.
    EXPECT_EQ(m_engine->pauses(), 1);
    EXPECT_EQ(m_engine->plays(), 0);
}

TEST_F(PlayerScreenTest, SeeksStopAtTheStartAndAtTheEffectiveEnd)
{
    open(filmItem(600));
    runFor(4'000);
    // About 4 s in, a step of 10 s back would land at -6 s; the seek is held at zero.
    press(Qt::Key_Left);
    EXPECT_EQ(m_engine->seeks().last(), Duration{0});

    m_engine->setPosition(595s);
    // From 595 s a full step would reach 605 s, past the film's 600 s, so the seek stops at 600 s.
    press(Qt::Key_Right);
    EXPECT_EQ(m_engine->seeks().last(), Duration(600s));
}

TEST_F(PlayerScreenTest, BackHidesTheControlsThenLeaves)
{
    open(liveItem());
    runFor(500);
    screen().pointerMoved();
    ASSERT_TRUE(screen().controlsVisible());

    // The first back is spent on the controls: focus returns to the surface and the session goes
    // on. Only with the controls already hidden does back leave.
    screen().back();
    settle();
    EXPECT_FALSE(screen().controlsVisible());
    EXPECT_EQ(focus, QStringLiteral("playerSurface"));
    EXPECT_TRUE(m_page.pops.empty());
    EXPECT_FALSE(screen().session()->exiting());

    screen().back();
    settle();
    EXPECT_TRUE(screen().session()->exiting());
}

TEST_F(PlayerScreenTest, AspectCyclesFillStretchFitWithASnack)
{
    open(filmItem());
    QSignalSpy snacks(&screen(), &PlayerScreenController::snackRequested);
    screen().cycleAspect();
    EXPECT_EQ(screen().aspect(), PlayerScreenController::Aspect::fill);
    EXPECT_EQ(screen().videoFit(), int(PlayerEngine::VideoFit::Cover));
    ASSERT_EQ(snacks.size(), 1);
    EXPECT_EQ(snacks.at(0).at(0).toString(), QStringLiteral("%1: %2").arg(AppStrings::translate("en", "aspect_prefix"),
                                                                          AppStrings::translate("en", "aspect_fill")));
    // Two further steps finish the cycle of three and bring the aspect round to fit.
    screen().cycleAspect();
    screen().cycleAspect();
    EXPECT_EQ(screen().aspect(), PlayerScreenController::Aspect::fit);
}

TEST_F(PlayerScreenTest, ControlsFollowThePointerAndHideAfterSixSeconds)
{
    open(filmItem());
    runFor(1'000);
    EXPECT_FALSE(screen().controlsVisible());
    EXPECT_TRUE(screen().cursorHidden());

    // The hover event of a pointer resting where the page opened is no move.
    screen().pointerAt(QPointF(300, 200));
    // The first call only gives the page a position to compare with, and the second repeats it;
    // neither may show the controls. A difference of one pixel then counts as a move.
    screen().pointerAt(QPointF(300, 200));
    settle();
    EXPECT_FALSE(screen().controlsVisible());
    screen().pointerAt(QPointF(301, 200));
    settle();
    EXPECT_TRUE(screen().controlsVisible());
    EXPECT_EQ(focus, QStringLiteral("playerControls"));

    runFor(4'000);
    screen().pointerMoved(); // re-arms
    // This is 9.9 s after the controls first appeared but only 5.9 s after the last move, so they
    // must still be up. The next 200 ms make it 6.1 s and they hide.
    runFor(5'900);
    EXPECT_TRUE(screen().controlsVisible());
    runFor(200);
    EXPECT_FALSE(screen().controlsVisible());
    EXPECT_EQ(focus, QStringLiteral("playerSurface"));
}

TEST_F(PlayerScreenTest, ControlsStayWhileAFilmIsPausedOrTheTrackSheetIsOpen)
{
    open(filmItem());
    runFor(1'000);
    press(Qt::Key_K); // pauses and shows the controls
    ASSERT_EQ(m_engine->pauses(), 1);
    // Far beyond the six seconds after which the controls hide during playback, which shows that
    // the pause holds them.
    runFor(20'000);
    EXPECT_TRUE(screen().controlsVisible());

    press(Qt::Key_K); // plays again
    runFor(6'200);
    EXPECT_FALSE(screen().controlsVisible());

    screen().openSettings();
    settle();
    EXPECT_TRUE(screen().modalOpen());
    runFor(20'000);
    EXPECT_TRUE(screen().controlsVisible());
    // emplace() fills the outer optional with an empty inner one, meaning closed without a choice.
    // Assigning std::nullopt would clear the outer one instead and leave the sheet waiting.
    trackAnswer.emplace(std::nullopt);
    // Long enough for the sheet's 100 ms wait to notice the answer.
    runFor(200);
    EXPECT_FALSE(screen().modalOpen());
    runFor(6'200);
    EXPECT_FALSE(screen().controlsVisible());
}

TEST_F(PlayerScreenTest, AnErrorKeepsTheControlsUpOnTheCard)
{
    open(liveItem());
    runFor(1'000);
    screen().pointerMoved();
    m_engine->fail(QStringLiteral("unsupported_codec"));
    // The controls were shown just before the failure, so after 10 s the usual delay would have
    // hidden them; the error is what keeps them.
    runFor(10'000);
    ASSERT_TRUE(screen().hasError());
    EXPECT_TRUE(screen().controlsVisible());
    EXPECT_EQ(focus, QStringLiteral("errorCard"));
    EXPECT_FALSE(press(Qt::Key_K)); // the card's buttons take the keys
    EXPECT_EQ(screen().statusLayerValue(), int(PlayerScreenController::Error));
}

TEST_F(PlayerScreenTest, VolumeStepsMuteAndItsBadge)
{
    open(liveItem());
    runFor(500);
    press(Qt::Key_Down);
    EXPECT_EQ(m_engine->volumes().last(), 95.0);
    // One press followed by 19 repeats, so a held key keeps stepping. From 95 in steps of 5 that
    // would reach 195; the level stops at 100.
    for (int i = 0; i < 20; ++i)
        press(Qt::Key_Up, i > 0);
    EXPECT_EQ(m_engine->volumes().last(), 100.0);

    // Starts from silence without mute. Two presses of M must end audible at 10, since going back
    // to the old level of 0 would leave the viewer with no sound.
    PcVolume::setSession(PcVolume(0, false));
    press(Qt::Key_M);
    press(Qt::Key_M);
    EXPECT_EQ(PcVolume::session(), PcVolume(10, false));
    EXPECT_EQ(m_engine->volumes().last(), 10.0);

    // A volume step while muted also lifts the mute, and it counts from the stored level: 50
    // becomes 45.
    PcVolume::setSession(PcVolume(50, true));
    press(Qt::Key_Down);
    EXPECT_EQ(PcVolume::session(), PcVolume(45, false));

    // Presses half a second apart keep the badge until 1.4 s after the last.
    runFor(2'000);
    ASSERT_FALSE(screen().volumeBadgeVisible());
    for (int i = 0; i < 3; ++i) {
        // The presses fall at 0, 500 and 1,000 ms and the loop ends at 1,500 ms. A badge timed
        // from the first press would be gone by then. Counted from the last press, the checks
        // below fall at 1,300 ms, still shown, and at 1,500 ms, hidden.
        press(Qt::Key_Up);
        runFor(500);
    }
    EXPECT_TRUE(screen().volumeBadgeVisible());
    runFor(800);
    EXPECT_TRUE(screen().volumeBadgeVisible());
    runFor(200);
    EXPECT_FALSE(screen().volumeBadgeVisible());
}

TEST_F(PlayerScreenTest, ANewEngineStartsAtTheSessionVolume)
{
    PcVolume::setSession(PcVolume(30, true));
    open(liveItem());
    // The very first level sent must already respect the mute; looking at the last one would miss
    // a moment of sound at 30.
    EXPECT_EQ(m_engine->volumes().first(), 0.0);
}

TEST_F(PlayerScreenTest, RapidNextPressesOpenTheLatestTargetOnce)
{
    openChannels(10, 3);
    runFor(1'000);
    const auto before = m_engine->opens().size();
    // With opens held, the first press starts an open that stays unanswered, so the later presses
    // meet a page that is still switching and must not start opens of their own.
    m_engine->holdOpens = true;

    press(Qt::Key_PageUp);
    press(Qt::Key_PageUp);
    press(Qt::Key_PageUp);
    EXPECT_EQ(m_engine->opens().size(), before + 1);
    m_engine->releaseOpens(false);
    settle();
    // Opens are still being held, so the follow-up open that starts after the first release needs
    // a release too.
    m_engine->releaseOpens(false);
    settle();
    runFor(1'000);
    const QStringList urls = openedUrls().mid(before);
    EXPECT_EQ(urls, (QStringList{QStringLiteral("https://panel.example/live/u/p/4.ts"),
                                 QStringLiteral("https://panel.example/live/u/p/5.ts")}));
    EXPECT_EQ(screen().session()->zapContext()->index, 5);
    EXPECT_FALSE(screen().session()->zapping());
}

TEST_F(PlayerScreenTest, APickerChoiceDuringAnOpenIsTheNextOpen)
{
    openChannels(20, 0);
    runFor(1'000);
    const auto before = m_engine->opens().size();
    m_engine->holdOpens = true;
    press(Qt::Key_PageUp);
    pickerAnswer = 11;
    screen().openChannelPicker();
    settle();
    // The picker already starts at row 1, the channel being opened, and not at row 0, which was
    // playing before.
    EXPECT_EQ(pickerOpenedAt, QList<int>{1});
    m_engine->releaseOpens(false);
    settle();
    m_engine->releaseOpens(false);
    runFor(500);
    EXPECT_EQ(openedUrls().mid(before), (QStringList{QStringLiteral("https://panel.example/live/u/p/1.ts"),
                                                     QStringLiteral("https://panel.example/live/u/p/11.ts")}));
}

TEST_F(PlayerScreenTest, ThePickersCurrentRowOrBackOpensNothing)
{
    openChannels(8, 4);
    runFor(1'000);
    const auto before = m_engine->opens().size();
    // Row 4 is the channel already playing, so choosing it must not open it again. The second
    // round has an empty answer, as when the picker is left with back.
    pickerAnswer = 4;
    screen().openChannelPicker();
    runFor(500);
    pickerAnswer.reset();
    screen().openChannelPicker();
    runFor(500);
    EXPECT_EQ(m_engine->opens().size(), before);
    EXPECT_EQ(channelPickerOffset(4), 140.0);
    EXPECT_EQ(channelPickerOffset(1), 0.0);
}

TEST_F(PlayerScreenTest, NoZapPastTheEndOrAwayFromARecording)
{
    // Entry 2 is the last of three, so there is no next channel to move to.
    openChannels(3, 2);
    runFor(1'000);
    const auto before = m_engine->opens().size();
    EXPECT_FALSE(screen().nextEnabled());
    press(Qt::Key_PageUp);
    runFor(500);
    EXPECT_EQ(m_engine->opens().size(), before);

    ActiveRecording recording;
    recording.id = 1;
    recording.channelId = QStringLiteral("2");
    recording.title = QStringLiteral("Channel 2");
    recording.playlistId = QStringLiteral("p");
    // 3,599,000 ms is 59 minutes and 59 seconds. No fake time passes before the badge is read, so
    // its text can be compared exactly.
    recording.startedAtMs = m_clock.nowMs() - 3'599'000;
    c().set(activeRecordingsProvider, QList<ActiveRecording>{recording});
    settle();
    EXPECT_FALSE(screen().channelButtonsShown());
    EXPECT_TRUE(screen().recordingBadgeVisible());
    EXPECT_EQ(screen().recordingBadgeText(), QStringLiteral("59:59"));
    // Entry 1 lies before this one and could be opened, so only the running recording can be what
    // stops this key.
    press(Qt::Key_PageDown);
    runFor(500);
    EXPECT_EQ(m_engine->opens().size(), before);
}

TEST_F(PlayerScreenTest, OneStreamIdOnTwoPlaylistsAlignsToItsOwnEntry)
{
    LiveZapContext zap = channels(3, 0);
    // Both entries now have the content id 0 and differ only in their playlist. Matching by id
    // alone would find entry 0 first and leave the index there after the switch.
    zap.entries[1].contentId = QStringLiteral("0");
    zap.entries[1].playlistId = QStringLiteral("q");
    open(zap.entries[0], zap);
    runFor(1'000);
    Playable other = zap.entries[1];
    auto switching = screen().session()->switchToPlayable(other);
    settle();
    EXPECT_EQ(screen().session()->zapContext()->index, 1);
    auto back = screen().session()->switchToPlayable(zap.entries[0]);
    settle();
    EXPECT_EQ(screen().session()->zapContext()->index, 0);
}

TEST_F(PlayerScreenTest, BarsFollowTheZapListAndTheLength)
{
    openChannels(1, 0);
    runFor(500);
    EXPECT_FALSE(screen().channelButtonsShown());
    // Ends the old page before the next one is built. open() alone would create the new controller
    // first and only then destroy the old one.
    m_controller.reset();

    openChannels(4, 0);
    runFor(500);
    EXPECT_TRUE(screen().channelButtonsShown());
    EXPECT_FALSE(screen().previousEnabled());
    EXPECT_TRUE(screen().nextEnabled());
    m_controller.reset();

    Playable film = filmItem();
    // Without a length there is nothing to seek within, so the total shows dashes and the seek bar
    // is off.
    film.durationSeconds.reset();
    open(film);
    runFor(500);
    EXPECT_EQ(screen().durationText(), QStringLiteral("--:--"));
    EXPECT_FALSE(screen().seekEnabled());
}

TEST_F(PlayerScreenTest, StatusLayerBeforeAndAfterThePicture)
{
    // The engine opens but does not start playing by itself, which keeps the page in its state
    // before the picture. The hook stays set for the second open as well.
    m_prepareEngine = [](FakePlayerEngine &engine) { engine.autoPlay = false; };
    open(filmItem());
    runFor(500);
    EXPECT_EQ(screen().statusLayerValue(), int(PlayerScreenController::Preroll));
    m_controller.reset();

    open(liveItem());
    runFor(500);
    EXPECT_EQ(screen().statusLayerValue(), int(PlayerScreenController::Connecting));
    // Once the picture has started, a stall shows the ring and no longer the connecting layer.
    m_engine->setPlaying(true);
    runFor(500);
    m_engine->setBuffering(true);
    m_engine->tick();
    EXPECT_EQ(screen().statusLayerValue(), int(PlayerScreenController::Ring));
}

TEST_F(PlayerScreenTest, RememberedSubtitlesApplyOncePerOpen)
{
    const auto prefs = c().read(subtitlePrefsProvider);
    // The language is stored in capitals while the track reports it in lower case, so the match
    // has to ignore case. The wanted track is the second one, so simply taking the first would
    // fail the test.
    prefs->setFor(SubtitlePrefs::showKey(QStringLiteral("55"), QStringLiteral("p"), std::nullopt), QStringLiteral("ENG"));
    m_prepareEngine = [](FakePlayerEngine &engine) {
        engine.subtitles = {SubtitleTrackInfo{QStringLiteral("1"), std::nullopt, QStringLiteral("fre"), false},
                            SubtitleTrackInfo{QStringLiteral("2"), std::nullopt, QStringLiteral("eng"), false}};
    };
    open(filmItem());
    runFor(2'000);
    // Two seconds of playback would reveal a choice that is applied again and again; exactly one
    // is expected.
    ASSERT_EQ(m_engine->subtitleChoices().size(), 1);
    EXPECT_EQ(m_engine->subtitleChoices().at(0)->id, QStringLiteral("2"));

    // The viewer's own choice is stored and not overridden in this open.
    screen().openSettings();
    settle();
    trackAnswer.emplace(TrackChoice{TrackChoice::Kind::subtitleOff, -1});
    runFor(2'000);
    // One choice from the open and one from the viewer. A third would mean the remembered language
    // had been applied over the viewer's decision.
    EXPECT_EQ(m_engine->subtitleChoices().size(), 2);
    EXPECT_EQ(prefs->choiceFor(SubtitlePrefs::showKey(QStringLiteral("55"), QStringLiteral("p"), std::nullopt)),
              QStringLiteral("__off__"));
}

TEST_F(PlayerScreenTest, AlwaysShownSubtitlesThatLoadAfterTheOpenStillApply)
{
    // The setting is stored before the worker is held; a write queued after that would wait behind
    // the blocked job.
    runTask(c().read(settingsRepositoryProvider)->setSubtitlesEnabled(true));
    HeldDatabase held(db());
    open(filmItem());
    runFor(1'000);
    // Confirms that the hold works: the film is already open while the settings are still unread.
    ASSERT_TRUE(c().read(settingsProvider).isLoading());

    held.release();
    // The worker runs in real time, which the fake clock does not move, so this waits for the
    // actual load.
    ASSERT_TRUE(waitUntil([&] { return !c().read(settingsProvider).isLoading(); }));
    // The tracks appear only after the settings have loaded, so the page must still act on them
    // well after the open. With no remembered language the first track is taken.
    m_engine->subtitles = {SubtitleTrackInfo{QStringLiteral("1"), std::nullopt, QStringLiteral("fre"), false},
                           SubtitleTrackInfo{QStringLiteral("2"), std::nullopt, QStringLiteral("eng"), false}};
    runFor(1'000);
    ASSERT_EQ(m_engine->subtitleChoices().size(), 1);
    ASSERT_TRUE(m_engine->subtitleChoices().at(0));
    EXPECT_EQ(m_engine->subtitleChoices().at(0)->id, QStringLiteral("1"));
}

TEST_F(PlayerScreenTest, AlwaysShownSubtitlesThatLoadAfterTheViewersChoiceWaitForTheNextOpen)
{
    runTask(c().read(settingsRepositoryProvider)->setSubtitlesEnabled(true));
    HeldDatabase held(db());
    m_prepareEngine = [](FakePlayerEngine &engine) {
        engine.subtitles = {SubtitleTrackInfo{QStringLiteral("1"), std::nullopt, QStringLiteral("fre"), false},
                            SubtitleTrackInfo{QStringLiteral("2"), std::nullopt, QStringLiteral("eng"), false}};
    };
    open(filmItem());
    runFor(2'000);
    ASSERT_TRUE(c().read(settingsProvider).isLoading());
    screen().openSettings();
    settle();
    trackAnswer.emplace(TrackChoice{TrackChoice::Kind::subtitleOff, -1});
    runFor(2'000);
    ASSERT_EQ(m_engine->subtitleChoices().size(), 2); // nothing remembered yet, then the viewer's off

    held.release();
    ASSERT_TRUE(waitUntil([&] { return !c().read(settingsProvider).isLoading(); }));
    runFor(2'000);
    EXPECT_EQ(m_engine->subtitleChoices().size(), 2); // the viewer's choice stands in this open

    // A retry counts as a new open, so the setting now loaded applies and selects the first track,
    // although the viewer had turned subtitles off in the open before.
    auto reopening = screen().session()->retryOpen();
    Q_UNUSED(reopening)
    runFor(2'000);
    ASSERT_EQ(m_engine->subtitleChoices().size(), 3);
    ASSERT_TRUE(m_engine->subtitleChoices().at(2));
    EXPECT_EQ(m_engine->subtitleChoices().at(2)->id, QStringLiteral("1"));
}

// Dates name their day and month in English whatever the interface language, the controls'
// as the top bar's.
TEST_F(PlayerScreenTest, TheControlsDateIsEnglishInEveryLanguageAsTheTopBars)
{
    // Fixes the local zone, because the date depends on it: at 22:13 UTC, a zone two hours ahead
    // already has 15 November.
    const LocalTimeZone utc("UTC");
    const QString chosen = LocaleController::instance().chosenLanguage();
    open(liveItem());
    // The fake clock reads 22:13 UTC on Tuesday 14 November 2023.
    const QDate today(2023, 11, 14);
    for (const char *code : {"en", "de", "fr", "ar", "ja"}) {
        LocaleController::instance().setLanguage(QString::fromLatin1(code));
        // A failed EXPECT lets the loop go on to the code below that restores the language. An
        // ASSERT would return early and leave the changed language behind.
        EXPECT_EQ(screen().dateText(), QStringLiteral("Tue, 14 Nov")) << code;
        // One below the width for the full weekday makes the top bar use its short form, the one
        // the controls show.
        EXPECT_EQ(screen().dateText(), NavClockState::dateTextFor(today, NavClockState::kFullWeekdayWidth - 1)) << code;
    }
    // The language is process-wide and kept on disk: left as it was found.
    LocaleController::instance().setLanguage(chosen);
    // Writes the restored language out now, so that a test language does not remain on disk.
    PreferencesStore::instance().flush();
}

} // namespace
} // namespace zv::test
