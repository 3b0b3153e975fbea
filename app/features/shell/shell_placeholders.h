#pragma once

#include "core/reactive/provider.h"
#include "data/models/live_channel.h"

#include <QCoroTask>
#include <QString>

#include <chrono>
#include <functional>
#include <optional>

class QObject;

namespace zv {

class ProviderContainer;

// What the navigation shell needs of subsystems that are not built yet, answered neutrally.
// Each holder or function here is replaced by the work that brings its subsystem.

// The home screen's warm-up; stands in as ready at once.
extern const AsyncProvider<bool> homeReadyProvider;
// Which live hero preview owns the preview player (home screen); the shell empties it off Home.
extern const SettableProvider<std::optional<QString>> heroPreviewSlotProvider;
// The label of the activity on screen, for presence.
extern const SettableProvider<std::optional<QString>> currentActivityProvider;
// What plays now, for the heartbeat's presence report; the player sets and clears it.
struct NowWatching
{
    QString label;
    qint64 atMs = 0; // when it was stamped
    std::optional<QString> playlistId;
    bool operator==(const NowWatching &) const = default;
};
extern const SettableProvider<std::optional<NowWatching>> nowWatchingProvider;

// The Cast receiver a session is connected to; no receiver is ever connected yet.
struct CastDevice
{
    QString name;
    bool operator==(const CastDevice &) const = default;
};
extern const SettableProvider<std::optional<CastDevice>> castConnectedDeviceProvider;

struct CastMediaRequest
{
    bool live = false;
    std::chrono::microseconds startAt{0};
    std::optional<QString> subtitle;
    QString title;
    QString url;
};
// Hands an item to the connected receiver; true when it started there.
QCoro::Task<bool> castMedia(ProviderContainer &container, CastMediaRequest request);

// The friends list and the share inbox (friends and sharing); the shell only reloads them.
extern const AsyncProvider<bool> friendsListProvider;
extern const AsyncProvider<bool> shareInboxProvider;

// Sharing a channel with a friend (friends and sharing); not available yet, so no screen
// offers it.
bool shareToFriendAvailable();
QCoro::Task<void> showShareToFriendSheet(QObject *context, LiveChannel channel);

// The update check's answer; on this platform no update is ever available.
struct UpdateInfo
{
    bool available = false;
    QString version;
    bool operator==(const UpdateInfo &) const = default;
};
extern const AsyncProvider<UpdateInfo> updateCheckProvider;

// Warns of recordings about to start (PC recorder); none are scheduled yet.
void armRecordingSoonWarning(ProviderContainer &container);
void cancelRecordingSoonWarning(ProviderContainer &container);
// Lets the recorder's standby test evaluate a pending run; there is none yet.
void evaluatePendingStandbyTest(ProviderContainer &container);

} // namespace zv
