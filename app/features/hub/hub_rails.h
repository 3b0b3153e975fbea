#pragma once

#include "core/reactive/family.h"
#include "core/reactive/provider.h"
#include "features/hub/hub_models.h"

#include <QList>
#include <QString>

namespace zv {

// The home screen's free rail of one category: up to 10 videos taken in turn from the
// category's collections (a video of each collection per pass, at most four passes), each id
// once and never an empty one.
QList<HubItem> pickHubRailItems(const QList<HubCollection> &collections);

// The rail's items by slug; kept for the process, computed again when the category's holder
// is rebuilt; fails while the category fails.
extern const Family<QString, AsyncProvider<QList<HubItem>>> homeHubRailProvider;

} // namespace zv
