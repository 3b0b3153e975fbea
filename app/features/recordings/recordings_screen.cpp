#include "features/recordings/recordings_routes.h"

#include "core/navigation/not_available_page.h"

namespace zv {

QCoro::Task<void> openRecordingsScreen(QObject *context)
{
    auto opening = openNotAvailablePage(context, QStringLiteral("recordings"));
    co_await std::move(opening);
}

} // namespace zv
