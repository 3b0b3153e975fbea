/*
 * Tests who decides when the host is told to terminate, and how the process ends at once.
 * LifecycleEnd plays the app on the lifecycle channel and gives one fixed answer, while a counter
 * stands in for quitting the application. The table shows that only a clear "cancel" from the app
 * stops the quit; a failure or an unknown answer does not. The last test lets a forked child die
 * for real and checks its status and the file it left.
 */
#include "runner/quit_control.h"

#include "core/async/clock.h"
#include "support/run_task.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <optional>

using namespace zv;
using namespace zv::host;

namespace {

// NotServed means that no handler is installed at all, unlike Fails and Unknown, where the app is
// asked and gives no usable answer.
enum class AppAnswer { NotServed, Exit, Cancel, Fails, Unknown };

// The app's end of the lifecycle channel, answering after a turn of the loop the way a quit
// sequence that asks something first would.
class LifecycleEnd
{
public:
    explicit LifecycleEnd(AppAnswer answer) : m_channel(QuitControl::kLifecycleChannel, MethodChannel::End::App)
    {
        if (answer != AppAnswer::NotServed)
            m_channel.setMethodCallHandler([this, answer](const QString &method, const QVariant &) {
                // Counted before the coroutine starts, so even an answer that fails later shows as
                // one question.
                ++asked;
                return decide(method, answer);
            });
    }
    // The handler captures this, so it has to be taken off the channel before the object is gone.
    ~LifecycleEnd() { m_channel.setMethodCallHandler({}); }

    int asked = 0;

private:
    // Static and with its parameters by value: the coroutine keeps its own copies across the wait
    // and touches neither the caller's reference nor the object.
    static QCoro::Task<QVariant> decide(QString method, AppAnswer answer)
    {
        co_await zv::timerWait(std::chrono::milliseconds(1));
        if (method != QuitControl::kRequestAppExit)
            throw MethodChannelError::notImplemented(QuitControl::kLifecycleChannel, method);
        switch (answer) {
        case AppAnswer::Exit:
            co_return QStringLiteral("exit");
        case AppAnswer::Cancel:
            co_return QStringLiteral("cancel");
        case AppAnswer::Unknown:
            // A number where the host expects one of two strings, which stands for any reply it
            // can't read.
            co_return 42;
        case AppAnswer::Fails:
            throw std::runtime_error("confirm failed");
        case AppAnswer::NotServed:
            break;
        }
        co_return QVariant();
    }

    MethodChannel m_channel;
};

struct TerminationCase
{
    const char *name;
    AppAnswer answer;
    bool quitInProgress;
    int asked;
    bool quits;
};

void PrintTo(const TerminationCase &c, std::ostream *os)
{
    *os << c.name;
}

class TerminationRequests : public ::testing::TestWithParam<TerminationCase>
{
};

TEST_P(TerminationRequests, GoToTheAppUnlessTheQuitIsRunning)
{
    const TerminationCase &c = GetParam();
    LifecycleEnd app(c.answer);
    QuitControl quit;
    int quits = 0;
    quit.setQuitApplication([&] { ++quits; });
    // Set before the request, because the flag is what makes requestTermination ignore it without
    // asking the app.
    quit.setQuitInProgress(c.quitInProgress);

    quit.requestTermination(QStringLiteral("signal 15"));
    // Long enough for the 1 ms answer to arrive. The cases that expect no quit need the wait too,
    // or they would pass before anything could happen.
    test::spin(30);
    EXPECT_EQ(app.asked, c.asked);
    EXPECT_EQ(quits, c.quits ? 1 : 0);
}

INSTANTIATE_TEST_SUITE_P(
    Table, TerminationRequests,
    ::testing::Values(
        // Until the app serves its quit sequence, the host quits by itself.
        TerminationCase{"not_served_quits", AppAnswer::NotServed, false, 0, true},
        TerminationCase{"app_answers_exit", AppAnswer::Exit, false, 1, true},
        TerminationCase{"app_answers_cancel", AppAnswer::Cancel, false, 1, false},
        TerminationCase{"app_fails_quits", AppAnswer::Fails, false, 1, true},
        TerminationCase{"unknown_answer_quits", AppAnswer::Unknown, false, 1, true},
        TerminationCase{"ignored_while_quitting", AppAnswer::Exit, true, 0, false},
        TerminationCase{"ignored_while_quitting_even_unserved", AppAnswer::NotServed, true, 0, false}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(QuitControl, ExitNowCleansUpAndEndsTheProcessWithItsStatus)
{
    // Forking keeps the temporary folder the same in the dying process and here.
    GTEST_FLAG_SET(death_test_style, "fast");
    QTemporaryDir dir;
    const QString marker = dir.filePath(QStringLiteral("cleaned"));
    // Runs in the forked child only, so the clean-up hook and the exit handler never touch the
    // test process itself.
    const auto dieCleanly = [&marker] {
        QuitControl quit;
        quit.setBeforeExit([&marker] {
            QFile f(marker);
            f.open(QIODevice::WriteOnly);
        });
        // Exit handlers do not run: this one would change the status.
        std::atexit([] { std::_Exit(99); });
        quit.exitNow(7);
    };
    // Status 7 proves two things: exitNow ended the process itself, and the handler that would
    // have turned the status into 99 did not run.
    EXPECT_EXIT(dieCleanly(), ::testing::ExitedWithCode(7), "");
    // The child wrote this file, and a file outlives it, so the parent can see that the clean-up
    // ran.
    EXPECT_TRUE(QFile::exists(marker));
}

} // namespace
