#pragma once

#include <QList>
#include <QString>

#include <cstdint>
#include <optional>
#include <source_location>

namespace zv {

// The text forms every diagnostics line uses.

// Takes URLs, secrets, paths, queries and credential pairs out of an event detail; at most
// 160 characters and "…".
QString pbRedact(const QString &text);

// The type of a libmpv log line ("stuck", "underrun", "http" …); none when it has none.
std::optional<QString> pbMpvLogType(const QString &prefix, const QString &level, const QString &text);

// "host[:port]" of a URL; "local", "file" or "?" when it names none.
QString pbHost(const QString &url);
// The extension of the URL's last path component, lower-cased, 1 to 5 letters or digits; "-".
QString pbContainer(const QString &url);
// "150MiB", "1.5 MB", "512" … in bytes; none when the text is no size.
std::optional<std::int64_t> pbByteSize(const std::optional<QString> &text);

// A short token: "-" for nothing, blanks as "_", only [A-Za-z0-9._:+-], at most `max`.
QString pbTok(const std::optional<QString> &text, int max = 24);
// The same for a user agent, which also keeps "/();," and is at most 48 long.
QString pbUaTok(const std::optional<QString> &text);
// A whole number as written, else a decimal rounded half away from zero; none otherwise.
std::optional<std::int64_t> pbInt(const std::optional<QString> &text);
std::optional<double> pbDouble(const std::optional<QString> &text);
// libmpv's "yes" and "no".
std::optional<bool> pbYesNo(const std::optional<QString> &text);

// Who called: "function(file)" of each location outside the engine and the diagnostics
// themselves, innermost first, at most 3 joined by " < "; "?" when none is left.
QString pbCaller(const QList<std::source_location> &stack);

} // namespace zv
