#pragma once

#include "core/async/clock.h"
#include "core/http/http_client.h"
#include "core/http/http_error.h"
#include "data/database/db_rows.h"
#include "data/models/linked_device.h"
#include "data/models/remote_sync_state.h"
#include "data/models/zelvonet_playlist.h"
#include "data/pending_deletions.h"
#include "data/repositories/content_source.h"
#include "data/sources/history_answers.h"
#include "data/sources/line_answers.h"
#include "data/sources/recording_orders.h"
#include "data/sources/sync_answers.h"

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

// A status outside 200-299 from the maker's service, with the answer's body (never logged: it
// may echo what was sent).
class ServiceStatusError : public HttpError
{
public:
    ServiceStatusError(const QString &message, int status, QByteArray body)
        : HttpError(HttpErrorKind::Other, message, status), m_body(std::move(body))
    {
    }
    const QByteArray &body() const { return m_body; }

private:
    QByteArray m_body;
};

// One of this device's own playlists as it is uploaded to the account. Empty optional texts
// are left out of the upload.
struct PlaylistPushEntry
{
    QString localId;
    QString name;
    QString type;
    QString serverUrl;
    QString epgUrl;
    QString username;
    QString password;
    QString m3uUrl;
};

// An edit of an account playlist; absent fields are not part of it.
struct PlaylistEdit
{
    QString name;
    std::optional<QString> serverUrl;
    std::optional<QString> username;
    std::optional<QString> password;
    std::optional<QString> m3uUrl;
    std::optional<QString> epgUrl;
    QString pin; // sent only when non-empty
};

// What the service says of an account playlist's PIN.
struct PlaylistPinCheck
{
    bool ok = true;          // the caller may go on
    bool isProtected = false; // a PIN guards it (and, with ok false, was missing or wrong)
    bool operator==(const PlaylistPinCheck &) const = default;
};

// Why claiming another device's link code failed.
enum class LinkError { invalidCode, tooManyAttempts, sameDevice, tooManyLinks, network };
QString linkErrorText(LinkError error); // "LinkError.<name>"

// A failed claim. Its text never holds the code or the PIN.
class LinkFailure : public std::runtime_error
{
public:
    explicit LinkFailure(LinkError error);
    LinkError error() const { return m_error; }
    // "LinkFailure(LinkError.<name>)"
    QString text() const;

private:
    LinkError m_error;
};

// The fields of one friends operation, in the order they are sent.
using FriendsFields = QList<std::pair<QString, QJsonValue>>;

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
    // GET /api/sync.php with the pair in the query: the playlists assigned here and the whole
    // library. The answer carries provider logins: it is neither logged nor cached.
    QCoro::Task<ZelvonetSyncResponse> sync(QString deviceId, QString deviceKey);
    // POST /api/playlists.php "push": how many the service created. No entries sends nothing.
    QCoro::Task<int> pushPlaylists(QString deviceId, QString deviceKey, QList<PlaylistPushEntry> entries);
    QCoro::Task<void> updatePlaylist(QString deviceId, QString deviceKey, qint64 id, PlaylistEdit edit);
    QCoro::Task<void> deletePlaylist(QString deviceId, QString deviceKey, qint64 id, QString pin);
    // POST /api/device-playlists.php: the account playlists this device uses from now on.
    QCoro::Task<void> setDevicePlaylists(QString deviceId, QString deviceKey, QList<qint64> playlistIds);
    // POST /api/playlist-secret.php. 403 (a PIN needed or wrong) and 404 (no PIN held) are
    // answers; other failures throw.
    QCoro::Task<PlaylistPinCheck> checkPlaylistPin(QString deviceId, QString deviceKey, QString serverId, QString pin);

    // POST /api/device-link.php "list": the linked devices.
    QCoro::Task<QList<LinkedDevice>> linkList(QString deviceId, QString deviceKey);
    // "code_new" when renewing, else "code_get"; none unless the answer holds a code and a PIN.
    QCoro::Task<std::optional<LinkCode>> linkCode(QString deviceId, QString deviceKey, bool renew);
    // "claim": the claimed device's name. Any failure of the request throws LinkFailure.
    QCoro::Task<QString> linkClaim(QString deviceId, QString deviceKey, QString code, QString pin);
    // "unlink": whether the service confirmed.
    QCoro::Task<bool> linkRemove(QString deviceId, QString deviceKey, QString otherDeviceId);
    // The reason of a failed claim from the answer's status (0: none came) and body.
    static LinkError claimFailure(int status, const QByteArray &body);

    // POST /api/recording-orders.php: whether another device ordered this one's record-nows
    // stopped, and on which lines. Never throws: any failure gives no lines and no stop.
    QCoro::Task<RecordingStopOrder> recordingStopOrdered(QString deviceId, QString deviceKey);

    // POST /api/line-busy.php: whether another device of the account holds the line. The flags
    // go as 1 only when set, the line key only when non-empty.
    QCoro::Task<LineBusyAnswer> lineBusy(QString deviceId, QString deviceKey, bool recovering, bool probing, QString lineKey);
    // POST /api/stop-recording.php: how many recorders the service told to stop. An answer whose
    // `stopped` is not a number fails like the request.
    QCoro::Task<int> stopOtherRecordings(QString deviceId, QString deviceKey);
    // POST /api/switch-request.php. An answer whose `request_id` is not a number fails like the
    // request.
    QCoro::Task<LineSwitchAnswer> switchRequest(QString deviceId, QString deviceKey);
    // POST /api/friends.php: the device pair, then `fields` in the order given (the first is
    // "method"); the answer as a map.
    QCoro::Task<QJsonObject> friends(QString deviceId, QString deviceKey, FriendsFields fields);

    // POST /api/device-sync.php: the device pair, "action", then the action's fields.
    // "pull": the account's synced state from the other devices, decoded off the UI thread.
    // For pull, remove and since an answer that is not a JSON object fails like the request.
    QCoro::Task<RemoteSyncState> syncPull(QString deviceId, QString deviceKey);
    // "push": whether the service took the state (`ok` true).
    QCoro::Task<bool> syncPushState(QString deviceId, QString deviceKey, SyncPushState state);
    // "playlist_style": how many styles the service saved.
    QCoro::Task<int> pushPlaylistStyles(QString deviceId, QString deviceKey, PlaylistStyleList styles);
    // "playlists": names of the playlists other devices added for this one.
    QCoro::Task<QStringList> syncPlaylistsFromLinked(QString deviceId, QString deviceKey);
    // "stamp": the account's change stamp; none when the answer holds no number.
    QCoro::Task<std::optional<qint64>> syncStamp(QString deviceId, QString deviceKey);
    // POST /api/device-remove.php "remove", one batch: how many rows the service removed. A
    // `removed` that is not a number fails like the request.
    QCoro::Task<int> syncRemove(QString deviceId, QString deviceKey, QString kind, QList<Tombstone> items);
    // "since": the deletions logged after `cursor`. A cursor that is not a number fails like
    // the request.
    QCoro::Task<SyncDeletions> syncDeletions(QString deviceId, QString deviceKey, qint64 cursor);

    // POST /api/history.php "push": how many rows the service saved. No rows sends nothing and
    // gives 0. A `saved` that is not a number fails like the request.
    QCoro::Task<int> pushHistory(QString deviceId, QString deviceKey, QList<WatchHistoryData> rows);
    // "pull": the other devices' history rows, in the service's order. A row holding a number
    // field that is not a number fails like the request.
    QCoro::Task<QList<RemoteHistoryRow>> pullHistory(QString deviceId, QString deviceKey);
    // POST /api/devices.php: the account's devices, this one among them.
    QCoro::Task<QList<AccountDevice>> accountDevices(QString deviceId, QString deviceKey);

    // Request bodies, for the calls above and their tests.
    static QByteArray historyPushBody(const QString &deviceId, const QString &deviceKey, const QList<WatchHistoryData> &rows);
    static QByteArray syncPushBody(const QString &deviceId, const QString &deviceKey, const SyncPushState &state);
    static QByteArray playlistStylesBody(const QString &deviceId, const QString &deviceKey, const PlaylistStyleList &styles);
    static QByteArray syncRemoveBody(const QString &deviceId, const QString &deviceKey, const QString &kind,
                                     const QList<Tombstone> &items);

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
