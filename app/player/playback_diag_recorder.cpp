/*
 * Follows one playback at a time per recorder and turns player events, mpv property samples,
 * UI-thread lag and frame times into PBDIAG lines and, for longer playbacks, a report. The public
 * methods forward to a shared Impl that holds the open session; events change its state at once,
 * while a property batch about once a second closes a period and yields a line. Batches come from
 * a sampling thread or, failing that, from a UI-thread timer. The state has no lock and belongs to
 * the UI thread. Stop leaves a playback the same stream can resume; end totals it and drops it.
 */
#include "player/playback_diag_recorder.h"

#include "core/app_info.h"
#include "core/async/clock.h"
#include "core/async/clock_timer.h"
#include "core/async/ready_latch.h"
#include "core/async/timeout.h"
#include "player/mpv_core.h"
#include "player/pb_format.h"
#include "player/pb_mpv_sampler.h"
#include "player/pb_recorder_periods.h"
#include "player/pb_recorder_session.h"
#include "player/pb_report.h"
#include "player/playback_diag.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QPointer>
#include <QQuickWindow>
#include <QScreen>
#include <QSysInfo>
#include <QThread>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>

namespace zv {

// The outcome of one sampling start: the stop that may come first waits for it, then stops
// the sampler it produced.
struct PbSamplerStart
{
    // Opened on each way out of runSamplingStart, also when no sampler came of it, so a stop that
    // waits here is not left hanging. The sampler stays null when the start failed or went stale.
    ReadyLatch done;
    std::shared_ptr<PbMpvSampler> sampler;
};

namespace {

using RecImpl = PlaybackDiagRecorder::Impl;

// With 60 first and 40 last events kept, event 101 pushes out event 61: the list holds 1 to 60 and
// 62 to 101, and eventsLeftOut becomes 1.
constexpr int kRecFirstEventsKept = 60;
constexpr int kRecLastEventsKept = 40;
// Past this count an event still changes the session's state and is counted, but it is neither
// printed nor kept.
constexpr int kRecEventsPrinted = 5'000;
constexpr std::int64_t kRecEofPauseMs = 1'500;
constexpr std::int64_t kRecMpvEventEveryMs = 2'000;
// Batches normally close a period about once a second. When none has come for this long, the lag
// probe closes the period without one, so lines keep coming while mpv reads hang.
constexpr std::int64_t kRecPeriodWithoutSampleMs = 2'500;
constexpr std::int64_t kRecSeekWithoutActionMs = 2'500;
// A playback shorter than this gets its total line but no report.
constexpr std::int64_t kRecReportPlayedMs = 20'000;
constexpr std::int64_t kRecInfoRepeatMs = 60'000;
constexpr auto kRecHandleLimit = std::chrono::seconds(10);
constexpr auto kRecSamplerStopLimit = std::chrono::seconds(3);
constexpr auto kRecReportLimit = std::chrono::seconds(6);
constexpr auto kRecProbeTick = std::chrono::milliseconds(100);

const QString kRecUnavailable = QStringLiteral("mpv reads on the UI thread (sampling thread unavailable)");
const QString kRecThreadEnded = QStringLiteral("sampling thread ended; mpv reads on the UI thread");
const QString kRecEofPauseText = QStringLiteral("the pause just before was mpv keep-open at the end, not a pause toggle");

// Runs a task on by itself; nothing the recorder does may fail its caller.
void recDetach(QCoro::Task<void> task)
{
    // The task is handed over as a parameter, not a capture: the lambda object dies at the end of
    // this statement, while its parameters live on in the coroutine frame. Dropping the outer Task
    // object does not cancel the coroutine.
    auto running = [](QCoro::Task<void> t) -> QCoro::Task<void> {
        try {
            co_await std::move(t);
        } catch (...) {
        }
    }(std::move(task));
    Q_UNUSED(running);
}

// The sampling thread's callbacks may come from that thread; the recorder lives on the UI one.
void recOnUiThread(std::function<void()> fn)
{
    // Without an application object there is no event loop to post to, so the call is dropped. On
    // the UI thread the function runs at once, before this returns; from another thread it runs
    // later, in posting order.
    QCoreApplication *app = QCoreApplication::instance();
    if (!app)
        return;
    if (QThread::currentThread() == app->thread())
        fn();
    else
        QMetaObject::invokeMethod(app, std::move(fn), Qt::QueuedConnection);
}

// The one-letter mark an action leaves in its period's line and in the session's totals. A null
// QChar means the event is no action, so it neither resets the tracker nor moves lastAction.
QChar recActionLetter(const QString &name)
{
    if (name == QLatin1String("seek"))
        return u'A';
    if (name == QLatin1String("seekroll"))
        return u'R';
    if (name == QLatin1String("reload"))
        return u'L';
    if (name == QLatin1String("retry") || name == QLatin1String("reopen"))
        return u'T';
    if (name == QLatin1String("open"))
        return u'O';
    return {};
}

// These names start the stream afresh, so record() treats the player as opening until the next
// "playing on". Seeks are actions too but keep the stream, hence the separate test.
bool recOpensAgain(const QString &name)
{
    return name == QLatin1String("open") || name == QLatin1String("reload") || name == QLatin1String("retry")
        || name == QLatin1String("reopen");
}

// A linear search over a short list keeps the letters in the order they were first used, which a
// hash would lose.
void recCountAction(PbSession &s, QChar letter)
{
    for (auto &entry : s.actionCounts) {
        if (entry.first == letter) {
            ++entry.second;
            return;
        }
    }
    s.actionCounts.append({letter, 1});
}

// Missing and NaN both become "-", so a number that could not be read is not mistaken for zero.
QString recReal(const std::optional<double> &value, int decimals)
{
    return value && !std::isnan(*value) ? QString::number(*value, 'f', decimals) : QStringLiteral("-");
}

// The ratios are rounded to whole numbers, so screens at 1.25 and 2.0 give "1/2". Screens exist
// only under a QGuiApplication, so a plain core application gives "-".
QString recDisplayRatios()
{
    if (!qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
        return QStringLiteral("-");
    QStringList ratios;
    for (const QScreen *screen : QGuiApplication::screens())
        ratios.append(QString::number(std::llround(screen->devicePixelRatio())));
    return ratios.isEmpty() ? QStringLiteral("-") : ratios.join(u'/');
}

// Folds a missing reader, an exception and an empty string into "no value", so one bad property
// does not end the whole round of reads.
QCoro::Task<std::optional<QString>> recSafeRead(PlaybackDiagRecorder::PropertyReader reader, QString name)
{
    std::optional<QString> value;
    if (reader) {
        try {
            value = co_await reader(name);
        } catch (...) {
            value.reset();
        }
    }
    if (value && value->isEmpty())
        value.reset();
    co_return value;
}

struct RecHandleRace
{
    // Set once the waiting side has given up. The fetch looks at it after the provider answers and
    // so knows whether somebody still takes the handle.
    bool abandoned = false;
};

// The provider's handle within 10 s, or null. A handle that comes after the limit is nobody's,
// so it is given back to libmpv at once.
QCoro::Task<mpv_handle *> recFetchHandle(PlaybackDiagRecorder::HandleProvider handles, Clock &clock)
{
    if (!handles)
        co_return nullptr;
    auto race = std::make_shared<RecHandleRace>();
    // The provider and the race are passed by value because this coroutine may outlive its caller:
    // after a timeout the caller returns, and the fetch still has to receive the late handle and
    // destroy it.
    auto fetch = [](PlaybackDiagRecorder::HandleProvider provider, std::shared_ptr<RecHandleRace> r) -> QCoro::Task<mpv_handle *> {
        mpv_handle *h = nullptr;
        try {
            h = co_await provider();
        } catch (...) {
            h = nullptr;
        }
        if (r->abandoned && h) {
            destroyMpvClient(h);
            h = nullptr;
        }
        co_return h;
    };
    mpv_handle *handle = nullptr;
    bool failed = false;
    try {
        handle = co_await withTimeout(fetch(handles, race), std::chrono::duration_cast<std::chrono::milliseconds>(kRecHandleLimit), clock);
    } catch (...) {
        failed = true;
    }
    // A provider that throws does not get here, since fetch turns that into null. This branch is
    // for the timeout or a failure of the wait itself.
    if (failed) {
        race->abandoned = true;
        handle = nullptr;
    }
    co_return handle;
}

// Finished hand-overs are forgotten, so a long-lived engine keeps only those still under way.
void recPrune(QList<std::shared_ptr<ReadyLatch>> &latches)
{
    latches.removeIf([](const std::shared_ptr<ReadyLatch> &l) { return l->isOpen(); });
}

// Waits for the latches one after another under a single limit for the whole list. Running into
// the limit is not an error for the caller: the wait just ends and the work goes on by itself.
QCoro::Task<void> recWaitAll(QList<std::shared_ptr<ReadyLatch>> &latches, std::chrono::milliseconds limit, Clock &clock)
{
    recPrune(latches);
    if (latches.isEmpty())
        co_return;
    // Takes its own copy of the list, because the member list can be pruned or appended to while
    // this waits.
    auto all = [](QList<std::shared_ptr<ReadyLatch>> list) -> QCoro::Task<void> {
        for (const auto &latch : list)
            co_await latch->wait();
    };
    try {
        co_await withTimeout(all(latches), limit, clock);
    } catch (...) {
    }
}

} // namespace

struct PlaybackDiagRecorder::Impl : std::enable_shared_from_this<PlaybackDiagRecorder::Impl>
{
    Impl(PropertyReader r, HandleProvider h, Clock &c) : reader(std::move(r)), handles(std::move(h)), clock(c) {}

    // The fallback way to mpv's properties, used when no sampling thread runs.
    PropertyReader reader;
    HandleProvider handles;
    // Held by reference and also used by work under way, so the clock has to outlive the recorder
    // and its pending sampling start.
    Clock &clock;
    int instance = 0;
    int playbackCounter = 0;
    // Numbers the sessions of this recorder. Asynchronous work remembers the serial it began with
    // and compares it after each wait, which tells an old playback from a new one.
    std::uint64_t serials = 0;
    std::unique_ptr<PbSession> session;
    // True while a round of UI-thread reads is under way. The timer fires each second whether or
    // not the last round is done, so a slow mpv would otherwise pile up rounds.
    bool samplingBusy = false;
    bool disposed = false;
    // One latch per sampler hand-over still under way. samplerStopped() waits on them, so a caller
    // can know when the samplers have let go of mpv.
    QList<std::shared_ptr<ReadyLatch>> samplerStops;
    QList<std::shared_ptr<ReadyLatch>> reportSends;

    std::int64_t monoMs() const { return clock.monotonicMicros() / 1000; }
    // Milliseconds since the playback began, on the monotonic clock, so a change of the wall clock
    // does not bend the timeline. It reads session without a check: callers make sure there is
    // one.
    std::int64_t tNow() const { return monoMs() - session->start; }
    QString wallClock(bool withMs) const
    {
        return clock.now().toString(withMs ? QStringLiteral("HH:mm:ss.zzz") : QStringLiteral("HH:mm:ss"));
    }
    // A stopped session is kept but not open, so that the same stream can go on with it. Most
    // feeds test this first and ignore what arrives after a stop.
    bool open() const { return session && !session->closed; }
    // The serial catches a new playback, the generation a stop or restart of sampling within the
    // same one. A late callback has to match both before it may touch the session.
    bool current(std::uint64_t serial, int generation) const
    {
        return open() && session->serial == serial && session->generation == generation;
    }

    void begin(const Begin &b);
    void continuePlayback(const Begin &b);
    void record(const QString &name, const QString &detail = {}, std::optional<Duration> target = std::nullopt);
    bool takeBackEofPause(std::int64_t t);
    void onPlaying(bool playing, bool notAsked);
    void onBuffering(bool on);
    void onPosition(Duration position);
    void onCacheEnd(Duration cacheEnd);
    void onMpvLog(const QString &prefix, const QString &level, const QString &text);
    void onMpvError(const QString &text, bool beforeFirstFrame, bool benign);
    void stop(const QString &caller);
    void end(const QString &reason);
    void dispose();
    void join();
    void leave();

    void onLag(std::int64_t lag);
    void onFrame(double ms);

    void startSampling();
    void stopSampling();
    void startMainTimer();
    void onHelperBatch(std::uint64_t serial, int generation, const PbHelperBatch &batch);
    void helperDied(std::uint64_t serial, int generation);
    void onBatch(const PbBatch &batch);
    void info(const PbBatch &batch);
    void closePeriod(std::int64_t t, const PbBatch *batch, bool last);
    void fromBatch(PbSecond &r, const PbBatch &batch);
    void finishLines(std::int64_t t);
    void printLine(const PbSecond &r);
    void sendReport(std::unique_ptr<PbSession> s, const QString &totalLine, const QString &reason);

    static QCoro::Task<void> runSamplingStart(std::weak_ptr<Impl> weak, std::uint64_t serial, int generation,
                                              std::shared_ptr<PbSamplerStart> start);
    static QCoro::Task<void> sample(std::weak_ptr<Impl> weak);
    static QCoro::Task<void> readOnce(std::weak_ptr<Impl> weak, std::uint64_t serial);
};

namespace {

// Recorders with an open playback, in the order they opened.
QList<RecImpl *> &recActive()
{
    // A function-local static is built on first use, so it does not depend on the order in which
    // other statics are set up.
    static QList<RecImpl *> active;
    return active;
}

// The process-wide probe: main-thread lag every 100 ms, frame times of the app's windows and
// the application's lifecycle, for every recorder with an open playback. UI thread only; the
// frame signals come from the render thread and are handed over as messages.
class RecProbe
{
public:
    static RecProbe &instance()
    {
        static RecProbe probe;
        return probe;
    }

    bool running() const { return m_tick != nullptr; }

    // Joining twice is harmless. The first member starts the probe and lends it its clock; later
    // members share that clock.
    void join(RecImpl *member)
    {
        if (m_members.contains(member))
            return;
        m_members.append(member);
        if (m_members.size() == 1)
            start(member->clock);
    }

    void leave(RecImpl *member)
    {
        if (!m_members.removeOne(member))
            return;
        if (m_members.isEmpty())
            stop();
    }

    // Frame messages are queued from the render thread and may arrive after the probe stopped or
    // restarted. The run number they carry then no longer matches and they are dropped.
    void frame(double ms, int run)
    {
        if (run != m_run)
            return;
        // Walks a copy and checks membership again before each call, since a member's handler may
        // make recorders join or leave and so change the list under the loop.
        for (RecImpl *m : QList<RecImpl *>(m_members))
            if (m_members.contains(m))
                m->onFrame(ms);
    }

private:
    static std::int64_t steadyMicros()
    {
        using namespace std::chrono;
        return duration_cast<microseconds>(steady_clock::now().time_since_epoch()).count();
    }

    void start(Clock &clock)
    {
        // Both start and stop raise the run number, so a message from an earlier run cannot match
        // a later one.
        ++m_run;
        m_clock = &clock;
        m_startMicros = clock.monotonicMicros();
        m_lastTick = 0;
        // The parts of the probe are set up in separate try blocks, so a timer that can't start
        // does not cost the recorders their frame times or lifecycle events.
        try {
            m_tick = std::make_unique<ClockTimer>(clock);
            m_tick->startPeriodic(kRecProbeTick, [this] { tick(); });
        } catch (...) {
        }
        try {
            // An artificial load asked for by the diagnostics mode. With a busy time of 30 and a
            // period of 100 it would block the UI thread for 30 ms in each 100 ms, which then
            // shows up in the lag figures.
            if (const auto load = PlaybackDiag::mode().mainLoad) {
                const int busyMs = load->busyMs;
                m_load = std::make_unique<ClockTimer>(clock);
                // The load must really hold the UI thread, so it spins on the process clock.
                m_load->startPeriodic(std::chrono::milliseconds(load->periodMs), [busyMs] {
                    const std::int64_t until = steadyMicros() + std::int64_t(busyMs) * 1000;
                    while (steadyMicros() < until) {
                    }
                });
            }
        } catch (...) {
        }
        // Receiver for the signal connections made below. Destroying it in stop() disconnects them
        // together, without a list of connections to keep.
        m_context = std::make_unique<QObject>();
        try {
            if (auto *app = qobject_cast<QGuiApplication *>(QCoreApplication::instance())) {
                for (QWindow *w : QGuiApplication::topLevelWindows())
                    watchWindow(qobject_cast<QQuickWindow *>(w));
                // Windows created after the start are not in the list walked above; they are
                // picked up when they first gain the focus.
                QObject::connect(app, &QGuiApplication::focusWindowChanged, m_context.get(),
                                 [this](QWindow *w) { watchWindow(qobject_cast<QQuickWindow *>(w)); });
            }
        } catch (...) {
        }
        try {
            if (auto *app = qobject_cast<QGuiApplication *>(QCoreApplication::instance())) {
                QObject::connect(app, &QGuiApplication::applicationStateChanged, m_context.get(),
                                 [this](Qt::ApplicationState state) { lifecycle(state); });
            }
            // Needs only a core application, unlike the state changes above, so the quit is
            // recorded in programs without windows too.
            if (auto *app = QCoreApplication::instance())
                QObject::connect(app, &QCoreApplication::aboutToQuit, m_context.get(),
                                 [this] { lifecycleName(QStringLiteral("detached")); });
        } catch (...) {
        }
    }

    void stop()
    {
        ++m_run;
        m_tick.reset();
        m_load.reset();
        m_context.reset(); // drops every connection made for this run
        m_windows.clear();
        m_clock = nullptr;
    }

    void tick()
    {
        if (!m_clock)
            return;
        const std::int64_t now = m_clock->monotonicMicros() - m_startMicros;
        // The ticks are due 100 ms apart, so what exceeds that is the time the UI thread was held
        // up. A tick 350 ms after the last gives a lag of 250; one that comes early gives 0, not a
        // negative lag.
        const std::int64_t lag = std::max<std::int64_t>(0, std::llround(double(now - m_lastTick) / 1000.0) - 100);
        m_lastTick = now;
        for (RecImpl *m : QList<RecImpl *>(m_members))
            if (m_members.contains(m))
                m->onLag(lag);
    }

    // A frame runs from the scene's synchronisation to its swap. Both come on the render
    // thread, so the time is taken there on the process clock and handed to the UI thread.
    void watchWindow(QQuickWindow *window)
    {
        if (!window || m_windows.contains(window))
            return;
        m_windows.append(window);
        // Shared by the two handlers below, so it lives as long as either connection does. The
        // value -1 means that no frame has begun.
        auto began = std::make_shared<std::atomic<std::int64_t>>(-1);
        const int run = m_run;
        // The direct connection is essential: the context object lives on the UI thread, so a
        // default connection would queue the handler there and measure the wait in the queue
        // instead of the frame.
        QObject::connect(window, &QQuickWindow::beforeSynchronizing, m_context.get(),
                         [began] { began->store(steadyMicros()); }, Qt::DirectConnection);
        QObject::connect(window, &QQuickWindow::frameSwapped, m_context.get(), [began, run] {
            // Taking the start time also clears it, so a swap without a synchronisation before it
            // is skipped and no start is used for two frames.
            const std::int64_t at = began->exchange(-1);
            if (at < 0)
                return;
            const double ms = double(steadyMicros() - at) / 1000.0;
            recOnUiThread([ms, run] { RecProbe::instance().frame(ms, run); });
        }, Qt::DirectConnection);
    }

    void lifecycle(Qt::ApplicationState state)
    {
        switch (state) {
        case Qt::ApplicationActive:
            lifecycleName(QStringLiteral("resumed"));
            break;
        case Qt::ApplicationInactive:
            lifecycleName(QStringLiteral("inactive"));
            break;
        case Qt::ApplicationHidden:
            lifecycleName(QStringLiteral("hidden"));
            break;
        case Qt::ApplicationSuspended:
            lifecycleName(QStringLiteral("paused"));
            break;
        }
    }

    void lifecycleName(const QString &name)
    {
        for (RecImpl *m : QList<RecImpl *>(m_members))
            if (m_members.contains(m))
                m->record(QStringLiteral("lifecycle"), name);
    }

    QList<RecImpl *> m_members;
    Clock *m_clock = nullptr;
    std::int64_t m_startMicros = 0;
    std::int64_t m_lastTick = 0;
    int m_run = 0;
    std::unique_ptr<ClockTimer> m_tick;
    std::unique_ptr<ClockTimer> m_load;
    std::unique_ptr<QObject> m_context;
    QList<QPointer<QQuickWindow>> m_windows;
};

} // namespace

// Membership

void RecImpl::join()
{
    // Joining happens at the start of a playback and again when a stopped one is resumed, so the
    // check keeps a recorder from being listed twice.
    if (!recActive().contains(this))
        recActive().append(this);
    RecProbe::instance().join(this);
}

void RecImpl::leave()
{
    recActive().removeOne(this);
    RecProbe::instance().leave(this);
}

// Playbacks

void RecImpl::begin(const Begin &b)
{
    if (disposed)
        return;
    const QString kind = b.live ? QStringLiteral("live") : b.networkVod ? QStringLiteral("vod") : QStringLiteral("local");
    if (session) {
        // The URL text itself decides: two URLs may share a hash code.
        if (session->url == b.url && session->kind == kind) {
            continuePlayback(b);
            return;
        }
        // Another URL or kind ends the old playback first, even a stopped one, so its total line
        // comes out before the new header.
        end(QStringLiteral("new-stream"));
    }
    // Tested only after the old session was dealt with: a playback begun while diagnostics were on
    // is still continued or ended properly once they are off.
    if (!PlaybackDiag::enabled())
        return;

    auto s = std::make_unique<PbSession>();
    // The serial is for the code's own comparisons; the id is for readers. The second recorder's
    // third playback is "#2.3".
    s->serial = ++serials;
    s->id = QStringLiteral("#%1.%2").arg(instance).arg(++playbackCounter);
    s->start = monoMs();
    s->url = b.url;
    s->container = pbContainer(b.url);
    s->kind = kind;
    session = std::move(s);
    // The session has to be in place before joining, because the probe's handlers work on it.
    join();

    const PlaybackDiagMode &mode = PlaybackDiag::mode();
    const QString kernel = QSysInfo::kernelVersion();
    const QString os = kernel.isEmpty() ? QStringLiteral("?") : QStringLiteral("linux-") + kernel;
    const qint64 startSecs = std::chrono::duration_cast<std::chrono::seconds>(b.start).count();
    QString header = QStringLiteral("PBDIAG %1 h app=%2 os=%3 cpus=%4 kind=%5 host=%6 container=%7 start=%8s hwdec=%9")
                         .arg(session->id, pbTok(AppInfo::version(), 24), pbTok(os, 60))
                         .arg(std::max(0, QThread::idealThreadCount()))
                         .arg(kind, pbTok(pbHost(b.url), 60), session->container)
                         .arg(startSecs)
                         .arg(pbTok(b.hwdec));
    header += QStringLiteral(" deep=%1 variant=%2 ua=%3 hdrs=%4 mode=%5 report=%6")
                  .arg(b.deepBuffer ? QStringLiteral("true") : QStringLiteral("false"),
                       b.variant ? QStringLiteral("true") : QStringLiteral("false"),
                       pbUaTok(b.userAgent.isEmpty() ? std::nullopt : std::optional<QString>(b.userAgent)))
                  .arg(b.headerCount)
                  .arg(mode.source, mode.uploads ? QStringLiteral("end") : QStringLiteral("no"));
    if (mode.verboseMpvLog)
        header += QStringLiteral(" mpvlog=v");
    if (mode.mainLoad)
        header += QStringLiteral(" load=%1:%2").arg(mode.mainLoad->busyMs).arg(mode.mainLoad->periodMs);
    // The header is kept as well as printed, apart from the event lists, so it is not pushed out
    // by later events.
    session->headerLine = header;
    PlaybackDiag::out(header);

    record(QStringLiteral("open"), QStringLiteral("kind=%1 host=%2 container=%3 start=%4s")
                                       .arg(kind, pbHost(b.url), session->container)
                                       .arg(startSecs));
    // Comes last, after the header and the "open" event, so that a sampler problem is reported
    // below them and not before the playback is introduced.
    startSampling();
}

void RecImpl::continuePlayback(const Begin &b)
{
    PbSession &s = *session;
    const std::int64_t t = tNow();
    // A playback that is still open keeps its sampling and its probe membership, and just gets the
    // "reopen" event below. A stopped one gave both up in stop() and has to take them back.
    if (s.closed) {
        s.closed = false;
        // Stopped time is taken off the played time later. Stopped at 30 s, resumed at 50 s and
        // ended at 80 s gives a stoppedTotal of 20 s and 60 s played.
        s.stoppedTotal += std::max<std::int64_t>(0, t - s.stoppedAt);
        s.periodStart = t;
        // Without this the next batch would be compared with one from before the stop, and speeds
        // and drop counts would be worked out across the gap.
        s.previousBatch.reset();
        s.paused = false;
        s.buffering = false;
        join();
        startSampling();
    }
    const qint64 startSecs = std::chrono::duration_cast<std::chrono::seconds>(b.start).count();
    record(QStringLiteral("reopen"), QStringLiteral("the same stream again at %1s%2; this playback continues")
                                         .arg(startSecs)
                                         .arg(b.variant ? QStringLiteral(" (variant)") : QString()));
}

// The single way for an event into the log. State is updated first and the line written second, so
// the print limit does not affect the tracker. A closed session takes nothing but "end".
void RecImpl::record(const QString &name, const QString &detail, std::optional<Duration> target)
{
    if (!session || (session->closed && name != QLatin1String("end")))
        return;
    PbSession &s = *session;
    const std::int64_t t = tNow();

    const QChar letter = recActionLetter(name);
    if (!letter.isNull()) {
        s.lastAction = t;
        // A letter is noted once per period however often the action occurs; the repeats are
        // counted in the session's totals.
        if (!s.period.actions.contains(letter))
            s.period.actions += letter;
        recCountAction(s, letter);
        if (recOpensAgain(name)) {
            // Until the player reports playing, play and pause changes belong to the open and are
            // not counted as pauses. The tracker is halted before its reset, so the gap of an open
            // does not run on as playing time.
            s.opening = true;
            s.tracker.setRunning(false, t);
            s.tracker.resetForOpen(t);
        } else {
            std::optional<std::int64_t> targetMs;
            if (target)
                targetMs = std::chrono::duration_cast<std::chrono::milliseconds>(*target).count();
            s.tracker.resetForSeek(t, targetMs);
        }
    }
    if (name == QLatin1String("first-frame"))
        s.firstFrame = true;
    QString shown = detail;
    // The text is swapped when mpv's pause at the end of the file was counted as a pause nobody
    // asked for. The call also takes that pause out of the counts, so it must run for each
    // "completed".
    if (name == QLatin1String("completed") && takeBackEofPause(t))
        shown = kRecEofPauseText;

    ++s.events;
    if (s.events > kRecEventsPrinted)
        return;
    QString line = QStringLiteral("PBDIAG %1 e t=%2 @%3 %4").arg(s.id, QString::number(double(t) / 1000.0, 'f', 3), wallClock(true), name);
    // The detail may hold text from outside, so it passes through the redaction before it is
    // printed or kept for the report. If nothing is left, the line ends after the event's name.
    const QString redacted = shown.isEmpty() ? QString() : pbRedact(shown);
    if (!redacted.isEmpty())
        line += u' ' + redacted;
    PlaybackDiag::out(line);

    // Cuts the seven characters of "PBDIAG " from the kept copy.
    const QString kept = line.mid(7);
    if (s.firstEvents.size() < kRecFirstEventsKept) {
        s.firstEvents.append(kept);
    } else {
        s.lastEvents.append(kept);
        if (s.lastEvents.size() > kRecLastEventsKept) {
            s.lastEvents.removeFirst();
            ++s.eventsLeftOut;
        }
    }
}

// libmpv keeps the last frame open at the end of a file and reports it as a pause.
bool RecImpl::takeBackEofPause(std::int64_t t)
{
    PbSession &s = *session;
    const auto pause = s.lastUnaskedPause;
    // Cleared whether or not it matches, so one pause is not taken back twice.
    s.lastUnaskedPause.reset();
    if (!pause || t - pause->second > kRecEofPauseMs)
        return false;
    // The pause may lie in the period still being gathered or in one that is closed but waits in
    // pending. A line already printed can't be changed, so then this returns false and the event
    // keeps its own text.
    if (pause->first == s.periodIndex) {
        s.period.unaskedPauses = std::max(0, s.period.unaskedPauses - 1);
        return true;
    }
    for (PbSecond &r : s.pending) {
        if (r.index == pause->first) {
            r.unaskedPauses = std::max(0, r.unaskedPauses - 1);
            return true;
        }
    }
    return false;
}

void RecImpl::onPlaying(bool playing, bool notAsked)
{
    if (!open())
        return;
    PbSession &s = *session;
    const std::int64_t t = tNow();
    QString detail;
    // While the stream opens, mpv's off and on are part of the loading. Only the "on" counts: it
    // ends the open, adds up a pause that was running before it, and lets the tracker expect
    // movement again.
    if (s.opening) {
        if (playing) {
            s.opening = false;
            if (s.paused) {
                s.paused = false;
                s.period.pausedMs += std::max<std::int64_t>(0, t - s.pauseSince);
            }
            s.tracker.setRunning(true, t);
            s.tracker.opened();
            detail = QStringLiteral("on (open done)");
        } else {
            detail = QStringLiteral("off (inside the open)");
        }
    } else {
        // Reports that repeat the present state change no counter and leave lastPlayChange alone,
        // though the event is still recorded below.
        if (!playing && !s.paused) {
            s.paused = true;
            s.pauseSince = t;
            ++s.period.pauses;
            if (notAsked) {
                ++s.period.unaskedPauses;
                // Remembers which period holds the pause, so that a "completed" shortly after can
                // take it back.
                s.lastUnaskedPause = qMakePair(s.periodIndex, t);
            }
            s.lastPlayChange = t;
            s.tracker.setRunning(false, t);
        } else if (playing && s.paused) {
            s.paused = false;
            s.period.pausedMs += std::max<std::int64_t>(0, t - s.pauseSince);
            s.lastPlayChange = t;
            s.tracker.setRunning(true, t);
        }
        detail = playing ? QStringLiteral("on") : notAsked ? QStringLiteral("off NOT-ASKED-BY-APP") : QStringLiteral("off");
    }
    record(QStringLiteral("playing"), detail);
}

void RecImpl::onBuffering(bool on)
{
    if (!open())
        return;
    PbSession &s = *session;
    const std::int64_t t = tNow();
    if (on && !s.buffering) {
        s.buffering = true;
        s.bufferingSince = t;
        ++s.period.bufferingStarts;
    } else if (!on && s.buffering) {
        s.buffering = false;
        // Adds just what remains of the wait: closePeriod() has already booked the earlier part to
        // the periods it crossed and moved bufferingSince forward.
        s.period.bufferingMs += std::max<std::int64_t>(0, t - s.bufferingSince);
    }
    record(QStringLiteral("buffering"), on ? QStringLiteral("on") : QStringLiteral("off"));
}

void RecImpl::onPosition(Duration position)
{
    if (!open())
        return;
    const std::int64_t ms = std::chrono::duration_cast<std::chrono::milliseconds>(position).count();
    session->tracker.pos(tNow(), ms);
    session->lastPosition = ms;
}

void RecImpl::onCacheEnd(Duration cacheEnd)
{
    if (!open())
        return;
    PbSession &s = *session;
    // Without a position there is nothing to measure from, and during a pause or an open the
    // distance says nothing about how close playback came to running dry.
    if (!s.lastPosition || s.paused || s.opening)
        return;
    const double ahead = (double(std::chrono::duration_cast<std::chrono::milliseconds>(cacheEnd).count()) - double(*s.lastPosition)) / 1000.0;
    // The two values arrive separately and may disagree for a while, as after a jump. With the
    // position at 90 s, a cache end of 88 s counts as 0 s ahead, while one of 80 s is 10 s behind
    // and is ignored.
    if (ahead < -5.0)
        return;
    const double counted = std::max(0.0, ahead);
    s.period.leastCacheAhead = s.period.leastCacheAhead ? std::min(*s.period.leastCacheAhead, counted) : counted;
}

void RecImpl::onMpvLog(const QString &prefix, const QString &level, const QString &text)
{
    if (!open())
        return;
    PbSession &s = *session;
    // Counts each line, also those without a known type. Types are counted per period, but an
    // event for the same type is recorded at most once in 2 s, so a burst of messages does not
    // flood the log.
    ++s.period.mpvLogLines;
    const std::optional<QString> type = pbMpvLogType(prefix, level, text);
    if (!type)
        return;
    ++s.period.types[*type];
    const std::int64_t t = tNow();
    const auto printed = s.mpvTypePrinted.constFind(*type);
    if (printed == s.mpvTypePrinted.cend() || t - *printed >= kRecMpvEventEveryMs) {
        s.mpvTypePrinted.insert(*type, t);
        record(QStringLiteral("mpv"), *type);
    }
}

void RecImpl::onMpvError(const QString &text, bool beforeFirstFrame, bool benign)
{
    if (!open())
        return;
    // Goes through the same sorting into types as the log lines, and the raw text is not printed;
    // an unknown message is shown as plain "error".
    QString detail = pbMpvLogType(QString(), QStringLiteral("error"), text).value_or(QStringLiteral("error"));
    if (benign)
        detail += QStringLiteral(" benign");
    if (beforeFirstFrame)
        detail += QStringLiteral(" before-first-frame");
    record(QStringLiteral("mpv-error"), detail);
}

void RecImpl::stop(const QString &caller)
{
    if (!open())
        return;
    // Has to come before closed is set, since record() refuses this event on a closed session. The
    // last lines are likewise finished while the session still counts as open.
    record(QStringLiteral("stop"), caller.isEmpty() ? QStringLiteral("stop()") : QStringLiteral("stop() ") + caller);
    PbSession &s = *session;
    const std::int64_t t = tNow();
    finishLines(t);
    stopSampling();
    s.closed = true;
    s.stoppedAt = t;
    s.paused = false;
    s.opening = false;
    // The tracker is halted and cleared so that the stopped time does not look like a picture that
    // stands still when the stream is resumed.
    s.tracker.setRunning(false, t);
    s.tracker.resetForOpen(t);
    leave();
}

void RecImpl::end(const QString &reason)
{
    if (!session)
        return;
    record(QStringLiteral("end"), reason);
    PbSession &s = *session;
    const std::int64_t t = tNow();
    // A session that was stopped before has already written its lines and let go of its sampler,
    // so only the total remains to be made.
    if (!s.closed) {
        finishLines(t);
        stopSampling();
    }
    // For a stopped session time ends at the stop, not now, so waiting long before the end does
    // not lengthen the playback. Earlier stops are already in stoppedTotal.
    const std::int64_t played = std::max<std::int64_t>(0, (s.closed ? s.stoppedAt : t) - s.stoppedTotal);
    const QString total = pbTotalLine(s, played);
    PlaybackDiag::out(total);
    // Moving the session out marks the recorder as free while the data lives on for the report.
    // The reference s stays valid, as the object itself does not move.
    std::unique_ptr<PbSession> ended = std::move(session);
    leave();

    if (!PlaybackDiag::uploads())
        return;
    if (played >= kRecReportPlayedMs)
        sendReport(std::move(ended), total, reason);
    else
        PlaybackDiag::out(QStringLiteral("PBDIAG %1 report not sent: played %2 s (under 20 s)").arg(ended->id).arg(played / 1000));
}

void RecImpl::dispose()
{
    if (disposed)
        return;
    end(QStringLiteral("dispose"));
    // From here on begin() and sample() return at once, so a disposed recorder can't open a new
    // playback.
    disposed = true;
}

// The probe's feeds

void RecImpl::onLag(std::int64_t lag)
{
    if (!open())
        return;
    PbSession &s = *session;
    s.period.lagMax = std::max(s.period.lagMax, lag);
    // Small delays are normal for a timer, so lags under 20 ms count towards the maximum but not
    // the sum.
    if (lag >= 20)
        s.period.lagSum += lag;
    // At most three LAG events are recorded per period; further ones still show in lagMax and
    // lagSum.
    if (lag >= 250 && s.period.lagEvents < 3) {
        ++s.period.lagEvents;
        const QString pos = s.lastPosition ? QString::number(double(*s.lastPosition) / 1000.0, 'f', 2) : QStringLiteral("-");
        record(QStringLiteral("LAG"), QStringLiteral("%1ms pos=%2").arg(lag).arg(pos));
    }
    const std::int64_t t = tNow();
    // Batches move periodStart forward, so this is reached when sampling has stalled or has not
    // begun yet. The line then lacks mpv's values but still has lag, frames and events.
    if (t - s.periodStart >= kRecPeriodWithoutSampleMs)
        closePeriod(t, nullptr, false);
}

void RecImpl::onFrame(double ms)
{
    if (!open())
        return;
    PbPeriodCounters &p = session->period;
    ++p.frames;
    // The first limit is about one refresh at 60 Hz. The counts overlap: a frame of 60 ms adds to
    // both.
    if (ms > 16.7)
        ++p.framesOver16;
    if (ms > 50.0)
        ++p.framesOver50;
}

// Sampling

void RecImpl::startSampling()
{
    PbSession &s = *session;
    // A new generation makes callbacks of an earlier sampler stale at once, before the new one has
    // even started.
    const int generation = ++s.generation;
    auto start = std::make_shared<PbSamplerStart>();
    s.samplerStart = start;
    // Runs detached and holds the recorder weakly, so a slow start neither delays the playback nor
    // keeps a destroyed recorder alive.
    recDetach(runSamplingStart(weak_from_this(), s.serial, generation, start));
}

QCoro::Task<void> RecImpl::runSamplingStart(std::weak_ptr<Impl> weak, std::uint64_t serial, int generation,
                                            std::shared_ptr<PbSamplerStart> start)
{
    HandleProvider handles;
    // Copied out so that the strong pointer is released before the wait; holding it would keep the
    // recorder alive for as long as the provider takes.
    Clock *clock = nullptr;
    if (auto self = weak.lock()) {
        handles = self->handles;
        clock = &self->clock;
    }
    mpv_handle *handle = clock ? co_await recFetchHandle(handles, *clock) : nullptr;
    {
        auto self = weak.lock();
        // The playback may have stopped, changed or vanished during the wait. Nobody else knows of
        // the handle yet, so it is destroyed here.
        if (!self || !self->current(serial, generation)) {
            if (handle)
                destroyMpvClient(handle);
            start->done.open();
            co_return;
        }
    }

    std::shared_ptr<PbMpvSampler> sampler;
    if (handle) {
        auto onBatch = [weak, serial, generation](PbHelperBatch batch) {
            // The batch is moved into the posted function because the sampling thread goes on by
            // itself. The weak pointer is locked on the UI thread, where the recorder can't go
            // away during the call.
            recOnUiThread([weak, serial, generation, batch = std::move(batch)] {
                if (auto self = weak.lock())
                    self->onHelperBatch(serial, generation, batch);
            });
        };
        auto onDead = [weak, serial, generation] {
            recOnUiThread([weak, serial, generation] {
                if (auto self = weak.lock())
                    self->helperDied(serial, generation);
            });
        };
        try {
            sampler = co_await PbMpvSampler::start(handle, std::move(onBatch), std::move(onDead));
        } catch (...) {
            sampler.reset();
        }
    }

    auto self = weak.lock();
    // Checked again because starting the sampler was another wait. A stale start stops its own
    // sampler and leaves start->sampler null, so stopSampling() does not stop it a second time.
    if (!self || !self->current(serial, generation)) {
        self.reset();
        if (sampler) {
            try {
                co_await sampler->stop();
            } catch (...) {
            }
        }
        start->done.open();
        co_return;
    }
    PbSession &s = *self->session;
    if (sampler) {
        s.sampler = sampler;
        s.readSource = QStringLiteral("helper");
    } else {
        // No handle or no sampler: the same properties are then read on the UI thread, and the
        // line says so, since those reads can themselves cause lag.
        s.readSource = QStringLiteral("main");
        self->record(QStringLiteral("diag"), kRecUnavailable);
        self->startMainTimer();
    }
    // There is no wait between the check above and this point, so a stop sees either a stale start
    // that cleans up after itself or a finished one whose sampler it stops. The sampler is stored
    // before the latch opens, because the waiter reads it right after.
    start->sampler = sampler;
    start->done.open();
}

void RecImpl::startMainTimer()
{
    PbSession &s = *session;
    if (s.mainTimer)
        s.mainTimer->cancel();
    s.mainTimer = std::make_shared<ClockTimer>(clock);
    std::weak_ptr<Impl> weak = weak_from_this();
    // The session owns the timer and the recorder owns the session, so a strong pointer here would
    // be a cycle that keeps the recorder alive.
    s.mainTimer->startPeriodic(std::chrono::seconds(1), [weak] { recDetach(sample(weak)); });
}

void RecImpl::stopSampling()
{
    PbSession &s = *session;
    // Raised first, so a start under way and batches already posted count as stale from here on.
    ++s.generation;
    if (s.mainTimer) {
        s.mainTimer->cancel();
        s.mainTimer.reset();
    }
    s.sampler.reset();
    if (!s.samplerStart)
        return;
    // The start record and not s.sampler is what gets stopped, because the sampler may not exist
    // yet. The detached task waits for the start to finish and then stops what came of it, without
    // needing the recorder.
    auto start = std::move(s.samplerStart);
    auto stopped = std::make_shared<ReadyLatch>();
    recPrune(samplerStops);
    samplerStops.append(stopped);
    recDetach([](std::shared_ptr<PbSamplerStart> st, std::shared_ptr<ReadyLatch> latch) -> QCoro::Task<void> {
        try {
            co_await st->done.wait();
            if (st->sampler)
                co_await st->sampler->stop();
        } catch (...) {
        }
        // Opened even if the stop failed, so samplerStopped() does not wait out its limit for
        // nothing.
        latch->open();
    }(std::move(start), std::move(stopped)));
}

void RecImpl::onHelperBatch(std::uint64_t serial, int generation, const PbHelperBatch &hb)
{
    if (!current(serial, generation))
        return;
    // The batch may have waited in the UI thread's queue, so it is dated back to when it was read:
    // 40 ms in the queue puts its time 40 ms before now. The age is held between 0 and 60 s, so a
    // jump of the wall clock can't move it far.
    const double ageMs = (double(clock.nowMs()) * 1000.0 - double(hb.atMicros)) / 1000.0;
    const std::int64_t age = std::clamp<std::int64_t>(std::llround(ageMs), 0, 60'000);
    PbBatch batch;
    batch.time = tNow() - age;
    for (const auto &[name, value] : hb.values)
        batch.values.insert(name, value);
    batch.readMs = double(hb.readMicros) / 1000.0;
    batch.viaSamplingThread = true;
    onBatch(batch);
}

// Takes over with UI-thread reads for the rest of the playback. The session keeps its generation
// and samplerStart, so a later stop still runs the sampler's own stop.
void RecImpl::helperDied(std::uint64_t serial, int generation)
{
    if (!current(serial, generation))
        return;
    session->sampler.reset();
    session->readSource = QStringLiteral("main");
    record(QStringLiteral("diag"), kRecThreadEnded);
    startMainTimer();
}

QCoro::Task<void> RecImpl::sample(std::weak_ptr<Impl> weak)
{
    auto self = weak.lock();
    if (!self || !self->open() || self->samplingBusy || self->disposed)
        co_return;
    self->samplingBusy = true;
    const std::uint64_t serial = self->session->serial;
    QStringList props = PbMpvSampler::perSecondProps();
    // The slow-changing properties go along with batches 1, 11, 21 and so on, because batchCount
    // is raised in onBatch(), after this test.
    if (self->session->batchCount % 10 == 0)
        props += PbMpvSampler::slowProps();
    const PropertyReader reader = self->reader;
    Clock &clock = self->clock;
    // Given up before the reads and taken again after each one, so the recorder may be destroyed
    // in the middle of a round; the round then just ends.
    self.reset();

    const std::int64_t began = clock.monotonicMicros();
    QHash<QString, std::optional<QString>> values;
    for (const QString &name : std::as_const(props)) {
        values.insert(name, co_await recSafeRead(reader, name));
        self = weak.lock();
        if (!self)
            co_return;
        // The values read so far belong to a playback that is over, so they are dropped. The busy
        // flag must be cleared here, or no later playback could sample on the UI thread.
        if (!self->open() || self->session->serial != serial) {
            self->samplingBusy = false;
            co_return;
        }
        self.reset();
    }
    const double readMs = double(clock.monotonicMicros() - began) / 1000.0;

    self = weak.lock();
    if (!self)
        co_return;
    self->samplingBusy = false;
    PbBatch batch;
    batch.time = self->tNow();
    batch.values = std::move(values);
    batch.readMs = readMs;
    batch.viaSamplingThread = false;
    self->onBatch(batch);
}

// Both sources end here. The order matters: the frame rate from info() and the audio position
// reach the tracker before closePeriod() settles it and writes the line.
void RecImpl::onBatch(const PbBatch &batch)
{
    PbSession &s = *session;
    ++s.batchCount;
    s.readSum += batch.readMs;
    ++s.readCount;
    s.readMax = std::max(s.readMax, batch.readMs);

    // This property stands for the slow set, so the info line is considered only with batches that
    // carry it.
    if (batch.values.contains(QStringLiteral("hwdec-current")))
        info(batch);
    // The options are read once per session, when the first position shows that the file is really
    // open. The flag survives a stop and resume.
    if (!s.positionSeen && pbDouble(batch[QStringLiteral("time-pos")])) {
        s.positionSeen = true;
        recDetach(readOnce(weak_from_this(), s.serial));
    }

    const std::optional<std::int64_t> lastChange = std::max(s.lastAction, s.lastPlayChange);
    // Tells the tracker whether audio may be compared with the last batch. Batches at 5000 and
    // 6000 with a seek at 5400 give false. An empty optional sorts below a set one, so the maximum
    // is the later of the two changes.
    const bool cont = s.previousBatch ? !(lastChange && *lastChange >= s.previousBatch->time) : !lastChange;
    // A property that could not be read does not count as paused or seeking; only a clear yes
    // does.
    const bool ok = pbYesNo(batch[QStringLiteral("pause")]) != std::optional<bool>(true)
        && pbYesNo(batch[QStringLiteral("seeking")]) != std::optional<bool>(true) && !s.paused && !s.opening;
    s.tracker.audio(batch.time, pbDouble(batch[QStringLiteral("audio-pts")]), cont, ok);

    // A seek that no action explains within the last 2.5 s is marked M, once per period. The other
    // letters come from actions the app reported.
    if (pbYesNo(batch[QStringLiteral("seeking")]) == std::optional<bool>(true)
        && (!s.lastAction || batch.time - *s.lastAction > kRecSeekWithoutActionMs) && !s.period.actions.contains(u'M')) {
        s.period.actions += u'M';
        recCountAction(s, u'M');
    }
    // A batch is dated back by its age, but the period ends no earlier than now, so events that
    // arrived meanwhile stay inside it.
    closePeriod(std::max(batch.time, tNow()), &batch, false);
}

QCoro::Task<void> RecImpl::readOnce(std::weak_ptr<Impl> weak, std::uint64_t serial)
{
    auto self = weak.lock();
    if (!self || !self->session || self->session->serial != serial)
        co_return;
    // This copy keeps the sampler object alive over the wait even if the session lets go of it.
    const std::shared_ptr<PbMpvSampler> sampler = self->session->sampler;
    const PropertyReader reader = self->reader;
    Clock &clock = self->clock;
    self.reset();

    QHash<QString, std::optional<QString>> values;
    double readMs = 0;
    // Shows in the line how the values were obtained: h from the sampling thread, m from single
    // reads on the UI thread.
    QChar mark = u'm';
    bool read = false;
    if (sampler && !sampler->isDead()) {
        std::optional<PbHelperBatch> batch;
        try {
            batch = co_await sampler->once();
        } catch (...) {
            batch.reset();
        }
        if (weak.expired())
            co_return;
        if (batch) {
            for (const auto &[name, value] : batch->values)
                values.insert(name, value && !value->isEmpty() ? value : std::nullopt);
            readMs = double(batch->readMicros) / 1000.0;
            mark = u'h';
            read = true;
        }
    }
    // Also the way out when the sampler died, threw or returned nothing, so the options line does
    // not depend on the sampling thread.
    if (!read) {
        const std::int64_t began = clock.monotonicMicros();
        for (const QString &name : PbMpvSampler::onceProps()) {
            values.insert(name, co_await recSafeRead(reader, name));
            if (weak.expired())
                co_return;
        }
        readMs = double(clock.monotonicMicros() - began) / 1000.0;
    }

    self = weak.lock();
    if (!self || !self->session || self->session->serial != serial)
        co_return;
    PbSession &s = *self->session;
    auto v = [&values](const char *name) { return values.value(QString::fromLatin1(name)); };

    const std::optional<QString> readahead = v("demuxer-readahead-secs");
    const std::optional<QString> cacheSecs = v("cache-secs");
    // The larger of the two options is the target, with a missing one as 0: readahead 20 and no
    // cache-secs gives 20. If both are missing it stays unset; if one is no number it becomes NaN,
    // which fromBatch() treats as unknown.
    if (!readahead && !cacheSecs) {
        s.readaheadTarget.reset();
    } else {
        const std::optional<double> a = readahead ? pbDouble(readahead) : std::optional<double>(0.0);
        const std::optional<double> b = cacheSecs ? pbDouble(cacheSecs) : std::optional<double>(0.0);
        s.readaheadTarget = a && b ? std::max(*a, *b) : std::nan("");
    }
    s.maxBytes = pbByteSize(v("demuxer-max-bytes"));

    const QString line =
        QStringLiteral("PBDIAG %1 o rdsrc=%2 rd=%3%4 ua=%5 hwdec=%6 interop=%7 vo=%8 ao=%9")
            .arg(s.id, s.readSource, QString::number(readMs, 'f', 1), QString(mark), pbUaTok(v("user-agent")), pbTok(v("hwdec")),
                 pbTok(v("hwdec-interop")), pbTok(v("current-vo")), pbTok(v("current-ao")))
        + QStringLiteral(" video-sync=%1 framedrop=%2 vto=%3 cache=%4 cache-secs=%5 readahead=%6 max-bytes=%7 back-bytes=%8")
              .arg(pbTok(v("video-sync")), pbTok(v("framedrop")), pbTok(v("video-timing-offset"), 10), pbTok(v("cache")),
                   pbTok(cacheSecs, 10), pbTok(readahead, 10), pbTok(v("demuxer-max-bytes")), pbTok(v("demuxer-max-back-bytes")))
        + QStringLiteral(" cache-pause=%1 cache-pause-initial=%2 cache-pause-wait=%3 on-disk=%4 net-timeout=%5 force-seekable=%6")
              .arg(pbTok(v("cache-pause")), pbTok(v("cache-pause-initial")), pbTok(v("cache-pause-wait"), 10),
                   pbTok(v("cache-on-disk")), pbTok(v("network-timeout"), 10), pbTok(v("force-seekable")))
        + QStringLiteral(" acodec=%1 mpv=%2 ffmpeg=%3 dfps=%4 edfps=%5 dhz=%6")
              .arg(pbTok(v("audio-codec-name")), pbTok(v("mpv-version"), 40), pbTok(v("ffmpeg-version"), 32),
                   pbTok(v("display-fps"), 8), pbTok(v("estimated-display-fps"), 8), recDisplayRatios());
    s.optionLine = line;
    PlaybackDiag::out(line);
}

void RecImpl::info(const PbBatch &batch)
{
    PbSession &s = *session;
    const std::optional<double> size = pbDouble(batch[QStringLiteral("file-size")]);
    const std::optional<double> duration = pbDouble(batch[QStringLiteral("duration")]);
    // A playlist's "file-size" is the playlist's own.
    if (size && duration && *duration > 1.0 && s.container != QLatin1String("m3u8"))
        s.fileBitRate = *size * 8.0 / *duration / 1'000'000.0;
    std::optional<double> fps = pbDouble(batch[QStringLiteral("container-fps")]);
    // The container's rate is preferred, as the estimate varies from reading to reading.
    if (!fps)
        fps = pbDouble(batch[QStringLiteral("estimated-vf-fps")]);
    s.tracker.setFps(fps);
    s.delayedFrames = pbInt(batch[QStringLiteral("vo-delayed-frame-count")]);
    s.mistimedFrames = pbInt(batch[QStringLiteral("mistimed-frame-count")]);

    // Holds just the fields whose change is worth a new line. The changing ones, such as the
    // estimated frame rate, are left out, or nearly each reading would print.
    const QString key = QStringLiteral("hwdec=%1 codec=%2 %3x%4 cfps=%5")
                            .arg(pbTok(batch[QStringLiteral("hwdec-current")]), pbTok(batch[QStringLiteral("video-format")]),
                                 pbTok(batch[QStringLiteral("width")], 6), pbTok(batch[QStringLiteral("height")], 6),
                                 pbTok(batch[QStringLiteral("container-fps")], 8));
    auto count = [](const std::optional<std::int64_t> &n) { return n ? QString::number(*n) : QStringLiteral("-"); };
    const QString line = QStringLiteral("PBDIAG %1 i t=%2 %3 vfps=%4 fsize=%5MB dur=%6s fbr=%7 vdel=%8 mist=%9")
                             .arg(s.id, QString::number(batch.time / 1000), key, pbTok(batch[QStringLiteral("estimated-vf-fps")], 8),
                                  size ? QString::number(*size / 1'000'000.0, 'f', 1) : QStringLiteral("-"),
                                  duration && !std::isnan(*duration) ? QString::number(std::llround(*duration)) : QStringLiteral("-"),
                                  recReal(s.fileBitRate, 1), count(s.delayedFrames), count(s.mistimedFrames))
        + QStringLiteral(" tavs=%1 floor=%2ms").arg(pbTok(batch[QStringLiteral("total-avsync-change")], 8)).arg(s.tracker.stopFloor());

    // The session's values above are refreshed even when the line is held back. An unchanged key
    // prints again after 60 s.
    if (key == s.infoKey && batch.time - s.infoPrintedAt < kRecInfoRepeatMs)
        return;
    s.infoKey = key;
    s.infoPrintedAt = batch.time;
    if (!s.firstInfoLine)
        s.firstInfoLine = line;
    s.lastInfoLine = line;
    PlaybackDiag::out(line);
}

// Turns the counters gathered since the last close into one line and starts the next period at t.
// The batch is null when none came in time; last is true at a stop or end and flushes the lines
// still held back.
void RecImpl::closePeriod(std::int64_t t, const PbBatch *batch, bool last)
{
    PbSession &s = *session;
    PbSecond r;
    r.t = t / 1000;
    r.clock = wallClock(false);
    r.counts = s.tracker.takeUpdates();
    r.periodStart = s.periodStart;
    r.periodEnd = t;
    r.index = s.periodIndex++;
    r.afterFirstFrame = s.firstFrame;
    const std::optional<std::int64_t> lastT = s.tracker.lastT();
    // A gap since the last position update that is still growing as the period ends. It counts
    // from 150 ms on, and only while the tracker expects movement.
    if (s.tracker.running() && !s.tracker.settling() && lastT && t - *lastT >= 150)
        r.open = t - *lastT;

    PbPeriodCounters &p = s.period;
    // A pause that runs on is split at the border: begun at 4200 with a close at 5000, it gives
    // this period 800 ms and goes on from 5000 in the next.
    if (s.paused) {
        p.pausedMs += std::max<std::int64_t>(0, t - s.pauseSince);
        s.pauseSince = t;
    }
    if (s.buffering) {
        p.bufferingMs += std::max<std::int64_t>(0, t - s.bufferingSince);
        s.bufferingSince = t;
    }
    r.pauses = p.pauses;
    r.unaskedPauses = p.unaskedPauses;
    r.pausedMs = p.pausedMs;
    r.bufferingStarts = p.bufferingStarts;
    r.bufferingMs = p.bufferingMs;
    r.actions = p.actions;
    r.cmin = p.leastCacheAhead;
    r.lagMax = p.lagMax;
    r.lagSum = p.lagSum;
    r.frames = p.frames;
    r.framesOver16 = p.framesOver16;
    r.framesOver50 = p.framesOver50;
    r.mpvLogLines = p.mpvLogLines;
    r.types = p.types;
    r.otherStreams = std::max(0, PlaybackDiag::openStreams() - 1);
    if (s.lastPosition)
        r.pos = double(*s.lastPosition) / 1000.0;
    // Must run before previousBatch and the period's counters are replaced below, since it
    // compares with the one and reads the other.
    if (batch)
        fromBatch(r, *batch);

    s.pending.append(r);
    if (batch)
        s.previousBatch = *batch;
    s.periodStart = t;
    s.period = PbPeriodCounters{};

    // Settling decides what the tracker can now judge; the findings are then credited to the
    // waiting lines by time.
    s.tracker.settle(t, last);
    pbAttribute(s.pending, s.tracker.takeFindings());
    // The two newest lines are held back, because a finding made later may still belong to them.
    // So lines come out about two periods late, except at the last close.
    const qsizetype keep = last ? 0 : 2;
    while (s.pending.size() > keep)
        printLine(s.pending.takeFirst());
}

void RecImpl::fromBatch(PbSecond &r, const PbBatch &b)
{
    PbSession &s = *session;
    const std::optional<double> timePos = pbDouble(b[QStringLiteral("time-pos")]);
    const std::optional<double> audioPts = pbDouble(b[QStringLiteral("audio-pts")]);
    if (timePos)
        r.pos = timePos;

    if (const std::optional<PbBatch> &prev = s.previousBatch) {
        const std::int64_t d = b.time - prev->time;
        // Over a shorter span the rounding of the two readings would swamp the result. A position
        // that moves 0.98 s in 1000 ms gives a speed of 0.98.
        if (d >= 300) {
            const std::optional<double> prevPos = pbDouble((*prev)[QStringLiteral("time-pos")]);
            const std::optional<double> prevAudio = pbDouble((*prev)[QStringLiteral("audio-pts")]);
            if (timePos && prevPos)
                r.v = (*timePos - *prevPos) * 1000.0 / double(d);
            if (audioPts && prevAudio) {
                r.a = (*audioPts - *prevAudio) * 1000.0 / double(d);
                const bool pausedEither = pbYesNo(b[QStringLiteral("pause")]) == std::optional<bool>(true)
                    || pbYesNo((*prev)[QStringLiteral("pause")]) == std::optional<bool>(true);
                const bool acted = std::any_of(s.period.actions.cbegin(), s.period.actions.cend(),
                                               [](QChar c) { return QStringLiteral("AROLTM").contains(c); });
                // The audio deficit is meaningful only if the sound should have run without a
                // break: no pause, open or action in the period. With 1000 ms between batches and
                // 800 ms of audio played, it is 200.
                if (!pausedEither && !s.opening && s.period.pauses == 0 && s.period.pausedMs == 0 && !acted)
                    r.aDef = std::max<std::int64_t>(0, d - std::llround((*audioPts - *prevAudio) * 1000.0));
            }
        }
        const std::optional<std::int64_t> drops = pbInt(b[QStringLiteral("frame-drop-count")]);
        const std::optional<std::int64_t> prevDrops = pbInt((*prev)[QStringLiteral("frame-drop-count")]);
        // Drops are counters, so the line shows the change since the last batch, however short the
        // span was.
        if (drops && prevDrops)
            r.dropChange = *drops - *prevDrops;
        const std::optional<std::int64_t> ddrops = pbInt(b[QStringLiteral("decoder-frame-drop-count")]);
        const std::optional<std::int64_t> prevDdrops = pbInt((*prev)[QStringLiteral("decoder-frame-drop-count")]);
        if (ddrops && prevDdrops)
            r.decoderDropChange = *ddrops - *prevDdrops;
    }

    r.dropValue = b[QStringLiteral("frame-drop-count")];
    if (const auto drops = pbInt(b[QStringLiteral("frame-drop-count")])) {
        // The first and latest readings are kept so that a whole playback can be judged by their
        // difference, as mpv's counter need not start at zero.
        if (!s.firstDrops)
            s.firstDrops = drops;
        s.latestDrops = drops;
    }
    if (const auto ddrops = pbInt(b[QStringLiteral("decoder-frame-drop-count")])) {
        if (!s.firstDecoderDrops)
            s.firstDecoderDrops = ddrops;
        s.latestDecoderDrops = ddrops;
    }

    r.avsync = pbDouble(b[QStringLiteral("avsync")]);
    r.cache = pbDouble(b[QStringLiteral("demuxer-cache-duration")]);
    const PbCacheState cs = pbParseCacheState(b[QStringLiteral("demuxer-cache-state")]);
    r.underrun = cs.underrun;
    r.endOfFile = cs.eof;

    if (cs.rawInputRate)
        r.in = double(*cs.rawInputRate) * 8.0 / 1'000'000.0;
    else if (const auto speed = pbDouble(b[QStringLiteral("cache-speed")]))
        r.in = *speed * 8.0 / 1'000'000.0;

    const std::optional<double> vb = pbDouble(b[QStringLiteral("video-bitrate")]);
    const std::optional<double> ab = pbDouble(b[QStringLiteral("audio-bitrate")]);
    // With one of the two bit rates missing, the other counts alone; with both missing, the file's
    // average is used, which is unset for playlists.
    if (vb || ab)
        r.br = (vb.value_or(0.0) + ab.value_or(0.0)) / 1'000'000.0;
    else
        r.br = s.fileBitRate;
    // How many times faster data arrives than it is played: 20 Mbit/s in for a stream of 8 gives
    // 2.5. Below 1 the cache drains.
    if (r.in && r.br && *r.br > 0)
        r.x = *r.in / *r.br;

    // A target that was no number is not known.
    const bool targetKnown = s.readaheadTarget && !std::isnan(*s.readaheadTarget);
    const double target = targetKnown ? *s.readaheadTarget : 0.0;
    // Full means the demuxer rests, or the cache has 90% of the target time or 85% of the byte
    // limit: with a target of 20 s, 18 s is enough. A slow input rate means nothing then. If none
    // of the facts are known, r.full is left as it was.
    if (cs.idle == std::optional<bool>(true) || (r.cache && target > 0 && *r.cache >= 0.9 * target)
        || (cs.fwBytes && s.maxBytes && *s.maxBytes > 0 && double(*cs.fwBytes) >= 0.85 * double(*s.maxBytes)))
        r.full = true;
    else if (cs.idle == std::optional<bool>(false) || targetKnown || s.maxBytes)
        r.full = false;

    r.pausedForCache = pbYesNo(b[QStringLiteral("paused-for-cache")]);
    r.idle = pbYesNo(b[QStringLiteral("core-idle")]);
    r.pause = pbYesNo(b[QStringLiteral("pause")]);
    r.seeking = pbYesNo(b[QStringLiteral("seeking")]);
    r.readMs = b.readMs;
    r.readViaSamplingThread = b.viaSamplingThread;
}

void RecImpl::finishLines(std::int64_t t)
{
    PbSession &s = *session;
    // A remainder under 100 ms gets no line of its own unless the tracker has something open. What
    // is pending is still settled and printed.
    if (t - s.periodStart < 100 && !s.tracker.hasOpenWork()) {
        s.tracker.settle(t, true);
        pbAttribute(s.pending, s.tracker.takeFindings());
        while (!s.pending.isEmpty())
            printLine(s.pending.takeFirst());
        return;
    }
    closePeriod(t, nullptr, true);
}

void RecImpl::printLine(const PbSecond &r)
{
    const QString line = r.line(session->id);
    PlaybackDiag::out(line);
    // The tally runs as lines are printed, not as they are closed, so the totals include findings
    // and taken-back pauses credited in the meantime.
    pbTally(*session, r, line);
}

void RecImpl::sendReport(std::unique_ptr<PbSession> s, const QString &totalLine, const QString &reason)
{
    const QString reportId = pbReportId(clock.now(), s->id);
    // The report text is built here and now, so the session can be freed on return and the
    // detached sending carries strings alone.
    const QStringList parts = pbChunkReport(pbReportLines(*s, totalLine), reportId);
    auto sent = std::make_shared<ReadyLatch>();
    recPrune(reportSends);
    reportSends.append(sent);
    recDetach([](QStringList parts, QString reportId, QString id, QString reason, std::shared_ptr<ReadyLatch> latch) -> QCoro::Task<void> {
        try {
            const int queued = co_await PlaybackDiag::submitReport(parts, reportId);
            PlaybackDiag::out(QStringLiteral("PBDIAG %1 report %2 %3 (%4)")
                                  .arg(id, reportId, pbReportStatus(queued, int(parts.size())), reason));
        } catch (...) {
        }
        // Opened on failure too, so reportsDone() waits for the attempt and not for a success.
        latch->open();
    }(parts, reportId, s->id, reason, sent));
}

// The public face

namespace {

int &recInstances()
{
    static int counter = 0;
    return counter;
}

} // namespace

PlaybackDiagRecorder::PlaybackDiagRecorder(PropertyReader reader, HandleProvider handles, Clock *clock)
    : m_impl(std::make_shared<Impl>(std::move(reader), std::move(handles), clock ? *clock : systemClock()))
{
    // Counts from 1 over the life of the process and becomes the first number of each playback id.
    m_impl->instance = ++recInstances();
}

// Leaves the probe first, so it can't call into an object being taken apart. A playback still open
// gets no total line and no report here; those come from endPlayback() or dispose(). The sampler's
// stop goes on by itself.
PlaybackDiagRecorder::~PlaybackDiagRecorder()
{
    m_impl->leave();
    if (m_impl->session) {
        m_impl->stopSampling();
        m_impl->session.reset();
    }
    m_impl->disposed = true;
}

// Like the other feeds below, this swallows exceptions, so a fault in the diagnostics does not
// reach the player.
void PlaybackDiagRecorder::beginPlayback(const Begin &begin)
{
    try {
        m_impl->begin(begin);
    } catch (...) {
    }
}

void PlaybackDiagRecorder::event(const QString &name, const QString &detail, std::optional<Duration> target)
{
    try {
        m_impl->record(name, detail, target);
    } catch (...) {
    }
}

void PlaybackDiagRecorder::onPlaying(bool playing, bool notAsked)
{
    try {
        m_impl->onPlaying(playing, notAsked);
    } catch (...) {
    }
}

void PlaybackDiagRecorder::onBuffering(bool on)
{
    try {
        m_impl->onBuffering(on);
    } catch (...) {
    }
}

void PlaybackDiagRecorder::onPosition(Duration position)
{
    try {
        m_impl->onPosition(position);
    } catch (...) {
    }
}

void PlaybackDiagRecorder::onCacheEnd(Duration cacheEnd)
{
    try {
        m_impl->onCacheEnd(cacheEnd);
    } catch (...) {
    }
}

void PlaybackDiagRecorder::onMpvLog(const QString &prefix, const QString &level, const QString &text)
{
    try {
        m_impl->onMpvLog(prefix, level, text);
    } catch (...) {
    }
}

void PlaybackDiagRecorder::onMpvError(const QString &text, bool beforeFirstFrame, bool benign)
{
    try {
        m_impl->onMpvError(text, beforeFirstFrame, benign);
    } catch (...) {
    }
}

void PlaybackDiagRecorder::stopPlayback(const QString &caller)
{
    try {
        m_impl->stop(caller);
    } catch (...) {
    }
}

void PlaybackDiagRecorder::endPlayback(const QString &reason)
{
    try {
        m_impl->end(reason);
    } catch (...) {
    }
}

void PlaybackDiagRecorder::dispose()
{
    try {
        m_impl->dispose();
    } catch (...) {
    }
}

QCoro::Task<void> PlaybackDiagRecorder::samplerStopped()
{
    // The local copy keeps the lists and the clock reference usable if the recorder is destroyed
    // during the wait.
    const std::shared_ptr<Impl> impl = m_impl;
    co_await recWaitAll(impl->samplerStops, kRecSamplerStopLimit, impl->clock);
}

QCoro::Task<void> PlaybackDiagRecorder::reportsDone()
{
    const std::shared_ptr<Impl> impl = m_impl;
    co_await recWaitAll(impl->reportSends, kRecReportLimit, impl->clock);
}

QCoro::Task<void> PlaybackDiagRecorder::sampleNow()
{
    // Goes through the same path as the timer, so it does nothing without an open playback or
    // while another round of reads is under way.
    return Impl::sample(m_impl);
}

void PlaybackDiagRecorder::noteOpenRecorders(const QString &kind, const QString &detail)
{
    // Walks a copy and looks each recorder up again, since a handler may remove one from the list
    // before its turn. One that throws does not keep the note from the others.
    const QList<RecImpl *> members = recActive();
    for (RecImpl *m : members) {
        if (!recActive().contains(m))
            continue;
        try {
            m->record(kind, detail);
        } catch (...) {
        }
    }
}

int PlaybackDiagRecorder::openRecorders()
{
    return int(recActive().size());
}

bool PlaybackDiagRecorder::probeRunning()
{
    return RecProbe::instance().running();
}

QString PlaybackDiagRecorder::playbackId() const
{
    // A stopped playback still has its id, because its session is kept; after the end this is an
    // empty string.
    return m_impl->session ? m_impl->session->id : QString();
}

} // namespace zv
