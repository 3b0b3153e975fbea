// The live stand-ins the recorder's tests run against: each knob of the MPEG-TS channel and of
// the HLS channel does what those tests rely on, seen through a plain HTTP client.

#include "core/async/clock.h"
#include "core/http/http_client.h"
#include "support/hls_stand_in.h"
#include "support/run_task.h"
#include "support/stand_in_server.h"
#include "support/test_media.h"

#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>

// A named namespace: a unity batch joins this file with others whose helpers could share a name.
namespace zv::test::stand_ins_test {

// Runs one GET to its end and hands back the whole answer, error statuses included, so tests can
// check a 404 or 503 like any other result.
HttpResponse standInGet(HttpClient &client, const QUrl &url)
{
    HttpRequest request;
    request.url = url;
    return runTask(client.send(std::move(request)), std::chrono::seconds(60));
}

// What ffprobe reads in `bytes`.
TsProbe probedBytes(const QByteArray &bytes)
{
    // The folder is deleted when this goes out of scope, so the probe has to finish inside the
    // function.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("probe.ts"));
    QFile out(path);
    if (!out.open(QIODevice::WriteOnly) || out.write(bytes) != bytes.size())
        return {};
    // Closing writes out what QFile still buffers; probeTs opens the file by its path and could
    // otherwise read a shortened stream.
    out.close();
    return probeTs(path);
}

QList<qint64> bandwidthsOf(const QByteArray &master)
{
    // The lookbehind rejects a match that follows a hyphen or a word character. In
    // "AVERAGE-BANDWIDTH=1200000,BANDWIDTH=1500000" it passes over the first number and captures
    // 1500000.
    static const QRegularExpression bandwidth(QStringLiteral("(?<![-\\w])BANDWIDTH=(\\d+)"));
    QList<qint64> out;
    for (const QByteArray &line : master.split('\n')) {
        // A variant line without a bandwidth adds 0 instead of being dropped, so the list keeps
        // one number per variant and a comparison shows the gap.
        if (line.startsWith("#EXT-X-STREAM-INF"))
            out.append(bandwidth.match(QString::fromUtf8(line)).captured(1).toLongLong());
    }
    return out;
}

qint64 mediaSequenceOf(const QByteArray &playlist)
{
    static const QRegularExpression sequence(QStringLiteral("#EXT-X-MEDIA-SEQUENCE:(\\d+)"));
    const auto m = sequence.match(QString::fromUtf8(playlist));
    // -1 stands for a missing tag, because 0 is a real sequence number: the stream has it right
    // after a restart.
    return m.hasMatch() ? m.captured(1).toLongLong() : -1;
}

QStringList segmentUrisOf(const QByteArray &playlist)
{
    QStringList out;
    for (const QByteArray &line : playlist.split('\n')) {
        // In an HLS playlist a line that is neither blank nor begins with # is a URI. That holds
        // for segments and for the variants of a master playlist, so the tests use this for both.
        if (!line.trimmed().isEmpty() && !line.startsWith('#'))
            out.append(QString::fromUtf8(line.trimmed()));
    }
    return out;
}

TEST(LiveStandIns, APacedChannelNeverRunsAheadOfItsRateAndReportsWhatItSent)
{
    // 2'000'000 bits a second are 2'000'000 / 8 = 250'000 bytes a second, the figure checked below
    // with 1 % of room.
    const TestMedia::ConstantRateTs ts = TestMedia::constantRateTs(2'000'000, 3);
    ASSERT_TRUE(ts.ok()) << "ffmpeg could not make the stream";
    EXPECT_NEAR(ts.bytesPerSecond, 250'000, 2'500) << "the muxer pads to the constant rate";
    const QByteArray file = readFile(ts.file);
    const TsProbe probe = probeTs(ts.file);
    EXPECT_NEAR(probe.seconds, 3.0, 0.1);
    EXPECT_NEAR(probe.largestVideoStep, 0.04, 0.001) << "25 frames a second throughout";

    StandInServer server;
    const auto log = serveLive(server, QStringLiteral("/paced.ts"),
                               StandInChannel{.file = ts.file, .pacedBytesPerSecond = ts.bytesPerSecond});
    HttpClient client;
    HttpRequest request;
    request.url = server.url(QStringLiteral("/paced.ts"));
    QList<std::pair<std::int64_t, qint64>> arrivals; // (when, bytes so far)
    qint64 received = 0;
    request.onChunk = [&](const QByteArray &chunk) {
        received += chunk.size();
        // The check at the end subtracts the server's receivedMicros from this time, so both have
        // to come from the same clock.
        arrivals.append({systemClock().monotonicMicros(), received});
        return true;
    };
    // The chunk handler holds references to received and arrivals; that works because runTask
    // returns after the transfer, while both are still in scope.
    const HttpResponse answer = runTask(client.send(std::move(request)), std::chrono::seconds(60));

    EXPECT_EQ(answer.status, 200);
    // An ASSERT, because first() on the next line needs a non-empty list.
    ASSERT_EQ(log->connections(), 1);
    const LiveChannelLog::Connection served = log->served().first();
    EXPECT_TRUE(served.ended);
    EXPECT_EQ(served.bytesSent, file.size());
    EXPECT_EQ(received, file.size());
    EXPECT_EQ(log->allSentBytes(), file);
    // Whatever the load, by any moment no more than the rate allows has come since the request.
    const std::int64_t asked = server.requestsTo(QStringLiteral("/paced.ts")).first().receivedMicros;
    // At 250'000 bytes a second, at most 125'001 bytes may be there after 500'000 us; the 1 covers
    // rounding. This is an upper bound only: a slow machine sees bytes later, which cannot break
    // it.
    for (const auto &[when, bytes] : arrivals)
        ASSERT_LE(bytes, std::llround(ts.bytesPerSecond * double(when - asked) / 1e6) + 1) << "at " << when - asked << " us";
}

TEST(LiveStandIns, EachConnectionOfAChannelIsAnsweredAsItsModeSays)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("live.ts"));
    QByteArray bytes(40'000, Qt::Uninitialized);
    // 13 and 251 share no factor, so the pattern repeats only after 251 bytes, and a body that
    // starts at a wrong offset does not match.
    for (qsizetype i = 0; i < bytes.size(); ++i)
        bytes[i] = char(i * 13 % 251);
    {
        QFile out(file);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(bytes);
    }
    struct Case
    {
        const char *name;
        QList<StandInChannel> turns;
        QList<int> statuses;
        QList<QByteArray> bodies;
        bool lengthAnnounced;
    };
    const QByteArray none;
    // Three connections are made per case. Where turns has fewer entries, the last one goes on:
    // with two turns, the third connection is answered like the second.
    const QList<Case> cases{
        {"the same bytes each time", {{.file = file, .sameBytes = 1316}}, {200, 200, 200},
         {bytes.left(1316), bytes.left(1316), bytes.left(1316)}, true},
        {"on air, nothing sent", {{.file = file, .emptyBody = true}}, {200, 200, 200}, {none, none, none}, true},
        {"a chosen status on every connection", {{.file = file, .status = 503}}, {503, 503, 503}, {}, true},
        {"real bytes first, then the same few", {{.file = file, .sameBytes = 30'000}, {.file = file, .sameBytes = 1316}},
         {200, 200, 200}, {bytes.left(30'000), bytes.left(1316), bytes.left(1316)}, true},
        {"the whole file, fast", {{.file = file, .pacedBytesPerSecond = 4'000'000}}, {200, 200, 200},
         {bytes, bytes, bytes}, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        StandInServer server;
        const auto log = serveLive(server, QStringLiteral("/c.ts"), c.turns);
        QList<int> statuses;
        for (int i = 0; i < 3; ++i) {
            // A client per connection, as a recorder makes one.
            HttpClient client;
            const HttpResponse answer = standInGet(client, server.url(QStringLiteral("/c.ts")));
            statuses.append(answer.status);
            // A refused connection has no body to compare. Its case leaves bodies empty, and
            // value(i) gives an empty array there instead of reading past the end.
            if (answer.status != 200)
                continue;
            EXPECT_EQ(answer.body, c.bodies.value(i)) << "connection " << i;
            EXPECT_EQ(answer.headers.contains("Content-Length"), c.lengthAnnounced);
        }
        EXPECT_EQ(statuses, c.statuses);
        // The client can have its answer before the server marks the connection as ended, so the
        // log is read only after this wait. all_of is also true for an empty list, hence the count
        // check that follows.
        ASSERT_TRUE(waitUntil([&] {
            const auto served = log->served();
            return std::all_of(served.cbegin(), served.cend(), [](const auto &s) { return s.ended; });
        }));
        ASSERT_EQ(log->connections(), 3);
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(log->served()[i].status, c.statuses[i]);
            EXPECT_EQ(log->sentBytes(i), c.bodies.value(i)) << "connection " << i;
        }
    }
}

TEST(LiveStandIns, TheHlsMasterListsThreeVariantsWhoseWindowSlidesAndRestarts)
{
    HlsStandIn hls;
    ASSERT_TRUE(hls.ok()) << "ffmpeg could not cut the segments";
    HttpClient client;

    const HttpResponse master = standInGet(client, hls.masterUrl());
    EXPECT_EQ(bandwidthsOf(master.body), (QList<qint64>{1'500'000, 3'500'000, 6'000'000}));
    EXPECT_EQ(segmentUrisOf(master.body), (QStringList{"v0/index.m3u8", "v1/index.m3u8", "v2/index.m3u8"}));

    const QUrl media = hls.mediaUrl(1);
    const QByteArray first = standInGet(client, media).body;
    // The later checks count from this number, since the window may start at any sequence from
    // 1000 up.
    const qint64 at = mediaSequenceOf(first);
    EXPECT_GE(at, 1000);
    const QStringList uris = segmentUrisOf(first);
    // The loop below indexes the first three URIs, so the size has to be certain here.
    ASSERT_EQ(uris.size(), 5);
    // The folder carries the number of restarts, the file name the sequence number: r0/1000.ts is
    // segment 1000 before any restart.
    EXPECT_EQ(uris.first(), QStringLiteral("r0/%1.ts").arg(at));
    EXPECT_FALSE(first.contains("#EXT-X-KEY") || first.contains("#EXT-X-MAP") || first.contains("#EXT-X-ENDLIST"));

    // Three listed segments one after another are one stream of 6 s, without a jump.
    QList<QByteArray> segments;
    for (int i = 0; i < 3; ++i) {
        const HttpResponse segment = standInGet(client, media.resolved(QUrl(uris[i])));
        ASSERT_EQ(segment.status, 200);
        // 0x47 is the sync byte that starts each MPEG-TS packet, so the segment begins on a packet
        // boundary.
        EXPECT_EQ(segment.body.at(0), '\x47');
        segments.append(segment.body);
    }
    const TsProbe joined = probedBytes(segments[0] + segments[1] + segments[2]);
    EXPECT_NEAR(joined.seconds, 6.0, 0.1);
    EXPECT_NEAR(joined.largestVideoStep, 0.04, 0.001) << "no jump where the segments meet";
    // Leaving out the middle segment of 2 s widens one frame step from 0.04 to 2.04 s. This shows
    // that the check above would notice a loss.
    EXPECT_NEAR(probedBytes(segments[0] + segments[2]).largestVideoStep, 2.04, 0.01) << "a lost segment shows";
    const QString unmade = QStringLiteral("r0/%1.ts").arg(at + 1000);
    EXPECT_EQ(standInGet(client, media.resolved(QUrl(unmade))).status, 404) << "not made yet";

    // The window moves on with the stand-in's own time.
    ASSERT_TRUE(waitUntil([&] { return hls.mediaSequence() > at; }, std::chrono::seconds(10)));
    const QByteArray later = standInGet(client, media).body;
    EXPECT_GT(mediaSequenceOf(later), at);
    EXPECT_EQ(segmentUrisOf(later).first(), QStringLiteral("r0/%1.ts").arg(mediaSequenceOf(later)));

    hls.setLines({.aesKey = true, .map = true, .endList = true});
    const QByteArray marked = standInGet(client, media).body;
    EXPECT_TRUE(marked.contains("\n#EXT-X-KEY:METHOD=AES-128,URI="));
    EXPECT_TRUE(marked.contains("\n#EXT-X-MAP:URI="));
    EXPECT_TRUE(marked.endsWith("#EXT-X-ENDLIST\n"));
    // An AES-128 key is 16 bytes long. The relative path leads from v1/index.m3u8 one folder up.
    EXPECT_EQ(standInGet(client, media.resolved(QUrl(QStringLiteral("../key.bin")))).body.size(), 16);
    // Takes the extra tags out again before the restart is tested.
    hls.setLines({});

    // A restart sets the sequence back to 0 and moves the segments from r0 to r1, so old URIs stop
    // working even where the numbers would fit.
    hls.restartStream();
    const QByteArray restarted = standInGet(client, media).body;
    EXPECT_EQ(mediaSequenceOf(restarted), 0) << "the panel restarted its stream";
    EXPECT_EQ(segmentUrisOf(restarted).first(), QStringLiteral("r1/0.ts"));
    EXPECT_EQ(standInGet(client, media.resolved(QUrl(uris[0]))).status, 404) << "the old stream is gone";
    EXPECT_EQ(standInGet(client, media.resolved(QUrl(QStringLiteral("r1/0.ts")))).status, 200);

    // The log tells the fetches apart, with the variant, the sequence and the answer.
    QList<std::tuple<int, int, qint64, int>> fetched;
    for (const HlsStandIn::Request &r : hls.segmentFetches())
        fetched.append({r.variant, r.restart, r.sequence, r.status});
    // In order: the three joined segments, the one not made yet, the old one after the restart,
    // and the first of the new stream. Key and playlist requests are not in this list.
    EXPECT_EQ(fetched, (QList<std::tuple<int, int, qint64, int>>{{1, 0, at, 200}, {1, 0, at + 1, 200},
                                                                   {1, 0, at + 2, 200}, {1, 0, at + 1000, 404},
                                                                   {1, 0, at, 404}, {1, 1, 0, 200}}));
    const QList<HlsStandIn::Request> all = hls.requests();
    EXPECT_EQ(all.first().fetch, HlsStandIn::Fetch::Master);
    const auto playlists = std::count_if(all.cbegin(), all.cend(), [](const auto &r) {
        return r.fetch == HlsStandIn::Fetch::Media && r.variant == 1;
    });
    // The four are first, later, marked and restarted.
    EXPECT_EQ(playlists, 4);
}

} // namespace zv::test::stand_ins_test
