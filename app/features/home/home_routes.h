#pragma once

#include "core/reactive/provider.h"

namespace zv {

// What other features see of the home screen. UI thread only.

// The home's warm-up: true once its first feeds have come (or at most 90 s after it started),
// a failure when one of them failed; the shell lifts its library splash on either.
extern const AsyncProvider<bool> homeReadyProvider;

} // namespace zv
