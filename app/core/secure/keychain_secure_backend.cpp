/*
 * Reads, writes and deletes text entries in the system keychain through QtKeychain jobs awaited as
 * coroutines. An operation first has requireService() confirm that the Secret Service can be
 * reached, then runs one job and maps its result. Unexpected job errors go to failure(), which may
 * ask the probe again to tell an unavailable keychain from a failed operation. m_serviceKnown
 * spares later calls the first check until something goes wrong.
 */
#include "core/secure/keychain_secure_backend.h"

#include "core/secure/secret_service_probe.h"

#include <QCoroSignal>
#include <QLoggingCategory>

#include <qt6keychain/keychain.h>

Q_LOGGING_CATEGORY(lcSecure, "zv.secure")

namespace zv {

namespace {

// Deletes through the event loop, because the coroutine may resume inside the job's own finished
// signal, and the job must survive that emission.
struct DeleteLater
{
    void operator()(QObject *object) const { object->deleteLater(); }
};

template<typename JobT>
using JobPtr = std::unique_ptr<JobT, DeleteLater>;

template<typename JobT>
JobPtr<JobT> makeJob(const QString &service, const QString &key)
{
    JobPtr<JobT> job(new JobT(service));
    // JobPtr owns the job, and its error and data are read after it has finished, so it must not
    // delete itself.
    job->setAutoDelete(false);
    job->setInsecureFallback(false); // never a plaintext copy beside the keychain
    job->setKey(key);
    return job;
}

// Takes a plain pointer: the caller's JobPtr must outlive the await, and the outcome stays in the
// job for the caller to read.
QCoro::Task<void> run(QKeychain::Job *job)
{
    // Connected before start: a job may finish within start().
    auto finished = qCoro(job, &QKeychain::Job::finished);
    job->start();
    co_await std::move(finished);
}

SecureStoreError notAvailable(const QString &why)
{
    return SecureStoreError(SecureStoreError::Kind::NotAvailable, QStringLiteral("keychain not available: ") + why);
}

} // namespace

KeychainSecureBackend::KeychainSecureBackend(QString service)
    : m_service(std::move(service))
    , m_probe(std::make_unique<SecretServiceProbe>())
{
}

KeychainSecureBackend::~KeychainSecureBackend() = default;

// Returns if the service is reachable and throws NotAvailable otherwise. Only success is
// remembered, so after a failed check the next operation probes again and finds a service started
// meanwhile.
QCoro::Task<void> KeychainSecureBackend::requireService()
{
    if (m_serviceKnown)
        co_return;
    const SecretServiceProbe::Service service = co_await m_probe->service();
    switch (service) {
    case SecretServiceProbe::Service::Reachable:
        m_serviceKnown = true;
        co_return;
    case SecretServiceProbe::Service::NoBus:
        throw notAvailable(QStringLiteral("no session bus"));
    case SecretServiceProbe::Service::NoService:
        throw notAvailable(QStringLiteral("no Secret Service on the session bus"));
    }
}

// Hands the error back for the caller to throw. For example, an "other error" with a reachable
// service gives NotAvailable when the default collection is Locked, but Failed when it is
// Unlocked.
QCoro::Task<SecureStoreError> KeychainSecureBackend::failure(int keychainError, QString errorText, QString what)
{
    // Cleared before the first await, so an operation started meanwhile checks the service anew.
    m_serviceKnown = false;
    const QString detail = what + QStringLiteral(" failed: ") + errorText;
    qCWarning(lcSecure).noquote() << detail;
    switch (keychainError) {
    // These codes settle the kind without asking the bus.
    case QKeychain::NoBackendAvailable:
    case QKeychain::AccessDenied:
    case QKeychain::AccessDeniedByUser:
        co_return notAvailable(detail);
    default:
        break;
    }
    // QtKeychain says "other error" for a bus or service that went away and for a keyring
    // that is locked or was never created; ask the bus which it was.
    const SecretServiceProbe::Service service = co_await m_probe->service();
    if (service != SecretServiceProbe::Service::Reachable)
        co_return notAvailable(detail);
    const SecretServiceProbe::Collection collection = co_await m_probe->defaultCollection();
    switch (collection) {
    case SecretServiceProbe::Collection::Locked:
    case SecretServiceProbe::Collection::Missing:
        co_return notAvailable(detail);
    case SecretServiceProbe::Collection::Unlocked:
    // Unknown does not show that the keyring is out of reach, so it counts as a failed operation.
    case SecretServiceProbe::Collection::Unknown:
        break;
    }
    co_return SecureStoreError(SecureStoreError::Kind::Failed, detail);
}

// Gives the text, or nullopt when the entry does not exist; anything else is thrown as
// SecureStoreError.
QCoro::Task<std::optional<QString>> KeychainSecureBackend::read(QString key)
{
    co_await requireService();
    const auto job = makeJob<QKeychain::ReadPasswordJob>(m_service, key);
    co_await run(job.get());
    if (job->error() == QKeychain::NoError)
        co_return job->textData();
    if (job->error() == QKeychain::EntryNotFound) {
        // A lookup in a keyring that stayed locked (its unlock prompt refused or impossible)
        // also ends as "not found".
        const SecretServiceProbe::Collection collection = co_await m_probe->defaultCollection();
        // Only Locked casts doubt on the answer; with any other state, Missing included, the key
        // counts as absent.
        if (collection != SecretServiceProbe::Collection::Locked)
            co_return std::nullopt;
        // This path does not go through failure(), so it resets the flag itself.
        m_serviceKnown = false;
        throw notAvailable(QStringLiteral("keychain read of ") + key + QStringLiteral(": the keyring is locked"));
    }
    const SecureStoreError error = co_await failure(job->error(), job->errorString(), QStringLiteral("keychain read of ") + key);
    throw error;
}

QCoro::Task<void> KeychainSecureBackend::write(QString key, QString value)
{
    co_await requireService();
    const auto job = makeJob<QKeychain::WritePasswordJob>(m_service, key);
    job->setTextData(value);
    co_await run(job.get());
    if (job->error() == QKeychain::NoError)
        co_return;
    // The message names the key and leaves out the value, since failure() logs it.
    const SecureStoreError error = co_await failure(job->error(), job->errorString(), QStringLiteral("keychain write of ") + key);
    throw error;
}

QCoro::Task<void> KeychainSecureBackend::remove(QString key)
{
    co_await requireService();
    const auto job = makeJob<QKeychain::DeletePasswordJob>(m_service, key);
    co_await run(job.get());
    // An entry that is already gone counts as removed, so removing a key twice succeeds.
    if (job->error() == QKeychain::NoError || job->error() == QKeychain::EntryNotFound)
        co_return;
    const SecureStoreError error = co_await failure(job->error(), job->errorString(), QStringLiteral("keychain delete of ") + key);
    throw error;
}

} // namespace zv
