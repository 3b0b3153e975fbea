#pragma once

#include "core/reactive/family.h"
#include "core/reactive/notifier.h"
#include "core/reactive/provider.h"
#include "data/models/live_channel.h"

#include <QCoroTask>
#include <QDateTime>
#include <QList>
#include <QSet>
#include <QString>
#include <QVariantMap>

#include <functional>
#include <memory>
#include <optional>

namespace zv {

class Clock;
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
    // Started by this process's record-now (not re-attached after a restart).
    bool startedHere = false;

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
    // "14-12-26 · 21:05": the start in local time.
    QString stamp() const;
    // "45m", "2h", "1h 30m".
    QString durationLabel() const;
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

// Whether this computer goes on recording while its screen is off, as far as it is known.
// Readers compare positions: unknown, records, sleeps.
enum class StandbyVerdict { unknown, records, sleeps };
// "StandbyVerdict.records".
QString standbyVerdictText(StandbyVerdict verdict);

struct StandbyCapability
{
    StandbyVerdict verdict = StandbyVerdict::unknown;
    // Checks that ended in sleeps since the last one that recorded.
    qint64 failedAttempts = 0;
    // A verdict was reached and not announced yet; every verdict sets it, nothing clears it.
    bool announcePending = false;
    bool operator==(const StandbyCapability &) const = default;
};

// A booking the recorder is capturing now: a record-now or a scheduled recording whose window
// is open.
struct RunningRecordNow
{
    QString channelId; // "" when unknown
    qint64 id = 0;
    QString path; // the first part file
    QString title;
    bool operator==(const RunningRecordNow &) const = default;
};

// A record-now the recorder began.
struct RecordNowStart
{
    qint64 id = 0;
    QString path; // the first part file
    qint64 startBytes = 0; // what the file held before this capture (a same-minute file)
    bool operator==(const RecordNowStart &) const = default;
};

// Free bytes on the system disk that recordings leave alone (600 MiB).
inline constexpr qint64 kRecordingReserveBytes = 629'145'600;

// What recordings may use of a volume: all its free bytes when removable, else all but the
// reserve, never below 0.
qint64 usableForRecording(qint64 freeBytes, bool removable);

// The volume recordings go to.
struct ScheduleTarget
{
    qint64 freeBytes = 0;
    bool removable = false;

    qint64 usableBytes() const { return usableForRecording(freeBytes, removable); }
    // The recording time the usable bytes hold at 9 Mbit/s, in whole seconds.
    qint64 approxCapacitySeconds() const;
    bool operator==(const ScheduleTarget &) const = default;
};

// The recorder as the rest of the program reaches it. Every call answers a default instead of
// failing (the recorder's errors are only logged), so no recorder error reaches a screen.
class ScheduleService
{
public:
    virtual ~ScheduleService() = default;

    // Whether recording can be offered at all.
    virtual bool available() const = 0;
    // True when the recorder stored the booking. The booking starts padBefore minutes before
    // the start (not before now) and ends padAfter minutes after start + duration.
    virtual QCoro::Task<bool> schedule(ScheduleRequest request) = 0;
    virtual QCoro::Task<void> cancel(qint64 bookingId) = 0;
    // Ends a booking's capture now and forgets the booking; none asks nothing.
    virtual QCoro::Task<void> stopNow(std::optional<qint64> bookingId) = 0;
    // Starts recording a channel now; none when the recorder refused.
    virtual QCoro::Task<std::optional<RecordNowStart>> recordNow(QString channelId, QString playlistId, QString title,
                                                                 QString url) = 0;
    // The bookings, sorted by start.
    virtual QCoro::Task<QList<ScheduledRecording>> list() = 0;
    virtual QCoro::Task<std::optional<RunningRecordNow>> runningRecordNow() = 0;
    virtual QCoro::Task<QList<RunningRecordNow>> runningRecordNows() = 0;
    // None: nowhere to record, or too little room.
    virtual QCoro::Task<std::optional<ScheduleTarget>> target() = 0;
    virtual QCoro::Task<bool> canBeExact() = 0;
    // Free bytes of internal storage; negative when they cannot be determined, as on this
    // desktop, where the recorder never knows them.
    virtual QCoro::Task<qint64> internalFreeBytes();
};

// The local server that lets the player watch a recording while it grows.
class RecordingRelay
{
public:
    virtual ~RecordingRelay() = default;
    // The address the recording with this id is served at; none when the relay cannot serve.
    virtual std::optional<QString> start(const QString &path, qint64 id) = 0;
    // Ends one route (none: every route).
    virtual void stop(std::optional<qint64> id) = 0;
};

// The process's recorder; tests put an in-memory one here.
extern const Provider<std::shared_ptr<ScheduleService>> scheduleServiceProvider;

// Running record-now recordings in start order.
extern const SettableProvider<QList<ActiveRecording>> activeRecordingsProvider;
// The current record-now recording: the last one started; none while nothing records.
extern const Provider<std::optional<ActiveRecording>> activeRecordingProvider;
// The stored schedule, sorted by start time. Invalidate it after booking or cancelling.
extern const AsyncProvider<QList<ScheduledRecording>> scheduledRecordingsProvider;
// Where recordings go; invalidate it after files were deleted.
extern const AsyncProvider<std::optional<ScheduleTarget>> scheduleTargetProvider;
extern const AsyncProvider<bool> canScheduleExactProvider;
// The process's relay; null (no relay) until start-up installs one.
extern const Provider<std::shared_ptr<RecordingRelay>> timeshiftRelayProvider;
// The clock of record-now's waits.
extern const Provider<Clock *> recordingClockProvider;
// Counts changes to the recording files (a record-now stopped); the library's list follows it.
extern const SettableProvider<int> recordingFilesChangedProvider;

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

// Starts a record-now of the live channel; true once its file grows (it joins the running list
// with a lease on the line and a relay address).
QCoro::Task<bool> startRecordNow(ProviderContainer &ref, LiveChannel channel);
// The same from its parts, as the player starts one.
QCoro::Task<bool> startRecordNowRaw(ProviderContainer &ref, QString channelId, std::optional<QString> playlistId,
                                    QString title, QString url, bool isAdult = false);
// Stops a record-now recording (none: the current one) and takes it off the running list.
QCoro::Task<void> stopRecordNow(ProviderContainer &ref, std::optional<ActiveRecording> recording);
// Puts the bookings the recorder is capturing, and the list lacks, back on the list.
QCoro::Task<void> restoreActiveRecording(ProviderContainer &ref, bool allowCancelStale = false);
// Takes a record-now off the list, its lease and relay route with it, without asking the
// recorder.
void forgetRecording(ProviderContainer &ref, qint64 id);

// A recording's size over all its part files and their newest modification.
struct RecordingProgress
{
    qint64 bytes = 0;
    std::optional<QDateTime> modified;
};
RecordingProgress recordingProgress(const QString &path);

using RecordingTranslate = std::function<QString(const QString &key)>;
// The wording of the storage messages on this computer: the eight storage keys become their
// "_pc" variants, other keys stay.
QString recordingStorageKey(const QString &key);
RecordingTranslate pcRecordingWording(RecordingTranslate translate);
// The body of the record-now confirmation: one stream at a time on a private line pauses live
// TV. `limit`: the line's connection limit when the caller knows it.
QString recordConfirmBody(ProviderContainer &ref, const RecordingTranslate &translate, std::optional<int> limit = std::nullopt,
                          std::optional<QString> playlistId = std::nullopt);

// Which playlist a booking recorded from ("rec_playlist_<id>").
void rememberRecordingPlaylist(ProviderContainer &ref, qint64 id, const std::optional<QString> &playlistId);
std::optional<QString> recordingPlaylistOf(ProviderContainer &ref, qint64 id);

// Remembers an adult recording's file-name prefix in "adult_recording_prefixes", so the
// recording hides with adult content. Does nothing for a recording that is not adult.
QCoro::Task<void> markRecordingAdult(ProviderContainer &ref, QString title, bool adult);
// What this floor sees of the standby verdict's holder: its state. The provider always makes a
// StandbyCapabilityNotifier (app/features/recordings), which holds the operations and defines
// the provider, so the guides read the verdict without reaching up.
class StandbyCapabilityHolder : public Notifier<StandbyCapability>
{
protected:
    StandbyCapabilityHolder() : Notifier(StandbyCapability{}) {}
};
// Made on first read and kept for the process; the stored verdict replaces the default at once.
extern const NotifierProvider<StandbyCapabilityHolder> standbyCapabilityProvider;
// The fixed note under every recording confirmation on this computer; not translated, as the
// confirmations show it beside translated text.
QString desktopRecordingNeedsApp();
// The warning when the target lacks room: for `neededSeconds`, or under 30 minutes when none
// is given; none when there is room. `translate` is the caller's wording.
QCoro::Task<std::optional<QString>> recordingSpaceWarning(ProviderContainer &ref, RecordingTranslate translate,
                                                          std::optional<qint64> neededSeconds = std::nullopt);
// True without a target or with under 500 MiB free; false when the target cannot be read.
QCoro::Task<bool> recordingStorageLow(ProviderContainer &ref);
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
