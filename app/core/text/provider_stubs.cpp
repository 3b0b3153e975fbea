/*
 * Keeps a short list of stream ids per playlist as a JSON array in the cache store. Reading and
 * recording both go through storedStubs, which turns a failed read into an empty list, so callers
 * see no standard exception from it. Recording reads the list, appends the new id, trims the list
 * and writes it back whole. The store is held by reference and must outlive the coroutines.
 */
#include "core/text/provider_stubs.h"

#include "core/text/cache_store.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>
#include <QStringList>

#include <chrono>
#include <exception>

namespace zv {

namespace {

constexpr qsizetype kMaxStubs = 400;
constexpr std::chrono::milliseconds kMaxAge = std::chrono::hours(24 * 30);

// Gives array entries that are not strings a text form, so an id stored as a number can still be
// compared with a text id.
QString textOf(const QJsonValue &v)
{
    switch (v.type()) {
    case QJsonValue::String:
        return v.toString();
    case QJsonValue::Double: {
        const double d = v.toDouble();
        // A whole number is written without fraction or exponent: 1234567.0 gives "1234567".
        // Others get 17 significant digits, enough to tell any two doubles apart.
        if (d == double(qint64(d)))
            return QString::number(qint64(d));
        return QString::number(d, 'g', 17);
    }
    case QJsonValue::Bool:
        return v.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    case QJsonValue::Array:
        return QString::fromUtf8(QJsonDocument(v.toArray()).toJson(QJsonDocument::Compact));
    case QJsonValue::Object:
        return QString::fromUtf8(QJsonDocument(v.toObject()).toJson(QJsonDocument::Compact));
    default:
        return QStringLiteral("null");
    }
}

// The stored ids in their stored order; empty on any failure.
QCoro::Task<QStringList> storedStubs(CacheStore &db, QString playlistId)
{
    QStringList ids;
    // Trimmed as in recordProviderStub, so both build the same key for a playlist id with spaces
    // around it.
    const QString id = playlistId.trimmed();
    if (id.isEmpty())
        co_return ids;
    try {
        auto reading = db.getCache(providerStubKey(id), kMaxAge);
        const std::optional<QString> payload = co_await std::move(reading);
        if (payload) {
            // Text that is not valid JSON gives a null document, which is not an array, so the
            // list stays empty.
            const QJsonDocument doc = QJsonDocument::fromJson(payload->toUtf8());
            if (doc.isArray()) {
                for (const QJsonValue &v : doc.array())
                    ids.append(textOf(v));
            }
        }
    } catch (const std::exception &) {
        // Drops what was read before the failure, so a partial list is not returned.
        ids.clear();
    }
    co_return ids;
}

} // namespace

QString providerStubKey(const QString &playlistId)
{
    return QStringLiteral("provider_stubs_v1:") + playlistId;
}

QCoro::Task<QSet<QString>> providerStubIds(CacheStore &db, QString playlistId)
{
    auto reading = storedStubs(db, std::move(playlistId));
    const QStringList ids = co_await std::move(reading);
    // The set loses the stored order, which only recordProviderStub needs.
    QSet<QString> out(ids.cbegin(), ids.cend());
    co_return out;
}

QCoro::Task<void> recordProviderStub(CacheStore &db, std::optional<QString> streamId,
                                     std::optional<QString> playlistId)
{
    const QString stream = streamId.value_or(QString()).trimmed();
    const QString playlist = playlistId.value_or(QString()).trimmed();
    if (stream.isEmpty() || playlist.isEmpty())
        co_return;
    auto reading = storedStubs(db, playlist);
    // A missing or stale entry reads as empty, so the list then starts again with this stub.
    QStringList ids = co_await std::move(reading);
    // A known id leaves without a write, so the entry's age is not renewed.
    if (ids.contains(stream))
        co_return;
    ids.append(stream);
    if (ids.size() > kMaxStubs)
        ids = ids.mid(ids.size() - kMaxStubs);
    const QString payload =
        QString::fromUtf8(QJsonDocument(QJsonArray::fromStringList(ids)).toJson(QJsonDocument::Compact));
    try {
        auto writing = db.putCache(providerStubKey(playlist), payload);
        co_await std::move(writing);
    } catch (const std::exception &) {
        // A stub that is not remembered only means the rail may offer the film once more.
    }
}

} // namespace zv
