#pragma once

#include "support/stand_in_server.h"

#include <QByteArray>
#include <QHash>
#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QMap>
#include <QMutex>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <chrono>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <utility>

namespace zv::test {

// One request the service stand-in received.
struct ServiceCall
{
    std::int64_t receivedMicros = 0; // on systemClock()'s monotonic origin
    QByteArray method;
    QString path; // "/api/<name>.php"
    QList<std::pair<QString, QString>> query;
    HttpHeaders headers;
    QByteArray body;
    int status = 0; // what the stand-in answered
    QByteArray answer; // the body it answered

    QString queryValue(const QString &name) const;
    // The body as a JSON object; empty when it is none.
    QJsonObject json() const;
    // The body's top-level field names in the order they were sent.
    QStringList fieldOrder() const;
};

// What a path does instead of its answer.
struct ServiceFault
{
    int status = 0;       // answer this status with an empty body (0: the normal status)
    int delayMs = 0;      // hold the answer back this long (kForever: never answer)
    bool notJson = false; // answer 200 with a body that is not JSON
    int times = -1;       // calls it applies to; -1: every call until cleared
    bool drop = false;    // close the connection without an answer, as a service that is down
    QString deviceId{};   // only that device's calls (empty: every caller's)
    int skip = 0;         // calls it lets through untouched before it applies
    QString action{};     // only calls whose body's "action" is this (empty: every action)
};

// The free hub that hub.php serves when no answer is scripted: its categories answer, each
// category's collections (with their first items), the featured list, and every collection's
// whole item list, paged by "offset" and "limit".
struct HubFixture
{
    QJsonArray categories;
    QHash<QString, QList<QJsonObject>> collections; // slug -> collections without their items
    QJsonArray featured;
    QHash<qint64, QJsonArray> items; // collection id -> all its items
    int itemsWithCollection = 12;    // how many of its items a category answer carries

    // A few categories with groups (live_cams, comedy, documentaries, free_movies, kids, ...),
    // collections of 6 to 130 items, and a featured list.
    static HubFixture small();
    // `count` items with ids prefix + "0001" ... (four digits at least), titles "Video 1" ...
    // and durations from 45 s up.
    static QJsonArray generatedItems(int count, const QString &prefix = QStringLiteral("v"));
    // Adds collection `id` of `count` generated items to the category `slug`.
    void addCollection(const QString &slug, qint64 id, const QString &title, int count, const QString &prefix);
};

// A playlist the account keeps, as the stand-in holds it.
struct AccountPlaylist
{
    qint64 id = 0;
    QString owner;   // the device that uploaded it
    QString localId; // its id there
    QJsonObject fields; // name, type, server_url, username, password, m3u_url, epg_url as sent
    QString pin;        // empty: none
    QHash<QString, bool> enabledFor; // device id -> used there; a device not named uses it
};

// The maker's web service on a loopback stand-in: register, heartbeat, playlist-status,
// report-play, top10, epg, logo, device-rename, delete-device, recording-orders (no order
// unless scripted or left by stop-recording), line-busy, stop-recording, switch-request,
// sources, genres, crash, hub, shorts, device-sync and device-remove under "/api/<name>.php". It issues a random key per device id (a new one after
// delete-device) and answers 401 to a call whose device pair it did not issue (hub.php and
// shorts.php take none; shorts.php answers no clips unless scripted). Paths may be named "heartbeat",
// "heartbeat.php" or "/api/heartbeat.php". Thread-safe.
class MakerServiceStandIn
{
public:
    using Rule = std::function<QJsonObject(const ServiceCall &call)>;

    explicit MakerServiceStandIn(StandInServer::Transport transport = StandInServer::Transport::Plain);

    // The base to hand setMakerServiceBase() or ZV_SERVICE_BASE.
    QUrl base() const;
    static QString pathOf(const QString &name);

    // Replaces a path's answer for every later call (after the device pair is checked).
    void setAnswer(const QString &path, const QJsonObject &answer);
    // The same with the body's text as given (key order, lists where objects are expected).
    void setAnswerText(const QString &path, const QByteArray &json);
    // Computes the answer from the call.
    void setRule(const QString &path, Rule rule);
    // Answers given once, in turn, before the path's standing answer.
    void queueAnswer(const QString &path, const QJsonObject &answer);
    void clearAnswer(const QString &path);

    // Added to the next heartbeat answer only (of that device when one is named).
    void armHeartbeatCommand(const QString &key, const QJsonValue &value, const QString &deviceId = {});

    void setFault(const QString &path, ServiceFault fault);
    void clearFault(const QString &path);

    // Every call, or those to one path, oldest first.
    QList<ServiceCall> calls(const QString &path = {}) const;
    int callCount(const QString &path) const;
    void clearCalls();

    // Every key it issued, in order, the deleted ones too.
    QStringList issuedKeys() const;
    // The device's current key; empty when none.
    QString keyOf(const QString &deviceId) const;
    // Makes the stand-in hold a key for the device without a registration.
    void issueKey(const QString &deviceId, const QString &key);

    // The pooled guide's programmes start at this epoch second (default: the hour now began).
    void setGuideAnchor(qint64 epochSeconds);
    // The account library: sync.php lists a device the playlists of its account enabled for
    // it (with device_local_id) and the whole library; playlists.php pushes (keyed by the
    // uploader and local_id), updates and deletes (403 without the playlist's PIN);
    // device-playlists.php sets which are used on a device; playlist-secret.php answers 404 for
    // an id the account does not hold, 403 for a missing or wrong PIN. An account is the set
    // of devices connected through links.
    QList<AccountPlaylist> accountPlaylists() const;
    void setPlaylistPin(qint64 id, const QString &pin);
    // Device linking (device-link.php): a code of 8 letters and digits and a 6-digit PIN per
    // device ("code_new" renews them); claims fail with 404 and "invalid_code",
    // "same_device" or "too_many_links" (more than maxLinks direct links), and after five
    // wrong claims of a device with 429 (and "invalid_code").
    std::pair<QString, QString> linkCodeOf(const QString &deviceId);
    void link(const QString &a, const QString &b);
    void setMaxLinks(int maxLinks);
    // Fields (name, now_watching, live, ...) a device's entry in other devices' lists carries.
    // They win over what its heartbeats said, in the list and in the line questions.
    void setDeviceFields(const QString &deviceId, const QJsonObject &fields);

    // Presence and provider lines. Each heartbeat keeps, for its device, when it came and its
    // watching, line_key, line_scope, recording, recording_line_key and recording_line_keys.
    // The device-link list gives the other devices' now_watching, line_key, line_scope,
    // now_recording and recording_line_key from their last heartbeat, and live 1 while that
    // heartbeat is at most kLiveSeconds old (0 after; no live for a device that never beat).
    // line-busy.php: busy when another live device of the account watches with the asked
    // line_key as its line key or records on it (its recording key or one of its recording
    // keys). A device that watches on that line itself is held off only by one that began
    // watching there after it did (the latest to come on a line takes it over; scripted
    // watching counts as the latest); watcher is the name of the first that holds it (null without a name),
    // recording what the first that records on it records. stop-recording.php clears the
    // recording of the account's other live recording devices, leaves each an order to stop on
    // its recording keys (answered once by recording-orders.php) and answers how many in
    // `stopped`. switch-request.php answers `free` (no other live device watches or records on
    // the caller's own line key, or on any line while it has none), a `request_id` counting up
    // from 1 and the first holder's name as `target_name` (absent when free).
    static constexpr int kLiveSeconds = 90;
    // Moves the stand-in's own time on, so heartbeats age without waiting.
    void passTime(std::chrono::milliseconds by);

    // The default pooled guide: one programme of this many minutes after another (default 60).
    void setGuideProgrammeMinutes(int minutes);

    // What hub.php serves by default (HubFixture::small() until set).
    void setHub(HubFixture hub);

    // Friends (friends.php): one code "zelvo-view-" and digits per device; requests with
    // aliases and nicknames, responses, removal and alias_set; shares go only to friends, and
    // share_inbox and share_sent answer at most 60, newest first, with `unseen`. share_seen,
    // share_delete and share_opened act only on the caller's own shares.
    QString friendCodeOf(const QString &deviceId);
    // Runs one friends operation as `deviceId` without a request (that device needs no key);
    // `fields` start with "method". The answer as the device would get it.
    QJsonObject friendsAs(const QString &deviceId, const QJsonObject &fields);

    // Cross-device sync. device-sync.php keeps one snapshot per device (favourites, groups,
    // group_members, hidden), replaced whole by each "push"; a push of more than
    // kSyncRowCeiling rows is refused with 413 and {"ok": false, "error": "too_many_rows"}, as
    // a service that caps what it stores, and keeps the snapshot it had. Rows pushed that a
    // deletion of another device names, logged after the pusher's last "since" cursor, are
    // dropped: the pusher fetched its deletions before that one came. "pull" answers the
    // account's other devices' rows with each playlist_id in the asker's terms: an account
    // playlist is its local id on the device that uploaded it and "zelvonet-<id>" elsewhere; a
    // playlist only one device knows keeps its id and `playlist_matched` false; an empty id
    // stays empty. The canonical map and the order rows are what tests seed for the asker.
    // "playlist_style" keeps the account's styles by account playlist (a later write wins, a
    // style without a name keeps the one held) and answers `saved` with the entries taken;
    // the pull gives the styles of the asker's playlists. "playlists" answers, once each, the
    // names of account playlists other devices uploaded that the asker uses. "stamp" answers
    // the account's change stamp, which rises with every push or style that changes what is
    // held and with every removal.
    // device-remove.php: "remove" deletes the matching rows from every snapshot of the
    // account (kinds favourite, group_member, hidden, group) and, for kind history, from
    // every history of the account (see history.php), logs
    // each item with its kind under a rising cursor and answers `removed` (rows deleted);
    // "since" answers the other devices' entries after the cursor given, each playlist_id in
    // the asker's terms as the pull gives them, and the newest cursor.
    static constexpr int kSyncRowCeiling = 4000;
    // Adds a playlist to the owner's account as an upload of `localId` would: its server id.
    qint64 addAccountPlaylist(const QString &owner, const QString &localId, const QString &name);
    // The device's last pushed snapshot as held (after any removals); empty when none.
    QJsonObject syncSnapshotOf(const QString &deviceId) const;
    void setPlaylistCanonical(const QString &deviceId, const QJsonObject &pairs);
    void setOrderRows(const QString &deviceId, const QJsonArray &rows);
    qint64 syncStampOf(const QString &deviceId) const;
    // Every logged deletion, oldest first: its item with "kind", plus "cursor" and "by".
    QList<QJsonObject> deletionLog() const;

    // Watch history (history.php) keeps rows per device, one per profile, content type,
    // content id and playlist, a later push replacing the row it names. "push" answers
    // `saved` (the rows taken); "pull" answers the account's other devices' rows, newest
    // watched first, each with device_id, device_name (the device's name, left out while it
    // has none) and playlist_id in the asker's terms as the sync pull gives them. A history
    // deletion takes, on every device of the account, the rows of that content type ("movie"
    // when empty), id and playlist, or with a series_id every row of that series there.
    // devices.php lists the account's devices, the asker among them with is_self true.
    QList<QJsonObject> historyOf(const QString &deviceId) const;
    void setHistoryRows(const QString &deviceId, const QList<QJsonObject> &rows);

    StandInServer &server() { return m_server; }

private:
    struct Answer
    {
        std::optional<QByteArray> text;
        Rule rule;
    };

    StandInReply respond(const StandInRequest &request);
    QByteArray defaultAnswer(const QString &path, const ServiceCall &call, const QString &deviceId, int *status);
    QByteArray playlistsAnswer(const QString &path, const QJsonObject &body, const QString &deviceId, int *status);
    QByteArray linkAnswer(const QJsonObject &body, const QString &deviceId, int *status);
    QByteArray lineAnswer(const QString &path, const QJsonObject &body, const QString &deviceId);
    void keepHeartbeat(const QString &deviceId, const QJsonObject &body);
    // What other devices see of one: its last heartbeat's fields under the scripted ones.
    QJsonObject deviceView(const QString &deviceId) const;
    // The account's other devices that are live now, in id order.
    QStringList liveOthers(const QString &deviceId) const;
    qint64 nowMs() const;
    struct FriendsState;
    FriendsState &friendsState();
    QString friendCodeLocked(const QString &deviceId);
    QJsonObject friendsAnswer(const QJsonObject &body, const QString &deviceId, int *status);
    QSet<QString> accountOf(const QString &deviceId) const;
    std::pair<QString, QString> newLinkCode();
    QByteArray hubAnswer(const ServiceCall &call) const;
    struct SyncState;
    SyncState &syncState();
    QByteArray deviceSyncAnswer(const QJsonObject &body, const QString &deviceId, int *status);
    QByteArray deviceRemoveAnswer(const QJsonObject &body, const QString &deviceId, int *status);
    QByteArray historyAnswer(const QJsonObject &body, const QString &deviceId, int *status);
    QByteArray devicesAnswer(const QString &deviceId) const;
    // Deletes from every history of the account the rows a history deletion by `by` names.
    int applyHistoryDeletion(const QString &by, const QJsonObject &item);
    // A playlist id of one device as the account knows it, and back in another device's terms
    // (none: that device has no such playlist).
    QString accountPlaylistKey(const QString &deviceId, const QString &playlistId) const;
    std::optional<QString> playlistIdFor(const QString &deviceId, const QString &accountKey) const;
    int applyDeletion(QJsonObject &snapshot, const QString &owner, const QString &by, const QJsonObject &item) const;
    qint64 syncStampLocked(const QString &deviceId) const;
    bool authorised(const QString &path, const ServiceCall &call, QString *deviceId) const;
    QString newKey();

    mutable QMutex m_mutex;
    QHash<QString, QString> m_keys; // device id -> key
    QStringList m_issued;
    QHash<QString, Answer> m_answers;
    QHash<QString, QList<QByteArray>> m_queued;
    QList<std::pair<QString, std::pair<QString, QJsonValue>>> m_commands; // device id (or "") -> key, value
    QHash<QString, ServiceFault> m_faults;
    QList<ServiceCall> m_calls;
    qint64 m_guideAnchor = 0;
    int m_guideMinutes = 60;
    HubFixture m_hub = HubFixture::small();
    QList<AccountPlaylist> m_playlists;
    qint64 m_nextPlaylistId = 1;
    QHash<QString, std::pair<QString, QString>> m_linkCodes; // device id -> code, PIN
    QSet<std::pair<QString, QString>> m_links;               // direct links, smaller id first
    QHash<QString, int> m_wrongClaims;
    int m_maxLinks = 8;
    QHash<QString, QJsonObject> m_deviceFields;
    struct Presence
    {
        qint64 atMs = 0;
        // When it began watching on lineKey: its first heartbeat watching there; 0 when it does not.
        qint64 watchingSinceMs = 0;
        QString watching, lineKey, lineScope, recording, recordingLineKey;
        QStringList recordingLineKeys;
    };
    QHash<QString, Presence> m_presence;        // device id -> its last heartbeat
    QHash<QString, QStringList> m_stopOrders;   // device id -> lines it was told to stop recording on
    qint64 m_timeOffsetMs = 0;
    qint64 m_nextSwitchRequest = 1;
    std::shared_ptr<FriendsState> m_friends;
    std::shared_ptr<SyncState> m_sync;
    StandInServer m_server;
};

} // namespace zv::test
