#pragma once

#include <QCoroTask>
#include <QString>

#include <functional>
#include <optional>

namespace zv {

class SecureStore;

// This device's id for the maker's service, made once and kept in the secure store: a stored
// valid id stays; otherwise it comes from the hardware id, or from a random UUID when there is
// none. UI thread only; the store outlives every creation that uses it.
class DeviceRepository
{
public:
    static inline const QString idKey = QStringLiteral("zelvoview_device_id");
    // The hardware id, none when the machine has none (HardwareId::get by default).
    using HardwareIdSource = std::function<std::optional<QString>()>;

    explicit DeviceRepository(SecureStore &secure, HardwareIdSource hardwareId = {});
    ~DeviceRepository();

    // One creation is in flight per process: every repository's callers share it, so start-up
    // and the service client asking at once write at most one new id.
    QCoro::Task<QString> getOrCreateRawId();

private:
    SecureStore &m_secure;
    HardwareIdSource m_hardwareId;
};

} // namespace zv
