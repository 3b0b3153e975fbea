#pragma once

#include "core/reactive/async_value.h"
#include "data/models/movie.h"
#include "data/models/series.h"

#include <QCoroTask>
#include <QList>
#include <QString>

#include <functional>
#include <optional>

class QObject;

namespace zv {

class ViewRef;

// What other features open of the catalogue: the view-all pages of a list of titles.

// The list a view-all page shows: a function that watches the list's holder through the page's
// ViewRef, so the page redraws when the list loads or changes.
//     ViewAllSource::ofMovies([](const ViewRef &r) { return r.watch(cinemaRailProvider); })
struct ViewAllSource
{
    std::function<AsyncValue<QList<Movie>>(const ViewRef &)> movies;
    std::function<AsyncValue<QList<Series>>(const ViewRef &)> series;

    static ViewAllSource ofMovies(std::function<AsyncValue<QList<Movie>>(const ViewRef &)> watch);
    static ViewAllSource ofSeries(std::function<AsyncValue<QList<Series>>(const ViewRef &)> watch);
    bool isSeries() const { return bool(series); }
};

// Pushes ViewAllMoviesScreen (ViewAllSeriesScreen for a series source) with the title, the list
// and, for a list of one playlist, that playlist's id. Completes when the page has closed.
QCoro::Task<void> openViewAllScreen(QObject *context, QString title, ViewAllSource source,
                                    std::optional<QString> playlistId = std::nullopt);

} // namespace zv
