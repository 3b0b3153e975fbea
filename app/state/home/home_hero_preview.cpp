/*
 * Holds the hero preview's mute switch, which starts out muted.
 */
#include "state/home/home_hero_preview.h"

namespace zv {

const SettableProvider<bool> homeHeroMutedProvider = SettableProvider<bool>(true).named("homeHeroMutedProvider");

} // namespace zv
