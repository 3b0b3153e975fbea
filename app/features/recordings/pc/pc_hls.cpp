/*
 * Records an HLS stream by polling its media playlist and passing the bytes of new segments to the
 * session's sink. pcRecordHls() settles on one variant, then repeats: fetch and parse the
 * playlist, download the segments numbered above the last one handled, sleep. That last sequence
 * number comes in with the session and goes back in the outcome, so a later session can carry on
 * from it. A failed segment is skipped, while a failed playlist request ends the session; either
 * way the caller gets an outcome, not an exception.
 */
#include "features/recordings/pc/pc_hls.h"

#include "core/async/clock.h"
#include "core/http/http_client.h"
#include "features/recordings/pc/pc_log.h"

#include <QRegularExpression>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <exception>
#include <limits>
#include <optional>

namespace zv {

namespace {

constexpr qint64 kMaxPlaylistBytes = 4'194'304;
const QString kFragmented = QStringLiteral("fragmented MP4 segments");

QString afterColon(const QString &line)
{
    const qsizetype at = line.indexOf(u':');
    return at < 0 ? QString() : line.mid(at + 1).trimmed();
}

// Used for playlists and segments alike, so an error page is neither parsed as a playlist nor
// counted as a recorded segment.
void throwForStatus(const HttpResponse &response)
{
    if (response.status < 200 || response.status > 299)
        throw HttpError(HttpErrorKind::Other, QStringLiteral("HTTP ") + QString::number(response.status), response.status);
}

// A playlist with the address it finally came from after redirects; relative URIs inside it must
// be resolved against that address, not the one requested.
struct Text
{
    QString text;
    QUrl url;
};

QCoro::Task<Text> fetchText(HttpClient &client, const QUrl &url, const PcRecorderLimits &limits)
{
    HttpRequest request;
    request.url = url;
    request.maxRedirects = 5;
    request.headTimeout = limits.hlsReadTimeout;
    request.idleTimeout = limits.hlsReadTimeout;
    request.maxBodyBytes = kMaxPlaylistBytes;
    HttpResponse response;
    try {
        response = co_await client.send(std::move(request));
    } catch (const HttpError &e) {
        if (e.kind() == HttpErrorKind::BodyTooLarge)
            throw PcFormatError(QStringLiteral("playlist too large"));
        throw;
    }
    throwForStatus(response);
    co_return Text{QString::fromUtf8(response.body), response.url.isEmpty() ? url : response.url};
}

// A playlist without variants is already the media playlist, so its own address is returned and
// the polling loop fetches it again. The same address comes back when no variant entry is usable.
QCoro::Task<QUrl> resolveVariant(HttpClient &client, const QUrl &url, const PcRecorderLimits &limits)
{
    const Text master = co_await fetchText(client, url, limits);
    if (!master.text.contains(QStringLiteral("#EXT-X-STREAM-INF")))
        co_return master.url;
    const std::optional<PcHlsVariant> chosen = pcChooseHlsVariant(master.text, master.url, limits.hlsMaxBandwidth);
    if (!chosen)
        co_return master.url;
    pcLog(QStringLiteral("HLS: variant ") + QString::number(chosen->bandwidth) + QStringLiteral(" bps"));
    co_return chosen->uri;
}

} // namespace

QString pcHlsEndText(PcHlsEnd end)
{
    switch (end) {
    case PcHlsEnd::stopped: return QStringLiteral("PcHlsEnd.stopped");
    case PcHlsEnd::ended: return QStringLiteral("PcHlsEnd.ended");
    case PcHlsEnd::unsupported: return QStringLiteral("PcHlsEnd.unsupported");
    case PcHlsEnd::error: return QStringLiteral("PcHlsEnd.error");
    }
    // Reached only by a value outside the enumerators; keeping it out of the switch lets the
    // compiler warn about an unhandled one.
    return QStringLiteral("PcHlsEnd.error");
}

std::optional<QString> pcHlsMethod(const QString &line)
{
    static const QRegularExpression quoted(QStringLiteral("METHOD=\"([^\"]*)\""));
    // Tried second, because on METHOD="NONE" it would capture the quotes too and the comparison
    // with NONE would fail.
    static const QRegularExpression bare(QStringLiteral("METHOD=([^,\\s]*)"));
    if (const auto m = quoted.match(line); m.hasMatch())
        return m.captured(1);
    if (const auto m = bare.match(line); m.hasMatch())
        return m.captured(1);
    return std::nullopt;
}

// Reads the playlist line by line, with tags setting state that the next URI line consumes.
// Unsupported content doesn't stop the parse; the first reason found is kept and the caller
// decides.
PcHlsPlaylist pcParseHlsPlaylist(const QString &text, const QUrl &base)
{
    PcHlsPlaylist out;
    // `next` is the number the next URI line gets, `offset` is where a byte range without its own
    // start begins, and `pending` is a range waiting for its URI line.
    qint64 next = 0;
    qint64 offset = 0;
    std::optional<std::pair<qint64, qint64>> pending;
    auto unsupported = [&out](const QString &why) {
        if (out.unsupportedReason.isEmpty())
            out.unsupportedReason = why;
    };
    for (const QStringView raw : QStringView(text).split(u'\n')) {
        const QString line = raw.trimmed().toString();
        if (line.isEmpty())
            continue;
        if (line.startsWith(QLatin1String("#EXT-X-MEDIA-SEQUENCE:"))) {
            bool ok = false;
            const qint64 n = afterColon(line).toLongLong(&ok);
            next = ok ? n : 0;
        } else if (line.startsWith(QLatin1String("#EXT-X-TARGETDURATION:"))) {
            bool ok = false;
            const double d = afterColon(line).toDouble(&ok);
            out.targetDuration = ok && std::isfinite(d) ? d : 6;
        } else if (line.startsWith(QLatin1String("#EXT-X-ENDLIST"))) {
            out.ended = true;
        } else if (line.startsWith(QLatin1String("#EXT-X-MAP"))) {
            unsupported(kFragmented);
        } else if (line.startsWith(QLatin1String("#EXT-X-KEY"))) {
            const std::optional<QString> method = pcHlsMethod(line);
            // METHOD=NONE means clear segments, and a key line without a method is ignored.
            if (method && method->toUpper() != QLatin1String("NONE"))
                unsupported(*method + QStringLiteral(" encrypted segments"));
        } else if (line.startsWith(QLatin1String("#EXT-X-BYTERANGE:"))) {
            const QString value = afterColon(line);
            const qsizetype at = value.indexOf(u'@');
            bool ok = false;
            const qint64 length = (at < 0 ? value : value.left(at)).trimmed().toLongLong(&ok);
            if (ok && length > 0) {
                bool offsetOk = false;
                const qint64 from = at < 0 ? 0 : value.mid(at + 1).trimmed().toLongLong(&offsetOk);
                // Ranges are inclusive and may continue each other: "1000@0" gives 0 to 999 and
                // moves the offset to 1000, so a following "500" gives 1000 to 1499. A malformed
                // or negative start falls back to the running offset.
                const qint64 first = offsetOk && from >= 0 ? from : offset;
                // A range past the largest offset is no range at all.
                if (length > std::numeric_limits<qint64>::max() - first)
                    continue;
                pending = std::pair{first, first + length - 1};
                offset = first + length;
            }
        } else if (line.startsWith(u'#')) {
            continue;
        } else {
            // The query is cut off first, so "a.mp4?x=1" is still recognised by its ending.
            const QString path = line.section(u'?', 0, 0).toLower();
            if (path.endsWith(QLatin1String(".m4s")) || path.endsWith(QLatin1String(".mp4")))
                unsupported(kFragmented);
            // With a media sequence of 100, three URI lines get 100, 101 and 102. The range is
            // cleared afterwards because it applies to one segment only.
            out.segments.append(PcHlsSegment{base.resolved(QUrl(line)), next, pending});
            pending.reset();
            ++next;
        }
    }
    return out;
}

std::optional<PcHlsVariant> pcChooseHlsVariant(const QString &master, const QUrl &base, qint64 maxBandwidth)
{
    // The lookbehind stops AVERAGE-BANDWIDTH from being read as BANDWIDTH.
    static const QRegularExpression bandwidth(QStringLiteral("(?<![-\\w])BANDWIDTH=(\\d+)"));
    const QStringList lines = master.split(u'\n');
    std::optional<PcHlsVariant> best, lowest;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const QString line = lines[i].trimmed();
        if (!line.startsWith(QLatin1String("#EXT-X-STREAM-INF")))
            continue;
        const auto m = bandwidth.match(line);
        if (!m.hasMatch())
            continue;
        bool ok = false;
        const qint64 bps = m.captured(1).toLongLong(&ok);
        if (!ok)
            continue;
        QString uri;
        for (qsizetype j = i + 1; j < lines.size(); ++j) {
            const QString candidate = lines[j].trimmed();
            if (!candidate.isEmpty() && !candidate.startsWith(u'#')) {
                uri = candidate;
                break;
            }
        }
        if (uri.isEmpty())
            continue;
        const PcHlsVariant entry{base.resolved(QUrl(uri)), bps};
        // With a limit of 5,000,000, entries of 2,000,000, 4,000,000 and 8,000,000 give the
        // second; with a limit of 1,000,000 none fits and the lowest, 2,000,000, is used. Strict
        // comparisons keep the first listed among equals.
        if (bps <= maxBandwidth && (!best || bps > best->bandwidth))
            best = entry;
        if (!lowest || bps < lowest->bandwidth)
            lowest = entry;
    }
    return best ? best : lowest;
}

std::chrono::milliseconds pcHlsPollWait(double targetDuration, const PcRecorderLimits &limits)
{
    // Half the target duration in milliseconds: 6 s gives 3000, which is then held within the poll
    // limits. A value that isn't finite becomes 0 and so ends at the minimum.
    const double half = std::isfinite(targetDuration) ? targetDuration * 500.0 : 0.0;
    const double held = std::clamp(half, double(limits.hlsPollMin.count()), double(limits.hlsPollMax.count()));
    return std::chrono::milliseconds(std::llround(held));
}

// The session is taken by value, so it lives in the coroutine's frame and the lambdas below can
// refer to it across every suspension.
QCoro::Task<PcHlsOutcome> pcRecordHls(PcHlsSession s)
{
    PcHlsOutcome out;
    out.lastSequence = s.lastSequence;
    // Asked before each playlist and each segment, but not per chunk: a segment under way when the
    // window closes is still read to its end, whereas a stop cuts it off.
    auto windowOver = [&s] { return s.isStopped() || s.clock->nowMs() >= s.windowEndMs; };
    try {
        const QUrl media = co_await resolveVariant(*s.client, s.url, s.limits);
        for (;;) {
            if (windowOver()) {
                out.end = PcHlsEnd::stopped;
                co_return out;
            }
            const Text text = co_await fetchText(*s.client, media, s.limits);
            const PcHlsPlaylist playlist = pcParseHlsPlaylist(text.text, text.url);
            // Tested before any segment is requested, so nothing from an unsupported playlist
            // reaches the sink.
            if (!playlist.unsupportedReason.isEmpty()) {
                out.end = PcHlsEnd::unsupported;
                out.reason = playlist.unsupportedReason;
                co_return out;
            }
            // The panel restarted its stream: its numbers start again below ours and would
            // never pass the last one recorded.
            if (!playlist.segments.isEmpty() && out.lastSequence >= 0
                && playlist.segments.last().sequence < out.lastSequence) {
                pcLog(QStringLiteral("HLS: media sequence went back from ") + QString::number(out.lastSequence)
                      + QStringLiteral(" to ") + QString::number(playlist.segments.first().sequence)
                      + QStringLiteral("; restarting from the first listed segment"));
                // If 500 was last and the list now holds 10 to 14, this becomes 9 and recording
                // resumes with 10. A list starting at 0 gives -1, the same as having no last
                // segment.
                out.lastSequence = playlist.segments.first().sequence - 1;
            }
            for (const PcHlsSegment &segment : playlist.segments) {
                // Successive polls overlap, so segments already handled are listed again and must
                // be passed over.
                if (segment.sequence <= out.lastSequence)
                    continue;
                // Leaves only the segment loop. Unless the playlist has ended, the check at the
                // top of the outer loop then reports the stop.
                if (windowOver())
                    break;
                // Only logs the gap: after 10, a list starting at 14 reports 3 skipped segments.
                if (out.lastSequence >= 0 && segment.sequence > out.lastSequence + 1)
                    pcLog(QStringLiteral("HLS: fell behind, skipped ") + QString::number(segment.sequence - out.lastSequence - 1)
                          + QStringLiteral(" segment(s)"));
                try {
                    HttpRequest request;
                    request.url = segment.uri;
                    request.maxRedirects = 5;
                    request.headTimeout = s.limits.hlsReadTimeout;
                    request.idleTimeout = s.limits.hlsReadTimeout;
                    if (segment.range)
                        request.headers.set(QByteArrayLiteral("range"), QByteArrayLiteral("bytes=") + QByteArray::number(segment.range->first)
                                                                          + '-' + QByteArray::number(segment.range->second));
                    // These locals are captured by reference in the callbacks, which is sound
                    // because send() is awaited within this block. The status is noted from the
                    // head so that an error's body never reaches the sink.
                    int status = 0;
                    std::exception_ptr sinkError;
                    std::optional<std::int64_t> drainUntilMicros;
                    request.onHead = [&status](const HttpHead &head) { status = head.status; };
                    request.onChunk = [&](const QByteArray &chunk) -> bool {
                        if (s.isStopped())
                            return false;
                        if (status < 200 || status > 299) {
                            // An error's body is read and dropped for up to 5 s, so the
                            // connection stays fit for the next segment.
                            const std::int64_t now = s.clock->monotonicMicros();
                            if (!drainUntilMicros)
                                drainUntilMicros = now + 5'000'000;
                            return now < *drainUntilMicros;
                        }
                        try {
                            s.sink(chunk);
                        } catch (...) {
                            // Kept and rethrown after send() returns, rather than thrown through
                            // the client's callback.
                            sinkError = std::current_exception();
                            return false;
                        }
                        // Counted per chunk, so a segment that breaks off halfway still adds the
                        // bytes already handed to the sink.
                        out.bytes += chunk.size();
                        return true;
                    };
                    const HttpResponse response = co_await s.client->send(std::move(request));
                    if (sinkError)
                        std::rethrow_exception(sinkError);
                    throwForStatus(response);
                } catch (...) {
                    // After a stop, a failure isn't the segment's own; the outer handler turns it
                    // into a stopped end.
                    if (s.isStopped())
                        throw;
                    pcLog(QStringLiteral("HLS: segment ") + QString::number(segment.sequence) + QStringLiteral(" failed (")
                          + pcWhy(std::current_exception()) + QStringLiteral("); skipping"));
                    // Marks the failed segment as handled, otherwise the next poll would request
                    // it again while it is still listed.
                    out.lastSequence = segment.sequence;
                    continue;
                }
                out.lastSequence = segment.sequence;
                // Asked only between segments, so the one just finished is complete and already
                // counted in the outcome.
                if (!s.roomToContinue()) {
                    out.end = PcHlsEnd::stopped;
                    co_return out;
                }
            }
            // Comes after the segment loop so that the final segments of a finished playlist are
            // still recorded.
            if (playlist.ended) {
                out.end = PcHlsEnd::ended;
                co_return out;
            }
            co_await s.sleep(pcHlsPollWait(playlist.targetDuration, s.limits));
        }
    } catch (...) {
        // The stop flag decides, not the exception's type, since stopping can itself make a
        // pending request fail. Bytes and last sequence gathered so far stay in the outcome.
        if (s.isStopped()) {
            out.end = PcHlsEnd::stopped;
        } else {
            out.end = PcHlsEnd::error;
            out.reason = pcWhy(std::current_exception());
        }
    }
    co_return out;
}

} // namespace zv
