/*
 * Turns the JSON answers about viewing history and devices into plain structs. Numbers go through
 * one strict reader, whose failure rejects the whole answer, while texts and flags fall back to a
 * default or to none. A pull is read row by row with the single-row reader, so both apply the same
 * rules.
 */
#include "data/sources/history_answers.h"

#include "data/models/parse_helpers.h"

#include <QJsonArray>
#include <QJsonValue>

#include <cmath>
#include <limits>

namespace zv {

namespace {

// A number field: nothing for absent or null, the number cut and held within range, and a
// failure (false) for anything else.
bool readNumber(const QJsonValue &value, qint64 low, qint64 high, std::optional<qint64> &out)
{
    out.reset();
    if (value.isUndefined() || value.isNull())
        return true;
    if (!value.isDouble())
        return false;
    const double cut = std::trunc(value.toDouble());
    // The bounds are tested before the cast because converting an out-of-range double to an
    // integer is undefined. double(kHigh) rounds up to 2^63, one past the largest qint64, so a
    // value equal to it must be clamped too, which the negated comparison does. 12.9 gives 12, and
    // 1e19 gives kHigh.
    if (!(cut > double(low)))
        out = low;
    else if (!(cut < double(high)))
        out = high;
    else
        out = qint64(cut);
    return true;
}

constexpr qint64 kLow = std::numeric_limits<qint64>::min();
constexpr qint64 kHigh = std::numeric_limits<qint64>::max();

QString plainText(const QJsonObject &row, QLatin1StringView key)
{
    return jsonTextForm(row.value(key)).value_or(QString());
}

} // namespace

std::optional<int> historySavedFrom(const QJsonObject &answer)
{
    const QJsonValue saved = answer.value("saved"_key);
    if (saved.isUndefined())
        return 0;
    // Null ends here as a failure, unlike in readNumber, where it counts as absent.
    if (!saved.isDouble())
        return std::nullopt;
    std::optional<qint64> count;
    // The result needs no check: the value is known to be a number, so count is always set, and
    // the int limits make the narrowing below lossless.
    readNumber(saved, std::numeric_limits<int>::min(), std::numeric_limits<int>::max(), count);
    return int(*count);
}

std::optional<RemoteHistoryRow> remoteHistoryRowFrom(const QJsonObject &object)
{
    std::optional<qint64> position;
    std::optional<qint64> duration;
    std::optional<qint64> watchedAt;
    if (!readNumber(object.value("position_secs"_key), kLow, kHigh, position)
        || !readNumber(object.value("duration_secs"_key), kLow, kHigh, duration)
        || !readNumber(object.value("watched_at"_key), kLow, kHigh, watchedAt))
        return std::nullopt;
    RemoteHistoryRow row;
    // Without a usable name the row keeps the default its struct sets.
    if (const std::optional<QString> name = parseString(object.value("device_name"_key)))
        row.deviceName = *name;
    row.contentType = plainText(object, "content_type"_key);
    row.contentId = plainText(object, "content_id"_key);
    row.seriesId = parseString(object.value("series_id"_key));
    row.playlistId = plainText(object, "playlist_id"_key);
    row.categoryId = parseString(object.value("category_id"_key));
    row.positionSecs = position.value_or(0);
    // Stays empty when absent, so an unknown length differs from a length of 0; position and watch
    // time fall back to 0 instead.
    row.durationSecs = duration;
    row.watchedAt = watchedAt.value_or(0);
    // Only the JSON value true counts; 1 or the text "true" gives false.
    row.isAdult = object.value("is_adult"_key) == QJsonValue(true);
    row.title = parseString(object.value("title"_key)).value_or(QString());
    row.imageUrl = parseString(object.value("image_url"_key));
    row.containerExt = parseString(object.value("container_ext"_key));
    row.year = parseString(object.value("year"_key));
    row.episodeLabel = parseString(object.value("episode_label"_key));
    return row;
}

std::optional<QList<RemoteHistoryRow>> remoteHistoryFrom(const QJsonObject &answer)
{
    QList<RemoteHistoryRow> rows;
    for (const QJsonObject &object : objectsOfList(answer.value("rows"_key))) {
        std::optional<RemoteHistoryRow> row = remoteHistoryRowFrom(object);
        // One bad row discards those already read, so a caller never gets a partial list.
        if (!row)
            return std::nullopt;
        rows.append(*std::move(row));
    }
    return rows;
}

QList<AccountDevice> accountDevicesFrom(const QJsonObject &answer)
{
    QList<AccountDevice> devices;
    for (const QJsonObject &object : objectsOfList(answer.value("devices"_key))) {
        AccountDevice device;
        if (const std::optional<QString> name = jsonTextForm(object.value("name"_key)))
            device.name = *name;
        device.isSelf = object.value("is_self"_key) == QJsonValue(true);
        devices.append(device);
    }
    return devices;
}

} // namespace zv
