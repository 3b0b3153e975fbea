#include "state/recording_lines_placeholder.h"

#include "core/reactive/ref.h"

namespace zv {

bool ScheduledRecording::isRunningNow(qint64 nowMs) const
{
    return nowMs >= startMs && nowMs < startMs + durationMs;
}

const SettableProvider<QList<ActiveRecording>> activeRecordingsProvider =
    SettableProvider<QList<ActiveRecording>>(QList<ActiveRecording>{}).named("activeRecordingsProvider");

const AsyncProvider<QList<ScheduledRecording>> scheduledRecordingsProvider =
    AsyncProvider<QList<ScheduledRecording>>([](Ref) -> QCoro::Task<QList<ScheduledRecording>> {
        QList<ScheduledRecording> none;
        co_return none;
    }).named("scheduledRecordingsProvider");

} // namespace zv
