/*
 * Runs the full-screen shorts reel: it holds the clip list and the current index, and drives one
 * embedded player through them. Clips and start index must be set before the controller is
 * attached, because start() then fixes both and creates the player. Keys and the wheel end in
 * step() or toggle(), while the player's own reports come back through onValue(). The switching
 * and restarting flags keep an "ended" report from starting a second restart or restarting a clip
 * that is being replaced.
 */
#include "features/home/shorts_player_controller.h"

#include "core/async/clock.h"
#include "core/async/clock_timer.h"
#include "core/reactive/holder_engine.h"
#include "core/reactive/provider_container.h"
#include "core/text/youtube_links.h"
#include "player/web/youtube_player_controller.h"
#include "player/web/youtube_player_params.h"
#include "player/web/youtube_player_value.h"

#include <QJSValue>
#include <QLoggingCategory>
#include <QVariantMap>

#include <algorithm>
#include <cmath>

namespace zv {

namespace {

Q_LOGGING_CATEGORY(lcShortsPlayer, "zv.home.shorts.player")

QString textOf(const QVariantMap &map, const char *key)
{
    return map.value(QLatin1String(key)).toString();
}

} // namespace

ShortsPlayerController::ShortsPlayerController(QObject *parent) : ContainerBoundController(parent) {}

ShortsPlayerController::~ShortsPlayerController()
{
    // The timer's callback captures this, so it goes first. The player is then disconnected before
    // being handed over for closing, so that its last reports can't reach a controller under
    // destruction.
    m_switchTimer.reset();
    if (m_player) {
        m_player->disconnect(this);
        closeAndDelete(std::move(m_player));
    }
}

QVariantList ShortsPlayerController::clipMaps() const
{
    QVariantList maps;
    maps.reserve(m_clips.size());
    for (const ShortClip &clip : m_clips)
        maps.append(QVariantMap{{QStringLiteral("id"), clip.id},
                                {QStringLiteral("title"), clip.title},
                                {QStringLiteral("channel"), clip.channel}});
    return maps;
}

void ShortsPlayerController::setClips(const QVariantList &clips)
{
    // Entries without an id are dropped, so positions here can differ from those in the list
    // passed in.
    QList<ShortClip> parsed;
    parsed.reserve(clips.size());
    for (const QVariant &entry : clips) {
        // Maps from C++, script objects from a QML literal.
        const QVariantMap map = entry.metaType() == QMetaType::fromType<QJSValue>() ? entry.value<QJSValue>().toVariant().toMap() : entry.toMap();
        const QString id = textOf(map, "id");
        if (!id.isEmpty())
            parsed.append(ShortClip{id, textOf(map, "title"), textOf(map, "channel")});
    }
    setClips(std::move(parsed));
}

void ShortsPlayerController::setClips(QList<ShortClip> clips)
{
    // Once started, the list is fixed: m_index and the loaded video refer to it.
    if (m_started || clips == m_clips)
        return;
    m_clips = std::move(clips);
    Q_EMIT clipsChanged();
    // The caption and the position read the clips too.
    Q_EMIT indexChanged();
}

void ShortsPlayerController::setStartIndex(int index)
{
    if (m_started || index == m_startIndex)
        return;
    m_startIndex = index;
    Q_EMIT startIndexChanged();
}

void ShortsPlayerController::setClockObject(QObject *clock)
{
    if (m_clockObject == clock)
        return;
    m_clockObject = clock;
    // The timer is tied to the clock it was built on; the next step() makes one on the new clock.
    m_switchTimer.reset();
    Q_EMIT clockChanged();
}

Clock *ShortsPlayerController::clock() const
{
    // A clock set from outside wins over the container's. An object that is no Clock, or one
    // already destroyed, makes the cast give null and the container's clock is used.
    if (auto *own = dynamic_cast<Clock *>(m_clockObject.data()))
        return own;
    ProviderContainer *scope = container();
    return scope ? scope->read(shortsClockProvider) : nullptr;
}

QString ShortsPlayerController::position() const
{
    return m_clips.isEmpty() ? QString() : QStringLiteral("%1 / %2").arg(m_index + 1).arg(m_clips.size());
}

QString ShortsPlayerController::hint() const
{
    return m_index >= count() - 1 ? QStringLiteral("OK to pause  ·  UP for previous")
                                  : QStringLiteral("OK to pause  ·  UP / DOWN to change clip");
}

QString ShortsPlayerController::channel() const
{
    return m_clips.isEmpty() ? QString() : m_clips.at(m_index).channel;
}

QString ShortsPlayerController::displayTitle() const
{
    return m_clips.isEmpty() ? QString() : m_clips.at(m_index).displayTitle();
}

QUrl ShortsPlayerController::thumb() const
{
    return m_clips.isEmpty() ? QUrl() : m_clips.at(m_index).thumb();
}

QObject *ShortsPlayerController::controller() const
{
    return m_player.get();
}

QUrl ShortsPlayerController::playerView() const
{
    return m_player ? m_player->viewSource() : QUrl();
}

void ShortsPlayerController::onAttached(ProviderContainer &)
{
    start();
}

void ShortsPlayerController::start()
{
    if (m_started)
        return;
    m_started = true;
    if (m_clips.isEmpty())
        return;
    // An out-of-range start is pulled to the nearest clip: 7 with three clips becomes 2, and -1
    // becomes 0. The empty list has returned above, as clamp needs an upper bound not below the
    // lower.
    const int index = std::clamp(m_startIndex, 0, int(m_clips.size()) - 1);
    if (index != m_index) {
        m_index = index;
        Q_EMIT indexChanged();
    }
    const YoutubePlayerFactory &factory = youtubePlayerFactory();
    if (!factory) {
        qCWarning(lcShortsPlayer) << "no embedded video player to play the shorts in";
        return;
    }
    // The player refuses an id that is not a plain video id and reports it as an error.
    m_player = factory(shortsPlayerParams(), m_clips.at(m_index).id);
    if (!m_player)
        return;
    connect(m_player.get(), &YoutubePlayerController::valueChanged, this, &ShortsPlayerController::onValue);
    Q_EMIT controllerChanged();
}

void ShortsPlayerController::onValue(const YoutubePlayerValue &value)
{
    // An ended clip is looped. During a switch or a running restart the report only marks playback
    // as stopped.
    if (value.playerState == PlayerState::ended && !m_switching && !m_restarting) {
        detail::detachTask(restart(), "shorts restart");
        return;
    }
    setPlaying(value.playerState == PlayerState::playing);
}

QCoro::Task<void> ShortsPlayerController::restart()
{
    // The controller and the player can each go away while a command is awaited, so both are
    // checked separately after the wait: the player before it is used again, the controller before
    // its flag is written.
    const LifeCheck alive = m_life.check();
    QPointer<YoutubePlayerController> player = m_player.get();
    m_restarting = true;
    try {
        co_await player->seekTo(0);
        if (alive && player)
            co_await player->playVideo();
    } catch (const YoutubePlayerError &error) {
        qCDebug(lcShortsPlayer) << "the ended clip did not restart:" << error.what();
    }
    if (alive)
        m_restarting = false;
}

bool ShortsPlayerController::handleKey(int key)
{
    switch (key) {
    case Qt::Key_Down:
        // Up and Down count as handled even at the ends of the reel, where step() does nothing.
        step(1);
        return true;
    case Qt::Key_Up:
        step(-1);
        return true;
    case Qt::Key_Left:
    case Qt::Key_Right:
        // Left and Right are swallowed without any effect.
        return true;
    default:
        break;
    }
    if (pcYoutubeKeyAction(key, true, false) == PcYoutubeKey::playPause) {
        toggle();
        return true;
    }
    return false;
}

bool ShortsPlayerController::wheel(double deltaX, double deltaY)
{
    // Mostly sideways movement is left unhandled; equal amounts count as vertical.
    if (deltaY == 0 || std::abs(deltaY) < std::abs(deltaX))
        return false;
    Clock *on = clock();
    if (!on)
        return true;
    const std::int64_t now = on->monotonicMicros();
    // Each vertical event renews m_lastWheel, even one that doesn't step. A long run of closely
    // spaced events therefore moves one clip, and the next move needs a pause longer than
    // kWheelQuiet. A negative m_lastWheel means no event has come yet.
    const bool quiet = m_lastWheel < 0 || now - m_lastWheel > std::chrono::microseconds(kWheelQuiet).count();
    m_lastWheel = now;
    if (quiet)
        step(deltaY < 0 ? 1 : -1);
    return true;
}

void ShortsPlayerController::step(int direction)
{
    // The reel doesn't wrap around: a step past either end changes nothing and leaves the current
    // clip playing.
    const int target = m_index + direction;
    if (direction == 0 || target < 0 || target >= count())
        return;
    m_index = target;
    Q_EMIT indexChanged();
    // Switching is set before the load is requested, so an "ended" report during the change can't
    // restart a clip through onValue(). Playing is shown at once, ahead of the player's own
    // report.
    setSwitching(true);
    setPlaying(true);
    if (m_player)
        detail::detachTask(m_player->loadVideoById(m_clips.at(target).id), "shorts step");
    Clock *on = clock();
    if (!on)
        return;
    // The timer is reused while the clock stays the same and rebuilt when clock() now returns
    // another one.
    if (!m_switchTimer || &m_switchTimer->clock() != on)
        m_switchTimer = std::make_unique<ClockTimer>(*on);
    // The timer dies with the reel, so nothing fires once the screen is gone.
    m_switchTimer->start(kSwitchingTime, [this] { setSwitching(false); });
}

void ShortsPlayerController::toggle()
{
    if (m_player)
        detail::detachTask(flip(), "shorts toggle");
}

QCoro::Task<void> ShortsPlayerController::flip()
{
    const LifeCheck alive = m_life.check();
    QPointer<YoutubePlayerController> player = m_player.get();
    // The state is taken before the wait, because onValue() may change m_playing meanwhile; the
    // final value must be the opposite of what the user saw when toggling.
    const bool wasPlaying = m_playing;
    try {
        if (wasPlaying)
            co_await player->pauseVideo();
        else
            co_await player->playVideo();
    } catch (const YoutubePlayerError &error) {
        // A refused command leaves m_playing as it was.
        qCDebug(lcShortsPlayer) << "play or pause failed:" << error.what();
        co_return;
    }
    if (alive)
        setPlaying(!wasPlaying);
}

void ShortsPlayerController::setPlaying(bool playing)
{
    if (m_playing == playing)
        return;
    m_playing = playing;
    Q_EMIT playingChanged();
}

void ShortsPlayerController::setSwitching(bool switching)
{
    if (m_switching == switching)
        return;
    m_switching = switching;
    Q_EMIT switchingChanged();
}

} // namespace zv
