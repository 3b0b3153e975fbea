#include "data/device/device_repository.h"

#include "core/secure/secure_store.h"
#include "data/device/device_id_gen.h"
#include "data/device/hardware_id.h"
#include "data/sources/shared_outcome.h"

#include <memory>

namespace zv {

namespace {

std::shared_ptr<SharedOutcome> &creationInFlight()
{
    static std::shared_ptr<SharedOutcome> pending;
    return pending;
}

QCoro::Task<void> createId(std::shared_ptr<SharedOutcome> outcome, SecureStore *secure, DeviceRepository::HardwareIdSource hardwareId)
{
    try {
        auto reading = secure->read(DeviceRepository::idKey);
        const std::optional<QString> stored = co_await std::move(reading);
        if (stored && DeviceIdGen::isValid(*stored)) {
            outcome->succeed(*stored);
        } else {
            const std::optional<QString> hardware = hardwareId();
            const QString id = hardware && !hardware->isEmpty() ? DeviceIdGen::deriveFromHardware(*hardware) : DeviceIdGen::generate();
            auto writing = secure->write(DeviceRepository::idKey, id);
            co_await std::move(writing);
            outcome->succeed(id);
        }
    } catch (...) {
        outcome->fail(std::current_exception());
    }
    // Settled either way: the next call after this one starts afresh.
    if (creationInFlight() == outcome)
        creationInFlight().reset();
}

} // namespace

DeviceRepository::DeviceRepository(SecureStore &secure, HardwareIdSource hardwareId)
    : m_secure(secure), m_hardwareId(hardwareId ? std::move(hardwareId) : HardwareIdSource(&HardwareId::get))
{
}

DeviceRepository::~DeviceRepository() = default;

QCoro::Task<QString> DeviceRepository::getOrCreateRawId()
{
    std::shared_ptr<SharedOutcome> pending = creationInFlight();
    if (!pending) {
        pending = std::make_shared<SharedOutcome>();
        creationInFlight() = pending;
        auto creating = createId(pending, &m_secure, m_hardwareId);
        Q_UNUSED(creating); // runs on by itself and settles the shared result
    }
    auto waiting = pending->wait();
    const std::any value = co_await std::move(waiting);
    co_return std::any_cast<QString>(value);
}

} // namespace zv
