// The embedded player's view over real WebEngine: the controller over the page port, the
// YoutubePlayer view and PcYoutubeKeys around it, in a real window, against the loopback
// stand-in of the video service.

#include "web/web_engine_page_port.h"

#include "core/app_library.h"
#include "core/async/clock.h"
#include "core/http/public_service_hosts.h"
#include "core/text/youtube_links.h"
#include "player/web/web_youtube_player_controller.h"
#include "support/process_tree.h"
#include "support/run_task.h"
#include "support/video_api_stand_in.h"
#include "web/loopback_only.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>
#include <QUrlQuery>

#include <gtest/gtest.h>

using namespace std::chrono_literals;

namespace zv {
namespace {

using test::loopbackOnly;
using test::VideoApiStandIn;
using test::runTask;
using test::waitUntil;

// The smallest scene with the key wrapper around the player view. Both take the same controller
// from player, which has to be set at creation, and ratio is a property so that a test can change
// it on the live view.
constexpr char kView[] = R"(
import QtQuick
import ZelvoView

Item {
    id: root
    property QtObject player
    property real ratio: 16 / 9
    PcYoutubeKeys {
        objectName: "keys"
        anchors.fill: parent
        controller: root.player
        autofocus: true
        YoutubePlayer { anchors.fill: parent; controller: root.player; aspectRatio: root.ratio }
    }
}
)";

// open() builds a controller on a real port and shows it in kView. The helpers after it act on the
// player opened last, through the port kept in ports and the items found by name. What the page
// did is read from standIn, and links handed to the outside are collected in opened.
class YoutubePlayerViewTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        prepareEngine(engine);
        loopbackOnly().takeOffLoopback();
        PublicServiceHosts::setUrl(PublicServiceHosts::Host::youtubeEmbedOrigin, standIn.embedOrigin());
        PublicServiceHosts::setUrl(PublicServiceHosts::Host::youtubeApiScript, standIn.apiScript());
        PublicServiceHosts::setUrl(PublicServiceHosts::Host::youtubeThumbnailOrigin, standIn.thumbnailOrigin());
        // The launcher is process-wide and its replacement captures this fixture, so the old one
        // is kept here and TearDown puts it back before the fixture goes.
        m_launcherBefore = youtubeLauncher();
        youtubeLauncher() = [this](QUrl url) -> QCoro::Task<bool> {
            opened.append(url);
            co_return true;
        };
        window.resize(800, 600);
        window.show();
        window.requestActivate();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    }
    void TearDown() override
    {
        // The views go first because they are bound to the controllers. Each controller is then
        // closed and its task run to the end before the object is deleted.
        views.clear();
        for (auto &controller : controllers)
            runTask(controller->close());
        controllers.clear();
        youtubeLauncher() = m_launcherBefore;
        EXPECT_EQ(loopbackOnly().takeOffLoopback(), QStringList());
        for (const auto host : {PublicServiceHosts::Host::youtubeEmbedOrigin, PublicServiceHosts::Host::youtubeApiScript,
                                PublicServiceHosts::Host::youtubeThumbnailOrigin})
            PublicServiceHosts::setUrl(host, {});
    }

    // A controller for `videoId` over a real port, shown in a view filling the window; the
    // view starts it.
    WebYoutubePlayerController *open(const QString &videoId)
    {
        const auto makePort = webEnginePagePortFactory(engine);
        auto port = makePort();
        if (!port)
            return nullptr;
        // Taken before the port is moved into the controller. The pointer does not own the port
        // and is of use only as long as that controller lives.
        ports.append(port.get());
        controllers.push_back(WebYoutubePlayerController::fromVideoId(videoId, YoutubePlayerParams{}, std::move(port), systemClock()));
        QQmlComponent component(&engine);
        component.setData(kView, QUrl(QStringLiteral("qrc:/youtube_player_view_webtest.qml")));
        // The controller is passed as a plain QObject pointer to fit the QtObject property, and at
        // creation, so the bindings have it from their first evaluation.
        std::unique_ptr<QObject> made(component.createWithInitialProperties(
            {{QStringLiteral("player"), QVariant::fromValue<QObject *>(controllers.back().get())}}));
        auto *root = qobject_cast<QQuickItem *>(made.get());
        // ASSERT_TRUE needs a function that returns void, so the failure is recorded here and
        // reported to the caller as null. The controller is already in the list, so TearDown still
        // closes it.
        EXPECT_TRUE(root) << component.errorString().toStdString();
        if (!root)
            return nullptr;
        made.release();
        root->setParentItem(window.contentItem());
        root->setSize(window.size());
        views.emplace_back(root);
        return controllers.back().get();
    }
    // These three read the last entry and so need an open() that succeeded; on an empty list
    // back() is undefined.
    QQuickItem *view() const { return views.back().get(); }
    QQuickItem *named(const char *name) const { return view()->findChild<QQuickItem *>(QLatin1String(name)); }
    WebPagePort &port() const { return *ports.back(); }

    // Clicks at `at` (a share of the box's width and height) with real mouse events.
    void clickInBox(QPointF at)
    {
        // Works in shares so that it holds for any box. In a window of 800 by 600 the box is 800
        // by 450 and starts at y 75, so (0.5, 0.95) lies at x 400, y 502.5 in the scene and is
        // then rounded to a whole pixel.
        QQuickItem *box = named("youtubePlayerBox");
        const QPoint point = box->mapToScene(QPointF(box->width() * at.x(), box->height() * at.y())).toPoint();
        QTest::mouseMove(&window, point);
        QTest::mousePress(&window, Qt::LeftButton, {}, point);
        QTest::mouseRelease(&window, Qt::LeftButton, {}, point, 20);
    }

    // Logs `marker` from the frame (as a click) and waits for it: whatever the frame saw before
    // is in the log by then.
    bool frameLogged(const QString &path, const QString &marker)
    {
        // Calls the frame's own logging function, so the marker takes the same way as the frame's
        // real entries.
        port().runScript(QStringLiteral("document.querySelector('iframe').contentWindow.standInLog('%1', {target: '%2'});")
                             .arg(path, marker));
        return waitUntil([&] {
            // The path picks both where the marker is written and which list is searched:
            // /log/click reads the clicks, anything else the keys. The marker stays in that list,
            // so checks that follow must count it.
            const auto seen = path == u"/log/click" ? standIn.clicks() : standIn.keys();
            return std::any_of(seen.begin(), seen.end(), [&](const QJsonObject &o) { return o.value(QStringLiteral("target")) == marker; });
        }, 30s);
    }

    // Two entries are onReady and the first loadVideoById. A test that puts a marker in the log
    // before them asks for three.
    bool loadedFirst(int count = 2)
    {
        return waitUntil([&] { return standIn.logNames().size() >= count; }, 30s);
    }

    VideoApiStandIn standIn;
    QQmlEngine engine;
    QQuickWindow window;
    std::vector<std::unique_ptr<WebYoutubePlayerController>> controllers;
    // Declared after the controllers, so a view goes before the controller it shows.
    std::vector<std::unique_ptr<QQuickItem>> views;
    QList<WebPagePort *> ports;
    QList<QUrl> opened;

private:
    YoutubeLauncher m_launcherBefore;
};

TEST_F(YoutubePlayerViewTest, TheBoxKeepsItsAspectRatioInAnyAreaAndThePageAndCoverFillIt)
{
    ASSERT_TRUE(open(QStringLiteral("ab-cd_ef")));
    QQuickItem *box = named("youtubePlayerBox");
    QQuickItem *cover = named("youtubeLoadingCover");
    ASSERT_TRUE(box && cover);
    QQuickItem *page = controllers.back()->webView();
    ASSERT_TRUE(page);

    // The box takes the full width or the full height, whichever fits. For 16:9 in 800 by 600 the
    // width decides and the height is 800 * 9 / 16 = 450. For 0.5625 in the same area the height
    // decides and the width is 600 * 0.5625 = 337.5. The other two areas are tall, so there the
    // width decides for both ratios.
    const struct
    {
        double ratio;
        QSizeF area;
        QSizeF box;
    } cases[] = {
        {16.0 / 9, {800, 600}, {800, 450}},
        {16.0 / 9, {600, 800}, {600, 337.5}},
        {0.5625, {800, 600}, {337.5, 600}},
        {0.5625, {300, 800}, {300, 300 / 0.5625}},
    };
    for (const auto &c : cases) {
        // Both are changed on the live view, so the bindings have to follow without the player
        // being opened again.
        view()->setProperty("ratio", c.ratio);
        view()->setSize(c.area);
        const QString label = QStringLiteral("%1 in %2x%3").arg(c.ratio).arg(c.area.width()).arg(c.area.height());
        EXPECT_NEAR(box->width(), c.box.width(), 0.01) << label.toStdString();
        EXPECT_NEAR(box->height(), c.box.height(), 0.01) << label.toStdString();
        const QPointF corner = box->mapToItem(view(), QPointF(0, 0));
        // Centred in the area, on whole pixels.
        EXPECT_NEAR(corner.x(), (c.area.width() - c.box.width()) / 2, 0.5) << label.toStdString();
        // The half pixel allows for rounding: a box 337.5 high in an area of 800 leaves 231.25
        // above it, which lands on a whole 231.
        EXPECT_NEAR(corner.y(), (c.area.height() - c.box.height()) / 2, 0.5) << label.toStdString();
        for (QQuickItem *layer : {page, cover}) {
            // Compared exactly, in the box's own coordinates, so a page or cover that is off by a
            // fraction shows up.
            EXPECT_EQ(layer->mapRectToItem(box, layer->boundingRect()), QRectF(QPointF(0, 0), box->size())) << label.toStdString();
        }
    }
}

TEST_F(YoutubePlayerViewTest, TheCoverTakesClicksUntilPlayingThenThePageHasThemAndTheKeysStayWithTheProgram)
{
    WebYoutubePlayerController *controller = open(QStringLiteral("ab-cd_ef"));
    ASSERT_TRUE(controller);
    QList<YoutubePlayerValue> values;
    QObject::connect(controller, &YoutubePlayerController::valueChanged, controller,
                     [&values](const YoutubePlayerValue &value) { values.append(value); });
    QQuickItem *cover = named("youtubeLoadingCover");
    QQuickItem *keys = named("keys");
    ASSERT_TRUE(cover && keys);

    // The view started the controller: the page got ready, then the first load went out as asked.
    ASSERT_TRUE(loadedFirst());
    // Only the first two entries count here, since more commands may follow the load.
    EXPECT_EQ(standIn.logNames().mid(0, 2), (QStringList{"onReady", "loadVideoById"}));
    EXPECT_EQ(standIn.log()[1].value(QStringLiteral("args")).toArray().at(0).toObject(),
              (QJsonObject{{"videoId", "ab-cd_ef"}, {"startSeconds", QJsonValue::Null}, {"endSeconds", QJsonValue::Null}}));

    // Not started: the cover shows over the whole box and a click on it reaches nothing.
    EXPECT_TRUE(cover->isVisible());
    EXPECT_DOUBLE_EQ(cover->opacity(), 1.0);
    EXPECT_EQ(controller->value().playerState, PlayerState::unknown);
    // The points lie over the link at the top of the frame, over its empty lower part and near a
    // corner, so a cover that leaves part of the box open is noticed.
    for (const QPointF at : {QPointF(0.5, 0.15), QPointF(0.5, 0.95), QPointF(0.02, 0.02)})
        clickInBox(at);
    ASSERT_TRUE(frameLogged(QStringLiteral("/log/click"), QStringLiteral("after-covered-clicks")));
    // The one entry is the marker itself. A click that got through would have been logged before
    // it and make the count two or more.
    ASSERT_EQ(standIn.clicks().size(), 1) << "a click went through the cover";

    // Playing, with the video's data the page reports.
    port().runScript(QStringLiteral("YT.standIn.set({author: 'An author', title: 'A title'});"));
    port().runScript(VideoApiStandIn::fireScript(QStringLiteral("onStateChange"), QStringLiteral("1")));
    // Both conditions are asked of the last value, because the state and the video's data may
    // arrive in separate changes.
    ASSERT_TRUE(waitUntil([&] {
        return !values.isEmpty() && values.last().playerState == PlayerState::playing && values.last().metaData.title == u"A title";
    }, 30s));
    EXPECT_EQ(values.last().metaData.author, u"An author");
    EXPECT_EQ(values.last().metaData.videoId, u"ab-cd_ef");

    // The cover fades out and then lets clicks through: the bottom of the frame is its body.
    ASSERT_TRUE(waitUntil([&] { return !cover->isVisible(); }, 30s)) << cover->opacity();
    EXPECT_DOUBLE_EQ(cover->opacity(), 0.0);
    // The click is repeated until the frame logs one. The count starts at 1 because of the marker,
    // so more than 1 means a real click.
    ASSERT_TRUE(waitUntil([&] {
        clickInBox(QPointF(0.5, 0.95));
        return standIn.clicks().size() > 1;
    }, 30s));
    // Index 0 is the marker, so index 1 is the first click that reached the page.
    EXPECT_EQ(standIn.clicks().at(1).value(QStringLiteral("target")).toString(), u"BODY");

    // The chain of the item with the keyboard focus, for a failure's message.
    const auto describe = [&] {
        // Walks from the focused item up through its parents, giving class and object name of
        // each, so a failed wait shows who holds the focus.
        QString text;
        for (QQuickItem *p = window.activeFocusItem(); p; p = p->parentItem())
            text += QString::fromLatin1(p->metaObject()->className()) + u'(' + p->objectName() + QStringLiteral(") < ");
        return text.toStdString();
    };
    // The focus came back to the key wrapper: Space pauses through the controller, and the page
    // never sees the key.
    ASSERT_TRUE(waitUntil([&] { return window.activeFocusItem() == keys; }, 30s)) << describe();
    // Sent to the window, which passes it to the focused item, hence the wait for the key wrapper
    // just above.
    QTest::keyClick(&window, Qt::Key_Space);
    ASSERT_TRUE(waitUntil([&] { return standIn.logNames().contains(QStringLiteral("pauseVideo")); }, 30s))
        << standIn.logNames().join(u' ').toStdString();
    ASSERT_TRUE(frameLogged(QStringLiteral("/log/key"), QStringLiteral("after-space")));
    // Again the marker is the one entry allowed: a Space that reached the frame would have been
    // logged ahead of it.
    EXPECT_EQ(standIn.keys().size(), 1) << "the page saw a key";
}

TEST_F(YoutubePlayerViewTest, TheFramesLinksLoadHereOpenOutsideOrGoNowhere)
{
    ASSERT_TRUE(open(QStringLiteral("ab-cd_ef")));
    ASSERT_TRUE(loadedFirst());

    // Another video's link loads it in place.
    port().runScript(VideoApiStandIn::clickInFrameScript(QStringLiteral("watch")));
    // The first load came from opening the player, so the second is the link's.
    ASSERT_TRUE(waitUntil([&] { return standIn.logNames().count(QStringLiteral("loadVideoById")) == 2; }, 30s));
    EXPECT_EQ(standIn.log().last().value(QStringLiteral("args")).toArray().at(0).toObject().value(QStringLiteral("videoId")),
              QJsonValue("nextVideo01"));

    // A new window elsewhere opens nothing; the title link goes to the opener, after it.
    port().runScript(VideoApiStandIn::clickInFrameScript(QStringLiteral("away")));
    port().runScript(VideoApiStandIn::clickInFrameScript(QStringLiteral("title")));
    ASSERT_TRUE(waitUntil([&] { return !opened.isEmpty(); }, 30s));
    // The away link was clicked first, so had it been handed out it would be in the list ahead of
    // the title link.
    ASSERT_EQ(opened.size(), 1) << opened.first().toString().toStdString();
    EXPECT_EQ(opened.first().path(), u"/watch");
    // The title link and the watch link share the path /watch, and this query item tells which one
    // came through.
    EXPECT_EQ(QUrlQuery(opened.first()).queryItemValue(QStringLiteral("feature")), u"emb_title");
    EXPECT_TRUE(waitUntil([&] { return standIn.clicks().size() == 3; }, 30s));
    // The watch link ended in a player command and the title link in the launcher, so neither may
    // have reached the server as a page request.
    EXPECT_TRUE(standIn.server().requestsTo(QStringLiteral("/watch")).isEmpty());
    EXPECT_TRUE(standIn.server().requestsTo(QStringLiteral("/elsewhere")).isEmpty());
    EXPECT_TRUE(waitUntil([&] { return runTask(port().runScriptWithResult(QStringLiteral("location.origin"))) == standIn.embedOrigin().toString(); }, 30s));
}

TEST_F(YoutubePlayerViewTest, AForgedReadyOrStateReleasesAndChangesNothing)
{
    // Has to be set before open(), which builds the page with this address. This script does not
    // report ready by itself, so the test decides when the real Ready comes.
    PublicServiceHosts::setUrl(PublicServiceHosts::Host::youtubeApiScript, standIn.apiScriptHoldingReady());
    WebYoutubePlayerController *controller = open(QStringLiteral("ab-cd_ef"));
    ASSERT_TRUE(controller);
    QList<YoutubePlayerValue> values;
    QObject::connect(controller, &YoutubePlayerController::valueChanged, controller,
                     [&values](const YoutubePlayerValue &value) { values.append(value); });
    // The scripts below use the page's channel, the frame and the frame's logging function, so all
    // three must exist first.
    ASSERT_TRUE(waitUntil([&] {
        return runTask(port().runScriptWithResult(QStringLiteral(
                   "!!(window.channel && document.querySelector('iframe') && document.querySelector('iframe').contentWindow.standInLog)")))
            == u"true";
    }, 30s));

    // From the frame, and by a script guessing the nonce; then one message of the page's own.
    port().runScript(QStringLiteral(
        "document.querySelector('iframe').contentWindow.eval(\"parent.channel.postMessage(JSON.stringify("
        "{playerId: parent.playerId, Ready: null, StateChange: 1}))\");"));
    // The message from the frame carries no nonce and this one a wrong nonce. Both claim Ready and
    // state 1, which would release the load and show the video as playing if they were accepted.
    port().runScript(QStringLiteral(
        "channel.postMessage(JSON.stringify({playerId: playerId, nonce: 'guessed', Ready: null, StateChange: 1}));"));
    // Goes through the page's own post(), which adds the right nonce. It is sent last, so once its
    // value change is seen the two before it have been dealt with.
    port().runScript(QStringLiteral("post('PlaybackRateChange', 1.5);"));
    ASSERT_TRUE(waitUntil([&] { return !values.isEmpty(); }, 30s));
    // One change for three messages: only the rate moved to 1.5, and the state is still unknown.
    EXPECT_EQ(values.size(), 1);
    EXPECT_DOUBLE_EQ(values.last().playbackRate, 1.5);
    EXPECT_EQ(values.last().playerState, PlayerState::unknown);
    EXPECT_TRUE(named("youtubeLoadingCover")->isVisible());

    // The load still waits for the real Ready.
    port().runScript(QStringLiteral("standInLog('/log/command', {kind: 'command', name: 'marker'});"));
    ASSERT_TRUE(waitUntil([&] { return !standIn.logNames().isEmpty(); }, 30s));
    // The marker standing alone shows that no load went out on the strength of the false Ready
    // messages.
    EXPECT_EQ(standIn.logNames(), QStringList{"marker"});
    port().runScript(VideoApiStandIn::fireScript(QStringLiteral("onReady")));
    // Three entries this time, since the marker comes before onReady and the load.
    ASSERT_TRUE(loadedFirst(3));
    EXPECT_EQ(standIn.logNames(), (QStringList{"marker", "onReady", "loadVideoById"}));
}

TEST_F(YoutubePlayerViewTest, TwentyPlayersOpenedAndClosedLeaveNoRendererBehind)
{
    // The number is padded to three digits, so the ids run from video000 to video019 and no two
    // players share one.
    for (int i = 0; i < 20; ++i)
        ASSERT_TRUE(open(QStringLiteral("video%1").arg(i, 3, 10, QLatin1Char('0'))));
    ASSERT_TRUE(waitUntil([&] { return standIn.logNames().count(QStringLiteral("loadVideoById")) == 20; }, 60s))
        << standIn.logNames().count(QStringLiteral("loadVideoById"));
    // Proves that renderers are found while the players are open, which gives the empty result at
    // the end its meaning.
    EXPECT_FALSE(test::webRenderers(QCoreApplication::applicationPid()).isEmpty());
    // The same order as in TearDown, done here because the renderers must be checked while the
    // test still runs. TearDown then finds both lists empty.
    views.clear();
    for (auto &controller : controllers)
        runTask(controller->close());
    controllers.clear();
    // Polled, since a renderer process ends some time after its page is gone and not within
    // clear().
    EXPECT_TRUE(waitUntil([] { return test::webRenderers(QCoreApplication::applicationPid()).isEmpty(); }, 60s))
        << test::webRenderers(QCoreApplication::applicationPid()).size();
}

} // namespace
} // namespace zv
