/*
 * Finds a show's episodes by season and number, and answers each show lookup with an empty show.
 */
#include "state/tvmaze_placeholder.h"

namespace zv {

std::optional<TvmazeEpisode> TvmazeShow::episodeFor(qint64 season, std::optional<qint64> episode) const
{
    if (!episode || season < 1 || *episode < 1)
        return std::nullopt;
    // The numbers are not padded: season 1, episode 2 looks for "S1E2".
    const auto found = episodes.constFind(QStringLiteral("S%1E%2").arg(season).arg(*episode));
    if (found == episodes.cend())
        return std::nullopt;
    return *found;
}

size_t qHash(const TvmazeArgs &key, size_t seed) noexcept
{
    // Hashing has_value as well tells an absent year from an empty one, which == also treats as
    // different.
    return qHashMulti(seed, key.name, key.year.value_or(QString()), key.year.has_value());
}

const Family<TvmazeArgs, AsyncProvider<TvmazeShow>> tvmazeShowProvider =
    Family<TvmazeArgs, AsyncProvider<TvmazeShow>>([](Ref, TvmazeArgs) -> QCoro::Task<TvmazeShow> { co_return TvmazeShow{}; })
        .named("tvmazeShowProvider");

} // namespace zv
