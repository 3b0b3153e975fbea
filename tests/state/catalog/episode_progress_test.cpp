#include "state/catalog/episode_progress.h"

#include "state/content_actions/content_actions_fixture.h"

#include "data/repositories/history_repository.h"
#include "state/catalog/catalogue_state.h"
#include "state/catalog/vod_repository.h"
#include "state/cross_device_history.h"
#include "state/home/continue_watching.h"
#include "state/preference_switches.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <ostream>

namespace zv {

// GoogleTest finds PrintTo through the namespace of its argument, so it stands in zv and not in
// the test namespace. A resume without a position prints "-", which tells it from one at 0.
void PrintTo(const HouseholdResume &resume, std::ostream *out)
{
    *out << resume.episodeId.toStdString() << " @ " << (resume.seconds ? std::to_string(*resume.seconds) : std::string("-"));
}

} // namespace zv

namespace zv::test {
namespace {

// In seconds. The panel's answer and the history rows share this length, so 2700 is the end and
// 1350 is half, whichever of the two a length is taken from.
constexpr qint64 kEpisodeLength = 2700;

// The series the walks run over: one special, six episodes in season 1, one in season 2.
const QList<std::pair<qint64, int>> kSeasons{{1, 6}, {0, 1}, {2, 1}};

// "S1E2" of a series' episodes, as ids of the series answer.
QString episodeIdOf(const QString &seriesId, const QString &code)
{
    // The panel's answer and the history rows both get their ids here, because a row with a
    // different id would belong to no episode. S1E2 of series 7000 is "7000-s1e2".
    return seriesId + u'-' + code.toLower();
}

// A get_series_info answer for the seasons given (number, episode count). The seasons are
// listed in the given order; the episodes carry the length the history rows report.
QByteArray seriesInfoJson(const QString &seriesId, const QString &name, const QList<std::pair<qint64, int>> &seasons)
{
    QJsonObject episodes;
    for (const auto &[season, count] : seasons) {
        QJsonArray list;
        // Episode numbers start at 1, so the pair {1, 6} gives S1E1 to S1E6.
        for (int e = 1; e <= count; ++e) {
            const QString code = QStringLiteral("S%1E%2").arg(season).arg(e);
            list.append(QJsonObject{{QStringLiteral("id"), episodeIdOf(seriesId, code)},
                                    {QStringLiteral("episode_num"), e},
                                    {QStringLiteral("season"), season},
                                    {QStringLiteral("title"), name + u' ' + code},
                                    {QStringLiteral("container_extension"), QStringLiteral("mkv")},
                                    {QStringLiteral("info"), QJsonObject{{QStringLiteral("duration_secs"), kEpisodeLength}}}});
        }
        episodes.insert(QString::number(season), list);
    }
    const QJsonObject answer{{QStringLiteral("info"), QJsonObject{{QStringLiteral("name"), name}}},
                             {QStringLiteral("episodes"), episodes}};
    return QJsonDocument(answer).toJson(QJsonDocument::Compact);
}

// One report of the player, `atMinute` minutes after the case started.
struct Watch
{
    QString code;
    qint64 position;
    qint64 atMinute;
    QString playlistId = QStringLiteral("p");
};

// Finished by its position alone: no completed flag goes along, so the repository has to conclude
// it from position and length.
Watch done(const QString &code, qint64 atMinute)
{
    return Watch{code, kEpisodeLength, atMinute};
}

// Any position will do, not just the middle. The tests keep it well short of kEpisodeLength,
// except where they pass completed as false.
Watch half(const QString &code, qint64 position, qint64 atMinute)
{
    return Watch{code, position, atMinute};
}

// Playlist "p" on the stand-in panel; history rows stamped by a clock in the test's hands.
class DetailEpisodeProgressTest : public ContentActionsTest
{
protected:
    // The database itself gets the history clock, so the order of the rows comes from the test and
    // not from how fast the writes follow one another.
    std::vector<Override> extraOverrides() override
    {
        AppDatabaseOptions db;
        db.directory = m_dir.path();
        db.syncSignal = &m_sync;
        db.clock = &m_historyClock;
        return {appDatabaseOptionsProvider.overrideWithValue(db)};
    }

    // Playlist p has to be there before a test reads a provider, since the series details are
    // asked for under it.
    void SetUp() override
    {
        ContentActionsTest::SetUp();
        addPanel();
        waitForPlaylists(1);
    }

    // The answer is filed under the series id, so each case can have a series, and with it a
    // history, of its own.
    void serveSeries(const QString &seriesId, const QList<std::pair<qint64, int>> &seasons = kSeasons)
    {
        m_panel.setAnswer(QStringLiteral("get_series_info"), seriesId, seriesInfoJson(seriesId, QStringLiteral("Dark"), seasons));
    }

    // With `completed` left out the repository decides. Passing false keeps an episode unfinished
    // even past its end, and a duration of nullopt gives a row without a length.
    void record(const QString &seriesId, const Watch &watch, std::optional<bool> completed = std::nullopt,
                std::optional<qint64> duration = kEpisodeLength)
    {
        ProgressDetails details;
        details.seriesId = seriesId;
        details.durationSeconds = duration;
        details.completed = completed;
        details.title = QStringLiteral("Dark");
        auto recording = c().read(historyRepositoryProvider)
                             ->recordProgress(episodeIdOf(seriesId, watch.code), QStringLiteral("episode"), watch.playlistId,
                                              watch.position, details);
        // Waits for the write to end, so the next row cannot overtake this one.
        runTask(std::move(recording));
    }

    // The watches in order, each at its minute after now.
    void replay(const QString &seriesId, const QList<Watch> &watches)
    {
        // Taken once, so that all minutes count from the same start and not from the watch before.
        const qint64 start = m_historyClock.nowMs();
        for (const Watch &watch : watches) {
            const qint64 due = start + watch.atMinute * 60'000;
            // The clock only moves forward. Two watches with the same minute get the same stamp,
            // which the case with equal times needs. A smaller minute after a larger one would get
            // the later stamp, so watches are listed in order of time.
            if (due > m_historyClock.nowMs())
                m_historyClock.advanceMs(due - m_historyClock.nowMs());
            record(seriesId, watch);
        }
        // One minute on, so whatever is recorded next is later than every row written here.
        m_historyClock.advanceMs(60'000);
    }

    // Gives the value the provider has kept, if there is one, and throws the error if the provider
    // failed.
    std::optional<NextEpisode> next(const NextToWatchKey &key) { return runTask(c().read(nextToWatchProvider(key).future())); }

    // "S1E2 @ 1200", "S0E1", or "none".
    static QString shown(const std::optional<NextEpisode> &next)
    {
        if (!next)
            return QStringLiteral("none");
        const Episode &episode = next->episode;
        // An episode without a number would show as E0. The position is added even when it is 0,
        // so a resume at 0 and no resume at all read differently.
        QString text = QStringLiteral("S%1E%2").arg(episode.season()).arg(episode.episodeNum().value_or(0));
        if (next->resumeSeconds)
            text += QStringLiteral(" @ %1").arg(*next->resumeSeconds);
        return text;
    }

    // The key names the playlist and the episodes to look at; the map that comes back has entries
    // only for episodes that get a bar.
    QHash<QString, double> seasonProgress(const SeasonProgressKey &key)
    {
        return runTask(c().read(seasonProgressProvider(key).future()));
    }

    FakeClock m_historyClock{QDateTime::currentMSecsSinceEpoch()};
};

// The order of choice is the latest unfinished episode, then the first one not completed after the
// latest completed, then the first untouched one from the top of the list, and last the first
// episode of all. The list begins with season 0, so a special comes before S1E1.
TEST_F(DetailEpisodeProgressTest, NextEpisodeFollowsTheWatchHistory)
{
    struct Case
    {
        const char *what;
        QList<Watch> watches;
        QString expected;
    };
    // Two cases traced: with S1E3 completed last, S1E4 and S1E5 are skipped as completed and S1E6
    // is next. With S2E1 completed last nothing follows it, so the search starts again at S0E1,
    // skips that and S1E1, and stops at S1E2.
    const QList<Case> cases{
        {"no history: the first special", {}, QStringLiteral("S0E1")},
        {"finished yesterday, half watched today", {done("S1E1", 0), half("S1E2", 1200, 24 * 60)}, QStringLiteral("S1E2 @ 1200")},
        {"the latest unfinished wins over an older unfinished one",
         {half("S1E2", 800, 0), half("S1E5", 1500, 7 * 24 * 60)},
         QStringLiteral("S1E5 @ 1500")},
        {"an unfinished episode wins over a later completion", {half("S1E2", 800, 0), done("S1E3", 10)}, QStringLiteral("S1E2 @ 800")},
        {"equal times: the earlier episode of the list", {half("S1E4", 700, 5), half("S1E2", 900, 5)}, QStringLiteral("S1E2 @ 900")},
        {"three completed in order: the fourth, from the start",
         {done("S1E1", 0), done("S1E2", 1), done("S1E3", 2)},
         QStringLiteral("S1E4")},
        {"completed ones after the latest completed are skipped",
         {done("S1E4", 0), done("S1E5", 1), done("S1E3", 2)},
         QStringLiteral("S1E6")},
        {"the last episode completed last: wrap to the first untouched",
         {done("S0E1", 0), done("S1E1", 1), done("S1E3", 2), done("S1E4", 3), done("S1E5", 4), done("S1E6", 5), done("S2E1", 6)},
         QStringLiteral("S1E2")},
        {"every episode completed: the first, without a position",
         {done("S0E1", 0), done("S1E1", 1), done("S1E2", 2), done("S1E3", 3), done("S1E4", 4), done("S1E5", 5), done("S1E6", 6),
          done("S2E1", 7)},
         QStringLiteral("S0E1")},
        {"rows of another playlist do not count",
         {Watch{QStringLiteral("S1E2"), 900, 0, QStringLiteral("other")}},
         QStringLiteral("S0E1")},
    };
    for (qsizetype i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(cases[i].what);
        // Series 7000 to 7009, one for each case, so neither history rows nor kept provider values
        // of one case reach the next.
        const QString seriesId = QString::number(7000 + i);
        serveSeries(seriesId);
        replay(seriesId, cases[i].watches);
        EXPECT_EQ(shown(next(NextToWatchKey{seriesId, QStringLiteral("p")})), cases[i].expected);
    }
}

TEST_F(DetailEpisodeProgressTest, KeyWithoutPlaylistReadsTheSeriesByItsOwnKeyAndTheHistoryOfTheScope)
{
    serveSeries(QStringLiteral("7100"));
    // The scope's catalogue answers a series asked without a playlist.
    ASSERT_TRUE(waitUntil([&] { return c().read(vodRepoProvider) != nullptr; }));
    // The row is stored under p while the key below names no playlist. It counts because p is the
    // playlist of the scope.
    replay(QStringLiteral("7100"), {half("S1E3", 600, 0)});
    EXPECT_EQ(shown(next(NextToWatchKey{QStringLiteral("7100"), std::nullopt})), QStringLiteral("S1E3 @ 600"));
    // The details have to be read under the key as it was given. Resolving it to p first would
    // leave the second key in the container.
    EXPECT_TRUE(c().contains(seriesInfoProvider(TitleInfoKey{QStringLiteral("7100"), std::nullopt})));
    EXPECT_FALSE(c().contains(seriesInfoProvider(TitleInfoKey{QStringLiteral("7100"), QStringLiteral("p")})));
}

TEST_F(DetailEpisodeProgressTest, SeriesWithoutEpisodesHasNoNextAndFailuresPassOn)
{
    // An answer without episodes is a valid one: the result is nullopt and not an error.
    m_panel.setAnswer(QStringLiteral("get_series_info"), QStringLiteral("7200"),
                      R"({"info":{"name":"Empty"},"episodes":{}})");
    EXPECT_EQ(shown(next(NextToWatchKey{QStringLiteral("7200"), QStringLiteral("p")})), QStringLiteral("none"));

    // A playlist that does not exist: the series details fail, and so does the next episode.
    serveSeries(QStringLiteral("7201"));
    // The panel does have series 7201, so the failure comes from the unknown playlist and not from
    // a missing answer.
    const NextToWatchKey unknown{QStringLiteral("7201"), QStringLiteral("gone")};
    EXPECT_THROW(next(unknown), CatalogueStateError);
    // The failure is also kept as the provider's value, for code that reads the value instead of
    // awaiting the future.
    EXPECT_TRUE(c().read(nextToWatchProvider(unknown)).hasError());
}

TEST_F(DetailEpisodeProgressTest, NextEpisodeIsKeptUntilPlaysMarksOrRemovalsInvalidateIt)
{
    const QString seriesId = QStringLiteral("7300");
    const NextToWatchKey key{seriesId, QStringLiteral("p")};
    serveSeries(seriesId);
    // This first read matters: it puts a value in place which the plays below make out of date.
    EXPECT_EQ(shown(next(key)), QStringLiteral("S0E1"));

    replay(seriesId, {done("S0E1", 0), half("S1E1", 300, 1)});
    // Recording a play does not reach the provider by itself, so whoever records one has to
    // invalidate afterwards.
    EXPECT_EQ(shown(next(key)), QStringLiteral("S0E1")) << "kept until invalidated";
    invalidateEpisodeProgress(c(), seriesId, QStringLiteral("p"));
    EXPECT_EQ(shown(next(key)), QStringLiteral("S1E1 @ 300"));

    // Removal by series takes both episode rows, S0E1 and S1E1. It also refreshes the next episode
    // itself, as no invalidate call follows before the last read.
    auto removing = removeHistoryRows(c(), {HistoryRemoval{QStringLiteral("episode"), seriesId, QStringLiteral("p"), seriesId}});
    EXPECT_EQ(runTask(std::move(removing)), 2);
    EXPECT_EQ(shown(next(key)), QStringLiteral("S0E1"));
}

TEST_F(DetailEpisodeProgressTest, InvalidationRereadsSeasonProgressAndContinueWatching)
{
    const QString seriesId = QStringLiteral("7400");
    serveSeries(seriesId);
    const QString e1 = episodeIdOf(seriesId, QStringLiteral("S1E1"));
    const SeasonProgressKey season{QStringLiteral("p"), {e1, episodeIdOf(seriesId, QStringLiteral("S1E2"))}};
    // The listeners keep both providers in use. Without them a provider might be dropped after a
    // read and built anew, and the second read could be right even if nothing had been
    // invalidated.
    auto watchingSeason = c().listen(seasonProgressProvider(season), [](const auto *, const auto &) {});
    auto watchingContinue = c().listen(continueWatchingProvider, [](const auto *, const auto &) {});
    // Both are read while the history is empty, so there is an old value for the invalidation to
    // replace.
    EXPECT_TRUE(seasonProgress(season).isEmpty());
    EXPECT_TRUE(runTask(c().read(continueWatchingProvider.future())).isEmpty());

    replay(seriesId, {half("S1E1", 1350, 0)});
    invalidateEpisodeProgress(c(), seriesId, QStringLiteral("p"));
    // 1350 of 2700 s is 0.5. S1E2 is in the key too but has no row, so it is not in the map.
    EXPECT_EQ(seasonProgress(season), (QHash<QString, double>{{e1, 0.5}}));
    const QList<ContinueItem> items = runTask(c().read(continueWatchingProvider.future()));
    ASSERT_EQ(items.size(), 1);
    EXPECT_EQ(items.first().episodeId, e1);
}

TEST_F(DetailEpisodeProgressTest, SeasonProgressShowsUnfinishedEpisodesOfKnownLength)
{
    const QString seriesId = QStringLiteral("7500");
    const auto id = [&](const char *code) { return episodeIdOf(seriesId, QString::fromLatin1(code)); };
    // record() does not look at the minute, so these rows differ only in position, length, flag
    // and playlist.
    record(seriesId, done("S1E1", 0));
    record(seriesId, half("S1E2", 1350, 0));
    record(seriesId, half("S1E3", 0, 0));
    record(seriesId, half("S1E4", 100, 0), std::nullopt, std::nullopt);
    // 3000 / 2700 would be 1.11 and is held to 1.0. The false is needed, since a position past the
    // end could otherwise count as completed and give no bar.
    record(seriesId, half("S1E5", 3000, 0), false);
    record(seriesId, half("S1E6", 60, 0), std::nullopt, 0);
    // The same episode in another playlist: a lookup that ignored the playlist could give 2000 /
    // 2700, about 0.74, instead of 0.5.
    record(seriesId, Watch{QStringLiteral("S1E2"), 2000, 0, QStringLiteral("other")});
    const SeasonProgressKey key{QStringLiteral("p"), {id("S1E1"), id("S1E2"), id("S1E3"), id("S1E4"), id("S1E5"), id("S1E6")}};
    auto watching = c().listen(seasonProgressProvider(key), [](const auto *, const auto &) {});
    // Completed, no length and a length of 0 give no bar; a start gives an empty bar and a
    // position past the length a full one.
    EXPECT_EQ(seasonProgress(key), (QHash<QString, double>{{id("S1E2"), 0.5}, {id("S1E3"), 0.0}, {id("S1E5"), 1.0}}));
}

// No playlist anywhere, so the series comes from the test.
inline const SettableProvider<std::optional<Series>> builtSeriesInfo =
    SettableProvider<std::optional<Series>>(std::nullopt).named("builtSeriesInfo");

// There is no playlist to fetch a series from, so the details come from builtSeriesInfo, which a
// test has to set before it reads the next episode.
class DetailEpisodeProgressNoPlaylistTest : public AppScopeTest
{
protected:
    std::vector<Override> extraOverrides() override
    {
        // The coroutine takes its Ref by value, so the Ref lives in the coroutine's own frame for
        // as long as it runs.
        return {seriesInfoProvider.overrideWith([](Ref ref, TitleInfoKey) -> QCoro::Task<Series> {
            const std::optional<Series> series = ref.watch(builtSeriesInfo);
            if (!series)
                throw CatalogueStateError(kNoPlaylistForTitle);
            co_return *series;
        })};
    }
};

// Number and length may be left out and then stay nullopt, which the tests of the episode code and
// of the card progress use.
Episode builtEpisode(const QString &id, qint64 season, std::optional<qint64> number, std::optional<qint64> duration = std::nullopt)
{
    EpisodeFields fields;
    fields.id = id;
    fields.season = season;
    fields.episodeNum = number;
    fields.durationSecs = duration;
    return Episode(fields);
}

// Episode b has a row at 900 of 2700 s and would win as the latest unfinished one if history were
// read. With no playlist to look under, the answer is episode a without a position.
TEST_F(DetailEpisodeProgressNoPlaylistTest, WithoutAnyPlaylistTheFirstEpisodeIgnoringHistory)
{
    SeriesFields fields;
    fields.seriesId = QStringLiteral("s");
    fields.episodes = {{1, {builtEpisode(QStringLiteral("a"), 1, 1), builtEpisode(QStringLiteral("b"), 1, 2)}}};
    c().set(builtSeriesInfo, std::optional<Series>(Series(fields)));
    ProgressDetails details;
    details.seriesId = QStringLiteral("s");
    details.durationSeconds = 2700;
    runTask(c().read(historyRepositoryProvider)->recordProgress(QStringLiteral("b"), QStringLiteral("episode"), QStringLiteral("p"), 900, details));
    // The case rests on this: recording a row for p must not have given the scope a playlist.
    ASSERT_EQ(c().read(vodPlaylistIdProvider), std::nullopt);

    const auto next = runTask(c().read(nextToWatchProvider(NextToWatchKey{QStringLiteral("s"), std::nullopt}).future()));
    ASSERT_TRUE(next.has_value());
    EXPECT_EQ(next->episode.id(), QStringLiteral("a"));
    EXPECT_EQ(next->resumeSeconds, std::nullopt);
}

Series seriesOf(const QString &seriesId, const std::optional<QString> &playlistId, QMap<qint64, QList<Episode>> episodes = {})
{
    SeriesFields fields;
    fields.seriesId = seriesId;
    fields.playlistId = playlistId;
    fields.episodes = std::move(episodes);
    return Series(fields);
}

// Seasons come out by number, since QMap sorts its keys, but the episodes inside a season keep the
// order given: s1e2 stays before s1e1. The empty season 3 adds nothing.
TEST(DetailEpisodeFunctions, FlatEpisodesAndResumeOverride)
{
    const Series series = seriesOf(QStringLiteral("s"), QStringLiteral("p"),
                                   {{2, {builtEpisode(QStringLiteral("s2e1"), 2, 1)}},
                                    {0, {builtEpisode(QStringLiteral("s0e1"), 0, 1)}},
                                    {1, {builtEpisode(QStringLiteral("s1e2"), 1, 2), builtEpisode(QStringLiteral("s1e1"), 1, 1)}},
                                    {3, {}}});
    QStringList order;
    for (const Episode &episode : flatEpisodes(series))
        order.append(episode.id());
    EXPECT_EQ(order, (QStringList{QStringLiteral("s0e1"), QStringLiteral("s1e2"), QStringLiteral("s1e1"), QStringLiteral("s2e1")}));

    struct Case
    {
        std::optional<QString> id;
        std::optional<qint64> seconds;
        std::optional<QString> expectedId;
        std::optional<qint64> expectedSeconds;
    };
    // The id is trimmed but compared with case, and an unknown or blank one gives no override at
    // all. A position of 0 keeps the episode and drops the position, while 1 s is already kept.
    const QList<Case> cases{
        {QStringLiteral(" s1e1 "), 90, QStringLiteral("s1e1"), 90},
        {QStringLiteral("s1e1"), 1, QStringLiteral("s1e1"), 1},
        {QStringLiteral("s1e1"), 0, QStringLiteral("s1e1"), std::nullopt},
        {QStringLiteral("s1e1"), std::nullopt, QStringLiteral("s1e1"), std::nullopt},
        {QStringLiteral("S1E1"), 90, std::nullopt, std::nullopt},
        {QStringLiteral("nope"), 90, std::nullopt, std::nullopt},
        {QStringLiteral("  "), 90, std::nullopt, std::nullopt},
        {std::nullopt, 90, std::nullopt, std::nullopt},
    };
    for (const Case &row : cases) {
        SCOPED_TRACE(row.id.value_or(QStringLiteral("<none>")).toStdString());
        const std::optional<NextEpisode> resume = resumeOverride(series, row.id, row.seconds);
        // An ASSERT, because the checks below read expectedId, which has to hold a value whenever
        // `resume` does.
        ASSERT_EQ(resume.has_value(), row.expectedId.has_value());
        if (resume) {
            EXPECT_EQ(resume->episode.id(), *row.expectedId);
            EXPECT_EQ(resume->resumeSeconds, row.expectedSeconds);
        }
    }
}

// A device name makes it a household item; nullopt makes it progress of this device. A series
// without a playlist gives the item an empty playlist id.
ContinueItem continueItem(const Series &series, const QString &episodeId, qint64 seconds, std::optional<QString> otherDevice)
{
    ContinueItem item;
    item.series = series;
    item.playlistId = series.playlistId().value_or(QString());
    item.episodeId = episodeId;
    item.resumeSecs = seconds;
    item.fromDevice = std::move(otherDevice);
    return item;
}

TEST(DetailEpisodeFunctions, HouseholdResumeIsDecidedByTheFirstItemOfTheSeries)
{
    const QString kitchen = QStringLiteral("Kitchen");
    const Series dark = seriesOf(QStringLiteral("dark"), QStringLiteral("p"));
    const Series darkElsewhere = seriesOf(QStringLiteral("dark"), QStringLiteral("q"));
    const Series other = seriesOf(QStringLiteral("other"), QStringLiteral("p"));
    ContinueItem film;
    MovieFields movie;
    // The film has the same id as the series and a device name as well, but it is no series and
    // must not match.
    movie.streamId = QStringLiteral("dark");
    film.movie = Movie(movie);
    film.fromDevice = kitchen;
    film.episodeId = QStringLiteral("f");

    struct Case
    {
        const char *what;
        QList<ContinueItem> items;
        std::optional<QString> playlistId;
        std::optional<HouseholdResume> expected;
    };
    // The first item that matches both series and playlist decides alone. In the second case that
    // item is local, so nothing is offered although e5 from the kitchen follows; a blank episode
    // id ends the search in the same way. Without a playlist id, missing or empty, nothing is
    // offered.
    const QList<Case> cases{
        {"other titles and playlists are passed over",
         {film, continueItem(other, QStringLiteral("o1"), 50, kitchen), continueItem(darkElsewhere, QStringLiteral("q1"), 60, kitchen),
          continueItem(dark, QStringLiteral(" e5 "), 300, kitchen)},
         QStringLiteral("p"),
         HouseholdResume{QStringLiteral("e5"), 300}},
        {"local progress first: a later household item does not count",
         {continueItem(dark, QStringLiteral("e2"), 100, std::nullopt), continueItem(dark, QStringLiteral("e5"), 300, kitchen)},
         QStringLiteral("p"),
         std::nullopt},
        {"a blank episode id decides too",
         {continueItem(dark, QStringLiteral("  "), 100, kitchen), continueItem(dark, QStringLiteral("e5"), 300, kitchen)},
         QStringLiteral("p"),
         std::nullopt},
        {"no item of the series", {continueItem(other, QStringLiteral("o1"), 50, kitchen)}, QStringLiteral("p"), std::nullopt},
        {"no playlist", {continueItem(dark, QStringLiteral("e5"), 300, kitchen)}, std::nullopt, std::nullopt},
        {"an empty playlist id", {continueItem(dark, QStringLiteral("e5"), 300, kitchen)}, QString(), std::nullopt},
    };
    for (const Case &row : cases) {
        SCOPED_TRACE(row.what);
        EXPECT_EQ(householdResumeFor(row.items, row.playlistId, QStringLiteral("dark")), row.expected);
    }
}

// The episode is 2000 s long: 500 s gives 0.25, and 4000 s is held to 1.0. A position of 0 gives
// no bar here, unlike in the season progress, where it gives an empty one.
TEST(DetailEpisodeFunctions, HouseholdCardProgressAndEpisodeCode)
{
    const Episode episode = builtEpisode(QStringLiteral("e5"), 2, 5, 2000);
    struct Case
    {
        std::optional<QString> id;
        std::optional<qint64> seconds;
        std::optional<double> expected;
    };
    const QList<Case> cases{
        {QStringLiteral("e5"), 500, 0.25},      {QStringLiteral(" e5 "), 500, 0.25},  {QStringLiteral("e5"), 4000, 1.0},
        {QStringLiteral("e6"), 500, std::nullopt}, {QStringLiteral("e5"), 0, std::nullopt}, {QStringLiteral("e5"), std::nullopt, std::nullopt},
        {std::nullopt, 500, std::nullopt},
    };
    for (const Case &row : cases) {
        SCOPED_TRACE(row.id.value_or(QStringLiteral("<none>")).toStdString() + " " + std::to_string(row.seconds.value_or(-1)));
        EXPECT_EQ(householdCardProgress(episode, row.id, row.seconds), row.expected);
    }
    EXPECT_EQ(householdCardProgress(builtEpisode(QStringLiteral("e5"), 2, 5), QStringLiteral("e5"), 500), std::nullopt)
        << "no length, no bar";

    // Season 0 is written out as S0. Without an episode number the code is the plain word, even
    // though the season is known.
    EXPECT_EQ(episodeCode(episode), QStringLiteral("S2 E5"));
    EXPECT_EQ(episodeCode(builtEpisode(QStringLiteral("x"), 0, 12)), QStringLiteral("S0 E12"));
    EXPECT_EQ(episodeCode(builtEpisode(QStringLiteral("x"), 3, std::nullopt)), QStringLiteral("Episode"));
}

} // namespace
} // namespace zv::test
