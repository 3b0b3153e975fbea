/*
 * Turns a booking into the key/value map that callers receive, and reads whole numbers out of such
 * loosely typed values.
 */
#include "features/recordings/pc/pc_recording_row.h"

#include <cmath>

namespace zv {

QVariantMap PcRecordingRow::toMap() const
{
    return {
        {QStringLiteral("id"), id},
        {QStringLiteral("title"), title},
        {QStringLiteral("url"), url},
        {QStringLiteral("startAtMs"), startAtMs},
        {QStringLiteral("durationMs"), durationMs},
        {QStringLiteral("channelId"), channelId},
        {QStringLiteral("playlistId"), playlistId},
    };
}

std::optional<qint64> pcWholeNumber(const QVariant &value)
{
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Long:
    case QMetaType::ULong:
        return value.toLongLong();
    // The 9.2e18 bound sits just under 2^63, about 9.223e18, so the cast below cannot overflow.
    case QMetaType::Double:
    case QMetaType::Float: {
        const double d = value.toDouble();
        // Beyond 64 bits the conversion is undefined.
        if (!std::isfinite(d) || std::abs(d) >= 9.2e18)
            return std::nullopt;
        // Cuts toward zero: 12.9 gives 12, -12.9 gives -12.
        return static_cast<qint64>(d);
    }
    // Booleans, texts and invalid variants end here; toLongLong() alone would turn true into 1 and
    // "42" into 42.
    default:
        return std::nullopt;
    }
}

} // namespace zv
