#pragma once

#include <QCoroTask>
#include <QString>

#include <optional>
#include <stdexcept>

namespace zv {

// Failure of a secure-store operation. An entry that does not exist is not a failure: a read
// answers nullopt and a delete succeeds.
class SecureStoreError : public std::runtime_error
{
public:
    enum class Kind {
        NotAvailable, // no keychain answers, or it is locked and could not be unlocked
        Failed,       // the keychain answered with another error
    };

    // `detail` is for logs; it never holds a secret.
    SecureStoreError(Kind kind, QString detail);

    Kind kind() const { return m_kind; }
    const QString &detail() const { return m_detail; }
    // The text to show to the user.
    QString userMessage() const;

private:
    Kind m_kind;
    QString m_detail;
};

// Where the secrets of a SecureStore live: one text per key. Operations are called one at a
// time by the store and throw SecureStoreError. Parameters are taken by value because the
// coroutines outlive their callers' temporaries.
class SecureBackend
{
public:
    virtual ~SecureBackend() = default;

    virtual QCoro::Task<std::optional<QString>> read(QString key) = 0;
    virtual QCoro::Task<void> write(QString key, QString value) = 0;
    // Deleting a key that is not there succeeds.
    virtual QCoro::Task<void> remove(QString key) = 0;
};

} // namespace zv
