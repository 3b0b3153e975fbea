#pragma once

#include "data/models/movie.h"
#include "data/models/series.h"
#include "state/catalog/other_versions.h"
#include "state/recommendations_placeholder.h"

#include <QCoroTask>
#include <QList>
#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <optional>

namespace zv {

// What a film's detail page is opened with.
struct MovieDetailArgs
{
    Movie movie;
    // A position the caller knows, such as a continue-watching card's.
    std::optional<qint64> resumeSeconds;
    QString sharedBy;
};

// What a series' detail page is opened with.
struct SeriesDetailArgs
{
    Series series;
    // An explicit resume point, such as progress adopted from another device.
    std::optional<QString> resumeEpisodeId;
    std::optional<qint64> resumeSeconds;
    QString sharedBy;
};

// A detail page's arguments as one object, so QML hands them to the page's controller. Owned
// by the route that shows the page.
class DetailLaunch : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the detail openers")

public:
    explicit DetailLaunch(MovieDetailArgs args, QObject *parent = nullptr) : QObject(parent), m_movie(std::move(args)) {}
    explicit DetailLaunch(SeriesDetailArgs args, QObject *parent = nullptr) : QObject(parent), m_series(std::move(args)) {}

    const std::optional<MovieDetailArgs> &movie() const { return m_movie; }
    const std::optional<SeriesDetailArgs> &series() const { return m_series; }

private:
    std::optional<MovieDetailArgs> m_movie;
    std::optional<SeriesDetailArgs> m_series;
};

// Push a page over the current route, or take the current route's place (the more-like rail
// and the versions sheet), so Back returns to the page the first detail page came from.
enum class DetailOpen { push, replace };

// Opens the film's (series') detail page on the root navigator; completes when that page has
// been closed (at once when there is no root navigator).
QCoro::Task<void> openMovieDetail(QObject *context, MovieDetailArgs args, DetailOpen how = DetailOpen::push);
QCoro::Task<void> openSeriesDetail(QObject *context, SeriesDetailArgs args, DetailOpen how = DetailOpen::push);
// The page of a film or a series, opened with the title alone.
QCoro::Task<void> openTitleDetail(QObject *context, VodTitle title, DetailOpen how = DetailOpen::push);

// Opens the other-versions bottom sheet over `context`'s window; completes with the version
// picked, or none when the sheet was dismissed.
QCoro::Task<std::optional<TitleVersion>> showOtherVersionsSheet(QObject *context, QList<TitleVersion> versions);

} // namespace zv
