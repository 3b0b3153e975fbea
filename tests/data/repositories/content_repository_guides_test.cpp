#include "data/repositories/content_repository.h"

#include "core/http/http_client.h"
#include "core/http/query_encoding.h"
#include "data/repositories/content_repository_fixture.h"
#include "support/catalogue_texts.h"
#include "support/stand_in_server.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>

using namespace std::chrono_literals;
using namespace zv;
using namespace zv::test;

namespace {

// The fake clock starts at the stand-in panel's guide anchor, so "now" is the same for both.
constexpr qint64 kNow = 1'700'000'000;

// The maker's pooled-guide call as the backend client makes it: POST {channels, hours} to
// /api/epg.php with the device id and key in the query; the "epg" object of the answer maps
// each stream id to its programme objects.
QCoro::Task<QList<PooledChannelGuide>> askPooledGuide(std::shared_ptr<HttpClient> http, QUrl base, QString deviceId,
                                                      QString deviceKey, QJsonArray channels, int hours)
{
    // The parameters are taken by value because the coroutine goes on after its caller's
    // expression has ended; references could dangle across the co_await. With no channels nothing
    // is sent.
    if (channels.isEmpty())
        co_return QList<PooledChannelGuide>{};
    HttpRequest request;
    QUrl url = base;
    url.setPath(QStringLiteral("/api/epg.php"));
    request.url = withQuery(url, {{QStringLiteral("device_id"), deviceId}, {QStringLiteral("device_key"), deviceKey}});
    request.method = HttpMethod::Post;
    request.headers.set("Content-Type", "application/json");
    request.body = QJsonDocument(QJsonObject{{QStringLiteral("channels"), channels}, {QStringLiteral("hours"), hours}})
                       .toJson(QJsonDocument::Compact);
    request.timeout = 10s;
    auto sending = http->send(std::move(request));
    const HttpResponse response = co_await std::move(sending);

    QList<PooledChannelGuide> guides;
    // An unreadable body gives a null document, whose object and every value looked up in it are
    // empty, so the loop does not run and the result is an empty list.
    const QJsonObject epg = QJsonDocument::fromJson(response.body).object().value(QLatin1String("epg")).toObject();
    for (auto it = epg.constBegin(); it != epg.constEnd(); ++it) {
        if (!it.value().isArray())
            continue;
        PooledChannelGuide guide{it.key(), {}};
        for (const QJsonValue &v : it.value().toArray()) {
            if (v.isObject())
                guide.programmes.append(v.toObject());
        }
        // A channel without a single programme object is left out, as if the service had not named
        // it.
        if (!guide.programmes.isEmpty())
            guides.append(guide);
    }
    co_return guides;
}

// The start goes out as text and the end as a number, so each programme made here exercises both
// forms.
QJsonObject pooled(const QString &title, qint64 start, qint64 end)
{
    return {{QStringLiteral("t"), title}, {QStringLiteral("d"), title + QStringLiteral(" in brief")},
            {QStringLiteral("s"), QString::number(start)}, {QStringLiteral("e"), end}};
}

// The channel is the guide id, not the stream id. The suffix in the description marks text that
// came from the imported rows.
EpgEntriesCompanion guideRow(const QString &channel, qint64 start, qint64 end, const QString &title)
{
    EpgEntriesCompanion row;
    row.channelId = channel;
    row.startTime = start;
    row.endTime = end;
    row.title = title;
    row.description = OptText(title + QStringLiteral(" (imported)"));
    return row;
}

// Adds the pooled guide service to the repository fixture, along with helpers to prime from it and
// to see what it was asked.
class ContentGuidesTest : public ContentRepositoryFixture
{
protected:
    void SetUp() override
    {
        // The base builds the database and the panel's API, which every repository made by a test
        // needs.
        ContentRepositoryFixture::SetUp();
        m_http = std::make_shared<HttpClient>();
        m_service.route("POST", QStringLiteral("/api/epg.php"), [this](const StandInRequest &request) {
            const QJsonObject body = QJsonDocument::fromJson(request.body).object();
            QJsonObject epg;
            for (const QJsonValue &channel : body.value(QLatin1String("channels")).toArray()) {
                const QString sid = channel.toObject().value(QLatin1String("sid")).toString();
                // Looked up at each request, so a test may change the answer between two primings.
                const QJsonArray programmes = m_answer(sid);
                if (!programmes.isEmpty())
                    epg.insert(sid, programmes);
            }
            return StandInReply::text(QJsonDocument(QJsonObject{{QStringLiteral("epg"), epg}}).toJson(QJsonDocument::Compact),
                                      "application/json");
        });
    }

    // The closure holds its own copies of the client and the address, so it does not refer back to
    // the fixture.
    PooledEpgFetch pooledGuide()
    {
        const auto http = m_http;
        const QUrl base = m_service.url();
        // This lambda is no coroutine itself: askPooledGuide copies what it needs into its own
        // frame, so the running task does not depend on the closure staying alive.
        return [http, base](QString id, QString key, QJsonArray channels, int hours) {
            return askPooledGuide(http, base, std::move(id), std::move(key), std::move(channels), hours);
        };
    }

    // The channels the service was asked for, per request.
    QList<QStringList> askedChannels() const
    {
        QList<QStringList> asked;
        for (const StandInRequest &r : m_service.requestsTo(QStringLiteral("/api/epg.php"))) {
            QStringList sids;
            for (const QJsonValue &c : QJsonDocument::fromJson(r.body).object().value(QLatin1String("channels")).toArray())
                sids << c.toObject().value(QLatin1String("sid")).toString();
            asked << sids;
        }
        return asked;
    }

    // channelsFrom(0, 2) gives ch0 and ch1 with the stream ids 9000 and 9001.
    static QList<PooledChannelRequest> channelsFrom(int first, int count)
    {
        QList<PooledChannelRequest> channels;
        for (int i = first; i < first + count; ++i)
            channels.append({QStringLiteral("ch%1").arg(i), QStringLiteral("Channel %1").arg(i), QString::number(9000 + i)});
        return channels;
    }

    // Returns how many channels gained programmes. The device id is fixed; the key can be replaced
    // to test a missing one.
    int prime(ContentRepository &r, QList<PooledChannelRequest> channels, const QString &key = QStringLiteral("device-key"))
    {
        return runTask(r.primePooledEpg(pooledGuide(), QStringLiteral("0A1B2C3D4E5F"), key, std::move(channels)));
    }

    void importRows(QList<EpgEntriesCompanion> rows) { runTask(m_db->upsertEpg(std::move(rows))); }

    // A live list in which stream 1234 carries the guide id " News.One ".
    void serveNewsChannel()
    {
        // Rows are imported under "news.one", so they are found only if the id from the list is
        // trimmed and put in lower case.
        m_panel.setFault(QStringLiteral("get_live_streams"),
                         PanelFault::body(R"([{"stream_id":1234,"name":"News","epg_channel_id":"  News.One "}])"));
    }

    StandInServer m_service;
    std::shared_ptr<HttpClient> m_http;
    // What the pooled guide holds for a stream id; empty means nothing.
    std::function<QJsonArray(const QString &)> m_answer = [](const QString &) { return QJsonArray(); };
};

TEST_F(ContentGuidesTest, ShortGuideWithoutProviderProgrammesShowsUpToSixGuideRowsFromNow)
{
    serveNewsChannel();
    m_panel.setFault(QStringLiteral("get_short_epg"), PanelFault::body(R"({"epg_listings":[]})"));
    // The first row ended a second ago and must not show; the second began ten minutes ago and
    // still runs.
    QList<EpgEntriesCompanion> rows{guideRow(QStringLiteral("news.one"), kNow - 3600, kNow - 1, QStringLiteral("Over")),
                                    guideRow(QStringLiteral("news.one"), kNow - 600, kNow + 1200, QStringLiteral("On now"))};
    // Seven half-hours in a row make eight candidates with the running one. The last starts 12,000
    // s ahead, well inside the reach of the short guide, so only the limit of six ends the list,
    // at "Next 4".
    for (int i = 0; i < 7; ++i)
        rows << guideRow(QStringLiteral("news.one"), kNow + 1200 + i * 1800, kNow + 3000 + i * 1800, QStringLiteral("Next %1").arg(i));
    importRows(rows);

    ContentRepository &r = repo();
    // Not seen in a live list yet: no guide id, no rows.
    EXPECT_TRUE(runTask(r.shortEpg(QStringLiteral("1234"))).isEmpty());

    // Reading the live list teaches the repository the guide id of stream 1234. The same guide
    // call that was empty before now finds the rows, so the empty answer did not stick.
    ASSERT_EQ(runTask(r.liveStreams()).size(), 1);
    const QList<EpgProgramme> guide = runTask(r.shortEpg(QStringLiteral("1234")));
    EXPECT_EQ(titlesOf(guide), (QStringList{QStringLiteral("On now"), QStringLiteral("Next 0"), QStringLiteral("Next 1"),
                                            QStringLiteral("Next 2"), QStringLiteral("Next 3"), QStringLiteral("Next 4")}));
    EXPECT_EQ(guide.front().start(), kNow - 600);
    EXPECT_EQ(guide.front().stop(), kNow + 1200);
    EXPECT_EQ(guide.front().description(), QStringLiteral("On now (imported)"));
    EXPECT_EQ(guide.front().channelId(), QStringLiteral("news.one"));
    // An imported row says nothing about recordings and carries no start as the panel wrote it.
    EXPECT_FALSE(guide.front().hasArchive());
    EXPECT_FALSE(guide.front().panelStart());
}

TEST_F(ContentGuidesTest, ShortGuideRowsReachTwelveHoursAhead)
{
    serveNewsChannel();
    m_panel.setFault(QStringLiteral("get_short_epg"), PanelFault::body(R"({"epg_listings":[]})"));
    // Twelve hours are 43,200 s, and the bound is on the start and exclusive: 43,199 is in, 43,200
    // is out. Where the programme ends does not matter.
    importRows({guideRow(QStringLiteral("news.one"), kNow + 43'199, kNow + 43'300, QStringLiteral("Last")),
                guideRow(QStringLiteral("news.one"), kNow + 43'200, kNow + 43'500, QStringLiteral("Too late"))});
    ContentRepository &r = repo();
    runTask(r.liveStreams());
    EXPECT_EQ(titlesOf(runTask(r.shortEpg(QStringLiteral("1234")))), QStringList{QStringLiteral("Last")});
}

TEST_F(ContentGuidesTest, ProviderShortGuideIsStoredAndAnsweredFromMemory)
{
    ContentRepository &r = repo();
    const QString stream = XtreamCatalogue::liveStreamId(3);
    const QList<EpgProgramme> guide = runTask(r.shortEpg(stream));
    ASSERT_FALSE(guide.isEmpty());
    // The schedule begins two hours before now in half-hours, so numbers 0 to 3 are over and
    // number 4 starts right now.
    EXPECT_EQ(guide.front().title(), XtreamCatalogue::programmeTitle(3, 4)); // the first not ended; Base64 decoded
    EXPECT_TRUE(guide.front().panelStart());
    EXPECT_EQ(runTask(r.shortEpg(stream)).size(), guide.size());
    EXPECT_EQ(m_panel.requestCount(QStringLiteral("get_short_epg")), 1);
    // The write is not awaited by the call above, so the second repository must not look before
    // the row is there.
    ASSERT_TRUE(waitStored(r.scoped(QStringLiteral("short_epg:%1:6").arg(stream))));

    // The stored form reads back the same programmes.
    const QList<EpgProgramme> stored = runTask(repo().shortEpg(stream));
    ASSERT_EQ(stored.size(), guide.size());
    for (qsizetype i = 0; i < guide.size(); ++i)
        EXPECT_EQ(stored[i].fields(), guide[i].fields());
    EXPECT_EQ(m_panel.requestCount(QStringLiteral("get_short_epg")), 1);
}

TEST_F(ContentGuidesTest, FullGuideIsExtendedWithRowsThatStartAtOrAfterItsLastEnd)
{
    ContentRepository &r = repo();
    // Needed for the guide id, without which no imported rows are found.
    runTask(r.liveStreams());
    const QString stream = XtreamCatalogue::liveStreamId(1);
    // The panel's schedule runs 12 half-hours from two hours before now.
    const qint64 lastEnd = kNow - 7200 + 12 * 1800;
    // The first row starts 600 s before the last end and is dropped whole, though it runs past it.
    // "Later" starts 273,600 s from now, inside the horizon of eight days (691,200 s); the last
    // row starts exactly on that horizon and is out.
    importRows({guideRow(QStringLiteral("ch1.example"), lastEnd - 600, lastEnd + 1200, QStringLiteral("Overlapping")),
                guideRow(QStringLiteral("ch1.example"), lastEnd, lastEnd + 1800, QStringLiteral("Right after")),
                guideRow(QStringLiteral("ch1.example"), lastEnd + 3 * 86'400, lastEnd + 3 * 86'400 + 60, QStringLiteral("Later")),
                guideRow(QStringLiteral("ch1.example"), kNow + 691'200, kNow + 691'800, QStringLiteral("Past the horizon"))});

    const QList<EpgProgramme> guide = runTask(r.fullEpg(stream));
    // Twelve programmes from the panel and two rows.
    ASSERT_EQ(guide.size(), 14);
    EXPECT_EQ(guide[11].stop(), lastEnd);
    EXPECT_EQ(titlesOf(guide.mid(12)), (QStringList{QStringLiteral("Right after"), QStringLiteral("Later")}));

    // The extension is made on every answer and never stored.
    ASSERT_TRUE(waitStored(r.scoped(QStringLiteral("full_epg:") + stream)));
    // Only the panel's twelve are stored. The next call again gives 14, not 16, so the rows are
    // not added on top of an already extended guide.
    EXPECT_EQ(runTask(ContentRepository::decodeList(*stored(r.scoped(QStringLiteral("full_epg:") + stream))))->size(), 12);
    EXPECT_EQ(runTask(r.fullEpg(stream)).size(), 14);
    EXPECT_EQ(m_panel.requestCount(QStringLiteral("get_simple_data_table")), 1);
}

TEST_F(ContentGuidesTest, AGuideWhoseCallerWentIsNotAskedFor)
{
    ContentRepository &r = repo();
    CancelSource gone;
    // Cancelled before the call, so the guide must stop before a request goes out. The last line
    // shows that the cancelled call does not spoil a later one for the same stream.
    gone.cancel();
    EXPECT_THROW(runTask(r.fullEpg(XtreamCatalogue::liveStreamId(3), std::nullopt, gone.token())), RequestCancelledException);
    EXPECT_EQ(m_panel.requestCount(QStringLiteral("get_simple_data_table")), 0);
    EXPECT_FALSE(runTask(r.fullEpg(XtreamCatalogue::liveStreamId(3))).isEmpty());
}

TEST_F(ContentGuidesTest, FullGuideReachingBeyondEightDaysIsAnsweredUnchanged)
{
    XtreamCatalogue long_;
    // That makes 720,000 s, ending at kNow + 712,800, past the horizon of 691,200.
    long_.programmesPerChannel = 400; // 200 hours from two hours ago
    m_panel.setCatalogue(long_);
    ContentRepository &r = repo();
    runTask(r.liveStreams());
    importRows({guideRow(QStringLiteral("ch2.example"), kNow + 700'000, kNow + 700'100, QStringLiteral("Imported"))});
    const QList<EpgProgramme> guide = runTask(r.fullEpg(XtreamCatalogue::liveStreamId(2)));
    EXPECT_EQ(guide.size(), 400);
    EXPECT_FALSE(titlesOf(guide).contains(QStringLiteral("Imported")));
}

TEST_F(ContentGuidesTest, EmptyFullGuideGivesTheRowsFromSixHoursAgoToEightDaysAhead)
{
    serveNewsChannel();
    m_panel.setFault(QStringLiteral("get_simple_data_table"), PanelFault::body(R"({"epg_listings":[]})"));
    // The lower bound is on the end and inclusive: a row ending exactly six hours (21,600 s) ago
    // is in, one second earlier is out. The upper bound is on the start and exclusive: 691,199 is
    // in, 691,200 is out.
    importRows({guideRow(QStringLiteral("news.one"), kNow - 30'000, kNow - 21'601, QStringLiteral("Too old")),
                guideRow(QStringLiteral("news.one"), kNow - 25'000, kNow - 21'600, QStringLiteral("Just in")),
                guideRow(QStringLiteral("news.one"), kNow + 691'199, kNow + 691'300, QStringLiteral("Last in")),
                guideRow(QStringLiteral("news.one"), kNow + 691'200, kNow + 691'400, QStringLiteral("Too late"))});
    ContentRepository &r = repo();
    runTask(r.liveStreams());
    EXPECT_EQ(titlesOf(runTask(r.fullEpg(QStringLiteral("1234")))),
              (QStringList{QStringLiteral("Just in"), QStringLiteral("Last in")}));
    // A failing provider with nothing stored is an error, not a reason to read the rows.
    m_panel.setFault(QStringLiteral("get_simple_data_table"), PanelFault::status(403));
    EXPECT_THROW(runTask(r.fullEpg(QStringLiteral("1234"), 1s)), XtreamException);
}

TEST_F(ContentGuidesTest, CatchupGuideAsksTheProviderAgainWhenTheFullGuideHasNoArchiveMarks)
{
    const QString archived = XtreamCatalogue::liveStreamId(0); // the panel keeps recordings of channel 0
    const QString pooledOnly = XtreamCatalogue::liveStreamId(1);
    // Only stream 1 has a pooled guide; channel 0 depends on the panel.
    m_answer = [pooledOnly](const QString &sid) {
        return sid == pooledOnly ? QJsonArray{pooled(QStringLiteral("Pooled"), kNow, kNow + 3600)} : QJsonArray();
    };
    ContentRepository &r = repo();
    // Leaves a full guide without archive marks in memory, so the catch-up call below finds one
    // without asking the panel.
    ASSERT_EQ(prime(r, {{std::nullopt, QStringLiteral("One"), pooledOnly}}), 1);

    const QList<EpgProgramme> catchup = runTask(r.catchupEpg(pooledOnly));
    // Twelve programmes instead of the single pooled one show that the panel's table was used.
    EXPECT_EQ(catchup.size(), 12);
    EXPECT_EQ(m_panel.requestCount(QStringLiteral("get_simple_data_table")), 1);
    // Within 900 s the second call is answered from memory; the catch-up table is never stored.
    EXPECT_EQ(runTask(r.catchupEpg(pooledOnly)).size(), 12);
    EXPECT_EQ(m_panel.requestCount(QStringLiteral("get_simple_data_table")), 1);
    EXPECT_FALSE(stored(r.scoped(QStringLiteral("catchup_full_epg:") + pooledOnly)));

    // A full guide with archive marks is the catch-up guide itself.
    const QList<EpgProgramme> full = runTask(r.catchupEpg(archived));
    EXPECT_TRUE(std::any_of(full.cbegin(), full.cend(), [](const EpgProgramme &p) { return p.hasArchive(); }));
    EXPECT_EQ(m_panel.requestCount(QStringLiteral("get_simple_data_table")), 2);
}

TEST_F(ContentGuidesTest, PrimingAsksForTheFirst120ChannelsAndCountsThoseThatGainedProgrammes)
{
    // Even stream ids get one titled and one untitled programme, odd ones only an untitled one,
    // which counts as no gain.
    m_answer = [](const QString &sid) {
        const int n = sid.toInt();
        if (n % 2 == 0)
            return QJsonArray{pooled(QStringLiteral("Show %1").arg(n), kNow, kNow + 3600), pooled(QString(), kNow + 3600, kNow + 7200)};
        return QJsonArray{pooled(QString(), kNow, kNow + 3600)}; // nothing with a title
    };
    ContentRepository &r = repo();
    QList<PooledChannelRequest> channels = channelsFrom(0, 150);
    channels[1].epgId.reset();
    // Of 150 channels the first 120 are asked, 9000 to 9119, and half of those have even ids.
    EXPECT_EQ(prime(r, channels), 60);

    const QList<StandInRequest> requests = m_service.requestsTo(QStringLiteral("/api/epg.php"));
    ASSERT_EQ(requests.size(), 1);
    EXPECT_EQ(requests.front().queryValue(QStringLiteral("device_id")), QStringLiteral("0A1B2C3D4E5F"));
    EXPECT_EQ(requests.front().queryValue(QStringLiteral("device_key")), QStringLiteral("device-key"));
    const QJsonObject body = QJsonDocument::fromJson(requests.front().body).object();
    EXPECT_EQ(body.value(QLatin1String("hours")).toInt(), 48);
    const QJsonArray asked = body.value(QLatin1String("channels")).toArray();
    ASSERT_EQ(asked.size(), 120);
    EXPECT_EQ(asked.at(0).toObject(), (QJsonObject{{QStringLiteral("sid"), QStringLiteral("9000")},
                                                   {QStringLiteral("id"), QStringLiteral("ch0")},
                                                   {QStringLiteral("name"), QStringLiteral("Channel 0")}}));
    // The channel whose guide id was reset is still asked for, with an empty id.
    EXPECT_EQ(asked.at(1).toObject().value(QLatin1String("id")), QStringLiteral(""));
    EXPECT_EQ(asked.at(119).toObject().value(QLatin1String("sid")), QStringLiteral("9119"));

    // A primed guide is stored and stands in for the provider's full guide.
    ASSERT_TRUE(waitStored(r.scoped(QStringLiteral("full_epg:9000"))));
    // Read through a new repository, so from the table. The untitled programme was dropped on the
    // way in.
    const QList<EpgProgramme> stored = runTask(repo().pooledEpgFor(QStringLiteral("9000")));
    ASSERT_EQ(stored.size(), 1);
    EXPECT_EQ(stored.front().title(), QStringLiteral("Show 9000"));
    EXPECT_EQ(stored.front().description(), QStringLiteral("Show 9000 in brief"));
    EXPECT_EQ(stored.front().start(), kNow);
    EXPECT_EQ(stored.front().stop(), kNow + 3600);
    EXPECT_FALSE(stored.front().channelId());
    // The primed guide answers the full guide as well, and the panel gets no request at all.
    EXPECT_EQ(titlesOf(runTask(r.fullEpg(QStringLiteral("9000")))), QStringList{QStringLiteral("Show 9000")});
    EXPECT_EQ(m_panel.requestCount(), 0);
    EXPECT_TRUE(runTask(r.pooledEpgFor(QStringLiteral("9001"))).isEmpty());
}

TEST_F(ContentGuidesTest, PrimingExtendsAHeldGuideOnlyWithProgrammesFromItsLastEnd)
{
    const qint64 eightPm = kNow + 7200;
    QJsonArray answer{pooled(QStringLiteral("Six"), kNow, kNow + 3600), pooled(QStringLiteral("Seven"), kNow + 3600, eightPm)};
    // Captured by reference, so each assignment to answer below changes what the service gives at
    // the next priming.
    m_answer = [&answer](const QString &) { return answer; };
    ContentRepository &r = repo();
    const QList<PooledChannelRequest> one{{QStringLiteral("ch7"), QStringLiteral("Seven"), QStringLiteral("77")}};
    ASSERT_EQ(prime(r, one), 1);

    // "Half past seven" starts 1800 s before the held guide ends and is dropped whole, although
    // half of it lies beyond. "Eight" starts exactly at the last end and is taken.
    answer = {pooled(QStringLiteral("Eight"), eightPm, eightPm + 3600), pooled(QStringLiteral("Half past seven"), eightPm - 1800, eightPm + 1800)};
    EXPECT_EQ(prime(r, one), 1);
    EXPECT_EQ(titlesOf(runTask(r.fullEpg(QStringLiteral("77")))),
              (QStringList{QStringLiteral("Six"), QStringLiteral("Seven"), QStringLiteral("Eight")}));

    // Only programmes before the last end: nothing new, not counted.
    answer = {pooled(QStringLiteral("Earlier"), kNow - 3600, kNow)};
    EXPECT_EQ(prime(r, one), 0);
    EXPECT_EQ(runTask(r.fullEpg(QStringLiteral("77"))).size(), 3);
}

TEST_F(ContentGuidesTest, PrimingSkipsGuidesThatReachThirtyHoursAheadAndNeedsADevice)
{
    // Thirty hours are 108,000 s; these guides end one second beyond that.
    m_answer = [](const QString &sid) {
        return QJsonArray{pooled(QStringLiteral("Long ") + sid, kNow, kNow + 108'001)};
    };
    ContentRepository &r = repo();
    // No key, no device id and no channels: each gives 0 before a request is made.
    EXPECT_EQ(prime(r, channelsFrom(0, 2), QString()), 0);
    EXPECT_EQ(runTask(r.primePooledEpg(pooledGuide(), QString(), QStringLiteral("k"), channelsFrom(0, 2))), 0);
    EXPECT_EQ(prime(r, {}), 0);
    EXPECT_EQ(m_service.requestCount(), 0);

    EXPECT_EQ(prime(r, channelsFrom(0, 2)), 2);
    // Both guides now reach past 30 hours: nothing to ask.
    EXPECT_EQ(prime(r, channelsFrom(0, 2)), 0);
    // Channel 1 already reaches far enough, so only channel 2 is asked for. The list below proves
    // it: two requests, the second with 9002 alone.
    EXPECT_EQ(prime(r, channelsFrom(1, 2)), 1);
    EXPECT_EQ(askedChannels(), (QList<QStringList>{{QStringLiteral("9000"), QStringLiteral("9001")}, {QStringLiteral("9002")}}));
}

TEST_F(ContentGuidesTest, ThePooledGuideNeverFailsItsCaller)
{
    ContentRepository &r = repo();
    // Nobody listens at the service address.
    PooledEpgFetch unreachable = [http = m_http](QString id, QString key, QJsonArray channels, int hours) {
        return askPooledGuide(http, QUrl(XtreamPanel::refusedBaseUrl()), std::move(id), std::move(key), std::move(channels), hours);
    };
    // The failed connection throws inside the fetch; the caller gets a count of 0, not the
    // exception.
    EXPECT_EQ(runTask(r.primePooledEpg(unreachable, QStringLiteral("0A1B2C3D4E5F"), QStringLiteral("k"), channelsFrom(0, 3))), 0);

    // An unusable stored payload reads as no guide.
    runTask(m_db->putCache(r.scoped(QStringLiteral("full_epg:55")), QStringLiteral("{not json")));
    EXPECT_TRUE(runTask(r.pooledEpgFor(QStringLiteral("55"))).isEmpty());
    runTask(m_db->putCache(r.scoped(QStringLiteral("full_epg:56")), QString()));
    EXPECT_TRUE(runTask(r.pooledEpgFor(QStringLiteral("56"))).isEmpty());
}

TEST_F(ContentGuidesTest, StoredPooledGuideCountsForTwelveHours)
{
    m_answer = [](const QString &) { return QJsonArray{pooled(QStringLiteral("Kept"), kNow, kNow + 600)}; };
    ContentRepository &r = repo();
    ASSERT_EQ(prime(r, channelsFrom(0, 1)), 1);
    ASSERT_TRUE(waitStored(r.scoped(QStringLiteral("full_epg:9000"))));
    // Exactly twelve hours still count and one second more does not. The programme itself ended
    // long before, so it is the age of the copy that decides, not its content.
    ageBy(43'200s);
    EXPECT_EQ(runTask(r.pooledEpgFor(QStringLiteral("9000"))).size(), 1);
    ageBy(1s);
    EXPECT_TRUE(runTask(r.pooledEpgFor(QStringLiteral("9000"))).isEmpty());
}

TEST_F(ContentGuidesTest, The257thGuidePushesTheFirstOutOfGuideMemory)
{
    // 200,000 s lie well past thirty hours, so a guide still in memory is not asked for again.
    // That makes a priming result of 0 the sign that the guide is held.
    m_answer = [](const QString &sid) { return QJsonArray{pooled(QStringLiteral("Long ") + sid, kNow, kNow + 200'000)}; };
    ContentRepository &r = repo();
    // One priming asks for at most 120 channels, so filling the memory takes several.
    EXPECT_EQ(prime(r, channelsFrom(0, 120)), 120);
    EXPECT_EQ(prime(r, channelsFrom(120, 120)), 120);
    // With a cap of 256 these are the 17 channels 9240 to 9256, the last of them one more than
    // memory holds.
    EXPECT_EQ(prime(r, channelsFrom(240, ContentRepository::guideMemoryCap + 1 - 240)), ContentRepository::guideMemoryCap + 1 - 240);

    // The second and the last guides are still held and reach far enough; the first is gone.
    EXPECT_EQ(prime(r, channelsFrom(1, 1)), 0);
    EXPECT_EQ(prime(r, channelsFrom(ContentRepository::guideMemoryCap, 1)), 0);
    EXPECT_EQ(prime(r, channelsFrom(0, 1)), 1);
    // Three filling requests and the one for channel 0; the two primings that gave 0 sent nothing.
    EXPECT_EQ(askedChannels().size(), 4);
    EXPECT_EQ(askedChannels().last(), QStringList{QStringLiteral("9000")});
}

TEST_F(ContentGuidesTest, ShortGuidesShareTheListMemoryWithCatalogueLists)
{
    ContentRepository &r = repo();
    ASSERT_EQ(runTask(r.liveCategories()).size(), 4);
    // The repository's own write must land first, or it could later replace the row planted below.
    ASSERT_TRUE(waitStored(r.scoped(QStringLiteral("live_categories"))));
    // One category under a different name, so an answer from the table can be told from the four
    // remembered ones.
    runTask(m_db->putCache(r.scoped(QStringLiteral("live_categories")),
                           QStringLiteral(R"([{"category_id":"9","category_name":"from the table"}])")));
    EXPECT_EQ(runTask(r.liveCategories()).size(), 4); // still remembered

    // Each stream is a new entry in the shared memory; a full cap of them leaves no room for the
    // categories.
    for (int i = 0; i < ContentRepository::listMemoryCap; ++i)
        ASSERT_FALSE(runTask(r.shortEpg(XtreamCatalogue::liveStreamId(i))).isEmpty());
    const QList<Category> again = runTask(r.liveCategories());
    // One category means that the list was no longer in memory and was read from the planted row.
    ASSERT_EQ(again.size(), 1);
    EXPECT_EQ(again.front().categoryName(), QStringLiteral("from the table"));
}

} // namespace
