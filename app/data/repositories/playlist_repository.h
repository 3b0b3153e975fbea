#pragma once

#include "core/http/http_client.h"
#include "data/database/db_rows.h"
#include "data/database/query_stream.h"
#include "data/models/xtream_account.h"
#include "data/sources/xtream_api.h"

#include <QCoroTask>
#include <QHash>
#include <QList>
#include <QSslCertificate>
#include <QString>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace zv {

class AppDatabase;
class Clock;
class PreferencesStore;
class SecureStore;
class SharedOutcome;

// One Xtream-Codes line: where it is and how it logs in.
struct XtreamConfig
{
    QString base;
    QString password;
    QString username;
    bool operator==(const XtreamConfig &) const = default;
};

// What the secure store keeps for a playlist, as JSON under playlistSecretKey(id).
struct XtreamCreds
{
    QString username;
    QString password;
    std::optional<QString> m3uUrl;
    // The guide URL with the credentials it carried; the database keeps it without them.
    std::optional<QString> epgUrl;

    QString toJson() const;
    // Lenient: missing texts read as "", other values as their text form. None for anything
    // but a JSON object.
    static std::optional<XtreamCreds> fromJson(const QString &json);
    bool operator==(const XtreamCreds &) const = default;
};

// The account behind a playlist, or why there is none.
struct AccountProbe
{
    std::optional<XtreamAccount> account;
    // The provider refused the line (as opposed to not being reached).
    bool rejected = false;
};

struct PlaylistRepositoryOptions
{
    // What else a deleted playlist leaves behind in the preferences (hidden sets, colours and
    // icons), cleared in this order after the row and the secret; the state layer fills it.
    using DeleteCleanup = std::function<QCoro::Task<void>(QString playlistId, PreferencesStore &prefs)>;

    // Null: appSecureStorage().
    SecureStore *secureStore = nullptr;
    // Null: PreferencesStore::instance(), as the delete clean-ups see it.
    PreferencesStore *preferences = nullptr;
    std::vector<DeleteCleanup> deleteCleanups;
    // Clients built for probes and for callers.
    XtreamApiOptions apiOptions;
    // The reachability check's stagger and time limits. Null: systemClock().
    Clock *clock = nullptr;
    // Trusted for https on top of the system's certificates (tests add their own CA).
    QList<QSslCertificate> extraCaCertificates;
};

// The user's playlists as a whole: adds, edits, renames, activates and deletes Xtream-Codes and
// M3U playlists, keeps their credentials in the secure store and never in the database, finds
// out on which scheme a panel answers, refuses a line that is already present and probes the
// account and the reachability of a playlist.
//
// Credentials are written before a new row is stored, so a store that cannot keep them leaves
// nothing behind. An address typed with https is never tried on plain http: the credentials
// would travel in the clear.
//
// UI thread only. The database, the secure store and the preferences outlive the repository.
class PlaylistRepository
{
public:
    using Options = PlaylistRepositoryOptions;

    static constexpr std::chrono::seconds holdSilent{600};
    static constexpr std::chrono::seconds holdAnswered{60};
    static constexpr std::chrono::seconds reachAskTimeout{5};
    static constexpr std::chrono::seconds reachStagger{1};
    static constexpr std::chrono::seconds m3uCountTimeout{30};

    explicit PlaylistRepository(AppDatabase &database, Options options = {});
    ~PlaylistRepository();
    PlaylistRepository(const PlaylistRepository &) = delete;
    PlaylistRepository &operator=(const PlaylistRepository &) = delete;

    QueryStream<QList<Playlist>> watch();
    QCoro::Task<std::optional<Playlist>> byId(QString id);
    QCoro::Task<void> setActive(QString id);
    // A blank name changes nothing.
    QCoro::Task<void> rename(QString id, QString name);
    // The row, the secret and then every delete clean-up.
    QCoro::Task<void> deletePlaylist(QString id);

    // Names, server URLs and user names come trimmed; passwords as typed. Authentication
    // errors of the panel reach the caller unchanged; nothing is stored then.
    QCoro::Task<Playlist> addXtream(QString name, QString password, QString serverUrl, QString username);
    QCoro::Task<Playlist> updateXtream(QString id, QString name, QString password, QString serverUrl, QString username);
    // The URL is neither downloaded nor validated here.
    QCoro::Task<Playlist> addM3u(std::optional<QString> epgUrl, QString m3uUrl, QString name);
    QCoro::Task<Playlist> updateM3u(std::optional<QString> epgUrl, QString id, QString m3uUrl, QString name);

    QCoro::Task<std::optional<XtreamCreds>> getCreds(QString id);
    QCoro::Task<std::optional<XtreamConfig>> resolveXtreamConfig(Playlist playlist);
    // The config on the base the panel last authenticated on, probing when it is not known
    // and no hold stands.
    QCoro::Task<std::optional<XtreamConfig>> resolveReachableXtreamConfig(Playlist playlist);
    // A new client on the reachable config, owned by the caller; none without Xtream
    // credentials.
    QCoro::Task<std::shared_ptr<XtreamApi>> buildXtreamApi(Playlist playlist);
    // The address a guide of this playlist is fetched from: the stored URL with the
    // credentials it was given with, when the secure store has them.
    QCoro::Task<QString> guideFetchUrl(QString playlistId, QString storedUrl);

    QCoro::Task<std::optional<QString>> lineKeyOf(QString id);
    // Whether the server answers at all; any HTTP status counts. Never fails.
    QCoro::Task<bool> providerReachable(Playlist playlist);
    // Never fails.
    QCoro::Task<AccountProbe> fetchAccountProbe(Playlist playlist);

    // Panel credentials in a playlist URL: query username and password, or a path of the
    // form /live|get|movie|series|timeshift|playlist/<user>/<password>/….
    static std::optional<XtreamConfig> tryXtreamFromUrl(const std::optional<QString> &url);
    // `url` without the credentials a panel puts into it (user:password@, username, password
    // and token parameters); unchanged when it has none.
    static QString withoutCredentials(const QString &url);
    // `url` as it may be shown: those credentials each read "••••"; unchanged when it has none.
    static QString withCredentialsMasked(const QString &url);
    // Entries of the M3U file at `url`; parsed on a worker thread. More than
    // M3uParser::maxEntries fail as a parse failure.
    static QCoro::Task<qsizetype> probeM3uChannelCount(QString url, HttpClientOptions options = {});

    // Why the provider rejected the active line, cleaned of addresses and credentials.
    static std::optional<QString> lastProbeReason();
    // The host and the failure of every address tried when the server did not answer.
    static std::optional<QString> lastReachFailure();
    // Addresses and username/password/token parameters taken out, white space folded.
    static QString cleanReason(const QString &text);

    // For tests: whether a scheme hold or a verified base is remembered.
    bool hasSchemeHold(const QString &playlistId) const;
    std::optional<QString> verifiedBase(const QString &playlistId) const;

private:
    struct ProbeResult;
    struct Hold;
    struct ReachCheck;

    QCoro::Task<ProbeResult> reachableBase(QString base, QString username, QString password);
    QCoro::Task<QString> authenticatedReachableBase(QString serverUrl, QString username, QString password);
    QCoro::Task<std::optional<QString>> lineKeyFor(Playlist playlist);
    QCoro::Task<std::optional<QString>> lineClash(QString host, std::optional<QString> user);
    QCoro::Task<Playlist> readBack(QString id);
    // Stores a new row (active when it is the first) after its secret; on failure removes the secret.
    QCoro::Task<void> storeNew(QString id, PlaylistsCompanion row, bool first);
    QCoro::Task<bool> runReachCheck(Playlist playlist);
    std::unique_ptr<XtreamApi> makeClient(const XtreamConfig &config) const;
    static uint signatureOf(const XtreamConfig &config);

    AppDatabase &m_db;
    Options m_options;
    SecureStore &m_secure;
    PreferencesStore &m_prefs;
    Clock &m_clock;
    QHash<QString, QString> m_verifiedBases;
    QHash<QString, std::shared_ptr<Hold>> m_schemeHolds;
    QHash<QString, std::shared_ptr<SharedOutcome>> m_reachChecks;
    std::shared_ptr<bool> m_alive;
};

} // namespace zv
