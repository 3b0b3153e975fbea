/*
 * Opens the movie and series detail pages on the root navigator and finishes each returned task
 * when the page's route ends. A title is first sorted into movie or series, and both paths meet in
 * openDetailPage, which passes the arguments to QML as a launch object.
 */
#include "features/detail/detail_routes.h"

#include "core/navigation/navigator.h"

#include <QLoggingCategory>
#include <QPointer>
#include <QUrl>

Q_LOGGING_CATEGORY(lcDetailRoutes, "zv.detail.routes")

namespace zv {

namespace {

const QUrl kMovieDetailPageUrl(QStringLiteral("qrc:/qt/qml/ZelvoView/MovieDetailScreen.qml"));
const QUrl kSeriesDetailPageUrl(QStringLiteral("qrc:/qt/qml/ZelvoView/SeriesDetailScreen.qml"));

// Takes ownership of launch. The page is held by reference across the suspension, so it has to
// outlive the route, as the two constants above do.
QCoro::Task<void> openDetailPage(const QUrl &page, DetailLaunch *launch, DetailOpen how)
{
    Navigator *navigator = Navigator::rootNavigator();
    if (!navigator) {
        qCWarning(lcDetailRoutes) << "no root navigator to open a detail page on";
        // Nothing has become the parent yet, so the object must be deleted here or it would leak.
        delete launch;
        co_return;
    }
    // Parented from the start, so QML never takes it for its own; the route owns it once pushed.
    launch->setParent(navigator);
    const QVariantMap properties{{QStringLiteral("launch"), QVariant::fromValue<QObject *>(launch)}};
    NavRoute *route = how == DetailOpen::replace ? navigator->replace(QVariant(page), properties)
                                                 : navigator->push(QVariant(page), properties);
    launch->setParent(route);
    auto ending = route->ended();
    co_await std::move(ending);
}

} // namespace

QCoro::Task<void> openMovieDetail(QObject *context, MovieDetailArgs args, DetailOpen how)
{
    Q_UNUSED(context)
    auto opening = openDetailPage(kMovieDetailPageUrl, new DetailLaunch(std::move(args)), how);
    co_await std::move(opening);
}

QCoro::Task<void> openSeriesDetail(QObject *context, SeriesDetailArgs args, DetailOpen how)
{
    Q_UNUSED(context)
    auto opening = openDetailPage(kSeriesDetailPageUrl, new DetailLaunch(std::move(args)), how);
    co_await std::move(opening);
}

QCoro::Task<void> openTitleDetail(QObject *context, VodTitle title, DetailOpen how)
{
    // The movie pointer looks into title, and the args take a copy of it. The other branch relies
    // on the title holding a Series, since std::get throws for any other alternative.
    if (const Movie *movie = std::get_if<Movie>(&title)) {
        auto opening = openMovieDetail(context, MovieDetailArgs{*movie, std::nullopt, {}}, how);
        co_await std::move(opening);
    } else {
        auto opening = openSeriesDetail(context, SeriesDetailArgs{std::get<Series>(title), std::nullopt, std::nullopt, {}}, how);
        co_await std::move(opening);
    }
}

} // namespace zv
