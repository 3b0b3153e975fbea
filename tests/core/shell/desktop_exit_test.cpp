/*
 * Runs the desktop quit path inside the test process. A termination request enters at the host's
 * QuitControl, reaches the app's QuitSequence, which may ask for confirmation, runs its steps and
 * closes the database, and returns through DesktopWindow to the host's quit callbacks. These write
 * to a Timeline instead of ending anything, and a fake clock decides when limits expire; the
 * number after @ in an event is that clock's time in milliseconds. Two smaller cases check which
 * steps register themselves and how remote close requests are counted.
 */
#include "core/shell/desktop_exit.h"

#include "core/async/clock.h"
#include "core/shell/desktop_window.h"
#include "core/shell/recording_presence.h"
#include "core/shell/remote_close.h"
#include "startup/shell_services.h"
#include "data/database/app_database.h"
#include "data/db_test_util.h"
#include "player/mpv_player_engine.h"
#include "runner/fullscreen_queue.h"
#include "runner/fullscreen_window.h"
#include "runner/keep_awake.h"
#include "runner/quit_control.h"
#include "runner/window_channel.h"
#include "shell_test_util.h"
#include "support/run_task.h"

#include <gtest/gtest.h>

using namespace zv;
using namespace zv::test;

namespace {

// A window that never changes state and ignores requests, for tests in which fullscreen plays no
// part.
class StillWindow : public host::FullscreenWindow
{
public:
    bool isFullscreen() const override { return false; }
    bool isMinimized() const override { return false; }
    void restoreFromMinimized() override {}
    void requestFullscreen(bool) override {}
};

// Reports two running recordings until dispose() is called. dispose() leaves a note, so its
// absence from the timeline shows that nothing was stopped.
class TwoRecordings : public RecordingPresence
{
public:
    explicit TwoRecordings(Timeline &timeline) : m_timeline(timeline) {}
    int runningCount() const override { return m_running; }
    QCoro::Task<void> dispose() override
    {
        m_timeline.note(QStringLiteral("recordings stopped"));
        m_running = 0;
        co_return;
    }

private:
    Timeline &m_timeline;
    int m_running = 2;
};

// The real host end (window channel and quit control) in this process, with the app's quit
// sequence on a fake clock talking to it through DesktopWindow.
class DesktopExitTest : public DbTest
{
protected:
    DesktopExitTest()
        : fullscreen(window, hostClock)
        , keepAwake(QStringLiteral("unix:path=/nonexistent/zv-no-bus"))
        , channel(fullscreen, keepAwake, hostQuit)
    {
        // Replaced before any request can arrive, since the real actions would end the test
        // program.
        hostQuit.setQuitApplication([this] { timeline.note(QStringLiteral("host quits the application")); });
        hostQuit.setEndProcess([this](int status) { timeline.note(QStringLiteral("process ends %1").arg(status)); });
        quit.setBusy(&DesktopWindow::setQuitInProgress);
        quit.setHardExit(&DesktopWindow::exitNow);
        // Comes last, so that a request finds the sequence already connected to the host.
        quit.serveLifecycle();
    }
    // Lets a step that still hangs on the gate finish while the timeline and clock it uses exist;
    // members are destroyed only after this body.
    ~DesktopExitTest() override { stepGate.open(); }

    // The order of these members is the order of construction: the queue takes the window and its
    // clock, and the channel takes the queue, keepAwake and hostQuit.
    StillWindow window;
    FakeClock hostClock;
    host::FullscreenQueue fullscreen;
    host::KeepAwake keepAwake;
    host::QuitControl hostQuit;
    host::WindowChannel channel;
    FakeClock clock;
    Timeline timeline{clock};
    QuitSequence quit{clock};
    Gate stepGate;
};

TEST_F(DesktopExitTest, TheCloseButtonRunsTheWholeSequenceAndTheHostIgnoresFurtherRequests)
{
    // Uses the database once, so that the quit step closes one that has been in use.
    runTask(db().getSettings());
    quit.setDatabase(db().quitStep());
    // Never finishes during the test, because the gate opens only in the fixture's destructor. The
    // quit has to get past it on the time limit.
    quit.addStep(QStringLiteral("recorder"), [this] { return hangingStep(&timeline, &stepGate, QStringLiteral("recorder")); });
    quit.addStep(QStringLiteral("player"), [this] { return timedStep(&timeline, &clock, QStringLiteral("player"), 3000); });

    hostQuit.requestTermination(QStringLiteral("close button"));
    EXPECT_TRUE(hostQuit.quitInProgress());
    // A second request while quitting must add no event and start no second sequence.
    hostQuit.requestTermination(QStringLiteral("SIGTERM"));
    // One millisecond short of the limit. The player was done at 3000, so only the recorder holds
    // up the quit, and the database must still be open.
    clock.advanceMs(11'999);
    EXPECT_FALSE(db().isClosed());
    EXPECT_TRUE(hostQuit.quitInProgress());

    clock.advanceMs(1);
    // Closing and the calls to the host need turns of the real event loop while the fake clock
    // stands still, which is why both last events carry @12000.
    ASSERT_TRUE(waitUntil([&] { return timeline.events.filter(QStringLiteral("process ends")).size() == 1; }));
    EXPECT_TRUE(db().isClosed());
    EXPECT_EQ(timeline.events, (QStringList{"start recorder@0", "start player@0", "end player@3000",
                                            "host quits the application@12000", "process ends 0@12000"}));
}

TEST_F(DesktopExitTest, StayingWithRecordingsRunningKeepsEverythingAndClearsTheHostFlag)
{
    TwoRecordings recordings(timeline);
    quit.addStep(QStringLiteral("recorder"), [&recordings] { return recordings.dispose(); });
    // The shell's confirmation, as the navigation shell will install it: ask only while recording.
    quit.setConfirm([this, &recordings] {
        timeline.note(QStringLiteral("asked about %1 recordings, host flag %2")
                          .arg(recordings.runningCount())
                          .arg(hostQuit.quitInProgress() ? "set" : "clear"));
        // Answers "stay". The value is passed as a parameter because the closure is destroyed
        // before the task is awaited.
        return [](bool close) -> QCoro::Task<bool> { co_return close; }(false);
    });

    hostQuit.requestTermination(QStringLiteral("close button"));
    ASSERT_TRUE(waitUntil([&] { return !timeline.events.isEmpty(); }));
    // Gives an unwanted step or exit time to show up before the checks below rely on its absence.
    spin(20);

    EXPECT_FALSE(hostQuit.quitInProgress());
    EXPECT_EQ(recordings.runningCount(), 2);
    EXPECT_EQ(timeline.events, QStringList{"asked about 2 recordings, host flag set@0"});
}

TEST_F(DesktopExitTest, ShellServicesRegisterTheRecorderAndEveryPlaybackEngine)
{
    // Process-wide and once per process: count from what is there after the first install.
    ShellServices::install();
    const int steps = DesktopExit::sequence().stepCount();
    EXPECT_GE(steps, 1) << "the recorder";
    ShellServices::install();
    EXPECT_EQ(DesktopExit::sequence().stepCount(), steps);
    EXPECT_TRUE(DesktopExit::sequence().isServingLifecycle());
    {
        // The engine adds its quit step when built and takes it back when destroyed, so the count
        // is raised only inside this block.
        MpvPlayerEngine engine({.desktop = true});
        EXPECT_EQ(DesktopExit::sequence().stepCount(), steps + 1);
    }
    EXPECT_EQ(DesktopExit::sequence().stepCount(), steps);
}

TEST(RemoteClose, EachRequestCountsOnceAndAnswersThePreviousCount)
{
    QObject context;
    int told = 0;
    QObject::connect(&RemoteClose::requested(), &ObservableBase::changed, &context, [&] { ++told; });
    // The counter belongs to the process, so the checks are relative. Starting from 0, the two
    // requests answer 0 and 1 and leave the value at 2.
    const int before = RemoteClose::requested().value();
    EXPECT_EQ(RemoteClose::request(), before);
    EXPECT_EQ(RemoteClose::request(), before + 1);
    EXPECT_EQ(RemoteClose::requested().value(), before + 2);
    EXPECT_EQ(told, 2);
}

} // namespace
