#pragma once

#include "core/secure/secure_backend.h"

#include <memory>

namespace zv {

class SecretServiceProbe;

// Secrets in the system keychain through QtKeychain over the Secret Service, filed under one
// service name. QtKeychain's plaintext fallback stays off: when no keychain answers, the
// operation fails with SecureStoreError::Kind::NotAvailable and nothing is written elsewhere.
// Jobs run on the UI thread's event loop.
class KeychainSecureBackend : public SecureBackend
{
public:
    explicit KeychainSecureBackend(QString service);
    ~KeychainSecureBackend() override;

    QCoro::Task<std::optional<QString>> read(QString key) override;
    QCoro::Task<void> write(QString key, QString value) override;
    QCoro::Task<void> remove(QString key) override;

    const QString &service() const { return m_service; }

private:
    QCoro::Task<void> requireService();
    QCoro::Task<SecureStoreError> failure(int keychainError, QString errorText, QString what);

    QString m_service;
    std::unique_ptr<SecretServiceProbe> m_probe;
    bool m_serviceKnown = false; // the service answered since the last failure
};

} // namespace zv
