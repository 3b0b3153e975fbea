#pragma once

#include "support/stand_in_server.h"

#include <QByteArray>
#include <QImage>
#include <QString>
#include <QList>
#include <QMutex>
#include <QStringList>

#include <memory>

namespace zv::test {

// Media that the tests make with ffmpeg, once per test program run, in a temporary folder.
// Every file is small and quick to encode (ultrafast H.264, AAC).
struct TestMedia
{
    QString dir;
    // 120 s, 320x240 at 25 fps, H.264 with two AAC tracks tagged "eng" and "fre", MPEG-TS.
    QString twoAudioTs;
    // Two cues in SubRip form.
    QString srt;
    // 10 s, the upper half pure red and the lower half pure blue, H.264 + AAC, MPEG-TS.
    QString patternTs;
    // The same pattern for 60 s, to serve paced like a live channel.
    QString patternLiveTs;
    double patternLiveTsBytesPerSecond = 0;
    // 60 s of plain green, to serve paced like a second channel that looks unlike the first.
    QString greenLiveTs;
    double greenLiveTsBytesPerSecond = 0;
    // 40 s MPEG-TS (H.264 + AAC) to serve paced like a live channel.
    QString liveTs;
    double liveTsBytesPerSecond = 0;
    // HLS on demand, three variants v0/, v1/, v2/ (index.m3u8 and 2 s segments each) and a
    // master.m3u8 that names them with 800 kb/s 640x360, 2.5 Mb/s 1280x720 and 12 Mb/s
    // 3840x2160: fast start picks v1.
    QString hlsDir;

    // Makes the media at the first call; empty `dir` when ffmpeg is missing or failed.
    static const TestMedia &shared();
    bool ok() const { return !dir.isEmpty(); }

    // MPEG-TS (640x360 H.264 and AAC) padded by the muxer to a constant `bitsPerSecond`,
    // `seconds` long: served paced at `bytesPerSecond`, every second on the wire is a second of
    // the stream. Made at the first call for each pair and kept for the process (for the build
    // folder under ctest); an empty `file` when ffmpeg is missing or failed.
    struct ConstantRateTs
    {
        QString file;
        double bytesPerSecond = 0;
        bool ok() const { return !file.isEmpty(); }
    };
    static ConstantRateTs constantRateTs(int bitsPerSecond, int seconds);
};

// What ffprobe reads in an MPEG-TS file: its duration, and the largest step between the decode
// times of consecutive video packets, either way (a join that lost or repeated bytes shows as a
// step far above one frame's).
struct TsProbe
{
    bool ok = false;
    double seconds = 0;
    double largestVideoStep = 0;
    int videoPackets = 0;
};
TsProbe probeTs(const QString &path);

// Runs ffmpeg with `arguments` (quiet, overwriting); false when it is missing or failed.
bool runFfmpeg(const QStringList &arguments);
// A folder for media a test makes: "<build>/test-media-<name>" under ctest, so that the cases'
// processes share it, else a temporary folder of this process. Empty when it cannot be made.
QString mediaFolder(const QString &name);

// Serves the files under `root` at `urlPrefix` (e.g. "/hls/"), by path, with the content type
// the extension suggests.
void serveFiles(StandInServer &server, const QString &urlPrefix, const QString &root);

// A live-like channel at `path`: `file` sent at `bytesPerSecond` in small chunks; after
// `pauseAfterBytes` the body stops for `pauseMs`, or until `pauseGate` opens, then goes on. A server that refuses agents
// other than a browser answers 403 unless the User-Agent contains "Mozilla" (`browserOnly`).
//
// A channel that drops: `endBodyAfterMs` after a response began its body ends and the
// connection closes cleanly (the body then has no Content-Length, so the close is its end);
// from that end every request is answered 503 for `refuseForMs`, then the channel serves again,
// and drops again. The drop is timed from the request's arrival, so keep `endBodyAfterMs`
// within the file's paced length.
//
// A channel that is on air but sends nothing (`emptyBody`): 200, no bytes, then the close. One
// that is not broadcasting (`sameBytes` = N): every connection gets the same first N bytes of
// `file`, then the close. Both announce their length. `status` outside 200 to 299: every request gets it, with a short text
// and no stream. `pacedBytesPerSecond` sends at that exact rate for as long as the file lasts
// (the 100 ms steps of `bytesPerSecond` fall behind under load); pauses hold its clock. With
// neither rate the body goes at once.
struct StandInChannel
{
    QString file{};
    double bytesPerSecond = 0;
    qint64 pauseAfterBytes = -1;
    int pauseMs = 0;
    std::shared_ptr<StandInGate> pauseGate{};
    bool browserOnly = false;
    int endBodyAfterMs = -1;
    int refuseForMs = 0;
    int status = 200;
    bool emptyBody = false;
    qint64 sameBytes = -1;
    double pacedBytesPerSecond = 0;
};

// What a live channel served, one entry per request it answered, oldest first. Any thread.
class LiveChannelLog
{
public:
    struct Connection
    {
        int status = 0;
        // Body bytes handed to the socket; a client that closed early may not have read the last.
        qint64 bytesSent = 0;
        // The answer is over (body sent, cut short, or the connection gone).
        bool ended = false;
    };

    int connections() const;
    QList<Connection> served() const;
    qint64 totalBytesSent() const;
    // The bytes connection `index` sent, and those of every connection in turn.
    QByteArray sentBytes(int index) const;
    QByteArray allSentBytes() const;

    // The server's side.
    void add(int status, std::shared_ptr<const QByteArray> body, std::shared_ptr<StandInBodyMeter> meter);

private:
    struct Entry
    {
        int status;
        std::shared_ptr<const QByteArray> body;
        std::shared_ptr<StandInBodyMeter> meter;
    };
    mutable QMutex m_mutex;
    QList<Entry> m_entries;
};

std::shared_ptr<const LiveChannelLog> serveLive(StandInServer &server, const QString &path, const StandInChannel &channel);
// Connection i is answered as turns[i], the last turn repeating: e.g. a first connection of
// real bytes, then the same few bytes on every later one. Refusals after a drop hold across turns.
std::shared_ptr<const LiveChannelLog> serveLive(StandInServer &server, const QString &path,
                                                const QList<StandInChannel> &turns);

// A film at its own bit rate, as a provider serves one: byte ranges answered, every read before
// the last tenth paced at `bytesPerSecond` and held back `pauseMs` where it passes
// `pauseAfterBytes` of the file.
void serveFilm(StandInServer &server, const QString &path, const StandInChannel &film);

QByteArray readFile(const QString &path);

// Checks that `shot` shows the pattern of `patternTs` filling it: red over blue.
void expectRedOverBlue(const QImage &shot);

} // namespace zv::test
