#include "state/search_index_placeholder.h"

#include "core/reactive/ref.h"

namespace zv {

const Family<QString, AsyncProvider<QList<Movie>>> catalogMovieSearchProvider =
    Family<QString, AsyncProvider<QList<Movie>>>([](Ref, QString) -> QCoro::Task<QList<Movie>> { co_return QList<Movie>{}; })
        .autoDispose()
        .named("catalogMovieSearchProvider");

const Family<QString, AsyncProvider<QList<Series>>> catalogSeriesSearchProvider =
    Family<QString, AsyncProvider<QList<Series>>>([](Ref, QString) -> QCoro::Task<QList<Series>> { co_return QList<Series>{}; })
        .autoDispose()
        .named("catalogSeriesSearchProvider");

} // namespace zv
