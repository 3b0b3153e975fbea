#pragma once

#include <QString>
#include <QVariant>
#include <QVariantMap>
#include <QtGlobal>

#include <optional>

namespace zv {

// One booking of the recorder: a scheduled programme or a running record-now. Its window runs
// from startAtMs (included) to endMs() (excluded). Rows read back from the schedule store carry
// an empty `url`; the address is kept in the secure store (PcScheduleStore::url).
struct PcRecordingRow
{
    qint64 id = 0; // epoch seconds when it was booked; the key of the store
    QString title;
    QString url;
    qint64 startAtMs = 0;
    qint64 durationMs = 0;
    QString channelId;  // "" when unknown
    QString playlistId; // "" when unknown

    qint64 endMs() const { return startAtMs + durationMs; }
    // The seven keys, the recorder's answer form: "id", "title", "url", "startAtMs",
    // "durationMs", "channelId", "playlistId".
    QVariantMap toMap() const;

    bool operator==(const PcRecordingRow &) const = default;
};

// A number of a key/value answer made whole, the fraction cut; none for anything that is not a
// number (a text of digits included), not finite or beyond 64 bits.
std::optional<qint64> pcWholeNumber(const QVariant &value);

} // namespace zv
