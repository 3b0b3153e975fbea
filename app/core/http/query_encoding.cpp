/*
 * Builds the query text from a list of pairs, so order and repeated names are kept.
 */
#include "core/http/query_encoding.h"

namespace zv {

QByteArray encodeQuery(const QueryItems &items)
{
    QByteArray out;
    for (const auto &[name, value] : items) {
        if (!out.isEmpty())
            out += '&';
        out += QUrl::toPercentEncoding(name);
        out += '=';
        out += QUrl::toPercentEncoding(value);
    }
    return out;
}

QUrl withQuery(const QUrl &url, const QueryItems &items)
{
    QUrl out = url;
    // A null string removes the query together with its "?"; an empty, non-null one would leave
    // the "?".
    if (items.isEmpty())
        out.setQuery(QString());
    else
        out.setQuery(QString::fromLatin1(encodeQuery(items)), QUrl::StrictMode);
    return out;
}

} // namespace zv
