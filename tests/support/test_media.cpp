#include "support/test_media.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

namespace zv::test {

namespace {

bool ffmpeg(const QStringList &arguments)
{
    const QString program = QStandardPaths::findExecutable(QStringLiteral("ffmpeg"));
    if (program.isEmpty())
        return false;
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(program, QStringList{QStringLiteral("-hide_banner"), QStringLiteral("-loglevel"), QStringLiteral("error"),
                                 QStringLiteral("-y")} + arguments);
    if (!p.waitForFinished(180'000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        qWarning("ffmpeg failed: %s", p.readAll().constData());
        return false;
    }
    return true;
}

QStringList x264(int gop = 25)
{
    return {QStringLiteral("-c:v"), QStringLiteral("libx264"), QStringLiteral("-preset"), QStringLiteral("ultrafast"),
            QStringLiteral("-pix_fmt"), QStringLiteral("yuv420p"), QStringLiteral("-g"), QString::number(gop),
            QStringLiteral("-c:a"), QStringLiteral("aac"), QStringLiteral("-b:a"), QStringLiteral("64k")};
}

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
    m.patternLiveTsBytesPerSecond = QFileInfo(m.patternLiveTs).size() / 60.0;
    m.greenLiveTs = d + QStringLiteral("/green_live.ts");
    m.greenLiveTsBytesPerSecond = QFileInfo(m.greenLiveTs).size() / 60.0;
    m.liveTs = d + QStringLiteral("/live.ts");
    m.liveTsBytesPerSecond = QFileInfo(m.liveTs).size() / 40.0;
    m.hlsDir = d + QStringLiteral("/hls");
}

bool make(TestMedia &m)
{
    describe(m);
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
        if (!ffmpeg(QStringList{"-f", "lavfi", "-i", QStringLiteral("testsrc2=size=%1:rate=25").arg(sizes[v]), "-f",
                                "lavfi", "-i", "sine=frequency=440:sample_rate=48000", "-t", "20"}
                    + x264(50)
                    + QStringList{"-f", "hls", "-hls_time", "2", "-hls_playlist_type", "vod", "-hls_segment_filename",
                                  out + QStringLiteral("/seg%03d.ts"), out + QStringLiteral("/index.m3u8")}))
            return false;
    }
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

const TestMedia &TestMedia::shared()
{
    static const TestMedia media = [] {
        TestMedia m;
        // ctest starts every case in a process of its own: the media are made once per build
        // folder and reused; elsewhere they go to a temporary folder of this process.
        const QString buildDir = qEnvironmentVariable("ZV_BUILD_DIR");
        static QTemporaryDir tmp(QDir::tempPath() + QStringLiteral("/zv-media-XXXXXX"));
        const QString dir = buildDir.isEmpty() ? tmp.path() : buildDir + QStringLiteral("/test-media-v3");
        if (dir.isEmpty() || !QDir().mkpath(dir))
            return m;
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
        if (!make(m) || !writeFile(done, "1\n"))
            m.dir.clear();
        return m;
    }();
    return media;
}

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
    if (!range.startsWith("bytes=")) {
        reply.body = whole;
        return 0;
    }
    const QList<QByteArray> ends = range.mid(6).split('-');
    bool ok = false;
    const qint64 first = ends.value(0).toLongLong(&ok);
    qint64 last = ends.value(1).isEmpty() ? whole.size() - 1 : ends.value(1).toLongLong();
    last = std::min<qint64>(last, whole.size() - 1);
    if (!ok || first > last) {
        reply.status = 416;
        reply.headers.set("Content-Range", "bytes */" + QByteArray::number(whole.size()));
        return -1;
    }
    reply.status = 206;
    reply.headers.set("Content-Range", "bytes " + QByteArray::number(first) + '-' + QByteArray::number(last) + '/'
                                           + QByteArray::number(whole.size()));
    reply.body = whole.mid(first, last - first + 1);
    return first;
}

} // namespace

void serveFiles(StandInServer &server, const QString &urlPrefix, const QString &root)
{
    server.route("GET", urlPrefix, [urlPrefix, root](const StandInRequest &request) {
        const QString relative = request.path.mid(urlPrefix.size());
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

void serveFilm(StandInServer &server, const QString &path, const LiveChannel &film)
{
    auto body = std::make_shared<QByteArray>(readFile(film.file));
    server.route("GET", path, [film, body](const StandInRequest &request) {
        StandInReply reply;
        reply.headers.set("Content-Type", "video/mp2t");
        const qint64 first = answerRange(reply, *body, request);
        // A read of the last tenth is a player looking for the duration: answered at once.
        if (first < 0 || first >= body->size() * 9 / 10)
            return reply;
        reply.slowIntervalMs = 100;
        reply.slowChunkBytes = std::max(1, static_cast<int>(film.bytesPerSecond / 10));
        if (film.pauseAfterBytes > first) {
            reply.stallAt = film.pauseAfterBytes - first;
            reply.stallMs = film.pauseMs;
        }
        return reply;
    });
}

void serveLive(StandInServer &server, const QString &path, const LiveChannel &channel)
{
    auto body = std::make_shared<QByteArray>(readFile(channel.file));
    // The spans of refusal after each drop, as [from, until) on the requests' clock. Responders
    // run one at a time on the server's thread, so the list needs no lock.
    auto refusals = std::make_shared<std::vector<std::pair<std::int64_t, std::int64_t>>>();
    server.route("GET", path, [channel, body, refusals](const StandInRequest &request) {
        const std::int64_t at = request.receivedMicros;
        std::erase_if(*refusals, [at](const auto &span) { return span.second <= at; });
        if (std::any_of(refusals->cbegin(), refusals->cend(), [at](const auto &span) { return span.first <= at; }))
            return StandInReply::withStatus(503, "Service Unavailable");
        if (channel.browserOnly && !request.headers.value("User-Agent").contains("Mozilla"))
            return StandInReply::withStatus(403, "Forbidden");
        StandInReply reply;
        reply.body = *body;
        reply.headers.set("Content-Type", "video/mp2t");
        // Ten chunks a second at the stream's own rate: a live source never runs ahead.
        reply.slowIntervalMs = 100;
        reply.slowChunkBytes = std::max(1, static_cast<int>(channel.bytesPerSecond / 10));
        reply.stallAt = channel.pauseAfterBytes;
        reply.stallMs = channel.pauseMs;
        reply.stallGate = channel.pauseGate;
        if (channel.endBodyAfterMs >= 0) {
            reply.bodyTimeLimitMs = channel.endBodyAfterMs;
            const std::int64_t end = at + std::int64_t(channel.endBodyAfterMs) * 1000;
            if (channel.refuseForMs > 0)
                refusals->push_back({end, end + std::int64_t(channel.refuseForMs) * 1000});
        }
        return reply;
    });
}

void expectRedOverBlue(const QImage &shot)
{
    ASSERT_FALSE(shot.isNull());
    const QColor top = shot.pixelColor(shot.width() / 2, shot.height() / 4);
    const QColor bottom = shot.pixelColor(shot.width() / 2, shot.height() * 3 / 4);
    EXPECT_GT(top.red(), 200) << top.name().toStdString();
    EXPECT_LT(top.blue(), 60) << top.name().toStdString();
    EXPECT_LT(top.green(), 60) << top.name().toStdString();
    EXPECT_GT(bottom.blue(), 200) << bottom.name().toStdString();
    EXPECT_LT(bottom.red(), 60) << bottom.name().toStdString();
}

} // namespace zv::test
