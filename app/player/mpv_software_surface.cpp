/*
 * Draws an engine's video into memory through libmpv's software renderer, on a thread made for it.
 * The constructor takes a core hold and a link from the controller and queues the context's
 * creation; after that libmpv's update callback queues the draws, and a finished picture is stored
 * under a mutex, counted and signalled. Release and destruction queue the same freeing step, so it
 * runs after the creation.
 */
#include "player/mpv_software_surface.h"

#include "player/mpv_player_engine.h"
#include "player/mpv_video_controller.h"

#include <QLoggingCategory>

#include <mpv/render.h>

Q_LOGGING_CATEGORY(lcSoftwareSurface, "zv.player.swsurface")

namespace zv {

// Lives on the surface's render thread; every render API call happens in its slots.
class MpvSoftwareSurface::Worker : public QObject
{
public:
    Worker(MpvSoftwareSurface &surface, MpvCoreHold hold, std::shared_ptr<MpvVideoController::Link> link, QSize size)
        : m_surface(surface), m_hold(std::move(hold)), m_link(std::move(link)), m_size(size)
    {
    }

    void create()
    {
        // A release that came before this queued call leaves nothing to draw from, so no context
        // is made and there is no second try.
        if (!m_hold || m_link->isReleased())
            return;
        const char *api = MPV_RENDER_API_TYPE_SW;
        mpv_render_param params[] = {{MPV_RENDER_PARAM_API_TYPE, const_cast<char *>(api)},
                                     {MPV_RENDER_PARAM_INVALID, nullptr}};
        if (const int rc = mpv_render_context_create(&m_ctx, m_hold.get(), params); rc < 0) {
            qCWarning(lcSoftwareSurface, "no software render context: %s", mpv_error_string(rc));
            m_ctx = nullptr;
            m_hold.reset();
            return;
        }
        mpv_render_context_set_update_callback(m_ctx, &Worker::onUpdate, this);
        m_surface.m_hasContext = true;
        m_link->noteContextCreated();
    }

    void render()
    {
        // Cleared before libmpv is asked, so an update arriving during the draw queues another
        // render; cleared at the end, that picture could be lost.
        m_renderQueued = false;
        if (!m_ctx)
            return;
        if (!(mpv_render_context_update(m_ctx) & MPV_RENDER_UPDATE_FRAME))
            return;
        // A fresh image for each picture, so copies handed out by lastFrame are not drawn over.
        // Both formats use four bytes per pixel, so a width of 320 gives a stride of 1280.
        QImage image(m_size, QImage::Format_RGBX8888);
        int size[2] = {m_size.width(), m_size.height()};
        const char *format = "rgb0";
        size_t stride = static_cast<size_t>(image.bytesPerLine());
        int block = 0;
        mpv_render_param params[] = {{MPV_RENDER_PARAM_SW_SIZE, size},
                                     {MPV_RENDER_PARAM_SW_FORMAT, const_cast<char *>(format)},
                                     {MPV_RENDER_PARAM_SW_STRIDE, &stride},
                                     {MPV_RENDER_PARAM_SW_POINTER, image.bits()},
                                     {MPV_RENDER_PARAM_BLOCK_FOR_TARGET_TIME, &block},
                                     {MPV_RENDER_PARAM_INVALID, nullptr}};
        if (mpv_render_context_render(m_ctx, params) < 0)
            return;
        {
            std::lock_guard lock(m_surface.m_imageMutex);
            m_surface.m_image = image;
        }
        ++m_surface.m_frames;
        QMetaObject::invokeMethod(&m_surface, &MpvSoftwareSurface::frameRendered, Qt::QueuedConnection);
    }

    void free()
    {
        // Runs twice when a release precedes destruction; the null check makes the second run a
        // no-op. The context goes before the hold, which keeps the core alive under it.
        if (m_ctx) {
            mpv_render_context_free(m_ctx);
            m_ctx = nullptr;
            m_surface.m_hasContext = false;
            m_link->noteContextFreed();
        }
        m_hold.reset();
    }

private:
    static void onUpdate(void *self)
    {
        // libmpv's thread: only queue a render on the surface's thread.
        auto *worker = static_cast<Worker *>(self);
        if (!worker->m_renderQueued.exchange(true))
            QMetaObject::invokeMethod(worker, [worker] { worker->render(); }, Qt::QueuedConnection);
    }

    MpvSoftwareSurface &m_surface;
    MpvCoreHold m_hold;
    std::shared_ptr<MpvVideoController::Link> m_link;
    QSize m_size;
    mpv_render_context *m_ctx = nullptr;
    std::atomic<bool> m_renderQueued{false};
};

MpvSoftwareSurface::MpvSoftwareSurface(MpvPlayerEngine &engine, QSize size, QObject *parent) : QObject(parent)
{
    m_controller = engine.videoController();
    if (!m_controller)
        return;
    m_worker = new Worker(*this, m_controller->coreHold(), m_controller->link(), size);
    m_worker->moveToThread(&m_thread);
    connect(&m_thread, &QThread::finished, m_worker, &QObject::deleteLater);
    connect(m_controller, &MpvVideoController::releaseAsked, this, &MpvSoftwareSurface::release);
    m_thread.setObjectName(QStringLiteral("mpv-sw-render"));
    m_thread.start();
    QMetaObject::invokeMethod(m_worker, [w = m_worker] { w->create(); }, Qt::QueuedConnection);
}

MpvSoftwareSurface::~MpvSoftwareSurface()
{
    if (!m_worker)
        return;
    // Blocks until the render thread has freed the context, because the worker writes into this
    // object's members. It must not run on that thread, where the wait would never end.
    QMetaObject::invokeMethod(m_worker, [w = m_worker] { w->free(); }, Qt::BlockingQueuedConnection);
    m_thread.quit();
    m_thread.wait();
}

void MpvSoftwareSurface::release()
{
    if (m_worker)
        QMetaObject::invokeMethod(m_worker, [w = m_worker] { w->free(); }, Qt::QueuedConnection);
}

QImage MpvSoftwareSurface::lastFrame() const
{
    std::lock_guard lock(m_imageMutex);
    return m_image;
}

} // namespace zv
