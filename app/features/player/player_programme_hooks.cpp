#include "features/player/player_programme_hooks.h"

namespace zv {

const Provider<PlayerProgrammeHooks> playerProgrammeHooksProvider =
    Provider<PlayerProgrammeHooks>([](Ref &) { return PlayerProgrammeHooks{}; }).named("playerProgrammeHooksProvider");

} // namespace zv
