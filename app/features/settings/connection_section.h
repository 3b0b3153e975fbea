#pragma once

#include "core/async/life_guard.h"
#include "core/reactive/container_bound_controller.h"
#include "core/reactive/holder_engine.h"
#include "data/sources/speed_test.h"

#include <QCoroTask>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <optional>

namespace zv {

// The verdict's key for a rate in megabits per second.
QString speedVerdictKey(double mbps);
// How full the rate bar is: a full bar from 50 Mbps.
double speedBarFill(double mbps);

// The Network page: the last measurement of this run, one speed test at a time, its result
// reported in a heartbeat, and the Cast relay switch. A test that ends after the page went
// stores and sends nothing. UI thread only.
class ConnectionSectionState : public zv::ContainerBoundController
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool testing READ testing NOTIFY changed FINAL)
    Q_PROPERTY(bool hasResult READ hasResult NOTIFY changed FINAL)
    Q_PROPERTY(QString speedText READ speedText NOTIFY changed FINAL)
    Q_PROPERTY(QString verdictKey READ verdictKey NOTIFY changed FINAL)
    Q_PROPERTY(double barFill READ barFill NOTIFY changed FINAL)
    // " 23 ms" or " —", to follow the latency label.
    Q_PROPERTY(QString latencyText READ latencyText NOTIFY changed FINAL)
    Q_PROPERTY(bool castRelay READ castRelay NOTIFY changed FINAL)

public:
    explicit ConnectionSectionState(QObject *parent = nullptr);
    ~ConnectionSectionState() override;

    bool testing() const { return m_testing; }
    bool hasResult() const { return m_result.has_value(); }
    QString speedText() const;
    QString verdictKey() const;
    double barFill() const;
    QString latencyText() const;
    bool castRelay() const;
    const std::optional<SpeedResult> &result() const { return m_result; }

    // Does nothing while a test runs.
    Q_INVOKABLE void runTest();
    Q_INVOKABLE void setCastRelay(bool on);

Q_SIGNALS:
    void changed();
    // A notice by its key.
    void notice(const QString &key);

protected:
    void onAttached(ProviderContainer &container) override;

private:
    QCoro::Task<void> measure();

    bool m_testing = false;
    std::optional<SpeedResult> m_result;
    bool m_castRelay = false;
    ProviderSubscription m_statsSub;
    ProviderSubscription m_relaySub;
    LifeGuard m_life;
};

} // namespace zv
