#pragma once

#include "core/reactive/provider.h"

#include <QList>
#include <QString>

#include <optional>

namespace zv {

// What the line ledger needs of the PC recorder, answered neutrally until the recorder is
// built: nothing records and nothing is scheduled. The recorder replaces this file.

// A record-now recording that is capturing.
struct ActiveRecording
{
    qint64 id = 0;
    QString channelId; // the channel's stream id
    QString title;     // the channel's name
    std::optional<QString> playlistId;
    // The local timeshift relay serving the growing file; none while no relay runs.
    std::optional<QString> relayUrl;
    QString filePath;
    std::optional<qint64> startedAtMs;

    bool operator==(const ActiveRecording &) const = default;
};

struct ScheduledRecording
{
    qint64 id = 0;
    QString title;
    QString url;
    qint64 startMs = 0;
    qint64 durationMs = 0;
    QString playlistId;

    // From the start (included) to start + duration (excluded).
    bool isRunningNow(qint64 nowMs) const;
    bool operator==(const ScheduledRecording &) const = default;
};

// Running record-now recordings in start order.
extern const SettableProvider<QList<ActiveRecording>> activeRecordingsProvider;
// The stored schedule, sorted by start time.
extern const AsyncProvider<QList<ScheduledRecording>> scheduledRecordingsProvider;

} // namespace zv
