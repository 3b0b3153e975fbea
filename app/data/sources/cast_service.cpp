/*
 * Finds receivers over DNS-SD, opens a session to one and plays a URL on it, through the local
 * relay or straight from the source. connectAndLoad drops the previous session, picks the URL,
 * opens a session, waits until it is connected, sends LOAD and waits for a verdict; castMedia
 * repeats just the URL and LOAD steps on a session that is already up. Replies arrive in
 * onMessage, which settles the one-shot a waiting coroutine holds. A wait can be overtaken by a
 * disconnect or by the service's destruction, so the life check, the generation counter or the
 * session pointer is tested again before shared state is touched.
 */
#include "data/sources/cast_service.h"

#include "core/async/ready_latch.h"
#include "core/async/timeout.h"
#include "core/crash/scrub_secrets.h"
#include "core/prefs/preferences_store.h"

#include <QHostAddress>
#include <QJsonArray>
#include <QJsonValue>
#include <QLoggingCategory>
#include <QRegularExpression>

#include <exception>
#include <utility>

Q_LOGGING_CATEGORY(lcCast, "zv.cast")

namespace zv {

using namespace std::chrono_literals;

namespace {

const QString kReceiverNamespace = QStringLiteral("urn:x-cast:com.google.cast.receiver");
const QString kMediaNamespace = QStringLiteral("urn:x-cast:com.google.cast.media");
const QString kClosedText = QStringLiteral("cast connection closed");
constexpr auto kBrowseFor = 4s;
// The timeout error in connectAndLoad spells this limit out as 12s, and the log line in
// loadAndAwait spells out the next one as 20s, so number and text have to change together.
constexpr auto kConnectLimit = 12s;
constexpr auto kVerdictLimit = 20s;
constexpr auto kRedirectHopLimit = 6s;
constexpr int kRedirectHops = 4;

// Lines carry receiver names, refusal reasons and URL labels, so they pass through scrubSecrets
// before they reach the log.
void castLog(const QString &line)
{
    qCInfo(lcCast).noquote() << scrubSecrets(line);
}

QString boolText(bool value)
{
    return value ? QStringLiteral("true") : QStringLiteral("false");
}

// JSON numbers arrive as doubles, so an id counts just when it survives the round trip through
// qint64: 5.0 gives 5, while 5.5 and the string "5" give none.
std::optional<qint64> integerOf(const QJsonValue &value)
{
    if (!value.isDouble())
        return std::nullopt;
    const double number = value.toDouble();
    if (number != static_cast<double>(static_cast<qint64>(number)))
        return std::nullopt;
    return static_cast<qint64>(number);
}

// Works on the text alone, without a name lookup: QHostAddress is null for anything that is not an
// address literal, so an ordinary host name counts as not loopback. The spellings with a trailing
// dot are the fully qualified forms of the same names.
bool isLoopbackName(const QString &host)
{
    const QString lower = host.toLower();
    if (lower == QLatin1String("localhost") || lower == QLatin1String("localhost.") || lower.endsWith(QLatin1String(".localhost"))
        || lower.endsWith(QLatin1String(".localhost.")))
        return true;
    const QHostAddress address(host);
    return !address.isNull() && address.isLoopback();
}

// A one-shot completion: completed, failed, or still open.
struct OneShot
{
    ReadyLatch latch;
    std::exception_ptr error;

    // Open here means undecided, the reverse of the latch, which opens once the outcome is known.
    // The first outcome wins; a later complete or fail changes nothing.
    bool isOpen() const { return !latch.isOpen(); }
    void complete()
    {
        if (isOpen())
            latch.open();
    }
    void fail(std::exception_ptr why)
    {
        if (!isOpen())
            return;
        // Stored before the latch opens, because settled reads the error as soon as its wait ends.
        error = std::move(why);
        latch.open();
    }
};

// Holds its own reference to the shot, so the wait stays valid when freshVerdict puts another one
// in its place.
QCoro::Task<void> settled(std::shared_ptr<OneShot> shot)
{
    co_await shot->latch.wait();
    if (shot->error)
        std::rethrow_exception(shot->error);
}

// Takes the first address with a dot and no colon, which is plain IPv4; an IPv6 address with an
// embedded dotted part is passed over. Without one the first address listed is used, and an empty
// list gives an empty string, which discover skips.
QString pickHost(const QStringList &addresses)
{
    for (const QString &address : addresses) {
        if (address.contains(QLatin1Char('.')) && !address.contains(QLatin1Char(':')))
            return address;
    }
    return addresses.isEmpty() ? QString() : addresses.first();
}

// An empty TXT value counts as missing, so a receiver that gives neither key is still listed under
// its instance name.
QString receiverName(const DnsSdService &service)
{
    for (const char *key : {"fn", "md"}) {
        const QString value = service.txt.value(QLatin1String(key));
        if (!value.isEmpty())
            return value;
    }
    return service.instanceName;
}

} // namespace

CastLoadException::CastLoadException(const QString &reason)
    : std::runtime_error(("CastLoadException: " + reason).toStdString()), m_reason(reason)
{
}

// Turns one payload into a verdict for onMessage. A message that is neither a load failure nor a
// usable MEDIA_STATUS comes back with none of its fields set here.
CastMessageReading readCastMessage(const QJsonObject &payload)
{
    CastMessageReading reading;
    const QString type = payload.value(QLatin1String("type")).toString();
    if (type == QLatin1String("LOAD_FAILED") || type == QLatin1String("LOAD_CANCELLED")) {
        // The trim drops the joining space when no reason is given: LOAD_FAILED alone gives
        // "LOAD_FAILED", not the same word with a space after it.
        reading.reason = (type + QLatin1Char(' ') + payload.value(QLatin1String("reason")).toString()).trimmed();
        reading.verdict = CastLoadVerdict::refused;
        return reading;
    }
    if (type != QLatin1String("MEDIA_STATUS"))
        return reading;
    const QJsonValue list = payload.value(QLatin1String("status"));
    if (!list.isArray() || list.toArray().isEmpty() || !list.toArray().first().isObject())
        return reading;
    const QJsonObject status = list.toArray().first().toObject();
    // Read before the player state is judged, so a refusal also names its media session and
    // onMessage can tell an old session's end from the new one's.
    reading.mediaSessionId = integerOf(status.value(QLatin1String("mediaSessionId")));
    const QJsonValue playerState = status.value(QLatin1String("playerState"));
    const QJsonValue idleReason = status.value(QLatin1String("idleReason"));
    // IDLE is a refusal just when a reason other than FINISHED comes with it. IDLE without a
    // reason, or after a normal end, sets no verdict and leaves the load waiting.
    if (playerState == QLatin1String("IDLE") && idleReason.isString() && idleReason != QLatin1String("FINISHED")) {
        reading.reason = QStringLiteral("IDLE/") + idleReason.toString();
        reading.verdict = CastLoadVerdict::refused;
    } else if (playerState == QLatin1String("PLAYING")) {
        reading.reason = QStringLiteral("PLAYING");
        reading.verdict = CastLoadVerdict::playing;
    } else if (playerState == QLatin1String("BUFFERING")) {
        reading.reason = QStringLiteral("BUFFERING");
        reading.verdict = CastLoadVerdict::buffering;
    }
    return reading;
}

// The start position in whole seconds, cut and not rounded: 90.9 s gives 90. Live items, relayed
// streams and positions at or before zero start at 0.
int castStartSeconds(bool live, std::chrono::microseconds startAt, bool relayed)
{
    if (live || relayed || startAt.count() <= 0)
        return 0;
    return static_cast<int>(std::chrono::duration_cast<std::chrono::seconds>(startAt).count());
}

// Shows the host and at most the last path segment, and that one just when it looks like a numeric
// stream id or a short media file name. For a path /a/b/123.ts the label ends in /…/123.ts; other
// segments and the query are left out, since they may carry account details. A URL that does not
// parse strictly gives "?".
QString castLogLabel(const QString &url)
{
    const QUrl parsed(url, QUrl::StrictMode);
    if (!parsed.isValid() || parsed.host().isEmpty())
        return QStringLiteral("?");
    const QStringList segments = parsed.path().split(QLatin1Char('/'), Qt::SkipEmptyParts);
    const QString last = segments.isEmpty() ? QString() : segments.last();
    static const QRegularExpression streamId(QStringLiteral("^\\d{1,12}(\\.[A-Za-z0-9]{1,5})?$"));
    static const QRegularExpression mediaFile(QStringLiteral("^[A-Za-z0-9_-]{1,40}\\.(m3u8|ts|mp4|mkv|m4s|aac)$"));
    const bool plain = streamId.match(last).hasMatch() || mediaFile.match(last).hasMatch();
    return parsed.host() + QStringLiteral("/…/") + (plain ? last : QStringLiteral("…"));
}

// Looks for the extensions anywhere in the URL, query included, and the first rule in table order
// wins: a path ending in .mp4 with .m3u8 in its query is announced as HLS. The order of the table
// is therefore part of the result. Without a match HLS is assumed.
QString castContentType(const QString &url)
{
    static const std::pair<const char *, const char *> kRules[] = {
        {".m3u8", "application/x-mpegurl"}, {".mpd", "application/dash+xml"}, {".mp4", "video/mp4"},
        {".mkv", "video/x-matroska"},       {".webm", "video/webm"},          {".ts", "video/mp2t"},
    };
    const QString lower = url.toLower();
    for (const auto &[needle, type] : kRules) {
        if (lower.contains(QLatin1String(needle)))
            return QLatin1String(type);
    }
    return QStringLiteral("application/x-mpegurl");
}

// A loopback URL names this computer, which a receiver elsewhere would look for on itself, so it
// passes just when the receiver is on loopback too.
bool castItemReachable(const QString &url, const QString &receiverHost)
{
    const QUrl parsed(url);
    const QString scheme = parsed.scheme().toLower();
    if ((scheme != QLatin1String("http") && scheme != QLatin1String("https")) || parsed.host().isEmpty())
        return false;
    return !isLoopbackName(parsed.host()) || isLoopbackName(receiverHost);
}

// Decides whether one redirect target may be followed. A chain that began on loopback may go to
// any http or https host; otherwise loopback names and special-purpose address literals are
// refused. Host names other than loopback ones pass without being resolved.
bool castRedirectAllowed(const QUrl &target, bool fromLoopback)
{
    const QString scheme = target.scheme().toLower();
    if ((scheme != QLatin1String("http") && scheme != QLatin1String("https")) || target.host().isEmpty())
        return false;
    if (fromLoopback)
        return true;
    if (isLoopbackName(target.host()))
        return false;
    QHostAddress address(target.host());
    if (address.isNull())
        return true;
    bool mapped = false;
    // An IPv4 address wrapped in IPv6 form is unwrapped first, so that the checks below judge the
    // inner address: a mapped link-local address is refused as link-local.
    const quint32 v4 = address.toIPv4Address(&mapped);
    if (mapped)
        address = QHostAddress(v4);
    return !(address.isLoopback() || address.isLinkLocal() || address.isMulticast() || address.isBroadcast()
             || address == QHostAddress::AnyIPv4 || address == QHostAddress::AnyIPv6);
}

// Follows redirects by hand, with the client's own following turned off, so that each target
// passes castRedirectAllowed before it is requested. The result is the last permitted URL: if A
// leads to B and B to a refused C, it is B. An exception on the way gives back the original URL
// and not a half-followed one.
QCoro::Task<QString> resolveCastRedirects(QString url, HttpClientOptions options, Clock &clock)
{
    options.connectTimeout = kRedirectHopLimit;
    options.userAgent = QByteArrayLiteral("VLC/3.0.20 LibVLC/3.0.20");
    options.maxRedirects = 0;
    HttpClient client(std::move(options), clock);
    // Judged once from the starting URL, so the whole chain keeps the same rule however far it
    // moves.
    const bool fromLoopback = isLoopbackName(QUrl(url).host());
    QString reached = url;
    try {
        // At most four requests are sent. If the fourth answer is again a permitted redirect, its
        // target is returned without having been requested.
        for (int hop = 0; hop < kRedirectHops; ++hop) {
            const QUrl current(reached, QUrl::StrictMode);
            if (!current.isValid() || current.host().isEmpty())
                break;
            HttpRequest request;
            request.url = current;
            request.maxRedirects = 0;
            // The status and the Location header are all that is needed, and the body of a live
            // stream may have no end.
            request.stopAfterHead = true;
            request.timeout = kRedirectHopLimit;
            const HttpResponse answer = co_await client.send(std::move(request));
            if (answer.status < 300 || answer.status > 399)
                break;
            const QByteArray location = answer.headers.value("location").trimmed();
            if (location.isEmpty())
                break;
            // A Location may be relative, so it is resolved against the URL that sent it.
            const QUrl next = current.resolved(QUrl::fromEncoded(location));
            if (!castRedirectAllowed(next, fromLoopback))
                break;
            reached = next.toString(QUrl::FullyEncoded);
        }
    } catch (...) {
        client.close();
        co_return url;
    }
    client.close();
    co_return reached;
}

struct CastService::Impl
{
    CastServiceParts parts;
    CastTranscodeChannel transcode;

    std::unique_ptr<CastSession> session;
    std::optional<CastTarget> device;
    // The id the receiver reported last. release needs it for STOP, and the next load keeps it as
    // the stale one.
    std::optional<qint64> mediaSessionId;
    // LOAD and STOP draw from one counter. It starts at 1, which keeps 0 free for the receiver's
    // unsolicited reports.
    qint64 nextRequestId = 1;
    QMetaObject::Connection messages;
    // A session that ends while a load waits ends that wait.
    QMetaObject::Connection closes;

    // What the message handler settles: the latest load's first verdict.
    std::shared_ptr<OneShot> verdict;
    // The id of the LOAD being waited for. -1 matches no request, since the counter starts at 1
    // and grows.
    qint64 expectedRequestId = -1;
    std::optional<qint64> staleMediaSessionId;
    // castMedia's wait ends at any answer to its LOAD, not only PLAYING.
    bool anyAnswerSettles = false;
    // connectAndLoad's wait for the connected state.
    std::shared_ptr<OneShot> connecting;

    // What disconnect takes before it lets go of it.
    struct Taken
    {
        std::unique_ptr<CastSession> session;
        std::optional<qint64> mediaSessionId;
    };

    Clock &clock() const { return parts.clock ? *parts.clock : systemClock(); }

    // Off when there is no preferences store or the setting was not made.
    bool relayEnabled() const { return parts.prefs && parts.prefs->getBool(QStringLiteral("cast_relay_enabled")).value_or(false); }

    // The earlier shot is completed and not failed, so a load that a newer one overtakes stops
    // waiting without an error.
    void freshVerdict(bool anyAnswer)
    {
        if (verdict)
            verdict->complete();
        verdict = std::make_shared<OneShot>();
        anyAnswerSettles = anyAnswer;
    }

    // Sends one LOAD and returns its request id, by which the answer is recognised. Stream type
    // and start position depend on whether the relay runs at this moment, so the relay has to be
    // started or released before the call. A blank subtitle is left out and a blank title gets the
    // default.
    qint64 sendLoad(const QString &url, bool live, std::chrono::microseconds startAt, const std::optional<QString> &subtitle,
                    const std::optional<QString> &title)
    {
        const bool relayed = parts.relay->isRunning();
        QJsonObject metadata{{QStringLiteral("metadataType"), 0}};
        const QString shownTitle = title ? title->trimmed() : QString();
        metadata.insert(QStringLiteral("title"), shownTitle.isEmpty() ? QStringLiteral("ZelvoView") : shownTitle);
        if (subtitle && !subtitle->trimmed().isEmpty())
            metadata.insert(QStringLiteral("subtitle"), subtitle->trimmed());
        const QJsonObject media{
            {QStringLiteral("contentId"), url},
            {QStringLiteral("contentType"), castContentType(url)},
            {QStringLiteral("streamType"), streamType(live)},
            {QStringLiteral("metadata"), metadata},
        };
        const qint64 requestId = nextRequestId++;
        session->send(kMediaNamespace, QJsonObject{
                                           {QStringLiteral("type"), QStringLiteral("LOAD")},
                                           {QStringLiteral("requestId"), requestId},
                                           {QStringLiteral("autoplay"), true},
                                           {QStringLiteral("currentTime"), castStartSeconds(live, startAt, relayed)},
                                           {QStringLiteral("media"), media},
                                       });
        return requestId;
    }

    // A live item is announced as LIVE just when it goes direct; through the relay it is sent as
    // BUFFERED.
    QString streamType(bool live) const
    {
        return live && !parts.relay->isRunning() ? QStringLiteral("LIVE") : QStringLiteral("BUFFERED");
    }

    // Sorts one receiver message against the load that waits. With LOAD sent as id 5, a
    // LOAD_FAILED carrying id 5 or no id fails the wait, while one carrying 0 is dropped.
    void onMessage(const QJsonObject &payload)
    {
        const CastMessageReading reading = readCastMessage(payload);
        // Kept from any status, also when no load waits, so that a later STOP names the current
        // media session.
        if (reading.mediaSessionId)
            mediaSessionId = reading.mediaSessionId;
        const std::optional<qint64> requestId = integerOf(payload.value(QLatin1String("requestId")));
        const bool answersThisLoad = !requestId || *requestId == expectedRequestId;
        const bool open = verdict && verdict->isOpen();
        switch (reading.verdict) {
        case CastLoadVerdict::refused: {
            // An unsolicited report (request id 0) or the end of the session a retry replaced is
            // not about the load that waits.
            if (!answersThisLoad || (reading.mediaSessionId && reading.mediaSessionId == staleMediaSessionId))
                return;
            const QString reason = reading.reason.value_or(QStringLiteral("refused"));
            castLog(QStringLiteral("ZVCAST load FAILED: ") + reason);
            if (open)
                verdict->fail(std::make_exception_ptr(CastLoadException(reason)));
            return;
        }
        case CastLoadVerdict::playing:
            if (open) {
                castLog(QStringLiteral("ZVCAST receiver reached PLAYING"));
                verdict->complete();
            }
            return;
        case CastLoadVerdict::buffering:
            if (open) {
                castLog(QStringLiteral("ZVCAST receiver BUFFERING"));
                // connectAndLoad holds out for PLAYING, so there BUFFERING is just logged;
                // castMedia is content with it.
                if (anyAnswerSettles)
                    verdict->complete();
            }
            return;
        case CastLoadVerdict::nothingYet:
            // Here the id must be present and match, unlike for refusals, so a stray message
            // without an id does not pass for the answer to castMedia's LOAD.
            if (open && anyAnswerSettles && requestId && *requestId == expectedRequestId)
                verdict->complete();
            return;
        }
    }

    // What a LOAD is made of besides its URL.
    struct Item
    {
        CastTarget device;
        bool live = false;
        std::chrono::microseconds startAt{0};
        std::optional<QString> subtitle;
        std::optional<QString> title;
    };

    // Every wait below may outlive the service: `alive` says whether it still exists.
    QCoro::Task<void> loadAndAwait(QString url, Item item, LifeCheck alive)
    {
        // Sends LOAD and returns at PLAYING or when the time runs out. A refusal or a closed
        // session is thrown on to connectAndLoad, which decides about a retry. The session may
        // have been taken during the caller's last wait, hence the test first.
        if (!session)
            throw CastSessionError(kClosedText.toStdString());
        const bool relayed = parts.relay->isRunning();
        const int at = castStartSeconds(item.live, item.startAt, relayed);
        // Set before the send: sendLoad takes exactly this number, as nothing is awaited in
        // between, so even a very quick answer finds the right id.
        expectedRequestId = nextRequestId;
        castLog(QStringLiteral("ZVCAST LOAD to ") + item.device.name + QStringLiteral(" live=") + boolText(item.live)
                + QStringLiteral(" relay=") + boolText(relayed) + QStringLiteral(" stream=") + streamType(item.live)
                + QStringLiteral(" at=") + QString::number(at) + QStringLiteral("s type=") + castContentType(url)
                + QStringLiteral(" src=") + castLogLabel(url));
        // Copied, because the member may point to another load's shot by the time this one is
        // settled.
        const std::shared_ptr<OneShot> waiting = verdict;
        sendLoad(url, item.live, item.startAt, item.subtitle, item.title);
        try {
            co_await withTimeout(settled(waiting), kVerdictLimit, clock());
        } catch (const TimeoutError &) {
            if (alive)
                castLog(QStringLiteral("ZVCAST no verdict in 20s — proceeding anyway"));
        }
    }

    // Picks what the receiver is told to fetch: the relay's URL when the relay has something to
    // serve, else the direct one. When the service is gone it returns the plain URL, which the
    // callers drop after their own life check.
    QCoro::Task<QString> castUrlFor(QString url, bool live, QHostAddress receiver, LifeCheck alive)
    {
        CastRelay &relay = *parts.relay;
        if (live && relayEnabled()) {
            const std::optional<QString> source = transcode.start(url);
            std::optional<QString> relayUrl;
            try {
                // Without a transcoded source the relay pulls the original URL itself. A throw is
                // swallowed and ends the same way as no URL: the item is cast direct.
                relayUrl = co_await relay.start(source.value_or(url), receiver);
            } catch (...) {
            }
            if (!alive)
                co_return url;
            // start may also return a URL because its wait ran out, so a segment must exist before
            // the receiver is sent there.
            if (relayUrl && relay.segmentCount() >= 1)
                co_return *relayUrl;
            if (relayUrl)
                castLog(QStringLiteral("ZVCAST relay produced nothing (segs=%1 videoPid=%2) — casting the provider url instead")
                            .arg(relay.segmentCount())
                            .arg(relay.videoPid()));
            transcode.stop();
        } else if (!live && relayEnabled()) {
            // A recorded item goes through the relay just when vodStart supplies a file for it;
            // otherwise it is cast direct.
            if (const std::optional<QString> file = transcode.vodStart(url)) {
                std::optional<QString> relayUrl;
                try {
                    relayUrl = co_await relay.start(*file, receiver);
                } catch (...) {
                }
                if (!alive)
                    co_return url;
                if (relayUrl && relay.hasMedia())
                    co_return *relayUrl;
                if (relayUrl)
                    castLog(QStringLiteral("ZVCAST vod relay produced nothing (segs=%1) — casting the file direct").arg(relay.segmentCount()));
            }
            transcode.vodStop();
        }
        // Released before the direct URL is handed back, because sendLoad reads isRunning: a relay
        // still running would give the direct item the stream type and start position of a relayed
        // one.
        co_await releaseRelay(alive);
        if (!alive)
            co_return url;
        co_return co_await directUrlFor(url, live);
    }

    // Recorded items keep their URL. For live ones a .ts ending becomes .m3u8, so 123.ts is asked
    // for as 123.m3u8, and redirects are then followed here so that the receiver gets the final
    // address.
    QCoro::Task<QString> directUrlFor(QString url, bool live)
    {
        if (!live)
            co_return url;
        if (url.endsWith(QLatin1String(".ts")))
            url = url.left(url.size() - 3) + QStringLiteral(".m3u8");
        co_return co_await resolveCastRedirects(url, parts.redirectClient, clock());
    }

    // `evenIfIdle`: a disconnect also ends a start that still waits for its first segments.
    QCoro::Task<void> releaseRelay(LifeCheck alive, bool evenIfIdle = false)
    {
        // The relay stops before the transcodes, since it reads what they produce. Their members
        // belong to the service, so they are touched after the wait just if it still exists.
        if (evenIfIdle || parts.relay->isRunning()) {
            try {
                co_await parts.relay->stop();
            } catch (...) {
            }
            if (!alive)
                co_return;
        }
        transcode.stop();
        transcode.vodStop();
    }

    // Counts disconnects, so a connect that a disconnect overtook knows it.
    quint64 generation = 0;

    // Empties the session state in one go, without awaiting, so no other code sees it half
    // cleared. Raising the generation tells a connect that is still under way that it was
    // overtaken.
    Taken take()
    {
        ++generation;
        Taken taken{std::move(session), mediaSessionId};
        session.reset();
        device.reset();
        mediaSessionId.reset();
        // Cut before the session is closed, so its closing does not come back as a message or
        // state change for the next session.
        QObject::disconnect(messages);
        QObject::disconnect(closes);
        messages = {};
        closes = {};
        // Ends the waits of connectAndLoad and castMedia with an error; a shot already settled
        // ignores it. The list holds its own references, so the shots last through the loop even
        // if the members change.
        for (const auto &shot : {verdict, connecting}) {
            if (shot)
                shot->fail(std::make_exception_ptr(CastSessionError(kClosedText.toStdString())));
        }
        return taken;
    }

    // Sends STOP just when a media session is known and the connection is up; a session that was
    // overtaken while it came up has no id and is simply closed. Errors are swallowed, so that the
    // object is handed to deleteLater in either case.
    void release(Taken taken)
    {
        if (!taken.session)
            return;
        try {
            if (taken.mediaSessionId && taken.session->state() == CastSessionState::connected) {
                taken.session->send(kMediaNamespace, QJsonObject{
                                                         {QStringLiteral("type"), QStringLiteral("STOP")},
                                                         {QStringLiteral("mediaSessionId"), *taken.mediaSessionId},
                                                         {QStringLiteral("requestId"), nextRequestId++},
                                                     });
            }
            taken.session->close();
        } catch (...) {
        }
        // The session may be the sender of the signal that led here.
        taken.session.release()->deleteLater();
    }
};

CastService::CastService(CastServiceParts parts) : Notifier(std::nullopt), m_impl(std::make_unique<Impl>())
{
    m_impl->parts = std::move(parts);
    if (!m_impl->parts.relay)
        m_impl->parts.relay = makeIdleCastRelay();
}

CastService::~CastService()
{
    // Taking the state first fails the waits still open. release draws a request id from Impl, so
    // it has to run while Impl exists.
    Impl::Taken taken = m_impl->take();
    m_impl->transcode.stop();
    m_impl->transcode.vodStop();
    m_impl->release(std::move(taken));
}

// Browses for four seconds and returns the receivers in the order they first resolved. It throws
// when there is no browser or browsing cannot start. After the sleep it uses just its own locals,
// so it does not depend on the service still being there.
QCoro::Task<QList<CastTarget>> CastService::discover()
{
    Clock &clock = m_impl->clock();
    std::unique_ptr<DnsSdBrowser> browser =
        m_impl->parts.browsers ? m_impl->parts.browsers(QStringLiteral("_googlecast._tcp")) : nullptr;
    if (!browser)
        throw DnsSdError("no way to browse for receivers here");
    // The list keeps first-seen order and the hash the newest data: resolving A, B and A again
    // gives A, B, with A's latest address.
    QStringList order;
    QHash<QString, CastTarget> found;
    QList<QMetaObject::Connection> subscription;
    DnsSdBrowser *raw = browser.get();
    const auto unsubscribe = [&subscription] {
        for (const auto &connection : subscription)
            QObject::disconnect(connection);
        subscription.clear();
    };
    try {
        raw->initialise();
        subscription << QObject::connect(raw, &DnsSdBrowser::serviceFound, raw,
                                         [raw](const DnsSdService &service) { raw->resolve(service); });
        // The handler writes to this coroutine's locals by reference, so it must be disconnected
        // before they go away; both ways out call unsubscribe.
        subscription << QObject::connect(raw, &DnsSdBrowser::serviceResolved, raw, [&order, &found](const DnsSdService &service) {
            const QString host = pickHost(service.hostAddresses);
            if (host.isEmpty())
                return;
            if (!found.contains(service.instanceName))
                order << service.instanceName;
            found.insert(service.instanceName, CastTarget{service.instanceName, receiverName(service), host, service.port});
        });
        raw->startBrowsing();
    } catch (...) {
        unsubscribe();
        raw->stopBrowsing();
        throw;
    }
    co_await clock.sleep(kBrowseFor);
    unsubscribe();
    raw->stopBrowsing();
    QList<CastTarget> targets;
    for (const QString &name : std::as_const(order))
        targets << found.value(name);
    co_return targets;
}

// Connects to a receiver and plays the item there. It throws on failure and returns once the
// receiver plays or has stayed silent for the verdict limit. The device becomes the published
// state just at the end, so listeners do not see a connection whose load failed.
QCoro::Task<void> CastService::connectAndLoad(CastTarget device, bool live, std::chrono::microseconds startAt,
                                              std::optional<QString> subtitle, std::optional<QString> title, QString url)
{
    const LifeCheck alive = lifeCheck();
    const auto closedError = [] { return CastSessionError(kClosedText.toStdString()); };
    co_await disconnect();
    if (!alive)
        throw closedError();
    // Tested after the disconnect, so an item out of the receiver's reach still ends the previous
    // cast.
    if (!castItemReachable(url, device.host))
        throw CastSessionError("the receiver cannot reach this item");

    // Read after the disconnect above, which raises it too. If that left it at 3 and it reads 4
    // after a later wait, another disconnect or connect came in and this one gives up.
    const quint64 generation = m_impl->generation;
    const QString castUrl = co_await m_impl->castUrlFor(url, live, QHostAddress(device.host), alive);
    if (!alive || m_impl->generation != generation)
        throw closedError();

    // Kept as a pointer because C++ allows no co_await inside a catch block, and the cleanup has
    // to await disconnect before the error is rethrown.
    std::exception_ptr failure;
    std::unique_ptr<CastSession> started;
    try {
        started = co_await m_impl->parts.sessions(device);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!alive)
        throw closedError();
    if (started && m_impl->generation != generation) {
        // Disconnected while the session came up: it is not ours to keep.
        m_impl->release(Impl::Taken{std::move(started), std::nullopt});
        throw closedError();
    }
    if (failure || !started) {
        co_await disconnect();
        if (failure)
            std::rethrow_exception(failure);
        throw closedError();
    }

    Impl &impl = *m_impl;
    // Remembered to tell after a wait whether the service still holds this same session; those
    // later checks compare the pointer without following it.
    CastSession *session = started.get();
    impl.session = std::move(started);
    impl.device = device;
    impl.mediaSessionId.reset();
    impl.staleMediaSessionId.reset();
    impl.expectedRequestId = -1;
    // Has to exist before the handlers below are connected, as they settle it.
    impl.freshVerdict(false);
    // The session is also the context object, so the connection ends with it at the latest; take
    // cuts it earlier.
    impl.messages = QObject::connect(session, &CastSession::message, session, [&impl](const QJsonObject &payload) { impl.onMessage(payload); });

    impl.closes = QObject::connect(session, &CastSession::stateChanged, session, [&impl](CastSessionState state) {
        if (state == CastSessionState::closed && impl.verdict)
            impl.verdict->fail(std::make_exception_ptr(CastSessionError(kClosedText.toStdString())));
    });

    auto connected = std::make_shared<OneShot>();
    impl.connecting = connected;
    const QMetaObject::Connection stateWatch =
        QObject::connect(session, &CastSession::stateChanged, session, [connected](CastSessionState state) {
            if (state == CastSessionState::connected)
                connected->complete();
            else if (state == CastSessionState::closed)
                connected->fail(std::make_exception_ptr(CastSessionError(kClosedText.toStdString())));
        });
    // The session may have connected or closed before the watch was set up, and that signal will
    // not come again. Should both report it, the one-shot ignores the second.
    if (session->state() == CastSessionState::connected)
        connected->complete();
    else if (session->state() == CastSessionState::closed)
        connected->fail(std::make_exception_ptr(CastSessionError(kClosedText.toStdString())));
    session->send(kReceiverNamespace, QJsonObject{{QStringLiteral("type"), QStringLiteral("LAUNCH")},
                                                  {QStringLiteral("appId"), QStringLiteral("CC1AD845")}});

    try {
        co_await withTimeout(settled(connected), kConnectLimit, impl.clock());
    } catch (const TimeoutError &) {
        failure = std::make_exception_ptr(CastSessionError("no answer from the receiver in 12s"));
    } catch (...) {
        failure = std::current_exception();
    }
    if (!alive)
        throw closedError();
    QObject::disconnect(stateWatch);
    // A disconnect meanwhile (or a newer connect) took this session away.
    const bool replaced = impl.session.get() != session;
    if (failure || replaced) {
        co_await disconnect();
        if (failure)
            std::rethrow_exception(failure);
        throw closedError();
    }

    const Impl::Item item{device, live, startAt, std::move(subtitle), std::move(title)};
    bool retryDirect = false;
    try {
        co_await impl.loadAndAwait(castUrl, item, alive);
    } catch (const CastLoadException &refusal) {
        failure = std::current_exception();
        // A retry makes sense just when the relay's stream was what the receiver refused and the
        // session is still this one. Silence and a closed session do not come here, since they are
        // not CastLoadException.
        retryDirect = alive && impl.session.get() == session && impl.parts.relay->isRunning();
        if (retryDirect)
            castLog(QStringLiteral("ZVCAST relay stream refused (") + refusal.reason() + QStringLiteral(") — casting the source direct"));
    } catch (...) {
        failure = std::current_exception();
    }
    if (!alive)
        throw closedError();
    if (retryDirect) {
        failure = nullptr;
        // The receiver may still report the end of the refused media session. If that was 7, a
        // late IDLE for 7 is ignored, while a refusal for 8 counts against the new load.
        impl.staleMediaSessionId = impl.mediaSessionId;
        try {
            co_await impl.releaseRelay(alive);
            if (!alive)
                throw closedError();
            // The old shot has already failed and cannot be settled twice, so the second load
            // needs a new one.
            impl.freshVerdict(false);
            const QString direct = co_await impl.directUrlFor(url, live);
            if (!alive)
                throw closedError();
            co_await impl.loadAndAwait(direct, item, alive);
        } catch (...) {
            failure = std::current_exception();
        }
        if (!alive)
            throw closedError();
    }
    if (failure) {
        co_await disconnect();
        std::rethrow_exception(failure);
    }
    setState(device);
}

// Plays another item on the session that is up. Failures come back as false and not as exceptions,
// and the session is kept, so the caller can try again or disconnect.
QCoro::Task<bool> CastService::castMedia(bool live, std::chrono::microseconds startAt, std::optional<QString> subtitle,
                                         QString title, QString url)
{
    const LifeCheck alive = lifeCheck();
    if (!isConnected() || !m_impl->device || !castItemReachable(url, m_impl->device->host))
        co_return false;
    const QString castUrl = co_await m_impl->castUrlFor(url, live, QHostAddress(m_impl->device->host), alive);
    if (!alive || !isConnected())
        co_return false;
    Impl &impl = *m_impl;
    const CastSession *session = impl.session.get();
    // Replacing an item makes the receiver report the end of the old one; with its id noted here,
    // that report does not fail the new load.
    impl.staleMediaSessionId = impl.mediaSessionId;
    impl.freshVerdict(true);
    const std::shared_ptr<OneShot> verdict = impl.verdict;
    impl.expectedRequestId = impl.sendLoad(castUrl, live, startAt, subtitle, title);
    try {
        // Silence until the limit is accepted as success, as in connectAndLoad; a refusal or a
        // lost session gives false.
        co_await withTimeout(settled(verdict), kVerdictLimit, impl.clock());
    } catch (const TimeoutError &) {
    } catch (...) {
        co_return false;
    }
    if (!alive || impl.session.get() != session || !impl.device)
        co_return false;
    setState(impl.device);
    co_return true;
}

// With nothing connected it still raises the generation and stops the relay, which is how a
// connect that has no session yet is cancelled.
QCoro::Task<void> CastService::disconnect()
{
    const LifeCheck alive = lifeCheck();
    Impl &impl = *m_impl;
    Impl::Taken taken = impl.take();
    if (state())
        setState(std::nullopt);
    // The session goes first, so nothing of it is left should the service go while the relay stops.
    impl.release(std::move(taken));
    // Awaited last, with nothing of the service touched afterwards, because it may be destroyed
    // during this wait.
    co_await impl.releaseRelay(alive, true);
}

bool CastService::isConnected() const
{
    return m_impl->session && m_impl->session->state() == CastSessionState::connected;
}

CastRelay &CastService::relay()
{
    return *m_impl->parts.relay;
}

} // namespace zv
