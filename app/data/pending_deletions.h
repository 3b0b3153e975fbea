#pragma once

#include <QByteArray>
#include <QCoroTask>
#include <QJsonValue>
#include <QList>
#include <QMutex>
#include <QPair>
#include <QSet>
#include <QString>

#include <optional>

namespace zv {

class PreferencesStore;

// One queued deletion as stored: its keys in their stored order (QJsonObject would sort them).
struct Tombstone
{
    QList<QPair<QString, QJsonValue>> fields;

    QJsonValue value(const QString &key) const;
    QString text(const QString &key) const { return value(key).toString(); }
    // The object as JSON text, keys in stored order.
    QByteArray toJson() const;
    bool operator==(const Tombstone &) const = default;
};

// The tombstones of one kind, in queue order.
struct PendingKind
{
    QString kind;
    QList<Tombstone> tombstones;
};

// The persistent queue of deletions that other devices must learn of, kept as a JSON array
// under "xdev_pending_deletions_v1", oldest first, at most 500. No operation fails towards its
// caller. Each operation reads, changes and writes the key under one lock.
class PendingDeletions
{
public:
    static constexpr int kLimit = 500;
    static inline const QString kPreferenceKey = QStringLiteral("xdev_pending_deletions_v1");

    explicit PendingDeletions(PreferencesStore &prefs) : m_prefs(prefs) {}
    // The queue over the app's preferences store.
    static PendingDeletions &instance();

    // Queues nothing when the content id is empty, nor when the playlist id is, except for a
    // "hidden" removal from an unscoped list and a "group" removal, which name no playlist.
    // A repeated tombstone moves to the end instead of standing twice. A "history" removal
    // keeps its series id, when it has one, so the other devices remove the whole series.
    QCoro::Task<void> add(QString kind, QString contentType, QString contentId, QString playlistId, QString groupKey = {},
                          std::optional<QString> seriesId = std::nullopt);
    // Kinds in the order of their first tombstone, each without its "kind" key.
    QCoro::Task<QList<PendingKind>> peek();
    QCoro::Task<void> clearKinds(QSet<QString> kinds);
    // After a delivery: removes the `delivered` kinds, except those that gained a tombstone
    // since `sent` (the peek the delivery sent) was taken; those stay whole, to go out again.
    // Looking and removing are one step, so nothing queued meanwhile is lost. Gives the kinds
    // that stayed.
    QCoro::Task<QSet<QString>> clearDelivered(QSet<QString> delivered, QList<PendingKind> sent);

    // Kinds of `now` holding a tombstone whose text is not among those of its kind in `before`;
    // a kind missing from `before` counts as empty. Pure.
    static QSet<QString> kindsThatGrew(const QList<PendingKind> &before, const QList<PendingKind> &now);

private:
    PreferencesStore &m_prefs;
    QMutex m_mutex;
};

} // namespace zv
