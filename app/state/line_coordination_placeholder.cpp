/*
 * Asks the service early whether a playlist's line is busy and decides whether playback may go on.
 * startLineCheck wraps the question in a PendingLineCheck, whose coroutine stores one shared
 * result for its copies. confirmTakeOverLine hands the decision to a confirmer if one is set;
 * otherwise it awaits the check. The lookups for another room's hold give fixed answers: none and
 * false.
 */
#include "state/line_coordination_placeholder.h"

#include "core/async/clock.h"
#include "core/async/timeout.h"
#include "core/reactive/provider_container.h"
#include "core/reactive/ref.h"
#include "state/maker_service.h"

namespace zv {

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
            // The time is stored before the outcome succeeds, so a waiter that resumes with a
            // not-busy answer already finds it.
            if (!answer->busy)
                *freeAt = clock.monotonicMicros();
        } catch (...) {
            // Late or failed: no answer, and playback may start.
        }
        // Reached after success and failure alike, so waiters get an empty optional rather than an
        // exception.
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
    // playlistId was copied into the query above, so it can be moved from here.
    return PendingLineCheck(std::move(playlistId), std::move(asking), clock);
}

const Provider<TakeOverConfirmer> takeOverConfirmerProvider =
    Provider<TakeOverConfirmer>([](Ref) -> TakeOverConfirmer { return {}; }).named("takeOverConfirmerProvider");

QCoro::Task<bool> confirmTakeOverLine(ProviderContainer &ref, QString playlistId, std::optional<PendingLineCheck> check)
{
    // An empty function tests false, which is the default provider's value.
    if (const TakeOverConfirmer confirm = ref.read(takeOverConfirmerProvider)) {
        auto asking = confirm(std::move(playlistId), std::move(check));
        co_return co_await asking;
    }
    // A check for another playlist is dropped and a new question asked; the ids " p1 " and "p1"
    // count as the same. ref is read before the wait begins and not after it.
    if (!check || !check->isFor(playlistId))
        check.emplace(startLineCheck(ref, playlistId));
    auto answering = check->answer();
    const std::optional<LineBusyAnswer> answer = co_await std::move(answering);
    if (!answer || !answer->busy)
        co_return true;
    // A busy line would ask whether to take it over; until that dialog exists, go ahead.
    co_return true;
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

} // namespace zv
