#pragma once

#include "core/reactive/family.h"
#include "core/reactive/provider.h"
#include "data/models/movie.h"
#include "data/models/series.h"

#include <QCoroTask>
#include <QHashFunctions>
#include <QList>
#include <QString>

#include <optional>

namespace zv {

// Another copy of a title in the same playlist: the item rebuilt from its index row and
// stamped with the playlist, and what the versions sheet shows of it.
struct TitleVersion
{
    std::optional<Movie> movie;
    std::optional<Series> series;
    QString id;
    QString name;
    QString label;
    std::optional<int> year;
    std::optional<QString> categoryId;
    bool is4k = false;
    bool isCam = false;
    bool hasArt = false;
    std::optional<QString> artUrl;
    int orderFound = 0;

    bool isSeries() const { return series.has_value(); }
};

// The title whose other copies are looked for; `id` is never part of the answer.
struct OtherVersionsKey
{
    QString id;
    QString playlistId;
    bool series = false;
    QString title;
    std::optional<QString> year;
    bool operator==(const OtherVersionsKey &) const = default;
};
size_t qHash(const OtherVersionsKey &key, size_t seed = 0) noexcept;

// The other copies of a title in its playlist, best first; empty when there is nothing to show.
extern const Family<OtherVersionsKey, AsyncProvider<QList<TitleVersion>>> otherVersionsProvider;

} // namespace zv
