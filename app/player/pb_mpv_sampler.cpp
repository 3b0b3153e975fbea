/*
 * Reads libmpv properties at a fixed period on a thread of its own and hands each batch to the UI
 * thread. The thread owns the client handle it is given and destroys it when it ends. Requests
 * travel to it through a small locked command block plus mpv_wakeup; answers travel back as queued
 * calls on the QThread object, which lives on the UI thread. Everything else, including callbacks
 * and latches, is touched on the UI thread alone. start() yields a sampler once the thread reports
 * ready, and waits on the thread are bounded by time limits, after which it is given up rather
 * than joined.
 */
#include "player/pb_mpv_sampler.h"

#include "core/async/ready_latch.h"
#include "core/async/timeout.h"
#include "player/mpv_core.h"

#include <QMetaObject>
#include <QThread>

#include <mpv/client.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <deque>
#include <map>
#include <mutex>
#include <utility>
#include <vector>

namespace zv {

namespace {

using namespace std::chrono_literals;

// These limits bound how long start(), once() and stop() wait for the thread. They don't interrupt
// a property read in progress, so a thread may outlive the wait for it.
constexpr auto kReadyLimit = 3s;
constexpr auto kOnceLimit = 3s;
constexpr auto kStopLimit = 2s;
// A longer text is cut rather than scanned further.
constexpr std::size_t kMaxValueBytes = 65536;

// Raised before a thread starts and lowered when its finished signal is handled, so threads that
// were given up but still run are included.
std::atomic<int> s_samplerThreads{0};

std::int64_t wallMicros()
{
    using namespace std::chrono;
    // Wall time stamps a batch so it can be set beside other records. Durations and the schedule
    // use the steady clock, which clock changes don't move.
    return duration_cast<microseconds>(system_clock::now().time_since_epoch()).count();
}

// Names as NUL-terminated UTF-8 texts back to back, encoded once and read many times.
class SamplerNames
{
public:
    explicit SamplerNames(QStringList names) : m_names(std::move(names))
    {
        m_offsets.reserve(m_names.size());
        for (const QString &name : std::as_const(m_names)) {
            // An offset and not a pointer, because later appends may move the bytes. For "pause"
            // and "seeking" the offsets are 0 and 6, the NUL included.
            m_offsets.push_back(m_bytes.size());
            m_bytes.append(name.toUtf8());
            m_bytes.append('\0');
        }
    }
    qsizetype size() const { return m_names.size(); }
    const QString &name(qsizetype i) const { return m_names.at(i); }
    // The pointer is good for as long as this object lives; nothing is appended after
    // construction.
    const char *text(qsizetype i) const { return m_bytes.constData() + m_offsets[static_cast<std::size_t>(i)]; }

private:
    QStringList m_names;
    QByteArray m_bytes;
    std::vector<qsizetype> m_offsets;
};

std::optional<QString> readSamplerProp(mpv_handle *client, const char *name)
{
    // Released with mpv_free whatever happens to the text afterwards.
    std::unique_ptr<char, void (*)(void *)> text(mpv_get_property_string(client, name), &mpv_free);
    // libmpv returns null for a property that is unknown or has no value at the moment, such as a
    // position with no file loaded.
    if (!text)
        return std::nullopt;
    const std::size_t length = strnlen(text.get(), kMaxValueBytes);
    return QString::fromUtf8(text.get(), static_cast<qsizetype>(length));
}

// The first `count` names in order. A failure on the way leaves the rest without a value.
PbHelperBatch readSamplerBatch(mpv_handle *client, const SamplerNames &names, qsizetype count)
{
    PbHelperBatch batch;
    const auto started = std::chrono::steady_clock::now();
    try {
        batch.values.reserve(count);
        for (qsizetype i = 0; i < count; ++i)
            batch.values.append({names.name(i), readSamplerProp(client, names.text(i))});
    } catch (...) {
        // Values already read are kept, and the remaining names follow without one, so positions
        // in the batch still match the name list.
        for (qsizetype i = batch.values.size(); i < count; ++i)
            batch.values.append({names.name(i), std::nullopt});
    }
    batch.readMicros =
        std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - started).count();
    // Taken after the last read, so the stamp marks the end of the batch and readMicros reaches
    // back from it.
    batch.atMicros = wallMicros();
    return batch;
}

// What the UI thread asks of the sampling thread. The client handle is here so the UI side can
// interrupt the thread's wait; the thread clears it under the lock before destroying it.
struct SamplerCommands
{
    std::mutex mutex;
    mpv_handle *client = nullptr;
    bool stop = false;
    std::deque<std::pair<quint64, QStringList>> once;

    template<typename F>
    void send(F &&change)
    {
        // The change and the wakeup happen under one lock, and the thread clears `client` under
        // the same lock before destroying it, so mpv_wakeup never gets a dead handle. A wakeup
        // sent while the thread isn't waiting makes its next wait return at once, so no command is
        // left lying until the next period.
        std::lock_guard lock(mutex);
        change();
        if (client)
            mpv_wakeup(client);
    }
};

} // namespace

// UI thread only, apart from `commands`, which the sampling thread shares under its lock.
struct PbMpvSampler::State
{
    // Held both by the waiting once() and by pendingOnce, so either may let go first. `batch`
    // stays empty when the latch opens because the thread ended.
    struct OnceAnswer
    {
        ReadyLatch done;
        std::optional<PbHelperBatch> batch;
    };

    std::shared_ptr<SamplerCommands> commands = std::make_shared<SamplerCommands>();
    OnBatch onBatch;
    OnDead onDead;
    // Opens on success, on failed setup and on exit; `ready` tells which it was.
    ReadyLatch readyDecided;
    bool ready = false;
    ReadyLatch exited;
    std::map<quint64, std::shared_ptr<OnceAnswer>> pendingOnce;
    quint64 onceSeq = 0;
    // Set once an end is asked for or has been reported; from then on the thread's exit isn't news
    // for onDead.
    bool stopping = false;
    // True once start() has a sampler to return. Before that, a failure is told by start()'s null
    // result and not by onDead.
    bool made = false;

    void askToStop()
    {
        // A repeated call, or one after the exit, sends nothing.
        if (!stopping && !exited.isOpen())
            commands->send([this] { commands->stop = true; });
        stopping = true;
    }

    void gotReady()
    {
        // After an exit the question is already decided, and a late report must not turn it into a
        // success.
        if (!readyDecided.isOpen()) {
            ready = true;
            readyDecided.open();
        }
    }

    void gotBatch(PbHelperBatch batch)
    {
        // A copy: the callback may drop the sampler, and with it this callback.
        if (auto f = onBatch)
            f(std::move(batch));
    }

    void gotOnce(quint64 seq, PbHelperBatch batch)
    {
        const auto it = pendingOnce.find(seq);
        // markExited() may have dropped the request already. One that merely timed out is still
        // listed, and its late answer clears the entry here.
        if (it == pendingOnce.end())
            return;
        // A copy of the pointer, since erasing the entry would otherwise take the answer with it.
        // The batch is stored before the latch opens, so the waiter finds it.
        const auto answer = it->second;
        pendingOnce.erase(it);
        answer->batch = std::move(batch);
        answer->done.open();
    }

    // The thread is gone, or is given up and counts as gone.
    void markExited()
    {
        readyDecided.open();
        exited.open();
        // Moved out first, so code woken by a latch may touch pendingOnce without disturbing this
        // loop. The answers keep an empty batch, which once() returns as none. A second call, when
        // a thread that was given up ends after all, finds nothing left to release.
        auto pending = std::move(pendingOnce);
        pendingOnce.clear();
        for (auto &[seq, answer] : pending)
            answer->done.open();
    }

    void threadEnded()
    {
        markExited();
        // An end that nobody asked for, after the sampler was handed out. Setting `stopping` first
        // makes the report a single one, and moving the callback to a local lets it drop the
        // sampler while it runs.
        if (made && !stopping) {
            stopping = true;
            if (auto f = std::move(onDead)) {
                onDead = nullptr;
                f();
            }
        }
    }
};

namespace {

// True when `latch` opened within `limit`.
QCoro::Task<bool> samplerWaitOpen(ReadyLatch latch, std::chrono::milliseconds limit)
{
    // No timeout is set up for a latch that is open already.
    if (latch.isOpen())
        co_return true;
    try {
        co_await withTimeout(latch.wait(), limit);
    } catch (const TimeoutError &) {
        co_return false;
    }
    co_return true;
}

// The sampling thread's body. It owns `client` and destroys it on every way out.
void runSamplerThread(mpv_handle *client, std::shared_ptr<SamplerCommands> commands,
                      std::weak_ptr<PbMpvSampler::State> weakState, PbMpvSampler::Options options)
{
    // The thread's own QThread object lives on the UI thread and outlasts this function, so
    // messages posted to it arrive there in order, before the exit notification.
    QObject *ui = QThread::currentThread();
    // The weak pointer is locked on the UI thread, not here, so the sampling thread never holds
    // the state or runs its destructor. A message for a state that is gone is dropped.
    auto post = [ui, weakState](auto handle) {
        QMetaObject::invokeMethod(ui, [weakState, handle = std::move(handle)]() mutable {
            if (auto state = weakState.lock())
                handle(*state);
        }, Qt::QueuedConnection);
    };
    // Frees the handle once, either early through now() or at scope end. The shared pointer is
    // cleared first, under the lock; the destruction itself runs outside it, so the UI thread
    // doesn't wait for it in send().
    struct ClientEnd
    {
        mpv_handle *client;
        SamplerCommands &commands;
        void now()
        {
            if (!client)
                return;
            {
                std::lock_guard lock(commands.mutex);
                commands.client = nullptr;
            }
            destroyMpvClient(std::exchange(client, nullptr));
        }
        ~ClientEnd() { now(); }
    } end{client, *commands};

    std::optional<SamplerNames> names;
    try {
        if (options.atThreadStart)
            options.atThreadStart();
        // Per-second names come first, so a shorter count reads just those.
        names.emplace(PbMpvSampler::perSecondProps() + PbMpvSampler::slowProps());
    } catch (...) {
        // Opened without `ready` set, so start() gives up at once and doesn't sit out its limit.
        post([](PbMpvSampler::State &s) { s.readyDecided.open(); });
        return;
    }
    post([](PbMpvSampler::State &s) { s.gotReady(); });

    // Zero or negative options are lifted to 1; a slowEvery of 0 would divide by zero below.
    const auto period = std::chrono::milliseconds(std::max(1, options.periodMs));
    const int slowEvery = std::max(1, options.slowEvery);
    const qsizetype perSecond = PbMpvSampler::perSecondProps().size();
    int tick = 0;
    auto next = std::chrono::steady_clock::now() + period;
    try {
        for (;;) {
            bool stop = false;
            std::deque<std::pair<quint64, QStringList>> once;
            {
                // Commands are taken under the lock and carried out after it, so the UI thread can
                // send more while properties are being read.
                std::lock_guard lock(commands->mutex);
                stop = commands->stop;
                once.swap(commands->once);
            }
            if (options.atEachTurn)
                options.atEachTurn();
            // A stop goes ahead of requests taken in the same turn. These stay unanswered, and
            // their waiters are released when the finished handler calls markExited().
            if (stop) {
                // Acknowledged only once the handle is gone, so a stopped sampler holds nothing.
                end.now();
                post([](PbMpvSampler::State &s) { s.exited.open(); });
                return;
            }
            for (auto &[seq, asked] : once) {
                const SamplerNames onceNames(std::move(asked));
                post([seq = seq, batch = readSamplerBatch(client, onceNames, onceNames.size())](
                         PbMpvSampler::State &s) mutable { s.gotOnce(seq, std::move(batch)); });
            }
            if (std::chrono::steady_clock::now() >= next) {
                // With slowEvery 5, turns 0, 5, 10 and so on read all 25 names and the others the
                // 14 per-second ones. The first batch therefore includes the slow values.
                const bool slow = tick % slowEvery == 0;
                ++tick;
                post([batch = readSamplerBatch(client, *names, slow ? names->size() : perSecond)](
                         PbMpvSampler::State &s) mutable { s.gotBatch(std::move(batch)); });
                next += period;
                // Adding the period keeps the beat steady; after a long stall the missed batches
                // are skipped instead of sent in a burst. With a period of 1000 ms, a batch due at
                // 5000 and done at 5200 is followed by one at 6000, but done at 7300 by one at
                // 8300.
                if (const auto now = std::chrono::steady_clock::now(); next <= now)
                    next = now + period;
            }
            // May be negative by now, and mpv_wait_event takes a negative timeout as "wait
            // forever", hence the floor of 0 below.
            const auto left = std::chrono::duration<double>(next - std::chrono::steady_clock::now()).count();
            // Sleeps until the next batch, a command (mpv_wakeup) or the core's shutdown.
            const mpv_event *event = mpv_wait_event(client, std::max(0.0, left));
            if (event->event_id == MPV_EVENT_SHUTDOWN)
                return;
        }
    } catch (...) {
        // Ends unasked: the exit notification tells the UI side.
    }
}

} // namespace

const QStringList &PbMpvSampler::perSecondProps()
{
    // The order here is the order of the values in a batch. Built once and then just read, from
    // both threads.
    static const QStringList l{
        QStringLiteral("time-pos"),
        QStringLiteral("audio-pts"),
        QStringLiteral("avsync"),
        QStringLiteral("frame-drop-count"),
        QStringLiteral("decoder-frame-drop-count"),
        QStringLiteral("demuxer-cache-duration"),
        QStringLiteral("demuxer-cache-state"),
        QStringLiteral("cache-speed"),
        QStringLiteral("paused-for-cache"),
        QStringLiteral("core-idle"),
        QStringLiteral("pause"),
        QStringLiteral("seeking"),
        QStringLiteral("video-bitrate"),
        QStringLiteral("audio-bitrate"),
    };
    return l;
}

const QStringList &PbMpvSampler::slowProps()
{
    static const QStringList l{
        QStringLiteral("hwdec-current"),
        QStringLiteral("video-format"),
        QStringLiteral("width"),
        QStringLiteral("height"),
        QStringLiteral("container-fps"),
        QStringLiteral("estimated-vf-fps"),
        QStringLiteral("file-size"),
        QStringLiteral("duration"),
        QStringLiteral("vo-delayed-frame-count"),
        QStringLiteral("mistimed-frame-count"),
        QStringLiteral("total-avsync-change"),
    };
    return l;
}

const QStringList &PbMpvSampler::onceProps()
{
    // Read on request through once() and not on the period.
    static const QStringList l{
        QStringLiteral("user-agent"),
        QStringLiteral("hwdec"),
        QStringLiteral("hwdec-interop"),
        QStringLiteral("current-vo"),
        QStringLiteral("current-ao"),
        QStringLiteral("video-sync"),
        QStringLiteral("framedrop"),
        QStringLiteral("video-timing-offset"),
        QStringLiteral("cache"),
        QStringLiteral("cache-secs"),
        QStringLiteral("demuxer-readahead-secs"),
        QStringLiteral("demuxer-max-bytes"),
        QStringLiteral("demuxer-max-back-bytes"),
        QStringLiteral("cache-pause"),
        QStringLiteral("cache-pause-initial"),
        QStringLiteral("cache-pause-wait"),
        QStringLiteral("cache-on-disk"),
        QStringLiteral("network-timeout"),
        QStringLiteral("force-seekable"),
        QStringLiteral("audio-codec-name"),
        QStringLiteral("mpv-version"),
        QStringLiteral("ffmpeg-version"),
        QStringLiteral("display-fps"),
        QStringLiteral("estimated-display-fps"),
    };
    return l;
}

QCoro::Task<std::shared_ptr<PbMpvSampler>> PbMpvSampler::start(mpv_handle *client, OnBatch onBatch, OnDead onDead)
{
    return start(client, std::move(onBatch), std::move(onDead), Options{});
}

QCoro::Task<std::shared_ptr<PbMpvSampler>> PbMpvSampler::start(mpv_handle *client, OnBatch onBatch, OnDead onDead,
                                                              Options options)
{
    // There is nothing to sample or to free.
    if (!client)
        co_return std::shared_ptr<PbMpvSampler>();
    auto state = std::make_shared<State>();
    state->onBatch = std::move(onBatch);
    state->onDead = std::move(onDead);
    // Set before the thread exists, so a stop sent during startup can already wake it.
    state->commands->client = client;

    QThread *thread = QThread::create(runSamplerThread, client, state->commands, std::weak_ptr<State>(state),
                                      std::move(options));
    thread->setObjectName(QStringLiteral("pbdiag-mpv"));
    // The exit notification, whatever the reason. It keeps the state until the thread is gone.
    QObject::connect(thread, &QThread::finished, thread, [state, thread] {
        state->threadEnded();
        --s_samplerThreads;
        thread->deleteLater();
    });
    // Counted before the start, so the count doesn't miss a thread that is already running.
    ++s_samplerThreads;
    thread->start();
    if (!thread->isRunning() && !thread->isFinished()) {
        // Never ran, so the handle is still ours to free.
        --s_samplerThreads;
        // Cleared before the handle is destroyed, as the thread itself would do.
        state->commands->client = nullptr;
        destroyMpvClient(client);
        delete thread;
        co_return std::shared_ptr<PbMpvSampler>();
    }

    const bool decided = co_await samplerWaitOpen(state->readyDecided, kReadyLimit);
    // Covers three cases: no report within the limit, a setup that failed, and a thread that ended
    // before this coroutine went on.
    if (!decided || !state->ready || state->exited.isOpen()) {
        // Given up: it ends after its current step and still frees its handle.
        state->askToStop();
        co_return std::shared_ptr<PbMpvSampler>();
    }
    state->made = true;
    co_return std::shared_ptr<PbMpvSampler>(new PbMpvSampler(std::move(state)));
}

PbMpvSampler::PbMpvSampler(std::shared_ptr<State> state) : m_state(std::move(state)) {}

PbMpvSampler::~PbMpvSampler()
{
    // Nobody could stop the thread after this, and nobody is left to tell.
    m_state->askToStop();
    m_state->onBatch = nullptr;
    m_state->onDead = nullptr;
}

QCoro::Task<std::optional<PbHelperBatch>> PbMpvSampler::once()
{
    // Held locally because the sampler may be destroyed during the wait; nothing after it touches
    // `this`. stop() does the same.
    const auto state = m_state;
    if (state->exited.isOpen() || state->stopping)
        co_return std::nullopt;
    const quint64 seq = ++state->onceSeq;
    auto answer = std::make_shared<State::OnceAnswer>();
    state->pendingOnce.emplace(seq, answer);
    state->commands->send([&] { state->commands->once.emplace_back(seq, onceProps()); });
    co_await samplerWaitOpen(answer->done, kOnceLimit);
    // Empty after a timeout or when the thread ended first.
    co_return answer->batch;
}

QCoro::Task<void> PbMpvSampler::stop()
{
    const auto state = m_state;
    state->askToStop();
    // A thread that doesn't end in time counts as exited from here on, which releases waiting
    // requests. It still frees its handle whenever it gets there.
    if (!co_await samplerWaitOpen(state->exited, kStopLimit))
        state->markExited();
}

bool PbMpvSampler::isDead() const
{
    // Also true after a finished stop(), not just after an unexpected end.
    return m_state->exited.isOpen();
}

int PbMpvSampler::runningThreads()
{
    // Covers the threads of all samplers in the process.
    return s_samplerThreads.load();
}

} // namespace zv
