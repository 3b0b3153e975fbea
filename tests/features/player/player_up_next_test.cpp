/*
 * Runs the player page's controller on the fake engine and clock and checks the up-next card, the
 * move to the next episode, the other versions offered on an error card, the sharing of a channel
 * and the layout of the card itself. PlayerUpNextTest swaps the calls that lead out of the player
 * for lambdas that record into its fields, while versions and pickIndex are inputs a test sets
 * beforehand. A test opens an item a known number of seconds before its end, moves time with
 * playFor() and lets posted work finish with spin() or waitUntil(). The session is reached through
 * m_controller, so screen() and session() may be used only between open() and the reset of the
 * controller.
 */
#include "features/player/player_session_fixture.h"

#include "core/navigation/navigator.h"
#include "data/playlist_secret_key.h"
#include "data/repositories/history_repository.h"
#include "data/repositories/playlist_repository.h"
#include "features/player/player_cards.h"
#include "features/player/player_screen_controller.h"
#include "features/player/player_sheets.h"
#include "support/root_navigator_scene.h"
#include "support/xtream_panel.h"

#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSignalSpy>

namespace zv::test {
namespace {

using namespace std::chrono;

// Grants each focus request and keeps the label in a string of the fixture, which must outlive the
// seat. The fixture declares that string before m_controller, so it is destroyed after it.
class UpNextFocusSeat final : public PlayerFocusSeat
{
public:
    explicit UpNextFocusSeat(QString *current) : m_current(current) {}
    QString focused() const override { return *m_current; }
    bool focus(const QString &label) override
    {
        *m_current = label;
        return true;
    }

private:
    QString *m_current;
};

// The ids match the ones openFirstEpisode() puts on the playing item and the "series 5001" the
// versions test expects.
Series showOnPanel()
{
    SeriesFields f;
    f.seriesId = QStringLiteral("5001");
    f.name = QStringLiteral("The Show");
    f.playlistId = QStringLiteral("p");
    return Series(f);
}

// Season, number and title make up the card's text: number 2 with "Second" is shown as "S1 E2 ·
// Second". The 2700 s equal the length the tests give the engine.
Episode showEpisode(const QString &id, qint64 number, const QString &title, std::optional<QString> image = std::nullopt)
{
    EpisodeFields f;
    f.id = id;
    f.season = 1;
    f.episodeNum = number;
    f.title = title;
    f.containerExtension = QStringLiteral("mkv");
    f.durationSecs = 2700;
    f.image = std::move(image);
    return Episode(f);
}

Movie versionFilm(const QString &id)
{
    MovieFields f;
    f.streamId = id;
    f.name = QStringLiteral("The Long Film");
    f.playlistId = QStringLiteral("p");
    return Movie(f);
}

// The player page's controller over a stand-in panel "p", with the versions sheet, the detail
// openers and the share sheet recording what reaches them.
class PlayerUpNextTest : public PlayerSessionTest
{
protected:
    std::vector<Override> extraOverrides() override
    {
        // The base list brings the fake clock, engine and services; this class only adds to it, so
        // it has to be fetched first.
        auto overrides = PlayerSessionTest::extraOverrides();
        PlayerShareAndVersions onward;
        onward.pickVersion = [this](QObject *, QList<TitleVersion> versions) -> QCoro::Task<std::optional<TitleVersion>> {
            // Recorded before the choice is made, so a dismissed sheet still shows what it
            // offered.
            offered = versions;
            // An index outside the list, such as the default -1, plays the viewer closing the
            // sheet without a choice.
            if (pickIndex < 0 || pickIndex >= versions.size())
                co_return std::nullopt;
            co_return versions.at(pickIndex);
        };
        onward.openMovieDetail = [this](QObject *context, MovieDetailArgs args) -> QCoro::Task<void> {
            opened.append(QStringLiteral("movie ") + args.movie.streamId());
            openedOn = context;
            // Read at the moment the page is asked for, because afterwards the session is exiting
            // in either order.
            playerLeftFirst = m_controller && m_controller->session()->exiting();
            co_return;
        };
        onward.openSeriesDetail = [this](QObject *context, SeriesDetailArgs args) -> QCoro::Task<void> {
            opened.append(QStringLiteral("series ") + args.series.seriesId());
            openedOn = context;
            playerLeftFirst = m_controller && m_controller->session()->exiting();
            co_return;
        };
        onward.shareToFriend = [this](QObject *, ProviderContainer &, ShareableContent content) -> QCoro::Task<void> {
            shared.append(content);
            co_return;
        };
        overrides.push_back(playerShareAndVersionsProvider.overrideWithValue(onward));
        // Answers the lookup with whatever the test put in versions, an empty list by default, and
        // keeps the key it was asked with.
        overrides.push_back(otherVersionsProvider.overrideWith(
            [this](Ref, OtherVersionsKey key) -> QCoro::Task<QList<TitleVersion>> {
                versionKeys.append(key);
                co_return versions;
            }));
        return overrides;
    }

    void TearDown() override
    {
        // The controller is attached to c(), so it goes before the base class takes the scope
        // down. The base's own m_session is not used by these tests.
        m_controller.reset();
        // The playlist's account check answers before the scope goes.
        if (m_panelAdded)
            spin(500);
        PlayerSessionTest::TearDown();
    }

    // The panel as playlist "p", the active one.
    void addPanel()
    {
        const auto account = m_panel.account();
        m_panelAdded = true;
        addRow(QStringLiteral("p"), true, 0, m_panel.baseUrl());
        // The password is not part of the row: it is stored apart under the playlist's key, and
        // both are needed for the account.
        runTask(m_secure->write(playlistSecretKey(QStringLiteral("p")),
                                XtreamCreds{account.username, account.password, {}, {}}.toJson()));
        // The next episode's address is built from its playlist, so the list must have finished
        // loading with its one row before an item is opened.
        ASSERT_TRUE(waitUntil([&] {
            const auto v = c().read(playlistsProvider);
            return v.hasValue() && !v.isLoading() && v.valueOrNull()->size() == 1;
        }));
    }

    void open(Playable item, std::optional<EpisodeQueue> episodes = std::nullopt)
    {
        PlayerScreenArgs args;
        args.playable = std::move(item);
        args.episodes = std::move(episodes);
        // An assignment builds the new controller before it destroys the old one, so tests that
        // open several items reset m_controller after each.
        m_controller = std::make_unique<PlayerScreenController>();
        m_controller->setFocusSeat(std::make_unique<UpNextFocusSeat>(&focus));
        m_controller->attach(c());
        m_controller->setLaunch(new PlayerLaunch(args, m_controller.get()));
        spin(5);
    }

    // The first episode of a two-episode queue, a minute before its end, and the queue.
    void openFirstEpisode(qint64 secondsLeft = 60)
    {
        EpisodeQueue queue;
        queue.series = showOnPanel();
        queue.episodeList = {showEpisode(QStringLiteral("9001"), 1, QStringLiteral("Pilot")),
                             showEpisode(QStringLiteral("9002"), 2, QStringLiteral("Second"),
                                         QStringLiteral("http://img.example/9002.jpg"))};
        queue.index = 0;
        Playable first;
        first.url = episodeUrl(QStringLiteral("9001"));
        first.title = QStringLiteral("The Show");
        first.kind = PlayKind::episode;
        first.contentId = QStringLiteral("9001");
        first.playlistId = QStringLiteral("p");
        first.seriesId = QStringLiteral("5001");
        first.durationSeconds = 2700;
        // The default of 60 starts the episode at 2640 s, 10 s before the card is due.
        first.startAt = seconds(2700 - secondsLeft);
        // Set in the hook so that the length is there from the first open; the card and the
        // advance both count back from it.
        m_prepareEngine = [](FakePlayerEngine &engine) { engine.setDuration(seconds(2700)); };
        open(first, queue);
    }

    QString episodeUrl(const QString &id) const
    {
        // The same shape the player has to build for the next episode, so the test can compare the
        // opened address as a whole.
        const auto account = m_panel.account();
        return m_panel.baseUrl() + QStringLiteral("/series/") + account.username + u'/' + account.password + u'/' + id
               + QStringLiteral(".mkv");
    }

    // Moves the clock and the playhead on by `ms`, letting posted work run every second, until
    // `stop` holds (then answers true) or the time is up.
    bool playFor(std::int64_t ms, const std::function<bool()> &stop = {})
    {
        for (std::int64_t done = 0; done < ms; done += 100) {
            m_clock.advanceMs(100);
            if (m_engine && screen().session()->engine() == m_engine)
                m_engine->advance(100ms);
            // True in the tenth slice of each second, so posted work gets a turn once per 1000 ms
            // of fake time.
            if (done % 1000 == 900)
                spin(2);
            // Checked after each slice, so the state is caught at most 100 ms after it came about,
            // and time stands still from then on. A result of false means it did not hold after
            // any slice, which is how tests show that something never happens.
            if (stop && stop())
                return true;
        }
        spin(5);
        return false;
    }

    // Whole seconds, rounded down: 50.9 s and 50.0 s left both give 50, while 49.9 s gives 49.
    qint64 secondsLeft() const { return duration_cast<seconds>(m_engine->duration() - m_engine->position()).count(); }

    bool press(int key, bool repeat = false)
    {
        // The answer is taken before the spin, so it tells whether the key was consumed and not
        // what followed from it.
        const bool consumed = screen().handleKey(key, int(Qt::NoModifier), repeat);
        spin(5);
        return consumed;
    }

    PlayerScreenController &screen() { return *m_controller; }
    PlayerSession &session() { return *m_controller->session(); }

    XtreamPanel m_panel;
    bool m_panelAdded = false;
    QString focus = QStringLiteral("playerSurface");
    std::unique_ptr<PlayerScreenController> m_controller;

    QList<TitleVersion> versions;
    QList<OtherVersionsKey> versionKeys;
    QList<TitleVersion> offered;
    int pickIndex = -1;
    QStringList opened;
    QObject *openedOn = nullptr;
    bool playerLeftFirst = false;
    QList<ShareableContent> shared;
};

TEST_F(PlayerUpNextTest, TheCardCountsDownFromFiftySecondsLeftAndTheNextEpisodeStartsFromItsBeginning)
{
    addPanel();
    // History holds a resume point in the next episode; up next ignores it.
    ProgressDetails details;
    details.durationSeconds = 2700;
    // 754 s into episode 9002. An open that used this point would start there and not at 0.
    runTask(c().read(historyRepositoryProvider)
                ->recordProgress(QStringLiteral("9002"), QStringLiteral("episode"), QStringLiteral("p"), 754, details));
    openFirstEpisode();
    QSignalSpy advances(m_controller->session(), &PlayerSession::episodeAdvanceRequested);

    // The episode opens with 60 s left, so the card is due after 10 of these 20 s.
    ASSERT_TRUE(playFor(20'000, [&] { return screen().upNextShown(); }));
    EXPECT_EQ(secondsLeft(), 50);
    // The heading counts down to the advance at 30 s left: 50 - 30 = 20, and 45 - 30 = 15 further
    // on.
    EXPECT_EQ(screen().upNextHeading(), QStringLiteral("NEXT EPISODE · 20s"));
    EXPECT_EQ(screen().upNextTitle(), QStringLiteral("S1 E2 · Second"));
    EXPECT_EQ(screen().upNextImage(), QStringLiteral("http://img.example/9002.jpg"));
    EXPECT_EQ(screen().upNextFocus(), 0);

    ASSERT_TRUE(playFor(10'000, [&] { return secondsLeft() == 45; }));
    EXPECT_EQ(screen().upNextHeading(), QStringLiteral("NEXT EPISODE · 15s"));

    ASSERT_TRUE(playFor(20'000, [&] { return session().advancing(); }));
    EXPECT_EQ(secondsLeft(), 30);
    // The card goes when the advance begins and does not wait for the next episode to open.
    EXPECT_FALSE(screen().upNextShown());
    EXPECT_EQ(advances.count(), 1);

    // Both opens are counted on the same m_engine, so the next episode reuses the engine. Waiting
    // for the advance to end as well lets the playable and the queue settle before they are read.
    ASSERT_TRUE(waitUntil([&] { return m_engine->opens().size() == 2 && !session().advancing(); }));
    const FakePlayerEngine::Open next = m_engine->opens().last();
    EXPECT_EQ(next.url, episodeUrl(QStringLiteral("9002")));
    EXPECT_EQ(next.start, Duration{0});
    EXPECT_EQ(session().playable().contentId, QStringLiteral("9002"));
    EXPECT_EQ(session().episodeQueue()->index, 1);
    EXPECT_FALSE(session().exiting());
    EXPECT_FALSE(screen().upNextShown());
    // Index 1 is the last entry of the queue, so there is no further title to show.
    EXPECT_EQ(screen().upNextTitle(), QString());
    EXPECT_EQ(advances.count(), 1);
}

TEST_F(PlayerUpNextTest, TheCardHoldsTheKeysOnlyWhileTheControlsAreHidden)
{
    // With 55 s left the card is due after 5 s, while the controls raised now stay for 6 s. That
    // leaves about a second in which both are on screen.
    openFirstEpisode(55);
    screen().pointerMoved();
    spin(5);
    ASSERT_TRUE(screen().controlsVisible());

    ASSERT_TRUE(playFor(10'000, [&] { return screen().upNextShown(); }));
    // -1 means that neither button of the card has the keys; 0 is Play now and 1 is Dismiss.
    EXPECT_EQ(screen().upNextFocus(), -1);

    // The controls hide 6 s after they came up and the card takes Play now.
    ASSERT_TRUE(playFor(7'000, [&] { return !screen().controlsVisible(); }));
    EXPECT_EQ(screen().upNextFocus(), 0);

    EXPECT_TRUE(press(Qt::Key_Right));
    EXPECT_EQ(screen().upNextFocus(), 1);
    EXPECT_TRUE(press(Qt::Key_Left));
    EXPECT_EQ(screen().upNextFocus(), 0);
    // Up brings the controls back, and they take the keys from the card without dismissing it.
    EXPECT_TRUE(press(Qt::Key_Up));
    EXPECT_TRUE(screen().controlsVisible());
    EXPECT_EQ(screen().upNextFocus(), -1);
    screen().hideControls();
    EXPECT_EQ(screen().upNextFocus(), 0);
    // Moving between the buttons and in and out of the controls must not set off Play now.
    EXPECT_FALSE(session().advancing());
}

TEST_F(PlayerUpNextTest, ADismissedCardNeverComesBackAndThePlayerLeavesAtTheEnd)
{
    struct Case
    {
        const char *name;
        QList<int> keys;
    };
    // Down dismisses the card at once; the other way moves to Dismiss with Right and presses it
    // with Return.
    for (const Case &k : {Case{"down", {Qt::Key_Down}}, Case{"ok on dismiss", {Qt::Key_Right, Qt::Key_Return}}}) {
        SCOPED_TRACE(k.name);
        openFirstEpisode(48);
        // 48 s left is already inside the last 50 s, so the card may be up before time moves. It
        // is checked first and only then waited for.
        ASSERT_TRUE(screen().upNextShown() || playFor(1'000, [&] { return screen().upNextShown(); }));
        for (int key : k.keys)
            EXPECT_TRUE(press(key));
        EXPECT_FALSE(screen().upNextShown());

        // The 60 s run past both the advance mark, 18 s ahead, and the end of the episode, 48 s
        // ahead, so neither brings the card back or starts an advance.
        EXPECT_FALSE(playFor(60'000, [&] { return screen().upNextShown() || session().advancing(); }));
        EXPECT_TRUE(session().exiting());
        // The player left without opening the second episode.
        EXPECT_EQ(m_engine->opens().size(), 1);
        m_controller.reset();
        spin(5);
    }
}

TEST_F(PlayerUpNextTest, OkDuringAnAdvanceStartsNoSecondOne)
{
    addPanel();
    openFirstEpisode(45);
    QSignalSpy advances(m_controller->session(), &PlayerSession::episodeAdvanceRequested);
    ASSERT_TRUE(playFor(1'000, [&] { return screen().upNextShown(); }));
    ASSERT_EQ(screen().upNextFocus(), 0);

    // Play now by key, then the tap, a repeat and the tick's own advance while it runs.
    EXPECT_TRUE(screen().handleKey(Qt::Key_Return, int(Qt::NoModifier), false));
    // This holds because handleKey() is called directly: press() would spin afterwards, and the
    // advance could be over before the other triggers arrive.
    EXPECT_TRUE(session().advancing());
    screen().playUpNextNow();
    // 10 s before the end is past the mark at 30 s left, so this tick would start an advance of
    // its own if none were running.
    m_engine->setPosition(seconds(2690));
    m_engine->tick();
    ASSERT_TRUE(waitUntil([&] { return !session().advancing(); }));
    // Gives a late second advance time to show up in the counts below.
    playFor(2'000);

    EXPECT_EQ(advances.count(), 1);
    EXPECT_EQ(m_engine->opens().size(), 2);
    EXPECT_EQ(session().playable().contentId, QStringLiteral("9002"));
}

TEST_F(PlayerUpNextTest, WithoutANextEpisodeToPlayThePlayerLeaves)
{
    // No playlist serves the series, so its next episode cannot be built.
    struct Case
    {
        const char *name;
        int index;
        bool card;
    };
    // Index 1 is the end of the queue, so there is nothing to announce. Index 0 has a next episode
    // and shows its card, but building its address fails when the advance comes.
    for (const Case &k : {Case{"last episode", 1, false}, Case{"next cannot be built", 0, true}}) {
        SCOPED_TRACE(k.name);
        EpisodeQueue queue;
        queue.series = showOnPanel();
        queue.episodeList = {showEpisode(QStringLiteral("9001"), 1, QStringLiteral("Pilot")),
                             showEpisode(QStringLiteral("9002"), 2, QStringLiteral("Second"))};
        queue.index = k.index;
        Playable item = filmItem(2700);
        item.kind = PlayKind::episode;
        item.startAt = seconds(2640);
        m_prepareEngine = [](FakePlayerEngine &engine) { engine.setDuration(seconds(2700)); };
        open(item, queue);

        bool sawCard = false;
        playFor(70'000, [&] {
            // Remembered across slices, since the card can be gone again by the time the session
            // is exiting.
            sawCard = sawCard || screen().upNextShown();
            return session().exiting();
        });
        spin(20);
        EXPECT_EQ(sawCard, k.card);
        EXPECT_TRUE(session().exiting());
        EXPECT_FALSE(session().advancing());
        // In both cases the player leaves with the item it came with and never opens a second one.
        EXPECT_EQ(m_engine->opens().size(), 1);
        m_controller.reset();
        spin(5);
    }
}

// The versions test needs the root navigator the detail page opens on.
class PlayerVersionsTest : public PlayerUpNextTest
{
protected:
    void SetUp() override
    {
        PlayerUpNextTest::SetUp();
        QString error;
        m_nav = showRootNavigator(m_qml, c(), m_window, m_view, QStringLiteral("player_versions_test"), &error);
        ASSERT_TRUE(m_nav) << error.toStdString();
    }
    void TearDown() override
    {
        // The controller and the view were both set up on c(), so they go before the base class
        // ends the scope. Its own reset of the controller then finds nothing to do.
        m_controller.reset();
        m_view.reset();
        PlayerUpNextTest::TearDown();
    }

    void pickFromCard(int pick, const QStringList &expected);

    QQmlEngine m_qml;
    QQuickWindow m_window;
    std::unique_ptr<QQuickItem> m_view;
    Navigator *m_nav = nullptr;
};

// One pick per test, so each refusal meets a fresh process's player state.
void PlayerVersionsTest::pickFromCard(int pick, const QStringList &expected)
{
    TitleVersion film;
    film.movie = versionFilm(QStringLiteral("56"));
    film.id = QStringLiteral("56");
    film.name = QStringLiteral("The Long Film");
    TitleVersion show;
    show.series = showOnPanel();
    show.id = QStringLiteral("5001");
    show.name = QStringLiteral("The Show");
    // The order matters to the callers: pick 0 is the film and pick 1 the series.
    versions = {film, show};

    const struct
    {
        int pick;
        QStringList opened;
    } k{pick, expected};
    {
        opened.clear();
        // Cleared so that the checks below can only be met by what this pick opens.
        openedOn = nullptr;
        playerLeftFirst = false;
        // Set before the card's action runs, because the recording sheet reads it when it is
        // called.
        pickIndex = k.pick;
        open(filmItem());
        playFor(2'000);
        m_engine->fail(QStringLiteral("decode_failed"));
        // The versions come from an asynchronous lookup, so they may reach the card after the
        // error itself.
        ASSERT_TRUE(waitUntil([&] { return screen().cardVersions().size() == 2; }));
        // The lookup asks about the film on screen, 55 on playlist "p", and not about one of the
        // versions found.
        EXPECT_EQ(versionKeys.last().id, QStringLiteral("55"));
        EXPECT_EQ(versionKeys.last().playlistId, QStringLiteral("p"));
        EXPECT_FALSE(versionKeys.last().series);

        const QVariantList buttons = screen().errorCardMap().value(QStringLiteral("buttons")).toList();
        // The versions button is added after the card's usual one, and its label carries the
        // number found.
        ASSERT_EQ(buttons.size(), 2);
        const QVariantMap versionsButton = buttons.at(1).toMap();
        EXPECT_EQ(versionsButton.value(QStringLiteral("label")).toString(), QStringLiteral("Other versions (2)"));
        EXPECT_EQ(versionsButton.value(QStringLiteral("action")).toInt(), int(CardAction::versions));

        screen().errorCardAction(int(CardAction::versions));
        // A dismissed sheet opens nothing, so there is no event to wait for. The spin that follows
        // gives a page opened by mistake the time to show up.
        if (k.pick >= 0) {
            ASSERT_TRUE(waitUntil([&] { return !opened.isEmpty(); }));
        }
        spin(20);
        EXPECT_EQ(offered.size(), 2);
        EXPECT_EQ(opened, k.opened);
        EXPECT_EQ(session().exiting(), k.pick >= 0);
        if (k.pick >= 0) {
            // The player has to be leaving before the page opens, and the page opens on the root
            // navigator, which stays when the player is gone.
            EXPECT_TRUE(playerLeftFirst);
            EXPECT_EQ(openedOn, m_nav);
        }
        m_controller.reset();
        spin(5);
    }
}

TEST_F(PlayerVersionsTest, ADecodeFailureOffersTheVersionsAndAPickedFilmOpensItsPageAfterThePlayerLeft)
{
    pickFromCard(0, {QStringLiteral("movie 56")});
}

TEST_F(PlayerVersionsTest, APickedSeriesOpensTheSeriesPage)
{
    pickFromCard(1, {QStringLiteral("series 5001")});
}

TEST_F(PlayerVersionsTest, DismissingTheSheetOpensNothingAndThePlayerStays)
{
    pickFromCard(-1, {});
}

TEST_F(PlayerUpNextTest, AFilmWithoutVersionsOffersNoneAndTheActionDoesNothing)
{
    open(filmItem());
    playFor(2'000);
    m_engine->fail(QStringLiteral("decode_failed"));
    spin(20);
    ASSERT_TRUE(screen().hasError());
    // The lookup found nothing, so the card keeps its single button and has none for versions.
    EXPECT_EQ(screen().errorCardMap().value(QStringLiteral("buttons")).toList().size(), 1);
    // Called directly, since no button leads here: with an empty list the action must end before
    // it shows a sheet.
    runTask(screen().openVersionsFromCard());
    EXPECT_TRUE(offered.isEmpty());
    EXPECT_FALSE(session().exiting());
}

TEST_F(PlayerUpNextTest, TheChannelOnScreenIsSharedWithItsAdultFlagAndCategoryWhenItHasOne)
{
    struct Case
    {
        const char *name;
        std::optional<QString> contentId;
        std::optional<QString> categoryId;
        bool adult;
        std::optional<QVariantMap> extra; // none: nothing is shared
    };
    // The adult flag goes along even when it is false, while the category is left out of the map
    // when the channel has none. Without a content id there would be nothing to put in refId, so
    // the channel is not shared at all.
    const Case cases[] = {
        {"no category", QStringLiteral("7"), std::nullopt, false, QVariantMap{{QStringLiteral("isAdult"), false}}},
        {"adult with category", QStringLiteral("7"), QStringLiteral("12"), true,
         QVariantMap{{QStringLiteral("isAdult"), true}, {QStringLiteral("categoryId"), QStringLiteral("12")}}},
        {"no content id", std::nullopt, QStringLiteral("12"), false, std::nullopt},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.name);
        shared.clear();
        Playable channel = liveItem();
        channel.contentId = k.contentId;
        channel.categoryId = k.categoryId;
        channel.isAdult = k.adult;
        channel.imageUrl = QStringLiteral("http://img.example/7.png");
        open(channel);
        runTask(screen().shareCurrentChannelTask());
        // Asking to share brings the controls up, also in the case where nothing is sent.
        EXPECT_TRUE(screen().controlsVisible());
        if (!k.extra) {
            EXPECT_TRUE(shared.isEmpty());
        } else {
            // Exactly one entry, because the list was cleared at the start of the case.
            ASSERT_EQ(shared.size(), 1);
            EXPECT_EQ(shared.first().kind, QStringLiteral("channel"));
            EXPECT_EQ(shared.first().refId, QStringLiteral("7"));
            EXPECT_EQ(shared.first().title, QStringLiteral("News 24"));
            EXPECT_EQ(shared.first().logo, QStringLiteral("http://img.example/7.png"));
            EXPECT_EQ(shared.first().extra, *k.extra);
        }
        m_controller.reset();
        spin(5);
    }
}

TEST_F(PlayerVersionsTest, TheUpNextCardShowsItsPictureOnlyWithAnImageAndTheHeadingTakesTheRest)
{
    struct Case
    {
        const char *name;
        QString image;
        bool picture;
        qreal headingWidth;
    };
    // The card is 340 wide with 14 of padding on both sides, which leaves 312 for the heading. A
    // picture takes 96 and a gap of 12 from that, so 204 remain.
    for (const Case &k : {Case{"no image", QString(), false, 340 - 2 * 14},
                          Case{"image", QStringLiteral("http://127.0.0.1:9/next.jpg"), true, 340 - 2 * 14 - 96 - 12}}) {
        SCOPED_TRACE(k.name);
        QQmlComponent component(&m_qml);
        component.setData("import QtQuick\nimport ZelvoView\n"
                          "UpNextCard { title: \"S1 E2 · Second\"; heading: \"NEXT EPISODE · 15s\"; focusedButton: 1 }",
                          QUrl(QStringLiteral("qrc:/up_next_card_test.qml")));
        // The image is given at creation, so the card's bindings see it from the start and not as
        // a later change.
        std::unique_ptr<QObject> card(component.createWithInitialProperties({{QStringLiteral("imageUrl"), k.image}}));
        ASSERT_TRUE(card) << component.errorString().toStdString();
        auto *item = qobject_cast<QQuickItem *>(card.get());
        // This sets only the visual parent; the unique_ptr still owns the card and deletes it at
        // the end of the case.
        item->setParentItem(m_window.contentItem());
        auto *picture = card->findChild<QQuickItem *>(QStringLiteral("upNextPicture"));
        auto *heading = card->findChild<QQuickItem *>(QStringLiteral("upNextHeading"));
        auto *playNow = card->findChild<QQuickItem *>(QStringLiteral("upNextPlayNow"));
        auto *dismiss = card->findChild<QQuickItem *>(QStringLiteral("upNextDismiss"));
        // findChild() gives null when no child has the name, so all four are checked before the
        // first is used.
        ASSERT_TRUE(picture && heading && playNow && dismiss);
        EXPECT_EQ(picture->isVisible(), k.picture);
        EXPECT_DOUBLE_EQ(heading->width(), k.headingWidth);
        EXPECT_EQ(heading->property("text").toString(), QStringLiteral("NEXT EPISODE · 15s"));
        // focusedButton is 1, the same number the controller reports for Dismiss.
        EXPECT_FALSE(playNow->property("focused").toBool());
        EXPECT_TRUE(dismiss->property("focused").toBool());
        // Play now takes what Dismiss leaves of the row.
        EXPECT_DOUBLE_EQ(playNow->width() + 8 + dismiss->width(), 340 - 2 * 14);
    }
}

} // namespace
} // namespace zv::test
