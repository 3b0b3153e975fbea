// The shorts player over the real embedded player: the screen in a real window against the
// loopback stand-in of the video service loads the clip it was opened at, and Down and the
// wheel load the next clips in the same page.

#include "core/app_library.h"
#include "core/async/clock.h"
#include "core/http/public_service_hosts.h"
#include "core/reactive/provider_container.h"
#include "core/reactive/qml_container_link.h"
#include "player/web/web_youtube_player_controller.h"
#include "support/run_task.h"
#include "support/video_api_stand_in.h"
#include "web/loopback_only.h"
#include "web/web_engine_page_port.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QPointer>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>
#include <QVariantMap>

#include <gtest/gtest.h>

using namespace std::chrono_literals;

namespace zv {
namespace {

using test::loopbackOnly;
using test::VideoApiStandIn;
using test::waitUntil;

class ShortsPlayerWebTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        prepareEngine(engine);
        QmlContainerLink::attach(engine, new ProviderContainer({}, &engine));
        // The interceptor is one static object for the whole program, so an address left by an
        // earlier test would make this test's TearDown fail.
        loopbackOnly().takeOffLoopback();
        PublicServiceHosts::setUrl(PublicServiceHosts::Host::youtubeEmbedOrigin, standIn.embedOrigin());
        PublicServiceHosts::setUrl(PublicServiceHosts::Host::youtubeApiScript, standIn.apiScript());
        PublicServiceHosts::setUrl(PublicServiceHosts::Host::youtubeThumbnailOrigin, standIn.thumbnailOrigin());
        // The factory is built on this fixture's engine, which is why TearDown empties it before
        // the engine member is destroyed.
        youtubePlayerFactory() = webYoutubePlayerFactory(webEnginePagePortFactory(engine), systemClock());
        window.resize(1000, 800);
        window.show();
        window.requestActivate();
        // A failed assertion here skips the test body, but gtest still runs TearDown, which
        // therefore has to cope with a null screen.
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    }
    void TearDown() override
    {
        // The screen hands its player over to be closed and deleted; the page must be gone before
        // the engine is.
        QPointer<QObject> player;
        // The way to the player leads through the screen's controller (the reel) to the reel's own
        // controller, so it has to be read before the screen is reset. Without a screen, player
        // stays null and the wait below ends at its first check.
        if (screen)
            if (auto *reel = screen->property("controller").value<QObject *>())
                player = reel->property("controller").value<QObject *>();
        screen.reset();
        EXPECT_TRUE(waitUntil([&] {
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            return player.isNull();
        }, 30s));
        youtubePlayerFactory() = {};
        EXPECT_EQ(loopbackOnly().takeOffLoopback(), QStringList());
        for (const auto host : {PublicServiceHosts::Host::youtubeEmbedOrigin, PublicServiceHosts::Host::youtubeApiScript,
                                PublicServiceHosts::Host::youtubeThumbnailOrigin})
            PublicServiceHosts::setUrl(host, {});
    }

    // start counts from zero: with three ids and start 1 the second clip opens. A failed assertion
    // leaves only this helper, so the test itself notices at its next loaded() wait.
    void open(const QStringList &ids, int start)
    {
        QVariantList clips;
        for (const QString &id : ids)
            clips.append(QVariantMap{{QStringLiteral("id"), id}, {QStringLiteral("title"), QStringLiteral("Clip ") + id}});
        QQmlComponent component(&engine, QUrl(QStringLiteral("qrc:/qt/qml/ZelvoView/ShortsPlayerScreen.qml")));
        // made owns the object until the cast has succeeded, so a root that is not an item is
        // still deleted. After that screen owns it, since setParentItem sets only the visual
        // parent.
        std::unique_ptr<QObject> made(component.createWithInitialProperties(
            {{QStringLiteral("clips"), clips}, {QStringLiteral("startIndex"), start}}));
        auto *root = qobject_cast<QQuickItem *>(made.get());
        ASSERT_TRUE(root) << component.errorString().toStdString();
        made.release();
        root->setParentItem(window.contentItem());
        root->setSize(window.size());
        screen.reset(root);
        root->forceActiveFocus();
    }

    // The ids the page was asked to load, in order.
    QStringList loads() const
    {
        QStringList ids;
        for (const QJsonObject &entry : standIn.log())
            if (entry.value(QStringLiteral("name")).toString() == u"loadVideoById")
                ids.append(entry.value(QStringLiteral("args")).toArray().at(0).toObject().value(QStringLiteral("videoId")).toString());
        return ids;
    }
    bool loaded(const QStringList &ids) const
    {
        // The whole history is compared, not just the newest load, so an extra or repeated load
        // keeps this false until the time runs out.
        return waitUntil([&] { return loads() == ids; }, 30s);
    }

    VideoApiStandIn standIn;
    QQmlEngine engine;
    QQuickWindow window;
    std::unique_ptr<QQuickItem> screen;
};

TEST_F(ShortsPlayerWebTest, TheOpenedClipLoadsAndStepsLoadTheNextInTheSamePage)
{
    open({QStringLiteral("clip-one"), QStringLiteral("clip_two"), QStringLiteral("clipThree")}, 1);
    ASSERT_TRUE(loaded({QStringLiteral("clip_two")})) << loads().join(u',').toStdString();

    QTest::keyClick(&window, Qt::Key_Down);
    ASSERT_TRUE(loaded({QStringLiteral("clip_two"), QStringLiteral("clipThree")})) << loads().join(u',').toStdString();

    // A scroll up the reel, over the video, goes back one clip.
    const QPoint centre(window.width() / 2, window.height() / 2);
    // An angle delta of 120 is one notch of a common wheel, and a positive y turns away from the
    // user, which is up.
    QWheelEvent wheel(centre, window.mapToGlobal(centre), QPoint(), QPoint(0, 120), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(&window, &wheel);
    ASSERT_TRUE(loaded({QStringLiteral("clip_two"), QStringLiteral("clipThree"), QStringLiteral("clip_two")}))
        << loads().join(u',').toStdString();
    // The label counts from one: clip_two has index 1 of three clips, hence 2 / 3.
    EXPECT_EQ(screen->findChild<QQuickItem *>(QStringLiteral("shortsPosition"))->property("text").toString(), QStringLiteral("2 / 3"));
}

} // namespace
} // namespace zv
