/*
 * Defines the providers through which the recordings library is read, and the one call that
 * changes what is kept. The listing, the kept paths, the posters and the retention sweep all get
 * their RecordingService from recordingServiceProvider. Changes travel by invalidation: a sweep
 * that deleted files and setRecordingKept both invalidate the providers whose answers they made
 * stale, so watchers read again.
 */
#include "features/recordings/recordings_routes.h"

#include "core/async/ready_latch.h"
#include "core/reactive/provider_container.h"
#include "features/player/player_routes.h"
#include "features/recordings/pc/pc_recorder.h"
#include "state/active_content.h"
#include "state/parental/adult_filter.h"

#include <QLoggingCategory>
#include <QTimer>

namespace zv {

Q_LOGGING_CATEGORY(lcRecordingsRoutes, "zv.recordings.routes")

namespace {

// Completes on a later turn of the event loop, so work started inside a watch runs after it.
QCoro::Task<void> laterLoopTurn()
{
    // Shared by the timer's lambda and this coroutine, so the latch outlives whichever of the two
    // ends first.
    auto turn = std::make_shared<ReadyLatch>();
    QTimer::singleShot(0, [turn] { turn->open(); });
    co_await turn->wait();
}

QCoro::Task<int> retentionSweepOnce(Ref ref, std::shared_ptr<RecordingService> service)
{
    // The provider's build returns to its watcher before any file is touched.
    co_await laterLoopTurn();
    int deleted = 0;
    try {
        auto sweeping = service->sweepExpired();
        deleted = co_await std::move(sweeping);
    } catch (...) {
        qCDebug(lcRecordingsRoutes).noquote() << QStringLiteral("retention sweep failed; it runs again at the next start");
        co_return 0;
    }
    // With nothing deleted, the listing and the free space still hold, so nobody is made to read
    // them again.
    if (deleted > 0) {
        qCDebug(lcRecordingsRoutes).noquote() << QStringLiteral("retention deleted %1 recording(s)").arg(deleted);
        ref.invalidate(recordingsProvider);
        ref.invalidate(scheduleTargetProvider);
    }
    co_return deleted;
}

} // namespace

const Provider<std::shared_ptr<RecordingService>> recordingServiceProvider =
    Provider<std::shared_ptr<RecordingService>>([](Ref &ref) {
        // Both the store and the clock are watched: a change of either builds a new service, and
        // the providers watching this one follow.
        return std::make_shared<RecordingService>(PcRecorder::instance(), *ref.watch(preferencesStoreProvider),
                                                  *ref.watch(recordingClockProvider));
    }).named("recordingServiceProvider");

const AsyncProvider<QList<Recording>> recordingsProvider =
    AsyncProvider<QList<Recording>>([](Ref ref) -> QCoro::Task<QList<Recording>> {
        const std::shared_ptr<RecordingService> service = ref.watch(recordingServiceProvider);
        ref.watch(recordingFilesChangedProvider);
        // The prefixes are watched just while adult recordings are hidden; otherwise a change to
        // them causes no new listing.
        const bool hidden = ref.watch(adultVisibilityProvider) == AdultVisibility::hidden;
        // The prefixes load with the provider, so none is missed by the first listing.
        const QSet<QString> prefixes = hidden ? ref.watch(adultRecordingPrefixesProvider) : QSet<QString>{};
        auto listing = service->list();
        QList<Recording> all = co_await std::move(listing);
        if (!hidden)
            co_return all;
        QList<Recording> shown;
        // Filtering keeps the service's order and moves the entries out of the local list.
        for (Recording &r : all)
            if (!isAdultRecordingFile(r.name, prefixes))
                shown.append(std::move(r));
        co_return shown;
    }).named("recordingsProvider");

const AsyncProvider<QSet<QString>> keptRecordingsProvider =
    AsyncProvider<QSet<QString>>([](Ref ref) -> QCoro::Task<QSet<QString>> {
        const std::shared_ptr<RecordingService> service = ref.watch(recordingServiceProvider);
        // The set is a snapshot from this build, which is why a change through setKept needs an
        // invalidation to show.
        co_return service->keptPaths();
    }).named("keptRecordingsProvider");

// Reads the service without watching it: nothing may build this holder a second time.
const AsyncProvider<int> recordingRetentionSweepProvider =
    AsyncProvider<int>([](Ref ref) -> QCoro::Task<int> { return retentionSweepOnce(ref, ref.read(recordingServiceProvider)); })
        .keepAlive()
        .named("recordingRetentionSweepProvider");

const Family<QString, AsyncProvider<RecordingPoster>> recordingPosterProvider =
    Family<QString, AsyncProvider<RecordingPoster>>([](Ref ref, QString) -> QCoro::Task<RecordingPoster> {
        // Asked again once the player has gone, so the screen under it gets its poster.
        ref.onDispose(QObject::connect(PlayerEntry::instance(), &PlayerEntry::playerOnScreenChanged, PlayerEntry::instance(),
                                       [ref] {
                                           // This lambda runs inside a Qt signal emission, and an
                                           // exception must not escape from there into Qt.
                                           try {
                                               ref.invalidateSelf();
                                           } catch (...) {
                                           }
                                       }));
        // Answered before the service is watched, so until the player's signal asks again, this
        // empty poster does not depend on the service.
        if (playerOnScreen())
            co_return RecordingPoster{};
        const std::shared_ptr<RecordingService> service = ref.watch(recordingServiceProvider);
        auto asking = service->poster();
        co_return co_await std::move(asking);
    })
        .autoDispose()
        .named("recordingPosterProvider");

void setRecordingKept(ProviderContainer &ref, const QString &path, bool kept)
{
    // The change comes before the invalidation, so the next build of the kept set already reads
    // it.
    ref.read(recordingServiceProvider)->setKept(path, kept);
    ref.invalidate(keptRecordingsProvider);
}

} // namespace zv
