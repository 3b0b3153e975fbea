/*
 * Decides whether playback diagnostics are on, writes their lines and queues finished reports.
 * load() and setPref() feed pbResolve(), which works the mode out anew from the environment and
 * the preference; until load() it is off. A line goes from out() through a replaceable hook to
 * pbStdoutLine, which writes it at once or holds it for a timed drain or the end of a flush.
 * submitReport() hands parts to the crash log and, in preference mode, switches diagnostics off
 * after a success. The state is one unlocked PbSwitchboard, so calls belong on the UI thread.
 */
#include "player/playback_diag.h"

#include "core/app_info.h"
#include "core/async/clock.h"
#include "core/async/clock_timer.h"
#include "core/async/ready_latch.h"
#include "core/async/timeout.h"
#include "core/crash/crash_log.h"
#include "core/prefs/preferences_store.h"
#include "core/secure/app_secure_storage.h"
#include "data/device/device_repository.h"
#include "player/pb_console.h"
#include "player/playback_diag_recorder.h"

#include <QPointer>
#include <QRegularExpression>
#include <QSet>
#include <QStringList>

#include <algorithm>
#include <deque>

namespace zv {

namespace {

const QString kPbPrefKey = QStringLiteral("playback_diag");
constexpr std::size_t kPbMaxHeldLines = 20'000;
constexpr std::chrono::milliseconds kPbDrainDelay{20};
constexpr std::chrono::milliseconds kPbFlushLimit{1000};
constexpr int kPbMaxReportParts = 12;

// A flush of the console that callers may join.
struct PbFlushRun
{
    ReadyLatch done;
};

struct PbSwitchboard
{
    // Bumped by resetForTests, so late continuations of an earlier test leave the state alone.
    quint64 generation = 0;

    bool loaded = false;
    PlaybackDiagMode mode;
    QProcessEnvironment env; // empty until load
    QPointer<PreferencesStore> prefs;
    bool reportInFlight = false;
    int reportsThisRun = 0;
    QSet<const void *> streams;

    std::deque<QString> held;
    bool sinkDead = false;
    bool doneWatched = false;
    std::shared_ptr<PbFlushRun> flushing;
    std::unique_ptr<ClockTimer> drainTimer;
};

PbSwitchboard &pbBoard()
{
    // Reset clears the fields in place, so a reference taken before a co_await stays valid after
    // it.
    static PbSwitchboard b;
    return b;
}

Observable<bool> &pbPrefValue()
{
    static Observable<bool> o(false);
    return o;
}

Observable<std::optional<QString>> &pbLastReportValue()
{
    static Observable<std::optional<QString>> o;
    return o;
}

bool pbEnvOn(const QString &text)
{
    const QString t = text.trimmed().toLower();
    return t == QLatin1String("1") || t == QLatin1String("true") || t == QLatin1String("yes") || t == QLatin1String("on");
}

// Has to run after a change to loaded, env or the preference; the other functions read the stored
// result.
void pbResolve()
{
    PbSwitchboard &b = pbBoard();
    b.mode = resolvePlaybackDiagMode(b.loaded, b.env, pbPrefValue().value());
}

bool pbAbsolutePath(const QString &p)
{
    static const QRegularExpression drive(QStringLiteral("^[A-Za-z]:[\\\\/]"));
    return p.startsWith(QLatin1Char('/')) || drive.match(p).hasMatch();
}

// The line sink. Lines are written straight through while nothing is held and no flush runs;
// otherwise they wait in order for the next drain.

void pbSinkDies()
{
    PbSwitchboard &b = pbBoard();
    b.sinkDead = true;
    b.held.clear();
    if (b.drainTimer)
        b.drainTimer->cancel();
}

// False means either busy or dead; callers look at sinkDead to tell them apart. An exception
// counts as a broken console.
bool pbTryWrite(const QString &line)
{
    PbSwitchboard &b = pbBoard();
    try {
        PbConsole &console = PlaybackDiag::hooks().console();
        if (!b.doneWatched) {
            // Registered once, before the first write. A console hook replaced after that is not
            // watched until resetForTests.
            b.doneWatched = true;
            const quint64 generation = b.generation;
            console.onDone([generation] {
                if (pbBoard().generation == generation)
                    pbSinkDies();
            });
        }
        switch (console.writeLine(line)) {
        case PbConsole::Write::ok:
            return true;
        case PbConsole::Write::busy:
            return false;
        case PbConsole::Write::broken:
            break;
        }
    } catch (...) {
    }
    pbSinkDies();
    return false;
}

void pbDrain();

void pbScheduleDrain()
{
    PbSwitchboard &b = pbBoard();
    if (b.flushing || (b.drainTimer && b.drainTimer->isActive()))
        return;
    // The timer takes the clock hook once, when first needed, so a test installs its clock before
    // a line is held.
    if (!b.drainTimer)
        b.drainTimer = std::make_unique<ClockTimer>(PlaybackDiag::hooks().clock());
    b.drainTimer->start(kPbDrainDelay, [] { pbDrain(); });
}

void pbDrain()
{
    PbSwitchboard &b = pbBoard();
    // A flush in flight drains when it ends.
    if (b.flushing)
        return;
    while (!b.held.empty() && !b.sinkDead) {
        // A copy, since a failing write can clear the queue. The line leaves the front only once
        // written, which keeps the order when the console is busy.
        const QString line = b.held.front();
        if (!pbTryWrite(line)) {
            if (!b.sinkDead)
                pbScheduleDrain();
            return;
        }
        b.held.pop_front();
    }
}

void pbStdoutLine(const QString &line)
{
    PbSwitchboard &b = pbBoard();
    if (b.sinkDead)
        return;
    // A line written straight past held ones, or during a flush, would break the order.
    if (!b.flushing && b.held.empty() && pbTryWrite(line))
        return;
    if (b.sinkDead)
        return;
    if (b.held.size() < kPbMaxHeldLines)
        b.held.push_back(line);
    pbScheduleDrain();
}

bool pbOutIsDefault()
{
    using Writer = void (*)(const QString &);
    // target() gives a pointer only when the hook holds a plain function of this type, so a test's
    // lambda counts as not default.
    const Writer *writer = PlaybackDiag::hooks().out.target<Writer>();
    return writer && *writer == &pbStdoutLine;
}

QCoro::Task<void> pbRunFlush(std::shared_ptr<PbFlushRun> run, quint64 generation)
{
    try {
        auto flushing = PlaybackDiag::hooks().console().flush();
        co_await std::move(flushing);
    } catch (...) {
    }
    PbSwitchboard &b = pbBoard();
    // A flush that outlived a reset must not touch the new state. The run is cleared first, as
    // pbDrain() returns at once while one is set; the latch opens in either case, so waiters are
    // not left hanging.
    if (b.generation == generation && b.flushing == run) {
        b.flushing.reset();
        pbDrain();
    }
    run->done.open();
}

// The report queue's defaults: the crash log stores and sends the parts.

QCoro::Task<int> pbQueueViaCrashLog(QStringList parts)
{
    if (CrashLog::journalPath().isEmpty())
        co_return 0;
    const PendingCrashes before = CrashLog::pending();
    const QStringList fit = pbPartsThatFit(parts, before.bytes);
    for (const QString &part : fit)
        CrashLog::record(QStringLiteral("playback-diag"), part, QString());
    const PendingCrashes after = CrashLog::pending();
    // Counts what the journal gained, not what was handed over: 2 pending before and 5 after gives
    // 3. The clamp covers a journal that shrank in between.
    co_return std::clamp(after.reports - before.reports, 0, int(fit.size()));
}

QCoro::Task<QString> pbDeviceId()
{
    // The same device id the start-up's crash upload sends: the device repository over the
    // app-wide secure store.
    DeviceRepository devices(appSecureStorage());
    auto reading = devices.getOrCreateRawId();
    co_return co_await std::move(reading);
}

QCoro::Task<void> pbSendCrashLog()
{
    auto reading = PlaybackDiag::hooks().deviceId();
    const QString deviceId = co_await std::move(reading);
    auto flushing = CrashLog::flush(AppInfo::version(), deviceId);
    co_await std::move(flushing);
}

PlaybackDiag::Hooks pbDefaultHooks()
{
    PlaybackDiag::Hooks h;
    // Must stay the plain function pointer: pbOutIsDefault() compares against it, and flushOut()
    // does nothing when they differ.
    h.out = &pbStdoutLine;
    h.console = []() -> PbConsole & { return pbStdoutConsole(); };
    h.uploader = &pbQueueViaCrashLog;
    h.sender = &pbSendCrashLog;
    h.deviceId = &pbDeviceId;
    h.clock = []() -> Clock & { return systemClock(); };
    return h;
}

QString pbLoadLine(const PlaybackDiagMode &mode)
{
    // With the preference alone this reads "PBDIAG on (pref; report at the end of each playback;
    // mpv log v)".
    QString line = QStringLiteral("PBDIAG on (") + mode.source + QStringLiteral("; ")
        + (mode.uploads ? QStringLiteral("report at the end of each playback") : QStringLiteral("stdout only"));
    if (mode.verboseMpvLog)
        line += QStringLiteral("; mpv log v");
    if (mode.mainLoad)
        line += QStringLiteral("; main load %1:%2").arg(mode.mainLoad->busyMs).arg(mode.mainLoad->periodMs);
    return line + QLatin1Char(')');
}

} // namespace

std::optional<PbMainLoad> parsePbMainLoad(const std::optional<QString> &text)
{
    if (!text)
        return std::nullopt;
    static const QRegularExpression shape(QStringLiteral("^\\s*([0-9]{1,5})\\s*:\\s*([0-9]{1,6})\\s*$"));
    const QRegularExpressionMatch m = shape.match(*text);
    if (!m.hasMatch())
        return std::nullopt;
    const int busy = m.captured(1).toInt();
    const int period = m.captured(2).toInt();
    // "40:100" passes; "100:100" does not, as the loop would have no idle time left.
    if (busy < 1 || busy > 5000 || period < 20 || period > 600'000 || busy >= period)
        return std::nullopt;
    return PbMainLoad{busy, period};
}

PlaybackDiagMode resolvePlaybackDiagMode(bool loaded, const QProcessEnvironment &env, bool pref)
{
    if (!loaded)
        return PlaybackDiagMode::off();
    const bool envOn = pbEnvOn(env.value(QStringLiteral("ZELVOVIEW_PLAYBACK_DIAG")));
    const bool autoplay = !env.value(QStringLiteral("ZELVOVIEW_DIAG_PLAY_URL")).trimmed().isEmpty();
    if (!envOn && !autoplay && !pref)
        return PlaybackDiagMode::off();

    PlaybackDiagMode mode;
    mode.on = true;
    // Autoplay wins over the other two: its runs are not uploaded, even when the preference is on.
    mode.uploads = !autoplay;
    mode.verboseMpvLog = env.value(QStringLiteral("ZELVOVIEW_PLAYBACK_DIAG_MPVLOG")).trimmed().toLower() != QLatin1String("warn");
    // The source matters later: only "pref" makes submitReport() switch the preference off, so
    // with the variable also set it stays on.
    mode.source = autoplay ? QStringLiteral("autoplay") : envOn ? QStringLiteral("env") : QStringLiteral("pref");
    if (autoplay && env.contains(QStringLiteral("ZELVOVIEW_DIAG_MAIN_LOAD")))
        mode.mainLoad = parsePbMainLoad(env.value(QStringLiteral("ZELVOVIEW_DIAG_MAIN_LOAD")));
    return mode;
}

DiagTestSwitches diagTestSwitchesFromEnv(const QProcessEnvironment &env, bool allowed)
{
    DiagTestSwitches s;
    if (!allowed)
        return s;
    const QString url = env.value(QStringLiteral("ZELVOVIEW_DIAG_PLAY_URL")).trimmed().toLower();
    if (!url.startsWith(QLatin1String("http://")) && !url.startsWith(QLatin1String("https://")))
        return s;

    static const QRegularExpression valueShape(QStringLiteral("^[a-z0-9.]{1,8}$"));
    const QStringList pieces = env.value(QStringLiteral("ZELVOVIEW_DIAG_MPV_OPTS")).split(QLatin1Char(','));
    for (const QString &piece : pieces) {
        const qsizetype eq = piece.indexOf(QLatin1Char('='));
        if (eq <= 0)
            continue;
        const QString name = piece.left(eq).trimmed();
        const QString value = piece.mid(eq + 1).trimmed();
        const bool known = name == QLatin1String("cache-pause") || name == QLatin1String("cache-pause-initial")
            || name == QLatin1String("cache-pause-wait");
        // A name given twice keeps its last value. "3.5" and "yes" match the shape; capitals do
        // not.
        if (known && valueShape.match(value).hasMatch())
            s.mpvOptions.insert(name, value);
    }

    const QString logPath = env.value(QStringLiteral("ZELVOVIEW_DIAG_MPV_LOG")).trimmed();
    if (!logPath.isEmpty() && logPath.size() <= 400 && !logPath.contains(QLatin1Char('\n')) && pbAbsolutePath(logPath))
        s.mpvLogPath = logPath;

    s.softwareVideo = env.value(QStringLiteral("ZELVOVIEW_DIAG_SW_VIDEO")) == QLatin1String("1");
    return s;
}

const DiagTestSwitches &DiagTestSwitches::instance()
{
    static const DiagTestSwitches s = diagTestSwitchesFromEnv(QProcessEnvironment::systemEnvironment(), true);
    return s;
}

PlaybackDiag::Hooks &PlaybackDiag::hooks()
{
    static Hooks h = pbDefaultHooks();
    return h;
}

void PlaybackDiag::resetForTests()
{
    hooks() = pbDefaultHooks();
    PbSwitchboard &b = pbBoard();
    // From here a late flush, console callback or report sees a foreign generation and leaves the
    // fresh state alone.
    ++b.generation;
    b.loaded = false;
    b.mode = PlaybackDiagMode::off();
    b.env.clear();
    b.prefs = nullptr;
    b.reportInFlight = false;
    b.reportsThisRun = 0;
    b.streams.clear();
    b.held.clear();
    b.sinkDead = false;
    b.doneWatched = false;
    if (b.flushing)
        b.flushing->done.open();
    b.flushing.reset();
    b.drainTimer.reset();
    pbPrefValue().setValue(false);
    pbLastReportValue().setValue(std::nullopt);
}

QCoro::Task<void> PlaybackDiag::load(PreferencesStore &prefs)
{
    return load(prefs, QProcessEnvironment::systemEnvironment());
}

QCoro::Task<void> PlaybackDiag::load(PreferencesStore &prefs, QProcessEnvironment env)
{
    PbSwitchboard &b = pbBoard();
    b.loaded = true;
    try {
        b.env = std::move(env);
        b.prefs = &prefs;
        // pbResolve() reads this value, so it is set first. A failure further down leaves the mode
        // off but loaded true, so a later setPref() can still switch it on.
        pbPrefValue().setValue(prefs.getBool(kPbPrefKey).value_or(false));
        pbResolve();
        if (b.mode.on)
            hooks().out(pbLoadLine(b.mode));
    } catch (...) {
        b.mode = PlaybackDiagMode::off();
    }
    co_return;
}

bool PlaybackDiag::forcedByEnv()
{
    // Looks at the stored environment, not the mode: autoplay does not count, and before load()
    // the answer is false.
    return pbEnvOn(pbBoard().env.value(QStringLiteral("ZELVOVIEW_PLAYBACK_DIAG")));
}

QCoro::Task<void> PlaybackDiag::setPref(bool on)
{
    // The choice takes effect before it is saved, and a store that is gone or fails leaves it
    // valid for this run only.
    pbPrefValue().setValue(on);
    pbResolve();
    try {
        if (PreferencesStore *prefs = pbBoard().prefs)
            prefs->setBool(kPbPrefKey, on);
    } catch (...) {
    }
    co_return;
}

const Observable<bool> &PlaybackDiag::pref()
{
    return pbPrefValue();
}

const Observable<std::optional<QString>> &PlaybackDiag::lastReport()
{
    return pbLastReportValue();
}

const PlaybackDiagMode &PlaybackDiag::mode()
{
    return pbBoard().mode;
}

bool PlaybackDiag::enabled()
{
    return pbBoard().mode.on && !pbBoard().reportInFlight;
}

bool PlaybackDiag::recordsPlayer(bool desktop, bool fullPlayer)
{
    return desktop && fullPlayer && enabled();
}

bool PlaybackDiag::verboseMpvLog()
{
    return pbBoard().mode.verboseMpvLog;
}

bool PlaybackDiag::uploads()
{
    return pbBoard().mode.uploads;
}

void PlaybackDiag::note(const QString &kind, const QString &detail)
{
    // Tests mode.on rather than enabled(), so open recordings still get notes while a report is
    // being queued.
    if (pbBoard().mode.on)
        PlaybackDiagRecorder::noteOpenRecorders(kind, detail);
}

void PlaybackDiag::trackStream(const void *engine, bool open)
{
    PbSwitchboard &b = pbBoard();
    if (open) {
        if (b.mode.on)
            b.streams.insert(engine);
    } else {
        b.streams.remove(engine);
    }
}

int PlaybackDiag::openStreams()
{
    return static_cast<int>(pbBoard().streams.size());
}

void PlaybackDiag::out(const QString &line)
{
    try {
        hooks().out(line);
    } catch (...) {
        // Diagnostics never fail their caller.
    }
}

QCoro::Task<void> PlaybackDiag::flushOut()
{
    PbSwitchboard &b = pbBoard();
    if (b.sinkDead || !pbOutIsDefault())
        co_return;
    if (!b.flushing) {
        b.flushing = std::make_shared<PbFlushRun>();
        auto running = pbRunFlush(b.flushing, b.generation);
        Q_UNUSED(running); // settles the run by itself
    }
    // pbRunFlush() may have finished within the call above and cleared b.flushing, so a null run
    // means there is nothing to wait for.
    const std::shared_ptr<PbFlushRun> run = b.flushing;
    if (!run || run->done.isOpen())
        co_return;
    try {
        auto waiting = withTimeout(run->done.wait(), kPbFlushLimit, hooks().clock());
        co_await std::move(waiting);
    } catch (...) {
    }
}

QCoro::Task<int> PlaybackDiag::submitReport(QStringList parts, QString reportId)
{
    PbSwitchboard &b = pbBoard();
    if (!b.mode.uploads)
        co_return -1;
    if (b.reportsThisRun >= kReportsPerRun)
        co_return -2;

    // Taken before the first wait. prefMode too must be fixed now, since setPref(false) rewrites
    // mode.source.
    const quint64 generation = b.generation;
    const bool prefMode = b.mode.source == QLatin1String("pref");
    // The slot is taken before the upload, so overlapping calls cannot pass the limit together; it
    // is given back when nothing was queued.
    ++b.reportsThisRun;
    if (prefMode)
        b.reportInFlight = true;

    int queued = 0;
    try {
        auto uploading = hooks().uploader(parts.mid(0, kPbMaxReportParts));
        queued = co_await std::move(uploading);
    } catch (...) {
        queued = 0;
    }
    // The counter and flags now belong to a new state, so they are left as they are.
    if (pbBoard().generation != generation)
        co_return queued; // reset by a test meanwhile

    if (queued < 1)
        --b.reportsThisRun;
    // One success ends preference mode: the id is published and the preference goes off. With 0
    // queued it stays on, and a later playback can try again.
    if (prefMode && queued > 0) {
        pbLastReportValue().setValue(reportId);
        auto switchingOff = setPref(false);
        co_await std::move(switchingOff);
    }
    if (prefMode)
        b.reportInFlight = false;
    // Sending comes last and its failure changes nothing: the count of queued parts is still
    // returned.
    if (queued > 0) {
        try {
            auto sending = hooks().sender();
            co_await std::move(sending);
        } catch (...) {
        }
    }
    co_return queued;
}

QStringList pbPartsThatFit(const QStringList &parts, qint64 usedBytes)
{
    QStringList fit;
    qint64 total = usedBytes;
    for (const QString &part : parts.mid(0, kPbMaxReportParts)) {
        // A part of 1000 characters with 20 line feeds costs 1276.
        total += part.size() + part.count(QLatin1Char('\n')) + 256;
        // Stops at the first part that does not fit, even if a later one would, so what is queued
        // is the unbroken beginning of the report.
        if (total > CrashLog::kMaxBytes)
            break;
        fit.append(part);
    }
    return fit;
}

} // namespace zv
