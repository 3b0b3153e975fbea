#pragma once

#include "core/reactive/provider.h"

#include <QCoroTask>
#include <QString>

#include <optional>

namespace zv {

class ProviderContainer;

// What the navigation shell needs of subsystems that are not built yet, answered neutrally.
// Each holder or function here is replaced by the work that brings its subsystem.

// Warns of recordings about to start (PC recorder); none are scheduled yet.
void armRecordingSoonWarning(ProviderContainer &container);
void cancelRecordingSoonWarning(ProviderContainer &container);

} // namespace zv
