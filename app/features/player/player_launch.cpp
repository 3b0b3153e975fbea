/*
 * Converts the player's result to and from QVariant, with an invalid variant standing for no
 * result in both directions.
 */
#include "features/player/player_launch.h"

namespace zv {

QVariant playerResultToVariant(const std::optional<Playable> &result)
{
    return result ? QVariant::fromValue(*result) : QVariant();
}

std::optional<Playable> playerResultFromVariant(const QVariant &value)
{
    if (!value.canConvert<Playable>())
        return std::nullopt;
    return value.value<Playable>();
}

} // namespace zv
