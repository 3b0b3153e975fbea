#pragma once

#include "core/reactive/family.h"
#include "core/reactive/provider.h"
#include "data/models/live_channel.h"
#include "features/recordings/recording_library.h"

#include <QCoroTask>
#include <QList>
#include <QSet>
#include <QString>

#include <memory>

namespace zv {

class ProviderContainer;

// The recordings library as the rest of the program reaches it.

// Over the program's recorder; tests put one over their own.
extern const Provider<std::shared_ptr<RecordingService>> recordingServiceProvider;
// The recordings, newest first; while adult content is hidden, without the adult ones. Read
// again when the service, the adult lock, the adult prefixes or the recording files change.
extern const AsyncProvider<QList<Recording>> recordingsProvider;
// The kept paths; invalidate it after setKept (setRecordingKept does).
extern const AsyncProvider<QSet<QString>> keptRecordingsProvider;
// One retention sweep per container, started on the event loop once it is first watched; its
// value is the number of files deleted (0 when the sweep failed).
extern const AsyncProvider<int> recordingRetentionSweepProvider;
// A recording's poster; empty at once while the full-screen player is on screen.
extern const Family<QString, AsyncProvider<RecordingPoster>> recordingPosterProvider;

// Keeps or releases a recording and refreshes keptRecordingsProvider.
void setRecordingKept(ProviderContainer &ref, const QString &path, bool kept);

// The recordings screen as a page of its own on the root navigator; ends when it closes.
QCoro::Task<void> openRecordingsScreen(QObject *context);
// The schedule sheet for one channel; ends once it has closed, or at once when it is not shown.
QCoro::Task<void> showScheduleSheet(QObject *context, ProviderContainer &ref, LiveChannel channel);
// Resolves a pending standby check once it is due; the shell runs it after its first frame.
QCoro::Task<void> evaluatePendingStandbyTest(ProviderContainer &ref);

} // namespace zv
