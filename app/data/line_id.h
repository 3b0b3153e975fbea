#pragma once

#include <QString>
#include <QStringList>

#include <optional>

namespace zv {

// One provider line (an account's connection slot) as every device names it, without the
// credentials: the key never reveals them and the password never enters it.
struct LineId
{
    static inline const QString lineScope = QStringLiteral("line");
    static inline const QString urlScope = QStringLiteral("url");

    QString key;   // 32 lower-case hexadecimal characters
    QString scope; // lineScope when a user name was found, urlScope when host and path made it

    bool operator==(const LineId &) const = default;
};

// The line of a server address (an Xtream server or base URL, or an M3U URL, with or without
// a scheme) and an optional user name; none when no host can be found or neither a user name
// nor a usable path exists. Scheme, port and the case of the host do not count, so the same
// account reached over http on one port and over https on another is one line. Pure.
std::optional<LineId> lineIdFor(const QString &server, const QString &user = {});

// The playlist a question about the line in use concerns: the preferred id, else the active
// one, when the list holds it (both trimmed); else the first of the list; none for an empty list.
std::optional<QString> playlistToAskAbout(const std::optional<QString> &activeId, const QStringList &playlistIds,
                                          const std::optional<QString> &preferredId);

} // namespace zv
