#pragma once

#include <QString>
#include <QStringList>

#include <optional>
#include <utility>
#include <vector>

namespace zv {

// Short, distinct labels for the audio and subtitle menus, built from what a stream says about
// its tracks. Pure functions, any thread.

// The text trimmed; none when absent, blank or exactly "und".
std::optional<QString> cleanTrackField(const std::optional<QString> &text);

// English name of a language tag (looked up lower-cased), or none when the tag is unknown.
std::optional<QString> languageName(const QString &tag);

// Label of one track; `n` is its 1-based position in its list.
QString trackLabel(const std::optional<QString> &title, const std::optional<QString> &language, int n);

// One (language, title) pair per track, in track order.
using TrackNaming = std::pair<std::optional<QString>, std::optional<QString>>;

// Labels for a whole list: repeated labels get " 1", " 2", … in list order.
QStringList trackMenuLabels(const std::vector<TrackNaming> &tracks);

} // namespace zv
