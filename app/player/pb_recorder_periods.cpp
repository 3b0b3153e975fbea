/*
 * Books the tracker's findings on the per-second records and folds those records into the
 * session's summaries. pbAttribute() has to run before pbTally() sees a second, because the score
 * is computed from the counts as they stand then.
 */
#include "player/pb_recorder_periods.h"

#include "player/pb_recorder_session.h"

#include <algorithm>
#include <limits>

namespace zv {

namespace {

constexpr int kPeriodsWorstKept = 20;
constexpr int kPeriodsFirstKept = 15;

bool periodsAudioLoss(const PbSecond &s)
{
    return s.aDef && *s.aDef >= 100 && s.a.value_or(1.0) < 0.9;
}

} // namespace

// Splits a duration over the periods it touches: 800 to 1300 puts 200 on a period ending at 1000
// and 300 on the next. The first and last records are open-ended, so time outside the pending
// periods is not lost.
void pbSpread(QList<PbSecond> &records, std::int64_t from, std::int64_t to, std::int64_t PbPosCounts::*field)
{
    constexpr std::int64_t lowest = std::numeric_limits<std::int64_t>::min();
    constexpr std::int64_t highest = std::numeric_limits<std::int64_t>::max();
    for (qsizetype i = 0; i < records.size(); ++i) {
        PbSecond &r = records[i];
        const std::int64_t lo = i == 0 ? lowest : r.periodStart;
        const std::int64_t hi = i == records.size() - 1 ? highest : r.periodEnd;
        const std::int64_t overlap = std::min(to, hi) - std::max(from, lo);
        if (overlap > 0)
            r.counts.*field += overlap;
    }
}

void pbAttribute(QList<PbSecond> &pending, const QList<PbPosFinding> &findings)
{
    if (findings.isEmpty() || pending.isEmpty())
        return;
    for (const PbPosFinding &f : findings) {
        // The finding is counted once, in the period where it ended, or in the last record if it
        // ended later. The search relies on records in time order.
        auto target = std::find_if(pending.begin(), pending.end(), [&](const PbSecond &r) { return r.periodEnd >= f.to; });
        PbPosCounts &c = (target == pending.end() ? pending.last() : *target).counts;
        switch (f.kind) {
        case PbFind::stop:
            ++c.stops;
            c.maxStop = std::max(c.maxStop, f.ms);
            if (f.noAudio)
                ++c.noAudioStops;
            pbSpread(pending, f.from, f.to, &PbPosCounts::stopMs);
            break;
        case PbFind::vhold:
            ++c.vholds;
            c.maxVhold = std::max(c.maxVhold, f.ms);
            pbSpread(pending, f.from, f.to, &PbPosCounts::vholdMs);
            break;
        case PbFind::back:
            ++c.backs;
            c.maxBack = std::max(c.maxBack, f.ms);
            break;
        case PbFind::skip:
            ++c.forwards;
            break;
        }
    }
}

// Ranks seconds by trouble, roughly in milliseconds: 400 ms of stops, one step back and one pause
// give 400 + 300 + 200 = 900.
std::int64_t pbScore(const PbSecond &s)
{
    return s.counts.stopMs + s.counts.vholdMs + 300 * s.counts.backs + 300 * s.counts.forwards + 200 * s.pauses + s.open
        + (periodsAudioLoss(s) ? *s.aDef : 0);
}

void pbTally(PbSession &session, const PbSecond &second, const QString &line)
{
    session.total.add(second);
    const int minute = int(second.periodEnd / 60'000);
    // Only the last entry is compared, so seconds must arrive in order to get one entry per
    // minute. A periodEnd of 59999 falls in minute 0, 60000 in minute 1.
    if (session.minutes.isEmpty() || session.minutes.last().key != minute)
        session.minutes.append(PbAgg(minute));
    session.minutes.last().add(second);

    // The key is the text after the last arrow up to the first plus, so "=> a+b" counts as "a"; a
    // line without an arrow counts under the empty text.
    const qsizetype arrow = line.lastIndexOf(QLatin1String("=> "));
    QString base = arrow < 0 ? QString() : line.mid(arrow + 3);
    base = base.left(base.indexOf(u'+') < 0 ? base.size() : base.indexOf(u'+'));
    auto counted = std::find_if(session.verdictCounts.begin(), session.verdictCounts.end(),
                                [&](const QPair<QString, int> &entry) { return entry.first == base; });
    if (counted == session.verdictCounts.end())
        session.verdictCounts.append({base, 1});
    else
        ++counted->second;

    const std::int64_t score = pbScore(second);
    if (score > 0) {
        session.worst.append(PbWorstSecond{line, score, second.periodEnd});
        if (session.worst.size() > kPeriodsWorstKept) {
            // The sort is stable and the new entry comes last, so on a tie for the lowest score
            // the earlier second stays.
            std::stable_sort(session.worst.begin(), session.worst.end(),
                             [](const PbWorstSecond &a, const PbWorstSecond &b) { return a.score > b.score; });
            session.worst.removeLast();
        }
    }
    if (second.afterFirstFrame && session.firstSeconds.size() < kPeriodsFirstKept)
        session.firstSeconds.append(line);
}

} // namespace zv
