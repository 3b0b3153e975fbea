#pragma once

#include "features/recordings/pc/pc_recorder_limits.h"

#include <QByteArray>
#include <QCoroTask>
#include <QList>
#include <QString>
#include <QUrl>
#include <QtGlobal>

#include <chrono>
#include <functional>
#include <optional>
#include <utility>

namespace zv {

class Clock;
class HttpClient;

// One segment of a media playlist: its address (resolved), media sequence number and byte
// range (first and last byte), if any.
struct PcHlsSegment
{
    QUrl uri;
    qint64 sequence = 0;
    std::optional<std::pair<qint64, qint64>> range;
    bool operator==(const PcHlsSegment &) const = default;
};

struct PcHlsPlaylist
{
    QList<PcHlsSegment> segments;
    double targetDuration = 6;
    bool ended = false;
    // Why the stream cannot be recorded ("fragmented MP4 segments", "AES-128 encrypted
    // segments"); empty when it can.
    QString unsupportedReason;
};

// Reads a media playlist; segment addresses resolve against `base`.
PcHlsPlaylist pcParseHlsPlaylist(const QString &text, const QUrl &base);
// The METHOD attribute of a tag line, quoted or not; none without one.
std::optional<QString> pcHlsMethod(const QString &line);

struct PcHlsVariant
{
    QUrl uri;
    qint64 bandwidth = 0;
};
// From a master playlist: the highest BANDWIDTH not above `maxBandwidth`, else the lowest
// overall; the earlier entry on a tie. None when the text names no usable variant.
std::optional<PcHlsVariant> pcChooseHlsVariant(const QString &master, const QUrl &base, qint64 maxBandwidth);
// The wait between reloads of a live playlist: half its target duration, held within limits.
std::chrono::milliseconds pcHlsPollWait(double targetDuration, const PcRecorderLimits &limits);

// How one HLS session ended.
enum class PcHlsEnd { stopped, ended, unsupported, error };
QString pcHlsEndText(PcHlsEnd end);

struct PcHlsOutcome
{
    qint64 bytes = 0;
    PcHlsEnd end = PcHlsEnd::error;
    QString reason;
    // The last media sequence number handled, or the one handed in when none was.
    qint64 lastSequence = -1;
};

// What a session needs from its capture.
struct PcHlsSession
{
    HttpClient *client = nullptr;
    Clock *clock = nullptr;
    PcRecorderLimits limits;
    QUrl url;
    qint64 windowEndMs = 0;
    qint64 lastSequence = -1;
    std::function<bool()> isStopped;
    // False ends the session as stopped (the capture stopped for want of space).
    std::function<bool()> roomToContinue;
    std::function<QCoro::Task<void>(std::chrono::milliseconds)> sleep;
    // Writes one chunk; throws PcFileError when the file refuses it.
    std::function<void(const QByteArray &)> sink;
};

// Records a live HLS stream until the window ends, the capture stops, the playlist ends or an
// error occurs: one variant, each new segment fetched once and in order into the sink. Never
// throws.
QCoro::Task<PcHlsOutcome> pcRecordHls(PcHlsSession session);

} // namespace zv
