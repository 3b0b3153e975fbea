/*
 * Decides whether a requested URL may be an HLS master, downloads it under a time limit and swaps
 * the URL for that of one variant. resolveHlsFastStart drives the path: shouldResolveHls filters,
 * the answer cache is asked, fetchAndPick downloads, then parseHlsMaster and pickHlsVariant
 * choose. A step that finds a reason to stop leads back to the requested URL. The cache is the
 * state that lasts between calls; it has no lock, so calls have to stay on one thread.
 */
#include "player/hls_fast_start.h"

#include "core/async/timeout.h"
#include "core/http/http_client.h"

#include <QLoggingCategory>
#include <QRegularExpression>
#include <QStringList>

#include <algorithm>
#include <array>

Q_LOGGING_CATEGORY(lcFastStart, "zv.player.faststart")

namespace zv {

namespace {

// Compared as prefixes, because a codec string carries its profile after the name: "avc1.64001f"
// matches "avc1".
constexpr std::array kVideoPrefixes = {"avc1", "avc3", "hvc1", "hev1", "dvh1", "dvhe", "dva1", "dvav", "av01",
                                       "vp09", "vp08", "vp8",  "vp9",  "mp4v", "h264", "h265", "hevc"};
constexpr std::array kAudioPrefixes = {"mp4a", "ac-3", "ec-3", "ac-4", "opus", "flac", "alac",
                                       "mp3",  "dtsc", "dtse", "dtsh", "dtsl", "vorbis"};

// The match is case-sensitive; callers pass pieces from codecList, which are already lower-cased
// like the tables.
template<std::size_t N>
bool startsWithAny(const QString &codec, const std::array<const char *, N> &prefixes)
{
    return std::any_of(prefixes.begin(), prefixes.end(),
                       [&](const char *p) { return codec.startsWith(QLatin1String(p)); });
}

// Absent, non-numeric and overflowing text all give none: " 1280000 " becomes 1280000, "1.5M"
// becomes none.
std::optional<qint64> parseInteger(const std::optional<QString> &text)
{
    if (!text)
        return std::nullopt;
    bool ok = false;
    const qint64 v = text->trimmed().toLongLong(&ok);
    return ok ? std::optional<qint64>(v) : std::nullopt;
}

// An attribute that is present but empty gives an empty string, not none.
std::optional<QString> attribute(const QHash<QString, QString> &attrs, const char *name)
{
    const auto it = attrs.constFind(QLatin1String(name));
    if (it == attrs.constEnd())
        return std::nullopt;
    return *it;
}

QString orNull(const std::optional<qint64> &v)
{
    return v ? QString::number(*v) : QStringLiteral("null");
}

HlsVariant variantFrom(const QHash<QString, QString> &attrs, QUrl uri)
{
    HlsVariant v;
    v.uri = std::move(uri);
    // "1920x1080" gives 1920 and 1080, and lower-casing first lets "1920X1080" through as well.
    // Text that does not split into exactly two parts leaves both sides unset; one unreadable half
    // leaves just that side unset.
    if (auto res = attribute(attrs, "RESOLUTION")) {
        const QStringList parts = res->toLower().split(QLatin1Char('x'));
        if (parts.size() == 2) {
            if (auto w = parseInteger(parts[0]))
                v.width = static_cast<int>(*w);
            if (auto h = parseInteger(parts[1]))
                v.height = static_cast<int>(*h);
        }
    }
    v.bandwidth = parseInteger(attribute(attrs, "BANDWIDTH"));
    v.averageBandwidth = parseInteger(attribute(attrs, "AVERAGE-BANDWIDTH"));
    v.codecs = attribute(attrs, "CODECS");
    v.audioGroup = attribute(attrs, "AUDIO");
    v.videoGroup = attribute(attrs, "VIDEO");
    v.subtitlesGroup = attribute(attrs, "SUBTITLES");
    return v;
}

// A variant that declares no bandwidth ranks as 0, below those with a positive rate.
qint64 rankBandwidth(const HlsVariant &v)
{
    return v.effectiveBandwidth().value_or(0);
}

// Widened before the multiplication, so large sizes from the playlist do not overflow int. One
// missing side makes the area 0.
qint64 area(const HlsVariant &v)
{
    return static_cast<qint64>(v.width.value_or(0)) * v.height.value_or(0);
}

// Highest bandwidth, then the larger picture, then the earliest listed.
const HlsVariant *best(const QList<const HlsVariant *> &candidates)
{
    const HlsVariant *chosen = nullptr;
    for (const HlsVariant *v : candidates) {
        // Both comparisons are strict, which is what keeps the earliest on a full tie. At
        // 5,000,000 b/s each, 1920x1080 (2,073,600 pixels) replaces 1280x720 (921,600), and a
        // second 1920x1080 does not replace the first.
        if (!chosen || rankBandwidth(*v) > rankBandwidth(*chosen)
            || (rankBandwidth(*v) == rankBandwidth(*chosen) && area(*v) > area(*chosen)))
            chosen = v;
    }
    return chosen;
}

// Empty pieces are dropped, so a doubled slash does not change the segment count that
// looksLikeXtreamLine relies on.
QStringList nonEmptySegments(const QUrl &url)
{
    return url.path().split(QLatin1Char('/'), Qt::SkipEmptyParts);
}

// A single stream of an Xtream-Codes panel, not a master.
bool looksLikeXtreamLine(const QStringList &segments)
{
    static const QRegularExpression numericName(QStringLiteral("^[0-9]+\\.m3u8$"));
    // "/live/a/b/7.m3u8" has four segments and a known first one, so it is a line;
    // "/vod/a/b/7.m3u8" is not. With exactly three segments the file name decides: "/a/b/7.m3u8"
    // is a line, "/a/b/index.m3u8" is not.
    if (segments.size() > 3) {
        const QString first = segments.first().toLower();
        return first == QLatin1String("live") || first == QLatin1String("movie") || first == QLatin1String("series")
            || first == QLatin1String("timeshift");
    }
    return segments.size() == 3 && numericName.match(segments.last()).hasMatch();
}

} // namespace

std::optional<qint64> HlsVariant::effectiveBandwidth() const
{
    return averageBandwidth ? averageBandwidth : bandwidth;
}

QStringList HlsVariant::codecList() const
{
    QStringList out;
    for (const QString &piece : codecs.value_or(QString()).split(QLatin1Char(','))) {
        const QString c = piece.trimmed().toLower();
        if (!c.isEmpty())
            out.append(c);
    }
    return out;
}

bool HlsVariant::hasVideo() const
{
    // Either dimension is proof enough, even when CODECS is missing or lists nothing known.
    if (width || height)
        return true;
    const QStringList list = codecList();
    return std::any_of(list.begin(), list.end(), [](const QString &c) { return startsWithAny(c, kVideoPrefixes); });
}

bool HlsVariant::audioOnly() const
{
    if (hasVideo())
        return false;
    const QStringList list = codecList();
    // No codecs means unknown, not audio: without this test all_of would be true for the empty
    // list, and the variant would be lost to the fallback in pickHlsVariant.
    if (list.isEmpty())
        return false;
    return std::all_of(list.begin(), list.end(), [](const QString &c) { return startsWithAny(c, kAudioPrefixes); });
}

QString HlsVariant::toString() const
{
    return QStringLiteral("HlsVariant(%1, bw=%2, avg=%3, %4x%5, codecs=%6)")
        .arg(uri.toString(), orNull(bandwidth), orNull(averageBandwidth),
             orNull(width ? std::optional<qint64>(*width) : std::nullopt),
             orNull(height ? std::optional<qint64>(*height) : std::nullopt), codecs.value_or(QStringLiteral("null")));
}

bool HlsMaster::needsMaster(const HlsVariant &v) const
{
    // The keys must be built as parseHlsMaster builds them: upper-case type, slash, group name
    // with its case kept. A variant with AUDIO="aac" needs the master if "AUDIO/aac" is in the
    // set. A group whose entries have no URI is not in the set and does not hold the variant back.
    return (v.audioGroup && renditionsWithUri.contains(QStringLiteral("AUDIO/") + *v.audioGroup))
        || (v.videoGroup && renditionsWithUri.contains(QStringLiteral("VIDEO/") + *v.videoGroup))
        || (v.subtitlesGroup && renditionsWithUri.contains(QStringLiteral("SUBTITLES/") + *v.subtitlesGroup));
}

// Jumps from one "=" to the next, so commas inside quotes do not split a value.
// CODECS="avc1,mp4a",AUDIO="a" yields CODECS as avc1,mp4a and AUDIO as a. Trailing text without
// "=" ends the walk and is dropped.
QHash<QString, QString> parseHlsAttributes(const QString &text)
{
    QHash<QString, QString> attrs;
    qsizetype p = 0;
    const qsizetype n = text.size();
    while (p < n) {
        const qsizetype eq = text.indexOf(QLatin1Char('='), p);
        if (eq < 0)
            break;
        const QString name = text.mid(p, eq - p).trimmed().toUpper();
        QString value;
        if (eq + 1 < n && text.at(eq + 1) == QLatin1Char('"')) {
            const qsizetype close = text.indexOf(QLatin1Char('"'), eq + 2);
            // An unclosed quote takes the rest of the text as its value and ends the loop.
            if (close < 0) {
                value = text.mid(eq + 2);
                p = n;
            } else {
                value = text.mid(eq + 2, close - eq - 2);
                const qsizetype comma = text.indexOf(QLatin1Char(','), close + 1);
                p = comma < 0 ? n : comma + 1;
            }
        } else {
            const qsizetype comma = text.indexOf(QLatin1Char(','), eq + 1);
            value = text.mid(eq + 1, comma < 0 ? -1 : comma - eq - 1).trimmed();
            p = comma < 0 ? n : comma + 1;
        }
        // Inserting replaces, so the last of two attributes with the same name wins.
        if (!name.isEmpty())
            attrs.insert(name, value);
    }
    return attrs;
}

std::optional<HlsMaster> parseHlsMaster(const QString &input, const QUrl &base)
{
    QString text = input;
    // A byte order mark is not white space to trimmed(), so it would hide the #EXTM3U test below.
    if (text.startsWith(QChar(0xFEFF)))
        text.remove(0, 1);
    static const QRegularExpression lineEnd(QStringLiteral("\r\n|\r|\n"));
    const QStringList rawLines = text.split(lineEnd);
    if (rawLines.isEmpty() || !rawLines.first().trimmed().startsWith(QLatin1String("#EXTM3U")))
        return std::nullopt;

    HlsMaster master;
    // Attributes of the last #EXT-X-STREAM-INF, waiting for their URI line. Blank lines, comments
    // and other tags in between leave them waiting; a second #EXT-X-STREAM-INF replaces them.
    std::optional<QHash<QString, QString>> pending;
    for (const QString &raw : rawLines) {
        const QString line = raw.trimmed();
        if (line.isEmpty())
            continue;
        if (line.startsWith(QLatin1String("#EXT-X-STREAM-INF:"))) {
            // 18 is the length of "#EXT-X-STREAM-INF:", just as 13 below is that of
            // "#EXT-X-MEDIA:".
            pending = parseHlsAttributes(line.mid(18));
            continue;
        }
        if (line.startsWith(QLatin1String("#EXT-X-MEDIA:"))) {
            const auto attrs = parseHlsAttributes(line.mid(13));
            const auto type = attribute(attrs, "TYPE");
            const auto group = attribute(attrs, "GROUP-ID");
            const auto uri = attribute(attrs, "URI");
            if (type && group && uri && !uri->isEmpty())
                master.renditionsWithUri.insert(type->toUpper() + QLatin1Char('/') + *group);
            continue;
        }
        if (line.startsWith(QLatin1Char('#')))
            continue;
        if (pending) {
            const QUrl reference(line, QUrl::StrictMode);
            // With a base path of /a/master.m3u8, the line "720/i.m3u8" becomes /a/720/i.m3u8. A
            // line that is not a strictly valid URL loses only its own variant.
            if (reference.isValid())
                master.variants.append(variantFrom(*pending, base.resolved(reference)));
        }
        // Attributes serve one URI line. A URI without them, such as a segment of a media
        // playlist, adds no variant.
        pending.reset();
    }
    // This is how a media playlist is told from a master: it has the header but no variants.
    if (master.variants.isEmpty())
        return std::nullopt;
    return master;
}

std::optional<HlsVariant> pickHlsVariant(const HlsMaster &master)
{
    // Pointers into master.variants, so the list must stay unchanged until the chosen one is
    // copied out.
    QList<const HlsVariant *> candidates;
    for (const HlsVariant &v : master.variants)
        if (v.hasVideo())
            candidates.append(&v);
    // With no sure video, variants of unknown content are still worth trying; those known to be
    // audio stay out.
    if (candidates.isEmpty())
        for (const HlsVariant &v : master.variants)
            if (!v.audioOnly())
                candidates.append(&v);
    if (candidates.isEmpty())
        return std::nullopt;

    QList<const HlsVariant *> withinLimits;
    for (const HlsVariant *v : candidates) {
        const auto bw = v->effectiveBandwidth();
        // Missing values pass the limits. Of 3 Mb/s at 720 rows, 6 Mb/s at 1080 and 16 Mb/s at
        // 2160, the first two remain and the 6 Mb/s one is chosen.
        if ((!bw || *bw <= 8'000'000) && (!v->height || *v->height <= 1088))
            withinLimits.append(v);
    }
    // If no candidate is within the limits, the best of them all is taken instead. candidates is
    // not empty here, so best() does not return null.
    const HlsVariant *chosen = best(withinLimits.isEmpty() ? candidates : withinLimits);
    // No second choice is tried when the best one depends on the master.
    if (master.needsMaster(*chosen))
        return std::nullopt;
    return *chosen;
}

bool shouldResolveHls(const QString &url, bool uaFallback)
{
    if (!uaFallback)
        return false;
    const QUrl u(url, QUrl::StrictMode);
    if (!u.isValid())
        return false;
    const QString scheme = u.scheme().toLower();
    if (scheme != QLatin1String("http") && scheme != QLatin1String("https"))
        return false;
    const QStringList segments = nonEmptySegments(u);
    // Tests the path alone, so a query after ".m3u8" does not matter.
    if (segments.isEmpty() || !segments.last().toLower().endsWith(QLatin1String(".m3u8")))
        return false;
    return !looksLikeXtreamLine(segments);
}

std::optional<QString> HlsAnswerCache::answerFor(const QString &url) const
{
    const auto it = m_answers.constFind(url);
    if (it == m_answers.constEnd())
        return std::nullopt;
    return *it;
}

void HlsAnswerCache::remember(const QString &url, const QString &answer)
{
    // Tested before the insert, which keeps the map at kLimit entries or fewer. At 256 it is
    // emptied even if `url` is already in it.
    if (m_answers.size() >= kLimit)
        m_answers.clear();
    m_answers.insert(url, answer);
}

std::optional<QString> HlsAnswerCache::forget(const QString &url)
{
    const auto it = m_answers.find(url);
    if (it == m_answers.end())
        return std::nullopt;
    // Copied out first, since erasing destroys the stored string.
    QString answer = *it;
    m_answers.erase(it);
    return answer;
}

HlsAnswerCache &hlsAnswerCache()
{
    static HlsAnswerCache cache;
    return cache;
}

std::optional<QString> forgetHlsFastStart(const QString &url)
{
    return hlsAnswerCache().forget(url);
}

} // namespace zv

namespace zv {

namespace {

// Bytes of body accepted per response, 512 KiB.
constexpr qint64 kMasterLimit = 524'288;
constexpr int kMaxRedirects = 5;

// `url` can be opened in every outcome: the variant's address or the requested one. `why` is for
// the debug log.
struct FetchOutcome
{
    bool cacheable = false;
    QString url;
    QString why;
};

bool isRedirectStatus(int status)
{
    return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

bool isHttpScheme(const QUrl &url)
{
    const QString scheme = url.scheme().toLower();
    return scheme == QLatin1String("http") || scheme == QLatin1String("https");
}

// Compares ports with the scheme's default filled in, so an explicit port 80 equals plain http. A
// move from http to https on one host counts as another host, because 80 differs from 443.
bool sameHost(const QUrl &a, const QUrl &b)
{
    return a.host().compare(b.host(), Qt::CaseInsensitive) == 0
        && a.port(a.scheme() == QLatin1String("https") ? 443 : 80) == b.port(b.scheme() == QLatin1String("https") ? 443 : 80);
}

// Redirects are followed here, not by the client: a hop from https down to http is refused,
// and cookies and credentials given for one host never go to another.
QCoro::Task<FetchOutcome> fetchAndPick(HttpClient &client, QString requested, StreamHeaders headers)
{
    // `client` is held by reference across the awaits and must outlive this task; the other
    // arguments are copies owned by it.
    HttpHeaders fields;
    for (const auto &[name, value] : headers) {
        // The client already sends the agent given in its options.
        if (name.compare(QLatin1String("user-agent"), Qt::CaseInsensitive) == 0)
            continue;
        fields.set(name.toUtf8(), value.toUtf8());
    }

    QUrl url(requested);
    int redirects = 0;
    for (;;) {
        HttpRequest request;
        request.url = url;
        request.headers = fields;
        request.maxRedirects = 0;
        // Fresh for each hop, so the body of a redirect neither counts towards the limit nor ends
        // up in the playlist text.
        QByteArray body;
        bool tooLarge = false;
        request.onChunk = [&body, &tooLarge](const QByteArray &chunk) {
            body += chunk;
            if (body.size() > kMasterLimit) {
                tooLarge = true;
                return false;
            }
            return true;
        };
        const HttpResponse response = co_await client.send(std::move(request));

        if (isRedirectStatus(response.status) && response.headers.contains("Location")) {
            // Five redirects are followed; the sixth throws.
            if (redirects >= kMaxRedirects)
                throw std::runtime_error("too many redirects");
            const QUrl next = url.resolved(QUrl::fromEncoded(response.headers.value("Location").trimmed()));
            if (!isHttpScheme(next))
                throw std::runtime_error("redirect to a scheme other than http(s)");
            if (url.scheme().toLower() == QLatin1String("https") && next.scheme().toLower() == QLatin1String("http"))
                throw std::runtime_error("redirect from https to http");
            // The removal lasts: a later hop back to the first host does not bring these headers
            // back.
            if (!sameHost(url, next)) {
                fields.remove("Cookie");
                fields.remove("Authorization");
            }
            url = next;
            ++redirects;
            continue;
        }
        // Not cacheable, so the next open asks the server again. A redirect status without
        // Location ends here too.
        if (response.status != 200)
            co_return FetchOutcome{false, requested, QStringLiteral("HTTP %1").arg(response.status)};
        // The outcome carries a URL and no cookie, so the requested URL is kept and the player
        // fetches the master itself.
        if (!response.headers.value("Set-Cookie").isEmpty())
            co_return FetchOutcome{true, requested, QStringLiteral("master sets a cookie")};
        // Checked before parsing, since a body cut off at the limit could parse as a master with
        // variants missing.
        if (tooLarge)
            co_return FetchOutcome{true, requested, QStringLiteral("too large for a master")};

        // `url` is the address after redirects, the right base for relative variant lines.
        const auto master = parseHlsMaster(QString::fromUtf8(body), url);
        if (!master)
            co_return FetchOutcome{true, requested, QStringLiteral("not a master playlist")};
        const auto variant = pickHlsVariant(*master);
        if (!variant)
            co_return FetchOutcome{true, requested, QStringLiteral("no variant safe to open alone")};
        // Only a web address may be handed on: a variant line such as file:// or edl:// never
        // reaches the player.
        if (!isHttpScheme(variant->uri))
            co_return FetchOutcome{true, requested, QStringLiteral("variant is not http(s)")};
        auto orNullText = [](const std::optional<int> &v) { return v ? QString::number(*v) : QStringLiteral("null"); };
        // After a redirect the variant is used but not remembered, so the next open follows the
        // redirect anew. Fully encoded, so that the text stays a valid URL.
        co_return FetchOutcome{redirects == 0, variant->uri.toString(QUrl::FullyEncoded),
                               QStringLiteral("opening %1 of %2 variants (%3 b/s, %4x%5)")
                                   .arg(variant->uri.toString())
                                   .arg(master->variants.size())
                                   .arg(variant->effectiveBandwidth().value_or(0))
                                   .arg(orNullText(variant->width), orNullText(variant->height))};
    }
}

} // namespace

QCoro::Task<QString> resolveHlsFastStart(QString url, QString userAgent, StreamHeaders headers, bool uaFallback)
{
    if (!shouldResolveHls(url, uaFallback))
        co_return url;
    // The cached answer may be `url` itself, which spares another download of a playlist already
    // turned down.
    if (auto cached = hlsAnswerCache().answerFor(url))
        co_return *cached;

    HttpClientOptions options;
    options.connectTimeout = std::chrono::seconds(3);
    options.userAgent = userAgent.toUtf8();
    options.decompress = true;
    options.maxRedirects = 0;
    HttpClient client(options);
    try {
        // This limit spans all hops together, while connectTimeout covers connecting. `url` is
        // copied, not moved, because it is still needed as the cache key and as the fallback
        // answer.
        const FetchOutcome outcome =
            co_await withTimeout(fetchAndPick(client, url, std::move(headers)), std::chrono::seconds(3));
        if (outcome.cacheable)
            hlsAnswerCache().remember(url, outcome.url);
        qCDebug(lcFastStart, "%s", qPrintable(outcome.why));
        client.close();
        co_return outcome.url;
    } catch (const std::exception &e) {
        // A timeout, a refused redirect or a network error skips remember(), so the next open
        // tries again.
        qCDebug(lcFastStart, "fast start skipped: %s", e.what());
    }
    client.close();
    co_return url;
}

} // namespace zv
