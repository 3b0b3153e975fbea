// The player page's controls: when they show, the modals over them, volume, aspect, snacks
// and the sheets, the other versions the error card offers among them, and the share sheet.
#include "features/player/player_screen_controller.h"

#include "core/i18n/app_strings.h"
#include "core/i18n/locale_controller.h"
#include "core/navigation/navigator.h"
#include "core/reactive/holder_engine.h"
#include "core/reactive/provider_container.h"
#include "features/cast/cast_routes.h"
#include "features/detail/detail_routes.h"
#include "features/player/pc_volume.h"
#include "features/player/player_guide.h"
#include "features/player/player_sheets.h"
#include "state/cast_service_provider.h"
#include "state/guide/programme_reminders.h"
#include "state/subtitle_prefs.h"

#include <QPointer>
#include <QTimer>

#include <type_traits>

using namespace std::chrono;

namespace zv {

namespace {

// Counted from the latest scheduleHide() call, so each key, pointer move or message that reaches
// it gives the controls a fresh six seconds.
constexpr auto kHideAfter = 6s;
constexpr auto kVolumeBadgeFor = 1400ms;

// The language is read at each call, so a text already shown keeps the language it was built in.
QString controlsText(const char *key)
{
    return AppStrings::translate(LocaleController::instance().language(), QString::fromLatin1(key));
}

} // namespace

// ---- showing and hiding ----

void PlayerScreenController::showControls()
{
    // With the guide open, or with no session, the controls stay as they are and the focus is not
    // touched.
    if (guideOpen() || !m_session)
        return;
    // The up-next card gives its keys to the controls while they are up.
    if (m_session->upNextShown() && m_session->upNextFocus() >= 0)
        m_session->setUpNextFocus(-1);
    // This raises the flag and starts the countdown; the focus is moved separately below. Code
    // that wants the controls to stay up without taking the focus calls keepControls() directly.
    keepControls();
    const auto alive = m_life.check();
    // After the frame: the controls may have gone again in the same one.
    QTimer::singleShot(0, this, [this, alive] {
        // An error card that came up in the meantime keeps its focus.
        if (!alive || !m_session || !m_session->mounted() || !m_controlsVisible || m_session->error())
            return;
        // The programme strip may already hold the focus, and a modal needs it for itself, so
        // neither loses it to this queued step.
        if (focusedOn(QStringLiteral("epgStrip")) || modalOpen())
            return;
        if (m_focus)
            m_focus->focus(QStringLiteral("playerControls"));
    });
}

// Undoes showControls(): stops the countdown, lowers the flag, gives the up-next card its focus
// back and returns the keys to the picture.
void PlayerScreenController::hideControls()
{
    if (m_hideTimer)
        m_hideTimer->cancel();
    // Listeners are told when the flag really changes; the focus steps below run even if the
    // controls were already down.
    if (m_controlsVisible) {
        m_controlsVisible = false;
        changed();
    }
    // ...and takes them back on Play now when they go.
    if (m_session && m_session->upNextShown() && m_session->upNextFocus() == -1)
        m_session->setUpNextFocus(0);
    // An error card or an open modal keeps the focus. Otherwise it goes to the surface, the item
    // remoteKey() and surfaceToControls() test for.
    if (m_session && m_session->mounted() && !m_session->error() && !modalOpen() && m_focus)
        m_focus->focus(QStringLiteral("playerSurface"));
}

// Starts the countdown again from zero. It does not raise the controls itself; keepControls() does
// both.
void PlayerScreenController::scheduleHide()
{
    if (!m_hideTimer || !m_session)
        return;
    m_hideTimer->cancel();
    // The old countdown is already cancelled here, so under an error or a modal the controls stay
    // up with no timer running. Whoever closes the modal has to call keepControls() to start one
    // again.
    if (m_session->error() || modalOpen())
        return;
    // While a film is paused the callback starts another round instead of hiding, so the pause is
    // checked again every six seconds. The session is tested again because it may have gone since
    // the timer was started.
    m_hideTimer->start(kHideAfter, [this] {
        if (!m_session || !m_session->mounted())
            return;
        // The controls stay up while the viewer has paused.
        if (viewerPaused())
            scheduleHide();
        else
            hideControls();
    });
}

// Brings the controls up, or keeps them up, without moving the focus. A repeated call sends no
// second change notice but does restart the countdown.
void PlayerScreenController::keepControls()
{
    if (guideOpen() || !m_session)
        return;
    if (!m_controlsVisible) {
        m_controlsVisible = true;
        changed();
    }
    scheduleHide();
}

void PlayerScreenController::toggleControls()
{
    if (m_controlsVisible)
        hideControls();
    else
        showControls();
}

// Moves the focus from the bare picture to the visible controls. False means that a condition was
// not met or that the focus call itself reported failure.
bool PlayerScreenController::surfaceToControls()
{
    if (!m_controlsVisible || !m_session || m_session->error() || !focusedOn(QStringLiteral("playerSurface")) || !m_focus)
        return false;
    return m_focus->focus(QStringLiteral("playerControls"));
}

void PlayerScreenController::focusErrorCard()
{
    if (m_focus)
        m_focus->focus(QStringLiteral("errorCard"));
}

// Two sources are joined here: the depth counted by withModal() together with the guide's own
// route, and any other route lying over the player's. The second catches pages that were pushed
// without going through withModal().
bool PlayerScreenController::modalOpen() const
{
    if (m_modalDepth > 0 || (m_guide && m_guide->routeOpen()))
        return true;
    // Anything pushed over the player.
    return m_session && m_session->mounted() && m_route && !m_route->isCurrent();
}

// Runs a dialog's task while modalOpen() reports true, then passes on its result or its exception.
// A QCoro task starts at once, so the depth is already raised when the caller gets the task back,
// before it awaits it. Being a count, it allows overlap: two dialogs take it 0, 1, 2, and it is
// back at 0 once both have ended.
template<typename T>
QCoro::Task<T> PlayerScreenController::withModal(QCoro::Task<T> action)
{
    ++m_modalDepth;
    changed();
    // The controller may be destroyed while the dialog is open. The check is held in this
    // coroutine's frame, so it can be asked after the wait before any member is touched.
    const auto alive = m_life.check();
    try {
        if constexpr (std::is_void_v<T>) {
            co_await std::move(action);
            if (alive) {
                m_modalDepth = std::max(0, m_modalDepth - 1);
                changed();
            }
            co_return;
        } else {
            // The result is kept in the frame, so the caller gets the answer even when the page
            // has gone and the depth can no longer be lowered.
            T result = co_await std::move(action);
            if (alive) {
                m_modalDepth = std::max(0, m_modalDepth - 1);
                changed();
            }
            co_return result;
        }
    } catch (...) {
        // A failed dialog has to lower the depth as well. Otherwise modalOpen() would stay true
        // and scheduleHide() would not start its timer again.
        if (alive) {
            m_modalDepth = std::max(0, m_modalDepth - 1);
            changed();
        }
        throw;
    }
}

// ---- volume ----

void PlayerScreenController::setVolume(const PcVolume &volume)
{
    // The session-wide volume is stored first because applyVolume() reads it back from there
    // instead of taking a parameter.
    PcVolume::setSession(volume);
    applyVolume();
    m_volumeBadgeVisible = true;
    changed();
    if (m_volumeBadgeTimer)
        m_volumeBadgeTimer->start(kVolumeBadgeFor, [this] {
            m_volumeBadgeVisible = false;
            changed();
        });
}

// Sends the stored volume to the current engine, and does nothing when there is none. Muting sends
// 0.0 and leaves the stored level alone.
void PlayerScreenController::applyVolume()
{
    PlayerEngine *engine = this->engine();
    if (!engine)
        return;
    const PcVolume volume = PcVolume::session();
    // A refused volume leaves the engine's previous one.
    detail::detachTask(engine->setVolume(volume.muted() ? 0.0 : double(volume.level())), "player volume");
}

// ---- aspect and snacks ----

void PlayerScreenController::cycleAspect()
{
    // The order is fit, fill, stretch and back to fit, so three presses return to the start.
    switch (m_aspect) {
    case Aspect::fit:
        m_aspect = Aspect::fill;
        break;
    case Aspect::fill:
        m_aspect = Aspect::stretch;
        break;
    case Aspect::stretch:
        m_aspect = Aspect::fit;
        break;
    }
    changed();
    // Built after the switch, so the label names the aspect just chosen.
    snack(controlsText("aspect_prefix") + QStringLiteral(": ") + aspectLabel());
}

void PlayerScreenController::snack(const QString &text)
{
    // While the guide is over the picture its hint bar takes the message.
    if (guideOpen()) {
        m_guide->say(text);
        return;
    }
    // A message also brings the controls up for another six seconds, without moving the focus.
    keepControls();
    Q_EMIT snackRequested(text);
}

// ---- the guide ----

bool PlayerScreenController::guideOpen() const
{
    return m_guide && m_guide->isOpen();
}

// The guide over the picture needs a live channel and the session's zap context; openGuide() asks
// just for a live channel.
bool PlayerScreenController::liveGuideAvailable() const
{
    return isLive() && m_session && m_session->zapContext().has_value();
}

void PlayerScreenController::openLiveGuide()
{
    if (m_guide && liveGuideAvailable())
        m_guide->openLiveGuide();
}

void PlayerScreenController::openGuide()
{
    if (m_guide && isLive())
        detail::detachTask(m_guide->openGuide(), "player guide page");
}

// ---- reminders ----

QCoro::Task<void> PlayerScreenController::setEpgReminder(EpgProgramme programme, std::optional<Playable> on)
{
    // The programme and channel are taken by value because this coroutine can outlast the call
    // that started it.
    keepControls();
    if (!m_session || !m_container)
        co_return;
    const LifeCheck alive = m_life.check();
    // A channel passed in takes precedence over the one playing. The copy keeps its id valid in
    // this frame during the wait, even if the viewer changes channel meanwhile.
    const Playable channel = on ? *on : m_session->playable();
    if (!channel.contentId || channel.contentId->isEmpty())
        co_return;
    // A slot held under the other id form keeps its row: setting it again adds none.
    auto setting = setProgrammeReminderOnce(*m_container, *channel.contentId, std::move(programme));
    co_await std::move(setting);
    // The reminder is set even if the page closes during the wait; just the message is dropped
    // then.
    if (alive && m_session && m_session->mounted())
        snack(controlsText("reminder_set"));
}

// withModal() is a template defined in this source file, so code elsewhere cannot instantiate it.
// This plain method gives such code a way to run a yes-or-no question as a modal.
QCoro::Task<bool> PlayerScreenController::askAsModal(QCoro::Task<bool> asking)
{
    auto waiting = withModal(std::move(asking));
    const bool answer = co_await std::move(waiting);
    co_return answer;
}

// ---- sheets ----

// The programme strip's dialog is a modal: the controls stay up under it and come back to
// their 6 s once it has closed.
QCoro::Task<QString> PlayerScreenController::askEpgStripAction(EpgStripActionAsk ask)
{
    if (!m_session || !m_container)
        co_return QString();
    if (m_hideTimer)
        m_hideTimer->cancel();
    const EpgStripActionAsker asker = m_container->read(epgStripActionAskerProvider);
    const auto alive = m_life.check();
    auto asking = withModal(asker(this, std::move(ask)));
    const QString answer = co_await std::move(asking);
    // By now withModal() has lowered the depth, so scheduleHide() inside this call can start its
    // timer again, unless another modal is still open.
    if (alive && m_session && m_session->mounted())
        keepControls();
    co_return answer;
}

void PlayerScreenController::zapNext()
{
    if (!m_session)
        return;
    // The task is not awaited; it runs on after this method has returned.
    auto zapping = m_session->zapNext();
    Q_UNUSED(zapping)
}

void PlayerScreenController::zapPrev()
{
    if (!m_session)
        return;
    auto zapping = m_session->zapPrev();
    Q_UNUSED(zapping)
}

void PlayerScreenController::openChannelPicker()
{
    auto opening = openChannelPickerTask();
    Q_UNUSED(opening)
}

QCoro::Task<void> PlayerScreenController::openChannelPickerTask()
{
    if (!m_session || !m_container)
        co_return;
    // A copy, so the list shown in the sheet and the index marked in it stay the same while the
    // viewer chooses.
    const std::optional<LiveZapContext> zap = m_session->zapContext();
    // With one channel or none there is nothing to choose between.
    if (!zap || zap->entries.size() <= 1)
        co_return;
    keepControls();
    const PlayerSheets sheets = m_container->read(playerSheetsProvider);
    const auto alive = m_life.check();
    auto picking = withModal(sheets.pickChannel(this, zap->entries, zap->index));
    const std::optional<int> picked = co_await std::move(picking);
    if (!alive || !m_session || !m_session->mounted())
        co_return;
    // The context is read again because the channel may have changed under the sheet. If it opened
    // on index 3 and the session has since moved to 4, picking 3 is a real change; without the
    // move, picking 3 does nothing.
    const auto &now = m_session->zapContext();
    if (picked && now && *picked != now->index) {
        auto zapping = m_session->zapTo(*picked, true);
        Q_UNUSED(zapping)
    }
    // The sheet is closed, so the countdown can run again whether or not a channel was picked.
    keepControls();
}

void PlayerScreenController::openSettings()
{
    auto opening = openSettingsTask();
    Q_UNUSED(opening)
}

QCoro::Task<void> PlayerScreenController::openSettingsTask()
{
    if (!m_session || !m_container || !m_session->engine())
        co_return;
    keepControls();
    // keepControls() has just started the countdown; it is stopped so that it cannot run out under
    // the sheet.
    if (m_hideTimer)
        m_hideTimer->cancel();
    LiveSupervisable *engine = m_session->engine();
    // The sheet answers with an index into these two lists. They are kept across the wait, and the
    // answer is looked up in them rather than in whatever the engine lists by then.
    const QList<AudioTrackInfo> audio = engine->audioTracks();
    const QList<SubtitleTrackInfo> subtitles = engine->subtitleTracks();
    const PlayerSheets sheets = m_container->read(playerSheetsProvider);
    // The shared pointer keeps the preferences alive in this frame until the choice has been
    // stored.
    const std::shared_ptr<SubtitlePrefs> prefs = m_container->read(subtitlePrefsProvider);
    const auto alive = m_life.check();
    auto picking = withModal(sheets.pickTrack(this, audio, subtitles));
    const std::optional<TrackChoice> picked = co_await std::move(picking);
    if (!alive || !m_session || !m_session->mounted())
        co_return;
    // The session may have another engine by now, or none, so the pointer from before the sheet
    // must not be used.
    engine = m_session->engine();
    if (picked && engine) {
        const Playable &item = m_session->playable();
        // Worked out before the engine calls, so the choice is filed under the title that was
        // playing when it was made, even if the session moves on.
        const QString showKey = SubtitlePrefs::showKey(item.contentId, item.playlistId, item.seriesId);
        try {
            switch (picked->kind) {
            case TrackChoice::Kind::audio:
                // An index outside the list that was shown is ignored.
                if (picked->index >= 0 && picked->index < audio.size()) {
                    auto choosing = engine->setAudioTrack(audio.at(picked->index));
                    co_await choosing;
                }
                break;
            case TrackChoice::Kind::subtitleOff: {
                auto choosing = engine->setSubtitle(std::nullopt);
                co_await choosing;
                // Reached once the engine has accepted the change. If it throws, the session is
                // not marked and no preference is stored.
                if (alive && m_session) {
                    m_session->markSubtitlePrefApplied();
                    // Turning subtitles off is remembered as a choice of its own, with a marker in
                    // place of a track.
                    prefs->setFor(showKey, QStringLiteral("__off__"));
                }
                break;
            }
            case TrackChoice::Kind::subtitle:
                if (picked->index >= 0 && picked->index < subtitles.size()) {
                    const SubtitleTrackInfo track = subtitles.at(picked->index);
                    auto choosing = engine->setSubtitle(track);
                    co_await choosing;
                    if (alive && m_session) {
                        m_session->markSubtitlePrefApplied();
                        prefs->setFor(showKey, subtitleChoiceFor(track));
                    }
                }
                break;
            }
        } catch (const EngineDisposedError &) {
            // The engine was disposed of during the change, so the remaining work, including the
            // controls, is dropped. Other exceptions pass through to the task.
            co_return;
        }
    }
    if (alive && m_session && m_session->mounted() && !m_session->exiting())
        keepControls();
}

// ---- other versions ----

QCoro::Task<void> PlayerScreenController::openVersionsFromCard()
{
    // The flag stops a second press on the error card from opening another sheet while the first
    // is still up.
    if (!m_session || !m_container || m_versionsOpen)
        co_return;
    const QList<TitleVersion> versions = m_versions;
    if (versions.isEmpty())
        co_return;
    // Held by value, because its detail-page functions are called further down, when this page may
    // already have been destroyed.
    const PlayerShareAndVersions onward = m_container->read(playerShareAndVersionsProvider);
    if (!onward.pickVersion)
        co_return;
    // The detail page opens on the navigator the player was on, once the player has gone.
    const QPointer<Navigator> navigator = Navigator::rootNavigator();
    const auto alive = m_life.check();
    m_versionsOpen = true;
    std::optional<TitleVersion> picked;
    try {
        auto picking = withModal(onward.pickVersion(this, versions));
        picked = co_await std::move(picking);
    } catch (...) {
        // A sheet that fails counts as closed without a choice, and the flag is still cleared
        // below.
        picked.reset();
    }
    if (!alive)
        co_return;
    // Cleared before the checks that may return early, so the sheet can be opened again after the
    // viewer backs out of it.
    m_versionsOpen = false;
    if (!picked || !m_session || !m_session->mounted())
        co_return;
    // From here on the page may go at any moment: only what this frame holds is used.
    auto leaving = m_session->exit();
    co_await std::move(leaving);
    // The guarded pointer turns null if the navigator was destroyed while the player was leaving.
    if (!navigator)
        co_return;
    // A series takes precedence over a film; a version carrying neither opens nothing, though the
    // player has already left.
    if (picked->series) {
        SeriesDetailArgs args;
        args.series = *picked->series;
        if (onward.openSeriesDetail)
            detail::detachTask(onward.openSeriesDetail(navigator.data(), std::move(args)), "version's series page");
    } else if (picked->movie) {
        MovieDetailArgs args;
        args.movie = *picked->movie;
        if (onward.openMovieDetail)
            detail::detachTask(onward.openMovieDetail(navigator.data(), std::move(args)), "version's film page");
    }
}

// ---- sharing ----

void PlayerScreenController::shareCurrentChannel()
{
    detail::detachTask(shareCurrentChannelTask(), "share the channel on screen");
}

QCoro::Task<void> PlayerScreenController::shareCurrentChannelTask()
{
    if (!m_session || !m_container)
        co_return;
    keepControls();
    const Playable item = m_session->playable();
    // Without a content id there is nothing for the share to refer to. The check also makes the
    // dereference below valid.
    if (item.contentId.value_or(QString()).isEmpty())
        co_return;
    ShareableContent content;
    content.kind = QStringLiteral("channel");
    content.refId = *item.contentId;
    content.title = item.title;
    content.logo = item.imageUrl.value_or(QString());
    content.extra.insert(QStringLiteral("isAdult"), item.isAdult);
    // The category is added just when it is known and not empty, so the receiving code has to
    // allow for its absence.
    if (!item.categoryId.value_or(QString()).isEmpty())
        content.extra.insert(QStringLiteral("categoryId"), *item.categoryId);
    const PlayerShareAndVersions onward = m_container->read(playerShareAndVersionsProvider);
    if (!onward.shareToFriend)
        co_return;
    auto sharing = withModal(onward.shareToFriend(this, *m_container, std::move(content)));
    // No member is used after this wait, so no life check is needed here; withModal() makes its
    // own.
    co_await std::move(sharing);
}

// ---- casting ----

namespace {

// Falls back to a translated general name when no device is set or the device has no name.
QString receiverName(ProviderContainer &container)
{
    const std::optional<CastTarget> device = container.read(castServiceProvider);
    return device && !device->name.isEmpty() ? device->name : controlsText("your_tv");
}

} // namespace

bool PlayerScreenController::castShown() const
{
    return m_session && m_session->castable();
}

QString PlayerScreenController::castingHeading() const
{
    if (!m_container)
        return {};
    return controlsText("casting_to") + QLatin1Char(' ') + receiverName(*m_container);
}

void PlayerScreenController::cast()
{
    detail::detachTask(onCast(), "player cast");
}

// Saves the position, hands playback off, then shows the cast sheet. If casting starts, the
// coroutine ends there; with any other result, playback here resumes from the position noted at
// the beginning.
QCoro::Task<void> PlayerScreenController::onCast()
{
    PlayerSession *session = m_session.get();
    // A second press does nothing while casting, or while the session is already stopped for it.
    if (!session || !m_container || !session->engine() || !session->castable() || session->casting()
        || session->stoppedForCast())
        co_return;
    const auto alive = m_life.check();
    keepControls();

    const Playable item = session->playable();
    // Read before the hand-off, so the receiver's start and a later resume here are worked out
    // from the same moment.
    const Duration enginePosition = session->engine()->position();
    Duration start{0};
    // An engine still at zero falls back to the item's own start. With startAt at 60 s, an engine
    // at 95 s gives 95 and one at 0 gives 60; live stays at 0.
    if (item.kind != PlayKind::live)
        start = enginePosition > Duration{0} ? enginePosition : item.startAt;
    // A catch-up slice's address already starts where the receiver should.
    const Duration offered = item.catchup ? Duration{0} : start;
    // A position below one second is not worth a save. The call comes before the hand-off, while
    // the engine still has its position.
    if (enginePosition >= 1s)
        session->saveWatchPositionNow();

    auto handing = session->handOffForCast();
    co_await handing;
    if (!alive || !m_session || !m_session->mounted() || m_session->exiting())
        co_return;

    CastSheetOptions options;
    options.contentId = item.contentId;
    options.startAt = offered;
    options.subtitle = item.shownSubtitle();
    options.title = item.shownTitle();
    auto choosing = withModal(showCastSheet(this, *m_container, item.kind == PlayKind::live, item.url, std::move(options)));
    const std::optional<CastSheetResult> result = co_await choosing;
    if (!alive || !m_session || !m_session->mounted() || m_session->exiting())
        co_return;

    if (result == CastSheetResult::started) {
        snack(controlsText("casting_to") + QLatin1Char(' ') + receiverName(*m_container));
        // The flag is what makes back() stop the cast instead of hiding the controls, and keeps
        // the volume keys away from this player.
        session->setCasting(true);
        co_return;
    }
    // Closing the sheet without a result lands here too, just like a stopped cast.
    session->setCasting(false);
    // The sheet hands the keys back to the button it was opened from, once its popup has gone.
    keepControls();
    QTimer::singleShot(0, this, [this, alive] {
        // Focus that has already settled somewhere is left alone, as is a modal opened since.
        if (!alive || !m_focus || !m_focus->focused().isEmpty() || modalOpen())
            return;
        // The surface is the fallback when the cast button cannot take the focus.
        if (!m_focus->focus(QStringLiteral("castButton")))
            m_focus->focus(QStringLiteral("playerSurface"));
    });
    // Uses start, not offered: for a catch-up slice the receiver was offered 0, while playback
    // here needs the real position.
    auto resuming = session->resumeAfterCast(start);
    co_await resuming;
    if (!alive || !m_session || !m_session->mounted())
        co_return;
    if (result == CastSheetResult::stopped)
        snack(controlsText("stopped_casting"));
}

void PlayerScreenController::stopCastingAndExit()
{
    detail::detachTask(stopCastingAndExitTask(), "player stop casting");
}

QCoro::Task<void> PlayerScreenController::stopCastingAndExitTask()
{
    PlayerSession *session = m_session.get();
    if (!session || !m_container)
        co_return;
    const auto alive = m_life.check();
    // Cleared before the disconnect is awaited, so a second Back during the wait no longer starts
    // another stop.
    session->setCasting(false);
    auto disconnecting = m_container->read(castServiceProvider.notifier()).disconnect();
    co_await disconnecting;
    if (!alive || !m_session)
        co_return;
    if (m_session->mounted())
        snack(controlsText("stopped_casting"));
    // Leaving waits for the disconnect to finish, so the page does not close ahead of it.
    auto leaving = m_session->exit();
    co_await leaving;
}

// Records what went wrong under the current item's content id; with no item or an empty id,
// nothing is recorded.
void PlayerScreenController::markCastMiss(CastMiss miss)
{
    const std::optional<QString> id = m_session ? m_session->playable().contentId : std::nullopt;
    if (m_container && id && !id->isEmpty())
        m_container->read(castCompatProvider.notifier()).mark(*id, miss);
}

} // namespace zv
