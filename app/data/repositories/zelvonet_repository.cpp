#include "data/repositories/zelvonet_repository.h"

#include "core/app_info.h"
#include "core/crash/maker_service_base.h"
#include "core/crash/scrub_secrets.h"
#include "core/error_reporting/capture_silent.h"
#include "core/http/http_error.h"
#include "core/secure/secure_store.h"
#include "core/shell/device_tier.h"
#include "core/shell/my_device_name.h"
#include "data/device/device_repository.h"
#include "data/device/hardware_id.h"
#include "data/sources/delivery_probe.h"
#include "data/sources/shared_outcome.h"

#include <QLoggingCategory>
#include <QNetworkInformation>

Q_DECLARE_LOGGING_CATEGORY(zvZelvonet)

namespace zv {

namespace {

// A registration in flight, for one device id at one service origin.
struct PendingRegistration
{
    QString deviceId;
    QString origin;
    SharedOutcome outcome;
};

// The identity pair and the origin of the service that issued the key.
struct Link
{
    LinkInfo info;
    QString origin;
};

QString currentOrigin()
{
    return ZelvonetApi::originOf(makerServiceBase());
}

// A key goes only to the service that issued it: the base may have changed while the pair was
// being read, and the request takes the base when it starts.
bool stillAtOrigin(const Link &link)
{
    return !link.info.deviceKey.isEmpty() && link.origin == currentOrigin();
}

} // namespace

struct ZelvonetRepository::Shared
{
    std::shared_ptr<ZelvonetApi> api;
    std::shared_ptr<DeviceRepository> devices;
    std::shared_ptr<AppDatabase> database;
    SecureStore *secure = nullptr;
    std::shared_ptr<PendingRegistration> pending;
    Clock *clock = &systemClock();

    bool offline() const { return !api || !devices || !secure; }
};

namespace {

QCoro::Task<void> registerOnce(std::shared_ptr<ZelvonetRepository::Shared> s, std::shared_ptr<PendingRegistration> pending)
{
    try {
        const std::optional<QString> conn = ZelvonetRepository::connType();
        const std::optional<QString> hardware = HardwareId::get();
        auto registering = s->api->registerDevice(pending->deviceId, AppInfo::version(), conn, hardware);
        const ZelvonetRegisterResponse answer = co_await std::move(registering);
        if (!answer.deviceKey.isEmpty()) {
            auto writingKey = s->secure->write(ZelvonetRepository::kDeviceKeyKey, answer.deviceKey);
            co_await std::move(writingKey);
            auto writingOrigin = s->secure->write(ZelvonetRepository::kDeviceKeyOriginKey, pending->origin);
            co_await std::move(writingOrigin);
            qCInfo(zvZelvonet) << "registered with the maker's service";
        } else {
            qCInfo(zvZelvonet) << "the registration answer held no device key";
        }
        pending->outcome.succeed(LinkInfo{pending->deviceId, answer.deviceKey});
    } catch (...) {
        pending->outcome.fail(std::current_exception());
    }
    // Only the registration that is remembered is forgotten, so a late one never clears a newer.
    if (s->pending == pending)
        s->pending.reset();
}

QCoro::Task<Link> linkOf(std::shared_ptr<ZelvonetRepository::Shared> s)
{
    if (s->offline())
        co_return Link{};
    const QString origin = currentOrigin();
    auto readingId = s->devices->getOrCreateRawId();
    const QString deviceId = co_await std::move(readingId);
    auto readingKey = s->secure->read(ZelvonetRepository::kDeviceKeyKey);
    const QString key = (co_await std::move(readingKey)).value_or(QString());
    if (!key.isEmpty()) {
        auto readingOrigin = s->secure->read(ZelvonetRepository::kDeviceKeyOriginKey);
        const std::optional<QString> keyOrigin = co_await std::move(readingOrigin);
        if (keyOrigin == origin)
            co_return Link{LinkInfo{deviceId, key}, origin};
        // A key of another service stays with it: this one issues its own.
    }
    std::shared_ptr<PendingRegistration> pending = s->pending;
    if (!pending || pending->deviceId != deviceId || pending->origin != origin) {
        pending = std::make_shared<PendingRegistration>(PendingRegistration{deviceId, origin, {}});
        s->pending = pending;
        auto registering = registerOnce(s, pending);
        Q_UNUSED(registering); // runs on by itself and settles the shared result
    }
    auto waiting = pending->outcome.wait();
    const std::any value = co_await std::move(waiting);
    co_return Link{std::any_cast<LinkInfo>(value), origin};
}

} // namespace

ZelvonetRepository::ZelvonetRepository(Clock &clock) : m_shared(std::make_shared<Shared>())
{
    m_shared->clock = &clock;
}

ZelvonetRepository::ZelvonetRepository(std::shared_ptr<ZelvonetApi> api, std::shared_ptr<DeviceRepository> devices,
                                       std::shared_ptr<AppDatabase> database, SecureStore *secure, Clock &clock)
    : m_shared(std::make_shared<Shared>(Shared{std::move(api), std::move(devices), std::move(database), secure, {}, &clock}))
{
}

ZelvonetRepository::~ZelvonetRepository() = default;

QCoro::Task<LinkInfo> ZelvonetRepository::ensureRegistered()
{
    auto linking = linkOf(m_shared);
    co_return (co_await std::move(linking)).info;
}

QCoro::Task<bool> ZelvonetRepository::heartbeat(HeartbeatArgs args)
{
    const std::shared_ptr<Shared> s = m_shared;
    try {
        auto linking = linkOf(s);
        const Link link = co_await std::move(linking);
        if (!stillAtOrigin(link))
            co_return false;
        HeartbeatRequest r;
        r.deviceId = link.info.deviceId;
        r.deviceKey = link.info.deviceKey;
        r.appBuild = AppInfo::buildNumber().toInt();
        r.watching = args.watching;
        r.recording = args.recording;
        r.playlist = args.playlist.value_or(QString());
        r.lineKey = args.lineKey.value_or(QString());
        r.lineScope = args.lineScope.value_or(QString());
        r.recordingLineKey = args.recordingLineKey.value_or(QString());
        r.recordingLineKeys = args.recordingLineKeys;
        r.playlistExpires = args.playlistExpires;
        r.screen = args.screen.value_or(QString());
        r.conn = connType();
        r.downKbps = args.downKbps;
        r.rttMs = args.rttMs;
        // Failure texts may name a provider's address with its login; only their shape leaves.
        if (args.playlistHealth && !args.playlistHealth->isEmpty()) {
            r.extra.append({QStringLiteral("playlist_health"), *args.playlistHealth});
            if (args.probeError && !args.probeError->isEmpty())
                r.extra.append({QStringLiteral("probe_error"), scrubSecrets(*args.probeError)});
        }
        if (const std::optional<QString> delivery = DeliveryProbe::shared().lastDeliveryFailure(); delivery && !delivery->isEmpty()) {
            r.extra.append({QStringLiteral("last_error"), scrubSecrets(*delivery)});
            r.extra.append({QStringLiteral("last_error_kind"), QStringLiteral("delivery")});
        }
        r.make = DeviceTier::make();
        r.model = DeviceTier::model();
        auto beating = s->api->heartbeat(std::move(r));
        co_return co_await std::move(beating);
    } catch (...) {
        co_return false;
    }
}

QCoro::Task<ServerPlaylistStatus> ZelvonetRepository::playlistStatus(bool force)
{
    const std::shared_ptr<Shared> s = m_shared;
    try {
        auto linking = linkOf(s);
        const Link link = co_await std::move(linking);
        if (!stillAtOrigin(link))
            co_return ServerPlaylistStatus{};
        auto asking = s->api->playlistStatus(link.info.deviceId, link.info.deviceKey, force);
        co_return co_await std::move(asking);
    } catch (...) {
        co_return ServerPlaylistStatus{};
    }
}

QCoro::Task<void> ZelvonetRepository::reportPlay(QString title)
{
    const std::shared_ptr<Shared> s = m_shared;
    title = title.trimmed();
    if (title.isEmpty())
        co_return;
    try {
        auto linking = linkOf(s);
        const Link link = co_await std::move(linking);
        if (!stillAtOrigin(link))
            co_return;
        auto reporting = s->api->reportPlay(link.info.deviceId, link.info.deviceKey, title);
        co_await std::move(reporting);
    } catch (...) {
        // Counting plays is the service's business; a lost one changes nothing here.
    }
}

QCoro::Task<QStringList> ZelvonetRepository::trendingTitles(std::optional<QString> panelHost)
{
    const std::shared_ptr<Shared> s = m_shared;
    if (s->offline())
        co_return QStringList{};
    try {
        auto asking = s->api->topTitles(std::move(panelHost));
        co_return co_await std::move(asking);
    } catch (...) {
        captureSilent(std::current_exception(), {}, QStringLiteral("zelvonet trendingTitles (movie)"));
    }
    co_return QStringList{};
}

QCoro::Task<QList<PooledChannelGuide>> ZelvonetRepository::pooledEpg(QString deviceId, QString deviceKey, QJsonArray channels, int hours)
{
    const std::shared_ptr<Shared> s = m_shared;
    if (s->offline() || channels.isEmpty())
        co_return QList<PooledChannelGuide>{};
    // The caller's pair may be older than the base: send it only where it was issued.
    auto linking = linkOf(s);
    const Link link = co_await std::move(linking);
    if (!stillAtOrigin(link) || link.info.deviceId != deviceId || link.info.deviceKey != deviceKey)
        co_return QList<PooledChannelGuide>{};
    auto asking = s->api->pooledEpg(deviceId, deviceKey, std::move(channels), hours);
    co_return co_await std::move(asking);
}

QCoro::Task<std::optional<QString>> ZelvonetRepository::renameThisDevice(QString name)
{
    const std::shared_ptr<Shared> s = m_shared;
    auto linking = linkOf(s);
    const Link link = co_await std::move(linking);
    if (!stillAtOrigin(link))
        co_return std::nullopt;
    auto renaming = s->api->renameDevice(link.info.deviceId, link.info.deviceKey, std::move(name));
    const std::optional<QString> held = co_await std::move(renaming);
    if (held)
        MyDeviceName::set(*held, MyDeviceName::Empty::Allow);
    co_return held;
}

QCoro::Task<bool> ZelvonetRepository::deleteAllData()
{
    const std::shared_ptr<Shared> s = m_shared;
    Link link;
    try {
        auto linking = linkOf(s);
        link = co_await std::move(linking);
    } catch (const HttpError &) {
        co_return false;
    }
    if (!stillAtOrigin(link))
        co_return false;
    auto deleting = s->api->deleteDevice(link.info.deviceId, link.info.deviceKey);
    if (!co_await std::move(deleting))
        co_return false;
    // The next call registers afresh and gets a new key; the device id stays.
    auto removingKey = s->secure->remove(kDeviceKeyKey);
    co_await std::move(removingKey);
    auto removingOrigin = s->secure->remove(kDeviceKeyOriginKey);
    co_await std::move(removingOrigin);
    qCInfo(zvZelvonet) << "this device's data on the maker's service is deleted";
    co_return true;
}

QCoro::Task<LineBusyAnswer> ZelvonetRepository::lineBusy(LineBusyQuery)
{
    co_return LineBusyAnswer{};
}

QCoro::Task<LineSwitchAnswer> ZelvonetRepository::switchRequest()
{
    co_return LineSwitchAnswer{};
}

QCoro::Task<int> ZelvonetRepository::stopOtherRecordings()
{
    co_return 0;
}

QCoro::Task<RecordingStopOrder> ZelvonetRepository::recordingStopOrdered()
{
    const std::shared_ptr<Shared> s = m_shared;
    try {
        auto linking = linkOf(s);
        const Link link = co_await std::move(linking);
        if (!stillAtOrigin(link))
            co_return RecordingStopOrder{};
        auto asking = s->api->recordingStopOrdered(link.info.deviceId, link.info.deviceKey);
        co_return co_await std::move(asking);
    } catch (...) {
        co_return RecordingStopOrder{};
    }
}

QCoro::Task<bool> ZelvonetRepository::waitForRecordersToStop(QString playlistId)
{
    Clock &clock = *m_shared->clock;
    const std::int64_t deadline = clock.monotonicMicros() + std::chrono::microseconds(kRecordersStopLimit).count();
    while (clock.monotonicMicros() < deadline) {
        LineBusyAnswer answer;
        try {
            const LineBusyQuery query{playlistId};
            auto asking = lineBusy(query);
            answer = co_await std::move(asking);
        } catch (...) {
            // A line that cannot be asked about is not known to be clear.
            co_return false;
        }
        if (answer.recording.isEmpty())
            co_return true;
        auto pausing = clock.sleep(kRecordersAskEvery);
        co_await std::move(pausing);
    }
    co_return false;
}

QCoro::Task<std::optional<int>> ZelvonetRepository::syncRemove(QString, QList<QVariantMap> entries)
{
    if (entries.isEmpty())
        co_return 0;
    co_return std::nullopt;
}

std::optional<QString> ZelvonetRepository::connType()
{
    static const bool loaded = QNetworkInformation::loadBackendByFeatures(QNetworkInformation::Feature::TransportMedium)
                               || QNetworkInformation::loadDefaultBackend();
    QNetworkInformation *monitor = loaded ? QNetworkInformation::instance() : nullptr;
    if (!monitor)
        return std::nullopt;
    QStringList names;
    if (monitor->reachability() == QNetworkInformation::Reachability::Disconnected) {
        names.append(QStringLiteral("none"));
    } else {
        switch (monitor->transportMedium()) {
        case QNetworkInformation::TransportMedium::Ethernet:
            names.append(QStringLiteral("ethernet"));
            break;
        case QNetworkInformation::TransportMedium::WiFi:
            names.append(QStringLiteral("wifi"));
            break;
        case QNetworkInformation::TransportMedium::Cellular:
            names.append(QStringLiteral("mobile"));
            break;
        case QNetworkInformation::TransportMedium::Bluetooth:
            names.append(QStringLiteral("bluetooth"));
            break;
        case QNetworkInformation::TransportMedium::Unknown:
            break;
        }
    }
    return pickConnType(names);
}

std::optional<QString> ZelvonetRepository::pickConnType(const QStringList &names)
{
    for (const char *preferred : {"ethernet", "wifi", "mobile", "none"}) {
        if (names.contains(QLatin1String(preferred)))
            return QString::fromLatin1(preferred);
    }
    if (names.isEmpty())
        return std::nullopt;
    return names.first();
}

} // namespace zv
