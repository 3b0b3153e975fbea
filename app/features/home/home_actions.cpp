#include "features/home/home_actions.h"

#include "core/reactive/provider_container.h"
#include "features/detail/detail_routes.h"
#include "widgets/snack_bar.h"

#include <chrono>

namespace zv {

QCoro::Task<void> _openMovie(QObject *context, Movie movie)
{
    co_await openMovieDetail(context, MovieDetailArgs{std::move(movie), std::nullopt, QString()});
}

void _snack(QObject *context, ProviderContainer &container, const QString &text)
{
    using namespace std::chrono_literals;
    container.read(playerSnackProvider)(context, text, 4s);
}

} // namespace zv
