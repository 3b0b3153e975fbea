#pragma once

#include "core/reactive/provider.h"

#include <QCoroTask>
#include <QString>

#include <functional>
#include <memory>

namespace zv {

class AppDatabase;

// Whether a playlist's search index is usable (built within the last 12 h, current format, at
// least one row), as the state layer asks it. Answered by app/state/search; tests override it.
using SearchIndexReadyCheck = std::function<QCoro::Task<bool>(std::shared_ptr<AppDatabase> database, QString playlistId)>;
extern const Provider<SearchIndexReadyCheck> searchIndexReadyProvider;

} // namespace zv
