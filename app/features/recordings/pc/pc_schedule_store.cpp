/*
 * Keeps the bookings in memory and mirrors them as JSON in the preferences, while stream addresses
 * travel separately into the secure store. Rows enter through the decoder in load(), and a change
 * made by put, remove or prune re-encodes the whole list. Since the secure store is awaited, other
 * calls can run in the middle of these coroutines. A generation number per id and a set of pending
 * ids therefore decide whether a call that resumes may still touch the row.
 */
#include "features/recordings/pc/pc_schedule_store.h"

#include "core/prefs/preferences_store.h"
#include "core/secure/secure_store.h"
#include "features/recordings/pc/pc_log.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <limits>

namespace zv {

namespace {

using Json = nlohmann::json;

std::string utf8(const QString &text)
{
    return text.toStdString();
}

// A whole number from a JSON number, fractions cut toward zero; none outside 64 bits.
std::optional<qint64> wholeNumber(const Json &value)
{
    if (value.is_number_integer())
        return value.get<qint64>();
    if (value.is_number_unsigned()) {
        const auto n = value.get<std::uint64_t>();
        if (n > static_cast<std::uint64_t>(std::numeric_limits<qint64>::max()))
            return std::nullopt;
        return static_cast<qint64>(n);
    }
    if (value.is_number_float()) {
        // Truncated before the range check, so 1.9 gives 1 and -1.9 gives -1. The check has to
        // come before the cast, because casting a double that does not fit the integer is
        // undefined behaviour.
        const double d = std::trunc(value.get<double>());
        // 2^63 is the first double past the range; every double below it fits.
        if (!std::isfinite(d) || d >= 9223372036854775808.0 || d < -9223372036854775808.0)
            return std::nullopt;
        return static_cast<qint64>(d);
    }
    return std::nullopt;
}

// A text field that may be missing or null (then `fallback`); none when it holds another type.
std::optional<QString> optionalText(const Json &object, const char *key, const QString &fallback)
{
    const auto it = object.find(key);
    if (it == object.end() || it->is_null())
        return fallback;
    if (!it->is_string())
        return std::nullopt;
    return QString::fromStdString(it->get<std::string>());
}

// One bad field rejects the whole element, never only that field, so the caller gets either a
// complete row or none. For example {"id": 7, "startAtMs": 1000.9, "durationMs": 60000, "url": ""}
// gives a row with start 1000 and the title "Recording"; with "id" as the text "7" it gives none.
std::optional<PcRecordingRow> rowOf(const Json &element)
{
    if (!element.is_object())
        return std::nullopt;
    const auto number = [&](const char *key) -> std::optional<qint64> {
        const auto it = element.find(key);
        return it == element.end() ? std::nullopt : wholeNumber(*it);
    };
    const std::optional<qint64> id = number("id");
    const std::optional<qint64> start = number("startAtMs");
    const std::optional<qint64> duration = number("durationMs");
    const auto url = element.find("url");
    if (!id || !start || !duration || url == element.end() || !url->is_string())
        return std::nullopt;
    const std::optional<QString> title = optionalText(element, "title", QStringLiteral("Recording"));
    const std::optional<QString> channel = optionalText(element, "channelId", QString());
    const std::optional<QString> playlist = optionalText(element, "playlistId", QString());
    if (!title || !channel || !playlist)
        return std::nullopt;
    return PcRecordingRow{*id, *title, QString::fromStdString(url->get<std::string>()), *start, *duration, *channel, *playlist};
}

// Takes the list by value, so sorting leaves the caller's own order alone. The stable sort keeps
// rows with equal starts in the order they had.
QList<PcRecordingRow> sortedByStart(QList<PcRecordingRow> rows)
{
    std::stable_sort(rows.begin(), rows.end(),
                     [](const PcRecordingRow &a, const PcRecordingRow &b) { return a.startAtMs < b.startAtMs; });
    return rows;
}

} // namespace

QString pcEncodeSchedule(const QList<PcRecordingRow> &rows)
{
    // The ordered variant keeps keys in the order they are assigned below; the plain Json type
    // would sort them by name.
    nlohmann::ordered_json array = nlohmann::ordered_json::array();
    for (const PcRecordingRow &row : sortedByStart(rows)) {
        nlohmann::ordered_json object;
        object["id"] = row.id;
        object["title"] = utf8(row.title);
        object["url"] = utf8(row.url);
        object["startAtMs"] = row.startAtMs;
        object["durationMs"] = row.durationMs;
        object["channelId"] = utf8(row.channelId);
        object["playlistId"] = utf8(row.playlistId);
        array.push_back(std::move(object));
    }
    // An indent of -1 puts everything on one line. The replace handler substitutes invalid UTF-8,
    // where the default handler would throw and the schedule would not be stored.
    return QString::fromStdString(array.dump(-1, ' ', false, Json::error_handler_t::replace));
}

QList<PcRecordingRow> pcDecodeSchedule(const QString &text)
{
    // With exceptions off, malformed text yields a discarded value. That is not an array, so it
    // leaves through the same early return as valid JSON of another shape.
    const Json doc = Json::parse(text.toStdString(), nullptr, /*allow_exceptions=*/false);
    QList<PcRecordingRow> rows;
    if (!doc.is_array())
        return rows;
    for (const Json &element : doc)
        if (std::optional<PcRecordingRow> row = rowOf(element))
            rows.append(std::move(*row));
    return rows;
}

PcScheduleStore::PcScheduleStore(PreferencesStore &prefs, SecureStore &secure)
    : m_prefs(prefs)
    , m_secure(secure)
{
}

PcScheduleStore::~PcScheduleStore() = default;

void PcScheduleStore::load()
{
    m_rows.clear();
    m_clearUrls.clear();
    for (PcRecordingRow &row : pcDecodeSchedule(m_prefs.getString(kPreferenceKey).value_or(QString()))) {
        // An address found in the clear stays stored as it is until init() has moved it.
        if (!row.url.isEmpty())
            m_clearUrls.insert(row.id, std::exchange(row.url, QString()));
        // Ids are unique in the list: when the stored text repeats one, the later element replaces
        // the earlier and takes its place at the end.
        m_rows.removeIf([&](const PcRecordingRow &r) { return r.id == row.id; });
        m_rows.append(std::move(row));
    }
}

QCoro::Task<void> PcScheduleStore::init()
{
    load();
    // keys() returns a copy, so the loop may remove entries from the map, and so may calls that
    // run while the keychain is awaited.
    for (const qint64 id : m_clearUrls.keys()) {
        const QString address = m_clearUrls.value(id);
        // Set before the write, not after: if the program stops between the two, the next start
        // still knows that the keychain may hold an entry to check.
        m_prefs.setBool(kAddressesKeptKey, true);
        try {
            co_await m_secure.write(urlKey(id), address);
        } catch (const SecureStoreError &e) {
            pcLog(QStringLiteral("#%1: the stream address stays in the schedule, the keychain refused it: %2")
                      .arg(id)
                      .arg(e.detail()));
            continue;
        }
        // A put or remove of the row while the keychain was busy took the address over; its
        // own keychain step comes after this one.
        if (m_clearUrls.value(id) == address) {
            m_clearUrls.remove(id);
            m_urls.insert(id, address);
            write();
        }
    }

    // Until a booking has stored an address there is nothing to clear up, and the keychain
    // (which may ask the user to unlock it) is left alone at start-up.
    if (!m_prefs.getBool(kAddressesKeptKey).value_or(false))
        co_return;
    QMap<QString, QString> entries;
    try {
        entries = co_await m_secure.readAll();
    } catch (const SecureStoreError &e) {
        pcLog(QStringLiteral("stream addresses of removed bookings not checked: %1").arg(e.detail()));
        co_return;
    }
    for (auto it = entries.cbegin(); it != entries.cend(); ++it) {
        if (!it.key().startsWith(kUrlKeyPrefix))
            continue;
        bool ok = false;
        const qint64 id = it.key().mid(kUrlKeyPrefix.size()).toLongLong(&ok);
        // Looked up anew for each entry, since bookings can change during the awaits of this loop.
        // A pending id counts as in use because put() stores the address before the row appears. A
        // key whose rest is not a number belongs to no row and is removed as well.
        if (ok && (get(id) || m_pending.contains(id)))
            continue;
        try {
            co_await m_secure.remove(it.key());
        } catch (const SecureStoreError &e) {
            pcLog(QStringLiteral("a stream address without a booking stays in the keychain: %1").arg(e.detail()));
        }
    }
}

QList<PcRecordingRow> PcScheduleStore::all() const
{
    return sortedByStart(m_rows);
}

std::optional<PcRecordingRow> PcScheduleStore::get(qint64 id) const
{
    for (const PcRecordingRow &row : m_rows)
        if (row.id == id)
            return row;
    return std::nullopt;
}

QCoro::Task<void> PcScheduleStore::put(PcRecordingRow row)
{
    const qint64 id = row.id;
    // Marks this call as the newest for the id. If put A takes generation 1 and put B takes 2
    // before A's keychain write returns, A finds 2 on resuming and leaves the row to B.
    const quint64 generation = ++m_generation[id];
    const QString address = std::exchange(row.url, QString());
    m_pending.insert(id);
    m_prefs.setBool(kAddressesKeptKey, true);
    try {
        co_await m_secure.write(urlKey(id), address);
    } catch (...) {
        // Only the newest call may clear the mark; after an older one fails, a later put can still
        // be writing the address.
        if (m_generation.value(id) == generation)
            m_pending.remove(id);
        throw;
    }
    // A later put or remove of the same id has taken over; its keychain step comes after ours.
    if (m_generation.value(id) != generation)
        co_return;
    m_pending.remove(id);
    m_urls.insert(id, address);
    m_clearUrls.remove(id);
    m_rows.removeIf([&](const PcRecordingRow &r) { return r.id == id; });
    m_rows.append(std::move(row));
    write();
}

QCoro::Task<void> PcScheduleStore::remove(qint64 id)
{
    const bool pending = m_pending.contains(id);
    // During a first put the row is not in the list yet, only its id is pending. Such a remove has
    // to go on and raise the generation, or the put would add the row after it was removed.
    if (!get(id) && !pending)
        co_return;
    ++m_generation[id];
    m_pending.remove(id);
    m_rows.removeIf([&](const PcRecordingRow &r) { return r.id == id; });
    m_clearUrls.remove(id);
    // The row leaves the preference before its address leaves the keychain, so an interruption can
    // leave a spare address but not a row that lacks one.
    write();
    co_await forgetUrl(id);
}

QCoro::Task<QList<qint64>> PcScheduleStore::prune(qint64 nowMs)
{
    QList<qint64> ended;
    for (const PcRecordingRow &row : m_rows)
        if (row.endMs() <= nowMs)
            ended.append(row.id);
    if (ended.isEmpty())
        co_return ended;
    // Nothing is awaited since the ids were collected, so the same test on the same rows removes
    // exactly the bookings listed in `ended`.
    m_rows.removeIf([&](const PcRecordingRow &r) { return r.endMs() <= nowMs; });
    for (const qint64 id : ended) {
        ++m_generation[id];
        m_clearUrls.remove(id);
    }
    write();
    for (const qint64 id : ended)
        co_await forgetUrl(id);
    co_return ended;
}

QCoro::Task<void> PcScheduleStore::forgetUrl(qint64 id)
{
    // Dropped from memory before the await, so url() cannot answer from the cache while the
    // keychain is still at work.
    m_urls.remove(id);
    try {
        co_await m_secure.remove(urlKey(id));
    } catch (const SecureStoreError &e) {
        // init() of a later run removes it.
        pcLog(QStringLiteral("#%1: stream address not removed from the keychain: %2").arg(id).arg(e.detail()));
    }
}

QCoro::Task<std::optional<QString>> PcScheduleStore::url(qint64 id)
{
    // An empty address cannot be recorded any more than a missing one.
    if (const QString known = m_urls.value(id); !known.isEmpty())
        co_return known;
    // An address whose move to the keychain failed or has not happened yet is found only here, so
    // this comes before the keychain read.
    if (const QString clear = m_clearUrls.value(id); !clear.isEmpty())
        co_return clear;
    std::optional<QString> stored;
    try {
        stored = co_await m_secure.read(urlKey(id));
    } catch (const SecureStoreError &e) {
        pcLog(QStringLiteral("#%1: stream address not readable: %2").arg(id).arg(e.detail()));
        co_return std::nullopt;
    }
    if (!stored || stored->isEmpty())
        co_return std::nullopt;
    // Kept only while the row is still there; a remove may have come while the keychain read.
    if (get(id))
        m_urls.insert(id, *stored);
    co_return stored;
}

void PcScheduleStore::write()
{
    // Works on a copy because the rows in memory must keep `url` empty. Only addresses still
    // waiting in m_clearUrls are put back; leaving them out would erase their only stored copy.
    // For other ids value() gives an empty text.
    QList<PcRecordingRow> stored = m_rows;
    for (PcRecordingRow &row : stored)
        row.url = m_clearUrls.value(row.id);
    m_prefs.setString(kPreferenceKey, pcEncodeSchedule(stored));
}

} // namespace zv
