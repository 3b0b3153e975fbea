/*
 * Runs the home screen's history providers (continue watching, recently watched, jump back in,
 * time left and progress) inside an app scope and compares what they yield with expected text.
 * Local rows go into the scope's database, while other devices' rows, catalogue lists and adult
 * category ids come from settable providers that the overrides watch. A test fills both sides,
 * asks the fixture for a freshly built value and flattens it into one string. The folder memo and
 * the dead artwork marks live outside the scope, so they are cleared by hand. A few tests at the
 * end call the helper functions directly, without providers.
 */
#include "state/home/continue_watching.h"

#include "state/app_scope_fixture.h"

#include "core/image/dead_artwork.h"
#include "state/cross_device_history.h"
#include "state/home/home_feeds.h"
#include "state/parental/adult_filter.h"

#include <functional>
#include <ostream>

namespace zv::test {
namespace {

// These providers start empty, so a test that sets nothing sees no remote rows, no catalogue and
// no adult ids.
inline const SettableProvider<QList<RemoteHistoryRow>> cwTestRemote =
    SettableProvider<QList<RemoteHistoryRow>>(QList<RemoteHistoryRow>()).named("cwTestRemote");
inline const SettableProvider<QList<Movie>> cwTestFilms = SettableProvider<QList<Movie>>(QList<Movie>()).named("cwTestFilms");
inline const SettableProvider<QList<Series>> cwTestSeries = SettableProvider<QList<Series>>(QList<Series>()).named("cwTestSeries");
inline const SettableProvider<QSet<QString>> cwTestAdult = SettableProvider<QSet<QString>>(QSet<QString>()).named("cwTestAdult");
// Playlist id -> its own adult film and series category ids.
inline const SettableProvider<QHash<QString, QSet<QString>>> cwTestAdultOf =
    SettableProvider<QHash<QString, QSet<QString>>>(QHash<QString, QSet<QString>>()).named("cwTestAdultOf");

// Local rows and list entries hold milliseconds, remote rows hold seconds. A local time of 100 is
// stored as 100000 and a remote one as 100, and both must print as @100.
constexpr qint64 kSec = 1000;

// A local row of the default profile; times in seconds, stored in ms.
WatchHistoryData film(const QString &playlist, const QString &id, qint64 position, qint64 at, const QString &title = {},
                      bool completed = false)
{
    // The duration is fixed at 6000 s, so a position of 5900 is near the end, yet the row counts
    // as completed only when the flag is passed.
    return WatchHistoryData{.profileId = QStringLiteral("default"), .contentType = QStringLiteral("movie"), .contentId = id,
                            .playlistId = playlist, .positionSeconds = position, .durationSeconds = 6000,
                            .watchedAt = at * kSec, .completed = completed,
                            .title = title.isEmpty() ? QStringLiteral("Film ") + id : title};
}

// Title and image derive from the series id, so two episodes of one series share both and differ
// in id, position and time. An empty label is stored as no label at all.
WatchHistoryData episode(const QString &playlist, const QString &series, const QString &id, qint64 position, qint64 at,
                         const QString &label = {})
{
    return WatchHistoryData{.profileId = QStringLiteral("default"), .contentType = QStringLiteral("episode"), .contentId = id,
                            .seriesId = series, .playlistId = playlist, .positionSeconds = position,
                            .durationSeconds = 3000, .watchedAt = at * kSec, .title = QStringLiteral("Show ") + series,
                            .imageUrl = QStringLiteral("http://img.example/") + series + QStringLiteral(".jpg"),
                            .episodeLabel = label.isEmpty() ? OptText() : OptText(label)};
}

// The time is taken as it is, in seconds, unlike in the local builders. The row has no category
// and no series id; tests that need them set them on the returned copy.
RemoteHistoryRow remoteFilm(const QString &playlist, const QString &id, qint64 position, qint64 at, const QString &title = {})
{
    RemoteHistoryRow row;
    row.contentType = QStringLiteral("movie");
    row.contentId = id;
    row.playlistId = playlist;
    row.watchedAt = at;
    row.title = title.isEmpty() ? QStringLiteral("Film ") + id : title;
    row.deviceName = QStringLiteral("Lounge TV");
    row.positionSecs = position;
    row.durationSecs = 6000;
    return row;
}

Movie catalogueFilm(const QString &playlist, const QString &id, const QString &name)
{
    MovieFields f;
    f.streamId = id;
    f.name = name;
    f.playlistId = playlist;
    return Movie(f);
}

// "<entry key> <resume>s[ from <device>] @<seconds>" of each entry, joined by "; ".
std::string shapeOf(const QList<ContinueItem> &entries)
{
    // The text keeps the order of the list, so one string comparison checks membership, order,
    // position, source device and time together. An empty list gives an empty string.
    QStringList out;
    for (const ContinueItem &e : entries) {
        QString one = e.entryKey() + u' ' + (e.resumeSecs ? QString::number(*e.resumeSecs) + u's' : QStringLiteral("-"));
        if (e.fromDevice)
            one += QStringLiteral(" from ") + *e.fromDevice;
        // The integer division turns milliseconds back into the seconds the tests write, dropping
        // any remainder.
        one += QStringLiteral(" @") + QString::number(e.watchedAtMs / kSec);
        out.append(one);
    }
    return out.join(QStringLiteral("; ")).toStdString();
}

// The film is looked at first, then the series. An entry with neither gives an empty string, so a
// missing entry fails the comparison rather than crashing.
std::string titleOf(const ContinueItem &e)
{
    return (e.movie ? e.movie->name() : e.series ? e.series->name() : QString()).toStdString();
}

// The app scope with the playlists "p" (active) and "q" on this device unless a test says
// otherwise; the other devices' rows, the home's lists and the adult ids in the test's hands.
class ContinueWatchingTest : public AppScopeTest
{
protected:
    void SetUp() override
    {
        AppScopeTest::SetUp();
        // The memo outlives a single scope. A folder remembered by an earlier test, such as 12 for
        // the key p|m|1, would otherwise be reused here whatever this test's index says.
        _clearHistoryCatMemo();
        // Category 55 of playlist p is hidden throughout; the row without a category relies on
        // this to disappear through its indexed category.
        m_prefs->setStringList(QStringLiteral("hidden_vod_categories::p"), {QStringLiteral("55")});
        if (m_withPlaylists) {
            addRow(QStringLiteral("p"), true, 0);
            addRow(QStringLiteral("q"), false, 1);
        }
    }
    void TearDown() override
    {
        // The subscriptions are dropped before the base class tears down the scope they were made
        // on.
        m_listening.clear();
        _clearHistoryCatMemo();
        AppScopeTest::TearDown();
    }

    // Each override watches its settable provider instead of reading it once, so a later set in a
    // test reaches everything built on top.
    std::vector<Override> extraOverrides() override
    {
        return {
            crossDeviceHistoryProvider.overrideWith(
                [](Ref ref) -> QCoro::Task<QList<RemoteHistoryRow>> { co_return ref.watch(cwTestRemote); }),
            allMoviesProvider.overrideWith([](Ref ref) -> QCoro::Task<QList<Movie>> { co_return ref.watch(cwTestFilms); }),
            allSeriesProvider.overrideWith([](Ref ref) -> QCoro::Task<QList<Series>> { co_return ref.watch(cwTestSeries); }),
            adultCategoryIdsProvider.overrideWith([](Ref ref) -> QCoro::Task<QSet<QString>> { co_return ref.watch(cwTestAdult); }),
            adultVodCategoryIdsForPlaylistProvider.overrideWith(
                [](Ref ref, QString playlistId) -> QCoro::Task<std::optional<QSet<QString>>> {
                    // A playlist absent from the hash yields an empty set, not an empty optional:
                    // its adult ids are known, and there are none.
                    co_return ref.watch(cwTestAdultOf).value(playlistId);
                }),
        };
    }

    // Replaces the default profile's history rather than adding to it, so one scope can serve many
    // cases in turn without rows of the previous case showing up.
    void store(const QList<WatchHistoryData> &rows)
    {
        runTask(db().clearHistory(QStringLiteral("default"), true, true));
        for (const WatchHistoryData &row : rows)
            runTask(db().upsertHistory(row));
    }

    // Files an item under a category in the search index only, leaving the history row without
    // one. The tests use kind 1 for films and 2 for series, and the category is written as a JSON
    // string.
    void index(const QString &playlist, int kind, const QString &item, const QString &category)
    {
        runTask(db().searchIndexInsert({SearchIndexRow{playlist, kind, item, QStringLiteral("x"),
                                                       QStringLiteral("{\"category_id\":\"%1\"}").arg(category)}}));
    }

    // The holder's value after a fresh build.
    template<typename T>
    T fresh(const AsyncProvider<T> &holder)
    {
        // Each holder is listened to once per test, recognised by its address, and stays
        // subscribed between cases instead of gaining another listener on each call.
        if (!m_listened.contains(&holder)) {
            m_listened.insert(&holder);
            m_listening.push_back(c().listen(holder, [](const auto *, const auto &) {}));
        }
        // Invalidating forces a rebuild, so rows written straight to the database are taken into
        // account. If the holder settles without a value, the caller gets a default T, such as an
        // empty list.
        c().invalidate(holder);
        return settledValue(holder).value_or(T());
    }

    // Read during SetUp, so a derived fixture has to change it before calling this class's SetUp.
    bool m_withPlaylists = true;
    // Providers of different value types share this set, hence the untyped pointers. They are
    // compared as addresses and never dereferenced.
    QSet<const void *> m_listened;
    std::vector<ProviderSubscription> m_listening;
};

// One row of the table: the history on both sides, the expected text and an optional further check
// for what that text leaves out, such as titles and subtitles.
struct ListCase
{
    const char *what;
    QList<WatchHistoryData> local;
    QList<RemoteHistoryRow> remote;
    std::string shape;
    std::function<void(const QList<ContinueItem> &)> more = {};
};

void PrintTo(const ListCase &c, std::ostream *out)
{
    *out << c.what;
}

// All cases run in one scope. Local and remote rows are replaced for each case, but the catalogue,
// the adult ids, the index entry and the hidden category set up here apply to every case, so a new
// case must not reuse ids 7, 8 or 9 of p carelessly.
TEST_F(ContinueWatchingTest, BuildsTheListFromLocalAndRemoteRows)
{
    const QString p = QStringLiteral("p");
    const QString q = QStringLiteral("q");
    QList<RemoteHistoryRow> sixty;
    for (int i = 1; i <= 60; ++i)
        sixty.append(remoteFilm(p, QString::number(100 + i), 600, 1000 + i));
    // The remote limit of 50 applies in the order given, before sorting: rows 1 to 50 enter and
    // the newer rows 51 to 60 do not. Sorted newest first and cut to 25, rows 50 down to 26
    // remain, and the local film at second 1 falls off the end.
    QStringList keptOfSixty;
    for (int i = 50; i >= 26; --i)
        keptOfSixty.append(QStringLiteral("p|m|%1 600s from Lounge TV @%2").arg(100 + i).arg(1000 + i));
    // The row itself names no category. The index files it under 55, which is hidden for p, and
    // that alone must keep it out.
    RemoteHistoryRow unfiled = remoteFilm(p, QStringLiteral("9"), 600, 900);
    index(p, 1, QStringLiteral("9"), QStringLiteral("55"));
    RemoteHistoryRow adultRemote = remoteFilm(p, QStringLiteral("31"), 600, 900, QStringLiteral("  [x] Remote"));
    RemoteHistoryRow taggedRemote = remoteFilm(p, QStringLiteral("32"), 600, 900, QStringLiteral("XXX - Night"));
    RemoteHistoryRow adultOfQ = remoteFilm(q, QStringLiteral("33"), 600, 900);
    // Category 77 is adult in q only. Rows 33 and 34 of q must vanish, while row 35 of p, with the
    // same number, stays because category ids have meaning only within their playlist.
    adultOfQ.categoryId = QStringLiteral("77");
    WatchHistoryData adultLocalOfQ = film(q, QStringLiteral("34"), 600, 800);
    adultLocalOfQ.categoryId = QStringLiteral("77");
    WatchHistoryData sameCategoryOfP = film(p, QStringLiteral("35"), 600, 700);
    sameCategoryOfP.categoryId = QStringLiteral("77");

    // These channels share the ids 3 and 4 with films and are newer than them. Matching by id
    // alone would let channel 3 touch the local film's entry and channel 4 take the place of
    // remote film 4.
    RemoteHistoryRow channel3 = remoteFilm(p, QStringLiteral("3"), 0, 300);
    channel3.contentType = QStringLiteral("channel");
    RemoteHistoryRow channel4 = remoteFilm(p, QStringLiteral("4"), 0, 400);
    channel4.contentType = QStringLiteral("channel");

    // Film 7 exists only in q and film 8 only in p, so a history row of p may take the catalogue
    // title for 8 but must keep its own for 7.
    c().set(cwTestFilms, {catalogueFilm(q, QStringLiteral("7"), QStringLiteral("Seven of q")),
                          catalogueFilm(p, QStringLiteral("8"), QStringLiteral("Eight of the catalogue"))});
    c().set(cwTestAdultOf, {{q, {QStringLiteral("77")}}});

    // Two boundaries deserve care. A remote row at second 1000 is dropped against a completion at
    // 1000, so a tie goes to the completion and only 1001 gets through. When the remote 5 s
    // replaces the local 10 s, the entry keeps the later of the two times, 2000 rather than 1500,
    // and so its place in the order.
    const QList<ListCase> cases = {
        {"two episodes of a series give the newer",
         {episode(p, QStringLiteral("s1"), QStringLiteral("e1"), 300, 100), episode(p, QStringLiteral("s1"), QStringLiteral("e2"), 400, 200, QStringLiteral("S1 E2"))},
         {},
         "p|s|s1 400s @200",
         [](const QList<ContinueItem> &l) { EXPECT_EQ(l.value(0).subtitle(), QStringLiteral("S1 - E2")); }},
        {"a completed film gives no entry and an older remote row of it is dropped",
         {film(p, QStringLiteral("1"), 5900, 1000, {}, true)},
         {remoteFilm(p, QStringLiteral("1"), 600, 1000)},
         ""},
        {"a remote row newer than the completion is listed",
         {film(p, QStringLiteral("1"), 5900, 1000, {}, true)},
         {remoteFilm(p, QStringLiteral("1"), 600, 1001)},
         "p|m|1 600s from Lounge TV @1001"},
        {"a local 10 s yields to a remote 5 s even when older, keeping the later time",
         {film(p, QStringLiteral("2"), 10, 2000)},
         {remoteFilm(p, QStringLiteral("2"), 5, 1500)},
         "p|m|2 5s from Lounge TV @2000"},
        {"a local 600 s stays against an older remote 900 s",
         {film(p, QStringLiteral("2"), 600, 2000)},
         {remoteFilm(p, QStringLiteral("2"), 900, 1500)},
         "p|m|2 600s @2000"},
        {"a newer remote position with a place is adopted",
         {film(p, QStringLiteral("2"), 600, 2000)},
         {remoteFilm(p, QStringLiteral("2"), 900, 2500)},
         "p|m|2 900s from Lounge TV @2500"},
        {"a remote row of a playlist this device lacks is dropped while it holds any",
         {film(p, QStringLiteral("3"), 600, 100)},
         {remoteFilm(QStringLiteral("gone"), QStringLiteral("4"), 600, 200)},
         "p|m|3 600s @100"},
        {"adult titles never show, in any case and after spaces, nor filing tags",
         {film(p, QStringLiteral("5"), 600, 100, QStringLiteral("  [X] Film")), film(p, QStringLiteral("6"), 600, 90, QStringLiteral("(x) Other"))},
         {adultRemote, taggedRemote},
         ""},
        {"a row of another playlist meets that playlist's adult ids, not the active one's",
         {adultLocalOfQ, sameCategoryOfP},
         {adultOfQ},
         "p|m|35 600s @700"},
        {"a remote row without category is hidden by its indexed category",
         {film(p, QStringLiteral("3"), 600, 100)},
         {unfiled},
         "p|m|3 600s @100"},
        {"60 remote rows make at most 50 entries, of which 25 are kept",
         {film(p, QStringLiteral("3"), 600, 1)},
         sixty,
         keptOfSixty.join(QStringLiteral("; ")).toStdString()},
        {"a row takes a catalogue title only from its own playlist",
         {film(p, QStringLiteral("7"), 600, 200, QStringLiteral("Own Seven")), film(p, QStringLiteral("8"), 600, 100, QStringLiteral("Stored Eight"))},
         {},
         "p|m|7 600s @200; p|m|8 600s @100",
         [](const QList<ContinueItem> &l) {
             // Reading with value gives a default entry when the list is too short, so a wrong
             // count shows up as a failed comparison instead of an out-of-range access.
             EXPECT_EQ(titleOf(l.value(0)), "Own Seven");
             EXPECT_EQ(titleOf(l.value(1)), "Eight of the catalogue");
         }},
        {"another device's channels neither lend a film their position nor shut out a film of their id",
         {film(p, QStringLiteral("3"), 10, 100)},
         {channel3, channel4, remoteFilm(p, QStringLiteral("4"), 600, 200)},
         "p|m|4 600s from Lounge TV @200; p|m|3 10s @100"},
        {"with no local rows the remote rows alone, newest first",
         {},
         {remoteFilm(p, QStringLiteral("1"), 600, 100), remoteFilm(q, QStringLiteral("2"), 600, 300)},
         "q|m|2 600s from Lounge TV @300; p|m|1 600s from Lounge TV @100"},
    };
    for (const ListCase &row : cases) {
        // Names the case in any failure below, since all cases share the same lines; the checks do
        // not abort, so the later cases still run.
        SCOPED_TRACE(row.what);
        store(row.local);
        c().set(cwTestRemote, row.remote);
        const QList<ContinueItem> list = fresh(continueWatchingProvider);
        EXPECT_EQ(shapeOf(list), row.shape);
        if (row.more)
            row.more(list);
    }
}

class ContinueWatchingNoPlaylistTest : public ContinueWatchingTest
{
protected:
    void SetUp() override
    {
        // Must come before the base SetUp, which adds the playlists as soon as it sees the flag
        // set.
        m_withPlaylists = false;
        ContinueWatchingTest::SetUp();
    }
};

// A remote row of an unknown playlist is dropped only while the device holds some playlist. With
// none there is nothing to compare against, so the rows stay, first with remote history alone and
// then with a local row beside it.
TEST_F(ContinueWatchingNoPlaylistTest, ListsRowsOfAnyPlaylistWhenTheDeviceHoldsNone)
{
    c().set(cwTestRemote, {remoteFilm(QStringLiteral("gone"), QStringLiteral("4"), 600, 200)});
    EXPECT_EQ(shapeOf(fresh(continueWatchingProvider)), std::string("gone|m|4 600s from Lounge TV @200"));
    store({film(QStringLiteral("gone"), QStringLiteral("3"), 600, 100)});
    EXPECT_EQ(shapeOf(fresh(continueWatchingProvider)), std::string("gone|m|4 600s from Lounge TV @200; gone|m|3 600s @100"));
}

// Minutes are rounded down: 3599 s is 59m, not an hour. From 3600 s on, hours appear and zero
// minutes are still written; 7500 s is two hours plus 300 s, hence 2h 5m.
TEST(ContinueResumeLeft, ShowsMinutesThenHoursAndNothingUnderAMinute)
{
    const QList<std::pair<qint64, std::optional<QString>>> cases = {
        {59, std::nullopt},
        {60, QStringLiteral("1m left")},
        {3'599, QStringLiteral("59m left")},
        {3'600, QStringLiteral("1h 0m left")},
        {7'500, QStringLiteral("2h 5m left")},
    };
    for (const auto &[left, text] : cases)
        EXPECT_EQ(resumeLeftText(left), text) << left;
}

// Both episodes fall under the one key of their series, and the later one decides: 1000 - 100 =
// 900 s, or 15 minutes. The keys here are playlist and id without the type letter seen in entry
// keys.
TEST_F(ContinueWatchingTest, TheNewestRowOfAKeyGivesTheTimeLeft)
{
    const QString p = QStringLiteral("p");
    WatchHistoryData older = episode(p, QStringLiteral("s1"), QStringLiteral("e1"), 100, 100);
    older.durationSeconds = 3'700; // 1h 0m left
    WatchHistoryData newer = episode(p, QStringLiteral("s1"), QStringLiteral("e2"), 100, 200);
    newer.durationSeconds = 1'000; // 15m left
    // 6000 - 5950 leaves 50 s, under a minute, so the film gets no key at all rather than an empty
    // text.
    WatchHistoryData nearlyDone = film(p, QStringLiteral("1"), 5'950, 150);
    store({older, newer, nearlyDone, film(p, QStringLiteral("2"), 2'400, 120)});
    const QHash<QString, QString> left = fresh(resumeLeftProvider);
    EXPECT_EQ(left.value(QStringLiteral("p|s1")), QStringLiteral("15m left"));
    EXPECT_FALSE(left.contains(QStringLiteral("p|1")));
    EXPECT_EQ(left.value(QStringLiteral("p|2")), QStringLiteral("1h 0m left"));

    const QHash<QString, double> progress = fresh(homeResumeProgressProvider);
    // Progress is position over duration of the same newest row: 100 / 1000 for the series and
    // 2400 / 6000 for the film.
    EXPECT_DOUBLE_EQ(progress.value(QStringLiteral("p|s1")), 0.1);
    EXPECT_DOUBLE_EQ(progress.value(QStringLiteral("p|2")), 0.4);
}

// Six series are stored, s1 the newest. Two lose their art, and the expected s3 to s6 show that
// they are left out before the limit of four applies; cutting to four first would leave just s3
// and s4.
TEST_F(ContinueWatchingTest, JumpsBackIntoAtMostFourLocalSeriesWithArt)
{
    const QString p = QStringLiteral("p");
    QList<WatchHistoryData> rows;
    for (int i = 1; i <= 6; ++i)
        rows.append(episode(p, QStringLiteral("s%1").arg(i), QStringLiteral("e%1").arg(i), 300, 1000 - i));
    rows[0].imageUrl = std::nullopt; // no art: left out
    // The episode builder always sets an image, so the dereference is valid. The mark is held by
    // address, and other tests build the same one for s2, which is why it is cleared before the
    // test ends.
    markArtworkDead(*rows[1].imageUrl);
    store(rows);
    // Newest of all and with art, yet it must not appear, because this list is drawn from local
    // history only.
    RemoteHistoryRow elsewhere = remoteFilm(p, QStringLiteral("e9"), 300, 2000, QStringLiteral("Show s9"));
    elsewhere.seriesId = QStringLiteral("s9");
    elsewhere.imageUrl = QStringLiteral("http://img.example/s9.jpg");
    c().set(cwTestRemote, {elsewhere});
    QStringList ids;
    for (const Series &series : fresh(jumpBackInSeriesProvider))
        ids.append(series.seriesId());
    clearDeadArtworkCache();
    EXPECT_EQ(ids, (QStringList{"s3", "s4", "s5", "s6"}));
}

// The lookup compares a tapped copy with the list held by the scope, so the list is built first.
// Index 0 is the film at second 100, index 1 the episode at 90.
TEST_F(ContinueWatchingTest, TheFreshestCopyIsAnotherEpisodeOrALaterPosition)
{
    const QString p = QStringLiteral("p");
    store({film(p, QStringLiteral("1"), 300, 100), episode(p, QStringLiteral("s1"), QStringLiteral("e2"), 50, 90)});
    const QList<ContinueItem> list = fresh(continueWatchingProvider);
    ASSERT_EQ(list.size(), 2);
    ContinueItem tapped = list[0];
    // The list holds 300 s. A copy at 100 s is behind and gets the list's entry back; one at 400 s
    // is already further, so there is nothing fresher.
    tapped.resumeSecs = 100;
    const std::optional<ContinueItem> later = _freshestContinueItem(c(), tapped);
    ASSERT_TRUE(later);
    EXPECT_EQ(later->resumeSecs, 300);
    tapped.resumeSecs = 400;
    EXPECT_FALSE(_freshestContinueItem(c(), tapped));
    ContinueItem otherEpisode = list[1];
    // The position is still the same 50 s on both sides; the different episode id alone makes the
    // list's entry the fresher one.
    otherEpisode.episodeId = QStringLiteral("e1");
    EXPECT_TRUE(_freshestContinueItem(c(), otherEpisode));
}

// Both playlists have a film 5, but only p's is in the catalogue. The row of q must not borrow
// that title, whereas the row of p takes it over its stored one, Film 5.
TEST_F(ContinueWatchingTest, RecentlyWatchedShowsAnotherPlaylistsRowWithItsStoredTitleAndImage)
{
    c().set(cwTestFilms, {catalogueFilm(QStringLiteral("p"), QStringLiteral("5"), QStringLiteral("Catalogue Five"))});
    WatchHistoryData ofQ = film(QStringLiteral("q"), QStringLiteral("5"), 600, 200, QStringLiteral("Stored Five"));
    ofQ.imageUrl = QStringLiteral("http://img.example/q5.jpg");
    WatchHistoryData finished = film(QStringLiteral("p"), QStringLiteral("5"), 5'990, 100, {}, true);
    store({ofQ, finished});
    const QList<ContinueItem> recent = fresh(recentlyWatchedVodProvider);
    ASSERT_EQ(recent.size(), 2);
    EXPECT_EQ(titleOf(recent[0]), "Stored Five");
    EXPECT_EQ(recent[0].movie->streamIcon(), QStringLiteral("http://img.example/q5.jpg"));
    EXPECT_EQ(recent[0].movie->playlistId(), QStringLiteral("q"));
    // A film watched to the end is listed here, without a position.
    EXPECT_EQ(titleOf(recent[1]), "Catalogue Five");
    EXPECT_FALSE(recent[1].resumeSecs);
    EXPECT_FALSE(recent[1].progress);
}

// The times 100, 300, 200 are deliberately unsorted, so the order as delivered differs from newest
// first. The continue-watching list, in contrast, sorts remote rows even when there are no local
// ones.
TEST_F(ContinueWatchingTest, RecentlyWatchedKeepsTheRemoteOrderWithoutLocalRows)
{
    const QString p = QStringLiteral("p");
    c().set(cwTestRemote, {remoteFilm(p, QStringLiteral("1"), 600, 100), remoteFilm(p, QStringLiteral("2"), 600, 300),
                           remoteFilm(p, QStringLiteral("3"), 600, 200)});
    EXPECT_EQ(shapeOf(fresh(recentlyWatchedVodProvider)), std::string("p|m|1 600s from Lounge TV @100; p|m|2 600s from Lounge TV @300; p|m|3 600s from Lounge TV @200"));
    // With a local row the whole list goes newest first.
    store({film(p, QStringLiteral("4"), 600, 250)});
    EXPECT_EQ(shapeOf(fresh(recentlyWatchedVodProvider)), std::string("p|m|2 600s from Lounge TV @300; p|m|4 600s @250; p|m|3 600s from Lounge TV @200; "
                             "p|m|1 600s from Lounge TV @100"));
}

// Folders are looked up by entry key: the two rows of film 1 share one key, and an episode is
// looked up by its series id rather than its own.
TEST_F(ContinueWatchingTest, AnUnfiledKeyReadsTheIndexOncePerProcess)
{
    const QString p = QStringLiteral("p");
    index(p, 1, QStringLiteral("1"), QStringLiteral("12"));
    index(p, 2, QStringLiteral("s1"), QStringLiteral("40"));
    const QList<WatchHistoryData> rows = {film(p, QStringLiteral("1"), 600, 100), film(p, QStringLiteral("1"), 600, 90),
                                          episode(p, QStringLiteral("s1"), QStringLiteral("e1"), 300, 80),
                                          film(p, QStringLiteral("unknown"), 600, 70)};
    const QHash<QString, QString> first = runTask(_foldersForUnfiledRows(c().read(appDatabaseProvider), rows, {}, {p}));
    EXPECT_EQ(first, (QHash<QString, QString>{{"p|m|1", "12"}, {"p|s|s1", "40"}}));
    // Three distinct keys were asked for, but only the two found are remembered; a miss leaves no
    // record in the memo.
    EXPECT_EQ(_historyCatMemoSize(), 2);

    // The index changes; the key is not read again.
    runTask(db().searchIndexClear(p));
    index(p, 1, QStringLiteral("1"), QStringLiteral("13"));
    const QHash<QString, QString> again = runTask(_foldersForUnfiledRows(c().read(appDatabaseProvider), rows, {}, {p}));
    EXPECT_EQ(again, first);
    // A remote row of a playlist this device lacks gives no record.
    RemoteHistoryRow foreign = remoteFilm(QStringLiteral("gone"), QStringLiteral("1"), 600, 100);
    // The index does have an entry for this row, so the empty result comes from the playlist
    // missing in the set passed in, not from a failed lookup.
    index(QStringLiteral("gone"), 1, QStringLiteral("1"), QStringLiteral("99"));
    EXPECT_TRUE(runTask(_foldersForUnfiledRows(c().read(appDatabaseProvider), {}, {foreign}, {p})).isEmpty());
}

// The memo is checked before a key is added and emptied only when its size is already above the
// limit. It may therefore reach limit + 1 keys, and the key after that finds it too large and ends
// up alone.
TEST_F(ContinueWatchingTest, AMemoOfMoreThanAThousandKeysEmptiesOnTheNextKey)
{
    const QString p = QStringLiteral("p");
    QList<SearchIndexRow> indexed;
    QList<WatchHistoryData> rows;
    // Makes limit + 2 rows, numbered 0 to limit + 1: all but the last fill the memo, and the last
    // one triggers the emptying. The category is an unquoted number here and is still expected
    // back as the text 3.
    for (int i = 0; i <= kHistoryCatMemoLimit + 1; ++i) {
        indexed.append(SearchIndexRow{p, 1, QString::number(i), QStringLiteral("x"), QStringLiteral("{\"category_id\":3}")});
        rows.append(film(p, QString::number(i), 600, 100));
    }
    runTask(db().searchIndexInsert(indexed));
    const auto database = c().read(appDatabaseProvider);
    const QList<WatchHistoryData> upToLimit = rows.mid(0, kHistoryCatMemoLimit + 1);
    EXPECT_EQ(runTask(_foldersForUnfiledRows(database, upToLimit, {}, {p})).size(), kHistoryCatMemoLimit + 1);
    EXPECT_EQ(_historyCatMemoSize(), kHistoryCatMemoLimit + 1);
    const QHash<QString, QString> next = runTask(_foldersForUnfiledRows(database, {rows.last()}, {}, {p}));
    EXPECT_EQ(next.value(QStringLiteral("p|m|%1").arg(kHistoryCatMemoLimit + 1)), QStringLiteral("3"));
    EXPECT_EQ(_historyCatMemoSize(), 1);
}

// Anything that yields no usable id gives no value: null, empty or malformed text, an array, a
// missing key and an empty id alike. A numeric 12 must read the same as the string 12, with no
// decimals, since ids are compared as text.
TEST(ContinueIndexSummary, ReadsTheCategoryIdAsText)
{
    const QList<std::pair<std::optional<QString>, std::optional<QString>>> cases = {
        {std::nullopt, std::nullopt},
        {QString(), std::nullopt},
        {QStringLiteral("not json"), std::nullopt},
        {QStringLiteral("[1,2]"), std::nullopt},
        {QStringLiteral("{\"name\":\"x\"}"), std::nullopt},
        {QStringLiteral("{\"category_id\":\"\"}"), std::nullopt},
        {QStringLiteral("{\"category_id\":\"12\"}"), QStringLiteral("12")},
        {QStringLiteral("{\"category_id\":12}"), QStringLiteral("12")},
    };
    for (const auto &[summary, id] : cases)
        EXPECT_EQ(categoryIdFromIndexSummary(summary), id) << summary.value_or(QStringLiteral("<none>")).toStdString();
}

// The finished series has no resume position and was watched at second 1000. A household row
// replaces it only if it is newer and its position is far enough in to count as a place.
TEST(ContinueAdoption, APositionWithAPlaceBeatsNoneAndAFinishedSeriesYieldsOnlyToANewerOne)
{
    SeriesFields f;
    f.seriesId = QStringLiteral("s1");
    f.name = QStringLiteral("Show");
    f.playlistId = QStringLiteral("p");
    ContinueItem finished;
    finished.series = Series(f);
    finished.watchedAtMs = 1000 * kSec;
    RemoteHistoryRow early = remoteFilm(QStringLiteral("p"), QStringLiteral("e5"), 900, 900);
    // Set before the copies below are made, so all three rows carry it. The entry is a series, so
    // this id, not the episode's content id, is what ties the rows to it.
    early.seriesId = QStringLiteral("s1");
    RemoteHistoryRow lateButNoPlace = early;
    lateButNoPlace.watchedAt = 1200;
    // Newer than the finished series, but 10 s in is too little to count as a place.
    lateButNoPlace.positionSecs = 10;
    RemoteHistoryRow late = early;
    late.watchedAt = 1100;
    late.contentId = QStringLiteral("e6");
    late.episodeLabel = QStringLiteral("S1 E6");

    QList<ContinueItem> entries{finished};
    // The call changes the list in place. Row early has a place but its 900 is before 1000, and
    // the other is newer without a place, so the entry stays as it was and can be used again
    // below.
    _adoptFurtherHouseholdProgress(entries, {early, lateButNoPlace});
    EXPECT_FALSE(entries[0].fromDevice) << "an older position does not replace a finished series";
    _adoptFurtherHouseholdProgress(entries, {early, lateButNoPlace, late});
    EXPECT_EQ(entries[0].fromDevice, QStringLiteral("Lounge TV"));
    EXPECT_EQ(entries[0].episodeId, QStringLiteral("e6"));
    EXPECT_EQ(entries[0].resumeSecs, 900);
    // The time comes from the adopted row, 1100, and not from the row at 1200 that was passed
    // over. Episode id, position and label come from that same row.
    EXPECT_EQ(entries[0].watchedAtMs, 1100 * kSec);
    EXPECT_EQ(entries[0].subtitle(), QStringLiteral("S1 - E6"));
}

} // namespace
} // namespace zv::test
