/*
 * Turns a list of trending items into the maps QML draws and opens what a chosen index stands for.
 * The cells are built once in the constructor, in list order, so an index from the view fits both
 * the cells and the items. The view-all function makes a separate object of this kind for the
 * pushed grid, so the grid keeps its list when the belt replaces its own.
 */
#include "features/home/trending_entries.h"

#include "core/navigation/navigator.h"
#include "core/reactive/holder_engine.h"
#include "features/detail/detail_routes.h"

#include <QLoggingCategory>
#include <QUrl>

Q_LOGGING_CATEGORY(lcTrending, "zv.home.trending")

namespace zv {

namespace {

const QUrl kTrendingViewAllUrl(QStringLiteral("qrc:/qt/qml/ZelvoView/TrendingViewAllScreen.qml"));

} // namespace

TrendingEntries::TrendingEntries(QList<TrendingItem> items, QObject *parent) : QObject(parent), m_items(std::move(items))
{
    m_cells.reserve(m_items.size());
    for (qsizetype i = 0; i < m_items.size(); ++i)
        m_cells.append(cellOf(m_items.at(i), int(i) + 1));
}

QVariantMap TrendingEntries::cellOf(const TrendingItem &item, int rank)
{
    return {
        {QStringLiteral("rank"), rank},
        {QStringLiteral("image"), item.artwork()},
        {QStringLiteral("fallbackIcon"), item.series ? QStringLiteral("tv") : QStringLiteral("movie")},
        {QStringLiteral("title"), item.title()},
        {QStringLiteral("uid"), item.uid()},
        {QStringLiteral("isSeries"), item.series.has_value()},
    };
}

void TrendingEntries::open(int index)
{
    // The index comes from QML; one outside the list, such as any index into an empty list, opens
    // nothing.
    if (index < 0 || index >= m_items.size())
        return;
    const TrendingItem &item = m_items.at(index);
    if (item.series) {
        detail::detachTask(openSeriesDetail(this, SeriesDetailArgs{*item.series, std::nullopt, std::nullopt, QString()}),
                           "top-ten series page");
    } else if (item.film) {
        detail::detachTask(openMovieDetail(this, MovieDetailArgs{*item.film, std::nullopt, QString()}), "top-ten film page");
    }
}

QCoro::Task<void> openTrendingViewAll(QList<TrendingItem> items)
{
    Navigator *navigator = Navigator::rootNavigator();
    if (!navigator) {
        qCWarning(lcTrending) << "no root navigator to show the trending grid on";
        co_return;
    }
    // Parented from the start, so QML never takes it for its own; the route owns it once pushed.
    auto *entries = new TrendingEntries(std::move(items), navigator);
    NavRoute *route = navigator->push(QVariant(kTrendingViewAllUrl),
                                      {{QStringLiteral("entries"), QVariant::fromValue<QObject *>(entries)},
                                       {QStringLiteral("navigator"), QVariant::fromValue<QObject *>(navigator)}});
    // From here the entries die with the route, so closing the grid frees them; under the
    // navigator they would stay until it goes.
    entries->setParent(route);
    auto ending = route->ended();
    co_await std::move(ending);
}

} // namespace zv
