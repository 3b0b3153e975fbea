#include "features/live/live_context_sheets.h"

namespace zv {

// Placeholder until the sheets land.

void showChannelContextMenu(QObject *, LiveChannel) {}

void showLiveCategoryContextMenu(QObject *, Category) {}

std::optional<QString> liveHideOwnLine(const std::optional<QString> &, const QString &)
{
    return std::nullopt;
}

QCoro::Task<void> hideOnOwnLine(ProviderContainer &, QString, QString)
{
    co_return;
}

} // namespace zv
