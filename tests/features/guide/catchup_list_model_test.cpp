#include "features/guide/catchup_list_model.h"

#include "features/player/player_routes.h"
#include "state/content_actions/content_actions_fixture.h"
#include "state/live/live_clock.h"
#include "state/preference_switches.h"
#include "support/env_override.h"
#include "widgets/snack_bar.h"

#include <QCoroNetworkReply>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QCoroNetworkReply>
#include <QNetworkReply>
#include <QTimeZone>

namespace catchup_test {

using namespace zv;
using namespace zv::test;

// Turns Berlin wall time into epoch seconds with the offset valid on that date: 00:30 on 1 April
// 2024 is 22:30 UTC of the day before, while 00:30 on 31 March is 23:30 UTC.
qint64 berlin(int year, int month, int day, int hour, int minute)
{
    return QDateTime(QDate(year, month, day), QTime(hour, minute), QTimeZone("Europe/Berlin")).toSecsSinceEpoch();
}

// The panel's listings are written in UTC. On 5 March Berlin is one hour ahead, so utc(…, 20, 15)
// is shown as 21:15.
qint64 utc(int year, int month, int day, int hour, int minute)
{
    return QDateTime(QDate(year, month, day), QTime(hour, minute), Qt::UTC).toSecsSinceEpoch();
}

EpgProgramme programme(const QString &title, qint64 start, qint64 stop)
{
    EpgProgramme::Fields f;
    f.title = title;
    f.start = start;
    f.stop = stop;
    return EpgProgramme(std::move(f));
}

// One archived listing as the panel's get_simple_data_table gives it, its start text in UTC.
QJsonObject listing(const QString &title, qint64 start, qint64 stop)
{
    // The panel sends titles in Base64 and timestamps as strings. The tests compare plain titles,
    // so decoding is covered as well.
    return {{QStringLiteral("title"), QString::fromLatin1(title.toUtf8().toBase64())},
            {QStringLiteral("start"), QDateTime::fromSecsSinceEpoch(start, Qt::UTC).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"))},
            {QStringLiteral("start_timestamp"), QString::number(start)},
            {QStringLiteral("stop_timestamp"), QString::number(stop)},
            {QStringLiteral("has_archive"), 1}};
}

LiveChannel channel(const QString &streamId, const QString &playlistId)
{
    LiveChannel::Fields f;
    f.streamId = streamId;
    f.name = QStringLiteral("Channel ") + streamId;
    // The archive flag marks the channel as one that can be replayed. The name set above it comes
    // back as the subtitle of the replay, "Channel 7" for stream 7.
    f.tvArchive = true;
    f.playlistId = playlistId;
    return LiveChannel(std::move(f));
}

// 21:45 in Berlin, 20:45 UTC, on Tuesday 5 March 2024.
const qint64 kNowSeconds = utc(2024, 3, 5, 20, 45);

class CatchupListModelTest : public ContentActionsTest
{
protected:
    void SetUp() override
    {
        ContentActionsTest::SetUp();
        // The clock style is a setting outside the container, so the old value is kept and put
        // back for the tests that follow.
        m_was24 = use24HourClock();
        setUse24HourClock(true);
    }
    void TearDown() override
    {
        // The model is attached to the container and must go before the base class tears that
        // down.
        m_model.reset();
        ContentActionsTest::TearDown();
        setUse24HourClock(m_was24);
    }

    std::vector<Override> extraOverrides() override
    {
        return {
            liveClockProvider.overrideWithValue(static_cast<Clock *>(&m_live)),
            livePlayerOpenerProvider.overrideWithValue(
                LivePlayerOpener([this](QObject *, ProviderContainer &, Playable playable, OpenPlayerOptions) -> QCoro::Task<void> {
                    m_opened.append(playable);
                    // The stream is asked of the panel as a player would ask it.
                    QNetworkAccessManager network;
                    QNetworkReply *reply = network.get(QNetworkRequest(QUrl(playable.url)));
                    // The task ends only after the panel has answered, so a test can read
                    // timeshiftPaths() as soon as its play task is done.
                    co_await qCoro(reply).waitForFinished();
                    reply->deleteLater();
                })),
            playerSnackProvider.overrideWithValue(
                PlayerSnack([this](QObject *, QString text, std::chrono::milliseconds) { m_snacks.append(text); })),
        };
    }

    void serveListings(const QJsonArray &listings)
    {
        // Used here not for an error but to replace the panel's answer with a fixed body. It has
        // to be set before openOn(), which loads the list.
        m_panel.setFault(QStringLiteral("get_simple_data_table"),
                         PanelFault::body(QJsonDocument(QJsonObject{{QStringLiteral("epg_listings"), listings}}).toJson()));
    }

    // Opens the list on a channel and returns once it has left the loading state. A second call
    // destroys the model the first one returned.
    CatchupListModel &openOn(const LiveChannel &shown)
    {
        m_model = std::make_unique<CatchupListModel>();
        m_model->setChannel(shown);
        m_model->attach(c());
        // EXPECT instead of ASSERT, as ASSERT can only be used in a function that returns void.
        EXPECT_TRUE(waitUntil([&] { return m_model->status() != CatchupListModel::Status::loading; }));
        return *m_model;
    }

    // Rows are programmes only; day headings are not among them. Two groups of one programme each
    // give two titles.
    static QStringList rowTitles(const CatchupListModel &model)
    {
        QStringList titles;
        for (int row = 0; row < model.rowCount(); ++row)
            titles << model.data(model.index(row), CatchupListModel::TitleRole).toString();
        return titles;
    }

    test::LocalTimeZone m_berlin{"Europe/Berlin"};
    // The clock counts in milliseconds, the listings in seconds.
    FakeClock m_live{kNowSeconds * 1000};
    bool m_was24 = true;
    std::unique_ptr<CatchupListModel> m_model;
    QList<Playable> m_opened;
    QStringList m_snacks;
};

TEST(CatchupDayGroups, LocalCalendarDaysNameTheGroupsAndOnlyNeighboursMerge)
{
    const test::LocalTimeZone berlinTime("Europe/Berlin");
    // Monday 1 April 2024; the clocks went forward early on Sunday.
    const QDate today(2024, 4, 1);
    // The start decides the day: "Late film" runs into Monday but belongs to Sunday. "Small hours"
    // spans the skipped hour, so 01:30 to 03:30 lasts one hour, and it still falls on Sunday.
    const QList<EpgProgramme> newestFirst{
        programme(QStringLiteral("Early"), berlin(2024, 4, 1, 0, 30), berlin(2024, 4, 1, 1, 30)),
        programme(QStringLiteral("Late film"), berlin(2024, 3, 31, 23, 30), berlin(2024, 4, 1, 0, 30)),
        programme(QStringLiteral("Sunday news"), berlin(2024, 3, 31, 20, 0), berlin(2024, 3, 31, 20, 30)),
        programme(QStringLiteral("Small hours"), berlin(2024, 3, 31, 1, 30), berlin(2024, 3, 31, 3, 30)),
        programme(QStringLiteral("Saturday show"), berlin(2024, 3, 30, 21, 0), berlin(2024, 3, 30, 22, 0)),
        // Out of order: another Sunday programme after Saturday's opens a group of its own.
        programme(QStringLiteral("Stray"), berlin(2024, 3, 31, 9, 0), berlin(2024, 3, 31, 10, 0)),
        programme(QStringLiteral("Old"), berlin(2024, 3, 28, 9, 0), berlin(2024, 3, 28, 10, 0)),
    };

    const QList<CatchupDayGroup> groups = groupCatchupByDay(newestFirst, today);

    QStringList labels;
    QList<qsizetype> sizes;
    for (const CatchupDayGroup &group : groups) {
        labels << group.label;
        sizes << group.programmes.size();
    }
    // A programme joins the group just before it or opens a new one, so "Yesterday" can appear
    // twice. The first holds "Late film", "Sunday news" and "Small hours", the second only
    // "Stray". Days before yesterday are named by weekday and date.
    EXPECT_EQ(labels, (QStringList{QStringLiteral("Today"), QStringLiteral("Yesterday"), QStringLiteral("Saturday 30 Mar"),
                                   QStringLiteral("Yesterday"), QStringLiteral("Thursday 28 Mar")}));
    EXPECT_EQ(sizes, (QList<qsizetype>{1, 3, 1, 1, 1}));
}

TEST_F(CatchupListModelTest, ListsWhatEndedByNowAndReplaysItFromTheProgrammesStart)
{
    // Now is 20:45 UTC. "Evening news" stops at that very second and is listed, while "Running"
    // goes on until 21:00 and is left out.
    serveListings({
        listing(QStringLiteral("Running"), utc(2024, 3, 5, 20, 30), utc(2024, 3, 5, 21, 0)),
        listing(QStringLiteral("Evening news"), utc(2024, 3, 5, 20, 15), utc(2024, 3, 5, 20, 45)),
        listing(QStringLiteral("Quiz"), utc(2024, 3, 4, 19, 0), utc(2024, 3, 4, 20, 15)),
    });
    addPanel();
    waitForPlaylists(1);

    CatchupListModel &model = openOn(channel(QStringLiteral("7"), QStringLiteral("p")));

    ASSERT_EQ(model.status(), CatchupListModel::Status::ready);
    // The programme ending exactly now is there; the one still running is not.
    EXPECT_EQ(rowTitles(model), (QStringList{QStringLiteral("Evening news"), QStringLiteral("Quiz")}));
    EXPECT_EQ(model.data(model.index(0), CatchupListModel::TimeRangeRole).toString(), QStringLiteral("21:15 - 21:45"));
    ASSERT_EQ(model.groups().size(), 2);
    EXPECT_EQ(model.groups().at(0).label, QStringLiteral("Today"));
    EXPECT_EQ(model.groups().at(1).label, QStringLiteral("Yesterday"));

    // Row 0 is "Evening news", 20:15 to 20:45 UTC.
    runTask(model.playRow(0));

    ASSERT_EQ(m_opened.size(), 1);
    EXPECT_EQ(m_opened.first().title, QStringLiteral("Evening news"));
    EXPECT_EQ(m_opened.first().subtitle, QStringLiteral("Channel 7"));
    EXPECT_EQ(m_opened.first().durationSeconds, 30 * 60);
    // The path carries the length in minutes, 1800 s / 60 = 30, then the start in UTC, 20-15 and
    // not the 21:15 shown in the row, then the stream id.
    EXPECT_EQ(m_panel.timeshiftPaths(), QStringList{QStringLiteral("/timeshift/panel_user/panel_pass/30/2024-03-05:20-15/7.ts")});
    EXPECT_TRUE(m_snacks.isEmpty());
}

TEST_F(CatchupListModelTest, NothingToReplayShowsTheEmptyState)
{
    // The panel does answer with a listing, but it is still running. The list is thus empty
    // through filtering, not for want of an answer.
    serveListings({listing(QStringLiteral("Running"), utc(2024, 3, 5, 20, 30), utc(2024, 3, 5, 21, 0))});
    addPanel();
    waitForPlaylists(1);

    CatchupListModel &model = openOn(channel(QStringLiteral("7"), QStringLiteral("p")));

    EXPECT_EQ(model.status(), CatchupListModel::Status::empty);
    EXPECT_EQ(model.statusText(), QStringLiteral("empty"));
    EXPECT_EQ(model.rowCount(), 0);
}

TEST_F(CatchupListModelTest, AChannelWithoutAPanelLoginCannotReplayAndSaysSo)
{
    serveListings({listing(QStringLiteral("Evening news"), utc(2024, 3, 5, 20, 15), utc(2024, 3, 5, 20, 45))});
    addPanel();
    // Added as not active, so "p" stays the active playlist and still supplies the listings.
    addM3u(QStringLiteral("m"), false, 1);
    waitForPlaylists(2);

    // The list comes from the active playlist, but the channel belongs to a plain M3U list,
    // which has no panel login to replay with.
    CatchupListModel &model = openOn(channel(QStringLiteral("7"), QStringLiteral("m")));
    ASSERT_EQ(model.rowCount(), 1);

    runTask(model.playRow(0));
    // Row 5 does not exist and is ignored in silence: the one snack expected below comes from row
    // 0.
    runTask(model.playRow(5));

    EXPECT_TRUE(m_opened.isEmpty());
    EXPECT_EQ(m_snacks, QStringList{QStringLiteral("Unable to play right now.")});
    // The replay stops before the opener is called, so no request reaches the panel either.
    EXPECT_TRUE(m_panel.timeshiftPaths().isEmpty());
}

} // namespace catchup_test
