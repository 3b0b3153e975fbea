/*
 * Builds numbered films and series, mixes them with mixNewest under a limit of 20, and compares
 * the resulting order as one string of m and s marks.
 */
#include "features/home/home_feeds.h"

#include <gtest/gtest.h>

namespace zv {
namespace {

Movie film(int id)
{
    MovieFields fields;
    fields.streamId = QString::number(id);
    return Movie(fields);
}

Series show(int id)
{
    SeriesFields fields;
    fields.seriesId = QString::number(id);
    return Series(fields);
}

QString shapeOf(const QList<HomeTitle> &mixed)
{
    QString shape;
    for (const HomeTitle &item : mixed)
        shape += item.movie ? QStringLiteral("m%1 ").arg(item.movie->streamId()) : QStringLiteral("s%1 ").arg(item.series->seriesId());
    // Each item leaves a space behind it, so the trim is needed to match the table's strings; an
    // empty list gives an empty string.
    return shape.trimmed();
}

TEST(HomeMixedList, AlternatesUntilOneRunsOutThenTheOtherGoesOnAlone)
{
    struct Case
    {
        int movies;
        int series;
        QString shape;
    };
    // The second row offers forty titles and ends at m10 s10, the limit of 20; the first has only
    // thirteen and loses none.
    const QList<Case> cases = {
        {3, 10, "m1 s1 m2 s2 m3 s3 s4 s5 s6 s7 s8 s9 s10"},
        {20, 20, "m1 s1 m2 s2 m3 s3 m4 s4 m5 s5 m6 s6 m7 s7 m8 s8 m9 s9 m10 s10"},
        {0, 2, "s1 s2"},
        {0, 0, ""},
    };
    for (const Case &c : cases) {
        QList<Movie> movies;
        QList<Series> series;
        for (int i = 1; i <= c.movies; ++i)
            movies.append(film(i));
        for (int i = 1; i <= c.series; ++i)
            series.append(show(i));
        EXPECT_EQ(shapeOf(mixNewest(movies, series, 20)), c.shape) << c.movies << " films, " << c.series << " series";
    }
}

} // namespace
} // namespace zv
