#pragma once

#include <QEventLoop>
#include <QTimer>
#include <QtGlobal>

#include <chrono>
#include <functional>

namespace zv::bench {

// Runs the event loop for real (QEventLoop::exec): objects given up with deleteLater, such as
// finished network replies and image responses, are deleted only by a running loop, never by
// processEvents() called outside one.
inline void runLoopFor(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, Qt::PreciseTimer, &loop, &QEventLoop::quit);
    loop.exec();
}

// Runs the event loop until `done` holds, polling every `pollMs`, for at most `limit`.
inline bool runLoopUntil(const std::function<bool()> &done, std::chrono::milliseconds limit, int pollMs = 5)
{
    QEventLoop loop;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
        if (done())
            loop.quit();
    });
    QTimer::singleShot(limit, &loop, &QEventLoop::quit);
    poll.start(pollMs);
    if (!done())
        loop.exec();
    return done();
}

inline double megabytes(qint64 bytes)
{
    return double(bytes) / (1024.0 * 1024.0);
}

} // namespace zv::bench
