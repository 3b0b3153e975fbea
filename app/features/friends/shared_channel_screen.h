#pragma once

#include "data/models/live_channel.h"
#include "data/models/shared_programme.h"

#include <QCoroTask>
#include <QString>

#include <optional>

class QObject;

namespace zv {

// Pushes the page of a shared channel matched to one of the user's own: what was on when it was
// sent, Watch and the heart. `sharedBy` is none for a sent share. Completes when it closes.
QCoro::Task<void> openSharedChannelScreen(QObject *context, LiveChannel channel, std::optional<QString> sharedBy,
                                          std::optional<SharedProgramme> programme);

} // namespace zv
