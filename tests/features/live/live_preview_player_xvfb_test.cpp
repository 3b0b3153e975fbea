/*
 * Shows a served stream in the real preview view and times the wait until its player is ready. A
 * QML scene is built on the fixture's container, put into an exposed window and given the stream's
 * address; the player, found through the scene's property, then tells when the picture is there.
 * Once the picture and the request count are checked, an empty address takes the same path
 * backwards, from engine to connection.
 */
#include "features/live/live_preview_player.h"

#include "state/app_scope_fixture.h"
#include "support/stand_in_server.h"
#include "support/test_media.h"
#include "support/window_picture.h"

#include "core/app_library.h"
#include "core/reactive/qml_container_link.h"

#include <QGuiApplication>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>

namespace zv::test {
namespace {

// The preview view on real libmpv in a real OpenGL window: ctest runs it on its own under
// scripts/with-xvfb ("live_preview_xvfb") and keeps its picture in artefacts/ of the build folder.
class LivePreviewPlayerXvfb : public AppScopeTest
{
protected:
    void TearDown() override
    {
        // The item goes before the engine that created it, and its own pointer frees it:
        // setParentItem makes the window its visual parent, not its owner. Left to the members'
        // order, the window would go first.
        m_root.reset();
        m_window.reset();
        spin(50);
        m_qml.reset();
        AppScopeTest::TearDown();
    }

    std::unique_ptr<QQmlEngine> m_qml;
    std::unique_ptr<QQuickItem> m_root;
    std::unique_ptr<QQuickWindow> m_window;
};

TEST_F(LivePreviewPlayerXvfb, ALiveChannelShowsItsFirstFrameWithinFifteenSecondsOnOneConnection)
{
    if (qEnvironmentVariable("ZV_XVFB_TEST") != QLatin1String("1") || QGuiApplication::platformName() != QLatin1String("xcb"))
        GTEST_SKIP() << "runs under scripts/with-xvfb with QT_QPA_PLATFORM=xcb and ZV_XVFB_TEST=1";
    const auto &media = TestMedia::shared();
    ASSERT_TRUE(media.ok());
    // Qt takes this choice before the first QQuickWindow is made, so it stands ahead of the scene
    // and the window.
    QQuickWindow::setGraphicsApi(QSGRendererInterface::OpenGL);

    StandInServer stream;
    StandInChannel channel;
    channel.file = media.patternTs;
    channel.bytesPerSecond = readFile(media.patternTs).size() / 10.0;
    const QString path = QStringLiteral("/live/u/p/7.ts");
    serveLive(stream, path, channel);

    m_qml = std::make_unique<QQmlEngine>();
    prepareEngine(*m_qml);
    QmlContainerLink::attach(*m_qml, m_container.get());
    QQmlComponent scene(m_qml.get());
    scene.setData("import QtQuick\nimport ZelvoView\n"
                  "LivePreviewPlayerView {\n"
                  "    width: 640; height: 360; channelName: \"Pattern\"\n"
                  "    placeholder: Rectangle { color: \"green\" }\n"
                  "}",
                  QUrl(QStringLiteral("qrc:/live_preview_test.qml")));
    m_root.reset(qobject_cast<QQuickItem *>(scene.create()));
    ASSERT_TRUE(m_root) << scene.errorString().toStdString();
    m_window = std::make_unique<QQuickWindow>();
    m_window->resize(640, 360);
    m_root->setParentItem(m_window->contentItem());
    m_window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(m_window.get()));
    auto *player = m_root->property("player").value<LivePreviewPlayer *>();
    ASSERT_TRUE(player);

    // Taken before the address is set, so the time covers connecting as well as decoding.
    const std::int64_t asked = systemClock().monotonicMicros();
    m_root->setProperty("streamUrl", stream.url(path).toString());
    ASSERT_TRUE(waitUntil([&] { return player->ready(); }, std::chrono::seconds(15)));
    // Whole milliseconds: 2,345,678 microseconds count as 2345.
    const std::int64_t firstFrameMs = (systemClock().monotonicMicros() - asked) / 1000;
    EXPECT_LT(firstFrameMs, 15'000);
    RecordProperty("first_frame_ms", static_cast<int>(firstFrameMs));
    spin(500);
    keepWindowPicture(*m_window, QStringLiteral("live_preview_first_frame.png"));
    expectRedOverBlue(m_window->grabWindow());
    // Counts from the start of the test, so a separate probe or a reconnect would show here as a
    // second request.
    EXPECT_EQ(stream.requestsTo(path).size(), 1);
    EXPECT_EQ(activePreviewEngine(), player->engine());

    // No channel: the engine goes, and once it is released the connection is closed.
    m_root->setProperty("streamUrl", QString());
    // The player drops its engine first and the release runs on after that, so the connection is
    // judged when previewEnginesReleased has finished.
    ASSERT_TRUE(waitUntil([&] { return !player->engine(); }));
    EXPECT_FALSE(activePreviewEngine());
    runTask(previewEnginesReleased(), std::chrono::seconds(5));
    EXPECT_TRUE(waitUntil([&] { return stream.openConnections() == 0; }, std::chrono::seconds(1)));
}

} // namespace
} // namespace zv::test
