#pragma once

#include <QList>
#include <QString>

#include <utility>

namespace zv {

// Request headers in the caller's order; a later entry of the same name wins where it matters.
// The same type as the engine's own (player_engine.h), for code that needs no engine.
using StreamHeaders = QList<std::pair<QString, QString>>;

} // namespace zv
