#pragma once

#include <QString>

namespace zv {

// The login part of every panel stream address.
struct StreamLogin
{
    QString baseUrl;
    QString username;
    QString password;
};

// Stream addresses of Xtream-Codes panels, built in one place for every user of them.
//
// Credentials are encoded as JavaScript's encodeURIComponent does, because panels expect
// exactly that. Ids go through the same encoding, so "?", "#" or "/" in an id coming from a
// provider stays inside its path segment and cannot change the request. Never fails: empty
// parts give empty path segments.
class StreamUrlBuilder
{
public:
    // The canonical form of a panel base address: trimmed, the scheme written in lower case
    // ("http://" put in front when there is no http or https scheme), no trailing slashes.
    // The rest keeps its case. Never fails; a missing host is not checked.
    static QString normaliseBase(const QString &url);

    // <base>/live/<user>/<pass>/<streamId>.ts
    static QString live(const StreamLogin &login, const QString &streamId);
    // <base>/movie/<user>/<pass>/<streamId>.<ext>
    static QString vod(const StreamLogin &login, const QString &streamId, const QString &containerExtension);
    // <base>/series/<user>/<pass>/<episodeId>.<ext>
    static QString episode(const StreamLogin &login, const QString &episodeId, const QString &containerExtension);
    // <base>/timeshift/<user>/<pass>/<minutes>/<start>/<streamId>.ts, minutes at least 1.
    // `start` is the caller's catch-up parameter ("2024-03-05:20-15"); it keeps ":" and "-".
    static QString timeshift(const StreamLogin &login, int durationMinutes, const QString &start,
                             const QString &streamId);

    // A container extension fit for a path: trimmed, leading dots removed; "ts" when that
    // leaves nothing or anything but ASCII letters and digits.
    static QString ext(const QString &extension);

    // UTF-8 percent-encoding with encodeURIComponent's rules: letters, digits and
    // - _ . ! ~ * ' ( ) stay, everything else (a space too) becomes %XX.
    static QString encodeComponent(const QString &text);
};

} // namespace zv
