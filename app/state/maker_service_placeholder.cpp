#include "state/maker_service_placeholder.h"

#include "core/async/clock.h"
#include "core/async/timeout.h"
#include "core/reactive/provider_container.h"
#include "core/reactive/ref.h"
#include "data/repositories/history_repository.h"
#include "state/state_spine.h"

#include <exception>

namespace zv {

QCoro::Task<ServerPlaylistStatus> askServerPlaylistStatus(bool)
{
    co_return ServerPlaylistStatus{};
}

QCoro::Task<void> pushPlaylistEdit(PlaylistEditPush)
{
    co_return;
}

void CrossDeviceHistory::push(bool) {}

const Provider<std::shared_ptr<ZelvonetRepository>> zelvonetRepositoryProvider =
    Provider<std::shared_ptr<ZelvonetRepository>>([](Ref) { return std::make_shared<ZelvonetRepository>(); })
        .named("zelvonetRepositoryProvider");

const Provider<std::shared_ptr<CrossDeviceHistory>> crossDeviceHistoryPusherProvider =
    Provider<std::shared_ptr<CrossDeviceHistory>>([](Ref) { return std::make_shared<CrossDeviceHistory>(); })
        .named("crossDeviceHistoryPusherProvider");

const Provider<Clock *> makerServiceClockProvider =
    Provider<Clock *>([](Ref &) { return &systemClock(); }).named("makerServiceClockProvider");

PendingLineCheck::PendingLineCheck(QString playlistId, QCoro::Task<LineBusyAnswer> pending, Clock &clock)
    : m_playlistId(std::move(playlistId)), m_freeAt(std::make_shared<std::optional<qint64>>())
{
    [](QCoro::Task<LineBusyAnswer> asking, SharedOutcome outcome, std::shared_ptr<std::optional<qint64>> freeAt,
       Clock &clock) -> QCoro::Task<void> {
        std::optional<LineBusyAnswer> answer;
        try {
            auto limited = withTimeout(std::move(asking), kAnswerLimit, clock);
            answer = co_await std::move(limited);
            if (!answer->busy)
                *freeAt = clock.monotonicMicros();
        } catch (...) {
            // Late or failed: no answer, and playback may start.
        }
        outcome.succeed(answer);
    }(std::move(pending), m_answer, m_freeAt, clock);
}

bool PendingLineCheck::isFor(const QString &playlistId) const
{
    return m_playlistId.trimmed() == playlistId.trimmed();
}

QCoro::Task<std::optional<LineBusyAnswer>> PendingLineCheck::answer() const
{
    auto waiting = m_answer.wait();
    const std::any value = co_await std::move(waiting);
    co_return std::any_cast<std::optional<LineBusyAnswer>>(value);
}

PendingLineCheck startLineCheck(ProviderContainer &ref, QString playlistId)
{
    const std::shared_ptr<ZelvonetRepository> service = ref.read(zelvonetRepositoryProvider);
    Clock &clock = *ref.read(makerServiceClockProvider);
    // The service is kept alive for as long as its question runs.
    auto asking = [](std::shared_ptr<ZelvonetRepository> service, LineBusyQuery query) -> QCoro::Task<LineBusyAnswer> {
        auto asking = service->lineBusy(std::move(query));
        co_return co_await std::move(asking);
    }(service, LineBusyQuery{playlistId, true, false});
    return PendingLineCheck(std::move(playlistId), std::move(asking), clock);
}

const Provider<TakeOverConfirmer> takeOverConfirmerProvider =
    Provider<TakeOverConfirmer>([](Ref) -> TakeOverConfirmer { return {}; }).named("takeOverConfirmerProvider");

QCoro::Task<bool> confirmTakeOverLine(ProviderContainer &ref, QString playlistId, std::optional<PendingLineCheck> check)
{
    if (const TakeOverConfirmer confirm = ref.read(takeOverConfirmerProvider)) {
        auto asking = confirm(std::move(playlistId), std::move(check));
        co_return co_await asking;
    }
    if (!check || !check->isFor(playlistId))
        check.emplace(startLineCheck(ref, playlistId));
    auto answering = check->answer();
    const std::optional<LineBusyAnswer> answer = co_await std::move(answering);
    if (!answer || !answer->busy)
        co_return true;
    // A busy line would ask whether to take it over; until that dialog exists, go ahead.
    co_return true;
}

const AsyncProvider<QList<RemoteHistoryRow>> crossDeviceHistoryProvider =
    AsyncProvider<QList<RemoteHistoryRow>>([](Ref) -> QCoro::Task<QList<RemoteHistoryRow>> { co_return QList<RemoteHistoryRow>{}; })
        .named("crossDeviceHistoryProvider");

const SettableProvider<int> historyRemovalRevisionProvider = SettableProvider<int>(0).named("historyRemovalRevisionProvider");

QCoro::Task<int> removeHistoryRows(ProviderContainer &ref, QList<HistoryRemoval> removals)
{
    const std::shared_ptr<HistoryRepository> history = ref.read(historyRepositoryProvider);
    int removed = 0;
    std::exception_ptr failure;
    try {
        for (const HistoryRemoval &item : removals) {
            auto removing = history->remove(item.contentType, item.contentId, item.playlistId, item.seriesId);
            removed += co_await std::move(removing);
        }
    } catch (...) {
        failure = std::current_exception();
    }
    // Rows deleted before a failing one are gone all the same.
    if (removed > 0 && !ref.isDisposed())
        ref.update(historyRemovalRevisionProvider, [](int revision) { return revision + 1; });
    if (failure)
        std::rethrow_exception(failure);
    co_return removed;
}

std::optional<RemotePresence> roomHoldingLine(ProviderContainer &ref, const QString &playlistId)
{
    Q_UNUSED(ref)
    Q_UNUSED(playlistId)
    return std::nullopt;
}

bool lineHeldByAnotherRoom(ProviderContainer &ref, const QString &playlistId)
{
    Q_UNUSED(ref)
    Q_UNUSED(playlistId)
    return false;
}

const AsyncProvider<LinkInfo> linkInfoProvider =
    AsyncProvider<LinkInfo>([](Ref) -> QCoro::Task<LinkInfo> { co_return LinkInfo{}; }).named("linkInfoProvider");

const Provider<PooledEpgFetch> pooledEpgFetchProvider =
    Provider<PooledEpgFetch>([](Ref) -> PooledEpgFetch {
        return [](QString, QString, QJsonArray, int) -> QCoro::Task<QList<PooledChannelGuide>> {
            co_return QList<PooledChannelGuide>{};
        };
    }).named("pooledEpgFetchProvider");

const AsyncProvider<SyncResult> subscriptionSyncProvider =
    AsyncProvider<SyncResult>([](Ref) -> QCoro::Task<SyncResult> { co_return SyncResult{}; }).named("subscriptionSyncProvider");

void CrossDeviceSync::startWatching(std::shared_ptr<AppDatabase>, std::shared_ptr<ZelvonetRepository>) {}

QCoro::Task<SyncOutcome> CrossDeviceSync::run(std::shared_ptr<AppDatabase>, std::shared_ptr<ZelvonetRepository>, bool)
{
    co_return SyncOutcome{};
}

Observable<int> &CrossDeviceSync::changed()
{
    static Observable<int> revision(0);
    return revision;
}

int CrossDeviceSync::lastRemovedCount()
{
    return 0;
}

} // namespace zv
