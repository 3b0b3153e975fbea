#pragma once

#include "core/async/clock.h"
#include "core/async/life_guard.h"
#include "core/reactive/container_bound_controller.h"
#include "core/reactive/provider.h"
#include "core/reactive/provider_container.h"
#include "data/models/linked_device.h"
#include "state/cross_device_history.h"

#include <QCoroTask>
#include <QList>
#include <QString>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <optional>

namespace zv {

// The clock Sync now waits on while another pass runs; tests put a fake one in.
extern const Provider<Clock *> linkedDevicesClockProvider;

// The code as the claim sends it: only the letters A-Z and digits of what was typed, in upper
// case. The PIN goes through the same rule.
QString normalisedLinkCode(const QString &typed);

// The title a linked device's "Watching" line shows, or none for no line: nothing while the
// device watches nothing, nor an adult title while adult content is hidden; a channel title of
// the account's history as it came, anything else in its display form.
std::optional<QString> watchingTitleShown(const LinkedDevice &device, bool adultHidden, const QList<RemoteHistoryRow> &history);

// The "Link another device" page: this device's code and PIN (and their renewal), the claim of
// another device's code, the linked devices with what each watches and the unlink of direct
// ones, and a sync pass on demand. Once the page has gone (leave(), or the controller's end),
// nothing it started changes its state or shows a notice. Codes and PINs are never logged.
// UI thread only.
class LinkedDevicesController : public zv::ContainerBoundController
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool loading READ loading NOTIFY changed FINAL)
    Q_PROPERTY(bool busy READ busy NOTIFY changed FINAL)
    Q_PROPERTY(bool hasOwnCode READ hasOwnCode NOTIFY changed FINAL)
    Q_PROPERTY(QString ownCode READ ownCode NOTIFY changed FINAL)
    Q_PROPERTY(QString ownPin READ ownPin NOTIFY changed FINAL)
    // One map per linked device, in the service's order: deviceId, name, watchingLine (empty for
    // none), direct, live.
    Q_PROPERTY(QVariantList devices READ devices NOTIFY devicesChanged FINAL)
    Q_PROPERTY(QString codeInput READ codeInput WRITE setCodeInput NOTIFY inputsChanged FINAL)
    Q_PROPERTY(QString pinInput READ pinInput WRITE setPinInput NOTIFY inputsChanged FINAL)
    Q_PROPERTY(int codeMaxLength READ codeMaxLength CONSTANT FINAL)
    Q_PROPERTY(int pinMaxLength READ pinMaxLength CONSTANT FINAL)

public:
    static constexpr int kCodeMaxLength = 8;
    static constexpr int kPinMaxLength = 6;
    static constexpr double kScrollStepOfScreen = 0.4;

    explicit LinkedDevicesController(QObject *parent = nullptr);
    ~LinkedDevicesController() override;

    int codeMaxLength() const { return kCodeMaxLength; }
    int pinMaxLength() const { return kPinMaxLength; }
    bool loading() const { return m_loading; }
    bool busy() const { return m_busy; }
    bool hasOwnCode() const { return m_ownCode.has_value(); }
    QString ownCode() const { return m_ownCode ? m_ownCode->code : QString(); }
    QString ownPin() const { return m_ownCode ? m_ownCode->pin : QString(); }
    QVariantList devices() const;
    const QList<LinkedDevice> &linkedDevices() const { return m_devices; }
    QString codeInput() const { return m_codeInput; }
    void setCodeInput(const QString &text);
    QString pinInput() const { return m_pinInput; }
    void setPinInput(const QString &text);

    // Puts "<code>  <PIN>" on the clipboard; nothing while busy or without an own code.
    Q_INVOKABLE void copyCode();
    // After the renewal was confirmed.
    Q_INVOKABLE void renewCode() { detach(renewNow()); }
    Q_INVOKABLE void claim() { detach(claimNow()); }
    // After the unlink of a directly linked device was confirmed.
    Q_INVOKABLE void unlink(const QString &deviceId) { detach(unlinkNow(deviceId)); }
    Q_INVOKABLE void syncNow() { detach(syncNowPass()); }
    // The page has gone: what is still running ends without a trace.
    Q_INVOKABLE void leave();
    // The unlink dialog's question for a device name.
    Q_INVOKABLE QString unlinkWarning(const QString &name) const;

    // Where arrow Down (or Up) scrolls the page once the focus found no control in that
    // direction: 40% of the screen's height on from the offset, within the page; -1 when that
    // moves less than a pixel, and the key passes on.
    Q_INVOKABLE static double scrollTarget(double offset, double contentHeight, double viewHeight, double screenHeight,
                                           bool down);

    QCoro::Task<void> load();
    QCoro::Task<void> renewNow();
    QCoro::Task<void> claimNow();
    QCoro::Task<void> unlinkNow(QString deviceId);
    QCoro::Task<void> syncNowPass();

Q_SIGNALS:
    void changed();
    void devicesChanged();
    void inputsChanged();
    // A notice to show now, in place of any shown before: its key and its text.
    void notice(const QString &key, const QString &text);

protected:
    void onAttached(ProviderContainer &container) override;

private:
    static void detach(QCoro::Task<void> task);
    void say(const QString &key, const QString &text = {});
    void setBusy(bool busy);
    void rebuildLines();

    bool m_loading = true;
    bool m_busy = false;
    std::optional<LinkCode> m_ownCode;
    QList<LinkedDevice> m_devices;
    QStringList m_watchingLines;
    QString m_codeInput;
    QString m_pinInput;
    QList<RemoteHistoryRow> m_history;
    bool m_adultHidden = true;
    ProviderSubscription m_historySub;
    ProviderSubscription m_adultSub;
    QMetaObject::Connection m_languageConnection;
    LifeGuard m_life;
};

} // namespace zv
