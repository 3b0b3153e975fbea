#include "player/mpv_player_engine.h"
#include "player/mpv_video_item.h"

#include "support/run_task.h"
#include "support/test_media.h"

#include <QGuiApplication>
#include <QQuickWindow>

#include <gtest/gtest.h>

namespace zv {
namespace {

using namespace std::chrono_literals;

// Needs a real OpenGL window: ctest runs it on its own under scripts/with-xvfb (test "player_video_xvfb").
TEST(MpvVideoItemXvfb, DrawsTheDecodedPictureIntoTheWindow)
{
    if (qEnvironmentVariable("ZV_XVFB_TEST") != QLatin1String("1") || QGuiApplication::platformName() != QLatin1String("xcb"))
        GTEST_SKIP() << "runs under scripts/with-xvfb with QT_QPA_PLATFORM=xcb and ZV_XVFB_TEST=1";
    const auto &media = test::TestMedia::shared();
    ASSERT_TRUE(media.ok());

    // As the host does before its first window: the item draws through OpenGL.
    QQuickWindow::setGraphicsApi(QSGRendererInterface::OpenGL);
    QQuickWindow window;
    window.resize(640, 480);
    window.setColor(Qt::green); // anything not drawn by the item shows green
    MpvPlayerEngine engine({.desktop = true});
    QQuickItem *video = engine.buildVideo(PlayerEngine::VideoFit::Fill);
    video->setParentItem(window.contentItem());
    video->setSize(QSizeF(640, 480));
    int frames = 0;
    QObject::connect(static_cast<MpvVideoItem *>(video), &MpvVideoItem::frameDrawn, [&frames] { ++frames; });
    window.show();

    test::runTask(engine.openLocalFile(media.patternTs));
    ASSERT_TRUE(test::waitUntil([&] { return engine.hasRenderedFirstFrame() && frames > 10; }, 15s))
        << "frames drawn: " << frames;

    test::expectRedOverBlue(window.grabWindow());

    test::runTask(engine.dispose());
    delete video;
}

} // namespace
} // namespace zv
