/*
 * Defines the logging category that the player's messages go through.
 */
#include "features/player/player_log.h"

namespace zv {

Q_LOGGING_CATEGORY(lcPlayer, "zv.player.session")

} // namespace zv
