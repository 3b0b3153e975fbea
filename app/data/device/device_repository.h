#pragma once

#include <QCoroTask>
#include <QString>

#include <functional>
#include <memory>

namespace zv {

class SecureStore;
class SharedOutcome;

// This device's id for the maker's service: twelve upper-case hex digits, made once and kept in
// the secure store. UI thread only; the store outlives the repository.
class DeviceRepository
{
public:
    static inline const QString idKey = QStringLiteral("zelvoview_device_id");
    // The machine's own id (systemd's machine-id here); empty when there is none.
    using HardwareId = std::function<QString()>;

    explicit DeviceRepository(SecureStore &secure, HardwareId hardwareId = {});
    ~DeviceRepository();

    // Concurrent calls share one pending result.
    QCoro::Task<QString> getOrCreateRawId();

    static bool isValidId(const QString &id);
    // The first twelve hex digits of the SHA-256 of `seed`, upper-case.
    static QString idFrom(const QString &seed);
    static QString machineId();

private:
    static QCoro::Task<void> resolve(std::shared_ptr<SharedOutcome> outcome, SecureStore *secure, HardwareId hardwareId);

    SecureStore &m_secure;
    HardwareId m_hardwareId;
    std::shared_ptr<SharedOutcome> m_pending;
};

} // namespace zv
