#pragma once

#include "data/models/remote_sync_state.h"

#include <QCoroTask>
#include <QJsonObject>
#include <QList>
#include <QMap>
#include <QSet>
#include <QString>
#include <QStringList>

#include <optional>

namespace zv {

class Clock;
class PendingDeletions;
class PreferencesStore;

// The sync side of the four catalogue hidden sets: when each id was hidden, kept beside the set
// under "hidden_at::" + its key; the removal record of an id the user shows again; the rows the
// push sends and the merge of the rows other devices sent. The two home-screen sets are not
// synced. Holds nothing but preference keys. UI thread only.
class HiddenSync
{
public:
    HiddenSync() = delete;

    static inline const QString kStampPrefix = QStringLiteral("hidden_at::");

    // What other devices learn when an id leaves a synced set.
    struct Tombstone
    {
        QString contentType; // "live_cat", "vod_cat", "series_cat", "channel"; empty for another key
        QString contentId;
        QString playlistId; // empty for a bare base key
        bool operator==(const Tombstone &) const = default;
    };

    // One hidden id as the push sends it.
    using Row = HiddenPushRow;

    struct StampOptions
    {
        // When given, every stamped id outside it is dropped.
        std::optional<QSet<QString>> keepOnly;
        // Times (epoch milliseconds) to record instead of now, by id.
        QMap<QString, qint64> times;
    };

    // A synced base key, or one of them followed by "::" and a playlist id.
    static bool isHiddenKey(const QString &key);
    static QString stampKey(const QString &key) { return kStampPrefix + key; }

    // Records `ids` as hidden now (or at their entry of `times`) in the stamps of `key`, then
    // drops what `keepOnly` leaves out; no stamps left removes the preference. Does nothing for
    // a key isHiddenKey refuses. An unreadable stored value counts as no stamps. Never fails.
    static QCoro::Task<void> stamp(PreferencesStore &prefs, Clock &clock, QString key, QStringList ids, StampOptions options = {});

    static Tombstone tombstone(const QString &id, const QString &key);

    // The push rows: one per non-empty id of every synced list, in key order and then list
    // order. Stamp entries are no lists; leftovers of the old stamp format ("…::at") are
    // deleted. A synced key holding something other than a list throws, as the push must fail.
    static QList<Row> collect(PreferencesStore &prefs);
    // The size of collect(), without its clean-up.
    static int rowCount(const PreferencesStore &prefs);

    // Merges the "hidden" rows other devices pushed: a union into the scoped list of the row's
    // playlist, or the unscoped list for none; nothing is ever shown again here. Rows whose
    // playlist did not match on this device, of an unknown set or with an "added_at" that is no
    // number are skipped, and so are ids a queued removal names, since that removal has not
    // reached the other devices yet. Does not mark a local change. Gives how many ids it added.
    static QCoro::Task<int> apply(PreferencesStore &prefs, Clock &clock, PendingDeletions &deletions, QList<QJsonObject> rows);

    // What another device's "hidden" removal does here: shows the id again in the playlist's
    // list and in the unscoped one (only the unscoped for an empty playlist id). Does not queue
    // a removal of its own nor mark a local change. Whether anything was shown again.
    static QCoro::Task<bool> unhide(PreferencesStore &prefs, Clock &clock, QString contentType, QString id, QString playlistId);
};

} // namespace zv
