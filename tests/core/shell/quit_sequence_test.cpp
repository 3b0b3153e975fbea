/*
 * Drives the quit sequence on fake time and checks what happens in which order. A request turns
 * busy on, asks for confirmation if one is registered, starts the steps together, closes the
 * database once they have ended or run out of time, calls the hard exit, turns busy off and
 * answers Exit; a refusal goes straight to busy off and Cancel. The fixture's hooks write to a
 * timeline as "name@milliseconds". settle() moves the clock until the answer is there, but waits
 * in real time while a real database closes.
 */
#include "core/shell/quit_sequence.h"

#include "core/async/clock.h"
#include "data/database/app_database.h"
#include "data/database/database_error.h"
#include "data/db_test_util.h"
#include "shell_test_util.h"
#include "support/run_task.h"

#include <gtest/gtest.h>

#include <optional>

using namespace zv;
using namespace zv::test;
using Answer = QuitSequence::Answer;

namespace {

class QuitSequenceTest : public DbTest
{
protected:
    QuitSequenceTest()
    {
        quit.setBusy([this](bool on) {
            return noteThenFinish(&timeline, on ? QStringLiteral("busy on") : QStringLiteral("busy off"));
        });
        // Returns instead of ending the process, so the sequence carries on to busy off and an
        // answer. m_db is tested first, so db() is not called where there is no database.
        quit.setHardExit([this] {
            return noteThenFinish(&timeline, m_db && db().isClosed() ? QStringLiteral("exitNow, database closed")
                                                                     : QStringLiteral("exitNow"));
        });
        quit.setEngineExit([this] { timeline.note(QStringLiteral("engine exit")); });
    }
    ~QuitSequenceTest() override
    {
        // Steps held at a gate get to finish here, while the timeline they write to still exists;
        // members are destroyed after this body.
        for (Gate *gate : {&stepGate, &databaseGate})
            gate->open();
    }

    void addTimedStep(const QString &name, int ms)
    {
        quit.addStep(name, [this, name, ms] { return timedStep(&timeline, &clock, name, ms); });
    }
    void addHangingStep(const QString &name)
    {
        quit.addStep(name, [this, name] { return hangingStep(&timeline, &stepGate, name); });
    }
    // The real database file, opened, its close registered as the database step.
    void useRealDatabase()
    {
        runTask(db().getSettings());
        QuitStep step = db().quitStep();
        // The capture copies the old run before the assignment replaces it, so the wrapper calls
        // the real close and not itself.
        step.run = [this, close = step.run] { return closeForReal(&m_realCloseRunning, close); };
        quit.setDatabase(std::move(step));
    }
    void useHangingDatabase()
    {
        // The limit belongs to the database step itself: its 8 seconds start when the database's
        // turn comes, not with the request.
        quit.setDatabase({QStringLiteral("database"), std::chrono::seconds(8),
                          [this] { return hangingStep(&timeline, &databaseGate, QStringLiteral("database")); }});
    }
    // Moves fake time on until the request is answered. The real database closes on its worker
    // thread in real time, so fake time stands still while it does.
    Answer settle(QCoro::Task<Answer> request, int maxMs = 30'000)
    {
        std::optional<Answer> answer;
        auto collect = [](QCoro::Task<Answer> t, std::optional<Answer> *out) -> QCoro::Task<void> {
            *out = co_await std::move(t);
        }(std::move(request), &answer);
        for (int ms = 0; !answer && ms <= maxMs;) {
            if (m_realCloseRunning) {
                // The close depends on a worker thread; moving fake time here could use up its
                // limit before the thread is done, and would shift the times the tests compare.
                if (!waitUntil([&] { return answer.has_value() || !m_realCloseRunning; }))
                    break;
                continue;
            }
            clock.advanceMs(100);
            ms += 100;
        }
        EXPECT_TRUE(answer.has_value()) << "the quit sequence did not answer";
        return answer.value_or(Answer::Cancel);
    }

    static QCoro::Task<void> closeForReal(bool *running, std::function<QCoro::Task<void>()> close)
    {
        *running = true;
        // The flag has to drop on failure too, or settle() would go on holding fake time still.
        // The error is passed on for the sequence to handle.
        try {
            auto closing = close();
            co_await std::move(closing);
        } catch (...) {
            *running = false;
            throw;
        }
        *running = false;
    }

    FakeClock clock;
    Timeline timeline{clock};
    QuitSequence quit{clock};
    Gate stepGate;
    Gate databaseGate;
    bool m_realCloseRunning = false;
};

TEST_F(QuitSequenceTest, WithoutAConfirmationEveryStepStartsAtOnceAndTheDatabaseClosesLastBeforeTheExit)
{
    addTimedStep(QStringLiteral("recorder"), 2000);
    // Two steps may share a name; both run and neither replaces the other.
    addTimedStep(QStringLiteral("player"), 5000);
    addTimedStep(QStringLiteral("player"), 1000);
    useRealDatabase();

    EXPECT_EQ(settle(quit.handleExitRequest()), Answer::Exit);

    // The exit comes at 5000, the length of the longest step, not at 2000 + 5000 + 1000 = 8000,
    // because the steps run side by side. The real close adds nothing, as fake time stands still
    // for it.
    EXPECT_EQ(timeline.events, (QStringList{"busy on@0", "start recorder@0", "start player@0", "start player@0",
                                            "end player@1000", "end recorder@2000", "end player@5000",
                                            "exitNow, database closed@5000", "busy off@5000"}));
    EXPECT_THROW(runTask(db().getSettings()), DatabaseError);
    EXPECT_FALSE(quit.hasDatabase());
}

struct HangCase
{
    const char *name;
    bool stepHangs;
    bool databaseHangs;
    const char *exitAt;
    QStringList logLines;
};

class QuitSequenceHangs : public QuitSequenceTest, public ::testing::WithParamInterface<HangCase>
{
};

TEST_P(QuitSequenceHangs, EachHangIsAbandonedAtItsLimitAndTheExitStillComes)
{
    const HangCase &c = GetParam();
    addTimedStep(QStringLiteral("player"), 1000);
    if (c.stepHangs)
        addHangingStep(QStringLiteral("recorder"));
    if (c.databaseHangs)
        useHangingDatabase();
    else
        useRealDatabase();
    LogCapture log;

    EXPECT_EQ(settle(quit.handleExitRequest()), Answer::Exit);

    EXPECT_TRUE(timeline.events.contains(QString::fromLatin1(c.exitAt))) << timeline.events.join(", ").toStdString();
    EXPECT_EQ(log.matching(QStringLiteral("DesktopExit: ")), c.logLines);
    // What finishes after its limit changes nothing any more.
    stepGate.open();
    databaseGate.open();
    EXPECT_EQ(timeline.events.filter(QStringLiteral("exitNow")).size(), 1);
}

// A step gets 12000 ms and the database its own 8000. In "database" the player ends at 1000 and
// the close is given up at 1000 + 8000 = 9000; in "both" the database starts only after the
// recorder is abandoned, so the exit comes at 12000 + 8000 = 20000.
INSTANTIATE_TEST_SUITE_P(
    Limits, QuitSequenceHangs,
    ::testing::Values(
        HangCase{"nothing", false, false, "exitNow, database closed@1000", {}},
        HangCase{"step", true, false, "exitNow, database closed@12000",
                 {"DesktopExit: recorder did not finish in 12000 ms; closing anyway"}},
        HangCase{"database", false, true, "exitNow@9000",
                 {"DesktopExit: database did not finish in 8000 ms; closing anyway"}},
        HangCase{"both", true, true, "exitNow@20000",
                 {"DesktopExit: recorder did not finish in 12000 ms; closing anyway",
                  "DesktopExit: database did not finish in 8000 ms; closing anyway"}}),
    [](const auto &info) { return std::string(info.param.name); });

// The co_return is not reached but makes this a coroutine, so the error is kept in the task and
// comes out when that is awaited, not at the call.
QCoro::Task<void> refusedBusy(bool)
{
    throw MethodChannelError::notImplemented(QStringLiteral("zelvoview/window"), QStringLiteral("setQuitInProgress"));
    co_return;
}

QCoro::Task<void> refusedExit()
{
    throw MethodChannelError::notImplemented(QStringLiteral("zelvoview/window"), QStringLiteral("exitNow"));
    co_return;
}

TEST_F(QuitSequenceTest, FailingStepsAndAnAbsentHostAreLoggedAndTheSequenceGoesOn)
{
    quit.addStep(QStringLiteral("player"), [this] { return failingStep(&timeline, &clock, QStringLiteral("player")); });
    // Without a co_ keyword this is a plain function that throws from the call itself, before any
    // task exists. The sequence must catch that too and still run recorder.
    quit.addStep(QStringLiteral("radio"), []() -> QCoro::Task<void> { throw std::logic_error("not even started"); });
    addTimedStep(QStringLiteral("recorder"), 300);
    quit.setBusy(&refusedBusy);
    quit.setHardExit(&refusedExit);
    useRealDatabase();
    LogCapture log;

    EXPECT_EQ(settle(quit.handleExitRequest()), Answer::Exit);

    // radio is logged ahead of player although it was added later. A refused hard exit does not
    // change the answer: it is still Exit, which leaves ending the app to the engine.
    EXPECT_EQ(log.matching(QStringLiteral("DesktopExit: ")),
              (QStringList{"DesktopExit: setBusy(true) failed (zv::MethodChannelError)",
                           "DesktopExit: radio failed (std::logic_error); closing anyway",
                           "DesktopExit: player failed (std::runtime_error); closing anyway",
                           "DesktopExit: hard exit failed (zv::MethodChannelError); leaving it to the engine",
                           "DesktopExit: setBusy(false) failed (zv::MethodChannelError)"}));
    EXPECT_TRUE(timeline.events.contains(QStringLiteral("end recorder@300")));
    EXPECT_TRUE(db().isClosed());
}

// None registers no confirmation at all; Close and Stay answer true and false; Throws fails in
// place of an answer.
enum class Dialog { None, Close, Stay, Throws };

QCoro::Task<bool> answerDialog(Timeline *timeline, Dialog dialog)
{
    timeline->note(QStringLiteral("asked"));
    if (dialog == Dialog::Throws)
        throw std::runtime_error("shell gone");
    co_return dialog == Dialog::Close;
}

struct ConfirmCase
{
    const char *name;
    Dialog dialog;
    Answer answer;
    QStringList events;
    QStringList logLines;
};

class QuitSequenceConfirm : public QuitSequenceTest, public ::testing::WithParamInterface<ConfirmCase>
{
};

TEST_P(QuitSequenceConfirm, TheShellsAnswerDecides)
{
    const ConfirmCase &c = GetParam();
    addTimedStep(QStringLiteral("recorder"), 0);
    if (c.dialog != Dialog::None)
        quit.setConfirm([this, d = c.dialog] { return answerDialog(&timeline, d); });
    LogCapture log;

    EXPECT_EQ(settle(quit.handleExitRequest()), c.answer);

    EXPECT_EQ(timeline.events, c.events);
    EXPECT_EQ(log.matching(QStringLiteral("DesktopExit: ")), c.logLines);
}

// Busy is on before the question is asked and goes off after a refusal too, where no step has
// started. A failed question counts as consent, so a broken dialog cannot keep the app from
// closing.
INSTANTIATE_TEST_SUITE_P(
    Answers, QuitSequenceConfirm,
    ::testing::Values(
        ConfirmCase{"noShell", Dialog::None, Answer::Exit,
                    {"busy on@0", "start recorder@0", "end recorder@0", "exitNow@0", "busy off@0"}, {}},
        ConfirmCase{"close", Dialog::Close, Answer::Exit,
                    {"busy on@0", "asked@0", "start recorder@0", "end recorder@0", "exitNow@0", "busy off@0"}, {}},
        ConfirmCase{"stay", Dialog::Stay, Answer::Cancel, {"busy on@0", "asked@0", "busy off@0"}, {}},
        ConfirmCase{"shellFails", Dialog::Throws, Answer::Exit,
                    {"busy on@0", "asked@0", "start recorder@0", "end recorder@0", "exitNow@0", "busy off@0"},
                    {"DesktopExit: confirm failed (std::runtime_error); closing"}}),
    [](const auto &info) { return std::string(info.param.name); });

// Reads *close only after the gate opens, so the pointers must stay valid until the task has
// ended.
QCoro::Task<bool> openDialog(Timeline *timeline, Gate *dialog, const bool *close)
{
    timeline->note(QStringLiteral("dialog shown"));
    auto answered = dialog->wait();
    co_await std::move(answered);
    co_return *close;
}

TEST_F(QuitSequenceTest, ARequestWhileTheDialogIsOpenGetsTheSameAnswerFromOneDialog)
{
    addTimedStep(QStringLiteral("recorder"), 0);
    // false has to come first: after an accepted quit there would be no further dialog to test.
    for (const bool close : {false, true}) {
        Gate answered;
        timeline.events.clear();
        auto removeConfirm = quit.setConfirm([this, &answered, &close] { return openDialog(&timeline, &answered, &close); });

        auto first = quit.handleExitRequest();
        // Made while the first request still waits at the gate; it has to join that one instead of
        // showing a second dialog.
        auto second = quit.handleExitRequest();
        answered.open();
        const Answer expected = close ? Answer::Exit : Answer::Cancel;
        EXPECT_EQ(settle(std::move(first)), expected);
        EXPECT_EQ(settle(std::move(second)), expected);
        EXPECT_EQ(timeline.events.filter(QStringLiteral("dialog shown")).size(), 1);
        EXPECT_EQ(timeline.events.filter(QStringLiteral("start recorder")).size(), close ? 1 : 0);
        // The callback refers to answered, which ends with this pass of the loop.
        removeConfirm();
    }
    // Once closing, every later request answers exit at once and runs nothing again.
    timeline.events.clear();
    auto later = quit.handleExitRequest();
    EXPECT_EQ(runTask(std::move(later)), Answer::Exit);
    EXPECT_TRUE(timeline.events.isEmpty()) << timeline.events.join(", ").toStdString();
}

TEST_F(QuitSequenceTest, AfterTheUserStaysTheNextQuitAsksAgain)
{
    int asked = 0;
    bool close = false;
    quit.setConfirm([&asked, &close] {
        ++asked;
        return [](bool answer) -> QCoro::Task<bool> { co_return answer; }(close);
    });
    EXPECT_EQ(settle(quit.handleExitRequest()), Answer::Cancel);
    close = true;
    EXPECT_EQ(settle(quit.handleExitRequest()), Answer::Exit);
    // A refusal is not remembered, unlike an accepted quit, so the question is put once for each
    // of the two requests.
    EXPECT_EQ(asked, 2);
}

TEST_F(QuitSequenceTest, EachRemoverTakesOutOnlyItsOwnRegistration)
{
    auto removeFirst = quit.addStep(QStringLiteral("player"), [this] { return noteThenFinish(&timeline, "first"); });
    auto removeSecond = quit.addStep(QStringLiteral("player"), [this] { return noteThenFinish(&timeline, "second"); });
    quit.addStep(QStringLiteral("player"), [this, &removeSecond] {
        // A step removed while the sequence runs still runs.
        removeSecond();
        return noteThenFinish(&timeline, "third");
    });
    removeFirst();
    // All three steps are called player, so a remover cannot go by name. Using one twice must not
    // take out another step: 3 - 1 = 2 are left.
    removeFirst();
    EXPECT_EQ(quit.stepCount(), 2);

    auto removeOldDatabase = quit.setDatabase({QStringLiteral("database"), std::chrono::seconds(8),
                                               [this] { return noteThenFinish(&timeline, "old database"); }});
    quit.setDatabase({QStringLiteral("database"), std::chrono::seconds(8),
                      [this] { return noteThenFinish(&timeline, "new database"); }});
    // Its registration has already been replaced, so it must leave the newer one alone.
    removeOldDatabase();
    EXPECT_TRUE(quit.hasDatabase());

    auto removeOldConfirm = quit.setConfirm([] { return [] () -> QCoro::Task<bool> { co_return false; }(); });
    quit.setConfirm([] { return []() -> QCoro::Task<bool> { co_return true; }(); });
    removeOldConfirm();

    EXPECT_EQ(settle(quit.handleExitRequest()), Answer::Exit);
    EXPECT_EQ(timeline.events, (QStringList{"busy on@0", "second@0", "third@0", "new database@0", "exitNow@0",
                                            "busy off@0"}));
}

TEST_F(QuitSequenceTest, ExitAppEndsTheEngineOnlyWhenTheDecisionIsExit)
{
    bool close = false;
    quit.setHardExit({});
    quit.setConfirm([&close] { return [](bool answer) -> QCoro::Task<bool> { co_return answer; }(close); });

    quit.exitApp();
    // The result of exitApp() is not used here, so the end of the refused request is recognised by
    // its busy off.
    ASSERT_TRUE(waitUntil([&] { return timeline.events.contains(QStringLiteral("busy off@0")); }));
    EXPECT_FALSE(timeline.events.contains(QStringLiteral("engine exit@0")));

    close = true;
    quit.exitApp();
    ASSERT_TRUE(waitUntil([&] { return timeline.events.contains(QStringLiteral("engine exit@0")); }));
}

TEST_F(QuitSequenceTest, TheLifecycleChannelAnswersTheHostWithTheDecision)
{
    bool close = false;
    quit.setConfirm([&close] { return [](bool answer) -> QCoro::Task<bool> { co_return answer; }(close); });
    quit.serveLifecycle();
    const MethodChannel host(QuitSequence::kLifecycleChannel, MethodChannel::End::Host);

    EXPECT_EQ(runTask(host.invokeMethod(QuitSequence::kRequestAppExit)), QVariant(QStringLiteral("cancel")));
    close = true;
    EXPECT_EQ(runTask(host.invokeMethod(QuitSequence::kRequestAppExit)), QVariant(QStringLiteral("exit")));
    try {
        runTask(host.invokeMethod(QStringLiteral("somethingElse")));
        // Reached only if the call returned, which for an unknown method it must not.
        ADD_FAILURE() << "an unknown method was answered";
    } catch (const MethodChannelError &e) {
        EXPECT_EQ(e.kind(), MethodChannelError::Kind::NotImplemented);
    }
}

} // namespace
