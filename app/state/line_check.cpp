/*
 * Lets several holders wait for one early line-busy question. The constructor starts a coroutine
 * that awaits the question under a time limit and puts the result, or none, into a shared outcome
 * that answer() reads.
 */
#include "state/line_check.h"

#include "core/async/clock.h"
#include "core/async/timeout.h"

namespace zv {

PendingLineCheck::PendingLineCheck(QString playlistId, QCoro::Task<LineBusyAnswer> pending, Clock &clock)
    : m_playlistId(std::move(playlistId)), m_freeAt(std::make_shared<std::optional<qint64>>())
{
    // State goes in as parameters because a coroutine keeps those in its frame, while captures
    // would die with this temporary lambda.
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

} // namespace zv
