#include "features/sync/pulled_row.h"

#include <QJsonValue>

#include <cmath>

namespace zv {

Q_LOGGING_CATEGORY(lcSync, "zv.sync")

namespace {

bool isWholeNumber(double value)
{
    return std::isfinite(value) && std::trunc(value) == value && std::fabs(value) < 9.0e15;
}

} // namespace

QString PulledRow::text(const QString &key) const
{
    const QJsonValue value = m_row.value(key);
    if (value.isString())
        return value.toString();
    if (value.isDouble() && isWholeNumber(value.toDouble()))
        return QString::number(value.toInteger(qint64(value.toDouble())));
    return {};
}

std::optional<QString> PulledRow::optionalText(const QString &key) const
{
    const QJsonValue value = m_row.value(key);
    if (value.isUndefined() || value.isNull())
        return std::nullopt;
    return text(key);
}

std::optional<qint64> PulledRow::number(const QString &key)
{
    const QJsonValue value = m_row.value(key);
    if (value.isUndefined() || value.isNull())
        return std::nullopt;
    if (value.isDouble()) {
        const double d = value.toDouble();
        if (std::isfinite(d) && std::fabs(d) < 9.2e18) {
            // An integer the parser kept exact stays exact; a fraction is cut.
            const qint64 whole = value.toInteger(qint64(std::trunc(d)));
            return whole;
        }
    }
    if (m_badField.isEmpty())
        m_badField = key;
    return std::nullopt;
}

void SpoiledRows::log() const
{
    for (auto it = m_counts.constBegin(); it != m_counts.constEnd(); ++it)
        qCWarning(lcSync).nospace().noquote() << "XSYNC " << it.key().first << " row(s) skipped — \"" << it.key().second
                                        << "\" is not a number (" << it.value() << ")";
}

} // namespace zv
