/*
 * Drives the Live screen's controller and checks what it selects, previews, opens and labels. The
 * fixture replaces what lies outside the screen: a scripted service answers line questions on the
 * fake clock, settable providers stand for the device and the friends' names, and a shared world
 * records opened players and notices. A usual test loads the panel as playlist p, opens the
 * screen, acts, and reads the controller's properties. Work that ends later is waited for with
 * waitUntil, while a fixed spin gives unwanted effects time to appear before a check that they did
 * not.
 */
#include "state/live/live_lists_fixture.h"

#include "core/navigation/navigator.h"
#include "core/text/title_match.h"
#include "data/repositories/media_groups_repository.h"
#include "features/live/live_preview_player.h"
#include "features/live/live_screen_controller.h"
#include "features/player/player_routes.h"
#include "features/settings/settings_routes.h"
#include "state/friends_state.h"
#include "state/maker_service.h"
#include "state/line_ledger.h"
#include "state/live/live_channel_variant.h"
#include "state/live/live_signals.h"
#include "state/live/media_groups_state.h"
#include "state/maker_service.h"
#include "state/preference_switches.h"
#include "widgets/snack_bar.h"

namespace zv::test {
namespace {

// The maker's service answering line questions in call order, each after its own delay on
// the fake clock (none given: at once, not busy).
class ScriptedLineService final : public ZelvonetRepository
{
public:
    // The clock is the fixture's fake one, so a delayed answer comes when a test advances it.
    explicit ScriptedLineService(Clock &clock) : m_clock(clock) {}

    QCoro::Task<LineBusyAnswer> lineBusy(LineBusyQuery query) override
    {
        // The number of questions so far is the index of this one's delay. With delays {2000, 0}
        // the first question sleeps two seconds of fake time and the second returns at once.
        const qsizetype n = asked.size();
        // Recorded before the sleep, so the size of this list counts questions put, not answers
        // given.
        asked.append(query);
        const int delay = n < delaysMs.size() ? delaysMs.at(n) : 0;
        if (delay > 0) {
            auto sleeping = m_clock.sleep(std::chrono::milliseconds(delay));
            co_await std::move(sleeping);
        }
        // The flag is read after the sleep, so a change made during the delay counts.
        co_return LineBusyAnswer{busy, {}, {}};
    }

    // Indexed by the size of asked: emptying that list starts the delays from the front again.
    QList<int> delaysMs;
    bool busy = false;
    QList<LineBusyQuery> asked;

private:
    Clock &m_clock;
};

// What kind of device the test pretends to be.
inline const SettableProvider<LiveDeviceKind> liveScreenTestDevice =
    SettableProvider<LiveDeviceKind>(LiveDeviceKind{}).named("liveScreenTestDevice");

// The friends' names the shared lists carry: stream id to sender, and to recipient.
inline const SettableProvider<QHash<QString, QString>> liveScreenTestSenders =
    SettableProvider<QHash<QString, QString>>(QHash<QString, QString>()).named("liveScreenTestSenders");
inline const SettableProvider<QHash<QString, QString>> liveScreenTestRecipients =
    SettableProvider<QHash<QString, QString>>(QHash<QString, QString>()).named("liveScreenTestRecipients");

struct OpenedPlayer
{
    Playable playable;
    OpenPlayerOptions options;
};

// What the screen's outside world saw: the players it opened, the notices it showed, and what
// the player route answers when it closes.
struct LiveScreenWorld
{
    QList<OpenedPlayer> opened;
    QStringList snacks;
    // Empty means the player closed with nothing to report; a value is the channel it had zapped
    // to.
    std::optional<Playable> playerResult;
};

// The identity follows from both ids: stream 1002 on playlist p is "p|1002".
LiveChannel screenChannel(const QString &streamId, const QString &playlistId = QStringLiteral("p"))
{
    LiveChannelFields fields;
    fields.streamId = streamId;
    fields.name = QStringLiteral("Channel ") + streamId;
    // An empty id leaves the field unset instead of storing an empty string.
    if (!playlistId.isEmpty())
        fields.playlistId = playlistId;
    return LiveChannel(fields);
}

// SetUp does not load the panel. Tests call withPanel themselves, so some can set the device or
// the panel's answers first, and one can run with no playlist at all.
class LiveScreen : public LiveListsTest
{
protected:
    void SetUp() override
    {
        LiveListsTest::SetUp();
        resetPlayerEntryForTests();
    }
    void TearDown() override
    {
        m_screen.reset();
        // Requests the screen started finish against the panel while it still answers.
        spin(200);
        LiveListsTest::TearDown();
    }

    std::vector<Override> liveExtraOverrides() override
    {
        // The lambdas share ownership of the world, so they do not depend on the fixture's
        // lifetime.
        std::shared_ptr<LiveScreenWorld> world = m_world;
        std::vector<Override> extra;
        extra.push_back(makerServiceClockProvider.overrideWithValue(static_cast<Clock *>(&m_clock)));
        // Watched and not just read: setting the test's provider in the middle of a test reaches
        // the screen as a change. The two providers of friends' names below work the same way.
        extra.push_back(liveDeviceKindProvider.overrideWith([](Ref &ref) { return ref.watch(liveScreenTestDevice); }));
        extra.push_back(sharedChannelSendersProvider.overrideWith([](Ref &ref) { return ref.watch(liveScreenTestSenders); }));
        extra.push_back(sentChannelRecipientsProvider.overrideWith([](Ref &ref) { return ref.watch(liveScreenTestRecipients); }));
        extra.push_back(zelvonetRepositoryProvider.overrideWithValue(std::static_pointer_cast<ZelvonetRepository>(m_service)));
        // Records the call and returns, so to the screen the player has closed again as soon as
        // the opener is done.
        extra.push_back(livePlayerOpenerProvider.overrideWithValue(
            LivePlayerOpener([world](QObject *, ProviderContainer &, Playable playable, OpenPlayerOptions options) -> QCoro::Task<void> {
                world->opened.append(OpenedPlayer{std::move(playable), std::move(options)});
                co_return;
            })));
        // Answers with what the world holds at the moment of the call, so tests fill in the result
        // before they open the player.
        extra.push_back(livePlayerResultProvider.overrideWithValue(LivePlayerResult([world] { return world->playerResult; })));
        extra.push_back(playerSnackProvider.overrideWithValue(
            PlayerSnack([world](QObject *, QString text, std::chrono::milliseconds) { world->snacks.append(text); })));
        return extra;
    }

    // The panel as the active playlist "p", its whole list loaded.
    void withPanel()
    {
        addPanel();
        waitForActiveRepo();
        // The list has to be there before a test starts, because some channels are asked for by id
        // alone and have to be found in it.
        ASSERT_TRUE(settledValue(liveChannelsProvider(QString()), [](const QList<LiveChannel> &all) { return !all.isEmpty(); }));
    }

    LiveScreenController &openScreen()
    {
        // On a repeated call the former screen is destroyed by this assignment, before the new one
        // attaches, so two screens never react to the container at once.
        m_screen = std::make_unique<LiveScreenController>();
        // This width gives the layout with three panes; tests of the narrow one set 400
        // afterwards.
        m_screen->setBodyWidth(1200);
        m_screen->attach(c());
        c().set(liveTabActiveProvider, true);
        return *m_screen;
    }

    QString urlOf(const QString &streamId) const
    {
        return m_panel.baseUrl() + QStringLiteral("/live/") + login() + u'/' + streamId + QStringLiteral(".ts");
    }

    // The tab lands on the row with the latest time, so the times given here decide which channel
    // that is.
    void watched(const QString &streamId, qint64 atMs)
    {
        runTask(db().upsertHistory({.profileId = QStringLiteral("default"), .contentType = QStringLiteral("channel"),
                                    .contentId = streamId, .playlistId = QStringLiteral("p"), .watchedAt = atMs,
                                    .title = QStringLiteral("Channel ") + streamId}));
    }

    // The clock belongs to a base class and so is built before this member, whose service keeps a
    // reference to it.
    std::shared_ptr<ScriptedLineService> m_service = std::make_shared<ScriptedLineService>(m_clock);
    std::shared_ptr<LiveScreenWorld> m_world = std::make_shared<LiveScreenWorld>();
    std::unique_ptr<LiveScreenController> m_screen;
};

// Lists of up to 400 stay whole. Longer ones are cut to 150 channels on either side of the tapped
// one, with the end exclusive: at index 200 of 401 that is 200 - 150 = 50 up to 200 + 151 = 351.
// At an edge the window gets shorter instead of shifting, as with 849 to 1000 for the last channel
// of 1000.
TEST(LiveZapWindow, LongListsAreCutAroundTheTappedChannel)
{
    struct Case
    {
        int size;
        int index;
        LiveZapWindow window;
    };
    const QList<Case> cases{
        {0, 0, {0, 0}},         {1, 0, {0, 1}},       {400, 399, {0, 400}},     {401, 0, {0, 151}},
        {401, 200, {50, 351}},  {401, 400, {250, 401}}, {1000, 999, {849, 1000}}, {1000, 500, {350, 651}},
    };
    for (const Case &tc : cases) {
        SCOPED_TRACE(testing::Message() << tc.size << " at " << tc.index);
        EXPECT_EQ(liveZapWindow(tc.size, tc.index), tc.window);
    }
}

TEST_F(LiveScreen, PlayLiveListHandsThePlayerTheWindowAroundTheTappedChannel)
{
    withPanel();
    struct Case
    {
        int size;
        int index;
        int firstId;
        int count;
        int zapIndex;
    };
    // The same windows as the player sees them: for index 200 of 401, entries 50 to 350 make 301,
    // and the tapped channel sits at 200 - 50 = 150.
    const QList<Case> cases{{400, 399, 0, 400, 399}, {401, 0, 0, 151, 0}, {401, 200, 50, 301, 150}, {1000, 999, 849, 151, 150}};
    QObject caller;
    for (const Case &tc : cases) {
        SCOPED_TRACE(testing::Message() << tc.size << " at " << tc.index);
        m_world->opened.clear();
        QList<LiveChannel> channels;
        for (int i = 0; i < tc.size; ++i)
            channels.append(screenChannel(QString::number(i)));
        // The longer limit leaves room for lists in which up to 400 channels become entries.
        runTask(playLiveList(&caller, c(), channels, tc.index, PlayLiveListOptions{QStringLiteral("News"), std::nullopt, true, std::nullopt}),
                std::chrono::seconds(60));
        ASSERT_EQ(m_world->opened.size(), 1);
        const OpenedPlayer &opened = m_world->opened.first();
        EXPECT_EQ(opened.playable.contentId, std::optional(QString::number(tc.index)));
        ASSERT_TRUE(opened.options.zap);
        const LiveZapContext &zap = *opened.options.zap;
        ASSERT_EQ(zap.entries.size(), tc.count);
        EXPECT_EQ(zap.entries.first().contentId, std::optional(QString::number(tc.firstId)));
        EXPECT_EQ(zap.index, tc.zapIndex);
        // The index counts from the window's start and not from the full list; otherwise zapping
        // would begin at the wrong channel.
        EXPECT_EQ(zap.entries.at(zap.index).url, opened.playable.url);
        EXPECT_EQ(zap.sourceLabel, std::optional(QStringLiteral("News")));
        EXPECT_TRUE(opened.options.handBack);
        EXPECT_FALSE(opened.options.openGuide);
        ASSERT_TRUE(opened.options.lineCheck);
        // Spaces around the playlist id must not keep the line check from matching p.
        EXPECT_TRUE(opened.options.lineCheck->isFor(QStringLiteral(" p ")));
    }
    EXPECT_TRUE(m_world->snacks.isEmpty());
}

TEST_F(LiveScreen, PlayLiveListLeavesOutChannelsWithoutAPlayableAndRefusesATappedOne)
{
    withPanel();
    QObject caller;
    // A share placeholder that was never matched has nothing to play.
    const QList<LiveChannel> channels{screenChannel(QStringLiteral("1001")), screenChannel(QStringLiteral("unresolved:Sky News")),
                                      screenChannel(QStringLiteral("1003"))};

    // Index 2 of three becomes index 1 of two, as the entry before it is dropped.
    runTask(playLiveList(&caller, c(), channels, 2));
    ASSERT_EQ(m_world->opened.size(), 1);
    ASSERT_TRUE(m_world->opened.first().options.zap);
    EXPECT_EQ(m_world->opened.first().options.zap->entries.size(), 2) << "the channel without a playable is left out";
    EXPECT_EQ(m_world->opened.first().options.zap->index, 1);

    // Here the unplayable channel itself is tapped: no neighbour stands in for it, and a notice is
    // shown instead.
    runTask(playLiveList(&caller, c(), channels, 1));
    EXPECT_EQ(m_world->opened.size(), 1) << "nothing opens for a tapped channel without a playable";
    EXPECT_EQ(m_world->snacks, QStringList{QStringLiteral("Unable to play right now.")});
}

// Two taps whose line answers overlap on the fake clock. Counted from A's tap, B is tapped at 100
// ms and the clock then moves to 2,100, which reaches A's late answer at 2,000 in the first case
// and B's at 2,100 in the second.
TEST_F(LiveScreen, TheLatestSelectionWinsWhateverOrderTheLineAnswersCome)
{
    withPanel();
    struct Case
    {
        const char *name;
        QList<int> delaysMs; // line answers for A, then B
        bool aPreviewsFirst;
    };
    const QList<Case> cases{{"A's answer is late", {2'000, 0}, false}, {"B's answer is late", {0, 2'000}, true}};
    const LiveChannel a = screenChannel(QStringLiteral("1001"));
    const LiveChannel b = screenChannel(QStringLiteral("1002"));
    for (const Case &tc : cases) {
        SCOPED_TRACE(tc.name);
        m_service->asked.clear();
        m_service->delaysMs = tc.delaysMs;
        LiveScreenController &screen = openScreen();
        QStringList seenAfterB;
        bool bChosen = false;
        // Collects each address shown after B was chosen, since a short flash of A's preview would
        // be gone again before the final check.
        QObject::connect(&screen, &LiveScreenController::previewUrlChanged, &screen, [&] {
            if (bChosen)
                seenAfterB.append(screen.previewUrl());
        });

        // Returns no task to wait for, so the second tap can come while this one is still waiting
        // for its answer.
        screen.tapChannel(liveChannelVariant(a), liveChannelListVariant({a, b}), 0);
        ASSERT_TRUE(waitUntil([&] { return m_service->asked.size() == 1; }));
        if (tc.aPreviewsFirst) {
            ASSERT_TRUE(waitUntil([&] { return screen.previewUrl() == urlOf(QStringLiteral("1001")); }));
        } else {
            spin(50);
            EXPECT_TRUE(screen.previewUrl().isEmpty()) << "A waits for its line answer";
        }
        m_clock.advanceMs(100);
        bChosen = true;
        screen.tapChannel(liveChannelVariant(b), liveChannelListVariant({a, b}), 1);
        ASSERT_TRUE(waitUntil([&] { return screen.selectedIdentity() == QStringLiteral("p|1002"); }));
        // B's question must be out before the clock moves, or its delay would start counting too
        // late and the advance would not reach its end.
        ASSERT_TRUE(waitUntil([&] { return m_service->asked.size() == 2; }));
        m_clock.advanceMs(2'000);
        ASSERT_TRUE(waitUntil([&] { return screen.previewUrl() == urlOf(QStringLiteral("1002")); }));
        // Lets an answer that is still sleeping run out, so a late change of the preview would
        // show up below.
        m_clock.advanceMs(3'000);
        spin(100);
        EXPECT_EQ(screen.previewUrl(), urlOf(QStringLiteral("1002")));
        EXPECT_FALSE(seenAfterB.contains(urlOf(QStringLiteral("1001")))) << seenAfterB.join(u' ').toStdString();
        // The note of which channel uses the line has to follow the winner too; an entry left by A
        // would block or mislead later line questions.
        ASSERT_TRUE(c().read(previewLineUseProvider));
        EXPECT_EQ(c().read(previewLineUseProvider)->channelKey, std::optional(QStringLiteral("1002")));
        for (const LineBusyQuery &asked : std::as_const(m_service->asked))
            EXPECT_TRUE(asked.probing);
    }
}

TEST_F(LiveScreen, ASecondTapOpensTheHighlightedChannelFullScreenAfterThePreviewLetGo)
{
    withPanel();
    LiveScreenController &screen = openScreen();
    const QList<LiveChannel> list{screenChannel(QStringLiteral("1001")), screenChannel(QStringLiteral("1002"))};
    // Awaited to its end, so the preview address can be checked straight after without polling.
    runTask(screen.tapChannelAsync(list.at(1), list, 1));
    EXPECT_EQ(screen.previewUrl(), urlOf(QStringLiteral("1002")));
    EXPECT_TRUE(m_world->opened.isEmpty()) << "the first tap previews";

    // Compared later, since the address looks the same before and after the player: a raised
    // number shows that the preview was stopped and started in between.
    const int before = screen.previewGeneration();
    runTask(screen.tapChannelAsync(list.at(1), list, 1));
    ASSERT_EQ(m_world->opened.size(), 1);
    EXPECT_EQ(m_world->opened.first().playable.contentId, std::optional(QStringLiteral("1002")));
    EXPECT_FALSE(m_world->opened.first().options.handoff) << "no preview here can hand its engine over";
    // The rail's All goes to the player keyed as all channels, whatever its label reads.
    EXPECT_EQ(screen.railLabel(), QStringLiteral("All"));
    ASSERT_TRUE(m_world->opened.first().options.zap);
    // Set, yet empty: the same empty string that the rail's selection has for All.
    EXPECT_EQ(m_world->opened.first().options.zap->sourceKey, std::optional(QString()));
    EXPECT_GT(screen.previewGeneration(), before);
    EXPECT_TRUE(screen.coveredByRoute());
    EXPECT_EQ(screen.selectedIdentity(), QStringLiteral("p|1002"));
    EXPECT_EQ(screen.previewUrl(), urlOf(QStringLiteral("1002"))) << "the preview comes back once the player closed";
}

TEST_F(LiveScreen, TheChannelThePlayerZappedToIsHighlightedAndPreviewed)
{
    withPanel();
    struct Case
    {
        const char *name;
        QList<LiveChannel> list;
    };
    const LiveChannel a = screenChannel(QStringLiteral("1001"));
    const LiveChannel c3 = screenChannel(QStringLiteral("1003"));
    // In the second case the list handed over lacks 1003, so the screen has to find it in the
    // playlist's whole list.
    const QList<Case> cases{{"in the list", {a, c3}}, {"only in the All list", {a}}};
    for (const Case &tc : cases) {
        SCOPED_TRACE(tc.name);
        LiveScreenController &screen = openScreen();
        runTask(screen.tapChannelAsync(a, tc.list, 0));
        ASSERT_EQ(screen.selectedIdentity(), QStringLiteral("p|1001"));
        // The player's answer is a playable and not a channel, so the screen has to work out what
        // to highlight from its content id and playlist id.
        Playable zapped;
        zapped.url = urlOf(QStringLiteral("1003"));
        zapped.contentId = QStringLiteral("1003");
        zapped.playlistId = QStringLiteral("p");
        m_world->playerResult = zapped;

        runTask(screen.goFullscreenAsync(tc.list, 0));
        EXPECT_EQ(screen.selectedIdentity(), QStringLiteral("p|1003"));
        EXPECT_EQ(screen.previewUrl(), urlOf(QStringLiteral("1003")));
        // Cleared, or the next case would begin with this answer still in place.
        m_world->playerResult.reset();
    }
}

TEST_F(LiveScreen, OpeningTheTabLandsOnTheNewestRecentChannel)
{
    struct Case
    {
        const char *name;
        bool autoPreview;
        bool lineBusyElsewhere;
        bool previews;
    };
    // Landing and previewing are separate: each case highlights 1005, but the switched-off setting
    // or a busy line keeps it from playing.
    const QList<Case> cases{{"auto-preview on", true, false, true},
                            {"auto-preview off", false, false, false},
                            {"another device on the line", true, true, false}};
    withPanel();
    watched(QStringLiteral("1002"), 1'000);
    // The larger time makes this the newest, so the tab must land here and not on 1002.
    watched(QStringLiteral("1005"), 2'000);
    for (const Case &tc : cases) {
        SCOPED_TRACE(tc.name);
        // Set before the screen opens, since opening it is what starts the landing.
        c().read(liveAutoPreviewProvider.notifier()).set(tc.autoPreview);
        m_service->busy = tc.lineBusyElsewhere;
        LiveScreenController &screen = openScreen();
        ASSERT_TRUE(waitUntil([&] { return screen.selectedIdentity() == QStringLiteral("p|1005"); }));
        EXPECT_EQ(screen.mode(), LiveScreenController::AllChannels);
        EXPECT_EQ(screen.railSelection(), QStringLiteral("__recent__"));
        EXPECT_EQ(screen.railLabel(), QStringLiteral("Recently Watched"));
        EXPECT_TRUE(screen.showRecentsBar());
        // The screen chose by itself, which must not count as a choice of the user.
        EXPECT_FALSE(screen.userInteracted());
        if (tc.previews) {
            EXPECT_TRUE(waitUntil([&] { return screen.previewUrl() == urlOf(QStringLiteral("1005")); }));
        } else {
            // There is no event to wait for when no preview is expected, so a fixed time is given
            // for a wrong one to appear.
            spin(200);
        }
        EXPECT_EQ(screen.previewUrl().isEmpty(), !tc.previews);
    }
}

TEST_F(LiveScreen, ComingBackToTheTabLandsAgainButAPoppedPageKeepsTheChoice)
{
    withPanel();
    watched(QStringLiteral("1005"), 2'000);
    Navigator nav;
    nav.setRoot(true);
    NavRoute *shell = nav.push(QStringLiteral("shell"));
    LiveScreenController &screen = openScreen();
    // The screen has to know its own route to tell a page pushed over it from a switch to another
    // tab: in both cases the active flag is taken away and given back.
    screen.setRoute(shell);
    ASSERT_TRUE(waitUntil([&] { return screen.selectedIdentity() == QStringLiteral("p|1005"); }));

    // A choice that differs from the landing in both category and channel, so that a second
    // landing would be noticed.
    screen.selectCategory(QStringLiteral("2"), QStringLiteral("Sport"));
    runTask(screen.tapChannelAsync(screenChannel(QStringLiteral("1001")), {}, 0));
    ASSERT_EQ(screen.selectedIdentity(), QStringLiteral("p|1001"));

    // A page over the tab: the scaffold takes the tab's active flag away and gives it back.
    nav.push(QStringLiteral("settings"));
    // True from the push on, thus before the flag goes.
    EXPECT_TRUE(screen.coveredByRoute());
    c().set(liveTabActiveProvider, false);
    nav.pop();
    c().set(liveTabActiveProvider, true);
    // Time for a mistaken landing to replace the choice.
    spin(100);
    EXPECT_FALSE(screen.coveredByRoute());
    EXPECT_EQ(screen.railSelection(), QStringLiteral("2"));
    EXPECT_EQ(screen.railLabel(), QStringLiteral("Sport"));
    EXPECT_EQ(screen.selectedIdentity(), QStringLiteral("p|1001"));

    // Another tab and back.
    c().set(liveTabActiveProvider, false);
    // This time no page lies over the tab, so the flag's return counts as a new visit and the
    // choice is given up.
    c().set(liveTabActiveProvider, true);
    ASSERT_TRUE(waitUntil([&] { return screen.selectedIdentity() == QStringLiteral("p|1005"); }));
    EXPECT_EQ(screen.railSelection(), QStringLiteral("__recent__"));
    EXPECT_EQ(screen.mode(), LiveScreenController::AllChannels);
    EXPECT_FALSE(screen.userInteracted());
}

TEST_F(LiveScreen, ModesAndBack)
{
    withPanel();
    LiveScreenController &screen = openScreen();
    spin(50);
    ASSERT_TRUE(c().read(liveBackInterceptorProvider)) << "the tab takes Back over after its first frame";
    // The provider holds a function, and the last pair of brackets calls it: true means the tab
    // used Back up, false leaves it to the shell.
    EXPECT_FALSE(c().read(liveBackInterceptorProvider)()) << "All Channels leaves Back to the shell";

    screen.selectMode(LiveScreenController::Reminders);
    EXPECT_EQ(screen.mode(), LiveScreenController::Reminders);
    ASSERT_TRUE(waitUntil([&] { return screen.middleIsReminders(); })) << "wide: the reminders entry in the rail";
    // A second mode on top of the first, to give Back two steps to undo.
    screen.selectMode(LiveScreenController::SharedWithMe);
    ASSERT_TRUE(waitUntil([&] { return screen.railSelection() == QStringLiteral("__shared_with_me__"); }));
    EXPECT_TRUE(c().read(liveBackInterceptorProvider)());
    EXPECT_EQ(screen.mode(), LiveScreenController::Reminders) << "Back returns to the mode it came from";
    EXPECT_TRUE(screen.handleShellBack());
    EXPECT_EQ(screen.mode(), LiveScreenController::AllChannels) << "and then to all channels";
    // The third Back in a row finds nothing to undo and is left unused.
    EXPECT_FALSE(screen.handleShellBack());

    screen.selectMode(LiveScreenController::Reminders);
    screen.selectCategory(QStringLiteral("2"), QStringLiteral("Sport"));
    EXPECT_EQ(screen.mode(), LiveScreenController::AllChannels) << "a category returns to all channels";
    EXPECT_EQ(screen.railLabel(), QStringLiteral("Sport"));
    screen.selectCategory(QStringLiteral("__reminders__"), QStringLiteral("Reminders"));
    EXPECT_EQ(screen.mode(), LiveScreenController::AllChannels) << "the reminders entry keeps the mode";
    screen.selectCategory(QStringLiteral("2"), QStringLiteral("Sport"));
    // The mode is all channels already; choosing it once more is what resets the rail.
    screen.selectMode(LiveScreenController::AllChannels);
    EXPECT_EQ(screen.railSelection(), QString()) << "All Channels again returns the rail to All";
    EXPECT_EQ(screen.railLabel(), QStringLiteral("All"));

    screen.selectMode(LiveScreenController::Guide);
    EXPECT_EQ(screen.mode(), LiveScreenController::AllChannels) << "the guide opens full screen, the mode stays";

    // The handler acts on the screen, so it has to leave the container together with it.
    m_screen.reset();
    EXPECT_FALSE(c().read(liveBackInterceptorProvider)) << "a closed tab takes its Back handler away";
}

TEST_F(LiveScreen, AnotherPlaylistFromThePickerBecomesActiveAndTheRailReturnsToAll)
{
    withPanel();
    addRow(QStringLiteral("q"), false, 1);
    // The playlists arrive later than the row is written, and the picker is checked by position,
    // so both must be there first.
    waitForPlaylists(2);
    LiveScreenController &screen = openScreen();
    ASSERT_TRUE(waitUntil([&] { return screen.playlistCount() == 2; }));
    EXPECT_TRUE(screen.hasPlaylists());
    EXPECT_EQ(screen.activePlaylistName(), QStringLiteral("p"));
    const QVariantMap first = screen.pickerRows().first().toMap();
    EXPECT_EQ(first.value(QStringLiteral("type")).toString(), QStringLiteral("XTREAM"));
    EXPECT_TRUE(first.value(QStringLiteral("active")).toBool());
    EXPECT_FALSE(screen.pickerRows().at(1).toMap().value(QStringLiteral("active")).toBool());
    EXPECT_EQ(screen.modeChips().size(), 2) << "no recordings chip while recording is unavailable";

    // Something to lose: choosing p again must keep this category, while choosing q has to clear
    // it together with the browsed channel.
    screen.selectCategory(QStringLiteral("2"), QStringLiteral("Sport"));
    screen.browseChannel(liveChannelVariant(screenChannel(QStringLiteral("1003"))));
    runTask(screen.pickerChosenAsync(QStringLiteral("p")));
    EXPECT_EQ(screen.railSelection(), QStringLiteral("2")) << "the active playlist changes nothing";

    runTask(screen.pickerChosenAsync(QStringLiteral("q")));
    EXPECT_EQ(screen.railSelection(), QString());
    EXPECT_FALSE(screen.browseHighlight().isValid());
    EXPECT_TRUE(waitUntil([&] { return screen.activePlaylistName() == QStringLiteral("q"); }));
}

TEST_F(LiveScreen, AddEpgInThePickerOpensTheGuideSourcesPageOfTheSettings)
{
    withPanel();
    Navigator nav;
    nav.setRoot(true);
    nav.push(QStringLiteral("shell"));
    LiveScreenController &screen = openScreen();
    bool ended = false;
    // The lambda takes its state as parameters, which the coroutine's frame keeps across the wait.
    // QCoro tasks start running at the call, so the page is already pushed when this statement
    // ends.
    auto choosing = [](LiveScreenController &screen, bool &done) -> QCoro::Task<void> {
        auto opening = screen.pickerChosenAsync(QStringLiteral("__add_epg__"));
        co_await std::move(opening);
        done = true;
    }(screen, ended);
    ASSERT_EQ(nav.depth(), 2);
    EXPECT_EQ(nav.currentRoute()->page(), QVariant(settingsPageUrl(QStringLiteral("EpgSourcesScreen"))));
    EXPECT_FALSE(ended) << "the choice lasts while the page is open";
    // Closing the page is what lets the pending choice finish.
    nav.pop();
    EXPECT_TRUE(waitUntil([&] { return ended; }));
}

TEST_F(LiveScreen, WithoutAPlaylistTheTabShowsNoLiveTv)
{
    // No withPanel before this, so there is no playlist to show.
    LiveScreenController &screen = openScreen();
    EXPECT_TRUE(waitUntil([&] { return screen.body() == LiveScreenController::NoLiveTv; }));
    EXPECT_FALSE(screen.hasPlaylists());
}

TEST_F(LiveScreen, ASelectedGroupFollowsItsRenameAndItsRemoval)
{
    withPanel();
    LiveScreenController &screen = openScreen();
    MediaGroupsRepository &groups = *c().read(mediaGroupsRepositoryProvider);
    const QString id = runTask(groups.createGroup(QStringLiteral("channel"), QStringLiteral("Mine")));
    // The rail's entry is keyed by the group's id and not by its name, which is why a rename
    // changes the label and keeps the selection.
    screen.selectCategory(groupSelPrefix + id, QStringLiteral("Mine"));
    EXPECT_TRUE(screen.showFavouritesBar());
    EXPECT_EQ(screen.groupEntryId(), groupSelPrefix + id);

    runTask(groups.rename(id, QStringLiteral("Ours")));
    EXPECT_TRUE(waitUntil([&] { return screen.railLabel() == QStringLiteral("Ours"); }));
    runTask(groups.deleteGroup(id));
    // With its group gone the selection would point at nothing, so the rail falls back to All.
    EXPECT_TRUE(waitUntil([&] { return screen.railSelection().isEmpty(); }));
    EXPECT_EQ(screen.railLabel(), QStringLiteral("All"));
    EXPECT_FALSE(screen.showFavouritesBar());
}

TEST_F(LiveScreen, AChannelAnotherScreenAsksForIsPreviewedAndThePulsesStopAndResumeIt)
{
    withPanel();
    LiveScreenController &screen = openScreen();
    // Lets the screen's first frame pass before the request is made.
    spin(50);
    c().set(livePreviewChannelRequestProvider, std::optional<QString>(QStringLiteral("1004")));
    EXPECT_FALSE(c().read(livePreviewChannelRequestProvider)) << "the request is taken at once";
    ASSERT_TRUE(waitUntil([&] { return screen.previewUrl() == urlOf(QStringLiteral("1004")); }));
    EXPECT_EQ(screen.selectedIdentity(), QStringLiteral("p|1004"));
    EXPECT_EQ(screen.railSelection(), QStringLiteral("__recent__"));
    EXPECT_TRUE(screen.userInteracted());

    // An id that leads to no channel. The request is cleared all the same, as it would otherwise
    // stay pending, and the earlier choice is kept.
    c().set(livePreviewChannelRequestProvider, std::optional<QString>(QStringLiteral("9999")));
    EXPECT_FALSE(c().read(livePreviewChannelRequestProvider)) << "cleared even when the channel is not there";
    spin(100);
    EXPECT_EQ(screen.selectedIdentity(), QStringLiteral("p|1004"));

    pulse(c(), stopLivePreviewPulseProvider);
    // Checked without a wait: the stop takes effect within the pulse, whereas the restore has to
    // start a preview and is waited for.
    EXPECT_TRUE(screen.previewUrl().isEmpty());
    // The pulse names no channel, so the screen must still know that 1004 was the one it stopped.
    pulse(c(), restoreLivePreviewPulseProvider);
    EXPECT_TRUE(waitUntil([&] { return screen.previewUrl() == urlOf(QStringLiteral("1004")); }));
}

TEST_F(LiveScreen, ALowMemoryDeviceStartsOnTheFirstCategoryThatIsNoRadio)
{
    // Set before the screen is made, since the device decides where the tab starts.
    c().set(liveScreenTestDevice, LiveDeviceKind{false, true});
    // Replaced before the panel is loaded, so the first fetch brings these two categories. Radio
    // One comes first and is passed over, which leaves News with the id 8.
    m_panel.setAnswer(QStringLiteral("get_live_categories"), QString(),
                      categoriesJson({{QStringLiteral("7"), QStringLiteral("Radio One")}, {QStringLiteral("8"), QStringLiteral("News")}}));
    withPanel();
    LiveScreenController &screen = openScreen();
    EXPECT_TRUE(waitUntil([&] { return screen.railSelection() == QStringLiteral("8"); }));
    EXPECT_EQ(screen.railLabel(), QStringLiteral("News"));
}

TEST_F(LiveScreen, ATapOnAShareThatMatchedNothingNeitherPreviewsNorAsksTheLine)
{
    withPanel();
    LiveScreenController &screen = openScreen();
    spin(50);
    // Stays the same when no preview was even begun, which an empty address alone would not show.
    const int generation = screen.previewGeneration();
    const LiveChannel placeholder = unresolvedShareChannel(QStringLiteral("Nowhere TV"));

    runTask(screen.tapChannelAsync(placeholder, {placeholder}, 0));
    EXPECT_TRUE(screen.userInteracted());
    EXPECT_EQ(screen.selectedIdentity(), QString()) << "the placeholder is looked for by its title, not highlighted";
    EXPECT_EQ(screen.previewGeneration(), generation);
    EXPECT_TRUE(m_service->asked.isEmpty()) << "no line is asked for a channel the user does not have";
    EXPECT_TRUE(m_world->opened.isEmpty());

    // A channel that only holds the prefix further on is an ordinary channel.
    const LiveChannel ordinary = screenChannel(QStringLiteral("1001"));
    // The same call with a playable channel does highlight it, so the checks above do not pass
    // merely because taps are ignored.
    runTask(screen.tapChannelAsync(ordinary, {ordinary}, 0));
    EXPECT_EQ(screen.selectedIdentity(), ordinary.identity());
}

TEST_F(LiveScreen, TheSharedBodiesNameTheFriendOfEachChannelOnTheSideChosen)
{
    withPanel();
    // Stream id to friend's name. The %s in the second name must reach the label as it is: "From
    // %s and co".
    c().set(liveScreenTestSenders, QHash<QString, QString>{{QStringLiteral("1001"), QStringLiteral("A")},
                                                            {QStringLiteral("1004"), QStringLiteral("%s and co")}});
    c().set(liveScreenTestRecipients, QHash<QString, QString>{{QStringLiteral("1002"), QStringLiteral("B")}});
    LiveScreenController &screen = openScreen();
    spin(50);
    const QVariantMap received{{QStringLiteral("1001"), QStringLiteral("From A")},
                               {QStringLiteral("1004"), QStringLiteral("From %s and co")}};
    const QVariantMap sent{{QStringLiteral("1002"), QStringLiteral("To B")}};

    // Wide: the three panes, the rail entry deciding whose names the column shows.
    screen.selectMode(LiveScreenController::SharedWithMe);
    ASSERT_TRUE(waitUntil([&] { return screen.railSelection() == QStringLiteral("__shared_with_me__"); }));
    EXPECT_FALSE(screen.sharedListBody());
    EXPECT_EQ(screen.columnAttributions(), received);
    screen.selectMode(LiveScreenController::SharedByMe);
    ASSERT_TRUE(waitUntil([&] { return screen.railSelection() == QStringLiteral("__shared_by_me__"); }));
    EXPECT_EQ(screen.columnAttributions(), sent);
    screen.selectMode(LiveScreenController::AllChannels);
    EXPECT_EQ(screen.columnAttributions(), QVariantMap()) << "all channels name no friend";

    // Narrow: the list-and-preview body under the direction toggle.
    screen.setBodyWidth(400);
    // At this width the same mode shows one list under a toggle, so from here the names are read
    // from the shared body and not from the column.
    screen.selectMode(LiveScreenController::SharedWithMe);
    EXPECT_TRUE(screen.sharedListBody());
    EXPECT_TRUE(screen.showSharedToggle());
    EXPECT_EQ(screen.sharedEntryId(), QStringLiteral("__shared_with_me__"));
    EXPECT_EQ(screen.sharedBodyAttributions(), received);

    // True picks the sent side. Entry, label and names change with it but the mode does not, so
    // the mode alone does not tell which side is shown.
    screen.chooseSharedSide(true);
    EXPECT_EQ(screen.mode(), LiveScreenController::SharedWithMe) << "the toggle keeps the mode";
    EXPECT_TRUE(screen.showSentShares());
    EXPECT_EQ(screen.sharedEntryId(), QStringLiteral("__shared_by_me__"));
    EXPECT_EQ(screen.sharedEntryLabel(), QStringLiteral("Shared by me"));
    EXPECT_EQ(screen.sharedBodyAttributions(), sent);

    // The side chosen last shows when the shared chip is chosen again, at any width.
    screen.selectMode(LiveScreenController::AllChannels);
    screen.setBodyWidth(1200);
    screen.selectMode(LiveScreenController::SharedWithMe);
    // Wide again, but the sent side chosen earlier is remembered and brings the list body, where
    // this width first gave three panes.
    EXPECT_TRUE(screen.sharedListBody());
    EXPECT_EQ(screen.sharedEntryId(), QStringLiteral("__shared_by_me__"));

    screen.chooseSharedSide(false);
    EXPECT_FALSE(screen.sharedListBody()) << "the received side goes back to the three panes";
    EXPECT_EQ(screen.sharedEntryId(), QStringLiteral("__shared_with_me__"));

    // The sent mode's list names recipients; a friend's later share of the channel names them.
    screen.setBodyWidth(400);
    screen.selectMode(LiveScreenController::SharedByMe);
    EXPECT_EQ(screen.sharedEntryId(), QStringLiteral("__shared_by_me__"));
    // Here the mode itself settles the side, although the last choice on the toggle was the
    // received one.
    EXPECT_TRUE(screen.sharedSentSide()) << "the toggle shows the sent side selected";
    // Replaces the whole map while the body is open: the names have to follow without the mode
    // being chosen again.
    c().set(liveScreenTestRecipients, QHash<QString, QString>{{QStringLiteral("1002"), QStringLiteral("C")}});
    ASSERT_TRUE(waitUntil([&] { return screen.sharedBodyAttributions().value(QStringLiteral("1002")) == QStringLiteral("To C"); }));
}

TEST_F(LiveScreen, ATvHasNoDirectionToggleAndShowsTheReceivedSide)
{
    // The first flag makes the device a TV; the second is the one that the low-memory test sets.
    c().set(liveScreenTestDevice, LiveDeviceKind{true, false});
    withPanel();
    LiveScreenController &screen = openScreen();
    spin(50);
    // The width at which other devices get the toggle, so its absence here is due to the TV.
    screen.setBodyWidth(400);
    screen.selectMode(LiveScreenController::SharedWithMe);
    EXPECT_FALSE(screen.showSharedToggle());
    // Without a toggle the chosen side is ignored, even when it is asked for directly.
    screen.chooseSharedSide(true);
    EXPECT_EQ(screen.sharedEntryId(), QStringLiteral("__shared_with_me__"));
}

// The whole-program shares run relies on this: the friend's name for the channel finds the
// receiver's own by its name alone, the guide ids differing.
TEST(LiveSharedNames, AFriendsNameForAChannelMatchesTheReceiversOwn)
{
    const auto named = [](const QString &streamId, const QString &name, const QString &epg) {
        LiveChannelFields fields;
        fields.streamId = streamId;
        fields.name = name;
        fields.epgChannelId = epg;
        return LiveChannel(fields);
    };
    // One match and two near misses: "Channel 1 HD" shares the digit with the friend's name,
    // "Alpha Sport HD" its first word.
    const QList<LiveChannel> own{named(QStringLiteral("1001"), QStringLiteral("Channel 1 HD"), QStringLiteral("ch1.example")),
                                 named(QStringLiteral("1000"), QStringLiteral("Alpha News One HD"), QStringLiteral("ch0.example")),
                                 named(QStringLiteral("1002"), QStringLiteral("Alpha Sport HD"), QStringLiteral("ch2.example"))};
    // The friend's name differs in the country prefix, in 1 for One and in the quality mark, and
    // still has to lead to "Alpha News One HD" and to nothing else.
    const auto matches = matchChannels(own, [](const LiveChannel &ch) { return ch.epgChannelId(); },
                                       [](const LiveChannel &ch) { return ch.name(); }, QStringLiteral("UK: Alpha News 1 FHD"));
    QStringList found;
    for (const auto &match : matches)
        found.append(match.item.streamId());
    EXPECT_EQ(found, QStringList{QStringLiteral("1000")});
}

} // namespace
} // namespace zv::test
