// The cast relay on 127.0.0.1 for a receiver on 127.0.0.1, pulling ffmpeg-made channels from a
// stand-in source and probed by curl, ffprobe and python3-m3u8 as a receiver would. The relay's
// own waits run on an instant or a fake clock; the tests wait on what they check.

#include "data/sources/cast_relay.h"

#include "core/async/clock.h"
#include "support/category_log.h"
#include "support/instant_clock.h"
#include "support/run_task.h"
#include "support/stand_in_server.h"
#include "support/test_media.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QLockFile>
#include <QMutex>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace std::chrono_literals;

namespace zv::test::cast_relay_test {

// Generates H.264 or HEVC test channels with ffmpeg, hands them to a relay through a scripted HTTP
// source, and checks what outside tools read back. Most cases follow one path: put replies on the
// source, build a relay on a chosen clock, run its start, then wait on segment, request or log
// counts before looking at playlists and segments. Tools run as child processes while the event
// loop keeps turning, since the relay answers from that same loop. The clock decides how a start
// ends: an instant one lets it return before there is media, a fake one holds it until segments
// arrive. The last case tests the choice of address as a plain function, with no relay at all.
const QString kSourcePath = QStringLiteral("/live/someone/secret/7.ts");

// A channel with a picture every 40 ms and an access point every 2 s exactly, with sound.
QByteArray channelBytes(const QString &codec, int seconds)
{
    // Two caches are at work: this map for the running process, and a folder on disk that later
    // runs reuse. The mutex is held through the encode, so a second caller waits for the result
    // and does not encode the same channel again.
    static QMutex mutex;
    static QHash<QString, QByteArray> made;
    QMutexLocker locker(&mutex);
    const QString name = QStringLiteral("%1_%2.ts").arg(codec).arg(seconds);
    if (const auto it = made.constFind(name); it != made.cend())
        return *it;
    const QString dir = mediaFolder(QStringLiteral("cast-relay-v1"));
    QByteArray bytes;
    if (!dir.isEmpty()) {
        // The lock is between processes, for test programs that run side by side and want the same
        // file. A lock time of zero turns off expiry by age, because an encode may take longer
        // than the default 30 seconds and would otherwise lose its lock halfway.
        QLockFile lock(dir + QStringLiteral("/.lock"));
        lock.setStaleLockTime(0);
        const QString file = dir + QLatin1Char('/') + name;
        // ffmpeg writes under this other name and the file is renamed only after success, so an
        // interrupted encode is never mistaken for a finished channel by the existence check
        // below.
        const QString partial = dir + QStringLiteral("/making_") + name;
        // At 25 pictures a second, a key frame interval of 50 gives the 2 s spacing. Scene cut
        // detection is off because it would put in extra key frames, and the tests' segment counts
        // and durations rest on even spacing.
        const QStringList video = codec == QLatin1String("hevc")
            ? QStringList{"-c:v", "libx265", "-preset", "ultrafast", "-x265-params", "keyint=50:min-keyint=50:scenecut=0:log-level=error"}
            : QStringList{"-c:v", "libx264", "-preset", "ultrafast", "-g", "50", "-keyint_min", "50", "-sc_threshold", "0"};
        // The existence check comes after the lock is taken: a process that waited here finds the
        // file its neighbour made and goes straight to reading it.
        if (lock.lock()
            && (QFileInfo::exists(file)
                || (runFfmpeg(QStringList{"-f", "lavfi", "-i", "testsrc2=size=320x240:rate=25", "-f", "lavfi", "-i",
                                          "sine=frequency=440:sample_rate=48000", "-t", QString::number(seconds), "-map", "0:v",
                                          "-map", "1:a", "-pix_fmt", "yuv420p"}
                              + video + QStringList{"-c:a", "aac", "-b:a", "64k", "-f", "mpegts", partial})
                    && QFile::rename(partial, file)))) {
            QFile f(file);
            if (f.open(QIODevice::ReadOnly))
                bytes = f.readAll();
        }
    }
    // A failed encode is stored too, as empty bytes, so later calls in this process return empty
    // at once without another try. Callers must assert that the channel is not empty.
    made.insert(name, bytes);
    return bytes;
}

StandInReply channelReply(const QByteArray &bytes)
{
    StandInReply reply;
    reply.body = bytes;
    reply.headers.set("Content-Type", "video/mp2t");
    return reply;
}

struct ToolRun
{
    // Stays -1 when the tool ran out of time or crashed, so it cannot be confused with an exit
    // code the tool chose itself.
    int exitCode = -1;
    QByteArray out;
    QByteArray err;
};

// Runs a tool to its end while the event loop serves the relay.
ToolRun runTool(const QString &program, const QStringList &arguments)
{
    ToolRun run;
    QProcess process;
    process.start(program, arguments);
    // Polling the state keeps the event loop running. Blocking in waitForFinished here would leave
    // the tool waiting for a relay that cannot answer, until the time limit ends both.
    if (!waitUntil([&] { return process.state() == QProcess::NotRunning; }, 120s)) {
        process.kill();
        // The killed process has to be collected before the QProcess goes out of scope. The run is
        // then returned with its defaults, without output.
        process.waitForFinished();
        return run;
    }
    run.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    run.out = process.readAllStandardOutput();
    run.err = process.readAllStandardError();
    return run;
}

struct CurlAnswer
{
    // Zero means that no HTTP answer came at all: curl prints 000 for the code when it cannot
    // connect, and that parses to 0.
    int status = 0;
    QByteArray head;
    QByteArray body;

    // Finds the first header of that name, ignoring case, and returns an empty value when there is
    // none. The status line has no colon and is passed over. Only the first colon splits a line,
    // so a value may hold more of them, and trimming takes off the carriage return.
    QByteArray header(const QByteArray &name) const
    {
        for (const QByteArray &line : head.split('\n')) {
            const qsizetype colon = line.indexOf(':');
            if (colon > 0 && line.first(colon).trimmed().compare(name, Qt::CaseInsensitive) == 0)
                return line.sliced(colon + 1).trimmed();
        }
        return {};
    }
};

// Head and body go to separate files in a temporary folder, which leaves standard output to the
// status code alone. A file that curl did not create simply reads as empty. The extra arguments go
// before the URL.
CurlAnswer curl(const QString &url, const QStringList &extra = {})
{
    QTemporaryDir dir;
    const QString head = dir.filePath(QStringLiteral("head"));
    const QString body = dir.filePath(QStringLiteral("body"));
    const ToolRun run = runTool(QStringLiteral("curl"),
                                QStringList{"-s", "-D", head, "-o", body, "-w", "%{http_code}"} + extra + QStringList{url});
    CurlAnswer answer;
    answer.status = run.out.toInt();
    QFile h(head), b(body);
    if (h.open(QIODevice::ReadOnly))
        answer.head = h.readAll();
    if (b.open(QIODevice::ReadOnly))
        answer.body = b.readAll();
    return answer;
}

// What python3-m3u8 reads in a media playlist: the sequence, the durations, the playlist type.
struct M3u8Read
{
    bool ok = false;
    int mediaSequence = -1;
    QList<double> durations;
    QByteArray playlistType;
};

// The script prints one line per value, and the answer is read back by line position, so the order
// of the prints and of the indexes below must change together. A missing playlist type arrives as
// the Python word None.
M3u8Read readWithM3u8(const QString &url)
{
    const QString script = QStringLiteral(
        "import m3u8, sys\n"
        "p = m3u8.load(sys.argv[1])\n"
        "print(p.media_sequence)\n"
        "print(' '.join('%.3f' % s.duration for s in p.segments))\n"
        "print(p.playlist_type)\n");
    const ToolRun run = runTool(QStringLiteral("/usr/bin/python3"), QStringList{"-c", script, url});
    M3u8Read read;
    const QList<QByteArray> lines = run.out.split('\n');
    if (run.exitCode != 0 || lines.size() < 3) {
        // This marks the test as failed but does not end it, so callers must still check ok before
        // they use the values.
        ADD_FAILURE() << run.err.constData();
        return read;
    }
    read.ok = true;
    read.mediaSequence = lines[0].toInt();
    for (const QByteArray &d : lines[1].split(' '))
        read.durations.append(d.toDouble());
    read.playlistType = lines[2];
    return read;
}

class CastRelayTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A skip in SetUp also keeps the test body from running, so a machine without these tools
        // reports skipped tests and not failed ones.
        for (const char *tool : {"curl", "ffprobe", "ffmpeg"}) {
            if (QStandardPaths::findExecutable(QString::fromLatin1(tool)).isEmpty())
                GTEST_SKIP() << tool << " is not installed";
        }
    }

    // The given clock drives the relay's own waits, while network limits stay on real time: on an
    // instant clock they would run out before the source could answer. The clock is passed by
    // address and must outlive the relay, so tests declare it first.
    std::unique_ptr<CastRelay> relayOn(Clock &clock)
    {
        CastRelayOptions options;
        options.clock = &clock;
        options.ioClock = &systemClock();
        return makeCastRelayWith(std::move(options));
    }

    QString sourceUrl() const { return m_source.url(kSourcePath).toString(); }

    // Cuts the playlist name off and keeps the slash before it, so a file name can be appended
    // directly. The URL must end in exactly that name, which the first test checks with a pattern.
    static QString base(const QString &relayUrl) { return relayUrl.chopped(QStringLiteral("live.m3u8").size()); }

    QByteArray mediaPlaylist(const QString &relayUrl) { return curl(base(relayUrl) + QStringLiteral("media.m3u8")).body; }

    InstantClock m_instant;
    StandInServer m_source;
};

TEST_F(CastRelayTest, ServesTheChannelAsHlsToTheReceiverAlone)
{
    const QByteArray channel = channelBytes(QStringLiteral("h264"), 230);
    ASSERT_FALSE(channel.isEmpty());
    // Held at its start until the playlists before the first segment have been looked at, then
    // eight times faster than it plays: the durations come from the stream's clock.
    auto gate = std::make_shared<StandInGate>();
    StandInReply reply = channelReply(channel);
    reply.stallAt = 0;
    reply.stallGate = gate;
    // 230 s of channel at eight times its speed lasts about 29 s, so a 2 s segment comes roughly
    // every quarter of a second. The first segment therefore stays among the hundred kept for
    // about 25 s, and the checks on s0.ts below need it there.
    reply.pacedBytesPerSecond = channel.size() / 230.0 * 8;
    m_source.route("GET", kSourcePath, reply);

    const std::unique_ptr<CastRelay> relay = relayOn(m_instant);
    // The source has sent no body yet, and still the start returns a URL, because on the instant
    // clock its wait is over at once.
    const std::optional<QString> url = runTask(relay->start(sourceUrl(), QHostAddress(QHostAddress::LocalHost)));
    ASSERT_TRUE(url);
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^http://127\\.0\\.0\\.1:\\d+/live\\.m3u8$")).match(*url).hasMatch()) << url->toStdString();
    ASSERT_TRUE(waitUntil([&] { return gate->reached(); }));
    EXPECT_EQ(m_source.requestsTo(kSourcePath).first().headers.value("user-agent"), "VLC/3.0.20 LibVLC/3.0.20");

    // Before any segment exists the media playlist is absent, while the master playlist is already
    // served and names it by a relative path.
    EXPECT_EQ(curl(base(*url) + QStringLiteral("media.m3u8")).status, 404);
    const CurlAnswer master = curl(*url);
    EXPECT_EQ(master.status, 200);
    EXPECT_EQ(master.header("content-type"), "application/x-mpegurl");
    EXPECT_EQ(master.header("cache-control"), "no-cache, no-store");
    EXPECT_TRUE(master.body.endsWith("\nmedia.m3u8\n"));

    gate->open();
    ASSERT_TRUE(waitUntil([&] { return relay->segmentCount() >= 4; }, 120s));
    EXPECT_TRUE(curl(*url).body.contains("CODECS=\"avc1.64001f,mp4a.40.2\""));

    const ToolRun probe = runTool(QStringLiteral("ffprobe"), QStringList{"-v", "error", "-show_entries", "stream=codec_name",
                                                                        "-of", "default=nw=1:nk=1", *url});
    EXPECT_EQ(probe.exitCode, 0) << probe.err.constData();
    EXPECT_TRUE(probe.out.contains("h264")) << probe.out.constData();
    EXPECT_TRUE(probe.out.contains("aac")) << probe.out.constData();

    const M3u8Read read = readWithM3u8(base(*url) + QStringLiteral("media.m3u8"));
    ASSERT_TRUE(read.ok);
    EXPECT_EQ(read.mediaSequence, 0);
    EXPECT_EQ(read.playlistType, "None");
    // The data arrives eight times too fast, so durations measured by arrival would come out near
    // 0.25 s. Values near 2 s show that they were taken from the stream.
    for (const double d : read.durations)
        EXPECT_NEAR(d, 2.0, 0.05);
    // In HLS this tag promises that segments are not removed from the list, which a playlist that
    // drops its oldest ones cannot keep.
    EXPECT_FALSE(mediaPlaylist(*url).contains("#EXT-X-PLAYLIST-TYPE"));

    const QString segment = base(*url) + QStringLiteral("s0.ts");
    const CurlAnswer whole = curl(segment);
    ASSERT_EQ(whole.status, 200);
    const qint64 length = whole.body.size();
    ASSERT_GT(length, 1000);
    // Transport stream packets are 188 bytes long, so a remainder would mean that a segment was
    // cut inside a packet.
    EXPECT_EQ(length % 188, 0);
    EXPECT_EQ(whole.header("content-type"), "video/mp2t");
    EXPECT_EQ(whole.header("accept-ranges"), "bytes");
    EXPECT_EQ(whole.header("cache-control"), "no-cache");

    struct RangeCase
    {
        const char *range;
        qint64 first;
        qint64 last;
    };
    // First and last are inclusive. For a segment of 1880 bytes, the final 50 are 1830 to 1879.
    // The reversed range is answered with the whole segment, yet still as 206 with a matching
    // content-range.
    const QList<RangeCase> ranges{{"bytes=100-", 100, length - 1}, {"bytes=-50", length - 50, length - 1}, {"bytes=500-100", 0, length - 1}};
    for (const RangeCase &c : ranges) {
        SCOPED_TRACE(c.range);
        const CurlAnswer part = curl(segment, QStringList{"-H", QStringLiteral("Range: ") + QLatin1String(c.range)});
        EXPECT_EQ(part.status, 206);
        EXPECT_EQ(part.header("content-range"), QStringLiteral("bytes %1-%2/%3").arg(c.first).arg(c.last).arg(length).toLatin1());
        // The count is last minus first plus one, as both ends belong to the range. Comparing
        // inside EXPECT_TRUE keeps a failure from printing the binary bodies; only the size is
        // shown.
        EXPECT_TRUE(part.body == whole.body.mid(c.first, c.last - c.first + 1)) << part.body.size();
    }

    // With -I curl sends a HEAD request, and the length announced must be that of the body a GET
    // returns.
    const CurlAnswer head = curl(segment, QStringList{"-I"});
    EXPECT_EQ(head.status, 200);
    EXPECT_EQ(head.header("content-length"), QByteArray::number(length));

    struct PathCase
    {
        const char *path;
        int status;
    };
    // Paths are matched without the query; ids are looked up among the kept segments only.
    const QList<PathCase> paths{{"s0.ts?token=1", 200}, {"s99999.ts", 404}, {"s.ts", 404}, {"s-1.ts", 404},
                                {"s99999999999999999999.ts", 404}, {"live.m3u8/", 404}, {"other", 404}};
    // The twenty nines do not fit a 64-bit number, so an id that overflows must end in 404 and not
    // wrap round to a kept segment. The explicit zero length tells a client that no body follows.
    for (const PathCase &c : paths) {
        SCOPED_TRACE(c.path);
        const CurlAnswer answer = curl(base(*url) + QLatin1String(c.path));
        EXPECT_EQ(answer.status, c.status);
        EXPECT_EQ(answer.header("access-control-allow-origin"), "*");
        if (c.status == 404)
            EXPECT_EQ(answer.header("content-length"), "0");
    }

    const CurlAnswer options = curl(*url, QStringList{"-X", "OPTIONS"});
    EXPECT_EQ(options.status, 200);
    EXPECT_EQ(options.header("content-length"), "0");
    EXPECT_EQ(options.header("access-control-allow-origin"), "*");
    EXPECT_EQ(options.header("access-control-allow-methods"), "GET, HEAD, OPTIONS");
    EXPECT_EQ(options.header("access-control-allow-headers"), "*");

    // Anyone else on the network is refused, in a way a web page can read.
    for (const QString &path : {QStringLiteral("live.m3u8"), QStringLiteral("s0.ts")}) {
        // This makes curl connect from another loopback address than the one given to start, so
        // the relay sees a different peer on the same computer.
        const CurlAnswer other = curl(base(*url) + path, QStringList{"--interface", "127.0.0.2"});
        EXPECT_EQ(other.status, 403);
        EXPECT_TRUE(other.body.isEmpty());
        EXPECT_EQ(other.header("access-control-allow-origin"), "*");
    }

    runTask(relay->stop());
    EXPECT_FALSE(relay->isRunning());
    EXPECT_FALSE(relay->hasMedia());
    // Status 0 shows that nothing listens on the port any more, which a 404 from a server still
    // running would not.
    EXPECT_EQ(curl(*url).status, 0);
}

TEST_F(CastRelayTest, NamesTheSourcesVideoCodecInTheMasterPlaylist)
{
    struct Case
    {
        const char *codec;
        const char *announced;
    };
    const QList<Case> cases{{"h264", "CODECS=\"avc1.64001f,mp4a.40.2\""}, {"hevc", "CODECS=\"hvc1.1.6.L93.B0,mp4a.40.2\""}};
    // On a clock that never reaches 12 s, a start returns only once two segments are kept.
    FakeClock clock;
    const std::unique_ptr<CastRelay> relay = relayOn(clock);
    // One relay is started twice in a row without a stop between, so the second round also checks
    // that the codec of the earlier channel is not announced for the new one.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.codec);
        const QByteArray channel = channelBytes(QString::fromLatin1(c.codec), 12);
        ASSERT_FALSE(channel.isEmpty());
        m_source.route("GET", kSourcePath, channelReply(channel));
        // Providers hand channels on to their streaming hosts: the pull follows.
        m_source.route("GET", QStringLiteral("/hop"), StandInReply::redirect(302, kSourcePath.toLatin1()));
        const std::optional<QString> url = runTask(relay->start(m_source.url(QStringLiteral("/hop")).toString(),
                                                                QHostAddress(QHostAddress::LocalHost)),
                                                   120s);
        ASSERT_TRUE(url);
        EXPECT_GE(relay->segmentCount(), 2);
        EXPECT_GE(relay->videoPid(), 0);
        EXPECT_TRUE(curl(*url).body.contains(c.announced));
    }
}

TEST_F(CastRelayTest, MarksARestartedSourceOnceAndKeepsItsDurationsSound)
{
    const QByteArray channel = channelBytes(QStringLiteral("h264"), 230);
    ASSERT_FALSE(channel.isEmpty());
    // The source drops some 16 s in, mid-packet, then starts the channel over from its start.
    StandInReply dropped = channelReply(channel);
    // The cut is placed by average bytes per second: a channel of 23,000,000 bytes has 100,000 a
    // second, so it breaks at 1,600,077. The restarted reply is cut to 30 s by the same reckoning.
    dropped.fault = StandInReply::Fault::CloseMidBody;
    dropped.faultAt = channel.size() / 230 * 16 + 77;
    StandInReply restarted = channelReply(channel.first(channel.size() / 230 * 30));
    m_source.routeSequence("GET", kSourcePath, {dropped, restarted, StandInReply::withStatus(404)});

    const std::unique_ptr<CastRelay> relay = relayOn(m_instant);
    const std::optional<QString> url = runTask(relay->start(sourceUrl(), QHostAddress(QHostAddress::LocalHost)));
    ASSERT_TRUE(url);
    // The third request comes once the restarted body has been read to its end.
    ASSERT_TRUE(waitUntil([&] { return m_source.requestsTo(kSourcePath).size() >= 3; }, 120s));

    const QByteArray text = mediaPlaylist(*url);
    // The line break in the pattern keeps the similarly named sequence tag from being counted.
    // That tag counts marks that have left the playlist, and here too few segments are made for
    // any to leave.
    EXPECT_EQ(text.count("#EXT-X-DISCONTINUITY\n"), 1) << text.constData();
    EXPECT_FALSE(text.contains("#EXT-X-DISCONTINUITY-SEQUENCE"));
    const QRegularExpression extinf(QStringLiteral("#EXTINF:([^,]*),"));
    int segments = 0;
    for (auto it = extinf.globalMatch(QString::fromLatin1(text)); it.hasNext(); ++segments) {
        const double d = it.next().captured(1).toDouble();
        // The stream's clock jumps back at the restart, so a duration measured across it would be
        // negative, or huge if taken for a counter wrap. These bounds catch both.
        EXPECT_TRUE(d > 0 && d <= 8) << d;
    }
    // Segments from before the drop and after the restart are both there, the marked one between.
    const qsizetype mark = text.indexOf("#EXT-X-DISCONTINUITY\n");
    EXPECT_TRUE(text.first(mark).contains("#EXTINF:"));
    EXPECT_TRUE(text.sliced(mark).contains("#EXTINF:"));
    EXPECT_EQ(segments, relay->segmentCount());
}

TEST_F(CastRelayTest, KeepsTheLatestHundredSegments)
{
    const QByteArray channel = channelBytes(QStringLiteral("h264"), 230);
    ASSERT_FALSE(channel.isEmpty());
    // The 404 after the channel adds no media, so the segment count stands still while it is
    // checked. A second request shows that the first body was read to its end.
    m_source.routeSequence("GET", kSourcePath, {channelReply(channel), StandInReply::withStatus(404)});
    const std::unique_ptr<CastRelay> relay = relayOn(m_instant);
    const std::optional<QString> url = runTask(relay->start(sourceUrl(), QHostAddress(QHostAddress::LocalHost)));
    ASSERT_TRUE(url);
    ASSERT_TRUE(waitUntil([&] { return m_source.requestsTo(kSourcePath).size() >= 2; }, 120s));

    // 230 s in 2 s segments: 115 finished, three of them warm-up.
    EXPECT_EQ(relay->segmentCount(), 100);
    const M3u8Read read = readWithM3u8(base(*url) + QStringLiteral("media.m3u8"));
    ASSERT_TRUE(read.ok);
    EXPECT_GE(read.mediaSequence, 1);
    EXPECT_EQ(read.durations.size(), 100);
    // The window is tested at both edges. With a sequence of 12, s11 is gone, s12 and s111 are
    // served, and s112 does not exist yet.
    EXPECT_EQ(curl(base(*url) + QStringLiteral("s%1.ts").arg(read.mediaSequence - 1)).status, 404);
    EXPECT_EQ(curl(base(*url) + QStringLiteral("s%1.ts").arg(read.mediaSequence)).status, 200);
    EXPECT_EQ(curl(base(*url) + QStringLiteral("s%1.ts").arg(read.mediaSequence + 99)).status, 200);
    EXPECT_EQ(curl(base(*url) + QStringLiteral("s%1.ts").arg(read.mediaSequence + 100)).status, 404);
}

TEST_F(CastRelayTest, AStartThatWaitsReturnsNoneOnceStoppedOrStartedAgain)
{
    enum class Then { Stop, StartAgain };
    for (const Then then : {Then::Stop, Then::StartAgain}) {
        SCOPED_TRACE(then == Then::Stop ? "stop" : "start again");
        // The source never sends a byte, and the fake clock never reaches 12 s.
        auto gate = std::make_shared<StandInGate>();
        StandInReply held = channelReply("never");
        held.stallAt = 0;
        held.stallGate = gate;
        m_source.route("GET", kSourcePath, held);
        FakeClock clock;
        const std::unique_ptr<CastRelay> relay = relayOn(clock);
        // A QCoro task begins running when it is called, so the start is already under way here
        // although its result is collected later.
        QCoro::Task<std::optional<QString>> waiting = relay->start(sourceUrl(), QHostAddress(QHostAddress::LocalHost));
        ASSERT_TRUE(waitUntil([&] { return gate->reached(); }));
        EXPECT_TRUE(relay->isRunning());
        // The second start's task has to be kept and awaited after the stop below, which must
        // release it with no URL as well. The optional is there because only one of the two rounds
        // has such a task.
        std::optional<QCoro::Task<std::optional<QString>>> newer;
        if (then == Then::Stop)
            runTask(relay->stop());
        else
            newer.emplace(relay->start(sourceUrl(), QHostAddress(QHostAddress::LocalHost)));
        EXPECT_EQ(runTask(std::move(waiting), 10s), std::nullopt);
        // The older start returns none in both rounds, but after a second start the relay must
        // still be running for the newer caller.
        EXPECT_EQ(relay->isRunning(), then == Then::StartAgain);
        runTask(relay->stop());
        if (newer)
            EXPECT_EQ(runTask(std::move(*newer), 10s), std::nullopt);
        // Opened only after the checks, so no byte from the source can have been what released the
        // starts.
        gate->open();
    }
}

TEST_F(CastRelayTest, GivesNoRelayToAReceiverNotOnIpv4)
{
    m_source.route("GET", kSourcePath, channelReply("x"));
    const std::unique_ptr<CastRelay> relay = relayOn(m_instant);
    EXPECT_EQ(runTask(relay->start(sourceUrl(), QHostAddress(QHostAddress::LocalHostIPv6))), std::nullopt);
    EXPECT_FALSE(relay->isRunning());
    // The refusal has to come before the source is contacted, not after a pull has begun.
    EXPECT_EQ(m_source.requestCount(), 0);
}

TEST_F(CastRelayTest, ReconnectsWithGrowingWaitsAndGivesUpAfterTwentyInARow)
{
    CategoryLog log("zv.cast.relay");
    const QByteArray channel = channelBytes(QStringLiteral("h264"), 12);
    ASSERT_FALSE(channel.isEmpty());
    // Two failures, then 12 s of channel whose segments start the count again, then failures.
    const StandInReply gone = StandInReply::withStatus(404, "gone");
    m_source.routeSequence("GET", kSourcePath, {gone, gone, channelReply(channel), gone});
    // These are the numbers expected in the log: 1 and 2 for the first failures, then 1 to 20
    // again, beginning with the end of the 12 s channel. The last reply of the sequence repeats,
    // so the later pulls keep failing.
    QList<int> counts{1, 2};
    for (int n = 1; n <= 20; ++n)
        counts.append(n);

    FakeClock clock;
    const std::unique_ptr<CastRelay> relay = relayOn(clock);
    const std::int64_t waitEnds = clock.monotonicMicros() + 12'000'000;
    QCoro::Task<std::optional<QString>> started = relay->start(sourceUrl(), QHostAddress(QHostAddress::LocalHost));
    // Counts how often each number has been expected so far. 1 and 2 are logged twice, and without
    // this the second wait would be satisfied by the old line.
    QHash<int, int> seen;
    const auto logged = [&](const QString &line, int times) {
        return waitUntil([&] { return log.lines().count(line) == times; }, 30s);
    };
    for (int i = 0; i < counts.size(); ++i) {
        const int n = counts[i];
        SCOPED_TRACE(QStringLiteral("reconnect %1 of %2").arg(i + 1).arg(counts.size()).toStdString());
        ASSERT_TRUE(logged(QStringLiteral("ZVRELAY reconnect #%1 (source dropped/EOF)").arg(n), ++seen[n]));
        // The wait grows by half a second per failure and stops growing at the sixth: 0.5 s for
        // the first, 1 s for the second, 3 s from the sixth on. Only the test moves the clock, so
        // the deadline can be compared exactly.
        const std::int64_t pullAt = clock.monotonicMicros() + std::min(n, 6) * 500'000;
        // The start's 12 s sleep stays on the clock even once segments released the start.
        if (waitEnds > clock.monotonicMicros() && waitEnds < pullAt)
            clock.advance(std::chrono::microseconds(waitEnds - clock.monotonicMicros()));
        EXPECT_EQ(clock.nextDeadlineMicros(), pullAt);
        clock.advance(std::chrono::microseconds(pullAt - clock.monotonicMicros()));
        // One first request plus one per reconnect: after the reconnect at index 0 there are two,
        // and after the last, at index 21, there are 23.
        ASSERT_TRUE(waitUntil([&] { return m_source.requestCount() == i + 2; }, 30s));
    }
    ASSERT_TRUE(logged(QStringLiteral("ZVRELAY reconnect GIVE UP after 20"), 1));
    // After giving up no sleep may be left, or the relay would wake later and pull again.
    EXPECT_EQ(clock.pendingSleeps(), 0);
    // The relay still serves what it has.
    const std::optional<QString> url = runTask(std::move(started), 10s);
    ASSERT_TRUE(url);
    EXPECT_TRUE(relay->isRunning());
    EXPECT_EQ(relay->segmentCount(), 2);
    EXPECT_EQ(curl(base(*url) + QStringLiteral("s1.ts")).status, 200);
}

TEST_F(CastRelayTest, PullsAgainFromASourceThatFallsSilentWithoutClosing)
{
    CategoryLog log("zv.cast.relay");
    const QByteArray channel = channelBytes(QStringLiteral("h264"), 12);
    ASSERT_FALSE(channel.isEmpty());
    auto gate = std::make_shared<StandInGate>();
    StandInReply silent = channelReply(channel);
    // Fifty whole packets, enough for the stream's tables to be read but far short of a segment.
    // The connection then stays open and quiet, so nothing but a time limit can end it.
    silent.stallAt = 188 * 50;
    silent.stallGate = gate;
    m_source.routeSequence("GET", kSourcePath, {silent, channelReply(channel)});

    // The pull's own limits run on a clock of their own, so only the silence moves on.
    FakeClock clock;
    FakeClock io;
    CastRelayOptions options;
    options.clock = &clock;
    options.ioClock = &io;
    // Built by hand because relayOn would put the network limits on real time, and the test would
    // have to sit through the silence.
    const std::unique_ptr<CastRelay> relay = makeCastRelayWith(std::move(options));
    QCoro::Task<std::optional<QString>> started = relay->start(sourceUrl(), QHostAddress(QHostAddress::LocalHost));
    // Once the head is in and the stream's tables were read, the silence is what is left.
    ASSERT_TRUE(waitUntil([&] { return gate->reached() && relay->videoPid() != -1; }));
    io.advance(19s);
    EXPECT_FALSE(log.lines().contains(QStringLiteral("ZVRELAY reconnect #1 (source dropped/EOF)")));
    // Past the limit even when the last bytes were read just before the first step.
    io.advance(21s);
    ASSERT_TRUE(waitUntil([&] { return log.lines().contains(QStringLiteral("ZVRELAY reconnect #1 (source dropped/EOF)")); }));
    // This is the wait before a first reconnect, on the relay's own clock, which has not moved
    // until now. With half a second gone, the start cannot have timed out, so its URL comes from
    // the segments of the second pull.
    clock.advance(500ms);
    ASSERT_TRUE(waitUntil([&] { return m_source.requestCount() == 2; }));
    EXPECT_EQ(runTask(std::move(started), 30s).has_value(), true);
    gate->open();
}

// Needs no fixture, so it also runs where the tools are not installed.
TEST(CastRelayLanIpTest, TakesTheRoutedAddressElsePrivateOnesFirst)
{
    using Addresses = QList<QHostAddress>;
    const auto a = [](const char *text) { return QHostAddress(QString::fromLatin1(text)); };
    struct Case
    {
        const char *name;
        QHostAddress receiver;
        // No value and the unspecified address both mean that no route was found, and the choice
        // then falls to the listed addresses.
        std::optional<QHostAddress> routed;
        Addresses listed;
        std::optional<QHostAddress> chosen;
    };
    const QHostAddress receiver = a("192.168.1.50");
    const QList<Case> cases{
        {"a private address after a public one", receiver, std::nullopt, {a("192.0.2.7"), a("10.0.0.5")}, a("10.0.0.5")},
        {"the first of another kind as the fallback", receiver, std::nullopt, {a("172.32.1.1"), a("2001:db8::1")}, a("172.32.1.1")},
        {"an IPv6 fallback when it comes first", receiver, std::nullopt, {a("2001:db8::1"), a("192.0.2.7")}, a("2001:db8::1")},
        {"the routed address beats a listed private one", receiver, a("192.168.1.20"), {a("172.17.0.1")}, a("192.168.1.20")},
        {"172.16 to 172.31 are private", receiver, std::nullopt, {a("172.15.0.1"), a("172.31.9.9"), a("172.16.0.1")}, a("172.31.9.9")},
        {"loopback is never served", receiver, std::nullopt, {a("127.0.0.1"), a("127.1.2.3")}, std::nullopt},
        {"no address at all", receiver, std::nullopt, {}, std::nullopt},
        {"no route: the listing decides", receiver, a("0.0.0.0"), {a("10.1.1.1")}, a("10.1.1.1")},
        {"a receiver on this computer is served on loopback", a("127.0.0.1"), a("127.0.0.1"), {a("10.1.1.1")}, a("127.0.0.1")},
        {"an IPv4 receiver written as IPv6", a("::ffff:192.168.1.9"), a("::ffff:192.168.1.3"), {}, a("192.168.1.3")},
        {"an IPv6 receiver gets no relay", a("2001:db8::9"), std::nullopt, {a("10.0.0.5")}, std::nullopt},
        {"a link-local IPv6 receiver gets no relay", a("fe80::1"), a("fe80::2"), {a("192.168.0.2")}, std::nullopt},
    };
    // Listing order decides between equals: of two private addresses the first wins, and with none
    // private the first other address is taken, IPv6 included. The private 172 block runs from 16
    // to 31 in its second number, so 15 is passed over. An IPv6 receiver gets none even when a
    // private address is listed, unless it is an IPv4 address in IPv6 form, which is converted
    // first.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(lanIp(c.receiver, c.routed, c.listed), c.chosen);
    }
}

} // namespace zv::test::cast_relay_test
