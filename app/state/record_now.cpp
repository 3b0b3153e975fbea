// Record-now from the interface: starting and stopping captures through the schedule service,
// the running list with its leases and relay routes, re-attaching what the recorder still
// captures, and a recording's progress on disk.

#include "core/async/clock.h"
#include "core/i18n/locale_controller.h"
#include "core/prefs/preferences_store.h"
#include "core/reactive/provider_container.h"
#include "state/active_content.h"
#include "state/content_actions/item_actions.h"
#include "state/content_actions/playable_builders.h"
#include "state/line_arbiter.h"
#include "state/parental/adult_filter.h"
#include "state/playlist_health.h"
#include "state/recording_lines.h"
#include "state/state_spine.h"

#include <QDateTime>
#include <QFileInfo>
#include <QHash>
#include <QLoggingCategory>
#include <QSet>

#include <algorithm>
#include <limits>
#include <memory>

namespace zv {

Q_LOGGING_CATEGORY(lcRecordNow, "zv.recordings.now")

namespace {

// 200 transport-stream packets: the capture has really begun.
constexpr qint64 kStartedBytes = 37'600;
// 40 checks, 200 ms apart, give a capture 8 seconds to begin. The log line in startRecordNowRaw
// spells out the same 8 s, so the three must change together.
constexpr int kGrowthChecks = 40;
constexpr std::chrono::milliseconds kGrowthCheckEvery{200};
// A re-attached recording must have been written this recently.
constexpr qint64 kFreshForMs = 30'000;
// Highest part number recordingProgress looks for, so one call checks at most 63 files besides the
// first.
constexpr int kLastPart = 64;

// The lease each record-now holds on its line, for the whole process; none when refused.
QHash<qint64, std::shared_ptr<LineLease>> &recordingLeases()
{
    // Built on first use and shared by every container in the process. Nothing locks it, so all
    // use must stay on one thread.
    static QHash<qint64, std::shared_ptr<LineLease>> leases;
    return leases;
}

void releaseLease(qint64 id)
{
    // take removes the entry before the release, so a second call for the same id finds nothing to
    // do. A null lease is skipped the same way.
    if (const std::shared_ptr<LineLease> lease = recordingLeases().take(id))
        lease->release();
}

Clock &clockOf(ProviderContainer &ref)
{
    // The provider may hold a null pointer; the system clock then does the timing.
    Clock *clock = ref.read(recordingClockProvider);
    return clock ? *clock : systemClock();
}

QString playlistKey(qint64 id)
{
    return QStringLiteral("rec_playlist_") + QString::number(id);
}

void setList(ProviderContainer &ref, QList<ActiveRecording> list)
{
    ref.set(activeRecordingsProvider, std::move(list));
}

void stopRoute(ProviderContainer &ref, qint64 id)
{
    if (const std::shared_ptr<RecordingRelay> relay = ref.read(timeshiftRelayProvider))
        relay->stop(id);
}

std::optional<QString> startRoute(ProviderContainer &ref, const QString &path, qint64 id)
{
    const std::shared_ptr<RecordingRelay> relay = ref.read(timeshiftRelayProvider);
    return relay ? relay->start(path, id) : std::nullopt;
}

// Waits for the first part to hold a real start of a stream, counting only what this capture
// wrote: a file of the same minute left by an earlier run must grow by that much too.
QCoro::Task<bool> fileStartedGrowing(Clock &clock, QString path, qint64 before)
{
    // Each round sleeps first and then looks, so even a fast capture waits 200 ms. With 100,000
    // bytes there before, the file must reach 137,600.
    for (int round = 0; round < kGrowthChecks; ++round) {
        co_await clock.sleep(kGrowthCheckEvery);
        // Made anew in each round because QFileInfo caches what it has read; one kept across the
        // rounds could go on answering the first size.
        const QFileInfo file(path);
        if (file.exists() && file.size() - before >= kStartedBytes)
            co_return true;
    }
    co_return false;
}

void refreshLists(ProviderContainer &ref)
{
    ref.invalidate(scheduledRecordingsProvider);
    ref.set(recordingFilesChangedProvider, ref.read(recordingFilesChangedProvider) + 1);
}

} // namespace

RecordingProgress recordingProgress(const QString &path)
{
    // Without a separator lastIndexOf gives -1 and the + 1 makes it 0: the folder is empty and the
    // whole path is the name. Looking for both kinds also splits a mixed path such as
    // "C:\rec/News.ts" after its last separator.
    const qsizetype cut = std::max(path.lastIndexOf(u'/'), path.lastIndexOf(u'\\')) + 1;
    const QString folder = path.left(cut);
    QString name = path.mid(cut);
    // The ending is compared in lower case, so "News.TS" also becomes "News", and its further
    // parts are looked up as "News_part2.ts", "News_part3.ts" and so on.
    if (name.toLower().endsWith(QStringLiteral(".ts")))
        name.chop(3);
    RecordingProgress progress;
    const auto count = [&progress](const QFileInfo &file) {
        progress.bytes += file.size();
        const QDateTime modified = file.lastModified();
        if (!progress.modified || modified > *progress.modified)
            progress.modified = modified;
    };
    // A missing first file does not end the count. When no part exists either, the result stays at
    // 0 bytes with no modification time, which restoreActiveRecording takes as not capturing.
    if (const QFileInfo first(path); first.exists())
        count(first);
    // Parts are counted up to the first gap: with "_part2" and "_part4" on disk, "_part4" is left
    // out.
    for (int part = 2; part <= kLastPart; ++part) {
        const QFileInfo file(folder + name + QStringLiteral("_part") + QString::number(part) + QStringLiteral(".ts"));
        if (!file.exists())
            break;
        count(file);
    }
    return progress;
}

void rememberRecordingPlaylist(ProviderContainer &ref, qint64 id, const std::optional<QString> &playlistId)
{
    const QString trimmed = playlistId.value_or(QString()).trimmed();
    // An id below 1 or a blank playlist writes nothing, so an entry already stored for the id
    // stays as it is.
    if (id <= 0 || trimmed.isEmpty())
        return;
    if (PreferencesStore *prefs = ref.read(preferencesStoreProvider))
        prefs->setString(playlistKey(id), trimmed);
}

std::optional<QString> recordingPlaylistOf(ProviderContainer &ref, qint64 id)
{
    if (id <= 0)
        return std::nullopt;
    PreferencesStore *prefs = ref.read(preferencesStoreProvider);
    if (!prefs)
        return std::nullopt;
    const std::optional<QString> stored = prefs->getString(playlistKey(id));
    if (!stored || stored->isEmpty())
        return std::nullopt;
    return stored;
}

// The container is held by reference across the awaits, so it must outlive the task; the channel
// is a copy and may go away at the caller.
QCoro::Task<bool> startRecordNow(ProviderContainer &ref, LiveChannel channel)
{
    if (!ref.read(canRecordProvider))
        co_return false;
    auto building = buildLivePlayable(ref, channel);
    const std::optional<Playable> playable = co_await std::move(building);
    if (!playable)
        co_return false;
    // One of the three signs is enough. The mark is made here because the raw start below is not
    // told the result and judges by the title alone; its own marking never takes a mark away.
    const bool adult = channel.isAdult() || isAdultItemTitle(channel.name()) || isAdultCategory(ref, channel.categoryId());
    auto marking = markRecordingAdult(ref, channel.name(), adult);
    co_await std::move(marking);
    auto starting = startRecordNowRaw(ref, channel.streamId(), channel.playlistId(), channel.name(), playable->url);
    co_return co_await std::move(starting);
}

QCoro::Task<bool> startRecordNowRaw(ProviderContainer &ref, QString channelId, std::optional<QString> playlistId,
                                    QString title, QString url, bool isAdult)
{
    if (!ref.read(canRecordProvider))
        co_return false;
    // Marked before the recorder is asked, so the prefix is already stored when the file appears.
    // The mark stays even when the start then fails.
    auto marking = markRecordingAdult(ref, title, isAdult || isAdultTitleStrict(title));
    co_await std::move(marking);

    const std::shared_ptr<ScheduleService> service = ref.read(scheduleServiceProvider);
    Clock &clock = clockOf(ref);
    auto asking = service->recordNow(channelId, playlistId.value_or(QString()), title, url);
    const std::optional<RecordNowStart> started = co_await std::move(asking);
    if (!started)
        co_return false;
    // An answer from recordNow is not yet a success: the start counts once enough new bytes are on
    // disk.
    auto growing = fileStartedGrowing(clock, started->path, started->startBytes);
    if (!co_await std::move(growing)) {
        qCInfo(lcRecordNow).nospace() << "RECORDING: #" << started->id << " wrote nothing in 8 s — stopped";
        // Without this stop the recorder would keep a booking that the running list does not show.
        // Neither a lease nor a list entry has been made yet, so there is none to undo.
        auto stopping = service->stopNow(started->id);
        co_await std::move(stopping);
        stopRoute(ref, started->id);
        co_return false;
    }

    // The lease is asked for only after the file has grown, so a start that fails never holds the
    // line. Without an arbiter the id is stored with a null lease.
    if (const std::shared_ptr<LineArbiter> arbiter = ref.read(lineArbiterProvider))
        recordingLeases().insert(started->id, arbiter->acquire(LineUser::recording, title));
    else
        recordingLeases().insert(started->id, nullptr);
    ActiveRecording recording;
    recording.id = started->id;
    recording.channelId = channelId;
    recording.title = title;
    recording.playlistId = playlistId;
    recording.relayUrl = startRoute(ref, started->path, started->id);
    recording.filePath = started->path;
    recording.startedAtMs = clock.nowMs();
    recording.startedHere = true;
    // A RunningRecordNow carries no playlist, so this stored entry is how restoreActiveRecording
    // gets it back after a restart.
    rememberRecordingPlaylist(ref, started->id, playlistId);

    // Read after the last await, so changes made to the list during the wait are kept. Removing
    // the id first keeps ids unique, and appending makes this the recording that
    // activeRecordingProvider answers.
    QList<ActiveRecording> list = ref.read(activeRecordingsProvider);
    list.removeIf([&](const ActiveRecording &r) { return r.id == recording.id; });
    list.append(recording);
    setList(ref, std::move(list));
    co_return true;
}

QCoro::Task<void> stopRecordNow(ProviderContainer &ref, std::optional<ActiveRecording> recording)
{
    // The current recording is fixed before the await, so one that starts meanwhile is not stopped
    // in its place.
    if (!recording)
        recording = ref.read(activeRecordingProvider);
    if (recording) {
        const std::shared_ptr<ScheduleService> service = ref.read(scheduleServiceProvider);
        auto stopping = service->stopNow(recording->id);
        // The capture ends before the lease is given back; the other way round the line would
        // count as free while the recorder still used it.
        co_await std::move(stopping);
        stopRoute(ref, recording->id);
        releaseLease(recording->id);
        // Read again after the await: a copy taken earlier would bring back or lose recordings
        // that changed meanwhile.
        QList<ActiveRecording> remaining = ref.read(activeRecordingsProvider);
        remaining.removeIf([&](const ActiveRecording &r) { return r.id == recording->id; });
        setList(ref, std::move(remaining));
    }
    // Runs even when there was nothing to stop, so the bookings and the file list are refreshed in
    // either case.
    refreshLists(ref);
}

void forgetRecording(ProviderContainer &ref, qint64 id)
{
    // Nothing here awaits, so the list, the lease and the route are cleared in one go. An unknown
    // id changes none of them, but the lists are still refreshed.
    QList<ActiveRecording> remaining = ref.read(activeRecordingsProvider);
    remaining.removeIf([&](const ActiveRecording &r) { return r.id == id; });
    setList(ref, std::move(remaining));
    releaseLease(id);
    stopRoute(ref, id);
    refreshLists(ref);
}

QCoro::Task<void> restoreActiveRecording(ProviderContainer &ref, bool allowCancelStale)
{
    Q_UNUSED(allowCancelStale); // asked for by the Live tab; re-attaching is the same either way
    const std::shared_ptr<ScheduleService> service = ref.read(scheduleServiceProvider);
    auto asking = service->runningRecordNows();
    const QList<RunningRecordNow> running = co_await std::move(asking);
    if (running.isEmpty())
        co_return;
    // Collected after the await, so a recording that joined the list while the service answered is
    // not attached a second time.
    QSet<qint64> listed;
    for (const ActiveRecording &r : ref.read(activeRecordingsProvider))
        listed.insert(r.id);
    const qint64 now = clockOf(ref).nowMs();
    for (const RunningRecordNow &found : running) {
        if (listed.contains(found.id))
            continue;
        const RecordingProgress progress = recordingProgress(found.path);
        // The file's age decides, not the service's word alone. At 100,000 ms a file written at
        // 70,001 is fresh, while one written at 70,000 has reached the 30 s limit and is passed
        // over.
        if (!progress.modified || now - progress.modified->toMSecsSinceEpoch() >= kFreshForMs)
            continue;
        ActiveRecording recording;
        recording.id = found.id;
        recording.channelId = found.channelId;
        recording.title = found.title;
        recording.playlistId = recordingPlaylistOf(ref, found.id);
        recording.relayUrl = startRoute(ref, found.path, found.id);
        recording.filePath = found.path;
        const AsyncValue<QList<ScheduledRecording>> bookings = ref.read(scheduledRecordingsProvider);
        // The start time is taken from the booking with the same id. When the bookings are not
        // loaded at this moment, startedAtMs stays unset.
        if (const QList<ScheduledRecording> *loaded = bookings.valueOrNull()) {
            for (const ScheduledRecording &b : *loaded)
                if (b.id == found.id)
                    recording.startedAtMs = b.startMs;
        }
        QList<ActiveRecording> list = ref.read(activeRecordingsProvider);
        list.removeIf([&](const ActiveRecording &r) { return r.id == recording.id; });
        list.append(recording);
        setList(ref, std::move(list));
        qCInfo(lcRecordNow).nospace() << "RECORDING: re-attached #" << found.id;
    }
}

QString recordConfirmBody(ProviderContainer &ref, const RecordingTranslate &translate, std::optional<int> limit,
                          std::optional<QString> playlistId)
{
    if (!limit) {
        const auto account = ref.read(activePlaylistAccountProvider);
        const auto *value = account.valueOrNull();
        if (!account.hasError() && value && *value) {
            // The account's number is 64 bits wide; clamping it first keeps the cast to int from
            // changing its sign or size class.
            if (const std::optional<qint64> max = (*value)->maxConnections())
                limit = static_cast<int>(std::clamp<qint64>(*max, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
        }
    }
    // An unknown limit counts as 1, so the wording for a single stream is the fallback. A limit of
    // 0 or less goes the same way.
    if (limit.value_or(1) > 1)
        return translate(QStringLiteral("record_confirm_body"));
    QString id = playlistId.value_or(QString()).trimmed();
    if (id.isEmpty())
        id = activePlaylistIdOf(ref.read(activePlaylistProvider));
    if (!id.isEmpty()) {
        // A public playlist gets the plain wording even at a limit of 1. While the answer is
        // loading or has failed, the playlist is treated as private.
        const auto isPublic = ref.read(playlistIsPublicProvider(id));
        if (!isPublic.hasError() && isPublic.valueOrNull() && *isPublic.valueOrNull())
            return translate(QStringLiteral("record_confirm_body"));
    }
    return translate(QStringLiteral("record_confirm_body_max1"));
}

} // namespace zv
