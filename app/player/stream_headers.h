#pragma once

#include <QList>
#include <QString>

#include <utility>

namespace zv {

// Request headers in the caller's order; a later entry of the same name wins where it matters.
using StreamHeaders = QList<std::pair<QString, QString>>;

} // namespace zv
