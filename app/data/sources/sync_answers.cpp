/*
 * Reads the fields of sync answers into plain C++ values. Numbers pass through one helper that
 * cuts and clamps them, while lists go through the shared parse helpers. The readers differ in
 * what a missing or wrongly typed field becomes: a default, an empty list or no value, so a caller
 * can tell a failed answer only where an optional is returned.
 */
#include "data/sources/sync_answers.h"

#include "data/models/parse_helpers.h"

#include <QJsonArray>
#include <QJsonValue>

#include <cmath>
#include <limits>

namespace zv {

namespace {

std::optional<qint64> numberFrom(const QJsonValue &value, qint64 low, qint64 high)
{
    if (!value.isDouble())
        return std::nullopt;
    const double cut = std::trunc(value.toDouble());
    // Both tests are strict and negated, so the cast below sees only values inside the range.
    // double(high) for the qint64 maximum rounds up to 2^63, which would overflow the cast. With
    // int limits 3e9 becomes 2147483647, and -2.7 becomes -2.
    if (!(cut > double(low)))
        return low;
    if (!(cut < double(high)))
        return high;
    return qint64(cut);
}

constexpr qint64 kIntLow = std::numeric_limits<int>::min();
constexpr qint64 kIntHigh = std::numeric_limits<int>::max();

} // namespace

bool syncConfirmedFrom(const QJsonObject &answer)
{
    return answer.value("ok"_key) == QJsonValue(true);
}

int savedStylesFrom(const QJsonObject &answer)
{
    return int(numberFrom(answer.value("saved"_key), kIntLow, kIntHigh).value_or(0));
}

QStringList addedPlaylistsFrom(const QJsonObject &answer)
{
    QStringList names;
    const QJsonValue added = answer.value("added"_key);
    if (!added.isArray())
        return names;
    for (const QJsonValue &entry : added.toArray()) {
        if (std::optional<QString> name = jsonTextForm(entry))
            names.append(*name);
    }
    return names;
}

std::optional<qint64> syncStampFrom(const QJsonObject &answer)
{
    return numberFrom(answer.value("stamp"_key), std::numeric_limits<qint64>::min(), std::numeric_limits<qint64>::max());
}

std::optional<int> removedCountFrom(const QJsonObject &answer)
{
    const QJsonValue removed = answer.value("removed"_key);
    // Only a missing key counts as nothing removed; a JSON null is present, so it falls through to
    // the number check and fails.
    if (removed.isUndefined())
        return 0;
    const std::optional<qint64> count = numberFrom(removed, kIntLow, kIntHigh);
    if (!count)
        return std::nullopt;
    return int(*count);
}

std::optional<SyncDeletions> syncDeletionsFrom(const QJsonObject &answer, qint64 sentCursor)
{
    SyncDeletions out;
    const QJsonValue cursor = answer.value("cursor"_key);
    if (cursor.isUndefined()) {
        out.cursor = sentCursor;
    } else {
        const std::optional<qint64> read =
            numberFrom(cursor, std::numeric_limits<qint64>::min(), std::numeric_limits<qint64>::max());
        if (!read)
            return std::nullopt;
        out.cursor = *read;
    }
    out.deletions = objectsOfList(answer.value("deletions"_key));
    return out;
}

} // namespace zv
