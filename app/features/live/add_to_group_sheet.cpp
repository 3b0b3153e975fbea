#include "features/live/media_groups_ui.h"

#include "core/reactive/holder_engine.h"

namespace zv {

// Placeholder until the add-to-group sheet lands.

QCoro::Task<void> openAddToGroupSheet(QObject *, GroupItemRef)
{
    co_return;
}

void showAddToGroupSheet(QObject *context, GroupItemRef item)
{
    detail::detachTask(openAddToGroupSheet(context, std::move(item)), "add-to-group sheet");
}

} // namespace zv
