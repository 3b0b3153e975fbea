#pragma once

#include "player/pb_pos_tracker.h"
#include "player/pb_second.h"

#include <QHash>
#include <QList>
#include <QMap>
#include <QPair>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <memory>
#include <optional>

namespace zv {

class ClockTimer;
class PbMpvSampler;
class ReadyLatch;

// A second kept for the report because something went wrong in it.
struct PbWorstSecond
{
    QString line;
    std::int64_t score = 0;
    std::int64_t t = 0; // period end, ms
};

// What one period counts until it closes.
struct PbPeriodCounters
{
    int pauses = 0;
    int unaskedPauses = 0;
    std::int64_t pausedMs = 0;
    int bufferingStarts = 0;
    std::int64_t bufferingMs = 0;
    QString actions;
    std::optional<double> leastCacheAhead;
    std::int64_t lagMax = 0;
    std::int64_t lagSum = 0;
    int lagEvents = 0;
    int frames = 0;
    int framesOver16 = 0;
    int framesOver50 = 0;
    int mpvLogLines = 0;
    QMap<QString, int> types;
};

// The outcome of one sampling start, shared with the stop that may come before it ends.
struct PbSamplerStart;

// One recorded playback of a recorder. UI thread only.
struct PbSession
{
    std::uint64_t serial = 0; // tells this playback from a later one of the same recorder
    QString id;               // "#<instance>.<counter>"
    std::int64_t start = 0;   // monotonic ms
    QString url;
    QString container;
    QString kind;
    PbPosTracker tracker;

    bool closed = false;
    std::int64_t stoppedAt = 0;
    std::int64_t stoppedTotal = 0;
    bool opening = false;
    bool paused = false;
    std::int64_t pauseSince = 0;
    bool buffering = false;
    std::int64_t bufferingSince = 0;
    bool firstFrame = false;
    std::optional<std::int64_t> lastPosition;
    std::optional<std::int64_t> lastAction;
    std::optional<std::int64_t> lastPlayChange;
    std::optional<QPair<int, std::int64_t>> lastUnaskedPause; // period index, t

    std::int64_t periodStart = 0;
    int periodIndex = 0;
    PbPeriodCounters period;

    QList<QPair<QChar, int>> actionCounts; // in the order the letters first came
    QHash<QString, std::int64_t> mpvTypePrinted;
    int events = 0;
    QStringList firstEvents;
    QStringList lastEvents;
    int eventsLeftOut = 0;
    QString headerLine;

    // Sampling.
    std::shared_ptr<PbMpvSampler> sampler;
    std::shared_ptr<PbSamplerStart> samplerStart;
    int generation = 0;
    std::shared_ptr<ClockTimer> mainTimer;
    QString readSource = QStringLiteral("main");
    int batchCount = 0;
    double readSum = 0;
    double readMax = 0;
    int readCount = 0;
    std::optional<PbBatch> previousBatch;
    bool positionSeen = false;
    std::optional<QString> optionLine;
    QString infoKey;
    std::int64_t infoPrintedAt = -1'000'000;
    std::optional<QString> firstInfoLine;
    std::optional<QString> lastInfoLine;
    std::optional<double> fileBitRate;
    std::optional<double> readaheadTarget; // NaN when a value was no number
    std::optional<std::int64_t> maxBytes;
    std::optional<std::int64_t> delayedFrames;
    std::optional<std::int64_t> mistimedFrames;
    std::optional<std::int64_t> firstDrops;
    std::optional<std::int64_t> latestDrops;
    std::optional<std::int64_t> firstDecoderDrops;
    std::optional<std::int64_t> latestDecoderDrops;
    QList<PbSecond> pending;
    PbAgg total{0};
    QList<PbAgg> minutes;
    QList<QPair<QString, int>> verdictCounts; // in first-seen order
    QList<PbWorstSecond> worst;
    QStringList firstSeconds;
};

} // namespace zv
