#pragma once

#include "core/async/clock.h"
#include "core/http/http_client.h"
#include "data/repositories/content_source.h"
#include "data/sources/recording_orders.h"

#include <QByteArray>
#include <QCoroTask>
#include <QDateTime>
#include <QHash>
#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <chrono>
#include <optional>
#include <utility>

namespace zv {

// A logo the maker's directory holds for a channel name.
struct ChannelLogo
{
    QString u;      // the logo's address
    bool d = false; // wants a light plate behind it

    bool operator==(const ChannelLogo &) const = default;
};

// One channel of a logo request.
struct ChannelLogoQuery
{
    std::optional<QString> epgId;
    QString key; // the caller's key for the channel; empty ones are not asked
    QString name;
};

using ChannelLogoMap = QHash<QString, ChannelLogo>;

// What a registration gave; an empty key means none was issued.
struct ZelvonetRegisterResponse
{
    QString deviceKey;
};

// The service's view of the active playlist.
struct ServerPlaylistStatus
{
    std::optional<QDateTime> expires;
    QString status = QStringLiteral("unknown");
    bool operator==(const ServerPlaylistStatus &) const = default;
};

// One heartbeat as it is sent. The fields the service reads from other platforms' engines
// and system facts (OS release, SDK level, RAM, free storage, stall counters) have no source
// here and are never sent.
struct HeartbeatRequest
{
    QString deviceId;
    QString deviceKey;
    int appBuild = 0; // sent when above 0
    std::optional<QString> watching;
    std::optional<QString> recording;
    QString playlist;
    QString lineKey;
    QString lineScope;
    QString recordingLineKey;
    QStringList recordingLineKeys;
    std::optional<qint64> playlistExpires; // sent when above 0
    QString screen;
    std::optional<QString> conn;
    std::optional<qint64> downKbps;
    std::optional<qint64> rttMs;
    // "playlist_health", "probe_error", "last_error", "last_error_kind", in that order.
    QList<std::pair<QString, QString>> extra;
    std::optional<QString> make;
    std::optional<QString> model;
};

// The client of the maker's web service ("/api/<name>.php" under makerServiceBase()): one
// operation per endpoint over one HTTP client, no other state. Cheap enough to make for one
// call. Bodies keep their fields in the order the service documents, the device pair first.
// The base must be https (certificates verified), or plain http on a loopback address;
// redirects are never followed, so nothing is carried to another origin. Operations fail with
// HttpError (a refused base, the transport, a status outside 200-299) unless they say
// otherwise. UI thread only.
class ZelvonetApi
{
public:
    // Connect, send and receive time-outs alike.
    static constexpr std::chrono::seconds kTimeout{15};
    // Channels one logo request asks for at most; later ones are left out.
    static constexpr int kMaxLogoChannels = 400;
    static inline const QString kPlatform = QStringLiteral("linux");

    explicit ZelvonetApi(Clock &clock = systemClock());
    ZelvonetApi(HttpClientOptions options, Clock &clock);

    // An answer body as a map: the JSON object it holds, else (empty, a list, a number, text
    // that is not JSON) an empty map. Never throws.
    static QJsonObject asMap(const QByteArray &body);
    // Whether calls may go to this base: https, or http to a loopback address.
    static bool baseAllowed(const QUrl &base);
    // "scheme://host:port" of the base, the origin a device key belongs to.
    static QString originOf(const QUrl &base);

    // POST /api/register.php with the device id alone; the answer's beta switch and device
    // name apply.
    QCoro::Task<ZelvonetRegisterResponse> registerDevice(QString deviceId, QString appVersion, std::optional<QString> conn,
                                                         std::optional<QString> hardwareId);
    // POST /api/heartbeat.php. Applies the answer's beta switch and device name, passes a
    // close order (the JSON value true) to RemoteClose and answers whether a speed test was
    // asked for (the JSON value true). Other answer keys are logged once per run by name.
    QCoro::Task<bool> heartbeat(HeartbeatRequest request);
    QCoro::Task<ServerPlaylistStatus> playlistStatus(QString deviceId, QString deviceKey, bool force);
    // The answer is not read.
    QCoro::Task<void> reportPlay(QString deviceId, QString deviceKey, QString title);
    // GET /api/top10.php: the trending film titles, in the service's order.
    QCoro::Task<QStringList> topTitles(std::optional<QString> panelHost);
    // POST /api/epg.php, the pair in the query: the channels' programmes, in the service's
    // order; an empty channel list sends nothing. The answer is decoded off the UI thread.
    QCoro::Task<QList<PooledChannelGuide>> pooledEpg(QString deviceId, QString deviceKey, QJsonArray channels, int hours);
    // Posts the channels to "/api/logo.php" and answers the logos the directory knows, by key.
    // Never throws. A call that failed (no connection, a time-out, a status outside 200-299, an
    // answer that is not a JSON object) answers none, so callers can tell an outage from a
    // directory that has no logo for these names; an empty request sends nothing and answers
    // an empty map. Only http and https addresses are kept.
    QCoro::Task<std::optional<ChannelLogoMap>> channelLogos(QList<ChannelLogoQuery> channels);
    // The name the service now holds, or none when it did not confirm.
    QCoro::Task<std::optional<QString>> renameDevice(QString deviceId, QString deviceKey, QString name);
    // Whether the service confirmed; a failed request gives false.
    QCoro::Task<bool> deleteDevice(QString deviceId, QString deviceKey);
    // POST /api/recording-orders.php: whether another device ordered this one's record-nows
    // stopped, and on which lines. Never throws: any failure gives no lines and no stop.
    QCoro::Task<RecordingStopOrder> recordingStopOrdered(QString deviceId, QString deviceKey);

    // The pooled guide's answer decoded: programme objects of every entry that holds any, in
    // order. Pure; safe on any thread.
    static QList<PooledChannelGuide> pooledGuideFrom(const QByteArray &body);
    // The top-ten answer's titles. Pure.
    static QStringList titlesFrom(const QJsonObject &answer);
    // Sets the beta switch and the device name when the answer carries them.
    static void applySettings(const QJsonObject &answer);

private:
    QCoro::Task<QByteArray> call(QString path, HttpMethod method, QByteArray body, QList<std::pair<QString, QString>> query = {});

    HttpClient m_http;
};

} // namespace zv
