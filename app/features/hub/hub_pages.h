#pragma once

#include "features/hub/hub_models.h"

#include <QMetaType>
#include <QString>

namespace zv {

class NavRoute;
class ProviderContainer;

// The hub's pages, each pushed as a new page on the root navigator; null when no root
// navigator is shown. UI thread only.

// The category screen of any category. Its page property "category" holds the HubCat.
NavRoute *pushHubCategoryScreen(ProviderContainer &container, const HubCat &category);
// The one way into a category from the hub: the built-in news and sports open their own hubs,
// every other category its category screen.
NavRoute *openHubCategory(ProviderContainer &container, const HubCat &category);
// The paged grid of one collection. Page properties "collectionId", "title", "count".
NavRoute *pushHubCollectionScreen(ProviderContainer &container, qint64 collectionId, const QString &title, int count);

} // namespace zv

Q_DECLARE_METATYPE(zv::HubCat)
