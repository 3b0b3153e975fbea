#pragma once

#include "core/async/life_guard.h"
#include "core/reactive/container_bound_controller.h"
#include "core/reactive/async_value.h"
#include "core/reactive/holder_engine.h"
#include "data/repositories/zelvonet_repository.h"

#include <QCoroTask>
#include <QMetaObject>
#include <QString>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

namespace zv {

// The maker's account website: "<service>/account/", with "?device_id=<id>&key=<key>" when the
// id is known and the service is https (http only on a loopback host, for stand-ins). The key
// is percent-encoded as a URI component; the id goes as stored.
QString accountWebsiteAddress(const QUrl &serviceBase, const LinkInfo &info);
QString accountWebsiteBareAddress(const QUrl &serviceBase);
// Every character but the last four hidden.
QString maskedDeviceKey(const QString &key);
// The account page lays out two columns from this width.
constexpr int kLinkWideFrom = 820;

class ProviderContainer;

// Opens the device-name prompt over the window of `context` (a settings page); the dialog, or
// null when there is no window.
QObject *promptDeviceName(QObject *context, ProviderContainer &container);

// The device-name prompt and the Account row that shows the stored name. UI thread only.
class DeviceNamePrompt : public zv::ContainerBoundController
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString name READ name NOTIFY nameChanged FINAL)
    // The stored name, or the "not set" text when there is none.
    Q_PROPERTY(QString rowText READ rowText NOTIFY nameChanged FINAL)
    Q_PROPERTY(bool saving READ saving NOTIFY savingChanged FINAL)

public:
    static constexpr int kMaxLength = 60;

    explicit DeviceNamePrompt(QObject *parent = nullptr);
    ~DeviceNamePrompt() override;

    QString name() const;
    QString rowText() const;
    bool saving() const { return m_saving; }

    // Sends the text as typed; an empty text asks the service to clear the name.
    Q_INVOKABLE void save(const QString &text);
    QCoro::Task<void> saveNow(QString text);

Q_SIGNALS:
    void nameChanged();
    void savingChanged();
    // "name_this_device_saved", "name_this_device_cleared" or "name_this_device_failed".
    void notice(const QString &key);

private:
    bool m_saving = false;
    QMetaObject::Connection m_nameConnection;
    LifeGuard m_life;
};

// The "Account & device" page: this device's pair on the maker's service, the account
// website's address for the QR code and the browser, copy and reveal of the key, and the
// account sync kept running while the page is open. The linked address is never logged.
// UI thread only.
class LinkDeviceController : public zv::ContainerBoundController
{
    Q_OBJECT
    QML_ELEMENT
    // "loading", "failed" or "loaded".
    Q_PROPERTY(QString status READ status NOTIFY changed FINAL)
    Q_PROPERTY(QString websiteAddress READ websiteAddress NOTIFY changed FINAL)
    Q_PROPERTY(QString bareAddress READ bareAddress NOTIFY changed FINAL)
    Q_PROPERTY(QString deviceIdText READ deviceIdText NOTIFY changed FINAL)
    Q_PROPERTY(bool hasKey READ hasKey NOTIFY changed FINAL)
    Q_PROPERTY(bool keyRevealed READ keyRevealed NOTIFY changed FINAL)
    // The key, masked until revealed; empty when there is none.
    Q_PROPERTY(QString deviceKeyText READ deviceKeyText NOTIFY changed FINAL)
    Q_PROPERTY(bool syncing READ syncing NOTIFY changed FINAL)

public:
    explicit LinkDeviceController(QObject *parent = nullptr);
    ~LinkDeviceController() override;

    QString status() const;
    QString websiteAddress() const;
    QString bareAddress() const;
    QString deviceIdText() const;
    bool hasKey() const { return m_info && !m_info->deviceKey.isEmpty(); }
    bool keyRevealed() const { return m_keyRevealed; }
    QString deviceKeyText() const;
    bool syncing() const { return m_syncing; }

    Q_INVOKABLE static bool isWide(double width) { return width >= kLinkWideFrom; }
    Q_INVOKABLE void revealKey();
    // Puts the full value on the clipboard and tells `copied(label)`.
    Q_INVOKABLE void copyDeviceId();
    Q_INVOKABLE void copyDeviceKey();
    // Opens the website (linked form when known) in the browser.
    Q_INVOKABLE void openWebsite();
    // Both the pair and the account sync run again.
    Q_INVOKABLE void retry();
    // The account sync runs again; `refreshed` once it ended.
    Q_INVOKABLE void refresh();

Q_SIGNALS:
    void changed();
    void notice(const QString &key);
    // What was copied: "device_id" (the device wording of "mac_address") or "device_key".
    void copied(const QString &what);
    void refreshed();

protected:
    void onAttached(ProviderContainer &container) override;

private:
    void follow(const AsyncValue<LinkInfo> &value);
    QCoro::Task<void> awaitSync();

    std::optional<LinkInfo> m_info;
    bool m_failed = false;
    bool m_keyRevealed = false;
    bool m_syncing = false;
    ProviderSubscription m_linkSub;
    ProviderSubscription m_syncSub;
    LifeGuard m_life;
};

} // namespace zv
