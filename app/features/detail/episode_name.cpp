#include "features/detail/episode_name.h"

// Stand-in bodies: the episode naming rules land with the series page.

namespace zv {

std::optional<QString> episodeRowTitle(std::optional<qint64>, const std::optional<QString> &storedTitle,
                                       const std::optional<QString> &, qint64, const QString &)
{
    if (storedTitle && !storedTitle->trimmed().isEmpty())
        return storedTitle->trimmed();
    return std::nullopt;
}

std::optional<QString> episodeOwnName(const QString &, std::optional<qint64>, qint64, const QString &)
{
    return std::nullopt;
}

bool isBareEpisodeLabel(const QString &, std::optional<qint64>, qint64, const QString &)
{
    return false;
}

bool isPlaceholderEpisodeTitle(const QString &)
{
    return false;
}

} // namespace zv
