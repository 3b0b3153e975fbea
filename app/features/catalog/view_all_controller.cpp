/*
 * Opens a view-all page for a list of films or series and keeps that page's grid filled. The
 * opener puts the source, playlist id and navigator into the page's properties. The controller
 * watches the source through its ViewRef in rebind, stores the raw list, and publish sorts it and
 * hands it to the grid. A sort change needs publish alone, while a new source or playlist id needs
 * rebind. m_shown keeps the order of the grid, so a tile index can be turned back into a title.
 */
#include "features/catalog/view_all_controller.h"

#include "core/navigation/navigator.h"
#include "core/reactive/holder_engine.h"
#include "core/reactive/view_ref.h"
#include "features/catalog/catalog_grid_model.h"
#include "features/detail/detail_routes.h"
#include "state/state_spine.h"

#include <QLoggingCategory>
#include <QUrl>

Q_LOGGING_CATEGORY(lcViewAll, "zv.catalog.viewall")

namespace zv {

namespace {

const QUrl kViewAllMoviesUrl(QStringLiteral("qrc:/qt/qml/ZelvoView/ViewAllMoviesScreen.qml"));
const QUrl kViewAllSeriesUrl(QStringLiteral("qrc:/qt/qml/ZelvoView/ViewAllSeriesScreen.qml"));

} // namespace

// A source carries a watch function for one kind; which of the two is set decides between film and
// series handling in rebind and publish.
ViewAllSource ViewAllSource::ofMovies(std::function<AsyncValue<QList<Movie>>(const ViewRef &)> watch)
{
    ViewAllSource source;
    source.movies = std::move(watch);
    return source;
}

ViewAllSource ViewAllSource::ofSeries(std::function<AsyncValue<QList<Series>>(const ViewRef &)> watch)
{
    ViewAllSource source;
    source.series = std::move(watch);
    return source;
}

QCoro::Task<void> openViewAllScreen(QObject *context, QString title, ViewAllSource source, std::optional<QString> playlistId)
{
    Q_UNUSED(context)
    Navigator *navigator = Navigator::rootNavigator();
    if (!navigator) {
        qCWarning(lcViewAll) << "no root navigator to open a view-all page on";
        co_return;
    }
    const QUrl &page = source.isSeries() ? kViewAllSeriesUrl : kViewAllMoviesUrl;
    // A missing playlist id is passed as an empty string, for which the controller looks up no
    // playlist name.
    NavRoute *route = navigator->push(QVariant(page), {{QStringLiteral("title"), title},
                                                      {QStringLiteral("source"), QVariant::fromValue(source)},
                                                      {QStringLiteral("playlistId"), playlistId.value_or(QString())},
                                                      {QStringLiteral("navigator"), QVariant::fromValue<QObject *>(navigator)}});
    auto ending = route->ended();
    co_await std::move(ending);
}

ViewAllController::ViewAllController(QObject *parent)
    : ContainerBoundController(parent)
    , m_grid(new CatalogGridModel(this))
{
    CatalogGridCallbacks callbacks;
    callbacks.onOpen = [this](int index) {
        if (index < 0 || index >= m_shown.size())
            return;
        // Without a view the controller itself serves as the context of the title page.
        QObject *context = m_view ? static_cast<QObject *>(m_view.data()) : this;
        detail::detachTask(openTitleDetail(context, m_shown.at(index)), "view-all title page");
    };
    callbacks.onSortChanged = [this](CatalogSort sort) {
        // Picking the current sort again changes nothing here, so the order is never reversed.
        if (sort == m_sort)
            return;
        m_sort = sort;
        publish();
    };
    m_grid->setCallbacks(std::move(callbacks));
    // Gives the grid its loading state before a source is set or a container attached.
    publish();
}

ViewAllController::~ViewAllController() = default;

void ViewAllController::setSource(const QVariant &source)
{
    m_sourceValue = source;
    // A variant that holds no ViewAllSource yields a default one with neither function set, and
    // rebind then keeps the page in its loading state.
    m_source = source.value<ViewAllSource>();
    Q_EMIT sourceChanged();
    rebind();
}

void ViewAllController::setPlaylistId(const QString &playlistId)
{
    if (playlistId == m_playlistId)
        return;
    m_playlistId = playlistId;
    Q_EMIT playlistIdChanged();
    rebind();
}

void ViewAllController::setView(QQuickItem *view)
{
    if (view == m_view)
        return;
    m_view = view;
    Q_EMIT viewChanged();
}

void ViewAllController::onAttached(ProviderContainer &container)
{
    m_ref = std::make_unique<ViewRef>(container);
    m_grid->attach(container);
    rebind();
}

void ViewAllController::rebind()
{
    // Properties may be set before the container is attached; onAttached calls rebind again and
    // picks them up.
    if (!m_ref)
        return;
    m_ref->bind([this] {
        QString name;
        if (!m_playlistId.isEmpty()) {
            const AsyncValue<QList<Playlist>> playlists = m_ref->watch(playlistsProvider);
            for (const Playlist &playlist : playlists.valueOr({})) {
                if (playlist.id == m_playlistId)
                    name = playlist.name;
            }
        }
        if (name != m_playlistName) {
            m_playlistName = name;
            Q_EMIT playlistNameChanged();
        }
        if (m_source.movies) {
            // The source watches through this same ViewRef, so its providers belong to this
            // binding.
            const AsyncValue<QList<Movie>> list = m_source.movies(*m_ref);
            // A reload that still has its previous value does not count as loading, so the grid
            // keeps its titles meanwhile.
            m_loading = list.isLoading() && !list.hasValue();
            m_movies = list.valueOr({});
            m_series.clear();
        } else if (m_source.series) {
            const AsyncValue<QList<Series>> list = m_source.series(*m_ref);
            m_loading = list.isLoading() && !list.hasValue();
            m_series = list.valueOr({});
            m_movies.clear();
        } else {
            m_loading = true;
        }
        publish();
    });
}

void ViewAllController::publish()
{
    QList<CatalogGridItem> items;
    // m_shown must be filled in the same loop as items; if the two orders differed, onOpen would
    // open another title than the one chosen.
    m_shown.clear();
    if (m_source.series) {
        const QList<Series> sorted = sortSeries(m_series, m_sort);
        items.reserve(sorted.size());
        for (const Series &series : sorted) {
            items.append(catalogGridItemOf(series, false));
            m_shown.append(series);
        }
    } else {
        const QList<Movie> sorted = sortMovies(m_movies, m_sort);
        items.reserve(sorted.size());
        for (const Movie &movie : sorted) {
            items.append(catalogGridItemOf(movie, false));
            m_shown.append(movie);
        }
    }
    CatalogGridParams params;
    params.loading = m_loading;
    params.isSeries = m_source.isSeries();
    params.sort = m_sort;
    params.emptyIcon = QStringLiteral("movie");
    params.emptyText = QStringLiteral("Nothing here");
    params.pageSize = 50;
    m_grid->setParams(std::move(items), std::move(params));
}

} // namespace zv
