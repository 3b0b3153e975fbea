#include "data/sources/recording_orders.h"

#include "core/text/ecma_text.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonValue>
#include <QLocale>

#include <cmath>
#include <optional>

namespace zv {

namespace {

// A list element as text; none for null (and for what JSON cannot hold).
std::optional<QString> elementText(const QJsonValue &value)
{
    switch (value.type()) {
    case QJsonValue::String:
        return value.toString();
    case QJsonValue::Bool:
        return value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    case QJsonValue::Double: {
        const double number = value.toDouble();
        // Whole numbers as the service's PHP prints them, without a fraction or an exponent.
        if (std::isfinite(number) && number == std::trunc(number) && std::fabs(number) < 9.007'199'254'740'992e15)
            return QString::number(static_cast<qint64>(number));
        return QString::number(number, 'g', QLocale::FloatingPointShortest);
    }
    case QJsonValue::Array:
        return QString::fromUtf8(QJsonDocument(value.toArray()).toJson(QJsonDocument::Compact));
    case QJsonValue::Object:
        return QString::fromUtf8(QJsonDocument(value.toObject()).toJson(QJsonDocument::Compact));
    case QJsonValue::Null:
    case QJsonValue::Undefined:
        break;
    }
    return std::nullopt;
}

void addTrimmed(QStringList &lines, QStringView text)
{
    const QStringView kept = ecma::trimmed(text);
    if (!kept.isEmpty())
        lines.append(kept.toString());
}

} // namespace

RecordingStopOrder recordingStopOrderFrom(const QJsonObject &answer)
{
    RecordingStopOrder order;
    order.stop = answer.value(QLatin1String("stop")) == QJsonValue(true);
    const QJsonValue lines = answer.value(QLatin1String("lines"));
    if (lines.isArray()) {
        for (const QJsonValue &element : lines.toArray()) {
            if (const std::optional<QString> text = elementText(element))
                addTrimmed(order.lines, *text);
        }
    } else if (lines.isString()) {
        const QString text = lines.toString();
        for (const QStringView part : QStringView(text).split(u','))
            addTrimmed(order.lines, part);
    }
    return order;
}

} // namespace zv
