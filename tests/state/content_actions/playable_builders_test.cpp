/*
 * Builds playables for channels, films, episodes and catch-up slots, and checks the address,
 * labels and history fields that result. Small factory functions make the catalogue items; a
 * playlist is added and awaited first, since a builder takes the login from the item's owner or,
 * in some cases, from the active playlist. Panel faults and a fake clock bring about slow answers,
 * and the last test closes the scope while a build is still under way.
 */
#include "state/content_actions/playable_builders.h"

#include "content_actions_fixture.h"

#include "data/repositories/content_repository.h"
#include "data/repositories/history_repository.h"

#include <functional>

using namespace std::chrono;

namespace zv::test {
namespace {

// With no `streamUrl` the channel can only be played through a login or a catalogue entry; with
// one it plays its own address. An empty `playlistId` stands for a channel whose owner is not
// known.
LiveChannel channel(const QString &streamId, std::optional<QString> playlistId, std::optional<QString> streamUrl = std::nullopt,
                    QMap<QString, QString> headers = {})
{
    LiveChannelFields f;
    f.streamId = streamId;
    f.name = QStringLiteral("Channel ") + streamId;
    f.streamIcon = QStringLiteral("http://img.example/") + streamId + QStringLiteral(".png");
    f.categoryId = QStringLiteral("3");
    f.playlistId = std::move(playlistId);
    f.streamUrl = std::move(streamUrl);
    f.streamHeaders = std::move(headers);
    return LiveChannel(f);
}

// The year and the 5400 s length are fixed, and tests expect them back as the subtitle "2021" and
// the duration. Without `ext` the film has no container extension, and the builder falls back to
// mp4.
Movie film(const QString &id, const QString &name, std::optional<QString> ext = std::nullopt,
           std::optional<QString> categoryId = std::nullopt)
{
    MovieFields f;
    f.streamId = id;
    f.name = name;
    f.year = QStringLiteral("2021");
    f.containerExtension = std::move(ext);
    f.categoryId = std::move(categoryId);
    f.durationSecs = 5400;
    f.playlistId = QStringLiteral("p");
    return Movie(f);
}

Series series()
{
    SeriesFields f;
    f.seriesId = QStringLiteral("5001");
    f.name = QStringLiteral("The Show");
    f.cover = QStringLiteral("http://img.example/show.jpg");
    f.categoryId = QStringLiteral("201");
    f.playlistId = QStringLiteral("p");
    return Series(f);
}

Episode episode(const QString &id, std::optional<qint64> number, std::optional<QString> title,
                std::optional<QString> streamUrl = std::nullopt)
{
    EpisodeFields f;
    f.id = id;
    f.season = 1;
    f.episodeNum = number;
    f.title = std::move(title);
    f.containerExtension = QStringLiteral("mkv");
    f.durationSecs = 2400;
    f.bitrate = 3200;
    f.streamUrl = std::move(streamUrl);
    return Episode(f);
}

// `panelStart` is the start as the panel writes it, and the catch-up address is made from that
// text, not from `f.start`. The length comes from start and stop: 30 minutes put stop 1800 s after
// start, 0 makes them equal.
EpgProgramme programme(std::optional<QString> panelStart, qint64 minutes)
{
    EpgProgrammeFields f;
    f.title = QStringLiteral("Late News");
    f.start = 1'709'669'700;
    f.stop = f.start + minutes * 60;
    f.panelStart = std::move(panelStart);
    return EpgProgramme(f);
}

class PlayableBuildersTest : public ContentActionsTest
{
protected:
    std::optional<Playable> live(const LiveChannel &ch, std::shared_ptr<LiveLoginCache> cache = {})
    {
        return runTask(buildLivePlayable(c(), ch, std::move(cache), QStringLiteral("Evening News")));
    }
};

TEST_F(PlayableBuildersTest, APanelChannelPlaysFromItsLoginWithReservedCharactersEncoded)
{
    // The account is changed before addPanel(), which copies the login into the secret store.
    // Changed afterwards, the panel and the stored login would differ.
    auto account = m_panel.account();
    account.username = QStringLiteral("us er@home");
    account.password = QStringLiteral("pa/ss#1");
    m_panel.setAccount(account);
    addPanel();
    waitForPlaylists(1);

    const auto p = live(channel(QStringLiteral("1001"), QStringLiteral("p")));
    ASSERT_TRUE(p);
    // Space, "@", "/" and "#" become %20, %40, %2F and %23. Left as it is, the slash in the
    // password would split it into two path segments and the "#" would cut the address short.
    EXPECT_EQ(p->url, m_panel.baseUrl() + QStringLiteral("/live/us%20er%40home/pa%2Fss%231/1001.ts"));
    EXPECT_EQ(p->kind, PlayKind::live);
    EXPECT_EQ(p->title, QStringLiteral("Channel 1001"));
    EXPECT_EQ(p->subtitle, QStringLiteral("Evening News"));
    EXPECT_EQ(p->contentId, QStringLiteral("1001"));
    EXPECT_EQ(p->playlistId, QStringLiteral("p"));
    EXPECT_EQ(p->categoryId, QStringLiteral("3"));
    EXPECT_FALSE(p->uaFallback);
    EXPECT_TRUE(p->headers.isEmpty());
    EXPECT_FALSE(p->tracksHistory());
}

// The owner "gone" has no row among the playlists, so the active login takes over and the playable
// names "p" as its playlist instead.
TEST_F(PlayableBuildersTest, ABatchSharesOneLoginAndADeletedOwnerFallsBackToTheActiveLogin)
{
    addPanel();
    waitForPlaylists(1);
    auto cache = std::make_shared<LiveLoginCache>();
    // Both builds are started before either is awaited, so the second meets the shared cache while
    // the first may still be looking up the login.
    auto first = buildLivePlayable(c(), channel(QStringLiteral("1001"), QStringLiteral("gone")), cache);
    auto second = buildLivePlayable(c(), channel(QStringLiteral("1002"), QStringLiteral("gone")), cache);
    const auto a = runTask(std::move(first));
    const auto b = runTask(std::move(second));
    ASSERT_TRUE(a && b);
    EXPECT_EQ(a->url, m_panel.baseUrl() + QStringLiteral("/live/") + login() + QStringLiteral("/1001.ts"));
    EXPECT_EQ(b->url, m_panel.baseUrl() + QStringLiteral("/live/") + login() + QStringLiteral("/1002.ts"));
    EXPECT_EQ(a->playlistId, QStringLiteral("p")) << "the active playlist's login owns it";
}

TEST_F(PlayableBuildersTest, AnExistingOwnerWithoutLoginNeverBorrowsTheActiveLogin)
{
    addPanel();
    addM3u(QStringLiteral("m"), false, 1);
    waitForPlaylists(2);
    // "m" does exist but has no panel login, and that ends the matter: the active panel "p" is not
    // tried, because stream 1001 there would be another channel. Only an owner that no longer
    // exists falls back.
    EXPECT_FALSE(live(channel(QStringLiteral("1001"), QStringLiteral("m"))));
}

TEST_F(PlayableBuildersTest, AnM3uChannelPlaysItsOwnUrlWithTheHeadersThatCanBeSent)
{
    addM3u(QStringLiteral("m"), true, 0);
    waitForPlaylists(1);
    // Two of the four headers are dropped. A header name cannot hold a space, and a line break
    // inside a value would start another header line when sent.
    const QMap<QString, QString> headers{
        {QStringLiteral("Referer"), QStringLiteral("http://site.example/")},
        {QStringLiteral("User-Agent"), QStringLiteral("Box/1.0")},
        {QStringLiteral("Bad Name"), QStringLiteral("x")},
        {QStringLiteral("X-Split"), QStringLiteral("a\r\nInjected: 1")},
    };
    const auto p = live(channel(QStringLiteral("77"), std::nullopt, QStringLiteral("http://cdn.example/live/77.m3u8"), headers));
    ASSERT_TRUE(p);
    EXPECT_EQ(p->url, QStringLiteral("http://cdn.example/live/77.m3u8"));
    EXPECT_EQ(p->headers, (QMap<QString, QString>{{QStringLiteral("Referer"), QStringLiteral("http://site.example/")},
                                                  {QStringLiteral("User-Agent"), QStringLiteral("Box/1.0")}}));
    // Set for a channel that plays its own address; the panel channel above leaves it false.
    EXPECT_TRUE(p->uaFallback);
    EXPECT_EQ(p->playlistId, QStringLiteral("m")) << "the active playlist stands in for a missing owner";
    EXPECT_EQ(p->contentId, QStringLiteral("77"));
}

TEST_F(PlayableBuildersTest, AddressesThatAreNotStreamsAndUnresolvedSharesAreNotPlayable)
{
    addM3u(QStringLiteral("m"), true, 0);
    waitForPlaylists(1);
    // A local file, a bare path and the player's own edl and lavfi schemes are all refused.
    // Channels and films go through different builders, so each address is tried on both.
    for (const char *url : {"file:///etc/passwd", "edl://a.ts", "lavfi://sine", "/home/user/x.ts"}) {
        EXPECT_FALSE(live(channel(QStringLiteral("1"), QStringLiteral("m"), QString::fromLatin1(url)))) << url;
        MovieFields f = film(QStringLiteral("9"), QStringLiteral("Film")).fields();
        f.streamUrl = QString::fromLatin1(url);
        EXPECT_FALSE(runTask(buildVodPlayable(c(), Movie(f)))) << url;
    }
    // The address alone would be playable here; it is the "unresolved:" prefix of the stream id
    // that stops it.
    EXPECT_FALSE(live(channel(QStringLiteral("unresolved:Sky News"), std::nullopt, QStringLiteral("http://cdn.example/1.ts"))));
}

TEST_F(PlayableBuildersTest, AChannelWithoutLoginOrAddressIsFoundInItsCatalogue)
{
    // Demo mode supplies a catalogue without any playlist row, hence the wait for 0 playlists.
    c().set(demoModeProvider, true);
    waitForPlaylists(0);
    auto pending = c().read(contentRepoForActivePlaylistProvider.future());
    const auto repo = runTask(std::move(pending));
    ASSERT_TRUE(repo);
    const QList<LiveChannel> all = runTask(repo->liveStreams());
    ASSERT_FALSE(all.isEmpty());
    const LiveChannel &known = all.first();
    ASSERT_TRUE(known.streamUrl());

    // Only the stream id is filled in, so address, title and picture have to come from the
    // catalogue entry with that id. When no entry has it, as with "no-such-stream", nothing is
    // built.
    LiveChannelFields bare;
    bare.streamId = known.streamId();
    bare.name = QString();
    const auto p = live(LiveChannel(bare));
    ASSERT_TRUE(p);
    EXPECT_EQ(p->url, *known.streamUrl());
    EXPECT_EQ(p->title, known.name()) << "a nameless channel takes the catalogue's name";
    EXPECT_EQ(p->imageUrl, known.streamIcon());
    EXPECT_TRUE(p->uaFallback);

    bare.streamId = QStringLiteral("no-such-stream");
    EXPECT_FALSE(live(LiveChannel(bare)));
}

TEST_F(PlayableBuildersTest, AdultByOwnFlagCategoryOrTitle)
{
    addM3u(QStringLiteral("m"), true, 0);
    waitForPlaylists(1);
    contentActionHooks().adultCategoryIds = [](ProviderContainer &) { return std::optional<QSet<QString>>(QSet<QString>{QStringLiteral("9")}); };
    struct Case
    {
        bool flag;
        QString category;
        QString name;
        bool adult;
    };
    // Each of the first three rows turns on one sign only, so each has to be enough by itself. The
    // title in the third row starts with a space, which must not hide the "[X]" marker. The last
    // row has no sign at all.
    for (const Case &k : {Case{true, QStringLiteral("3"), QStringLiteral("News"), true},
                          Case{false, QStringLiteral("9"), QStringLiteral("News"), true},
                          Case{false, QStringLiteral("3"), QStringLiteral(" [X] Night"), true},
                          Case{false, QStringLiteral("3"), QStringLiteral("News"), false}}) {
        LiveChannelFields f = channel(QStringLiteral("5"), std::nullopt, QStringLiteral("http://cdn.example/5.ts")).fields();
        f.isAdult = k.flag;
        f.categoryId = k.category;
        f.name = k.name;
        const auto p = live(LiveChannel(f));
        ASSERT_TRUE(p);
        EXPECT_EQ(p->isAdult, k.adult) << k.name.toStdString() << " in " << k.category.toStdString();
    }
}

TEST_F(PlayableBuildersTest, AFilmOfAPanelResumesWhereTheViewerStopped)
{
    addPanel();
    waitForPlaylists(1);
    const auto history = c().read(historyRepositoryProvider);
    struct Case
    {
        qint64 position;
        bool completed;
        qint64 startsAt;
    };
    int n = 0;
    // An unfinished film starts where it was left, at 754 s. A finished one starts from the
    // beginning, although 4000 s are on record.
    for (const Case &k : {Case{754, false, 754}, Case{0, false, 0}, Case{4000, true, 0}}) {
        // Each case gets its own film, 200001 to 200003, so it does not meet the progress stored
        // by the one before.
        const QString id = QStringLiteral("20000%1").arg(++n);
        ProgressDetails details;
        details.durationSeconds = 5400;
        details.completed = k.completed;
        runTask(history->recordProgress(id, QStringLiteral("movie"), QStringLiteral("p"), k.position, details));
        const auto p = runTask(buildVodPlayable(c(), film(id, QStringLiteral("Film"))));
        ASSERT_TRUE(p);
        EXPECT_EQ(p->startAt, duration_cast<microseconds>(seconds(k.startsAt))) << k.position;
        EXPECT_EQ(p->url, m_panel.baseUrl() + QStringLiteral("/movie/") + login() + u'/' + id + QStringLiteral(".mp4"));
        EXPECT_EQ(p->containerExt, QStringLiteral("mp4"));
        EXPECT_EQ(p->kind, PlayKind::vod);
        EXPECT_EQ(p->subtitle, QStringLiteral("2021"));
        EXPECT_EQ(p->durationSeconds, 5400);
        EXPECT_TRUE(p->tracksHistory());
    }
    // This film has no history row and starts at zero. Its extension is given with a dot, which
    // must not be doubled: the address ends in "200099.mkv".
    const auto never = runTask(buildVodPlayable(c(), film(QStringLiteral("200099"), QStringLiteral("Film"), QStringLiteral(".mkv"))));
    ASSERT_TRUE(never);
    EXPECT_EQ(never->startAt, microseconds::zero());
    EXPECT_TRUE(never->url.endsWith(QStringLiteral("/200099.mkv"))) << never->url.toStdString();
}

TEST_F(PlayableBuildersTest, SubtitlesComeFromTheFilmDetailsUnlessTheyTakeLongerThanFourSeconds)
{
    addPanel();
    waitForPlaylists(1);
    const auto p = runTask(buildVodPlayable(c(), film(XtreamCatalogue::movieId(3), QStringLiteral("Film"))));
    ASSERT_TRUE(p);
    ASSERT_FALSE(p->subtitles.isEmpty());
    EXPECT_EQ(p->subtitles.first().url, QStringLiteral("http://subs.example/3.en.srt"));

    // The stall takes 1.5 s of real time, while the time limit runs on `fake`. The clock can thus
    // pass four seconds while the answer is still held back.
    m_panel.setFault(QStringLiteral("get_vod_info"), PanelFault::stall(1'500));
    FakeClock fake{0};
    auto building = buildVodPlayable(c(), film(XtreamCatalogue::movieId(4), QStringLiteral("Film")), fake);
    // The first film made one details request, so a count of 2 means the second film's is out.
    // Moving the clock any earlier could use up the time before the wait for details had begun.
    ASSERT_TRUE(waitUntil([&] { return m_panel.requestCount(QStringLiteral("get_vod_info")) >= 2; }));
    fake.advanceMs(4'001);
    const auto late = runTask(std::move(building));
    ASSERT_TRUE(late) << "a slow details answer only drops the subtitles";
    EXPECT_TRUE(late->subtitles.isEmpty());
    // The late answer still lands; let it finish before the database goes.
    spin(2'000);
}

TEST_F(PlayableBuildersTest, HighResolutionFromTitleMarkersOrTheCategoryName)
{
    addPanel();
    waitForPlaylists(1);
    int asked = 0;
    // Counts how often the category list is fetched, since the builder should need it only when
    // the title settles nothing.
    contentActionHooks().vodCategories = [&asked](ProviderContainer &, VodKind) -> QCoro::Task<QList<Category>> {
        ++asked;
        CategoryFields f;
        f.categoryId = QStringLiteral("777");
        f.categoryName = QStringLiteral("4K Films");
        co_return QList<Category>{Category(f)};
    };
    struct Case
    {
        QString name;
        std::optional<QString> category;
        bool highRes;
        int asks;
    };
    // A marker in the title decides without a fetch, in either direction: "2160P" gives true, and
    // "CAM" gives false even in the 4K category. Plain "Dune" is decided by the category's name,
    // at the cost of one fetch. Without a category there is nothing to look up.
    for (const Case &k : {Case{QStringLiteral("Dune 2160P"), QStringLiteral("101"), true, 0},
                          Case{QStringLiteral("Dune CAM"), QStringLiteral("777"), false, 0},
                          Case{QStringLiteral("Dune"), QStringLiteral("777"), true, 1},
                          Case{QStringLiteral("Dune"), QStringLiteral("101"), false, 1},
                          Case{QStringLiteral("Dune"), std::nullopt, false, 0}}) {
        asked = 0;
        const auto p = runTask(buildVodPlayable(c(), film(QStringLiteral("200001"), k.name, QStringLiteral("mkv"), k.category)));
        ASSERT_TRUE(p);
        EXPECT_EQ(p->highRes, k.highRes) << k.name.toStdString();
        EXPECT_EQ(asked, k.asks) << k.name.toStdString();
    }
}

TEST_F(PlayableBuildersTest, EpisodesCarryTheirLabelLineAndSeries)
{
    addPanel();
    waitForPlaylists(1);
    const auto p = runTask(buildEpisodePlayable(c(), episode(QStringLiteral("9001"), 2, QStringLiteral("Pilot")), series()));
    ASSERT_TRUE(p);
    EXPECT_EQ(p->url, m_panel.baseUrl() + QStringLiteral("/series/") + login() + QStringLiteral("/9001.mkv"));
    EXPECT_EQ(p->kind, PlayKind::episode);
    EXPECT_EQ(p->title, QStringLiteral("The Show"));
    EXPECT_EQ(p->episodeLabel, QStringLiteral("S1 E2"));
    EXPECT_EQ(p->subtitle, QStringLiteral("S1 E2 · Pilot"));
    EXPECT_EQ(p->contentId, QStringLiteral("9001"));
    EXPECT_EQ(p->seriesId, QStringLiteral("5001"));
    EXPECT_EQ(p->playlistId, QStringLiteral("p"));
    EXPECT_EQ(p->imageUrl, QStringLiteral("http://img.example/show.jpg"));
    EXPECT_EQ(p->containerExt, QStringLiteral("mkv"));
    // Bitrate and length are not read from the playable here but from free functions that report
    // the episode built last.
    EXPECT_EQ(lastEpisodeBitrateKbps(), 3200);
    EXPECT_EQ(lastEpisodeDurationSeconds(), 2400);

    // Without an episode number the label is the bare word "Episode", and the season is left out
    // too.
    const auto unnumbered = runTask(buildEpisodePlayable(c(), episode(QStringLiteral("9002"), std::nullopt, QStringLiteral("Finale")), series()));
    ASSERT_TRUE(unnumbered);
    EXPECT_EQ(unnumbered->episodeLabel, QStringLiteral("Episode"));
    EXPECT_EQ(unnumbered->subtitle, QStringLiteral("Episode · Finale"));

    // An episode with its own address is played from there and not from the panel. It carries no
    // content or playlist id, so no history is kept for it. With no title, the subtitle is the
    // label alone.
    const auto direct = runTask(buildEpisodePlayable(
        c(), episode(QStringLiteral("9003"), 3, std::nullopt, QStringLiteral("https://demo.example/e3.mp4")), series()));
    ASSERT_TRUE(direct);
    EXPECT_EQ(direct->url, QStringLiteral("https://demo.example/e3.mp4"));
    EXPECT_EQ(direct->subtitle, QStringLiteral("S1 E3"));
    EXPECT_FALSE(direct->contentId);
    EXPECT_FALSE(direct->playlistId);
    EXPECT_FALSE(direct->tracksHistory());
}

TEST_F(PlayableBuildersTest, ACatchUpSlotPlaysFromTheTimeshiftArchive)
{
    addPanel();
    waitForPlaylists(1);
    const LiveChannel ch = channel(QStringLiteral("1001"), QStringLiteral("p"));
    const auto p = runTask(buildCatchupPlayable(c(), ch, programme(QStringLiteral("2024-03-05 20:15:00"), 30)));
    ASSERT_TRUE(p);
    // The start "2024-03-05 20:15:00" becomes "2024-03-05:20-15" in the address: a colon after the
    // date, a dash in the time and no seconds. The 30 in front of it is the length in minutes.
    EXPECT_EQ(p->url, m_panel.baseUrl() + QStringLiteral("/timeshift/") + login() + QStringLiteral("/30/2024-03-05:20-15/1001.ts"));
    EXPECT_EQ(p->kind, PlayKind::vod);
    EXPECT_EQ(p->title, QStringLiteral("Late News"));
    EXPECT_EQ(p->subtitle, QStringLiteral("Channel 1001"));
    EXPECT_EQ(p->durationSeconds, 1800);
    // The slot plays as vod but has no content id, so it is not taken for a film with a history.
    EXPECT_FALSE(p->contentId);
    EXPECT_FALSE(p->playlistId);
    EXPECT_EQ(p->startAt, microseconds::zero());
    ASSERT_TRUE(p->catchup);
    EXPECT_EQ(p->catchup->minutes, 30);
    EXPECT_EQ(p->catchup->streamId, QStringLiteral("1001"));
    EXPECT_EQ(p->catchup->start, QStringLiteral("2024-03-05 20:15:00"));
    EXPECT_EQ(p->catchup->offset, microseconds::zero());
    EXPECT_EQ(p->catchup->timeshiftUrl(), p->url) << "the player rebuilds the same address from the slice";

    // A programme that stops when it starts is raised to one minute, giving "/1/" in the address
    // and 60 s as its length.
    const auto instant = runTask(buildCatchupPlayable(c(), ch, programme(QStringLiteral("2024-03-05 20:15:00"), 0)));
    ASSERT_TRUE(instant);
    EXPECT_TRUE(instant->url.contains(QStringLiteral("/1/2024-03-05:20-15/")));
    EXPECT_EQ(instant->durationSeconds, 60);

    // The panel's start text is required even though the programme has a start time of its own,
    // and it must hold a date: "20:15" is refused.
    EXPECT_FALSE(runTask(buildCatchupPlayable(c(), ch, programme(std::nullopt, 30))));
    EXPECT_FALSE(runTask(buildCatchupPlayable(c(), ch, programme(QStringLiteral("20:15"), 30))));
}

TEST_F(PlayableBuildersTest, AScopeClosedWhileTheLoginIsCheckedBuildsNothing)
{
    struct Case
    {
        const char *what;
        std::function<QCoro::Task<std::optional<Playable>>(ProviderContainer &)> build;
    };
    const Case cases[] = {
        {"channel", [](ProviderContainer &c) { return buildLivePlayable(c, channel(QStringLiteral("1001"), QStringLiteral("p"))); }},
        {"film", [](ProviderContainer &c) { return buildVodPlayable(c, film(QStringLiteral("200001"), QStringLiteral("Film"))); }},
        {"episode", [](ProviderContainer &c) { return buildEpisodePlayable(c, episode(QStringLiteral("9001"), 1, std::nullopt), series()); }},
        {"catch-up", [](ProviderContainer &c) {
             return buildCatchupPlayable(c, channel(QStringLiteral("1001"), QStringLiteral("p")),
                                         programme(QStringLiteral("2024-03-05 20:15:00"), 30));
         }},
    };
    addPanel();
    // The scope made in SetUp is closed first, so each case can open one of its own. The pointer
    // is fetched before the reset because the database must still be closed once its container is
    // gone.
    const std::shared_ptr<AppDatabase> first = c().read(appDatabaseProvider);
    m_container.reset();
    runTask(first->closeOnce());
    for (const Case &k : cases) {
        SCOPED_TRACE(k.what);
        m_container = makeContainer();
        waitForPlaylists(1);
        // The panel holds the login check until the scope is gone.
        m_panel.queueFaults(XtreamPanel::authAction, {PanelFault::stall(600)});
        // Keeps the database alive beyond the container, so a build that goes on after the reset
        // does not meet a destroyed one. It is closed only after the build has ended.
        const std::shared_ptr<AppDatabase> database = c().read(appDatabaseProvider);
        // The build is already running when the container is destroyed, held up by the stalled
        // login check. What is left of it has to end without using the container it was given.
        auto building = k.build(c());
        m_container.reset();
        std::optional<Playable> built;
        // Ending with an exception is as good as ending empty; what must not come out is a
        // playable.
        try {
            built = runTask(std::move(building));
        } catch (const std::exception &) {
        }
        EXPECT_FALSE(built);
        runTask(database->closeOnce());
    }
}

} // namespace
} // namespace zv::test
