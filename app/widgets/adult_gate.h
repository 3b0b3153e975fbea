#pragma once

#include <QCoroTask>

class QObject;

namespace zv {

class ProviderContainer;

// Whether an item may be opened: at once when it is not adult (`needed` false) or adult content
// is visible; never on a kid profile or without a profile; else after the current profile's PIN,
// which unlocks adult content for the session.
QCoro::Task<bool> passAdultGate(QObject *context, ProviderContainer &container, bool needed);

} // namespace zv
