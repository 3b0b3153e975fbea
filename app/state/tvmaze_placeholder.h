#pragma once

#include "core/reactive/family.h"
#include "core/reactive/provider.h"

#include <QHash>
#include <QHashFunctions>
#include <QString>
#include <QStringList>

#include <optional>

namespace zv {

// What the TV-show lookup of the maker's service tells of one episode.
struct TvmazeEpisode
{
    QString title;
    QString plot;
    QString image;
    int runtime = 0; // minutes, 0 when none
    QString aired;

    // The first four characters of the aired date, empty when it has fewer.
    QString airedYear() const { return aired.size() >= 4 ? aired.left(4) : QString(); }
};

// What the TV-show lookup tells of one show; the empty show knows nothing.
struct TvmazeShow
{
    QString plot;
    QStringList genres;
    double rating = 0;
    QString premiered;
    QString network;
    QStringList cast;
    QString credit;
    // Keyed "S<season>E<episode>".
    QHash<QString, TvmazeEpisode> episodes;

    QString premieredYear() const { return premiered.size() >= 4 ? premiered.left(4) : QString(); }
    // None without an episode number, or when either number is below 1.
    std::optional<TvmazeEpisode> episodeFor(qint64 season, std::optional<qint64> episode) const;
};

struct TvmazeArgs
{
    QString name;
    std::optional<QString> year;
    bool operator==(const TvmazeArgs &) const = default;
};
size_t qHash(const TvmazeArgs &key, size_t seed = 0) noexcept;

// The show of a name and year. The lookup comes with the discovery services: until then every
// show is the empty show.
extern const Family<TvmazeArgs, AsyncProvider<TvmazeShow>> tvmazeShowProvider;

} // namespace zv
