// The player page's keys, pointer and transport.
#include "features/player/player_screen_controller.h"

#include "core/shell/desktop_window.h"
#include "features/player/pc_volume.h"
#include "features/player/player_guide.h"
#include "player/pc_player_keys.h"

#include <QQuickItem>
#include <QTimer>

using namespace std::chrono;

namespace zv {

namespace {

constexpr auto kSurface = "playerSurface";
constexpr auto kControls = "playerControls";

bool isArrowKey(int key)
{
    return key == Qt::Key_Left || key == Qt::Key_Right || key == Qt::Key_Up || key == Qt::Key_Down;
}

void toggleWindowFullscreen()
{
    auto toggling = DesktopWindow::toggleFullscreen();
    Q_UNUSED(toggling)
}

} // namespace

// Live can't be sought, and neither can an item whose length is still unknown or zero. The skip
// and seek methods rely on this check for a valid session.
bool PlayerScreenController::seekable() const
{
    return m_session && m_session->playable().kind != PlayKind::live && m_session->effectiveDuration() > Duration{0};
}

// For catch-up the engine's position is not the viewer's, so the session converts it first.
// Without an engine the conversion starts from zero.
Duration PlayerScreenController::viewerPosition() const
{
    PlayerEngine *engine = this->engine();
    const Duration position = engine ? engine->position() : Duration{0};
    if (m_session && m_session->playable().catchup)
        return m_session->catchupPosition(position);
    return position;
}

// Separates a pause made by the viewer from a player that is still loading or has stalled: a first
// frame must have been seen and the engine must not be buffering. scheduleHide() uses this to keep
// the controls up.
bool PlayerScreenController::viewerPaused() const
{
    PlayerEngine *engine = this->engine();
    return m_session && !isLive() && m_session->sawFirstFrame() && engine && !engine->isPlaying() && !engine->buffering();
}

// ---- keys ----

bool PlayerScreenController::handleKey(int key, int modifiers, bool autoRepeat)
{
    // True means the key was used up. The order matters: guide, error card, channel keys, up-next
    // card, desktop keys, then the remote's keys, so an earlier handler can withhold a key from
    // the later ones.
    if (!m_session || !m_session->mounted())
        return false;
    // The guide over the picture takes every key while it is open.
    if (guideOpen()) {
        m_guide->handleKey(key);
        return true;
    }
    // The error card's focused button takes the keys.
    if (m_session->error())
        return false;
    if (isLive()) {
        if (pcZapKey(key))
            return true;
        // The key is used up even when there is no second channel to go to, so it does not fall
        // through to the handlers below.
        if (key == Qt::Key_ChannelUp || key == Qt::Key_ChannelDown) {
            const auto &zap = m_session->zapContext();
            if (zap && zap->entries.size() >= 2) {
                auto zapping = key == Qt::Key_ChannelUp ? m_session->zapNext() : m_session->zapPrev();
                Q_UNUSED(zapping)
            }
            return true;
        }
    }
    if (upNextKey(key, autoRepeat))
        return true;
    if (pcPlayerKey(key, playerModifierDown(Qt::KeyboardModifiers(modifiers)), autoRepeat))
        return true;
    return remoteKey(key, autoRepeat);
}

// Page Up goes to the next channel and Page Down to the previous one. With a single channel the
// key is still taken, without effect.
bool PlayerScreenController::pcZapKey(int key)
{
    if (!isLive())
        return false;
    if (key != Qt::Key_PageUp && key != Qt::Key_PageDown)
        return false;
    const auto &zap = m_session->zapContext();
    if (!zap || zap->entries.size() <= 1)
        return true;
    auto zapping = key == Qt::Key_PageUp ? m_session->zapNext() : m_session->zapPrev();
    Q_UNUSED(zapping)
    return true;
}

bool PlayerScreenController::pcPlayerKey(int key, bool modifierDown, bool autoRepeat)
{
    // The lookup gets the page's state as plain flags; when it finds no action, the key goes on to
    // remoteKey().
    const bool blocked = modalOpen() || guideOpen();
    const bool playerFocused = focusedOn(QLatin1String(kSurface)) || focusedOn(QLatin1String(kControls));
    const std::optional<PcPlayerAction> action = pcPlayerKeyAction(key, seekable(), blocked, modifierDown, playerFocused);
    if (!action)
        return false;
    const bool volume = *action == PcPlayerAction::volumeUp || *action == PcPlayerAction::volumeDown
                        || *action == PcPlayerAction::mute;
    // While casting, these keys would change the volume of the player here, not the receiver's, so
    // they are not taken.
    if (m_session->casting() && volume)
        return false;
    // Holding a key repeats volume steps and seeks. For mute, play and fullscreen a repeat would
    // flip the state back and forth, so it is swallowed below; returning true also keeps it from
    // remoteKey().
    const bool repeats = volume ? *action != PcPlayerAction::mute
                                : *action == PcPlayerAction::seekBack || *action == PcPlayerAction::seekForward;
    if (autoRepeat && !repeats)
        return true;
    switch (*action) {
    case PcPlayerAction::playPause:
        // togglePlayPause() would reopen a live channel, so for live the key just brings up the
        // controls.
        if (isLive())
            showControls();
        else
            togglePlayPause();
        break;
    case PcPlayerAction::seekBack:
    case PcPlayerAction::seekForward: {
        auto skipping = skip(*action == PcPlayerAction::seekBack ? -10 : 10);
        Q_UNUSED(skipping)
        break;
    }
    case PcPlayerAction::volumeUp:
        setVolume(PcVolume::session().up());
        break;
    case PcPlayerAction::volumeDown:
        setVolume(PcVolume::session().down());
        break;
    case PcPlayerAction::mute:
        setVolume(PcVolume::session().toggleMute());
        break;
    case PcPlayerAction::fullscreen:
        toggleWindowFullscreen();
        break;
    }
    return true;
}

// Handles the same keys differently depending on the controls: while they are up, most keys are
// left to the focused control; while they are down, keys act on the picture or bring the controls
// up.
bool PlayerScreenController::remoteKey(int key, bool autoRepeat)
{
    const bool live = isLive();
    const bool canSeek = seekable();
    const auto okAction = [this, live, autoRepeat] {
        if (autoRepeat)
            return;
        if (live)
            showControls();
        else
            togglePlayPause();
    };
    const auto skipBy = [this](int seconds) {
        auto skipping = skip(seconds);
        Q_UNUSED(skipping)
    };

    if (m_controlsVisible) {
        if (!autoRepeat)
            scheduleHide();
        const bool surfaceFocused = focusedOn(QLatin1String(kSurface));
        const bool mediaSeek = key == Qt::Key_AudioRewind || key == Qt::Key_AudioForward;
        // Left and Right seek just while the picture has the focus; among the controls they are
        // left for moving between buttons. The media keys seek from either place.
        if (canSeek && (mediaSeek || ((key == Qt::Key_Left || key == Qt::Key_Right) && surfaceFocused))) {
            skipBy(key == Qt::Key_Right || key == Qt::Key_AudioForward ? 10 : -10);
            return true;
        }
        if (!isOkKey(key))
            return false;
        // The focused control is activated by the kit; a media play key still toggles a film.
        if (!surfaceFocused && !(isMediaPlayKey(key) && !live))
            return false;
        okAction();
        return true;
    }

    if (isOkKey(key)) {
        okAction();
        return true;
    }
    // This can't take Left away from seeking, because a live channel is not seekable.
    if (key == Qt::Key_Left && liveGuideAvailable()) {
        openLiveGuide();
        return true;
    }
    if (canSeek && isSeekBackKey(key)) {
        skipBy(-10);
        return true;
    }
    if (canSeek && isSeekForwardKey(key)) {
        skipBy(10);
        return true;
    }
    if (live && key == Qt::Key_Down) {
        showControls();
        // After the frame in which the controls came up, and after their own focus step.
        const auto alive = m_life.check();
        QTimer::singleShot(0, this, [this, alive] {
            if (alive && m_session && m_session->mounted() && m_controlsVisible && m_focus)
                m_focus->focus(QStringLiteral("epgStrip"));
        });
        return true;
    }
    // Reached by arrows that nothing above has claimed, such as Up, or Down during a film.
    if (isArrowKey(key)) {
        showControls();
        return true;
    }
    return false;
}

// ---- pointer ----

void PlayerScreenController::pointerMoved()
{
    if (m_controlsVisible)
        scheduleHide();
    else
        showControls();
}

// The first report just records a position, and a repeat of the same point does not count as
// movement. So (10,10), (10,10), (12,10) wakes the controls once, at the third report.
void PlayerScreenController::pointerAt(QPointF at)
{
    const bool moved = m_lastPointer && *m_lastPointer != at;
    m_lastPointer = at;
    if (moved)
        pointerMoved();
}

void PlayerScreenController::tapped()
{
    toggleControls();
}

void PlayerScreenController::doubleTapped()
{
    toggleWindowFullscreen();
}

void PlayerScreenController::verticalDragEnded(double velocityY)
{
    if (!isLive() || !m_session)
        return;
    const auto &zap = m_session->zapContext();
    if (!zap || zap->entries.size() < 2)
        return;
    // Slow drags are ignored: a velocity of -350 goes to the next channel, 350 to the previous
    // one, and 150 does nothing.
    if (velocityY < -200) {
        auto zapping = m_session->zapNext();
        Q_UNUSED(zapping)
    } else if (velocityY > 200) {
        auto zapping = m_session->zapPrev();
        Q_UNUSED(zapping)
    }
}

// Each press undoes one layer: the guide first, then casting, then visible controls, and at last
// the page itself. With an error showing, the controls step is skipped, so one press leaves.
void PlayerScreenController::back()
{
    if (!m_session)
        return;
    if (guideOpen()) {
        m_guide->closeGuide();
        return;
    }
    if (m_session->casting()) {
        stopCastingAndExit();
        return;
    }
    if (m_controlsVisible && !m_session->error()) {
        hideControls();
        return;
    }
    exit();
}

// ---- transport ----

void PlayerScreenController::togglePlayPause()
{
    auto toggling = togglePlayPauseTask();
    Q_UNUSED(toggling)
}

QCoro::Task<void> PlayerScreenController::togglePlayPauseTask()
{
    if (!m_session)
        co_return;
    keepControls();
    // For live the play button is a refresh.
    if (isLive()) {
        auto opening = m_session->openCurrent({});
        co_await opening;
        co_return;
    }
    PlayerEngine *engine = this->engine();
    if (!engine)
        co_return;
    if (!engine->isPlaying()) {
        auto playing = engine->play();
        co_await playing;
        co_return;
    }
    const auto alive = m_life.check();
    auto pausing = engine->pause();
    co_await pausing;
    // Saved after the pause has completed, so the stored position is the one the picture stopped
    // at.
    if (alive && m_session)
        m_session->saveWatchPositionNow();
}

QCoro::Task<void> PlayerScreenController::skip(int seconds)
{
    if (!seekable())
        co_return;
    keepControls();
    // Steps accumulate on a pending catch-up target, so a burst of presses opens one slice.
    if (isCatchup()) {
        // With a target of 300 s waiting, another press of +10 asks for 310 s, even though the
        // picture has not moved yet.
        const std::optional<Duration> &pending = m_session->catchupSeekTarget();
        m_session->seekCatchup((pending ? *pending : viewerPosition()) + std::chrono::seconds(seconds));
        co_return;
    }
    Duration target = viewerPosition() + std::chrono::seconds(seconds);
    const Duration length = m_session->effectiveDuration();
    // Keeps the target within the item: at 4 s a step of -10 gives 0, and at 3595 s of 3600 a step
    // of +10 gives 3600.
    if (target < Duration{0})
        target = Duration{0};
    if (length > Duration{0} && target > length)
        target = length;
    auto seeking = runSeek(target);
    co_await seeking;
}

void PlayerScreenController::seekTo(double seconds)
{
    // Rounded to whole seconds first, so 61.6 seeks to 62 s.
    auto seeking = seekToTask(duration_cast<Duration>(std::chrono::duration<double>(std::round(seconds))));
    Q_UNUSED(seeking)
}

QCoro::Task<void> PlayerScreenController::seekToTask(Duration position)
{
    if (!seekable())
        co_return;
    keepControls();
    if (isCatchup()) {
        m_session->seekCatchup(position);
        co_return;
    }
    auto seeking = runSeek(position);
    co_await seeking;
}

// One seek runs at a time; a drag's later values replace the one waiting.
QCoro::Task<void> PlayerScreenController::runSeek(Duration position)
{
    // While the seek to 10 s runs, requests for 20 and then 30 overwrite each other here, so the
    // engine goes to 10 and then to 30. A parked caller's task ends at once, before its seek has
    // happened.
    if (m_seekRunning) {
        m_pendingSeek = position;
        co_return;
    }
    m_seekRunning = true;
    const auto alive = m_life.check();
    std::optional<Duration> next = position;
    while (next && alive) {
        PlayerEngine *engine = this->engine();
        if (!engine)
            break;
        const Duration target = *next;
        // Emptied before the wait, so whatever is in it afterwards arrived while this seek was
        // running.
        m_pendingSeek.reset();
        try {
            auto seeking = engine->seek(target);
            co_await seeking;
        } catch (const EngineDisposedError &) {
            // Leaves the loop rather than the method, so the running flag is still lowered at the
            // end.
            break;
        }
        if (!alive)
            co_return;
        next = std::exchange(m_pendingSeek, std::nullopt);
    }
    // If the flag stayed up, every later seek would be parked above with no loop left to pick it
    // up.
    if (alive)
        m_seekRunning = false;
}

} // namespace zv
