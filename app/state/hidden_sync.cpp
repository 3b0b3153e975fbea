/*
 * Moves hidden ids between the stored preference lists and the sync rows. A table of base keys and
 * content types is read in both directions: splitKey takes a stored key apart for collect,
 * rowCount, stamp and tombstone, while baseForCode and scopedKey build the key that apply and
 * unhide write to. Hide times live in a JSON object under a second key per list, which stamp
 * rewrites after a list has been changed. apply and unhide write the list first, then its stamps,
 * and raise the hidden revision last, so whoever follows the revision reads finished data.
 */
#include "state/hidden_sync.h"

#include "core/async/clock.h"
#include "core/prefs/preferences_store.h"
#include "data/models/parse_helpers.h"
#include "data/pending_deletions.h"
#include "state/hidden_content_sets.h"

#include <QHash>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLoggingCategory>

#include <array>
#include <stdexcept>
#include <utility>

namespace zv {

Q_LOGGING_CATEGORY(lcHiddenSync, "zv.sync.hidden")

namespace {

// Has to stay the separator hiddenSetKey writes, or splitKey would no longer recognise the scoped
// lists.
const QString playlistScopeSeparator = QStringLiteral("::");

// Base key and content type of the synced sets.
const std::array<std::pair<QString, QString>, 4> &syncedBases()
{
    // The first strings must equal the base keys in hidden_content_sets.h; the second are the
    // codes that rows and removals carry as content_type.
    static const std::array<std::pair<QString, QString>, 4> bases{{
        {QStringLiteral("hidden_live_categories"), QStringLiteral("live_cat")},
        {QStringLiteral("hidden_vod_categories"), QStringLiteral("vod_cat")},
        {QStringLiteral("hidden_series_categories"), QStringLiteral("series_cat")},
        {QStringLiteral("hidden_channels"), QStringLiteral("channel")},
    }};
    return bases;
}

// The base a key belongs to and the playlist id after it; none for an unsynced key.
std::optional<std::pair<QString, QString>> splitKey(const QString &key)
{
    for (const auto &[base, contentType] : syncedBases()) {
        if (key == base)
            return std::pair{contentType, QString()};
        // The separator is part of the prefix, and something must follow it: "hidden_channels::p1"
        // gives "channel" and "p1", while "hidden_channels::" gives none.
        const QString prefix = base + playlistScopeSeparator;
        if (key.startsWith(prefix) && key.size() > prefix.size())
            return std::pair{contentType, key.mid(prefix.size())};
    }
    return std::nullopt;
}

std::optional<QString> baseForCode(const QString &contentType)
{
    for (const auto &[base, code] : syncedBases())
        if (code == contentType)
            return base;
    return std::nullopt;
}

// The inverse of splitKey: an empty playlist id leads back to the bare base key.
QString scopedKey(const QString &base, const QString &playlistId)
{
    return playlistId.isEmpty() ? base : base + playlistScopeSeparator + playlistId;
}

// The stored times of a key, by id. An unreadable text gives none; nulls are passed over and
// reading stops at the first value that is no time.
QHash<QString, qint64> readStamps(const PreferencesStore &prefs, const QString &stampsKey)
{
    QHash<QString, qint64> times;
    const std::optional<QString> stored = prefs.getString(stampsKey);
    if (!stored)
        return times;
    const QJsonObject object = QJsonDocument::fromJson(stored->toUtf8()).object();
    // A QJsonObject iterates in key order, so stopping early also loses the times sorted after the
    // bad value: {"a":5,"b":"x","c":7} yields a=5 alone.
    for (auto it = object.begin(); it != object.end(); ++it) {
        if (it->isNull())
            continue;
        if (!it->isDouble())
            break;
        times.insert(it.key(), qint64(it->toDouble()));
    }
    return times;
}

// An absent list is empty; a value of another type fails the caller, as it fails the pass.
QStringList storedList(const PreferencesStore &prefs, const QString &key)
{
    if (std::optional<QStringList> ids = prefs.getStringList(key))
        return *std::move(ids);
    if (prefs.contains(key))
        throw std::runtime_error("hidden set " + key.toStdString() + " is not a list");
    return {};
}

bool isLeftoverStampKey(const QString &key)
{
    return key.endsWith(QLatin1String("::at"));
}

// The synced lists in key order, handed to `visit` with the key's code and playlist id.
template<typename Visit>
void forEachSyncedList(const PreferencesStore &prefs, Visit &&visit)
{
    for (const QString &key : prefs.keys(QStringLiteral("hidden_"))) {
        // This test has to precede splitKey, which would take "hidden_channels::at" for the list
        // of a playlist called "at".
        if (key.startsWith(HiddenSync::kStampPrefix) || isLeftoverStampKey(key))
            continue;
        const auto split = splitKey(key);
        if (!split)
            continue;
        visit(key, split->first, split->second, storedList(prefs, key));
    }
}

// Queued removals and incoming rows are compared by this text, so both must go through here. The
// playlist takes part: a removal under "channel|42|p1" does not hold back a row for "channel|42|"
// without a playlist.
QString removalKey(const QString &contentType, const QString &id, const QString &playlistId)
{
    return contentType + QLatin1Char('|') + id + QLatin1Char('|') + playlistId;
}

// The sets and ids that queued "hidden" removals name.
QSet<QString> queuedRemovals(const QList<PendingKind> &queue)
{
    QSet<QString> keys;
    for (const PendingKind &kind : queue) {
        if (kind.kind != QLatin1String("hidden"))
            continue;
        for (const Tombstone &stone : kind.tombstones)
            keys.insert(removalKey(stone.text(QStringLiteral("content_type")), stone.text(QStringLiteral("content_id")),
                                   stone.text(QStringLiteral("playlist_id"))));
    }
    return keys;
}

// Without a text form the field reads as empty, which makes apply skip a row lacking its id and
// file one lacking its playlist under the bare base key.
QString textOf(const QJsonObject &row, QLatin1StringView field)
{
    return jsonTextForm(row.value(field)).value_or(QString());
}

} // namespace

bool HiddenSync::isHiddenKey(const QString &key)
{
    return splitKey(key).has_value();
}

// The key, ids and options are copied into the coroutine; prefs and clock are references and must
// outlive the task.
QCoro::Task<void> HiddenSync::stamp(PreferencesStore &prefs, Clock &clock, QString key, QStringList ids, StampOptions options)
{
    if (!isHiddenKey(key))
        co_return;
    const QString stampsKey = stampKey(key);
    QJsonObject stamps;
    const QHash<QString, qint64> stored = readStamps(prefs, stampsKey);
    for (auto it = stored.begin(); it != stored.end(); ++it)
        stamps.insert(it.key(), double(it.value()));

    const qint64 now = clock.nowMs();
    // Overwrites an earlier stamp of the same id. With ids a and b, times {a:5} and a clock at 9,
    // a gets 5 and b gets 9; an entry of times for an id not in ids is ignored.
    for (const QString &id : std::as_const(ids))
        stamps.insert(id, double(options.times.value(id, now)));
    if (options.keepOnly) {
        // Runs after the new stamps went in, so they are pruned too. keys() returns a separate
        // list, which allows removal during the loop. An empty keepOnly set drops every stamp, an
        // absent one drops none.
        for (const QString &id : stamps.keys())
            if (!options.keepOnly->contains(id))
                stamps.remove(id);
    }

    if (stamps.isEmpty())
        prefs.remove(stampsKey);
    else
        prefs.setString(stampsKey, QString::fromUtf8(QJsonDocument(stamps).toJson(QJsonDocument::Compact)));
}

QList<HiddenSync::Row> HiddenSync::collect(PreferencesStore &prefs)
{
    QList<Row> rows;
    forEachSyncedList(prefs, [&](const QString &key, const QString &contentType, const QString &playlistId, const QStringList &ids) {
        const QHash<QString, qint64> times = readStamps(prefs, stampKey(key));
        for (const QString &id : ids) {
            if (id.isEmpty())
                continue;
            const auto time = times.constFind(id);
            // An id without a stamp is still sent, with no time.
            rows.append(Row{contentType, id, playlistId, time == times.constEnd() ? std::nullopt : std::optional<qint64>(*time)});
        }
    });
    // Reached only when every list could be read; a throw above leaves the leftovers in place.
    for (const QString &key : prefs.keys(QStringLiteral("hidden_")))
        if (isLeftoverStampKey(key))
            prefs.remove(key);
    return rows;
}

int HiddenSync::rowCount(const PreferencesStore &prefs)
{
    int rows = 0;
    forEachSyncedList(prefs, [&](const QString &, const QString &, const QString &, const QStringList &ids) {
        for (const QString &id : ids)
            rows += id.isEmpty() ? 0 : 1;
    });
    return rows;
}

// Works in two passes: rows are first filtered and grouped by target key, then each list is read
// and written at most once.
QCoro::Task<int> HiddenSync::apply(PreferencesStore &prefs, Clock &clock, PendingDeletions &deletions, QList<QJsonObject> rows)
{
    if (rows.isEmpty())
        co_return 0;
    auto peeking = deletions.peek();
    const QSet<QString> stillShown = queuedRemovals(co_await std::move(peeking));

    struct Target
    {
        QString key;
        QStringList ids;
        QMap<QString, qint64> times;
    };
    QList<Target> targets; // in the order the rows first name them
    QHash<QString, qsizetype> targetOf;
    int unmatched = 0;
    int unknownType = 0;
    int badTime = 0;
    int heldBack = 0;
    for (const QJsonObject &row : std::as_const(rows)) {
        const QString contentType = textOf(row, "content_type"_key);
        const QString id = textOf(row, "content_id"_key);
        const QString playlistId = textOf(row, "playlist_id"_key);
        if (id.isEmpty())
            continue;
        // Only an explicit false skips the row; a missing field lets it through.
        if (row.value("playlist_matched"_key) == QJsonValue(false)) {
            ++unmatched;
            continue;
        }
        const std::optional<QString> base = baseForCode(contentType);
        if (!base) {
            ++unknownType;
            continue;
        }
        const QJsonValue addedAt = row.value("added_at"_key);
        if (!addedAt.isUndefined() && !addedAt.isNull() && !addedAt.isDouble()) {
            ++badTime;
            continue;
        }
        if (stillShown.contains(removalKey(contentType, id, playlistId))) {
            ++heldBack;
            continue;
        }
        const QString key = scopedKey(*base, playlistId);
        // The hash keeps positions in targets, not pointers, since appending may move the
        // elements.
        auto it = targetOf.constFind(key);
        if (it == targetOf.constEnd()) {
            it = targetOf.insert(key, targets.size());
            targets.append(Target{key, {}, {}});
        }
        Target &target = targets[*it];
        if (!target.ids.contains(id))
            target.ids.append(id);
        // A missing, null or zero added_at reads as 0 and records no time, so stamp falls back to
        // the clock. Among rows repeating an id, the last positive time wins.
        if (const qint64 time = qint64(addedAt.toDouble()); time > 0)
            target.times.insert(id, time);
    }
    if (badTime > 0)
        qCWarning(lcHiddenSync).noquote() << QStringLiteral("HIDDENSYNC skipped %1 rows of hidden: added_at is not a number").arg(badTime);
    if (heldBack > 0)
        qCInfo(lcHiddenSync).noquote() << QStringLiteral("HIDDENSYNC kept shown, removal still queued: %1").arg(heldBack);

    int added = 0;
    QStringList keyCounts;
    for (const Target &target : std::as_const(targets)) {
        keyCounts << target.key + QLatin1Char('=') + QString::number(target.ids.size());
        // A stored [a, b] merged with incoming [b, c] becomes [a, b, c] and grew is 1.
        HiddenIds list(storedList(prefs, target.key));
        int grew = 0;
        for (const QString &id : target.ids)
            grew += list.insert(id) ? 1 : 0;
        // When nothing is new, the list, its stamps and the revision all stay untouched.
        if (grew == 0)
            continue;
        prefs.setStringList(target.key, list.ids());
        StampOptions options;
        options.times = target.times;
        // Passes all incoming ids of the key, so once one id is new, those already hidden are
        // stamped again as well.
        auto stamping = stamp(prefs, clock, target.key, target.ids, options);
        co_await std::move(stamping);
        // Must follow the list write: HiddenSetNotifier takes the stored list on a new revision
        // and would otherwise read the old one.
        bumpHiddenRevision();
        added += grew;
    }
    qCInfo(lcHiddenSync).noquote() << QStringLiteral("HIDDENSYNC received=%1 newly=%2 unmatched=%3 unknownType=%4 keys=%5")
                                          .arg(rows.size())
                                          .arg(added)
                                          .arg(unmatched)
                                          .arg(unknownType)
                                          .arg(keyCounts.join(QLatin1Char(' ')));
    co_return added;
}

QCoro::Task<bool> HiddenSync::unhide(PreferencesStore &prefs, Clock &clock, QString contentType, QString id, QString playlistId)
{
    const std::optional<QString> base = baseForCode(contentType);
    if (id.isEmpty() || !base)
        co_return false;
    // The unscoped list is the fallback of playlists without their own, so an id left there could
    // stay hidden. With an empty playlist id both keys are the same and one is visited.
    QStringList keys{scopedKey(*base, playlistId)};
    if (keys.first() != *base)
        keys.append(*base);
    bool changed = false;
    for (const QString &key : std::as_const(keys)) {
        HiddenIds list(storedList(prefs, key));
        if (!list.remove(id))
            continue;
        prefs.setStringList(key, list.ids());
        StampOptions keep;
        // No ids are stamped here; keeping just the remaining members drops the removed id's time.
        // Removing the last id leaves an empty set, and stamp then deletes the stamp preference.
        keep.keepOnly = list.toSet();
        auto stamping = stamp(prefs, clock, key, QStringList(), keep);
        co_await std::move(stamping);
        changed = true;
    }
    // Raised once, after both lists are written, and not at all if neither held the id.
    if (changed)
        bumpHiddenRevision();
    co_return changed;
}

// For id "7" and key "hidden_vod_categories::p1" this gives "vod_cat", "7" and "p1". An unsynced
// key still returns the id, so callers must check for an empty contentType.
HiddenSync::Tombstone HiddenSync::tombstone(const QString &id, const QString &key)
{
    const auto split = splitKey(key);
    if (!split)
        return Tombstone{QString(), id, QString()};
    return Tombstone{split->first, id, split->second};
}

} // namespace zv
