#pragma once

#include "core/async/life_guard.h"
#include "core/async/settle_count.h"
#include "core/shell/recording_presence.h"
#include "features/recordings/pc/pc_capture.h"
#include "features/recordings/pc/pc_disk.h"
#include "features/recordings/pc/pc_recorder_limits.h"
#include "features/recordings/pc/pc_recording_row.h"
#include "features/recordings/pc/pc_schedule_store.h"

#include <QCoroTask>
#include <QList>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <functional>
#include <list>
#include <map>
#include <memory>
#include <optional>

namespace zv {

class Clock;
class ClockTimer;
class PreferencesStore;
class ReadyLatch;
class SecureStore;

// What tests change in a recorder; the program uses the defaults.
struct PcRecorderSetup
{
    PcRecorderLimits limits = PcRecorderLimits::defaults();
    // The recordings folder; the Videos folder's when unset.
    std::function<std::optional<QString>()> folder;
    // The probe's readers; statvfs and df when unset.
    PcDiskSpaceProbe::DirectReader spaceDirect;
    PcDiskSpaceProbe::FallbackReader spaceFallback;
};

// The program's one recorder: keeps the bookings, starts a capture when a window opens, lets
// one capture at a time use a provider line, catches what a timer missed with a sweep every
// 15 s, keeps the computer awake while anything records and stops everything at quit.
//
// Every public call waits for init() and catches its own errors: it logs a PC-REC line and
// answers its default (none, false or an empty list). Rows in answers are the seven-key maps
// of PcRecordingRow, their "url" empty (the address stays in the secure store). UI thread only.
class PcRecorder final : public QObject, public RecordingPresence
{
    Q_OBJECT
    Q_PROPERTY(int runningCount READ runningCount NOTIFY runningCountChanged)
public:
    // Told true when the first capture begins and false when the last one ends; errors are
    // ignored and nothing waits for it.
    using KeepAwake = std::function<QCoro::Task<void>(bool on)>;
    using FolderSource = std::function<std::optional<QString>()>;


    PcRecorder(PreferencesStore &prefs, SecureStore &secure, Clock &clock, KeepAwake keepAwake, PcRecorderSetup setup = {});
    ~PcRecorder() override;
    PcRecorder(const PcRecorder &) = delete;
    PcRecorder &operator=(const PcRecorder &) = delete;

    // The program's recorder over the preferences, the keychain, the system clock and the
    // desktop window's keep-awake; made at first use and never replaced.
    static PcRecorder &instance();
    // Asks the desktop window, whose host holds the system's sleep inhibitor.
    static KeepAwake defaultKeepAwake();

    // Restores the schedule and starts the sweep. The first call since creation or since the
    // last dispose() does the work; later ones wait for it.
    QCoro::Task<void> init();

    // "url", "startAtMs" and "durationMs" needed; "id", "title", "channelId", "playlistId"
    // optional. The same booking twice is stored once; another under a taken id moves on to
    // the next free one.
    QCoro::Task<std::optional<QVariantMap>> schedule(QVariantMap booking);
    QCoro::Task<bool> cancel(qint64 id);
    QCoro::Task<bool> stopNow(qint64 id);
    QCoro::Task<QList<QVariantMap>> list();
    // Starts recording now: "url" needed; "title", "durationMs" (6 h when absent),
    // "channelId", "playlistId" optional. The row with "path" added, or none when refused.
    QCoro::Task<std::optional<QVariantMap>> recordNow(QVariantMap request);
    // The stored rows whose window includes now, each with "path".
    QCoro::Task<QList<QVariantMap>> runningRecordNows();
    QCoro::Task<std::optional<QVariantMap>> runningRecordNow();
    // "path", "freeBytes" and "removable", or none without a folder or with too little room.
    QCoro::Task<std::optional<QVariantMap>> target();
    // The one volume: "path", "label", "freeBytes", "totalBytes", "removable".
    QCoro::Task<QList<QVariantMap>> recordingVolumes();
    // Deletes a recording directly inside the folder that no capture writes.
    QCoro::Task<bool> deleteFile(QString path);
    QCoro::Task<QVariantMap> recordingPoster();
    QCoro::Task<bool> canBeExact();

    int runningCount() const override { return m_runningCount; }
    // Stops every capture and waits at most 5 s for them; their rows stay stored.
    QCoro::Task<void> dispose() override;

    std::optional<QString> folder();
    const PcRecorderLimits &limits() const { return m_limits; }

Q_SIGNALS:
    void runningCountChanged();

private:
    struct Run;
    struct BinRetry;

    QCoro::Task<void> initSteps(LifeCheck alive);
    QCoro::Task<bool> endBooking(qint64 id, const char *what);
    QCoro::Task<void> rearm(LifeCheck alive);
    void arm(const PcRecordingRow &row);
    void armFired(qint64 id);
    void tryStart(const PcRecordingRow &row);
    std::shared_ptr<Run> blockerFor(const PcRecordingRow &row) const;
    void begin(const PcRecordingRow &row, QString url = {});
    QCoro::Task<void> drive(std::shared_ptr<Run> run, QString url, LifeCheck alive);
    QCoro::Task<void> finish(std::shared_ptr<Run> run, PcCaptureEnd end, LifeCheck alive);
    QCoro::Task<void> runSweep(LifeCheck alive);
    QCoro::Task<void> prune(qint64 nowMs);
    void runningChanged();
    void binLater(QStringList paths);
    bool ownedByCapture(const QString &path) const;
    void forgetQueued(qint64 id);
    void cancelArm(qint64 id);
    std::optional<QString> usableFolder();
    QCoro::Task<std::optional<PcDiskSpace>> space(QString folder);
    qint64 now() const;
    std::shared_ptr<Run> runningWith(qint64 id) const;
    bool idInUse(qint64 id) const;
    qint64 freeId(qint64 id) const;
    PcRecordingRow recordNowRow(const QVariantMap &request, const QString &title) const;
    QVariantMap withPath(const PcRecordingRow &row);
    // Starts a store write that nobody waits for; a failure is only logged.
    void writeLater(QCoro::Task<void> write);
    // Counts the work in m_work while it runs, so dispose() can wait for it.
    QCoro::Task<void> tracked(QCoro::Task<void> work);

    PcRecorderLimits m_limits;
    Clock &m_clock;
    KeepAwake m_keepAwake;
    FolderSource m_folderSource;
    std::optional<QString> m_folder;
    // Shared with the captures' readers, which may finish after the recorder.
    std::shared_ptr<PcDiskSpaceProbe> m_probe;
    PcScheduleStore m_store;
    QList<std::shared_ptr<Run>> m_running; // in the order begun
    std::map<qint64, std::unique_ptr<ClockTimer>> m_armTimers;
    QSet<qint64> m_handoffQueue;
    QSet<qint64> m_overlapBlocked;
    std::list<BinRetry> m_binRetries;
    std::unique_ptr<ClockTimer> m_sweepTimer;
    std::shared_ptr<ReadyLatch> m_initDone;
    bool m_disposed = false;
    bool m_awake = false;
    qint64 m_lastRecordNowId = 0;
    int m_runningCount = 0;
    SettleCount m_work;
    LifeGuard m_life;
};

} // namespace zv
