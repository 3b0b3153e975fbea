/*
 * Checks how a video id becomes a watch address, how opening it in the browser reports failure,
 * and how remote or keyboard keys drive an embedded player. The key rules are tested in three
 * layers: the plain mapping from key to action, the state object that acts on a player, and the
 * QML wrapper in a real window. The last two share a fake player whose coroutines finish before
 * the call returns, so results can be checked right after a key press. The launcher is shared
 * state that tests replace, so a fixture puts it back afterwards.
 */
#include "core/app_library.h"
#include "core/text/pc_youtube_keys.h"
#include "core/text/youtube_links.h"

#include <QKeyEvent>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>
#include <QUrlQuery>

#include <gtest/gtest.h>

#include <stdexcept>

namespace zv {
namespace {

using namespace Qt::StringLiterals;

TEST(YoutubeWatchUri, TheIdIsOneQueryValue)
{
    const QUrl plain = youtubeWatchUri(u"dQw4w9WgXcQ"_s);
    EXPECT_EQ(plain.toString(), u"https://www.youtube.com/watch?v=dQw4w9WgXcQ"_s);

    // Unescaped, this id would fall apart: "&" would start a second query item b=c, and "#" would
    // start a fragment d. The checks below show one item with the whole id as its value.
    const QUrl tricky = youtubeWatchUri(u"a&b=c#d"_s);
    EXPECT_EQ(tricky.scheme(), u"https"_s);
    EXPECT_EQ(tricky.host(), u"www.youtube.com"_s);
    EXPECT_EQ(tricky.path(), u"/watch"_s);
    EXPECT_FALSE(tricky.hasFragment());
    const QUrlQuery query(tricky);
    ASSERT_EQ(query.queryItems().size(), 1);
    EXPECT_EQ(query.queryItemValue(u"v"_s, QUrl::FullyDecoded), u"a&b=c#d"_s);
    // The same after the text form is read back, as a browser gets it.
    const QUrlQuery reread(QUrl(tricky.toString(QUrl::FullyEncoded)));
    EXPECT_EQ(reread.queryItems(QUrl::FullyDecoded),
              (QList<std::pair<QString, QString>>{{u"v"_s, u"a&b=c#d"_s}}));
}

// youtubeLauncher() hands out a reference to the launcher in use, and the tests assign over it.
// The replacement captures locals of the test by reference, so it must not stay installed once the
// test has ended.
class YoutubeLauncherTest : public ::testing::Test
{
protected:
    void SetUp() override { m_saved = youtubeLauncher(); }
    void TearDown() override { youtubeLauncher() = m_saved; }

private:
    YoutubeLauncher m_saved;
};

TEST_F(YoutubeLauncherTest, AFailedOpenShowsOneMessageWhileTheScreenIsThere)
{
    const struct
    {
        const char *what;
        int outcome; // 1 opened, 0 refused, -1 throws
        // Whether the launcher destroys the screen before it answers, as when a user leaves while
        // the browser is being opened.
        bool closeFirst;
        int messages;
    } cases[] = {
        {"opened", 1, false, 0},
        {"refused", 0, false, 1},
        {"failed", -1, false, 1},
        {"refused after the screen closed", 0, true, 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        QList<QUrl> asked;
        auto screen = std::make_unique<QObject>();
        // The plain pointer is taken while the object is alive, because the launcher may reset the
        // unique_ptr before the task has finished.
        QObject *screenRaw = screen.get();
        const int outcome = c.outcome;
        const bool closeFirst = c.closeFirst;
        // This lambda is a coroutine, and its captures live in the lambda object, not in the
        // coroutine's frame. The object stored in the launcher therefore has to stay in place
        // until the task is done.
        youtubeLauncher() = [&asked, &screen, outcome, closeFirst](QUrl url) -> QCoro::Task<bool> {
            asked.append(url);
            if (closeFirst)
                screen.reset();
            // Inside a coroutine the exception is stored in the task and comes out where the task
            // is awaited, not at the call itself.
            if (outcome < 0)
                throw std::runtime_error("no opener");
            co_return outcome == 1;
        };
        QStringList messages;
        auto watching = watchYoutubeInBrowser({screenRaw, [&messages](const QString &text) { messages.append(text); }},
                                              u"abc"_s);
        // Runs the event loop until the task is ready, for at most two seconds, so a continuation
        // that needs the loop gets its turn.
        QTRY_VERIFY_WITH_TIMEOUT(watching.isReady(), 2000);
        // The launcher is asked exactly once in each case, including the failing ones: there is no
        // second try.
        EXPECT_EQ(asked, QList<QUrl>{youtubeWatchUri(u"abc"_s)});
        EXPECT_EQ(messages.size(), c.messages);
        if (!messages.isEmpty()) {
            // A refusal and an exception lead to the same text, so the user sees no difference
            // between them.
            EXPECT_EQ(messages.first(), u"Could not open the browser."_s);
        }
    }
}

TEST(PcYoutubeKeyAction, WhichKeysMapUnderWhichSwitches)
{
    using K = PcYoutubeKey;
    // An empty action means the key is not taken. Space and the media key work with both switches
    // off, Return, Enter and Select need enterToggles, and Left and Right need arrowsSeek. One
    // switch does not stand in for the other, as the Right row with only enterToggles shows.
    const struct
    {
        int key;
        bool enterToggles;
        bool arrowsSeek;
        std::optional<K> action;
    } cases[] = {
        {Qt::Key_Space, false, false, K::playPause},
        {Qt::Key_MediaTogglePlayPause, false, false, K::playPause},
        {Qt::Key_Return, false, false, std::nullopt},
        {Qt::Key_Return, true, false, K::playPause},
        {Qt::Key_Enter, true, false, K::playPause},
        {Qt::Key_Select, true, false, K::playPause},
        {Qt::Key_Left, false, false, std::nullopt},
        {Qt::Key_Left, false, true, K::back},
        {Qt::Key_Right, false, true, K::forward},
        {Qt::Key_Right, true, false, std::nullopt},
        {Qt::Key_Up, true, true, std::nullopt},
        {Qt::Key_K, true, true, std::nullopt},
    };
    // The message gives the key code and then the two switches as digits, so Return with only
    // enterToggles on prints as 16777220 10.
    for (const auto &c : cases)
        EXPECT_EQ(pcYoutubeKeyAction(c.key, c.enterToggles, c.arrowsSeek), c.action)
            << c.key << " " << c.enterToggles << c.arrowsSeek;
}

// An embedded player that answers at once and records what it was asked.
class FakeYoutubePlayer : public QObject, public YoutubeKeyPlayer
{
public:
    // Seeking writes this and currentTime reads it back, so a run of seeks adds up as it would in
    // a real player.
    double time = 0;
    bool running = false;
    // Makes currentTime and playVideo throw. seekTo and pauseVideo still succeed, so a seek
    // recorded while this is set would mean the failed time read was ignored.
    bool failing = false;
    QList<double> seeks;
    int plays = 0;
    int pauses = 0;

    QCoro::Task<double> currentTime() override
    {
        if (failing)
            throw std::runtime_error("page not ready");
        co_return time;
    }
    QCoro::Task<void> seekTo(double seconds) override
    {
        seeks.append(seconds);
        time = seconds;
        co_return;
    }
    QCoro::Task<void> playVideo() override
    {
        // Throws before the counter and the running flag change, so a failed play leaves no trace.
        if (failing)
            throw std::runtime_error("page not ready");
        ++plays;
        running = true;
        co_return;
    }
    QCoro::Task<void> pauseVideo() override
    {
        ++pauses;
        running = false;
        co_return;
    }
    bool isRunning() const override { return running; }
};

TEST(PcYoutubeKeysState, SeeksOnEveryPressAndRepeatTogglesOnPressOnly)
{
    // Declared before the key state, so it is destroyed after it and the controller pointer does
    // not dangle at the end of the test.
    FakeYoutubePlayer player;
    PcYoutubeKeysState keys;
    keys.setController(&player);
    keys.setArrowsSeek(true);

    // Ten seconds back from 4 would be -6, so the target is held at 0.
    player.time = 4;
    EXPECT_TRUE(keys.keyPressed(Qt::Key_Left, false));
    EXPECT_EQ(player.seeks, QList<double>{0.0});

    // Each event, repeats included, moves ten seconds on from where the last seek ended: 30 to 40,
    // 50 and 60.
    player.time = 30;
    EXPECT_TRUE(keys.keyPressed(Qt::Key_Right, false));
    EXPECT_TRUE(keys.keyPressed(Qt::Key_Right, true));
    EXPECT_TRUE(keys.keyPressed(Qt::Key_Right, true));
    EXPECT_EQ(player.seeks, (QList<double>{0.0, 40.0, 50.0, 60.0}));

    // A held Space is taken on each repeat but acts only on the first press. If repeats toggled as
    // well, these three events would play, pause and play again, giving two plays and one pause.
    EXPECT_TRUE(keys.keyPressed(Qt::Key_Space, false));
    EXPECT_TRUE(keys.keyPressed(Qt::Key_Space, true));
    EXPECT_TRUE(keys.keyPressed(Qt::Key_Space, true));
    EXPECT_EQ(player.plays, 1);
    EXPECT_EQ(player.pauses, 0);
    EXPECT_TRUE(keys.keyPressed(Qt::Key_Space, false));
    EXPECT_EQ(player.pauses, 1);

    // Return is left alone because enterToggles was not switched on for this object, and Down has
    // no action. False tells the caller to let the key travel on.
    EXPECT_FALSE(keys.keyPressed(Qt::Key_Return, false));
    EXPECT_FALSE(keys.keyPressed(Qt::Key_Down, false));

    // A player that is not ready changes nothing and the key is still handled.
    player.failing = true;
    // Left stops at the time read, which throws, so no fifth seek is recorded. The player was
    // paused above, so Space asks it to play, and that throws as well.
    EXPECT_TRUE(keys.keyPressed(Qt::Key_Left, false));
    EXPECT_TRUE(keys.keyPressed(Qt::Key_Space, false));
    EXPECT_EQ(player.seeks.size(), 4);
    EXPECT_EQ(player.plays, 1);

    // Without a player the keys are still the wrapper's.
    keys.setController(nullptr);
    EXPECT_TRUE(keys.keyPressed(Qt::Key_Space, false));
}

// The inner item holds the focus, so a key reaches it first and then climbs through the wrapper to
// the root. The root's passedOn counts the presses that the wrapper did not accept.
constexpr char kWrapperView[] = R"(
import QtQuick
import ZelvoView

Item {
    width: 400; height: 300
    property QtObject player
    property alias inner: inside
    property int passedOn: 0
    Keys.onPressed: event => { passedOn += 1 }
    PcYoutubeKeys {
        anchors.fill: parent
        controller: parent.player
        autofocus: true
        arrowsSeek: true
        Item { id: inside; anchors.fill: parent; focus: true }
    }
}
)";

TEST(PcYoutubeKeys, TheWrapperHearsKeysOfItsContentAndPassesTheRestOn)
{
    QQmlEngine engine;
    prepareEngine(engine);
    QQuickWindow window;
    window.resize(400, 300);
    QQmlComponent component(&engine);
    component.setData(kWrapperView, QUrl(u"qrc:/pc_youtube_keys_test.qml"_s));
    // Declared after the engine and the window, so the item is destroyed before both. If creation
    // fails the pointer is null and the next line prints the QML errors.
    std::unique_ptr<QQuickItem> root(qobject_cast<QQuickItem *>(component.create()));
    ASSERT_TRUE(root) << component.errorString().toStdString();
    FakeYoutubePlayer player;
    player.time = 4;
    root->setProperty("player", QVariant::fromValue<QObject *>(&player));
    // A component's root item has no visual parent, and without one it is not part of the window's
    // scene and gets no keys. This sets only the visual parent; the unique_ptr still owns the
    // item.
    root->setParentItem(window.contentItem());
    window.show();
    // An item has active focus only while its window is active, so both waits below have to pass
    // before keys are sent.
    window.requestActivate();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    auto *inner = root->property("inner").value<QQuickItem *>();
    ASSERT_TRUE(inner);
    QTRY_VERIFY_WITH_TIMEOUT(inner->hasActiveFocus(), 2000);

    QTest::keyPress(&window, Qt::Key_Left);
    QTest::keyRelease(&window, Qt::Key_Left);
    EXPECT_EQ(player.seeks, QList<double>{0.0});

    QTest::keyPress(&window, Qt::Key_Space);
    // QTest::keyPress does not mark its events as auto-repeat, so the repeats are built by hand
    // with the last argument true. sendEvent delivers at once, so an event on the stack is fine.
    for (int i = 0; i < 3; ++i) {
        QKeyEvent repeat(QEvent::KeyPress, Qt::Key_Space, Qt::NoModifier, u" "_s, true);
        QCoreApplication::sendEvent(&window, &repeat);
    }
    QTest::keyRelease(&window, Qt::Key_Space);
    EXPECT_EQ(player.plays, 1);
    EXPECT_EQ(player.pauses, 0);
    // Left, Space and the three repeats were all accepted on the way up, so none reached the root.
    EXPECT_EQ(root->property("passedOn").toInt(), 0);

    // Enter is not the wrapper's here: it goes on to the rest of the screen.
    QTest::keyClick(&window, Qt::Key_Return);
    // keyClick sends a press and a release, and the root counts presses only, hence 1.
    EXPECT_EQ(root->property("passedOn").toInt(), 1);
}

} // namespace
} // namespace zv
