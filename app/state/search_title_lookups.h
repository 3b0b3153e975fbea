#pragma once

#include "core/reactive/family.h"
#include "core/reactive/provider.h"
#include "data/models/movie.h"
#include "data/models/series.h"

#include <QList>
#include <QString>

namespace zv {

// Films and series of the VOD scope whose names match the query, from the search index alone,
// never the network (adult titles and hidden categories left out). The search feature defines
// them (features/search/search_tabs.cpp); the poster fallbacks read them.
extern const Family<QString, AsyncProvider<QList<Movie>>> catalogMovieSearchProvider;
extern const Family<QString, AsyncProvider<QList<Series>>> catalogSeriesSearchProvider;

} // namespace zv
