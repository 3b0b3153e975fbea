#pragma once

#include "core/reactive/family.h"
#include "core/reactive/provider.h"
#include "data/models/movie.h"
#include "data/models/series.h"

#include <QCoroTask>
#include <QList>
#include <QString>

#include <functional>
#include <memory>

namespace zv {

class AppDatabase;

// What the state layer needs of the per-playlist search index. The readiness test is answered
// by the index itself (features/search/search_index_readiness.cpp); the index answers nothing
// to the catalogue searches until search answering lands. Tests override these holders.

// Whether a playlist's search index is usable (built within the last 12 h, current format, at
// least one row).
using SearchIndexReadyCheck = std::function<QCoro::Task<bool>(std::shared_ptr<AppDatabase> database, QString playlistId)>;
extern const Provider<SearchIndexReadyCheck> searchIndexReadyProvider;

// Films and series of the current scope whose names match the query, from the index alone
// (adult titles and hidden categories left out).
extern const Family<QString, AsyncProvider<QList<Movie>>> catalogMovieSearchProvider;
extern const Family<QString, AsyncProvider<QList<Series>>> catalogSeriesSearchProvider;

} // namespace zv
