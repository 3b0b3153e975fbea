#pragma once

#include "player/player_engine.h"

#include <QPointer>
#include <QQuickFramebufferObject>
#include <QtQml/qqmlregistration.h>

#include <memory>
#include <mutex>

namespace zv {

class MpvPlayerEngine;
class MpvVideoController;
class SubtitleOverlay;

// The picture of a libmpv engine on screen, drawn through libmpv's OpenGL render API into the
// item's framebuffer, black around the picture, with the current subtitle line over it.
//
// Threads: the item lives on the GUI thread; its renderer (and the render context) on the
// scene graph's render thread. They meet in synchronize(), while the GUI thread is blocked, and
// through a small locked link that lets libmpv's update callback ask the item for a frame.
class MpvVideoItem : public QQuickFramebufferObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(zv::PlayerEngine *engine READ engine WRITE setEngine NOTIFY engineChanged FINAL)
    Q_PROPERTY(zv::PlayerEngine::VideoFit fit READ fit WRITE setFit NOTIFY fitChanged FINAL)

public:
    explicit MpvVideoItem(QQuickItem *parent = nullptr);
    ~MpvVideoItem() override;

    PlayerEngine *engine() const;
    // Only a libmpv engine can be drawn here; anything else leaves the item black.
    void setEngine(PlayerEngine *engine);
    PlayerEngine::VideoFit fit() const { return m_fit; }
    void setFit(PlayerEngine::VideoFit fit);

    Renderer *createRenderer() const override;

    // Shared with the renderer; libmpv's update callback posts through it.
    struct FrameLink
    {
        std::mutex mutex;
        MpvVideoItem *item = nullptr;
        void requestFrame();
    };

Q_SIGNALS:
    void engineChanged();
    void fitChanged();
    // A frame was drawn into the framebuffer (render thread → GUI thread, queued).
    void frameDrawn();

protected:
    void geometryChange(const QRectF &newGeometry, const QRectF &oldGeometry) override;

private:
    friend class MpvItemRenderer;
    void applyFit();
    void onReleaseAsked();

    QPointer<MpvPlayerEngine> m_engine;
    QPointer<MpvVideoController> m_controller;
    PlayerEngine::VideoFit m_fit = PlayerEngine::VideoFit::Contain;
    bool m_releaseAsked = false;
    std::shared_ptr<FrameLink> m_frameLink;
    SubtitleOverlay *m_subtitles = nullptr;
};

} // namespace zv
