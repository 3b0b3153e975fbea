/*
 * Backs the account settings: it builds the website address that carries the device's id and key,
 * lets the user name the device, and shows, copies and refreshes the link data.
 * LinkDeviceController mirrors linkInfoProvider through follow, and its text methods derive from
 * that one held state. DeviceNamePrompt serves a dialog that promptDeviceName creates and that
 * owns it from then on. Work that waits runs in coroutines, which check after the wait that their
 * object still lives before touching it.
 */
#include "account_device.h"

#include "core/crash/maker_service_base.h"
#include "core/reactive/provider_container.h"
#include "core/shell/my_device_name.h"
#include "core/i18n/app_strings.h"
#include "core/i18n/locale_controller.h"
#include "data/device/device_id_gen.h"
#include "data/sources/zelvonet_api.h"
#include "state/account_library.h"
#include "state/maker_service.h"

#include <QClipboard>
#include <QDesktopServices>
#include <QGuiApplication>
#include <QLoggingCategory>
#include <QPointer>
#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>

namespace zv {
namespace {

Q_LOGGING_CATEGORY(lcAccountDevice, "zv.settings.account")

void putOnClipboard(const QString &text)
{
    if (QClipboard *clipboard = QGuiApplication::clipboard())
        clipboard->setText(text);
}

} // namespace

QString accountWebsiteBareAddress(const QUrl &serviceBase)
{
    // Keeps the scheme, host and port alone, so a service base with a path or query still leads to
    // the site's account page.
    const QUrl origin = serviceBase.adjusted(QUrl::RemoveUserInfo | QUrl::RemovePath | QUrl::RemoveQuery | QUrl::RemoveFragment);
    return origin.toString(QUrl::StripTrailingSlash) + QStringLiteral("/account/");
}

QString accountWebsiteAddress(const QUrl &serviceBase, const LinkInfo &info)
{
    const QString bare = accountWebsiteBareAddress(serviceBase);
    // Id and key are added only when there is an id and baseAllowed accepts the service base; in
    // other cases the plain page is opened.
    if (info.deviceId.isEmpty() || !ZelvonetApi::baseAllowed(serviceBase))
        return bare;
    // As a URI component: only letters, digits and -_.!~*'() stay as they are.
    const QString key = QString::fromLatin1(info.deviceKey.toUtf8().toPercentEncoding(QByteArrayLiteral("!*'()")));
    return bare + QStringLiteral("?device_id=") + info.deviceId + QStringLiteral("&key=") + key;
}

QString maskedDeviceKey(const QString &key)
{
    // The mask keeps the key's length: a key of 10 characters shows 6 dots and its last 4. One of
    // 4 or fewer is all dots, since showing its end would show the whole key.
    constexpr int shown = 4;
    if (key.size() <= shown)
        return QString(key.size(), QChar(0x2022));
    return QString(key.size() - shown, QChar(0x2022)) + key.right(shown);
}

// Returns the opened dialog, or null when the context is not an item in a window with a QML
// engine, or when the dialog cannot be created.
QObject *promptDeviceName(QObject *context, ProviderContainer &container)
{
    auto *item = qobject_cast<QQuickItem *>(context);
    QQmlEngine *engine = qmlEngine(context);
    if (!item || !item->window() || !engine)
        return nullptr;
    QQmlComponent component(engine, QUrl(QStringLiteral("qrc:/qt/qml/ZelvoView/DeviceNameDialog.qml")));
    // Has no parent until the dialog exists, so the failure branch below has to delete it. It is
    // attached first, so the dialog's bindings find a prompt that already has its container.
    auto *prompt = new DeviceNamePrompt();
    prompt->attach(container);
    QObject *dialog = component.createWithInitialProperties(
        {{QStringLiteral("prompt"), QVariant::fromValue(prompt)},
         {QStringLiteral("page"), QVariant::fromValue(item)},
         {QStringLiteral("parent"), QVariant::fromValue(item->window()->contentItem())}},
        qmlContext(context));
    if (!dialog) {
        qCWarning(lcAccountDevice) << component.errorString();
        delete prompt;
        return nullptr;
    }
    // From here the prompt dies with the dialog. The dialog's own parent keeps it from being
    // garbage collected under JavaScript ownership, which it needs for QML's destroy() to work on
    // it.
    prompt->setParent(dialog);
    dialog->setParent(item->window()->contentItem());
    // It destroys itself once closed and answered.
    QQmlEngine::setObjectOwnership(dialog, QQmlEngine::JavaScriptOwnership);
    QMetaObject::invokeMethod(dialog, "open");
    return dialog;
}

// --- DeviceNamePrompt ------------------------------------------------------------------------

DeviceNamePrompt::DeviceNamePrompt(QObject *parent) : ContainerBoundController(parent)
{
    m_nameConnection = connect(&MyDeviceName::listenable(), &ObservableBase::changed, this, &DeviceNamePrompt::nameChanged);
}

DeviceNamePrompt::~DeviceNamePrompt()
{
    // Cut here so that a name change can no longer reach an object whose base classes are being
    // taken down.
    disconnect(m_nameConnection);
}

QString DeviceNamePrompt::name() const
{
    return MyDeviceName::value();
}

QString DeviceNamePrompt::rowText() const
{
    const QString stored = MyDeviceName::value();
    if (!stored.isEmpty())
        return stored;
    return AppStrings::translate(LocaleController::instance().language(), QStringLiteral("name_this_device_unset"));
}

void DeviceNamePrompt::save(const QString &text)
{
    // A QCoro task starts at once and runs on when its handle is dropped, so the result comes
    // through savingChanged and notice.
    auto saving = saveNow(text);
    Q_UNUSED(saving);
}

QCoro::Task<void> DeviceNamePrompt::saveNow(QString text)
{
    // Taken before the wait, because afterwards members may only be read if the object is still
    // there.
    const LifeCheck alive = m_life.check();
    ProviderContainer *scope = container();
    if (!scope)
        co_return;
    m_saving = true;
    Q_EMIT savingChanged();
    // Failure is the starting assumption: an exception or an empty optional leaves it standing. A
    // held name of "" means the name was cleared, and other text that it was saved.
    QString key = QStringLiteral("name_this_device_failed");
    try {
        auto renaming = scope->read(zelvonetRepositoryProvider)->renameThisDevice(text.left(kMaxLength));
        const std::optional<QString> held = co_await std::move(renaming);
        if (held)
            key = held->isEmpty() ? QStringLiteral("name_this_device_cleared") : QStringLiteral("name_this_device_saved");
    } catch (...) {
    }
    if (!alive)
        co_return;
    // The saving state ends before the notice goes out, so a handler of the notice already finds
    // it finished.
    m_saving = false;
    Q_EMIT savingChanged();
    Q_EMIT notice(key);
}

// --- LinkDeviceController --------------------------------------------------------------------

LinkDeviceController::LinkDeviceController(QObject *parent) : ContainerBoundController(parent) {}

LinkDeviceController::~LinkDeviceController() = default;

void LinkDeviceController::onAttached(ProviderContainer &container)
{
    // Firing immediately runs follow with the present value, so link info that is already loaded
    // shows without waiting for a change.
    m_linkSub = container.listen(
        linkInfoProvider, [this](const AsyncValue<LinkInfo> *, const AsyncValue<LinkInfo> &next) { follow(next); },
        Fire::Immediately);
    // Watching starts the account sync once per run and keeps it current; its result is not shown.
    m_syncSub = container.listen(
        subscriptionSyncProvider, [](const AsyncValue<SyncResult> *, const AsyncValue<SyncResult> &) {},
        Fire::Immediately);
}

void LinkDeviceController::follow(const AsyncValue<LinkInfo> &value)
{
    // A reload that still has its former value keeps m_info, so id and key stay on screen during a
    // retry. An error drops them, as does loading without a value.
    if (value.isLoading()) {
        m_failed = false;
    } else if (value.hasError()) {
        m_failed = true;
        m_info.reset();
    } else if (const LinkInfo *info = value.valueOrNull()) {
        m_failed = false;
        m_info = *info;
    }
    if (value.isLoading() && !value.hasValue())
        m_info.reset();
    Q_EMIT changed();
}

QString LinkDeviceController::status() const
{
    if (m_failed)
        return QStringLiteral("failed");
    return m_info ? QStringLiteral("loaded") : QStringLiteral("loading");
}

QString LinkDeviceController::websiteAddress() const
{
    // Without link info an empty LinkInfo is passed, whose missing id yields the bare address.
    return accountWebsiteAddress(makerServiceBase(), m_info.value_or(LinkInfo{}));
}

QString LinkDeviceController::bareAddress() const
{
    return accountWebsiteBareAddress(makerServiceBase());
}

QString LinkDeviceController::deviceIdText() const
{
    return m_info ? DeviceIdGen::formatMac(m_info->deviceId) : QString();
}

QString LinkDeviceController::deviceKeyText() const
{
    // The lines below read m_info directly and rely on hasKey() being false while no info is held.
    if (!hasKey())
        return QString();
    return m_keyRevealed ? m_info->deviceKey : maskedDeviceKey(m_info->deviceKey);
}

void LinkDeviceController::revealKey()
{
    // One way: once shown, the key stays shown for as long as this controller lives.
    if (m_keyRevealed)
        return;
    m_keyRevealed = true;
    Q_EMIT changed();
}

void LinkDeviceController::copyDeviceId()
{
    if (!m_info || m_info->deviceId.isEmpty())
        return;
    // Copies the id in the form shown on screen, not as it is stored.
    putOnClipboard(DeviceIdGen::formatMac(m_info->deviceId));
    Q_EMIT copied(QStringLiteral("device_id"));
}

void LinkDeviceController::copyDeviceKey()
{
    if (!hasKey())
        return;
    // The full key is copied even while the screen shows it masked.
    putOnClipboard(m_info->deviceKey);
    Q_EMIT copied(QStringLiteral("device_key"));
}

void LinkDeviceController::openWebsite()
{
    // Strict parsing turns a malformed address into an invalid QUrl, which openUrl refuses, so
    // that case ends in the same notice as a missing browser.
    if (!QDesktopServices::openUrl(QUrl(websiteAddress(), QUrl::StrictMode)))
        Q_EMIT notice(QStringLiteral("could_not_open_browser"));
}

void LinkDeviceController::retry()
{
    ProviderContainer *scope = container();
    if (!scope)
        return;
    scope->invalidate(linkInfoProvider);
    scope->invalidate(subscriptionSyncProvider);
}

void LinkDeviceController::refresh()
{
    ProviderContainer *scope = container();
    // One refresh at a time. awaitSync sets m_syncing before it first suspends, so a second tap
    // already finds it true.
    if (!scope || m_syncing)
        return;
    // Invalidated before awaitSync reads the future, so that the wait is for the new run and not
    // for the finished one.
    scope->invalidate(subscriptionSyncProvider);
    auto waiting = awaitSync();
    Q_UNUSED(waiting);
}

// Called from refresh once the container is known to exist, so scope is used without a check. An
// exception is swallowed, as m_syncing would otherwise stay true and block later refreshes;
// refreshed therefore means that the sync ended, not that it succeeded.
QCoro::Task<void> LinkDeviceController::awaitSync()
{
    const LifeCheck alive = m_life.check();
    const QPointer<ProviderContainer> scope(container());
    m_syncing = true;
    Q_EMIT changed();
    try {
        auto syncing = scope->read(subscriptionSyncProvider.future());
        co_await std::move(syncing);
    } catch (...) {
    }
    if (!alive)
        co_return;
    m_syncing = false;
    Q_EMIT changed();
    Q_EMIT refreshed();
}

} // namespace zv
