#pragma once

#include "core/reactive/family.h"
#include "core/reactive/provider.h"

#include <QCoroTask>
#include <QList>
#include <QSet>
#include <QString>
#include <QVariantMap>

#include <optional>

namespace zv {

class ProviderContainer;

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

    // The playlists agree (compared only when both are known), and the channel id matches, or
    // the title when this recording has no channel id.
    bool matches(const QString &otherChannelId, const QString &otherTitle,
                 const std::optional<QString> &otherPlaylistId) const;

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

namespace zv {

// The running record-now recording of a channel, read once; none when none matches.
std::optional<ActiveRecording> readRecordingForChannel(ProviderContainer &ref, const QString &channelId,
                                                       const QString &title, const std::optional<QString> &playlistId);
// A channel as the recorder looks it up: its stream id, its name and its playlist.
struct RecordingChannelKey
{
    QString channelId;
    QString title;
    std::optional<QString> playlistId;
    bool operator==(const RecordingChannelKey &) const = default;
};
size_t qHash(const RecordingChannelKey &key, size_t seed = 0) noexcept;
// The running record-now recording of a channel, followed as recordings start and stop.
extern const Family<RecordingChannelKey, Provider<std::optional<ActiveRecording>>> recordingForChannelProvider;

// Stops a record-now recording (none: the newest one) and takes it off the running list.
QCoro::Task<void> stopRecordNow(ProviderContainer &ref, std::optional<ActiveRecording> recording);
// What the recorder knows of a recording file; this recorder knows nothing ("durationMs" absent).
QCoro::Task<QVariantMap> pcRecordingPoster(QString filePath);

// Whether recording can be offered; not before the recorder is built.
extern const Provider<bool> canRecordProvider;
// The file-name prefixes of recordings marked adult; none is marked without a recorder.
extern const Provider<QSet<QString>> adultRecordingPrefixesProvider;
// A title as a recording's file name starts: only word characters, spaces, "-" and "." kept,
// spaces collapsed, trimmed; "Recording" when nothing is left.
QString recordingNamePrefix(const QString &title);

} // namespace zv
