#pragma once

#include <QImage>
#include <QObject>
#include <QSize>
#include <QThread>

#include <atomic>
#include <memory>
#include <mutex>

namespace zv {

class MpvPlayerEngine;
class MpvVideoController;

// A video output without a screen: libmpv's software render API draws every new picture of
// an engine into an image of a fixed size. Tests check decoded pictures with it, and the
// first-frame benchmark waits for the first one.
//
// Threads: made and used on the UI thread; the render context lives on a thread of its own,
// which is the only one to call the render API.
class MpvSoftwareSurface : public QObject
{
    Q_OBJECT
public:
    explicit MpvSoftwareSurface(MpvPlayerEngine &engine, QSize size = QSize(320, 240), QObject *parent = nullptr);
    ~MpvSoftwareSurface() override;

    // Thread-safe reads of what the render thread produced.
    qint64 framesRendered() const { return m_frames.load(); }
    QImage lastFrame() const;
    bool hasRenderContext() const { return m_hasContext.load(); }

Q_SIGNALS:
    // A new picture was drawn (queued from the render thread).
    void frameRendered();

private:
    class Worker;
    void release();

    QThread m_thread;
    Worker *m_worker = nullptr;
    MpvVideoController *m_controller = nullptr;
    std::atomic<qint64> m_frames{0};
    std::atomic<bool> m_hasContext{false};
    mutable std::mutex m_imageMutex;
    QImage m_image;
};

} // namespace zv
