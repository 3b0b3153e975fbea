/*
 * Tests DesktopWindow's process-wide fullscreen state against a scripted host at the other end of
 * the same channel. A request travels to ScriptedHost::handle(), which logs it, may wait on a
 * gate, and answers in the form the test chose; that answer decides what DesktopWindow publishes.
 * Holding answers back keeps several requests pending, so their order and the wanted state can be
 * checked in between. Because the state outlives each test, SetUp() returns it to windowed and
 * TearDown() lets the queue run empty.
 */
#include "core/shell/desktop_window.h"

#include "core/channels/method_channel.h"
#include "player/player_fullscreen.h"
#include "shell_test_util.h"
#include "support/run_task.h"

#include <QVariantMap>

#include <gtest/gtest.h>

#include <deque>
#include <optional>

using namespace zv;
using namespace zv::test;

namespace {

// Forms of the answer to setFullscreen. Map and Bool carry the window's state, the next three
// carry none that can be read, and Fails throws.
enum class Reply { Map, Bool, MapWithoutState, StateNotABool, Nothing, Fails };

// The host's end of "zelvoview/window" as these tests script it. With `hold`, every
// setFullscreen and isFullscreen waits until release() lets the oldest one answer.
class ScriptedHost
{
public:
    ScriptedHost() : m_channel(DesktopWindow::kChannel, MethodChannel::End::Host)
    {
        m_channel.setMethodCallHandler(
            [this](const QString &method, const QVariant &arguments) { return handle(this, method, arguments); });
    }
    // The handler goes first so that no new call can arrive. Then the waiting calls are let go,
    // because their coroutines still use this object's fields.
    ~ScriptedHost()
    {
        m_channel.setMethodCallHandler({});
        while (!held.empty())
            release();
    }

    // Needs at least one held call. The gate lives in the frame of the waiting coroutine, so it is
    // taken off the queue before it is opened and not touched afterwards: opening may end that
    // frame.
    void release()
    {
        Gate *gate = held.front();
        held.pop_front();
        gate->open();
    }
    // A change the user made with the window's own control.
    void userSets(const QVariant &notification)
    {
        runTask(m_channel.invokeMethod(QStringLiteral("fullscreenChanged"), notification));
    }

    Reply reply = Reply::Map;
    bool windowFullscreen = false;
    bool hold = false;
    // Fails each method before the window's state changes, unlike Reply::Fails, which concerns
    // setFullscreen alone.
    bool refuse = false;
    // The window ignores requests and the host reports the state it kept.
    bool stuck = false;
    QStringList calls;
    // Points to gates inside suspended handle() calls, oldest first. An entry is valid only until
    // its gate is opened.
    std::deque<Gate *> held;

private:
    // Static, with its arguments by value: they are copied into the coroutine's frame and stay
    // valid while it waits on a gate.
    static QCoro::Task<QVariant> handle(ScriptedHost *host, QString method, QVariant arguments)
    {
        // Logged on arrival, before a possible wait, so calls also shows requests that have not
        // been answered. Examples are "setFullscreen true" and, without an argument, "exitNow".
        host->calls << (arguments.isValid() ? method + QLatin1Char(' ') + arguments.toString() : method);
        const bool queued = method == QLatin1String("setFullscreen") || method == QLatin1String("isFullscreen");
        if (queued && host->hold) {
            Gate gate;
            host->held.push_back(&gate);
            auto answered = gate.wait();
            co_await std::move(answered);
        }
        // This and all settings below are read after the gate opens, so a test can change them
        // while a call is held and so script each answer separately.
        if (host->refuse)
            throw MethodChannelError(MethodChannelError::Kind::PlatformError, QStringLiteral("keep-awake-failed"));
        // Always a plain bool; the chosen reply form does not apply to this question.
        if (method == QLatin1String("isFullscreen"))
            co_return host->windowFullscreen;
        if (method != QLatin1String("setFullscreen"))
            co_return QVariant();
        if (!host->stuck)
            host->windowFullscreen = arguments.toBool();
        switch (host->reply) {
        case Reply::Map:
            co_return QVariantMap{{QStringLiteral("fullscreen"), host->windowFullscreen},
                                  {QStringLiteral("detail"), QStringLiteral("entered")}};
        case Reply::Bool:
            co_return host->windowFullscreen;
        case Reply::MapWithoutState:
            co_return QVariantMap{{QStringLiteral("detail"), QStringLiteral("timeout")}};
        case Reply::StateNotABool:
            co_return QVariantMap{{QStringLiteral("fullscreen"), QStringLiteral("yes")}};
        case Reply::Nothing:
            co_return QVariant();
        case Reply::Fails:
            throw MethodChannelError(MethodChannelError::Kind::PlatformError, QStringLiteral("bad-args"));
        }
        co_return QVariant();
    }

    MethodChannel m_channel;
};

class DesktopWindowTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The state is process-wide: start every test windowed, with nothing queued.
        DesktopWindow::listen();
        host.emplace();
        // Resets the shared state the way a user's change would arrive. The log is cleared and the
        // change counter connected only afterwards, so the reset does not show up in the test's
        // figures.
        host->userSets(false);
        host->calls.clear();
        ASSERT_FALSE(DesktopWindow::fullscreen().value());
        ASSERT_EQ(DesktopWindow::pendingRequests(), 0);
        QObject::connect(&DesktopWindow::fullscreen(), &ObservableBase::changed, &context, [this] { ++changes; });
    }
    void TearDown() override
    {
        // Has to come before the wait: held calls are answered only when the host is destroyed,
        // and until then the queue cannot empty.
        host.reset();
        waitUntil([] { return DesktopWindow::pendingRequests() == 0; });
    }

    std::optional<ScriptedHost> host;
    QObject context;
    int changes = 0;
};

TEST_F(DesktopWindowTest, TwoRequestsInARowReachTheHostOneAfterTheOther)
{
    host->hold = true;
    auto first = DesktopWindow::setFullscreen(true, QStringLiteral("first"));
    auto second = DesktopWindow::setFullscreen(true, QStringLiteral("second"));
    EXPECT_TRUE(DesktopWindow::wantsFullscreen());
    EXPECT_FALSE(DesktopWindow::fullscreen().value());
    // The second request has been made but must not reach the host before the first is answered.
    // The wanted state changes at once, the published one only with an answer.
    EXPECT_EQ(host->calls, QStringList{"setFullscreen true"});

    host->release();
    EXPECT_TRUE(waitUntil([&] { return host->calls.size() == 2; }));
    EXPECT_TRUE(DesktopWindow::fullscreen().value());
    host->release();
    runTask(std::move(first));
    runTask(std::move(second));

    EXPECT_EQ(host->calls, (QStringList{"setFullscreen true", "setFullscreen true"}));
    // The second answer confirms a state that was already published, so it is no change.
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(DesktopWindow::pendingRequests(), 0);
    EXPECT_TRUE(DesktopWindow::wantsFullscreen());
}

// served tells whether a host exists at all; published is the state expected after a request for
// fullscreen from a windowed start.
struct ReplyCase
{
    const char *name;
    bool served;
    Reply reply;
    bool published;
};

class DesktopWindowReplies : public DesktopWindowTest, public ::testing::WithParamInterface<ReplyCase>
{
};

TEST_P(DesktopWindowReplies, TheReplyDecidesTheKnownState)
{
    const ReplyCase &c = GetParam();
    host->reply = c.reply;
    if (!c.served)
        host.reset();

    runTask(DesktopWindow::setFullscreen(true, QStringLiteral("test")));

    EXPECT_EQ(DesktopWindow::fullscreen().value(), c.published);
    // After a failure the wish is dropped and falls back to the known state; otherwise the next
    // toggle would start from a state that was never reached.
    EXPECT_EQ(DesktopWindow::wantsFullscreen(), c.published) << "the wanted state outlived its request";
}

// An answer without a readable state counts as success, so the requested state is published. Only
// an error or a missing host leaves the window as it was. The names become part of the test names
// and may hold only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Kinds, DesktopWindowReplies,
    ::testing::Values(ReplyCase{"map", true, Reply::Map, true}, ReplyCase{"bool", true, Reply::Bool, true},
                      ReplyCase{"mapWithoutState", true, Reply::MapWithoutState, true},
                      ReplyCase{"stateNotABool", true, Reply::StateNotABool, true},
                      ReplyCase{"nothing", true, Reply::Nothing, true},
                      ReplyCase{"hostFails", true, Reply::Fails, false},
                      ReplyCase{"nobodyServes", false, Reply::Map, false}),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(DesktopWindowTest, AWindowThatStaysAsItWasIsBelievedOverTheRequest)
{
    // The host answers with a map saying false, and that outweighs the true that was asked for.
    host->stuck = true;
    runTask(DesktopWindow::setFullscreen(true, QStringLiteral("refused")));
    EXPECT_FALSE(DesktopWindow::fullscreen().value());
    EXPECT_EQ(changes, 0);
}

TEST_F(DesktopWindowTest, AFailedRequestDoesNotStopTheQueue)
{
    host->hold = true;
    host->reply = Reply::Fails;
    auto failing = DesktopWindow::setFullscreen(true, QStringLiteral("fails"));
    auto next = DesktopWindow::setFullscreen(true, QStringLiteral("next"));
    host->release();
    EXPECT_TRUE(waitUntil([&] { return host->held.size() == 1; }));
    // The first request has already failed with the old setting. The second is waiting at its gate
    // and will pick up this one.
    host->reply = Reply::Map;
    host->release();
    runTask(std::move(failing));
    runTask(std::move(next));
    EXPECT_TRUE(DesktopWindow::fullscreen().value());
    EXPECT_EQ(host->calls.size(), 2);
}

TEST_F(DesktopWindowTest, ToggleWhileAnEnterIsPendingAsksTheHostAndRequestsTheOpposite)
{
    host->hold = true;
    auto enter = DesktopWindow::setFullscreen(true, QStringLiteral("enter"));
    auto toggle = DesktopWindow::toggleFullscreen();
    // Already the opposite of the pending enter, although the host has answered nothing yet.
    EXPECT_FALSE(DesktopWindow::wantsFullscreen());

    // The toggle makes two calls in turn, and the second arrives only after the first is answered,
    // so gates are opened as they appear. If nothing arrives in time the loop ends instead of
    // spinning forever.
    while (!toggle.isReady()) {
        if (!waitUntil([&] { return !host->held.empty() || toggle.isReady(); }))
            break;
        if (!host->held.empty())
            host->release();
    }
    runTask(std::move(enter));
    runTask(std::move(toggle));

    EXPECT_EQ(host->calls, (QStringList{"setFullscreen true", "isFullscreen", "setFullscreen false"}));
    EXPECT_FALSE(DesktopWindow::fullscreen().value());
    EXPECT_EQ(changes, 2);
}

TEST_F(DesktopWindowTest, ToggleWithoutAnAnswerToTheQuestionUsesTheKnownState)
{
    host->reply = Reply::Map;
    runTask(DesktopWindow::setFullscreen(true, QStringLiteral("enter")));
    // With the question refused, only the last known state, fullscreen, is left to take the
    // opposite of.
    host->refuse = true;
    runTask(DesktopWindow::toggleFullscreen(QStringLiteral("keys")));
    // isFullscreen and setFullscreen both failed: asked for windowed, nothing published.
    EXPECT_EQ(host->calls, (QStringList{"setFullscreen true", "isFullscreen", "setFullscreen false"}));
    EXPECT_TRUE(DesktopWindow::fullscreen().value());
}

TEST_F(DesktopWindowTest, IsFullscreenAnswersAfterEarlierRequestsWithWhatTheHostSays)
{
    host->hold = true;
    auto enter = DesktopWindow::setFullscreen(true, QStringLiteral("enter"));
    auto question = DesktopWindow::isFullscreen();
    host->release();
    EXPECT_TRUE(waitUntil([&] { return host->held.size() == 1; }));
    // Meanwhile the user left fullscreen without the host telling us.
    host->windowFullscreen = false;
    // The question is answered with the value at this moment, false. The answer must also correct
    // the published state, which the enter had set to true.
    host->release();
    runTask(std::move(enter));
    EXPECT_FALSE(runTask(std::move(question)));
    EXPECT_FALSE(DesktopWindow::fullscreen().value());
    EXPECT_EQ(host->calls, (QStringList{"setFullscreen true", "isFullscreen"}));

    host.reset();
    // With no host to ask, the call does not fail but answers the known state.
    EXPECT_FALSE(runTask(DesktopWindow::isFullscreen()));
}

TEST_F(DesktopWindowTest, HostNotificationsPublishOnlyRealChanges)
{
    // Each row starts from the state the row before left. Only the first and last change it: the
    // second repeats true, and the two without a readable state are ignored. This gives the two
    // changes counted below.
    const std::vector<std::pair<QVariant, bool>> notifications = {
        {QVariantMap{{"fullscreen", true}, {"detail", "user"}}, true},
        {true, true},
        {QVariantMap{{"detail", "no state"}}, true},
        {QVariant(QStringLiteral("garbage")), true},
        {false, false},
    };
    for (const auto &[notification, state] : notifications) {
        host->userSets(notification);
        EXPECT_EQ(DesktopWindow::fullscreen().value(), state) << notification.toString().toStdString();
    }
    EXPECT_EQ(changes, 2);

    // A second host end, used only for sending, because userSets() can send nothing but
    // fullscreenChanged.
    const MethodChannel hostEnd(DesktopWindow::kChannel, MethodChannel::End::Host);
    try {
        runTask(hostEnd.invokeMethod(QStringLiteral("somethingElse")));
        ADD_FAILURE() << "an unknown host call was answered";
    } catch (const MethodChannelError &e) {
        EXPECT_EQ(e.kind(), MethodChannelError::Kind::NotImplemented);
        EXPECT_EQ(e.message(), QStringLiteral("zelvoview/window: somethingElse"));
    }
}

TEST_F(DesktopWindowTest, KeepAwakeSwallowsFailuresWhileTheQuitCallsReportThem)
{
    runTask(DesktopWindow::setKeepSystemAwake(true));
    runTask(DesktopWindow::setQuitInProgress(true));
    runTask(DesktopWindow::exitNow());
    EXPECT_EQ(host->calls, (QStringList{"setKeepSystemAwake true", "setQuitInProgress true", "exitNow"}));

    host->refuse = true;
    EXPECT_NO_THROW(runTask(DesktopWindow::setKeepSystemAwake(false)));
    EXPECT_THROW(runTask(DesktopWindow::setQuitInProgress(false)), MethodChannelError);

    // A missing host must divide the calls the same way as a refusing one: keep-awake carries on,
    // while the caller of exitNow() learns that the process is not ending.
    host.reset();
    EXPECT_NO_THROW(runTask(DesktopWindow::setKeepSystemAwake(false)));
    EXPECT_THROW(runTask(DesktopWindow::exitNow()), MethodChannelError);
}

TEST_F(DesktopWindowTest, ThePlayersFullscreenHoldsGoThroughTheQueue)
{
    PlayerFullscreen::setWindow(&DesktopWindow::fullscreenWindow());
    const auto hold = PlayerFullscreen::enter();
    // Waits for the published state, so the enter has been answered before leave() is called.
    EXPECT_TRUE(waitUntil([] { return DesktopWindow::fullscreen().value(); }));
    PlayerFullscreen::leave();
    EXPECT_TRUE(waitUntil([] { return !DesktopWindow::fullscreen().value(); }));
    // PlayerFullscreen keeps its window for the whole process, so it is detached before the next
    // test.
    PlayerFullscreen::setWindow(nullptr);
    EXPECT_EQ(host->calls, (QStringList{"setFullscreen true", "setFullscreen false"}));
}

} // namespace
