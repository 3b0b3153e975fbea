/*
 * Mirrors the last speed result and the Cast relay flag from their providers into fields that the
 * text and bar getters read. Changes travel one way round: a finished test or a flipped switch
 * writes to the provider, and the subscription brings the value back and signals it. A successful
 * test also sends its rate in a heartbeat that nobody waits for.
 */
#include "connection_section.h"

#include "core/reactive/provider_container.h"
#include "data/repositories/zelvonet_repository.h"
#include "state/heartbeat.h"
#include "state/maker_service.h"
#include "state/cast_relay_flag.h"

#include <QPointer>

#include <algorithm>

namespace zv {
namespace {

// Its outcome is not shown, so failures end here.
QCoro::Task<void> reportSpeed(std::shared_ptr<ZelvonetRepository> service, HeartbeatArgs args)
{
    // Both arguments are held by value, so sending can go on after the page has gone.
    try {
        auto sending = service->heartbeat(std::move(args));
        co_await std::move(sending);
    } catch (...) {
    }
}

} // namespace

// Tested from the top down with inclusive lower limits: 10 is good, 9.9 is fair, and anything
// under 5 is poor.
QString speedVerdictKey(double mbps)
{
    if (mbps >= 25)
        return QStringLiteral("speed_excellent");
    if (mbps >= 10)
        return QStringLiteral("speed_good");
    if (mbps >= 5)
        return QStringLiteral("speed_fair");
    return QStringLiteral("speed_poor");
}

double speedBarFill(double mbps)
{
    // 25 Mbps fills half the bar; 80 would give 1.6 and is held at 1.
    return std::clamp(mbps / 50.0, 0.0, 1.0);
}

ConnectionSectionState::ConnectionSectionState(QObject *parent) : ContainerBoundController(parent) {}

ConnectionSectionState::~ConnectionSectionState() = default;

void ConnectionSectionState::onAttached(ProviderContainer &container)
{
    // Firing immediately fills the field during attachment instead of at the next change.
    m_statsSub = container.listen(
        connStatsProvider,
        [this](const std::optional<SpeedResult> *, const std::optional<SpeedResult> &next) {
            m_result = next;
            Q_EMIT changed();
        },
        Fire::Immediately);
    m_relaySub = container.listen(
        castRelayEnabledProvider,
        [this](const bool *, const bool &next) {
            m_castRelay = next;
            Q_EMIT changed();
        },
        Fire::Immediately);
}

QString ConnectionSectionState::speedText() const
{
    return m_result ? QString::number(m_result->mbps, 'f', 1) : QStringLiteral("—");
}

QString ConnectionSectionState::verdictKey() const
{
    return m_result ? speedVerdictKey(m_result->mbps) : QString();
}

double ConnectionSectionState::barFill() const
{
    return m_result ? speedBarFill(m_result->mbps) : 0.0;
}

QString ConnectionSectionState::latencyText() const
{
    // A result can exist without a latency, so both are tested.
    if (!m_result || !m_result->latencyMs)
        return QStringLiteral(" —");
    return QLatin1Char(' ') + QString::number(*m_result->latencyMs) + QStringLiteral(" ms");
}

bool ConnectionSectionState::castRelay() const
{
    return m_castRelay;
}

// The field is left alone here; it follows when the subscription reports the new value.
void ConnectionSectionState::setCastRelay(bool on)
{
    if (ProviderContainer *scope = container())
        scope->read(castRelayEnabledProvider.notifier()).set(on);
}

void ConnectionSectionState::runTest()
{
    if (m_testing || !container())
        return;
    // Set before measuring starts, so a second call meanwhile is turned away.
    m_testing = true;
    Q_EMIT changed();
    auto running = measure();
    // Dropping the task does not cancel it: a QCoro coroutine runs on to its end.
    Q_UNUSED(running);
}

QCoro::Task<void> ConnectionSectionState::measure()
{
    // The controller and the container can each go away during the measurement, so each has its
    // own guard.
    const LifeCheck alive = m_life.check();
    const QPointer<ProviderContainer> scope(container());
    const std::shared_ptr<SpeedTestService> speedTest = scope->read(speedTestServiceProvider);
    auto measuring = speedTest->measure();
    const std::optional<SpeedResult> measured = co_await std::move(measuring);
    if (!alive || !scope)
        co_return;
    m_testing = false;
    Q_EMIT changed();
    // The provider is not written on failure, so an earlier result stays on the page.
    if (!measured) {
        Q_EMIT notice(QStringLiteral("speed_measure_failed"));
        co_return;
    }
    scope->set(connStatsProvider, measured);
    HeartbeatArgs args;
    args.downKbps = measured->downKbps();
    if (measured->latencyMs)
        args.rttMs = *measured->latencyMs;
    auto reporting = reportSpeed(scope->read(zelvonetRepositoryProvider), std::move(args));
    Q_UNUSED(reporting);
}

} // namespace zv
