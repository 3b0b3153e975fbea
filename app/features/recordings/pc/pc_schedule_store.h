#pragma once

#include "features/recordings/pc/pc_recording_row.h"

#include <QCoroTask>
#include <QHash>
#include <QList>
#include <QSet>
#include <QString>

#include <optional>

namespace zv {

class PreferencesStore;
class SecureStore;

// The recorder's bookings, kept in memory and in the preference "pc_recording_schedules" (a
// JSON array of the rows' seven keys, sorted by start), so they outlive a restart.
//
// A stream address carries the panel's user name and password, so the stored rows keep "url"
// empty and the address goes to the secure store under "pc_recording_url_" + id: written before
// its row is stored, removed after its row is gone. A crash between the two leaves an entry
// without a row, never a row without its address; init() removes such entries.
//
// The recorder is its only user. UI thread only.
class PcScheduleStore
{
public:
    static inline const QString kPreferenceKey = QStringLiteral("pc_recording_schedules");
    static inline const QString kUrlKeyPrefix = QStringLiteral("pc_recording_url_");
    // Set once an address has gone to the secure store; until then init() does not open it.
    static inline const QString kAddressesKeptKey = QStringLiteral("pc_recording_urls_kept");
    static QString urlKey(qint64 id) { return kUrlKeyPrefix + QString::number(id); }

    PcScheduleStore(PreferencesStore &prefs, SecureStore &secure);
    ~PcScheduleStore();
    PcScheduleStore(const PcScheduleStore &) = delete;
    PcScheduleStore &operator=(const PcScheduleStore &) = delete;

    // load(), then moves any address still stored in the clear into the secure store and
    // removes secure entries whose row is gone. Keychain failures are logged; nothing is lost.
    QCoro::Task<void> init();
    // Replaces the rows with what the preference holds; an absent or unreadable value gives none.
    void load();

    // Every row sorted by start, each with an empty `url`.
    QList<PcRecordingRow> all() const;
    std::optional<PcRecordingRow> get(qint64 id) const;

    // Stores the address, then the row (replacing one with the same id). Throws the secure
    // store's error when the address cannot be stored; the row is then not added.
    QCoro::Task<void> put(PcRecordingRow row);
    // Drops the row and then its address; nothing happens for an unknown id.
    QCoro::Task<void> remove(qint64 id);
    // Drops the rows whose window ended at or before `nowMs` and answers their ids, in order.
    QCoro::Task<QList<qint64>> prune(qint64 nowMs);

    // The row's stream address; none when the secure store holds none for it or cannot be read
    // (then the booking cannot record: the recorder marks it failed).
    QCoro::Task<std::optional<QString>> url(qint64 id);

    // Writes the rows to the preference now.
    void write();

private:
    QCoro::Task<void> forgetUrl(qint64 id);

    PreferencesStore &m_prefs;
    SecureStore &m_secure;
    QList<PcRecordingRow> m_rows;        // in the order they were put; `url` always empty
    QHash<qint64, QString> m_urls;       // addresses known this run
    QHash<qint64, QString> m_clearUrls;  // addresses found in the preference, until moved
    QHash<qint64, quint64> m_generation; // bumped by every put and remove of an id
    QSet<qint64> m_pending;              // ids whose address is being written
};

// The stored text of rows: a JSON array sorted by start, keys in the order of PcRecordingRow.
QString pcEncodeSchedule(const QList<PcRecordingRow> &rows);
// The rows of a stored text. Elements that are not objects with numeric "id", "startAtMs" and
// "durationMs" and a string "url" are skipped (fractions are cut toward zero), as are those
// with a "title", "channelId" or "playlistId" that is there but not a string; a missing or null
// title reads as "Recording", a missing or null id of a channel or playlist as "". Any other
// text gives no rows.
QList<PcRecordingRow> pcDecodeSchedule(const QString &text);

} // namespace zv
