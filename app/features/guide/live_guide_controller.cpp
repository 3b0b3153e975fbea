#include "features/guide/guide_screens.h"

#include "features/live/live_neighbour_hooks.h"

namespace zv {

QCoro::Task<void> openLiveGuideScreen(QObject *context, LiveGuideArgs args)
{
    Q_UNUSED(args)
    auto opening = openLiveNotAvailablePage(context, QStringLiteral("guide"));
    co_await std::move(opening);
}

} // namespace zv
