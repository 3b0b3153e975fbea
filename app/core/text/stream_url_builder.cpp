#include "core/text/stream_url_builder.h"

namespace zv {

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

} // namespace zv
