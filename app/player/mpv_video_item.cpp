/*
 * Shows an engine's picture in a Qt Quick scene by letting libmpv draw into the item's
 * framebuffer. The item holds engine, fit and release state on the GUI thread; synchronize copies
 * what the renderer needs, and render then frees, creates or draws with the context. libmpv's
 * update callback goes the other way, through a shared link that asks the item for a repaint. A
 * release takes effect only when a frame is rendered, which is why its handler calls update.
 */
#include "player/mpv_video_item.h"

#include "player/mpv_player_engine.h"
#include "player/mpv_video_controller.h"
#include "player/subtitle_overlay.h"

#include <QGuiApplication>
#include <QLoggingCategory>
#include <QOpenGLContext>
#include <QOpenGLFramebufferObject>
#include <QOpenGLFunctions>
#include <QQuickOpenGLUtils>
#include <QQuickWindow>

#include <mpv/render_gl.h>

Q_LOGGING_CATEGORY(lcVideoItem, "zv.player.video")

namespace zv {

void MpvVideoItem::FrameLink::requestFrame()
{
    // Held while posting, so the item cannot be destroyed between the null check and the call.
    std::lock_guard lock(mutex);
    if (item)
        QMetaObject::invokeMethod(item, &QQuickItem::update, Qt::QueuedConnection);
}

// Render thread only. Owns the render context and a hold on its core, so the core stays
// until the context is freed here.
class MpvItemRenderer : public QQuickFramebufferObject::Renderer
{
public:
    explicit MpvItemRenderer(std::shared_ptr<MpvVideoItem::FrameLink> frameLink) : m_frameLink(std::move(frameLink)) {}
    ~MpvItemRenderer() override { freeContext(); }

    QOpenGLFramebufferObject *createFramebufferObject(const QSize &size) override
    {
        return new QOpenGLFramebufferObject(size);
    }

    void synchronize(QQuickFramebufferObject *qitem) override
    {
        // The GUI thread is blocked during this call, so the item's fields can be read without a
        // lock. Only wishes are noted here; the context itself changes in render.
        auto *item = static_cast<MpvVideoItem *>(qitem);
        MpvVideoController *controller = item->m_controller.data();
        auto link = controller ? controller->link() : nullptr;
        if (link != m_link)
            m_releasePending = true; // another engine, or none: the old context goes first
        m_nextLink = link;
        m_nextHold = controller ? controller->coreHold() : nullptr;
        m_releaseAsked = item->m_releaseAsked;
    }

    void render() override
    {
        // The link is checked too, because a release can be flagged after the last synchronize.
        // Freeing precedes creation, so a change from engine A to B ends A's context and can make
        // B's within one call.
        if (m_releasePending || m_releaseAsked || (m_link && m_link->isReleased())) {
            freeContext();
            m_releasePending = false;
        }
        if (!m_ctx && !m_releaseAsked && m_nextHold && m_nextLink && !m_nextLink->isReleased())
            createContext();
        if (!m_ctx) {
            auto *f = QOpenGLContext::currentContext()->functions();
            f->glClearColor(0, 0, 0, 1);
            f->glClear(GL_COLOR_BUFFER_BIT);
            return;
        }
        QOpenGLFramebufferObject *fbo = framebufferObject();
        mpv_opengl_fbo target{static_cast<int>(fbo->handle()), fbo->width(), fbo->height(), 0};
        int flipY = 0;
        mpv_render_param params[] = {{MPV_RENDER_PARAM_OPENGL_FBO, &target},
                                     {MPV_RENDER_PARAM_FLIP_Y, &flipY},
                                     {MPV_RENDER_PARAM_INVALID, nullptr}};
        mpv_render_context_render(m_ctx, params);
        // libmpv leaves OpenGL state changed, and Qt Quick could draw the rest of the scene
        // wrongly with it.
        QQuickOpenGLUtils::resetOpenGLState();
        std::lock_guard lock(m_frameLink->mutex);
        if (auto *item = m_frameLink->item)
            QMetaObject::invokeMethod(item, [item] { Q_EMIT item->frameDrawn(); }, Qt::QueuedConnection);
    }

private:
    static void *procAddress(void *, const char *name)
    {
        auto *gl = QOpenGLContext::currentContext();
        return gl ? reinterpret_cast<void *>(gl->getProcAddress(QByteArray(name))) : nullptr;
    }

    static void onUpdate(void *frameLink)
    {
        // libmpv's thread: only ask the GUI thread for a frame.
        static_cast<MpvVideoItem::FrameLink *>(frameLink)->requestFrame();
    }

    void createContext()
    {
        mpv_opengl_init_params gl{&MpvItemRenderer::procAddress, nullptr};
        const char *api = MPV_RENDER_API_TYPE_OPENGL;
        mpv_render_param params[] = {{MPV_RENDER_PARAM_API_TYPE, const_cast<char *>(api)},
                                     {MPV_RENDER_PARAM_OPENGL_INIT_PARAMS, &gl},
                                     {MPV_RENDER_PARAM_INVALID, nullptr}};
        mpv_render_context *ctx = nullptr;
        if (const int rc = mpv_render_context_create(&ctx, m_nextHold.get(), params); rc < 0) {
            // Another surface of the same core still has its context; try again later.
            qCDebug(lcVideoItem, "render context not created: %s", mpv_error_string(rc));
            m_frameLink->requestFrame();
            return;
        }
        // Taken over only on success. After a failure m_link stays null, so the next synchronize
        // sees a difference again, which costs nothing as there is no context to free.
        m_ctx = ctx;
        m_hold = m_nextHold;
        m_link = m_nextLink;
        // The callback gets a bare pointer; m_frameLink keeps it valid because the destructor
        // frees the context before the members go.
        mpv_render_context_set_update_callback(m_ctx, &MpvItemRenderer::onUpdate, m_frameLink.get());
        m_link->noteContextCreated();
    }

    void freeContext()
    {
        if (m_ctx) {
            // libmpv needs the OpenGL context current here, so this runs only from render and the
            // destructor, on the render thread. The note follows the free, so a surface woken by
            // it can make a context of its own.
            mpv_render_context_free(m_ctx);
            m_ctx = nullptr;
            if (m_link)
                m_link->noteContextFreed();
        }
        m_link.reset();
        m_hold.reset();
    }

    std::shared_ptr<MpvVideoItem::FrameLink> m_frameLink;
    mpv_render_context *m_ctx = nullptr;
    MpvCoreHold m_hold;
    std::shared_ptr<MpvVideoController::Link> m_link;
    // Kept apart from m_hold so that the old context's core stays held until that context is
    // freed.
    MpvCoreHold m_nextHold;
    std::shared_ptr<MpvVideoController::Link> m_nextLink;
    bool m_releaseAsked = false;
    bool m_releasePending = false;
};

MpvVideoItem::MpvVideoItem(QQuickItem *parent)
    : QQuickFramebufferObject(parent), m_frameLink(std::make_shared<FrameLink>())
{
    m_frameLink->item = this;
    m_subtitles = new SubtitleOverlay(this);
    m_subtitles->setZ(1);
    // The picture is drawn at the item's size; scaling the texture again would only blur it.
    setTextureFollowsItemSize(true);
    setSmooth(false);
    connect(qGuiApp, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState state) {
        // Leaving for the background pauses; coming back does not resume.
        if ((state == Qt::ApplicationSuspended || state == Qt::ApplicationHidden) && m_engine && !m_engine->isDisposed())
            m_engine->pause().then([] {}, [](const std::exception &) {});
    });
}

MpvVideoItem::~MpvVideoItem()
{
    std::lock_guard lock(m_frameLink->mutex);
    m_frameLink->item = nullptr;
}

PlayerEngine *MpvVideoItem::engine() const
{
    return m_engine.data();
}

void MpvVideoItem::setEngine(PlayerEngine *engine)
{
    // An engine of another kind casts to null and is treated as none: the item turns black.
    auto *mpvEngine = qobject_cast<MpvPlayerEngine *>(engine);
    if (mpvEngine == m_engine)
        return;
    if (m_engine)
        disconnect(m_engine, nullptr, this, nullptr);
    if (m_controller)
        disconnect(m_controller, nullptr, this, nullptr);
    m_engine = mpvEngine;
    m_controller = mpvEngine ? mpvEngine->videoController() : nullptr;
    // The controller emits releaseAsked only once, so an item attached afterwards has to read the
    // flag.
    m_releaseAsked = m_controller && m_controller->releaseRequested();
    if (m_controller) {
        connect(m_controller, &MpvVideoController::releaseAsked, this, &MpvVideoItem::onReleaseAsked);
        connect(m_controller, &MpvVideoController::renderContextFreed, this, &QQuickItem::update);
    }
    if (m_engine) {
        connect(m_engine, &MpvPlayerEngine::subtitleTextChanged, this,
                [this] { m_subtitles->setText(m_engine ? m_engine->subtitleText() : QString()); });
        m_subtitles->setText(m_engine->subtitleText());
        applyFit();
    } else {
        m_subtitles->setText(QString());
    }
    update();
    Q_EMIT engineChanged();
}

void MpvVideoItem::setFit(PlayerEngine::VideoFit fit)
{
    if (fit == m_fit)
        return;
    m_fit = fit;
    // Without an engine the fit is only remembered; setEngine applies it later.
    applyFit();
    Q_EMIT fitChanged();
}

void MpvVideoItem::applyFit()
{
    if (m_engine)
        m_engine->applyVideoFit(m_fit);
}

void MpvVideoItem::onReleaseAsked()
{
    m_releaseAsked = true;
    update();
}

QQuickFramebufferObject::Renderer *MpvVideoItem::createRenderer() const
{
    // The renderer gets the shared link and not the item, because it can outlive the item.
    return new MpvItemRenderer(m_frameLink);
}

void MpvVideoItem::geometryChange(const QRectF &newGeometry, const QRectF &oldGeometry)
{
    QQuickFramebufferObject::geometryChange(newGeometry, oldGeometry);
    // The overlay is a child placed relative to the item, so only the size is passed on, not the
    // position.
    m_subtitles->setSize(newGeometry.size());
}

} // namespace zv
