#pragma once

#include "core/async/life_guard.h"

#include <QCoroTask>
#include <QDBusConnection>
#include <QDBusUnixFileDescriptor>
#include <QObject>
#include <QString>

namespace zv::host {

// Keeps the computer from sleeping while idle, through one logind inhibitor ("sleep:idle",
// mode "block") on the system bus. The inhibitor lasts while its file descriptor is open, so
// holding it is holding the descriptor and releasing it is closing the descriptor. The
// request is a level, not a count: asking twice holds one inhibitor. The display may still
// sleep. UI thread only.
class KeepAwake : public QObject
{
    Q_OBJECT
public:
    static constexpr int kCallTimeoutMs = 5000;

    // An empty address means the system bus; tests pass a private bus of their own.
    explicit KeepAwake(QString busAddress = {}, QObject *parent = nullptr);
    ~KeepAwake() override;

    // Answers whether it succeeded. Turning it off always succeeds; turning it on fails when
    // logind does not answer, and then nothing is held and a later call may try again.
    QCoro::Task<bool> setKeepSystemAwake(bool on);

    bool isHeld() const { return m_inhibitor.isValid(); }
    void release();

Q_SIGNALS:
    void inhibitFinished(bool ok);

private:
    QCoro::Task<QDBusUnixFileDescriptor> inhibit();
    QDBusConnection bus() const;

    QString m_busAddress;
    QString m_connectionName;
    QDBusUnixFileDescriptor m_inhibitor;
    bool m_wanted = false;
    bool m_inhibiting = false;
    LifeGuard m_life;
};

} // namespace zv::host
