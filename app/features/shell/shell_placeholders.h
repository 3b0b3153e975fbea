#pragma once

#include "core/reactive/provider.h"

#include <QString>

#include <functional>
#include <optional>

namespace zv {

class ProviderContainer;

// What the navigation shell needs of subsystems that are not built yet, answered neutrally.
// Each holder or function here is replaced by the work that brings its subsystem.

// The home screen's warm-up; stands in as ready at once.
extern const AsyncProvider<bool> homeReadyProvider;
// Which live hero preview owns the preview player (home screen); the shell empties it off Home.
extern const SettableProvider<std::optional<QString>> heroPreviewSlotProvider;
// True while the Live tab is shown, in the foreground and uncovered (Live tab's preview reads it).
extern const SettableProvider<bool> liveTabActiveProvider;
// The Live tab's own Back handling; true when it used the press. Empty: none installed.
extern const SettableProvider<std::function<bool()>> liveBackInterceptorProvider;
// The label of the activity on screen, for presence.
extern const SettableProvider<std::optional<QString>> currentActivityProvider;
// The friends list and the share inbox (friends and sharing); the shell only reloads them.
extern const AsyncProvider<bool> friendsListProvider;
extern const AsyncProvider<bool> shareInboxProvider;

// The update check's answer; on this platform no update is ever available.
struct UpdateInfo
{
    bool available = false;
    QString version;
    bool operator==(const UpdateInfo &) const = default;
};
extern const AsyncProvider<UpdateInfo> updateCheckProvider;

// Ends the temporary adult-content unlock (parental control); nothing is unlocked yet.
void lockAdult(ProviderContainer &container);
// Shows the reminders that are due (programme reminders); none exist yet.
void runDueReminderCheck(ProviderContainer &container);
// Warns of recordings about to start (PC recorder); none are scheduled yet.
void armRecordingSoonWarning(ProviderContainer &container);
void cancelRecordingSoonWarning(ProviderContainer &container);
// Lets the recorder's standby test evaluate a pending run; there is none yet.
void evaluatePendingStandbyTest(ProviderContainer &container);

} // namespace zv
