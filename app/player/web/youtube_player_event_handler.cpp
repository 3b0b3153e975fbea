/*
 * Applies decoded channel messages to the controller: entries become value updates, position
 * reports or the opening of the ready latch. A change to playing also starts a detached query of
 * the page for duration and video data, whose result arrives later as a separate update. That
 * query can outlive the handler, so it checks for life before touching the controller again.
 */
#include "player/web/youtube_player_event_handler.h"

#include "player/web/web_youtube_player_controller.h"
#include "player/web/youtube_player_message.h"

#include <cmath>

namespace zv {

YoutubePlayerEventHandler::YoutubePlayerEventHandler(WebYoutubePlayerController &controller) : m_controller(controller) {}

YoutubePlayerEventHandler::~YoutubePlayerEventHandler()
{
    // Wakes whatever still waits on the signal; the bridge it serves is gone by now.
    m_ready.open();
}

void YoutubePlayerEventHandler::call(const QString &message)
{
    const std::optional<std::vector<YoutubeMessageEntry>> entries =
        decodeYoutubeMessage(message, m_controller.playerId(), m_controller.nonce());
    if (!entries)
        return;
    using Kind = YoutubeMessageEntry::Kind;
    for (const YoutubeMessageEntry &entry : *entries) {
        switch (entry.kind) {
        case Kind::ready:
            // Set before the latch opens, so a command woken by it already finds isReady() true.
            m_readySeen = true;
            m_ready.open();
            break;
        case Kind::state:
            // Playing clears an earlier error; other states leave the error as it was.
            if (entry.state == PlayerState::playing) {
                m_controller.update({.playerState = entry.state, .error = YoutubeError::none});
                auto refreshing = refreshMetaData();
                Q_UNUSED(refreshing);
            } else {
                m_controller.update({.playerState = entry.state});
            }
            break;
        case Kind::quality:
            m_controller.update({.playbackQuality = entry.quality});
            break;
        case Kind::rate:
            m_controller.update({.playbackRate = entry.rate});
            break;
        case Kind::error:
            m_controller.update({.error = entry.error});
            break;
        case Kind::videoState:
            if (m_videoStateOpen)
                m_controller.publishVideoState(entry.videoState);
            break;
        case Kind::autoplayBlocked:
            qCDebug(lcYoutubeEvents) << "Autoplay was blocked by browser. Most modern browser does not allow video with "
                                        "sound to autoplay. Try muting the video to autoplay.";
            break;
        }
    }
}

QCoro::Task<void> YoutubePlayerEventHandler::refreshMetaData()
{
    // Taken before the first co_await, because the handler may be destroyed while this coroutine
    // is suspended.
    const LifeCheck alive = m_life.check();
    const QString noted = m_controller.value().metaData.videoId;
    // Both queries start before either is awaited, and the second is awaited even if the first
    // fails.
    auto reading = m_controller.duration();
    auto asking = m_controller.videoData();
    double seconds = 0.0;
    std::optional<VideoData> data;
    bool failed = false;
    try {
        seconds = co_await std::move(reading);
    } catch (const std::exception &error) {
        qCDebug(lcYoutubeEvents) << "the duration could not be read:" << error.what();
        failed = true;
    }
    try {
        data = co_await std::move(asking);
    } catch (const std::exception &error) {
        qCDebug(lcYoutubeEvents) << "the video data could not be read:" << error.what();
        failed = true;
    }
    if (!alive || failed || !data)
        co_return;
    // The same video playing again, such as after a pause, publishes nothing new. With no id noted
    // yet, the data is always published.
    if (data->videoId == noted && !noted.isEmpty())
        co_return;
    // 12.3456 seconds becomes 12345 ms. NaN, infinite, zero and negative durations become 0, since
    // converting a non-finite double to an integer is undefined.
    const double ms = std::isfinite(seconds) && seconds > 0 ? std::trunc(seconds * 1000.0) : 0.0;
    m_controller.update({.metaData = YoutubeMetaData{data->videoId, data->title, data->author,
                                                     std::chrono::milliseconds(qint64(ms))}});
}

} // namespace zv
