/*
 * Talks to the maker's web service: builds JSON requests, sends them and turns the answers into
 * the app's models. The public methods build an ordered body, usually opening with the device id
 * and key, and hand it to call(), which checks the base address and throws on a status outside 200
 * to 299. Most answers then pass through asMap, which reads a broken body as an empty object; the
 * device-remove calls and syncPull insist on a real one. Guide and sync-pull answers are parsed on
 * worker threads. Registration and heartbeat answers also change app-wide settings.
 */
#include "data/sources/zelvonet_api.h"

#include "core/crash/maker_service_base.h"
#include "core/crash/scrub_secrets.h"
#include "core/http/http_error.h"
#include "core/http/query_encoding.h"
#include "core/shell/beta_flag.h"
#include "core/shell/my_device_name.h"
#include "core/shell/remote_close.h"
#include "data/models/parse_helpers.h"

#include <QCoroFuture>
#include <QHostAddress>
#include <QJsonDocument>
#include <QLoggingCategory>
#include <QSet>
#include <QtConcurrent/QtConcurrentRun>

#include <nlohmann/json.hpp>

#include <set>

Q_LOGGING_CATEGORY(zvZelvonet, "zv.service")

namespace zv {

namespace {

using ordered_json = nlohmann::ordered_json;

HttpClientOptions zelvonetClientOptions()
{
    HttpClientOptions options;
    options.connectTimeout = ZelvonetApi::kTimeout;
    // baseAllowed looks at the configured base only. A followed redirect would carry the request
    // to an address that check never saw.
    options.maxRedirects = 0;
    return options;
}

std::string utf8(const QString &text)
{
    return text.toStdString();
}

// Writes compact JSON with non-ASCII characters left as UTF-8. The `replace` handler puts U+FFFD
// in place of invalid bytes; the library's default would throw out of the request instead.
QByteArray dumped(const ordered_json &body)
{
    const std::string text = body.dump(-1, ' ', false, ordered_json::error_handler_t::replace);
    return QByteArray(text.data(), qsizetype(text.size()));
}

// The start of most request bodies. ordered_json keeps insertion order, so the pair comes first
// and the fields a caller adds follow in the order they were added.
ordered_json devicePair(const QString &deviceId, const QString &deviceKey)
{
    ordered_json body = ordered_json::object();
    body["device_id"] = utf8(deviceId);
    body["device_key"] = utf8(deviceKey);
    return body;
}

// Qt's writer keeps numbers and texts exactly; the ordered form keeps the fields in turn.
ordered_json orderedValue(const QJsonValue &value)
{
    // QJsonDocument takes only an array or an object at its root, so a bare value travels inside a
    // one-element array: 5 is written as [5], parsed back and unwrapped to 5. The last parse
    // argument turns exceptions off; a text that did not parse would end as JSON null.
    const QByteArray text = QJsonDocument(QJsonArray{value}).toJson(QJsonDocument::Compact);
    const ordered_json wrapped = ordered_json::parse(text.constData(), text.constData() + text.size(), nullptr, false);
    return wrapped.is_array() && wrapped.size() == 1 ? wrapped.front() : ordered_json();
}

QString jsonTextOf(const QJsonValue &value)
{
    return jsonTextForm(value).value_or(QString());
}

// Only a JSON true counts. A missing key, 1 and "true" are all false, so a switch in an answer
// needs the exact type.
bool isTrue(const QJsonObject &answer, QLatin1String key)
{
    return answer.value(key) == QJsonValue(true);
}

// Logo addresses are drawn by the views; only web addresses may reach them.
bool webAddress(const QString &address)
{
    const QUrl url(address);
    return url.isValid() && !url.host().isEmpty()
        && (url.scheme() == QLatin1String("https") || url.scheme() == QLatin1String("http"));
}

// The request leaves the entries in the order the caller gave, so the service sees the names
// a screen shows first.
QByteArray zelvonetLogoBody(const QList<ChannelLogoQuery> &channels)
{
    ordered_json entries = ordered_json::array();
    for (const ChannelLogoQuery &channel : channels) {
        // An entry without a key is left out and does not use up a place under the channel limit.
        if (channel.key.isEmpty())
            continue;
        ordered_json entry = ordered_json::object();
        entry["sid"] = utf8(channel.key);
        // The guide id is normalised for the lookup: " News.UK " goes out as "news.uk", and an
        // absent id as an empty text. The name goes out as given.
        entry["id"] = utf8(channel.epgId.value_or(QString()).trimmed().toLower());
        entry["name"] = utf8(channel.name);
        entries.push_back(std::move(entry));
        // Checked after the push, so at most kMaxLogoChannels entries are sent and the rest of the
        // list is dropped without notice to the caller.
        if (entries.size() >= size_t(ZelvonetApi::kMaxLogoChannels))
            break;
    }
    // An empty result tells channelLogos that there is nothing to ask, so it sends no request.
    if (entries.empty())
        return {};
    ordered_json body = ordered_json::object();
    body["channels"] = std::move(entries);
    return dumped(body);
}

// A "logos" that is not an object (the service's PHP writes an empty one as []) means none.
std::optional<ChannelLogoMap> zelvonetParseLogos(const QByteArray &body)
{
    // None means the body was not a JSON object at all; an empty map means a readable answer with
    // no usable logo. channelLogos passes this difference on to its caller.
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(body, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    ChannelLogoMap logos;
    const QJsonObject found = document.object().value(QLatin1String("logos")).toObject();
    for (auto it = found.begin(); it != found.end(); ++it) {
        const QJsonObject entry = it.value().toObject();
        const QJsonValue address = entry.value(QLatin1String("u"));
        // One unusable entry is skipped on its own, so the other logos of the answer still arrive.
        if (!address.isString() || address.toString().isEmpty() || !webAddress(address.toString()))
            continue;
        const QJsonValue plate = entry.value(QLatin1String("d"));
        // The flag needs the number 1: "d": 1 sets it, while "d": true, "d": "1" or no "d" leave
        // it off.
        logos.insert(it.key(), ChannelLogo{address.toString(), plate.isDouble() && plate.toDouble() == 1.0});
    }
    return logos;
}

// The keys of the answer's "epg" object in the order they were sent (QJsonObject sorts them),
// read without building a document.
class EpgKeyOrder : public nlohmann::json_sax<nlohmann::json>
{
public:
    // Filled while the parser runs. For {"ok":true,"epg":{"b":[{"t":1}],"a":[]}} the root is depth
    // 1, "epg" opens depth 2, and "b" and "a" are taken there; "t" sits at depth 4 and is ignored.
    // The result is b, a.
    QStringList keys;

    bool null() override { return value(); }
    bool boolean(bool) override { return value(); }
    bool number_integer(number_integer_t) override { return value(); }
    bool number_unsigned(number_unsigned_t) override { return value(); }
    bool number_float(number_float_t, const string_t &) override { return value(); }
    bool string(string_t &) override { return value(); }
    bool binary(binary_t &) override { return value(); }
    bool start_object(std::size_t) override { return open(true); }
    bool end_object() override { return close(); }
    bool start_array(std::size_t) override { return open(false); }
    bool end_array() override { return close(); }
    bool key(string_t &name) override
    {
        // Depth 1 names the member whose value comes next; depth 2 inside "epg" holds the channel
        // keys. A repeated channel key keeps its first place and is not listed twice, or
        // pooledGuideFrom would build its guide twice.
        if (m_depth == 1)
            m_topKey = name;
        else if (m_inEpg && m_depth == 2 && m_seen.insert(name).second)
            keys.append(QString::fromStdString(name));
        return true;
    }
    // Returning false ends the parse without an exception. Keys collected up to that point stay in
    // the list.
    bool parse_error(std::size_t, const std::string &, const nlohmann::detail::exception &) override { return false; }

private:
    // Handles the plain values. One at depth 1 uses up the remembered name, so that name cannot be
    // matched with a container opened later.
    bool value()
    {
        if (m_depth == 1)
            m_topKey.clear();
        return true;
    }
    bool open(bool object)
    {
        ++m_depth;
        // The depth has already grown here, so 2 means a direct child of the root. An "epg" that
        // is an array does not switch collecting on.
        if (m_depth == 2 && object && m_topKey == "epg")
            m_inEpg = true;
        return true;
    }
    bool close()
    {
        // Compared before the depth shrinks, so 2 is the container now being closed. A channel's
        // own array closes at depth 3 and leaves m_inEpg set for the next channel.
        if (m_depth == 2)
            m_inEpg = false;
        if (m_depth == 2)
            m_topKey.clear();
        --m_depth;
        return true;
    }

    // Number of objects and arrays open at this point; 0 before the root opens and again after it
    // closes.
    int m_depth = 0;
    bool m_inEpg = false;
    std::string m_topKey;
    std::set<std::string> m_seen;
};

QStringList epgKeyOrder(const QByteArray &body)
{
    EpgKeyOrder order;
    // The result of sax_parse is not looked at: pooledGuideFrom calls this only once asMap has
    // found an "epg" object in the same bytes.
    nlohmann::json::sax_parse(body.constData(), body.constData() + body.size(), &order);
    return order.keys;
}

// Answer keys of a heartbeat that are read or known to be harmless.
const QSet<QString> kHeartbeatKeys{QStringLiteral("ok"), QStringLiteral("beta"), QStringLiteral("device_name"),
                                   QStringLiteral("close_app"), QStringLiteral("run_speedtest")};

void logUnknownHeartbeatKeys(const QJsonObject &answer)
{
    // Lives as long as the process, so a key the service keeps sending is logged once and not with
    // each heartbeat. The full key is remembered, though only its first 64 characters are written.
    static QSet<QString> logged;
    for (auto it = answer.begin(); it != answer.end(); ++it) {
        if (kHeartbeatKeys.contains(it.key()) || logged.contains(it.key()))
            continue;
        logged.insert(it.key());
        // The name only: values may be anything the service chose to send.
        qCInfo(zvZelvonet).noquote() << "heartbeat answer key ignored:" << scrubSecrets(it.key().left(64));
    }
}

} // namespace

ZelvonetApi::ZelvonetApi(Clock &clock) : m_http(zelvonetClientOptions(), clock) {}

ZelvonetApi::ZelvonetApi(HttpClientOptions options, Clock &clock)
    : m_http(
          [&] {
              // Runs before m_http is built. Whatever the caller put in these two options is
              // overwritten, so both constructors give the same connect time-out and follow no
              // redirects; the caller's other options are kept.
              options.connectTimeout = kTimeout;
              options.maxRedirects = 0;
              return options;
          }(),
          clock)
{
}

// The lenient reader: a blank body, broken JSON and a root that is not an object all become an
// empty object. Callers then see missing fields and fall back to their defaults, so they cannot
// tell a bad body from an empty answer. Where that difference matters, use objectAnswer or
// requireObject.
QJsonObject ZelvonetApi::asMap(const QByteArray &body)
{
    if (body.trimmed().isEmpty())
        return {};
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(body, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return {};
    return document.object();
}

bool ZelvonetApi::baseAllowed(const QUrl &base)
{
    if (!base.isValid() || base.host().isEmpty())
        return false;
    if (base.scheme() == QLatin1String("https"))
        return true;
    if (base.scheme() != QLatin1String("http"))
        return false;
    const QString host = base.host().toLower();
    // QHostAddress parses literal addresses and makes no name lookup. A host name gives a null
    // address, which is not loopback, so "localhost" has to be compared by text.
    return host == QLatin1String("localhost") || QHostAddress(host).isLoopback();
}

QString ZelvonetApi::originOf(const QUrl &base)
{
    const int defaultPort = base.scheme() == QLatin1String("https") ? 443 : 80;
    return QStringLiteral("%1://%2:%3").arg(base.scheme().toLower(), base.host().toLower()).arg(base.port(defaultPort));
}

// Shared by registration and heartbeat. An absent key leaves its setting alone, but a "beta" that
// is present and not a JSON true switches the flag off, null included.
void ZelvonetApi::applySettings(const QJsonObject &answer)
{
    if (answer.contains(QLatin1String("beta")))
        BetaFlag::set(isTrue(answer, QLatin1String("beta")));
    if (answer.contains(QLatin1String("device_name"))) {
        const QJsonValue name = answer.value(QLatin1String("device_name"));
        // Null clears nothing; the name setter itself ignores an empty or unchanged name.
        if (name.isString())
            MyDeviceName::set(name.toString());
        else if (name.isDouble())
            MyDeviceName::set(QString::number(name.toDouble()));
        else if (name.isBool())
            MyDeviceName::set(name.toBool() ? QStringLiteral("true") : QStringLiteral("false"));
    }
}

// The one way out to the service. The parameters are taken by value because the coroutine suspends
// while it sends; they then live in its frame, where references to a caller's temporaries could
// dangle. A failure reaches the caller as an exception when it awaits the task.
QCoro::Task<QByteArray> ZelvonetApi::call(QString path, HttpMethod method, QByteArray body, QList<std::pair<QString, QString>> query)
{
    const QUrl base = makerServiceBase();
    // Must come before the request is built and sent, because the body or the query may hold the
    // device key.
    if (!baseAllowed(base)) {
        qCWarning(zvZelvonet).noquote() << path << "not sent: the service base must be https or a loopback address";
        throw HttpError(HttpErrorKind::UnsupportedScheme, QStringLiteral("the service base is not https"));
    }
    // The reserved domain of an unconfigured build never resolves; no lookup is needed to know.
    if (base.host().endsWith(QLatin1String(".invalid"), Qt::CaseInsensitive))
        throw HttpError(HttpErrorKind::HostNotFound, QStringLiteral("no maker's service is configured"));
    HttpRequest request;
    // Some callers, such as sync and pooledEpg, put the device key in the query. The log lines
    // here name the path alone, and should keep doing so.
    request.url = query.isEmpty() ? makerServiceUrl(path) : withQuery(makerServiceUrl(path), query);
    request.method = method;
    if (method == HttpMethod::Post)
        request.headers.set(QByteArrayLiteral("Content-Type"), QByteArrayLiteral("application/json"));
    request.headers.set(QByteArrayLiteral("Cache-Control"), QByteArrayLiteral("no-store"));
    request.body = std::move(body);
    // Sending and waiting for the answer to begin, then each quiet spell of the body.
    request.headTimeout = kTimeout;
    request.idleTimeout = kTimeout;
    request.maxRedirects = 0;
    HttpResponse response;
    try {
        auto sending = m_http.send(std::move(request));
        response = co_await std::move(sending);
    } catch (const HttpError &error) {
        // The message is scrubbed for the log only; the caller gets the exception unchanged.
        qCInfo(zvZelvonet).noquote() << path << "failed:" << scrubSecrets(error.message());
        throw;
    }
    // An empty 2xx answer passes and is left to the caller's parser. Any other status throws, with
    // the body attached because the service may explain itself there; linkClaim reads its error
    // code from it.
    if (response.status < 200 || response.status > 299) {
        qCInfo(zvZelvonet).noquote() << path << "answered" << response.status;
        throw ServiceStatusError(QStringLiteral("%1 answered %2").arg(path).arg(response.status), response.status,
                                 std::move(response.body));
    }
    co_return response.body;
}

// Sends the device id without a key, since the key is what the answer brings. The hardware id and
// connection are left out when absent or empty.
QCoro::Task<ZelvonetRegisterResponse> ZelvonetApi::registerDevice(QString deviceId, QString appVersion, std::optional<QString> conn,
                                                                  std::optional<QString> hardwareId)
{
    ordered_json body = ordered_json::object();
    body["device_id"] = utf8(deviceId);
    body["platform"] = utf8(kPlatform);
    body["app_version"] = utf8(appVersion);
    if (hardwareId && !hardwareId->isEmpty())
        body["hardware_id"] = utf8(*hardwareId);
    if (conn && !conn->isEmpty())
        body["conn"] = utf8(*conn);
    auto calling = call(QStringLiteral("/api/register.php"), HttpMethod::Post, dumped(body));
    const QJsonObject answer = asMap(co_await std::move(calling));
    applySettings(answer);
    const QJsonValue key = answer.value(QLatin1String("device_key"));
    // A key that is missing or not a string comes back as an empty text, not as an exception, so
    // the caller has to test for it before using the key.
    co_return ZelvonetRegisterResponse{key.isString() ? key.toString() : QString()};
}

// Reports the device's state and returns whether the service wants a speed test, so false does not
// mean failure; a failed call throws. Some fields are left out when empty, while playlist,
// line_key, line_scope, recording_line_key and screen are sent even then.
QCoro::Task<bool> ZelvonetApi::heartbeat(HeartbeatRequest r)
{
    ordered_json body = devicePair(r.deviceId, r.deviceKey);
    if (r.appBuild > 0)
        body["app_build"] = r.appBuild;
    if (r.watching && !r.watching->isEmpty())
        body["watching"] = utf8(*r.watching);
    if (r.recording && !r.recording->isEmpty())
        body["recording"] = utf8(*r.recording);
    body["playlist"] = utf8(r.playlist);
    body["line_key"] = utf8(r.lineKey);
    body["line_scope"] = utf8(r.lineScope);
    body["recording_line_key"] = utf8(r.recordingLineKey);
    // Sent as one text, so keys "a" and "b" become "a,b". The single recording_line_key above goes
    // out in either case.
    if (!r.recordingLineKeys.isEmpty())
        body["recording_line_keys"] = utf8(r.recordingLineKeys.join(QLatin1Char(',')));
    if (r.playlistExpires && *r.playlistExpires > 0)
        body["playlist_expires"] = *r.playlistExpires;
    body["screen"] = utf8(r.screen);
    if (r.conn && !r.conn->isEmpty())
        body["conn"] = utf8(*r.conn);
    // Only an unset measurement is left out. A measured 0 is still sent, unlike the build number
    // and expiry above, which must be positive.
    if (r.downKbps)
        body["down_kbps"] = *r.downKbps;
    if (r.rttMs)
        body["rtt_ms"] = *r.rttMs;
    // Added after the fixed fields: an extra with the name of an earlier field replaces that
    // field's value in its old place. The make and model below are written later and would in turn
    // replace an extra of the same name.
    for (const auto &[name, value] : std::as_const(r.extra))
        body[utf8(name)] = utf8(value);
    if (r.make && !r.make->isEmpty())
        body["make"] = utf8(*r.make);
    if (r.model && !r.model->isEmpty())
        body["model"] = utf8(*r.model);

    auto calling = call(QStringLiteral("/api/heartbeat.php"), HttpMethod::Post, dumped(body));
    const QJsonObject answer = asMap(co_await std::move(calling));
    // Settings are applied before the close request is looked at, so an answer that carries both
    // still has its settings taken over.
    applySettings(answer);
    if (isTrue(answer, QLatin1String("close_app"))) {
        qCInfo(zvZelvonet) << "the service asked this device to close";
        RemoteClose::request();
    }
    logUnknownHeartbeatKeys(answer);
    co_return isTrue(answer, QLatin1String("run_speedtest"));
}

QCoro::Task<ServerPlaylistStatus> ZelvonetApi::playlistStatus(QString deviceId, QString deviceKey, bool force)
{
    ordered_json body = devicePair(deviceId, deviceKey);
    if (force)
        body["force"] = true;
    auto calling = call(QStringLiteral("/api/playlist-status.php"), HttpMethod::Post, dumped(body));
    const QJsonObject answer = asMap(co_await std::move(calling));
    ServerPlaylistStatus status;
    const QJsonValue expires = answer.value(QLatin1String("expires"));
    // Seconds since 1970, fractions cut off: 86400 is 2 January 1970, 00:00 UTC. Zero, a negative
    // number, null or a text leaves the expiry at its default.
    if (expires.isDouble() && expires.toDouble() > 0)
        status.expires = QDateTime::fromSecsSinceEpoch(qint64(expires.toDouble()));
    // The status may be a text, a number or a boolean and is kept as text, so 1 becomes "1" and
    // true becomes "true". Null, an array or an object leaves it at its default.
    const QJsonValue text = answer.value(QLatin1String("status"));
    if (text.isString())
        status.status = text.toString();
    else if (text.isDouble())
        status.status = QString::number(text.toDouble());
    else if (text.isBool())
        status.status = text.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    co_return status;
}

// The answer's body is not read. Returning normally means only that the service replied with a 2xx
// status.
QCoro::Task<void> ZelvonetApi::reportPlay(QString deviceId, QString deviceKey, QString title)
{
    ordered_json body = devicePair(deviceId, deviceKey);
    body["title"] = utf8(title);
    body["type"] = "movie";
    auto calling = call(QStringLiteral("/api/report-play.php"), HttpMethod::Post, dumped(body));
    co_await std::move(calling);
}

// Accepts objects with a "title" and bare strings, even mixed in one list. [{"title":" A "}, "B",
// {"title":1917}, 7, null] gives A, B, 1917: a number counts inside an object but not as a bare
// element. Order and duplicates are kept.
QStringList ZelvonetApi::titlesFrom(const QJsonObject &answer)
{
    QStringList titles;
    const QJsonValue list = answer.value(QLatin1String("titles"));
    if (!list.isArray())
        return titles;
    for (const QJsonValue &element : list.toArray()) {
        QString title;
        if (element.isObject()) {
            const QJsonValue named = element.toObject().value(QLatin1String("title"));
            if (named.isString())
                title = named.toString();
            else if (named.isDouble())
                title = QString::number(named.toDouble());
        } else if (element.isString()) {
            title = element.toString();
        } else {
            continue;
        }
        title = title.trimmed();
        // Also drops the objects whose "title" was missing or of another type, since their title
        // is still empty here.
        if (!title.isEmpty())
            titles.append(title);
    }
    return titles;
}

// Needs no device id or key. The panel host is added only when there is one.
QCoro::Task<QStringList> ZelvonetApi::topTitles(std::optional<QString> panelHost)
{
    QList<std::pair<QString, QString>> query{{QStringLiteral("type"), QStringLiteral("movie")},
                                             {QStringLiteral("limit"), QStringLiteral("30")}};
    if (panelHost && !panelHost->isEmpty())
        query.append({QStringLiteral("panel"), *panelHost});
    auto calling = call(QStringLiteral("/api/top10.php"), HttpMethod::Get, {}, std::move(query));
    co_return titlesFrom(asMap(co_await std::move(calling)));
}

// Reads the body twice: asMap gives the values but with sorted keys, and epgKeyOrder gives the
// keys as they were sent. An answer listing "b" before "a" therefore yields the guide of b first.
// It works on its argument alone, which lets pooledEpg run it on a worker thread.
QList<PooledChannelGuide> ZelvonetApi::pooledGuideFrom(const QByteArray &body)
{
    QList<PooledChannelGuide> guides;
    const QJsonValue epgValue = asMap(body).value(QLatin1String("epg"));
    if (!epgValue.isObject())
        return guides;
    const QJsonObject epg = epgValue.toObject();
    guides.reserve(epg.size());
    for (const QString &key : epgKeyOrder(body)) {
        const QJsonValue entry = epg.value(key);
        if (!entry.isArray())
            continue;
        const QJsonArray list = entry.toArray();
        PooledChannelGuide guide{key, {}};
        guide.programmes.reserve(list.size());
        for (const QJsonValue &programme : list) {
            // Elements that are not objects are dropped; a channel left with none is dropped as a
            // whole below, so a guide in the result has at least one programme.
            if (programme.isObject())
                guide.programmes.append(programme.toObject());
        }
        if (!guide.programmes.isEmpty())
            guides.append(std::move(guide));
    }
    return guides;
}

QCoro::Task<QList<PooledChannelGuide>> ZelvonetApi::pooledEpg(QString deviceId, QString deviceKey, QJsonArray channels, int hours)
{
    // Nothing to ask for: answers an empty list without a request.
    if (channels.isEmpty())
        co_return QList<PooledChannelGuide>{};
    ordered_json entries = ordered_json::array();
    // Each entry is rebuilt from three fields, so other fields of the caller's objects are not
    // sent. A missing or non-text field goes out as an empty text.
    for (const QJsonValue &channel : std::as_const(channels)) {
        const QJsonObject c = channel.toObject();
        ordered_json entry = ordered_json::object();
        entry["sid"] = utf8(c.value(QLatin1String("sid")).toString());
        entry["id"] = utf8(c.value(QLatin1String("id")).toString());
        entry["name"] = utf8(c.value(QLatin1String("name")).toString());
        entries.push_back(std::move(entry));
    }
    ordered_json body = ordered_json::object();
    body["channels"] = std::move(entries);
    body["hours"] = hours;
    // Here the device pair travels in the query, and the body holds only the channels and hours.
    auto calling = call(QStringLiteral("/api/epg.php"), HttpMethod::Post, dumped(body),
                        {{QStringLiteral("device_id"), deviceId}, {QStringLiteral("device_key"), deviceKey}});
    const QByteArray answer = co_await std::move(calling);
    // A two-day guide of a hundred channels is a megabyte; it is read beside the UI thread.
    QFuture<QList<PooledChannelGuide>> decoding = QtConcurrent::run([answer] { return pooledGuideFrom(answer); });
    // The worker has its own copy of the answer, so it depends neither on this object nor on this
    // coroutine's frame. Awaiting the future leaves the calling thread free in the meantime.
    co_return co_await decoding;
}

// Has three outcomes: a filled map, an empty map (nothing to ask, or no usable logo in the answer)
// and none (the call failed or the body was unreadable). Failures derived from std::exception do
// not reach the caller.
QCoro::Task<std::optional<ChannelLogoMap>> ZelvonetApi::channelLogos(QList<ChannelLogoQuery> channels)
{
    QByteArray body = zelvonetLogoBody(channels);
    if (body.isEmpty())
        co_return ChannelLogoMap{};
    try {
        auto calling = call(QStringLiteral("/api/logo.php"), HttpMethod::Post, std::move(body));
        const QByteArray answer = co_await std::move(calling);
        std::optional<ChannelLogoMap> logos = zelvonetParseLogos(answer);
        if (!logos)
            qCInfo(zvZelvonet) << "logo.php answered something that is not a JSON object";
        co_return logos;
    } catch (const std::exception &) {
        // Logged by the call.
    }
    co_return std::nullopt;
}

// None means the service did not confirm with "ok": true. Otherwise the result is the name the
// service reports, which may differ from the one sent: asking for "TV" and being answered "TV 2"
// returns "TV 2". It is empty when a confirmed answer holds no name text.
QCoro::Task<std::optional<QString>> ZelvonetApi::renameDevice(QString deviceId, QString deviceKey, QString name)
{
    ordered_json body = devicePair(deviceId, deviceKey);
    body["name"] = utf8(name);
    auto calling = call(QStringLiteral("/api/device-rename.php"), HttpMethod::Post, dumped(body));
    const QJsonObject answer = asMap(co_await std::move(calling));
    if (!isTrue(answer, QLatin1String("ok")))
        co_return std::nullopt;
    const QJsonValue held = answer.value(QLatin1String("name"));
    co_return held.isString() ? held.toString() : QString();
}

// False covers both an answer without "ok": true and an HttpError, so it does not prove that the
// device still exists on the service.
QCoro::Task<bool> ZelvonetApi::deleteDevice(QString deviceId, QString deviceKey)
{
    try {
        auto calling = call(QStringLiteral("/api/delete-device.php"), HttpMethod::Post, dumped(devicePair(deviceId, deviceKey)));
        co_return isTrue(asMap(co_await std::move(calling)), QLatin1String("ok"));
    } catch (const HttpError &) {
        co_return false;
    }
}

QCoro::Task<RecordingStopOrder> ZelvonetApi::recordingStopOrdered(QString deviceId, QString deviceKey)
{
    // The await has to stay inside the try: a failure of the call is rethrown there, not where the
    // call is made.
    try {
        auto calling = call(QStringLiteral("/api/recording-orders.php"), HttpMethod::Post, dumped(devicePair(deviceId, deviceKey)));
        co_return recordingStopOrderFrom(asMap(co_await std::move(calling)));
    } catch (...) {
        // An order that cannot be read is no order: the recordings go on.
        co_return RecordingStopOrder{};
    }
}

// --- Line coordination ---------------------------------------------------------------------------

QCoro::Task<LineBusyAnswer> ZelvonetApi::lineBusy(QString deviceId, QString deviceKey, bool recovering, bool probing, QString lineKey)
{
    ordered_json body = devicePair(deviceId, deviceKey);
    // Both flags are sent as the number 1 and are left out when false.
    if (recovering)
        body["recovering"] = 1;
    if (probing)
        body["probing"] = 1;
    if (!lineKey.isEmpty())
        body["line_key"] = utf8(lineKey);
    auto calling = call(QStringLiteral("/api/line-busy.php"), HttpMethod::Post, dumped(body));
    co_return lineBusyAnswerFrom(asMap(co_await std::move(calling)));
}

QCoro::Task<int> ZelvonetApi::stopOtherRecordings(QString deviceId, QString deviceKey)
{
    auto calling = call(QStringLiteral("/api/stop-recording.php"), HttpMethod::Post, dumped(devicePair(deviceId, deviceKey)));
    const std::optional<int> stopped = stoppedCountFrom(asMap(co_await std::move(calling)));
    // An unreadable count is an error, because returning 0 would claim that no recording was
    // stopped.
    if (!stopped)
        throw HttpError(HttpErrorKind::Other, QStringLiteral("/api/stop-recording.php answered a count that is not a number"));
    co_return *stopped;
}

QCoro::Task<LineSwitchAnswer> ZelvonetApi::switchRequest(QString deviceId, QString deviceKey)
{
    auto calling = call(QStringLiteral("/api/switch-request.php"), HttpMethod::Post, dumped(devicePair(deviceId, deviceKey)));
    const std::optional<LineSwitchAnswer> answer = lineSwitchAnswerFrom(asMap(co_await std::move(calling)));
    // Without a readable request id the caller would have nothing to follow the switch by, so this
    // fails like a failed call.
    if (!answer)
        throw HttpError(HttpErrorKind::Other, QStringLiteral("/api/switch-request.php answered a request id that is not a number"));
    co_return *answer;
}

QString linkErrorText(LinkError error)
{
    switch (error) {
    case LinkError::invalidCode:
        return QStringLiteral("LinkError.invalidCode");
    case LinkError::tooManyAttempts:
        return QStringLiteral("LinkError.tooManyAttempts");
    case LinkError::sameDevice:
        return QStringLiteral("LinkError.sameDevice");
    case LinkError::tooManyLinks:
        return QStringLiteral("LinkError.tooManyLinks");
    case LinkError::network:
        // Leaves the switch for the shared return below, which also serves as the fallback for a
        // value outside the enum.
        break;
    }
    return QStringLiteral("LinkError.network");
}

// std::runtime_error keeps its own copy of the text, so what() stays valid. text() builds the same
// wording again as a QString; the two formats should be changed together.
LinkFailure::LinkFailure(LinkError error)
    : std::runtime_error(QStringLiteral("LinkFailure(%1)").arg(linkErrorText(error)).toStdString()), m_error(error)
{
}

QString LinkFailure::text() const
{
    return QStringLiteral("LinkFailure(%1)").arg(linkErrorText(m_error));
}

namespace {

// Tells "not given" from "given but empty": an unset value leaves the field out, while a set empty
// one is sent as "". Use putIfNonEmpty where an empty text should be left out as well.
void putIfGiven(ordered_json &body, const char *name, const std::optional<QString> &value)
{
    if (value)
        body[name] = utf8(*value);
}

void putIfNonEmpty(ordered_json &body, const char *name, const QString &value)
{
    if (!value.isEmpty())
        body[name] = utf8(value);
}

// For the endpoints that serve several operations at one address and pick one by "action": device
// links, device sync, device removal and history.
ordered_json actionBody(const QString &deviceId, const QString &deviceKey, const char *action)
{
    ordered_json body = devicePair(deviceId, deviceKey);
    body["action"] = action;
    return body;
}

} // namespace

QCoro::Task<ZelvonetSyncResponse> ZelvonetApi::sync(QString deviceId, QString deviceKey)
{
    auto calling = call(QStringLiteral("/api/sync.php"), HttpMethod::Get, {},
                        {{QStringLiteral("device_id"), deviceId}, {QStringLiteral("device_key"), deviceKey}});
    // An unreadable body arrives here as an empty object, so it does not throw in this method.
    co_return ZelvonetSyncResponse::fromJson(asMap(co_await std::move(calling)));
}

// Returns the number of playlists the service says it created. An empty list returns 0 without a
// request.
QCoro::Task<int> ZelvonetApi::pushPlaylists(QString deviceId, QString deviceKey, QList<PlaylistPushEntry> entries)
{
    if (entries.isEmpty())
        co_return 0;
    ordered_json list = ordered_json::array();
    for (const PlaylistPushEntry &e : std::as_const(entries)) {
        ordered_json entry = ordered_json::object();
        entry["local_id"] = utf8(e.localId);
        entry["name"] = utf8(e.name);
        entry["type"] = utf8(e.type);
        // These fields are sent only when filled, so an entry carries just the ones that apply to
        // it.
        putIfNonEmpty(entry, "server_url", e.serverUrl);
        putIfNonEmpty(entry, "epg_url", e.epgUrl);
        putIfNonEmpty(entry, "username", e.username);
        putIfNonEmpty(entry, "password", e.password);
        putIfNonEmpty(entry, "m3u_url", e.m3uUrl);
        list.push_back(std::move(entry));
    }
    ordered_json body = devicePair(deviceId, deviceKey);
    body["method"] = "push";
    body["playlists"] = std::move(list);
    auto calling = call(QStringLiteral("/api/playlists.php"), HttpMethod::Post, dumped(body));
    const QJsonValue created = asMap(co_await std::move(calling)).value(QLatin1String("created"));
    // The round trip through qint64 lets whole numbers through only: 3 is returned as 3, while 2.5
    // differs from 2 and falls through to 0.
    if (created.isDouble() && created.toDouble() == double(qint64(created.toDouble())))
        co_return int(created.toDouble());
    // A count sent as text is accepted too: " 4 " gives 4, while "four" gives 0. So 0 can also
    // mean that the count was missing or unreadable.
    if (created.isString()) {
        bool parsed = false;
        const int count = created.toString().trimmed().toInt(&parsed);
        if (parsed)
            co_return count;
    }
    co_return 0;
}

// The name is sent every time; the optional fields follow putIfGiven, so a caller can send an
// empty user name on purpose, or leave it unset to keep it out of the request. The operation is
// chosen by "method" in the body; the HTTP method is POST for push, update and delete alike.
QCoro::Task<void> ZelvonetApi::updatePlaylist(QString deviceId, QString deviceKey, qint64 id, PlaylistEdit edit)
{
    ordered_json body = devicePair(deviceId, deviceKey);
    body["method"] = "update";
    body["id"] = id;
    body["name"] = utf8(edit.name);
    putIfGiven(body, "server_url", edit.serverUrl);
    putIfGiven(body, "username", edit.username);
    putIfGiven(body, "password", edit.password);
    putIfGiven(body, "m3u_url", edit.m3uUrl);
    putIfGiven(body, "epg_url", edit.epgUrl);
    putIfNonEmpty(body, "pin", edit.pin);
    auto calling = call(QStringLiteral("/api/playlists.php"), HttpMethod::Post, dumped(body));
    co_await std::move(calling);
}

QCoro::Task<void> ZelvonetApi::deletePlaylist(QString deviceId, QString deviceKey, qint64 id, QString pin)
{
    ordered_json body = devicePair(deviceId, deviceKey);
    body["method"] = "delete";
    body["id"] = id;
    // Left out when empty, so a playlist without a PIN is not sent a blank one.
    putIfNonEmpty(body, "pin", pin);
    auto calling = call(QStringLiteral("/api/playlists.php"), HttpMethod::Post, dumped(body));
    co_await std::move(calling);
}

// Sends the complete list of ids with this device named as its own target.
QCoro::Task<void> ZelvonetApi::setDevicePlaylists(QString deviceId, QString deviceKey, QList<qint64> playlistIds)
{
    ordered_json body = devicePair(deviceId, deviceKey);
    body["target_device_id"] = utf8(deviceId);
    // Created as an array so that an empty selection goes out as []. A default-built value would
    // be written as null.
    ordered_json ids = ordered_json::array();
    for (const qint64 id : std::as_const(playlistIds))
        ids.push_back(id);
    body["playlist_ids"] = std::move(ids);
    auto calling = call(QStringLiteral("/api/device-playlists.php"), HttpMethod::Post, dumped(body));
    co_await std::move(calling);
}

// Turns two error statuses into answers. The first value of the result is false only on 403; the
// second says that the playlist is protected. 403 gives {false, true}, 404 gives {true, false},
// and a success gives true with the service's own "pin_protected". The id is sent as text here,
// not as a number as in updatePlaylist.
QCoro::Task<PlaylistPinCheck> ZelvonetApi::checkPlaylistPin(QString deviceId, QString deviceKey, QString serverId, QString pin)
{
    ordered_json body = devicePair(deviceId, deviceKey);
    body["id"] = utf8(serverId);
    putIfNonEmpty(body, "pin", pin);
    QByteArray answer;
    try {
        auto calling = call(QStringLiteral("/api/playlist-secret.php"), HttpMethod::Post, dumped(body));
        answer = co_await std::move(calling);
    } catch (const ServiceStatusError &error) {
        if (error.status() == 403)
            co_return PlaylistPinCheck{false, true};
        if (error.status() == 404)
            co_return PlaylistPinCheck{true, false};
        // Other statuses say nothing about the PIN and go on to the caller, as do transport
        // errors, which this handler does not turn into a result.
        throw;
    }
    co_return PlaylistPinCheck{true, isTrue(asMap(answer), QLatin1String("pin_protected"))};
}

QCoro::Task<QList<LinkedDevice>> ZelvonetApi::linkList(QString deviceId, QString deviceKey)
{
    auto calling = call(QStringLiteral("/api/device-link.php"), HttpMethod::Post, dumped(actionBody(deviceId, deviceKey, "list")));
    co_return LinkedDevice::listFrom(asMap(co_await std::move(calling)));
}

// With renew the service is asked for a new code, otherwise for the current one. None is passed on
// when the answer holds no code that LinkCode can read.
QCoro::Task<std::optional<LinkCode>> ZelvonetApi::linkCode(QString deviceId, QString deviceKey, bool renew)
{
    auto calling = call(QStringLiteral("/api/device-link.php"), HttpMethod::Post,
                        dumped(actionBody(deviceId, deviceKey, renew ? "code_new" : "code_get")));
    co_return LinkCode::fromAnswer(asMap(co_await std::move(calling)));
}

// Combines the status with the "error" text of the body; a body that is not JSON gives no usable
// text, so the status decides alone. Status 400 with "too_many_links" gives tooManyLinks, and 500
// with an HTML page gives network.
LinkError ZelvonetApi::claimFailure(int status, const QByteArray &body)
{
    const QString error = jsonTextOf(asMap(body).value(QLatin1String("error")));
    // The order settles conflicts: 429 wins over whatever the body says, while 404 is tested last,
    // so a 404 carrying "same_device" is still reported as sameDevice.
    if (status == 429 || error == QLatin1String("too_many_attempts"))
        return LinkError::tooManyAttempts;
    if (error == QLatin1String("same_device"))
        return LinkError::sameDevice;
    if (error == QLatin1String("too_many_links"))
        return LinkError::tooManyLinks;
    if (status == 404 || error == QLatin1String("invalid_code"))
        return LinkError::invalidCode;
    return LinkError::network;
}

// Returns the name of the device that was linked. Failures of the request come out as LinkFailure,
// so a screen has one type to handle.
QCoro::Task<QString> ZelvonetApi::linkClaim(QString deviceId, QString deviceKey, QString code, QString pin)
{
    ordered_json body = actionBody(deviceId, deviceKey, "claim");
    body["code"] = utf8(code);
    // Sent even when empty, unlike the PIN of the playlist calls.
    body["pin"] = utf8(pin);
    QByteArray answer;
    try {
        auto calling = call(QStringLiteral("/api/device-link.php"), HttpMethod::Post, dumped(body));
        answer = co_await std::move(calling);
    } catch (const ServiceStatusError &error) {
        throw LinkFailure(claimFailure(error.status(), error.body()));
    } catch (const HttpError &error) {
        // No answer body is at hand here, so only the status can choose the reason; without a
        // telling status it becomes LinkError::network.
        throw LinkFailure(claimFailure(error.status(), {}));
    }
    const QJsonValue device = asMap(answer).value(QLatin1String("device"));
    // The claim has already succeeded at this point. A missing device or name must not turn it
    // into a failure, so a general word stands in.
    if (!device.isObject())
        co_return QStringLiteral("Device");
    const QJsonValue name = device.toObject().value(QLatin1String("name"));
    if (name.isUndefined() || name.isNull())
        co_return QStringLiteral("Device");
    co_return jsonTextOf(name);
}

// Unlike deleteDevice, a failed call throws here; false means only that the answer did not hold
// "ok": true.
QCoro::Task<bool> ZelvonetApi::linkRemove(QString deviceId, QString deviceKey, QString otherDeviceId)
{
    ordered_json body = actionBody(deviceId, deviceKey, "unlink");
    body["other_device"] = utf8(otherDeviceId);
    auto calling = call(QStringLiteral("/api/device-link.php"), HttpMethod::Post, dumped(body));
    co_return isTrue(asMap(co_await std::move(calling)), QLatin1String("ok"));
}

QCoro::Task<QJsonObject> ZelvonetApi::friends(QString deviceId, QString deviceKey, FriendsFields fields)
{
    ordered_json body = devicePair(deviceId, deviceKey);
    // Fields keep the caller's order and JSON types. They are written after the device pair, so a
    // field named device_id or device_key would replace that value.
    for (const auto &[name, value] : std::as_const(fields))
        body[utf8(name)] = orderedValue(value);
    auto calling = call(QStringLiteral("/api/friends.php"), HttpMethod::Post, dumped(body));
    co_return asMap(co_await std::move(calling));
}

// --- Cross-device sync ----------------------------------------------------------------------------

namespace {

const QString kDeviceSyncPath = QStringLiteral("/api/device-sync.php");
const QString kDeviceRemovePath = QStringLiteral("/api/device-remove.php");

// The optional descriptive texts that favourites and group members have in common, kept in one
// place so both rows use the same field names. Unset ones are left out.
void putOptionalTexts(ordered_json &row, const OptText &title, const OptText &imageUrl, const OptText &year,
                      const OptText &containerExt, const OptText &categoryId)
{
    putIfGiven(row, "title", title);
    putIfGiven(row, "image_url", imageUrl);
    putIfGiven(row, "year", year);
    putIfGiven(row, "container_ext", containerExt);
    putIfGiven(row, "category_id", categoryId);
}

ordered_json favouriteRow(const Favourite &f)
{
    ordered_json row = ordered_json::object();
    row["profile_id"] = utf8(f.profileId);
    row["content_type"] = utf8(f.contentType);
    row["content_id"] = utf8(f.contentId);
    row["playlist_id"] = utf8(f.playlistId);
    row["added_at"] = f.addedAt;
    row["is_adult"] = f.isAdult;
    row["position"] = f.position;
    putOptionalTexts(row, f.title, f.imageUrl, f.year, f.containerExt, f.categoryId);
    return row;
}

ordered_json groupRow(const MediaGroup &g)
{
    ordered_json row = ordered_json::object();
    row["id"] = utf8(g.id);
    row["profile_id"] = utf8(g.profileId);
    row["content_type"] = utf8(g.contentType);
    row["name"] = utf8(g.name);
    row["position"] = g.position;
    row["created_at"] = g.createdAt;
    return row;
}

ordered_json memberRow(const MediaGroupMember &m)
{
    ordered_json row = ordered_json::object();
    row["group_id"] = utf8(m.groupId);
    row["content_id"] = utf8(m.contentId);
    row["playlist_id"] = utf8(m.playlistId);
    row["added_at"] = m.addedAt;
    row["is_adult"] = m.isAdult;
    row["position"] = m.position;
    putOptionalTexts(row, m.title, m.imageUrl, m.year, m.containerExt, m.categoryId);
    return row;
}

// Carries no title or picture, only what identifies the hidden item. The time is left out when it
// is not known.
ordered_json hiddenRow(const HiddenPushRow &h)
{
    ordered_json row = ordered_json::object();
    row["content_type"] = utf8(h.contentType);
    row["content_id"] = utf8(h.contentId);
    row["playlist_id"] = utf8(h.playlistId);
    if (h.addedAt)
        row["added_at"] = *h.addedAt;
    return row;
}

// Applies one row writer to a list and keeps its order. An empty list becomes [], not null, so a
// pushed state shows an empty section as such.
template <typename Row>
ordered_json rowsOf(const QList<Row> &rows, ordered_json (*write)(const Row &))
{
    ordered_json list = ordered_json::array();
    for (const Row &row : rows)
        list.push_back(write(row));
    return list;
}

// The answer as an object. Here a body that holds none fails the call: read leniently it would
// say "no deletions" or "removed 0", and a page some proxy put in its place would pass for a
// delivery.
std::optional<QJsonObject> objectAnswer(const QByteArray &body)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(body, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    return document.object();
}

// Objects pass through; otherwise it throws an error that names the path. syncRemove and
// syncDeletions rely on this, as they must not take a foreign page for a result.
QJsonObject requireObject(const QByteArray &body, const QString &path)
{
    std::optional<QJsonObject> answer = objectAnswer(body);
    if (!answer)
        throw HttpError(HttpErrorKind::Other, path + QStringLiteral(" answered something that is not a JSON object"));
    return *std::move(answer);
}

} // namespace

// The four lists are present even when empty, so the body describes the whole state and not a
// change to it.
QByteArray ZelvonetApi::syncPushBody(const QString &deviceId, const QString &deviceKey, const SyncPushState &state)
{
    ordered_json rows = ordered_json::object();
    rows["favourites"] = rowsOf(state.favourites, &favouriteRow);
    rows["groups"] = rowsOf(state.groups, &groupRow);
    rows["group_members"] = rowsOf(state.members, &memberRow);
    rows["hidden"] = rowsOf(state.hidden, &hiddenRow);
    ordered_json body = actionBody(deviceId, deviceKey, "push");
    body["state"] = std::move(rows);
    return dumped(body);
}

QByteArray ZelvonetApi::playlistStylesBody(const QString &deviceId, const QString &deviceKey, const PlaylistStyleList &styles)
{
    ordered_json map = ordered_json::object();
    for (const auto &[playlistId, style] : styles) {
        ordered_json entry = ordered_json::object();
        // An unset colour or icon is sent as an explicit null, while an unset or empty name is
        // left out. Both branches are wrapped in ordered_json because ?: needs one common type.
        entry["colour"] = style.colour ? ordered_json(*style.colour) : ordered_json(nullptr);
        entry["icon"] = style.icon ? ordered_json(*style.icon) : ordered_json(nullptr);
        if (style.name && !style.name->isEmpty())
            entry["name"] = utf8(*style.name);
        // Keyed by playlist id: if an id appears twice in the list, the later style replaces the
        // earlier one.
        map[utf8(playlistId)] = std::move(entry);
    }
    ordered_json body = actionBody(deviceId, deviceKey, "playlist_style");
    body["styles"] = std::move(map);
    return dumped(body);
}

QByteArray ZelvonetApi::syncRemoveBody(const QString &deviceId, const QString &deviceKey, const QString &kind,
                                       const QList<Tombstone> &items)
{
    ordered_json list = ordered_json::array();
    for (const Tombstone &item : items) {
        ordered_json entry = ordered_json::object();
        // The fields of a deletion are copied in their stored order, with numbers staying numbers
        // and texts staying texts.
        for (const auto &[name, value] : item.fields)
            entry[utf8(name)] = orderedValue(value);
        list.push_back(std::move(entry));
    }
    ordered_json body = actionBody(deviceId, deviceKey, "remove");
    body["kind"] = utf8(kind);
    body["items"] = std::move(list);
    return dumped(body);
}

QCoro::Task<RemoteSyncState> ZelvonetApi::syncPull(QString deviceId, QString deviceKey)
{
    auto calling = call(kDeviceSyncPath, HttpMethod::Post, dumped(actionBody(deviceId, deviceKey, "pull")));
    const QByteArray answer = co_await std::move(calling);
    // Four thousand rows each way are a few megabytes of JSON; they are read beside the UI thread.
    QFuture<std::optional<RemoteSyncState>> decoding = QtConcurrent::run([answer]() -> std::optional<RemoteSyncState> {
        // Returns none for a bad body rather than throwing on the worker; the coroutine raises the
        // error after it has resumed.
        const std::optional<QJsonObject> object = objectAnswer(answer);
        if (!object)
            return std::nullopt;
        return RemoteSyncState::fromJson(*object);
    });
    std::optional<RemoteSyncState> state = co_await decoding;
    // Read as an empty state, a broken answer would look like an account with no synced rows, so
    // it fails the pull.
    if (!state)
        throw HttpError(HttpErrorKind::Other, kDeviceSyncPath + QStringLiteral(" answered something that is not a JSON object"));
    co_return *std::move(state);
}

// Returning normally is not enough to count the push as delivered: the result says whether the
// answer confirms it.
QCoro::Task<bool> ZelvonetApi::syncPushState(QString deviceId, QString deviceKey, SyncPushState state)
{
    auto calling = call(kDeviceSyncPath, HttpMethod::Post, syncPushBody(deviceId, deviceKey, state));
    co_return syncConfirmedFrom(asMap(co_await std::move(calling)));
}

QCoro::Task<int> ZelvonetApi::pushPlaylistStyles(QString deviceId, QString deviceKey, PlaylistStyleList styles)
{
    auto calling = call(kDeviceSyncPath, HttpMethod::Post, playlistStylesBody(deviceId, deviceKey, styles));
    co_return savedStylesFrom(asMap(co_await std::move(calling)));
}

QCoro::Task<QStringList> ZelvonetApi::syncPlaylistsFromLinked(QString deviceId, QString deviceKey)
{
    auto calling = call(kDeviceSyncPath, HttpMethod::Post, dumped(actionBody(deviceId, deviceKey, "playlists")));
    co_return addedPlaylistsFrom(asMap(co_await std::move(calling)));
}

// Asks for the stamp alone, without pulling the rows. None is passed on when the answer holds no
// stamp that can be read.
QCoro::Task<std::optional<qint64>> ZelvonetApi::syncStamp(QString deviceId, QString deviceKey)
{
    auto calling = call(kDeviceSyncPath, HttpMethod::Post, dumped(actionBody(deviceId, deviceKey, "stamp")));
    co_return syncStampFrom(asMap(co_await std::move(calling)));
}

// Two checks stand before the result: the body must be a JSON object, and its count must be
// readable. Only then may the caller treat the deletions as delivered.
QCoro::Task<int> ZelvonetApi::syncRemove(QString deviceId, QString deviceKey, QString kind, QList<Tombstone> items)
{
    auto calling = call(kDeviceRemovePath, HttpMethod::Post, syncRemoveBody(deviceId, deviceKey, kind, items));
    const std::optional<int> removed = removedCountFrom(requireObject(co_await std::move(calling), kDeviceRemovePath));
    if (!removed)
        throw HttpError(HttpErrorKind::Other, QStringLiteral("/api/device-remove.php answered a count that is not a number"));
    co_return *removed;
}

QCoro::Task<SyncDeletions> ZelvonetApi::syncDeletions(QString deviceId, QString deviceKey, qint64 cursor)
{
    ordered_json body = actionBody(deviceId, deviceKey, "since");
    body["cursor"] = cursor;
    auto calling = call(kDeviceRemovePath, HttpMethod::Post, dumped(body));
    // The cursor that was sent also goes to the parser, next to the answer. An unreadable cursor
    // fails the call, since the caller would have no sound point to continue from.
    const std::optional<SyncDeletions> answer = syncDeletionsFrom(requireObject(co_await std::move(calling), kDeviceRemovePath), cursor);
    if (!answer)
        throw HttpError(HttpErrorKind::Other, QStringLiteral("/api/device-remove.php answered a cursor that is not a number"));
    co_return *answer;
}

// --- Cross-device history and the account's devices ---------------------------------------------

namespace {

const QString kHistoryPath = QStringLiteral("/api/history.php");

ordered_json historyRow(const WatchHistoryData &h)
{
    ordered_json row = ordered_json::object();
    row["profile_id"] = utf8(h.profileId);
    row["content_type"] = utf8(h.contentType);
    row["content_id"] = utf8(h.contentId);
    putIfGiven(row, "series_id", h.seriesId);
    row["playlist_id"] = utf8(h.playlistId);
    putIfGiven(row, "category_id", h.categoryId);
    row["position_secs"] = h.positionSeconds;
    if (h.durationSeconds)
        row["duration_secs"] = *h.durationSeconds;
    // Sent as a thousandth of the stored value: 1700000000000 goes out as 1700000000. The added_at
    // of favourites and group members is sent as stored, so the two must not be treated alike.
    row["watched_at"] = h.watchedAt / 1000;
    row["completed"] = h.completed;
    row["is_adult"] = h.isAdult;
    putIfGiven(row, "title", h.title);
    putIfGiven(row, "image_url", h.imageUrl);
    putIfGiven(row, "container_ext", h.containerExt);
    putIfGiven(row, "year", h.year);
    putIfGiven(row, "episode_label", h.episodeLabel);
    return row;
}

} // namespace

QByteArray ZelvonetApi::historyPushBody(const QString &deviceId, const QString &deviceKey, const QList<WatchHistoryData> &rows)
{
    ordered_json body = actionBody(deviceId, deviceKey, "push");
    body["rows"] = rowsOf(rows, &historyRow);
    return dumped(body);
}

// Returns how many rows the service reports as saved, which the caller can compare with the number
// sent. An empty list returns 0 without a request.
QCoro::Task<int> ZelvonetApi::pushHistory(QString deviceId, QString deviceKey, QList<WatchHistoryData> rows)
{
    if (rows.isEmpty())
        co_return 0;
    auto calling = call(kHistoryPath, HttpMethod::Post, historyPushBody(deviceId, deviceKey, rows));
    const std::optional<int> saved = historySavedFrom(asMap(co_await std::move(calling)));
    if (!saved)
        throw HttpError(HttpErrorKind::Other, QStringLiteral("/api/history.php answered a saved count that is not a number"));
    co_return *saved;
}

QCoro::Task<QList<RemoteHistoryRow>> ZelvonetApi::pullHistory(QString deviceId, QString deviceKey)
{
    auto calling = call(kHistoryPath, HttpMethod::Post, dumped(actionBody(deviceId, deviceKey, "pull")));
    std::optional<QList<RemoteHistoryRow>> rows = remoteHistoryFrom(asMap(co_await std::move(calling)));
    // A row that cannot be read fails the whole pull, so the caller does not get a shortened
    // history that looks complete.
    if (!rows)
        throw HttpError(HttpErrorKind::Other, QStringLiteral("/api/history.php answered a row whose number field is not a number"));
    co_return *std::move(rows);
}

QCoro::Task<QList<AccountDevice>> ZelvonetApi::accountDevices(QString deviceId, QString deviceKey)
{
    auto calling = call(QStringLiteral("/api/devices.php"), HttpMethod::Post, dumped(devicePair(deviceId, deviceKey)));
    // An unreadable body reaches the parser as an empty object; only a failed call throws from
    // here.
    co_return accountDevicesFrom(asMap(co_await std::move(calling)));
}

} // namespace zv
