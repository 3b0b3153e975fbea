#pragma once

#include <QtGlobal>

#include <chrono>

namespace zv {

// The fixed limits of the recorder and its captures. The recorder and every capture it starts
// hold the same instance; the program uses the defaults, tests pass their own (small parts,
// short waits, low floors).
struct PcRecorderLimits
{
    // A part file is closed, and the next begun, once it holds at least this much (3,800 MiB).
    qint64 partBytes = 3'984'588'800;
    // MPEG-TS capture: connecting and opening the request.
    std::chrono::milliseconds connectTimeout{20'000};
    // MPEG-TS capture: the wait for the response head, and the longest gap between two chunks.
    std::chrono::milliseconds readTimeout{30'000};
    // Pause before a new connection or HLS session after an error or a clean end.
    std::chrono::milliseconds reconnectDelay{3'000};
    // That many consecutive connections delivering the same non-zero byte count: not broadcasting.
    int sameSizeRepeats = 3;
    // The capture gives up at this many consecutive connections that delivered nothing.
    int zeroByteTries = 10;
    // The wait after the n-th consecutive empty connection is n times this, at most zeroByteCap.
    std::chrono::milliseconds zeroByteStep{5'000};
    std::chrono::milliseconds zeroByteCap{60'000};
    // Least spacing of free-space checks while bytes arrive.
    std::chrono::milliseconds spaceCheckEvery{10'000};
    // A running capture stops when the folder's free space falls below this (600 MiB).
    qint64 stopBelowBytes = 629'145'600;
    // Added to stopBelowBytes: the free space a start needs (300 MiB more, 900 MiB in all).
    qint64 startMarginBytes = 314'572'800;
    // An open part is flushed once this long has passed since its last flush.
    std::chrono::milliseconds flushEvery{2'000};
    // Window of a record-now whose caller gives no duration (6 h).
    std::chrono::milliseconds recordNowDuration{21'600'000};
    // At start-up a booking whose start passed less than this long ago still starts.
    std::chrono::milliseconds lateStartGrace{300'000};
    // A booking starting at most this long before a blocking capture ends waits for it.
    std::chrono::milliseconds handoffWindow{60'000};
    // Period of the recorder's sweep.
    std::chrono::milliseconds sweepEvery{15'000};
    // Part files that could not be deleted are tried again this often, for this long.
    std::chrono::milliseconds binRetryEvery{5'000};
    std::chrono::milliseconds binGiveUpAfter{120'000};
    // HLS capture: connecting and opening each request.
    std::chrono::milliseconds hlsConnectTimeout{15'000};
    // HLS capture: the wait for each response head, and the longest gap between two chunks.
    std::chrono::milliseconds hlsReadTimeout{25'000};
    // Highest variant bandwidth taken from a master playlist, in bit/s.
    qint64 hlsMaxBandwidth = 4'000'000;
    // Shortest and longest wait between two reloads of a live media playlist.
    std::chrono::milliseconds hlsPollMin{1'000};
    std::chrono::milliseconds hlsPollMax{6'000};

    // The free space that starting a capture, a record-now or offering a target needs.
    constexpr qint64 startNeedsBytes() const { return stopBelowBytes + startMarginBytes; }

    static constexpr PcRecorderLimits defaults() { return {}; }
};

} // namespace zv
