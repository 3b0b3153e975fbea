/*
 * Turns position reports and audio samples into findings about how playback went. pos() compares a
 * report with the one before it and either files a finding at once or puts a gap on m_pending.
 * follow() and confirmPending() move gaps on to m_confirmed, where settle() weighs them against
 * the audio and passes them to stop() or held(). Gaps are decided only in settle(), so it has to
 * be called repeatedly, and times must not run backwards between calls.
 */
#include "player/pb_pos_tracker.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace zv {

namespace {

constexpr int kAudioKept = 32;
constexpr int kStopsKept = 64;
constexpr std::int64_t kSettleStepMaxMs = 2'000;
// With a target of 60000, positions from 59000 to 64000 count as landed.
constexpr std::int64_t kTargetBeforeMs = 1'000;
constexpr std::int64_t kTargetAfterMs = 4'000;

// The forward limit is relative to dt, so a late report is no jump: 3000 ms of media is fine after
// 2900 ms, but a jump after 40.
bool isJump(std::int64_t dt, std::int64_t dp)
{
    return dp < -PbPosTracker::backTolMs || dp - dt > PbPosTracker::jumpTolMs;
}

} // namespace

std::int64_t PbPosTracker::frameMs() const
{
    return std::llround(m_frameDurationMs);
}

std::int64_t PbPosTracker::stopFloor() const
{
    return std::max<std::int64_t>(stopFloorMinMs, std::llround(2 * m_frameDurationMs));
}

void PbPosTracker::pos(std::int64_t t, std::int64_t p)
{
    ++m_counts.positions;
    follow(t, p);
    const std::optional<std::int64_t> prevT = m_lastT;
    const std::optional<std::int64_t> prevP = m_lastPos;
    // Updated while paused too, so the first step after a resume starts from the newest position;
    // m_lastT moves only while running.
    m_lastPos = p;
    if (!m_running)
        return;
    m_lastT = t;
    if (!prevT || !prevP)
        return;
    const std::int64_t dt = t - *prevT;
    const std::int64_t dp = p - *prevP;
    m_counts.maxStep = std::max(m_counts.maxStep, dt);
    // Nothing counts while the position settles after an open or a seek.
    if (m_settling) {
        trySettle(t, p, *prevP, dt, dp);
        return;
    }

    std::int64_t missing = 0;
    if (isJump(dt, dp)) {
        // A jump this soon after a seek is taken as the seek taking effect late. Gaps that began
        // since the seek are dropped, older ones stay, and settling starts again, already armed
        // because the jump has been seen.
        if (m_seekAt && t - *m_seekAt < seekGraceMs) {
            const std::int64_t seekAt = *m_seekAt;
            m_pending.erase(std::remove_if(m_pending.begin(), m_pending.end(),
                                           [seekAt](const Gap &gap) { return gap.start >= seekAt; }),
                            m_pending.end());
            m_settling = true;
            m_settleKind = Settle::plain;
            m_settleArmed = true;
            m_settleSince = t;
            return;
        }
        if (dp > 0) {
            find(PbFind::skip, t, t, dp - dt);
            return;
        }
        // Measured from where the next frame was due: 40 ms frames and dp -200 give 240.
        find(PbFind::back, t, t, frameMs() - dp);
        // A step back does not show how much was played, so all of dt but one frame counts as
        // missing.
        missing = dt - frameMs();
        if (missing < stopFloor())
            return;
    } else {
        missing = dt - std::max<std::int64_t>(dp, 0);
        if (missing <= frameMs()) {
            // The reports paused while the position kept up: the picture held.
            if (dt >= holdMinMs)
                find(PbFind::vhold, *prevT, t, dt);
            return;
        }
        // A loss below the stop floor is still followed when the reports paused for 150 ms, as it
        // can end as a hold.
        if (missing < stopFloor() && dt < holdMinMs)
            return;
    }
    addGap(*prevT, t, p, missing);
}

void PbPosTracker::addGap(std::int64_t start, std::int64_t end, std::int64_t posAtEnd, std::int64_t missing)
{
    Gap gap;
    gap.start = start;
    gap.end = end;
    gap.posAtEnd = posAtEnd;
    gap.missing = missing;
    m_pending.append(gap);
}

// Records the furthest each pending gap has run ahead of the clock since it ended. With posAtEnd
// 1000 and end 5000, position 1300 at 5100 has made good 200.
void PbPosTracker::follow(std::int64_t t, std::int64_t p)
{
    // Over a copy of the order: confirming takes a gap out of the list.
    int i = 0;
    while (i < m_pending.size()) {
        Gap &gap = m_pending[i];
        const std::int64_t since = t - gap.end;
        const std::int64_t ahead = (p - gap.posAtEnd) - since;
        gap.catchUp = std::max(gap.catchUp, ahead);
        // confirm() removes the entry, so the next gap moves into index i and i must not advance.
        if (since >= confirmAfterMs)
            confirm(i);
        else
            ++i;
    }
}

void PbPosTracker::confirm(int pendingIndex)
{
    Gap gap = m_pending.takeAt(pendingIndex);
    gap.net = gap.missing - std::max<std::int64_t>(gap.catchUp, 0);
    m_confirmed.append(gap);
}

void PbPosTracker::confirmPending(std::int64_t t, bool force)
{
    int i = 0;
    while (i < m_pending.size()) {
        if (force || t - m_pending.at(i).end >= confirmAfterMs)
            confirm(i);
        else
            ++i;
    }
}

// Ends settling on a plausible forward step. Within settleMaxMs there must also be a sign that the
// open or seek took effect; after that the step alone is enough, so a sign that never comes stops
// mattering.
void PbPosTracker::trySettle(std::int64_t t, std::int64_t p, std::int64_t prevP, std::int64_t dt, std::int64_t dp)
{
    // A seek without a known target shows itself by its jump.
    if (m_settleKind == Settle::plain && !m_settleArmed && isJump(dt, dp))
        m_settleArmed = true;
    if (!(dp > 0 && dp < kSettleStepMaxMs))
        return;
    if (t - m_settleSince < settleMaxMs) {
        if (m_settleKind == Settle::target && m_seekTarget) {
            const auto landed = [this](std::int64_t at) {
                return at >= *m_seekTarget - kTargetBeforeMs && at <= *m_seekTarget + kTargetAfterMs;
            };
            if (!landed(p) || !landed(prevP))
                return;
        } else if (!m_settleArmed) {
            return;
        }
    }
    m_settling = false;
}

void PbPosTracker::setRunning(bool running, std::int64_t t)
{
    if (running == m_running)
        return;
    m_running = running;
    if (running) {
        // The paused time is not a gap.
        if (m_lastPos)
            m_lastT = t;
        return;
    }
    // Pending gaps keep the catch-up seen so far. With the audio cleared they have no sample from
    // before their start, so settle() decides them blind. Without m_lastT the pause is not
    // measured as a step.
    confirmPending(t, true);
    m_audio.clear();
    m_lastT.reset();
}

void PbPosTracker::reset(std::int64_t t)
{
    confirmPending(t, true);
    m_audio.clear();
    m_settling = true;
    m_settleSince = t;
    m_lastT.reset();
    m_lastPos.reset();
}

void PbPosTracker::resetForOpen(std::int64_t t)
{
    reset(t);
    m_settleKind = Settle::open;
    m_seekTarget.reset();
    m_settleArmed = false;
    // Otherwise a jump soon after the open could be put down to a seek made before it.
    m_seekAt.reset();
}

void PbPosTracker::resetForSeek(std::int64_t t, std::optional<std::int64_t> target)
{
    reset(t);
    m_settleKind = target ? Settle::target : Settle::plain;
    m_seekTarget = target;
    m_settleArmed = false;
    m_seekAt = t;
}

void PbPosTracker::opened()
{
    if (m_settling && m_settleKind == Settle::open)
        m_settleArmed = true;
}

void PbPosTracker::audio(std::int64_t t, std::optional<double> pts, bool cont, bool ok)
{
    m_audio.append(AudioSample{cont, ok, pts, t});
    while (m_audio.size() > kAudioKept)
        m_audio.removeFirst();
}

void PbPosTracker::setFps(std::optional<double> fps)
{
    // A rate outside 10 to 125 leaves the former frame duration in use, which is 40 ms at first.
    if (!fps || std::isnan(*fps) || *fps < 10 || *fps > 125)
        return;
    m_frameDurationMs = 1000.0 / *fps;
}

// Compares clock time with the audio's advance between the samples around each gap. Gaps between
// the same two samples share one stall and are judged together; those still waiting for a later
// sample stay in m_confirmed for the next call.
void PbPosTracker::settle(std::int64_t t, bool final)
{
    if (final) {
        if (m_running && !m_settling && m_lastT && m_lastPos) {
            // No later report will close a gap that is open at the end. Last report at 10000, end
            // at 10500 and 40 ms frames give 460.
            const std::int64_t c = (t - *m_lastT) - frameMs();
            if (c >= stopFloor() || t - *m_lastT >= holdMinMs)
                addGap(*m_lastT, t, *m_lastPos, std::max<std::int64_t>(c, 0));
        }
        m_lastT.reset();
    }
    confirmPending(t, final);
    if (m_confirmed.isEmpty())
        return;

    std::stable_sort(m_confirmed.begin(), m_confirmed.end(), [](const Gap &a, const Gap &b) { return a.start < b.start; });
    QList<bool> decided(m_confirmed.size(), false);
    for (int g = 0; g < m_confirmed.size(); ++g) {
        if (decided.at(g))
            continue;
        const Gap gap = m_confirmed.at(g);
        const AudioSample *before = nullptr;
        const AudioSample *after = nullptr;
        for (const AudioSample &sample : std::as_const(m_audio))
            if (sample.t <= gap.start)
                before = &sample;
        for (const AudioSample &sample : std::as_const(m_audio))
            if (sample.t >= gap.end) {
                after = &sample;
                break;
            }
        if (!after) {
            if (final || t - gap.end >= audioWaitMs) {
                decideBlind(gap);
                decided[g] = true;
            }
            continue;
        }
        bool usable = before && before->ok && before->pts && after->pts;
        // The later sample is checked too: after a pause, seek or other action, pts no longer
        // tells how long the audio played.
        if (usable)
            for (const AudioSample &sample : std::as_const(m_audio))
                if (sample.t > before->t && sample.t <= after->t && !(sample.ok && sample.cont))
                    usable = false;
        if (!usable) {
            decideBlind(gap);
            decided[g] = true;
            continue;
        }

        const std::int64_t from = before->t;
        const std::int64_t to = after->t;
        // pts is in seconds: samples at 10000 and 11000 with pts 5.0 and 5.6 give an advance of
        // 600 and a stall of 400.
        const std::int64_t advance = std::llround((*after->pts - *before->pts) * 1000.0);
        std::int64_t stall = (to - from) - advance;
        // A stop counted earlier is not counted twice.
        for (const PbPosFinding &recent : std::as_const(m_recentStops)) {
            const std::int64_t overlap = std::min(recent.to, to) - std::max(recent.from, from);
            if (overlap > 0)
                stall -= overlap;
        }
        QList<int> candidates;
        for (int k = 0; k < m_confirmed.size(); ++k)
            if (!decided.at(k) && m_confirmed.at(k).start >= from && m_confirmed.at(k).end <= to)
                candidates.append(k);
        std::stable_sort(candidates.begin(), candidates.end(), [this](int a, int b) {
            const Gap &x = m_confirmed.at(a);
            const Gap &y = m_confirmed.at(b);
            return x.net != y.net ? x.net > y.net : x.missing > y.missing;
        });
        for (int k : std::as_const(candidates)) {
            const Gap &candidate = m_confirmed.at(k);
            // A stop needs a stall of at least half its missing time and then uses it up. With a
            // stall of 400, a gap missing 500 is a stop and leaves -100, so the next candidate is
            // held.
            if (candidate.missing < stopFloor() || 2 * stall < candidate.missing) {
                held(candidate);
            } else {
                stop(candidate, false);
                stall -= candidate.missing;
            }
            decided[k] = true;
        }
    }
    QList<Gap> left;
    for (int g = 0; g < m_confirmed.size(); ++g)
        if (!decided.at(g))
            left.append(m_confirmed.at(g));
    m_confirmed = left;
}

// With 400 missing, 250 caught up leaves net 150 and a hold; 100 caught up leaves net 300 and a
// stop.
void PbPosTracker::decideBlind(const Gap &gap)
{
    // The position made good at least half of what it lost: the picture held, playback went on.
    if (gap.missing < stopFloor() || gap.missing >= 2 * gap.net)
        held(gap);
    else
        stop(gap, true);
}

void PbPosTracker::held(const Gap &gap)
{
    if (gap.end - gap.start >= holdMinMs)
        find(PbFind::vhold, gap.start, gap.end, gap.end - gap.start);
}

void PbPosTracker::stop(const Gap &gap, bool noAudio)
{
    // Placed at the end of the gap: 400 missing between 1000 and 1500 runs from 1100 to 1500.
    PbPosFinding finding{PbFind::stop, gap.end - gap.missing, gap.end, gap.missing, noAudio};
    m_findings.append(finding);
    // Kept apart from m_findings, which takeFindings() empties, so that settle() can still
    // subtract this stop from a later stall.
    m_recentStops.append(finding);
    while (m_recentStops.size() > kStopsKept)
        m_recentStops.removeFirst();
}

void PbPosTracker::find(PbFind kind, std::int64_t from, std::int64_t to, std::int64_t ms)
{
    m_findings.append(PbPosFinding{kind, from, to, ms, false});
}

QList<PbPosFinding> PbPosTracker::takeFindings()
{
    return std::exchange(m_findings, {});
}

PbPosCounts PbPosTracker::takeUpdates()
{
    return std::exchange(m_counts, {});
}

bool PbPosTracker::hasOpenWork() const
{
    return !m_pending.isEmpty() || !m_confirmed.isEmpty() || !m_findings.isEmpty();
}

} // namespace zv
