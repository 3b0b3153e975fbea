/*
 * Turns lists of catalogue models into plain string lists, keeping order and duplicates; an empty
 * list gives an empty one.
 */
#include "support/catalogue_texts.h"

#include "data/models/epg_entry.h"
#include "data/models/live_channel.h"
#include "data/models/movie.h"
#include "data/models/series.h"

namespace zv::test {

namespace {

// Works for a type with a name() that fits a string list; programmes have title() instead, hence
// their own loop below.
template<typename T>
QStringList namesOfAny(const QList<T> &items)
{
    QStringList out;
    for (const T &item : items)
        out << item.name();
    return out;
}

} // namespace

QStringList namesOf(const QList<LiveChannel> &channels)
{
    return namesOfAny(channels);
}

QStringList namesOf(const QList<Movie> &films)
{
    return namesOfAny(films);
}

QStringList namesOf(const QList<Series> &series)
{
    return namesOfAny(series);
}

QStringList titlesOf(const QList<EpgProgramme> &programmes)
{
    QStringList out;
    for (const EpgProgramme &p : programmes)
        out << p.title();
    return out;
}

} // namespace zv::test
