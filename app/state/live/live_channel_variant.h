#pragma once

#include "data/models/live_channel.h"

#include <QList>
#include <QVariant>

#include <optional>

namespace zv {

// Channels and channel lists cross into QML as opaque values that views hand back to C++
// untouched, so nothing of a channel (its own stream URL and headers) is lost on the way.

inline QVariant liveChannelVariant(const LiveChannel &channel) { return QVariant::fromValue(channel); }

inline std::optional<LiveChannel> liveChannelOf(const QVariant &value)
{
    if (value.metaType() != QMetaType::fromType<LiveChannel>())
        return std::nullopt;
    return value.value<LiveChannel>();
}

inline QVariant liveChannelListVariant(const QList<LiveChannel> &channels) { return QVariant::fromValue(channels); }

inline QList<LiveChannel> liveChannelListOf(const QVariant &value)
{
    if (value.metaType() != QMetaType::fromType<QList<LiveChannel>>())
        return {};
    return value.value<QList<LiveChannel>>();
}

} // namespace zv
