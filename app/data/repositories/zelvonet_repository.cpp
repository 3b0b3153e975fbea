/*
 * Talks to the maker's service for this device: presence, line checks, account playlists, device
 * links, friends and cross-device sync. Calls that need an identity start from linkOf, which reads
 * the device id and stored key or joins a registration; stillAtOrigin or registeredLink then
 * decides whether that key may go to the service now configured. The state sits in a Shared block
 * behind a shared_ptr, which a coroutine copies before it suspends so that the block can outlive
 * the repository. Many methods turn a failure into a neutral answer; others, such as
 * renameThisDevice and syncNow, let it reach the caller.
 */
#include "data/repositories/zelvonet_repository.h"

#include "core/app_info.h"
#include "core/async/cancel_token.h"
#include "core/crash/maker_service_base.h"
#include "core/crash/scrub_secrets.h"
#include "core/error_reporting/capture_silent.h"
#include "core/http/http_error.h"
#include "core/secure/secure_store.h"
#include "core/shell/device_tier.h"
#include "core/shell/my_device_name.h"
#include "core/text/stream_url_builder.h"
#include "data/database/app_database.h"
#include "data/device/device_repository.h"
#include "data/device/hardware_id.h"
#include "data/sources/delivery_probe.h"
#include "data/models/parse_helpers.h"
#include "data/playlist_secret_key.h"
#include "data/repositories/playlist_repository.h"
#include "data/sources/shared_outcome.h"
#include "data/line_id.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QLoggingCategory>
#include <QNetworkInformation>
#include <QSet>
#include <QUrlQuery>

#include <algorithm>
#include <limits>
#include <type_traits>

#include <nlohmann/json.hpp>

Q_DECLARE_LOGGING_CATEGORY(zvZelvonet)

namespace zv {

namespace {

// A registration in flight, for one device id at one service origin.
struct PendingRegistration
{
    QString deviceId;
    QString origin;
    // Several callers can wait on one registration. Its value is a LinkInfo held in a std::any, so
    // linkOf must cast it back to exactly that type.
    SharedOutcome outcome;
};

// The identity pair and the origin of the service that issued the key.
struct Link
{
    LinkInfo info;
    // The base as linkOf saw it before its first suspension. stillAtOrigin compares it with the
    // base in force just before a request starts.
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
    // An empty key covers both the offline Link and a registration answer without a key. The
    // comparison belongs after the last wait for the link, because the base can change during one.
    return !link.info.deviceKey.isEmpty() && link.origin == currentOrigin();
}

} // namespace

// The state behind the repository, shared with its running coroutines. The second constructor
// fills it by aggregate initialisation, so the order of the first six members is fixed by that
// call: api, devices, database, secure, pending, clock.
struct ZelvonetRepository::Shared
{
    std::shared_ptr<ZelvonetApi> api;
    std::shared_ptr<DeviceRepository> devices;
    std::shared_ptr<AppDatabase> database;
    // Not owned. It has to outlive the coroutines as well as the repository, since they read and
    // write through it after they resume.
    SecureStore *secure = nullptr;
    // The registration that later callers for the same device id and origin join. linkOf replaces
    // it when either differs, and registerOnce clears it when it ends.
    std::shared_ptr<PendingRegistration> pending;
    Clock *clock = &systemClock();
    // Asked when no database was passed to the constructor. It may give null, which db() turns
    // into an exception.
    std::function<std::shared_ptr<AppDatabase>()> databaseSource;
    // Line keys come from a playlist repository of the repository's own, made on the first line
    // question; the database it reads is held here as long as it is.
    std::shared_ptr<AppDatabase> lineDatabase;
    // Must stay declared after lineDatabase: members are destroyed in reverse order, so the
    // playlist repository goes first, while the database it refers to still exists.
    std::unique_ptr<PlaylistRepository> linePlaylists;

    // True for a repository built with a clock alone. The database is not part of the test, so
    // calls that need none, such as a heartbeat, work without one.
    bool offline() const { return !api || !devices || !secure; }
    PlaylistRepository &playlists()
    {
        // db() may throw before linePlaylists is set, so a later question tries again. Once made,
        // the playlist repository stays with the database it first got, even if the source would
        // by then give another.
        if (!linePlaylists) {
            lineDatabase = db();
            PlaylistRepositoryOptions options;
            options.secureStore = secure;
            options.clock = clock;
            linePlaylists = std::make_unique<PlaylistRepository>(*lineDatabase, std::move(options));
        }
        return *linePlaylists;
    }
    // A database passed to the constructor wins. Otherwise the source is asked on each call, so
    // one that opens later is found without rebuilding the repository. The returned pointer keeps
    // the database alive for the caller.
    std::shared_ptr<AppDatabase> db() const
    {
        std::shared_ptr<AppDatabase> found = database ? database : (databaseSource ? databaseSource() : nullptr);
        if (!found)
            throw std::runtime_error("the playlists database is not open");
        return found;
    }
};

namespace {

// Registers the device and settles the shared outcome. It runs without anyone awaiting it, so it
// takes both pointers by value to keep them alive across its suspensions, and puts a failure into
// the outcome instead of letting it leave the coroutine.
QCoro::Task<void> registerOnce(std::shared_ptr<ZelvonetRepository::Shared> s, std::shared_ptr<PendingRegistration> pending)
{
    try {
        const std::optional<QString> conn = ZelvonetRepository::connType();
        const std::optional<QString> hardware = HardwareId::get();
        auto registering = s->api->registerDevice(pending->deviceId, AppInfo::version(), conn, hardware);
        const ZelvonetRegisterResponse answer = co_await std::move(registering);
        // An answer without a key writes nothing, so the next linkOf finds no key for this origin
        // and registers again. The present waiters still succeed, with an empty key that
        // stillAtOrigin refuses.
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

// Gives the device id with the key issued at the current origin: from the store when the recorded
// origin matches, otherwise by joining or starting a registration. Offline it gives an empty Link.
// Errors from the device id or the store reach the caller.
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
        // A key stored without an origin reads as an empty optional here, which equals no origin,
        // so the device registers anew instead of sending a key of unknown issue.
        if (keyOrigin == origin)
            co_return Link{LinkInfo{deviceId, key}, origin};
        // A key of another service stays with it: this one issues its own.
    }
    // Nothing suspends between this read and the assignment to s->pending below. Of two callers on
    // one thread that both found no key, the second therefore sees the first one's entry and joins
    // it.
    std::shared_ptr<PendingRegistration> pending = s->pending;
    if (!pending || pending->deviceId != deviceId || pending->origin != origin) {
        pending = std::make_shared<PendingRegistration>(PendingRegistration{deviceId, origin, {}});
        // Stored before registerOnce is called, because a QCoro task runs at once up to its first
        // suspension. If it ended without suspending, its closing reset would miss an entry stored
        // afterwards, and a finished registration would stay behind as pending.
        s->pending = pending;
        auto registering = registerOnce(s, pending);
        Q_UNUSED(registering); // runs on by itself and settles the shared result
    }
    // The local pointer keeps the outcome alive for this wait, although registerOnce may already
    // have cleared s->pending. When the registration has settled by now, the result is still read
    // from here.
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

// Passes the pair on without comparing origins again. Offline both parts are empty, and an answer
// without a key leaves the key empty, so a caller has to test the key before relying on it.
QCoro::Task<LinkInfo> ZelvonetRepository::ensureRegistered()
{
    auto linking = linkOf(m_shared);
    co_return (co_await std::move(linking)).info;
}

// Collects the device's present state into one request. False stands for a missing key, a changed
// base and a failure alike, and a failure here is not reported.
QCoro::Task<bool> ZelvonetRepository::heartbeat(HeartbeatArgs args)
{
    // The copy keeps the state alive if the repository is destroyed while this coroutine is
    // suspended; after the first wait the code works on s and not on m_shared. Many methods below
    // take the same copy for the same reason.
    const std::shared_ptr<Shared> s = m_shared;
    try {
        auto linking = linkOf(s);
        const Link link = co_await std::move(linking);
        if (!stillAtOrigin(link))
            co_return false;
        HeartbeatRequest r;
        r.deviceId = link.info.deviceId;
        r.deviceKey = link.info.deviceKey;
        // A build number that does not parse as an integer is sent as 0.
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
            // A probe error travels only beside a health value: with an empty playlistHealth, a
            // probeError of "timeout" is left out too.
            r.extra.append({QStringLiteral("playlist_health"), *args.playlistHealth});
            if (args.probeError && !args.probeError->isEmpty())
                r.extra.append({QStringLiteral("probe_error"), scrubSecrets(*args.probeError)});
        }
        // Does not depend on the playlist health above. The failure comes from the shared
        // DeliveryProbe, and its text and kind are added together or not at all.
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

// A default-built status stands for no key, a changed base and a failed request, so a caller
// cannot tell these apart. Failures are not reported.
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
    // Trimmed and tested before the link is looked up, so a title of blanks causes neither a
    // registration nor a request.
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

// Sends no key, so it skips linkOf and does not register the device. It therefore needs the
// offline test itself, since api may be null. A failure is reported and gives an empty list.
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

// An empty channel list, an offline repository or an outdated pair gives an empty list without a
// guide request. Errors from the link or the request are not caught here and reach the caller.
QCoro::Task<QList<PooledChannelGuide>> ZelvonetRepository::pooledEpg(QString deviceId, QString deviceKey, QJsonArray channels, int hours)
{
    const std::shared_ptr<Shared> s = m_shared;
    if (s->offline() || channels.isEmpty())
        co_return QList<PooledChannelGuide>{};
    // The caller's pair may be older than the base: send it only where it was issued.
    auto linking = linkOf(s);
    const Link link = co_await std::move(linking);
    // Both halves of the caller's pair must equal the current link. If the device has since been
    // given key B and the caller still holds key A, nothing is sent, although the device id is the
    // same.
    if (!stillAtOrigin(link) || link.info.deviceId != deviceId || link.info.deviceKey != deviceKey)
        co_return QList<PooledChannelGuide>{};
    auto asking = s->api->pooledEpg(deviceId, deviceKey, std::move(channels), hours);
    co_return co_await std::move(asking);
}

// The local name is set from the service's answer, not from the text that was sent, and an empty
// answer is allowed as a name. None leaves the local name as it is; it also stands for a device
// without a key. Request errors reach the caller.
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

// Asks the service to delete the device and, once that is confirmed, drops the local key and
// origin. A refusal keeps both, so the call can be repeated with the same key. An HttpError while
// getting the link becomes false; errors from the delete request or the store reach the caller.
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
    // The key went first. Should this second removal fail, the missing key alone makes linkOf
    // register again, since it reads the origin only beside a key.
    auto removingOrigin = s->secure->remove(kDeviceKeyOriginKey);
    co_await std::move(removingOrigin);
    qCInfo(zvZelvonet) << "this device's data on the maker's service is deleted";
    co_return true;
}

namespace {

// Declared ahead because lineBusy and its neighbours stand before the definition further down.
QCoro::Task<std::optional<LinkInfo>> registeredLink(std::shared_ptr<ZelvonetRepository::Shared> s);

// A plain playlist address without a user name anywhere needs no provider account, so no
// line of it can be held. Any doubt counts as an account: the service is then asked.
QCoro::Task<bool> activePlaylistIsCredentialless(std::shared_ptr<ZelvonetRepository::Shared> s, QString requestedId)
{
    try {
        // Throws when no database is open. The catch below turns that into false, which means the
        // service is asked.
        auto reading = s->db()->allPlaylists();
        const QList<Playlist> rows = co_await std::move(reading);
        if (rows.isEmpty())
            co_return false;
        QStringList ids;
        std::optional<QString> activeId;
        for (const Playlist &row : rows) {
            ids.append(row.id);
            // The first row flagged active counts, should more than one carry the flag.
            if (row.isActive && !activeId)
                activeId = row.id;
        }
        const std::optional<QString> chosen = playlistToAskAbout(activeId, ids, requestedId);
        if (!chosen)
            co_return false;
        auto readingSecret = s->secure->read(playlistSecretKey(*chosen));
        const std::optional<QString> secret = co_await std::move(readingSecret);
        if (!secret || secret->isEmpty())
            co_return false;
        const std::optional<XtreamCreds> creds = XtreamCreds::fromJson(*secret);
        if (!creds || !creds->username.trimmed().isEmpty())
            co_return false;
        const QString address = creds->m3uUrl.value_or(QString()).trimmed();
        if (address.isEmpty())
            co_return false;
        // Strict parsing rejects malformed characters that the tolerant mode would repair. Such an
        // address counts as doubt, like a missing or unreadable login above.
        const QUrl url(address, QUrl::StrictMode);
        if (!url.isValid())
            co_return false;
        // The parameter's name decides, whatever its value and letter case: /list.m3u passes,
        // while /list.m3u?User=bob and even /list.m3u?user= give false.
        for (const auto &[name, value] : QUrlQuery(url).queryItems(QUrl::FullyDecoded)) {
            const QString lower = name.toLower();
            if (lower == QLatin1String("username") || lower == QLatin1String("user"))
                co_return false;
        }
        const QString path = url.path().toLower();
        // The path excludes the query, so /live.m3u8?token=1 still ends in .m3u8, while
        // /get.php?output=m3u8 does not and is left to the service.
        co_return path.endsWith(QLatin1String(".m3u")) || path.endsWith(QLatin1String(".m3u8"));
    } catch (...) {
    }
    co_return false;
}

} // namespace

// The default answer is the go-ahead: it is given offline, for a playlist without a provider
// account, without a key and after a failure. The service's own answer is passed on unchanged.
QCoro::Task<LineBusyAnswer> ZelvonetRepository::lineBusy(LineBusyQuery query)
{
    const std::shared_ptr<Shared> s = m_shared;
    if (s->offline())
        co_return LineBusyAnswer{};
    try {
        auto testing = activePlaylistIsCredentialless(s, query.playlistId);
        // Tested before the link is fetched, so a playlist without a login causes neither a
        // registration nor a request.
        if (co_await std::move(testing))
            co_return LineBusyAnswer{};
        auto linking = registeredLink(s);
        const std::optional<LinkInfo> link = co_await std::move(linking);
        if (!link)
            co_return LineBusyAnswer{};
        QString lineKey;
        // A blank id leaves the line key empty and the question still goes out, as it does when no
        // key is found for the id. playlists() throws without an open database, and then the catch
        // below gives the go-ahead.
        if (const QString id = query.playlistId.trimmed(); !id.isEmpty()) {
            auto keying = s->playlists().lineKeyOf(id);
            lineKey = (co_await std::move(keying)).value_or(QString());
        }
        auto asking = s->api->lineBusy(link->deviceId, link->deviceKey, query.recovering, query.probing, lineKey);
        co_return co_await std::move(asking);
    } catch (...) {
        // Playback goes ahead rather than being blocked by a service that cannot tell.
        captureSilent(std::current_exception(), {}, QStringLiteral("zelvonet lineBusy"));
    }
    co_return LineBusyAnswer{};
}

// Needs no offline test of its own: linkOf gives an empty pair offline, which registeredLink turns
// into none, and none gives the neutral answer. The methods below that go through registeredLink
// rely on this too.
QCoro::Task<LineSwitchAnswer> ZelvonetRepository::switchRequest()
{
    const std::shared_ptr<Shared> s = m_shared;
    // Also what a failure answers: the caller goes on as if the line were free.
    const LineSwitchAnswer neutral{true, 0, QString()};
    try {
        auto linking = registeredLink(s);
        const std::optional<LinkInfo> link = co_await std::move(linking);
        if (!link)
            co_return neutral;
        auto asking = s->api->switchRequest(link->deviceId, link->deviceKey);
        co_return co_await std::move(asking);
    } catch (...) {
        captureSilent(std::current_exception(), {}, QStringLiteral("zelvonet switchRequest"));
    }
    co_return neutral;
}

// 0 is the service's count as well as the answer without a key or after a failure, so it does not
// show that no other device is recording.
QCoro::Task<int> ZelvonetRepository::stopOtherRecordings()
{
    const std::shared_ptr<Shared> s = m_shared;
    try {
        auto linking = registeredLink(s);
        const std::optional<LinkInfo> link = co_await std::move(linking);
        if (!link)
            co_return 0;
        auto asking = s->api->stopOtherRecordings(link->deviceId, link->deviceKey);
        co_return co_await std::move(asking);
    } catch (...) {
        captureSilent(std::current_exception(), {}, QStringLiteral("zelvonet stopOtherRecordings"));
    }
    co_return 0;
}

// A failure reads as the default order and, unlike in stopOtherRecordings, is not reported.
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

// Asks lineBusy again and again until its answer names no recording or the time limit is reached.
// Each round calls lineBusy on this object, so the repository has to stay alive until the wait
// ends.
QCoro::Task<bool> ZelvonetRepository::waitForRecordersToStop(QString playlistId)
{
    Clock &clock = *m_shared->clock;
    // Taken from the monotonic clock, so setting the device's time neither shortens nor stretches
    // the wait. The limit is tested between rounds and does not cut off a question already under
    // way.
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
        // Reached only after an answer that still names a recording, so a line found clear at the
        // first question is reported without a pause.
        auto pausing = clock.sleep(kRecordersAskEvery);
        co_await std::move(pausing);
    }
    co_return false;
}

std::optional<QString> ZelvonetRepository::connType()
{
    // A static local, so the backend is loaded on the first call and the result kept for the
    // process. The default backend is the fallback when none that reports the transport medium can
    // be loaded.
    static const bool loaded = QNetworkInformation::loadBackendByFeatures(QNetworkInformation::Feature::TransportMedium)
                               || QNetworkInformation::loadDefaultBackend();
    QNetworkInformation *monitor = loaded ? QNetworkInformation::instance() : nullptr;
    if (!monitor)
        return std::nullopt;
    QStringList names;
    // Only a definite Disconnected gives "none". Unknown reachability goes on to the medium, so a
    // backend that cannot judge reachability may still name the connection.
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
        // Leaves the list empty, which pickConnType answers with no value rather than a guess.
        case QNetworkInformation::TransportMedium::Unknown:
            break;
        }
    }
    return pickConnType(names);
}

// Chooses by preference and not by position: mobile followed by wifi gives wifi. A name outside
// the four, such as bluetooth, is taken only when none of them is in the list, and then the first
// name counts.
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

namespace {

// The pair for a call to the current service; none while the device has no key there.
QCoro::Task<std::optional<LinkInfo>> registeredLink(std::shared_ptr<ZelvonetRepository::Shared> s)
{
    auto linking = linkOf(s);
    const Link link = co_await std::move(linking);
    if (!stillAtOrigin(link))
        co_return std::nullopt;
    co_return link.info;
}

} // namespace

// --- Account playlists --------------------------------------------------------------------------

void ZelvonetRepository::setDatabaseSource(std::function<std::shared_ptr<AppDatabase>()> source)
{
    // Lets a database that opens after the repository was made be found. A database from the
    // constructor still goes first, and a line-key repository already made keeps the one it holds.
    m_shared->databaseSource = std::move(source);
}

QString ZelvonetRepository::localIdFor(const QString &serverId)
{
    return kAccountPlaylistPrefix + serverId;
}

std::optional<QString> ZelvonetRepository::serverIdFor(const QString &localId)
{
    // An id that is just the prefix carries no server id, so it gives none, as does an id of the
    // device's own playlists.
    if (!localId.startsWith(kAccountPlaylistPrefix) || localId.size() == kAccountPlaylistPrefix.size())
        return std::nullopt;
    return localId.mid(kAccountPlaylistPrefix.size());
}

namespace {

using ordered_json = nlohmann::ordered_json;

// The integer the service wants where it takes one; a text that is not one is no id.
std::optional<qint64> integerId(const std::optional<QString> &id)
{
    if (!id)
        return std::nullopt;
    bool parsed = false;
    // "42" gives 42. An empty text, "42a" or a number beyond 64 bits fails to parse and gives
    // none, not 0.
    const qint64 n = id->toLongLong(&parsed);
    return parsed ? std::optional<qint64>(n) : std::nullopt;
}

// A login that looks as if a line's URL was cut at the wrong place; such a value never
// replaces credentials that work.
bool looksMisSplitCred(const QString &value)
{
    // A user name such as bob&type=x was cut too late in its query and is caught here,
    // username=bob by the marks below. A genuine password with an ampersand is caught as well;
    // storeAdoptedLogin then writes it only where no login is stored yet.
    if (value.contains(QLatin1Char('&')))
        return true;
    const QString lower = value.toLower();
    for (const char *mark : {"://", "get.php", "username=", "password="}) {
        if (lower.contains(QLatin1String(mark)))
            return true;
    }
    return false;
}

// Builds the text stored in the keychain. The ordered object keeps the keys in the order they are
// set, so the same login gives the same text each time.
QString credentialJson(const QString &user, const QString &pass, const std::optional<QString> &m3uUrl)
{
    ordered_json value = ordered_json::object();
    value["username"] = user.toStdString();
    value["password"] = pass.toStdString();
    // An M3U line passes a URL even if it is empty, so its text has this key; a panel login passes
    // none and the key is absent.
    if (m3uUrl)
        value["m3uUrl"] = m3uUrl->toStdString();
    // Characters beyond ASCII are written as they are, and the replace handler puts a substitute
    // for invalid UTF-8, where the default handler would throw.
    return QString::fromStdString(value.dump(-1, ' ', false, ordered_json::error_handler_t::replace));
}

bool isAccountPlaylist(const QString &id)
{
    // Looks at the prefix alone. An id that is just the prefix therefore counts as an account
    // playlist here, although serverIdFor finds no server id in it.
    return id.startsWith(ZelvonetRepository::kAccountPlaylistPrefix);
}

// The store's read failing is an error, not an empty list: writing the list back after it
// would lose every earlier tombstone, and reading on would adopt deleted playlists again.
QCoro::Task<QSet<QString>> tombstones(std::shared_ptr<ZelvonetRepository::Shared> s)
{
    auto reading = s->secure->read(ZelvonetRepository::kDeletedPlaylistsKey);
    const std::optional<QString> stored = co_await std::move(reading);
    QSet<QString> ids;
    if (!stored || stored->isEmpty())
        co_return ids;
    const QJsonDocument document = QJsonDocument::fromJson(stored->toUtf8());
    // Stored text that is not a JSON array reads as no tombstones, unlike a failed read, which
    // throws.
    if (!document.isArray())
        co_return ids;
    for (const QJsonValue &element : document.array()) {
        if (const auto text = jsonTextForm(element))
            ids.insert(*text);
    }
    co_return ids;
}

// Merges the ids into the stored list and writes it back whole. The old ids are sorted, because a
// QSet has no fixed order, and new ones follow in the order given: b and a stored, a and c added,
// gives a, b, c.
QCoro::Task<void> addTombstones(std::shared_ptr<ZelvonetRepository::Shared> s, QStringList ids)
{
    auto reading = tombstones(s);
    QSet<QString> all = co_await std::move(reading);
    QStringList kept = all.values();
    kept.sort();
    for (const QString &id : std::as_const(ids)) {
        if (!all.contains(id)) {
            all.insert(id);
            kept.append(id);
        }
    }
    auto writing = s->secure->write(ZelvonetRepository::kDeletedPlaylistsKey,
                                    QString::fromUtf8(QJsonDocument(QJsonArray::fromStringList(kept)).toJson(QJsonDocument::Compact)));
    co_await std::move(writing);
}

// Uploads the playlists this device added itself, with their logins. syncNow does not wait for it,
// so it owns its arguments and handles its failures itself by reporting them.
QCoro::Task<void> pushLocalPlaylists(std::shared_ptr<ZelvonetRepository::Shared> s, LinkInfo link)
{
    try {
        auto reading = s->db()->allPlaylists();
        const QList<Playlist> rows = co_await std::move(reading);
        QList<PlaylistPushEntry> entries;
        for (const Playlist &row : rows) {
            // Account copies came from the service and are not sent back to it.
            if (isAccountPlaylist(row.id))
                continue;
            PlaylistPushEntry entry;
            entry.localId = row.id;
            entry.name = row.name;
            entry.type = row.type;
            entry.serverUrl = row.serverUrl.value_or(QString());
            entry.epgUrl = row.epgUrl.value_or(QString());
            // The login lives in the keychain only; the row's columns are not read for it.
            auto readingSecret = s->secure->read(playlistSecretKey(row.id));
            const std::optional<QString> secret = co_await std::move(readingSecret);
            // A missing login or one that is not a JSON object leaves the three login fields
            // empty, and the playlist is uploaded all the same.
            if (secret && !secret->isEmpty()) {
                const QJsonDocument document = QJsonDocument::fromJson(secret->toUtf8());
                if (document.isObject()) {
                    const QJsonObject credentials = document.object();
                    entry.username = jsonTextForm(credentials.value("username"_key)).value_or(QString());
                    entry.password = jsonTextForm(credentials.value("password"_key)).value_or(QString());
                    entry.m3uUrl = jsonTextForm(credentials.value("m3uUrl"_key)).value_or(QString());
                }
            }
            entries.append(std::move(entry));
        }
        if (entries.isEmpty())
            co_return;
        auto pushing = s->api->pushPlaylists(link.deviceId, link.deviceKey, std::move(entries));
        co_await std::move(pushing);
    } catch (...) {
        captureSilent(std::current_exception(), {}, QStringLiteral("zelvonet pushLocalPlaylists"));
    }
}

// The row's server address: an M3U line's host (empty without one; none when the URL is
// absent or no URI), an Xtream panel's normalised base.
std::optional<QString> rowServerUrl(const ZelvonetPlaylist &entry)
{
    // The host alone is kept for an M3U line, as its full URL may hold a login and belongs in the
    // keychain. A URL that is valid but has no host gives an empty text, which the row comparison
    // in reconcile treats as different from none.
    if (entry.isM3u()) {
        if (!entry.m3uUrl)
            return std::nullopt;
        const QUrl url(*entry.m3uUrl, QUrl::StrictMode);
        if (!url.isValid())
            return std::nullopt;
        return url.host();
    }
    if (!entry.serverUrl)
        return std::nullopt;
    return StreamUrlBuilder::normaliseBase(*entry.serverUrl);
}

// An adopted entry's login: an M3U line's URL, or the panel's user name and password unless
// they look mis-split while a login is already stored.
QCoro::Task<void> storeAdoptedLogin(std::shared_ptr<ZelvonetRepository::Shared> s, ZelvonetPlaylist entry, QString secretKey)
{
    if (entry.isM3u()) {
        // The URL is the whole login of an M3U line. User name and password are stored empty,
        // which is the form activePlaylistIsCredentialless looks for.
        auto writing = s->secure->write(secretKey, credentialJson(QString(), QString(), entry.m3uUrl.value_or(QString())));
        co_await std::move(writing);
        co_return;
    }
    const QString user = entry.username.value_or(QString());
    const QString pass = entry.password.value_or(QString());
    // If the service sends the user name "username=bob" while a login is stored, the stored one
    // stays. With nothing stored the value is written anyway, since no working login is lost by
    // it.
    if (looksMisSplitCred(user) || looksMisSplitCred(pass)) {
        auto reading = s->secure->read(secretKey);
        const std::optional<QString> stored = co_await std::move(reading);
        if (stored && !stored->isEmpty())
            co_return;
    }
    auto writing = s->secure->write(secretKey, credentialJson(user, pass, std::nullopt));
    co_await std::move(writing);
}

// Brings the local account copies into line with the service's list in four steps: choose the
// entries to adopt, store their logins and changed rows, remove copies that are no longer listed,
// and activate one if nothing is active. The device's own rows are neither rewritten nor deleted
// here. Store and database errors reach the caller.
QCoro::Task<void> reconcile(std::shared_ptr<ZelvonetRepository::Shared> s, QList<ZelvonetPlaylist> server)
{
    const std::shared_ptr<AppDatabase> db = s->db();
    auto readingRows = db->allPlaylists();
    const QList<Playlist> local = co_await std::move(readingRows);
    // Read before the first write, so a failing store ends the pass while the rows are still
    // untouched.
    auto readingTombstones = tombstones(s);
    const QSet<QString> deleted = co_await std::move(readingTombstones);

    QSet<QString> ownIds;
    for (const Playlist &row : local) {
        if (!isAccountPlaylist(row.id))
            ownIds.insert(row.id);
    }
    // An entry whose deviceLocalId names one of the device's own rows is that playlist coming back
    // from an earlier upload. Adopting it would list the same playlist twice.
    const auto ownEcho = [&ownIds](const ZelvonetPlaylist &entry) {
        return entry.deviceLocalId && ownIds.contains(*entry.deviceLocalId);
    };
    QList<ZelvonetPlaylist> adoptable;
    QStringList keep;
    for (const ZelvonetPlaylist &entry : std::as_const(server)) {
        // Both ids are checked because forgetPlaylist records the local id and, for an account
        // copy, the server id. An own playlist p7 deleted here is thus still refused when the
        // service returns it as entry 12 with deviceLocalId p7.
        if (entry.id.isEmpty() || ownEcho(entry) || deleted.contains(entry.id)
            || (entry.deviceLocalId && deleted.contains(*entry.deviceLocalId)))
            continue;
        adoptable.append(entry);
        keep.append(ZelvonetRepository::localIdFor(entry.id));
    }
    const qint64 now = s->clock->nowMs();

    for (const ZelvonetPlaylist &entry : std::as_const(adoptable)) {
        const QString localId = ZelvonetRepository::localIdFor(entry.id);
        const QString type = entry.isM3u() ? QStringLiteral("m3u") : QStringLiteral("xtream");
        const std::optional<QString> serverUrl = rowServerUrl(entry);
        // Searches the snapshot taken at the start. It does not change during the pass, so the
        // iterator stays valid across the waits below.
        const auto existing = std::find_if(local.begin(), local.end(), [&localId](const Playlist &row) { return row.id == localId; });
        const bool found = existing != local.end();
        // The login first: the row is taken up (made the active playlist and its catalogue
        // built) as soon as it is there, and a catalogue built without a login stays empty.
        auto storingLogin = storeAdoptedLogin(s, entry, playlistSecretKey(localId));
        co_await std::move(storingLogin);
        // The row is written when it is new or a compared column differs. The login above is
        // stored in either case, because a changed password alone shows in none of these columns.
        if (!found || existing->name != entry.name || existing->type != type || existing->serverUrl != serverUrl
            || existing->epgUrl != entry.epgUrl) {
            PlaylistsCompanion row;
            row.id = localId;
            row.name = entry.name;
            row.type = type;
            row.serverUrl = serverUrl;
            row.epgUrl = entry.epgUrl;
            // Moves only when the row is written, so a pass that finds the playlist unchanged
            // leaves the earlier time in place.
            row.lastSynced = OptInt(now);
            // An existing row keeps its creation time; a new one takes the time of this pass,
            // which is shared by the rows adopted together.
            row.createdAt = found ? existing->createdAt : now;
            auto storing = db->upsertPlaylist(row);
            co_await std::move(storing);
        }
    }

    // An empty list may be a service that lost track for a moment: the adopted copies stay.
    if (!server.isEmpty()) {
        // Tested against keep, which lacks tombstoned entries and echoes. An answer that holds
        // just one tombstoned entry is not empty, so account copies still in the table are removed
        // here.
        for (const Playlist &row : local) {
            if (!isAccountPlaylist(row.id) || keep.contains(row.id))
                continue;
            // The row goes before its login, the reverse of the order when adopting, so that no
            // listed playlist is left without its login in between.
            auto deleting = db->deletePlaylist(row.id);
            co_await std::move(deleting);
            auto removing = s->secure->remove(playlistSecretKey(row.id));
            co_await std::move(removing);
        }
    }

    if (keep.isEmpty())
        co_return;
    // Read again because the snapshot is older than the changes above: the active row may have
    // been one of those just removed.
    auto rereading = db->allPlaylists();
    const QList<Playlist> after = co_await std::move(rereading);
    if (std::any_of(after.begin(), after.end(), [](const Playlist &row) { return row.isActive; }))
        co_return;
    // The first kept entry, not the first of the answer: a tombstoned one was never adopted.
    auto activating = db->setActivePlaylist(keep.first());
    co_await std::move(activating);
}

} // namespace

// One pass: get the link, fetch the list, reconcile it, then start the upload if asked. Offline it
// gives a default result; errors from the first three steps reach the caller.
QCoro::Task<SyncResult> ZelvonetRepository::syncNow(bool push)
{
    const std::shared_ptr<Shared> s = m_shared;
    if (s->offline())
        co_return SyncResult{};
    auto linking = linkOf(s);
    Link link = co_await std::move(linking);
    // A key goes only to the service that issued it; without one the service says who it knows.
    if (!stillAtOrigin(link))
        link.info.deviceKey.clear();
    auto fetching = s->api->sync(link.info.deviceId, link.info.deviceKey);
    const ZelvonetSyncResponse answer = co_await std::move(fetching);
    auto reconciling = reconcile(s, answer.playlists);
    co_await std::move(reconciling);
    // Starts after reconciling, so the rows it reads include this pass's changes, and needs a key,
    // without which the service has no proof of the device.
    if (push && !link.info.deviceKey.isEmpty()) {
        auto pushing = pushLocalPlaylists(s, link.info);
        Q_UNUSED(pushing); // the pass does not wait for the upload
    }
    // The first field tells whether a key was at hand, not whether the upload succeeded, which is
    // still open at this point.
    co_return SyncResult{!link.info.deviceKey.isEmpty(), answer.playlists};
}

QCoro::Task<void> ZelvonetRepository::reconcileServerPlaylists(QList<ZelvonetPlaylist> server)
{
    // Applies a list the caller already has, without a request. There is no offline test: the
    // secure store must be set, and without an open database the call throws.
    auto reconciling = reconcile(m_shared, std::move(server));
    co_await std::move(reconciling);
}

QCoro::Task<QList<ZelvonetLibraryEntry>> ZelvonetRepository::accountLibrary()
{
    const std::shared_ptr<Shared> s = m_shared;
    try {
        auto linking = registeredLink(s);
        const std::optional<LinkInfo> link = co_await std::move(linking);
        if (!link)
            co_return QList<ZelvonetLibraryEntry>{};
        // Uses the account part of the sync answer and does not reconcile, so looking at the
        // library changes no local row.
        auto fetching = s->api->sync(link->deviceId, link->deviceKey);
        co_return (co_await std::move(fetching)).accountPlaylists;
    } catch (...) {
        captureSilent(std::current_exception(), {}, QStringLiteral("zelvonet accountLibrary"));
    }
    co_return QList<ZelvonetLibraryEntry>{};
}

QCoro::Task<bool> ZelvonetRepository::setPlaylistEnabledHere(QString serverId, bool enabled)
{
    const std::shared_ptr<Shared> s = m_shared;
    try {
        auto linking = registeredLink(s);
        const std::optional<LinkInfo> link = co_await std::move(linking);
        if (!link)
            co_return false;
        auto fetching = s->api->sync(link->deviceId, link->deviceKey);
        const QList<ZelvonetLibraryEntry> library = (co_await std::move(fetching)).accountPlaylists;
        // The request carries the full list of enabled ids and not a single change, so the list is
        // rebuilt from a fresh library. With 1 and 2 enabled, switching 2 off sends just 1;
        // switching 1 off as well would leave the list empty and gives false.
        QList<qint64> ids;
        for (const ZelvonetLibraryEntry &entry : library) {
            const bool wanted = entry.id == serverId ? enabled : entry.enabled;
            if (const auto n = integerId(entry.id); wanted && n)
                ids.append(*n);
        }
        // The service is never told to leave this device without any account playlist.
        if (ids.isEmpty())
            co_return false;
        auto setting = s->api->setDevicePlaylists(link->deviceId, link->deviceKey, std::move(ids));
        co_await std::move(setting);
        co_return true;
    } catch (...) {
        captureSilent(std::current_exception(), {}, QStringLiteral("zelvonet setPlaylistEnabledHere"));
    }
    co_return false;
}

QCoro::Task<void> ZelvonetRepository::forgetPlaylist(QString localId, std::optional<QString> pin)
{
    const std::shared_ptr<Shared> s = m_shared;
    const std::optional<QString> serverId = serverIdFor(localId);
    QStringList ids{localId};
    if (serverId)
        ids.append(*serverId);
    // Written before the service is told. The deletion thus holds on this device even without a
    // key or when the request fails, because reconcile refuses the entry from now on. A store
    // failure here reaches the caller, while later failures are just reported.
    auto marking = addTombstones(s, ids);
    co_await std::move(marking);
    try {
        auto linking = registeredLink(s);
        const std::optional<LinkInfo> link = co_await std::move(linking);
        if (!link)
            co_return;
        // An own playlist has no server id and gives none here, which leads to the search by
        // deviceLocalId below.
        std::optional<qint64> n = integerId(serverId);
        if (!n) {
            // An own playlist: the account knows it by the id it gave the upload.
            auto fetching = s->api->sync(link->deviceId, link->deviceKey);
            const ZelvonetSyncResponse answer = co_await std::move(fetching);
            const auto upload = std::find_if(answer.playlists.begin(), answer.playlists.end(),
                                             [&localId](const ZelvonetPlaylist &p) { return p.deviceLocalId == localId; });
            // The playlist was not uploaded, or the service no longer lists it, so there is
            // nothing to delete there.
            if (upload == answer.playlists.end())
                co_return;
            n = integerId(upload->id);
            if (!n)
                co_return;
        }
        auto deleting = s->api->deletePlaylist(link->deviceId, link->deviceKey, *n, pin.value_or(QString()));
        co_await std::move(deleting);
    } catch (...) {
        captureSilent(std::current_exception(), {}, QStringLiteral("zelvonet forgetPlaylist"));
    }
}

// An own playlist and a device without a key get {true, false} without a request. A failed request
// is not turned into that answer: it reaches the caller, so an unreachable service does not read
// as a passed check.
QCoro::Task<PlaylistPinCheck> ZelvonetRepository::checkPlaylistPin(QString localId, std::optional<QString> pin)
{
    const std::shared_ptr<Shared> s = m_shared;
    const std::optional<QString> serverId = serverIdFor(localId);
    if (!serverId)
        co_return PlaylistPinCheck{true, false};
    auto linking = registeredLink(s);
    const std::optional<LinkInfo> link = co_await std::move(linking);
    if (!link)
        co_return PlaylistPinCheck{true, false};
    auto checking = s->api->checkPlaylistPin(link->deviceId, link->deviceKey, *serverId, pin.value_or(QString()));
    co_return co_await std::move(checking);
}

QCoro::Task<void> ZelvonetRepository::pushPlaylistEdit(QString localId, PlaylistEdit edit)
{
    const std::shared_ptr<Shared> s = m_shared;
    // Own playlists have no server id, so they stop here, before a link is looked up. For an
    // account copy the edit is sent and a failure is reported, not thrown.
    const std::optional<qint64> n = integerId(serverIdFor(localId));
    if (!n)
        co_return;
    try {
        auto linking = registeredLink(s);
        const std::optional<LinkInfo> link = co_await std::move(linking);
        if (!link)
            co_return;
        auto updating = s->api->updatePlaylist(link->deviceId, link->deviceKey, *n, std::move(edit));
        co_await std::move(updating);
    } catch (...) {
        captureSilent(std::current_exception(), {}, QStringLiteral("zelvonet pushPlaylistEdit"));
    }
}

// --- Device linking -----------------------------------------------------------------------------

QCoro::Task<QList<LinkedDevice>> ZelvonetRepository::deviceLinkList()
{
    // An empty list stands for no linked device, no key and a failure alike; the failure is not
    // reported.
    const std::shared_ptr<Shared> s = m_shared;
    try {
        auto linking = registeredLink(s);
        const std::optional<LinkInfo> link = co_await std::move(linking);
        if (!link)
            co_return QList<LinkedDevice>{};
        auto listing = s->api->linkList(link->deviceId, link->deviceKey);
        co_return co_await std::move(listing);
    } catch (...) {
    }
    co_return QList<LinkedDevice>{};
}

// None means that the device has no key at the current service. A failed request is thrown
// instead, so the caller can tell the two apart.
QCoro::Task<std::optional<LinkCode>> ZelvonetRepository::deviceLinkCode(bool rotate)
{
    const std::shared_ptr<Shared> s = m_shared;
    auto linking = registeredLink(s);
    const std::optional<LinkInfo> link = co_await std::move(linking);
    if (!link)
        co_return std::nullopt;
    auto asking = s->api->linkCode(link->deviceId, link->deviceKey, rotate);
    co_return co_await std::move(asking);
}

// The result is a text, so there is no neutral answer to give: a missing key is thrown as a
// LinkFailure, and errors of the request itself pass through as they are.
QCoro::Task<QString> ZelvonetRepository::deviceLinkClaim(QString code, QString pin)
{
    const std::shared_ptr<Shared> s = m_shared;
    auto linking = registeredLink(s);
    const std::optional<LinkInfo> link = co_await std::move(linking);
    if (!link)
        throw LinkFailure(LinkError::network);
    auto claiming = s->api->linkClaim(link->deviceId, link->deviceKey, std::move(code), std::move(pin));
    co_return co_await std::move(claiming);
}

QCoro::Task<bool> ZelvonetRepository::deviceUnlink(QString otherDeviceId)
{
    // False covers a missing key and a failure as well as the service's own refusal, and nothing
    // is reported.
    const std::shared_ptr<Shared> s = m_shared;
    try {
        auto linking = registeredLink(s);
        const std::optional<LinkInfo> link = co_await std::move(linking);
        if (!link)
            co_return false;
        auto unlinking = s->api->linkRemove(link->deviceId, link->deviceKey, std::move(otherDeviceId));
        co_return co_await std::move(unlinking);
    } catch (...) {
    }
    co_return false;
}

// --- Friends and shares ------------------------------------------------------------------------

namespace {

// A friends failure as it is reported: no message, which may carry a body.
class FriendsFailure : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

// Rethrows the error to find its type and describes it without its message: an HttpError gives its
// kind and status, a cancellation one word, the rest a fixed text. The pointer must not be null,
// as std::rethrow_exception requires.
QString failureShape(std::exception_ptr error)
{
    try {
        std::rethrow_exception(error);
    } catch (const HttpError &http) {
        return QStringLiteral("HttpError %1, status %2").arg(QString::fromLatin1(httpErrorKindName(http.kind()))).arg(http.status());
    } catch (const CancelledError &) {
        return QStringLiteral("cancelled");
    } catch (...) {
    }
    return QStringLiteral("not an HTTP error");
}

QJsonValue noneAsNull(const std::optional<QString> &text)
{
    return text ? QJsonValue(*text) : QJsonValue(QJsonValue::Null);
}

// Leaves the field out when there is no text, where noneAsNull sends an explicit null.
// requestFriend and respondFriend use this form, setFriendNames the other.
void putIfGiven(FriendsFields &fields, const QString &name, const std::optional<QString> &text)
{
    if (text)
        fields.append({name, *text});
}

// The answer of one friends operation when the service confirmed it (`ok` true); none when it
// did not, when the call failed (reported) or while the device is not registered (nothing sent).
QCoro::Task<std::optional<QJsonObject>> friendsCall(std::shared_ptr<ZelvonetRepository::Shared> s, FriendsFields fields)
{
    // Read before fields is moved into the request, and used to name the operation in a report.
    // The first field therefore has to be the method, which methodFields ensures for the callers
    // below.
    const QString method = fields.isEmpty() ? QString() : fields.constFirst().second.toString();
    try {
        auto linking = registeredLink(s);
        const std::optional<LinkInfo> link = co_await std::move(linking);
        if (!link)
            co_return std::nullopt;
        auto asking = s->api->friends(link->deviceId, link->deviceKey, std::move(fields));
        const QJsonObject answer = co_await std::move(asking);
        // Compared with the JSON value true, so a 1, a text "true" or a missing field does not
        // count as confirmation. Such an answer gives none without a report.
        if (answer.value(QLatin1String("ok")) == QJsonValue(true))
            co_return answer;
    } catch (...) {
        const QString shape = failureShape(std::current_exception());
        captureSilent(FriendsFailure(shape.toStdString()), {}, QStringLiteral("friends ") + method);
    }
    co_return std::nullopt;
}

// One friends operation's answer through `read` when the service confirmed it; else none.
template <typename Answer>
QCoro::Task<std::optional<Answer>> friendsRead(std::shared_ptr<ZelvonetRepository::Shared> s, FriendsFields fields,
                                               Answer (*read)(const QJsonObject &))
{
    auto asking = friendsCall(std::move(s), std::move(fields));
    const std::optional<QJsonObject> answer = co_await std::move(asking);
    if (!answer)
        co_return std::nullopt;
    co_return read(*answer);
}

FriendsFields methodFields(const char *method)
{
    return FriendsFields{{QStringLiteral("method"), QString::fromLatin1(method)}};
}

FriendsFields codeFields(const char *method, const QString &code)
{
    FriendsFields fields = methodFields(method);
    fields.append({QStringLiteral("code"), code});
    return fields;
}

} // namespace

QCoro::Task<std::optional<FriendLookup>> ZelvonetRepository::lookupFriend(QString code)
{
    // Not a coroutine: it hands back the task of friendsRead, which owns copies of the state
    // pointer and the fields and so does not refer to this object.
    return friendsRead(m_shared, codeFields("lookup", code), &FriendLookup::fromJson);
}

QCoro::Task<std::optional<QString>> ZelvonetRepository::requestFriend(QString code, std::optional<QString> alias,
                                                                      std::optional<QString> nickname)
{
    FriendsFields fields = codeFields("request", code);
    putIfGiven(fields, QStringLiteral("alias"), alias);
    putIfGiven(fields, QStringLiteral("nickname"), nickname);
    auto asking = friendsCall(m_shared, std::move(fields));
    const std::optional<QJsonObject> answer = co_await std::move(asking);
    if (!answer)
        co_return std::nullopt;
    co_return friendText(answer->value(QLatin1String("status")));
}

QCoro::Task<bool> ZelvonetRepository::respondFriend(QString code, bool accept, std::optional<QString> alias,
                                                    std::optional<QString> nickname)
{
    FriendsFields fields = codeFields("respond", code);
    fields.append({QStringLiteral("accept"), accept});
    putIfGiven(fields, QStringLiteral("alias"), alias);
    putIfGiven(fields, QStringLiteral("nickname"), nickname);
    auto asking = friendsCall(m_shared, std::move(fields));
    // friendsCall gives a value only when the service confirmed the operation, so having one is
    // the whole result and the rest of the answer is not read. removeFriend and setFriendNames
    // work the same way.
    co_return (co_await std::move(asking)).has_value();
}

QCoro::Task<bool> ZelvonetRepository::removeFriend(QString code)
{
    auto asking = friendsCall(m_shared, codeFields("remove", code));
    co_return (co_await std::move(asking)).has_value();
}

QCoro::Task<bool> ZelvonetRepository::setFriendNames(QString code, std::optional<QString> alias, std::optional<QString> nickname)
{
    FriendsFields fields = codeFields("alias_set", code);
    // Both names go out on each call, so a caller that passes just one sends null for the other.
    fields.append({QStringLiteral("alias"), noneAsNull(alias)});
    fields.append({QStringLiteral("nickname"), noneAsNull(nickname)});
    auto asking = friendsCall(m_shared, std::move(fields));
    co_return (co_await std::move(asking)).has_value();
}

QCoro::Task<std::optional<FriendProfile>> ZelvonetRepository::myFriendProfile()
{
    return friendsRead(m_shared, methodFields("profile_get"), &FriendProfile::fromJson);
}

QCoro::Task<std::optional<FriendProfile>> ZelvonetRepository::setFriendName(QString name)
{
    FriendsFields fields = methodFields("profile_set");
    fields.append({QStringLiteral("name"), name});
    return friendsRead(m_shared, std::move(fields), &FriendProfile::fromJson);
}

QCoro::Task<std::optional<FriendList>> ZelvonetRepository::friendsListOrNone()
{
    return friendsRead(m_shared, methodFields("list"), &FriendList::fromJson);
}

QCoro::Task<FriendList> ZelvonetRepository::friendsList()
{
    // The empty list stands for a failure as well as for no friends; friendsListOrNone keeps the
    // two apart. shareInbox and sentShares relate to their own OrNone forms in the same way.
    auto asking = friendsListOrNone();
    co_return (co_await std::move(asking)).value_or(FriendList{});
}

QCoro::Task<qint64> ZelvonetRepository::shareContent(ShareableContent content, QStringList codes, QString note)
{
    if (codes.isEmpty())
        co_return 0;
    FriendsFields fields = methodFields("share_send");
    fields.append({QStringLiteral("to"), QJsonArray::fromStringList(codes)});
    fields.append({QStringLiteral("kind"), content.kind});
    // ref_id and extra are sent in each share, as null when empty, whereas an empty logo or a
    // blank note is left out altogether.
    fields.append({QStringLiteral("ref_id"), content.refId.isEmpty() ? QJsonValue(QJsonValue::Null) : QJsonValue(content.refId)});
    fields.append({QStringLiteral("title"), content.title});
    if (!content.logo.isEmpty())
        fields.append({QStringLiteral("logo"), content.logo});
    fields.append({QStringLiteral("extra"), content.extra.isEmpty() ? QJsonValue(QJsonValue::Null)
                                                                     : QJsonValue(QJsonObject::fromVariantMap(content.extra))});
    if (const QString trimmed = note.trimmed(); !trimmed.isEmpty())
        fields.append({QStringLiteral("note"), trimmed});
    auto asking = friendsCall(m_shared, std::move(fields));
    const std::optional<QJsonObject> answer = co_await std::move(asking);
    if (!answer)
        co_return 0;
    // The service's own count and not the number of codes asked for. 0 also stands for a failed or
    // unconfirmed call and for an empty list of codes.
    co_return friendInteger(answer->value(QLatin1String("sent")));
}

QCoro::Task<std::optional<ShareInbox>> ZelvonetRepository::shareInboxOrNone()
{
    FriendsFields fields = methodFields("share_inbox");
    fields.append({QStringLiteral("limit"), kShareListLimit});
    return friendsRead(m_shared, std::move(fields), &ShareInbox::fromJson);
}

QCoro::Task<ShareInbox> ZelvonetRepository::shareInbox()
{
    auto asking = shareInboxOrNone();
    co_return (co_await std::move(asking)).value_or(ShareInbox{});
}

QCoro::Task<std::optional<QList<SentShare>>> ZelvonetRepository::sentSharesOrNone()
{
    FriendsFields fields = methodFields("share_sent");
    fields.append({QStringLiteral("limit"), kShareListLimit});
    return friendsRead(m_shared, std::move(fields), &SentShare::listFrom);
}

QCoro::Task<QList<SentShare>> ZelvonetRepository::sentShares()
{
    auto asking = sentSharesOrNone();
    co_return (co_await std::move(asking)).value_or(QList<SentShare>{});
}

QCoro::Task<void> ZelvonetRepository::markSharesSeen(QList<qint64> ids)
{
    QJsonArray list;
    for (const qint64 id : std::as_const(ids))
        list.append(id);
    FriendsFields fields = methodFields("share_seen");
    fields.append({QStringLiteral("ids"), list});
    // The answer is waited for but dropped: friendsCall has already reported a failure, and this
    // method tells its caller nothing. deleteShare and reportShareOpened do the same.
    auto asking = friendsCall(m_shared, std::move(fields));
    co_await std::move(asking);
}

QCoro::Task<void> ZelvonetRepository::deleteShare(qint64 id)
{
    FriendsFields fields = methodFields("share_delete");
    fields.append({QStringLiteral("id"), id});
    auto asking = friendsCall(m_shared, std::move(fields));
    co_await std::move(asking);
}

QCoro::Task<void> ZelvonetRepository::reportShareOpened(qint64 id)
{
    // An id of 0 or less is dropped without looking up a link.
    if (id <= 0)
        co_return;
    FriendsFields fields = methodFields("share_opened");
    fields.append({QStringLiteral("id"), id});
    auto asking = friendsCall(m_shared, std::move(fields));
    co_await std::move(asking);
}

// --- Cross-device sync ----------------------------------------------------------------------------

namespace {

// A sync failure as it is reported: no message, which may carry a body.
class SyncFailure : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

void reportSyncFailure(std::exception_ptr error, const char *operation)
{
    const QString shape = failureShape(error);
    captureSilent(SyncFailure(shape.toStdString()), {}, QStringLiteral("zelvonet ") + QLatin1String(operation));
}

// One service call in the sync's shape: nothing is asked while unregistered, and any failure is
// reported silently under the operation's name and answered with `neutral`.
template<typename T, typename U, typename... Args>
QCoro::Task<T> linkedCall(std::shared_ptr<ZelvonetRepository::Shared> s, const char *operation, T neutral,
                          QCoro::Task<U> (ZelvonetApi::*call)(QString, QString, Args...), std::type_identity_t<Args>... args)
{
    // operation is a bare pointer that is read after suspensions, so it has to outlive the call;
    // the callers below pass string literals, which do.
    try {
        auto linking = registeredLink(s);
        const std::optional<LinkInfo> link = co_await std::move(linking);
        if (!link)
            co_return neutral;
        // The member pointer selects the request. Its first two parameters take the device pair
        // and the rest take args. type_identity_t keeps args out of template deduction, so their
        // types come from the member pointer alone and an argument may convert to them.
        auto calling = (s->api.get()->*call)(link->deviceId, link->deviceKey, std::move(args)...);
        // T may differ from the request's own type U; the conversion can, for instance, wrap a
        // plain value in the optional that the caller expects.
        co_return T(co_await std::move(calling));
    } catch (...) {
        reportSyncFailure(std::current_exception(), operation);
    }
    co_return neutral;
}

} // namespace

QCoro::Task<std::optional<RemoteSyncState>> ZelvonetRepository::syncPullState()
{
    return linkedCall<std::optional<RemoteSyncState>>(m_shared, "syncPull", std::nullopt, &ZelvonetApi::syncPull);
}

QCoro::Task<bool> ZelvonetRepository::syncPushState(SyncPushState state)
{
    return linkedCall<bool>(m_shared, "syncPushState", false, &ZelvonetApi::syncPushState, std::move(state));
}

QCoro::Task<int> ZelvonetRepository::pushPlaylistStyles(PlaylistStyleList styles)
{
    if (styles.isEmpty())
        co_return 0;
    // Awaited here rather than returned as in syncPushState, because the early co_return above
    // makes this method a coroutine. pushHistory has the same form.
    auto calling = linkedCall<int>(m_shared, "pushPlaylistStyles", 0, &ZelvonetApi::pushPlaylistStyles, std::move(styles));
    co_return co_await std::move(calling);
}

QCoro::Task<QStringList> ZelvonetRepository::syncPlaylistsFromLinked()
{
    const std::shared_ptr<Shared> s = m_shared;
    try {
        auto linking = registeredLink(s);
        const std::optional<LinkInfo> link = co_await std::move(linking);
        if (!link)
            co_return QStringList{};
        auto asking = s->api->syncPlaylistsFromLinked(link->deviceId, link->deviceKey);
        const QStringList added = co_await std::move(asking);
        // A sync pass adopts what the service has just added; with nothing added it is skipped.
        // syncNow is called on this object after a suspension, so the repository has to be alive
        // then. If the pass throws, the catch below reports it and the method gives an empty list.
        if (!added.isEmpty()) {
            auto syncing = syncNow();
            co_await std::move(syncing);
        }
        co_return added;
    } catch (...) {
        reportSyncFailure(std::current_exception(), "syncPlaylistsFromLinked");
    }
    co_return QStringList{};
}

QCoro::Task<std::optional<qint64>> ZelvonetRepository::syncStamp()
{
    // None stands for a missing key and a failed call as well as for whatever the service itself
    // answers with none.
    return linkedCall<std::optional<qint64>>(m_shared, "syncStamp", std::nullopt, &ZelvonetApi::syncStamp);
}

QList<QList<Tombstone>> ZelvonetRepository::removeBatches(QList<Tombstone> items)
{
    QList<QList<Tombstone>> batches;
    // Cuts the items into runs of kRemoveBatch in their order, the last one holding the rest: with
    // a batch size of n, 2n + 1 items give runs of n, n and 1. An empty list gives no batch.
    for (qsizetype from = 0; from < items.size(); from += kRemoveBatch)
        batches.append(items.mid(from, kRemoveBatch));
    return batches;
}

// None means no key or a failure, while 0 may simply mean there was nothing to remove. Batches are
// sent one after another, and if a later one fails the answer is none although earlier batches
// have been handled, so a caller that repeats the call sends those items again.
QCoro::Task<std::optional<int>> ZelvonetRepository::syncRemove(QString kind, QList<Tombstone> items)
{
    const std::shared_ptr<Shared> s = m_shared;
    if (items.isEmpty())
        co_return 0;
    try {
        auto linking = registeredLink(s);
        const std::optional<LinkInfo> link = co_await std::move(linking);
        if (!link)
            co_return std::nullopt;
        QList<QList<Tombstone>> batches = removeBatches(std::move(items));
        qint64 removed = 0;
        for (QList<Tombstone> &batch : batches) {
            auto removing = s->api->syncRemove(link->deviceId, link->deviceKey, kind, std::move(batch));
            // Summed in 64 bits and capped before the cast below: a sum of 2147483650 becomes
            // 2147483647 instead of not fitting into an int.
            removed = std::min<qint64>(removed + co_await std::move(removing), std::numeric_limits<int>::max());
        }
        co_return int(removed);
    } catch (...) {
        reportSyncFailure(std::current_exception(), "syncRemove");
    }
    co_return std::nullopt;
}

QCoro::Task<std::optional<SyncDeletions>> ZelvonetRepository::syncDeletions(qint64 cursor)
{
    return linkedCall<std::optional<SyncDeletions>>(m_shared, "syncDeletions", std::nullopt, &ZelvonetApi::syncDeletions, cursor);
}

// --- Cross-device history and the account's devices ---------------------------------------------

QCoro::Task<int> ZelvonetRepository::pushHistory(QList<WatchHistoryData> rows)
{
    if (rows.isEmpty())
        co_return 0;
    auto calling = linkedCall<int>(m_shared, "pushHistory", 0, &ZelvonetApi::pushHistory, std::move(rows));
    co_return co_await std::move(calling);
}

// Does not go through linkedCall: it logs whether the pull was skipped, done or failed, and a
// failure goes to the log without a silent report. An empty list stands for all three cases
// without rows.
QCoro::Task<QList<RemoteHistoryRow>> ZelvonetRepository::pullHistory()
{
    const std::shared_ptr<Shared> s = m_shared;
    try {
        auto linking = registeredLink(s);
        const std::optional<LinkInfo> link = co_await std::move(linking);
        if (!link) {
            qCInfo(zvZelvonet).noquote() << "XHIST pull skipped - not registered (no device key)";
            co_return QList<RemoteHistoryRow>{};
        }
        auto pulling = s->api->pullHistory(link->deviceId, link->deviceKey);
        QList<RemoteHistoryRow> rows = co_await std::move(pulling);
        qCInfo(zvZelvonet).nospace().noquote() << "XHIST pulled " << rows.size() << " row(s) as " << link->deviceId;
        co_return rows;
    } catch (...) {
        // Only the failure's shape: an answer's body holds the account's titles.
        qCWarning(zvZelvonet).noquote() << QStringLiteral("XHIST pull FAILED: ") + failureShape(std::current_exception());
    }
    co_return QList<RemoteHistoryRow>{};
}

QCoro::Task<QList<AccountDevice>> ZelvonetRepository::accountDevices()
{
    // An empty list also stands for a device without a key and for a failed call, which linkedCall
    // reports.
    return linkedCall<QList<AccountDevice>>(m_shared, "accountDevices", QList<AccountDevice>{}, &ZelvonetApi::accountDevices);
}

} // namespace zv
