#pragma once

#include <QString>

namespace zv {

// The device id for the maker's service: twelve upper-case hex digits.
class DeviceIdGen
{
public:
    DeviceIdGen() = delete;

    // Hashed in front of the hardware id; ours, fixed for the product (15 ASCII characters).
    static inline const QString kHardwarePrefix = QStringLiteral("zelvoview-dev1:");

    // From a fresh random UUID.
    static QString generate();
    // The UUID's hex digits, padded on the right with "0" or cut to twelve, upper-cased.
    static QString deriveFromUuid(const QString &uuid);
    // The first twelve hex digits of the SHA-256 of the prefix and the hardware id, upper-cased.
    static QString deriveFromHardware(const QString &hardwareId);
    static bool isValid(const QString &id);
    // "A1B2-C3D4-E5F6" for a valid id.
    static QString format(const QString &id);
    // "A1:B2:C3:D4:E5:F6" for a valid id.
    static QString formatMac(const QString &id);
};

} // namespace zv
