/*
 * Builds panel stream addresses by plain string joining. The public builders start from login(),
 * which yields the normalised base, a kind segment and the encoded credentials, and then append
 * their own last segments. Ids and credentials pass through encodeComponent and container
 * extensions through ext, so the slashes written here are what divides the path.
 */
#include "core/text/stream_url_builder.h"

#include <QByteArray>

#include <algorithm>

namespace zv {

namespace {

QString login(const StreamLogin &l, QLatin1String kind)
{
    return StreamUrlBuilder::normaliseBase(l.baseUrl) + u'/' + kind + u'/' + StreamUrlBuilder::encodeComponent(l.username)
        + u'/' + StreamUrlBuilder::encodeComponent(l.password) + u'/';
}

bool isAsciiAlnum(QChar c)
{
    const char16_t u = c.unicode();
    return (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9');
}

} // namespace

QString StreamUrlBuilder::normaliseBase(const QString &url)
{
    const QString trimmed = url.trimmed();
    QString out;
    if (trimmed.startsWith(QLatin1String("http://"), Qt::CaseInsensitive))
        out = QStringLiteral("http://") + trimmed.mid(7);
    else if (trimmed.startsWith(QLatin1String("https://"), Qt::CaseInsensitive))
        out = QStringLiteral("https://") + trimmed.mid(8);
    else
        out = QStringLiteral("http://") + trimmed;
    qsizetype end = out.size();
    while (end > 0 && out.at(end - 1) == QLatin1Char('/'))
        --end;
    out.truncate(end);
    return out;
}

QString StreamUrlBuilder::live(const StreamLogin &l, const QString &streamId)
{
    return login(l, QLatin1String("live")) + encodeComponent(streamId) + QLatin1String(".ts");
}

QString StreamUrlBuilder::vod(const StreamLogin &l, const QString &streamId, const QString &containerExtension)
{
    return login(l, QLatin1String("movie")) + encodeComponent(streamId) + u'.' + ext(containerExtension);
}

QString StreamUrlBuilder::episode(const StreamLogin &l, const QString &episodeId, const QString &containerExtension)
{
    return login(l, QLatin1String("series")) + encodeComponent(episodeId) + u'.' + ext(containerExtension);
}

QString StreamUrlBuilder::timeshift(const StreamLogin &l, int durationMinutes, const QString &start,
                                    const QString &streamId)
{
    // ":" is allowed in a path segment and panels expect it there, so it is not encoded.
    QString startSegment = encodeComponent(start);
    // A "%3A" typed by the caller was encoded to "%253A", which this search does not hit, so
    // nothing but encoded colons turns back.
    startSegment.replace(QLatin1String("%3A"), QLatin1String(":"));
    return login(l, QLatin1String("timeshift")) + QString::number(std::max(1, durationMinutes)) + u'/' + startSegment
        + u'/' + encodeComponent(streamId) + QLatin1String(".ts");
}

QString StreamUrlBuilder::ext(const QString &extension)
{
    QString e = extension.trimmed();
    qsizetype dots = 0;
    while (dots < e.size() && e.at(dots) == u'.')
        ++dots;
    // Just the leading dots go: "..MKV" gives "MKV", case kept, while "tar.gz" still holds a dot
    // and falls back to "ts".
    e.remove(0, dots);
    if (e.isEmpty() || !std::all_of(e.cbegin(), e.cend(), isAsciiAlnum))
        return QStringLiteral("ts");
    return e;
}

QString StreamUrlBuilder::encodeComponent(const QString &text)
{
    // toPercentEncoding already keeps letters, digits and "-._~".
    return QString::fromLatin1(text.toUtf8().toPercentEncoding(QByteArrayLiteral("!*'()")));
}

} // namespace zv
