/*
 * Plays back a test's script in place of a real engine. An open is logged and announced, may wait
 * for its release or throw, and then sets the playhead and the playing flag. After that time
 * passes through advance(), which moves the playhead, counts frames and ends the stream at its
 * duration. The transport calls only log the request and set state.
 */
#include "support/fake_player_engine.h"

#include "core/async/clock.h"

#include <QCoroSignal>

#include <stdexcept>

namespace zv::test {

FakePlayerEngine::FakePlayerEngine(Clock &clock, MpvPlayerEngine::Config config, QObject *parent)
    : LiveSupervisable(parent), m_clock(clock), m_config(std::move(config))
{
}

void FakePlayerEngine::advance(Duration by)
{
    if (m_disposed)
        return;
    // isPlaying() is false once the stream has ended, so the playhead then stays put and only the
    // tick goes out.
    if (isPlaying() && !frozen) {
        if (!m_firstPicture) {
            m_firstPicture = true;
            Q_EMIT errorStream(std::nullopt);
        }
        m_position += by;
        ++m_frames;
        m_lastMoveUs = m_clock.monotonicMicros();
        // A zero duration never ends the stream. With a duration of 10 s, a step of 1 s from 9.5 s
        // stops at 10 s.
        if (m_duration > Duration{0} && m_position >= m_duration) {
            m_position = m_duration;
            m_ended = true;
        }
    }
    Q_EMIT listenable();
}

void FakePlayerEngine::releaseOpens(bool fail)
{
    // Cleared before the signal, so an open begun in response does not wait. One release ends the
    // wait of every held open.
    holdOpens = false;
    Q_EMIT opensReleased(fail);
}

void FakePlayerEngine::fail(const QString &code, const QString &message)
{
    m_playing = false;
    Q_EMIT errorStream(PlayerError(code, message));
}

QCoro::Task<void> FakePlayerEngine::record(QString url, Duration start, bool local, bool readToStart, StreamHeaders headers,
                                          QList<SubtitleSource> subtitles)
{
    if (m_disposed)
        co_return;
    // Logged before any wait or throw, so held and failed opens count too.
    m_opens.append({url, start, local, m_clock.monotonicMicros() / 1000, readToStart, std::move(headers), std::move(subtitles)});
    m_firstPicture = false;
    m_playing = false;
    m_ended = false;
    Q_EMIT opened(url);
    Q_EMIT errorStream(std::nullopt);
    if (holdOpens) {
        const bool fail = co_await qCoro(this, &FakePlayerEngine::opensReleased);
        if (fail)
            throw std::runtime_error("connection refused");
    }
    // With 2, two opens throw and the third succeeds; -1 is never counted down. A held open
    // released as failed does not use up the count.
    if (throwingOpens != 0) {
        if (throwingOpens > 0)
            --throwingOpens;
        throw std::runtime_error("connection refused");
    }
    // Reached only on success: until then position() still gives the old playhead.
    m_position = start;
    m_playing = autoPlay;
    co_return;
}

QCoro::Task<void> FakePlayerEngine::open(OpenRequest request)
{
    return record(request.url, request.startPosition, false, request.readToStart, std::move(request.headers),
                  std::move(request.subtitles));
}

QCoro::Task<void> FakePlayerEngine::openLocalFile(QString path, Duration startPosition)
{
    return record(path, startPosition, true);
}

QCoro::Task<void> FakePlayerEngine::play(std::source_location)
{
    ++m_plays;
    // Leaves the ended flag alone, so after the end isPlaying() stays false until an open, a
    // reload or setEnded(false).
    m_playing = true;
    co_return;
}

QCoro::Task<void> FakePlayerEngine::pause(std::source_location)
{
    ++m_pauses;
    m_playing = false;
    co_return;
}

QCoro::Task<void> FakePlayerEngine::seek(Duration position, std::source_location)
{
    m_seeks.append(position);
    m_position = position;
    co_return;
}

QCoro::Task<void> FakePlayerEngine::stop(std::source_location)
{
    ++m_stops;
    m_playing = false;
    co_return;
}

QCoro::Task<void> FakePlayerEngine::setVolume(double volume)
{
    if (!m_disposed)
        m_volumes.append(volume);
    co_return;
}

QCoro::Task<void> FakePlayerEngine::setAudioTrack(AudioTrackInfo)
{
    co_return;
}

QCoro::Task<void> FakePlayerEngine::setSubtitle(std::optional<SubtitleTrackInfo> track)
{
    m_subtitleChoices.append(std::move(track));
    co_return;
}

std::optional<Duration> FakePlayerEngine::pictureStalledFor() const
{
    if (!m_lastMoveUs)
        return std::nullopt;
    return Duration(m_clock.monotonicMicros() - *m_lastMoveUs);
}

QCoro::Task<bool> FakePlayerEngine::reloadLive(bool, std::source_location)
{
    if (m_disposed || m_opens.isEmpty())
        co_return false;
    m_reloads.append(m_clock.monotonicMicros() / 1000);
    // Restarts the stall count as if the picture had just moved; position and play state stay.
    m_lastMoveUs = m_clock.monotonicMicros();
    m_ended = false;
    co_return true;
}

QQuickItem *FakePlayerEngine::buildVideo(VideoFit)
{
    return nullptr;
}

QCoro::Task<void> FakePlayerEngine::dispose()
{
    m_disposed = true;
    m_playing = false;
    co_return;
}

} // namespace zv::test
