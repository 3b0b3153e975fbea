#pragma once

#include "core/reactive/provider.h"

#include <QString>

#include <optional>

namespace zv {

// What other features see of the home screen. UI thread only.

// The home's warm-up: true once its first feeds have come (or at most 90 s after it started),
// a failure when one of them failed; the shell lifts its library splash on either.
extern const AsyncProvider<bool> homeReadyProvider;

// The hero's live slot ("live-1" to "live-3") whose slide plays the live preview; none until
// the user presses Preview. The shell sets it back to none whenever a tab other than Home is
// chosen, which ends the preview.
extern const SettableProvider<std::optional<QString>> heroPreviewSlotProvider;

} // namespace zv
