#pragma once

#include <QString>
#include <QStringList>

#include <optional>

namespace zv {

// A digest of this machine's id, sent with the registration. On Linux the machine id is
// systemd's (/etc/machine-id, 32 hex digits), which is set out as a hyphenated UUID before it is
// hashed. Process-wide, UI thread only.
class HardwareId
{
public:
    HardwareId() = delete;

    // Hashed in front of the UUID; ours, fixed for the product (11 ASCII characters).
    static inline const QString kUuidPrefix = QStringLiteral("zelvoviewhw");
    static inline const QStringList kMachineIdFiles{QStringLiteral("/etc/machine-id"), QStringLiteral("/var/lib/dbus/machine-id")};

    // The first one found is kept for the process; none is tried again at the next call.
    static std::optional<QString> get();
    // The machine id of the first of the files that holds one, as a UUID; none when none does.
    static std::optional<QString> platformUuidFromMachineId(const QStringList &files = kMachineIdFiles);
    // 32 hex digits (a machine-id file's text) set out 8-4-4-4-12; none for any other text.
    static std::optional<QString> uuidFromMachineIdText(const QString &text);
    // The lower-case hex SHA-256 of the prefix, ":" and the trimmed, lower-cased UUID without
    // its braces; none when that is not a hyphenated UUID.
    static std::optional<QString> fromPlatformUuid(const QString &uuid);

    // Tests replace where the machine id is read; empty puts the system's files back. Clears
    // the kept id.
    static void setMachineIdFilesForTesting(const QStringList &files);
};

} // namespace zv
