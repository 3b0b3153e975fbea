/*
 * Serves reads, writes and deletes from one in-memory map, each after a timer wait, so nothing
 * survives the object.
 */
#include "core/secure/memory_secure_backend.h"

#include "core/async/clock.h"

namespace zv {

QCoro::Task<std::optional<QString>> MemorySecureBackend::read(QString key)
{
    co_await timerWait(std::chrono::milliseconds(0));
    // Looked up after the wait, so a write finishing in between is seen.
    auto it = m_entries.constFind(key);
    if (it == m_entries.constEnd())
        co_return std::nullopt;
    co_return *it;
}

QCoro::Task<void> MemorySecureBackend::write(QString key, QString value)
{
    co_await timerWait(std::chrono::milliseconds(0));
    m_entries.insert(key, value);
}

QCoro::Task<void> MemorySecureBackend::remove(QString key)
{
    co_await timerWait(std::chrono::milliseconds(0));
    m_entries.remove(key);
}

} // namespace zv
