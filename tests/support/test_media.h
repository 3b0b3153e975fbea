#pragma once

#include "support/stand_in_server.h"

#include <QByteArray>
#include <QImage>
#include <QString>
#include <QStringList>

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
};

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
struct LiveChannel
{
    QString file{};
    double bytesPerSecond = 0;
    qint64 pauseAfterBytes = -1;
    int pauseMs = 0;
    std::shared_ptr<StandInGate> pauseGate{};
    bool browserOnly = false;
    int endBodyAfterMs = -1;
    int refuseForMs = 0;
};
void serveLive(StandInServer &server, const QString &path, const LiveChannel &channel);

// A film at its own bit rate, as a provider serves one: byte ranges answered, every read before
// the last tenth paced at `bytesPerSecond` and held back `pauseMs` where it passes
// `pauseAfterBytes` of the file.
void serveFilm(StandInServer &server, const QString &path, const LiveChannel &film);

QByteArray readFile(const QString &path);

// Checks that `shot` shows the pattern of `patternTs` filling it: red over blue.
void expectRedOverBlue(const QImage &shot);

} // namespace zv::test
