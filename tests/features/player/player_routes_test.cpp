/*
 * Drives openPlayer() from call to closed route, with the player page, the questions, the cast and
 * the clock replaced by fakes. A test calls play(), which starts the call and keeps its task, then
 * reads the outcome from the navigator, the line-use and recording providers, and the desks that
 * log what was asked. Questions are answered at once unless a desk holds them, so a test can stop
 * a call midway and change the world around it. State is shared between a table test's cases, so
 * they begin with startOver(), and settle() has to run before anything that depends on a resumed
 * coroutine is checked. The last test checks the handoff rule as a plain function, without a
 * scope.
 */
#include "features/player/player_routes.h"

#include "../../state/app_scope_fixture.h"

#include "core/app_library.h"
#include "core/async/ready_latch.h"
#include "core/navigation/navigator.h"
#include "features/player/player_launch.h"
#include "features/sync/sync_routes.h"
#include "player/player_services.h"
#include "state/line_ledger.h"
#include "state/recording_lines.h"
#include "widgets/snack_bar.h"

#include <QJsonObject>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>

#include <memory>
#include <optional>
#include <vector>

namespace zv::test {
namespace {

// A service that announces a receiver as the cast sheet would leave it, with no session.
class AnnouncingCastService : public CastService
{
public:
    using CastService::CastService;
    // Tests reach this through a static_cast of the provider's notifier, which is valid only
    // because restartWith() overrides castServiceProvider with this type.
    void announce(CastTarget device) { setState(std::move(device)); }
};

// The start of the fake clock. Schedules in the tests are written relative to it, so that they are
// running or not regardless of the real time.
constexpr qint64 kPlayNow = 1'700'000'000'000;
constexpr qint64 kPlayMinute = 60'000;

// The defaults describe a live item of playlist "p", the same row that restartWith() adds, so an
// item made with them belongs to a playlist the scope knows.
Playable entryItem(const QString &url, const QString &title, const QString &contentId = QStringLiteral("101"),
              const QString &playlistId = QStringLiteral("p"), PlayKind kind = PlayKind::live)
{
    Playable p;
    p.url = url;
    p.title = title;
    p.kind = kind;
    p.contentId = contentId;
    p.playlistId = playlistId;
    return p;
}

// The id also forms the stream's address: "102" gives a path ending in 102.ts. Two channels with
// different ids are therefore different streams too, which the replace and handoff rules depend
// on.
Playable entryChannel(const QString &title, const QString &contentId = QStringLiteral("101"))
{
    return entryItem(QStringLiteral("https://panel.example/live/u/pw/%1.ts").arg(contentId), title, contentId);
}

// The id is what the tests compare afterwards through recordingIds(). The playlist decides whether
// the recording counts against the line of the item being played.
ActiveRecording entryRecording(qint64 id, const QString &playlistId, const QString &channelId, const QString &title)
{
    ActiveRecording r;
    r.id = id;
    r.playlistId = playlistId;
    r.channelId = channelId;
    r.title = title;
    r.filePath = QStringLiteral("/tmp/rec-%1.ts").arg(id);
    return r;
}

// One question the entry asked: answered at once, or when the test lets it go.
struct EntryQuestion
{
    ReadyLatch latch;
    bool answer = true;
    QString title;
    QString body;
};

// Takes the shared pointer by value, so the coroutine keeps its question alive even after
// startOver() has replaced the desk that listed it. The answer is read after the wait, which lets
// release() still change it.
QCoro::Task<bool> entryAnswerOf(std::shared_ptr<EntryQuestion> question)
{
    auto waiting = question->latch.wait();
    co_await waiting;
    const bool answer = question->answer;
    co_return answer;
}

// Takes the entry's questions of one kind. While `hold` is set they wait for release().
struct EntryDesk
{
    bool hold = false;
    // Copied into a question when it is asked. Changing it later affects only later questions;
    // those already waiting get their answer from release().
    bool answer = true;
    std::vector<std::shared_ptr<EntryQuestion>> asked;

    QCoro::Task<bool> ask(QString title = {}, QString body = {})
    {
        auto question = std::make_shared<EntryQuestion>();
        question->answer = answer;
        question->title = std::move(title);
        question->body = std::move(body);
        // Without a hold the latch is open before anyone waits on it, so the answer needs no later
        // step from the test.
        if (!hold)
            question->latch.open();
        // Listed whether held or not, so the size of asked counts every question since the desk
        // was made.
        asked.push_back(question);
        return entryAnswerOf(question);
    }
    // Answers the questions still waiting and leaves those already answered as they were. Neither
    // the list nor hold is reset: counts stay valid, and a desk that holds goes on holding later
    // questions.
    void release(bool withAnswer = true)
    {
        for (const auto &question : asked)
            if (!question->latch.isOpen()) {
                // The answer has to be in place before the latch opens, because the waiting
                // coroutine reads it as soon as it resumes.
                question->answer = withAnswer;
                question->latch.open();
            }
    }
};

// Stands in for the cast and the snack bar. starts is the result given to each cast request, and
// false plays a receiver that refuses. startOver() does not reset this desk, so cast tests assign
// a new one per case.
struct EntryCastDesk
{
    bool starts = true;
    std::vector<CastMediaRequest> requests;
    std::vector<QString> snacks;
};

// A task that finishes with the given value without waiting for anything.
QCoro::Task<bool> castAnswer(bool value)
{
    co_return value;
}

// Members are destroyed in reverse order of declaration, so the tasks in m_calls go before the
// desks, the screen and the navigator that their calls work with. Keep m_calls last when adding
// members.
class PlayTest : public AppScopeTest
{
protected:
    void SetUp() override
    {
        AppScopeTest::SetUp();
        // Taken before the first restart, so that each restartWith() builds on the same base
        // instead of piling its overrides on those of the previous scope.
        m_base = c().overrides();
        restartWith({});
        // Calls open their route on the root navigator, so this one must hold that role before the
        // first play(). The "home" page below is the one route that players() does not count.
        m_nav.setRoot(true);
        m_nav.push(QStringLiteral("home"));
        resetPlayerEntryForTests();
        // Records every change of the flag in order, so tests can see a short drop between two
        // players that a look at the end state would miss. The connection is bound to m_nav and so
        // ends with the fixture.
        QObject::connect(PlayerEntry::instance(), &PlayerEntry::playerOnScreenChanged, &m_nav,
                         [this] { m_onScreenHeard.push_back(playerOnScreen()); });
    }
    void TearDown() override
    {
        // Calls still held at a question are told no and given time to finish while the scope
        // exists. Disposing the scope first would leave them to resume against a container that is
        // gone.
        m_takeOvers.release(false);
        m_dialogs.release(false);
        spin(10);
        m_nav.setRoot(false);
        resetPlayerEntryForTests();
        AppScopeTest::TearDown();
    }

    // A fresh scope on the test's clocks and desks, with a line that allows one stream, and `extra`.
    void restartWith(std::vector<Override> extra)
    {
        std::vector<Override> overrides = m_base;
        // The player and the line read the same fake clock, so one advanceMs() moves both and they
        // cannot disagree about the time.
        overrides.push_back(playerClockProvider.overrideWithValue(static_cast<Clock *>(&m_clock)));
        overrides.push_back(lineClockProvider.overrideWithValue(static_cast<Clock *>(&m_clock)));
        // With one stream allowed, a single recording on the playlist is enough to fill the line
        // and bring up the limit dialog.
        overrides.push_back(activePlaylistAccountProvider.overrideWithValue(
            std::optional<XtreamAccount>(XtreamAccount(QJsonObject{{QStringLiteral("max_connections"), 1}}))));
        // m_page is read here, so a test that wants another page sets it first and then calls
        // restartWith() again.
        overrides.push_back(playerPageProvider.overrideWithValue(m_page));
        // The override holds the desk's address. startOver() assigns a new value into the same
        // object, so the override goes on reaching the current desk without a restart.
        overrides.push_back(takeOverConfirmerProvider.overrideWithValue(
            TakeOverConfirmer([desk = &m_takeOvers](QString, std::optional<PendingLineCheck>) { return desk->ask(); })));
        // Unlike the take-over question, this one keeps its title and body, because the tests
        // check the wording the viewer sees.
        overrides.push_back(lineLimitDialogProvider.overrideWithValue(
            LineLimitDialog([desk = &m_dialogs](QObject *, QString title, QString body) { return desk->ask(title, body); })));
        overrides.push_back(playerCastProvider.overrideWithValue(PlayerCast([cast = &m_cast](ProviderContainer &, CastMediaRequest request) {
            cast->requests.push_back(request);
            return castAnswer(cast->starts);
        })));
        overrides.push_back(castServiceProvider.overrideWith([](Ref &) -> std::unique_ptr<CastService> {
            CastServiceParts parts;
            parts.relay = makeIdleCastRelay();
            return std::make_unique<AnnouncingCastService>(std::move(parts));
        }));
        overrides.push_back(playerSnackProvider.overrideWithValue(
            PlayerSnack([cast = &m_cast](QObject *, QString text, std::chrono::milliseconds) { cast->snacks.push_back(text); })));
        // Added after the fixture's own overrides, and moved out, so extra holds nothing usable
        // afterwards.
        for (Override &o : extra)
            overrides.push_back(std::move(o));
        // Replaces the whole scope: recordings, line use and an announced receiver from before are
        // gone, so callers set them after this and not before.
        m_container->dispose();
        m_container = std::make_unique<ProviderContainer>(overrides);
        addRow(QStringLiteral("p"), true, 0);
        // Known at once, so a call whose questions answer at once runs through without a turn
        // of the event loop.
        ASSERT_TRUE(waitUntil([&] {
            const auto known = c().read(playlistIsPublicProvider(QStringLiteral("p")));
            return known.hasValue() && !known.isLoading();
        }));
    }

    // Starts the call and returns its task, which the fixture owns. Each task sits behind its own
    // pointer, so a reference stays valid when later calls make the vector grow. Without a context
    // the call belongs to m_screen, which lives as long as the fixture.
    QCoro::Task<void> &play(const Playable &playable, OpenPlayerOptions options = {}, QObject *context = nullptr)
    {
        auto task = openPlayer(context ? context : m_screen.get(), c(), playable, std::move(options));
        m_calls.push_back(std::make_unique<QCoro::Task<void>>(std::move(task)));
        return *m_calls.back();
    }

    // The home page is always at the bottom, so a depth of 2 means one player.
    int players() const { return m_nav.depth() - 1; }
    // The launch of the player route on top.
    const PlayerLaunch *shown() const
    {
        if (players() == 0)
            return nullptr;
        // The launch travels as the route property "launch". A route without one gives null, which
        // shownTitle() turns into an empty string.
        return qobject_cast<PlayerLaunch *>(m_nav.currentRoute()->properties().value(QStringLiteral("launch")).value<QObject *>());
    }
    QString shownTitle() const { return shown() ? shown()->args().playable.title : QString(); }
    // Lets routes' waiters and the ledger's reads run.
    static void settle() { spin(20); }

    // Replaces the whole list of running recordings; nothing is added to what was there.
    void record(QList<ActiveRecording> recordings) { c().set(activeRecordingsProvider, std::move(recordings)); }
    QList<qint64> recordingIds()
    {
        QList<qint64> ids;
        for (const ActiveRecording &r : c().read(activeRecordingsProvider))
            ids << r.id;
        return ids;
    }
    // Closes whatever player shows and forgets every open, as a new start would.
    void startOver()
    {
        // The order matters: held calls are refused and run out first, then the routes are popped
        // and their waiting calls end, and only then are the entry and the desks reset. The scope,
        // the clock and m_cast keep their state, so a case that depends on them must set them
        // itself.
        m_takeOvers.release(false);
        m_dialogs.release(false);
        settle();
        m_nav.popToFirst();
        settle();
        resetPlayerEntryForTests();
        m_takeOvers = EntryDesk{};
        m_dialogs = EntryDesk{};
        // Cleared last, so that changes caused by the closing above do not count for the next
        // case.
        m_onScreenHeard.clear();
    }

    FakeClock m_clock{kPlayNow};
    QVariant m_page{QStringLiteral("player page")};
    Navigator m_nav;
    std::unique_ptr<QObject> m_screen = std::make_unique<QObject>();
    EntryDesk m_takeOvers;
    EntryDesk m_dialogs;
    EntryCastDesk m_cast;
    std::vector<bool> m_onScreenHeard;
    std::vector<Override> m_base;
    std::vector<std::unique_ptr<QCoro::Task<void>>> m_calls;
};

TEST_F(PlayTest, ThePlayerRouteFadesInOverBlackAndOwnsItsLaunch)
{
    OpenPlayerOptions options;
    options.openGuide = true;
    options.recordingLiveUrl = QStringLiteral("https://panel.example/live/u/pw/101.ts");
    // Index 1 is "Sport", the channel being played, in a list that starts at 0.
    options.zap = LiveZapContext{{entryChannel(QStringLiteral("News")), entryChannel(QStringLiteral("Sport"), QStringLiteral("102"))}, 1, std::nullopt, std::nullopt};
    play(entryChannel(QStringLiteral("Sport"), QStringLiteral("102")), options);

    // No settle() is needed: the questions are answered at once and the playlist is already known,
    // so the route is up when play() returns.
    ASSERT_EQ(players(), 1);
    NavRoute *route = m_nav.currentRoute();
    EXPECT_EQ(route->page(), QVariant(QStringLiteral("player page")));
    EXPECT_EQ(route->transition(), NavTransition::fade(220, 160, Qt::black));
    const PlayerLaunch *launch = shown();
    ASSERT_TRUE(launch);
    EXPECT_EQ(launch->parent(), route) << "the launch lives as long as its route";
    EXPECT_EQ(launch->args().playable.title, QStringLiteral("Sport"));
    EXPECT_TRUE(launch->args().openGuide);
    EXPECT_EQ(launch->args().recordingLiveUrl, options.recordingLiveUrl);
    ASSERT_TRUE(launch->args().zap);
    EXPECT_EQ(launch->args().zap->index, 1);
    // No handoff was offered in the options, so the player must start its own engine.
    EXPECT_FALSE(launch->args().handoffToken);
    EXPECT_TRUE(playerOnScreen());
    EXPECT_TRUE(PlayerEntry::instance()->playerOnScreen());
    // Exactly one change is heard, so the opening does not signal twice.
    EXPECT_EQ(m_onScreenHeard, std::vector<bool>{true});
}

// Runs the same path with a real QML navigator and page in place of m_nav and the string page, to
// check what only the QML side can show: the required property, the fade and the binding to the
// on-screen flag.
TEST_F(PlayTest, TheRootViewShowsThePlayerWithItsLaunchAndTakesItDownAfterItsResult)
{
    QQmlEngine engine;
    prepareEngine(engine);
    QQmlComponent scene(&engine);
    scene.setData(R"(
import QtQuick
import ZelvoView
ZelvoNavigator {
    width: 800
    height: 600
    root: true
    initialPage: Component { Item {} }
    property Component playerPage: Component { Item { required property PlayerLaunch launch } }
    readonly property bool playerShown: PlayerEntry.playerOnScreen
}
)",
                  QUrl(QStringLiteral("qrc:/play_test.qml")));
    std::unique_ptr<QQuickItem> view(qobject_cast<QQuickItem *>(scene.create()));
    ASSERT_TRUE(view) << scene.errorString().toStdString();
    QQuickWindow window;
    window.resize(800, 600);
    // This sets only the visual parent; the unique_ptr remains the owner of the item.
    view->setParentItem(window.contentItem());
    window.show();
    auto *navigator = view->property("navigator").value<Navigator *>();
    // The scene declares itself root and takes the role over from m_nav. From here on the test
    // reads this navigator, since players() and shown() look at m_nav.
    ASSERT_EQ(Navigator::rootNavigator(), navigator);
    m_page = QVariant::fromValue(view->property("playerPage").value<QQmlComponent *>());
    restartWith({});

    QCoro::Task<void> &call = play(entryChannel(QStringLiteral("News")));
    ASSERT_EQ(navigator->depth(), 2);
    NavRoute *route = navigator->currentRoute();
    // A QPointer turns null when the item is deleted, which is how the end of the test sees the
    // page go.
    const QPointer<QQuickItem> page = route->item();
    ASSERT_TRUE(page);
    auto *launch = qobject_cast<PlayerLaunch *>(page->property("launch").value<QObject *>());
    ASSERT_TRUE(launch) << "the page gets the launch as its required property";
    EXPECT_EQ(launch->parent(), route);
    EXPECT_EQ(launch->args().playable.title, QStringLiteral("News"));
    EXPECT_TRUE(waitUntil([&] { return page->opacity() == 1.0; }));
    EXPECT_TRUE(view->property("playerShown").toBool()) << "QML hears the player come on screen";

    navigator->popWith(playerResultToVariant(entryChannel(QStringLiteral("Music"))));
    // The call ends with the route's result and does not wait for the fade; the page itself
    // disappears later.
    EXPECT_TRUE(waitUntil([&] { return call.isReady(); }));
    EXPECT_FALSE(view->property("playerShown").toBool());
    ASSERT_TRUE(lastPlayerResult());
    EXPECT_EQ(lastPlayerResult()->title, QStringLiteral("Music"));
    EXPECT_TRUE(waitUntil([&] { return page.isNull(); })) << "the page goes once it has faded out";
}

// The limit lies at 20 s. At 19,999 ms the second call is still dropped without a question and
// "News" opens once released. At 25,000 ms the second call asks its own question and opens
// "Sport", and the late yes to the first must not add another player.
TEST_F(PlayTest, ASecondCallDuringTheFirstsLineChecksIsDroppedUnlessTheFirstLooksStuck)
{
    const struct
    {
        std::int64_t gapMs;
        QString shown;
        size_t takeOversAsked;
    } cases[] = {
        {5'000, QStringLiteral("News"), 1},
        {19'999, QStringLiteral("News"), 1},
        {25'000, QStringLiteral("Sport"), 2},
    };
    for (const auto &t : cases) {
        SCOPED_TRACE(t.gapMs);
        startOver();
        m_takeOvers.hold = true;
        QCoro::Task<void> &first = play(entryChannel(QStringLiteral("News")));
        m_clock.advanceMs(t.gapMs);
        // The first question keeps waiting, since the hold matters only when a question is asked.
        // The second call, if accepted, runs straight through.
        m_takeOvers.hold = false;
        QCoro::Task<void> &second = play(entryChannel(QStringLiteral("Sport"), QStringLiteral("102")));
        EXPECT_EQ(m_takeOvers.asked.size(), t.takeOversAsked);
        m_takeOvers.release(true);
        settle();

        EXPECT_EQ(players(), 1) << "one player, whichever call got through";
        EXPECT_EQ(shownTitle(), t.shown);
        // A call finishes when its player closes, so the one on screen is still pending and the
        // other has ended. With "News" shown, first is not ready and second is.
        EXPECT_TRUE(first.isReady() != (t.shown == QStringLiteral("News"))) << "the call on screen waits for its route";
        EXPECT_TRUE(second.isReady() != (t.shown == QStringLiteral("Sport")));
    }
}

TEST_F(PlayTest, APlayerOnScreenRefusesOtherCallsAndIsReplacedOnlyWhenAsked)
{
    QCoro::Task<void> &first = play(entryChannel(QStringLiteral("News")));
    ASSERT_EQ(shownTitle(), QStringLiteral("News"));
    NavRoute *firstRoute = m_nav.currentRoute();

    QCoro::Task<void> &refused = play(entryChannel(QStringLiteral("Sport"), QStringLiteral("102")));
    EXPECT_TRUE(refused.isReady());
    EXPECT_EQ(players(), 1);
    EXPECT_EQ(shownTitle(), QStringLiteral("News"));
    // The one question belongs to the first call.
    EXPECT_EQ(m_takeOvers.asked.size(), 1u) << "refused before any line question";

    OpenPlayerOptions replace;
    replace.replaceExisting = true;
    QCoro::Task<void> &replacing = play(entryChannel(QStringLiteral("Kids"), QStringLiteral("103")), replace);
    EXPECT_EQ(players(), 1);
    EXPECT_EQ(shownTitle(), QStringLiteral("Kids"));
    EXPECT_TRUE(firstRoute->hasEnded());
    settle();
    EXPECT_TRUE(first.isReady());
    EXPECT_TRUE(playerOnScreen()) << "the replaced call ends late and leaves the new player's flag alone";
    EXPECT_FALSE(replacing.isReady());

    const Playable zappedTo = entryChannel(QStringLiteral("Music"), QStringLiteral("104"));
    m_nav.popWith(playerResultToVariant(zappedTo));
    settle();
    EXPECT_TRUE(replacing.isReady());
    EXPECT_FALSE(playerOnScreen());
    ASSERT_TRUE(lastPlayerResult());
    EXPECT_EQ(lastPlayerResult()->title, QStringLiteral("Music"));
    // The flag drops between the two players: true and false for "News", then true and false for
    // "Kids".
    EXPECT_EQ(m_onScreenHeard, (std::vector<bool>{true, false, true, false}));
}

// Only a close that carries a Playable leaves a result. A plain pop, a pop of the whole stack and
// a value of another type, here 42, all count as no result.
TEST_F(PlayTest, TheClosedPlayersResultLastsUntilTheNextAcceptedCall)
{
    const struct
    {
        const char *how;
        std::function<void(Navigator &)> close;
        std::optional<QString> result;
    } cases[] = {
        {"left from the player on a live item", [](Navigator &nav) { nav.popWith(playerResultToVariant(entryChannel(QStringLiteral("Music")))); },
         QStringLiteral("Music")},
        {"closed plainly", [](Navigator &nav) { nav.pop(); }, std::nullopt},
        {"something else than an item", [](Navigator &nav) { nav.popWith(42); }, std::nullopt},
        {"closed with the shell", [](Navigator &nav) { nav.popToFirst(); }, std::nullopt},
    };
    for (const auto &t : cases) {
        SCOPED_TRACE(t.how);
        startOver();
        play(entryChannel(QStringLiteral("News")));
        ASSERT_EQ(players(), 1);
        t.close(m_nav);
        settle();
        EXPECT_FALSE(playerOnScreen());
        const std::optional<Playable> result = lastPlayerResult();
        EXPECT_EQ(result ? std::optional<QString>(result->title) : std::nullopt, t.result);
    }

    startOver();
    play(entryChannel(QStringLiteral("News")));
    m_nav.popWith(playerResultToVariant(entryChannel(QStringLiteral("Music"))));
    settle();
    ASSERT_TRUE(lastPlayerResult());
    // Stops the next call at its first question, so the check below sees the moment between
    // acceptance and the new player.
    m_takeOvers.hold = true;
    play(entryChannel(QStringLiteral("Sport"), QStringLiteral("102")));
    EXPECT_FALSE(lastPlayerResult()) << "cleared as the next call is accepted, before its checks end";
}

TEST_F(PlayTest, ItemsOffTheProviderLineSkipTheLineChecksAndNetworkItemsNoteTheirUse)
{
    // A use left over from another playlist. It makes "cleared" differ from "not touched": items
    // off the line must end with no use at all, not with this one.
    const LineUse stale{QStringLiteral("q"), LineUser::playback, QStringLiteral("Old"), std::nullopt, std::nullopt, QStringLiteral("9")};
    const struct
    {
        QString url;
        bool usesLine;
    } cases[] = {
        {QStringLiteral("http://127.0.0.1:7001/rec-1.ts"), false},
        {QStringLiteral("http://localhost:7001/rec-1.ts"), false},
        {QStringLiteral("/home/viewer/Videos/holiday.mkv"), false},
        {QStringLiteral("rtmp://live.example/app/stream"), false},
        {QStringLiteral("https://panel.example/live/u/pw/101.ts"), true},
    };
    for (const auto &t : cases) {
        SCOPED_TRACE(t.url.toStdString());
        startOver();
        record({entryRecording(7, QStringLiteral("p"), QStringLiteral("55"), QStringLiteral("Docs"))});
        c().set(playerLineUseProvider, std::optional<LineUse>(stale));
        // The playlist id carries spaces, yet the use noted below is "p" and the recording on "p"
        // is found, so the id has to be trimmed before it is compared or stored.
        play(entryItem(t.url, QStringLiteral("Sport"), QStringLiteral("101"), QStringLiteral(" p ")));
        settle();

        EXPECT_EQ(players(), 1);
        EXPECT_EQ(m_takeOvers.asked.size(), t.usesLine ? 1u : 0u);
        EXPECT_EQ(m_dialogs.asked.size(), t.usesLine ? 1u : 0u) << "the line at its limit is asked about only for the line";
        EXPECT_EQ(recordingIds(), t.usesLine ? QList<qint64>{} : QList<qint64>{7});
        const std::optional<LineUse> use = c().read(playerLineUseProvider);
        if (t.usesLine)
            EXPECT_EQ(use, (LineUse{QStringLiteral("p"), LineUser::playback, QStringLiteral("Sport"), std::nullopt, std::nullopt,
                                    QStringLiteral("101")}));
        else
            EXPECT_EQ(use, std::nullopt);
    }
}

TEST_F(PlayTest, AFullLineAsksTheViewerAndStopsOnlyARecordNowThatHoldsIt)
{
    // It began a minute before the clock's start and lasts an hour, so it is running now and takes
    // the one stream although it is not in the list of active recordings.
    const QList<ScheduledRecording> match{
        {5, QStringLiteral("Match"), QStringLiteral("https://panel.example/live/u/pw/300.ts"), kPlayNow - kPlayMinute, 60 * kPlayMinute, QStringLiteral("p"), QString()}};
    const ActiveRecording news = entryRecording(7, QStringLiteral("p"), QStringLiteral("55"), QStringLiteral("News"));
    // On playlist "q", so it does not use the line of "p" and must survive in every case.
    const ActiveRecording elsewhere = entryRecording(9, QStringLiteral("q"), QStringLiteral("77"), QStringLiteral("Docs"));
    const struct
    {
        const char *what;
        bool scheduled;
        QList<ActiveRecording> running;
        bool proceed;
        QString holder;
        QList<qint64> runningAfter;
    } cases[] = {
        {"cancelled", false, {news, elsewhere}, false, QStringLiteral("News"), {7, 9}},
        {"continued", false, {news, elsewhere}, true, QStringLiteral("News"), {9}},
        {"continued over a scheduled recording", true, {elsewhere}, true, QStringLiteral("Match"), {9}},
    };
    for (const auto &t : cases) {
        SCOPED_TRACE(t.what);
        startOver();
        std::vector<Override> schedule;
        if (t.scheduled)
            schedule.push_back(scheduledRecordingsProvider.overrideWithValue(match));
        // The schedule is an override, so it needs a new scope. This has to come before record(),
        // which writes into the scope in use.
        restartWith(std::move(schedule));
        // The call must find the schedule loaded; otherwise the scheduled recording could not be
        // named as the holder.
        ASSERT_TRUE(waitUntil([&] { return !c().read(scheduledRecordingsProvider).isLoading(); }));
        record(t.running);
        // Set after startOver(), which puts a fresh desk with a yes in place.
        m_dialogs.answer = t.proceed;

        play(entryChannel(QStringLiteral("Sport")));
        settle();

        ASSERT_EQ(m_dialogs.asked.size(), 1u);
        EXPECT_EQ(m_dialogs.asked[0]->title, QStringLiteral("Recording in progress"));
        EXPECT_EQ(m_dialogs.asked[0]->body, QStringLiteral("Watching now will stop the recording of \"%1\".").arg(t.holder));
        EXPECT_EQ(players(), t.proceed ? 1 : 0);
        // Continuing stops "News" (7) and leaves 9. For the scheduled "Match" the list of active
        // recordings is unchanged, since nothing in it holds this line.
        EXPECT_EQ(recordingIds(), t.runningAfter);
        EXPECT_EQ(c().read(playerLineUseProvider).has_value(), t.proceed) << "a cancel leaves the line as it was";
        EXPECT_EQ(playerOnScreen(), t.proceed);
    }
}

TEST_F(PlayTest, ACallerThatGoesAwayMidCallEndsItSilently)
{
    const struct
    {
        const char *during;
        bool inDialog;
    } cases[] = {
        {"the take-over question", false},
        {"the line dialog", true},
    };
    for (const auto &t : cases) {
        SCOPED_TRACE(t.during);
        startOver();
        EntryDesk &desk = t.inDialog ? m_dialogs : m_takeOvers;
        record({entryRecording(7, QStringLiteral("p"), QStringLiteral("55"), QStringLiteral("News"))});
        desk.hold = true;
        // The call gets its own context object, so that the caller can be destroyed while m_screen
        // lives on.
        auto screen = std::make_unique<QObject>();
        QCoro::Task<void> &call = play(entryChannel(QStringLiteral("Sport")), {}, screen.get());
        ASSERT_EQ(desk.asked.size(), 1u);
        screen.reset();
        // The answer is yes, so it is the missing caller and not a refusal that ends the call.
        desk.release(true);
        settle();

        EXPECT_TRUE(call.isReady());
        EXPECT_EQ(players(), 0);
        EXPECT_EQ(recordingIds(), QList<qint64>{7}) << "nothing is stopped for a caller that is gone";
        EXPECT_EQ(c().read(playerLineUseProvider), std::nullopt);

        // The clock has not moved since the first call, so a second question proves that the ended
        // call gave up its place. The no in the dialog ends this call there without opening a
        // player.
        desk.hold = false;
        m_dialogs.answer = false;
        play(entryChannel(QStringLiteral("Sport")));
        EXPECT_EQ(desk.asked.size(), 2u) << "the next call need not wait out the first one's 20 s";
    }
}

TEST_F(PlayTest, AConnectedReceiverPlaysTheItemAndOnlyAFailedCastOpensThePlayerHere)
{
    Playable film = entryItem(QStringLiteral("https://panel.example/movie/u/pw/900.mkv"), QStringLiteral("Big Film"), QStringLiteral("900"),
                         QStringLiteral("p"), PlayKind::vod);
    // The resume point must reach the receiver for the film; live items are sent with a start of
    // zero.
    film.startAt = std::chrono::seconds(90);
    const struct
    {
        const char *what;
        Playable playable;
        QString device;
        bool starts;
        std::chrono::microseconds startAt;
        QString snack;
    } cases[] = {
        {"a live channel starts at zero", entryChannel(QStringLiteral("News")), QStringLiteral("Living room"), true, std::chrono::microseconds(0),
         QStringLiteral("Casting to Living room · News")},
        {"a film at its resume point", film, QString(), true, std::chrono::seconds(90),
         QStringLiteral("Casting to your TV · ") + film.shownTitle()},
        {"a receiver that is no longer there", entryChannel(QStringLiteral("News")), QStringLiteral("Living room"), false,
         std::chrono::microseconds(0), QString()},
    };
    for (const auto &t : cases) {
        SCOPED_TRACE(t.what);
        startOver();
        m_cast = EntryCastDesk{t.starts, {}, {}};
        // The second field is the receiver's name. The film's case leaves it empty, and the
        // message then says "your TV".
        static_cast<AnnouncingCastService &>(c().read(castServiceProvider.notifier())).announce(CastTarget{QString(), t.device, QString(), 0});
        play(t.playable);
        settle();

        // A failed cast is also requested once; what differs is that it shows no message and opens
        // the player here.
        ASSERT_EQ(m_cast.requests.size(), 1u);
        const CastMediaRequest &sent = m_cast.requests[0];
        EXPECT_EQ(sent.live, t.playable.kind == PlayKind::live);
        EXPECT_EQ(sent.startAt, t.startAt);
        EXPECT_EQ(sent.url, t.playable.url);
        EXPECT_EQ(sent.title, t.playable.shownTitle());
        EXPECT_EQ(m_cast.snacks, t.starts ? std::vector<QString>{t.snack} : std::vector<QString>{});
        EXPECT_EQ(players(), t.starts ? 0 : 1);
        EXPECT_TRUE(c().read(playerLineUseProvider).has_value()) << "the line is settled before the item leaves";
    }
}

// The receiver would accept any cast, as starts is true, so an empty request list shows that the
// item's address alone kept it here.
TEST_F(PlayTest, ItemsAReceiverCannotReachPlayHereWhileOneIsConnected)
{
    const std::pair<const char *, QString> cases[] = {
        {"the recorder's relay", QStringLiteral("http://127.0.0.1:38211/relay/3.ts")},
        {"a local file", QStringLiteral("/home/viewer/Videos/holiday.mkv")},
    };
    for (const auto &[what, url] : cases) {
        SCOPED_TRACE(what);
        startOver();
        m_cast = EntryCastDesk{true, {}, {}};
        static_cast<AnnouncingCastService &>(c().read(castServiceProvider.notifier()))
            .announce(CastTarget{QString(), QStringLiteral("Living room"), QString(), 0});
        play(entryItem(url, QStringLiteral("Recorded match")));
        settle();
        EXPECT_TRUE(m_cast.requests.empty());
        EXPECT_TRUE(m_cast.snacks.empty());
        EXPECT_EQ(players(), 1);
    }
}

// A preview that offers its engine: how it was asked, and what parking yields.
struct OfferingPreview
{
    // The token that parking yields; no value means the engine could not be parked.
    std::optional<QString> parksWith;
    int parks = 0;
    int declines = 0;
};

// Works on the test's own preview through a plain pointer, so the preview must outlive the call's
// handling of the offer.
QCoro::Task<std::optional<QString>> parkPreview(OfferingPreview *preview)
{
    ++preview->parks;
    std::optional<QString> token = preview->parksWith;
    co_return token;
}

QCoro::Task<void> declinePreview(OfferingPreview *preview)
{
    ++preview->declines;
    co_return;
}

// A parked engine skips the take-over question and hands on its token. If parking fails, the offer
// is declined after the attempt and the line is asked for. For another stream, parking is not
// tried: the offer is declined directly and the token stays unused.
TEST_F(PlayTest, APreviewsEngineServesOnlyItsOwnStreamAndOtherwiseTheLineIsAskedFor)
{
    const QString previewUrl = QStringLiteral("https://panel.example/live/u/pw/101.ts");
    const struct
    {
        const char *what;
        QString playing;
        std::optional<QString> parksWith;
        int parks;
        int declines;
        size_t takeOvers;
        std::optional<QString> token;
    } cases[] = {
        {"the previewed stream, parked", previewUrl, QStringLiteral("tok-1"), 1, 0, 0, QStringLiteral("tok-1")},
        {"the previewed stream, not parked", previewUrl, std::nullopt, 1, 1, 1, std::nullopt},
        {"another stream", QStringLiteral("https://panel.example/live/u/pw/102.ts"), QStringLiteral("tok-1"), 0, 1, 1, std::nullopt},
    };
    for (const auto &t : cases) {
        SCOPED_TRACE(t.what);
        startOver();
        OfferingPreview preview{t.parksWith};
        // The first callback returns this case's token whatever it is asked about, so a wrongly
        // used offer in the third case would show up as "tok-1" in the launch.
        const LiveHandoffOffer::Registry registry{[token = t.parksWith](const QString &) { return token; },
                                                  [](QString) { return castAnswer(true); }};
        OpenPlayerOptions options;
        options.handoff = LiveHandoffOffer(
            previewUrl, [&preview] { return parkPreview(&preview); }, [&preview] { return declinePreview(&preview); }, registry);
        play(entryItem(t.playing, QStringLiteral("News")), options);
        settle();

        ASSERT_EQ(players(), 1);
        EXPECT_EQ(preview.parks, t.parks);
        EXPECT_EQ(preview.declines, t.declines);
        EXPECT_EQ(m_takeOvers.asked.size(), t.takeOvers) << "an engine handed over already holds the line";
        EXPECT_EQ(shown()->args().handoffToken, t.token);
    }
}

// Each refused case departs from the accepted first one in a single respect. The local addresses
// are the same on both sides, so it is the address itself and not a mismatch that rules them out.
TEST(LiveHandoffApplies, OnlyTheSameNetworkLiveStreamWithNothingElseOnScreen)
{
    const QString url = QStringLiteral("https://panel.example/live/u/pw/101.ts");
    const struct
    {
        const char *what;
        bool cast;
        QString itemUrl;
        QString offerUrl;
        PlayKind kind;
        bool onScreen;
        bool applies;
    } cases[] = {
        {"the stream the preview plays", false, url, url, PlayKind::live, false, true},
        {"another stream", false, QStringLiteral("https://panel.example/live/u/pw/102.ts"), url, PlayKind::live, false, false},
        {"a receiver is connected", true, url, url, PlayKind::live, false, false},
        {"a player is on screen", false, url, url, PlayKind::live, true, false},
        {"a film", false, url, url, PlayKind::vod, false, false},
        {"the recorder's relay", false, QStringLiteral("http://127.0.0.1:7001/rec-1.ts"), QStringLiteral("http://127.0.0.1:7001/rec-1.ts"),
         PlayKind::live, false, false},
        {"the machine by name", false, QStringLiteral("http://localhost:7001/live.ts"), QStringLiteral("http://localhost:7001/live.ts"),
         PlayKind::live, false, false},
        {"a local file", false, QStringLiteral("/tmp/live.ts"), QStringLiteral("/tmp/live.ts"), PlayKind::live, false, false},
    };
    for (const auto &t : cases) {
        SCOPED_TRACE(t.what);
        const Playable playable = entryItem(t.itemUrl, QStringLiteral("News"), QStringLiteral("101"), QStringLiteral("p"), t.kind);
        EXPECT_EQ(liveHandoffApplies(t.cast, t.offerUrl, playable, t.onScreen), t.applies);
    }
}

} // namespace
} // namespace zv::test
