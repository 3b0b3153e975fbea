#pragma once

#include "player/pb_pos_tracker.h"

#include <QHash>
#include <QMap>
#include <QString>

#include <cstdint>
#include <optional>

namespace zv {

// One set of libmpv property values read at one moment of a recorded playback.
struct PbBatch
{
    std::int64_t time = 0; // ms since the playback's start
    QHash<QString, std::optional<QString>> values; // none: the read failed
    double readMs = 0;
    bool viaSamplingThread = false;

    // The value of a property; none when it is absent or its read failed.
    std::optional<QString> operator[](const QString &name) const { return values.value(name); }
};

// One closed period (about a second) of a recorded playback, printed as one "s" line.
struct PbSecond
{
    // Not printed.
    std::int64_t periodStart = 0;
    std::int64_t periodEnd = 0;
    int index = 0;
    bool afterFirstFrame = false;
    std::optional<bool> endOfFile;

    // Printed, in line order.
    std::int64_t t = 0;
    QString clock; // local time of day at the close
    std::optional<double> pos;
    PbPosCounts counts;
    std::int64_t open = 0;
    int pauses = 0;
    int unaskedPauses = 0;
    std::int64_t pausedMs = 0;
    int bufferingStarts = 0;
    std::int64_t bufferingMs = 0;
    QString actions; // the period's action letters
    std::optional<double> v;
    std::optional<double> a;
    std::optional<std::int64_t> aDef;
    std::optional<double> cache;
    std::optional<double> cmin;
    std::optional<double> in;
    std::optional<double> br;
    std::optional<double> x;
    std::optional<bool> full;
    std::optional<bool> underrun;
    std::optional<bool> pausedForCache;
    std::optional<bool> idle;
    std::optional<bool> pause;
    std::optional<bool> seeking;
    std::optional<std::int64_t> dropChange;
    std::optional<QString> dropValue; // "frame-drop-count" as read
    std::optional<std::int64_t> decoderDropChange;
    std::optional<double> avsync;
    std::int64_t lagMax = 0;
    std::int64_t lagSum = 0;
    std::optional<double> readMs; // none: the period closed without a batch
    bool readViaSamplingThread = false;
    int frames = 0;
    int framesOver16 = 0;
    int framesOver50 = 0;
    int mpvLogLines = 0;
    QMap<QString, int> types; // libmpv log types counted
    int otherStreams = 0;

    QString line(const QString &playbackId) const;
    // "type:count,…" in ascending type order, "-" when empty.
    QString typesText() const;
};

// The verdict of a period: one base word and its suffixes.
QString pbVerdict(const PbSecond &second);

// A sum of periods: per minute (key = the minute) or for the whole playback (key 0).
struct PbAgg
{
    explicit PbAgg(int key = 0) : key(key) {}

    int key = 0;
    int secs = 0;
    int stops = 0;
    std::int64_t stopMs = 0;
    std::int64_t maxStop = 0;
    int noAudioStops = 0;
    int vholds = 0;
    std::int64_t vholdMs = 0;
    std::int64_t maxVhold = 0;
    int backs = 0;
    std::int64_t maxBack = 0;
    int forwards = 0;
    int pauses = 0;
    int unaskedPauses = 0;
    std::int64_t pausedMs = 0;
    int bufferingStarts = 0;
    std::int64_t bufferingMs = 0;
    std::int64_t lagMax = 0;
    std::int64_t lagSum = 0;
    std::int64_t drops = 0;
    int janky = 0;
    std::int64_t audioDeficit = 0;
    int audioLossSecs = 0;
    std::optional<double> leastCache;
    double inSum = 0;
    int inCount = 0;
    double brSum = 0;
    int brCount = 0;
    QMap<QString, int> types;

    void add(const PbSecond &second);
    void merge(const PbAgg &other);
    QString body() const;
};

// libmpv's "demuxer-cache-state", as far as the diagnostics read it.
struct PbCacheState
{
    std::optional<bool> eof;
    std::optional<std::int64_t> fwBytes;
    std::optional<bool> idle;
    std::optional<std::int64_t> rawInputRate;
    std::optional<bool> underrun;
    bool operator==(const PbCacheState &) const = default;
};
// JSON when it reads as an object, else each key looked for in the text itself.
PbCacheState pbParseCacheState(const std::optional<QString> &text);

} // namespace zv
