#include "core/secure/memory_secure_backend.h"

#include <QCoroTimer>
#include <QTimer>

namespace zv {

namespace {

QCoro::Task<void> nextTurn()
{
    QTimer timer;
    timer.setSingleShot(true);
    timer.start(0);
    co_await timer;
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
