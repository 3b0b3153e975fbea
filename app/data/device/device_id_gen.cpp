#include "data/device/device_id_gen.h"

#include <QCryptographicHash>
#include <QRegularExpression>
#include <QUuid>

namespace zv {

namespace {

QString grouped(const QString &id, int every, QChar separator)
{
    const QString upper = id.toUpper();
    QString out;
    out.reserve(upper.size() + upper.size() / every);
    for (qsizetype i = 0; i < upper.size(); ++i) {
        if (i > 0 && i % every == 0)
            out += separator;
        out += upper.at(i);
    }
    return out;
}

} // namespace

QString DeviceIdGen::generate()
{
    return deriveFromUuid(QUuid::createUuid().toString(QUuid::WithoutBraces));
}

QString DeviceIdGen::deriveFromUuid(const QString &uuid)
{
    static const QRegularExpression notHex(QStringLiteral("[^0-9a-fA-F]"));
    QString digits = uuid;
    digits.remove(notHex);
    return digits.leftJustified(12, QLatin1Char('0'), true).toUpper();
}

QString DeviceIdGen::deriveFromHardware(const QString &hardwareId)
{
    const QByteArray digest = QCryptographicHash::hash((kHardwarePrefix + hardwareId).toUtf8(), QCryptographicHash::Sha256);
    return QString::fromLatin1(digest.toHex().left(12)).toUpper();
}

bool DeviceIdGen::isValid(const QString &id)
{
    static const QRegularExpression pattern(QStringLiteral("^[0-9A-F]{12}$"));
    return pattern.match(id).hasMatch();
}

QString DeviceIdGen::format(const QString &id)
{
    return grouped(id, 4, QLatin1Char('-'));
}

QString DeviceIdGen::formatMac(const QString &id)
{
    return grouped(id, 2, QLatin1Char(':'));
}

} // namespace zv
