/*
 * Feeds OnboardingFlowController scripted sequences of events and checks, after each one, whether
 * it holds the gate, plus how often it announced a change. Saves, the added playlist and the
 * personalise step arrive as member calls, while a loop turn lets queued work run, because a
 * save's end releases the hold only on a later turn. A further test checks that the step moves
 * forward once and stays there.
 */
#include "features/onboarding/onboarding_flow_controller.h"

#include <QCoreApplication>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <vector>

namespace zv {
namespace {

// What reaches the flow; one without a call lets the event loop run once.
struct FlowEvent
{
    const char *name;
    void (OnboardingFlowController::*call)();
};
const FlowEvent kSaveStarted{"save started", &OnboardingFlowController::saveStarted};
const FlowEvent kSaveEnded{"save ended", &OnboardingFlowController::saveEnded};
const FlowEvent kPlaylistAdded{"playlist added", &OnboardingFlowController::playlistAdded};
const FlowEvent kPersonaliseDone{"personalise done", &OnboardingFlowController::personaliseDone};
const FlowEvent kLoopTurn{"loop turn", nullptr};

void sendToFlow(OnboardingFlowController &flow, const FlowEvent &event)
{
    if (event.call)
        (flow.*event.call)();
    else
        QCoreApplication::processEvents();
}

struct FlowBeat
{
    FlowEvent event;
    bool holds; // after the event
};

TEST(OnboardingFlowHold, HoldsFromTheStartOfASaveUntilThePersonaliseStepIsOver)
{
    // In the four-change case the first start takes the hold (1), the loop turn drops it (2), the
    // next start takes it again (3), the repeated start is silent and the last turn drops it (4).
    // Where a save starts between another's end and the loop turn, that turn must find the new
    // save running and keep the hold, so only two changes are counted.
    const struct
    {
        const char *what;
        std::vector<FlowBeat> beats;
        // How often holdsGate changed over the whole run.
        int changes;
    } cases[] = {
        {"a failed save lets go on the next loop turn, not at once",
         {{kSaveStarted, true}, {kSaveEnded, true}, {kLoopTurn, false}},
         2},
        {"a successful save holds through the personalise step",
         {{kSaveStarted, true},
          {kPlaylistAdded, true},
          {kSaveEnded, true},
          {kLoopTurn, true},
          {kPersonaliseDone, false},
          {kLoopTurn, false}},
         2},
        {"the step may be reported done after the run's end, within the same turn",
         {{kSaveStarted, true}, {kSaveEnded, true}, {kPlaylistAdded, true}, {kLoopTurn, true}, {kPersonaliseDone, false}},
         2},
        {"a second save while held keeps the hold without telling again",
         {{kSaveStarted, true},
          {kSaveEnded, true},
          {kLoopTurn, false},
          {kSaveStarted, true},
          {kSaveStarted, true},
          {kSaveEnded, true},
          {kLoopTurn, false}},
         4},
        {"a save started before the last one's release keeps the hold",
         {{kSaveStarted, true}, {kSaveEnded, true}, {kSaveStarted, true}, {kLoopTurn, true}, {kSaveEnded, true}, {kLoopTurn, false}},
         2},
        {"the way out to the free content never holds",
         {{kPlaylistAdded, false}, {kLoopTurn, false}, {kPersonaliseDone, false}},
         0},
    };
    for (const auto &k : cases) {
        SCOPED_TRACE(k.what);
        // Each case gets its own flow, so no hold or queued release carries over.
        OnboardingFlowController flow;
        QSignalSpy changes(&flow, &OnboardingFlowController::holdsGateChanged);
        for (std::size_t i = 0; i < k.beats.size(); ++i) {
            sendToFlow(flow, k.beats[i].event);
            EXPECT_EQ(flow.holdsGate(), k.beats[i].holds) << "after beat " << i << ", " << k.beats[i].event.name;
        }
        EXPECT_EQ(changes.count(), k.changes);
    }
}

TEST(OnboardingFlowSteps, AddingAPlaylistMovesOnToPersonalisingOnce)
{
    OnboardingFlowController flow;
    QSignalSpy moves(&flow, &OnboardingFlowController::stepChanged);
    EXPECT_EQ(flow.step(), OnboardingFlowController::Step::AddPlaylist);
    flow.playlistAdded();
    EXPECT_EQ(flow.step(), OnboardingFlowController::Step::Personalise);
    // A second report and the end of personalising must both leave the step where it is, so the
    // spy counts one move.
    flow.playlistAdded();
    flow.personaliseDone();
    EXPECT_EQ(flow.step(), OnboardingFlowController::Step::Personalise);
    EXPECT_EQ(moves.count(), 1);
}

} // namespace
} // namespace zv
