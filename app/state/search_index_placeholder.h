#pragma once

#include "core/reactive/provider.h"

#include <QCoroTask>
#include <QString>

#include <functional>
#include <memory>

namespace zv {

class AppDatabase;

// What the state layer needs of the per-playlist search index, answered neutrally until the
// index is built: no playlist's index is ready. Tests override this holder; the search index
// replaces this file.

// Whether a playlist's search index is usable (built within the last 12 h, current format, at
// least one row).
using SearchIndexReadyCheck = std::function<QCoro::Task<bool>(std::shared_ptr<AppDatabase> database, QString playlistId)>;
extern const Provider<SearchIndexReadyCheck> searchIndexReadyProvider;

} // namespace zv
