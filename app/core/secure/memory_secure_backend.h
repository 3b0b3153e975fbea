#pragma once

#include "core/secure/secure_backend.h"

#include <QMap>

namespace zv {

// Secrets in a map, for tests. Each operation completes on a later turn of the event loop, as
// a real keychain does, so callers cannot come to rely on synchronous answers.
class MemorySecureBackend : public SecureBackend
{
public:
    QCoro::Task<std::optional<QString>> read(QString key) override;
    QCoro::Task<void> write(QString key, QString value) override;
    QCoro::Task<void> remove(QString key) override;

    // What is stored, the store's own list of names included.
    const QMap<QString, QString> &entries() const { return m_entries; }

private:
    QMap<QString, QString> m_entries;
};

} // namespace zv
