#pragma once

namespace zv {

class ProviderContainer;

// Renews the cross-device history when its last pull is stale; nothing while it is not built.
void refreshCrossDeviceHistoryIfStale(ProviderContainer &ref);

} // namespace zv
