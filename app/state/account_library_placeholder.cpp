/*
 * Does nothing: the call returns at once and leaves the container untouched.
 */
#include "state/account_library_placeholder.h"

namespace zv {

void refreshCrossDeviceHistoryIfStale(ProviderContainer &) {}

} // namespace zv
