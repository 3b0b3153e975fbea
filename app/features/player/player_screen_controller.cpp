/*
 * Drives the player page: it joins the launch arguments, a playback session, the in-player guide,
 * recording and the programme strip, and offers their state to the page as plain values. Nothing
 * runs until both the container and the launch have arrived; startWhenReady then builds the parts
 * once and starts the session. A session change goes through onSessionChanged, which rebinds the
 * watched providers when the item's key differs and then signals changed() so that the page can
 * read the getters again. Viewer actions go the other way, to the session or the recording.
 * Leaving ends in popWith, which hands the result to the route.
 */
#include "features/player/player_screen_controller.h"

#include "core/async/clock.h"
#include "core/i18n/app_strings.h"
#include "core/i18n/locale_controller.h"
#include "core/navigation/navigator.h"
#include "core/reactive/holder_engine.h"
#include "core/reactive/view_ref.h"
#include "core/shell/device_tier.h"
#include "core/text/duration_formatter.h"
#include "features/player/catchup_clock.h"
#include "features/player/pc_volume.h"
#include "features/player/player_cards.h"
#include "features/player/player_guide.h"
#include "features/player/player_launch.h"
#include "features/player/player_programme_hooks.h"
#include "features/player/player_recording.h"
#include "player/player_services.h"
#include "state/catalog/other_versions.h"
#include "state/content_actions/content_action_hooks.h"
#include "state/guide/guide_days.h"
#include "state/live/live_schedules.h"
#include "state/preference_switches.h"
#include "state/recording_lines.h"
#include "widgets/dpad_focus.h"

#include <QGuiApplication>
#include <QQuickWindow>
#include <QTimer>

using namespace std::chrono;

namespace zv {

namespace {

// Reads the language at the time of the call, so a text fetched after a language switch comes in
// the new one. errorCardMap also passes this function on as the card's text source.
QString screenText(const QString &key)
{
    return AppStrings::translate(LocaleController::instance().language(), key);
}

// The page's focus nodes in its window.
class WindowFocusSeat final : public PlayerFocusSeat
{
public:
    // Registering a label again replaces the item held under it.
    void add(const QString &label, QQuickItem *item) { m_nodes.insert(label, item); }

    QString focused() const override
    {
        // The test is for the very item: when a child inside a registered item has the active
        // focus, that item does not count as focused.
        for (auto it = m_nodes.cbegin(); it != m_nodes.cend(); ++it) {
            QQuickItem *item = it.value();
            if (item && item->window() && item->window()->activeFocusItem() == item)
                return it.key();
        }
        // Empty when no registered item has the focus, which includes items that are gone or not
        // in a window.
        return {};
    }

    // A label that was never registered, or whose item has been destroyed, passes a null item to
    // moveFocus.
    bool focus(const QString &label) override { return moveFocus(m_nodes.value(label)); }

private:
    // The page owns the items. A destroyed one leaves a null pointer under its label, which
    // focused() steps over.
    QHash<QString, QPointer<QQuickItem>> m_nodes;
};

QString aspectKey(PlayerScreenController::Aspect aspect)
{
    // fit leaves the switch for the shared return, so a value outside the enum also ends up as
    // fit.
    switch (aspect) {
    case PlayerScreenController::Aspect::fill:
        return QStringLiteral("aspect_fill");
    case PlayerScreenController::Aspect::stretch:
        return QStringLiteral("aspect_stretch");
    case PlayerScreenController::Aspect::fit:
        break;
    }
    return QStringLiteral("aspect_fit");
}

} // namespace

// The focus seat and the strip state exist from construction, because the page can register focus
// nodes before the session is there. The session, guide, recording and timers wait for
// startWhenReady.
PlayerScreenController::PlayerScreenController(QObject *parent)
    : ContainerBoundController(parent), m_focus(std::make_unique<WindowFocusSeat>()),
      m_epgStrip(std::make_unique<LiveEpgStripState>())
{
    connect(qGuiApp, &QGuiApplication::applicationStateChanged, this, &PlayerScreenController::onApplicationStateChanged);
}

PlayerScreenController::~PlayerScreenController()
{
    // The provider is cleared only while it still names this player's recording. If another player
    // has put its own there since, wiping it would cut the guide and the strip off from that one.
    if (m_container && m_recording && m_container->read(mountedPlayerRecordingProvider) == m_recording.get())
        m_container->set(mountedPlayerRecordingProvider, QPointer<PlayerRecording>());
    // The recording and the guide were built with a reference to this controller, and the
    // recording works on its session, so both go while the session still exists.
    m_recording.reset();
    m_guide.reset();
    m_stripRef.reset();
    // Its view goes with the page's items, a moment later.
    m_epgStrip->stop();
    // release() gives up ownership, so the member's own destruction does not delete the object a
    // second time; the event loop deletes it later.
    m_epgStrip.release()->deleteLater();
    m_hideTimer.reset();
    m_volumeBadgeTimer.reset();
    // dispose() ends the session's work here; the object itself is freed afterwards with the other
    // members.
    if (m_session)
        m_session->dispose();
    m_ref.reset();
}

// The launch, the page and the container may arrive in any order. Each setter tries to start, and
// the attempt that finds both the container and the launch does the work.
void PlayerScreenController::setLaunch(PlayerLaunch *launch)
{
    if (m_launch == launch)
        return;
    m_launch = launch;
    Q_EMIT launchChanged();
    startWhenReady();
}

void PlayerScreenController::setPage(QQuickItem *page)
{
    if (m_pageItem == page)
        return;
    // The page is no condition for starting. It is what route() uses to find the route, so a page
    // that comes after the start is picked up by the route lookup.
    m_pageItem = page;
    Q_EMIT pageChanged();
    startWhenReady();
}

// Nodes registered so far go away with the old seat. With a seat of another type in place,
// registerFocusNode does nothing.
void PlayerScreenController::setFocusSeat(std::unique_ptr<PlayerFocusSeat> seat)
{
    m_focus = std::move(seat);
}

void PlayerScreenController::registerFocusNode(const QString &label, QQuickItem *item)
{
    if (auto *seat = dynamic_cast<WindowFocusSeat *>(m_focus.get()))
        seat->add(label, item);
}

bool PlayerScreenController::focusedOn(const QString &label) const
{
    return m_focus && m_focus->focused() == label;
}

void PlayerScreenController::onAttached(ProviderContainer &container)
{
    m_container = &container;
    startWhenReady();
}

void PlayerScreenController::startWhenReady()
{
    // An existing session means the start has been done, which makes repeated calls harmless and
    // keeps a later launch from replacing a running session.
    if (m_session || !m_container || !m_launch)
        return;
    // Read first, since the timers, the strip, the guide and the recording below are all given
    // this clock.
    m_clock = m_container->read(playerClockProvider);
    m_hideTimer = std::make_unique<ClockTimer>(*m_clock);
    m_volumeBadgeTimer = std::make_unique<ClockTimer>(*m_clock);
    m_ref = std::make_unique<ViewRef>(*m_container);
    m_stripRef = std::make_unique<ViewRef>(*m_container);
    m_epgStrip->setClock(m_clock);
    m_session = std::make_unique<PlayerSession>(*m_container, m_launch->args(), *this);
    m_guide = std::make_unique<PlayerGuideController>(*m_container, *this, *m_clock);
    connect(m_guide.get(), &PlayerGuideController::changed, this, &PlayerScreenController::changed);
    // Comes after the session because it works on it through this controller.
    m_recording = std::make_unique<PlayerRecording>(*m_container, *this, *m_clock);
    connect(m_recording.get(), &PlayerRecording::changed, this, &PlayerScreenController::changed);
    // From here the record actions of the guide and the strip can reach this player; the
    // destructor takes the entry back.
    m_container->set(mountedPlayerRecordingProvider, QPointer<PlayerRecording>(m_recording.get()));
    // Connected before start(), so that changes signalled during the start already reach
    // onSessionChanged.
    connect(m_session.get(), &PlayerSession::changed, this, &PlayerScreenController::onSessionChanged);
    // The view gives the route its item only after making the page, so the route may not be
    // known yet; it is looked up again whenever some route gets its item.
    if (!resolveRoute()) {
        // The connection drops itself at the first successful lookup. Until then m_route is null,
        // and routeIsCurrent and popWith look the route up themselves.
        if (Navigator *navigator = Navigator::rootNavigator())
            m_routeLookup = connect(navigator, &Navigator::routeItemsChanged, this, [this] {
                if (resolveRoute())
                    disconnect(m_routeLookup);
            });
    }
    m_session->start();
    // Covers a start that signalled no change. If one was signalled, the key already matches and
    // this call returns at once.
    watchItem();
    Q_EMIT engineChanged();
    changed();
    if (m_launch->args().openGuide) {
        const auto alive = m_life.check();
        // After the page's first frame.
        QTimer::singleShot(0, this, [this, alive] {
            // Checked when the timer fires, not when it is set: the session may have ended by
            // then. Without a channel list there is nothing to guide through, and the request is
            // dropped silently.
            if (alive && m_session && m_session->mounted() && m_session->zapContext())
                openLiveGuide();
        });
    }
}

// The holders the page shows follow the item on screen, which a zap replaces.
void PlayerScreenController::watchItem()
{
    if (!m_session || !m_ref)
        return;
    const Playable &item = m_session->playable();
    // Content id, playlist id and title tell items apart. The error mark is part of the key
    // because the error lives in the session and not in a watched provider, so its arrival must
    // force a new bind. Item 42 of playlist p1 titled News gives "42|p1|News", and
    // "42|p1|News|error" once it fails.
    const QString key = item.contentId.value_or(QString()) + u'|' + item.playlistId.value_or(QString()) + u'|'
                        + item.title + (m_session->error() ? QStringLiteral("|error") : QString());
    // Session changes that leave the key alone, such as buffering, stop here and keep the present
    // watches.
    if (key == m_watchedKey)
        return;
    m_watchedKey = key;
    m_ref->bind([this] {
        if (!m_session)
            return;
        // Read afresh on every run instead of captured, so a run set off by a provider sees the
        // session's present item.
        const Playable &item = m_session->playable();
        const auto health = m_ref->watch(playlistHealthProvider);
        // The health belongs to the active playlist. For a stream from another line it would blame
        // the wrong one, so ok is reported instead.
        m_health = m_session->streamIsOnActiveLine() ? health : PlaylistHealth::ok;

        m_canRecord = m_ref->watch(canRecordProvider);
        // Cleared before the live branch: a film that follows a recorded channel never enters that
        // branch and would otherwise keep its recording badge.
        m_recordNowRuns = false;
        m_recordStartedAtMs.reset();
        if (item.kind == PlayKind::live) {
            const auto recording = m_ref->watch(recordingForChannelProvider(
                RecordingChannelKey{item.contentId.value_or(QString()), item.title, item.playlistId}));
            if (recording) {
                m_recordNowRuns = true;
                m_recordStartedAtMs = recording->startedAtMs;
            }
        }

        m_versions.clear();
        const std::optional<PlayerError> &error = m_session->error();
        // Other copies are offered just for failures that another encoding may cure: too high a
        // resolution, an unsupported codec or a failed decode. A network error leaves the list
        // empty.
        const bool refused = error
                             && (m_session->tooHighRes() || error->code() == QLatin1String("unsupported_codec")
                                 || error->code() == QLatin1String("decode_failed"));
        // Both ids are tested for content here, which is what allows them to be dereferenced
        // without a check below.
        if (refused && item.kind != PlayKind::live && !m_session->isLocalFile() && !item.playlistId.value_or(QString()).isEmpty()
            && !item.contentId.value_or(QString()).isEmpty()) {
            // An episode's other copies are copies of its series, so the series is left out.
            const bool episode = item.kind == PlayKind::episode;
            // An episode without a series id falls back to its own content id.
            const QString id = episode ? item.seriesId.value_or(*item.contentId) : *item.contentId;
            const auto versions = m_ref->watch(
                otherVersionsProvider(OtherVersionsKey{id, *item.playlistId, episode, item.title, std::nullopt}));
            // Empty as long as the provider has no value, so the error card first appears without
            // versions and gains them on a later run.
            m_versions = versions.valueOr({});
        }
        changed();
    });
    // The strip depends on the same item, so it is bound again under the same key check.
    bindEpgStrip();
}

// The strip follows the schedule of the live channel on screen.
void PlayerScreenController::bindEpgStrip()
{
    m_stripRef->bind([this] {
        if (!m_session)
            return;
        // A copy, because onRecord and onRemind keep it: a press acts on the channel the strip was
        // built for, even if a zap has replaced the session's item by then.
        const Playable item = m_session->playable();
        const bool live = item.kind == PlayKind::live;
        const QString streamId = item.contentId.value_or(QString());
        // For anything but a live channel with an id, the programmes stay empty and the remind and
        // share callbacks unset.
        LiveEpgStripInputs in;
        if (live && !streamId.isEmpty())
            in.programmes = m_stripRef->watch(channelFullScheduleProvider(streamId)).valueOr({});
        const PlayerProgrammeHooks hooks = m_stripRef->watch(playerProgrammeHooksProvider);
        const bool canRecord = m_stripRef->watch(canRecordProvider);
        // Recording needs the hook's offer, the general permission, a callback to run it and a
        // stream that can be recorded; one missing turns it off.
        in.recordAllowed = hooks.recordOffered && canRecord && hooks.scheduleEpgRecording && liveStreamRecordable(item);
        // Set whenever the hook exists, even if recordAllowed is false; the strip gets the
        // permission separately.
        if (hooks.scheduleEpgRecording)
            in.onRecord = [record = hooks.scheduleEpgRecording, item](EpgProgramme p) {
                // The strip does not wait for the booking. The text names the task for detachTask.
                detail::detachTask(record(std::move(p), item), "strip recording");
            };
        if (live && !streamId.isEmpty()) {
            in.onRemind = [this, item](EpgProgramme p) { detail::detachTask(setEpgReminder(std::move(p), item), "strip reminder"); };
            if (hooks.shareOffered)
                in.onShare = [this] { shareCurrentChannel(); };
        }
        in.onInteract = [this] { keepControls(); };
        in.ask = [this](EpgStripActionAsk ask) { return askEpgStripAction(std::move(ask)); };
        m_epgStrip->setInputs(std::move(in));
    });
}

void PlayerScreenController::onSessionChanged()
{
    // First the watched values, then the signal, so that the page does not read the previous
    // item's recording state or versions.
    watchItem();
    changed();
}

QString PlayerScreenController::clockText() const
{
    // Before the start there is no player clock yet, and the system time stands in.
    const QDateTime now = m_clock ? m_clock->now() : QDateTime::currentDateTime();
    return formatClockTime(now.toLocalTime().time());
}

QString PlayerScreenController::dateText() const
{
    const QDateTime now = m_clock ? m_clock->now() : QDateTime::currentDateTime();
    // English names in every language, as the top bar and the guides print their dates (Qt
    // spells the short weekday "ddd").
    return englishDate(now.toLocalTime().date(), QStringLiteral("ddd, d MMM"));
}

bool PlayerScreenController::resolveRoute()
{
    // Once found, the route is kept. Returning here also prevents the connections below from being
    // made twice.
    if (m_route)
        return true;
    m_route = route();
    if (!m_route || !m_session)
        return false;
    // Lets the session hear of the closing however the route is closed, not just through exit().
    connect(m_route, &NavRoute::closing, m_session.get(), &PlayerSession::routeClosing);
    // A page over the player counts as a modal.
    if (Navigator *navigator = m_route->navigator())
        connect(navigator, &Navigator::depthChanged, this, &PlayerScreenController::changed);
    return true;
}

NavRoute *PlayerScreenController::route() const
{
    Navigator *navigator = Navigator::rootNavigator();
    if (!navigator || !m_pageItem)
        return nullptr;
    // Finds the route by the page item, so it gives null until the navigator has been told of that
    // item.
    return navigator->routeOf(m_pageItem);
}

// ---- what the page shows ----

PlayerEngine *PlayerScreenController::engine() const
{
    return m_session ? m_session->engine() : nullptr;
}

QString PlayerScreenController::title() const
{
    return m_session ? m_session->playable().shownTitle() : QString();
}

QString PlayerScreenController::shownSubtitle() const
{
    return m_session ? m_session->playable().shownSubtitle().value_or(QString()) : QString();
}

bool PlayerScreenController::hasError() const
{
    return m_session && m_session->error();
}

QString PlayerScreenController::errorCode() const
{
    return hasError() ? m_session->error()->code() : QString();
}

QString PlayerScreenController::errorMessage() const
{
    return hasError() ? m_session->error()->message() : QString();
}

bool PlayerScreenController::isLive() const
{
    return m_session && m_session->playable().kind == PlayKind::live;
}

bool PlayerScreenController::isPlaying() const
{
    return engine() && engine()->isPlaying();
}

bool PlayerScreenController::isEpisode() const
{
    return m_session && m_session->playable().kind == PlayKind::episode;
}

bool PlayerScreenController::isCatchup() const
{
    return m_session && m_session->playable().catchup.has_value();
}

QString PlayerScreenController::imageUrl() const
{
    return m_session ? m_session->playable().imageUrl.value_or(QString()) : QString();
}

QString PlayerScreenController::prerollMetaText() const
{
    return m_session ? prerollMeta(m_session->playable()) : QString();
}

bool PlayerScreenController::tvMode() const
{
    return DeviceTier::tvBox();
}

bool PlayerScreenController::waitingOnSource() const
{
    LiveSupervisable *engine = m_session ? m_session->engine() : nullptr;
    // Waiting on the source counts only for an engine in desktop mode; otherwise the answer is
    // false.
    return engine && engine->desktopMode() && engine->waitingOnSource();
}

int PlayerScreenController::statusLayerValue() const
{
    if (!m_session)
        return None;
    const Playable &item = m_session->playable();
    // Gathers the present state in one struct; chooseStatusLayer alone decides which layer wins
    // when several apply, for instance an error while buffering.
    StatusLayerInputs in;
    in.casting = m_session->casting();
    in.hasError = m_session->error().has_value();
    in.catchup = item.catchup.has_value();
    in.catchupSkipping = m_session->catchupSkipping();
    // Where the viewer asked the slice to begin: its address may name the minute before.
    in.catchupOrigin = item.catchup ? item.catchup->offset : Duration{0};
    in.sawFirstFrame = m_session->sawFirstFrame();
    in.live = item.kind == PlayKind::live;
    in.localFile = m_session->isLocalFile();
    in.playbackBegan = m_session->playbackBegan();
    in.reconnectStep = m_session->reconnectStep();
    in.buffering = engine() && engine()->buffering();
    in.waitingOnSource = waitingOnSource();
    // Translates the chosen layer into the enum the page knows. There is no default case, so a new
    // layer needs its own line here or it shows as None.
    switch (chooseStatusLayer(in)) {
    case StatusLayer::none:
        return None;
    case StatusLayer::casting:
        return Casting;
    case StatusLayer::error:
        return Error;
    case StatusLayer::catchupSkip:
        return CatchupSkip;
    case StatusLayer::connecting:
        return Connecting;
    case StatusLayer::reconnecting:
        return Reconnecting;
    case StatusLayer::preroll:
        return Preroll;
    case StatusLayer::ring:
        return Ring;
    }
    return None;
}

int PlayerScreenController::videoFit() const
{
    // The names cross over: the viewer's fill is the engine's Cover, while the engine's Fill is
    // the viewer's stretch. Matching them by name would swap the two modes.
    switch (m_aspect) {
    case Aspect::fill:
        return int(PlayerEngine::VideoFit::Cover);
    case Aspect::stretch:
        return int(PlayerEngine::VideoFit::Fill);
    case Aspect::fit:
        break;
    }
    return int(PlayerEngine::VideoFit::Contain);
}

QString PlayerScreenController::aspectLabel() const
{
    return screenText(aspectKey(m_aspect));
}

int PlayerScreenController::volumeLevel() const
{
    return PcVolume::session().level();
}

bool PlayerScreenController::volumeMuted() const
{
    return PcVolume::session().muted();
}

bool PlayerScreenController::recordingBadgeVisible() const
{
    // While casting, the picture is not played here, so the badge stays hidden even if a recording
    // runs.
    if (!m_session || m_session->casting())
        return false;
    // Either source is enough: the engine recording by itself, or a record-now found for this
    // channel.
    return (engine() && engine()->isRecording()) || m_recordNowRuns;
}

QString PlayerScreenController::recordingBadgeText() const
{
    // The recorder's own start time when it is known, else when this player started it.
    const std::optional<qint64> started = m_recordStartedAtMs ? m_recordStartedAtMs
                                          : m_recording          ? m_recording->startedAtMs()
                                                                 : std::nullopt;
    Duration elapsed{0};
    // A start time ahead of the clock counts as zero. Started at 10000 ms, a clock at 75400 gives
    // 65400 ms, and one at 9400 gives 0 instead of -600.
    if (started && m_clock)
        elapsed = milliseconds(std::max<qint64>(0, m_clock->nowMs() - *started));
    return recordingBadgeTime(elapsed);
}

QVariantMap PlayerScreenController::errorCardMap() const
{
    if (!m_session || !m_session->error())
        return {};
    const PlayerError &error = *m_session->error();
    const std::optional<LiveZapContext> &zap = m_session->zapContext();
    ErrorCardInputs in;
    in.code = error.code();
    in.message = error.message();
    in.live = isLive();
    // There must be an entry after the present one: in a list of five, index 3 allows the next
    // channel and index 4 does not.
    in.canZapNext = zap && zap->entries.size() >= 2 && zap->index < zap->entries.size() - 1;
    in.deliveryBlocked = m_session->deliveryBlocked();
    in.health = m_health;
    in.unsupported = m_session->tooHighRes();
    in.takeoverRecording = m_session->takeoverRecording();
    in.takeoverWatcher = m_session->takeoverWatcher();
    in.watchHereGiven = m_recording != nullptr;
    in.recordingFile = m_session->isRecordingFile();
    in.versionsCount = int(m_versions.size());
    in.versionsGiven = true;
    const ErrorCard card = streamErrorCard(in, screenText);
    // The page receives plain maps. The action travels as an int and comes back unchanged through
    // errorCardAction.
    QVariantList buttons;
    for (const CardButton &button : card.buttons)
        buttons.append(QVariantMap{{QStringLiteral("icon"), button.icon},
                                   {QStringLiteral("label"), button.label},
                                   {QStringLiteral("action"), int(button.action)},
                                   {QStringLiteral("primary"), button.primary}});
    return {{QStringLiteral("devicesIcon"), card.devicesIcon},
            {QStringLiteral("title"), card.title},
            {QStringLiteral("message"), card.message},
            {QStringLiteral("buttons"), buttons}};
}

void PlayerScreenController::errorCardAction(int action)
{
    if (!m_session)
        return;
    // Turns the page's number back into the action; a number that matches no case does nothing.
    switch (CardAction(action)) {
    case CardAction::retry:
        retry();
        break;
    case CardAction::nextChannel:
        zapNext();
        break;
    // Both buttons leave the player in the same way.
    case CardAction::back:
    case CardAction::home:
        exit();
        break;
    case CardAction::versions:
        detail::detachTask(openVersionsFromCard(), "other versions from the card");
        break;
    case CardAction::watchHere:
        // The recording is given to the card as available by the same test in errorCardMap,
        // through watchHereGiven.
        if (m_recording)
            detail::detachTask(m_recording->watchHereOverRecording(), "watch here over a recording");
        break;
    }
}

int PlayerScreenController::positionSeconds() const
{
    // Cuts off the fraction: 59.9 s shows as 59.
    return int(duration_cast<seconds>(shownPosition()).count());
}

Duration PlayerScreenController::shownPosition() const
{
    // While a catch-up skip is pending the bar shows where it is going.
    if (m_session && m_session->catchupSeekTarget())
        return *m_session->catchupSeekTarget();
    return viewerPosition();
}

QString PlayerScreenController::catchupSkipClock() const
{
    return catchupClockText(shownPosition());
}

int PlayerScreenController::durationSeconds() const
{
    // Zero without a session, which durationText shows as unknown.
    return m_session ? int(duration_cast<seconds>(m_session->effectiveDuration()).count()) : 0;
}

QString PlayerScreenController::positionText() const
{
    return DurationFormatter::clock(positionSeconds());
}

QString PlayerScreenController::durationText() const
{
    const int d = durationSeconds();
    // Anything under one whole second counts as unknown: 900 ms becomes 0 and prints as dashes.
    return d < 1 ? QStringLiteral("--:--") : DurationFormatter::clock(d);
}

bool PlayerScreenController::channelButtonsShown() const
{
    if (!m_session)
        return false;
    const std::optional<LiveZapContext> &zap = m_session->zapContext();
    // A list of one has nowhere to go, and during a record-now the buttons are hidden.
    return zap && zap->entries.size() >= 2 && !m_recordNowRuns;
}

bool PlayerScreenController::recordShown() const
{
    if (!m_session)
        return false;
    // A running record-now keeps the button even when recording is no longer permitted, so that it
    // can still be stopped.
    return m_recordNowRuns || (m_canRecord && liveStreamRecordable(m_session->playable()));
}

bool PlayerScreenController::recording() const
{
    return m_recordNowRuns || (engine() && engine()->isRecording());
}

void PlayerScreenController::toggleRecording()
{
    if (m_recording)
        detail::detachTask(m_recording->toggleRecording(), "player record button");
}

bool PlayerScreenController::previousEnabled() const
{
    const auto *zap = m_session && m_session->zapContext() ? &*m_session->zapContext() : nullptr;
    // The list does not wrap round: with three entries, previous is off at index 0 and next is off
    // at index 2.
    return zap && zap->index > 0;
}

bool PlayerScreenController::nextEnabled() const
{
    const auto *zap = m_session && m_session->zapContext() ? &*m_session->zapContext() : nullptr;
    return zap && zap->index < zap->entries.size() - 1;
}

// ---- the page towards its session ----

void PlayerScreenController::exit()
{
    if (!m_session)
        return;
    // Not awaited: the page's call returns before the session has finished leaving.
    auto leaving = m_session->exit();
    Q_UNUSED(leaving)
}

void PlayerScreenController::retry()
{
    if (!m_session)
        return;
    auto retrying = m_session->retryOpen();
    Q_UNUSED(retrying)
}

bool PlayerScreenController::routeIsCurrent() const
{
    // Before the lookup has succeeded, the route is sought directly. With no route found the
    // answer is false.
    const NavRoute *own = m_route ? m_route.data() : route();
    return own && own->isCurrent();
}

void PlayerScreenController::popWith(std::optional<Playable> result)
{
    NavRoute *own = m_route ? m_route.data() : route();
    // Without a route of its own the root navigator is used, and the check for a covering page
    // below is skipped.
    Navigator *navigator = own ? own->navigator() : Navigator::rootNavigator();
    if (!navigator)
        return;
    if (own && !own->isCurrent())
        return; // something was pushed over the player; its own close ends it
    // The wrapped result comes out of the route's ended() in openPlayer, which keeps it as the
    // last player result.
    navigator->popWith(playerResultToVariant(result));
}

void PlayerScreenController::onApplicationStateChanged(Qt::ApplicationState state)
{
    if (!m_session)
        return;
    // Hidden and suspended both reach the session as paused; inactive is passed on as a state of
    // its own.
    switch (state) {
    case Qt::ApplicationActive:
        m_session->didChangeAppLifecycleState(AppLifecycle::resumed);
        break;
    case Qt::ApplicationInactive:
        m_session->didChangeAppLifecycleState(AppLifecycle::inactive);
        break;
    case Qt::ApplicationHidden:
    case Qt::ApplicationSuspended:
        m_session->didChangeAppLifecycleState(AppLifecycle::paused);
        break;
    }
}

} // namespace zv
