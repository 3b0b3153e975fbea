#include "features/recordings/standby_capability.h"

#include "core/async/clock.h"
#include "core/prefs/preferences_store.h"
#include "core/reactive/provider_container.h"
#include "core/reactive/ref.h"
#include "features/recordings/recordings_routes.h"
#include "state/active_content.h"

#include <QLoggingCategory>

#include <algorithm>
#include <stdexcept>

namespace zv {

Q_LOGGING_CATEGORY(lcStandbyCheck, "zv.recordings.standby")

namespace {

// A check is looked at only once it has had time to record something.
constexpr qint64 kCheckDueAfterMs = 90'000;
constexpr qint64 kWindowBeforeMs = 120'000;
constexpr qint64 kWindowAfterMs = 660'000;

} // namespace

StandbyCapabilityNotifier::StandbyCapabilityNotifier(PreferencesStore &prefs)
    : m_prefs(prefs)
{
    _load();
}

StandbyCapabilityNotifier &StandbyCapabilityNotifier::of(ProviderContainer &ref)
{
    return dynamic_cast<StandbyCapabilityNotifier &>(ref.read(standbyCapabilityProvider.notifier()));
}

void StandbyCapabilityNotifier::_load()
{
    StandbyCapability loaded;
    const QString verdict = m_prefs.getString(verdictKey).value_or(QString());
    if (verdict == QLatin1String("records"))
        loaded.verdict = StandbyVerdict::records;
    else if (verdict == QLatin1String("sleeps"))
        loaded.verdict = StandbyVerdict::sleeps;
    // A hand-edited negative count is as good as none.
    loaded.failedAttempts = std::max<qint64>(0, m_prefs.getInt(failedAttemptsKey).value_or(0));
    loaded.announcePending = m_prefs.getBool(announcePendingKey).value_or(false);
    setState(loaded);
}

void StandbyCapabilityNotifier::record(bool records)
{
    const qint64 failed = records ? 0 : state().failedAttempts + 1;
    setState(StandbyCapability{records ? StandbyVerdict::records : StandbyVerdict::sleeps, failed, true});
    m_prefs.setString(verdictKey, records ? QStringLiteral("records") : QStringLiteral("sleeps"));
    m_prefs.setInt(failedAttemptsKey, failed);
    m_prefs.setBool(announcePendingKey, true);
}

std::optional<QDateTime> StandbyCapabilityNotifier::pendingStart(PreferencesStore &prefs)
{
    const qint64 ms = prefs.getInt(pendingStartKey).value_or(0);
    // Before the epoch is no start a check could have written; resolving it would only count
    // a failed check that never ran.
    if (ms <= 0)
        return std::nullopt;
    return QDateTime::fromMSecsSinceEpoch(ms).toLocalTime();
}

void StandbyCapabilityNotifier::clearPending(PreferencesStore &prefs)
{
    prefs.setInt(pendingStartKey, 0);
}

const NotifierProvider<StandbyCapabilityHolder> standbyCapabilityProvider =
    NotifierProvider<StandbyCapabilityHolder>([](Ref &ref) -> std::unique_ptr<StandbyCapabilityHolder> {
        return std::make_unique<StandbyCapabilityNotifier>(*ref.watch(preferencesStoreProvider));
    }).named("standbyCapabilityProvider");

QCoro::Task<bool> _resolveStandbyTest(ProviderContainer &ref, std::optional<QDateTime> start)
{
    const std::shared_ptr<RecordingService> service = ref.read(recordingServiceProvider);
    Clock *clock = ref.read(recordingClockProvider);
    auto reading = service->listing();
    const RecordingListing listing = co_await std::move(reading);
    // A folder left out may hold the check file: judging without it would count a fail.
    if (!listing.whole)
        throw std::runtime_error("the recordings could not all be listed; the standby check stays pending");

    const qint64 base = start ? start->toMSecsSinceEpoch() : clock->nowMs();
    const qint64 from = base - kWindowBeforeMs;
    const qint64 to = base + kWindowAfterMs;
    QList<Recording> checkFiles;
    for (const Recording &recording : listing.recordings)
        if (recording.name.contains(checkRecordingMarker))
            checkFiles.append(recording);
    const auto found = std::find_if(checkFiles.cbegin(), checkFiles.cend(), [&](const Recording &recording) {
        const qint64 modified = recording.modified.toMSecsSinceEpoch();
        return modified >= from && modified <= to;
    });
    const bool records = found != checkFiles.cend() && found->sizeBytes >= kStandbyCheckMinBytes;

    int deleted = 0;
    for (const Recording &recording : checkFiles) {
        auto deleting = service->deleteRecording(recording.path);
        if (co_await std::move(deleting))
            ++deleted;
    }
    if (deleted > 0)
        ref.set(recordingFilesChangedProvider, ref.read(recordingFilesChangedProvider) + 1);

    PreferencesStore &prefs = *ref.read(preferencesStoreProvider);
    StandbyCapabilityNotifier::of(ref).record(records);
    StandbyCapabilityNotifier::clearPending(prefs);
    qCInfo(lcStandbyCheck).noquote() << QStringLiteral("standby check resolved: %1, %2 check file(s) deleted")
                                            .arg(standbyVerdictText(records ? StandbyVerdict::records : StandbyVerdict::sleeps))
                                            .arg(deleted);
    co_return records;
}

QCoro::Task<void> evaluatePendingStandbyTest(ProviderContainer &ref)
{
    const std::optional<QDateTime> start = StandbyCapabilityNotifier::pendingStart(*ref.read(preferencesStoreProvider));
    if (!start)
        co_return;
    // Until then the check may still be recording; the next start-up looks again.
    if (ref.read(recordingClockProvider)->nowMs() - start->toMSecsSinceEpoch() < kCheckDueAfterMs)
        co_return;
    auto resolving = _resolveStandbyTest(ref, start);
    co_await std::move(resolving);
}

} // namespace zv
