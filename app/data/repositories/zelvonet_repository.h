#pragma once

#include "core/async/clock.h"
#include "data/models/friend.h"
#include "data/models/linked_device.h"
#include "data/models/zelvonet_playlist.h"
#include "data/repositories/content_source.h"
#include "data/sources/zelvonet_api.h"

#include <QCoroTask>
#include <QDateTime>
#include <QJsonArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

namespace zv {

class AppDatabase;
class DeviceRepository;
class SecureStore;

// This device's identity pair for the maker's service. An empty key: not registered.
struct LinkInfo
{
    QString deviceId;
    QString deviceKey;
    bool operator==(const LinkInfo &) const = default;
};

// What one heartbeat reports; absent fields are not known or not sent.
struct HeartbeatArgs
{
    std::optional<QString> watching, recording, screen, playlist, lineKey, lineScope, recordingLineKey;
    QStringList recordingLineKeys;
    std::optional<qint64> playlistExpires;
    std::optional<QString> playlistHealth, probeError;
    std::optional<qint64> downKbps, rttMs;
};

struct LineBusyQuery
{
    QString playlistId;
    bool probing = false;    // asked before a stream opens
    bool recovering = false; // the asking player is not playing right now
};

// What an account sync pass gave: the playlists the account assigns to this device, in the
// service's order. `linked`: the pass had a device key.
struct SyncResult
{
    bool linked = false;
    QList<ZelvonetPlaylist> playlists;
};

// The maker's service as the rest of the program calls it. Every operation first makes sure the
// device is registered; unless it says otherwise it never throws and answers its neutral value
// on any failure. A default-made repository is offline: it sends nothing and answers neutrally
// (tests derive their scripted services from it). UI thread only.
class ZelvonetRepository
{
public:
    static inline const QString kDeviceKeyKey = QStringLiteral("zelvonet_device_key");
    // The origin (scheme, host, port) of the service that issued the stored key.
    static inline const QString kDeviceKeyOriginKey = QStringLiteral("zelvonet_device_key_origin");

    // Local ids of playlists adopted from the account: this prefix and the server id.
    static inline const QString kAccountPlaylistPrefix = QStringLiteral("zelvonet-");
    // The secure-store list of playlist ids (local and server) deleted from the account here.
    static inline const QString kDeletedPlaylistsKey = QStringLiteral("zelvonet_deleted_playlists");

    // Waits between line questions go by `clock`, which outlives the repository.
    explicit ZelvonetRepository(Clock &clock = systemClock());
    ZelvonetRepository(std::shared_ptr<ZelvonetApi> api, std::shared_ptr<DeviceRepository> devices,
                       std::shared_ptr<AppDatabase> database, SecureStore *secure, Clock &clock = systemClock());
    virtual ~ZelvonetRepository();
    ZelvonetRepository(const ZelvonetRepository &) = delete;
    ZelvonetRepository &operator=(const ZelvonetRepository &) = delete;

    // The device id and key; registers when no key for the current service is stored. Calls
    // made while a registration runs share it. Throws when the id cannot be had or the
    // registration fails; an answer without a key gives an empty key (nothing stored).
    virtual QCoro::Task<LinkInfo> ensureRegistered();

    // True when the service asked for a speed test; never throws, every failure gives false.
    virtual QCoro::Task<bool> heartbeat(HeartbeatArgs args);
    // Never throws: no expiry and "unknown" when the service cannot tell.
    virtual QCoro::Task<ServerPlaylistStatus> playlistStatus(bool force = false);
    // A film play for the trending list; errors are dropped.
    virtual QCoro::Task<void> reportPlay(QString title);
    // The service's trending film titles; empty on any failure. Needs no registration.
    virtual QCoro::Task<QStringList> trendingTitles(std::optional<QString> panelHost);
    // The pooled guide of the channels ({"sid", "id", "name"}), for `hours` hours; fails with
    // the request's own error.
    virtual QCoro::Task<QList<PooledChannelGuide>> pooledEpg(QString deviceId, QString deviceKey, QJsonArray channels, int hours);
    // The name the service now holds (possibly empty), or none when it did not confirm or the
    // device is not registered. A failed request reaches the caller.
    virtual QCoro::Task<std::optional<QString>> renameThisDevice(QString name);
    // True when the service confirmed deleting this device's data; the key is then forgotten.
    virtual QCoro::Task<bool> deleteAllData();

    // Line coordination between the account's devices. Never fails: not busy, without a
    // request, for a playlist that needs no provider account (a plain ".m3u"/".m3u8" address
    // with no user name anywhere); not busy when unregistered or when the service cannot tell.
    virtual QCoro::Task<LineBusyAnswer> lineBusy(LineBusyQuery query);
    // Never fails: free, request 0 and no name when unregistered or on failure.
    virtual QCoro::Task<LineSwitchAnswer> switchRequest();
    // How many other devices were told to stop recording; 0 when unregistered or on failure.
    virtual QCoro::Task<int> stopOtherRecordings();
    // The order another device left for this one's record-nows. Never fails: no lines and no
    // stop while unregistered or on any failure.
    virtual QCoro::Task<RecordingStopOrder> recordingStopOrdered();
    // True once no device records on the playlist's line, asking lineBusy every
    // kRecordersAskEvery; false after kRecordersStopLimit or when a question fails. Never
    // fails. The repository outlives the wait.
    virtual QCoro::Task<bool> waitForRecordersToStop(QString playlistId);
    static constexpr std::chrono::seconds kRecordersStopLimit{14};
    static constexpr std::chrono::milliseconds kRecordersAskEvery{700};
    // Cross-device sync. None of these fails: an unregistered device sends nothing, and a
    // failure (reported silently with only its kind and status: bodies hold the user's titles
    // and ids) answers the neutral value named.
    // The other devices' synced state; none when unregistered or on any failure.
    virtual QCoro::Task<std::optional<RemoteSyncState>> syncPullState();
    // Whether the service took this device's state; false otherwise.
    virtual QCoro::Task<bool> syncPushState(SyncPushState state);
    // How many styles the service saved; 0 (nothing sent) for an empty list, and on failure.
    virtual QCoro::Task<int> pushPlaylistStyles(PlaylistStyleList styles);
    // Names of playlists other devices added for this one. When there are any, the account
    // playlists are synced at once (syncNow) before they are answered; empty on any failure,
    // that sync's included.
    virtual QCoro::Task<QStringList> syncPlaylistsFromLinked();
    // The account's change stamp; none when unregistered, on failure or when it is no number.
    virtual QCoro::Task<std::optional<qint64>> syncStamp();
    // Publishes removals of one kind to the account's other devices in batches of
    // kRemoveBatch, in order: the sum of what the service removed. 0 for no items, without
    // registering; none while unregistered or when any batch fails (those before it stay
    // applied on the service).
    virtual QCoro::Task<std::optional<int>> syncRemove(QString kind, QList<Tombstone> items);
    static constexpr int kRemoveBatch = 200;
    static QList<QList<Tombstone>> removeBatches(QList<Tombstone> items);
    // The deletions other devices logged after `cursor`; none when unregistered or on failure.
    virtual QCoro::Task<std::optional<SyncDeletions>> syncDeletions(qint64 cursor);

    // Watch history between the account's devices; never fails.
    // How many rows the service saved; 0 for no rows (nothing sent), while unregistered, and
    // on failure (reported silently like the sync calls).
    virtual QCoro::Task<int> pushHistory(QList<WatchHistoryData> rows);
    // The other devices' rows; empty while unregistered or on failure, each logged ("XHIST").
    virtual QCoro::Task<QList<RemoteHistoryRow>> pullHistory();
    // The account's devices, this one among them; empty while unregistered or on failure.
    virtual QCoro::Task<QList<AccountDevice>> accountDevices();

    // The database of the account playlists, asked for on first use (the repository is made
    // before the database opens). Without one, the playlist operations fail.
    void setDatabaseSource(std::function<std::shared_ptr<AppDatabase>()> source);

    static QString localIdFor(const QString &serverId);
    // The server id of an adopted playlist; none for one of this device's own.
    static std::optional<QString> serverIdFor(const QString &localId);

    // The account sync pass: the assigned playlists are adopted into the playlists table and
    // the keychain, and (with `push`) this device's own playlists are uploaded afterwards
    // without being waited for. Every failure reaches the caller; a malformed answer reads
    // as no playlists, so nothing is removed or activated.
    virtual QCoro::Task<SyncResult> syncNow(bool push = true);
    // Brings the adopted rows in line with the service's list. Failures reach the caller;
    // what was written before stays.
    QCoro::Task<void> reconcileServerPlaylists(QList<ZelvonetPlaylist> server);
    // The whole account library; empty when unregistered or on any failure.
    virtual QCoro::Task<QList<ZelvonetLibraryEntry>> accountLibrary();
    // Whether the service now holds the new choice; false (nothing sent) when it would leave
    // this device without any account playlist, when unregistered or on failure.
    virtual QCoro::Task<bool> setPlaylistEnabledHere(QString serverId, bool enabled);
    // Deletes the playlist from the account. The tombstones are written first and always (a
    // failure there reaches the caller), so this device never adopts it again; the request's
    // failures are swallowed. The caller removes the local row.
    virtual QCoro::Task<void> forgetPlaylist(QString localId, std::optional<QString> pin);
    // Own playlists and an unregistered device answer ok without a request. Failures other
    // than the service's 403 and 404 reach the caller.
    virtual QCoro::Task<PlaylistPinCheck> checkPlaylistPin(QString localId, std::optional<QString> pin = std::nullopt);
    // Sends an edit of an adopted playlist to the account; own playlists stay here. Never fails.
    virtual QCoro::Task<void> pushPlaylistEdit(QString localId, PlaylistEdit edit);

    // The linked devices; empty when unregistered or on any failure.
    virtual QCoro::Task<QList<LinkedDevice>> deviceLinkList();
    // This device's code and PIN (`rotate`: new ones); none when unregistered or the service
    // gave none. A failed request reaches the caller.
    virtual QCoro::Task<std::optional<LinkCode>> deviceLinkCode(bool rotate = false);
    // Claims another device's code: its name. Throws LinkFailure (network, without a request,
    // when unregistered).
    virtual QCoro::Task<QString> deviceLinkClaim(QString code, QString pin);
    // Whether the service confirmed the unlink; false on any failure.
    virtual QCoro::Task<bool> deviceUnlink(QString otherDeviceId);

    // Friends and shares. None of these fails: an unregistered device sends nothing, and any
    // failure is reported silently as "friends <method>" with only the error's kind and status
    // (bodies hold names, notes and friend codes) and answers the neutral value. A result
    // counts only when the service answered `ok` true.
    // What the code stands for; none on failure.
    virtual QCoro::Task<std::optional<FriendLookup>> lookupFriend(QString code);
    // The service's status of the request ("" when it gave none); none on failure.
    virtual QCoro::Task<std::optional<QString>> requestFriend(QString code, std::optional<QString> alias,
                                                              std::optional<QString> nickname);
    virtual QCoro::Task<bool> respondFriend(QString code, bool accept, std::optional<QString> alias = std::nullopt,
                                            std::optional<QString> nickname = std::nullopt);
    virtual QCoro::Task<bool> removeFriend(QString code);
    // Both are sent, none as null (which clears it).
    virtual QCoro::Task<bool> setFriendNames(QString code, std::optional<QString> alias, std::optional<QString> nickname);
    virtual QCoro::Task<std::optional<FriendProfile>> myFriendProfile();
    virtual QCoro::Task<std::optional<FriendProfile>> setFriendName(QString name);
    // The "OrNone" forms tell a failed call (none) from an empty answer; the plain forms give
    // the empty value for both.
    virtual QCoro::Task<std::optional<FriendList>> friendsListOrNone();
    QCoro::Task<FriendList> friendsList();
    // How many friends got it; 0 (nothing sent) for no codes. A note of only spaces and an
    // empty logo are left out.
    virtual QCoro::Task<qint64> shareContent(ShareableContent content, QStringList codes, QString note);
    virtual QCoro::Task<std::optional<ShareInbox>> shareInboxOrNone();
    QCoro::Task<ShareInbox> shareInbox();
    virtual QCoro::Task<std::optional<QList<SentShare>>> sentSharesOrNone();
    QCoro::Task<QList<SentShare>> sentShares();
    // Sends the ids as given, an empty list too.
    virtual QCoro::Task<void> markSharesSeen(QList<qint64> ids);
    virtual QCoro::Task<void> deleteShare(qint64 id);
    // Only ids above 0 are sent.
    virtual QCoro::Task<void> reportShareOpened(qint64 id);
    // Received and sent shares the service answers at most.
    static constexpr int kShareListLimit = 60;

    // The connection kind ("ethernet", "wifi", "mobile", "none", or another medium's name);
    // none when the platform cannot tell.
    static std::optional<QString> connType();
    // The first of "ethernet", "wifi", "mobile", "none" among the names, else the first name.
    static std::optional<QString> pickConnType(const QStringList &names);

    // What the operations share; each call holds it, so a call may outlive the repository.
    struct Shared;

private:
    std::shared_ptr<Shared> m_shared;
};

} // namespace zv
