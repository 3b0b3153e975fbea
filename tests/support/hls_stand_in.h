#pragma once

#include "support/stand_in_server.h"

#include <QByteArray>
#include <QList>
#include <QMutex>
#include <QString>
#include <QUrl>

#include <cstdint>

namespace zv::test {

// A live HLS channel on 127.0.0.1, as a panel serves one:
// - /hls/master.m3u8: three variants with BANDWIDTH 1,500,000, 3,500,000 and 6,000,000 (each
//   line names AVERAGE-BANDWIDTH first, and the 6 Mbit/s one's average is 3,900,000: a reader
//   that takes the first "BANDWIDTH=" it sees picks the wrong one). The segments themselves
//   are smaller than declared, to keep the media small;
// - /hls/v<k>/index.m3u8: a live media playlist, a window of `windowSegments` segments of 2 s
//   that moves on by one segment every 2 s of real time (the stand-in's own monotonic clock,
//   that of StandInRequest::receivedMicros); the window is full from the start;
// - /hls/v<k>/r<restart>/<sequence>.ts: the segments, cut by ffmpeg from a pattern source once
//   per run; sequence numbers run on past the media's 80 s by starting it again (its time
//   stamps jump back there), so keep a recording under about a minute;
// - /hls/key.bin: sixteen bytes, named by the key line.
// Every request is logged with its time, so a test can check which variant was chosen and that
// each media sequence was fetched once and in order.
//
// Threads: answers on its server's thread; every public function may be called from any thread.
class HlsStandIn
{
public:
    static constexpr int kVariants = 3;
    static constexpr int kBandwidths[kVariants] = {1'500'000, 3'500'000, 6'000'000};
    static constexpr int kSegmentMs = 2000;

    // A recorder's first fetch takes the whole window, so its recording starts windowSegments
    // times 2 s before the moment it began: one segment keeps a recording's length to its time.
    struct Options
    {
        qint64 firstSequence = 1000;
        int windowSegments = 5;
    };

    // Lines each media playlist may carry: an AES-128 key line, a map line (fragmented MP4),
    // the end tag. While the end tag is on, the window stays where it was; once it is off the
    // stream goes on from there.
    struct Lines
    {
        bool aesKey = false;
        bool map = false;
        bool endList = false;
    };

    enum class Fetch { Master, Media, Segment, Key, Unknown };
    struct Request
    {
        std::int64_t receivedMicros = 0;
        QString path;
        Fetch fetch = Fetch::Unknown;
        int variant = -1; // Media and Segment
        int restart = 0;  // Segment: the restart in its path; Media: the stream's at the time
        // Segment: its number; Media: the MEDIA-SEQUENCE answered.
        qint64 sequence = -1;
        int status = 200;
    };

    HlsStandIn();
    explicit HlsStandIn(Options options);
    HlsStandIn(const HlsStandIn &) = delete;
    HlsStandIn &operator=(const HlsStandIn &) = delete;

    // False when ffmpeg is missing or could not cut the segments; nothing is served then.
    bool ok() const { return m_ok; }
    QUrl masterUrl() const;
    QUrl mediaUrl(int variant) const;
    StandInServer &server() { return m_server; }

    void setLines(const Lines &lines);
    // The panel restarted its stream: the sequence starts again at `firstSequence` with a full
    // window, under a new restart number; segments of earlier restarts are gone (404).
    void restartStream(qint64 firstSequence = 0);
    // The MEDIA-SEQUENCE that a playlist fetched now carries.
    qint64 mediaSequence() const;

    QList<Request> requests() const;
    // The segment requests only, oldest first.
    QList<Request> segmentFetches() const;

private:
    struct Media;
    StandInReply answer(const StandInRequest &request);
    qint64 sequenceAt(std::int64_t micros) const;
    QByteArray mediaPlaylist(int variant, qint64 sequence) const;

    const Media *m_media = nullptr;
    bool m_ok = false;
    Options m_options;
    mutable QMutex m_mutex;
    Lines m_lines;
    int m_restart = 0;
    qint64 m_first = 0;
    std::int64_t m_startMicros = 0;
    std::int64_t m_frozenAtMicros = -1;
    QList<Request> m_requests;
    // Last: it stops answering before the state above goes.
    StandInServer m_server;
};

} // namespace zv::test
