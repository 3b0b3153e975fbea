/*
 * Feeds hand-written timelines of position reports and audio samples to a PbPosTracker and checks
 * which stops, holds, steps back and jumps it finds. Time is only ever an argument in
 * milliseconds, so nothing here sleeps or depends on the machine's speed. Most tests start from a
 * Played, which leaves the tracker in steady play at 1000 ms with no findings waiting. Reports go
 * in first, settle() then decides gaps that are still open, and taking the findings empties the
 * list for the next check.
 */
#include "player/pb_pos_tracker.h"

#include <gtest/gtest.h>

#include <vector>

namespace zv {
namespace {

// A tracker that played normally for a second: reports every 40 ms, the position keeping pace.
struct Played
{
    PbPosTracker tracker;
    std::int64_t t = 0;
    std::int64_t p = 0;

    Played()
    {
        for (int i = 0; i < 25; ++i)
            step(40, 40);
        // Drops whatever the warm-up produced, so that a test sees only findings from its own
        // steps.
        tracker.takeFindings();
    }
    // The tracker takes absolute times and positions. Keeping the running sums here lets a test
    // write only the change and build its expected finding from t and p afterwards.
    void step(std::int64_t dt, std::int64_t dp)
    {
        t += dt;
        p += dp;
        tracker.pos(t, p);
    }
    std::vector<PbPosFinding> findings()
    {
        const QList<PbPosFinding> taken = tracker.takeFindings();
        return {taken.begin(), taken.end()};
    }
};

TEST(PbPosTracker, SteadyReportsFindNothing)
{
    Played play;
    for (int i = 0; i < 250; ++i)
        play.step(40, 40);
    play.tracker.settle(play.t + 40, true);
    EXPECT_TRUE(play.findings().empty());
    EXPECT_FALSE(play.tracker.hasOpenWork());
}

// A report 200 ms late with the position 200 ms on is a hold over the whole interval, while 140 ms
// is still too short to be one.
TEST(PbPosTracker, ReportsThatPauseWhileThePositionKeepsUpAreAHold)
{
    Played hold;
    hold.step(200, 200);
    const auto found = hold.findings();
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0], (PbPosFinding{PbFind::vhold, hold.t - 200, hold.t, 200, false}));

    Played shortPause;
    shortPause.step(140, 140);
    EXPECT_TRUE(shortPause.findings().empty());
}

// A report 500 ms after the last with the position 100 ms on: a gap of 400 ms.
TEST(PbPosTracker, AGapIsDecidedByItsCatchUpWithoutAudio)
{
    // Both cases begin with the same gap and differ only in the steps that follow it.
    struct Case
    {
        const char *name;
        std::int64_t aheadMs; // how far the position runs ahead of the clock in the next 400 ms
        PbPosFinding expected;
    };
    // Played ends at 25 * 40 = 1000 ms. In that gap the position still covers 100 ms, so a stop
    // starts at 1100 and lasts 400 ms, while a hold covers the full 500 ms from 1000.
    const std::int64_t gapStart = 1000;
    const std::vector<Case> cases{
        {"caught up 300 ms", 300, {PbFind::vhold, gapStart, gapStart + 500, 500, false}},
        {"no catch-up", 0, {PbFind::stop, gapStart + 100, gapStart + 500, 400, true}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Played play;
        ASSERT_EQ(play.t, gapStart);
        play.step(500, 100);
        // Ten steps cover the 400 ms after the gap. With aheadMs = 300 the first five move 40 + 60
        // = 100 ms each, which makes up 300 of the 400 ms lost.
        for (int i = 0; i < 10; ++i)
            play.step(40, 40 + (i < 5 ? c.aheadMs / 5 : 0));
        EXPECT_TRUE(play.findings().empty()) << "confirmed, but no decision before the audio wait";
        // It is 1900 ms here, still inside the audio wait that runs from the end of the gap at
        // 1500, so settling must not decide yet.
        play.tracker.settle(play.t, false);
        EXPECT_TRUE(play.findings().empty());
        // No audio sample comes: blind, 3 s after the gap.
        play.tracker.settle(gapStart + 500 + PbPosTracker::audioWaitMs, false);
        const auto found = play.findings();
        ASSERT_EQ(found.size(), 1u);
        EXPECT_EQ(found[0], c.expected);
    }
}

TEST(PbPosTracker, AudioAroundAGapTellsAHoldFromAStop)
{
    for (const bool audioStood : {false, true}) {
        SCOPED_TRACE(audioStood ? "audio stood still" : "audio went on");
        Played play;
        // The sample before the gap, at 980 ms. Together with the one after it, it shows how far
        // the audio moved while the position lagged.
        play.tracker.audio(play.t - 20, 10.0, true, true);
        play.step(500, 100);
        for (int i = 0; i < 10; ++i)
            play.step(40, 40);
        // The second sample is taken at 1920 ms, 940 ms after the first. Audio that went on has
        // reached 10.94 s, audio that stood only 10.06 s.
        const double afterPts = audioStood ? 10.0 + 0.06 : 10.0 + (play.t + 20 - (1000 - 20)) / 1000.0;
        play.tracker.audio(play.t + 20, afterPts, true, true);
        play.tracker.settle(play.t + 20, false);
        const auto found = play.findings();
        ASSERT_EQ(found.size(), 1u);
        EXPECT_EQ(found[0].kind, audioStood ? PbFind::stop : PbFind::vhold);
        // With samples on both sides the decision rests on audio, so even the stop is not marked
        // as made without it.
        EXPECT_FALSE(found[0].noAudio);
    }
}

TEST(PbPosTracker, StepsBackAndJumpsForward)
{
    Played back;
    back.step(40, -60);
    auto found = back.findings();
    ASSERT_EQ(found.size(), 1u);
    // The amount is the 60 ms stepped back plus one frame, the distance to where the next frame
    // was due.
    EXPECT_EQ(found[0], (PbPosFinding{PbFind::back, back.t, back.t, back.tracker.frameMs() + 60, false}));
    back.step(40, -50 + 40 - 40); // -50: within tolerance
    EXPECT_TRUE(back.findings().empty());

    Played jump;
    jump.step(40, 40 + 1001);
    found = jump.findings();
    ASSERT_EQ(found.size(), 1u);
    // Only the part beyond the clock counts: 1041 ms of position in 40 ms of time is a skip of
    // 1001.
    EXPECT_EQ(found[0], (PbPosFinding{PbFind::skip, jump.t, jump.t, 1001, false}));

    // Within 2.5 s of a seek the jump belongs to the seek: settling starts again.
    Played seek;
    seek.tracker.resetForSeek(seek.t, std::nullopt);
    seek.step(40, 40); // no previous report after the reset
    seek.step(40, 5000);
    seek.step(40, 40); // armed by the jump, ends settling
    EXPECT_FALSE(seek.tracker.settling());
    seek.step(40, 3000);
    EXPECT_TRUE(seek.tracker.settling());
    EXPECT_TRUE(seek.findings().empty());
}

TEST(PbPosTracker, SettlingWaitsForTheSeekTargetOrTheOpen)
{
    PbPosTracker seek;
    // The target is 60 s, so the reports around 10 s still show the old place and must not end
    // settling, steady as they are.
    seek.resetForSeek(0, 60'000);
    seek.pos(40, 10'000);
    seek.pos(80, 10'040);
    EXPECT_TRUE(seek.settling());
    // 500 ms short of the target is near enough. Settling is over once the next report follows on
    // from there.
    seek.pos(120, 59'500);
    seek.pos(160, 59'540);
    EXPECT_FALSE(seek.settling());

    PbPosTracker open;
    open.resetForOpen(0);
    open.pos(40, 0);
    open.pos(80, 40);
    open.pos(120, 80);
    EXPECT_TRUE(open.settling());
    // Steady reports alone did not end settling after an open. It takes this call and one more
    // report.
    open.opened();
    open.pos(160, 120);
    EXPECT_FALSE(open.settling());

    PbPosTracker late;
    // Without opened(), settling still ends once 10 s have passed since the reset.
    late.resetForOpen(0);
    late.pos(9'960, 0);
    late.pos(10'000, 40);
    EXPECT_FALSE(late.settling());
}

TEST(PbPosTracker, FrameRatesAndTheirBounds)
{
    struct Case
    {
        std::optional<double> fps;
        std::int64_t frameMs;
        std::int64_t stopFloor;
    };
    // 12 fps gives 1000 / 12 = 83 ms and a floor of two frames, 167 ms. At 50 fps two frames would
    // be 40 ms, so the floor stays at 80. Rates of 9 and 200 are out of range and count like no
    // rate at all, with 40 ms frames.
    const std::vector<Case> cases{{50, 20, 80}, {12, 83, 167}, {9, 40, 80}, {200, 40, 80}, {std::nullopt, 40, 80}};
    for (const Case &c : cases) {
        PbPosTracker tracker;
        tracker.setFps(c.fps);
        EXPECT_EQ(tracker.frameMs(), c.frameMs) << c.fps.value_or(-1);
        EXPECT_EQ(tracker.stopFloor(), c.stopFloor) << c.fps.value_or(-1);
    }
}

TEST(PbPosTracker, KeepsTheLast32AudioSamplesAnd64Stops)
{
    PbPosTracker tracker;
    for (int i = 0; i < 33; ++i)
        tracker.audio(i, 1.0, true, true);
    EXPECT_EQ(tracker.audioSampleCount(), 32);

    Played play;
    // Each round repeats the gap without catch-up that is decided as a stop, one round more than
    // the tracker keeps.
    for (int i = 0; i < 65; ++i) {
        play.step(500, 100);
        for (int k = 0; k < 10; ++k)
            play.step(40, 40);
        play.tracker.settle(play.t, true);
        play.tracker.setRunning(true, play.t);
        play.step(40, 40);
    }
    EXPECT_EQ(play.tracker.recentStopCount(), 64);
}

TEST(PbPosTracker, CountsReportsAndTheLongestStepPerPeriod)
{
    Played play;
    // Clears the 25 reports of the warm-up, which would otherwise be counted too.
    play.tracker.takeUpdates();
    play.step(40, 40);
    play.step(90, 90);
    const PbPosCounts counts = play.tracker.takeUpdates();
    EXPECT_EQ(counts.positions, 2);
    EXPECT_EQ(counts.maxStep, 90);
    // Taking the counts also resets them, the longest step included.
    EXPECT_EQ(play.tracker.takeUpdates(), PbPosCounts{});
}

} // namespace
} // namespace zv
