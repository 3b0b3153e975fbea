/*
 * Replaces a relinker servlet address with the media address it answers, and prepares the headers
 * for opening it. resolveStream filters the given headers, asks resolveRelinker if the address is
 * a servlet's, and merges the headers for the result. Each failed step in between gives an empty
 * optional, which leads back to the address as given.
 */
#include "core/text/stream_relinker.h"

#include "core/http/http_client.h"
#include "core/text/stream_request_guard.h"

#include <QRegularExpression>
#include <QUrl>

#include <exception>

using namespace std::chrono_literals;

namespace zv {

namespace {

// An address that is invalid or has no host counts as a different one, so the shorter set of
// headers is used for it.
bool sameHost(const QString &a, const QString &b)
{
    const QUrl ua(a);
    const QUrl ub(b);
    return ua.isValid() && ub.isValid() && !ua.host().isEmpty()
        && ua.host().compare(ub.host(), Qt::CaseInsensitive) == 0;
}

// The map's keys are case-sensitive while header names are not. Without the erasing, "user-agent"
// and "User-Agent" would both stay in the map.
void putReplacing(QMap<QString, QString> &headers, const QString &name, const QString &value)
{
    for (auto it = headers.begin(); it != headers.end();) {
        if (it.key().compare(name, Qt::CaseInsensitive) == 0)
            it = headers.erase(it);
        else
            ++it;
    }
    headers.insert(name, value);
}

std::optional<QString> contentUrlIn(const QString &body)
{
    // The CDATA wrapper is optional, and the dot also matches line breaks, so the address may
    // stand on a line of its own.
    static const QRegularExpression contentUrl(
        QStringLiteral(R"(<url\s+type="content"\s*>\s*(?:<!\[CDATA\[)?(.*?)(?:\]\]>)?\s*</url>)"),
        QRegularExpression::CaseInsensitiveOption | QRegularExpression::DotMatchesEverythingOption);
    const QRegularExpressionMatch match = contentUrl.match(body);
    if (!match.hasMatch())
        return std::nullopt;
    QString url = match.captured(1).trimmed();
    // Ampersands arrive escaped as in XML, and the query would be wrong if they stayed so.
    url.replace(QLatin1String("&amp;"), QLatin1String("&"));
    // The prefix test narrows the guard's list to http and https, as isAllowedUrl would also let
    // rtmp, rtsp and udp through.
    if (url.isEmpty() || !url.startsWith(QLatin1String("http")) || !StreamRequestGuard::isAllowedUrl(url))
        return std::nullopt;
    return url;
}

} // namespace

QString relinkerUserAgent()
{
    return QStringLiteral("Mozilla/5.0 (Windows NT 10.0; Win64; x64) AppleWebKit/537.36 (KHTML, like Gecko) "
                          "Chrome/122.0.0.0 Safari/537.36");
}

bool isRelinkerUrl(const QString &url)
{
    return url.contains(QLatin1String("relinkerservlet"), Qt::CaseInsensitive);
}

QCoro::Task<std::optional<QString>> resolveRelinker(QString url, Clock &clock)
{
    HttpRequest request;
    // An address that already has a query is extended; a second "?" would become part of the last
    // value.
    const QString joiner = url.contains(u'?') ? QStringLiteral("&") : QStringLiteral("?");
    request.url = QUrl(url + joiner + QLatin1String("output=45"));
    request.headers.set(QByteArrayLiteral("User-Agent"), relinkerUserAgent().toUtf8());
    request.timeout = 8s;
    std::optional<QString> resolved;
    try {
        HttpClient client({}, clock);
        auto sending = client.send(std::move(request));
        const HttpResponse response = co_await std::move(sending);
        if (response.status == 200)
            resolved = contentUrlIn(response.text());
    } catch (const std::exception &) {
        // A relinker that does not answer leaves the servlet address to be tried as it is.
    }
    co_return resolved;
}

QCoro::Task<ResolvedStream> resolveStream(QString url, QMap<QString, QString> headers, Clock &clock)
{
    // Filtered before the first return, so the unchanged result carries the filtered headers too.
    const QMap<QString, QString> given = StreamRequestGuard::validHeaders(headers);
    ResolvedStream unchanged;
    unchanged.headers = given;
    unchanged.url = url;
    if (!isRelinkerUrl(url))
        co_return unchanged;
    auto asking = resolveRelinker(url, clock);
    const std::optional<QString> resolved = co_await std::move(asking);
    if (!resolved)
        co_return unchanged;

    ResolvedStream out;
    out.url = *resolved;
    // Goes in first as a default; a given "User-Agent" replaces it in the loop below.
    out.headers.insert(QStringLiteral("user-agent"), relinkerUserAgent());
    QMap<QString, QString> carried = given;
    // The comparison is between the servlet's host and the host of the address it answered.
    if (!sameHost(url, *resolved))
        carried = StreamRequestGuard::headersForOtherHost(given);
    for (auto it = carried.cbegin(); it != carried.cend(); ++it)
        putReplacing(out.headers, it.key(), it.value());
    co_return out;
}

} // namespace zv
