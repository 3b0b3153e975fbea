#include "data/repositories/m3u_content_repository.h"

#include "core/async/clock.h"
#include "data/database/app_database.h"
#include "data/db_test_util.h"
#include "support/catalogue_texts.h"
#include "support/fixtures.h"
#include "support/run_task.h"
#include "support/stand_in_server.h"

#include <QCryptographicHash>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QJsonObject>
#include <QTimer>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

using namespace std::chrono_literals;
using namespace zv;
using namespace zv::test;

namespace {

QByteArray m3uFixture(const QString &name)
{
    return test::readFixture(QStringLiteral("m3u/") + name);
}

// Builds the expected channel id: "m3u:" and the first 16 hex digits of the URL's SHA-1, 20
// characters in all. The digest comes from the test helper, so the repository's own hashing is not
// compared with itself.
QString referenceId(const QString &url)
{
    return QStringLiteral("m3u:") + test::referenceDigest(QStringLiteral("sha1sum"), url).left(16);
}

QStringList idsOf(const QList<Category> &categories)
{
    QStringList out;
    for (const Category &c : categories)
        out << c.categoryId() + QLatin1Char('=') + c.categoryName();
    return out;
}

// Names no charset, so bodies served with it take the path where the decoding has to be worked out
// from the bytes.
const QByteArray kMpegUrl = "audio/x-mpegurl";

class M3uContentRepositoryTest : public DbTest
{
protected:
    std::unique_ptr<M3uContentRepository> repository(const QString &url)
    {
        M3uContentRepository::Options options;
        options.clock = &m_clock;
        return std::make_unique<M3uContentRepository>(db(&m_clock), url, QStringLiteral("m3u:pl-1"), options);
    }
    std::unique_ptr<M3uContentRepository> servedFixture()
    {
        m_server.route("GET", "/list.m3u", StandInReply::text(m3uFixture(QStringLiteral("edge_cases.m3u")), kMpegUrl));
        return repository(m_server.url(QStringLiteral("/list.m3u")).toString());
    }
    // The database keeps a pointer to the test's clock.
    void TearDown() override { m_db.reset(); }

    // Counts requests for this one path, including failed ones; tests that serve other paths use
    // requestCount().
    int downloads() const { return int(m_server.requestsTo(QStringLiteral("/list.m3u")).size()); }
    // The clock counts milliseconds, while guide rows hold seconds.
    qint64 now() const { return m_clock.nowMs() / 1000; }

    FakeClock m_clock;
    StandInServer m_server;
};

} // namespace

TEST_F(M3uContentRepositoryTest, ServesTheFileAsCategoriesAndChannels)
{
    auto repo = servedFixture();

    // Two first callers at once share one download.
    auto categoriesTask = repo->liveCategories();
    auto allTask = repo->liveStreams();
    const QList<Category> categories = runTask(std::move(categoriesTask));
    const QList<LiveChannel> all = runTask(std::move(allTask));
    EXPECT_EQ(downloads(), 1);

    // " Sports HD ", "sports hd" and "Sports-HD" are one category, named after the first.
    EXPECT_EQ(idsOf(categories), QStringList({"sports_hd=Sports HD", "news=News", "ungrouped=Ungrouped",
                                              "kids_family_=Kids & Family!"}));
    for (const Category &c : categories)
        EXPECT_FALSE(c.parentId().has_value());

    // The loop below indexes three expected lists by the channel's position, so a different count
    // has to end the test here.
    ASSERT_EQ(all.size(), 8);
    // URLs are kept as the file writes them: the second retains its capitals and its comma. The
    // first and the seventh are equal, so eight channels have seven distinct ids.
    const QStringList urls = {"http://stream.example/live/1.ts",
                              "HTTPS://Stream.Example/Live/2.m3u8?token=a,b",
                              "rtmp://media.example/app/stream",
                              "udp://@239.0.0.1:1234",
                              "http://stream.example/bare.ts",
                              "http://stream.example/after-lost.ts",
                              "http://stream.example/live/1.ts",
                              "rtsp://cam.example/feed"};
    const QStringList categoryIds = {"sports_hd", "sports_hd", "news", "news", "ungrouped", "ungrouped", "sports_hd",
                                     "kids_family_"};
    for (qsizetype i = 0; i < all.size(); ++i) {
        SCOPED_TRACE(i);
        const LiveChannel &c = all[i];
        EXPECT_EQ(c.streamId(), referenceId(urls[i]));
        EXPECT_EQ(c.streamUrl(), urls[i]);
        EXPECT_EQ(c.categoryId(), categoryIds[i]);
        // Channel numbers follow the position in the file and start at 1.
        EXPECT_EQ(c.num(), i + 1);
        EXPECT_FALSE(c.isAdult());
        EXPECT_FALSE(c.tvArchive());
        EXPECT_FALSE(c.added().has_value());
        EXPECT_FALSE(c.playlistId().has_value());
    }
    // The same URL twice gives one id.
    EXPECT_EQ(all[0].streamId(), all[6].streamId());

    const LiveChannel &first = all[0];
    // The comma belongs to the name, so the name does not end at it.
    EXPECT_EQ(first.name(), "Sport One, Live");
    EXPECT_EQ(first.streamIcon(), "http://logo.example/s1.png");
    EXPECT_EQ(first.epgChannelId(), "sport.one");
    EXPECT_EQ(first.streamHeaders(), (QMap<QString, QString>{{"user-agent", "ZelvoTest/1.0 (Linux)"}}));
    EXPECT_EQ(all[1].name(), QStringLiteral("Čeština Ünïcödé 日本語"));

    const QList<LiveChannel> sports = runTask(repo->liveStreams(QStringLiteral("sports_hd")));
    EXPECT_EQ(namesOf(sports), QStringList({"Sport One, Live", QStringLiteral("Čeština Ünïcödé 日本語"), "Duplicate URL"}));
    EXPECT_EQ(namesOf(runTask(repo->liveStreams(QStringLiteral("ungrouped")))),
              QStringList({"http://stream.example/bare.ts", "http://stream.example/after-lost.ts"}));
    // The flags ask for saved data in the background, and the catalogue already in memory answers
    // as it does for a plain call.
    ListOptions backgroundOnly;
    backgroundOnly.priority = FetchPriority::background;
    backgroundOnly.savedOnly = true;
    EXPECT_EQ(runTask(repo->liveStreams(QStringLiteral("news"), backgroundOnly)).size(), 2);
    // An unknown category gives an empty list and not the whole catalogue.
    EXPECT_TRUE(runTask(repo->liveStreams(QStringLiteral("no_such_group"))).isEmpty());

    // Films and series: none, and their details are refused.
    EXPECT_TRUE(runTask(repo->vodCategories()).isEmpty());
    EXPECT_TRUE(runTask(repo->seriesCategories()).isEmpty());
    EXPECT_TRUE(runTask(repo->vodStreams(QStringLiteral("1"))).isEmpty());
    EXPECT_TRUE(runTask(repo->series()).isEmpty());
    // ADD_FAILURE stands behind the call, so it is reached when no exception is thrown. Lists of
    // films are empty without an error, whereas details for one id have nothing to return and must
    // throw.
    try {
        runTask(repo->vodInfo(QStringLiteral("1")));
        ADD_FAILURE() << "vodInfo answered";
    } catch (const XtreamException &e) {
        EXPECT_EQ(e.kind(), XtreamErrorKind::refused);
        EXPECT_EQ(e.message(), QStringLiteral("this playlist is a plain m3u file — it has no VOD endpoint"));
    }
    try {
        runTask(repo->seriesInfo(QStringLiteral("1")));
        ADD_FAILURE() << "seriesInfo answered";
    } catch (const XtreamException &e) {
        EXPECT_EQ(e.kind(), XtreamErrorKind::refused);
        EXPECT_EQ(e.message(), QStringLiteral("this playlist is a plain m3u file — it has no series endpoint"));
    }

    // Everything above was served from the one download.
    EXPECT_EQ(downloads(), 1);
}

TEST_F(M3uContentRepositoryTest, AFailedDownloadFailsAndTheNextCallTriesAgain)
{
    // The first request gets the 404 and the second the playlist. A failure must not be remembered
    // as the answer, or the second call would throw as well. The third call reads the catalogue of
    // the second, hence two downloads for three calls.
    m_server.routeSequence("GET", "/list.m3u",
                           {StandInReply::withStatus(404),
                            StandInReply::text(m3uFixture(QStringLiteral("edge_cases.m3u")), kMpegUrl)});
    auto repo = repository(m_server.url(QStringLiteral("/list.m3u")).toString());

    try {
        runTask(repo->liveCategories());
        ADD_FAILURE() << "a 404 answered with a catalogue";
    } catch (const XtreamException &e) {
        EXPECT_EQ(e.kind(), XtreamErrorKind::refused);
        EXPECT_TRUE(e.message().contains(QLatin1String("HTTP 404"))) << qPrintable(e.message());
    }
    EXPECT_EQ(runTask(repo->liveCategories()).size(), 4);
    EXPECT_EQ(runTask(repo->liveStreams()).size(), 8);
    EXPECT_EQ(downloads(), 2);
}

TEST_F(M3uContentRepositoryTest, DownloadFailuresCarryAKindAndNoAddress)
{
    quint16 closedPort = 0;
    {
        // The server lives for this block alone. It yields a port number that was just in use, and
        // once it is destroyed nobody listens there.
        StandInServer gone;
        closedPort = gone.port();
    }
    m_server.route("GET", "/missing.m3u", StandInReply::withStatus(404));
    m_server.route("GET", "/forbidden.m3u", StandInReply::withStatus(403));
    m_server.route("GET", "/down.m3u", StandInReply::withStatus(503));
    m_server.route("GET", "/moved.m3u", StandInReply::withStatus(204));
    m_server.route("GET", "/to-file.m3u", StandInReply::redirect(302, "file:///etc/passwd"));
    StandInReply reset;
    reset.fault = StandInReply::Fault::ResetBeforeHead;
    m_server.route("GET", "/reset.m3u", reset);
    StandInReply huge = StandInReply::text("#EXTM3U\n");
    // The body is one short line, so the size error can come from the declared length alone,
    // before 2 GB would have to be received.
    huge.declaredLength = 2LL * M3uParser::maxFileBytes;
    m_server.route("GET", "/huge.m3u", huge);
    // The shortest lines that count, one past the bound: 14 MB.
    m_server.route("GET", "/crowded.m3u", StandInReply::text(QByteArray("udp://\n").repeated(M3uParser::maxEntries + 1)));

    struct Case
    {
        const char *what;
        QString url;
        XtreamErrorKind kind;
        // Left empty, the message is not compared and the kind alone decides.
        QString message = {};
    };
    // Added to the addresses with a host, so that the checks on the message below can tell whether
    // an error text repeats the address or its password.
    const QString secret = QStringLiteral("?username=alice&password=s3cret");
    const QList<Case> cases = {
        {"not found", m_server.url("/missing.m3u" + secret).toString(), XtreamErrorKind::refused},
        {"forbidden", m_server.url("/forbidden.m3u" + secret).toString(), XtreamErrorKind::auth},
        {"server error", m_server.url("/down.m3u" + secret).toString(), XtreamErrorKind::providerDown},
        {"a success other than 200", m_server.url("/moved.m3u" + secret).toString(), XtreamErrorKind::unknown},
        {"a redirect to a file", m_server.url("/to-file.m3u" + secret).toString(), XtreamErrorKind::refused},
        {"a reset connection", m_server.url("/reset.m3u" + secret).toString(), XtreamErrorKind::network},
        {"a 2 GB file", m_server.url("/huge.m3u" + secret).toString(), XtreamErrorKind::parse,
         QStringLiteral("The playlist file is too large")},
        {"more entries than any real playlist", m_server.url("/crowded.m3u" + secret).toString(),
         XtreamErrorKind::parse, QStringLiteral("The playlist file has too many entries")},
        {"nobody listening", QStringLiteral("http://127.0.0.1:%1/list.m3u").arg(closedPort) + secret,
         XtreamErrorKind::network},
        {"an ftp address", "ftp://127.0.0.1/list.m3u" + secret, XtreamErrorKind::refused},
        {"a file path", QStringLiteral("/home/alice/list.m3u"), XtreamErrorKind::refused},
        {"no address", QString(), XtreamErrorKind::refused},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        auto repo = repository(c.url);
        const int before = m_server.requestCount();
        // The second attempt shows that the same failure comes back and that the first one was not
        // kept as an empty catalogue.
        for (int attempt = 0; attempt < 2; ++attempt) {
            try {
                runTask(repo->liveStreams());
                ADD_FAILURE() << "answered with a catalogue";
            } catch (const XtreamException &e) {
                EXPECT_EQ(e.kind(), c.kind) << qPrintable(e.toString());
                if (!c.message.isEmpty())
                    EXPECT_EQ(e.message(), c.message);
                EXPECT_FALSE(e.message().contains(QLatin1String("s3cret")));
                EXPECT_FALSE(e.message().contains(QLatin1String("127.0.0.1")));
            }
        }
        // The guides fail alike while nothing pooled stands in.
        EXPECT_THROW(runTask(repo->shortEpg(QStringLiteral("m3u:0000000000000000"))), XtreamException);
        EXPECT_THROW(runTask(repo->fullEpg(QStringLiteral("m3u:0000000000000000"))), XtreamException);
        if (c.url.startsWith(m_server.url().toString())) {
            EXPECT_GE(m_server.requestCount() - before, 4) << "every call asks again";
        }
    }
}

TEST_F(M3uContentRepositoryTest, BodiesAreDecodedByTheirCharsetElseUtf8ElseLatin1)
{
    struct Case
    {
        const char *what;
        QByteArray body;
        QByteArray contentType;
        QString name;
    };
    // A lone E9 byte is not valid UTF-8, so the first body falls back to Latin-1, while C3 A9 is
    // valid and reads as é. The byte-order mark must be dropped, or it would stand before the # of
    // the first line. With ISO-8859-1 declared, C3 and A9 become two characters, Ã and ©, although
    // the bytes are valid UTF-8.
    const QList<Case> cases = {
        {"Latin-1 without a charset", "#EXTINF:-1,Caf\xe9\nhttp://h/1\n", kMpegUrl, QStringLiteral("Café")},
        {"UTF-8 without a charset", "#EXTINF:-1,Caf\xc3\xa9\nhttp://h/1\n", kMpegUrl, QStringLiteral("Café")},
        {"UTF-8 with a byte-order mark", "\xef\xbb\xbf#EXTINF:-1,Caf\xc3\xa9\nhttp://h/1\n", kMpegUrl,
         QStringLiteral("Café")},
        {"a declared charset wins", "#EXTINF:-1,Caf\xc3\xa9\nhttp://h/1\n", "audio/x-mpegurl; charset=ISO-8859-1",
         QStringLiteral("CafÃ©")},
    };
    int n = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // A path of its own for each body keeps one case from being answered with the route of
        // another.
        const QString path = QStringLiteral("/charset-%1.m3u").arg(++n);
        m_server.route("GET", path, StandInReply::text(c.body, c.contentType));
        auto repo = repository(m_server.url(path).toString());
        const QList<LiveChannel> channels = runTask(repo->liveStreams());
        ASSERT_EQ(channels.size(), 1);
        EXPECT_EQ(channels[0].name(), c.name);
    }
}

TEST_F(M3uContentRepositoryTest, GuidesComeFromImportedRowsElseThePooledGuide)
{
    auto repo = servedFixture();
    const QList<LiveChannel> all = runTask(repo->liveStreams());
    ASSERT_EQ(all.size(), 8);
    // Also the id of the later entry of the same URL, whose tvg-id "Other.One" does not count.
    const QString sportOne = all[0].streamId();   // tvg-id "sport.one"
    const QString nachrichten = all[1].streamId(); // tvg-id "Nachrichten.DE"
    const QString noGuideId = all[2].streamId();   // no tvg-id

    const qint64 t = now();
    QList<EpgEntriesCompanion> rows;
    // Times are seconds relative to t, and the description is derived from the title, so that a
    // programme can be checked for carrying its own text.
    auto row = [&](const QString &channel, qint64 start, qint64 end, const QString &title) {
        rows.append(EpgEntriesCompanion{.channelId = channel, .startTime = start, .endTime = end, .title = title,
                                        .description = std::optional<QString>(title + " text")});
    };
    row("sport.one", t - 8 * 3600, t - 7 * 3600, "long gone");
    row("sport.one", t - 5 * 3600, t - 4 * 3600, "earlier today");
    row("sport.one", t - 1800, t + 1800, "on now");
    // The seven programmes follow on without a gap: next 0 starts when "on now" ends, at t + 1800,
    // and next 6 runs from 6.5 to 7.5 hours after t.
    for (int i = 0; i < 7; ++i)
        row("sport.one", t + 1800 + i * 3600, t + 5400 + i * 3600, QStringLiteral("next %1").arg(i));
    row("sport.one", t + 9 * 86400, t + 9 * 86400 + 3600, "too far");
    row("nachrichten.de", t - 600, t + 600, "Tagesschau");
    row("other.one", t - 600, t + 600, "not the first entry's guide");
    runTask(db().upsertEpg(rows));

    // The short guide starts with the programme on air and stops at six titles, so next 5 and next
    // 6 are left out, as is what has already ended.
    EXPECT_EQ(titlesOf(runTask(repo->shortEpg(sportOne))),
              QStringList({"on now", "next 0", "next 1", "next 2", "next 3", "next 4"}));
    // The full guide also looks back: a programme that ended 4 hours ago is in, one that ended 7
    // hours ago is out, and so is the one 9 days ahead.
    const QList<EpgProgramme> full = runTask(repo->fullEpg(sportOne));
    EXPECT_EQ(titlesOf(full), QStringList({"earlier today", "on now", "next 0", "next 1", "next 2", "next 3", "next 4",
                                           "next 5", "next 6"}));
    const EpgProgramme &onNow = full[1];
    EXPECT_EQ(onNow.start(), t - 1800);
    EXPECT_EQ(onNow.stop(), t + 1800);
    EXPECT_EQ(onNow.description(), "on now text");
    EXPECT_EQ(onNow.channelId(), "sport.one");
    EXPECT_FALSE(onNow.hasArchive());
    EXPECT_FALSE(onNow.panelStart().has_value());
    EXPECT_EQ(titlesOf(runTask(repo->catchupEpg(sportOne))), titlesOf(full));

    // A guide id that differs only in case finds its rows.
    EXPECT_EQ(titlesOf(runTask(repo->shortEpg(nachrichten))), QStringList({"Tagesschau"}));

    // No guide id: no short guide, and the full guide is the pooled one, empty until primed.
    EXPECT_TRUE(runTask(repo->shortEpg(noGuideId)).isEmpty());
    EXPECT_TRUE(runTask(repo->fullEpg(noGuideId)).isEmpty());
    EXPECT_TRUE(runTask(repo->shortEpg(QStringLiteral("m3u:unknown"))).isEmpty());

    // Stands in for the pool's service. The lambda captures nothing and takes its parameters by
    // value, so the coroutine holds what it uses. It copies the sid of each requested channel into
    // its guide, which lets the repository match the answer to the channel.
    PooledEpgFetch pooled = [](QString, QString, QJsonArray channels, int) -> QCoro::Task<QList<PooledChannelGuide>> {
        const qint64 at = 1'700'000'000;
        QList<PooledChannelGuide> answer;
        for (const QJsonValue &channel : channels) {
            PooledChannelGuide guide;
            guide.streamId = channel.toObject().value(QStringLiteral("sid")).toString();
            guide.programmes = {QJsonObject{{"t", "Pooled one"}, {"d", "from the pool"}, {"s", at}, {"e", at + 3600}},
                                QJsonObject{{"t", "Pooled two"}, {"s", at + 3600}, {"e", at + 7200}}};
            answer.append(guide);
        }
        co_return answer;
    };
    PooledChannelRequest request;
    request.name = all[2].name();
    request.streamId = noGuideId;
    EXPECT_EQ(runTask(repo->primePooledEpg(pooled, QStringLiteral("DEVICE"), QStringLiteral("key"), {request})), 1);
    // Polls the guide instead of expecting it to be readable the moment primePooledEpg() returns.
    EXPECT_TRUE(waitUntil([&] { return !runTask(repo->fullEpg(noGuideId)).isEmpty(); }));
    EXPECT_EQ(titlesOf(runTask(repo->fullEpg(noGuideId))), QStringList({"Pooled one", "Pooled two"}));
    EXPECT_EQ(titlesOf(runTask(repo->catchupEpg(noGuideId))), QStringList({"Pooled one", "Pooled two"}));
    // The pooled guide feeds the full and the catch-up guide; the short guide stays empty for a
    // channel without a guide id even after priming.
    EXPECT_TRUE(runTask(repo->shortEpg(noGuideId)).isEmpty());
    EXPECT_EQ(downloads(), 1);
}

TEST_F(M3uContentRepositoryTest, DroppingTheRepositoryEndsItsDownload)
{
    StandInReply slow = StandInReply::text(m3uFixture(QStringLiteral("edge_cases.m3u")), kMpegUrl);
    // The reply's head is held back, so the download cannot finish by itself and has to be ended
    // by dropping the repository.
    slow.headDelayMs = kForever;
    m_server.route("GET", "/slow.m3u", slow);
    auto repo = repository(m_server.url(QStringLiteral("/slow.m3u")).toString());

    auto loading = repo->liveCategories();
    // The request must have reached the server first; otherwise the repository could be dropped
    // before there is a download to end.
    ASSERT_TRUE(waitUntil([&] { return m_server.requestCount() == 1; }));
    repo.reset();
    // The task outlives its repository and must end with an exception. The limit of 5 seconds
    // turns a task that hangs into a failure.
    EXPECT_THROW(runTask(std::move(loading), 5s), XtreamException);
}

TEST_F(M3uContentRepositoryTest, ALargeFileLeavesTheEventLoopResponsive)
{
    constexpr int count = 100'000;
    QByteArray body = "#EXTM3U\n";
    // The guide ids and URLs differ from entry to entry, while i % 300 spreads the channels over
    // 300 groups, the number of categories expected below.
    for (int i = 0; i < count; ++i)
        body += "#EXTINF:-1 tvg-id=\"ch" + QByteArray::number(i) + "\" group-title=\"Group " + QByteArray::number(i % 300) +
                "\",Channel " + QByteArray::number(i) + "\nhttp://stream.example/live/u/p/" + QByteArray::number(i) + ".ts\n";
    // Delivered at a brisk internet pace: over loopback the whole body would land at once and
    // its copy out of the network buffers, not the parse, would be what is measured.
    StandInReply reply = StandInReply::text(body, kMpegUrl);
    // An entry takes roughly 100 bytes, so the body is about 10 MB and goes out in some 40 chunks,
    // or about 200 ms.
    reply.slowChunkBytes = 256 * 1024;
    reply.slowIntervalMs = 5;
    m_server.route("GET", "/large.m3u", reply);
    auto repo = repository(m_server.url(QStringLiteral("/large.m3u")).toString());

    QElapsedTimer sinceTick;
    qint64 longestGapMs = 0;
    QTimer ticker;
    ticker.setInterval(2);
    // The timer fires from the event loop, so work that blocks the loop delays the next tick.
    // restart() returns the time since the previous tick and begins the next measurement, and the
    // longest such gap is kept.
    QObject::connect(&ticker, &QTimer::timeout, [&] { longestGapMs = std::max(longestGapMs, sinceTick.restart()); });
    QElapsedTimer total;
    total.start();
    sinceTick.start();
    ticker.start();
    const QList<LiveChannel> channels = runTask(repo->liveStreams(), 60s);
    ticker.stop();
    // Counts the stretch since the last tick too; a block at the very end of the load would
    // otherwise go unseen.
    longestGapMs = std::max(longestGapMs, sinceTick.elapsed());

    ASSERT_EQ(channels.size(), count);
    EXPECT_EQ(channels.constLast().name(), QStringLiteral("Channel %1").arg(count - 1));
    EXPECT_EQ(runTask(repo->liveCategories()).size(), 300);
    // Parsing and indexing 100,000 entries takes 0.5 s and more; on the shared build machine
    // the download alone brings gaps of up to 200 ms when it is busy.
    EXPECT_LT(longestGapMs, 250) << "the whole load took " << total.elapsed() << " ms";
}

TEST(M3uCatalogue, CategoryIdsFoldCaseSpacingAndPunctuation)
{
    // Spaces at the ends are trimmed and letters become lower case. A run of other characters,
    // accented letters included, turns into one underscore: in "Ünïcödé TV" the é and the space
    // together give the single one before tv. Leading punctuation is not trimmed, so --A1--b2
    // starts with an underscore. A name that is empty after trimming becomes ungrouped.
    const QList<std::pair<QString, QString>> cases = {
        {" Sports HD ", "sports_hd"}, {"sports hd", "sports_hd"}, {"News HD", "news_hd"}, {"news-hd", "news_hd"},
        {"  ", "ungrouped"},          {"", "ungrouped"},           {"Ελληνικά", "_"},     {"Kids & Family!", "kids_family_"},
        {"--A1--b2", "_a1_b2"},       {"Ünïcödé TV", "_n_c_d_tv"},
    };
    for (const auto &[group, id] : cases)
        EXPECT_EQ(M3uContentRepository::categoryIdOf(group), id) << qPrintable(group);
}

TEST(M3uCatalogue, ChannelIdsAreTheDigestOfTheUtf8UrlAndGuideKeysComeFromTheFirstEntry)
{
    // ASCII URLs are hashed from a narrowed copy, others and long ones from QString's encoding.
    const QString plain = QStringLiteral("http://h/1");
    const QString accented = QStringLiteral("http://h/Čeština/日本語");
    const QString longUrl = QStringLiteral("http://h/") + QString(600, u'x');
    for (const QString &url : {plain, accented, longUrl})
        EXPECT_EQ(M3uContentRepository::channelIdOf(url), referenceId(url)) << qPrintable(url.left(40));
    // Every length around the one- and two-block edges of the digest's padding.
    for (int length = 0; length < 300; ++length) {
        QString url(length, Qt::Uninitialized);
        // The remainder of 95 added to a space stays within printable ASCII, codes 32 to 126. One
        // character is then one UTF-8 byte, so length is also the number of bytes hashed.
        for (int i = 0; i < length; ++i)
            url[i] = QLatin1Char(char(' ' + (i * 7 + length) % 95));
        const QByteArray digest = QCryptographicHash::hash(url.toUtf8(), QCryptographicHash::Sha1);
        ASSERT_EQ(M3uContentRepository::channelIdOf(url), "m3u:" + QString::fromLatin1(digest.toHex().left(16))) << length;
    }

    const auto entryOf = [](QString url, std::optional<QString> tvgId) {
        return ParsedChannel{QStringLiteral("N"), std::move(url), std::move(tvgId), std::nullopt, std::nullopt, {}};
    };
    // Two URLs, each listed twice. The guide key is the first entry's tvg-id, trimmed and in lower
    // case, so " Sport.ONE " gives sport.one and "other" is ignored. The first accented entry has
    // no tvg-id, and the later "late" does not fill the gap.
    const M3uContentRepository::Catalogue catalogue = M3uContentRepository::buildCatalogue({
        entryOf(plain, QStringLiteral(" Sport.ONE ")),
        entryOf(accented, std::nullopt),
        entryOf(plain, QStringLiteral("other")),
        entryOf(accented, QStringLiteral("late")),
    });
    const QString plainId = referenceId(plain);
    EXPECT_EQ(catalogue.guideKeyOf(plainId), "sport.one");
    EXPECT_EQ(catalogue.guideKeyOf(referenceId(accented)), "");
    // A lookup needs the exact form of an id: prefix, lower case and 16 hex digits. Tried here are
    // no text, capitals, another prefix, one character too few and one too many, and a g as the
    // last digit at index 19. The last id is well formed but belongs to a URL that is not in the
    // catalogue.
    for (const QString &id : {QString(), plainId.toUpper(), QString(plainId).replace(0, 3, "xyz"), plainId.left(19),
                              plainId + "0", QString(plainId).replace(19, 1, "g"), referenceId(longUrl)})
        EXPECT_EQ(catalogue.guideKeyOf(id), "") << qPrintable(id);
}

TEST(M3uCatalogue, TheDigestIndexKeepsTheFirstPositionOfEveryKey)
{
    M3uContentRepository::DigestIndex index;
    constexpr int count = 3000;
    // Later positions of a key, and keys that share their low bits as made digests could.
    for (int round = 0; round < 2; ++round)
        for (int i = 0; i < count; ++i)
            index.add(quint64(count - i) << 40, round * count + i);
    // Comes after the last add() and before the first find() on this index.
    index.seal();
    for (int i = 0; i < count; ++i)
        ASSERT_EQ(index.find(quint64(count - i) << 40), i);
    // The added keys have clear low bits, so neither 1 nor the value with all bits set is among
    // them; a missing key gives -1.
    EXPECT_EQ(index.find(1), -1);
    EXPECT_EQ(index.find(~quint64(0)), -1);
    // An index that received nothing and was not sealed also answers -1.
    EXPECT_EQ(M3uContentRepository::DigestIndex().find(0), -1);
}

// The repository indexes a body in one pass; it gives what parsing and then indexing give.
TEST(M3uCatalogue, ABodyIndexedAsItIsParsedGivesTheCatalogueOfItsEntries)
{
    QByteArray generated = "#EXTM3U\n";
    // The remainders make the cases overlap. "News" and " news " fold into one category, and the
    // empty group becomes ungrouped. URLs repeat after 250 entries with another guide id: entry 0
    // has Id0 and entry 250 has Id5 for the same URL, so both builds must keep the first. Every
    // third entry also carries a user agent.
    for (int i = 0; i < 300; ++i)
        generated += "#EXTINF:-1 tvg-id=\"Id" + QByteArray::number(i % 7) + "\" group-title=\""
            + QByteArrayList{"News", " news ", "Sport", "Kids & Family!", ""}[i % 5] + "\",C" + QByteArray::number(i)
            + "\n" + (i % 3 ? "" : "#EXTVLCOPT:http-user-agent=UA\n") + "http://h/" + QByteArray::number(i % 250) + "\n";
    for (const QByteArray &body : {m3uFixture(QStringLiteral("edge_cases.m3u")), generated}) {
        // The reference takes two steps, parsing the body into entries and then indexing them; the
        // one-pass result below is compared with it field by field.
        const M3uContentRepository::Catalogue want =
            M3uContentRepository::buildCatalogue(M3uParser::parseBody(body, kMpegUrl).value());
        const M3uContentRepository::Catalogue got = M3uContentRepository::catalogueOfBody(body, kMpegUrl).value();
        ASSERT_EQ(got.categories.size(), want.categories.size());
        for (qsizetype i = 0; i < got.categories.size(); ++i)
            EXPECT_EQ(got.categories[i].fields(), want.categories[i].fields());
        // The keys are compared first because value() answers a missing key with an empty list,
        // and keys present in the one-pass result alone would not be visited by the loop.
        ASSERT_EQ(got.byCategory.keys(), want.byCategory.keys());
        for (auto it = want.byCategory.cbegin(); it != want.byCategory.cend(); ++it) {
            const QList<LiveChannel> channels = got.byCategory.value(it.key());
            ASSERT_EQ(channels.size(), it.value().size()) << qPrintable(it.key());
            for (qsizetype i = 0; i < channels.size(); ++i) {
                EXPECT_EQ(channels[i].fields(), it.value()[i].fields());
                EXPECT_EQ(got.guideKeyOf(channels[i].streamId()), want.guideKeyOf(channels[i].streamId()));
            }
        }
    }
    // One entry above the limit gives no catalogue at all, not one cut off at the limit.
    EXPECT_FALSE(M3uContentRepository::catalogueOfBody(QByteArray("udp://\n").repeated(M3uParser::maxEntries + 1), {}));
}
