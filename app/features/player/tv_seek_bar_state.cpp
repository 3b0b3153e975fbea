/*
 * Collects bursts of nudges into one seek and keeps the bar steady around it. nudge() moves
 * m_pending and restarts the commit timer; when that runs out, commit() hands the target to
 * m_held, starts the hold timer and emits seekRequested. setPositionMs() or the hold timer later
 * drops m_held, and shownMs() falls back to the reported position.
 */
#include "features/player/tv_seek_bar_state.h"

#include "core/async/clock.h"
#include "core/async/clock_timer.h"
#include "core/reactive/provider_container.h"
#include "core/text/duration_formatter.h"
#include "player/player_services.h"

#include <algorithm>
#include <chrono>
#include <cmath>

namespace zv {

TvSeekBarState::TvSeekBarState(QObject *parent)
    : ContainerBoundController(parent)
    , m_commitTimer(std::make_unique<ClockTimer>(systemClock()))
    , m_holdTimer(std::make_unique<ClockTimer>(systemClock()))
{
}

TvSeekBarState::~TvSeekBarState() = default;

void TvSeekBarState::onAttached(ProviderContainer &container)
{
    Clock *clock = container.read(playerClockProvider);
    // Both states are read before the timers are replaced, because replacing a timer destroys it
    // along with its callback. A restarted timer runs its full delay again, not the rest of it.
    const bool committing = m_commitTimer->isActive();
    const bool holding = m_holdTimer->isActive();
    m_commitTimer = std::make_unique<ClockTimer>(*clock);
    m_holdTimer = std::make_unique<ClockTimer>(*clock);
    // A burst or hold begun before the attach still ends, now on the player's clock.
    if (committing)
        m_commitTimer->start(std::chrono::milliseconds(kCommitMs), [this] { commit(); });
    if (holding)
        m_holdTimer->start(std::chrono::milliseconds(kHoldMs), [this] { clearHeld(); });
}

void TvSeekBarState::setPositionMs(double ms)
{
    if (m_positionMs == ms)
        return;
    m_positionMs = ms;
    Q_EMIT positionMsChanged();
    // Being near on either side counts: with 95 s held, a position of 93.5 s releases it and 92 s
    // does not. The reset comes before shownChanged, so readers already get the position.
    if (m_held && std::abs(ms - *m_held) <= kCaughtUpMs) {
        m_holdTimer->cancel();
        m_held.reset();
    }
    Q_EMIT shownChanged();
}

void TvSeekBarState::setDurationMs(double ms)
{
    if (m_durationMs == ms)
        return;
    m_durationMs = ms;
    Q_EMIT durationMsChanged();
    Q_EMIT shownChanged();
}

double TvSeekBarState::shownMs() const
{
    if (m_pending)
        return *m_pending;
    if (m_held)
        return *m_held;
    return m_positionMs;
}

double TvSeekBarState::fraction() const
{
    if (m_durationMs < 1'000)
        return 0;
    return std::clamp(shownMs() / m_durationMs, 0.0, 1.0);
}

double TvSeekBarState::stepMs(int nudges)
{
    if (nudges < 8)
        return 10'000;
    if (nudges < 16)
        return 30'000;
    return 60'000;
}

bool TvSeekBarState::nudge(int direction)
{
    if (m_durationMs <= 0 || direction == 0)
        return false;
    Q_EMIT activity();
    // Starting from the shown value lets a burst add up, and lets a new burst go on from a held
    // target the engine has not reached. From 100 s, nine steps forward add 8 x 10 s and then 30
    // s, giving 210 s.
    const double base = shownMs();
    const double sign = direction > 0 ? 1 : -1;
    const double target = std::clamp(base + sign * stepMs(m_nudges), 0.0, m_durationMs);
    ++m_nudges;
    m_pending = target;
    m_commitTimer->start(std::chrono::milliseconds(kCommitMs), [this] { commit(); });
    Q_EMIT shownChanged();
    return true;
}

void TvSeekBarState::commit()
{
    m_nudges = 0;
    if (!m_pending)
        return;
    const double target = *m_pending;
    m_pending.reset();
    // The held value equals the pending one it replaces, so the shown time does not move here. It
    // is set before seekRequested, so a position reported from within that signal is already
    // measured against it.
    m_held = target;
    m_holdTimer->start(std::chrono::milliseconds(kHoldMs), [this] { clearHeld(); });
    Q_EMIT shownChanged();
    Q_EMIT seekRequested(target);
}

void TvSeekBarState::clearHeld()
{
    if (!m_held)
        return;
    m_held.reset();
    Q_EMIT shownChanged();
}

QString TvSeekBarState::shownText() const
{
    return DurationFormatter::clock(qint64(std::max(0.0, shownMs()) / 1000));
}

QString TvSeekBarState::durationText() const
{
    return m_durationMs < 1000 ? QStringLiteral("--:--") : DurationFormatter::clock(qint64(m_durationMs / 1000));
}

} // namespace zv
