#pragma once

#include "core/async/clock.h"

#include <QCoroTask>
#include <QMap>
#include <QString>

#include <optional>

namespace zv {

// A stream address after the relinker, with the headers to open it with.
struct ResolvedStream
{
    QMap<QString, QString> headers;
    QString url;
};

// The desktop browser agent the relinker asks with and hands on with a resolved address.
QString relinkerUserAgent();

// Some M3U lists name a "relinker" servlet instead of the media; it answers the real address.
bool isRelinkerUrl(const QString &url);

// The address to play and its headers. Anything but a relinker address, and a relinker that
// gives no answer, comes back unchanged (the servlet address may still play). A resolved
// address gets the browser agent, then the given headers over it; when the relinker points
// to another host, only User-Agent and Referer of the given headers go along. Headers that
// could not be sent safely are dropped on every path. Never fails.
QCoro::Task<ResolvedStream> resolveStream(QString url, QMap<QString, QString> headers, Clock &clock = systemClock());

// Asks the servlet (8 s at most) for its content address; none on any failure or when the
// answer holds no http address.
QCoro::Task<std::optional<QString>> resolveRelinker(QString url, Clock &clock = systemClock());

} // namespace zv
