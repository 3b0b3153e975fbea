#pragma once

#include "core/reactive/provider.h"
#include "data/models/epg_entry.h"
#include "player/playable.h"
#include "state/recording_lines.h"

#include <QCoroTask>

#include <functional>
#include <optional>

namespace zv {

// What the player's guide and programme strip hand to recording from the player, and whether
// they offer sharing. The actions go to the player on screen; with none, nothing is offered.
// Tests install hooks that log their calls.
struct PlayerProgrammeHooks
{
    // Recording from the player can be offered at all: a player is on screen and the recorder records.
    bool recordOffered = false;
    // Sharing the channel on screen can be offered (the player shares it itself).
    bool shareOffered = false;

    // The booking that covers the programme on the channel, if any.
    std::function<std::optional<ScheduledRecording>(const EpgProgramme &, const Playable &on)> scheduledFor;
    std::function<QCoro::Task<void>(ScheduledRecording)> cancelScheduled;
    // Starts or stops recording the channel on screen.
    std::function<QCoro::Task<void>()> toggleRecording;
    // Books the programme (from now to its end when it is on air) on the channel.
    std::function<QCoro::Task<void>(EpgProgramme, Playable on)> scheduleEpgRecording;
    // Zaps to the zap entry at the index and records it.
    std::function<QCoro::Task<void>(int index, Playable on)> switchAndRecord;
};

extern const Provider<PlayerProgrammeHooks> playerProgrammeHooksProvider;

} // namespace zv
