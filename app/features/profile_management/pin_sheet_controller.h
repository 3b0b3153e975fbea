#pragma once

#include "core/async/life_guard.h"
#include "core/reactive/container_bound_controller.h"

#include <QCoroTask>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <memory>

namespace zv {

class ClockTimer;
class PinLockoutNotifier;
class ViewRef;

// The PIN sheet's state: the 4-digit field, the message under it, the check and the lock-out
// countdown of one profile. The hash is compared on a worker thread by the profile repository;
// everything else runs on the UI thread. The sheet closes through finished(); an answer that
// comes after that is ignored.
class PinSheetController : public zv::ContainerBoundController
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString profileId READ profileId WRITE setProfileId NOTIFY profileIdChanged FINAL)
    // Digits only, at most four.
    Q_PROPERTY(QString pin READ pin WRITE setPin NOTIFY pinChanged FINAL)
    Q_PROPERTY(QString message READ message NOTIFY messageChanged FINAL)
    Q_PROPERTY(bool busy READ busy NOTIFY busyChanged FINAL)
    Q_PROPERTY(bool locked READ locked NOTIFY lockedChanged FINAL)
    // The field and Unlock: off while the profile is locked out or a check runs.
    Q_PROPERTY(bool inputEnabled READ inputEnabled NOTIFY inputEnabledChanged FINAL)

public:
    static constexpr int kPinLength = 4;

    explicit PinSheetController(QObject *parent = nullptr);
    ~PinSheetController() override;

    QString profileId() const { return m_profileId; }
    void setProfileId(const QString &profileId);
    QString pin() const { return m_pin; }
    void setPin(const QString &pin);
    QString message() const { return m_message; }
    bool busy() const { return m_busy; }
    bool locked() const { return m_locked; }
    bool inputEnabled() const { return !m_locked && !m_busy; }

    // Unlock and Enter.
    Q_INVOKABLE void verify();
    // Cancel, Back and a press outside: closes with false.
    Q_INVOKABLE void cancel();

Q_SIGNALS:
    void profileIdChanged();
    void pinChanged();
    void messageChanged();
    void busyChanged();
    void lockedChanged();
    void inputEnabledChanged();
    // Once: true only when the PIN was verified.
    void finished(bool verified);

protected:
    void onAttached(ProviderContainer &container) override;

private:
    QCoro::Task<void> check(QString pin);
    PinLockoutNotifier *lockout() const;
    // Reads the profile's lock-out record; starts or stops the countdown to match.
    void refreshLock();
    void showLockMessage();
    void close(bool verified);
    void setMessage(const QString &message);
    void setBusy(bool busy);
    void setLocked(bool locked);

    QString m_profileId;
    QString m_pin;
    QString m_message;
    bool m_busy = false;
    bool m_locked = false;
    bool m_closed = false;
    std::unique_ptr<ViewRef> m_ref;
    std::unique_ptr<ClockTimer> m_countdown;
    LifeGuard m_life;
};

} // namespace zv
