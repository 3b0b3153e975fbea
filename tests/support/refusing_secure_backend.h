#pragma once

#include "core/secure/memory_secure_backend.h"
#include "core/secure/secure_backend.h"

#include <QSet>

namespace zv::test {

// A keychain that refuses to store chosen keys, the way a keychain that answers with an error
// does; everything else is kept in memory. Refusals can be lifted to play the next start.
class RefusingSecureBackend : public SecureBackend
{
public:
    QCoro::Task<std::optional<QString>> read(QString key) override
    {
        if (m_refuseAll)
            throw SecureStoreError(m_kind, QStringLiteral("refused by the test"));
        auto reading = m_inner.read(key);
        co_return co_await std::move(reading);
    }
    QCoro::Task<void> write(QString key, QString value) override
    {
        if (m_refused.contains(key) || m_refuseAll)
            throw SecureStoreError(m_kind, QStringLiteral("refused by the test"));
        auto writing = m_inner.write(key, value);
        co_await std::move(writing);
    }
    QCoro::Task<void> remove(QString key) override
    {
        if (m_refuseAll)
            throw SecureStoreError(m_kind, QStringLiteral("refused by the test"));
        auto removing = m_inner.remove(key);
        co_await std::move(removing);
    }

    void refuse(const QString &key, SecureStoreError::Kind kind = SecureStoreError::Kind::Failed)
    {
        m_refused.insert(key);
        m_kind = kind;
    }
    // Reads fail too: no keychain answers at all.
    void refuseEverything(SecureStoreError::Kind kind)
    {
        m_refuseAll = true;
        m_kind = kind;
    }
    void allow()
    {
        m_refused.clear();
        m_refuseAll = false;
    }
    const QMap<QString, QString> &entries() const { return m_inner.entries(); }

private:
    MemorySecureBackend m_inner;
    QSet<QString> m_refused;
    bool m_refuseAll = false;
    SecureStoreError::Kind m_kind = SecureStoreError::Kind::Failed;
};

} // namespace zv::test
