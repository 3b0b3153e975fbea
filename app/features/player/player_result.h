#pragma once

#include "player/playable.h"

#include <QMetaType>
#include <QVariant>

#include <optional>

// The player route's result travels through NavRoute::ended as a QVariant holding a Playable.
Q_DECLARE_METATYPE(zv::Playable)

namespace zv {

// What the player page hands to Navigator::popWith: the live item on screen when the viewer
// left from the player itself.
inline QVariant playerResultValue(const Playable &playable)
{
    return QVariant::fromValue(playable);
}

// None for a plain pop and for anything that is not a Playable.
inline std::optional<Playable> playerResultFrom(const std::optional<QVariant> &result)
{
    if (!result || result->metaType() != QMetaType::fromType<Playable>())
        return std::nullopt;
    return result->value<Playable>();
}

} // namespace zv
