// The WebEngine page port and the player page against the loopback stand-in of the video
// service: origins, script results, channel messages, the navigation decision, the page's
// messages and commands, and that deleted pages leave no renderer behind.

#include "web/web_engine_page_port.h"

#include "core/async/clock.h"
#include "core/http/public_service_hosts.h"
#include "player/web/web_youtube_player_controller.h"
#include "support/process_tree.h"
#include "support/run_task.h"
#include "support/video_api_stand_in.h"
#include "web/loopback_only.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWebEngineProfile>
#include <QQuickWindow>
#include <QTest>

#include <gtest/gtest.h>

using namespace std::chrono_literals;

namespace zv {
namespace {

using test::loopbackOnly;
using test::VideoApiStandIn;
using test::runTask;
using test::waitUntil;

// One channel message as listen() stored it. Text that is not a JSON object leaves body empty, so
// key lookups on it just find nothing.
struct Message
{
    QString channel;
    QJsonObject body;
};

class WebPagePortTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        loopbackOnly().takeOffLoopback();
        PublicServiceHosts::setUrl(PublicServiceHosts::Host::youtubeEmbedOrigin, standIn.embedOrigin());
        PublicServiceHosts::setUrl(PublicServiceHosts::Host::youtubeApiScript, standIn.apiScript());
        PublicServiceHosts::setUrl(PublicServiceHosts::Host::youtubeThumbnailOrigin, standIn.thumbnailOrigin());
        window.resize(640, 360);
        window.show();
    }
    void TearDown() override
    {
        // Runs after the test body, whose local ports are gone by then, and fails the test for any
        // request off loopback that it did not take out itself.
        EXPECT_EQ(loopbackOnly().takeOffLoopback(), QStringList());
        for (const auto host : {PublicServiceHosts::Host::youtubeEmbedOrigin, PublicServiceHosts::Host::youtubeApiScript,
                                PublicServiceHosts::Host::youtubeThumbnailOrigin})
            PublicServiceHosts::setUrl(host, {});
    }

    // Puts the page's item in the shown window at full size, so it is part of a rendered scene and
    // can be hit by mouse events. A null port is returned as it is, for the caller to assert on.
    std::unique_ptr<WebPagePort> makePort()
    {
        auto port = webEnginePagePortFactory(engine)();
        if (port && port->item()) {
            port->item()->setParentItem(window.contentItem());
            port->item()->setSize(window.size());
        }
        return port;
    }

    // All channels append to the one messages list, so its order is the order of arrival across
    // channels. The handler captures the fixture, and the tests add it before loadHtml so that the
    // object is there when the page connects.
    void listen(WebPagePort &port, const QString &name)
    {
        port.addChannel(name, [this, name](const QString &text) {
            messages.append({name, QJsonDocument::fromJson(text.toUtf8()).object()});
        });
    }

    // Waits for the page to answer scripts in its new document (loading is asynchronous).
    bool waitForScript(WebPagePort &port, const QString &script, const QString &expected)
    {
        // The script runs again in each round, so it must bear repeating. No answer, as when the
        // old document lacks what the script asks for, compares unequal to the text and only means
        // another try.
        return waitUntil([&] { return runTask(port.runScriptWithResult(script)) == expected; }, 30s);
    }

    // Searches everything received so far, so a message that came before the call counts too. It
    // cannot be used to wait for a second message with the same key.
    bool waitForMessage(const QString &key)
    {
        return waitUntil([&] {
            return std::any_of(messages.begin(), messages.end(), [&](const Message &m) { return m.body.contains(key); });
        }, 30s);
    }

    VideoApiStandIn standIn;
    QQmlEngine engine;
    QQuickWindow window;
    QList<Message> messages;
};

// A page of our own: `body`, then a script that runs `onChannel` once the channel is up, with
// its objects in `ch` (a page has one channel client).
QString probePage(const QString &body = {}, const QString &onChannel = {})
{
    // The two-argument arg() fills both places in one pass, so a percent sign with a digit inside
    // body is not taken for a place to fill.
    return QStringLiteral(R"(<!DOCTYPE html><html><body>%1<script>
var probe = null;
new QWebChannel(qt.webChannelTransport, function (ch) { probe = ch.objects.probe; %2 });
</script></body></html>)").arg(body, onChannel);
}

TEST_F(WebPagePortTest, APageLoadedAtABaseUrlRunsInThatOriginAndAnswersScriptsAsText)
{
    auto port = makePort();
    ASSERT_TRUE(port);
    ASSERT_TRUE(port->item());
    EXPECT_FALSE(port->item()->activeFocusOnTab());
    ASSERT_TRUE(port->loadHtml(probePage(), standIn.embedOrigin()));
    // loadHtml returns before the document is there. Waiting for the origin makes sure that the
    // scripts below run in the new page.
    ASSERT_TRUE(waitForScript(*port, QStringLiteral("location.origin"), standIn.embedOrigin().toString()));

    // Answers are text as JavaScript itself prints the value: 3 has no decimal point and 0.1 + 0.2
    // shows all its digits.
    const struct
    {
        const char *script;
        // The optional keeps an empty text, the answer to '', apart from no answer at all, which
        // undefined and a thrown error both give.
        std::optional<QString> answer;
    } cases[] = {
        {"12.5", QStringLiteral("12.5")},
        {"3", QStringLiteral("3")},
        {"0.1 + 0.2", QStringLiteral("0.30000000000000004")},
        {"1e21", QStringLiteral("1e+21")},
        {"'a text'", QStringLiteral("a text")},
        {"''", QStringLiteral("")},
        {"JSON.stringify({video_id: 'x'})", QStringLiteral(R"({"video_id":"x"})")},
        {"true", QStringLiteral("true")},
        {"undefined", std::nullopt},
        {"throw new Error('no')", std::nullopt},
        {"notDefinedAnywhere.x", std::nullopt},
    };
    for (const auto &c : cases)
        EXPECT_EQ(runTask(port->runScriptWithResult(QString::fromUtf8(c.script))), c.answer) << c.script;

    // The guard of every test here sees a request that would leave loopback (and stops it).
    port->runScript(QStringLiteral("fetch('http://192.0.2.1/off-loopback').catch(function () {});"));
    // Taking the list also empties it, so the request provoked here does not fail the test again
    // in TearDown.
    EXPECT_TRUE(waitUntil([] { return !loopbackOnly().takeOffLoopback().isEmpty(); }, 30s));

    // Zoom stays at 1 whatever asks for another.
    port->item()->setProperty("zoomFactor", 2.0);
    EXPECT_DOUBLE_EQ(port->item()->property("zoomFactor").toDouble(), 1.0);
}

TEST_F(WebPagePortTest, AScriptWhosePortGoesAnswersNone)
{
    auto port = makePort();
    ASSERT_TRUE(port->loadHtml(probePage(), standIn.embedOrigin()));
    // The page has to answer once before the port goes, so that the script below is lost to the
    // port's end and not to an unfinished load.
    ASSERT_TRUE(waitForScript(*port, QStringLiteral("1"), QStringLiteral("1")));
    // The promise is one that never settles. The task is kept past the port's deletion, and
    // running it must still come to an end, with no answer, instead of waiting for a page that is
    // gone.
    auto pending = port->runScriptWithResult(QStringLiteral("new Promise(function () {})"));
    port.reset();
    EXPECT_EQ(runTask(std::move(pending)), std::nullopt);
}

TEST_F(WebPagePortTest, ChannelMessagesArriveInOrderOnTheirOwnChannels)
{
    auto port = makePort();
    listen(*port, QStringLiteral("probe"));
    listen(*port, QStringLiteral("other"));
    ASSERT_TRUE(port->loadHtml(probePage({}, QStringLiteral(R"(
  for (var i = 0; i < 50; ++i) ch.objects.probe.postMessage(JSON.stringify({n: i}));
  ch.objects.other.postMessage(JSON.stringify({n: 'other'}));)")), standIn.embedOrigin()));
    // Fifty messages on probe and one on other make 51. They are posted in one go, so the one from
    // other belongs at index 50.
    ASSERT_TRUE(waitUntil([&] { return messages.size() == 51; }, 30s)) << messages.size();
    for (int i = 0; i < 50; ++i) {
        EXPECT_EQ(messages[i].channel, u"probe");
        // The default of -1 matters for the first message: a missing n would otherwise read as 0
        // and match index 0.
        EXPECT_EQ(messages[i].body.value(QStringLiteral("n")).toInt(-1), i);
    }
    EXPECT_EQ(messages[50].channel, u"other");

    // A removed channel hears nothing more.
    port->removeChannel(QStringLiteral("probe"));
    port->runScript(QStringLiteral("probe.postMessage('{\"late\":1}')"));
    // A round trip through the page after the late post gives a message the time to arrive before
    // the count is checked.
    ASSERT_TRUE(waitForScript(*port, QStringLiteral("2"), QStringLiteral("2")));
    EXPECT_EQ(messages.size(), 51);
}

TEST_F(WebPagePortTest, EveryNavigationAndNewWindowIsDecidedAndARefusedOneGoesNowhere)
{
    auto port = makePort();
    // Collects each question put to the decider, with its kind, so the test can tell a refused
    // navigation from one that was not asked about.
    QList<std::pair<QUrl, WebPagePort::Request>> asked;
    port->setNavigationDecider([&](const QUrl &url, WebPagePort::Request kind) {
        asked.append({url, kind});
        // The page itself and the frame load; every link is refused.
        return url.path() != u"/watch" && url.path() != u"/elsewhere";
    });
    // The frame shares the page's origin, which is what lets the page's scripts reach into
    // contentDocument below.
    const QString frame = standIn.embedOrigin().toString() + QStringLiteral("/embed/abc");
    ASSERT_TRUE(port->loadHtml(probePage(QStringLiteral(R"(<iframe src="%1"></iframe>)").arg(frame)), standIn.embedOrigin()));
    // While the frame is still loading the lookup gives false or throws, and either one just leads
    // to another try. The double negation turns the found element into true.
    ASSERT_TRUE(waitForScript(*port, QStringLiteral("!!document.querySelector('iframe').contentDocument.getElementById('away')"),
                              QStringLiteral("true")));
    // Compares the path alone, so a link to /watch matches whatever its query holds.
    const auto askedFor = [&](const QString &path, WebPagePort::Request kind) {
        return std::any_of(asked.begin(), asked.end(), [&](const auto &a) { return a.first.path() == path && a.second == kind; });
    };
    EXPECT_TRUE(askedFor(QStringLiteral("/embed/abc"), WebPagePort::Request::navigation)) << "the sub-frame's own load";
    // loadHtml's own load (a data: address) is the program's, not put to the decider.
    EXPECT_FALSE(std::any_of(asked.begin(), asked.end(), [](const auto &a) { return a.first.scheme() == u"data"; }));

    // A link in the frame (a sub-frame navigation) and one that asks for a new window.
    port->runScript(VideoApiStandIn::clickInFrameScript(QStringLiteral("watch")));
    // The first link navigates the frame itself and the second asks for a window, so the two paths
    // must arrive with different kinds.
    ASSERT_TRUE(waitUntil([&] { return askedFor(QStringLiteral("/watch"), WebPagePort::Request::navigation); }, 30s));
    port->runScript(VideoApiStandIn::clickInFrameScript(QStringLiteral("away")));
    ASSERT_TRUE(waitUntil([&] { return askedFor(QStringLiteral("/elsewhere"), WebPagePort::Request::newWindow); }, 30s));
    // A main-frame navigation, refused.
    port->runScript(QStringLiteral("location.href = '/watch?v=mainFrame'"));
    // Looks for the query instead of the path, because the frame's link has already put /watch in
    // the list and a path check would pass at once.
    ASSERT_TRUE(waitUntil([&] {
        return std::any_of(asked.begin(), asked.end(), [](const auto &a) { return a.first.query().contains(u"mainFrame"); });
    }, 30s));

    // The clicks were seen, the page is still there, and nothing went to the refused addresses.
    ASSERT_TRUE(waitUntil([&] { return standIn.clicks().size() == 2; }, 30s));
    EXPECT_EQ(standIn.clicks()[0].value(QStringLiteral("target")).toString(), u"watch");
    EXPECT_EQ(standIn.clicks()[1].value(QStringLiteral("target")).toString(), u"away");
    // An unchanged origin alone would not show that the refusals held, so the server's request
    // lists are checked as well.
    ASSERT_TRUE(waitForScript(*port, QStringLiteral("location.origin"), standIn.embedOrigin().toString()));
    EXPECT_TRUE(standIn.server().requestsTo(QStringLiteral("/watch")).isEmpty());
    EXPECT_TRUE(standIn.server().requestsTo(QStringLiteral("/elsewhere")).isEmpty());

    // A new window is not opened even when the decider lets it.
    port->setNavigationDecider([&](const QUrl &url, WebPagePort::Request kind) {
        asked.append({url, kind});
        // Accepts everything, so if no window opens now it is not because of the decider's answer.
        return true;
    });
    // Without this the earlier question about /elsewhere would satisfy the next wait before the
    // new click had happened.
    asked.clear();
    port->runScript(VideoApiStandIn::clickInFrameScript(QStringLiteral("away")));
    ASSERT_TRUE(waitUntil([&] { return askedFor(QStringLiteral("/elsewhere"), WebPagePort::Request::newWindow); }, 30s));
    // Two clicks were logged before, so the third entry is the one just made.
    ASSERT_TRUE(waitUntil([&] { return standIn.clicks().size() == 3; }, 30s));
    // One more answer from the page leaves time for a request to /elsewhere to show up before the
    // server is asked.
    ASSERT_TRUE(waitForScript(*port, QStringLiteral("3"), QStringLiteral("3")));
    EXPECT_TRUE(standIn.server().requestsTo(QStringLiteral("/elsewhere")).isEmpty());
}

TEST_F(WebPagePortTest, ThePlayerPageDrivesTheApiAndReportsItsEventsWithItsIdAndNonce)
{
    // The id serves twice: as the name of the channel the page posts to and as the playerId in
    // each of its messages.
    const QString id = QStringLiteral("youtube_ab_cd_ef");
    const QString nonce = QStringLiteral("n0nce-4f2a9c");
    auto port = makePort();
    listen(*port, id);
    const QString page = VideoApiStandIn::filledPlayerPage(id, nonce);
    ASSERT_FALSE(page.isEmpty());
    ASSERT_FALSE(page.contains(QStringLiteral("<<")));
    ASSERT_TRUE(port->loadHtml(page, PublicServiceHosts::youtubeEmbedOrigin()));
    // Commands go out only after Ready, when the page's player object can take them.
    ASSERT_TRUE(waitForMessage(QStringLiteral("Ready")));

    // Both times are given as explicit nulls. The log check below compares parsed objects, so the
    // null keys must arrive while their order does not matter.
    const QString load = QStringLiteral(R"({"videoId":"ab-cd_ef","startSeconds":null,"endSeconds":null})");
    port->runScript(QStringLiteral("player.loadVideoById(%1);").arg(load));
    port->runScript(QStringLiteral("player.seekTo(75.5, true);"));
    ASSERT_TRUE(waitUntil([&] { return standIn.log().size() >= 3; }, 30s));
    // The wait accepts three or more entries, but this comparison is exact, so a command sent
    // twice would fail here.
    EXPECT_EQ(standIn.logNames(), (QStringList{"onReady", "loadVideoById", "seekTo"}));
    EXPECT_EQ(standIn.log()[1].value(QStringLiteral("args")).toArray().at(0).toObject(),
              QJsonDocument::fromJson(load.toUtf8()).object());
    EXPECT_EQ(runTask(port->runScriptWithResult(QStringLiteral("player.getCurrentTime();"))), QStringLiteral("75.5"));
    port->runScript(QStringLiteral("YT.standIn.set({author: 'An author', title: 'A title', duration: 212.25});"));
    const auto videoData = runTask(port->runScriptWithResult(QStringLiteral("getVideoData()")));
    ASSERT_TRUE(videoData);
    EXPECT_EQ(QJsonDocument::fromJson(videoData->toUtf8()).object(),
              (QJsonObject{{"video_id", "ab-cd_ef"}, {"author", "An author"}, {"title", "A title"}}));
    EXPECT_EQ(runTask(port->runScriptWithResult(QStringLiteral("player.getDuration();"))), QStringLiteral("212.25"));

    // Events fired by the substitute reach the channel, each in a message of its own.
    // Playing: the position comes every 100 ms until the state changes.
    port->runScript(VideoApiStandIn::fireScript(QStringLiteral("onStateChange"), QStringLiteral("1")));
    // A position must arrive before the other events are fired, because the last of them changes
    // the state and ends the reports.
    ASSERT_TRUE(waitForMessage(QStringLiteral("VideoState")));
    // The second text of each pair is JavaScript source, not a value: 'hd720' brings its own
    // quotes to become a string, while 150 and 1.5 become numbers.
    const std::pair<QString, QString> fired[] = {
        {"onPlaybackQualityChange", "'hd720'"}, {"onPlaybackRateChange", "1.5"},
        {"onError", "150"}, {"onApiChange", "null"}, {"onAutoplayBlocked", "null"}, {"onStateChange", "2"},
    };
    for (const auto &[event, data] : fired)
        port->runScript(VideoApiStandIn::fireScript(event, data));
    // State 2 is fired last, so its arrival means the events before it are in as well. A message
    // without StateChange reads as 0 and does not match.
    ASSERT_TRUE(waitUntil([&] {
        return std::any_of(messages.begin(), messages.end(),
                           [](const Message &m) { return m.body.value(QStringLiteral("StateChange")).toInt() == 2; });
    }, 30s));

    QStringList keys;
    for (const auto &m : messages) {
        EXPECT_EQ(m.channel, id);
        EXPECT_EQ(m.body.value(QStringLiteral("playerId")).toString(), id);
        EXPECT_EQ(m.body.value(QStringLiteral("nonce")).toString(), nonce);
        // Three keys are playerId, nonce and the one event, so two events packed into a single
        // message would fail here.
        EXPECT_EQ(m.body.size(), 3) << QJsonDocument(m.body).toJson().constData();
        for (const auto &key : m.body.keys())
            if (key != u"playerId" && key != u"nonce")
                keys.append(key);
    }
    // How many positions arrive depends on timing, so they are taken out before the exact
    // comparison. StateChange stays in twice, for state 1 at the start and state 2 at the end.
    keys.removeAll(QStringLiteral("VideoState"));
    EXPECT_EQ(keys, (QStringList{"Ready", "StateChange", "PlaybackQualityChange", "PlaybackRateChange", "PlayerError",
                                 "ApiChange", "AutoplayBlocked", "StateChange"}));
    // Returns the value from the first message with the key, so StateChange gives 1 and not the
    // closing 2. A key that did not arrive gives Undefined, which differs from a JSON null.
    const auto payload = [&](const QString &key) {
        for (const auto &m : messages)
            if (m.body.contains(key))
                return m.body.value(key);
        return QJsonValue(QJsonValue::Undefined);
    };
    EXPECT_EQ(payload(QStringLiteral("StateChange")), QJsonValue(1));
    EXPECT_EQ(payload(QStringLiteral("PlaybackQualityChange")), QJsonValue("hd720"));
    EXPECT_EQ(payload(QStringLiteral("PlaybackRateChange")), QJsonValue(1.5));
    EXPECT_EQ(payload(QStringLiteral("PlayerError")), QJsonValue(150));

    // While playing, the position came as a text holding the state object.
    const auto state = QJsonDocument::fromJson(payload(QStringLiteral("VideoState")).toString().toUtf8()).object();
    // The value was JSON text inside a JSON message, hence the second parse. Had it come as a
    // plain object, toString() would have given an empty text and this would fail.
    EXPECT_EQ(state.value(QStringLiteral("currentTime")), QJsonValue(75.5));
    EXPECT_TRUE(state.value(QStringLiteral("loadedFraction")).isDouble());

    // The cover's thumbnail comes from the thumbnail host as a picture the page can decode.
    port->runScript(QStringLiteral("fetch('%1').then(r => r.blob()).then(createImageBitmap)"
                                   ".then(p => { window.thumbnailWidth = p.width; });")
                        .arg(standIn.thumbnail(QStringLiteral("ab-cd_ef")).toString()));
    // The fetch finishes some time after runScript returns. Until then the property is undefined,
    // which gives no answer, and the wait goes on.
    EXPECT_TRUE(waitForScript(*port, QStringLiteral("window.thumbnailWidth"), QStringLiteral("480")));
}

TEST_F(WebPagePortTest, ThePageTakesItsTextsBareOrAsJsonStrings)
{
    auto port = makePort();
    const QString id = QStringLiteral("youtube_quoted");
    listen(*port, id);
    // The id goes in wrapped in quotes and the nonce with escaped quotes inside. The page must
    // report youtube_quoted without the quotes and the nonce with its inner quotes restored. The
    // channel is registered under the bare id, so a page that kept the quotes would not find it.
    ASSERT_TRUE(port->loadHtml(VideoApiStandIn::filledPlayerPage(QStringLiteral("\"%1\"").arg(id), QStringLiteral(R"("a \"quoted\" nonce")")),
                               PublicServiceHosts::youtubeEmbedOrigin()));
    ASSERT_TRUE(waitForMessage(QStringLiteral("Ready")));
    EXPECT_EQ(messages.first().body.value(QStringLiteral("playerId")).toString(), id);
    EXPECT_EQ(messages.first().body.value(QStringLiteral("nonce")).toString(), u"a \"quoted\" nonce");
}

TEST_F(WebPagePortTest, AClickIntoThePageReachesItAndLeavesTheKeysWithTheProgram)
{
    window.requestActivate();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    // Stands for the program's own item with the keyboard focus. It has the focus before the page
    // exists, so a later loss can only come from the page or the click.
    QQuickItem keys(window.contentItem());
    keys.setFocus(true);
    ASSERT_TRUE(keys.hasActiveFocus());
    auto port = makePort();
    const QString id = QStringLiteral("youtube_click");
    listen(*port, id);
    // Refuses the address of the link clicked below, so the frame stays and can log the click.
    port->setNavigationDecider([](const QUrl &url, WebPagePort::Request) { return url.path() != u"/watch"; });
    ASSERT_TRUE(port->loadHtml(VideoApiStandIn::filledPlayerPage(id, QStringLiteral("n")), PublicServiceHosts::youtubeEmbedOrigin()));
    ASSERT_TRUE(waitForMessage(QStringLiteral("Ready")));
    // The frame's first link fills its top 30 %.
    ASSERT_TRUE(waitUntil([&] {
        // In a window of 640 by 360 this is the point (320, 36), well within the top 108 pixels
        // that the link covers. The click is repeated because the page may not take the first ones
        // yet, so more than one can end up in the log and only the first is checked.
        const QPoint onLink(window.width() / 2, window.height() / 10);
        QTest::mouseMove(&window, onLink);
        QTest::mousePress(&window, Qt::LeftButton, {}, onLink);
        QTest::mouseRelease(&window, Qt::LeftButton, {}, onLink, 20);
        return !standIn.clicks().isEmpty();
    }, 30s));
    EXPECT_EQ(standIn.clicks().first().value(QStringLiteral("target")).toString(), u"watch");
    // The focus comes back once the release has been handled.
    EXPECT_TRUE(waitUntil([&] { return keys.hasActiveFocus(); }, 30s));
    // Checks the window's side of it too: the item with the focus is this one, and not the page's
    // view.
    EXPECT_EQ(window.activeFocusItem(), &keys);
}

TEST_F(WebPagePortTest, TheVideoPlayersControllerDrivesThePageThroughThisPort)
{
    // The same factory the app is given, but called directly, so this test covers the controller
    // and the port without the QML view around them.
    const auto make = webYoutubePlayerFactory(webEnginePagePortFactory(engine), systemClock());
    auto controller = make(YoutubePlayerParams{}, QStringLiteral("ab-cd_ef"));
    ASSERT_TRUE(controller);
    QQuickItem *view = controller->webView();
    ASSERT_TRUE(view);
    view->setParentItem(window.contentItem());
    view->setSize(window.size());
    QList<PlayerState> states;
    QObject::connect(controller.get(), &YoutubePlayerController::valueChanged, controller.get(),
                     [&states](const YoutubePlayerValue &value) { states.append(value.playerState); });
    // Started only after the view has its size and the signal is connected, so the first value
    // changes are seen.
    controller->init();

    // The first load waits for the page's Ready, nonce and all, then goes out as it was asked.
    ASSERT_TRUE(waitUntil([&] { return standIn.logNames().size() >= 2; }, 30s));
    // Only the first two entries are compared, since the controller may send more commands by the
    // time the log is read.
    EXPECT_EQ(standIn.logNames().mid(0, 2), (QStringList{"onReady", "loadVideoById"}));
    EXPECT_EQ(standIn.log()[1].value(QStringLiteral("args")).toArray().at(0).toObject(),
              (QJsonObject{{"videoId", "ab-cd_ef"}, {"startSeconds", QJsonValue::Null}, {"endSeconds", QJsonValue::Null}}));

    // An event the substitute fires comes back as the controller's value.
    QMetaObject::invokeMethod(view, "runJavaScript", Q_ARG(QString, VideoApiStandIn::fireScript(QStringLiteral("onStateChange"), QStringLiteral("2"))));
    ASSERT_TRUE(waitUntil([&] { return states.contains(PlayerState::paused); }, 30s));
    // Closing stops the video and lets the page go (its last log may not get out before that).
    runTask(controller->close());
}

TEST_F(WebPagePortTest, DeletedPortsLeaveNoRendererBehind)
{
    std::vector<std::unique_ptr<WebPagePort>> ports;
    for (int i = 0; i < 20; ++i) {
        ports.push_back(makePort());
        ASSERT_TRUE(ports.back());
        // The probe page looks for an object of this name, so the channel is there even though its
        // messages are dropped.
        ports.back()->addChannel(QStringLiteral("probe"), [](const QString &) {});
        ASSERT_TRUE(ports.back()->loadHtml(probePage(), standIn.embedOrigin()));
    }
    // All pages are loaded before the first look at the renderers, so none can start one after the
    // ports are cleared.
    for (auto &port : ports)
        ASSERT_TRUE(waitForScript(*port, QStringLiteral("location.origin"), standIn.embedOrigin().toString()));
    // Shows that the search does find renderers. Without it, the empty result at the end would
    // prove nothing.
    EXPECT_FALSE(test::webRenderers(QCoreApplication::applicationPid()).isEmpty());
    ports.clear();
    // Renderers end on their own once their pages went; a generous limit for a loaded machine.
    EXPECT_TRUE(waitUntil([] { return test::webRenderers(QCoreApplication::applicationPid()).isEmpty(); }, 60s)) << test::webRenderers(QCoreApplication::applicationPid()).size();
}

} // namespace
} // namespace zv
