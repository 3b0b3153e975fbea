#include "features/guide/guide_screens.h"

#include "features/live/live_neighbour_hooks.h"

namespace zv {

QCoro::Task<void> openStandaloneGuideScreen(QObject *context, std::optional<QString> categoryId,
                                            std::optional<QString> initialStreamId)
{
    Q_UNUSED(categoryId)
    Q_UNUSED(initialStreamId)
    auto opening = openLiveNotAvailablePage(context, QStringLiteral("guide"));
    co_await std::move(opening);
}

} // namespace zv
