/*
 * Moves playback to a cast device and back: handOffForCast() stops the local engine,
 * resumeAfterCast() opens the item again at the position it is given, and setCasting() stamps
 * presence at once and then every 30 s while casting lasts.
 */
#include "features/player/player_log.h"
#include "features/player/player_routes.h"
#include "features/player/player_session.h"

namespace zv {

using namespace std::chrono_literals;

namespace {

constexpr std::chrono::seconds kCastPresencePeriod{30};

} // namespace

bool PlayerSession::castable() const
{
    return castReachable(m_playable);
}

QCoro::Task<void> PlayerSession::handOffForCast()
{
    m_stoppedForCast = true;
    if (!m_engine)
        co_return;
    auto stopping = m_engine->stop();
    co_await stopping;
}

QCoro::Task<void> PlayerSession::resumeAfterCast(Duration position)
{
    if (!m_mounted || m_exiting)
        co_return;
    const LifeCheck alive = m_life.check();
    // With m_tooHighRes set nothing is reopened here; only the stopped flag is cleared.
    if (!m_tooHighRes) {
        m_sawFirstFrame = false;
        m_playbackBegan = false;
        const Duration start = resliceCatchup(position);
        auto opening = tryOpen(start);
        co_await opening;
        // The session may be gone once the open returns, so this check comes before
        // m_stoppedForCast is written.
        if (!alive)
            co_return;
    }
    m_stoppedForCast = false;
}

void PlayerSession::setCasting(bool on)
{
    if (!m_mounted)
        return;
    m_casting = on;
    rebuild();
    m_castPresenceTimer.cancel();
    if (!on)
        return;
    stampPresence();
    m_castPresenceTimer.startPeriodic(kCastPresencePeriod, [this] {
        if (!m_casting || m_exiting || !m_mounted) {
            m_castPresenceTimer.cancel();
            return;
        }
        stampPresence();
    });
}

} // namespace zv
