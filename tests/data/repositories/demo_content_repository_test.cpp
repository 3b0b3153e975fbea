/*
 * Runs the demo repository's tasks to their end and compares the answers with literal ids, names
 * and order. SetUp builds the repository on a test database and a fake clock. The lists are
 * checked by category and then field by field, and the detail calls follow with their fallback for
 * ids that match nothing. The last test runs the operations again and then reads the request
 * counters and the cache table, which must show that no request went out and nothing was stored.
 */
#include "data/repositories/demo_content_repository.h"

#include "core/async/clock.h"
#include "data/database/app_database.h"
#include "data/db_test_util.h"
#include "data/sources/xtream_api.h"
#include "support/catalogue_texts.h"
#include "support/run_task.h"

#include <QSet>
#include <QUrl>

#include <gtest/gtest.h>

#include <memory>

using namespace std::chrono_literals;
using namespace zv;
using namespace zv::test;

namespace {

// Writes a category as id=name and appends +parent when a parent id is set. The expected lists
// hold no such suffix, so comparing them also proves that these categories have no parent.
QStringList categoriesOf(const QList<Category> &categories)
{
    QStringList out;
    for (const Category &c : categories)
        out << c.categoryId() + QLatin1Char('=') + c.categoryName() + (c.parentId() ? QStringLiteral("+parent") : QString());
    return out;
}

// A missing episode number comes out as -1 and a missing title as empty text, so an incomplete
// episode fails the comparison and not the helper.
QStringList episodeTitles(const QList<Episode> &episodes)
{
    QStringList out;
    for (const Episode &e : episodes)
        out << QStringLiteral("%1 %2").arg(e.episodeNum().value_or(-1)).arg(e.title().value_or(QString()));
    return out;
}

bool isPublicHttps(const std::optional<QString> &address)
{
    if (!address)
        return false;
    const QUrl url(*address);
    return url.isValid() && url.scheme() == QLatin1String("https") && !url.host().isEmpty();
}

class DemoContentRepositoryTest : public DbTest
{
protected:
    void SetUp() override
    {
        DbTest::SetUp();
        DemoContentRepository::Options options;
        options.clock = &m_clock;
        m_repo = std::make_unique<DemoContentRepository>(db(&m_clock), options);
    }
    // The database keeps a pointer to the test's clock.
    void TearDown() override
    {
        // The repository goes before the database it was built on. The database must go here
        // because m_db belongs to the base class: left alone, it would outlive m_clock, a member
        // of this class that C++ destroys first.
        m_repo.reset();
        m_db.reset();
    }

    DemoContentRepository &repo() { return *m_repo; }

    FakeClock m_clock;
    std::unique_ptr<DemoContentRepository> m_repo;
};

} // namespace

TEST_F(DemoContentRepositoryTest, CategoriesOfEachKind)
{
    EXPECT_EQ(categoriesOf(runTask(repo().liveCategories())), QStringList({"l1=Movies 24/7", "l2=Classics"}));
    EXPECT_EQ(categoriesOf(runTask(repo().vodCategories())), QStringList({"m1=Open Movies", "m2=Classics"}));
    EXPECT_EQ(categoriesOf(runTask(repo().seriesCategories())), QStringList({"s1=Collections", "s2=Classics"}));
}

TEST_F(DemoContentRepositoryTest, ListsFilterByCategoryInTableOrder)
{
    struct Case
    {
        const char *label;
        // The call is held as a function of the repository that returns names, so channel, film
        // and series lists can share one table although their element types differ.
        std::function<QStringList(DemoContentRepository &)> names;
        QStringList expected;
    };
    // Category and options are captured by value, because the returned function runs in the loop
    // at the end, after these parameters are gone. std::nullopt asks for the whole list, while an
    // empty QString counts as a category id and matches nothing.
    const auto live = [](std::optional<QString> category, ListOptions options = {}) {
        return [category, options](DemoContentRepository &r) { return namesOf(runTask(r.liveStreams(category, options))); };
    };
    const auto films = [](std::optional<QString> category) {
        return [category](DemoContentRepository &r) { return namesOf(runTask(r.vodStreams(category))); };
    };
    const auto series = [](std::optional<QString> category) {
        return [category](DemoContentRepository &r) { return namesOf(runTask(r.series(category))); };
    };
    // Asks for a background read of saved data with a lifetime of zero. The row that uses it still
    // expects the five channels, since the demo lists do not depend on the options.
    ListOptions backgroundSavedOnly;
    backgroundSavedOnly.priority = FetchPriority::background;
    backgroundSavedOnly.revalidate = false;
    backgroundSavedOnly.savedOnly = true;
    backgroundSavedOnly.ttl = 0s;

    const QStringList allChannels = {"Open Cinema", "Animation 24/7", "Sci-Fi Reels", "Dreamscapes", "Silent Classics"};
    const QStringList allFilms = {"Big Buck Bunny", "Sintel", "Tears of Steel", "Elephants Dream", "Nosferatu"};
    // The rows for one category take a slice of the full list, which shows that filtering keeps
    // the order: mid(0, 4) is the first four channels, and the fifth is the one in l2. Ids are
    // matched exactly, so S1 finds no series although s1 exists, and the film category m1 selects
    // no channel.
    const QList<Case> cases = {
        {"all channels", live(std::nullopt), allChannels},
        {"channels of l1", live(QStringLiteral("l1")), allChannels.mid(0, 4)},
        {"channels of l2", live(QStringLiteral("l2")), {"Silent Classics"}},
        {"channels of an unknown category", live(QStringLiteral("l9")), {}},
        {"channels of a film category", live(QStringLiteral("m1")), {}},
        {"the empty category is a category", live(QString()), {}},
        {"options are ignored", live(std::nullopt, backgroundSavedOnly), allChannels},
        {"all films", films(std::nullopt), allFilms},
        {"films of m2", films(QStringLiteral("m2")), {"Nosferatu"}},
        {"films of m1", films(QStringLiteral("m1")), allFilms.mid(0, 4)},
        {"films of an unknown category", films(QStringLiteral("x")), {}},
        {"all series", series(std::nullopt), {"Open Movie Collection", "Cinema Classics"}},
        {"series of s2", series(QStringLiteral("s2")), {"Cinema Classics"}},
        {"series of an unknown category", series(QStringLiteral("S1")), {}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(c.names(repo()), c.expected) << c.label;
}

TEST_F(DemoContentRepositoryTest, ChannelsAndFilmsPlayTheSameOpenDownloads)
{
    const QList<LiveChannel> channels = runTask(repo().liveStreams());
    const QList<Movie> films = runTask(repo().vodStreams());
    // The sizes are asserted, not just expected, because the at() calls below would index past the
    // end of a shorter list.
    ASSERT_EQ(channels.size(), 5);
    ASSERT_EQ(films.size(), 5);

    QStringList ids;
    for (const LiveChannel &c : channels) {
        ids << c.streamId();
        EXPECT_FALSE(c.epgChannelId().has_value()) << c.name().toStdString();
        EXPECT_FALSE(c.added().has_value());
        EXPECT_FALSE(c.playlistId().has_value());
        EXPECT_FALSE(c.isAdult());
        EXPECT_FALSE(c.tvArchive());
        EXPECT_TRUE(c.streamHeaders().isEmpty());
        EXPECT_TRUE(isPublicHttps(c.streamUrl())) << c.name().toStdString();
        EXPECT_TRUE(isPublicHttps(c.streamIcon())) << c.name().toStdString();
    }
    EXPECT_EQ(ids, QStringList({"dl1", "dl2", "dl3", "dl4", "dl5"}));
    EXPECT_EQ(channels.at(4).num(), 5);
    EXPECT_EQ(channels.at(4).categoryId(), QStringLiteral("l2"));

    // Each channel shows a film: the same download and the same picture.
    const QList<QPair<int, int>> channelOfFilm = {{0, 1}, {1, 0}, {2, 2}, {3, 3}, {4, 4}};
    // The pairs are positions in the two lists, which differ at the start: channel 0, Open Cinema,
    // shows film 1, Sintel, and channel 1, Animation 24/7, shows film 0, Big Buck Bunny. From
    // index 2 on the positions agree.
    for (const auto &[channel, film] : channelOfFilm) {
        EXPECT_EQ(channels.at(channel).streamUrl(), films.at(film).streamUrl()) << films.at(film).name().toStdString();
        EXPECT_EQ(channels.at(channel).streamIcon(), films.at(film).streamIcon()) << films.at(film).name().toStdString();
    }
    // Five different films.
    QSet<QString> downloads;
    // A set drops duplicates, so five entries mean five distinct addresses. Without this check the
    // pairs above would also hold for a catalogue that used one download throughout.
    for (const Movie &m : films)
        downloads.insert(*m.streamUrl());
    EXPECT_EQ(downloads.size(), 5);

    const Movie &nosferatu = films.at(4);
    EXPECT_EQ(nosferatu.streamId(), QStringLiteral("mv-nosferatu"));
    EXPECT_EQ(nosferatu.rating(), 7.9);
    EXPECT_EQ(nosferatu.year(), QStringLiteral("1922"));
    EXPECT_EQ(nosferatu.added(), 1'718'960'000);
    // Running times are in seconds: 5640 is 94 minutes.
    EXPECT_EQ(nosferatu.durationSecs(), 5640);
    EXPECT_EQ(nosferatu.plot(), QStringLiteral("Varelmont’s silent vampire classic. Public domain."));
    EXPECT_FALSE(nosferatu.containerExtension().has_value());
    EXPECT_FALSE(nosferatu.tmdb().has_value());
    EXPECT_TRUE(nosferatu.subtitles().isEmpty());
    EXPECT_FALSE(nosferatu.playlistId().has_value());
}

TEST_F(DemoContentRepositoryTest, SeriesDetailsAttachTheirEpisodes)
{
    // The list leaves the episodes out, and seriesInfo() fills them in under their season number.
    const QList<Series> listed = runTask(repo().series());
    ASSERT_EQ(listed.size(), 2);
    for (const Series &s : listed)
        EXPECT_TRUE(s.episodes().isEmpty()) << s.name().toStdString();

    const Series classics = runTask(repo().seriesInfo(QStringLiteral("sr-classics")));
    EXPECT_EQ(classics.seriesId(), QStringLiteral("sr-classics"));
    EXPECT_EQ(classics.name(), QStringLiteral("Cinema Classics"));
    EXPECT_EQ(classics.cover(), listed.at(1).cover());
    EXPECT_EQ(classics.categoryId(), QStringLiteral("s2"));
    EXPECT_EQ(classics.year(), QStringLiteral("1922"));
    EXPECT_EQ(classics.seasons(), QList<qint64>({1}));
    // value(1) gives an empty list when season 1 is missing, so the comparison fails with a
    // readable difference.
    EXPECT_EQ(episodeTitles(classics.episodes().value(1)), QStringList({"1 Nosferatu"}));
    // The details are a new series; the listed one stays without episodes.
    EXPECT_FALSE(classics == listed.at(1));
    EXPECT_TRUE(listed.at(1).episodes().isEmpty());

    const QStringList openEpisodes = {"1 Big Buck Bunny", "2 Elephants Dream", "3 Sintel", "4 Tears of Steel"};
    // An id that matches no series gets the first series of the list, not an error. The upper-case
    // id belongs in this group because ids are compared with their case: SR-CLASSICS is not
    // sr-classics.
    for (const QString &id : {QStringLiteral("sr-open"), QStringLiteral("sr-unknown"), QString(), QStringLiteral("SR-CLASSICS")}) {
        const Series open = runTask(repo().seriesInfo(id, FetchPriority::detail));
        EXPECT_EQ(open.seriesId(), QStringLiteral("sr-open")) << id.toStdString();
        EXPECT_EQ(open.name(), QStringLiteral("Open Movie Collection")) << id.toStdString();
        EXPECT_EQ(open.seasons(), QList<qint64>({1})) << id.toStdString();
        EXPECT_EQ(episodeTitles(open.episodes().value(1)), openEpisodes) << id.toStdString();
    }

    // An episode plays its film's download and shows its picture.
    const QList<Movie> films = runTask(repo().vodStreams());
    const Series open = runTask(repo().seriesInfo(QStringLiteral("sr-open")));
    // Index 2 is the third episode of season 1, while Sintel is film 1 in the film list, so an
    // episode's place does not tell the film's place.
    const Episode sintel = open.episodes().value(1).at(2);
    EXPECT_EQ(sintel.id(), QStringLiteral("ep-sintel"));
    EXPECT_EQ(sintel.season(), 1);
    EXPECT_EQ(sintel.durationSecs(), 888);
    EXPECT_EQ(sintel.streamUrl(), films.at(1).streamUrl());
    EXPECT_EQ(sintel.image(), films.at(1).streamIcon());
    EXPECT_FALSE(sintel.plot().has_value());
    EXPECT_FALSE(sintel.added().has_value());
    EXPECT_FALSE(sintel.containerExtension().has_value());
}

TEST_F(DemoContentRepositoryTest, FilmDetailsFallBackToTheFirstFilm)
{
    struct Case
    {
        QString id;
        QString name;
        qint64 runningTime;
    };
    // The last three ids match no film, so they get film 0, which runs 596 seconds. The trailing
    // space in "mv-tos " is not trimmed. dl3 is a channel id, and although that channel shows
    // Tears of Steel, vodInfo() does not look among the channels.
    const QList<Case> cases = {
        {QStringLiteral("mv-tos"), QStringLiteral("Tears of Steel"), 734},
        {QStringLiteral("mv-nosferatu"), QStringLiteral("Nosferatu"), 5640},
        {QString(), QStringLiteral("Big Buck Bunny"), 596},
        {QStringLiteral("mv-tos "), QStringLiteral("Big Buck Bunny"), 596},
        {QStringLiteral("dl3"), QStringLiteral("Big Buck Bunny"), 596},
    };
    for (const Case &c : cases) {
        const Movie film = runTask(repo().vodInfo(c.id));
        EXPECT_EQ(film.name(), c.name) << c.id.toStdString();
        EXPECT_EQ(film.durationSecs(), c.runningTime) << c.id.toStdString();
    }
}

TEST_F(DemoContentRepositoryTest, GuidesAreEmptyAndNothingReachesTheNetwork)
{
    // A known channel and an unknown id get the same answer from the guide calls: an empty list,
    // with no exception.
    for (const QString &id : {QStringLiteral("dl1"), QStringLiteral("dl5"), QStringLiteral("nope")}) {
        EXPECT_TRUE(runTask(repo().shortEpg(id)).isEmpty()) << id.toStdString();
        EXPECT_TRUE(runTask(repo().fullEpg(id)).isEmpty()) << id.toStdString();
        EXPECT_TRUE(runTask(repo().fullEpg(id, 60s)).isEmpty()) << id.toStdString();
        EXPECT_TRUE(runTask(repo().catchupEpg(id)).isEmpty()) << id.toStdString();
        EXPECT_TRUE(runTask(repo().pooledEpgFor(id)).isEmpty()) << id.toStdString();
    }
    // Every other operation once more, details under every priority.
    runTask(repo().liveCategories());
    runTask(repo().vodCategories());
    runTask(repo().seriesCategories());
    runTask(repo().liveStreams());
    runTask(repo().vodStreams(QStringLiteral("m1")));
    runTask(repo().series());
    for (const FetchPriority priority : {FetchPriority::detail, FetchPriority::user, FetchPriority::background}) {
        runTask(repo().seriesInfo(QStringLiteral("sr-open"), priority));
        runTask(repo().vodInfo(QStringLiteral("mv-bbb"), priority));
    }

    EXPECT_EQ(repo().scope(), QStringLiteral("demo"));
    // The scope opens the key, so entries of repositories with different scopes cannot meet under
    // one name.
    EXPECT_EQ(repo().scoped(QStringLiteral("live_streams")), QStringLiteral("demo::v4::live_streams"));
    const QString host = QUrl(repo().api().baseUrl()).host();
    EXPECT_TRUE(host == QLatin1String("localhost") || host.endsWith(QLatin1String(".localhost")) ||
                host == QLatin1String("127.0.0.1"))
        << host.toStdString();

    // The placeholder host's governor never admitted a request, none is in flight, and the
    // base wrote nothing to the cache.
    EXPECT_EQ(repo().api().guard()->startsInLastMinute(), 0);
    EXPECT_EQ(repo().api().guard()->reserved(), 0);
    EXPECT_EQ(repo().api().guard()->waiting(), 0);
    // These two are called on the class, so they are not tied to this repository's API object as
    // the guard's counters are.
    EXPECT_EQ(XtreamApi::requestsInFlight(), 0);
    EXPECT_EQ(XtreamApi::requestsWaitingAtGate(), 0);
    EXPECT_FALSE(repo().providerNotAnswering());
    EXPECT_FALSE(repo().backgroundPause().has_value());
    EXPECT_EQ(repo().backgroundResumeIn(), 0us);
    // Counted in the table with SQL, so a stored row would show up whatever key it was written
    // under.
    EXPECT_EQ(rawInt(QStringLiteral("SELECT COUNT(*) FROM content_cache")), 0);
}
