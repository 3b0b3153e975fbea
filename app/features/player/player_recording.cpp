/*
 * Records from the player: the channel on screen now, another channel after zapping to it, or a
 * programme later through a booking. A recording needs the provider's line, so the player's engine
 * is stopped first, the recorder starts, and the player then moves to the recorder's relay if
 * there is one. The session keeps the provider's address meanwhile, and stopping goes back to it.
 * The methods are coroutines that outlast the page: each takes a life check before its waits and
 * tests it, mostly with mounted(), before touching members again.
 */
#include "features/player/player_recording.h"

#include "core/async/clock.h"
#include "core/i18n/locale_controller.h"
#include "core/reactive/provider_container.h"
#include "core/reactive/ref.h"
#include "data/models/live_channel.h"
#include "features/player/player_guide.h"
#include "features/player/player_log.h"
#include "features/player/player_screen_controller.h"
#include "features/player/player_session.h"
#include "state/maker_service.h"
#include "state/preference_switches.h"
#include "widgets/popup_stage.h"
#include "widgets/programme_actions.h"

#include <QDateTime>
#include <QUrl>

namespace zv {

namespace {

const QUrl kSwitchRecordDialogUrl(QStringLiteral("qrc:/qt/qml/ZelvoView/PlayerSwitchRecordDialog.qml"));

// This recorder only runs while the program does.
const QString kKeepAwakeTail = QStringLiteral("keep this computer awake with ZelvoView open");

QCoro::Task<bool> askSwitchRecordInDialog(QObject *context, QString title, QString body)
{
    auto asking = askPopup(context, kSwitchRecordDialogUrl,
                           withRootNavigator({{QStringLiteral("title"), title}, {QStringLiteral("body"), body}}));
    const bool confirmed = co_await std::move(asking);
    co_return confirmed;
}

// Two items without a content id do not count as the same, so a missing id cannot pass for a
// successful zap.
bool sameContent(const Playable &a, const Playable &b)
{
    return a.contentId && b.contentId && *a.contentId == *b.contentId;
}

} // namespace

const Provider<PlayerSwitchRecordAsker> playerSwitchRecordAskerProvider =
    Provider<PlayerSwitchRecordAsker>([](Ref &) { return PlayerSwitchRecordAsker(&askSwitchRecordInDialog); })
        .named("playerSwitchRecordAskerProvider");

// Starts out null, and the weak pointer turns null by itself when the player's recording object is
// destroyed.
const SettableProvider<QPointer<PlayerRecording>> mountedPlayerRecordingProvider =
    SettableProvider<QPointer<PlayerRecording>>(QPointer<PlayerRecording>()).named("mountedPlayerRecordingProvider");

// The container, screen and clock are held by reference and must outlive this object.
PlayerRecording::PlayerRecording(ProviderContainer &ref, PlayerScreenController &screen, Clock &clock)
    : m_ref(ref), m_screen(screen), m_clock(clock)
{
}

PlayerRecording::~PlayerRecording() = default;

bool PlayerRecording::mounted() const
{
    const PlayerSession *session = m_screen.session();
    return session && session->mounted();
}

void PlayerRecording::say(const QString &text)
{
    m_screen.snack(text);
}

// ---- record now ----

QCoro::Task<void> PlayerRecording::toggleRecording()
{
    // The busy flag is raised before the first wait, so a second press during a start or stop
    // returns here instead of running a second one beside it.
    if (m_recordBusy || !mounted())
        co_return;
    m_recordBusy = true;
    Q_EMIT changed();
    m_screen.keepControls();
    const LifeCheck alive = m_life.check();
    const Playable item = m_screen.session()->playable();
    try {
        // startRecording dereferences the content id without a test and depends on this branch.
        if (!item.contentId || item.contentId->isEmpty()) {
            say(uiText(QStringLiteral("recording_failed")));
        } else if (const std::optional<ActiveRecording> running
                   = readRecordingForChannel(m_ref, *item.contentId, item.title, item.playlistId)) {
            auto stopping = stopRecording(*running);
            co_await std::move(stopping);
        } else {
            auto starting = startRecording();
            co_await std::move(starting);
        }
    } catch (...) {
        if (alive && mounted())
            say(uiText(QStringLiteral("recording_failed")));
    }
    // The flag is lowered even when the page is no longer mounted, as long as this object exists;
    // after its destruction there is no flag to lower.
    if (!alive)
        co_return;
    m_recordBusy = false;
    Q_EMIT changed();
}

QCoro::Task<void> PlayerRecording::startRecording()
{
    const LifeCheck alive = m_life.check();
    // The life check comes first, because mounted() reads members that are gone once this object
    // is.
    const auto here = [&] { return alive && mounted(); };
    const Playable item = m_screen.session()->playable();

    // Space is checked while the stream still plays, so a refusal for lack of room leaves playback
    // untouched.
    auto checking = recordingStorageLow(m_ref);
    const bool low = co_await std::move(checking);
    if (!here())
        co_return;
    if (low) {
        say(uiText(recordingStorageKey(QStringLiteral("recording_no_space"))));
        co_return;
    }
    auto warning = recordingSpaceWarning(m_ref, pcRecordingWording(&uiText));
    const std::optional<QString> spaceWarning = co_await std::move(warning);
    if (!here())
        co_return;
    // Unlike the check above, this is just a notice and the recording goes on.
    if (spaceWarning)
        say(*spaceWarning);

    // On a relay whose recording ended elsewhere the provider's address is the one to record:
    // the relay only serves a finished file.
    const std::optional<QString> liveUrl = m_screen.session()->recordingLiveUrl();
    // For example, an item on a local relay with a stored provider address records from that
    // address, while an item playing straight from the provider records from its own url.
    const QString source = item.isLocalRelay() && liveUrl && !liveUrl->isEmpty() ? *liveUrl : item.url;
    // The provider's connection closes before the recorder opens its own on the same line.
    m_screen.session()->setRecordingLiveUrl(source);
    if (PlayerEngine *engine = m_screen.session()->engine()) {
        auto stopping = engine->stop();
        co_await std::move(stopping);
    }
    if (!here())
        co_return;
    // A short rest after the engine's stop, before the recorder opens its connection.
    auto pausing = m_clock.sleep(kRecordAfterEngineStop);
    co_await std::move(pausing);
    if (!here())
        co_return;

    auto starting = startRecordNowRaw(m_ref, *item.contentId, item.playlistId, item.title, source, item.isAdult);
    const bool started = co_await std::move(starting);
    if (!here())
        co_return;
    qCInfo(lcPlayer).noquote() << "RECORDING(player): record-now of" << item.title << (started ? "started" : "failed");
    if (!started) {
        // The engine was stopped for the recorder, so after a failed start the player has to be
        // sent back to the source or it would stay blank.
        say(uiText(QStringLiteral("recording_failed")));
        auto back = switchTo(source);
        co_await std::move(back);
        co_return;
    }
    m_recStartedAt = m_clock.nowMs();
    Q_EMIT changed();
    // The recording is looked up again because the start answers just yes or no, and the relay's
    // address is found in the entry.
    const std::optional<ActiveRecording> running = readRecordingForChannel(m_ref, *item.contentId, item.title, item.playlistId);
    if (running && running->relayUrl) {
        auto relay = switchTo(*running->relayUrl);
        co_await std::move(relay);
    }
    if (here())
        say(uiText(QStringLiteral("recording_started")) + QStringLiteral(" · ") + item.title);
}

// The recording is taken by value, as its file path is still needed after the wait. An exception
// from the stop passes to toggleRecording, which tells the viewer.
QCoro::Task<void> PlayerRecording::stopRecording(ActiveRecording running)
{
    const LifeCheck alive = m_life.check();
    auto stopping = stopRecordNow(m_ref, running);
    co_await std::move(stopping);
    if (!alive)
        co_return;

    // A size that cannot be read is no reason to tell the viewer the recording is lost.
    bool saved = true;
    if (!running.filePath.isEmpty()) {
        try {
            saved = recordingProgress(running.filePath).bytes > 0;
        } catch (...) {
            saved = true;
        }
    }
    const QString text = saved ? uiText(QStringLiteral("recording_stopped"))
                               : QStringLiteral("Nothing was saved — this channel isn't broadcasting right now");
    // Cleared before the mounted check, so the start time does not survive a recording that ended
    // while the page was closing.
    m_recStartedAt.reset();
    Q_EMIT changed();
    if (!mounted())
        co_return;

    const std::optional<QString> liveUrl = m_screen.session()->recordingLiveUrl();
    // Without a provider address there is nothing to go back to, so the player closes; the text is
    // shown first, while the page can still show it.
    if (!liveUrl || liveUrl->isEmpty()) {
        say(text);
        auto leaving = m_screen.session()->exit();
        co_await std::move(leaving);
        co_return;
    }
    auto back = switchTo(*liveUrl);
    co_await std::move(back);
    // Said after the switch, which is itself a wait, hence the fresh check.
    if (alive && mounted())
        say(text);
}

QCoro::Task<void> PlayerRecording::switchTo(QString url)
{
    // Just the address changes. The ids and title stay, so a later lookup still finds the
    // recording for this channel.
    Playable item = m_screen.session()->playable();
    item.url = std::move(url);
    auto switching = m_screen.session()->switchToPlayable(std::move(item));
    co_await std::move(switching);
}

// ---- another channel ----

QCoro::Task<void> PlayerRecording::switchAndRecord(int index, Playable on)
{
    // Asks, zaps and then records through toggleRecording, so the same busy flag and start
    // sequence apply as for a press on the record button.
    if (!mounted())
        co_return;
    const LifeCheck alive = m_life.check();
    const PlayerSwitchRecordAsker asker = m_ref.read(playerSwitchRecordAskerProvider);
    const QString body = QStringLiteral("This is on now, so recording it means watching it. ") + on.title
                         + QStringLiteral(" will start playing and recording.");
    auto asking = m_screen.askAsModal(asker(&m_screen, QStringLiteral("Change channel and record?"), body));
    const bool confirmed = co_await std::move(asking);
    if (!confirmed || !alive || !mounted())
        co_return;
    // The guide is closed once the viewer has agreed; a refusal leaves it open.
    if (PlayerGuideController *guide = m_screen.guide())
        guide->closeGuide();
    auto zapping = m_screen.session()->zapTo(index, false);
    co_await std::move(zapping);
    // Zapping is refused while the channel on screen records: then nothing more happens.
    if (!alive || !mounted() || !sameContent(m_screen.session()->playable(), on))
        co_return;
    auto recording = toggleRecording();
    co_await std::move(recording);
}

// ---- bookings ----

QCoro::Task<void> PlayerRecording::scheduleEpgRecording(EpgProgramme programme, std::optional<Playable> on)
{
    // Books a programme on the given channel, or on the one on screen when none is given.
    if (!mounted())
        co_return;
    m_screen.keepControls();
    const LifeCheck alive = m_life.check();
    const Playable channel = on ? *on : m_screen.session()->playable();
    // Programme times are in seconds and the clock in milliseconds. A programme from 1000 s to
    // 4600 s, booked at 1600000 ms, starts at 1600000 and lasts 3000 s; one still to come keeps
    // its own start.
    const qint64 startMs = std::max<qint64>(programme.start() * 1000, m_clock.nowMs());
    const qint64 endMs = programme.stop() * 1000;
    // A programme that is already over is dropped without a message.
    if (endMs <= startMs)
        co_return;

    const QString title = channel.title + QStringLiteral(" — ") + programme.title();
    // A local reference to the container, because after the waits this object may be gone and
    // m_ref could not be reached through it.
    ProviderContainer &ref = m_ref;
    const RecordPadding padding = m_ref.read(recordPaddingProvider);
    ScheduleRequest request;
    request.durationSeconds = (endMs - startMs) / 1000;
    request.start = QDateTime::fromMSecsSinceEpoch(startMs);
    request.title = title;
    request.url = channel.url;
    // As the guides book: the recorder rebuilds the address with the line's login from these.
    request.channelId = channel.contentId.value_or(QString());
    request.playlistId = channel.playlistId.value_or(QString());
    request.padBeforeMinutes = padding.before;
    request.padAfterMinutes = padding.after;
    // The shared pointer keeps the service alive in this frame while the booking is under way.
    const std::shared_ptr<ScheduleService> service = m_ref.read(scheduleServiceProvider);
    bool booked = false;
    try {
        // The adult mark goes in under the same title as the request and before it. If marking
        // throws, no booking is made.
        auto marking = markRecordingAdult(m_ref, title, channel.isAdult);
        co_await std::move(marking);
        auto booking = service->schedule(std::move(request));
        booked = co_await std::move(booking);
    } catch (...) {
        booked = false;
    }
    // The list follows the booking even when the player has gone meanwhile.
    if (booked)
        ref.invalidate(scheduledRecordingsProvider);
    if (!alive || !mounted())
        co_return;
    if (!booked) {
        say(uiText(QStringLiteral("recording_failed")));
        co_return;
    }
    // The time shown is the real start in local time, so for a programme already on air it is the
    // moment of booking.
    const QString at = formatClockTime(QDateTime::fromMSecsSinceEpoch(startMs).toLocalTime().time());
    say(uiText(QStringLiteral("recording_scheduled")) + QStringLiteral(": ") + programme.title() + QStringLiteral(" · ") + at
        + QStringLiteral(" — ") + kKeepAwakeTail);
}

std::optional<ScheduledRecording> PlayerRecording::scheduledFor(const EpgProgramme &programme, const Playable &on) const
{
    // Matched on the channel's title and playlist, not on the joined title that a booking is
    // stored under.
    return ProgrammeActions(m_ref).bookingFor(programme, on.title, on.playlistId);
}

QCoro::Task<void> PlayerRecording::cancelScheduled(ScheduledRecording booking)
{
    const LifeCheck alive = m_life.check();
    // Lives in this frame: the cancel runs on it across its waits.
    ProgrammeActions actions(m_ref);
    auto cancelling = actions.cancel(std::move(booking));
    const QString text = co_await std::move(cancelling);
    if (!alive || !mounted())
        co_return;
    // The outcome is told in the guide; with no guide there it goes unsaid.
    if (PlayerGuideController *guide = m_screen.guide())
        guide->say(text);
}

// ---- the line ----

QCoro::Task<void> PlayerRecording::watchHereOverRecording()
{
    // Frees the line from other recorders and opens the channel here: first the order to stop,
    // then the wait for them, then the retry.
    if (!mounted())
        co_return;
    const LifeCheck alive = m_life.check();
    const std::shared_ptr<ZelvonetRepository> service = m_ref.read(zelvonetRepositoryProvider);
    // Read before the waits, since the page and its session may be gone by the time it is used.
    const QString playlistId = m_screen.session()->playable().playlistId.value_or(QString());
    int ordered = 0;
    try {
        auto ordering = service->stopOtherRecordings();
        ordered = co_await std::move(ordering);
    } catch (...) {
        // A failed order counts as 0 and the wait still follows, as recorders may be stopping for
        // another reason.
        ordered = 0;
    }
    qCInfo(lcPlayer).noquote() << QStringLiteral("TAKEOVER(player): ordered ") + QString::number(ordered)
                                          + QStringLiteral(" recorder(s) to stop");
    bool clear = false;
    try {
        auto waiting = service->waitForRecordersToStop(playlistId);
        clear = co_await std::move(waiting);
    } catch (...) {
        clear = false;
    }
    // The answer goes to the log and decides nothing: the retry below runs whether the line is
    // clear or not.
    qCInfo(lcPlayer).noquote() << QStringLiteral("TAKEOVER(player): line clear=")
                                          + (clear ? QStringLiteral("true") : QStringLiteral("false"));
    if (!alive || !mounted())
        co_return;
    // The line may free itself a moment later; opening again is the viewer's best chance.
    m_screen.session()->clearTakeover();
    auto retrying = m_screen.session()->retryOpen();
    co_await std::move(retrying);
}

} // namespace zv
