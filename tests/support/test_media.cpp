#include "support/test_media.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QLockFile>
#include <QMutexLocker>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

namespace zv::test {

namespace {

// Blocks until ffmpeg ends, for at most 180 s. A missing program gives false without a message,
// while a run that fails prints what ffmpeg wrote.
bool ffmpeg(const QStringList &arguments)
{
    const QString program = QStandardPaths::findExecutable(QStringLiteral("ffmpeg"));
    if (program.isEmpty())
        return false;
    QProcess p;
    // ffmpeg reports errors on standard error; merging the channels lets the single readAll()
    // below pick them up.
    p.setProcessChannelMode(QProcess::MergedChannels);
    // With -y an existing output is overwritten instead of ffmpeg asking first, so a file left by
    // a broken run does not stop the next one.
    p.start(program, QStringList{QStringLiteral("-hide_banner"), QStringLiteral("-loglevel"), QStringLiteral("error"),
                                 QStringLiteral("-y")} + arguments);
    // A program that could not start, a timeout, a crash and a non-zero exit code all count as
    // failure.
    if (!p.waitForFinished(180'000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        qWarning("ffmpeg failed: %s", p.readAll().constData());
        return false;
    }
    return true;
}

// Codec options shared by the generated media. `gop` is the largest distance between key frames,
// in frames: at the 25 fps used here, 25 is one second and 50 is two. Options placed after this
// list, such as -b:v, add to it.
QStringList x264(int gop = 25)
{
    return {QStringLiteral("-c:v"), QStringLiteral("libx264"), QStringLiteral("-preset"), QStringLiteral("ultrafast"),
            QStringLiteral("-pix_fmt"), QStringLiteral("yuv420p"), QStringLiteral("-g"), QString::number(gop),
            QStringLiteral("-c:a"), QStringLiteral("aac"), QStringLiteral("-b:a"), QStringLiteral("64k")};
}

// Replaces the file if it exists. The folder must be there already, and a short write counts as
// failure.
bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

// The paths of the media in m.dir, and the rate of the live file.
void describe(TestMedia &m)
{
    const QString d = m.dir;
    m.twoAudioTs = d + QStringLiteral("/two_audio.ts");
    m.srt = d + QStringLiteral("/subs.srt");
    m.patternTs = d + QStringLiteral("/pattern.ts");
    m.patternLiveTs = d + QStringLiteral("/pattern_live.ts");
    // The divisors here must equal the -t lengths used in make(). A missing file has size 0 and so
    // gives a rate of 0; the rates are right at once only when the media already exist.
    m.patternLiveTsBytesPerSecond = QFileInfo(m.patternLiveTs).size() / 60.0;
    m.greenLiveTs = d + QStringLiteral("/green_live.ts");
    m.greenLiveTsBytesPerSecond = QFileInfo(m.greenLiveTs).size() / 60.0;
    m.liveTs = d + QStringLiteral("/live.ts");
    m.liveTsBytesPerSecond = QFileInfo(m.liveTs).size() / 40.0;
    m.hlsDir = d + QStringLiteral("/hls");
}

// Builds the whole set in m.dir and stops at the first failure, leaving the files made so far.
// shared() writes its marker only after this returns true, so a partial set is made again by a
// later process.
bool make(TestMedia &m)
{
    // Fills in the paths that the commands below write to. In a new folder the rates come out as 0
    // here, which is why each is computed again once its file exists.
    describe(m);
    // Without the explicit -map options ffmpeg would choose a single audio stream. Their order
    // fixes the tracks: 440 Hz is the first and gets "eng", 660 Hz the second and gets "fre".
    if (!ffmpeg(QStringList{"-f", "lavfi", "-i", "testsrc2=size=320x240:rate=25", "-f", "lavfi", "-i",
                            "sine=frequency=440:sample_rate=48000", "-f", "lavfi", "-i",
                            "sine=frequency=660:sample_rate=48000", "-t", "120", "-map", "0:v", "-map", "1:a", "-map",
                            "2:a"}
                + x264()
                + QStringList{"-metadata:s:a:0", "language=eng", "-metadata:s:a:1", "language=fre", "-f", "mpegts",
                              m.twoAudioTs}))
        return false;

    if (!writeFile(m.srt, "1\n00:00:00,500 --> 00:00:30,000\nOla mundo\n\n2\n00:00:30,500 --> 00:01:00,000\nAdeus\n"))
        return false;

    // The picture is 240 lines high, so a blue box from y=120 with height 120 covers exactly the
    // lower half. expectRedOverBlue() relies on this layout.
    if (!ffmpeg(QStringList{"-f", "lavfi", "-i",
                            "color=c=red:size=320x240:rate=25,drawbox=x=0:y=120:w=320:h=120:color=blue:t=fill", "-f",
                            "lavfi", "-i", "sine=frequency=440:sample_rate=48000", "-t", "10"}
                + x264() + QStringList{"-f", "mpegts", m.patternTs}))
        return false;
    if (!ffmpeg(QStringList{"-f", "lavfi", "-i",
                            "color=c=red:size=320x240:rate=25,drawbox=x=0:y=120:w=320:h=120:color=blue:t=fill", "-f",
                            "lavfi", "-i", "sine=frequency=440:sample_rate=48000", "-t", "60"}
                + x264() + QStringList{"-f", "mpegts", m.patternLiveTs}))
        return false;
    m.patternLiveTsBytesPerSecond = QFileInfo(m.patternLiveTs).size() / 60.0;
    if (!ffmpeg(QStringList{"-f", "lavfi", "-i", "color=c=0x00ff00:size=320x240:rate=25", "-f", "lavfi", "-i",
                            "sine=frequency=550:sample_rate=48000", "-t", "60"}
                + x264() + QStringList{"-f", "mpegts", m.greenLiveTs}))
        return false;
    m.greenLiveTsBytesPerSecond = QFileInfo(m.greenLiveTs).size() / 60.0;

    if (!ffmpeg(QStringList{"-f", "lavfi", "-i", "testsrc2=size=320x180:rate=25", "-f", "lavfi", "-i",
                            "sine=frequency=440:sample_rate=48000", "-t", "40"}
                + x264() + QStringList{"-b:v", "300k", "-f", "mpegts", m.liveTs}))
        return false;
    m.liveTsBytesPerSecond = QFileInfo(m.liveTs).size() / 40.0;

    const char *sizes[] = {"320x180", "480x270", "640x360"};
    for (int v = 0; v < 3; ++v) {
        const QString out = m.hlsDir + QStringLiteral("/v%1").arg(v);
        QDir().mkpath(out);
        // HLS segments can only be cut at key frames. A key frame at least every 50 frames, 2 s at
        // 25 fps, lets the muxer keep to -hls_time 2, so 20 s give about ten segments.
        if (!ffmpeg(QStringList{"-f", "lavfi", "-i", QStringLiteral("testsrc2=size=%1:rate=25").arg(sizes[v]), "-f",
                                "lavfi", "-i", "sine=frequency=440:sample_rate=48000", "-t", "20"}
                    + x264(50)
                    + QStringList{"-f", "hls", "-hls_time", "2", "-hls_playlist_type", "vod", "-hls_segment_filename",
                                  out + QStringLiteral("/seg%03d.ts"), out + QStringLiteral("/index.m3u8")}))
            return false;
    }
    // The sizes and bandwidths announced here are larger than what was encoded: v1 is 480x270 but
    // is listed as 1280x720. A player choosing by the master playlist sees a realistic ladder
    // while the encodes stay quick.
    return writeFile(m.hlsDir + QStringLiteral("/master.m3u8"),
                     "#EXTM3U\n"
                     "#EXT-X-VERSION:3\n"
                     "#EXT-X-STREAM-INF:BANDWIDTH=800000,RESOLUTION=640x360,CODECS=\"avc1.42c01e,mp4a.40.2\"\n"
                     "v0/index.m3u8\n"
                     "#EXT-X-STREAM-INF:BANDWIDTH=2500000,RESOLUTION=1280x720,CODECS=\"avc1.42c01f,mp4a.40.2\"\n"
                     "v1/index.m3u8\n"
                     "#EXT-X-STREAM-INF:BANDWIDTH=12000000,RESOLUTION=3840x2160,CODECS=\"avc1.640033,mp4a.40.2\"\n"
                     "v2/index.m3u8\n");
}

// The match is case-sensitive, and an unknown extension falls back to plain bytes.
QByteArray contentTypeFor(const QString &path)
{
    if (path.endsWith(QLatin1String(".m3u8")))
        return "application/vnd.apple.mpegurl";
    if (path.endsWith(QLatin1String(".ts")))
        return "video/mp2t";
    if (path.endsWith(QLatin1String(".srt")))
        return "application/x-subrip";
    return "application/octet-stream";
}

} // namespace

bool runFfmpeg(const QStringList &arguments)
{
    return ffmpeg(arguments);
}

// Runs ffprobe twice, once for the duration and once for the decode times of the first video
// stream. `ok` stays false if ffprobe is missing or fails, the duration is not a number, or no
// video packet has a readable time.
TsProbe probeTs(const QString &path)
{
    TsProbe out;
    const QString program = QStandardPaths::findExecutable(QStringLiteral("ffprobe"));
    if (program.isEmpty())
        return out;
    // Each run gets up to 120 s, and `text` is set only on success.
    const auto probe = [&](const QStringList &arguments, QByteArray &text) {
        QProcess p;
        p.start(program, QStringList{QStringLiteral("-v"), QStringLiteral("error")} + arguments + QStringList{path});
        if (!p.waitForFinished(120'000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
            return false;
        text = p.readAllStandardOutput();
        return true;
    };
    QByteArray duration;
    QByteArray packets;
    if (!probe({"-show_entries", "format=duration", "-of", "csv=p=0"}, duration)
        || !probe({"-select_streams", "v:0", "-show_entries", "packet=dts_time", "-of", "csv=p=0"}, packets))
        return out;
    bool ok = false;
    out.seconds = duration.trimmed().toDouble(&ok);
    if (!ok)
        return out;
    double previous = 0;
    for (const QByteArray &line : packets.split('\n')) {
        // Packets with side data come with an empty line of their own.
        const double at = line.split(',').value(0).trimmed().toDouble(&ok);
        // Lines without a number are skipped and do not touch `previous`, so the next step is
        // measured from the last packet that had a time.
        if (!ok)
            continue;
        // The first packet has nothing to compare with. Times 0.00, 0.04, 0.08 and 1.08 give steps
        // of 0.04, 0.04 and 1.00, so the result is 1.00; a jump back counts by its size too.
        if (out.videoPackets++ > 0)
            out.largestVideoStep = std::max(out.largestVideoStep, std::abs(at - previous));
        previous = at;
    }
    out.ok = out.videoPackets > 0;
    return out;
}

QString mediaFolder(const QString &name)
{
    QString path;
    const QString buildDir = qEnvironmentVariable("ZV_BUILD_DIR");
    if (!buildDir.isEmpty()) {
        path = buildDir + QStringLiteral("/test-media-") + name;
    } else {
        // Static, so the folder outlives this call and is removed when the process ends. Every
        // name asked for becomes a subfolder of this one.
        static QTemporaryDir tmp(QDir::tempPath() + QStringLiteral("/zv-media-XXXXXX"));
        if (!tmp.isValid())
            return {};
        path = tmp.path() + QLatin1Char('/') + name;
    }
    return QDir().mkpath(path) ? path : QString();
}

// Looks in this process's table first, then for a finished file in the folder, and encodes only
// when both lack it. The mutex is held throughout, so a second thread waits for the encode instead
// of starting its own.
TestMedia::ConstantRateTs TestMedia::constantRateTs(int bitsPerSecond, int seconds)
{
    static QMutex mutex;
    static QHash<std::pair<int, int>, ConstantRateTs> made;
    QMutexLocker locker(&mutex);
    const auto key = std::make_pair(bitsPerSecond, seconds);
    if (const auto it = made.constFind(key); it != made.cend())
        return *it;
    ConstantRateTs out;
    // Finished files are reused by name alone. After a change to the encoding options the folder
    // name must change too, or an existing build folder keeps serving the old files.
    const QString dir = mediaFolder(QStringLiteral("cbr-v1"));
    if (!dir.isEmpty()) {
        // The cases' processes under ctest share the folder: one encodes, the others wait.
        QLockFile lock(dir + QStringLiteral("/.lock"));
        // By default a lock older than 30 s may be taken for abandoned, and a long encode could
        // lose it to a waiting process. Zero turns off the age test; a lock whose owner has died
        // is still recognised.
        lock.setStaleLockTime(0);
        const QString file = dir + QStringLiteral("/cbr_%1_%2.ts").arg(bitsPerSecond).arg(seconds);
        // ffmpeg writes under this name and the file is renamed only on success, so anything found
        // under the final name is complete. An interrupted encode leaves just this file, which the
        // next attempt overwrites.
        const QString partial = dir + QStringLiteral("/making_%1_%2.ts").arg(bitsPerSecond).arg(seconds);
        // The video takes what the audio and the muxer's headers leave; padding fills the rest.
        const int videoBits = std::max(100'000, int(bitsPerSecond * 0.7) - 64'000);
        if (lock.lock()
            && (QFileInfo::exists(file)
                || (ffmpeg(QStringList{"-f", "lavfi", "-i", "testsrc2=size=640x360:rate=25", "-f", "lavfi", "-i",
                                       "sine=frequency=440:sample_rate=48000", "-t", QString::number(seconds), "-map",
                                       "0:v", "-map", "1:a"}
                           + x264(50)
                           + QStringList{"-b:v", QString::number(videoBits), "-maxrate", QString::number(videoBits),
                                         "-bufsize", QString::number(videoBits / 2), "-f", "mpegts", "-muxrate",
                                         QString::number(bitsPerSecond), partial})
                    && QFile::rename(partial, file)))) {
            out.file = file;
            // Measured from the finished file rather than taken from the requested rate, so pacing
            // at this value spreads the file over exactly `seconds`.
            out.bytesPerSecond = double(QFileInfo(file).size()) / seconds;
        }
    }
    // A failure is stored too: later calls for the same pair get the empty result at once instead
    // of trying again.
    made.insert(key, out);
    return out;
}

// The initialiser of a static local runs once, and other threads wait for it. A failure therefore
// also lasts for the whole process.
const TestMedia &TestMedia::shared()
{
    static const TestMedia media = [] {
        TestMedia m;
        // ctest starts every case in a process of its own: the media are made once per build
        // folder and reused; elsewhere they go to a temporary folder of this process.
        const QString buildDir = qEnvironmentVariable("ZV_BUILD_DIR");
        static QTemporaryDir tmp(QDir::tempPath() + QStringLiteral("/zv-media-XXXXXX"));
        // The marker below makes an existing folder count as finished, so a change to what make()
        // produces needs a new folder name to take effect.
        const QString dir = buildDir.isEmpty() ? tmp.path() : buildDir + QStringLiteral("/test-media-v3");
        if (dir.isEmpty() || !QDir().mkpath(dir))
            return m;
        // This lock file lies beside the media folder, not in it. Whoever waited for it finds the
        // marker afterwards and only fills in paths and rates.
        QLockFile lock(dir + QStringLiteral(".lock"));
        lock.setStaleLockTime(0);
        if (!lock.lock())
            return m;
        m.dir = dir;
        const QString done = dir + QStringLiteral("/complete");
        if (QFileInfo::exists(done)) {
            describe(m);
            return m;
        }
        // The marker is written last, so its presence means that every file was made. On failure
        // clearing `dir` is what makes ok() false; the other paths stay filled in.
        if (!make(m) || !writeFile(done, "1\n"))
            m.dir.clear();
        return m;
    }();
    return media;
}

// A file that cannot be opened gives the same empty result as an empty file.
QByteArray readFile(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return f.readAll();
}

namespace {

// Byte ranges, so that a player can seek in a file: "bytes=N-" and "bytes=N-M". Sets the body
// (and the status) of `reply`; answers the first byte sent.
qint64 answerRange(StandInReply &reply, const QByteArray &whole, const StandInRequest &request)
{
    reply.headers.set("Accept-Ranges", "bytes");
    const QByteArray range = request.headers.value("Range");
    // No Range header, or a unit other than bytes: the whole file goes out and the status stays as
    // it was.
    if (!range.startsWith("bytes=")) {
        reply.body = whole;
        return 0;
    }
    const QList<QByteArray> ends = range.mid(6).split('-');
    bool ok = false;
    const qint64 first = ends.value(0).toLongLong(&ok);
    // For a file of 1000 bytes, "bytes=100-" ends at 999, and "bytes=100-5000" is cut to 999 as
    // well.
    qint64 last = ends.value(1).isEmpty() ? whole.size() - 1 : ends.value(1).toLongLong();
    last = std::min<qint64>(last, whole.size() - 1);
    // Catches a start that is not a number and one past the end; with an empty file every range
    // lands here. The -1 tells the caller that no part of the file is being sent.
    if (!ok || first > last) {
        reply.status = 416;
        reply.headers.set("Content-Range", "bytes */" + QByteArray::number(whole.size()));
        return -1;
    }
    reply.status = 206;
    reply.headers.set("Content-Range", "bytes " + QByteArray::number(first) + '-' + QByteArray::number(last) + '/'
                                           + QByteArray::number(whole.size()));
    // Both ends are inclusive, hence the + 1: "bytes=200-299" sends 100 bytes.
    reply.body = whole.mid(first, last - first + 1);
    return first;
}

} // namespace

// The file is looked up and read at each request, so files added or changed later are served as
// they are then. `urlPrefix` is cut off as text: with "/hls/", a request for "/hls/v0/index.m3u8"
// reads "v0/index.m3u8" under `root`.
void serveFiles(StandInServer &server, const QString &urlPrefix, const QString &root)
{
    server.route("GET", urlPrefix, [urlPrefix, root](const StandInRequest &request) {
        const QString relative = request.path.mid(urlPrefix.size());
        // Keeps requests inside `root`. A file name that merely contains two dots in a row is
        // refused too.
        if (relative.contains(QLatin1String("..")))
            return StandInReply::withStatus(404);
        const QString path = root + QLatin1Char('/') + relative;
        if (!QFileInfo(path).isFile())
            return StandInReply::withStatus(404);
        StandInReply reply;
        reply.headers.set("Content-Type", contentTypeFor(path));
        answerRange(reply, readFile(path), request);
        return reply;
    }, StandInServer::PathMatch::Prefix);
}

void serveFilm(StandInServer &server, const QString &path, const StandInChannel &film)
{
    // Read once when the route is made and shared by all its replies; later changes to the file
    // are not seen.
    auto body = std::make_shared<QByteArray>(readFile(film.file));
    server.route("GET", path, [film, body](const StandInRequest &request) {
        StandInReply reply;
        reply.headers.set("Content-Type", "video/mp2t");
        const qint64 first = answerRange(reply, *body, request);
        // A read of the last tenth is a player looking for the duration: answered at once.
        if (first < 0 || first >= body->size() * 9 / 10)
            return reply;
        reply.slowIntervalMs = 100;
        // A tenth of a second's bytes every 100 ms: 250000 bytes per second become chunks of
        // 25000. The minimum of 1 keeps a very low rate moving.
        reply.slowChunkBytes = std::max(1, static_cast<int>(film.bytesPerSecond / 10));
        // The pause is given as a position in the file, but the reply counts from its own first
        // byte. With a pause at 5000 and a read from 2000 the stall comes after 3000 bytes; a read
        // starting at or after the pause has none.
        if (film.pauseAfterBytes > first) {
            reply.stallAt = film.pauseAfterBytes - first;
            reply.stallMs = film.pauseMs;
        }
        return reply;
    });
}

// Refused requests count as well, since they are logged like the others.
int LiveChannelLog::connections() const
{
    QMutexLocker lock(&m_mutex);
    return int(m_entries.size());
}

// A snapshot: the meters of running replies go on changing after it is taken.
QList<LiveChannelLog::Connection> LiveChannelLog::served() const
{
    QMutexLocker lock(&m_mutex);
    QList<Connection> out;
    for (const Entry &e : m_entries)
        out.append({e.status, e.meter->sent.load(), e.meter->ended.load()});
    return out;
}

// Takes no lock itself because served() does, and locking this non-recursive mutex twice would
// hang.
qint64 LiveChannelLog::totalBytesSent() const
{
    qint64 total = 0;
    for (const Connection &c : served())
        total += c.bytesSent;
    return total;
}

// Rebuilds what was sent from the stored body and the meter's count, so no second copy is
// recorded. Refusals have no stored body and give nothing, as does an index out of range.
QByteArray LiveChannelLog::sentBytes(int index) const
{
    QMutexLocker lock(&m_mutex);
    if (index < 0 || index >= m_entries.size())
        return {};
    const Entry &e = m_entries[index];
    return e.body ? e.body->left(e.meter->sent.load()) : QByteArray();
}

QByteArray LiveChannelLog::allSentBytes() const
{
    QByteArray all;
    // The count is read once, so a connection that arrives meanwhile is left out. Entries are
    // never removed, so the indices stay valid.
    for (int i = 0, n = connections(); i < n; ++i)
        all += sentBytes(i);
    return all;
}

void LiveChannelLog::add(int status, std::shared_ptr<const QByteArray> body, std::shared_ptr<StandInBodyMeter> meter)
{
    QMutexLocker lock(&m_mutex);
    m_entries.append({status, std::move(body), std::move(meter)});
}

std::shared_ptr<const LiveChannelLog> serveLive(StandInServer &server, const QString &path, const StandInChannel &channel)
{
    return serveLive(server, path, QList<StandInChannel>{channel});
}

// `turns` must hold at least one channel, since the last one answers every further request. The
// route and the caller share the returned log, so it can be read while the server is answering.
std::shared_ptr<const LiveChannelLog> serveLive(StandInServer &server, const QString &path,
                                                const QList<StandInChannel> &turns)
{
    struct Turn
    {
        StandInChannel channel;
        std::shared_ptr<const QByteArray> body;
    };
    QList<Turn> made;
    for (const StandInChannel &channel : turns) {
        QByteArray body = readFile(channel.file);
        // `emptyBody` wins over `sameBytes`. A `sameBytes` beyond the file's length leaves the
        // body whole.
        if (channel.emptyBody)
            body.clear();
        else if (channel.sameBytes >= 0)
            body.truncate(channel.sameBytes);
        made.append({channel, std::make_shared<const QByteArray>(std::move(body))});
    }
    auto log = std::make_shared<LiveChannelLog>();
    // The spans of refusal after each drop, as [from, until) on the requests' clock, and the
    // requests answered so far. Responders run one at a time on the server's thread, so neither
    // needs a lock.
    auto refusals = std::make_shared<std::vector<std::pair<std::int64_t, std::int64_t>>>();
    auto answered = std::make_shared<int>(0);
    server.route("GET", path, [made, log, refusals, answered](const StandInRequest &request) {
        // Refused requests use up a turn too. With two turns, requests 0, 1 and 2 get turns 0, 1
        // and 1.
        const Turn &turn = made[std::min<qsizetype>((*answered)++, made.size() - 1)];
        const StandInChannel &channel = turn.channel;
        auto meter = std::make_shared<StandInBodyMeter>();
        // Logs the refusal without a stream body but with a meter, so the test can still see its
        // status and when it ended.
        const auto refuse = [&](int status, const QByteArray &text) {
            log->add(status, nullptr, meter);
            StandInReply reply = StandInReply::withStatus(status, text);
            reply.meter = meter;
            return reply;
        };
        const std::int64_t at = request.receivedMicros;
        // `until` is exclusive, so a request arriving exactly then is served again.
        std::erase_if(*refusals, [at](const auto &span) { return span.second <= at; });
        // Spans are recorded ahead of time, so one may not have begun yet. This comes before the
        // agent and status checks, which makes 503 win over both.
        if (std::any_of(refusals->cbegin(), refusals->cend(), [at](const auto &span) { return span.first <= at; }))
            return refuse(503, "Service Unavailable");
        if (channel.browserOnly && !request.headers.value("User-Agent").contains("Mozilla"))
            return refuse(403, "Forbidden");
        if (channel.status < 200 || channel.status > 299)
            return refuse(channel.status, "Status " + QByteArray::number(channel.status));
        StandInReply reply;
        reply.status = channel.status;
        reply.body = *turn.body;
        reply.meter = meter;
        // Logged before the reply is handed over, so the entry exists by the time its first byte
        // is sent.
        log->add(channel.status, turn.body, meter);
        reply.headers.set("Content-Type", "video/mp2t");
        // A source with nothing to send, or the same few bytes, answers and hangs up. Its length
        // is announced: Qt sometimes sends a request again when a body that the close ends is
        // that short, and the log would show a connection the client never saw.
        reply.closeAfter = channel.emptyBody || channel.sameBytes >= 0;
        // The exact rate takes precedence when both rates are set.
        if (channel.pacedBytesPerSecond > 0) {
            reply.pacedBytesPerSecond = channel.pacedBytesPerSecond;
        } else if (channel.bytesPerSecond > 0) {
            // Ten chunks a second at the stream's own rate: a live source never runs ahead.
            reply.slowIntervalMs = 100;
            reply.slowChunkBytes = std::max(1, static_cast<int>(channel.bytesPerSecond / 10));
        }
        // Every live reply starts at byte 0 of its body, so the pause position needs no shift as
        // it does in serveFilm().
        reply.stallAt = channel.pauseAfterBytes;
        reply.stallMs = channel.pauseMs;
        reply.stallGate = channel.pauseGate;
        if (channel.endBodyAfterMs >= 0) {
            reply.bodyTimeLimitMs = channel.endBodyAfterMs;
            // Times are in microseconds, widened before multiplying because an int would overflow
            // past about 35 minutes. A request at 5 s with a 2000 ms body and 1000 ms of refusal
            // records 7 s to 8 s: one at 6.5 s is served, one at 7.2 s gets 503, one at 8 s is
            // served. The span stands even if the client leaves early.
            const std::int64_t end = at + std::int64_t(channel.endBodyAfterMs) * 1000;
            if (channel.refuseForMs > 0)
                refusals->push_back({end, end + std::int64_t(channel.refuseForMs) * 1000});
        }
        return reply;
    });
    return log;
}

// A failed ASSERT leaves only this function, so the caller's test runs on after a null image.
void expectRedOverBlue(const QImage &shot)
{
    ASSERT_FALSE(shot.isNull());
    // Samples the centre column at a quarter and three quarters of the height, for 320x240 the
    // points (160,60) and (160,180). Both lie far from the colour edge, where scaling and chroma
    // subsampling mix the halves.
    const QColor top = shot.pixelColor(shot.width() / 2, shot.height() / 4);
    const QColor bottom = shot.pixelColor(shot.width() / 2, shot.height() * 3 / 4);
    // The limits leave room for the colour shifts of YUV conversion and lossy encoding, and a
    // failure prints the colour found.
    EXPECT_GT(top.red(), 200) << top.name().toStdString();
    EXPECT_LT(top.blue(), 60) << top.name().toStdString();
    EXPECT_LT(top.green(), 60) << top.name().toStdString();
    EXPECT_GT(bottom.blue(), 200) << bottom.name().toStdString();
    EXPECT_LT(bottom.red(), 60) << bottom.name().toStdString();
}

} // namespace zv::test
