#pragma once

#include "data/models/movie.h"

#include <QCoroTask>
#include <QString>

class QObject;

namespace zv {

class ProviderContainer;

// What every home row does with a title it shows. UI thread only.

// The film's detail page over the home screen; completes when that page is closed.
QCoro::Task<void> _openMovie(QObject *context, Movie movie);

// A short plain notice over the window of `context`, through `playerSnackProvider`, so tests
// hear it instead of a window showing it.
void _snack(QObject *context, ProviderContainer &container, const QString &text);

} // namespace zv
