#pragma once

#include <QString>

#include <optional>

namespace zv {

// Which text an episode row shows as its title, from the stored title, the looked-up title,
// the season, the episode number and the show's name; none when every source is empty.
std::optional<QString> episodeRowTitle(std::optional<qint64> episodeNum, const std::optional<QString> &storedTitle,
                                       const std::optional<QString> &lookedUpTitle, qint64 season, const QString &showName);
// The own name inside a "Show - S01E05 - Name" title of this very episode.
std::optional<QString> episodeOwnName(const QString &title, std::optional<qint64> episodeNum, qint64 season,
                                      const QString &showName);
// Whether the title is only the generated "Show - S01E05" label of this very episode.
bool isBareEpisodeLabel(const QString &title, std::optional<qint64> episodeNum, qint64 season, const QString &showName);
// "Episode 5", "Ep. 5", "E5" and the like.
bool isPlaceholderEpisodeTitle(const QString &text);

namespace detail {

// A show name as labels are compared: bracketed parts and runs of spaces each become one
// space, then trimmed and lower-cased.
QString normEpisodeShowName(const QString &text);
// Whether a label's normalised show part names the normalised series: after one leading
// provider code ("UK - ") is dropped from each, the show part is at least three characters
// and the whole series name or a whole-word prefix of it.
bool sameEpisodeShow(const QString &labelShow, const QString &seriesName);

} // namespace detail

} // namespace zv
