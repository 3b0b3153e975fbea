#include "core/secure/memory_secure_backend.h"

#include "core/async/clock.h"

namespace zv {

namespace {

QCoro::Task<void> nextTurn()
{
    auto turning = timerWait(std::chrono::milliseconds(0));
    co_await std::move(turning);
}

} // namespace

QCoro::Task<std::optional<QString>> MemorySecureBackend::read(QString key)
{
    co_await nextTurn();
    auto it = m_entries.constFind(key);
    if (it == m_entries.constEnd())
        co_return std::nullopt;
    co_return *it;
}

QCoro::Task<void> MemorySecureBackend::write(QString key, QString value)
{
    co_await nextTurn();
    m_entries.insert(key, value);
}

QCoro::Task<void> MemorySecureBackend::remove(QString key)
{
    co_await nextTurn();
    m_entries.remove(key);
}

} // namespace zv
