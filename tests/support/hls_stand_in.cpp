/*
 * Serves a live HLS channel out of segments that ffmpeg cuts once and that are then held in
 * memory. No timer moves the stream: a request's arrival time is turned into a media sequence
 * number, and the playlist and segment answers are worked out from it. Tests change the tag lines
 * or restart the stream under the same mutex that answer() holds, so one answer never mixes two
 * states. Each request that reaches answer() is logged together with the status it got.
 */
#include "support/hls_stand_in.h"

#include "core/async/clock.h"
#include "support/test_media.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QMutexLocker>
#include <QRegularExpression>

#include <algorithm>

namespace zv::test {

// The segments of every variant, cut once and read into memory once per process.
struct HlsStandIn::Media
{
    // Both lists run in step: entry i of `durations` belongs to entry i of `segments`.
    QList<QByteArray> segments[kVariants];
    QList<QByteArray> durations[kVariants]; // EXTINF values as ffmpeg wrote them

    static const Media *shared();
};

namespace {

// At 2 s a segment this gives about 40 segments for each variant.
constexpr int kMediaSeconds = 80;
const char *const kSizes[HlsStandIn::kVariants] = {"320x180", "480x270", "640x360"};
const char *const kVideoRates[HlsStandIn::kVariants] = {"300k", "500k", "800k"};
const char *const kAverageBandwidths[HlsStandIn::kVariants] = {"1200000", "2800000", "3900000"};
const QByteArray kKey = QByteArray::fromHex("000102030405060708090a0b0c0d0e0f");

// Fills one folder per variant and writes the marker file only after the last ffmpeg run has
// succeeded. A run that fails or stops earlier leaves no marker, so the next process cuts again.
bool cut(const QString &dir)
{
    for (int v = 0; v < HlsStandIn::kVariants; ++v) {
        const QString out = dir + QStringLiteral("/v%1").arg(v);
        if (!QDir().mkpath(out))
            return false;
        // A key frame every 2 s and none elsewhere, so every segment lasts exactly 2 s.
        if (!runFfmpeg(QStringList{"-f", "lavfi", "-i", QStringLiteral("testsrc2=size=%1:rate=25").arg(kSizes[v]), "-f",
                                   "lavfi", "-i", "sine=frequency=440:sample_rate=48000", "-t",
                                   QString::number(kMediaSeconds), "-map", "0:v", "-map", "1:a", "-c:v", "libx264",
                                   "-preset", "ultrafast", "-pix_fmt", "yuv420p", "-g", "50", "-keyint_min", "50",
                                   "-sc_threshold", "0", "-b:v", kVideoRates[v], "-maxrate", kVideoRates[v], "-bufsize",
                                   kVideoRates[v], "-c:a", "aac", "-b:a", "64k", "-f", "hls", "-hls_time", "2",
                                   "-hls_list_size", "0", "-hls_playlist_type", "vod", "-hls_segment_filename",
                                   out + QStringLiteral("/seg%03d.ts"), out + QStringLiteral("/index.m3u8")}))
            return false;
    }
    QFile done(dir + QStringLiteral("/complete"));
    return done.open(QIODevice::WriteOnly) && done.write("1\n") == 2;
}

} // namespace

const HlsStandIn::Media *HlsStandIn::Media::shared()
{
    static const Media *media = []() -> const Media * {
        const QString dir = mediaFolder(QStringLiteral("hls-live-v1"));
        if (dir.isEmpty())
            return nullptr;
        // The cases' processes under ctest share the folder: one cuts, the others wait.
        QLockFile lock(dir + QStringLiteral("/.lock"));
        // With 0, a lock does not go stale by age alone. Cutting may outlast the default limit of
        // 30 s, after which a waiting process could take the lock over and write into the same
        // folder.
        lock.setStaleLockTime(0);
        if (!lock.lock())
            return nullptr;
        // Tested under the lock, so a process that had to wait finds the marker of the one before
        // it and goes straight to loading.
        if (!QFileInfo::exists(dir + QStringLiteral("/complete")) && !cut(dir))
            return nullptr;
        auto *m = new Media;
        for (int v = 0; v < kVariants; ++v) {
            const QString folder = dir + QStringLiteral("/v%1/").arg(v);
            QByteArray duration;
            for (const QByteArray &raw : readFile(folder + QStringLiteral("index.m3u8")).split('\n')) {
                const QByteArray line = raw.trimmed();
                if (line.startsWith("#EXTINF:")) {
                    // "#EXTINF:" has 8 characters, so "#EXTINF:2.000000," yields "2.000000". It is
                    // kept until the next line that is neither empty nor a tag, which names the
                    // segment it describes.
                    duration = line.mid(8).split(',').value(0);
                } else if (!line.isEmpty() && !line.startsWith('#')) {
                    m->segments[v].append(readFile(folder + QString::fromUtf8(line)));
                    m->durations[v].append(duration);
                }
            }
            // One empty list or unreadable segment rejects the whole set. Past this check the
            // lists have at least one entry, which the modulo by their size relies on later.
            if (m->segments[v].isEmpty()
                || std::any_of(m->segments[v].cbegin(), m->segments[v].cend(), [](const QByteArray &s) { return s.isEmpty(); })) {
                delete m;
                return nullptr;
            }
        }
        return m;
    }();
    return media;
}

HlsStandIn::HlsStandIn() : HlsStandIn(Options{}) {}

HlsStandIn::HlsStandIn(Options options)
    : m_media(Media::shared())
    , m_ok(m_media != nullptr)
    , m_options(options)
    , m_first(options.firstSequence)
    , m_startMicros(systemClock().monotonicMicros())
{
    // A window of zero or less becomes one segment, so a playlist is never without media.
    m_options.windowSegments = std::max(1, m_options.windowSegments);
    if (!m_ok)
        return;
    // Set only when the media was loaded, which is why answer() and mediaPlaylist() use m_media
    // without a null check.
    m_server.route("GET", QStringLiteral("/hls/"), [this](const StandInRequest &request) { return answer(request); },
                   StandInServer::PathMatch::Prefix);
}

QUrl HlsStandIn::masterUrl() const
{
    return m_server.url(QStringLiteral("/hls/master.m3u8"));
}

QUrl HlsStandIn::mediaUrl(int variant) const
{
    return m_server.url(QStringLiteral("/hls/v%1/index.m3u8").arg(variant));
}

void HlsStandIn::setLines(const Lines &lines)
{
    QMutexLocker lock(&m_mutex);
    const std::int64_t now = systemClock().monotonicMicros();
    // Only the first call with the end tag sets the freezing moment; repeating it while frozen
    // does not move the window.
    if (lines.endList && m_frozenAtMicros < 0)
        m_frozenAtMicros = now;
    if (!lines.endList && m_frozenAtMicros >= 0) {
        // The start moves on by the length of the pause, so the sequence resumes without a jump.
        // Frozen 7 s after the start and released at 20 s, the start moves by 13 s: the elapsed
        // time is 7 s again and the sequence is still first + 3.
        m_startMicros += now - m_frozenAtMicros;
        m_frozenAtMicros = -1;
    }
    m_lines = lines;
}

void HlsStandIn::restartStream(qint64 firstSequence)
{
    QMutexLocker lock(&m_mutex);
    ++m_restart;
    m_first = firstSequence;
    m_startMicros = systemClock().monotonicMicros();
    // A frozen stream stays frozen, now at its new start, so it reports exactly `firstSequence`
    // until the end tag goes. This must follow the assignment of m_startMicros.
    if (m_frozenAtMicros >= 0)
        m_frozenAtMicros = m_startMicros;
}

qint64 HlsStandIn::mediaSequence() const
{
    QMutexLocker lock(&m_mutex);
    return sequenceAt(systemClock().monotonicMicros());
}

QList<HlsStandIn::Request> HlsStandIn::requests() const
{
    QMutexLocker lock(&m_mutex);
    return m_requests;
}

QList<HlsStandIn::Request> HlsStandIn::segmentFetches() const
{
    // requests() takes the lock and returns a copy, so the filtering runs without it. Taking the
    // mutex here as well would deadlock, as it is not recursive. Segment requests answered with
    // 404 are included.
    QList<Request> out;
    for (const Request &r : requests()) {
        if (r.fetch == Fetch::Segment)
            out.append(r);
    }
    return out;
}

// Under the lock.
qint64 HlsStandIn::sequenceAt(std::int64_t micros) const
{
    // While frozen, later times count as the freezing moment; a request received before it keeps
    // its own time.
    const std::int64_t at = m_frozenAtMicros >= 0 ? std::min(micros, m_frozenAtMicros) : micros;
    // Whole segments elapsed since the start: with a first sequence of 1000, 4.5 s gives 1000 + 2
    // = 1002. The lower bound of 0 covers a request received just before restartStream() moved the
    // start past it.
    return m_first + std::max<std::int64_t>(0, at - m_startMicros) / (std::int64_t(kSegmentMs) * 1000);
}

// Under the lock.
QByteArray HlsStandIn::mediaPlaylist(int variant, qint64 sequence) const
{
    QByteArray text = "#EXTM3U\n#EXT-X-VERSION:3\n#EXT-X-TARGETDURATION:" + QByteArray::number(kSegmentMs / 1000)
        + "\n#EXT-X-MEDIA-SEQUENCE:" + QByteArray::number(sequence) + '\n';
    // Relative to /hls/v<k>/index.m3u8 this leads to /hls/key.bin. The key and map lines change
    // the playlist text only; the segment bytes stay as they were cut.
    if (m_lines.aesKey)
        text += "#EXT-X-KEY:METHOD=AES-128,URI=\"../key.bin\",IV=0x00000000000000000000000000000001\n";
    if (m_lines.map)
        text += "#EXT-X-MAP:URI=\"init.mp4\"\n";
    for (qint64 s = sequence; s < sequence + m_options.windowSegments; ++s) {
        const QList<QByteArray> &durations = m_media->durations[variant];
        // The index counts from m_first and wraps: with 40 segments and a first sequence of 1000,
        // number 1043 takes entry 3. answer() picks the bytes by the same formula, so the duration
        // matches the segment served.
        text += "#EXTINF:" + durations[(s - m_first) % durations.size()] + ",\nr" + QByteArray::number(m_restart) + '/'
            + QByteArray::number(s) + ".ts\n";
    }
    if (m_lines.endList)
        text += "#EXT-X-ENDLIST\n";
    return text;
}

StandInReply HlsStandIn::answer(const StandInRequest &request)
{
    static const QRegularExpression media(QStringLiteral("^/hls/v(\\d)/index\\.m3u8$"));
    static const QRegularExpression segment(QStringLiteral("^/hls/v(\\d)/r(\\d+)/(\\d+)\\.ts$"));
    QMutexLocker lock(&m_mutex);
    // The kind of fetch stays Unknown unless a branch below recognises the path.
    Request logged{request.receivedMicros, request.path};
    // Each return goes through this, so the entry is complete, status included, when it joins the
    // list.
    const auto log = [&](StandInReply reply) {
        logged.status = reply.status;
        m_requests.append(logged);
        return reply;
    };
    // Taken from the arrival time and not from the present, so a wait for the mutex does not shift
    // the answer and the logged time explains the sequence given.
    const qint64 now = sequenceAt(request.receivedMicros);

    if (request.path == QLatin1String("/hls/master.m3u8")) {
        logged.fetch = Fetch::Master;
        QByteArray text = "#EXTM3U\n#EXT-X-VERSION:3\n";
        for (int v = 0; v < kVariants; ++v) {
            text += QByteArray("#EXT-X-STREAM-INF:AVERAGE-BANDWIDTH=") + kAverageBandwidths[v] + ",BANDWIDTH="
                + QByteArray::number(kBandwidths[v]) + ",RESOLUTION=" + kSizes[v]
                + ",CODECS=\"avc1.42c01e,mp4a.40.2\"\nv" + QByteArray::number(v) + "/index.m3u8\n";
        }
        return log(StandInReply::text(text, "application/vnd.apple.mpegurl"));
    }
    if (request.path == QLatin1String("/hls/key.bin")) {
        logged.fetch = Fetch::Key;
        return log(StandInReply::text(kKey, "application/octet-stream"));
    }
    // The pattern lets any single digit through, so the bound on the variant keeps the array index
    // in range; v3 and above end in the 404 at the bottom.
    if (const auto m = media.match(request.path); m.hasMatch() && m.captured(1).toInt() < kVariants) {
        logged.fetch = Fetch::Media;
        logged.variant = m.captured(1).toInt();
        logged.restart = m_restart;
        logged.sequence = now;
        return log(StandInReply::text(mediaPlaylist(logged.variant, now), "application/vnd.apple.mpegurl"));
    }
    if (const auto m = segment.match(request.path); m.hasMatch() && m.captured(1).toInt() < kVariants) {
        logged.fetch = Fetch::Segment;
        logged.variant = m.captured(1).toInt();
        logged.restart = m.captured(2).toInt();
        logged.sequence = m.captured(3).toLongLong();
        // Only segments of the stream as it runs now, and only those it has made so far.
        if (logged.restart != m_restart || logged.sequence < m_first
            || logged.sequence >= now + m_options.windowSegments)
            return log(StandInReply::withStatus(404, "no such segment"));
        // Segments that have left the window are still served. With first 1000, now 1002 and a
        // window of 5, numbers 1000 to 1006 get here, while 1007 is answered with 404.
        const QList<QByteArray> &all = m_media->segments[logged.variant];
        return log(StandInReply::text(all[(logged.sequence - m_first) % all.size()], "video/mp2t"));
    }
    return log(StandInReply::withStatus(404, "not here"));
}

} // namespace zv::test
