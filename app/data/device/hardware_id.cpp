#include "data/device/hardware_id.h"

#include <QCryptographicHash>
#include <QFile>
#include <QRegularExpression>

namespace zv {

namespace {

std::optional<QString> &kept()
{
    static std::optional<QString> id;
    return id;
}

QStringList &machineIdFiles()
{
    static QStringList files = HardwareId::kMachineIdFiles;
    return files;
}

} // namespace

std::optional<QString> HardwareId::get()
{
    if (kept())
        return kept();
    const std::optional<QString> uuid = platformUuidFromMachineId(machineIdFiles());
    if (!uuid)
        return std::nullopt;
    std::optional<QString> id = fromPlatformUuid(*uuid);
    if (id && !id->isEmpty())
        kept() = id;
    return id;
}

std::optional<QString> HardwareId::platformUuidFromMachineId(const QStringList &files)
{
    for (const QString &path : files) {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            continue;
        // A machine-id file is one line of 33 bytes; more is not one.
        if (const std::optional<QString> uuid = uuidFromMachineIdText(QString::fromLatin1(file.read(256))))
            return uuid;
    }
    return std::nullopt;
}

std::optional<QString> HardwareId::uuidFromMachineIdText(const QString &text)
{
    static const QRegularExpression machineId(QStringLiteral("^[0-9a-fA-F]{32}$"));
    const QString id = text.trimmed();
    if (!machineId.match(id).hasMatch())
        return std::nullopt;
    return QStringLiteral("%1-%2-%3-%4-%5")
        .arg(id.mid(0, 8), id.mid(8, 4), id.mid(12, 4), id.mid(16, 4), id.mid(20, 12));
}

std::optional<QString> HardwareId::fromPlatformUuid(const QString &uuid)
{
    static const QRegularExpression braces(QStringLiteral("^\\{|\\}$"));
    static const QRegularExpression hyphenated(
        QStringLiteral("^[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}$"));
    QString normal = uuid.trimmed();
    normal.remove(braces);
    normal = normal.toLower();
    if (!hyphenated.match(normal).hasMatch())
        return std::nullopt;
    const QByteArray digest =
        QCryptographicHash::hash((kUuidPrefix + QLatin1Char(':') + normal).toUtf8(), QCryptographicHash::Sha256);
    return QString::fromLatin1(digest.toHex());
}

void HardwareId::setMachineIdFilesForTesting(const QStringList &files)
{
    machineIdFiles() = files.isEmpty() ? kMachineIdFiles : files;
    kept().reset();
}

} // namespace zv
