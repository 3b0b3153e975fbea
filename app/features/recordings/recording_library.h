#pragma once

#include "state/recording_lines.h"

#include <QCoroTask>
#include <QDateTime>
#include <QList>
#include <QSet>
#include <QString>
#include <QVariant>

#include <memory>
#include <optional>

namespace zv {

class Clock;
class PcRecorder;
class PreferencesStore;
class ReadyLatch;

// Recordings not kept go once they were last written this long ago (ten days).
inline constexpr qint64 kRecordingRetentionMs = 864'000'000;

// A place where recordings lie, as the recorder names it.
struct RecordingVolume
{
    QString path;
    qint64 freeBytes = 0;
    bool removable = false;
    bool operator==(const RecordingVolume &) const = default;
};

// One element of the recorder's volume answer; none without a non-empty text "path".
std::optional<RecordingVolume> recordingVolumeFrom(const QVariant &element);

// One file of the library.
struct Recording
{
    QString path;
    QString name; // the file name without its ".ts" ("b.TS" stays "b.TS")
    qint64 sizeBytes = 0;
    QDateTime modified; // in UTC as listed

    // The start stamp at the end of the name, else `modified`, in local time.
    QDateTime startedAt() const;
    // "05-03-25 · 21:07": startedAt as day-month-year · hour:minute.
    QString stamp() const;
    // "1024 MB" below 1 GiB, else "1.5 GB".
    QString sizeLabel() const;
    bool operator==(const Recording &) const = default;
};

// A file's name as the library shows it: its name with a final lower-case ".ts" cut.
QString recordingDisplayName(const QString &fileName);
// The start written at the end of a name ("_2025-03-05_2107", maybe "_part3" after it) as a
// local time; none when there is none or it is not a real date and time.
std::optional<QDateTime> recordingStampedStart(const QString &name);
QString recordingSizeLabel(qint64 bytes);

// Whole days left before retention deletes a file written at `modified`, the day under way
// counted: 0 once it is due.
int daysUntilAutoDelete(const QDateTime &modified, qint64 nowMs);

// The name (with or without its ".ts") is one the recorder wrote for a title whose prefix is
// in `prefixes`: that prefix exactly, "_YYYY-MM-DD_HHMM", then maybe "_partN". A loose start
// match would hide "Newsnight" behind "News".
bool stampedAdult(const QString &name, const QSet<QString> &prefixes);
// A recording file (its name, with or without ".ts") that is adult by its words, or one of a
// title marked adult. The Live pane's isAdultRecordingTitle asks the same of a title.
bool isAdultRecordingFile(const QString &name, const QSet<QString> &prefixes);

// What the recorder knows of a recording's picture and length; empty on this computer.
struct RecordingPoster
{
    std::optional<QString> thumb;
    std::optional<qint64> durationMs;

    // "42m 07s", "1h 05m"; none without a length.
    std::optional<QString> lengthLabel() const;
    bool isEmpty() const { return !thumb && !durationMs; }
    bool operator==(const RecordingPoster &) const = default;
};
// The recorder's poster answer read: "thumb" when it is text, "durationMs" when it is under
// a day and not zero.
RecordingPoster recordingPosterFrom(const QVariantMap &answer);

// A listing and whether every volume was read: only a whole listing says a file is gone.
struct RecordingListing
{
    QList<Recording> recordings;
    bool whole = false;
};

// The recordings folder's files, their deletion, the kept set and retention. The kept set is
// held here, read from the preferences once and written back after every change, so changes
// made one after the other can never overwrite each other. UI thread only.
class RecordingService
{
public:
    RecordingService(PcRecorder &recorder, PreferencesStore &prefs, Clock &clock);
    ~RecordingService();
    RecordingService(const RecordingService &) = delete;
    RecordingService &operator=(const RecordingService &) = delete;

    // Removable volumes first, then the most free bytes; empty when the recorder fails.
    QCoro::Task<QList<RecordingVolume>> volumes();
    // The ".ts" files (any case) directly in each volume's folder, newest first. A folder that
    // cannot be read is left out; throws when even its existence cannot be told.
    QCoro::Task<QList<Recording>> list();
    QCoro::Task<RecordingListing> listing();
    // False for what the recorder refuses: a path outside the folder, a file being written,
    // a missing file, or a failure.
    QCoro::Task<bool> deleteRecording(QString path);

    QSet<QString> keptPaths();
    void setKept(const QString &path, bool kept);

    // Deletes the recordings written ten days ago or more that are not kept, and answers how
    // many went. The first run ever deletes nothing: it keeps whatever is there.
    QCoro::Task<int> sweepExpired();

    // One lookup at a time, in the order asked.
    QCoro::Task<RecordingPoster> poster();

private:
    QSet<QString> &kept();
    void writeKept();

    PcRecorder &m_recorder;
    PreferencesStore &m_prefs;
    Clock &m_clock;
    std::optional<QSet<QString>> m_kept;
    std::shared_ptr<ReadyLatch> m_posterTail;
};

// Not translated, as the confirmations show it beside translated text. The whole note,
// desktopRecordingNeedsApp, is the recording seam's (app/state), where the guides read it too.
QString desktopRecordingNeedsAppTail();

} // namespace zv
