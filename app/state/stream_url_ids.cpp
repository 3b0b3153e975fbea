#include "state/stream_url_ids.h"

#include <QUrl>

namespace zv {

std::optional<QString> channelIdFromStreamUrl(const QString &url)
{
    const QUrl parsed(url, QUrl::StrictMode);
    if (url.isEmpty() || !parsed.isValid())
        return std::nullopt;
    // Split before decoding, so an encoded "/" stays inside its segment.
    const QString path = parsed.path(QUrl::FullyEncoded);
    const QString segment = QUrl::fromPercentEncoding(path.mid(path.lastIndexOf(u'/') + 1).toUtf8());
    const qsizetype dot = segment.lastIndexOf(u'.');
    const QString id = dot < 0 ? segment : segment.left(dot);
    // An empty id would match every channel whose stream id is missing.
    if (id.isEmpty())
        return std::nullopt;
    return id;
}

} // namespace zv
