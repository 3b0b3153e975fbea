/*
 * Keeps a queue of deletions, the tombstones, as a JSON array in one preference. add appends to
 * it, peek hands it out grouped by kind, and clearKinds or clearDelivered take whole kinds out
 * again. These calls read the stored text afresh, and those that change the queue write the whole
 * array back. They do so under m_mutex, so that two calls on the object can't overwrite each
 * other's result. Standard exceptions are caught inside them and don't reach the caller.
 */
#include "data/pending_deletions.h"

#include "core/prefs/preferences_store.h"
#include "data/database/db_log.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <nlohmann/json.hpp>

namespace zv {

namespace {

using ordered_json = nlohmann::ordered_json;

// The stored queue; anything unreadable is an empty queue, and elements that are not objects
// are dropped.
ordered_json readQueue(const PreferencesStore &prefs)
{
    ordered_json queue = ordered_json::array();
    const auto text = prefs.getString(PendingDeletions::kPreferenceKey);
    if (!text || text->isEmpty())
        return queue;
    // The extra arguments mean no callback and no exceptions: text that can't be parsed gives a
    // discarded value, tested next, instead of a throw.
    const ordered_json parsed = ordered_json::parse(text->toStdString(), nullptr, false);
    if (parsed.is_discarded() || !parsed.is_array())
        return queue;
    for (const auto &element : parsed)
        if (element.is_object())
            queue.push_back(element);
    return queue;
}

// The kind as text, empty when missing or null. A kind of another type gives its JSON text, so the
// number 5 becomes "5".
QString kindOf(const ordered_json &tombstone)
{
    const auto it = tombstone.find("kind");
    if (it == tombstone.end() || it->is_null())
        return {};
    if (it->is_string())
        return QString::fromStdString(it->get<std::string>());
    return QString::fromStdString(it->dump());
}

QJsonValue toQt(const ordered_json &value)
{
    if (value.is_string())
        return QString::fromStdString(value.get<std::string>());
    // QJsonDocument holds an array or an object at its top level, so a single value is wrapped in
    // an array and taken out again: 7 travels as [7].
    const QJsonDocument doc = QJsonDocument::fromJson(QByteArray("[") + QByteArray::fromStdString(value.dump()) + "]");
    return doc.array().at(0);
}

// Kinds come out in the order of their first tombstone, and each kind's tombstones in queue order:
// A, B, A gives A with two, then B with one. Tombstones without a kind are left out.
QList<PendingKind> byKind(const ordered_json &queue)
{
    QList<PendingKind> out;
    for (const auto &t : queue) {
        const QString kind = kindOf(t);
        if (kind.isEmpty())
            continue;
        Tombstone stone;
        for (const auto &[key, value] : t.items())
            if (key != "kind")
                stone.fields.append({QString::fromStdString(key), toQt(value)});
        auto it = std::find_if(out.begin(), out.end(), [&](const PendingKind &k) { return k.kind == kind; });
        if (it == out.end()) {
            out.append({kind, {}});
            // append may move the list's storage and invalidates the old iterators, so a fresh one
            // is taken.
            it = out.end() - 1;
        }
        it->tombstones.append(std::move(stone));
    }
    return out;
}

void writeQueue(PreferencesStore &prefs, const ordered_json &queue)
{
    // With the key removed, readQueue finds no text and gives an empty queue again.
    if (queue.empty())
        prefs.remove(PendingDeletions::kPreferenceKey);
    else
        prefs.setString(PendingDeletions::kPreferenceKey, QString::fromStdString(queue.dump()));
}

} // namespace

QJsonValue Tombstone::value(const QString &key) const
{
    for (const auto &[k, v] : fields)
        if (k == key)
            return v;
    // Undefined lets a caller tell a missing key from a stored null.
    return QJsonValue(QJsonValue::Undefined);
}

QByteArray Tombstone::toJson() const
{
    // The keys keep the order of fields, so tombstones with the same fields in the same order give
    // the same bytes, which kindsThatGrew relies on.
    ordered_json object = ordered_json::object();
    for (const auto &[k, v] : fields) {
        const QByteArray wrapped = QJsonDocument(QJsonArray{v}).toJson(QJsonDocument::Compact);
        object[k.toStdString()] = ordered_json::parse(wrapped.toStdString()).at(0);
    }
    return QByteArray::fromStdString(object.dump());
}

// A kind has grown when now holds a tombstone that before lacks; ones that have gone don't count.
// Comparing sizes would not do: from {a, b} to {b, c} the size stays 2, yet c is new.
QSet<QString> PendingDeletions::kindsThatGrew(const QList<PendingKind> &before, const QList<PendingKind> &now)
{
    QSet<QString> grown;
    for (const PendingKind &kind : now) {
        QSet<QByteArray> known;
        for (const PendingKind &old : before)
            if (old.kind == kind.kind)
                for (const Tombstone &stone : old.tombstones)
                    known.insert(stone.toJson());
        for (const Tombstone &stone : kind.tombstones)
            if (!known.contains(stone.toJson())) {
                grown.insert(kind.kind);
                break;
            }
    }
    return grown;
}

PendingDeletions &PendingDeletions::instance()
{
    static PendingDeletions queue(PreferencesStore::instance());
    return queue;
}

QCoro::Task<void> PendingDeletions::add(QString kind, QString contentType, QString contentId, QString playlistId,
                                        QString groupKey, std::optional<QString> seriesId)
{
    // An empty playlist id is accepted for these two kinds alone; for the others the call then
    // does nothing, as it does for any kind when the content id is empty.
    const bool namesNoPlaylist = kind == QLatin1String("hidden") || kind == QLatin1String("group");
    if (contentId.isEmpty() || (playlistId.isEmpty() && !namesNoPlaylist))
        co_return;
    // Held to the end of the body, which has no co_await. A suspension here could resume on
    // another thread, and a QMutex must be unlocked by the thread that locked it.
    QMutexLocker lock(&m_mutex);
    try {
        ordered_json queue = readQueue(m_prefs);
        // ordered_json compares objects with their key order, so the keys must be set in the same
        // order each time for a repeat to be recognised below.
        ordered_json tombstone = ordered_json::object();
        tombstone["kind"] = kind.toStdString();
        tombstone["content_type"] = contentType.toStdString();
        tombstone["content_id"] = contentId.toStdString();
        tombstone["playlist_id"] = playlistId.toStdString();
        // The optional keys are left out when empty, so a series id of none and an empty one make
        // equal tombstones.
        if (!groupKey.isEmpty())
            tombstone["group_key"] = groupKey.toStdString();
        if (seriesId && !seriesId->isEmpty())
            tombstone["series_id"] = seriesId->toStdString();

        // An equal tombstone already queued is dropped and the new one goes to the end, so a
        // repeat counts as the newest.
        ordered_json kept = ordered_json::array();
        for (const auto &t : queue)
            if (t != tombstone)
                kept.push_back(t);
        kept.push_back(tombstone);
        // The oldest entries go first: with two more than kLimit, the first two are erased.
        if (kept.size() > std::size_t(kLimit))
            kept.erase(kept.begin(), kept.begin() + std::ptrdiff_t(kept.size() - kLimit));
        m_prefs.setString(kPreferenceKey, QString::fromStdString(kept.dump()));
    } catch (const std::exception &e) {
        qCDebug(lcDatabase).noquote() << QStringLiteral("PENDINGDEL not queued: ") + QString::fromUtf8(e.what());
    }
}

QCoro::Task<QList<PendingKind>> PendingDeletions::peek()
{
    QMutexLocker lock(&m_mutex);
    QList<PendingKind> out;
    try {
        out = byKind(readQueue(m_prefs));
    } catch (const std::exception &) {
        out.clear();
    }
    co_return out;
}

QCoro::Task<void> PendingDeletions::clearKinds(QSet<QString> kinds)
{
    if (kinds.isEmpty())
        co_return;
    QMutexLocker lock(&m_mutex);
    try {
        ordered_json kept = ordered_json::array();
        for (const auto &t : readQueue(m_prefs))
            if (!kinds.contains(kindOf(t)))
                kept.push_back(t);
        writeQueue(m_prefs, kept);
    } catch (const std::exception &) {
        // The tombstones stay and go out with the next pass.
    }
}

// Something may have been added between peek and this call, so the queue is compared with what was
// sent. If a kind was sent with {a} and now holds {a, b}, clearing it would lose b; it stays whole
// and its name is returned. Delivered kinds that gained nothing are removed.
QCoro::Task<QSet<QString>> PendingDeletions::clearDelivered(QSet<QString> delivered, QList<PendingKind> sent)
{
    QMutexLocker lock(&m_mutex);
    QSet<QString> stayed;
    try {
        // Read under the same lock as the write below, so no add can slip in between the
        // comparison and the removal.
        const ordered_json queue = readQueue(m_prefs);
        const QSet<QString> grown = kindsThatGrew(sent, byKind(queue));
        stayed = delivered & grown;
        const QSet<QString> cleared = delivered - grown;
        if (!cleared.isEmpty()) {
            ordered_json kept = ordered_json::array();
            for (const auto &t : queue)
                if (!cleared.contains(kindOf(t)))
                    kept.push_back(t);
            writeQueue(m_prefs, kept);
        }
    } catch (const std::exception &) {
        // Nothing is removed: the delivered tombstones go out once more with the next pass.
        stayed = delivered;
    }
    co_return stayed;
}

} // namespace zv
