// The watch-history answers (a push's saved count, a pull's rows, the account's devices)
// through their readers, held against the rules as written: a number field that is present,
// not null and no number fails the whole pull; otherwise one row per object, numbers cut
// towards zero, optional texts trimmed and never empty, a device name always there.
#include "fuzz_support.h"

#include "data/sources/history_answers.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>

#include <cmath>
#include <limits>

namespace {

using namespace zv;

// Each check works out from the raw JSON what a reader should return, then calls the reader and
// compares the two. For rows, this predicate first decides whether any number field must fail the
// pull; only when the pull succeeds are the rows matched one by one with the objects sent. The
// saved count and the devices are then checked from the same answer, whether or not the pull
// failed. A mismatch aborts the process.
bool numberBreaks(const QJsonValue &value)
{
    return !value.isUndefined() && !value.isNull() && !value.isDouble();
}

void checkNumber(qint64 read, const QJsonValue &sent, const char *what)
{
    // Only absent and null get this far as non-numbers, because any other kind has already failed
    // the whole pull.
    if (!sent.isDouble()) {
        zv::fuzz::require(read == 0, what);
        return;
    }
    const double cut = std::trunc(sent.toDouble());
    // Cutting goes towards zero, so 12.9 must read as 12 and -3.7 as -3. The bounds stay inside
    // the qint64 range of about 9.22e18 either way; a number beyond them is not compared, as it
    // may not fit the integer.
    if (cut > -9.0e18 && cut < 9.0e18)
        zv::fuzz::require(double(read) == cut, what);
}

void checkRows(const QJsonObject &answer)
{
    const QJsonValue list = answer.value(QLatin1String("rows"));
    bool breaks = false;
    for (const QJsonValue &element : list.toArray()) {
        const QJsonObject row = element.toObject();
        // A non-object element turns into an empty object above and cannot break the pull. One bad
        // field in one row is enough to fail all rows.
        if (element.isObject()
            && (numberBreaks(row.value(QLatin1String("position_secs"))) || numberBreaks(row.value(QLatin1String("duration_secs")))
                || numberBreaks(row.value(QLatin1String("watched_at")))))
            breaks = true;
    }
    const std::optional<QList<RemoteHistoryRow>> rows = remoteHistoryFrom(answer);
    // Holds in both directions: a bad field must give no list, and a list without one must give
    // rows, even if that is zero rows.
    zv::fuzz::require(rows.has_value() == !breaks, "only a number field that is no number fails the pull");
    if (!rows)
        return;
    zv::fuzz::require(rows->size() == zv::fuzz::objectsIn(list), "one row per object");
    // Counts objects only, not list positions. For an object, a number and an object, the third
    // element is compared with row 1. The size check above keeps this index in range.
    qsizetype i = 0;
    for (const QJsonValue &element : list.toArray()) {
        if (!element.isObject())
            continue;
        const QJsonObject sent = element.toObject();
        const RemoteHistoryRow &row = rows->at(i++);
        zv::fuzz::require(!row.deviceName.isEmpty() && row.deviceName.trimmed() == row.deviceName, "a device name is always there");
        zv::fuzz::requireTrimmedOrNone(row.seriesId, "a series id is trimmed or none");
        zv::fuzz::requireTrimmedOrNone(row.categoryId, "a category id is trimmed or none");
        zv::fuzz::requireTrimmedOrNone(row.imageUrl, "an image is trimmed or none");
        zv::fuzz::requireTrimmedOrNone(row.containerExt, "a container is trimmed or none");
        zv::fuzz::requireTrimmedOrNone(row.year, "a year is trimmed or none");
        zv::fuzz::requireTrimmedOrNone(row.episodeLabel, "an episode label is trimmed or none");
        // Unlike the optional texts, a title may be empty; it only has to be trimmed.
        zv::fuzz::require(row.title.trimmed() == row.title, "a title is trimmed");
        zv::fuzz::require(row.isAdult == (sent.value(QLatin1String("is_adult")) == QJsonValue(true)), "adult only for true");
        checkNumber(row.positionSecs, sent.value(QLatin1String("position_secs")), "a position is its number cut, else 0");
        checkNumber(row.watchedAt, sent.value(QLatin1String("watched_at")), "a watched time is its number cut, else 0");
        // A missing duration stays none instead of becoming 0 as a position does. Only its
        // presence is compared here, not its value.
        zv::fuzz::require(row.durationSecs.has_value() == sent.value(QLatin1String("duration_secs")).isDouble(),
                          "a duration exactly for a number");
    }
}

void checkCounts(const QJsonObject &answer)
{
    const QJsonValue saved = answer.value(QLatin1String("saved"));
    const std::optional<int> count = historySavedFrom(answer);
    // Null is stricter here than in a row: it is neither missing nor a number, so it must give no
    // count.
    zv::fuzz::require(count.has_value() == (saved.isUndefined() || saved.isDouble()), "only a number or nothing is a saved count");
    if (saved.isUndefined())
        zv::fuzz::require(count == 0, "no saved count is 0");

    const QJsonValue list = answer.value(QLatin1String("devices"));
    const QList<AccountDevice> devices = accountDevicesFrom(answer);
    zv::fuzz::require(devices.size() == zv::fuzz::objectsIn(list), "one device per object");
    qsizetype i = 0;
    for (const QJsonValue &element : list.toArray()) {
        if (!element.isObject())
            continue;
        const AccountDevice &device = devices.at(i++);
        zv::fuzz::require(device.isSelf == (element.toObject().value(QLatin1String("is_self")) == QJsonValue(true)), "self only for true");
        // The fallback name is checked only when the key is absent; a name that is present,
        // whatever its kind, is not compared.
        if (!element.toObject().contains(QLatin1String("name")))
            zv::fuzz::require(device.name == QLatin1String("Device"), "no name is Device");
    }
}

} // namespace

ZV_FUZZ_INIT()

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const std::optional<QJsonObject> answer =
        zv::fuzz::jsonObjectFrom(QByteArray(reinterpret_cast<const char *>(data), qsizetype(size)));
    if (!answer)
        return 0;
    checkRows(*answer);
    checkCounts(*answer);
    return 0;
}
