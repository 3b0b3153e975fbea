#pragma once

#include "data/database/db_rows.h"

#include <QCoroTask>
#include <QList>

#include <condition_variable>
#include <coroutine>
#include <deque>
#include <exception>
#include <mutex>
#include <optional>

namespace zv {

// Batches of index rows on their way from the worker that reads a whole list to the build on
// the UI thread. A push waits while `capacity` batches wait, so a reader faster than the
// database never piles up more than that.
//
// Threads: push from the reading worker; finish, fail, next and stop from the UI thread (finish
// and fail may come from the worker too). The waiting consumer is resumed from the UI event loop.
class RowBatchQueue
{
public:
    explicit RowBatchQueue(int capacity);
    ~RowBatchQueue();
    RowBatchQueue(const RowBatchQueue &) = delete;
    RowBatchQueue &operator=(const RowBatchQueue &) = delete;

    // Waits while the queue is full; once the consumer has stopped, drops the batch at once.
    void push(QList<SearchIndexRow> batch);
    // The last batch (short, maybe empty) and the end; never waits.
    void finish(QList<SearchIndexRow> last);
    // The end, with the error the consumer's next() throws once the batches before it are taken.
    void fail(std::exception_ptr error);

    // The next batch in push order; none after the end.
    QCoro::Task<std::optional<QList<SearchIndexRow>>> next();
    // No more batches are wanted: a waiting push returns, later ones drop their batch.
    void stop();
    bool stopped() const;

    // The most batches that ever waited at once.
    int mostWaiting() const;

private:
    bool readyLocked() const { return !m_batches.empty() || m_ended; }
    void wakeConsumer(std::unique_lock<std::mutex> &held);

    const int m_capacity;
    mutable std::mutex m_mutex;
    std::condition_variable m_room;
    std::deque<QList<SearchIndexRow>> m_batches;
    bool m_ended = false;
    bool m_stopped = false;
    std::exception_ptr m_error;
    int m_mostWaiting = 0;
    std::coroutine_handle<> m_consumer;
};

} // namespace zv
