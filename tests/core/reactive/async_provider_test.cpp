// Asynchronous and stream holders: AsyncValue states, superseded builds, pending values.

#include "core/async/clock.h"
#include "core/async/timeout.h"
#include "core/reactive/provider_container.h"
#include "core/reactive/task_outcome.h"

#include <QCoreApplication>
#include <QString>

#include <gtest/gtest.h>

#include <map>
#include <stdexcept>
#include <vector>

namespace zv {
namespace {

using namespace std::chrono_literals;
using test::observe;

// The providers below are constants at namespace scope and cannot capture a fixture, so their
// builds reach the running test's clock and events through these pointers. They own nothing and
// are null between tests.
FakeClock *gClock = nullptr;
Observable<int> *gEvents = nullptr;
std::map<QString, int> counts;

// Loading is tested first because a reloading value is loading and has data at once: it reads
// "loading+probe 1". The last line may dereference because neither loading nor an error is left by
// then.
QString describe(const AsyncValue<QString> &v)
{
    if (v.isLoading())
        return v.hasValue() ? "loading+" + *v.valueOrNull() : QStringLiteral("loading");
    if (v.hasError())
        return "error:" + v.errorText();
    return *v.valueOrNull();
}

const auto playlistId = SettableProvider<int>(1);
// The first build is slow, later ones are quick, so a superseded build ends last.
const auto probe = AsyncProvider<QString>([](Ref ref) -> QCoro::Task<QString> {
                       // ref is a by-value parameter, so the coroutine frame keeps its own copy
                       // across the await.
                       const int id = ref.watch(playlistId);
                       const int build = ++counts["probe"];
                       // Started at 0, the first build ends at 200 ms; one that replaces it at 10
                       // ms ends at 60 ms, well before it.
                       co_await gClock->sleepMs(build == 1 ? 200 : 50);
                       // A superseded build is not cancelled. It wakes up, finds itself out of
                       // date and still returns a value, which the container has to drop.
                       if (!ref.isCurrent())
                           ++counts["outOfDate"];
                       co_return QStringLiteral("probe %1").arg(id);
                   }).named("probeProvider");

const auto instant = AsyncProvider<int>([](Ref) -> QCoro::Task<int> { co_return 7; });

const auto failingProbe = AsyncProvider<int>([](Ref) -> QCoro::Task<int> {
                              co_await gClock->sleepMs(5);
                              throw std::runtime_error("panel refused the line");
                          }).named("failingProbe");
// whenData maps data alone; loading and error states go through unchanged.
const auto doubledProbe = Provider<AsyncValue<int>>([](Ref &ref) {
    return ref.watch(failingProbe).whenData([](int v) { return v * 2; });
});

const auto account = AsyncProvider<int>([](Ref ref) -> QCoro::Task<int> {
    ++counts["account"];
    // Waits for the source's pending value instead of watching its states. "probe 1" has 7
    // characters, hence the 7 in the test.
    const QString probed = co_await ref.watch(probe.future());
    co_return static_cast<int>(probed.size());
});

// Watches more after an await, and marks itself discarded from a dispose hook.
const auto refreshInterval = SettableProvider<int>(1);
const auto repository = AsyncProvider<QString>([](Ref ref) -> QCoro::Task<QString> {
    ++counts["repo"];
    // Shared between the hook and the coroutine frame, since the hook may run while the build is
    // still asleep and either may be released first.
    auto discarded = std::make_shared<bool>(false);
    ref.onDispose([discarded] { *discarded = true; });
    co_await gClock->sleepMs(10);
    if (*discarded) {
        ++counts["discarded"];
        co_return QString();
    }
    // The dependency on refreshInterval starts here, not at the start of the build, so a change
    // made during the sleep causes no rebuild and is simply read as the current value.
    co_return QStringLiteral("ttl %1").arg(ref.watch(refreshInterval));
});

const auto events = StreamProvider<int>([](Ref &ref, StreamSink<int> sink) {
    ++counts["stream"];
    sink.add(gEvents->value()); // the current value first, so watchers never see loading
    // The connection has no receiver object that would end it. Handing it to onDispose cuts it on
    // a rebuild or disposal; otherwise the old sink would go on getting events. A negative value
    // plays the part of a failure.
    ref.onDispose(QObject::connect(gEvents, &ObservableBase::changed, [sink] {
        if (gEvents->value() < 0)
            sink.addError(std::make_exception_ptr(std::runtime_error("stream broke")));
        else
            sink.add(gEvents->value());
    }));
});

class ReactiveAsync : public ::testing::Test
{
protected:
    void SetUp() override
    {
        counts.clear();
        gClock = &m_clock;
        gEvents = &m_events;
    }
    void TearDown() override
    {
        gClock = nullptr;
        gEvents = nullptr;
    }

    FakeClock m_clock;
    Observable<int> m_events{0};
};

TEST_F(ReactiveAsync, SupersededBuildYieldsOnlyTheNewerResult)
{
    struct Case
    {
        const char *what;
        void (*supersede)(ProviderContainer &);
        QString newer;
    };
    const Case cases[] = {
        {"a watched holder changed", [](ProviderContainer &c) { c.set(playlistId, 2); }, "probe 2"},
        {"invalidated", [](ProviderContainer &c) { c.invalidate(probe); }, "probe 1"},
    };
    for (const Case &cs : cases) {
        SCOPED_TRACE(cs.what);
        // probe picks its slow first build by this count, so it has to start from zero for both
        // cases.
        counts.clear();
        // Declared before the container, so it is still there while the container is torn down.
        FakeClock clock;
        gClock = &clock;
        ProviderContainer c;
        std::vector<QString> states;
        auto sub = c.listen(
            probe, [&](const AsyncValue<QString> *, const AsyncValue<QString> &next) { states.push_back(describe(next)); },
            Fire::Immediately);

        clock.advanceMs(10);
        cs.supersede(c);
        // The clock stands at 70 ms: the second build ended at 60, the first sleeps until 200. The
        // second "loading" in the list carries no data because the first build had not produced
        // any.
        clock.advanceMs(60);
        EXPECT_EQ(describe(c.read(probe)), cs.newer);
        clock.advanceMs(300); // the first build ends now; its result is dropped
        EXPECT_EQ(describe(c.read(probe)), cs.newer);
        EXPECT_EQ(counts["outOfDate"], 1);
        EXPECT_EQ(states, (std::vector<QString>{"loading", "loading", cs.newer}));
    }
}

TEST_F(ReactiveAsync, ReloadKeepsThePreviousDataVisible)
{
    ProviderContainer c;
    auto sub = c.listen(probe, [](const AsyncValue<QString> *, const AsyncValue<QString> &) {});
    // Past the 200 ms of the first build, so there is data to keep. The rebuild then takes 50 ms,
    // within the 60 below.
    m_clock.advanceMs(250);
    c.invalidate(probe);
    const auto reloading = c.read(probe);
    EXPECT_TRUE(reloading.isLoading());
    EXPECT_TRUE(reloading.hasValue());
    EXPECT_EQ(describe(reloading), "loading+probe 1");
    m_clock.advanceMs(60);
    EXPECT_EQ(describe(c.read(probe)), "probe 1");
}

TEST_F(ReactiveAsync, CoroutineThatDoesNotSuspendIsDataAtOnce)
{
    ProviderContainer c;
    const auto v = c.read(instant);
    EXPECT_FALSE(v.isLoading());
    EXPECT_EQ(v.valueOr(0), 7);
}

TEST_F(ReactiveAsync, FailureBecomesAnErrorValueThatDerivedHoldersPassOn)
{
    ProviderContainer c;
    auto sub = c.listen(doubledProbe, [](const AsyncValue<int> *, const AsyncValue<int> &) {});
    EXPECT_TRUE(c.read(doubledProbe).isLoading());
    // failingProbe throws at 5 ms. The error reaches doubledProbe with its text and stack, and
    // requireValue throws it again as the original type.
    m_clock.advanceMs(10);

    for (const AsyncValue<int> &v : {c.read(failingProbe), c.read(doubledProbe)}) {
        EXPECT_FALSE(v.isLoading());
        EXPECT_FALSE(v.hasValue());
        EXPECT_EQ(v.errorText(), "panel refused the line");
        EXPECT_TRUE(v.stack().contains("failingProbe")) << v.stack().toStdString();
        EXPECT_THROW(v.requireValue(), std::runtime_error);
    }
}

TEST_F(ReactiveAsync, PendingValueIsAwaitedOptionallyWithinALimit)
{
    ProviderContainer c;
    // Three waiters share one build of 200 ms. At 150 ms the 100 ms limit has failed its own
    // waiter; the build goes on, and at 250 ms the other two have the value.
    const auto plain = observe(c.read(probe.future()));
    const auto tooShort = observe(c.read(probe.future(), 100ms, m_clock));
    const auto longEnough = observe(c.read(probe.future(), 300ms, m_clock));

    m_clock.advanceMs(150);
    ASSERT_TRUE(tooShort->done);
    EXPECT_THROW(std::rethrow_exception(tooShort->error), TimeoutError);
    EXPECT_FALSE(plain->done);

    m_clock.advanceMs(100);
    ASSERT_TRUE(plain->done && longEnough->done);
    EXPECT_EQ(plain->value.value_or(""), "probe 1");
    EXPECT_EQ(longEnough->value.value_or(""), "probe 1");

    const auto again = observe(c.read(probe.future())); // settled: answers at once
    EXPECT_TRUE(again->done);
    EXPECT_EQ(again->value.value_or(""), "probe 1");
}

TEST_F(ReactiveAsync, PendingValueCarriesTheErrorOrTheDisposal)
{
    auto c = std::make_unique<ProviderContainer>();
    const auto failed = observe(c->read(failingProbe.future()));
    m_clock.advanceMs(10);
    ASSERT_TRUE(failed->done);
    EXPECT_THROW(std::rethrow_exception(failed->error), std::runtime_error);

    const auto orphaned = observe(c->read(probe.future()));
    c.reset();
    QCoreApplication::processEvents();
    ASSERT_TRUE(orphaned->done);
    EXPECT_THROW(std::rethrow_exception(orphaned->error), HolderDisposedError);
    // The build is still asleep on the fixture's clock. When woken it calls ref.isCurrent() with
    // its container gone, so that call must work then too.
    m_clock.advanceMs(500); // the abandoned build ends without anyone to tell
}

TEST_F(ReactiveAsync, WatchingAPendingValueRebuildsOnlyOnANewBuildOfTheSource)
{
    ProviderContainer c;
    auto sub = c.listen(account, [](const AsyncValue<int> *, const AsyncValue<int> &) {});
    m_clock.advanceMs(250);
    EXPECT_EQ(c.read(account).valueOr(-1), 7);
    EXPECT_EQ(counts["account"], 1); // the probe's data arriving is not a new pending value

    // A new build of the source means a new pending value, so account reruns at once. It then
    // waits for the 50 ms rebuild without a third run.
    c.invalidate(probe);
    EXPECT_EQ(counts["account"], 2);
    EXPECT_TRUE(c.read(account).isLoading());
    m_clock.advanceMs(60);
    EXPECT_EQ(c.read(account).valueOr(-1), 7);
    EXPECT_EQ(counts["account"], 2);
}

TEST_F(ReactiveAsync, BuildMayWatchAfterAnAwaitAndSeesItsDiscardMark)
{
    ProviderContainer c;
    std::vector<QString> states;
    auto sub = c.listen(repository, [&](const AsyncValue<QString> *, const AsyncValue<QString> &next) { states.push_back(describe(next)); });
    m_clock.advanceMs(20);
    EXPECT_EQ(describe(c.read(repository)), "ttl 1");

    c.set(refreshInterval, 3); // watched only after the await
    EXPECT_EQ(counts["repo"], 2);
    c.set(refreshInterval, 4); // before the second build reached its watch: nothing to rebuild
    EXPECT_EQ(counts["repo"], 2);
    m_clock.advanceMs(20);
    EXPECT_EQ(describe(c.read(repository)), "ttl 4");

    // The second call replaces the build begun by the first while that one sleeps, so one build
    // finds its mark set. The build that gave "ttl 4" had passed its check before being discarded.
    c.invalidate(repository);
    c.invalidate(repository);
    m_clock.advanceMs(20);
    EXPECT_EQ(counts["discarded"], 1);
    EXPECT_EQ(describe(c.read(repository)), "ttl 4");
}

TEST_F(ReactiveAsync, StreamEventsReplaceTheData)
{
    ProviderContainer c;
    std::vector<QString> states;
    auto sub = c.listen(
        events,
        [&](const AsyncValue<int> *, const AsyncValue<int> &next) {
            // A loading state would appear as -99, so the expected list also shows that there was
            // none.
            states.push_back(next.hasError() ? "error:" + next.errorText() : QString::number(next.valueOr(-99)));
        },
        Fire::Immediately);
    m_events.setValue(1);
    m_events.setValue(2);
    // The new build adds the current value again, hence the second "2". With the old connection
    // alive, the next event would be listed twice.
    c.invalidate(events); // reconnects; the old connection must be gone
    m_events.setValue(3);
    m_events.setValue(-1);
    EXPECT_EQ(counts["stream"], 2);
    EXPECT_EQ(states, (std::vector<QString>{"0", "1", "2", "2", "3", "error:stream broke"}));

    // The stream's last state is an error, and that settles the pending value as well as data
    // would.
    const auto first = observe(c.read(events.future()));
    EXPECT_TRUE(first->done);

    c.dispose();
    m_events.setValue(5); // no one is connected any more
    EXPECT_EQ(states.size(), 6u);
}

} // namespace
} // namespace zv
