/*
 * Builds the recording actions that the player's guide and programme strip can call. The provider
 * watches the mounted player and is built anew when that changes. Each action holds a weak pointer
 * and looks at it again when it runs, then forwards to PlayerRecording and waits for it.
 */
#include "features/player/player_programme_hooks.h"

#include "core/reactive/ref.h"
#include "features/player/player_recording.h"

namespace zv {

namespace {

// Each goes to the player on screen when the action runs; a player gone meanwhile does nothing.
QCoro::Task<void> cancelOn(QPointer<PlayerRecording> player, ScheduledRecording booking)
{
    // The hook may have been stored for a while, so the pointer is tested at the call and not just
    // when the hook was made.
    if (!player)
        co_return;
    auto cancelling = player->cancelScheduled(std::move(booking));
    co_await std::move(cancelling);
}

QCoro::Task<void> toggleOn(QPointer<PlayerRecording> player)
{
    if (!player)
        co_return;
    auto toggling = player->toggleRecording();
    co_await std::move(toggling);
}

QCoro::Task<void> scheduleOn(QPointer<PlayerRecording> player, EpgProgramme programme, Playable on)
{
    if (!player)
        co_return;
    auto scheduling = player->scheduleEpgRecording(std::move(programme), std::move(on));
    co_await std::move(scheduling);
}

QCoro::Task<void> switchOn(QPointer<PlayerRecording> player, int index, Playable on)
{
    if (!player)
        co_return;
    auto switching = player->switchAndRecord(index, std::move(on));
    co_await std::move(switching);
}

} // namespace

const Provider<PlayerProgrammeHooks> playerProgrammeHooksProvider =
    Provider<PlayerProgrammeHooks>([](Ref &ref) {
        PlayerProgrammeHooks hooks;
        const QPointer<PlayerRecording> player = ref.watch(mountedPlayerRecordingProvider);
        // Without a player the defaults go out: recording is not offered and the functions are
        // empty, so callers must look before calling them.
        if (!player)
            return hooks;
        hooks.recordOffered = ref.watch(canRecordProvider);
        hooks.scheduledFor = [player](const EpgProgramme &programme, const Playable &on) -> std::optional<ScheduledRecording> {
            return player ? player->scheduledFor(programme, on) : std::nullopt;
        };
        // The lambdas here are plain functions that call coroutines: the pointer is copied into
        // the coroutine's own frame and outlives the lambda.
        hooks.cancelScheduled = [player](ScheduledRecording booking) { return cancelOn(player, std::move(booking)); };
        hooks.toggleRecording = [player] { return toggleOn(player); };
        hooks.scheduleEpgRecording = [player](EpgProgramme programme, Playable on) {
            return scheduleOn(player, std::move(programme), std::move(on));
        };
        hooks.switchAndRecord = [player](int index, Playable on) { return switchOn(player, index, std::move(on)); };
        return hooks;
    }).named("playerProgrammeHooksProvider");

} // namespace zv
