// Lifetimes and scopes: auto-dispose, dispose hooks, container disposal, overrides, soft
// restart; families; notifiers and mirrored observables.

#include "core/async/clock.h"
#include "core/reactive/provider_container.h"

#include <QCoreApplication>
#include <QHashFunctions>
#include <QString>

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <optional>
#include <stdexcept>
#include <vector>

namespace zv {
namespace {

// Providers at namespace scope cannot capture a fixture, so SetUp points these at the members of
// the running test. The counts and the log outlive a test and are cleared there too.
FakeClock *gLifetimeClock = nullptr;
Observable<int> *gRevision = nullptr;
std::map<QString, int> lifetimeCounts;
std::vector<QString> hookLog;

// Disposal of unwatched holders is put off to the event loop; this gives it the chance to happen.
void nextTurn()
{
    QCoreApplication::processEvents();
}

// Members that log their builds and disposals.
const auto autoItems = Family<QString, Provider<QString>>([](Ref &ref, const QString &key) {
                           // The counter names are built from prefix, event and key, for example
                           // "auto build a", and the tests look them up by the same text.
                           ++lifetimeCounts["auto build " + key];
                           ref.onDispose([key] { ++lifetimeCounts["auto gone " + key]; });
                           return "item " + key;
                       }).autoDispose();
const auto keptItems = Family<QString, Provider<QString>>([](Ref &ref, const QString &key) {
    ++lifetimeCounts["kept build " + key];
    ref.onDispose([key] { ++lifetimeCounts["kept gone " + key]; });
    return "item " + key;
});

// An auto-dispose holder kept alive only by an auto-dispose family member.
const auto sharedSource = Provider<int>([](Ref &ref) {
                              ref.onDispose([] { ++lifetimeCounts["source gone"]; });
                              return 40;
                          }).autoDispose();
// Watching sharedSource from the build is what keeps it alive. Member 2 gives 40 + 2 = 42, and
// once it goes the source has no watcher left.
const auto sourceUsers = Family<int, Provider<int>>([](Ref &ref, int k) { return ref.watch(sharedSource) + k; }).autoDispose();

// A small spine: database <- repository <- family members, plus a pending build and a notifier.
const auto database = Provider<std::shared_ptr<int>>([](Ref &ref) {
    ref.onDispose([] { hookLog.push_back("database"); });
    return std::make_shared<int>(1);
});
const auto repositoryFlavour = SettableProvider<QString>(QStringLiteral("xtream"));
const auto lifetimeRepository = Provider<QString>([](Ref &ref) {
    // The value is not used; the watch makes the repository depend on the database, so it has to
    // be disposed first.
    ref.watch(database);
    const QString flavour = ref.watch(repositoryFlavour);
    // The hook captures the flavour of its own build, so the log shows which build went, even
    // after the setting has changed.
    ref.onDispose([flavour] { hookLog.push_back("repository " + flavour); });
    return flavour;
});
const auto repoMembers = Family<QString, Provider<QString>>([](Ref &ref, const QString &key) {
    ref.watch(lifetimeRepository);
    ref.onDispose([key] { hookLog.push_back("member " + key); });
    return key;
});
const auto pendingBuild = AsyncProvider<int>([](Ref ref) -> QCoro::Task<int> {
    // Registered before the await, so the hook also runs if the container goes while the build is
    // asleep.
    ref.onDispose([] { hookLog.push_back("pending"); });
    co_await gLifetimeClock->sleepMs(100);
    co_return 1;
});

const auto orderSource = SettableProvider<int>(1);
const auto ordered = Provider<int>([](Ref &ref) {
    const int n = ref.watch(orderSource);
    hookLog.push_back(QStringLiteral("build %1").arg(n));
    ref.onDispose([n] { hookLog.push_back(QStringLiteral("first hook %1").arg(n)); });
    ref.onDispose([n] { hookLog.push_back(QStringLiteral("second hook %1").arg(n)); });
    return n;
});

// Holds a number and, if asked, loads a stored part in the background. The container may destroy
// the object while that load is asleep, so the load must not touch members on waking before it has
// checked that the object is still there.
class CounterNotifier : public Notifier<int>
{
public:
    CounterNotifier(int initial, bool load) : Notifier(initial)
    {
        ++lifetimeCounts["notifier made"];
        if (load)
            start(loadStored());
    }
    ~CounterNotifier() override { ++lifetimeCounts["notifier gone"]; }

    void increment() { setState(state() + 1); }

private:
    QCoro::Task<void> loadStored()
    {
        // Taken while the object certainly exists and kept in the coroutine frame, so it can be
        // asked after the object is gone.
        const auto alive = lifeCheck();
        co_await gLifetimeClock->sleepMs(100);
        if (!alive) {
            ++lifetimeCounts["load abandoned"];
            co_return;
        }
        // Adds to the state instead of replacing it, so an increment made during the load is kept:
        // 1 becomes 101.
        setState(state() + 100);
    }
};

const auto counterStart = SettableProvider<int>(0);
// Watching counterStart in the factory means that a new start value makes a whole new notifier
// with its own load, rather than changing the old one.
const auto counter = NotifierProvider<CounterNotifier>([](Ref &ref) { return std::make_unique<CounterNotifier>(ref.watch(counterStart), true); });
// Tries to change another holder's state from inside a build, which must be refused with a
// logic_error.
const auto bumpInBuild = Provider<int>([](Ref &ref) {
    ref.read(counter.notifier()).increment();
    return 0;
});

const auto revision = Provider<int>([](Ref &ref) {
    ++lifetimeCounts["revision build"];
    return ref.watch(*gRevision);
});

// Holders that a container overrides.
const auto vodScope = Provider<QString>([](Ref &) { return QStringLiteral("all"); });
const auto serverName = AsyncProvider<QString>([](Ref) -> QCoro::Task<QString> {
    co_await gLifetimeClock->sleepMs(10);
    co_return QStringLiteral("real");
});
const auto startTab = SettableProvider<int>(0);
const auto labels = Family<int, Provider<QString>>([](Ref &, int k) { return QString::number(k); });
// Not overridden itself, but built from two holders that are, so it shows whether derived values
// see a container's overrides.
const auto scopeLabel = Provider<QString>([](Ref &ref) { return ref.watch(vodScope) + '/' + ref.watch(labels(1)); });

struct FavouriteKey
{
    QString kind;
    QString refId;
    QString title;
    bool operator==(const FavouriteKey &) const = default;
};
// Hashes the same three fields that operator== compares; a field added to the key needs to keep
// the two in step, as equal keys must have equal hashes.
size_t qHash(const FavouriteKey &k, size_t seed = 0)
{
    return qHashMulti(seed, k.kind, k.refId, k.title);
}

const auto favourites = Family<FavouriteKey, Provider<QString>>([](Ref &, const FavouriteKey &k) {
    ++lifetimeCounts["favourite " + k.title];
    return k.kind + ':' + k.refId;
});
// nullopt is a key of its own, counted as "none" and answered with "all".
const auto categories = Family<std::optional<QString>, Provider<QString>>([](Ref &, const std::optional<QString> &id) {
    ++lifetimeCounts["category " + id.value_or("none")];
    return id.value_or("all");
});

class ReactiveLifetime : public ::testing::Test
{
protected:
    void SetUp() override
    {
        lifetimeCounts.clear();
        hookLog.clear();
        gLifetimeClock = &m_clock;
        gRevision = &m_revision;
    }
    void TearDown() override
    {
        gLifetimeClock = nullptr;
        gRevision = nullptr;
    }

    FakeClock m_clock;
    Observable<int> m_revision{0};
};

TEST_F(ReactiveLifetime, AutoDisposeGoesOneTurnAfterItsLastWatcherAndKeepAliveStays)
{
    struct Case
    {
        const char *what;
        Family<QString, Provider<QString>> family;
        const char *prefix;
        bool disposes;
    };
    const Case cases[] = {{"auto-dispose", autoItems, "auto", true}, {"keep-alive", keptItems, "kept", false}};
    for (const Case &cs : cases) {
        SCOPED_TRACE(cs.what);
        lifetimeCounts.clear();
        // A new container for each case, so the second starts without holders from the first.
        ProviderContainer c;
        const QString built = QString::fromLatin1(cs.prefix) + " build a", gone = QString::fromLatin1(cs.prefix) + " gone a";

        auto first = c.listen(cs.family("a"), [](const QString *, const QString &) {});
        auto second = c.listen(cs.family("a"), [](const QString *, const QString &) {});
        first.close();
        nextTurn();
        EXPECT_TRUE(c.contains(cs.family("a"))); // one watcher is left

        second.close();
        EXPECT_TRUE(c.contains(cs.family("a"))); // not within the same turn
        EXPECT_EQ(lifetimeCounts[gone], 0);
        nextTurn();
        EXPECT_EQ(c.contains(cs.family("a")), !cs.disposes);
        EXPECT_EQ(lifetimeCounts[gone], cs.disposes ? 1 : 0);

        // Watched again: built afresh only if it went.
        auto third = c.listen(cs.family("a"), [](const QString *, const QString &) {});
        // The auto-dispose member was built again after going, so its count is 2; the kept one
        // still has its first build.
        EXPECT_EQ(lifetimeCounts[built], cs.disposes ? 2 : 1);
    }
}

TEST_F(ReactiveLifetime, WatcherComingBackWithinTheTurnCancelsTheDisposal)
{
    ProviderContainer c;
    {
        // The listener closes at the end of this block, as when a view item is destroyed. The next
        // one comes before the event loop turns, so the value must be kept without a rebuild.
        auto delegate = c.listen(autoItems("b"), [](const QString *, const QString &) {});
    }
    auto recreated = c.listen(autoItems("b"), [](const QString *, const QString &) {});
    nextTurn();
    EXPECT_TRUE(c.contains(autoItems("b")));
    EXPECT_EQ(lifetimeCounts["auto build b"], 1);
    EXPECT_EQ(lifetimeCounts["auto gone b"], 0);
}

TEST_F(ReactiveLifetime, UnwatchedReadAndChainsOfAutoDisposeHoldersGoTogether)
{
    ProviderContainer c;
    // A plain read builds the value but leaves no watcher, so it goes at the next turn.
    EXPECT_EQ(c.read(autoItems("c")), "item c");
    nextTurn();
    EXPECT_FALSE(c.contains(autoItems("c")));

    {
        auto sub = c.listen(sourceUsers(2), [](const int *, const int &) {});
        EXPECT_EQ(c.read(sourceUsers(2)), 42);
    }
    // One turn takes the whole chain: the member's disposal removes the source's last watcher, and
    // the source does not wait for another turn.
    nextTurn();
    EXPECT_FALSE(c.contains(sourceUsers(2)));
    EXPECT_FALSE(c.contains(sharedSource));
    EXPECT_EQ(lifetimeCounts["source gone"], 1);
}

TEST_F(ReactiveLifetime, RecomputeRunsThePreviousBuildsHooksFirstInOrder)
{
    ProviderContainer c;
    auto sub = c.listen(ordered, [](const int *, const int &) {});
    c.set(orderSource, 2);
    // Hooks of the old build run in the order they were registered, and before the new build
    // starts, so a build can rely on the old one's resources having been released.
    EXPECT_EQ(hookLog, (std::vector<QString>{"build 1", "first hook 1", "second hook 1", "build 2"}));
}

TEST_F(ReactiveLifetime, DisposingTheScopeRunsEveryDisposeHookOnceWatchersFirst)
{
    auto c = std::make_unique<ProviderContainer>();
    c->read(repoMembers("a"));
    c->read(repoMembers("b"));
    c->read(pendingBuild);
    c->read(counter);
    c->set(repositoryFlavour, QStringLiteral("m3u")); // the old repository goes now, once
    // "member a" is read again, so its old hook runs and a new one is registered. "member b" is
    // not, so its first hook is still due and must run at disposal.
    c->read(repoMembers("a"));
    ASSERT_EQ(hookLog, (std::vector<QString>{"repository xtream", "member a"}));
    hookLog.clear();

    c->dispose();
    std::map<QString, int> runs;
    for (const QString &entry : hookLog)
        ++runs[entry];
    const std::map<QString, int> once{{"database", 1}, {"repository m3u", 1}, {"member a", 1}, {"member b", 1}, {"pending", 1}};
    EXPECT_EQ(runs, once);
    EXPECT_EQ(lifetimeCounts["notifier gone"], 1);
    // Gives an entry's position in the log. The comparison with the expected map above already
    // covers missing entries, so here just the order counts: a dependent goes before what it
    // depends on.
    const auto at = [&](const char *name) { return std::find(hookLog.begin(), hookLog.end(), QString::fromLatin1(name)) - hookLog.begin(); };
    EXPECT_LT(at("member a"), at("repository m3u"));
    EXPECT_LT(at("repository m3u"), at("database"));

    EXPECT_THROW(c->read(lifetimeRepository), HolderDisposedError);
    // A second dispose and then the destructor must not run the hooks again; the log size below
    // confirms it.
    c->dispose();
    c.reset();
    // Two sleeps of 100 ms are still on the clock, the pending build's and the notifier's load.
    // The load wakes after its object is gone and is counted as abandoned.
    m_clock.advanceMs(200); // the pending build ends with nobody to tell
    EXPECT_EQ(hookLog.size(), once.size());
    EXPECT_EQ(lifetimeCounts["load abandoned"], 1);
}

TEST_F(ReactiveLifetime, OverridesApplyToOneContainerAndSurviveASoftRestart)
{
    ProviderContainer plain;
    auto overridden = std::make_unique<ProviderContainer>(std::vector<Override>{
        vodScope.overrideWithValue(QStringLiteral("series")),
        serverName.overrideWithValue(QStringLiteral("stand-in")),
        startTab.overrideWithValue(3),
        labels.overrideWith([](Ref &, int k) { return '#' + QString::number(k); }),
        database.overrideWith([](Ref &ref) {
            ref.onDispose([] { hookLog.push_back("test database"); });
            return std::make_shared<int>(2);
        }),
    });

    EXPECT_EQ(plain.read(scopeLabel), "all/1");
    EXPECT_EQ(overridden->read(scopeLabel), "series/#1");
    // serverName is asynchronous, yet a fixed value replaces its 10 ms build and is data on the
    // first read.
    EXPECT_EQ(overridden->read(serverName).valueOr(""), "stand-in"); // no loading for a fixed value
    EXPECT_EQ(overridden->read(startTab), 3);
    overridden->set(startTab, 4);
    EXPECT_EQ(overridden->read(startTab), 4);
    EXPECT_EQ(*overridden->read(database), 2);

    // The old container is handed over and disposed, which logs its database hook once. The new
    // one keeps the overrides but not the state, so the tab set to 4 is back at 3.
    overridden = ProviderContainer::restart(std::move(overridden));
    EXPECT_EQ(hookLog, std::vector<QString>{"test database"});
    EXPECT_EQ(overridden->read(scopeLabel), "series/#1");
    EXPECT_EQ(overridden->read(startTab), 3); // fresh values, same overrides
    EXPECT_EQ(*overridden->read(database), 2);
    // This container has no overrides, so its real build is still asleep; the advance after this
    // lets it end while the container is alive.
    EXPECT_TRUE(plain.read(serverName).isLoading());
    m_clock.advanceMs(20);
}

TEST_F(ReactiveLifetime, FamilyKeysCompareByValue)
{
    ProviderContainer c;
    const FavouriteKey key{"vod", "12", "Alien"};
    EXPECT_EQ(c.read(favourites(key)), "vod:12");
    // A separately made key with equal fields must find the same member, so the build count stays
    // at 1.
    EXPECT_EQ(c.read(favourites(FavouriteKey{"vod", "12", "Alien"})), "vod:12");
    EXPECT_EQ(c.read(favourites(FavouriteKey{"series", "12", "Aliens"})), "series:12");
    EXPECT_EQ(lifetimeCounts["favourite Alien"], 1);
    EXPECT_EQ(lifetimeCounts["favourite Aliens"], 1);

    EXPECT_EQ(c.read(categories(std::nullopt)), "all");
    EXPECT_EQ(c.read(categories(std::optional<QString>("7"))), "7");
    EXPECT_EQ(c.read(categories(std::nullopt)), "all");
    EXPECT_EQ(lifetimeCounts["category none"], 1);
    EXPECT_EQ(lifetimeCounts["category 7"], 1);

    // Nothing listens, so the rebuild is seen through the reads that follow. The other member
    // keeps its value and its count.
    c.invalidate(favourites(key)); // one member
    c.read(favourites(key));
    c.read(favourites(FavouriteKey{"series", "12", "Aliens"}));
    EXPECT_EQ(lifetimeCounts["favourite Alien"], 2);
    EXPECT_EQ(lifetimeCounts["favourite Aliens"], 1);

    c.invalidate(categories); // the whole family
    c.read(categories(std::nullopt));
    c.read(categories(std::optional<QString>("7")));
    EXPECT_EQ(lifetimeCounts["category none"], 2);
    EXPECT_EQ(lifetimeCounts["category 7"], 2);
}

TEST_F(ReactiveLifetime, NotifierOwnsStateAndOperationsAndItsLoadChecksForDisposal)
{
    ProviderContainer c;
    std::vector<QString> changes;
    auto sub = c.listen(
        counter,
        [&](const int *previous, const int &next) {
            // previous is null on the first call, made by Fire::Immediately before there was an
            // older value.
            changes.push_back(QStringLiteral("%1->%2").arg(previous ? QString::number(*previous) : QStringLiteral("none")).arg(next));
        },
        Fire::Immediately);
    c.read(counter.notifier()).increment(); // readers see the default before the load ends
    m_clock.advanceMs(100);
    EXPECT_EQ(c.read(counter), 101);
    // The error is thrown before the state changes, as the unchanged 101 and the list of changes
    // show.
    EXPECT_THROW(c.read(bumpInBuild), std::logic_error); // no state change inside a build
    EXPECT_EQ(c.read(counter), 101);

    c.set(counterStart, 5); // rebuilt: a new object, whose load is still pending
    // The first notifier had finished its load, so it counts as gone but not as abandoned.
    EXPECT_EQ(lifetimeCounts["notifier gone"], 1);
    EXPECT_EQ(c.read(counter), 5);
    // Replaces the notifier started at 5 while its load sleeps. After 100 ms that load gives up,
    // and the one of the newest object adds 100 to 6.
    c.set(counterStart, 6);
    m_clock.advanceMs(100);
    EXPECT_EQ(lifetimeCounts["load abandoned"], 1);
    EXPECT_EQ(c.read(counter), 106);
    EXPECT_EQ(changes, (std::vector<QString>{"none->0", "0->1", "1->101", "101->5", "5->6", "6->106"}));
}

TEST_F(ReactiveLifetime, HolderMirrorsAPlainObservable)
{
    auto c = std::make_unique<ProviderContainer>();
    std::vector<int> seen;
    auto sub = c->listen(revision, [&](const int *, const int &next) { seen.push_back(next); });
    m_revision.setValue(1);
    m_revision.setValue(1); // equal: not announced
    m_revision.notify();    // announced: rebuilt, but the value did not change
    m_revision.setValue(2);
    // The starting 0 is missing because the listener was not asked to fire at once.
    EXPECT_EQ(seen, (std::vector<int>{1, 2}));
    // The first build plus one for each announcement: the change to 1, the bare notify() and the
    // change to 2. The rebuild after notify() gives an equal value, so listeners hear nothing of
    // it.
    EXPECT_EQ(lifetimeCounts["revision build"], 4);

    c.reset();
    m_revision.setValue(3);
    // Destroying the container must end its link to the observable, which lives on in the fixture;
    // otherwise the change to 3 would reach a holder that is gone.
    EXPECT_EQ(lifetimeCounts["revision build"], 4);
}

} // namespace
} // namespace zv
