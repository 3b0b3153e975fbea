#pragma once

#include "core/async/clock.h"

#include <QObject>
#include <QQuickWindow>

#include <cstdint>
#include <mutex>
#include <optional>
#include <vector>

namespace zv::bench {

// When each frame of a window began to synchronise and when it was on screen, taken on the
// render thread in monotonic microseconds of `clock`.
struct FrameLog
{
    struct Frame
    {
        std::int64_t syncMicros;
        std::int64_t swapMicros;
    };
    std::mutex mutex;
    std::vector<Frame> frames;
    std::int64_t pendingSync = 0; // render thread only

    void watch(QQuickWindow *window, const Clock &clock)
    {
        QObject::connect(window, &QQuickWindow::beforeSynchronizing, window, [this, &clock] {
            pendingSync = clock.monotonicMicros();
        }, Qt::DirectConnection);
        QObject::connect(window, &QQuickWindow::frameSwapped, window, [this, &clock] {
            const std::int64_t now = clock.monotonicMicros();
            std::lock_guard lock(mutex);
            frames.push_back({pendingSync, now});
        }, Qt::DirectConnection);
    }

    // Each step's frame time in ms: its frame is the first that began to synchronise after it;
    // steps that share one frame count once, from the earliest.
    std::vector<double> stepFrames(const std::vector<std::int64_t> &steps)
    {
        std::vector<Frame> seen;
        {
            std::lock_guard lock(mutex);
            seen = frames;
        }
        std::vector<double> ms;
        std::size_t next = 0;
        std::optional<std::size_t> lastUsed;
        for (const std::int64_t step : steps) {
            while (next < seen.size() && seen[next].syncMicros <= step)
                ++next;
            if (next == seen.size())
                break;
            if (lastUsed == next)
                continue;
            lastUsed = next;
            ms.push_back(double(seen[next].swapMicros - step) / 1000.0);
        }
        return ms;
    }
};

} // namespace zv::bench
