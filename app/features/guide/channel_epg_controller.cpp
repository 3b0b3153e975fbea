#include "features/guide/guide_screens.h"

#include "features/live/live_neighbour_hooks.h"

namespace zv {

QCoro::Task<void> openChannelEpgScreen(QObject *context, LiveChannel channel)
{
    Q_UNUSED(channel)
    auto opening = openLiveNotAvailablePage(context, QStringLiteral("view_channel_epg"));
    co_await std::move(opening);
}

} // namespace zv
