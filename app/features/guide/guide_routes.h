#pragma once

#include "data/models/live_channel.h"
#include "player/playable.h"

#include <QCoroTask>
#include <QString>

#include <functional>
#include <optional>

class QObject;

namespace zv {

// The guide pages as other screens open them; each completes when its page has closed.

struct LiveGuideArgs
{
    // Land on this channel (a stream id) of this category (none: all channels).
    std::optional<QString> inCategoryId;
    std::optional<QString> onChannelId;
    // When set, the chosen channel comes back here (and the guide closes) instead of a player
    // opening above the guide.
    std::function<void(Playable)> onPlayChannel;
};

// The full-screen live guide: sources, channels, seven days and the programme actions.
QCoro::Task<void> openLiveGuideScreen(QObject *context, LiveGuideArgs args = {});
// The schedule of one channel, a day at a time.
QCoro::Task<void> openChannelEpgScreen(QObject *context, LiveChannel channel);
// The finished programmes of one channel that its provider can replay.
QCoro::Task<void> openCatchupScreen(QObject *context, LiveChannel channel);
// The time-by-channel grid on a page of its own, on a category (none: all channels) with the
// cursor on a channel.
QCoro::Task<void> openStandaloneGuideScreen(QObject *context, std::optional<QString> categoryId,
                                            std::optional<QString> initialStreamId);

} // namespace zv
