/*
 * Keeps each playlist as a database row plus a secret in the secure store, and works out which
 * base address of a provider accepts the login. Adding and editing write the secret before the
 * row; later the row and the secret are joined into a config. Probe results stay in memory by
 * playlist id: a verified base is reused without asking, and a failed probe may be held for a
 * while. Coroutines that need the repository after a network wait check a shared alive flag first.
 * Separate paths test whether a provider answers at all and count the entries of an M3U file.
 */
#include "data/repositories/playlist_repository.h"

#include "core/async/clock.h"
#include "core/http/http_error.h"
#include "core/prefs/preferences_store.h"
#include "core/reactive/holder_engine.h"
#include "core/secure/app_secure_storage.h"
#include "core/secure/secure_store.h"
#include "core/text/stream_url_builder.h"
#include "data/database/app_database.h"
#include "data/line_id.h"
#include "data/m3u/m3u_parser.h"
#include "data/models/parse_helpers.h"
#include "data/playlist_secret_key.h"
#include "data/sources/credential_scrub.h"
#include "data/sources/shared_outcome.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>
#include <QLoggingCategory>
#include <QRegularExpression>
#include <QUrl>
#include <QUrlQuery>
#include <QUuid>

namespace zv {

Q_LOGGING_CATEGORY(zvPlaylists, "zv.playlists")

namespace {

// Shared by the whole process and not tied to a playlist. A rejected login sets it; a successful
// one, or an XtreamException that is not a rejection, clears it.
std::optional<QString> g_lastProbeReason;
// Also shared by the whole process. It stays until a later reach check gets an answer; a check
// with nothing to ask leaves it alone.
std::optional<QString> g_lastReachFailure;

// The comparison is exact, so the caller has to lower-case the scheme.
bool isHttpScheme(const QString &scheme)
{
    return scheme == QLatin1String("http") || scheme == QLatin1String("https");
}

// The host of a URL as the row keeps it, or none when the text is not a URL.
std::optional<QString> hostOf(const QString &url)
{
    const QUrl parsed(url.trimmed());
    if (!parsed.isValid() || parsed.host().isEmpty())
        return std::nullopt;
    return parsed.host();
}

// For messages only: a "?" stands in when there is no config or no host to show.
QString hostOfBase(const std::optional<XtreamConfig> &config)
{
    if (!config)
        return QStringLiteral("?");
    const QString host = QUrl(config->base).host();
    return host.isEmpty() ? QStringLiteral("?") : host;
}

// Decides how long a failed login keeps further probes away: silence leaves the full hold,
// answered cuts it to at most holdAnswered, and offline drops it to zero.
enum class ProbeFailure { silence, answered, offline };

// Rethrows the stored exception to sort it by type. Whatever is not recognised counts as answered,
// which gives the shorter of the two holds at most.
ProbeFailure probeFailureOf(const std::exception_ptr &error)
{
    try {
        std::rethrow_exception(error);
    } catch (const ProviderPausedException &) {
        // A provider that is paused was not asked, so this counts like a server that kept quiet.
        return ProbeFailure::silence;
    } catch (const XtreamException &e) {
        // Kinds other than network mean that something came back from the server, even if it was a
        // refusal.
        if (e.kind() != XtreamErrorKind::network)
            return ProbeFailure::answered;
        if (XtreamApi::isNoAnswer(e.cause()))
            return ProbeFailure::silence;
        // Opens the cause to find failures such as an unknown host. With no cause, or one of
        // another type, control falls through to answered.
        try {
            if (e.cause())
                std::rethrow_exception(e.cause());
        } catch (const HttpError &http) {
            if (http.kind() == HttpErrorKind::HostNotFound || http.kind() == HttpErrorKind::Other)
                return ProbeFailure::offline;
        } catch (...) {
        }
        return ProbeFailure::answered;
    } catch (...) {
        return ProbeFailure::answered;
    }
}

// Cuts each http or https address up to the next whitespace, including any login in its query.
QString removeAddresses(QString text)
{
    static const QRegularExpression address(QStringLiteral("https?://\\S*"), QRegularExpression::CaseInsensitiveOption);
    return text.remove(address);
}

// XtreamException comes first because its message is already a QString. An exception of no known
// type gives an empty text, for which askOnce falls back to errorTypeName.
QString errorText(const std::exception_ptr &error)
{
    try {
        std::rethrow_exception(error);
    } catch (const XtreamException &e) {
        return e.message();
    } catch (const std::exception &e) {
        return QString::fromUtf8(e.what());
    } catch (...) {
    }
    return QString();
}

// The specific types must stay ahead of std::exception, since the first matching handler wins.
QString errorTypeName(const std::exception_ptr &error)
{
    try {
        std::rethrow_exception(error);
    } catch (const HttpError &) {
        return QStringLiteral("HttpError");
    } catch (const XtreamException &) {
        return QStringLiteral("XtreamException");
    } catch (const std::exception &) {
        return QStringLiteral("exception");
    } catch (...) {
    }
    return QStringLiteral("error");
}

} // namespace

// ---------------------------------------------------------------------------------------------
// XtreamCreds

QString XtreamCreds::toJson() const
{
    // The login is written even when empty, as it is for M3U playlists, while an absent URL is
    // left out so that it reads back as absent.
    QJsonObject object{{QStringLiteral("username"), username}, {QStringLiteral("password"), password}};
    if (m3uUrl)
        object.insert(QStringLiteral("m3uUrl"), *m3uUrl);
    if (epgUrl)
        object.insert(QStringLiteral("epgUrl"), *epgUrl);
    return QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact));
}

std::optional<XtreamCreds> XtreamCreds::fromJson(const QString &json)
{
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(json.toUtf8(), &error);
    // Broken JSON or a top-level value that is not an object gives no credentials. An object that
    // merely lacks the login still gives credentials, with empty strings.
    if (error.error != QJsonParseError::NoError || !doc.isObject())
        return std::nullopt;
    const QJsonObject object = doc.object();
    XtreamCreds creds;
    creds.username = jsonTextForm(object.value(QStringLiteral("username"))).value_or(QString());
    creds.password = jsonTextForm(object.value(QStringLiteral("password"))).value_or(QString());
    creds.m3uUrl = jsonTextForm(object.value(QStringLiteral("m3uUrl")));
    creds.epgUrl = jsonTextForm(object.value(QStringLiteral("epgUrl")));
    return creds;
}

// ---------------------------------------------------------------------------------------------

struct PlaylistRepository::ProbeResult
{
    // The candidate that accepted the login or, if none did, the first one tried.
    QString base;
    // How long an unverified result may be reused; zero means that the next call probes again.
    std::chrono::seconds hold{0};
    bool verified = false;
};

// The outcome of a failed probe, kept so that repeated calls do not knock on the same server until
// the time is up.
struct PlaylistRepository::Hold
{
    GuardTime at;
    QString base;
    std::chrono::seconds hold{0};
    // Ties the hold to the base and login it was taken with, so an edited password is tried at
    // once.
    uint sig = 0;
};

// The initialisers for the secure store, preferences and clock read m_options, so m_options must
// be declared before them in the class. A null pointer in the options selects the application-wide
// object.
PlaylistRepository::PlaylistRepository(AppDatabase &database, Options options)
    : m_db(database)
    , m_options(std::move(options))
    , m_secure(m_options.secureStore ? *m_options.secureStore : appSecureStorage())
    , m_prefs(m_options.preferences ? *m_options.preferences : PreferencesStore::instance())
    , m_clock(m_options.clock ? *m_options.clock : systemClock())
    , m_alive(std::make_shared<bool>(true))
{
}

// Coroutines keep their own copy of this shared flag. After it turns false they must not touch
// members of the repository.
PlaylistRepository::~PlaylistRepository()
{
    *m_alive = false;
}

QueryStream<QList<Playlist>> PlaylistRepository::watch()
{
    return m_db.watchPlaylists();
}

QCoro::Task<std::optional<Playlist>> PlaylistRepository::byId(QString id)
{
    return m_db.playlistById(std::move(id));
}

QCoro::Task<void> PlaylistRepository::setActive(QString id)
{
    return m_db.setActivePlaylist(std::move(id));
}

QCoro::Task<void> PlaylistRepository::rename(QString id, QString name)
{
    const QString trimmed = name.trimmed();
    // A blank name is ignored without an error and the old one stays.
    if (trimmed.isEmpty())
        co_return;
    PlaylistsCompanion patch;
    patch.name = trimmed;
    auto patching = m_db.patchPlaylist(id, patch);
    co_await std::move(patching);
}

QCoro::Task<void> PlaylistRepository::deletePlaylist(QString id)
{
    // The row goes first, then the secret, the remembered bases and finally the data of the
    // cleanups. An exception ends the sequence at that point.
    auto deleting = m_db.deletePlaylist(id);
    co_await std::move(deleting);
    auto removing = m_secure.remove(playlistSecretKey(id));
    co_await std::move(removing);
    m_verifiedBases.remove(id);
    m_schemeHolds.remove(id);
    // Cleanups run one after another in list order, each awaited before the next starts.
    for (const auto &cleanup : m_options.deleteCleanups) {
        auto clearing = cleanup(id, m_prefs);
        co_await std::move(clearing);
    }
}

// ---------------------------------------------------------------------------------------------
// Credentials and configs

QCoro::Task<std::optional<XtreamCreds>> PlaylistRepository::getCreds(QString id)
{
    auto reading = m_secure.read(playlistSecretKey(id));
    const std::optional<QString> stored = co_await std::move(reading);
    // A missing, empty or malformed secret gives none; an error from the secure store itself
    // reaches the caller.
    if (!stored || stored->isEmpty())
        co_return std::nullopt;
    co_return XtreamCreds::fromJson(*stored);
}

// Joins the row and the secret without any network traffic. An xtream row supplies the server
// itself, while an m3u row gives a config only if its URL carries a login.
QCoro::Task<std::optional<XtreamConfig>> PlaylistRepository::resolveXtreamConfig(Playlist playlist)
{
    auto reading = getCreds(playlist.id);
    const std::optional<XtreamCreds> creds = co_await std::move(reading);
    if (playlist.type == QLatin1String("xtream")) {
        const QString server = playlist.serverUrl.value_or(QString());
        if (server.isEmpty() || !creds)
            co_return std::nullopt;
        // The fields go in as base, password, username. XtreamCreds has the username first, and as
        // both are strings a swap would compile.
        co_return XtreamConfig{server, creds->password, creds->username};
    }
    if (playlist.type == QLatin1String("m3u")) {
        if (!creds)
            co_return std::nullopt;
        std::optional<XtreamConfig> found = tryXtreamFromUrl(creds->m3uUrl);
        if (!found)
            co_return std::nullopt;
        found->base = StreamUrlBuilder::normaliseBase(found->base);
        co_return found;
    }
    // A type other than the two above has no config.
    co_return std::nullopt;
}

// Looks for a panel login inside a playlist URL, first in the query and then in the path. The base
// it returns has the scheme, host and any unusual port, but no path.
std::optional<XtreamConfig> PlaylistRepository::tryXtreamFromUrl(const std::optional<QString> &url)
{
    if (!url)
        return std::nullopt;
    const QUrl parsed(url->trimmed(), QUrl::StrictMode);
    if (!parsed.isValid() || parsed.scheme().isEmpty() || parsed.host().isEmpty())
        return std::nullopt;
    const QString scheme = parsed.scheme().toLower();
    QString base = scheme + QStringLiteral("://") + parsed.host().toLower();
    // Drops a port that the scheme implies, so that equal servers give equal bases: http with port
    // 80 loses it, http with 8080 keeps it. Another scheme has no default here, so its port stays.
    const int defaultPort = scheme == QLatin1String("https") ? 443 : scheme == QLatin1String("http") ? 80 : -1;
    if (parsed.port() != -1 && parsed.port() != defaultPort)
        base += QLatin1Char(':') + QString::number(parsed.port());

    const QUrlQuery query(parsed);
    const QString user = query.queryItemValue(QStringLiteral("username"), QUrl::FullyDecoded);
    const QString pass = query.queryItemValue(QStringLiteral("password"), QUrl::FullyDecoded);
    // Both parts are needed; a user without a password goes on to the path check.
    if (!user.isEmpty() && !pass.isEmpty())
        return XtreamConfig{base, pass, user};

    // Empty parts are skipped, so a doubled slash does not shift the positions.
    const QStringList segments = parsed.path(QUrl::FullyDecoded).split(QLatin1Char('/'), Qt::SkipEmptyParts);
    static const QStringList words = {QStringLiteral("playlist"), QStringLiteral("get"),    QStringLiteral("live"),
                                      QStringLiteral("movie"),    QStringLiteral("series"), QStringLiteral("timeshift")};
    // The known first word keeps ordinary paths from being read as a login. The path
    // /live/ann/pw1/5.ts gives the user "ann" and the password "pw1".
    if (segments.size() >= 3 && words.contains(segments[0].toLower()) && !segments[1].isEmpty() && !segments[2].isEmpty())
        return XtreamConfig{base, segments[2], segments[1]};
    return std::nullopt;
}

namespace {

// The name of a query parameter a panel puts a credential into, as it is sent.
bool isCredentialParameter(const QString &encodedName)
{
    // The name is decoded before the lookup, so "user%6Eame" is recognised as well as "Username".
    static const QStringList secret = {QStringLiteral("username"), QStringLiteral("password"), QStringLiteral("token")};
    return secret.contains(QUrl::fromPercentEncoding(encodedName.toUtf8()), Qt::CaseInsensitive);
}

} // namespace

// Gives the form of a URL that may be kept in the row. Text that is no URL, or has nothing to
// remove, comes back exactly as given, which lets splitGuideUrl compare the two to see whether
// anything was taken out.
QString PlaylistRepository::withoutCredentials(const QString &url)
{
    QUrl parsed(url.trimmed());
    if (!parsed.isValid() || parsed.host().isEmpty())
        return url;
    bool changed = false;
    if (!parsed.userInfo().isEmpty()) {
        parsed.setUserInfo(QString());
        changed = true;
    }
    if (parsed.hasQuery()) {
        QStringList kept;
        // Works on the encoded query so that the remaining pairs keep their encoding and order:
        // "username=a&type=x&password=b" becomes "type=x".
        const QStringList pairs = parsed.query(QUrl::FullyEncoded).split(QLatin1Char('&'));
        for (const QString &pair : pairs) {
            if (isCredentialParameter(pair.section(QLatin1Char('='), 0, 0)))
                changed = true;
            else
                kept << pair;
        }
        // When no pair is left, a null string removes the question mark too; an empty but non-null
        // one would keep it.
        if (changed)
            parsed.setQuery(kept.isEmpty() ? QString() : kept.join(QLatin1Char('&')), QUrl::StrictMode);
    }
    if (!changed)
        return url;
    return parsed.toString(QUrl::FullyEncoded);
}

// The counterpart for showing a URL: logins are covered instead of removed, so the reader still
// sees that they are there.
QString PlaylistRepository::withCredentialsMasked(const QString &url)
{
    const QUrl parsed(url.trimmed());
    if (!parsed.isValid() || parsed.host().isEmpty())
        return url;
    // Four bullets whatever the real length, so the mask does not give the length away.
    const QString hidden(4, QChar(0x2022));
    bool changed = !parsed.userInfo().isEmpty();
    QStringList pairs;
    if (parsed.hasQuery()) {
        pairs = parsed.query(QUrl::FullyEncoded).split(QLatin1Char('&'));
        for (QString &pair : pairs) {
            const QString name = pair.section(QLatin1Char('='), 0, 0);
            if (isCredentialParameter(name)) {
                // The name stays as it was sent; only the value is replaced.
                pair = name + QLatin1Char('=') + hidden;
                changed = true;
            }
        }
    }
    if (!changed)
        return url;
    // Put together by hand: QUrl would percent-encode the dots.
    const QString scheme = parsed.scheme() + QStringLiteral("://");
    // Without its scheme the text still starts with two slashes, which mid(2) cuts off since the
    // scheme text above already ends in them.
    const QString place = parsed.toString(QUrl::FullyEncoded | QUrl::RemoveScheme | QUrl::RemoveUserInfo | QUrl::RemoveQuery
                                          | QUrl::RemoveFragment)
                              .mid(2);
    QString out = scheme + (parsed.userInfo().isEmpty() ? QString() : hidden + QLatin1Char('@')) + place;
    if (parsed.hasQuery())
        out += QLatin1Char('?') + pairs.join(QLatin1Char('&'));
    if (parsed.hasFragment())
        out += QLatin1Char('#') + parsed.fragment(QUrl::FullyEncoded);
    return out;
}

// Used to notice a changed server or login without keeping the password in the hold. Hashing a
// list keeps the parts apart, so "ab" with "c" is different input from "a" with "bc".
uint PlaylistRepository::signatureOf(const XtreamConfig &config)
{
    return qHash(QStringList{config.base, config.username, config.password});
}

// Reads m_options, so a coroutine must check the alive flag before calling it after a wait.
std::unique_ptr<XtreamApi> PlaylistRepository::makeClient(const XtreamConfig &config) const
{
    return std::make_unique<XtreamApi>(config.base, config.username, config.password, m_options.apiOptions);
}

// Tries to log in on each candidate in turn and stops at the first success. It reports failure
// through the result, not by throwing: the base is then the normalised first candidate and
// verified is false.
QCoro::Task<PlaylistRepository::ProbeResult> PlaylistRepository::reachableBase(QString base, QString username, QString password)
{
    const QString first = StreamUrlBuilder::normaliseBase(base);
    QStringList candidates{first};
    // A base the user gave as https stays on https: credentials never go out in the clear.
    if (first.startsWith(QLatin1String("http://")))
        candidates << QStringLiteral("https://") + first.mid(7);

    // Starts at the longest hold and only shrinks. One silent and one answering scheme end at
    // holdAnswered if that is shorter; once an offline failure has made it zero, the later minimum
    // keeps it there.
    std::chrono::seconds hold = holdSilent;
    // The repository may be gone after an attempt; the next one needs its options.
    const auto alive = m_alive;
    for (const QString &candidate : candidates) {
        if (!*alive)
            break;
        auto client = makeClient(XtreamConfig{candidate, password, username});
        std::exception_ptr failure;
        try {
            auto authenticating = client->authenticate(RequireActive::yes);
            co_await std::move(authenticating);
        } catch (...) {
            // The error is set aside so that the client is disposed of on success and failure
            // alike.
            failure = std::current_exception();
        }
        client->dispose();
        if (!failure)
            co_return ProbeResult{candidate, std::chrono::seconds(0), true};
        switch (probeFailureOf(failure)) {
        case ProbeFailure::offline:
            hold = std::chrono::seconds(0);
            break;
        case ProbeFailure::answered:
            hold = std::min(hold, std::chrono::seconds(holdAnswered));
            break;
        case ProbeFailure::silence:
            break;
        }
    }
    co_return ProbeResult{first, hold, false};
}

// Looks in three places in order: the verified base, a hold still in force, then a real probe. A
// config comes back even when the probe failed, so the result alone does not prove that the login
// works.
QCoro::Task<std::optional<XtreamConfig>> PlaylistRepository::resolveReachableXtreamConfig(Playlist playlist)
{
    const auto alive = m_alive;
    auto resolving = resolveXtreamConfig(playlist);
    std::optional<XtreamConfig> config = co_await std::move(resolving);
    if (!config || !*alive)
        co_return config;

    // A verified base does not expire and is not compared with the current config, so whatever
    // changes the server or login has to replace or remove it, as updateXtream and updateM3u do.
    if (const auto verified = m_verifiedBases.constFind(playlist.id); verified != m_verifiedBases.constEnd())
        co_return XtreamConfig{*verified, config->password, config->username};

    const uint sig = signatureOf(*config);
    if (const auto held = m_schemeHolds.value(playlist.id)) {
        // With a hold of 60 seconds, a call 59 seconds later reuses the base and one at 60 probes
        // again. A different signature also leads to a new probe.
        if (held->sig == sig && ProviderGuard::now() - held->at < held->hold)
            co_return XtreamConfig{held->base, config->password, config->username};
    }

    auto probing = reachableBase(config->base, config->username, config->password);
    const ProbeResult probe = co_await std::move(probing);
    // The result is still useful to the caller, but the maps belong to a repository that is gone.
    if (!*alive)
        co_return XtreamConfig{probe.base, config->password, config->username};
    if (probe.verified) {
        m_verifiedBases.insert(playlist.id, probe.base);
        m_schemeHolds.remove(playlist.id);
    } else if (probe.hold.count() == 0) {
        // A zero hold points to a failure such as an unknown host, so nothing is remembered and
        // the next call asks again.
        m_schemeHolds.remove(playlist.id);
    } else {
        m_schemeHolds.insert(playlist.id, std::make_shared<Hold>(Hold{ProviderGuard::now(), probe.base, probe.hold, sig}));
        const QString host = QUrl(probe.base).host();
        qCInfo(zvPlaylists).noquote() << QStringLiteral("PLAYLIST scheme probe: ") + (host.isEmpty() ? QStringLiteral("?") : host)
                                             + QStringLiteral(" authenticated on neither scheme — not asking again for ")
                                             + QString::number(probe.hold.count()) + QStringLiteral("s");
    }
    co_return XtreamConfig{probe.base, config->password, config->username};
}

// Gives null when there is no config or the repository has gone. Otherwise the client is built on
// the best known base, verified or not.
QCoro::Task<std::shared_ptr<XtreamApi>> PlaylistRepository::buildXtreamApi(Playlist playlist)
{
    const auto alive = m_alive;
    auto resolving = resolveReachableXtreamConfig(playlist);
    const std::optional<XtreamConfig> config = co_await std::move(resolving);
    if (!config || !*alive)
        co_return std::shared_ptr<XtreamApi>();
    co_return std::shared_ptr<XtreamApi>(makeClient(*config));
}

// Unlike reachableBase this one throws, so adding and editing stop before anything is stored. It
// returns only a base on which a login succeeded.
QCoro::Task<QString> PlaylistRepository::authenticatedReachableBase(QString serverUrl, QString username, QString password)
{
    const auto alive = m_alive;
    auto probing = reachableBase(serverUrl, username, password);
    const ProbeResult probe = co_await std::move(probing);
    // The second attempt below builds a client from the repository's options, so it cannot go on
    // without the repository.
    if (!*alive)
        throw XtreamException(XtreamErrorKind::network, QStringLiteral("HTTP client error: HTTP request failed. Client is already closed."));
    if (!probe.verified) {
        // The panel's own error for the scheme the user chose is what the form shows.
        auto client = makeClient(XtreamConfig{probe.base, password, username});
        std::exception_ptr failure;
        try {
            auto authenticating = client->authenticate(RequireActive::yes);
            co_await std::move(authenticating);
        } catch (...) {
            failure = std::current_exception();
        }
        client->dispose();
        // If this second attempt gets through, its base is returned as authenticated after all.
        if (failure)
            std::rethrow_exception(failure);
    }
    co_return probe.base;
}

// The row holds the guide URL without its login, which may not be enough to download it. This
// finds the full form in the secure store.
QCoro::Task<QString> PlaylistRepository::guideFetchUrl(QString playlistId, QString storedUrl)
{
    std::optional<XtreamCreds> creds;
    // An unreadable secret is not fatal here; the stored URL is used instead.
    try {
        auto reading = getCreds(playlistId);
        creds = co_await std::move(reading);
    } catch (...) {
    }
    // The full URL is used only if stripping it gives exactly the row's URL. A secret that belongs
    // to another guide address is thereby ignored.
    if (creds && creds->epgUrl && withoutCredentials(*creds->epgUrl) == storedUrl)
        co_return *creds->epgUrl;
    co_return storedUrl;
}

// ---------------------------------------------------------------------------------------------
// Line keys

QCoro::Task<std::optional<QString>> PlaylistRepository::lineKeyFor(Playlist playlist)
{
    // A config gives a key from the server and the user, so two accounts on one server can be told
    // apart. Without one the key is made from the M3U URL, or from the row's server when the
    // secret has no URL.
    auto resolving = resolveXtreamConfig(playlist);
    const std::optional<XtreamConfig> config = co_await std::move(resolving);
    std::optional<LineId> line;
    if (config) {
        line = lineIdFor(config->base, config->username);
    } else {
        auto reading = getCreds(playlist.id);
        const std::optional<XtreamCreds> creds = co_await std::move(reading);
        QString host = creds && creds->m3uUrl ? creds->m3uUrl->trimmed() : QString();
        if (host.isEmpty())
            host = playlist.serverUrl.value_or(QString());
        line = lineIdFor(host);
    }
    if (!line)
        co_return std::nullopt;
    co_return line->key;
}

// The lenient form of lineKeyFor: an unknown id and any failure both give none.
QCoro::Task<std::optional<QString>> PlaylistRepository::lineKeyOf(QString id)
{
    try {
        auto reading = m_db.playlistById(id);
        const std::optional<Playlist> playlist = co_await std::move(reading);
        if (!playlist)
            co_return std::nullopt;
        auto keying = lineKeyFor(*playlist);
        std::optional<QString> key = co_await std::move(keying);
        co_return key;
    } catch (...) {
        co_return std::nullopt;
    }
}

// Compares a provider about to be added with the stored playlists and returns the name of the
// first that has the same key. A playlist already stored would match itself, so this does not suit
// an edit as it stands.
QCoro::Task<std::optional<QString>> PlaylistRepository::lineClash(QString host, std::optional<QString> user)
{
    const std::optional<LineId> candidate = lineIdFor(host, user.value_or(QString()));
    if (!candidate || candidate->key.isEmpty())
        co_return std::nullopt;
    auto listing = m_db.allPlaylists();
    const QList<Playlist> playlists = co_await std::move(listing);
    for (const Playlist &playlist : playlists) {
        // Each key may need a read from the secure store, one playlist at a time. An error there
        // ends the check and reaches the caller.
        auto keying = lineKeyFor(playlist);
        const std::optional<QString> key = co_await std::move(keying);
        if (key && *key == candidate->key)
            co_return playlist.name;
    }
    co_return std::nullopt;
}

namespace {

XtreamException clashError(const QString &name)
{
    return XtreamException(XtreamErrorKind::auth, QStringLiteral("That provider is already added as \"%1\".").arg(name));
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Adding and editing

QCoro::Task<Playlist> PlaylistRepository::readBack(QString id)
{
    // Returns the row as the database holds it, and throws if it is no longer there, for example
    // because it was deleted in the meantime.
    auto reading = m_db.playlistById(id);
    const std::optional<Playlist> row = co_await std::move(reading);
    if (!row)
        throw std::runtime_error("the stored playlist could not be read back");
    co_return *row;
}

// Expects the secret to be in the secure store already and takes it out again when storing fails.
QCoro::Task<void> PlaylistRepository::storeNew(QString id, PlaylistsCompanion row, bool first)
{
    std::exception_ptr failure;
    try {
        auto storing = m_db.upsertPlaylist(row);
        co_await std::move(storing);
        if (first) {
            auto activating = m_db.setActivePlaylist(id);
            co_await std::move(activating);
        }
    } catch (...) {
        // An await is not allowed inside a catch handler, so the error is kept and the cleanup
        // runs after it.
        failure = std::current_exception();
    }
    if (failure) {
        // No row, no secret: the add leaves nothing behind.
        auto removing = m_secure.remove(playlistSecretKey(id));
        // A failing cleanup is swallowed so that the caller gets the error that caused it.
        try {
            co_await std::move(removing);
        } catch (...) {
        }
        std::rethrow_exception(failure);
    }
}

// The login and the clash check come before the first write, so a wrong password or a duplicate
// provider leaves no trace. The clash check uses the base that answered, not the text the user
// typed.
QCoro::Task<Playlist> PlaylistRepository::addXtream(QString name, QString password, QString serverUrl, QString username)
{
    auto probing = authenticatedReachableBase(serverUrl, username, password);
    const QString base = co_await std::move(probing);
    auto checking = lineClash(base, username);
    const std::optional<QString> clash = co_await std::move(checking);
    if (clash)
        throw clashError(*clash);

    const QString id = QUuid::createUuid().toString(QUuid::WithoutBraces);
    auto listing = m_db.allPlaylists();
    // Has to be read before the new row is stored, or the list would never be empty. The first
    // playlist becomes the active one.
    const bool first = (co_await std::move(listing)).isEmpty();

    // Credentials first: a row without them could never log in.
    auto writing = m_secure.write(playlistSecretKey(id), XtreamCreds{username, password, std::nullopt, std::nullopt}.toJson());
    co_await std::move(writing);

    PlaylistsCompanion row;
    row.id = id;
    row.name = name;
    row.type = QStringLiteral("xtream");
    row.serverUrl = OptText(base);
    row.isActive = first;
    row.createdAt = m_clock.nowMs();
    auto storing = storeNew(id, row, first);
    co_await std::move(storing);
    // The login has just succeeded on this base, so the first use needs no probe.
    m_verifiedBases.insert(id, base);
    auto reading = readBack(id);
    co_return co_await std::move(reading);
}

// Logs in before writing, so a failed edit keeps the old secret and row.
QCoro::Task<Playlist> PlaylistRepository::updateXtream(QString id, QString name, QString password, QString serverUrl, QString username)
{
    auto probing = authenticatedReachableBase(serverUrl, username, password);
    const QString base = co_await std::move(probing);

    // Replaces the whole secret, which also drops playlist and guide URLs left over from a former
    // M3U playlist.
    auto writing = m_secure.write(playlistSecretKey(id), XtreamCreds{username, password, std::nullopt, std::nullopt}.toJson());
    co_await std::move(writing);

    PlaylistsCompanion patch;
    patch.name = name;
    patch.type = QStringLiteral("xtream");
    patch.serverUrl = OptText(base);
    patch.m3uUrl = OptText();
    patch.epgUrl = OptText();
    auto patching = m_db.patchPlaylist(id, patch);
    co_await std::move(patching);
    // Overwrites the base of the old server, which would otherwise be used with the new login.
    m_verifiedBases.insert(id, base);
    m_schemeHolds.remove(id);
    auto reading = readBack(id);
    co_return co_await std::move(reading);
}

namespace {

// The guide URL as the row keeps it, and the credential-bearing form for the secure store
// when they differ.
std::pair<OptText, std::optional<QString>> splitGuideUrl(const std::optional<QString> &epgUrl)
{
    // A blank guide URL counts as none, both for the row and for the secret.
    if (!epgUrl || epgUrl->trimmed().isEmpty())
        return {std::nullopt, std::nullopt};
    const QString stored = PlaylistRepository::withoutCredentials(*epgUrl);
    // Nothing was stripped, so the row's copy is complete and the secret needs none.
    if (stored == *epgUrl)
        return {stored, std::nullopt};
    return {stored, *epgUrl};
}

} // namespace

// Does not contact the server. The file's address can itself hold a login, so the full URL goes to
// the secure store and the row gets just the host.
QCoro::Task<Playlist> PlaylistRepository::addM3u(std::optional<QString> epgUrl, QString m3uUrl, QString name)
{
    // No user is passed, so the key compared is the one made from the URL alone.
    auto checking = lineClash(m3uUrl, std::nullopt);
    const std::optional<QString> clash = co_await std::move(checking);
    if (clash)
        throw clashError(*clash);

    const QString id = QUuid::createUuid().toString(QUuid::WithoutBraces);
    auto listing = m_db.allPlaylists();
    const bool first = (co_await std::move(listing)).isEmpty();
    const auto guide = splitGuideUrl(epgUrl);

    // The login fields are empty for an M3U playlist; resolveXtreamConfig reads a login out of the
    // URL when it is needed.
    auto writing = m_secure.write(playlistSecretKey(id), XtreamCreds{QString(), QString(), m3uUrl, guide.second}.toJson());
    co_await std::move(writing);

    PlaylistsCompanion row;
    row.id = id;
    row.name = name;
    row.type = QStringLiteral("m3u");
    row.serverUrl = hostOf(m3uUrl);
    row.epgUrl = guide.first;
    row.isActive = first;
    row.createdAt = m_clock.nowMs();
    auto storing = storeNew(id, row, first);
    co_await std::move(storing);
    auto reading = readBack(id);
    co_return co_await std::move(reading);
}

QCoro::Task<Playlist> PlaylistRepository::updateM3u(std::optional<QString> epgUrl, QString id, QString m3uUrl, QString name)
{
    const auto guide = splitGuideUrl(epgUrl);
    auto writing = m_secure.write(playlistSecretKey(id), XtreamCreds{QString(), QString(), m3uUrl, guide.second}.toJson());
    co_await std::move(writing);

    // The row is patched, so the creation time and active flag are not set here.
    PlaylistsCompanion patch;
    patch.name = name;
    patch.type = QStringLiteral("m3u");
    patch.serverUrl = hostOf(m3uUrl);
    patch.epgUrl = guide.first;
    auto patching = m_db.patchPlaylist(id, patch);
    co_await std::move(patching);
    // What was learned about the old URL may not fit the new one; with both entries gone the next
    // resolve starts with a fresh probe.
    m_verifiedBases.remove(id);
    m_schemeHolds.remove(id);
    auto reading = readBack(id);
    co_return co_await std::move(reading);
}

// ---------------------------------------------------------------------------------------------
// Reachability

namespace {

struct ReachAsk
{
    QUrl url;
    QString label; // scheme immediately followed by path
};

// The state of one reachability check. Each detached ask holds it by shared_ptr, so the HTTP
// client and the notes last until the final ask has ended, even when the answer is already known.
struct ReachRun
{
    QList<ReachAsk> asks;
    // Becomes true with the first ask that gets a response, or false once all of them have failed.
    SharedOutcome outcome;
    // Lets the asks after the first begin. It can be set by the first ask ending, by the stagger
    // running out, or by runReachCheck finishing.
    SharedOutcome othersReleased;
    QStringList notes;
    int failed = 0;
    HttpClient http;

    explicit ReachRun(HttpClientOptions options) : http(std::move(options)) {}
};

// Sends one request and counts any HTTP response as reachable; the status is not looked at,
// because even an error page shows that the server is there.
QCoro::Task<void> askOnce(std::shared_ptr<ReachRun> run, int index)
{
    const ReachAsk ask = run->asks[index];
    GuardTicket ticket;
    std::exception_ptr failure;
    try {
        // The guard is found by the address without path and query, so asks that differ only in
        // those use the same base.
        const auto guard = ProviderGuard::forBase(ask.url.toString(QUrl::RemovePath | QUrl::RemoveQuery));
        auto admitting = guard->admitUnguarded();
        ticket = co_await std::move(admitting);
        auto confirming = ticket.confirm();
        const std::optional<GuardBlock> block = co_await std::move(confirming);
        // Turned into an exception so that a refusal is noted and counted like any other failure.
        if (block)
            std::rethrow_exception(guardRefusal(*block));
        HttpRequest request;
        request.url = ask.url;
        request.timeout = PlaylistRepository::reachAskTimeout;
        auto sending = run->http.send(std::move(request));
        co_await std::move(sending);
        ticket.finish(GuardOutcome::answered);
        run->outcome.succeed(true);
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        // An admitted ticket has to be finished on this path too. Neutral reports neither an
        // answer nor a missing one; an ask that failed before admission has no valid ticket.
        if (ticket.isValid() && !ticket.isFinished())
            ticket.finish(GuardOutcome::neutral);
        QString text = removeAddresses(errorText(failure)).trimmed();
        if (text.isEmpty())
            text = errorTypeName(failure);
        run->notes << ask.label + QStringLiteral(": ") + text;
        // With four asks, the first three failures only add notes and the fourth settles the check
        // as unreachable.
        if (++run->failed == run->asks.size())
            run->outcome.succeed(false);
    }
    // Runs after success and failure alike. After a failure the others start at once instead of
    // waiting for the stagger; after a success askOthers finds the outcome settled and sends
    // nothing.
    if (index == 0)
        run->othersReleased.succeed();
}

QCoro::Task<void> releaseAfterStagger(std::shared_ptr<ReachRun> run, Clock *clock)
{
    // The clock is a plain pointer and must stay alive for the length of the sleep.
    auto waiting = clock->sleep(PlaylistRepository::reachStagger);
    co_await std::move(waiting);
    run->othersReleased.succeed();
}

QCoro::Task<void> askOthers(std::shared_ptr<ReachRun> run)
{
    auto released = run->othersReleased.wait();
    co_await std::move(released);
    if (run->outcome.isSettled())
        co_return;
    // The rest start together and are not awaited here; each reports through the shared run.
    for (int i = 1; i < run->asks.size(); ++i)
        detail::detachTask(askOnce(run, i), "reachability ask");
}

} // namespace

// Calls made while a check for the same playlist and server is running wait for that check instead
// of starting another.
QCoro::Task<bool> PlaylistRepository::providerReachable(Playlist playlist)
{
    // The server is part of the key, so an edited address does not receive the answer meant for
    // the old one.
    const QString key = playlist.id + QLatin1Char('|') + playlist.serverUrl.value_or(QString());
    std::shared_ptr<SharedOutcome> check = m_reachChecks.value(key);
    if (!check) {
        check = std::make_shared<SharedOutcome>();
        m_reachChecks.insert(key, check);
        // The lambda captures nothing and gets all values as parameters. Parameters are copied
        // into the coroutine, whereas captures would die with the temporary lambda at the first
        // suspension.
        detail::detachTask(
            [](PlaylistRepository *self, std::shared_ptr<bool> alive, Playlist p, QString k, std::shared_ptr<SharedOutcome> shared) -> QCoro::Task<void> {
                auto running = self->runReachCheck(p);
                const bool reachable = co_await std::move(running);
                // Removes the entry only if it is still this check's own, and before settling it,
                // so a later caller starts a new check. The waiting callers are answered even when
                // the repository is gone.
                if (*alive && self->m_reachChecks.value(k) == shared)
                    self->m_reachChecks.remove(k);
                shared->succeed(reachable);
            }(this, m_alive, playlist, key, check),
            "reachability check");
    }
    auto waiting = check->wait();
    const std::any value = co_await std::move(waiting);
    co_return std::any_cast<bool>(value);
}

// Builds up to four asks and returns as soon as one gets a response. With no usable address there
// is nothing to disprove, so the answer is true.
QCoro::Task<bool> PlaylistRepository::runReachCheck(Playlist playlist)
{
    QString rest = playlist.serverUrl.value_or(QString()).trimmed();
    if (rest.isEmpty())
        co_return true;
    QString typed;
    for (const QString &scheme : {QStringLiteral("http"), QStringLiteral("https")}) {
        if (rest.startsWith(scheme + QStringLiteral("://"), Qt::CaseInsensitive)) {
            typed = scheme;
            rest = rest.mid(scheme.size() + 3);
        }
    }
    while (rest.endsWith(QLatin1Char('/')))
        rest.chop(1);
    if (rest.isEmpty())
        co_return true;

    HttpClientOptions httpOptions;
    httpOptions.extraCaCertificates = m_options.extraCaCertificates;
    httpOptions.connectTimeout = reachAskTimeout;
    auto run = std::make_shared<ReachRun>(httpOptions);
    // The scheme the user typed is asked first, and http when none was typed. For https the order
    // is its /player_api.php, its root, then the same two on http.
    const QStringList schemes = typed == QLatin1String("https") ? QStringList{QStringLiteral("https"), QStringLiteral("http")}
                                                                : QStringList{QStringLiteral("http"), QStringLiteral("https")};
    for (const QString &scheme : schemes) {
        for (const QString &path : {QStringLiteral("/player_api.php"), QStringLiteral("/")}) {
            const QUrl url(scheme + QStringLiteral("://") + rest + path);
            if (url.isValid() && !url.host().isEmpty())
                run->asks.append(ReachAsk{url, scheme + path});
        }
    }
    if (run->asks.isEmpty())
        co_return true;

    const auto alive = m_alive;
    Clock *clock = &m_clock;
    // The first ask has a head start. The others follow when it ends or when the stagger runs out,
    // whichever comes sooner, so a quick answer costs a single request.
    detail::detachTask(askOnce(run, 0), "reachability ask");
    if (run->asks.size() > 1) {
        detail::detachTask(releaseAfterStagger(run, clock), "reachability stagger");
        detail::detachTask(askOthers(run), "reachability asks");
    }
    auto waiting = run->outcome.wait();
    const bool reachable = std::any_cast<bool>(co_await std::move(waiting));
    // Ends the stagger's wait early when the first ask settled it.
    run->othersReleased.succeed();
    if (!reachable) {
        // Names the host once and joins the notes in the order in which the asks failed.
        g_lastReachFailure = run->asks.first().url.host() + QStringLiteral(": ") + run->notes.join(QStringLiteral(" | "));
        co_return false;
    }
    g_lastReachFailure.reset();
    // The provider answers again, so an earlier failed probe should no longer keep the login from
    // being tried.
    if (*alive)
        m_schemeHolds.remove(playlist.id);
    co_return true;
}

// ---------------------------------------------------------------------------------------------
// Account probe

QString PlaylistRepository::cleanReason(const QString &text)
{
    // Catches login parameters that stand outside a full address. With whitespace then collapsed,
    // "failed username=a&password=b now" becomes "failed now".
    static const QRegularExpression parameter(QStringLiteral("\\b(username|password|token)=[^&\\s]*&?"),
                                              QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression space(QStringLiteral("\\s+"));
    QString out = removeAddresses(text);
    out.remove(parameter);
    out.replace(space, QStringLiteral(" "));
    return out.trimmed();
}

// Reports failures in the returned probe rather than by throwing. An empty probe without the
// rejected mark means that nothing could be learned about the account.
QCoro::Task<AccountProbe> PlaylistRepository::fetchAccountProbe(Playlist playlist)
{
    // The repository may be gone once the base is resolved; the client needs its options.
    const auto alive = m_alive;
    std::optional<XtreamConfig> config;
    std::shared_ptr<XtreamApi> client;
    try {
        auto resolving = resolveReachableXtreamConfig(playlist);
        config = co_await std::move(resolving);
        if (config && *alive)
            client = std::shared_ptr<XtreamApi>(makeClient(*config));
    } catch (...) {
        co_return AccountProbe{};
    }
    if (!client)
        co_return AccountProbe{};
    const QString host = hostOfBase(config);

    AccountProbe probe;
    try {
        // Passes RequireActive::no, unlike the login probes above, as the aim is to read the
        // account rather than to prove that it can be used.
        auto authenticating = client->authenticate(RequireActive::no);
        probe.account = co_await std::move(authenticating);
        g_lastProbeReason.reset();
    } catch (const XtreamException &e) {
        const XtreamErrorKind kind = e.kind();
        // These kinds mean that the panel turned the login down. Others, such as a network error,
        // say nothing about the account and must not mark it as rejected.
        probe.rejected = kind == XtreamErrorKind::refused || kind == XtreamErrorKind::auth
                         || kind == XtreamErrorKind::disabled || kind == XtreamErrorKind::expired;
        if (probe.rejected) {
            const QString raw = host + QStringLiteral(": ") + xtreamErrorKindName(kind) + QStringLiteral(": ") + e.message();
            // The real user name and password are scrubbed first, wherever they occur, and then
            // addresses and login parameters are cut by their shape.
            g_lastProbeReason = cleanReason(scrubCredentials(raw, config->username, config->password));
        } else {
            g_lastProbeReason.reset();
        }
    } catch (...) {
    }
    client->dispose();
    co_return probe;
}

std::optional<QString> PlaylistRepository::lastProbeReason()
{
    return g_lastProbeReason;
}

std::optional<QString> PlaylistRepository::lastReachFailure()
{
    return g_lastReachFailure;
}

// Tells whether an entry exists, not whether its time is still running: an expired hold stays
// until a probe, an edit, a deletion or a successful reach check removes it.
bool PlaylistRepository::hasSchemeHold(const QString &playlistId) const
{
    return m_schemeHolds.contains(playlistId);
}

// None until a login for this playlist has succeeded within the life of this repository.
std::optional<QString> PlaylistRepository::verifiedBase(const QString &playlistId) const
{
    const auto it = m_verifiedBases.constFind(playlistId);
    if (it == m_verifiedBases.constEnd())
        return std::nullopt;
    return *it;
}

// ---------------------------------------------------------------------------------------------
// Counting an M3U file

QCoro::Task<qsizetype> PlaylistRepository::probeM3uChannelCount(QString url, HttpClientOptions options)
{
    const QUrl parsed(url.trimmed());
    // Checked before any request, so a local path or another scheme fails with the same message as
    // a failed download.
    if (!parsed.isValid() || parsed.host().isEmpty() || !isHttpScheme(parsed.scheme().toLower()))
        throw XtreamException(XtreamErrorKind::network, QStringLiteral("Could not fetch the playlist file"));
    HttpClient http(std::move(options));
    HttpRequest request;
    request.url = parsed;
    request.timeout = m3uCountTimeout;
    request.maxBodyBytes = M3uParser::maxFileBytes;
    HttpResponse response;
    try {
        auto sending = http.send(std::move(request));
        response = co_await std::move(sending);
    } catch (const HttpError &error) {
        // An oversized body is told apart from a failed download, because trying again would not
        // help.
        if (error.kind() == HttpErrorKind::BodyTooLarge)
            throw XtreamException(XtreamErrorKind::parse, M3uParser::tooLargeMessage());
        throw XtreamException(XtreamErrorKind::network, QStringLiteral("Could not fetch the playlist file"));
    }
    // Only 200 is accepted, so an error page is not counted as a playlist.
    if (response.status != 200)
        throw XtreamException(XtreamErrorKind::network, QStringLiteral("Playlist file did not download"));
    // Counting a large file is left to the background. Just the body is moved away; the headers
    // remain readable for the content type.
    auto counting = M3uParser::countInBackground(std::move(response.body), response.headers.value("Content-Type"));
    const qsizetype entries = co_await std::move(counting);
    // Such a file would fail to load, so it is refused while being added.
    if (entries > M3uParser::maxEntries)
        throw XtreamException(XtreamErrorKind::parse, M3uParser::tooManyEntriesMessage());
    // A file without entries returns 0 and is not treated as an error here.
    co_return entries;
}

} // namespace zv
