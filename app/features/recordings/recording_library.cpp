/*
 * Lists the recording files in the folders the recorder names, reads start times and titles out of
 * their names, and deletes files past the retention period unless they are kept. A listing carries
 * a flag telling whether everything could be read, and retention relies on it before concluding
 * that a file is gone or was there from the start. Deletion and poster lookups go through the
 * recorder, whose failures are logged and become empty or false answers. The kept set is loaded on
 * first use and shared by the calls that change it.
 */
#include "features/recordings/recording_library.h"

#include "core/async/clock.h"
#include "core/async/ready_latch.h"
#include "core/prefs/preferences_store.h"
#include "features/recordings/pc/pc_paths.h"
#include "features/recordings/pc/pc_recorder.h"
#include "features/recordings/pc/pc_recording_row.h"
#include "features/recordings/schedule_service.h"
#include "state/parental/adult_filter.h"

#include <QFile>
#include <QLoggingCategory>
#include <QRegularExpression>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <stdexcept>

#include <dirent.h>
#include <sys/stat.h>

namespace zv {

Q_LOGGING_CATEGORY(lcRecordingLibrary, "zv.recordings.library")

namespace {

const QString recordingKeptPathsKey = QStringLiteral("rec_kept_paths");
// Renaming this key would make the next sweep count as the first one, which marks everything
// present as kept.
const QString recordingGrandfatheredKey = QStringLiteral("rec_retention_grandfathered_v1");

// "_2025-03-05_2107" at the end, maybe with "_part3" after it.
const QRegularExpression &recordingStampAtEnd()
{
    static const QRegularExpression re(QStringLiteral("_([0-9]{4})-([0-9]{2})-([0-9]{2})_([0-9]{2})([0-9]{2})(?:_part[0-9]+)?$"));
    return re;
}

// The whole name as prefix and stamp; the prefix is what comes before the last stamp.
const QRegularExpression &recordingPrefixAndStamp()
{
    // The first group is greedy, so a title that itself ends in a stamp keeps it:
    // "A_2025-03-05_2107_2025-03-06_2200" has the prefix "A_2025-03-05_2107". The dot option lets
    // a title contain line breaks.
    static const QRegularExpression re(QStringLiteral("^(.*)_[0-9]{4}-[0-9]{2}-[0-9]{2}_[0-9]{4}(?:_part[0-9]+)?$"),
                                       QRegularExpression::DotMatchesEverythingOption);
    return re;
}

// Lists one folder. False when it cannot be read, or a file in it cannot be; a file that went
// between the listing and its status is only left out.
bool listRecordingFolder(const QString &folder, QList<Recording> &out)
{
    const QByteArray encoded = QFile::encodeName(folder);
    DIR *dir = ::opendir(encoded.constData());
    if (!dir)
        return false;
    // Collected apart from `out`, so a folder that fails halfway adds nothing instead of a partial
    // list.
    QList<Recording> found;
    bool ok = true;
    for (;;) {
        // readdir returns null both at the end and on an error, and leaves errno alone at the end.
        // Without this reset an older error, such as the ENOENT skipped below, would pass for a
        // failed read.
        errno = 0;
        const dirent *entry = ::readdir(dir);
        if (!entry) {
            ok = errno == 0; // else readdir itself failed
            break;
        }
        const QString fileName = QFile::decodeName(entry->d_name);
        if (!fileName.endsWith(QLatin1String(".ts"), Qt::CaseInsensitive))
            continue;
        // A name that is not valid in the system's encoding could not be deleted by its path.
        if (QFile::encodeName(fileName) != entry->d_name)
            continue;
        // Joined from the raw bytes of the directory entry, so stat asks for exactly the name that
        // readdir gave.
        const QByteArray full = encoded + '/' + entry->d_name;
        struct stat st;
        if (::stat(full.constData(), &st) != 0) { // follows links
            if (errno == ENOENT)
                continue;
            ok = false;
            break;
        }
        // Leaves out a directory called "x.ts"; a link to a regular file passes, as its target was
        // examined.
        if (!S_ISREG(st.st_mode))
            continue;
        Recording r;
        r.path = folder + u'/' + fileName;
        r.name = recordingDisplayName(fileName);
        r.sizeBytes = st.st_size;
        // In UTC: each local-time conversion costs the system's time-zone checks, a dozen
        // stat calls on /etc/localtime, while a listing only compares instants.
        r.modified = QDateTime::fromMSecsSinceEpoch(qint64(st.st_mtim.tv_sec) * 1000 + st.st_mtim.tv_nsec / 1'000'000, Qt::UTC);
        found.append(std::move(r));
    }
    ::closedir(dir);
    if (ok)
        out.append(found);
    return ok;
}

// The folder exists as a directory; throws when that cannot be told.
bool recordingFolderExists(const QString &folder)
{
    struct stat st;
    if (::stat(QFile::encodeName(folder).constData(), &st) == 0)
        return S_ISDIR(st.st_mode);
    // Only these two errors prove that the folder is absent. Others, such as a denied permission,
    // leave the question open and end in the exception.
    if (errno == ENOENT || errno == ENOTDIR)
        return false;
    throw std::runtime_error("cannot tell whether the recordings folder exists");
}

// Opens the poster chain's next link however the lookup ends, its caller gone included.
struct RecordingPosterTurn
{
    std::shared_ptr<ReadyLatch> latch;
    ~RecordingPosterTurn() { latch->open(); }
};

} // namespace

std::optional<RecordingVolume> recordingVolumeFrom(const QVariant &element)
{
    if (element.typeId() != QMetaType::QVariantMap)
        return std::nullopt;
    const QVariantMap m = element.toMap();
    const QVariant path = m.value(QStringLiteral("path"));
    if (path.typeId() != QMetaType::QString || path.toString().isEmpty())
        return std::nullopt;
    RecordingVolume v;
    v.path = path.toString();
    v.freeBytes = pcWholeNumber(m.value(QStringLiteral("freeBytes"))).value_or(0);
    const QVariant removable = m.value(QStringLiteral("removable"));
    // Only a real boolean counts: a text "true" reads as not removable.
    v.removable = removable.typeId() == QMetaType::Bool && removable.toBool();
    return v;
}

QString recordingDisplayName(const QString &fileName)
{
    // Case matters here, unlike in the folder listing and stampedAdult(), which accept ".TS" as
    // well.
    return fileName.endsWith(QLatin1String(".ts")) ? fileName.chopped(3) : fileName;
}

std::optional<QDateTime> recordingStampedStart(const QString &name)
{
    // "News_2025-03-05_2107_part2" gives 5 March 2025, 21:07 local time. The name must come
    // without its ".ts", since the stamp is only looked for at the very end.
    const QRegularExpressionMatch m = recordingStampAtEnd().match(name);
    if (!m.hasMatch())
        return std::nullopt;
    const int year = m.captured(1).toInt(), month = m.captured(2).toInt(), day = m.captured(3).toInt();
    const int hour = m.captured(4).toInt(), minute = m.captured(5).toInt();
    if (month < 1 || month > 12 || day < 1 || day > 31 || hour > 23 || minute > 59)
        return std::nullopt;
    const QDate date(year, month, day);
    if (!date.isValid()) // 31 April
        return std::nullopt;
    return QDateTime(date, QTime(hour, minute));
}

QString recordingSizeLabel(qint64 bytes)
{
    constexpr qint64 kGiB = 1'073'741'824;
    // Units are powers of 1024 despite the labels: 1,073,741,823 bytes round to "1024 MB", and
    // 1,610,612,736 bytes give "1.5 GB".
    if (bytes < kGiB)
        return QString::number(std::llround(double(bytes) / 1'048'576.0)) + QStringLiteral(" MB");
    return QString::number(double(bytes) / double(kGiB), 'f', 1) + QStringLiteral(" GB");
}

QDateTime Recording::startedAt() const
{
    if (std::optional<QDateTime> stamped = recordingStampedStart(name))
        return *stamped;
    return modified.toLocalTime();
}

QString Recording::stamp() const
{
    return startedAt().toString(QStringLiteral("dd-MM-yy · HH:mm"));
}

QString Recording::sizeLabel() const
{
    return recordingSizeLabel(sizeBytes);
}

int daysUntilAutoDelete(const QDateTime &modified, qint64 nowMs)
{
    const qint64 left = modified.toMSecsSinceEpoch() + kRecordingRetentionMs - nowMs;
    // Tested before the division, which cuts toward zero: one millisecond overdue would otherwise
    // give 0 + 1 and show a day left. A file written two and a half days ago has 648,000,000 ms
    // left, which is 7 full days plus the one under way, so 8.
    if (left < 0)
        return 0;
    return int(left / 86'400'000) + 1;
}

bool stampedAdult(const QString &name, const QSet<QString> &prefixes)
{
    if (prefixes.isEmpty())
        return false;
    const QString bare = name.endsWith(QLatin1String(".ts"), Qt::CaseInsensitive) ? name.chopped(3) : name;
    const QRegularExpressionMatch m = recordingPrefixAndStamp().match(bare);
    if (!m.hasMatch())
        return false;
    // The whole prefix is compared: "Late Film_2025-03-05_2107.ts" matches the prefix "Late Film"
    // but not "Late". A name that is nothing but a stamp has an empty prefix and never matches.
    const QString prefix = m.captured(1);
    return !prefix.isEmpty() && prefixes.contains(prefix);
}

bool isAdultRecordingFile(const QString &name, const QSet<QString> &prefixes)
{
    return isAdultTitleStrict(name) || stampedAdult(name, prefixes);
}

std::optional<QString> RecordingPoster::lengthLabel() const
{
    if (!durationMs || *durationMs <= 0)
        return std::nullopt;
    // 2,527,000 ms are 2527 seconds and give "42m 07s". From an hour on the seconds are dropped,
    // so 3,900,000 ms give "1h 05m".
    const qint64 seconds = *durationMs / 1000;
    if (seconds < 3600)
        return QStringLiteral("%1m %2s").arg(seconds / 60).arg(seconds % 60, 2, 10, QLatin1Char('0'));
    return QStringLiteral("%1h %2m").arg(seconds / 3600).arg(seconds % 3600 / 60, 2, 10, QLatin1Char('0'));
}

RecordingPoster recordingPosterFrom(const QVariantMap &answer)
{
    RecordingPoster poster;
    const QVariant thumb = answer.value(QStringLiteral("thumb"));
    if (thumb.typeId() == QMetaType::QString)
        poster.thumb = thumb.toString();
    const QVariant duration = answer.value(QStringLiteral("durationMs"));
    if (const std::optional<qint64> whole = pcWholeNumber(duration)) {
        const qint64 ms = *whole;
        // An unusable length is left unset and does not affect the picture; accepted values run
        // from 1 to 86,399,999 ms.
        if (ms >= 1 && ms < 86'400'000)
            poster.durationMs = ms;
    }
    return poster;
}

RecordingService::RecordingService(PcRecorder &recorder, PreferencesStore &prefs, Clock &clock)
    : m_recorder(recorder)
    , m_prefs(prefs)
    , m_clock(clock)
    , m_posterTail(std::make_shared<ReadyLatch>())
{
    // The chain starts with an open latch, so the first poster() has nothing to wait for.
    m_posterTail->open();
}

RecordingService::~RecordingService() = default;

QCoro::Task<QList<RecordingVolume>> RecordingService::volumes()
{
    try {
        auto asking = m_recorder.recordingVolumes();
        const QList<QVariantMap> answer = co_await std::move(asking);
        QList<RecordingVolume> out;
        for (const QVariantMap &element : answer)
            if (std::optional<RecordingVolume> v = recordingVolumeFrom(element))
                out.append(std::move(*v));
        std::stable_sort(out.begin(), out.end(), [](const RecordingVolume &a, const RecordingVolume &b) {
            if (a.removable != b.removable)
                return a.removable;
            return a.freeBytes > b.freeBytes;
        });
        co_return out;
    } catch (...) {
        // A failure looks the same to callers as an answer without volumes. listing() treats both
        // as not whole, so a recorder that fails cannot make files seem deleted.
        logRecorderCallFailure(std::current_exception());
        co_return QList<RecordingVolume>{};
    }
}

QCoro::Task<RecordingListing> RecordingService::listing()
{
    auto asking = volumes();
    const QList<RecordingVolume> places = co_await std::move(asking);
    RecordingListing out;
    // No volume at all is no answer, not an empty folder.
    out.whole = !places.isEmpty();
    for (const RecordingVolume &volume : places) {
        const QString folder = pcNormaliseFolder(volume.path);
        // An absent folder counts as unread just like an unreadable one. When its existence cannot
        // be told, the exception leaves listing() altogether, and a sweep that is still on its
        // first listing ends before deleting anything.
        if (!recordingFolderExists(folder) || !listRecordingFolder(folder, out.recordings)) {
            qCDebug(lcRecordingLibrary).noquote() << QStringLiteral("recordings folder left out: it cannot be read");
            out.whole = false;
        }
    }
    // Equal times fall back to the path, so the order does not depend on how the system lists a
    // folder.
    std::stable_sort(out.recordings.begin(), out.recordings.end(), [](const Recording &a, const Recording &b) {
        const qint64 am = a.modified.toMSecsSinceEpoch(), bm = b.modified.toMSecsSinceEpoch();
        return am != bm ? am > bm : a.path < b.path;
    });
    co_return out;
}

QCoro::Task<QList<Recording>> RecordingService::list()
{
    auto reading = listing();
    co_return (co_await std::move(reading)).recordings;
}

QCoro::Task<bool> RecordingService::deleteRecording(QString path)
{
    try {
        auto asking = m_recorder.deleteFile(path);
        // Awaited inside the try block, so an error raised while the recorder works is caught here
        // too, not just one from starting the call.
        co_return co_await std::move(asking);
    } catch (...) {
        logRecorderCallFailure(std::current_exception());
        co_return false;
    }
}

QSet<QString> &RecordingService::kept()
{
    // Read once and never reset, so the returned reference stays valid for the life of the
    // service. sweepExpired() holds it across its awaits and so sees what setKept() changes
    // meanwhile.
    if (!m_kept) {
        const QStringList stored = m_prefs.getStringList(recordingKeptPathsKey).value_or(QStringList{});
        m_kept = QSet<QString>(stored.begin(), stored.end());
    }
    return *m_kept;
}

void RecordingService::writeKept()
{
    // Needs kept() to have run before, as the set does not exist until then. Sorting makes the
    // stored list independent of the set's hash order.
    QStringList paths(m_kept->begin(), m_kept->end());
    paths.sort();
    m_prefs.setStringList(recordingKeptPathsKey, paths);
}

QSet<QString> RecordingService::keptPaths()
{
    return kept();
}

void RecordingService::setKept(const QString &path, bool keep)
{
    QSet<QString> &set = kept();
    const bool changed = keep ? !set.contains(path) : set.contains(path);
    if (!changed)
        return;
    if (keep)
        set.insert(path);
    else
        set.remove(path);
    writeKept();
}

QCoro::Task<int> RecordingService::sweepExpired()
{
    auto reading = listing();
    const RecordingListing found = co_await std::move(reading);
    QSet<QString> &set = kept();

    // An absent value and a stored false both differ from true, so either means that the first run
    // is still to come.
    if (m_prefs.getBool(recordingGrandfatheredKey) != true) {
        // What exists when retention first runs stays for good; a listing that missed a
        // folder would leave its files to the next run's deletions, so it waits for a whole one.
        if (!found.whole)
            co_return 0;
        for (const Recording &r : found.recordings)
            set.insert(r.path);
        // The paths go in before the flag. Stopping between the two repeats the first run next
        // time; the other order could expose unrecorded files to deletion.
        writeKept();
        m_prefs.setBool(recordingGrandfatheredKey, true);
        co_return 0;
    }

    // Age is judged by the last write, not by the start stamp in the name. A file last written
    // exactly ten days ago sits on the cutoff and is deleted.
    const qint64 cutoff = m_clock.nowMs() - kRecordingRetentionMs;
    int deleted = 0;
    for (const Recording &r : found.recordings) {
        // The kept set is asked right before each deletion, so a recording marked as kept while an
        // earlier file was being deleted is still spared.
        if (set.contains(r.path) || r.modified.toMSecsSinceEpoch() > cutoff)
            continue;
        auto deleting = deleteRecording(r.path);
        if (co_await std::move(deleting))
            ++deleted;
    }
    if (deleted == 0)
        co_return 0;

    // Listed again because the first listing still holds the deleted files. Kept paths that no
    // longer exist are then dropped, so the stored set does not grow without end.
    auto relisting = listing();
    const RecordingListing after = co_await std::move(relisting);
    // Only a whole, non-empty listing tells which kept files are gone.
    if (after.whole && !after.recordings.isEmpty()) {
        QSet<QString> listed;
        for (const Recording &r : after.recordings)
            listed.insert(r.path);
        QSet<QString> &now = kept();
        const qsizetype before = now.size();
        now.intersect(listed);
        if (now.size() != before)
            writeKept();
    }
    co_return deleted;
}

QCoro::Task<RecordingPoster> RecordingService::poster()
{
    // Each call waits on the latch of the one before and leaves its own as the new tail. With
    // calls A, B and C, B waits for A and C for B. Nothing is awaited between taking the old tail
    // and setting the new one, so two calls cannot get the same predecessor.
    const std::shared_ptr<ReadyLatch> previous = m_posterTail;
    // Opened by its destructor, so the next lookup proceeds after a result, after an error, and
    // also when this coroutine is destroyed while waiting.
    RecordingPosterTurn mine{std::make_shared<ReadyLatch>()};
    m_posterTail = mine.latch;
    co_await previous->wait();
    try {
        auto asking = m_recorder.recordingPoster();
        co_return recordingPosterFrom(co_await std::move(asking));
    } catch (...) {
        logRecorderCallFailure(std::current_exception());
        co_return RecordingPoster{};
    }
}

QString desktopRecordingNeedsAppTail()
{
    return QStringLiteral("keep this computer awake with ZelvoView open");
}

} // namespace zv
