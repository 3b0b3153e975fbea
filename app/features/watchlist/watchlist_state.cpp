/*
 * Turns the two My List providers into what the page shows and opens pages from it. onAttached
 * ties rebuild to the container, and rebuild derives the status, the titles and the posters
 * together, then announces them with one signal. The open methods use the titles kept by the last
 * rebuild.
 */
#include "features/watchlist/watchlist_state.h"

#include "core/navigation/navigator.h"
#include "core/reactive/holder_engine.h"
#include "core/reactive/ref.h"
#include "core/reactive/view_ref.h"
#include "features/detail/detail_routes.h"

#include <QLoggingCategory>
#include <QUrl>

namespace zv {

namespace {

Q_LOGGING_CATEGORY(lcWatchlist, "zv.watchlist")

const QUrl kWatchlistScreenUrl(QStringLiteral("qrc:/qt/qml/ZelvoView/WatchlistScreen.qml"));

// A list that has not settled yet: loading with nothing to show.
template<typename T>
bool watchlistUnsettled(const AsyncValue<T> &value)
{
    // An error counts as settled, so a list that failed does not hold the page on loading.
    return !value.hasValue() && !value.hasError();
}

} // namespace

NavRoute *openWatchlistScreen(Navigator *navigator)
{
    Navigator *target = navigator ? navigator : Navigator::rootNavigator();
    if (!target) {
        qCWarning(lcWatchlist) << "no navigator to show My List on";
        return nullptr;
    }
    return target->push(QVariant(kWatchlistScreenUrl));
}

WatchlistScreenState::WatchlistScreenState(QObject *parent) : ContainerBoundController(parent) {}

// Defined here, where ViewRef is complete: the header only forward-declares it, and unique_ptr
// needs the full type to delete it.
WatchlistScreenState::~WatchlistScreenState() = default;

void WatchlistScreenState::onAttached(ProviderContainer &container)
{
    m_ref = std::make_unique<ViewRef>(container);
    m_ref->bind([this] { rebuild(); });
}

void WatchlistScreenState::rebuild()
{
    const AsyncValue<QList<Movie>> movies = m_ref->watch(watchlistMoviesProvider);
    const AsyncValue<QList<Series>> series = m_ref->watch(watchlistSeriesProvider);
    const bool any = m_ref->watch(hasAnyWatchlistProvider);
    m_movies = movies.valueOr({});
    m_series = series.valueOr({});
    // Titles win over loading: with films ready and series still loading, the page shows lists.
    if (any)
        m_status = Status::Lists;
    else if (watchlistUnsettled(movies) || watchlistUnsettled(series))
        m_status = Status::Loading;
    else
        m_status = Status::Empty;
    // Posters follow the order of the titles, because QML hands back a poster's index and
    // openMovie looks it up in m_movies.
    m_moviePosters.clear();
    for (const Movie &movie : std::as_const(m_movies))
        m_moviePosters.append(watchlistPoster(movie));
    m_seriesPosters.clear();
    for (const Series &one : std::as_const(m_series))
        m_seriesPosters.append(watchlistPoster(one));
    // Last, since the three properties share this signal and are read again on it.
    Q_EMIT listsChanged();
}

void WatchlistScreenState::openMovie(int index)
{
    if (index >= 0 && index < m_movies.size())
        openTitlePage(m_movies[index]);
}

void WatchlistScreenState::openSeries(int index)
{
    if (index >= 0 && index < m_series.size())
        openTitlePage(m_series[index]);
}

void WatchlistScreenState::openTitlePage(const VodTitle &title)
{
    detail::detachTask(openTitleDetail(this, title), "my list title page");
}

} // namespace zv
