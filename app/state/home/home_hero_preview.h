#pragma once

#include "core/reactive/provider.h"

namespace zv {

// Whether the home hero's live preview plays without sound; true until the user unmutes it,
// kept for the whole process. Here rather than with the hero because the preview player reads
// it when it starts a hero preview.
extern const SettableProvider<bool> homeHeroMutedProvider;

} // namespace zv
