#include "features/recordings/pc/pc_recorder.h"

#include "core/async/clock.h"
#include "core/async/clock_timer.h"
#include "core/async/ready_latch.h"
#include "core/async/settle_count.h"
#include "core/async/timeout.h"
#include "core/prefs/preferences_store.h"
#include "core/secure/app_secure_storage.h"
#include "core/shell/desktop_window.h"
#include "features/recordings/pc/pc_log.h"
#include "features/recordings/pc/pc_paths.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>
#include <exception>
#include <iterator>

namespace zv {

namespace {

constexpr qint64 kRecorderMiB = 1'048'576;
// What the screens are told when the free space cannot be read: room enough (1 TiB).
constexpr qint64 kUnknownFreeBytes = 1'099'511'627'776;

std::optional<QString> textIn(const QVariant &value)
{
    if (value.typeId() != QMetaType::QString)
        return std::nullopt;
    return value.toString();
}

QString bookingName(qint64 id)
{
    return QStringLiteral("#") + QString::number(id);
}

QString failureLine(const char *what)
{
    return QString::fromLatin1(what) + QStringLiteral(" failed (") + pcWhy(std::current_exception()) + QStringLiteral(")");
}

QCoro::Task<void> writeIgnoringErrors(QCoro::Task<void> write)
{
    try {
        co_await std::move(write);
    } catch (...) {
        pcLog(failureLine("writing the schedule"));
    }
}

QCoro::Task<void> askToKeepAwake(PcRecorder::KeepAwake keepAwake, bool on)
{
    try {
        co_await keepAwake(on);
    } catch (...) {
        // Recording goes on; the computer may just sleep.
    }
}

} // namespace

// A capture in the running list. The capture itself is made once its address is read from
// the secure store; until then the run holds its place on the line.
struct PcRecorder::Run
{
    PcRecordingRow row; // `url` empty
    QString folder;
    QString part0;
    std::unique_ptr<PcCapture> capture;
    bool stopRequested = false;
    std::shared_ptr<ReadyLatch> ended = std::make_shared<ReadyLatch>();

    bool stopped() const { return stopRequested || (capture && capture->isStopped()); }
    void stop()
    {
        stopRequested = true;
        if (capture)
            capture->stop();
    }
    bool owns(const QString &path) const { return capture ? capture->owns(path) : pcSameFile(part0, path); }
};

struct PcRecorder::BinRetry
{
    QStringList paths;
    qint64 deadlineMs = 0;
    std::unique_ptr<ClockTimer> timer;
};

PcRecorder::PcRecorder(PreferencesStore &prefs, SecureStore &secure, Clock &clock, KeepAwake keepAwake, PcRecorderSetup setup)
    : m_limits(setup.limits)
    , m_clock(clock)
    , m_keepAwake(std::move(keepAwake))
    , m_folderSource(setup.folder ? std::move(setup.folder) : FolderSource(&pcDefaultRecordingsFolder))
    , m_probe(std::make_shared<PcDiskSpaceProbe>(clock, std::move(setup.spaceDirect), std::move(setup.spaceFallback)))
    , m_store(prefs, secure)
{
}

PcRecorder::~PcRecorder()
{
    // Runs still under way end on their own; they find the recorder gone and touch nothing.
    for (const std::shared_ptr<Run> &run : std::as_const(m_running))
        run->stop();
}

PcRecorder &PcRecorder::instance()
{
    // Never destroyed: captures may still be closing while the process ends.
    static PcRecorder *recorder = new PcRecorder(PreferencesStore::instance(), appSecureStorage(), systemClock(), defaultKeepAwake());
    return *recorder;
}

PcRecorder::KeepAwake PcRecorder::defaultKeepAwake()
{
    return [](bool on) { return DesktopWindow::setKeepSystemAwake(on); };
}

qint64 PcRecorder::now() const
{
    return m_clock.nowMs();
}

// ---- start-up

QCoro::Task<void> PcRecorder::init()
{
    if (!m_initDone) {
        m_initDone = std::make_shared<ReadyLatch>();
        [](PcRecorder *self, LifeCheck alive, std::shared_ptr<ReadyLatch> done) -> QCoro::Task<void> {
            co_await self->initSteps(alive);
            done->open();
        }(this, m_life.check(), m_initDone);
    }
    const std::shared_ptr<ReadyLatch> done = m_initDone;
    co_await done->wait();
}

QCoro::Task<void> PcRecorder::initSteps(LifeCheck alive)
{
    m_disposed = false;
    try {
        co_await rearm(alive);
    } catch (...) {
        if (!alive)
            co_return;
        pcLog(failureLine("restoring the schedule"));
    }
    if (!alive)
        co_return;
    if (!m_sweepTimer)
        m_sweepTimer = std::make_unique<ClockTimer>(m_clock);
    m_sweepTimer->startPeriodic(m_limits.sweepEvery, [this, alive] {
        auto sweeping = runSweep(alive);
        Q_UNUSED(sweeping);
    });
}

QCoro::Task<void> PcRecorder::rearm(LifeCheck alive)
{
    co_await m_store.init();
    if (!alive)
        co_return;
    // Made when there is something to record into, not at every start.
    if (!m_store.all().isEmpty())
        usableFolder();
    co_await prune(now());
    if (!alive)
        co_return;
    for (const PcRecordingRow &row : m_store.all()) {
        const qint64 t = now();
        if (row.startAtMs > t) {
            arm(row);
        } else if (row.endMs() > t && t - row.startAtMs < m_limits.lateStartGrace.count()) {
            pcLog(QStringLiteral("late start for ") + bookingName(row.id) + QStringLiteral(", window still open"));
            tryStart(row);
        } else {
            pcLog(bookingName(row.id) + QStringLiteral(" missed — ZelvoView was not running when it was due"));
            co_await m_store.remove(row.id);
            if (!alive)
                co_return;
        }
    }
}

// ---- arming and starting

void PcRecorder::cancelArm(qint64 id)
{
    m_armTimers.erase(id);
}

void PcRecorder::arm(const PcRecordingRow &row)
{
    cancelArm(row.id);
    const qint64 delay = std::max<qint64>(0, row.startAtMs - now());
    ClockTimer *timer = m_armTimers.emplace(row.id, std::make_unique<ClockTimer>(m_clock)).first->second.get();
    const qint64 id = row.id;
    // A start that has passed may fire at once, inside start().
    timer->start(std::chrono::milliseconds(delay), [this, id] { armFired(id); });
}

void PcRecorder::armFired(qint64 id)
{
    cancelArm(id);
    // It may have been cancelled or changed since it was armed.
    if (const std::optional<PcRecordingRow> row = m_store.get(id))
        tryStart(*row);
}

std::shared_ptr<PcRecorder::Run> PcRecorder::runningWith(qint64 id) const
{
    for (const std::shared_ptr<Run> &run : m_running) {
        if (run->row.id == id)
            return run;
    }
    return nullptr;
}

void PcRecorder::tryStart(const PcRecordingRow &row)
{
    if (m_disposed || runningWith(row.id))
        return;
    const qint64 t = now();
    if (row.startAtMs > t) {
        arm(row);
        return;
    }
    if (row.endMs() <= t) {
        pcLog(bookingName(row.id) + QStringLiteral(": MISSED — its window closed before it could start"));
        writeLater(m_store.remove(row.id));
        return;
    }
    std::shared_ptr<Run> blocker = blockerFor(row);
    if (blocker) {
        const qint64 blockerEnd = blocker->row.endMs();
        if (blockerEnd > row.startAtMs + m_limits.handoffWindow.count()) {
            pcLog(QStringLiteral("overlap on the same line: ") + bookingName(blocker->row.id)
                  + QStringLiteral(" is recording; can't also record ") + bookingName(row.id));
            m_overlapBlocked.insert(row.id);
            return;
        }
        // Back to back: the one before gives way at its end.
        if (blockerEnd <= t)
            blocker->stop();
        blocker = blockerFor(row);
        if (blocker) {
            pcLog(QStringLiteral("sequential handoff: ") + bookingName(row.id) + QStringLiteral(" queued after ")
                  + bookingName(blocker->row.id));
            m_handoffQueue.insert(row.id);
            return;
        }
    }
    begin(row);
}

std::shared_ptr<PcRecorder::Run> PcRecorder::blockerFor(const PcRecordingRow &row) const
{
    const QString part0 = m_folder ? pcPartPath(*m_folder, row.title, row.startAtMs, 0) : QString();
    const QString line = row.playlistId.trimmed();
    for (const std::shared_ptr<Run> &run : m_running) {
        // The same file stays taken while its capture is stopping.
        if (!part0.isEmpty() && pcSameFile(run->part0, part0))
            return run;
        if (run->stopped())
            continue;
        const QString theirs = run->row.playlistId.trimmed();
        // An unknown line might be any line.
        if (theirs.isEmpty() || line.isEmpty() || run->row.playlistId == row.playlistId)
            return run;
    }
    return nullptr;
}

void PcRecorder::begin(const PcRecordingRow &row, QString url)
{
    if (m_disposed || runningWith(row.id))
        return;
    const std::optional<QString> folder = this->folder();
    if (!folder) {
        pcLog(bookingName(row.id) + QStringLiteral(": no recordings folder — not recording"));
        writeLater(m_store.remove(row.id));
        return;
    }
    cancelArm(row.id);
    forgetQueued(row.id);

    auto run = std::make_shared<Run>();
    run->row = row;
    run->row.url.clear();
    run->folder = *folder;
    run->part0 = pcPartPath(*folder, row.title, row.startAtMs, 0);
    m_running.append(run);
    runningChanged();
    pcLog(bookingName(row.id) + QStringLiteral(": recording \"") + row.title + QStringLiteral("\""));
    auto driving = tracked(drive(run, std::move(url), m_life.check()));
    Q_UNUSED(driving);
}

QCoro::Task<void> PcRecorder::drive(std::shared_ptr<Run> run, QString url, LifeCheck alive)
{
    if (url.isEmpty()) {
        std::optional<QString> address;
        try {
            address = co_await m_store.url(run->row.id);
        } catch (...) {
        }
        if (!alive) {
            run->ended->open();
            co_return;
        }
        url = address.value_or(QString());
    }

    PcCaptureEnd end = PcCaptureEnd::failed;
    if (run->stopRequested) {
        end = PcCaptureEnd::nothingRecorded;
    } else if (url.isEmpty()) {
        pcLog(bookingName(run->row.id) + QStringLiteral(": its stream address cannot be read — not recording"));
    } else {
        PcRecordingRow withUrl = run->row;
        withUrl.url = url;
        PcSpaceReader reader = [probe = m_probe](QString folder) { return probe->call(std::move(folder)); };
        run->capture = std::make_unique<PcCapture>(std::move(reader), run->folder, std::move(withUrl), m_limits, m_clock);
        try {
            end = co_await run->capture->run();
        } catch (...) {
            end = PcCaptureEnd::failed;
        }
    }
    run->ended->open();
    if (!alive)
        co_return;
    co_await finish(run, end, alive);
}

QCoro::Task<void> PcRecorder::finish(std::shared_ptr<Run> run, PcCaptureEnd end, LifeCheck alive)
{
    const qint64 id = run->row.id;
    m_running.removeOne(run);
    const qint64 bytes = run->capture ? run->capture->bytes() : 0;
    pcLog(bookingName(id) + QStringLiteral(": done — ") + pcCaptureEndName(end) + QStringLiteral(", ")
          + QString::number(bytes / kRecorderMiB) + QStringLiteral(" MB"));
    if (run->capture && !run->capture->undeleted().isEmpty())
        binLater(run->capture->undeleted());
    if (m_disposed) {
        runningChanged();
        co_return;
    }

    // However it ended, a booking is tried once.
    auto removing = m_store.remove(id);
    const QList<qint64> queued(m_handoffQueue.begin(), m_handoffQueue.end());
    for (const qint64 next : queued) {
        m_handoffQueue.remove(next);
        if (const std::optional<PcRecordingRow> row = m_store.get(next))
            tryStart(*row);
    }
    // Counted after the hand-offs began, so one request to stay awake spans them.
    runningChanged();
    co_await runSweep(alive);
    if (!alive)
        co_return;
    co_await writeIgnoringErrors(std::move(removing));
}

// ---- the sweep

QCoro::Task<void> PcRecorder::runSweep(LifeCheck alive)
{
    if (m_disposed)
        co_return;
    try {
        co_await prune(now());
        if (!alive || m_disposed)
            co_return;
        for (const PcRecordingRow &row : m_store.all()) {
            if (runningWith(row.id) || m_handoffQueue.contains(row.id) || m_overlapBlocked.contains(row.id))
                continue;
            if (row.startAtMs > now()) {
                if (!m_armTimers.contains(row.id))
                    arm(row);
            } else {
                tryStart(row);
            }
        }
    } catch (...) {
        if (alive)
            pcLog(failureLine("sweep"));
    }
}

QCoro::Task<void> PcRecorder::prune(qint64 nowMs)
{
    const QList<qint64> gone = co_await m_store.prune(nowMs);
    for (const qint64 id : gone) {
        cancelArm(id);
        forgetQueued(id);
    }
}

void PcRecorder::forgetQueued(qint64 id)
{
    m_handoffQueue.remove(id);
    m_overlapBlocked.remove(id);
}

void PcRecorder::runningChanged()
{
    const int count = static_cast<int>(m_running.size());
    if (count != m_runningCount) {
        m_runningCount = count;
        Q_EMIT runningCountChanged();
    }
    const bool any = count > 0;
    if (any == m_awake)
        return;
    m_awake = any;
    if (m_keepAwake) {
        auto asking = askToKeepAwake(m_keepAwake, any);
        Q_UNUSED(asking);
    }
}

// ---- files

void PcRecorder::binLater(QStringList paths)
{
    const std::optional<QString> folder = this->folder();
    if (!folder)
        return;
    m_binRetries.push_back(BinRetry{std::move(paths), now() + m_limits.binGiveUpAfter.count(),
                                    std::make_unique<ClockTimer>(m_clock)});
    auto retry = std::prev(m_binRetries.end());
    const QString dir = *folder;
    retry->timer->startPeriodic(m_limits.binRetryEvery, [this, retry, dir] {
        QStringList left;
        for (const QString &path : std::as_const(retry->paths)) {
            if (ownedByCapture(path))
                continue;
            const PcDeleteOutcome outcome = pcDeleteRecordingFile(dir, path).outcome;
            if (outcome == PcDeleteOutcome::failed)
                left.append(path);
        }
        retry->paths = left;
        if (retry->paths.isEmpty() || now() >= retry->deadlineMs)
            m_binRetries.erase(retry); // the timer is dropped from inside its own wake-up, which it allows
    });
}

bool PcRecorder::ownedByCapture(const QString &path) const
{
    return std::any_of(m_running.begin(), m_running.end(), [&](const std::shared_ptr<Run> &run) { return run->owns(path); });
}

std::optional<QString> PcRecorder::folder()
{
    if (!m_folder)
        m_folder = m_folderSource();
    return m_folder;
}

std::optional<QString> PcRecorder::usableFolder()
{
    const std::optional<QString> folder = this->folder();
    if (!folder)
        return std::nullopt;
    if (!QFileInfo(*folder).isDir() && !QDir().mkpath(*folder)) {
        pcLog(QStringLiteral("cannot create the recordings folder (file: could not create ") + *folder + QStringLiteral(")"));
        return std::nullopt;
    }
    return folder;
}

QCoro::Task<std::optional<PcDiskSpace>> PcRecorder::space(QString folder)
{
    try {
        co_return co_await m_probe->call(std::move(folder));
    } catch (...) {
        co_return std::nullopt;
    }
}

void PcRecorder::writeLater(QCoro::Task<void> write)
{
    auto writing = tracked(writeIgnoringErrors(std::move(write)));
    Q_UNUSED(writing);
}

QCoro::Task<void> PcRecorder::tracked(QCoro::Task<void> work)
{
    const LifeCheck alive = m_life.check();
    m_work.add();
    try {
        co_await std::move(work);
    } catch (...) {
    }
    if (alive)
        m_work.done();
}

// ---- identifiers and rows

bool PcRecorder::idInUse(qint64 id) const
{
    return m_store.get(id).has_value() || runningWith(id) != nullptr;
}

qint64 PcRecorder::freeId(qint64 id) const
{
    qint64 next = id + 1;
    while (idInUse(next))
        ++next;
    return next;
}

PcRecordingRow PcRecorder::recordNowRow(const QVariantMap &request, const QString &title) const
{
    const qint64 t = now();
    qint64 id = t / 1000;
    if (id <= m_lastRecordNowId)
        id = m_lastRecordNowId + 1;
    if (idInUse(id))
        id = freeId(id);
    PcRecordingRow row;
    row.id = id;
    row.title = title;
    row.url = request.value(QStringLiteral("url")).toString();
    row.startAtMs = t;
    row.durationMs = pcWholeNumber(request.value(QStringLiteral("durationMs"))).value_or(m_limits.recordNowDuration.count());
    row.channelId = textIn(request.value(QStringLiteral("channelId"))).value_or(QString());
    row.playlistId = textIn(request.value(QStringLiteral("playlistId"))).value_or(QString());
    return row;
}

QVariantMap PcRecorder::withPath(const PcRecordingRow &row)
{
    QVariantMap map = row.toMap();
    map.insert(QStringLiteral("url"), QString());
    map.insert(QStringLiteral("path"), pcPartPath(folder().value_or(QString()), row.title, row.startAtMs, 0));
    return map;
}

// ---- public calls

QCoro::Task<std::optional<QVariantMap>> PcRecorder::schedule(QVariantMap booking)
{
    const LifeCheck alive = m_life.check();
    try {
        co_await init();
        const std::optional<QString> url = textIn(booking.value(QStringLiteral("url")));
        const std::optional<qint64> start = pcWholeNumber(booking.value(QStringLiteral("startAtMs")));
        const std::optional<qint64> duration = pcWholeNumber(booking.value(QStringLiteral("durationMs")));
        if (!url || url->isEmpty() || !start || !duration)
            co_return std::nullopt;

        PcRecordingRow row;
        row.id = pcWholeNumber(booking.value(QStringLiteral("id"))).value_or(now() / 1000);
        row.title = textIn(booking.value(QStringLiteral("title"))).value_or(QStringLiteral("Recording"));
        row.url = *url;
        row.startAtMs = *start;
        row.durationMs = *duration;
        row.channelId = textIn(booking.value(QStringLiteral("channelId"))).value_or(QString());
        row.playlistId = textIn(booking.value(QStringLiteral("playlistId"))).value_or(QString());

        const std::optional<PcRecordingRow> stored = m_store.get(row.id);
        PcRecordingRow comparable = row;
        comparable.url.clear(); // stored rows keep their address elsewhere
        const bool sameAsStored = stored && *stored == comparable;
        if ((stored && !sameAsStored) || (!stored && runningWith(row.id)))
            row.id = freeId(row.id);

        // The row is stored only once its address is in the keychain, so it is armed after.
        co_await m_store.put(row);
        if (!alive)
            co_return std::nullopt;
        forgetQueued(row.id);
        arm(row);
        QVariantMap map = row.toMap();
        map.insert(QStringLiteral("url"), QString());
        co_return map;
    } catch (...) {
        pcLog(failureLine("schedule"));
        co_return std::nullopt;
    }
}

QCoro::Task<bool> PcRecorder::cancel(qint64 id)
{
    return endBooking(id, "cancel");
}

QCoro::Task<bool> PcRecorder::stopNow(qint64 id)
{
    return endBooking(id, "stopNow");
}

QCoro::Task<bool> PcRecorder::endBooking(qint64 id, const char *what)
{
    const LifeCheck alive = m_life.check();
    try {
        co_await init();
        cancelArm(id);
        forgetQueued(id);
        auto removing = m_store.remove(id);
        // Its run then ends, and finish() logs how.
        if (const std::shared_ptr<Run> run = runningWith(id))
            run->stop();
        co_await std::move(removing);
        co_return true;
    } catch (...) {
        if (alive)
            pcLog(failureLine(what));
        co_return false;
    }
}

QCoro::Task<QList<QVariantMap>> PcRecorder::list()
{
    try {
        co_await init();
        co_await prune(now());
        QList<QVariantMap> rows;
        for (const PcRecordingRow &row : m_store.all())
            rows.append(row.toMap());
        co_return rows;
    } catch (...) {
        pcLog(failureLine("list"));
        co_return {};
    }
}

QCoro::Task<std::optional<QVariantMap>> PcRecorder::recordNow(QVariantMap request)
{
    const LifeCheck alive = m_life.check();
    try {
        co_await init();
        const std::optional<QString> url = textIn(request.value(QStringLiteral("url")));
        if (!url || url->isEmpty())
            co_return std::nullopt;
        const std::optional<QString> folder = usableFolder();
        if (!folder)
            co_return std::nullopt;
        const std::optional<PcDiskSpace> free = co_await space(*folder);
        if (!alive)
            co_return std::nullopt;
        if (free && free->free < m_limits.startNeedsBytes()) {
            pcLog(QStringLiteral("record-now refused: not enough free space"));
            co_return std::nullopt;
        }
        const QString title = textIn(request.value(QStringLiteral("title"))).value_or(QStringLiteral("Recording"));

        PcRecordingRow row = recordNowRow(request, title);
        std::shared_ptr<Run> blocker = blockerFor(row);
        if (blocker && blocker->stopped()) {
            // Just stopped: let it close its file, then try again, into the same file if need be.
            try {
                co_await withTimeout(blocker->ended->wait(), std::chrono::milliseconds(3'000), m_clock);
            } catch (...) {
            }
            if (!alive)
                co_return std::nullopt;
            row = recordNowRow(request, title);
            blocker = blockerFor(row);
        }
        if (blocker) {
            pcLog(QStringLiteral("record-now refused: ") + bookingName(blocker->row.id)
                  + QStringLiteral(" is already recording on that line"));
            co_return std::nullopt;
        }

        m_lastRecordNowId = row.id;
        // The row is stored once its address is in the keychain; the line is checked again
        // after that wait, as another start may have taken it meanwhile.
        co_await m_store.put(row);
        if (!alive)
            co_return std::nullopt;
        if (std::shared_ptr<Run> late = blockerFor(row); late || runningWith(row.id)) {
            pcLog(QStringLiteral("record-now refused: ") + bookingName(late ? late->row.id : row.id)
                  + QStringLiteral(" is already recording on that line"));
            writeLater(m_store.remove(row.id));
            co_return std::nullopt;
        }
        // What an earlier run left in the same file, so growth is counted from here on.
        const qint64 already = QFileInfo(pcPartPath(*folder, row.title, row.startAtMs, 0)).size();
        begin(row, *url);
        QVariantMap answer = withPath(row);
        answer.insert(QStringLiteral("startBytes"), already);
        co_return answer;
    } catch (...) {
        if (alive)
            pcLog(failureLine("record-now"));
        co_return std::nullopt;
    }
}

QCoro::Task<QList<QVariantMap>> PcRecorder::runningRecordNows()
{
    try {
        co_await init();
        co_await prune(now());
        if (!folder())
            co_return {};
        const qint64 t = now();
        QList<QVariantMap> rows;
        for (const PcRecordingRow &row : m_store.all()) {
            if (row.startAtMs <= t && t < row.endMs())
                rows.append(withPath(row));
        }
        co_return rows;
    } catch (...) {
        pcLog(failureLine("runningRecordNows"));
        co_return {};
    }
}

QCoro::Task<std::optional<QVariantMap>> PcRecorder::runningRecordNow()
{
    const QList<QVariantMap> rows = co_await runningRecordNows();
    if (rows.isEmpty())
        co_return std::nullopt;
    co_return rows.first();
}

QCoro::Task<std::optional<QVariantMap>> PcRecorder::target()
{
    try {
        const std::optional<QString> folder = usableFolder();
        if (!folder)
            co_return std::nullopt;
        const std::optional<PcDiskSpace> free = co_await space(*folder);
        if (free && free->free < m_limits.startNeedsBytes())
            co_return std::nullopt;
        co_return QVariantMap{{QStringLiteral("path"), *folder},
                              {QStringLiteral("freeBytes"), free ? free->free : kUnknownFreeBytes},
                              {QStringLiteral("removable"), false}};
    } catch (...) {
        pcLog(failureLine("target"));
        co_return std::nullopt;
    }
}

QCoro::Task<QList<QVariantMap>> PcRecorder::recordingVolumes()
{
    try {
        // Listed, not made: the library asks at every start, also where nothing was ever recorded.
        const std::optional<QString> folder = this->folder();
        if (!folder)
            co_return {};
        const std::optional<PcDiskSpace> free = co_await space(*folder);
        co_return QList<QVariantMap>{QVariantMap{{QStringLiteral("path"), *folder},
                                                 {QStringLiteral("label"), kPcVolumeLabel},
                                                 {QStringLiteral("freeBytes"), free ? free->free : kUnknownFreeBytes},
                                                 {QStringLiteral("totalBytes"), free ? free->total : kUnknownFreeBytes},
                                                 {QStringLiteral("removable"), false}}};
    } catch (...) {
        pcLog(failureLine("recordingVolumes"));
        co_return {};
    }
}

QCoro::Task<bool> PcRecorder::deleteFile(QString path)
{
    try {
        const std::optional<QString> folder = this->folder();
        if (!folder || !pcIsInsideFolder(*folder, path)) {
            pcLog(QStringLiteral("refused to delete a file outside the recordings folder"));
            co_return false;
        }
        if (ownedByCapture(path))
            co_return false;
        co_return pcDeleteRecordingFile(*folder, path).outcome == PcDeleteOutcome::deleted;
    } catch (...) {
        co_return false;
    }
}

QCoro::Task<QVariantMap> PcRecorder::recordingPoster()
{
    co_return QVariantMap{};
}

QCoro::Task<bool> PcRecorder::canBeExact()
{
    co_return true;
}

QCoro::Task<void> PcRecorder::dispose()
{
    const LifeCheck alive = m_life.check();
    m_disposed = true;
    m_sweepTimer.reset();
    m_armTimers.clear();
    m_binRetries.clear();
    for (const std::shared_ptr<Run> &run : std::as_const(m_running))
        run->stop();
    try {
        // The runs, and the schedule writes they and the timers started.
        co_await withTimeout(m_work.settled(), std::chrono::milliseconds(5'000), m_clock);
    } catch (...) {
        // What has not ended by now is left to the process's end; every byte written is on disk.
    }
    if (!alive)
        co_return;
    m_running.clear();
    runningChanged();
    m_initDone.reset();
}

} // namespace zv
