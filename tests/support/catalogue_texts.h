#pragma once

#include <QList>
#include <QStringList>

namespace zv {
class EpgProgramme;
class LiveChannel;
class Movie;
class Series;
} // namespace zv

namespace zv::test {

// The names or titles of a list in its order, for comparing answers at a glance.
QStringList namesOf(const QList<LiveChannel> &channels);
QStringList namesOf(const QList<Movie> &films);
QStringList namesOf(const QList<Series> &series);
QStringList titlesOf(const QList<EpgProgramme> &programmes);

} // namespace zv::test
