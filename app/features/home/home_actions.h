#pragma once

#include "data/models/movie.h"
#include "data/models/series.h"

#include <QCoroTask>
#include <QString>

#include <optional>

class QObject;

namespace zv {

class ProviderContainer;

// What every home row does with a title it shows. UI thread only.

// The film's detail page over the home screen; completes when that page is closed.
QCoro::Task<void> _openMovie(QObject *context, Movie movie);

// Plays the film, or says "unable_to_play" when it has no playable form. Nothing opens once
// `context` is gone.
QCoro::Task<void> _playMovie(QObject *context, ProviderContainer &container, Movie film);

// A title to put on My List or take off it, filed under `playlistId`.
struct HomeMyListEntry
{
    std::optional<Movie> movie;
    std::optional<Series> series;
    QString playlistId;
};

// Toggles the title on My List, then says whether it was added or removed while `context`
// lives.
QCoro::Task<void> toggleHomeMyList(QObject *context, ProviderContainer &container, HomeMyListEntry entry);

// A short plain notice over the window of `context`, through `playerSnackProvider`, so tests
// hear it instead of a window showing it.
void _snack(QObject *context, ProviderContainer &container, const QString &text);

} // namespace zv
