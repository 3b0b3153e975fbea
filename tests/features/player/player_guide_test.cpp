#include "features/player/player_session_fixture.h"
#include "state/live/live_lists_fixture.h"

#include "core/navigation/navigator.h"
#include "features/player/player_guide.h"
#include "features/player/player_programme_hooks.h"
#include "features/player/player_screen_controller.h"
#include "state/content_actions/playable_builders.h"
#include "state/guide/guide_days.h"
#include "state/live/live_recents.h"
#include "state/preference_switches.h"
#include "state/recording_lines.h"
#include "support/root_navigator_scene.h"

#include <QDateTime>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSignalSpy>

namespace zv::test {
namespace {

using namespace std::chrono;

// The window's focus as the guide tests see it: always on the surface.
class GuideTestFocus final : public PlayerFocusSeat
{
public:
    QString focused() const override { return QStringLiteral("playerSurface"); }
    bool focus(const QString &) override { return true; }
};

// The recently watched channels as the tests hold them: not loaded yet unless a test says so.
inline const SettableProvider<AsyncValue<QList<LiveChannel>>> playerGuideTestRecents =
    SettableProvider<AsyncValue<QList<LiveChannel>>>(AsyncValue<QList<LiveChannel>>::loading()).named("playerGuideTestRecents");

// Whether the test's recorder offers recording.
inline const SettableProvider<bool> playerGuideTestCanRecord = SettableProvider<bool>(true).named("playerGuideTestCanRecord");

// What the recording hooks were asked, in order.
struct HookLog
{
    // One entry per hook call, the name followed by its arguments, such as "switch 1 " and the
    // content id. Tests compare the whole list, so an extra call fails as surely as a missing one.
    QStringList calls;
    // The answer scheduledFor gives for whichever programme it is asked about; nullopt means not
    // booked.
    std::optional<ScheduledRecording> booking;
};

// The player page's controller on the fake engine and the Live clock (a fake one), over the
// stand-in panel as the active playlist with its guide anchored at now.
class PlayerGuide : public LiveListsTest
{
protected:
    // The catalogue has to be complete before addPanel makes the panel the active playlist. The
    // guide anchor is in seconds while the clock counts milliseconds, so a clock at 90,500 ms
    // anchors at 90.
    void SetUp() override
    {
        LiveListsTest::SetUp();
        XtreamCatalogue catalogue = m_panel.catalogue();
        catalogue.guideAnchor = m_clock.nowMs() / 1000;
        catalogue.liveCategories = 4;
        catalogue.liveChannels = m_channelCount;
        m_panel.setCatalogue(catalogue);
        addPanel();
        waitForActiveRepo();
    }
    // The controller goes first, while the base fixture it was attached to is still up, and the
    // short spin lets work it left in the event loop finish before that is taken down.
    void TearDown() override
    {
        m_controller.reset();
        spin(50);
        LiveListsTest::TearDown();
    }

    std::vector<Override> liveExtraOverrides() override
    {
        // The lambdas below copy this shared pointer, so the log lives as long as a hook that
        // writes to it.
        std::shared_ptr<HookLog> log = m_hooks;
        PlayerProgrammeHooks hooks;
        hooks.recordOffered = true;
        hooks.scheduledFor = [log](const EpgProgramme &, const Playable &) { return log->booking; };
        // A QCoro task starts running when it is called, and these bodies never suspend, so the
        // entry is in the log by the time the hook returns.
        hooks.cancelScheduled = [log](ScheduledRecording) -> QCoro::Task<void> {
            log->calls.append(QStringLiteral("cancel"));
            co_return;
        };
        hooks.toggleRecording = [log]() -> QCoro::Task<void> {
            log->calls.append(QStringLiteral("toggle"));
            co_return;
        };
        hooks.scheduleEpgRecording = [log](EpgProgramme, Playable on) -> QCoro::Task<void> {
            log->calls.append(QStringLiteral("schedule ") + on.contentId.value_or(QString()));
            co_return;
        };
        hooks.switchAndRecord = [log](int index, Playable on) -> QCoro::Task<void> {
            log->calls.append(QStringLiteral("switch %1 ").arg(index) + on.contentId.value_or(QString()));
            co_return;
        };
        // The clock is the one the fake engine also runs on. The delivery probe and the remote
        // history get fixed answers, whereas recording and the recents watch settable providers,
        // so a test can change them midway with c().set.
        return {
            playerClockProvider.overrideWithValue(static_cast<Clock *>(&m_clock)),
            playerEngineFactoryProvider.overrideWithValue(
                PlayerEngineFactory([this](const MpvPlayerEngine::Config &config) -> std::unique_ptr<LiveSupervisable> {
                    // The caller owns the engine; m_engine only observes it and points at the
                    // newest one made.
                    auto engine = std::make_unique<FakePlayerEngine>(m_clock, config);
                    m_engine = engine.get();
                    return engine;
                })),
            zelvonetRepositoryProvider.overrideWithValue(std::static_pointer_cast<ZelvonetRepository>(m_service)),
            crossDeviceHistoryPusherProvider.overrideWithValue(std::static_pointer_cast<CrossDeviceHistory>(m_pusher)),
            playerDeliveryProbeProvider.overrideWithValue(
                DeliveryProbeCall([](QString) -> QCoro::Task<DeliveryVerdict> { co_return DeliveryVerdict::unknown; })),
            crossDeviceHistoryProvider.overrideWith([](Ref) -> QCoro::Task<QList<RemoteHistoryRow>> { co_return {}; }),
            canRecordProvider.overrideWith([](Ref &ref) { return ref.watch(playerGuideTestCanRecord); }),
            recentlyWatchedChannelsProvider.overrideWith([](Ref &ref) { return ref.watch(playerGuideTestRecents); }),
            playerProgrammeHooksProvider.overrideWithValue(hooks),
        };
    }

    // The first `count` channels of the panel as a zap list.
    LiveZapContext panelZap(int count, int index = 0)
    {
        // The tests take the list under this key as all channels, matching the "All Channels"
        // label set below.
        const QList<LiveChannel> all = settled(liveChannelsProvider(QString()));
        LiveZapContext zap;
        auto logins = std::make_shared<LiveLoginCache>();
        // Stops at the end of the channel list, so a count of 50 over 40 channels gives 40
        // entries. The result of building is dereferenced unchecked, so each channel used here
        // must yield a playable.
        for (int i = 0; i < count && i < all.size(); ++i)
            zap.entries.append(*runTask(buildLivePlayable(c(), all.at(i), logins)));
        zap.index = index;
        zap.sourceLabel = QStringLiteral("All Channels");
        return zap;
    }

    // Opens the page on the zap list's current entry, plays a moment and opens the guide.
    PlayerGuideController &openGuide(LiveZapContext zap)
    {
        PlayerScreenArgs args;
        // Copied out before the next line moves the zap list away; in the other order the entry
        // would be read from an emptied list.
        args.playable = zap.entries.at(zap.index);
        args.zap = std::move(zap);
        m_controller = std::make_unique<PlayerScreenController>();
        m_controller->setFocusSeat(std::make_unique<GuideTestFocus>());
        m_controller->attach(c());
        m_controller->setLaunch(new PlayerLaunch(args, m_controller.get()));
        advance(500);
        m_controller->openLiveGuide();
        // The sources load asynchronously, and the tests count positions in the category column.
        // This is an EXPECT because gtest's ASSERT macros can't be used in a function that returns
        // a value.
        EXPECT_TRUE(waitUntil([&] { return guide().sourcesLoaded(); }));
        return guide();
    }
    PlayerGuideController &guide() { return *m_controller->guide(); }
    void press(int key, int times = 1)
    {
        // Each press must be taken by the controller, not just sent. Zero times sends nothing,
        // which table-driven tests use to stay on the first row.
        for (int i = 0; i < times; ++i)
            EXPECT_TRUE(m_controller->handleKey(key, 0, false));
        spin(5);
    }
    // Moves the clock and the engine in 50 ms steps, so timers fire in their order along the way.
    // A value between steps is rounded up: 120 takes three steps and becomes 150 ms. Tests that
    // need a finer time move m_clock directly.
    void advance(std::int64_t ms)
    {
        for (std::int64_t done = 0; done < ms; done += 50) {
            m_clock.advanceMs(50);
            // m_engine may point at an engine the session has already given up, so it is compared
            // with the session's current one before it is used.
            if (m_engine && m_controller && m_controller->session()->engine() == m_engine)
                m_engine->advance(50ms);
        }
        spin(5);
    }
    void waitForProgrammes()
    {
        // A failed ASSERT leaves this helper only; the calling test is marked as failed but runs
        // on.
        ASSERT_TRUE(waitUntil([&] { return !guide().programmes().isEmpty(); }));
    }
    QStringList openedUrls() const
    {
        // Covers the newest engine only, in the order in which it opened the streams.
        QStringList urls;
        for (const auto &opened : m_engine->opens())
            urls.append(opened.url);
        return urls;
    }
    QString onScreen() const { return m_controller->session()->playable().contentId.value_or(QString()); }
    // The date in the local time zone at the fake clock's time, not the machine's own date.
    QDate today() const { return QDateTime::fromMSecsSinceEpoch(m_clock.nowMs()).date(); }

    // SetUp reads this once for the catalogue, so a change made inside a test body comes too late.
    int m_channelCount = 40;
    std::shared_ptr<ScriptedService> m_service = std::make_shared<ScriptedService>(m_clock);
    std::shared_ptr<CountingPusher> m_pusher = std::make_shared<CountingPusher>();
    std::shared_ptr<HookLog> m_hooks = std::make_shared<HookLog>();
    FakePlayerEngine *m_engine = nullptr;
    std::unique_ptr<PlayerScreenController> m_controller;
};

// Builds the page by hand instead of through openGuide, because here the Left key itself has to
// open the guide. The list starts at index 2, so a highlight that merely defaults to the first row
// would be noticed.
TEST_F(PlayerGuide, LeftOnHiddenControlsOpensOnTheCurrentChannelWithTheControlsHidden)
{
    PlayerScreenArgs args;
    LiveZapContext zap = panelZap(5, 2);
    args.playable = zap.entries.at(2);
    args.zap = zap;
    m_controller = std::make_unique<PlayerScreenController>();
    m_controller->setFocusSeat(std::make_unique<GuideTestFocus>());
    m_controller->attach(c());
    m_controller->setLaunch(new PlayerLaunch(args, m_controller.get()));
    advance(500);
    ASSERT_FALSE(m_controller->controlsVisible());

    press(Qt::Key_Left);
    ASSERT_TRUE(guide().isOpen());
    EXPECT_TRUE(guide().shown());
    EXPECT_EQ(guide().channelIndex(), 2);
    EXPECT_EQ(guide().pane(), GuidePanes::Channels);
    // Showing or keeping the controls does nothing while it is open; a snack goes to its bar.
    m_controller->pointerMoved();
    m_controller->snack(QStringLiteral("hello"));
    EXPECT_FALSE(m_controller->controlsVisible());
    EXPECT_EQ(guide().message(), QStringLiteral("hello"));

    // Back closes the guide, not the player.
    m_controller->back();
    EXPECT_FALSE(guide().isOpen());
    EXPECT_FALSE(m_controller->session()->exiting());
}

TEST_F(PlayerGuide, DayKeysAnnounceEachNewDayAndStopAtTheLast)
{
    PlayerGuideController &g = openGuide(panelZap(3));
    QStringList said;
    // Each press moves one day on and replaces the message, so after six presses the day is 6 and
    // six different dates have been collected.
    for (int i = 1; i <= 6; ++i) {
        press(Qt::Key_PageUp);
        EXPECT_EQ(g.day(), i);
        said.append(g.message());
    }
    QStringList dates;
    for (int i = 1; i <= 6; ++i)
        dates.append(englishDate(today().addDays(i), QStringLiteral("dddd d MMMM")));
    EXPECT_EQ(said, dates);

    // Four seconds let the last announcement run out. Without that, the old text would still stand
    // after the next press and hide whether a new one was made.
    advance(4'000);
    EXPECT_TRUE(g.message().isEmpty());
    press(Qt::Key_PageUp);
    EXPECT_EQ(g.day(), 6);
    EXPECT_TRUE(g.message().isEmpty());

    // Six steps back from day 6 end on day 0, which is announced by name instead of by date.
    press(Qt::Key_ChannelDown, 6);
    EXPECT_EQ(g.day(), 0);
    EXPECT_EQ(g.message(), QStringLiteral("Today"));
}

// Up at the top of each column goes to the day bar; Down returns to that column.
TEST_F(PlayerGuide, UpAtAColumnsTopGoesToTheDatesAndDownReturnsThere)
{
    PlayerGuideController &g = openGuide(panelZap(3));
    // The programmes case walks down a row and up again, which needs rows to be there.
    waitForProgrammes();
    struct Case
    {
        const char *name;
        // For the programmes case: Right enters the pane, Down goes to row 1, Up returns to row 0,
        // and the second Up leaves the top for the dates.
        QList<int> into; // keys from the first channel of the channel pane
        GuidePane back;
    };
    const QList<Case> cases{
        {"channels", {Qt::Key_Up}, GuidePanes::Channels},
        {"categories", {Qt::Key_Left, Qt::Key_Up}, GuidePanes::Categories},
        {"programmes", {Qt::Key_Right, Qt::Key_Down, Qt::Key_Up, Qt::Key_Up}, GuidePanes::Programmes},
    };
    for (const Case &tc : cases) {
        SCOPED_TRACE(tc.name);
        // Opening again puts the highlight back in the channel pane, which the key lists take as
        // their start.
        m_controller->openLiveGuide();
        for (int key : tc.into)
            press(key);
        ASSERT_EQ(g.pane(), GuidePanes::Dates);
        press(Qt::Key_Down);
        EXPECT_EQ(g.pane(), tc.back);
        press(Qt::Key_Escape);
    }

    // Right from the record chip reaches the dates; OK there goes to the programmes; Left on
    // the watch chip goes back to the channels.
    m_controller->openLiveGuide();
    // The three presses pass the watch chip and the record chip and then reach the dates; this
    // counts on the recorder being offered, which is the provider's default.
    press(Qt::Key_Right, 3);
    EXPECT_EQ(g.pane(), GuidePanes::Dates);
    press(Qt::Key_Return);
    EXPECT_EQ(g.pane(), GuidePanes::Programmes);
    // The first Left only moves from the record chip to the watch chip, index 0, inside the pane.
    // It takes the second to leave for the channels.
    press(Qt::Key_Left);
    EXPECT_EQ(g.actionIndex(), 0);
    EXPECT_EQ(g.pane(), GuidePanes::Programmes);
    press(Qt::Key_Left);
    EXPECT_EQ(g.pane(), GuidePanes::Channels);
}

// Resting 549 ms on a category loads nothing; 550 ms puts its channels in the zap list while
// the highlight stays in the categories, and the channel on screen keeps playing.
TEST_F(PlayerGuide, ACategoryLoadsAfterTheHighlightRestsThere)
{
    PlayerGuideController &g = openGuide(panelZap(3));
    const QList<Category> categories = settled(liveCategoriesProvider);
    const QString playing = onScreen();
    // The number of streams opened so far; if it is unchanged later, browsing did not restart
    // playback.
    const auto opens = m_engine->opens().size();
    press(Qt::Key_Left);
    // The list's label puts the highlight on All Channels, index 0. Favourites and recents follow
    // at 1 and 2, so three presses reach index 3.
    press(Qt::Key_Down, 3); // the first category
    ASSERT_EQ(g.categoryIndex(), 3);

    advance(500);
    // advance works in 50 ms steps, so the odd 49 ms go to the clock directly: 500 + 49 = 549, one
    // short of the limit.
    m_clock.advanceMs(49);
    spin(5);
    // Moving on starts the wait afresh. By the end of the next stretch 1,098 ms have passed in
    // all, but just 549 on either category, so neither may have loaded.
    press(Qt::Key_Down);
    advance(500);
    m_clock.advanceMs(49);
    spin(5);
    EXPECT_EQ(g.channelCount(), 3);
    EXPECT_EQ(g.sourceLabel(), QStringLiteral("All Channels"));

    // The 550th millisecond on index 4, which is categories.at(1) after the three fixed sources.
    m_clock.advanceMs(1);
    ASSERT_TRUE(waitUntil([&] { return g.sourceLabel() == categories.at(1).categoryName() && !g.sourceLoading(); }));
    const LiveZapContext &zap = *m_controller->session()->zapContext();
    // The new list starts at its first entry, although the channel on screen stays the one from
    // the old list.
    EXPECT_EQ(zap.index, 0);
    EXPECT_EQ(zap.sourceKey, categories.at(1).categoryId());
    EXPECT_EQ(g.channelCount(), settled(liveChannelsProvider(categories.at(1).categoryId())).size());
    EXPECT_EQ(g.pane(), GuidePanes::Categories);
    EXPECT_EQ(g.message(), categories.at(1).categoryName());
    EXPECT_EQ(onScreen(), playing);
    EXPECT_EQ(m_engine->opens().size(), opens);

    // The first channel of the new list is watched with OK.
    press(Qt::Key_Right);
    press(Qt::Key_Return);
    EXPECT_FALSE(g.isOpen());
    ASSERT_TRUE(waitUntil([&] { return onScreen() == zap.entries.at(0).contentId; }));
}

TEST_F(PlayerGuide, RecentlyWatchedBeforeItLoadedHasNoChannels)
{
    PlayerGuideController &g = openGuide(panelZap(3));
    // A copy, since the session's own list could be replaced by the switch.
    const LiveZapContext before = *m_controller->session()->zapContext();
    // The recents provider is still loading here and nothing will complete it, so the switch must
    // finish without waiting for it and leave the old zap list in place.
    runTask(g.switchSource(recentsGuideSource()));
    EXPECT_EQ(g.message(), QStringLiteral("Recently Watched has no channels"));
    EXPECT_EQ(m_controller->session()->zapContext()->entries.size(), before.entries.size());
    EXPECT_FALSE(g.sourceLoading());
}

TEST_F(PlayerGuide, OkOnThePlayingChannelsRunningProgrammeOnlyCloses)
{
    PlayerGuideController &g = openGuide(panelZap(3, 1));
    waitForProgrammes();
    const auto opens = m_engine->opens().size();
    press(Qt::Key_Right);
    // The case depends on the first row being the running programme; for a later one the same chip
    // would set a reminder.
    ASSERT_TRUE(programmeOnAir(g.programmes().at(0), m_clock.nowMs() / 1000));
    press(Qt::Key_Return);
    EXPECT_FALSE(g.isOpen());
    // Gives a wrongly restarted stream half a second to show up in the count.
    advance(500);
    EXPECT_EQ(m_engine->opens().size(), opens);
}

TEST_F(PlayerGuide, RemindTwiceKeepsOneReminder)
{
    PlayerGuideController &g = openGuide(panelZap(3));
    waitForProgrammes();
    press(Qt::Key_Right);
    press(Qt::Key_Down); // the next programme: not on air, so its first chip reminds
    // Taken by value, so the expected id below does not depend on the guide's list staying as it
    // is.
    const EpgProgramme next = g.programmes().at(1);
    for (int i = 0; i < 2; ++i) {
        press(Qt::Key_Return);
        ASSERT_TRUE(waitUntil([&] { return g.message() == QStringLiteral("Reminder set"); }));
        // Lets the message run out, so that in the second round the wait can only be met by the
        // second press.
        advance(4'000);
    }
    const QList<Reminder> rows = runTask(db().upcomingReminders(QStringLiteral("default"), 0));
    ASSERT_EQ(rows.size(), 1);
    // The id is made of the playlist, the channel and the start time, with start() turned from
    // seconds into milliseconds. Both presses therefore give the same id, and one row remains.
    EXPECT_EQ(rows.at(0).id, QStringLiteral("remp:p:%1:%2").arg(*m_controller->session()->zapContext()->entries.at(0).contentId).arg(next.start() * 1000));
    EXPECT_TRUE(g.isOpen());
}

// Favourites mix playlists: the same stream id on another playlist is another channel.
TEST_F(PlayerGuide, OkOnTheSameStreamIdOfAnotherPlaylistZaps)
{
    LiveZapContext zap = panelZap(1);
    // Differs from the first entry in playlist and address alone. The content id is the same, so a
    // comparison by that id would take it for the channel already playing and just close the
    // guide.
    Playable other = zap.entries.at(0);
    other.playlistId = QStringLiteral("q");
    other.url = QStringLiteral("https://other.example/live/u/p/1000.ts");
    zap.entries.append(other);
    PlayerGuideController &g = openGuide(zap);
    press(Qt::Key_Down);
    ASSERT_EQ(g.channelIndex(), 1);
    press(Qt::Key_Return);
    EXPECT_FALSE(g.isOpen());
    ASSERT_TRUE(waitUntil([&] { return m_controller->session()->playable().playlistId == QStringLiteral("q"); }));
    EXPECT_EQ(openedUrls().last(), other.url);
    EXPECT_EQ(m_controller->session()->zapContext()->index, 1);

    // OK on the channel on screen only closes.
    const auto opens = m_engine->opens().size();
    m_controller->openLiveGuide();
    press(Qt::Key_Return);
    // Time for a new open to appear, if OK had wrongly started the channel again.
    advance(300);
    EXPECT_EQ(m_engine->opens().size(), opens);
}

// The source the guide opens on: the one the zap list's key names, else the one its label
// names; a list that names none leaves the highlight where it was.
TEST_F(PlayerGuide, OpensOnTheSourceTheZapListCameFrom)
{
    LiveZapContext zap = panelZap(2);
    PlayerGuideController &g = openGuide(zap);
    const QList<Category> categories = settled(liveCategoriesProvider);
    // All channels, favourites and recents take positions 0 to 2, so categories.at(n) sits at 3 +
    // n.
    const int firstCategory = 3;
    // Where the highlight stands before each case, and so where it must stay when neither key nor
    // label names a source.
    const int kept = firstCategory;
    struct Case
    {
        const char *name;
        std::optional<QString> key;
        std::optional<QString> label;
        int source;
    };
    // A known key wins over the label: the key of categories.at(1) beside the label "All Channels"
    // gives 4, not 0. An unknown key falls back to the label, giving 5 for categories.at(2).
    // Labels must match in full, as "Favourites" does not find "My Favourites".
    const QList<Case> cases{
        {"no key, a category's label", std::nullopt, categories.at(2).categoryName(), firstCategory + 2},
        {"no key, the recents' label", std::nullopt, QStringLiteral("Recently Watched"), 2},
        {"no key, the favourites' label", std::nullopt, QStringLiteral("My Favourites"), 1},
        {"no key, all channels' label", std::nullopt, QStringLiteral("All Channels"), 0},
        {"no key, a label no source has", std::nullopt, QStringLiteral("Favourites"), kept},
        {"neither key nor label", std::nullopt, std::nullopt, kept},
        // The Live tab's labels are its own ("All", translated names); its keys decide.
        {"all channels' key", QString(), QStringLiteral("All"), 0},
        {"the favourites' key", QStringLiteral("__favourites__"), QStringLiteral("Favourites"), 1},
        {"the recents' key", QStringLiteral("__recent__"), QStringLiteral("Zuletzt gesehen"), 2},
        {"a category's key", categories.at(1).categoryId(), QStringLiteral("All Channels"), firstCategory + 1},
        {"a key no source has, a category's label", QStringLiteral("pin:p:x"), categories.at(2).categoryName(), firstCategory + 2},
        {"a key no source has, no label match", QStringLiteral("__catchup__"), QStringLiteral("Catch-up TV"), kept},
    };
    for (const Case &tc : cases) {
        SCOPED_TRACE(tc.name);
        // Puts the highlight on the first category before each case. Otherwise a case that expects
        // it to stay would depend on where the previous one left it.
        zap.sourceKey = categories.at(0).categoryId();
        zap.sourceLabel.reset();
        m_controller->session()->replaceZapContext(zap);
        m_controller->openLiveGuide();
        ASSERT_EQ(g.categoryIndex(), kept);
        press(Qt::Key_Escape);

        zap.sourceKey = tc.key;
        zap.sourceLabel = tc.label;
        // The guide looks at the session's zap list on opening, so the changed list has to be in
        // place first.
        m_controller->session()->replaceZapContext(zap);
        m_controller->openLiveGuide();
        EXPECT_EQ(g.categoryIndex(), tc.source);
        press(Qt::Key_Escape);
    }
}

// Right on the watch chip goes to the record chip when one is drawn, else straight to the day
// tabs, so the focus never rests on a chip that is not there.
TEST_F(PlayerGuide, RightFromTheWatchChipGoesToTheNextShownAction)
{
    PlayerGuideController &g = openGuide(panelZap(3));
    waitForProgrammes();
    for (const bool canRecord : {true, false}) {
        SCOPED_TRACE(canRecord ? "with a record chip" : "without a record chip");
        c().set(playerGuideTestCanRecord, canRecord);
        // The chip follows the provider through the container, so the change may not show at once.
        ASSERT_TRUE(waitUntil([&] { return g.recordChipShown() == canRecord; }));
        m_controller->openLiveGuide();
        press(Qt::Key_Right);
        ASSERT_EQ(g.pane(), GuidePanes::Programmes);
        ASSERT_EQ(g.actionIndex(), 0);
        press(Qt::Key_Right);
        // With the record chip the way from the watch chip to the dates takes two presses, without
        // it one.
        if (canRecord) {
            EXPECT_EQ(g.pane(), GuidePanes::Programmes);
            EXPECT_EQ(g.actionIndex(), 1);
            press(Qt::Key_Right);
        }
        EXPECT_EQ(g.pane(), GuidePanes::Dates);
        press(Qt::Key_Escape);
    }
}

// Chip 1 against the recording hooks: booked → cancel; on air here → close and record; later →
// book it on that channel; on air elsewhere → switch there and record.
TEST_F(PlayerGuide, TheRecordChipChoosesByBookingAirTimeAndChannel)
{
    // channel and programme are the number of Down presses in their columns. Programme 0 is the
    // one on air, and higher numbers come later.
    struct Case
    {
        const char *name;
        bool booked;
        int channel;
        int programme;
        QString call;
        bool closes;
    };
    const QString first = XtreamCatalogue::liveStreamId(0);
    const QString second = XtreamCatalogue::liveStreamId(1);
    // The booked case is also on air on the playing channel, so it shows that a booking is looked
    // at before air time and channel. In "switch 1 " the number is the channel's index in the zap
    // list.
    const QList<Case> cases{
        {"booked", true, 0, 0, QStringLiteral("cancel"), false},
        {"on air on screen", false, 0, 0, QStringLiteral("toggle"), true},
        {"later on screen", false, 0, 1, QStringLiteral("schedule ") + first, false},
        {"later elsewhere", false, 1, 2, QStringLiteral("schedule ") + second, false},
        {"on air elsewhere", false, 1, 0, QStringLiteral("switch 1 ") + second, false},
    };
    PlayerGuideController &g = openGuide(panelZap(3));
    for (const Case &tc : cases) {
        SCOPED_TRACE(tc.name);
        m_hooks->calls.clear();
        // An empty booking is enough, because the hooks only hand it back and never read it.
        m_hooks->booking = tc.booked ? std::optional(ScheduledRecording{}) : std::nullopt;
        // Some cases leave the guide open and one closes it. Opening it anew brings the highlight
        // back to the playing channel at index 0, from which the presses are counted; no hook here
        // changes that channel.
        m_controller->openLiveGuide();
        press(Qt::Key_Down, tc.channel);
        waitForProgrammes();
        press(Qt::Key_Right);
        press(Qt::Key_Down, tc.programme);
        press(Qt::Key_Right);
        ASSERT_EQ(g.actionIndex(), 1);
        press(Qt::Key_Return);
        // Comparing the full list shows that exactly one hook ran, and ran once.
        EXPECT_EQ(m_hooks->calls, QStringList{tc.call});
        EXPECT_EQ(g.isOpen(), !tc.closes);
    }
}

// Adds a window with a root navigator to the guide fixture, for the test in which the guide opens
// as a page of its own.
class PlayerGuidePage : public PlayerGuide
{
protected:
    void SetUp() override
    {
        // The base comes first because the navigator is built on its provider container.
        PlayerGuide::SetUp();
        QString error;
        m_nav = test::showRootNavigator(m_engineQml, c(), m_window, m_view, QStringLiteral("player_guide_test"), &error);
        ASSERT_TRUE(m_nav) << error.toStdString();
    }
    // Taken down from the user inward: the controller, then the view, then the base fixture with
    // the container that both were given.
    void TearDown() override
    {
        m_controller.reset();
        m_view.reset();
        PlayerGuide::TearDown();
    }

    // Declared before the window and the view so that it is destroyed after them.
    QQmlEngine m_engineQml;
    QQuickWindow m_window;
    std::unique_ptr<QQuickItem> m_view;
    Navigator *m_nav = nullptr;
};

TEST_F(PlayerGuidePage, AChannelPickedInTheGridPlaysAndThePageCloses)
{
    LiveZapContext zap = panelZap(4);
    PlayerScreenArgs args;
    args.playable = zap.entries.at(0);
    args.zap = zap;
    m_controller = std::make_unique<PlayerScreenController>();
    m_controller->setFocusSeat(std::make_unique<GuideTestFocus>());
    m_controller->attach(c());
    m_controller->setLaunch(new PlayerLaunch(args, m_controller.get()));
    advance(500);

    m_controller->openGuide();
    QQuickItem *grid = nullptr;
    // Depth 2 means the guide page lies on top of the root page. The grid is looked up anew on
    // each poll, since the page's item may not be there yet.
    ASSERT_TRUE(waitUntil([&] {
        QQuickItem *page = m_nav->depth() == 2 ? m_nav->currentRoute()->item() : nullptr;
        grid = page ? page->findChild<QQuickItem *>(QStringLiteral("playerGuideGrid")) : nullptr;
        return grid != nullptr;
    }));
    EXPECT_TRUE(m_controller->modalOpen());
    EXPECT_TRUE(guide().routeOpen());
    EXPECT_TRUE(m_controller->controlsVisible());

    // The grid hands back the channel it built.
    const Playable picked = zap.entries.at(2);
    // Raises the grid's request by name, as picking a channel would. The playable travels inside a
    // QVariant, the form in which QML passes a var argument.
    ASSERT_TRUE(QMetaObject::invokeMethod(grid, "playRequested", Q_ARG(QVariant, QVariant::fromValue(picked))));
    // Closing has two sides, the navigator back at its root page and the guide no longer counting
    // its route as open, and both must be reached.
    ASSERT_TRUE(waitUntil([&] { return m_nav->depth() == 1 && !guide().routeOpen(); }));
    ASSERT_TRUE(waitUntil([&] { return onScreen() == picked.contentId; }));
    EXPECT_EQ(openedUrls().last(), picked.url);
    // The zap list follows the channel picked in it.
    EXPECT_EQ(m_controller->session()->zapContext()->index, 2);
    EXPECT_FALSE(m_controller->modalOpen());
    EXPECT_TRUE(m_controller->controlsVisible());
}

TEST_F(PlayerGuide, ThePagesClockShowsTimeAndEnglishDateAndRenewsEveryTwentySeconds)
{
    GuideClockController clock;
    QSignalSpy ticks(&clock, &GuideClockController::ticked);
    clock.attach(c());
    EXPECT_EQ(clock.timeText(), formatClockTime(m_clock.now().time()));
    EXPECT_EQ(clock.dateText(), englishDate(today(), QStringLiteral("ddd, d MMM")));
    // Counted after attach, so a tick sent while attaching does not disturb the comparison.
    const auto before = ticks.count();
    // 19,900 ms must bring no tick, and the next 100 ms complete the 20 seconds and bring exactly
    // one.
    m_clock.advanceMs(19'900);
    spin(5);
    EXPECT_EQ(ticks.count(), before);
    m_clock.advanceMs(100);
    spin(5);
    EXPECT_EQ(ticks.count(), before + 1);
}

// With "7" hidden, asking for "7" gives nullopt just as asking for nothing does, while "8" comes
// back unchanged.
TEST(GuideGridCategory, IsNoneForNoneOrAHiddenCategory)
{
    const QSet<QString> hidden{QStringLiteral("7")};
    EXPECT_EQ(guideGridCategory(std::nullopt, hidden), std::nullopt);
    EXPECT_EQ(guideGridCategory(QStringLiteral("7"), hidden), std::nullopt);
    EXPECT_EQ(guideGridCategory(QStringLiteral("8"), hidden), QStringLiteral("8"));
}

} // namespace
} // namespace zv::test
