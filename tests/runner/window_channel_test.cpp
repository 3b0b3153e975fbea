/*
 * Tests the window channel from the app's side, with the real fullscreen queue, keep-awake and
 * quit control behind it. A call from AppEnd goes through the channel to the queue, which drives
 * FakeWindow; the window reports back on a later turn of the loop, and only then does the answer
 * return. Changes the user makes take the same way back but arrive as notifications. FakeClock
 * moves the 4 s limit by hand, so timeouts are exact and cost no real waiting. Quitting and ending
 * the process are replaced by counters and lists.
 */
#include "runner/window_channel.h"

#include "core/async/clock.h"
#include "runner/fullscreen_queue.h"
#include "runner/fullscreen_window.h"
#include "runner/keep_awake.h"
#include "runner/quit_control.h"
#include "support/run_task.h"

#include <QTimer>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

using namespace zv;
using namespace zv::host;

namespace {

// Behaves like a Qt window: the state flips as soon as it is asked for and the change is
// reported on a later turn of the loop. A stuck window ignores every request.
class FakeWindow : public FullscreenWindow
{
public:
    bool fullscreen = false;
    bool minimized = false;
    bool stuck = false;
    // Set by the fixture once the queue exists. It must be set before the first state change,
    // since every report goes through it.
    FullscreenQueue *queue = nullptr;
    QStringList calls;

    bool isFullscreen() const override { return fullscreen; }
    bool isMinimized() const override { return minimized; }
    void restoreFromMinimized() override
    {
        minimized = false;
        calls << QStringLiteral("restore");
    }
    void requestFullscreen(bool on) override
    {
        // Noted even when the window is stuck, so a test can tell a request that was ignored from
        // one that was never made.
        calls << (on ? QStringLiteral("enter") : QStringLiteral("exit"));
        if (!stuck)
            userSets(on);
    }
    // What the user does with the window manager's own controls.
    void userSets(bool on)
    {
        // The state flips at once but the report waits for the loop. Between the two, isFullscreen
        // already gives the new state while the queue has not been told.
        fullscreen = on;
        QTimer::singleShot(0, &m_life, [q = queue] { q->windowStateChanged(); });
    }

private:
    // A report still queued when its test ends goes with the window, not into the next test.
    QObject m_life;
};

struct Answer
{
    bool fullscreen;
    QString detail;
    bool operator==(const Answer &) const = default;
};

// Lets a failed comparison print the answers in readable form, also inside a vector.
std::ostream &operator<<(std::ostream &os, const Answer &a)
{
    return os << "{" << a.fullscreen << ", \"" << a.detail.toStdString() << "\"}";
}

// A missing key gives false or an empty text, so a malformed answer shows up as a failed
// comparison and not as a crash.
Answer answerOf(const QVariant &v)
{
    const QVariantMap m = v.toMap();
    return {m.value(QStringLiteral("fullscreen")).toBool(), m.value(QStringLiteral("detail")).toString()};
}

// The app's side of the channel as the tests use it: it keeps what the host sent it.
class AppEnd
{
public:
    // Host-to-app calls land in notifications; replies to the app's own calls go to answers.
    // Keeping them apart lets a test prove that a requested change was not also reported as the
    // user's.
    AppEnd() : m_channel(WindowChannel::kName, MethodChannel::End::App)
    {
        m_channel.setMethodCallHandler([this](const QString &method, const QVariant &args) -> QCoro::Task<QVariant> {
            if (method == QLatin1String("fullscreenChanged"))
                notifications.push_back(answerOf(args));
            co_return QVariant();
        });
    }
    // The handler captures this and must not outlive it.
    ~AppEnd() { m_channel.setMethodCallHandler({}); }

    // Starts a setFullscreen call; its answer lands in `answers` when it comes.
    void setFullscreen(bool on) { m_calls.push_back(collect(m_channel, on, answers)); }

    // Turns the event loop until the reply is in, so other queued work, such as a window report,
    // may run meanwhile. A failed call comes out as an exception.
    QVariant call(const QString &method, const QVariant &args = {})
    {
        return test::runTask(m_channel.invokeMethod(method, args));
    }

    std::vector<Answer> answers;
    std::vector<Answer> notifications;

private:
    // The channel is taken by value so the coroutine has its own copy across the wait; out refers
    // to the list in AppEnd.
    static QCoro::Task<void> collect(MethodChannel channel, bool on, std::vector<Answer> &out)
    {
        out.push_back(answerOf(co_await channel.invokeMethod(QStringLiteral("setFullscreen"), on)));
    }

    MethodChannel m_channel;
    std::vector<QCoro::Task<void>> m_calls;
};

// The order of the members matters: queue refers to window and clock, and channel refers to queue,
// keepAwake and quit, so each must be built before its user and destroyed after it. The bus path
// does not exist, which keeps the tests away from the machine's real login service.
class WindowChannelTest : public ::testing::Test
{
protected:
    WindowChannelTest()
        : queue(window, clock)
        , keepAwake(QStringLiteral("unix:path=/nonexistent/zv-no-bus"))
        , channel(queue, keepAwake, quit)
    {
        // The window is built before the queue, so this link can only be made here.
        window.queue = &queue;
        quit.setQuitApplication([this] { ++quits; });
        // Without this replacement, exitNow would end the test process.
        quit.setEndProcess([this](int status) { ended.push_back(status); });
    }

    FakeWindow window;
    FakeClock clock;
    FullscreenQueue queue;
    KeepAwake keepAwake;
    QuitControl quit;
    WindowChannel channel;
    AppEnd app;
    int quits = 0;
    std::vector<int> ended;
};

struct QueueCase
{
    const char *name;
    bool startFullscreen;
    bool startMinimized;
    bool stuck;
    std::vector<bool> requests;
    std::vector<Answer> answers;
    QStringList windowCalls;
};

void PrintTo(const QueueCase &c, std::ostream *os)
{
    *os << c.name;
}

class FullscreenRequests : public WindowChannelTest, public ::testing::WithParamInterface<QueueCase>
{
};

TEST_P(FullscreenRequests, AreAnsweredInOrderWithWhatHappened)
{
    const QueueCase &c = GetParam();
    window.fullscreen = c.startFullscreen;
    window.minimized = c.startMinimized;
    window.stuck = c.stuck;
    queue.windowStateChanged(); // the queue learns the starting state
    // Whatever learning the starting state told the app is dropped, because the check at the end
    // wants no notifications at all.
    app.notifications.clear();
    for (bool on : c.requests)
        app.setFullscreen(on);
    if (c.stuck) {
        // One millisecond short of the limit. The spin gives a premature answer the chance to
        // arrive and be caught.
        clock.advanceMs(3999);
        test::spin(5);
        EXPECT_TRUE(app.answers.empty()) << "answered before the 4 s had passed";
        clock.advanceMs(1);
    }
    // Stops at the first moment the count fits, and must do so before the answers are compared as
    // a whole.
    ASSERT_TRUE(test::waitUntil([&] { return app.answers.size() == c.answers.size(); }, std::chrono::seconds(2)))
        << app.answers.size() << " answers";
    EXPECT_EQ(app.answers, c.answers);
    // Shows which requests reached the window. In the stuck case with two requests only "enter"
    // does: after the timeout the window is still windowed, so "exit" is answered without touching
    // it.
    EXPECT_EQ(window.calls, c.windowCalls);
    EXPECT_TRUE(app.notifications.empty()) << "a requested transition was reported as the user's";
    EXPECT_EQ(queue.queuedRequests(), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Table, FullscreenRequests,
    ::testing::Values(
        QueueCase{"enter_while_fullscreen", true, false, false, {true}, {{true, "enter: already fullscreen"}}, {}},
        QueueCase{"exit_while_windowed", false, false, false, {false}, {{false, "exit: already windowed"}}, {}},
        QueueCase{"enter_twice", false, false, false, {true, true},
                  {{true, "enter: entered fullscreen"}, {true, "enter: already fullscreen"}}, {"enter"}},
        QueueCase{"enter_then_exit", false, false, false, {true, false},
                  {{true, "enter: entered fullscreen"}, {false, "exit: left fullscreen"}}, {"enter", "exit"}},
        QueueCase{"exit_enter_exit", true, false, false, {false, true, false},
                  {{false, "exit: left fullscreen"}, {true, "enter: entered fullscreen"}, {false, "exit: left fullscreen"}},
                  {"exit", "enter", "exit"}},
        QueueCase{"enter_while_minimized_restores_first", false, true, false, {true},
                  {{true, "enter: entered fullscreen"}}, {"restore", "enter"}},
        QueueCase{"no_transition_after_4_s", false, false, true, {true},
                  {{false, "enter: no transition after 4 s - window is windowed"}}, {"enter"}},
        QueueCase{"a_stuck_transition_holds_the_next_request", false, false, true, {true, false},
                  {{false, "enter: no transition after 4 s - window is windowed"}, {false, "exit: already windowed"}},
                  {"enter"}}),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(WindowChannelTest, SecondRequestWaitsForTheFirstTransition)
{
    app.setFullscreen(true);
    app.setFullscreen(false);
    // Nothing is answered before the window reports, and the second request is still queued.
    EXPECT_TRUE(app.answers.empty());
    EXPECT_EQ(window.calls, QStringList{QStringLiteral("enter")});
    // The count includes the request whose transition is running, not only those waiting behind
    // it.
    EXPECT_EQ(queue.queuedRequests(), 2);
    EXPECT_TRUE(app.call(QStringLiteral("isFullscreen")).toBool()) << "asked during the transition: its target";
}

TEST_F(WindowChannelTest, IsFullscreenDuringAStuckTransitionIsItsTarget)
{
    window.stuck = true;
    app.setFullscreen(true);
    EXPECT_TRUE(app.call(QStringLiteral("isFullscreen")).toBool());
    clock.advanceMs(4000);
    ASSERT_TRUE(test::waitUntil([&] { return app.answers.size() == 1; }));
    // Once the request has timed out there is no target any more, so the answer is the window's
    // real state, which never changed.
    EXPECT_FALSE(app.call(QStringLiteral("isFullscreen")).toBool());
}

TEST_F(WindowChannelTest, ChangesTheUserMakesReachTheApp)
{
    window.userSets(true);
    // The report carries no state of its own. Without this wait both changes would be over before
    // the first report, and the window would look windowed each time.
    ASSERT_TRUE(test::waitUntil([&] { return app.notifications.size() == 1; }));
    window.userSets(false);
    ASSERT_TRUE(test::waitUntil([&] { return app.notifications.size() == 2; }));
    EXPECT_EQ(app.notifications, (std::vector<Answer>{{true, "user: entered fullscreen"}, {false, "user: left fullscreen"}}));
    // The 4-s limit belongs to requests only: nothing is pending after a user's change.
    EXPECT_EQ(clock.pendingSleeps(), 0);
}

TEST_F(WindowChannelTest, AnsweredTransitionLeavesNoTimeoutBehind)
{
    app.setFullscreen(true);
    ASSERT_TRUE(test::waitUntil([&] { return app.answers.size() == 1; }));
    clock.advanceMs(2000);
    window.stuck = true;
    app.setFullscreen(false);
    // The first request's limit ends at 4 s and must do nothing; the second has until 6 s.
    clock.advanceMs(3999);
    // The clock stands at 2000 + 3999 = 5999 ms: past the first request's limit, one short of the
    // second's.
    test::spin(5);
    EXPECT_EQ(app.answers.size(), 1u);
    clock.advanceMs(1);
    ASSERT_TRUE(test::waitUntil([&] { return app.answers.size() == 2; }));
    // The stuck window never left fullscreen, so the failed exit answers true, the state it is
    // really in.
    EXPECT_EQ(app.answers.back(), (Answer{true, "exit: no transition after 4 s - window is fullscreen"}));
}

struct Failure
{
    MethodChannelError::Kind kind;
    QString code;
    QString message;
};

// Turns a channel error into a value that can be compared; nullopt means that the call succeeded.
// Any other exception passes through and fails the test.
std::optional<Failure> failureOf(AppEnd &app, const QString &method, const QVariant &args)
{
    try {
        app.call(method, args);
    } catch (const MethodChannelError &e) {
        return Failure{e.kind(), e.code(), e.message()};
    }
    return std::nullopt;
}

TEST_F(WindowChannelTest, BooleanMethodsRefuseAnythingButABool)
{
    const QStringList methods{QStringLiteral("setFullscreen"), QStringLiteral("setKeepSystemAwake"),
                              QStringLiteral("setQuitInProgress")};
    // QVariant would turn several of these into a bool without complaint, 1 into true for
    // instance, so the channel has to check the type and not just convert.
    const QList<QVariant> notBools{QVariant(), QVariant(QStringLiteral("yes")), QVariant(1), QVariant(QVariantMap{})};
    for (const QString &method : methods) {
        for (const QVariant &arg : notBools) {
            const auto failure = failureOf(app, method, arg);
            ASSERT_TRUE(failure.has_value()) << method.toStdString();
            EXPECT_EQ(failure->kind, MethodChannelError::Kind::PlatformError);
            EXPECT_EQ(failure->code, QStringLiteral("bad-args"));
            EXPECT_EQ(failure->message, method + QStringLiteral(" expects a bool"));
        }
    }
    // A refused call must have no effect: the window was not asked, the flag is unchanged and
    // nothing was queued.
    EXPECT_TRUE(window.calls.isEmpty());
    EXPECT_FALSE(quit.quitInProgress());
    EXPECT_EQ(queue.queuedRequests(), 0);
}

TEST_F(WindowChannelTest, OtherMethodsAreNotImplemented)
{
    // The first name exists on this channel, but only from the host to the app; the second differs
    // from a real method in case alone.
    for (const QString &method : {QStringLiteral("fullscreenChanged"), QStringLiteral("setfullscreen"), QStringLiteral("")}) {
        const auto failure = failureOf(app, method, true);
        ASSERT_TRUE(failure.has_value());
        EXPECT_EQ(failure->kind, MethodChannelError::Kind::NotImplemented);
    }
}

TEST_F(WindowChannelTest, KeepAwakeWithoutLogindFailsAndOffAlwaysSucceeds)
{
    const auto failure = failureOf(app, QStringLiteral("setKeepSystemAwake"), true);
    ASSERT_TRUE(failure.has_value());
    EXPECT_EQ(failure->code, QStringLiteral("keep-awake-failed"));
    EXPECT_FALSE(keepAwake.isHeld());
    // Letting go of something that was never held is no error, so the app can switch it off
    // without knowing whether switching on worked.
    EXPECT_FALSE(failureOf(app, QStringLiteral("setKeepSystemAwake"), false).has_value());
}

TEST_F(WindowChannelTest, QuitFlagMakesTerminationRequestsIgnored)
{
    app.call(QStringLiteral("setQuitInProgress"), true);
    EXPECT_TRUE(quit.quitInProgress());
    quit.requestTermination(QStringLiteral("signal 15"));
    quit.requestTermination(QStringLiteral("close button"));
    test::spin(5);
    EXPECT_EQ(quits, 0);

    app.call(QStringLiteral("setQuitInProgress"), false);
    quit.requestTermination(QStringLiteral("signal 15"));
    // AppEnd serves the window channel only, so nobody answers on the lifecycle channel and the
    // host quits by itself.
    ASSERT_TRUE(test::waitUntil([&] { return quits == 1; }));
}

TEST_F(WindowChannelTest, ExitNowAnswersFirstThenCleansUpAndEnds)
{
    std::vector<std::string> events;
    quit.setBeforeExit([&] { events.push_back("clean-up"); });
    // Replaces the fixture's hook, so that clean-up and end land in one list and their order can
    // be compared.
    quit.setEndProcess([&](int status) { events.push_back("end " + std::to_string(status)); });
    EXPECT_FALSE(app.call(QStringLiteral("exitNow")).isValid());
    // Added only after the call has returned. Were the clean-up to run before the reply, it would
    // stand ahead of this entry.
    events.push_back("answered");
    ASSERT_TRUE(test::waitUntil([&] { return events.size() == 3; }));
    EXPECT_EQ(events, (std::vector<std::string>{"answered", "clean-up", "end 0"}));
}

} // namespace
