#pragma once

#include <QCoroTask>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

struct mpv_handle;

namespace zv {

// One batch of libmpv property values read on the sampling thread.
struct PbHelperBatch
{
    std::int64_t atMicros = 0;   // wall clock, µs since the epoch, when it was sent
    std::int64_t readMicros = 0; // how long the reads took
    QList<QPair<QString, std::optional<QString>>> values; // in reading order; none: no value
};

// The UI thread's handle to one sampling thread ("pbdiag-mpv"), which reads libmpv properties
// once a period through a client handle of its own, so that a busy core never stalls the UI
// thread. The thread owns that handle and destroys it when it ends, for whatever reason; the
// core's teardown waits for it, so no read outlives the core.
//
// A thread cannot be killed: where the sampler gives a thread up (not ready in 3 s, no
// "stopped" in 2 s) it counts as exited, and the thread ends after its current read.
class PbMpvSampler
{
public:
    static const QStringList &perSecondProps(); // 14, every batch
    static const QStringList &slowProps();      // 11, the first batch and every 10th after it
    static const QStringList &onceProps();      // 24, on request

    struct Options
    {
        int periodMs = 1000;
        int slowEvery = 10;
        // Runs first on the sampling thread; tests hold the thread there.
        std::function<void()> atThreadStart;
        // Runs on the sampling thread at every turn, after it took the UI side's requests and
        // before it serves them; a throw ends the thread as a crash would. For tests.
        std::function<void()> atEachTurn;
    };

    using OnBatch = std::function<void(PbHelperBatch)>;
    using OnDead = std::function<void()>;

    // Takes `client` over (null gives none at once). None when the thread cannot start or is
    // not ready within 3 s. `onDead` is called once when the thread ends without being asked.
    static QCoro::Task<std::shared_ptr<PbMpvSampler>> start(mpv_handle *client, OnBatch onBatch, OnDead onDead);
    static QCoro::Task<std::shared_ptr<PbMpvSampler>> start(mpv_handle *client, OnBatch onBatch, OnDead onDead,
                                                           Options options);
    ~PbMpvSampler();

    // One read of onceProps(); none after stop, when the thread died or after 3 s.
    QCoro::Task<std::optional<PbHelperBatch>> once();
    // Asks the thread to end and waits at most 2 s for it.
    QCoro::Task<void> stop();
    bool isDead() const;

    // Sampling threads running now in this process; for tests.
    static int runningThreads();

    struct State;

private:
    explicit PbMpvSampler(std::shared_ptr<State> state);
    std::shared_ptr<State> m_state;
};

} // namespace zv
