/*
 * Opens, plays and lists a title for the home rows, as coroutines that can still be running when
 * the screen that started them is gone. Playing and listing first await work on the title, then
 * check that the context and the container still exist before showing anything. Notices go through
 * one snack function, in the language set at the moment they are worded.
 */
#include "features/home/home_actions.h"

#include "core/i18n/app_strings.h"
#include "core/i18n/locale_controller.h"
#include "core/reactive/provider_container.h"
#include "features/detail/detail_routes.h"
#include "features/player/player_routes.h"
#include "state/content_actions/item_actions.h"
#include "state/content_actions/playable_builders.h"
#include "widgets/snack_bar.h"

#include <QPointer>

#include <chrono>

namespace zv {

namespace {

QString actionText(const char *key)
{
    return AppStrings::translate(LocaleController::instance().language(), QString::fromLatin1(key));
}

} // namespace

QCoro::Task<void> _openMovie(QObject *context, Movie movie)
{
    co_await openMovieDetail(context, MovieDetailArgs{std::move(movie), std::nullopt, QString()});
}

QCoro::Task<void> _playMovie(QObject *context, ProviderContainer &container, Movie film)
{
    // The context and the container can be destroyed while this coroutine is suspended. The
    // guarded pointers turn null then, whereas the raw pointer and the reference would dangle, so
    // after the first co_await only the guarded ones are used.
    const QPointer<QObject> shown(context);
    const QPointer<ProviderContainer> scope(&container);
    auto building = buildVodPlayable(container, std::move(film));
    const std::optional<Playable> playable = co_await std::move(building);
    if (!shown || !scope)
        co_return;
    if (!playable) {
        _snack(shown, *scope, actionText("unable_to_play"));
        co_return;
    }
    auto playing = openPlayer(shown, *scope, *playable);
    co_await std::move(playing);
}

QCoro::Task<void> toggleHomeMyList(QObject *context, ProviderContainer &container, HomeMyListEntry entry)
{
    const QPointer<QObject> shown(context);
    const QPointer<ProviderContainer> scope(&container);
    FavouriteToggle item;
    item.playlistId = entry.playlistId;
    // A film wins when both are set; with neither, the coroutine ends before any toggle or notice.
    // Missing optional fields such as the category become empty strings.
    if (entry.movie) {
        const Movie &film = *entry.movie;
        item.categoryId = film.categoryId().value_or(QString());
        item.contentId = film.streamId();
        item.contentType = QStringLiteral("watchlist_movie");
        item.imageUrl = film.streamIcon().value_or(QString());
        item.title = film.name();
        item.containerExt = film.containerExtension();
        item.year = film.year();
    } else if (entry.series) {
        const Series &series = *entry.series;
        item.categoryId = series.categoryId().value_or(QString());
        item.contentId = series.seriesId();
        item.contentType = QStringLiteral("watchlist_series");
        item.imageUrl = series.cover().value_or(QString());
        item.title = series.name();
        item.year = series.year();
    } else {
        co_return;
    }
    // The toggle does not depend on the screen staying open: a context gone by the time it
    // finishes costs only the notice.
    auto toggling = toggleFavourite(container, std::move(item));
    const bool added = co_await std::move(toggling);
    if (shown && scope)
        _snack(shown, *scope, actionText(added ? "added_to_my_list" : "removed_from_my_list"));
}

void _snack(QObject *context, ProviderContainer &container, const QString &text)
{
    using namespace std::chrono_literals;
    container.read(playerSnackProvider)(context, text, 4s);
}

} // namespace zv
