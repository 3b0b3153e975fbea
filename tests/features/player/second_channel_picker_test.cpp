/*
 * Runs pickSecondChannel from end to end against two fake panels, then tests its sheet controller
 * and catalogue filters directly. Provider overrides replace the sheets, the loading dialog and
 * the snack bar, so a PickerViewer supplies the viewer's choices and records what was shown. A
 * pick goes from the playlist sheet, skipped when there is one playlist, through the channels and
 * their groups to the channel sheet, and ends in a Playable or nothing. The viewer's answers stay
 * set for the next pick until a test changes them.
 */
#include "state/live/live_lists_fixture.h"

#include "data/repositories/favourites_repository.h"
#include "features/player/second_channel_picker.h"
#include "state/favourites/favourite_channels.h"
#include "state/live/live_recents.h"
#include "state/live/other_playlist_catalogue.h"
#include "widgets/snack_bar.h"

#include <QSignalSpy>

namespace zv::test {
namespace {

const QString streamsAction = QStringLiteral("get_live_streams");
const QString categoriesAction = QStringLiteral("get_live_categories");

// What the viewer does with the picker's sheets, and what the sheets were shown.
struct PickerViewer
{
    // The playlist sheet's answer: a row, or none for closing it.
    std::optional<int> playlistRow = 0;
    QList<SecondChannelPlaylistRow> playlistRows;
    int playlistSheets = 0;
    // In the channel sheet: the group to choose first (by label, none for the first) and the
    // channel to pick (by name, none for closing the sheet).
    std::optional<QString> group;
    std::optional<QString> channel;
    int channelSheets = 0;
    // The groups' labels and the channels listed in the chosen group, as the sheet showed them.
    QStringList groupLabels;
    QStringList listed;
    // Texts gather over all picks of a test, while loadingOpen goes up when a dialog opens and
    // down when its closer runs, so 0 means that each one was closed.
    QStringList loading;
    int loadingOpen = 0;
    QStringList toasts;

    // Plays the viewer inside the channel sheet. The labels are recorded first because the chosen
    // group is looked up among them, so a test must name one that exists. The rows are read after
    // that choice, so listed holds the chosen group's channels only. A channel that is not listed
    // is not picked, which ends like closing the sheet.
    void act(SecondChannelPickerController &sheet)
    {
        ++channelSheets;
        groupLabels.clear();
        for (const ChannelGroup &g : sheet.groups())
            groupLabels.append(g.label);
        if (group)
            sheet.chooseGroup(int(groupLabels.indexOf(*group)));
        listed.clear();
        for (int row = 0; row < sheet.channelRows()->rowCount(); ++row)
            listed.append(sheet.channelRows()->at(row).label);
        if (channel && listed.contains(*channel))
            sheet.pick(int(listed.indexOf(*channel)));
    }
};

// A free function and not a coroutine lambda: parameters are copied into the coroutine frame,
// while a lambda's captures stay in the lambda object and can be gone when a body resumes.
QCoro::Task<std::optional<int>> answerPlaylistSheet(PickerViewer *viewer, QList<SecondChannelPlaylistRow> rows)
{
    ++viewer->playlistSheets;
    viewer->playlistRows = rows;
    co_return viewer->playlistRow;
}

// Returns no value, since the choice travels in the controller, where picked() holds it. The
// QPointer turns null if the controller is destroyed, and then nothing is recorded.
QCoro::Task<void> answerChannelSheet(PickerViewer *viewer, QPointer<SecondChannelPickerController> sheet)
{
    if (sheet)
        viewer->act(*sheet);
    co_return;
}

// The active playlist "p" on the fixture's panel; "q" on a second panel. Stream id 1 is on both.
class SecondChannelPicker : public LiveListsTest
{
protected:
    void SetUp() override
    {
        LiveListsTest::SetUp();
        m_panel.setAnswer(categoriesAction, {}, categoriesJson({{"10", "News"}, {"20", "Sport"}}));
        // An empty second argument answers the request for the whole list, a category id the
        // request for that category alone. The answers have to agree, so a change here needs the
        // same change under 10 and 20. Film Four has no category and appears in neither.
        m_panel.setAnswer(streamsAction, {},
                          streamsJson({{"1", "BBC News", "10"}, {"2", "Sky Sports", "20"}, {"3", "news 24", "10"}, {"4", "Film Four", ""}}));
        m_panel.setAnswer(streamsAction, QStringLiteral("10"), streamsJson({{"1", "BBC News", "10"}, {"3", "news 24", "10"}}));
        m_panel.setAnswer(streamsAction, QStringLiteral("20"), streamsJson({{"2", "Sky Sports", "20"}}));
        // The channels differ in how they can be left out: 8 sits in the adult category 60, 9 is
        // hidden by its own id and 11 through category 70. Category 80 has no channels, and 12 has
        // no category. Id 1 repeats the first panel's id under another name, so mixed-up playlists
        // show in the name.
        m_second.setAnswer(categoriesAction, {},
                           categoriesJson({{"50", "World"}, {"60", "XXX Adult"}, {"70", "Kept Away"}, {"80", "Empty"}}));
        m_second.setAnswer(streamsAction, {},
                           streamsJson({{"1", "B One", "50"}, {"7", "NEWS Global", "50"}, {"8", "Hot", "60"},
                                        {"9", "Hidden B", "50"}, {"11", "Away One", "70"}, {"12", "Loose", ""}}));
        m_second.setAnswer(streamsAction, QStringLiteral("50"),
                           streamsJson({{"1", "B One", "50"}, {"7", "NEWS Global", "50"}, {"9", "Hidden B", "50"}}));
        addPanel();
    }

    std::vector<Override> liveExtraOverrides() override
    {
        PickerViewer *viewer = &m_viewer;
        std::vector<Override> extra;
        extra.push_back(secondChannelSheetsProvider.overrideWith([viewer](Ref &) {
            SecondChannelSheets sheets;
            sheets.pickPlaylist = [viewer](QObject *, QList<SecondChannelPlaylistRow> rows) {
                return answerPlaylistSheet(viewer, std::move(rows));
            };
            sheets.pickChannel = [viewer](QObject *, QPointer<SecondChannelPickerController> sheet) {
                return answerChannelSheet(viewer, std::move(sheet));
            };
            // The returned function closes the dialog, and the picker has to call it once for each
            // opening.
            sheets.showLoading = [viewer](QObject *, QString text) -> std::function<void()> {
                viewer->loading.append(text);
                ++viewer->loadingOpen;
                return [viewer] { --viewer->loadingOpen; };
            };
            return sheets;
        }));
        extra.push_back(playerSnackProvider.overrideWithValue(PlayerSnack(
            [viewer](QObject *, QString text, std::chrono::milliseconds) { viewer->toasts.append(text); })));
        return extra;
    }

    void addSecond() { addPanelPlaylist(m_second, QStringLiteral("q"), false, 1); }
    // The count includes the fixture's own playlist p, so it is 1 for p alone and 2 once q is
    // added.
    void ready(int playlists)
    {
        waitForPlaylists(playlists);
        waitForActiveRepo();
    }

    void favourite(const QString &playlistId, const QString &id, const QString &title)
    {
        FavouriteItem item;
        item.contentType = QStringLiteral("channel");
        item.contentId = id;
        item.playlistId = playlistId;
        item.title = OptText(title);
        runTask(c().read(favouritesRepositoryProvider)->add(item));
    }
    // Writes the history row straight into the database with a time the test chooses, so the order
    // of the recents does not depend on the real clock.
    void watched(const QString &playlistId, const QString &id, const QString &title, qint64 atMs)
    {
        runTask(db().upsertHistory({.profileId = QStringLiteral("default"), .contentType = QStringLiteral("channel"),
                                    .contentId = id, .playlistId = playlistId, .watchedAt = atMs, .title = title}));
    }
    // The ids become the whole stored set of that one playlist. The revision is bumped after the
    // write, so that a reader woken by it finds the new ids.
    void hide(const QString &base, const QString &playlistId, const QStringList &ids)
    {
        m_prefs->setStringList(hiddenSetKey(base, playlistId), ids);
        bumpHiddenRevision();
    }
    // Until the favourites and the recents show `count` channels each.
    void settleNeighbours(qsizetype favourites, qsizetype recents)
    {
        // A pick made while these lists still load could miss its group. A failed ASSERT leaves
        // only this helper, and the calling test runs on.
        ASSERT_TRUE(waitUntil([&] {
            const auto f = c().read(favouriteChannelsProvider);
            const auto r = c().read(recentlyWatchedChannelsProvider);
            return !f.isLoading() && f.valueOr({}).size() == favourites && !r.isLoading() && r.valueOr({}).size() == recents;
        }));
    }

    // The address has a host of its own, unlike those built from either panel, so a test can tell
    // a Playable taken from the zap list from one built anew. Both panels have a channel with
    // content id 1.
    static Playable leftOn(const QString &playlistId, const QString &title = QStringLiteral("BBC News"))
    {
        Playable left;
        left.title = title;
        left.kind = PlayKind::live;
        left.contentId = QStringLiteral("1");
        left.playlistId = playlistId;
        left.url = QStringLiteral("http://zap.example/1.ts");
        return left;
    }
    std::optional<Playable> pick(const Playable &left, const QList<Playable> &zap = {})
    {
        return runTask(pickSecondChannel(nullptr, c(), left, zap));
    }
    // Uses the panel's own base address and login, so the same id gives a different address for
    // each panel and shows which line a channel plays on.
    static QString liveUrl(const XtreamPanel &panel, const QString &id)
    {
        const auto account = panel.account();
        return StreamUrlBuilder::live({panel.baseUrl(), account.username, account.password}, id);
    }

    XtreamPanel m_second;
    PickerViewer m_viewer;
};

TEST_F(SecondChannelPicker, OnePlaylistSkipsThePlaylistSheetAndTwoPutTheLeftChannelsFirst)
{
    ready(1);
    // There is no history or favourite yet, so the first group is All channels, which also holds
    // this uncategorised channel.
    m_viewer.channel = QStringLiteral("Film Four");
    ASSERT_TRUE(pick(leftOn(QStringLiteral("p"))));
    EXPECT_EQ(m_viewer.playlistSheets, 0);

    addSecond();
    ready(2);
    m_viewer.playlistRow = std::nullopt;
    // The left channel is now on q while p is the active playlist; q comes first because the order
    // follows the left channel.
    EXPECT_FALSE(pick(leftOn(QStringLiteral("q"))));
    ASSERT_EQ(m_viewer.playlistRows.size(), 2);
    EXPECT_EQ(m_viewer.playlistRows[0].id, QStringLiteral("q"));
    EXPECT_TRUE(m_viewer.playlistRows[0].samePlaylist);
    EXPECT_EQ(m_viewer.playlistRows[1].id, QStringLiteral("p"));
    EXPECT_FALSE(m_viewer.playlistRows[1].samePlaylist);
    EXPECT_EQ(m_viewer.channelSheets, 1) << "closing the playlist sheet shows no channel sheet";
}

TEST_F(SecondChannelPicker, ASamePlaylistPickPlaysOnItsOwnLine)
{
    addSecond();
    ready(2);
    favourite(QStringLiteral("p"), QStringLiteral("2"), QStringLiteral("Sky Sports"));
    // Shares id 1 with zapOne on p, so the last case below fails if zap entries are matched by id
    // without the playlist.
    favourite(QStringLiteral("q"), QStringLiteral("1"), QStringLiteral("B One"));
    settleNeighbours(2, 0);

    Playable zapOne = leftOn(QStringLiteral("p"));
    // Only this zap entry carries headers, which makes them a mark that the entry came through
    // unchanged.
    zapOne.headers = {{QStringLiteral("Referer"), QStringLiteral("http://zap.example/")}};
    Playable zapThree = leftOn(QStringLiteral("p"), QStringLiteral("news 24"));
    zapThree.contentId = QStringLiteral("3");
    zapThree.url = QStringLiteral("http://zap.example/3.ts");
    const QList<Playable> zap{zapOne, zapThree};

    struct Case
    {
        const char *what;
        QString group;
        QString channel;
        QString url;
        QString playlistId;
        bool headers;
    };
    const QList<Case> cases{
        {"a zap entry as it stands", "all_channels", "news 24", "http://zap.example/3.ts", "p", false},
        {"a zap entry keeps its headers", "all_channels", "BBC News", "http://zap.example/1.ts", "p", true},
        {"a favourite outside the zap list", "favourites", "Sky Sports", liveUrl(m_panel, "2"), "p", false},
        {"another line's favourite with a zap entry's id", "favourites", "B One", liveUrl(m_second, "1"), "q", false},
    };
    for (const Case &c : cases) {
        m_viewer.group = c.group;
        m_viewer.channel = c.channel;
        const std::optional<Playable> second = pick(leftOn(QStringLiteral("p")), zap);
        ASSERT_TRUE(second) << c.what;
        EXPECT_EQ(second->url, c.url) << c.what;
        EXPECT_EQ(second->playlistId.value_or(QString()), c.playlistId) << c.what;
        EXPECT_EQ(second->kind, PlayKind::live) << c.what;
        EXPECT_EQ(!second->headers.isEmpty(), c.headers) << c.what;
        // Zap entries are done once address and headers match; the checks below concern Playables
        // built from a panel's login. A wrong address has already failed above and skips them as
        // well.
        if (second->url != c.url || c.url.startsWith(u"http://zap"))
            continue;
        EXPECT_EQ(second->title, c.channel) << c.what;
        EXPECT_TRUE(c.url.endsWith(u'/' + second->contentId.value_or(QString()) + QStringLiteral(".ts"))) << c.what;
        EXPECT_FALSE(second->uaFallback) << c.what;
        EXPECT_TRUE(second->subtitles.isEmpty()) << c.what;
    }
    EXPECT_EQ(m_viewer.loadingOpen, 0) << "every loading dialog closed";
}

TEST_F(SecondChannelPicker, TheActivePlaylistsGroupsComeInTheirOrderJudgedOnTheirOwnLines)
{
    addSecond();
    ready(2);
    // An empty list still offers All channels.
    const QList<ChannelGroup> bare = runTask(buildGroups(c(), {}));
    ASSERT_FALSE(bare.isEmpty());
    EXPECT_EQ(bare.first().label, QStringLiteral("all_channels"));
    EXPECT_TRUE(bare.first().channels.isEmpty());

    watched(QStringLiteral("q"), QStringLiteral("7"), QStringLiteral("NEWS Global"), 1'700'000'002'000);
    watched(QStringLiteral("q"), QStringLiteral("1"), QStringLiteral("B One"), 1'700'000'001'000);
    favourite(QStringLiteral("p"), QStringLiteral("2"), QStringLiteral("Sky Sports"));
    // Settled before anything is hidden, so both recents are known to be there, and the single one
    // in the group below is the effect of hiding 7.
    settleNeighbours(1, 2);
    // 7 is hidden on q, its own line; 1 only on p.
    hide(hiddenChannelsKey, QStringLiteral("q"), {"7"});
    // Hides 1 on the active playlist p, where it is BBC News: 4 channels less 1 are the 3 waited
    // for. The recent q|1 has the same id but stays, because its own playlist hides only 7.
    runTask(c().read(hiddenChannelsProvider.notifier()).hide(QStringLiteral("1")));
    ASSERT_TRUE(waitUntil([&] { return c().read(liveChannelsProvider(QString())).valueOr({}).size() == 3; }));

    const QList<ChannelGroup> groups = runTask(buildGroups(c(), c().read(liveChannelsProvider(QString())).valueOr({})));
    QStringList labels;
    for (const ChannelGroup &g : groups)
        labels.append(g.label);
    EXPECT_EQ(labels, (QStringList{"recently_watched", "favourites", "all_channels", "News", "Sport"}));
    ASSERT_EQ(groups[0].channels.size(), 1);
    EXPECT_EQ(groups[0].channels.first().identity(), QStringLiteral("q|1"));
    EXPECT_EQ(namesOf(groups[3].channels), QStringList{"news 24"});
}

TEST_F(SecondChannelPicker, AnotherPlaylistIsFetchedOnceAndNeverListsWhatItHides)
{
    addSecond();
    ready(2);
    // Of q's six channels, 9 goes by its id, 11 with category 70 and 8 with the adult category,
    // which leaves 1, 7 and 12.
    hide(hiddenChannelsKey, QStringLiteral("q"), {"9"});
    hide(hiddenLiveCategoriesKey, QStringLiteral("q"), {"70"});
    m_viewer.playlistRow = 1;
    m_viewer.channel = QStringLiteral("NEWS Global");

    const std::optional<Playable> second = pick(leftOn(QStringLiteral("p")));
    ASSERT_TRUE(second);
    EXPECT_EQ(second->url, liveUrl(m_second, "7"));
    EXPECT_EQ(second->playlistId.value_or(QString()), QStringLiteral("q"));
    // Adult content is hidden: the adult category and its channel go too.
    EXPECT_EQ(m_viewer.listed, (QStringList{"B One", "NEWS Global", "Loose"}));
    // Category 80 has no channels and so gets no group, and the uncategorised channel 12 is listed
    // only under All channels.
    EXPECT_EQ(m_viewer.groupLabels, (QStringList{"all_channels", "World"}));
    EXPECT_EQ(m_viewer.loading.value(0), QStringLiteral("Loading q…"));
    EXPECT_EQ(m_viewer.loadingOpen, 0);

    // The number of stream requests in the first pick is left open, so the count is compared
    // before and after the second pick. The categories must have been asked for exactly once over
    // both.
    const int streamRequests = m_second.requestCount(streamsAction);
    ASSERT_TRUE(pick(leftOn(QStringLiteral("p"))));
    EXPECT_EQ(m_second.requestCount(streamsAction), streamRequests) << "kept for the run";
    EXPECT_EQ(m_second.requestCount(categoriesAction), 1);
}

TEST_F(SecondChannelPicker, CategoriesThatFailWhileAdultContentIsHiddenOfferNothingAndAreAskedForAgain)
{
    addSecond();
    ready(2);
    // The streams still load, but without categories an adult channel such as 8 cannot be told
    // from the rest, so the picker offers nothing.
    m_second.setFault(categoriesAction, PanelFault::serverError());
    m_viewer.playlistRow = 1;
    m_viewer.channel = QStringLiteral("B One");

    EXPECT_FALSE(pick(leftOn(QStringLiteral("p"))));
    EXPECT_EQ(m_viewer.toasts, QStringList{"No channels match"});
    EXPECT_EQ(m_viewer.channelSheets, 0);
    // Taken after the failed pick. A higher count at the end shows that the empty result was not
    // kept and that the streams are fetched again along with the categories.
    const int streamRequests = m_second.requestCount(streamsAction);

    m_second.clearFaults();
    ASSERT_TRUE(pick(leftOn(QStringLiteral("p"))));
    EXPECT_GT(m_second.requestCount(streamsAction), streamRequests);
}

TEST_F(SecondChannelPicker, APlaylistWithoutAPanelLoginGivesNothing)
{
    addSecond();
    addM3u(QStringLiteral("m"), false, 2);
    ready(3);
    // Another playlist that is a plain M3U list offers no channels.
    m_viewer.playlistRow = 2;
    m_viewer.channel = QStringLiteral("B One");
    EXPECT_FALSE(pick(leftOn(QStringLiteral("p"))));
    EXPECT_EQ(m_viewer.toasts, QStringList{"No channels match"});

    // A recent channel of that list, outside the zap list, opens nothing and says nothing.
    watched(QStringLiteral("m"), QStringLiteral("5"), QStringLiteral("From M3U"), 1'700'000'000'000);
    settleNeighbours(0, 1);
    // Cleared so that the first pick's message cannot be taken for one from the next. Row 0 is p,
    // whose recents group crosses playlists and lists m's channel; that channel has neither a
    // panel login to build an address from nor a zap entry to supply one.
    m_viewer.toasts.clear();
    m_viewer.playlistRow = 0;
    m_viewer.group = QStringLiteral("recently_watched");
    m_viewer.channel = QStringLiteral("From M3U");
    EXPECT_FALSE(pick(leftOn(QStringLiteral("p"))));
    EXPECT_EQ(m_viewer.listed, QStringList{"From M3U"});
    EXPECT_TRUE(m_viewer.toasts.isEmpty());
}

// An empty category leaves categoryId unset, which gives a channel that belongs to no category.
zv::LiveChannel channel(const QString &id, const QString &name, const QString &category)
{
    LiveChannelFields fields;
    fields.streamId = id;
    fields.name = name;
    if (!category.isEmpty())
        fields.categoryId = category;
    return zv::LiveChannel(std::move(fields));
}

QStringList rowLabels(const SecondChannelRows &rows)
{
    QStringList out;
    for (int i = 0; i < rows.rowCount(); ++i)
        out.append(rows.at(i).label);
    return out;
}

TEST(SecondChannelSheet, SearchMatchesAnyCaseKeepsTheTitleAndAGroupChoiceClearsIt)
{
    const QList<zv::LiveChannel> all{channel("1", "BBC News", "10"), channel("2", "Sky Sports", "20"),
                                     channel("3", "news 24", "10"), channel("4", "Newsround", ""), channel("5", "Film", "")};
    const QList<Category> categories{Category({.categoryId = "10", .categoryName = "News"}),
                                     Category({.categoryId = "20", .categoryName = "Sport"}),
                                     Category({.categoryId = "30", .categoryName = "Empty"})};
    // The last argument is the title of the channel on the left, and the row of that name, index
    // 4, is the one marked onTheLeft. Category 30 has no channels and yields no group.
    SecondChannelPickerController sheet(all, QStringLiteral("Home"), groupsFromCategories(all, categories), QStringLiteral("Film"));
    EXPECT_EQ(sheet.title(), QStringLiteral("Home — 5 channels"));
    EXPECT_EQ(sheet.searchHint(), QStringLiteral("Search Home"));
    EXPECT_TRUE(sheet.channelRows()->at(4).onTheLeft);
    EXPECT_FALSE(sheet.channelRows()->at(0).onTheLeft);

    // The text is trimmed and lower-cased before it is stored. A match may stand anywhere in the
    // name: at the end of BBC News, at the start of Newsround.
    sheet.setSearch(QStringLiteral("  NEWS "));
    EXPECT_EQ(sheet.searchText(), QStringLiteral("news"));
    EXPECT_EQ(rowLabels(*sheet.channelRows()), (QStringList{"BBC News", "news 24", "Newsround"}));
    EXPECT_EQ(sheet.title(), QStringLiteral("Home — 5 channels"));

    sheet.showGroups();
    ASSERT_TRUE(sheet.groupView());
    QStringList counted;
    for (int i = 0; i < sheet.groupRows()->rowCount(); ++i)
        counted.append(sheet.groupRows()->at(i).label + u'=' + QString::number(sheet.groupRows()->at(i).count));
    // Counts cover whole groups and ignore the running search: it matches three channels, yet All
    // channels still says 5.
    EXPECT_EQ(counted, (QStringList{"all_channels=5", "News=2", "Sport=1"}));
    EXPECT_TRUE(sheet.groupRows()->at(0).selected);

    QSignalSpy cleared(&sheet, &SecondChannelPickerController::searchCleared);
    sheet.chooseGroup(1);
    EXPECT_FALSE(sheet.groupView());
    EXPECT_TRUE(sheet.searchText().isEmpty());
    EXPECT_EQ(cleared.size(), 1);
    EXPECT_EQ(sheet.groupLabel(), QStringLiteral("News"));
    EXPECT_EQ(rowLabels(*sheet.channelRows()), (QStringList{"BBC News", "news 24"}));

    QSignalSpy closing(&sheet, &SecondChannelPickerController::closeRequested);
    // Row numbers refer to the list as filtered now: row 1 of News is id 3, while row 1 of the
    // full list is id 2.
    sheet.pick(1);
    ASSERT_TRUE(sheet.picked());
    EXPECT_EQ(sheet.picked()->streamId(), QStringLiteral("3"));
    EXPECT_EQ(closing.size(), 1);
}

TEST(SecondChannelCatalogue, AdultAndHiddenFiltersOfAnotherPlaylist)
{
    const QList<zv::LiveChannel> all{channel("1", "One", "50"), channel("2", "Two", "60"), channel("3", "[x] Three", ""),
                                     channel("4", "Four", "")};
    const QList<Category> categories{Category({.categoryId = "50", .categoryName = "World"}),
                                     Category({.categoryId = "60", .categoryName = "Adult Night"})};
    struct Case
    {
        const char *what;
        AdultVisibility visibility;
        QList<Category> categories;
        QStringList channels;
        int categoriesLeft;
    };
    // With adult content hidden, 2 goes by its category and 3 by its title, while 4 stays although
    // it has no category. When the category list itself is empty, even 1 and 4 go, because no
    // channel can be judged by its category.
    for (const Case &c : {Case{"visible: as it stands", AdultVisibility::visible, categories, {"One", "Two", "[x] Three", "Four"}, 2},
                          Case{"hidden: adult categories and titles go", AdultVisibility::hidden, categories, {"One", "Four"}, 1},
                          Case{"hidden without categories: nothing", AdultVisibility::hidden, {}, {}, 0}}) {
        const OtherPlaylistCatalogue safe = adultSafeOtherCatalogue(all, c.categories, c.visibility, false);
        QStringList names;
        for (const zv::LiveChannel &ch : safe.channels)
            names.append(ch.name());
        EXPECT_EQ(names, c.channels) << c.what;
        EXPECT_EQ(safe.categories.size(), c.categoriesLeft) << c.what;
    }

    // A playlist's own set replaces the fallback and is not added to it: 4 goes, while 1 stays
    // although the fallback names it.
    HiddenByPlaylist hiddenChannels;
    hiddenChannels.byPlaylist.insert(QStringLiteral("q"), {QStringLiteral("4")});
    hiddenChannels.fallback = {QStringLiteral("1")};
    HiddenByPlaylist hiddenCategories;
    // Hiding category 60 takes channel 2 with it. Channel 3 stays, as this filter does not judge
    // adult titles.
    hiddenCategories.byPlaylist.insert(QStringLiteral("q"), {QStringLiteral("60")});
    const OtherPlaylistCatalogue shown = hiddenSafeOtherCatalogue(all, categories, QStringLiteral("q"), hiddenCategories, hiddenChannels);
    QStringList names;
    for (const zv::LiveChannel &ch : shown.channels)
        names.append(ch.name());
    EXPECT_EQ(names, (QStringList{"One", "[x] Three"})) << "q's own sets, not the fallback";
    ASSERT_EQ(shown.categories.size(), 1);
    EXPECT_EQ(shown.categories.first().categoryId(), QStringLiteral("50"));
}

} // namespace
} // namespace zv::test
