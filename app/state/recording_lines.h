#pragma once

#include "core/reactive/family.h"
#include "core/reactive/provider.h"
#include "data/models/live_channel.h"

#include <QCoroTask>
#include <QDateTime>
#include <QList>
#include <QSet>
#include <QString>
#include <QVariantMap>

#include <memory>
#include <optional>

namespace zv {

class ProviderContainer;

// The recording seam: what the guides, the Live tab, the player, the line ledger and the
// heartbeat use of the recorder. Start-up puts the recorder's services behind these providers;
// until it does (and in tests that put nothing there), nothing records and nothing is booked.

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
    qint64 startMs = 0; // padding before included
    qint64 durationMs = 0;
    QString playlistId;
    // The channel's stream id, so the recorder can rebuild the address with the line's login.
    QString channelId;

    // From the start (included) to start + duration (excluded).
    bool isRunningNow(qint64 nowMs) const;
    bool operator==(const ScheduledRecording &) const = default;
};

// What a guide asks the recorder to book.
struct ScheduleRequest
{
    qint64 durationSeconds = 0;
    QDateTime start;
    QString title; // "<channel> — <programme>"
    QString url;
    QString channelId; // the stream id
    QString playlistId;
    int padBeforeMinutes = 0; // clamped to 0..60 by the service
    int padAfterMinutes = 0;
};

// Whether this device records while the TV is off, as far as it is known.
enum class StandbyCapability { unknown, records, sleeps };

// Free room on the recording target; none: there is no target.
struct RecordingSpace
{
    qint64 freeSeconds = 0; // approximate recording time the free capacity holds
};

// The recorder as the guides and the Live tab use it: bookings, record-now and what it knows of
// the device. The stand-in books nothing, records nothing and refuses everything.
class ScheduleService
{
public:
    virtual ~ScheduleService() = default;

    // Whether recording can be offered at all.
    virtual bool available() const = 0;
    // True when the recorder accepted the booking; false on any failure, never throws. The
    // booking starts padBefore minutes before the start (not before now) and ends padAfter
    // minutes after start + duration.
    virtual QCoro::Task<bool> schedule(ScheduleRequest request) = 0;
    // Cancels a booking; fails when it could not.
    virtual QCoro::Task<void> cancel(qint64 bookingId) = 0;
    // The bookings, sorted by start.
    virtual QCoro::Task<QList<ScheduledRecording>> bookings() = 0;
    // Starts recording a live channel now; none when it did not start.
    virtual QCoro::Task<std::optional<ActiveRecording>> recordNow(LiveChannel channel) = 0;
    virtual QCoro::Task<void> stop(ActiveRecording recording) = 0;
    virtual StandbyCapability standby() const = 0;
    virtual std::optional<RecordingSpace> space() const = 0;
    // Free bytes of internal storage; negative when they cannot be determined, as on this
    // desktop, where the recorder never knows them.
    virtual QCoro::Task<qint64> internalFreeBytes();
};

// The process's recorder; tests put an in-memory one here.
extern const Provider<std::shared_ptr<ScheduleService>> scheduleServiceProvider;

// Running record-now recordings in start order.
extern const SettableProvider<QList<ActiveRecording>> activeRecordingsProvider;
// The current record-now recording: the last one started; none while nothing records.
extern const Provider<std::optional<ActiveRecording>> activeRecordingProvider;
// The stored schedule, sorted by start time. Invalidate it after booking or cancelling.
extern const AsyncProvider<QList<ScheduledRecording>> scheduledRecordingsProvider;

// The booking is for a programme starting at `programmeStartSeconds` on the channel: its title
// is the channel name or starts with the name and " — ", the trimmed playlist ids agree when
// both are set, and it starts after the programme's start minus (padBefore + 1) minutes and
// before the start plus 60 s. padBefore is clamped to 0..60.
bool isBookingFor(const ScheduledRecording &booking, qint64 programmeStartSeconds, const QString &channelName,
                  const QString &playlistId, int padBeforeMinutes = 0);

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

// Starts a record-now of the live channel; true when it runs (it joins the running list).
QCoro::Task<bool> startRecordNow(ProviderContainer &ref, LiveChannel channel);
// Stops a record-now recording (none: the newest one) and takes it off the running list.
QCoro::Task<void> stopRecordNow(ProviderContainer &ref, std::optional<ActiveRecording> recording);
// Remembers an adult recording's file-name prefix in "adult_recording_prefixes", so the
// recording hides with adult content. Does nothing for a recording that is not adult.
QCoro::Task<void> markRecordingAdult(ProviderContainer &ref, QString title, bool adult);
extern const Provider<StandbyCapability> standbyCapabilityProvider;
// The translated warning when the recording target lacks room for `neededSeconds`
// ("recording_no_volume", "recording_space_needs"), else nothing.
std::optional<QString> recordingSpaceWarning(ProviderContainer &ref, qint64 neededSeconds);
// "45m", "2h", "1h 5m": the durations of the space warning.
QString recordingSpanText(qint64 seconds);
// What the recorder knows of a recording file; this recorder knows nothing ("durationMs" absent).
QCoro::Task<QVariantMap> pcRecordingPoster(QString filePath);

// Whether recording can be offered: what the recorder says; the stand-in says no.
extern const Provider<bool> canRecordProvider;
// The file-name prefixes of recordings marked adult ("adult_recording_prefixes").
extern const Provider<QSet<QString>> adultRecordingPrefixesProvider;
// A title as a recording's file name starts: only word characters (Unicode letters and digits,
// "_"), spaces, "-" and "." kept, spaces collapsed, leading dots dropped, trimmed, cut to at
// most 120 bytes of UTF-8 on a character boundary; "Recording" when nothing is left.
QString recordingNamePrefix(const QString &title);

} // namespace zv
