/*
 * Runs PbMpvSampler against real libmpv cores and checks its life from start to end: what the
 * batches hold, what once() answers, and how the thread ends on request, after a failed start,
 * with its core or by an exception. A test makes a core, hands a client handle to start(), waits
 * with the run_task helpers and finally lets the core go. The static counts of running threads and
 * live cores are shared by the tests, so each compares them with a value taken at its start or
 * first waits for zero.
 */
#include "player/pb_mpv_sampler.h"

#include "player/mpv_core.h"

#include "support/run_task.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>

#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <stdexcept>

namespace zv {
namespace {

using namespace std::chrono_literals;

// A core with nothing loaded: enough for libmpv to answer properties.
struct SamplerCore
{
    // Null video and audio outputs let the core run without a display or a sound device. The tests
    // check core before they call client(), which dereferences it.
    SamplerCore() : core(MpvCore::create({{"vo", "null"}, {"ao", "null"}})) {}
    mpv_handle *client() const { return core->createClient("pbdiag"); }
    std::unique_ptr<MpvCore> core;
};

PbMpvSampler::Options fastSampling()
{
    PbMpvSampler::Options o;
    // Eleven batches then take a little over half a second. The interval of the slow list keeps
    // its default, which the first test expects to be ten.
    o.periodMs = 50;
    return o;
}

// A name that is not in the batch also gives nullopt, so that result alone does not prove the
// property was asked for; the name lists are compared separately.
std::optional<QString> samplerValue(const PbHelperBatch &batch, const QString &name)
{
    for (const auto &[n, v] : batch.values)
        if (n == name)
            return v;
    return std::nullopt;
}

// Keeps order and duplicates, so comparing the lists checks the reading order as well.
QStringList samplerNames(const PbHelperBatch &batch)
{
    QStringList names;
    for (const auto &entry : batch.values)
        names.append(entry.first);
    return names;
}

// Linux lists each thread of the process under /proc/self/task. Its comm file ends with a newline,
// hence the trim. A thread may end between the listing and the open, so a file that does not open
// is passed over.
bool samplerThreadIsNamed(const QByteArray &name)
{
    const QDir tasks(QStringLiteral("/proc/self/task"));
    for (const QString &task : tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile comm(tasks.filePath(task + QStringLiteral("/comm")));
        if (comm.open(QIODevice::ReadOnly) && comm.readAll().trimmed() == name)
            return true;
    }
    return false;
}

// Wall clock time, so that it can be compared with the atMicros of a batch.
std::int64_t samplerWallMicros()
{
    return std::chrono::duration_cast<std::chrono::microseconds>(
               std::chrono::system_clock::now().time_since_epoch()).count();
}

TEST(PbMpvSamplerTest, BatchesCarryTheSlowListFirstAndEveryTenthAfter)
{
    SamplerCore c;
    ASSERT_TRUE(c.core);
    const int threadsBefore = PbMpvSampler::runningThreads();
    std::vector<PbHelperBatch> batches;
    int dead = 0;
    const std::int64_t startedAt = samplerWallMicros();
    // The callbacks hold references to locals of the test, which are declared before the sampler
    // and so outlive it.
    auto sampler = test::runTask(PbMpvSampler::start(
        c.client(), [&](PbHelperBatch b) { batches.push_back(std::move(b)); }, [&] { ++dead; }, fastSampling()));
    ASSERT_TRUE(sampler);
    EXPECT_FALSE(sampler->isDead());
    EXPECT_EQ(PbMpvSampler::runningThreads(), threadsBefore + 1);
    EXPECT_TRUE(samplerThreadIsNamed("pbdiag-mpv"));

    ASSERT_TRUE(test::waitUntil([&] { return batches.size() >= 11; }, 5s));
    test::runTask(sampler->stop());
    EXPECT_TRUE(sampler->isDead());
    EXPECT_EQ(dead, 0) << "a stop on request is no death";

    const QStringList all = PbMpvSampler::perSecondProps() + PbMpvSampler::slowProps();
    // Fixes the total, so a property added or dropped has to be a deliberate change here too.
    ASSERT_EQ(all.size(), 25);
    for (std::size_t i = 0; i < 11; ++i) {
        // Batches 0 and 10 carry both lists, 1 to 9 only the per-second one; eleven batches are
        // the fewest that show the slow list coming back.
        const bool slow = i == 0 || i == 10;
        EXPECT_EQ(samplerNames(batches[i]), slow ? all : PbMpvSampler::perSecondProps()) << "batch " << i;
        EXPECT_GE(batches[i].readMicros, 0);
        if (i > 0) {
            EXPECT_GE(batches[i].atMicros, batches[i - 1].atMicros);
        }
    }
    // The period is 50,000 microseconds; 5,000 are allowed for timer inaccuracy.
    EXPECT_GE(batches[0].atMicros - startedAt, 45'000) << "the first batch comes one period after ready";
    EXPECT_EQ(samplerValue(batches[0], QStringLiteral("pause")), QStringLiteral("no"));
    EXPECT_EQ(samplerValue(batches[0], QStringLiteral("time-pos")), std::nullopt) << "nothing is playing";

    const std::size_t afterStop = batches.size();
    // Four periods long, so a thread still sampling would have delivered more batches by now.
    test::spin(200);
    EXPECT_EQ(batches.size(), afterStop);
    EXPECT_TRUE(test::waitUntil([&] { return PbMpvSampler::runningThreads() == threadsBefore; }, 2s));
    test::runTask(c.core->shutdown(5s));
}

TEST(PbMpvSamplerTest, OnceReadsTheOncePropsAndAnswersNothingOnceStopped)
{
    const int coresBefore = MpvCore::liveCores();
    SamplerCore c;
    ASSERT_TRUE(c.core);
    int dead = 0;
    // An empty batch callback is allowed: the thread runs and answers once() all the same.
    auto sampler = test::runTask(PbMpvSampler::start(c.client(), {}, [&] { ++dead; }, fastSampling()));
    ASSERT_TRUE(sampler);

    const auto once = test::runTask(sampler->once());
    ASSERT_TRUE(once);
    EXPECT_EQ(samplerNames(*once), PbMpvSampler::onceProps());
    EXPECT_EQ(once->values.size(), 24);
    EXPECT_TRUE(samplerValue(*once, QStringLiteral("mpv-version")).value_or(QString()).startsWith(QStringLiteral("mpv")));
    EXPECT_EQ(samplerValue(*once, QStringLiteral("current-vo")), std::nullopt) << "no video output before a file";
    EXPECT_GT(once->atMicros, 0);

    test::runTask(sampler->stop());
    EXPECT_TRUE(sampler->isDead());
    QElapsedTimer clock;
    clock.start();
    // After a stop there is no thread to read anything, so the answer is empty, and a second stop
    // has nothing to wait for.
    EXPECT_FALSE(test::runTask(sampler->once()));
    test::runTask(sampler->stop());
    EXPECT_LT(clock.elapsed(), 100) << "both answer at once after the stop";
    EXPECT_EQ(dead, 0);
    test::runTask(c.core->shutdown(5s));
    // A core stays alive while a client handle is open, so the count returns only if the thread
    // destroyed its own.
    EXPECT_EQ(MpvCore::liveCores(), coresBefore) << "the stopped thread let its handle go";
}

TEST(PbMpvSamplerTest, StartWithoutAHandleGivesNoneAtOnce)
{
    const int threadsBefore = PbMpvSampler::runningThreads();
    QElapsedTimer clock;
    clock.start();
    // A null handle ends the start before a thread is made, as the unchanged thread count shows.
    EXPECT_FALSE(test::runTask(PbMpvSampler::start(nullptr, {}, {})));
    EXPECT_LT(clock.elapsed(), 100);
    EXPECT_EQ(PbMpvSampler::runningThreads(), threadsBefore);
}

TEST(PbMpvSamplerTest, AThreadNotReadyInThreeSecondsIsGivenUpAndStillFreesItsHandle)
{
    const int coresBefore = MpvCore::liveCores();
    const int threadsBefore = PbMpvSampler::runningThreads();
    SamplerCore c;
    ASSERT_TRUE(c.core);
    std::promise<void> release;
    PbMpvSampler::Options held = fastSampling();
    // The thread blocks here until the promise is set. share() turns the move-only future into a
    // copyable one, so the lambda can be copied along with the options.
    held.atThreadStart = [gate = release.get_future().share()] { gate.wait(); };
    int batches = 0;
    int dead = 0;

    QElapsedTimer clock;
    clock.start();
    auto sampler = test::runTask(PbMpvSampler::start(
        c.client(), [&](PbHelperBatch) { ++batches; }, [&] { ++dead; }, held));
    EXPECT_FALSE(sampler);
    // The bounds enclose the three second limit with some room for scheduling.
    EXPECT_GE(clock.elapsed(), 2900);
    EXPECT_LT(clock.elapsed(), 4000);
    EXPECT_EQ(PbMpvSampler::runningThreads(), threadsBefore + 1) << "a thread cannot be killed";

    // The core cannot go while the held thread keeps its handle.
    auto shutdown = c.core->shutdown(10s);
    test::spin(200);
    EXPECT_EQ(MpvCore::liveCores(), coresBefore + 1);

    // Has to come before the shutdown is awaited, which otherwise could not finish while the
    // blocked thread holds its handle.
    release.set_value();
    EXPECT_TRUE(test::waitUntil([&] { return PbMpvSampler::runningThreads() == threadsBefore; }, 3s));
    test::runTask(std::move(shutdown));
    EXPECT_EQ(MpvCore::liveCores(), coresBefore);
    // The late thread must see that it was given up: it ends without sampling and without calling
    // back.
    EXPECT_EQ(batches, 0);
    EXPECT_EQ(dead, 0) << "no sampler was made";
}

TEST(PbMpvSamplerTest, EndingUnaskedCallsOnDeadOnceAndAnswersPendingOnceWithNothing)
{
    const int coresBefore = MpvCore::liveCores();
    const int threadsBefore = PbMpvSampler::runningThreads();

    // The client's core shuts down under the running thread.
    {
        SamplerCore c;
        ASSERT_TRUE(c.core);
        int dead = 0;
        auto sampler = test::runTask(PbMpvSampler::start(c.client(), {}, [&] { ++dead; }, fastSampling()));
        ASSERT_TRUE(sampler);
        test::runTask(c.core->shutdown(5s));
        ASSERT_TRUE(test::waitUntil([&] { return sampler->isDead(); }, 3s));
        // Waited for separately, because the sampler may count as dead before the callback has
        // run.
        EXPECT_TRUE(test::waitUntil([&] { return dead == 1; }, 1s));
        EXPECT_FALSE(test::runTask(sampler->once()));
        test::runTask(sampler->stop());
        // Leaves time for a wrong second call of the callback to arrive before the count is
        // checked.
        test::spin(100);
        EXPECT_EQ(dead, 1);
        EXPECT_EQ(MpvCore::liveCores(), coresBefore);
    }

    // The thread fails while a once request waits for it.
    {
        SamplerCore c;
        ASSERT_TRUE(c.core);
        int dead = 0;
        // Atomic because the test sets it while the sampling thread reads it.
        std::atomic<bool> crash{false};
        PbMpvSampler::Options crashing = fastSampling();
        // Throws only once the flag is set, so the start still succeeds. The sampler has to catch
        // the exception in its thread, since one that escapes a thread ends the whole process.
        crashing.atEachTurn = [&crash] {
            if (crash)
                throw std::runtime_error("sampling thread failed");
        };
        auto sampler = test::runTask(PbMpvSampler::start(c.client(), {}, [&] { ++dead; }, crashing));
        ASSERT_TRUE(sampler);
        crash = true;
        QElapsedTimer clock;
        clock.start();
        EXPECT_FALSE(test::runTask(sampler->once()));
        EXPECT_LT(clock.elapsed(), 1000) << "answered by the thread's end, not by the time limit";
        EXPECT_TRUE(sampler->isDead());
        EXPECT_EQ(dead, 1);
        test::runTask(c.core->shutdown(5s));
        EXPECT_EQ(MpvCore::liveCores(), coresBefore);
    }
    EXPECT_TRUE(test::waitUntil([&] { return PbMpvSampler::runningThreads() == threadsBefore; }, 2s));
}

// Also run under AddressSanitizer (ctest label "asan").
TEST(PbMpvSamplerTest, DisposingManyCoresMidReadLeavesNothingBehind)
{
    // Cores from earlier tests may still be closing. This test checks for zero, not for a
    // difference, so it must begin with none.
    test::runTask(MpvCore::waitUntilNoCores(5s));
    ASSERT_EQ(MpvCore::liveCores(), 0);
    ASSERT_EQ(PbMpvSampler::runningThreads(), 0);

    struct Entry
    {
        std::unique_ptr<MpvCore> core;
        std::shared_ptr<PbMpvSampler> sampler;
        int batches = 0;
        int dead = 0;
        bool asked = false; // stopped or dropped before its core went
    };
    // Sized once and not grown: the callbacks keep references to the elements, which a
    // reallocation would leave dangling.
    std::vector<Entry> entries(50);
    PbMpvSampler::Options busy;
    // Such a short period makes it likely that cores go away in the middle of a read.
    busy.periodMs = 2;
    busy.slowEvery = 3;
    for (auto &e : entries) {
        e.core = MpvCore::create({{"vo", "null"}, {"ao", "null"}});
        ASSERT_TRUE(e.core);
        e.sampler = test::runTask(PbMpvSampler::start(
            e.core->createClient("pbdiag"), [&e](PbHelperBatch) { ++e.batches; }, [&e] { ++e.dead; }, busy));
        ASSERT_TRUE(e.sampler);
    }
    ASSERT_TRUE(test::waitUntil([&] {
        return std::all_of(entries.begin(), entries.end(), [](const Entry &e) { return e.batches >= 2; });
    }, 10s));

    // The tasks are collected first and awaited later, so that the stops, requests and shutdowns
    // of all entries overlap.
    std::vector<QCoro::Task<void>> stops;
    std::vector<QCoro::Task<std::optional<PbHelperBatch>>> onces;
    std::vector<QCoro::Task<void>> shutdowns;
    // The remainders mix the ways to end. Entry 0 is stopped, dropped and its core released; 1 has
    // a request pending while its core shuts down; 2 only loses its core; 10 is dropped with its
    // request still open.
    for (std::size_t i = 0; i < entries.size(); ++i) {
        Entry &e = entries[i];
        if (i % 3 == 0) {
            stops.push_back(e.sampler->stop());
            e.asked = true;
        } else if (i % 3 == 1) {
            onces.push_back(e.sampler->once());
        }
        if (i % 5 == 0) {
            e.sampler.reset();
            e.asked = true;
        }
        if (i % 4 == 0)
            e.core.reset(); // let go without waiting
        else
            shutdowns.push_back(e.core->shutdown(10s));
    }
    for (auto &t : stops)
        test::runTask(std::move(t));
    for (auto &t : onces)
        test::runTask(std::move(t));
    for (auto &t : shutdowns)
        test::runTask(std::move(t));

    // Cores released by reset() have no task to await, so the live count is watched instead. The
    // outer limit is longer, so the inner one runs out first.
    test::runTask(MpvCore::waitUntilNoCores(20s), 30s);
    EXPECT_EQ(MpvCore::liveCores(), 0);
    EXPECT_TRUE(test::waitUntil([] { return PbMpvSampler::runningThreads() == 0; }, 10s))
        << PbMpvSampler::runningThreads() << " sampling threads left";
    test::spin(50);
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const Entry &e = entries[i];
        // A sampler that was stopped or dropped must stay silent, like entry 0 or 5. One that
        // merely lost its core, like entry 2, reports its death exactly once.
        EXPECT_EQ(e.dead, e.asked ? 0 : 1) << "sampler " << i;
        if (e.sampler) {
            EXPECT_TRUE(e.sampler->isDead()) << "sampler " << i;
        }
    }
    entries.clear();
}

} // namespace
} // namespace zv
