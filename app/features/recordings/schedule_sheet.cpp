#include "features/recordings/recordings_routes.h"

namespace zv {

QCoro::Task<void> showScheduleSheet(QObject *context, ProviderContainer &ref, LiveChannel channel)
{
    Q_UNUSED(context)
    Q_UNUSED(ref)
    Q_UNUSED(channel)
    co_return;
}

} // namespace zv
