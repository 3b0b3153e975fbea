#pragma once

#include "player/mpv_core.h"
#include "core/async/ready_latch.h"

#include <QObject>

#include <atomic>
#include <chrono>
#include <memory>
#include <mutex>

namespace zv {

// The binding between one engine's core and the surfaces that draw it (the Qt Quick item on
// screen, the software surface in tests and benchmarks). libmpv allows one render context per
// core; the engine waits for it before it loads a file, and at disposal asks the surfaces to
// free it before the core goes, because a render context must not outlive its core.
//
// Threads: the controller lives on the UI thread. Render threads talk to it only through a
// Link, which they may keep after the controller is gone.
class MpvVideoController : public QObject
{
    Q_OBJECT
public:
    // What a render thread holds of the controller: thread-safe notes that reach the UI
    // thread as long as the controller exists.
    class Link
    {
    public:
        void noteContextCreated();
        void noteContextFreed();
        // Set once the engine let go: no new render context may be made for this core.
        bool isReleased() const { return m_released.load(); }

    private:
        friend class MpvVideoController;
        std::mutex m_mutex;
        MpvVideoController *m_controller = nullptr;
        std::atomic<bool> m_released{false};
    };

    MpvVideoController(MpvCore &core, QObject *parent = nullptr);
    ~MpvVideoController() override;

    std::shared_ptr<Link> link() const { return m_link; }
    // A hold on the core for a render context; null once the engine let go of its core.
    MpvCoreHold coreHold() const { return m_hold; }
    bool hasRenderContext() const { return m_contexts > 0; }
    bool releaseRequested() const { return m_releaseRequested; }

    // Completes when a render context exists, or when release was requested meanwhile.
    QCoro::Task<void> waitForRenderContext();
    // Asks every surface to free its render context and waits until none is left, at most
    // `limit`. Afterwards no new render context is made.
    QCoro::Task<void> release(std::chrono::milliseconds limit);

Q_SIGNALS:
    // Surfaces free their render context at their next chance.
    void releaseAsked();
    // A render context was freed: another surface may now make one.
    void renderContextFreed();

private:
    void contextCreated();
    void contextFreed();

    MpvCoreHold m_hold;
    std::shared_ptr<Link> m_link;
    int m_contexts = 0;
    bool m_releaseRequested = false;
    ReadyLatch m_ready;
    ReadyLatch m_allFreed;
};

} // namespace zv
