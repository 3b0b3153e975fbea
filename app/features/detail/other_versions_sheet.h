#pragma once

#include "features/detail/other_versions.h"

#include <QCoroTask>
#include <QList>

#include <optional>

class QObject;

namespace zv {

// Opens the other-versions bottom sheet over `context`'s window; completes with the version
// picked, or none when the sheet was dismissed.
QCoro::Task<std::optional<TitleVersion>> showOtherVersionsSheet(QObject *context, QList<TitleVersion> versions);

} // namespace zv
