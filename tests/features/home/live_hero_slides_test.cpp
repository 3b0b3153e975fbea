#include "features/home/live_hero_slides.h"

#include "../../state/live/live_lists_fixture.h"

#include "core/app_library.h"
#include "core/crash/maker_service_base.h"
#include "features/home/home_routes.h"
#include "features/home/live_hero_state.h"
#include "features/player/player_routes.h"
#include "state/favourites/favourite_channels.h"
#include "state/hidden_content_sets.h"
#include "state/home/home_hero_preview.h"
#include "state/live/live_recents.h"
#include "state/live/live_signals.h"
#include "support/maker_service_standin.h"
#include "widgets/hero_item.h"
#include "widgets/snack_bar.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQuickItem>

namespace zv::test {
namespace {

// In seconds, like the guide's start and stop. The clock takes milliseconds, so a span passed to
// advanceMs has to be multiplied by 1000.
constexpr qint64 kHour = 3'600;

// The fixture's overrides watch these four, so setting one in the middle of a test recomputes the
// overridden provider and whatever depends on it. That lets one set of slides run through a whole
// table of cases.
inline const SettableProvider<QList<LiveChannel>> heroTestFavourites =
    SettableProvider<QList<LiveChannel>>(QList<LiveChannel>{}).named("heroTestFavourites");
inline const SettableProvider<QList<LiveChannel>> heroTestRecents =
    SettableProvider<QList<LiveChannel>>(QList<LiveChannel>{}).named("heroTestRecents");
inline const SettableProvider<HiddenByPlaylist> heroTestHiddenChannels =
    SettableProvider<HiddenByPlaylist>(HiddenByPlaylist{}).named("heroTestHiddenChannels");
inline const SettableProvider<HiddenByPlaylist> heroTestHiddenCategories =
    SettableProvider<HiddenByPlaylist>(HiddenByPlaylist{}).named("heroTestHiddenCategories");

// An empty playlist id or category leaves the field at its default instead of storing an empty
// string. The slot test relies on this for a channel that names no playlist and is judged on the
// active one.
LiveChannel heroChannel(const QString &streamId, const QString &name, const QString &playlistId = QStringLiteral("p"),
                        const QString &category = QString(), bool adult = false)
{
    LiveChannelFields fields;
    fields.streamId = streamId;
    fields.name = name;
    if (!playlistId.isEmpty())
        fields.playlistId = playlistId;
    if (!category.isEmpty())
        fields.categoryId = category;
    fields.isAdult = adult;
    return LiveChannel(fields);
}

EpgProgramme heroProgramme(const QString &title, qint64 start, qint64 stop, const QString &description = {})
{
    EpgProgramme::Fields f;
    f.title = title;
    f.start = start;
    f.stop = stop;
    if (!description.isEmpty())
        f.description = description;
    return EpgProgramme(std::move(f));
}

// One guide entry as the panel sends it: the title is Base64 over UTF-8, and both ends of the
// programme are epoch seconds written as strings. Base64 is plain ASCII, so reading it back as
// Latin-1 loses nothing. The readable start is the same instant in UTC.
QJsonObject panelListing(const QString &title, qint64 start, qint64 stop)
{
    return {{QStringLiteral("title"), QString::fromLatin1(title.toUtf8().toBase64())},
            {QStringLiteral("start"), QDateTime::fromSecsSinceEpoch(start, Qt::UTC).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"))},
            {QStringLiteral("start_timestamp"), QString::number(start)},
            {QStringLiteral("stop_timestamp"), QString::number(stop)}};
}

struct OpenedLive
{
    Playable playable;
    OpenPlayerOptions options;
};

// The hero's live slides over the stand-in panel "p" and the maker-service stand-in, with the
// favourites, the recents and the hidden sets in the test's hands, and the player and notices
// caught.
class LiveHeroSlidesTest : public LiveListsTest
{
protected:
    void SetUp() override
    {
        // The service address and the clock are set before the base SetUp, so whatever that builds
        // already sees them. The clock step relies on integer division: 1700000000789 / 1000 *
        // 1000 gives 1700000000000.
        setMakerServiceBase(m_service.base());
        // Today, on a whole second, so that the guide's times in seconds count down exactly.
        m_clock.advanceMs(QDateTime::currentMSecsSinceEpoch() / 1000 * 1000 - m_clock.nowMs());
        LiveListsTest::SetUp();
        resetPlayerEntryForTests();
        addPanel();
        waitForActiveRepo();
    }
    void TearDown() override
    {
        // The slides were built on the fixture's container, so they go before the base TearDown.
        // The spin lets work that was already queued run while the fixture is still up.
        m_slides.reset();
        spin(100);
        LiveListsTest::TearDown();
        setMakerServiceBase(QUrl());
    }

    std::vector<Override> liveExtraOverrides() override
    {
        // The coroutine lambdas take their Ref by value, because a coroutine copies such a
        // parameter into its frame, while a reference could dangle once the body is resumed later.
        return {
            favouriteChannelsProvider.overrideWith([](Ref ref) -> QCoro::Task<QList<LiveChannel>> {
                QList<LiveChannel> list = ref.watch(heroTestFavourites);
                co_return list;
            }),
            recentlyWatchedChannelsProvider.overrideWith(
                [](Ref &ref) { return AsyncValue<QList<LiveChannel>>::data(ref.watch(heroTestRecents)); }),
            hiddenByPlaylistProvider.overrideWith([](Ref ref, QString key) -> QCoro::Task<HiddenByPlaylist> {
                // Two settings share this provider and differ only by key. A key other than
                // "hidden_channels" gets the hidden categories.
                HiddenByPlaylist hidden = key == QLatin1String("hidden_channels") ? ref.watch(heroTestHiddenChannels)
                                                                                   : ref.watch(heroTestHiddenCategories);
                co_return hidden;
            }),
            livePlayerOpenerProvider.overrideWithValue(LivePlayerOpener(
                [this](QObject *, ProviderContainer &, Playable playable, OpenPlayerOptions options) -> QCoro::Task<void> {
                    // Records the request in place of a player and notes whether the hero was
                    // suspended at that very moment. The task then ends at once, which to the
                    // caller looks like a player that was opened and closed again.
                    m_opened.append(OpenedLive{std::move(playable), std::move(options)});
                    m_suspendedWhileOpen = c().read(liveHeroSuspendedProvider);
                    co_return;
                })),
            playerSnackProvider.overrideWithValue(
                PlayerSnack([this](QObject *, QString text, std::chrono::milliseconds) { m_snacks.append(text); })),
        };
    }

    // The first call builds the slides and later calls return the same object, so a test can fill
    // the providers, or give m_view a QML context, before any slide exists.
    LiveHeroSlides &slides()
    {
        if (!m_slides)
            m_slides = std::make_unique<LiveHeroSlides>(c(), &m_view);
        return *m_slides;
    }
    bool settleSlides(int count)
    {
        // The count has to be right twice, with 50 ms of event loop between, so that a number
        // passed through on the way to another does not count as settled. The comma operator runs
        // the spin before the second look.
        return waitUntil([&] { return slides().slides().size() == count; }) && (spin(50), slides().slides().size() == count);
    }
    HeroItem *slide(int i) { return slides().slides().at(i); }
    // The button with this label on a slide; null when there is none.
    static HeroAction *button(HeroItem *item, const QString &label)
    {
        for (HeroAction *action : item->actionList())
            if (action->label() == label)
                return action;
        return nullptr;
    }
    static QStringList labelsOf(HeroItem *item)
    {
        QStringList labels;
        for (HeroAction *action : item->actionList())
            labels.append(action->label());
        return labels;
    }

    MakerServiceStandIn m_service;
    // Handed to the slides by address and declared before them, so that it also outlives them in
    // the fixture's own destruction, which runs in reverse order.
    QObject m_view;
    std::unique_ptr<LiveHeroSlides> m_slides;
    QList<OpenedLive> m_opened;
    QStringList m_snacks;
    // Written only by the opener override, so it means something only after m_opened has gained an
    // entry.
    bool m_suspendedWhileOpen = false;
};

TEST(LiveHeroRules, GuideLinesTellTheTimeLeftAndTheRealNextTitle)
{
    const qint64 now = 1'700'000'000;
    struct Case
    {
        const char *what;
        qint64 secondsLeft;
        std::optional<QString> next;
        const char *endsWith;
        int lines;
    };
    // Minutes are cut off, not rounded: 2h 5m 30s is 7530 seconds and reads "2h 5m", and 59
    // seconds read "0m". From exactly 3600 seconds on, the hours are written too, as "1h 0m". At
    // zero seconds the time left disappears from the line.
    const QList<Case> cases{
        {"under an hour", 59 * 60, std::nullopt, "  •  59m left", 1},
        {"hours and minutes", 2 * kHour + 5 * 60 + 30, std::nullopt, "  •  2h 5m left", 1},
        {"exactly an hour", kHour, std::nullopt, "  •  1h 0m left", 1},
        {"under a minute", 59, std::nullopt, "  •  0m left", 1},
        {"ended this second", 0, std::nullopt, "", 1},
        {"a real next title", 600, QStringLiteral("Film"), "Up next: Film", 2},
    };
    for (const Case &tc : cases) {
        SCOPED_TRACE(tc.what);
        ChannelEpg epg;
        epg.now = heroProgramme(QStringLiteral("Now"), now - 600, now + tc.secondsLeft);
        const QStringList lines = liveHeroGuideLines(epg, now * 1000, tc.next, QStringLiteral("Up next"));
        ASSERT_EQ(lines.size(), tc.lines) << lines.join(u'/').toStdString();
        // With a next title the last line is the "Up next" one, otherwise it is the line with the
        // times. The row for zero seconds has an empty ending, which matches whatever the line
        // says, so the check for "left" below is what tests that row.
        EXPECT_TRUE(lines.last().endsWith(QString::fromUtf8(tc.endsWith))) << lines.last().toStdString();
        EXPECT_TRUE(lines.first().contains(QStringLiteral(" – ")));
        if (tc.secondsLeft == 0)
            EXPECT_FALSE(lines.first().contains(QStringLiteral("left")));
    }
    // A guide with no current programme gives no lines at all, not even an empty one.
    EXPECT_TRUE(liveHeroGuideLines(ChannelEpg{}, now * 1000, std::nullopt, QStringLiteral("Up next")).isEmpty());
}

TEST(LiveHeroRules, ChannelsSeenThroughTwoListsClaimOnce)
{
    struct Case
    {
        const char *what;
        LiveChannel first;
        LiveChannel second;
        bool secondClaims;
    };
    // Two channels count as one if playlist and stream agree, or if their names agree once case
    // and spacing are evened out: "BBC  One" and "bbc\tone " meet even with different streams and
    // playlists. A name of nothing but spaces is no name, so the last row's two channels are told
    // apart by their streams and both claim.
    const QList<Case> cases{
        {"same playlist and stream", heroChannel("1", "A"), heroChannel("1", "B"), false},
        {"same stream and name elsewhere", heroChannel("1", "News"), heroChannel("1", " news ", "q"), false},
        {"same name, spaced otherwise", heroChannel("1", "BBC  One"), heroChannel("9", "bbc\tone ", "q"), false},
        {"another channel", heroChannel("1", "BBC One"), heroChannel("2", "BBC Two"), true},
        {"unnamed channels of other streams", heroChannel("1", " "), heroChannel("2", ""), true},
    };
    for (const Case &tc : cases) {
        SCOPED_TRACE(tc.what);
        QSet<QString> claimed;
        EXPECT_TRUE(claimLiveBanner(claimed, tc.first));
        EXPECT_EQ(claimLiveBanner(claimed, tc.second), tc.secondClaims);
        // Holds in both kinds of row: a channel refused above is still refused, and one that was
        // accepted now stands in its own way.
        EXPECT_FALSE(claimLiveBanner(claimed, tc.second)) << "a channel claims only once";
    }
}

TEST_F(LiveHeroSlidesTest, SlotsTakeTheRecentChannelAndTheFavouritesOnceEach)
{
    HiddenByPlaylist hiddenChannels;
    // Everything hidden here belongs to playlist "p": streams 13 and 14, and category 9. The same
    // stream number under "q" must stay visible.
    hiddenChannels.byPlaylist.insert(QStringLiteral("p"), {QStringLiteral("13"), QStringLiteral("14")});
    HiddenByPlaylist hiddenCategories;
    hiddenCategories.byPlaylist.insert(QStringLiteral("p"), {QStringLiteral("9")});

    struct Slide
    {
        QString title;
        QString kind;
        bool next;
    };
    struct Case
    {
        const char *what;
        QList<LiveChannel> recents;
        QList<LiveChannel> favourites;
        QList<Slide> slides;
    };
    const QString fav = QStringLiteral("Favourite");
    const QString back = QStringLiteral("JUMP BACK IN");
    // In the first row the slide keeps the recent channel's name but is tagged Favourite, because
    // its name matches one in the other list; the older recent channel is not used. In the fourth
    // row 10 falls by its adult flag, 11 by its name alone, 12 by its category and 13 by its id on
    // "p". Stream 14 names no playlist and falls by the active one, which leaves 13 on "q" and 15.
    const QList<Case> cases{
        {"the recent channel is also a favourite, under another list",
         {heroChannel("1", "News One"), heroChannel("2", "Older")},
         {heroChannel("77", "news   one", "q")},
         {{QStringLiteral("News One"), fav, false}}},
        {"one recent channel fills only the first slot", {heroChannel("1", "News One")}, {}, {{QStringLiteral("News One"), back, false}}},
        {"two candidates: two slots, each with Next",
         {heroChannel("1", "News One")},
         {heroChannel("2", "Sport")},
         {{QStringLiteral("News One"), back, true}, {QStringLiteral("Sport"), fav, true}}},
        {"adult and hidden favourites never, judged on their own line or else the active one",
         {},
         {heroChannel("10", "Late", "p", {}, true), heroChannel("11", "[X] Night"), heroChannel("12", "Hidden group", "p", "9"),
          heroChannel("13", "Hidden here"), heroChannel("14", "No line, hidden on p", ""),
          heroChannel("13", "Hidden on p only", "q"), heroChannel("15", "Kept")},
         {{QStringLiteral("Hidden on p only"), fav, true}, {QStringLiteral("Kept"), fav, true}}},
        {"four candidates fill three slots",
         {heroChannel("1", "A")},
         {heroChannel("2", "B"), heroChannel("3", "C"), heroChannel("4", "D")},
         {{QStringLiteral("A"), back, true}, {QStringLiteral("B"), fav, true}, {QStringLiteral("C"), fav, true}}},
    };
    c().set(heroTestHiddenChannels, hiddenChannels);
    c().set(heroTestHiddenCategories, hiddenCategories);
    for (const Case &tc : cases) {
        SCOPED_TRACE(tc.what);
        c().set(heroTestRecents, tc.recents);
        c().set(heroTestFavourites, tc.favourites);
        // One set of slides serves all rows, and neighbouring rows can have the same number of
        // slides. The count may then be right before the new lists have arrived, and the spin
        // inside settleSlides is what gives them time.
        ASSERT_TRUE(settleSlides(int(tc.slides.size())));
        for (int i = 0; i < tc.slides.size(); ++i) {
            SCOPED_TRACE(i);
            HeroItem *item = slide(i);
            EXPECT_EQ(item->key(), liveHeroSlots.at(i));
            EXPECT_EQ(item->title(), tc.slides.at(i).title);
            EXPECT_EQ(item->secondTag(), tc.slides.at(i).kind);
            EXPECT_EQ(item->tag(), QStringLiteral("Live"));
            EXPECT_TRUE(item->isLive());
            EXPECT_FALSE(item->previewing());
            EXPECT_EQ(labelsOf(item), (QStringList{QStringLiteral("Watch"), QStringLiteral("Guide"), QStringLiteral("Next"),
                                                   QStringLiteral("Preview")}))
                << "no Record while recording is not offered";
            ASSERT_TRUE(button(item, QStringLiteral("Next")));
            // The Next button is there in every row; what changes is whether it has an action. It
            // has one as soon as there are more candidates than the one shown, as with two
            // channels in two slots.
            EXPECT_TRUE(waitUntil([&] { return button(item, QStringLiteral("Next"))->hasAction() == tc.slides.at(i).next; }));
        }
    }
}

TEST_F(LiveHeroSlidesTest, NextMovesOnlyItsSlotAndTheOtherTakesWhatIsLeft)
{
    c().set(heroTestRecents, {heroChannel("1", "News One")});
    c().set(heroTestFavourites, {heroChannel("2", "Sport")});
    ASSERT_TRUE(settleSlides(2));
    HeroItem *first = slide(0);
    Q_EMIT button(first, QStringLiteral("Next"))->pressed();
    ASSERT_TRUE(waitUntil([&] { return slide(0)->title() == QLatin1String("Sport"); }));
    EXPECT_EQ(slide(0), first) << "the slot keeps its slide";
    EXPECT_EQ(slide(1)->title(), QStringLiteral("News One"));
    // The candidates are News One and Sport, in that order. Next takes the first slot's pick from
    // 0 to 1, which is Sport. The second slot's pick stays at 0, and its slide changes only
    // because News One is now the first candidate that is not taken.
    EXPECT_EQ(c().read(liveHeroPickProvider(QStringLiteral("live-1"))), 1);
    EXPECT_EQ(c().read(liveHeroPickProvider(QStringLiteral("live-2"))), 0);
}

TEST_F(LiveHeroSlidesTest, PreviewMovesBetweenSlotsAndTheMuteButtonFlipsTheHerosOwnFlag)
{
    c().set(heroTestRecents, {heroChannel("1", "News One")});
    c().set(heroTestFavourites, {heroChannel("2", "Sport")});
    ASSERT_TRUE(settleSlides(2));
    // One button is followed through the whole test, so its object has to survive the changes of
    // its slide. Its label goes from Preview to Unmute to Mute, and back to Preview when the other
    // slot takes over.
    HeroAction *toggle = button(slide(1), QStringLiteral("Preview"));
    ASSERT_TRUE(toggle);
    Q_EMIT toggle->pressed();
    ASSERT_TRUE(waitUntil([&] { return slide(1)->previewing(); }));
    EXPECT_EQ(c().read(heroPreviewSlotProvider), std::optional(QStringLiteral("live-2")));
    EXPECT_EQ(toggle->label(), QStringLiteral("Unmute")) << "a new preview starts muted";
    const auto preview = c().read(liveHeroPreviewProvider);
    ASSERT_TRUE(preview);
    // The key joins the slot, the playlist and the stream, so moving to the other slot gives a
    // different key: live-2 with stream 2 here, live-1 with stream 1 below.
    EXPECT_EQ(preview->key, QStringLiteral("liveHero:live-2:p:2"));

    Q_EMIT toggle->pressed();
    ASSERT_TRUE(waitUntil([&] { return toggle->label() == QLatin1String("Mute"); }));
    EXPECT_FALSE(c().read(homeHeroMutedProvider));
    EXPECT_EQ(c().read(livePreviewMutedProvider), false) << "the Live tab's flag is not the hero's";

    Q_EMIT button(slide(0), QStringLiteral("Preview"))->pressed();
    ASSERT_TRUE(waitUntil([&] { return slide(0)->previewing() && !slide(1)->previewing(); }));
    EXPECT_EQ(toggle->label(), QStringLiteral("Preview"));
    EXPECT_EQ(c().read(liveHeroPreviewProvider)->key, QStringLiteral("liveHero:live-1:p:1"));

    // The shell leaving Home.
    c().set(heroPreviewSlotProvider, std::optional<QString>());
    ASSERT_TRUE(waitUntil([&] { return !slide(0)->previewing(); }));
    EXPECT_FALSE(c().read(liveHeroPreviewProvider));
}

TEST_F(LiveHeroSlidesTest, WatchOpensThePlayerOnTheCandidatesAsRecentlyWatched)
{
    c().set(heroTestRecents, {heroChannel("1", "News One")});
    c().set(heroTestFavourites, {heroChannel("2", "Sport"), heroChannel("3", "Film")});
    ASSERT_TRUE(settleSlides(3));
    Q_EMIT button(slide(1), QStringLiteral("Watch"))->pressed();
    ASSERT_TRUE(waitUntil([&] { return m_opened.size() == 1; }));
    const OpenedLive &opened = m_opened.first();
    ASSERT_TRUE(opened.options.zap);
    const LiveZapContext &zap = *opened.options.zap;
    EXPECT_EQ(zap.sourceLabel, std::optional(QStringLiteral("Recently Watched")));
    // The player gets all three candidates to zap through, not just the pressed one, with the
    // recent channel at 0. Index 1 is Sport, the channel on the pressed slide, and the list is
    // labelled Recently Watched although that slide shows a favourite.
    ASSERT_EQ(zap.entries.size(), 3);
    EXPECT_EQ(zap.index, 1);
    EXPECT_EQ(opened.playable.contentId, std::optional(QStringLiteral("2")));
    EXPECT_EQ(zap.entries.at(0).contentId, std::optional(QStringLiteral("1")));
    EXPECT_EQ(opened.playable.url, m_panel.baseUrl() + QStringLiteral("/live/") + login() + QStringLiteral("/2.ts"));
    EXPECT_FALSE(m_suspendedWhileOpen) << "a slide without the preview suspends nothing";
    EXPECT_TRUE(m_snacks.isEmpty());
}

TEST_F(LiveHeroSlidesTest, WatchFromThePreviewSuspendsItForThreeHundredFiftyMillisecondsFirst)
{
    c().set(heroTestRecents, {heroChannel("1", "News One")});
    ASSERT_TRUE(settleSlides(1));
    c().set(heroPreviewSlotProvider, std::optional(QStringLiteral("live-1")));
    ASSERT_TRUE(waitUntil([&] { return slide(0)->previewing(); }));
    Q_EMIT button(slide(0), QStringLiteral("Watch"))->pressed();
    // Read straight after the signal with no turn of the event loop between, so the suspension has
    // to be set within the press itself and not in a later step.
    EXPECT_TRUE(c().read(liveHeroSuspendedProvider));
    Q_EMIT slide(0)->watch(); // the picture's tap on top of the button: still one player
    // The clock stops one millisecond short of 350 and then takes the last one, which pins the
    // wait exactly. The spin gives a timer that fired too early the chance to show itself before
    // the list is checked.
    m_clock.advanceMs(349);
    spin(50);
    EXPECT_TRUE(m_opened.isEmpty());
    m_clock.advanceMs(1);
    ASSERT_TRUE(waitUntil([&] { return m_opened.size() == 1; }));
    EXPECT_TRUE(m_suspendedWhileOpen) << "the preview stays away while the player is open";
    EXPECT_TRUE(waitUntil([&] { return !c().read(liveHeroSuspendedProvider); })) << "and comes back when it closes";
    // Had the second tap started a wait of its own, 400 ms more would be enough to finish it and a
    // second opening would be recorded.
    m_clock.advanceMs(400);
    spin(50);
    EXPECT_EQ(m_opened.size(), 1);
}

TEST_F(LiveHeroSlidesTest, AChannelWithoutAPlayableGivesTheUnableToPlayNotice)
{
    // A received share not matched to a channel here builds nothing.
    c().set(heroTestRecents, {heroChannel("unresolved:1", "News One")});
    ASSERT_TRUE(settleSlides(1));
    Q_EMIT button(slide(0), QStringLiteral("Watch"))->pressed();
    // The notice is the sign that the press has been dealt with, so only after it does an empty
    // list of openings prove that no player was opened.
    ASSERT_TRUE(waitUntil([&] { return !m_snacks.isEmpty(); }));
    EXPECT_EQ(m_snacks, QStringList{QStringLiteral("Unable to play right now.")});
    EXPECT_TRUE(m_opened.isEmpty());
}

TEST_F(LiveHeroSlidesTest, AFillerTitleOnNowAsksThePooledGuideOnceForThatChannel)
{
    const qint64 now = m_clock.nowMs() / 1000;
    // Replaces the panel's guide reply with a single programme under a filler title. It has 59
    // minutes and 30 seconds to run, which reads as "59m left".
    m_panel.setFault(QStringLiteral("get_simple_data_table"),
                     PanelFault::body(QJsonDocument(QJsonObject{{QStringLiteral("epg_listings"),
                                                                 QJsonArray{panelListing(QStringLiteral("NO LISTING AVAILABLE"),
                                                                                         now - 600, now + 59 * 60 + 30)}}})
                                          .toJson()));
    c().set(heroTestRecents, {heroChannel("7", "Seven")});
    ASSERT_TRUE(settleSlides(1));
    const QString epgPath = MakerServiceStandIn::pathOf(QStringLiteral("epg"));
    // The filler title is what sends the slide to the service's pooled guide. The panel's times
    // are still good, so the time left is shown while the title stays empty and the description
    // falls back to the general sentence.
    ASSERT_TRUE(waitUntil([&] { return m_service.calls(epgPath).size() == 1; }));
    ASSERT_TRUE(waitUntil([&] { return slide(0)->meta().contains(QStringLiteral("  •  59m left")); }))
        << slide(0)->meta().toStdString();
    EXPECT_EQ(slide(0)->programmeTitle(), QString()) << "a filler is no title";
    EXPECT_EQ(slide(0)->description(), QStringLiteral("The channel you watched last, on air right now."));
    const QJsonArray asked = m_service.calls(epgPath).first().json().value(QLatin1String("channels")).toArray();
    ASSERT_EQ(asked.size(), 1);
    EXPECT_EQ(asked.first().toObject().value(QLatin1String("sid")).toString(), QStringLiteral("7"));

    // Rebuilds of the slide (Next, Preview) read the same guide.
    c().set(heroPreviewSlotProvider, std::optional(QStringLiteral("live-1")));
    ASSERT_TRUE(waitUntil([&] { return slide(0)->previewing(); }));
    // A repeated request would come late, if at all, so the loop runs on for a while before the
    // calls are counted again.
    spin(200);
    EXPECT_EQ(m_service.calls(epgPath).size(), 1);
}

TEST_F(LiveHeroSlidesTest, TheTimeLeftCountsDownAndAnEndedProgrammeGivesWayToTheNext)
{
    const qint64 now = m_clock.nowMs() / 1000;
    // Early News has 7530 seconds to run and Late Film starts the second it ends, stopping 14400
    // seconds from now. The sums below rest on these numbers.
    m_panel.setFault(QStringLiteral("get_simple_data_table"),
                     PanelFault::body(QJsonDocument(QJsonObject{{QStringLiteral("epg_listings"),
                                                                 QJsonArray{panelListing(QStringLiteral("Early News"), now - 600,
                                                                                         now + 2 * kHour + 5 * 60 + 30),
                                                                            panelListing(QStringLiteral("Late Film"),
                                                                                         now + 2 * kHour + 5 * 60 + 30,
                                                                                         now + 4 * kHour)}}})
                                          .toJson()));
    c().set(heroTestRecents, {heroChannel("7", "Seven")});
    ASSERT_TRUE(settleSlides(1));
    ASSERT_TRUE(waitUntil([&] { return slide(0)->programmeTitle() == QLatin1String("Early News"); }));
    EXPECT_TRUE(slide(0)->meta().contains(QStringLiteral("  •  2h 5m left  •  Up next: Late Film"))) << slide(0)->meta().toStdString();
    EXPECT_EQ(m_service.calls(MakerServiceStandIn::pathOf(QStringLiteral("epg"))).size(), 0) << "a real title needs no pooled guide";

    // One minute leaves 7470 seconds, which is 2h 4m and a half, so the slide reads "2h 4m". No
    // new guide data is set in between: the line has to follow the clock.
    m_clock.advanceMs(60'000);
    ASSERT_TRUE(waitUntil([&] { return slide(0)->meta().contains(QStringLiteral("  •  2h 4m left")); })) << slide(0)->meta().toStdString();
    // This adds 7500 seconds, for 7560 in all, which is 30 past the end of Early News. Late Film
    // then has 14400 - 7560 = 6840 seconds left, or 1h 54m.
    m_clock.advanceMs((2 * kHour + 5 * 60) * 1000);
    ASSERT_TRUE(waitUntil([&] { return slide(0)->programmeTitle() == QLatin1String("Late Film"); }))
        << slide(0)->programmeTitle().toStdString();
    EXPECT_TRUE(slide(0)->meta().contains(QStringLiteral("  •  1h 54m left"))) << slide(0)->meta().toStdString();
}

TEST_F(LiveHeroSlidesTest, AChannelNameOfAnyTextReachesTheBackdropAsItStands)
{
    QQmlEngine qml;
    prepareEngine(qml);
    // The slides get only m_view, so it needs a QML context for the backdrop to be built as a
    // component. It must be set before settleSlides below builds them.
    QQmlEngine::setContextForObject(&m_view, qml.rootContext());
    // Each of these characters would break out of a string pasted into QML source: the quote ends
    // it, the newline and U+2028 break the line, and the brace closes the item. The name can come
    // out equal only if it travels as a value.
    const QString hostile = QStringLiteral("Quote \" back\\slash\nline\u2028sep } import Evil; Item {");
    c().set(heroTestRecents, {heroChannel("1", hostile)});
    ASSERT_TRUE(settleSlides(1));
    QQmlComponent *backdrop = slide(0)->background();
    ASSERT_TRUE(backdrop);
    ASSERT_FALSE(backdrop->isError()) << backdrop->errorString().toStdString();
    std::unique_ptr<QObject> shown(backdrop->create());
    ASSERT_TRUE(shown) << backdrop->errorString().toStdString();
    EXPECT_EQ(shown->property("channelName").toString(), hostile);
    EXPECT_EQ(shown->property("category").toString(), QStringLiteral("general"));

    // The slot that owns the preview gets the preview's view, named for its slot and channel.
    c().set(heroPreviewSlotProvider, std::optional(QStringLiteral("live-1")));
    // A changed pointer is the sign that the slide has swapped its background. The old component
    // is only compared here and not used again, since it belongs to the slide.
    ASSERT_TRUE(waitUntil([&] { return slide(0)->background() && slide(0)->background() != backdrop; }));
    QQmlComponent *preview = slide(0)->background();
    ASSERT_FALSE(preview->isError()) << preview->errorString().toStdString();
    std::unique_ptr<QObject> previewView(preview->create());
    ASSERT_TRUE(previewView) << preview->errorString().toStdString();
    EXPECT_EQ(previewView->property("previewKey").toString(), QStringLiteral("liveHero:live-1:p:1"));
    // The engine is a local variable and dies at the end of this body, before TearDown. The views
    // and the slides with their components therefore have to go here, while it still exists.
    previewView.reset();
    shown.reset();
    m_slides.reset();
}

} // namespace
} // namespace zv::test
