#pragma once

#include "core/reactive/family.h"
#include "core/reactive/provider.h"
#include "data/models/live_channel.h"

#include <QList>
#include <QString>

namespace zv {

// The live channels a name search finds, as the Live tab asks for them.

// The live channels of the search scope whose names match the query (the search index, at most
// 200 a playlist; while no index is complete, a scan of the active playlist's list, at most 200),
// adult-filtered, without divider rows and without what each channel's own playlist hides.
// Keyed by the text as typed; trimmed and lower-cased inside.
extern const Family<QString, AsyncProvider<QList<LiveChannel>>> visibleLiveSearchProvider;

} // namespace zv
