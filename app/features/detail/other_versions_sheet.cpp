#include "features/detail/other_versions_sheet.h"

namespace zv {

QCoro::Task<std::optional<TitleVersion>> showOtherVersionsSheet(QObject *context, QList<TitleVersion> versions)
{
    Q_UNUSED(context)
    Q_UNUSED(versions)
    co_return std::nullopt;
}

} // namespace zv
