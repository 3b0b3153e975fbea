#include "state/live/live_schedules.h"

#include "data/playlist_secret_key.h"
#include "data/repositories/m3u_content_repository.h"
#include "state/content_actions/content_actions_fixture.h"
#include "state/live/live_clock.h"
#include "state/maker_service.h"
#include "support/stand_in_server.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

using namespace zv;
using namespace zv::test;

namespace {

// Guide times in these tests are in seconds, so this is an hour in seconds; only the nowMs values
// are in milliseconds.
constexpr qint64 kHour = 3'600;

EpgProgramme programme(const QString &title, qint64 start, qint64 stop, bool archive = false)
{
    EpgProgramme::Fields f;
    f.title = title;
    f.start = start;
    f.stop = stop;
    f.hasArchive = archive;
    return EpgProgramme(std::move(f));
}

// Builds one row in the form the panel sends: the title in Base64, the start both as UTC text and
// as a number in a string, and the archive flag as 1 or 0. Both forms of the start name the same
// instant unless a test overwrites one of them.
QJsonObject listing(const QString &title, qint64 start, qint64 stop, bool archive = false)
{
    return {{QStringLiteral("title"), QString::fromLatin1(title.toUtf8().toBase64())},
            {QStringLiteral("start"), QDateTime::fromSecsSinceEpoch(start, Qt::UTC).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"))},
            {QStringLiteral("start_timestamp"), QString::number(start)},
            {QStringLiteral("stop_timestamp"), QString::number(stop)},
            {QStringLiteral("has_archive"), int(archive ? 1 : 0)}};
}

// Marks an archived programme with a trailing "*", so a plain comparison of string lists checks
// the archive flag as well as title and order.
QStringList titlesOf(const QList<EpgProgramme> &programmes)
{
    QStringList titles;
    for (const EpgProgramme &p : programmes)
        titles << p.title() + (p.hasArchive() ? QStringLiteral("*") : QString());
    return titles;
}

class LiveSchedulesTest : public ContentActionsTest
{
protected:
    std::vector<Override> extraOverrides() override
    {
        return {
            liveClockProvider.overrideWithValue(static_cast<Clock *>(&m_live)),
            linkInfoProvider.overrideWithValue(LinkInfo{QStringLiteral("0A1B2C3D4E5F"), QStringLiteral("device-key")}),
            pooledEpgFetchProvider.overrideWithValue(
                [this](QString, QString, QJsonArray channels, int hours) -> QCoro::Task<QList<PooledChannelGuide>> {
                    // Notes the id of each channel asked for, so a repeated request shows up as a
                    // repeated entry in m_pooledAsks.
                    for (const QJsonValue &ch : channels)
                        m_pooledAsks << ch.toObject().value(QLatin1String("sid")).toString();
                    m_pooledHours = hours;
                    // Answers with no guides, so the programmes a test sees come from the panel or
                    // the database and not from the pooled guide.
                    co_return QList<PooledChannelGuide>{};
                }),
            scheduleChannelListsProvider.overrideWith([this](Ref &) { return m_lists; }),
        };
    }

    // Reads the same clock the providers use, so a programme placed at "now" is on the edge the
    // code under test sees. The division drops the part below a second.
    qint64 nowSecs() const { return m_live.nowMs() / 1000; }

    std::optional<QList<EpgProgramme>> scheduleOf(const QString &streamId)
    {
        return settledValue(channelFullScheduleProvider(streamId));
    }

    FakeClock m_live{QDateTime::currentMSecsSinceEpoch()};
    // The override returns this member when the provider is computed, and a plain assignment
    // notifies nobody. Fill it before the first listen on a schedule.
    ScheduleChannelLists m_lists;
    QStringList m_pooledAsks;
    int m_pooledHours = 0;
};

} // namespace

TEST_F(LiveSchedulesTest, TheRecentPastStaysAndExactRepeatsCollapseIntoTheArchivedOne)
{
    const qint64 now = nowSecs();
    // The rows are deliberately out of order. "Old" ended 61 minutes ago and "Recent" 59 minutes
    // ago, which puts the one-hour limit on the past between them. "Late" ends 81 h ahead, far
    // enough that no top-up is due.
    const QJsonArray listings{
        listing(QStringLiteral("Late"), now + 80 * kHour, now + 81 * kHour),
        listing(QStringLiteral("News"), now, now + kHour),
        listing(QStringLiteral("Old"), now - 3 * kHour, now - 61 * 60),
        listing(QStringLiteral(" news "), now, now + kHour, true),
        listing(QStringLiteral("Sport"), now, now + kHour),
        listing(QStringLiteral("Recent"), now - 2 * kHour, now - 59 * 60),
    };
    m_panel.setFault(QStringLiteral("get_simple_data_table"),
                     PanelFault::body(QJsonDocument(QJsonObject{{QStringLiteral("epg_listings"), listings}}).toJson()));
    addPanel();
    waitForPlaylists(1);

    // Keeps the provider's entry alive through the wait and the pause below; without a watcher it
    // would be dropped.
    auto watching = c().listen(channelFullScheduleProvider(QStringLiteral("7")), [](const auto *, const auto &) {});
    const auto schedule = scheduleOf(QStringLiteral("7"));
    ASSERT_TRUE(schedule);
    // " news " and "News" share start, stop and, apart from case and outer spaces, title, so they
    // become one entry. The archived copy survives with its own spelling, hence " news *". "Sport"
    // has the same hours but another title and stays. "Old" is gone and the rest is ordered by
    // start.
    EXPECT_EQ(titlesOf(*schedule), (QStringList{QStringLiteral("Recent"), QStringLiteral(" news *"), QStringLiteral("Sport"),
                                                QStringLiteral("Late")}));
    // Gives an unwanted request time to arrive. Without the pause the list could be empty just
    // because nothing had run yet.
    spin(100);
    EXPECT_TRUE(m_pooledAsks.isEmpty()) << "a schedule reaching past 72 h is not topped up";
}

TEST_F(LiveSchedulesTest, AShortScheduleIsToppedUpOncePerRunAndOnlyForChannelsOfTheAllList)
{
    StandInServer lists;
    const QString newsUrl = QStringLiteral("http://127.0.0.1:9/news.ts");
    const QString otherUrl = QStringLiteral("http://127.0.0.1:9/other.ts");
    lists.route("GET", QStringLiteral("/all.m3u"),
                StandInReply::text(QStringLiteral("#EXTM3U\n"
                                                  "#EXTINF:-1 tvg-id=\"news.one\" group-title=\"News\",News One\n%1\n"
                                                  "#EXTINF:-1 tvg-id=\"other.one\" group-title=\"News\",Other\n%2\n")
                                       .arg(newsUrl, otherUrl)
                                       .toUtf8()));
    addRow(QStringLiteral("m"), true, 0, QStringLiteral("lists"), QStringLiteral("m3u"));
    // The row itself carries no address of the list; that is stored as the third field of the
    // credentials under the playlist's secret key.
    runTask(m_secure->write(playlistSecretKey(QStringLiteral("m")),
                            XtreamCreds{{}, {}, lists.url(QStringLiteral("/all.m3u")).toString(), {}}.toJson()));
    waitForPlaylists(1);

    const qint64 now = nowSecs();
    QList<EpgEntriesCompanion> rows;
    for (const QString &channel : {QStringLiteral("news.one"), QStringLiteral("other.one")}) {
        EpgEntriesCompanion row;
        row.channelId = channel;
        row.startTime = now - 600;
        // Ends 71 h ahead, just short of the 72 h at which a schedule counts as long enough, so
        // both channels qualify for a top-up by length. Only membership of the All list then tells
        // them apart.
        row.endTime = now + 71 * kHour;
        row.title = QStringLiteral("All day");
        rows << row;
    }
    runTask(db().upsertEpg(rows));

    // The id of a channel in such a list is derived from its stream address. The test computes it
    // with the repository's own function, so the ids asked for match those of the loaded list.
    const QString news = M3uContentRepository::channelIdOf(newsUrl);
    const QString other = M3uContentRepository::channelIdOf(otherUrl);
    LiveChannel::Fields inAll;
    inAll.streamId = news;
    inAll.name = QStringLiteral("News One");
    inAll.epgChannelId = QStringLiteral("news.one");
    inAll.playlistId = QStringLiteral("m");
    // Only the news channel goes into the All list; the other exists in the playlist and has a
    // guide, but is left out here.
    m_lists.all = QList<LiveChannel>{LiveChannel(inAll)};

    {
        // The inner scope ends this subscription, which lets the provider's entry go before the
        // channel is watched again.
        auto watching = c().listen(channelFullScheduleProvider(news), [](const auto *, const auto &) {});
        const auto schedule = scheduleOf(news);
        ASSERT_TRUE(schedule);
        EXPECT_EQ(titlesOf(*schedule), QStringList{QStringLiteral("All day")});
        // The schedule is ready before the top-up has been asked for, so the request needs a wait
        // of its own. The 192 hours checked next are eight days.
        ASSERT_TRUE(waitUntil([&] { return !m_pooledAsks.isEmpty(); }));
        EXPECT_EQ(m_pooledHours, 192);
    }
    spin(50); // the entry goes with its last watcher
    // The second listen must start from a new entry. If the old one were still there, a single
    // request would say nothing about the once-per-run rule.
    EXPECT_FALSE(c().contains(channelFullScheduleProvider(news)));

    // Watched again, and a channel outside the All list with the same short guide.
    auto again = c().listen(channelFullScheduleProvider(news), [](const auto *, const auto &) {});
    auto outside = c().listen(channelFullScheduleProvider(other), [](const auto *, const auto &) {});
    ASSERT_TRUE(scheduleOf(news));
    const auto otherSchedule = scheduleOf(other);
    ASSERT_TRUE(otherSchedule);
    EXPECT_EQ(otherSchedule->size(), 1);
    spin(200);
    // The one entry is from the first watch. Watching the news channel again added none, and
    // neither did the channel outside the All list.
    EXPECT_EQ(m_pooledAsks, QStringList{news});
}

TEST_F(LiveSchedulesTest, CatchUpListsEndedArchivedProgrammesThatCanBeReplayedNewestFirst)
{
    const qint64 now = nowSecs();
    QJsonObject uncut = listing(QStringLiteral("Uncut"), now - 5 * kHour, now - 4 * kHour, true);
    // Only the text form of the start is spoilt; the numeric one stays valid. "Uncut" has ended
    // and is archived like "Morning", so the unreadable text is what keeps it out of the catch-up
    // list.
    uncut.insert(QStringLiteral("start"), QStringLiteral("yesterday"));
    const QJsonArray listings{
        listing(QStringLiteral("Morning"), now - 3 * kHour, now - 2 * kHour, true),
        uncut,
        listing(QStringLiteral("Running"), now - 600, now + 600, true),
        listing(QStringLiteral("Plain"), now - 2 * kHour, now - kHour),
        listing(QStringLiteral("Noon"), now - 2 * kHour, now - kHour, true),
    };
    m_panel.setFault(QStringLiteral("get_simple_data_table"),
                     PanelFault::body(QJsonDocument(QJsonObject{{QStringLiteral("epg_listings"), listings}}).toJson()));
    addPanel();
    waitForPlaylists(1);

    auto watching = c().listen(catchupScheduleProvider(QStringLiteral("7")), [](const auto *, const auto &) {});
    const auto archived = settledValue(catchupScheduleProvider(QStringLiteral("7")));
    ASSERT_TRUE(archived);
    // "Running" has not ended and "Plain" has no archive, so both are missing. "Noon" started an
    // hour after "Morning" and therefore comes first.
    EXPECT_EQ(titlesOf(*archived), (QStringList{QStringLiteral("Noon*"), QStringLiteral("Morning*")}));
}

TEST(ChannelEpg, NowIsTheLastCoveringProgrammeAndNextTheFirstLaterOne)
{
    const qint64 t = 1'700'000'000;
    const qint64 nowMs = t * 1000;
    // At t both "Long" and "Overlap" are on air, and the later one in the list is taken as now.
    // "Next" starts at t + 600, ahead of "After" at t + 1200.
    const ChannelEpg epg = ChannelEpg::fromProgrammes(
        {programme(QStringLiteral("Ended"), t - 7200, t - 3600), programme(QStringLiteral("Long"), t - 3600, t + 3600),
         programme(QStringLiteral("Overlap"), t - 600, t + 600), programme(QStringLiteral("Next"), t + 600, t + 1200),
         programme(QStringLiteral("After"), t + 1200, t + 1800)},
        nowMs);
    ASSERT_TRUE(epg.now && epg.next);
    EXPECT_EQ(epg.now->title(), QStringLiteral("Overlap"));
    EXPECT_EQ(epg.next->title(), QStringLiteral("Next"));
    // "Overlap" runs from t - 600 to t + 600: 600 of its 1200 seconds have passed, which gives 0.5
    // and leaves 600.
    EXPECT_DOUBLE_EQ(*epg.progress(nowMs), 0.5);
    EXPECT_EQ(epg.secondsLeft(nowMs), std::optional<qint64>(600));

    EXPECT_FALSE(ChannelEpg::fromProgrammes({}, nowMs).now);
    // Start and stop are equal, so a share of the length would divide by zero; the answer is no
    // progress at all.
    const ChannelEpg zero = ChannelEpg{programme(QStringLiteral("Zero"), t, t), std::nullopt};
    EXPECT_EQ(zero.progress(nowMs), std::nullopt);
    // The programme ends at t + 1 and the clock stands at t + 0.6 s. The remaining 400 ms are cut
    // down to 0 whole seconds, and the programme still counts as now.
    const ChannelEpg ending = ChannelEpg::fromProgrammes({programme(QStringLiteral("Ending"), t - 60, t + 1)}, nowMs + 600);
    ASSERT_TRUE(ending.now);
    EXPECT_EQ(ending.secondsLeft(nowMs + 600), std::optional<qint64>(0)) << "0.4 s left";
    EXPECT_EQ(ChannelEpg{}.secondsLeft(nowMs), std::nullopt);
}

TEST(ChannelSchedules, RepeatsWithDifferentTitlesOrStartsStay)
{
    const qint64 t = 1'700'000'000;
    // "NEWS " repeats the first entry with "Weather" between them, so comparing direct neighbours
    // would miss it. The last "News" starts 60 s later and is a programme of its own. With no
    // archived copy, the first spelling is kept.
    const QList<EpgProgramme> sorted{programme(QStringLiteral("News"), t, t + 60), programme(QStringLiteral("Weather"), t, t + 60),
                                     programme(QStringLiteral("NEWS "), t, t + 60), programme(QStringLiteral("News"), t + 60, t + 120)};
    EXPECT_EQ(titlesOf(collapseExactDuplicateProgrammes(sorted)),
              (QStringList{QStringLiteral("News"), QStringLiteral("Weather"), QStringLiteral("News")}));
}
