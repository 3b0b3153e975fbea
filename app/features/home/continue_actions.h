#pragma once

#include "core/reactive/provider.h"
#include "state/cross_device_history.h"
#include "state/home/continue_watching.h"

#include <QCoroTask>
#include <QString>

#include <functional>

class QObject;

namespace zv {

class Clock;
class ProviderContainer;

// What a continue-watching entry does when chosen or removed, wherever the home shows it.
// Every flow goes on after an await only while its `context` and `ref` are still there.
// UI thread only.

// Resumes a film in the player, or opens a series' page at the episode to carry on with. A
// newer copy of the entry in the current list wins over the tapped one; an entry of a playlist
// this device lacks only says so.
QCoro::Task<void> _openContinue(QObject *context, ProviderContainer &ref, ContinueItem entry);

// Asks, then takes the entry off the list here and on the account's other devices.
QCoro::Task<void> _removeFromContinue(QObject *context, ProviderContainer &ref, ContinueItem entry);

// The removal that takes the entry off: a series goes with every episode row of it.
HistoryRemoval continueRemovalOf(const ContinueItem &entry);
// The entry's name as cards and notices show it.
QString continueTitleOf(const ContinueItem &entry);

// The clock the cross-device refresh before an opening waits on.
extern const Provider<Clock *> continueClockProvider;

// Asks whether to remove; true to go on. The default shows ContinueRemoveDialog over the window
// of `context`; tests answer it themselves.
using ContinueRemoveAsk = std::function<QCoro::Task<bool>(QObject *context, QString title, QString body)>;
extern const Provider<ContinueRemoveAsk> continueRemoveAskProvider;

} // namespace zv
