// Catch-up in the player: a timeshift stream cannot be seeked reliably, so the player moves
// inside the programme by opening a new slice that begins at the wanted position.
#include "features/player/player_session.h"

#include "core/async/clock.h"
#include "core/async/timeout.h"
#include "features/player/player_log.h"

using namespace std::chrono;

namespace zv {

namespace {

constexpr auto kCatchupSeekDebounce = 600ms;
constexpr auto kCatchupSliceOpenLimit = 20s;

qint64 catchupSeconds(Duration d)
{
    return duration_cast<seconds>(d).count();
}

} // namespace

Duration PlayerSession::resliceCatchup(Duration start)
{
    if (!m_playable.catchup || start <= Duration{0})
        return start;
    const CatchupSlice slice = m_playable.catchup->at(start + m_catchupOrigin);
    // Without a readable start the address stays, and the engine seeks on its own.
    const std::optional<QString> url = slice.timeshiftUrl();
    const std::optional<Duration> streamStart = slice.streamStart();
    if (!url || !streamStart)
        return start;
    m_playable = m_playable.copyWith({.url = *url, .catchup = slice});
    m_catchupOrigin = *streamStart;
    resetCatchupReport();
    qCDebug(lcPlayer).noquote() << QStringLiteral("CATCHUP: re-sliced the open at %1s").arg(catchupSeconds(slice.offset));
    // The address names whole minutes; the engine moves on to the seconds past them.
    return slice.offset - *streamStart;
}

Duration PlayerSession::catchupPosition(Duration enginePosition) const
{
    return m_catchupOrigin + enginePosition;
}

void PlayerSession::reportCatchupSlice()
{
    // Once per slice, when it plays on: where its address begins in the programme, how far
    // into it the engine plays, and the programme position the bar shows from the two.
    if (m_catchupReported || !m_playable.catchup || !m_engine || !m_sawFirstFrame)
        return;
    const Duration position = m_engine->position();
    if (!m_engine->isPlaying() || position <= Duration{0})
        return;
    if (!m_catchupReportFrom) {
        m_catchupReportFrom = position;
        return;
    }
    if (position == *m_catchupReportFrom)
        return;
    m_catchupReported = true;
    const Duration addressStart = m_playable.catchup->streamStart().value_or(Duration{0});
    qCDebug(lcPlayer).noquote() << QStringLiteral("CATCHUP: the slice from %1s plays at %2s into it, the bar at %3s")
                                       .arg(catchupSeconds(addressStart))
                                       .arg(catchupSeconds(position))
                                       .arg(catchupSeconds(catchupPosition(position)));
}

void PlayerSession::resetCatchupReport()
{
    m_catchupReported = false;
    m_catchupReportFrom.reset();
}

void PlayerSession::seekCatchup(Duration target)
{
    if (!m_playable.catchup || !m_mounted)
        return;
    const CatchupSlice slice = m_playable.catchup->at(target);
    m_catchupSeekTarget = slice.offset;
    m_catchupSkipping = true;
    rebuild();
    m_catchupSeekTimer.start(kCatchupSeekDebounce, [this, slice] {
        if (!m_mounted || m_exiting)
            return;
        auto task = [](PlayerSession *self, CatchupSlice s) -> QCoro::Task<void> {
            try {
                auto opening = self->openCatchupSlice(std::move(s));
                co_await opening;
            } catch (...) {
                // The engine reports a failed slice on its error stream; supervision takes it.
            }
        }(this, slice);
        Q_UNUSED(task)
    });
}

QCoro::Task<void> PlayerSession::openCatchupSlice(CatchupSlice slice)
{
    if (!m_mounted || m_exiting || !m_engine)
        co_return;
    const auto alive = m_life.check();
    const std::optional<QString> url = slice.timeshiftUrl();
    if (!url) {
        m_catchupSkipping = false;
        rebuild();
        co_return;
    }
    // The address begins at a whole minute; the engine is asked for the seconds past it, so the
    // picture and the bar agree.
    const Duration streamStart = slice.streamStart().value_or(slice.offset);
    m_playable = m_playable.copyWith({.url = *url, .catchup = slice});
    m_catchupOrigin = streamStart;
    m_sawFirstFrame = false;
    m_catchupSeekTarget.reset();
    resetCatchupReport();
    rebuild();
    qCDebug(lcPlayer).noquote() << QStringLiteral("CATCHUP: opening the slice at %1s").arg(catchupSeconds(slice.offset));

    // Straight to the engine, which guards the address and headers; failures come back through
    // its error stream rather than the retried open.
    OpenRequest request;
    request.url = *url;
    request.startPosition = slice.offset - streamStart;
    request.readToStart = true;
    for (auto it = m_playable.headers.cbegin(); it != m_playable.headers.cend(); ++it)
        request.headers.append({it.key(), it.value()});
    request.uaFallback = m_playable.uaFallback;
    request.subtitles = m_playable.subtitles;
    std::exception_ptr failure;
    try {
        auto opening = m_engine->open(request);
        auto bounded = withTimeout(std::move(opening), kCatchupSliceOpenLimit, m_clock);
        co_await bounded;
    } catch (const TimeoutError &) {
        // A hung open is given up; the skip ends and the engine's own limits take over.
    } catch (...) {
        failure = std::current_exception();
    }
    if (alive && m_mounted) {
        m_catchupSkipping = false;
        rebuild();
    }
    if (failure)
        std::rethrow_exception(failure);
}

void PlayerSession::resetCatchup()
{
    m_catchupSeekTimer.cancel();
    m_catchupOrigin = Duration{0};
    m_catchupSeekTarget.reset();
    m_catchupSkipping = false;
    resetCatchupReport();
}

} // namespace zv
