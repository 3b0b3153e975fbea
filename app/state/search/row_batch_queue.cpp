/*
 * Hands batches from a reading thread to one coroutine through a bounded deque under one mutex.
 * push blocks its thread while the deque is full; next() suspends instead and leaves its handle,
 * which the following push, finish or fail posts to the event loop. After the end or a stop
 * nothing more is queued, but batches queued before the end are still handed out.
 */
#include "state/search/row_batch_queue.h"

#include "core/async/kept_at_exit.h"

#include <QCoreApplication>
#include <QMetaObject>

#include <algorithm>
#include <utility>

namespace zv {

RowBatchQueue::RowBatchQueue(int capacity) : m_capacity(std::max(1, capacity)) {}

RowBatchQueue::~RowBatchQueue() = default;

// Call with the lock held; it returns with it released. The handle is taken out under the lock, so
// one wait is resumed once, and the resume is posted rather than run here, so the consumer does
// not run inside the producer's call.
void RowBatchQueue::wakeConsumer(std::unique_lock<std::mutex> &held)
{
    const std::coroutine_handle<> consumer = std::exchange(m_consumer, {});
    held.unlock();
    if (consumer)
        QMetaObject::invokeMethod(QCoreApplication::instance(), [consumer] { consumer.resume(); }, Qt::QueuedConnection);
}

void RowBatchQueue::push(QList<SearchIndexRow> batch)
{
    std::unique_lock held(m_mutex);
    // With a capacity of 2 a third push sleeps here until next() takes a batch or stop() is
    // called.
    m_room.wait(held, [this] { return m_stopped || int(m_batches.size()) < m_capacity; });
    if (m_stopped || m_ended)
        return;
    m_batches.push_back(std::move(batch));
    m_mostWaiting = std::max(m_mostWaiting, int(m_batches.size()));
    wakeConsumer(held);
}

void RowBatchQueue::finish(QList<SearchIndexRow> last)
{
    std::unique_lock held(m_mutex);
    if (m_ended)
        return;
    if (!m_stopped && !last.isEmpty())
        m_batches.push_back(std::move(last));
    m_ended = true;
    wakeConsumer(held);
}

void RowBatchQueue::fail(std::exception_ptr error)
{
    std::unique_lock held(m_mutex);
    if (m_ended)
        return;
    m_error = std::move(error);
    m_ended = true;
    wakeConsumer(held);
}

QCoro::Task<std::optional<QList<SearchIndexRow>>> RowBatchQueue::next()
{
    struct Awaiter
    {
        RowBatchQueue *queue;
        bool await_ready() const
        {
            std::lock_guard held(queue->m_mutex);
            return queue->readyLocked();
        }
        bool await_suspend(std::coroutine_handle<> h) const
        {
            std::lock_guard held(queue->m_mutex);
            // Checked again under the lock: a batch may have come since await_ready, and its push
            // found no handle to wake. False carries on without suspending.
            if (queue->readyLocked())
                return false;
            queue->m_consumer = h;
            keptAtExit(h.address());
            return true;
        }
        void await_resume() const noexcept {}
    };
    for (;;) {
        {
            std::unique_lock held(m_mutex);
            if (!m_batches.empty()) {
                QList<SearchIndexRow> batch = std::move(m_batches.front());
                m_batches.pop_front();
                held.unlock();
                m_room.notify_one();
                co_return batch;
            }
            if (m_ended) {
                if (m_error)
                    std::rethrow_exception(m_error);
                co_return std::nullopt;
            }
        }
        // A named awaiter: GCC 12 destroys a braced temporary awaiter twice.
        Awaiter awaiter{this};
        co_await awaiter;
    }
}

void RowBatchQueue::stop()
{
    {
        std::lock_guard held(m_mutex);
        m_stopped = true;
        m_batches.clear();
    }
    m_room.notify_all();
}

bool RowBatchQueue::stopped() const
{
    std::lock_guard held(m_mutex);
    return m_stopped;
}

int RowBatchQueue::mostWaiting() const
{
    std::lock_guard held(m_mutex);
    return m_mostWaiting;
}

} // namespace zv
