#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QUrl>

#include <utility>

namespace zv {

using QueryItems = QList<std::pair<QString, QString>>;

// "name=value&…" with every byte of each name and value percent-encoded except letters,
// digits and "-._~", so "+", "&", "#", "%", "=" and spaces reach the server as given
// (QUrlQuery leaves "+" alone, which servers read as a space).
QByteArray encodeQuery(const QueryItems &items);

// `url` with its query replaced by the encoded items.
QUrl withQuery(const QUrl &url, const QueryItems &items);

} // namespace zv
