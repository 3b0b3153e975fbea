/*
 * Checks stream addresses and request headers before they are used, and picks the headers that may
 * go to another host. The functions keep no state; the header ones return a filtered copy and
 * leave their input as it is.
 */
#include "core/text/stream_request_guard.h"

#include <algorithm>

namespace zv {

namespace {

// This covers carriage return and line feed, which would end a header line early and start
// another, and also tab.
bool isControl(QChar c)
{
    return c.unicode() < 0x20 || c.unicode() == 0x7f;
}

bool isTokenChar(QChar c)
{
    const char16_t u = c.unicode();
    if ((u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9'))
        return true;
    // The set leaves out space and colon, since a colon ends a header's name. Characters beyond
    // ASCII are refused as well.
    return u < 0x80 && QStringView(u"!#$%&'*+-.^_`|~").contains(c);
}

} // namespace

bool StreamRequestGuard::isAllowedUrl(QStringView url)
{
    if (std::any_of(url.begin(), url.end(), isControl))
        return false;
    const qsizetype sep = url.indexOf(u"://");
    if (sep <= 0 || sep + 3 >= url.size())
        return false;
    const QStringView scheme = url.first(sep);
    static const QLatin1String allowed[] = {QLatin1String("http"), QLatin1String("https"), QLatin1String("rtmp"),
                                            QLatin1String("rtsp"), QLatin1String("udp")};
    // The whole scheme is compared, without regard to case, so "HTTPS" passes and "httpx" does
    // not.
    return std::any_of(std::begin(allowed), std::end(allowed),
                       [&](QLatin1String s) { return scheme.compare(s, Qt::CaseInsensitive) == 0; });
}

bool StreamRequestGuard::isValidName(QStringView name)
{
    return !name.isEmpty() && std::all_of(name.begin(), name.end(), isTokenChar);
}

// An empty value passes, and so do characters beyond ASCII.
bool StreamRequestGuard::isValidValue(QStringView value)
{
    return std::none_of(value.begin(), value.end(), isControl);
}

// A pair with a bad name or value is dropped whole rather than repaired; the other pairs are kept.
QMap<QString, QString> StreamRequestGuard::validHeaders(const QMap<QString, QString> &headers)
{
    QMap<QString, QString> out;
    for (auto it = headers.cbegin(); it != headers.cend(); ++it) {
        if (isValidName(it.key()) && isValidValue(it.value()))
            out.insert(it.key(), it.value());
    }
    return out;
}

// Names what may pass rather than what must stay, so cookies, authorization and unknown headers
// are left behind. Names and values are not checked here; resolveStream passes headers that
// validHeaders has already filtered.
QMap<QString, QString> StreamRequestGuard::headersForOtherHost(const QMap<QString, QString> &headers)
{
    QMap<QString, QString> out;
    for (auto it = headers.cbegin(); it != headers.cend(); ++it) {
        if (it.key().compare(QLatin1String("user-agent"), Qt::CaseInsensitive) == 0
            || it.key().compare(QLatin1String("referer"), Qt::CaseInsensitive) == 0)
            out.insert(it.key(), it.value());
    }
    return out;
}

} // namespace zv
