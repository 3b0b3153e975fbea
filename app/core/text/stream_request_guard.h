#pragma once

#include <QMap>
#include <QString>
#include <QStringView>

namespace zv {

// What a stream address and its request headers must look like before they reach the player.
// Addresses and headers come from playlists and panels, so they are outside input: another
// scheme would let a playlist open local files or libmpv's own protocols (edl://, lavfi://),
// and a line break in a header would let it write further request lines.
class StreamRequestGuard
{
public:
    // http, https, rtmp, rtsp or udp (any case), "://" and something after it, and no control
    // characters anywhere.
    static bool isAllowedUrl(QStringView url);

    // A header name is an RFC 7230 token; a value holds no control characters (NUL, CR, LF,
    // TAB and the rest of C0, DEL).
    static bool isValidName(QStringView name);
    static bool isValidValue(QStringView value);
    // The fields that pass both checks; the others are dropped.
    static QMap<QString, QString> validHeaders(const QMap<QString, QString> &headers);

    // What may travel to another host than the one the headers were given for: User-Agent
    // and Referer (any case). Cookies and credentials stay behind.
    static QMap<QString, QString> headersForOtherHost(const QMap<QString, QString> &headers);
};

} // namespace zv
