#include "data/device/device_repository.h"

#include "core/secure/secure_store.h"
#include "data/sources/shared_outcome.h"

#include <QCryptographicHash>
#include <QFile>
#include <QRegularExpression>
#include <QUuid>

namespace zv {

DeviceRepository::DeviceRepository(SecureStore &secure, HardwareId hardwareId)
    : m_secure(secure)
    , m_hardwareId(hardwareId ? std::move(hardwareId) : HardwareId(&DeviceRepository::machineId))
{
}

DeviceRepository::~DeviceRepository() = default;

bool DeviceRepository::isValidId(const QString &id)
{
    static const QRegularExpression pattern(QStringLiteral("^[0-9A-F]{12}$"));
    return pattern.match(id).hasMatch();
}

QString DeviceRepository::idFrom(const QString &seed)
{
    return QString::fromLatin1(QCryptographicHash::hash(seed.toUtf8(), QCryptographicHash::Sha256).toHex().left(12)).toUpper();
}

QString DeviceRepository::machineId()
{
    for (const char *path : {"/etc/machine-id", "/var/lib/dbus/machine-id"}) {
        QFile file(QString::fromLatin1(path));
        if (file.open(QIODevice::ReadOnly)) {
            const QString id = QString::fromLatin1(file.readAll()).trimmed();
            if (!id.isEmpty())
                return id;
        }
    }
    return QString();
}

QCoro::Task<void> DeviceRepository::resolve(std::shared_ptr<SharedOutcome> outcome, SecureStore *secure, HardwareId hardwareId)
{
    try {
        auto reading = secure->read(idKey);
        const std::optional<QString> stored = co_await std::move(reading);
        if (stored && isValidId(*stored)) {
            outcome->succeed(*stored);
            co_return;
        }
        const QString hardware = hardwareId();
        const QString id = idFrom(hardware.isEmpty() ? QUuid::createUuid().toString() : hardware);
        auto writing = secure->write(idKey, id);
        co_await std::move(writing);
        outcome->succeed(id);
    } catch (...) {
        outcome->fail(std::current_exception());
    }
}

QCoro::Task<QString> DeviceRepository::getOrCreateRawId()
{
    if (!m_pending) {
        m_pending = std::make_shared<SharedOutcome>();
        auto running = resolve(m_pending, &m_secure, m_hardwareId);
        Q_UNUSED(running); // runs on by itself and settles the shared result
    }
    const std::shared_ptr<SharedOutcome> pending = m_pending;
    try {
        auto waiting = pending->wait();
        const std::any value = co_await std::move(waiting);
        co_return std::any_cast<QString>(value);
    } catch (...) {
        // A failed attempt is not kept: the next call tries again.
        if (m_pending == pending)
            m_pending.reset();
        throw;
    }
}

} // namespace zv
