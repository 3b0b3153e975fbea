#include "data/line_id.h"

#include <QCryptographicHash>
#include <QStringList>
#include <QUrl>

namespace zv {

namespace {

QString digest(const QString &text)
{
    const QByteArray hex = QCryptographicHash::hash(text.toUtf8(), QCryptographicHash::Sha256).toHex();
    return QString::fromLatin1(hex.left(32));
}

// Query values decoded as a form, so "+" reads as a space the way browsers and the other
// clients of the service read it.
QString formDecoded(QByteArray part)
{
    part.replace('+', ' ');
    return QUrl::fromPercentEncoding(part);
}

QString userFromQuery(const QUrl &url)
{
    const QByteArray query = url.query(QUrl::FullyEncoded).toLatin1();
    for (const QByteArray &pair : query.split('&')) {
        const qsizetype eq = pair.indexOf('=');
        const QString name = formDecoded(eq < 0 ? pair : pair.left(eq)).toLower();
        if (name == QLatin1String("username") || name == QLatin1String("user"))
            return eq < 0 ? QString() : formDecoded(pair.mid(eq + 1)).trimmed().toLower();
    }
    return {};
}

QString userFromPath(const QString &encodedPath)
{
    for (const QString &raw : encodedPath.split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
        const QString segment = QUrl::fromPercentEncoding(raw.toUtf8());
        if (!segment.isEmpty() && !segment.contains(QLatin1Char('.')) && segment.size() > 2)
            return segment.toLower();
    }
    return {};
}

} // namespace

std::optional<LineId> lineIdFor(const QString &server, const QString &user)
{
    const QString text = server.trimmed();
    if (text.isEmpty())
        return std::nullopt;

    QUrl url(text.contains(QLatin1String("://")) ? text : QStringLiteral("http://") + text, QUrl::TolerantMode);
    const bool hasUrl = url.isValid();

    QString host = hasUrl ? url.host().toLower() : QString();
    if (host.isEmpty()) {
        host = text.toLower();
        host = host.left(host.indexOf(QLatin1Char('/')));
        host = host.left(host.indexOf(QLatin1Char(':')));
    }
    if (host.isEmpty())
        return std::nullopt;

    QString who = user.trimmed().toLower();
    if (who.isEmpty() && hasUrl)
        who = userFromQuery(url);

    const QString encodedPath = hasUrl ? url.path(QUrl::FullyEncoded) : QString();
    const QString path = encodedPath.toLower();
    const bool m3uPath = path.endsWith(QLatin1String(".m3u")) || path.endsWith(QLatin1String(".m3u8"));
    if (who.isEmpty() && hasUrl && !m3uPath)
        who = userFromPath(encodedPath);

    if (!who.isEmpty())
        return LineId{digest(host + QLatin1Char('|') + who), LineId::lineScope};
    if (!path.isEmpty() && path != QLatin1String("/"))
        return LineId{digest(host + QLatin1String("|#url|") + path), LineId::urlScope};
    return std::nullopt;
}

std::optional<QString> playlistToAskAbout(const std::optional<QString> &activeId, const QStringList &playlistIds,
                                          const std::optional<QString> &preferredId)
{
    if (playlistIds.isEmpty())
        return std::nullopt;
    for (const auto &candidate : {preferredId, activeId}) {
        const QString id = candidate.value_or(QString()).trimmed();
        if (!id.isEmpty() && playlistIds.contains(id))
            return id;
    }
    return playlistIds.first();
}

} // namespace zv
