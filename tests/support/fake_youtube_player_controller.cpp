/*
 * Logs each command as one line of text in a record shared with the test, in call order, and
 * completes it without waiting. Commands never change the player's value: state moves only when
 * the test publishes one, and the duration and video data queries answer from the latest.
 */
#include "support/fake_youtube_player_controller.h"

namespace zv::test {

// `calls` must not be null, as every command writes through it. The initial id is only kept, not
// logged as a load.
FakeYoutubePlayerController::FakeYoutubePlayerController(std::shared_ptr<FakeYoutubeCalls> calls, QString initialVideoId)
    : m_calls(std::move(calls))
    , m_initialVideoId(std::move(initialVideoId))
{
}

void FakeYoutubePlayerController::init()
{
    ++m_calls->inits;
    m_calls->calls.append(QStringLiteral("init"));
}

QCoro::Task<void> FakeYoutubePlayerController::loadVideoById(QString videoId, std::optional<double> startSeconds)
{
    // A missing start is logged as "-", which keeps it apart from an explicit 0: "loadVideoById
    // abc -" against "loadVideoById abc 0".
    m_calls->calls.append(QStringLiteral("loadVideoById %1 %2").arg(videoId, startSeconds ? QString::number(*startSeconds) : QStringLiteral("-")));
    co_return;
}

QCoro::Task<void> FakeYoutubePlayerController::playVideo()
{
    m_calls->calls.append(QStringLiteral("playVideo"));
    co_return;
}

QCoro::Task<void> FakeYoutubePlayerController::pauseVideo()
{
    m_calls->calls.append(QStringLiteral("pauseVideo"));
    co_return;
}

QCoro::Task<void> FakeYoutubePlayerController::stopVideo()
{
    m_calls->calls.append(QStringLiteral("stopVideo"));
    co_return;
}

QCoro::Task<void> FakeYoutubePlayerController::seekTo(double seconds)
{
    // Numbers are written with six significant digits, so 1234.5678 is logged as "seekTo 1234.57".
    m_calls->calls.append(QStringLiteral("seekTo %1").arg(seconds));
    co_return;
}

QCoro::Task<void> FakeYoutubePlayerController::setCaptionsEnabled(bool enabled)
{
    m_calls->calls.append(QStringLiteral("setCaptionsEnabled %1").arg(enabled ? 1 : 0));
    co_return;
}

QCoro::Task<double> FakeYoutubePlayerController::currentTime()
{
    m_calls->calls.append(QStringLiteral("currentTime"));
    co_return m_time;
}

QCoro::Task<double> FakeYoutubePlayerController::duration()
{
    m_calls->calls.append(QStringLiteral("duration"));
    // A count of 90500 gives 90.5.
    co_return double(m_value.metaData.duration.count()) / 1000.0;
}

QCoro::Task<VideoData> FakeYoutubePlayerController::videoData()
{
    m_calls->calls.append(QStringLiteral("videoData"));
    co_return VideoData{m_value.metaData.videoId, m_value.metaData.author, m_value.metaData.title};
}

QCoro::Task<void> FakeYoutubePlayerController::close()
{
    ++m_calls->closes;
    m_calls->calls.append(QStringLiteral("close"));
    co_return;
}

void FakeYoutubePlayerController::publish(const YoutubePlayerValue &value)
{
    // Stored before the signal, so a slot that reads value() already sees the new one.
    m_value = value;
    Q_EMIT valueChanged(value);
}

} // namespace zv::test
