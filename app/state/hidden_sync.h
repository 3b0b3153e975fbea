#pragma once

#include <QCoroTask>
#include <QMap>
#include <QSet>
#include <QString>
#include <QStringList>

#include <optional>

namespace zv {

class Clock;
class PreferencesStore;

// The sync bookkeeping of the four catalogue hidden sets: when each id was hidden, kept beside
// the set under "hidden_at::" + its key, and the removal record of an id the user shows again.
// The two home-screen sets are not synced and have neither. UI thread only.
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

    // How many rows a push would carry: one per non-empty id of every synced list in `prefs`.
    // Stamp entries and leftovers of the old stamp format ("…::at") are no lists. A synced key
    // holding something other than a list throws, as the push would fail on it.
    static int rowCount(const PreferencesStore &prefs);
};

} // namespace zv
