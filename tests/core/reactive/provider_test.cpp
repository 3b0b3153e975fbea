// Value and settable holders: dependencies, selective and dynamic watches, notification policy,
// listeners and the rules a build has to follow.

#include "core/reactive/provider_container.h"

#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

#include <map>
#include <stdexcept>
#include <vector>

namespace zv {
namespace {

// Runs file-wide holders through a fresh ProviderContainer in each test: the holders say how a
// value is computed, the container keeps the values. A test sets a source, then checks what is
// read, what listeners heard and how many builds ran. A watch ties a build to its source, a plain
// read does not, and a holder nobody listens to waits for its next read. The builds count
// themselves in this map and one logs to listenLog; both outlive the containers, so the fixture
// empties them.
std::map<QString, int> builds;

// Equality covers all five fields, so changing just the name already gives an unequal playlist. A
// selective watch has to compare its projection, not the whole value, to stay quiet.
struct TestPlaylist
{
    QString id;
    QString type;
    QString serverUrl;
    QString name;
    QString password;
    bool operator==(const TestPlaylist &) const = default;
};

// A source that is watched, one that is only read, and a holder over both.
const auto watchedSource = SettableProvider<int>(1);
const auto readSource = SettableProvider<int>(10);
// Starts at 1 + 10 = 11.
const auto sumHolder = Provider<int>([](Ref &ref) {
    ++builds["sum"];
    return ref.watch(watchedSource) + ref.read(readSource);
});

// A diamond: both sides follow one source, the top joins them.
const auto diamondSource = SettableProvider<int>(1);
const auto diamondLeft = Provider<int>([](Ref &ref) { return ref.watch(diamondSource) * 10; });
const auto diamondRight = Provider<int>([](Ref &ref) { return ref.watch(diamondSource) * 100; });
// With the source at 2 the sides are 20 and 200, so the join is "20/200". Joining before both
// sides are up to date would give a mix such as "20/100".
const auto diamondTop = Provider<QString>([](Ref &ref) {
    ++builds["top"];
    return QStringLiteral("%1/%2").arg(ref.watch(diamondLeft)).arg(ref.watch(diamondRight));
});

const auto activePlaylist = SettableProvider<TestPlaylist>(TestPlaylist{"p1", "xtream", "http://a", "Home", "secret"});
const auto probeKey = Provider<QString>([](Ref &ref) {
    ++builds["probe"];
    return ref.watch(activePlaylist.select([](const TestPlaylist &p) { return p.id + '|' + p.type + '|' + p.serverUrl; }));
});

// A gate that watches demo mode only while there is no playlist.
const auto hasPlaylist = SettableProvider<bool>(false);
const auto demoMode = SettableProvider<bool>(false);
// The early return decides the dependencies: while hasPlaylist is true, the watch on demoMode is
// not reached and that build does not depend on it.
const auto rootGate = Provider<QString>([](Ref &ref) {
    ++builds["gate"];
    if (ref.watch(hasPlaylist))
        return QStringLiteral("shell");
    return ref.watch(demoMode) ? QStringLiteral("demo") : QStringLiteral("onboarding");
});

const auto pulse = SettableProvider<int>(0);
// Pulses 1 and 2 both give true, so the second one recomputes without changing the result.
const auto pulseSeen = Provider<bool>([](Ref &ref) {
    ++builds["seen"];
    return ref.watch(pulse) > 0;
});
// The policy gets the old and new value and ignores both, so an equal result is announced too.
const auto pulseEcho = Provider<bool>([](Ref &ref) { return ref.watch(pulse) > 0; }).updateShouldNotify([](bool, bool) { return true; });

const auto failing = Provider<int>([](Ref &) -> int { throw std::runtime_error("database is locked"); });
// The addition is not reached: watching the failed holder throws its error again here.
const auto overFailing = Provider<int>([](Ref &ref) { return ref.watch(failing) + 1; });

const auto other = SettableProvider<int>(0);
// The set throws, so the return is not reached and reading this holder fails.
const auto settingInBuild = Provider<int>([](Ref &ref) {
    ref.set(other, 5);
    return 1;
});

std::vector<QString> listenLog;
const auto shellTab = SettableProvider<int>(-1);
const auto shellListener = Provider<int>([](Ref &ref) {
    ++builds["shell"];
    // Listening does not make shellTab a dependency: a new tab runs the callback, not the build.
    // Each build registers its own listener.
    ref.listen(shellTab, [](const int *previous, const int &next) {
        listenLog.push_back(QStringLiteral("%1->%2").arg(previous ? QString::number(*previous) : QStringLiteral("none")).arg(next));
    });
    return 0;
});

// Declared ahead so that cycleB's build can name it. The builds run on a read, after both objects
// are initialised.
extern const Provider<int> cycleA;
const auto cycleB = Provider<int>([](Ref &ref) { return ref.watch(cycleA) + 1; });
const Provider<int> cycleA = Provider<int>([](Ref &ref) { return ref.watch(cycleB) + 1; });

class ReactiveValue : public ::testing::Test
{
protected:
    // Without this, expected counts such as 1 would depend on which tests ran before.
    void SetUp() override
    {
        builds.clear();
        listenLog.clear();
    }
};

TEST_F(ReactiveValue, RecomputesOnceWhenAWatchedHolderChangesAndNotWhenAnUnwatchedOneDoes)
{
    ProviderContainer c;
    std::vector<int> seen;
    // Listening builds the holder at once but does not call back, so seen stays empty until the
    // first change.
    auto sub = c.listen(sumHolder, [&](const int *, const int &next) { seen.push_back(next); });
    EXPECT_EQ(builds["sum"], 1);
    EXPECT_EQ(c.read(sumHolder), 11);

    c.set(watchedSource, 2);
    EXPECT_EQ(builds["sum"], 2);
    EXPECT_EQ(seen, std::vector<int>{12});

    // The stored 12 was built with readSource at 10; a new build would now give 22.
    c.set(readSource, 20);
    EXPECT_EQ(builds["sum"], 2);
    EXPECT_EQ(c.read(sumHolder), 12); // a read is not a dependency
    EXPECT_EQ(seen, std::vector<int>{12});
}

TEST_F(ReactiveValue, UnwatchedHolderWaitsForItsNextRead)
{
    ProviderContainer c;
    EXPECT_EQ(c.read(sumHolder), 11);
    // Both sets only mark the sum as out of date. The next read covers them with a single build: 3
    // + 10 = 13.
    c.set(watchedSource, 2);
    c.set(watchedSource, 3);
    EXPECT_EQ(builds["sum"], 1);
    EXPECT_EQ(c.read(sumHolder), 13);
    EXPECT_EQ(builds["sum"], 2);
}

TEST_F(ReactiveValue, DiamondRecomputesTheJoinOnceAndNeverSeesAMix)
{
    ProviderContainer c;
    std::vector<QString> seen;
    auto sub = c.listen(diamondTop, [&](const QString *, const QString &next) { seen.push_back(next); });
    c.set(diamondSource, 2);
    c.set(diamondSource, 3);
    // One build for listening and one for each set; rebuilding once per side would make five.
    EXPECT_EQ(builds["top"], 3);
    EXPECT_EQ(seen, (std::vector<QString>{"20/200", "30/300"}));
}

TEST_F(ReactiveValue, SelectiveWatchIgnoresChangesOutsideItsProjection)
{
    ProviderContainer c;
    std::vector<QString> selected;
    // The callback reads *previous without a null check because it does not fire immediately: by
    // its first call there is an earlier id, "p1".
    auto direct = c.listen(activePlaylist.select([](const TestPlaylist &p) { return p.id; }),
                           [&](const QString *previous, const QString &next) { selected.push_back(*previous + "->" + next); });
    auto sub = c.listen(probeKey, [](const QString *, const QString &) {});
    ASSERT_EQ(builds["probe"], 1);

    struct Step
    {
        const char *what;
        void (*change)(TestPlaylist &);
        // The running total after this step, counting the build made by listening, not the builds
        // of this step alone.
        int probeBuilds;
    };
    // The order matters: each step changes the playlist the previous one left, and the totals add
    // up from 1 to 4.
    const Step steps[] = {
        {"name", [](TestPlaylist &p) { p.name = "Renamed"; }, 1},
        {"password", [](TestPlaylist &p) { p.password = "other"; }, 1},
        {"server", [](TestPlaylist &p) { p.serverUrl = "http://b"; }, 2},
        {"type", [](TestPlaylist &p) { p.type = "m3u"; }, 3},
        {"id", [](TestPlaylist &p) { p.id = "p2"; }, 4},
    };
    for (const Step &step : steps) {
        SCOPED_TRACE(step.what);
        // The callback changes its own copy, and the playlist it returns becomes the new value.
        c.update(activePlaylist, [&](TestPlaylist p) {
            step.change(p);
            return p;
        });
        EXPECT_EQ(builds["probe"], step.probeBuilds);
    }
    EXPECT_EQ(c.read(probeKey), "p2|m3u|http://b");
    // Five updates, but the id changed in only one of them.
    EXPECT_EQ(selected, std::vector<QString>{"p1->p2"});
}

TEST_F(ReactiveValue, DependenciesAreCollectedAnewOnEveryBuild)
{
    ProviderContainer c;
    auto sub = c.listen(rootGate, [](const QString *, const QString &) {});
    EXPECT_EQ(c.read(rootGate), "onboarding");

    c.set(demoMode, true); // watched while there is no playlist
    EXPECT_EQ(c.read(rootGate), "demo");
    EXPECT_EQ(builds["gate"], 2);

    c.set(hasPlaylist, true);
    EXPECT_EQ(c.read(rootGate), "shell");
    EXPECT_EQ(builds["gate"], 3);

    c.set(demoMode, false); // no longer watched
    c.set(demoMode, true);
    EXPECT_EQ(builds["gate"], 3);

    // Build four: demoMode was left at true, so the gate turns to "demo" and watches it again.
    // That is why the next set causes build five.
    c.set(hasPlaylist, false);
    c.set(demoMode, false); // watched again
    EXPECT_EQ(c.read(rootGate), "onboarding");
    EXPECT_EQ(builds["gate"], 5);
}

TEST_F(ReactiveValue, SettableNotifiesOnEverySetWhileDerivedHoldersSuppressEqualValues)
{
    ProviderContainer c;
    std::vector<QString> pulses, seen, echoes;
    auto a = c.listen(pulse, [&](const int *previous, const int &next) { pulses.push_back(QStringLiteral("%1->%2").arg(*previous).arg(next)); });
    auto b = c.listen(pulseSeen, [&](const bool *, const bool &next) { seen.push_back(next ? "true" : "false"); });
    auto e = c.listen(pulseEcho, [&](const bool *, const bool &next) { echoes.push_back(next ? "true" : "false"); });

    c.set(pulse, 0); // equal value: still a pulse
    c.update(pulse, [](int n) { return n + 1; });
    c.update(pulse, [](int n) { return n + 1; });

    EXPECT_EQ(pulses, (std::vector<QString>{"0->0", "0->1", "1->2"}));
    // One build for listening plus three pulses.
    EXPECT_EQ(builds["seen"], 4);                             // recomputed on every pulse ...
    EXPECT_EQ(seen, std::vector<QString>{"true"});            // ... but announced only when it changed
    EXPECT_EQ(echoes, (std::vector<QString>{"false", "true", "true"})); // its own policy: always announce
}

TEST_F(ReactiveValue, ListenGivesPreviousAndNext)
{
    ProviderContainer c;
    std::vector<QString> log;
    // Firing immediately calls back before any change, when there is no previous value: the
    // pointer is null and the log starts with "none->1".
    auto sub = c.listen(
        watchedSource,
        [&](const int *previous, const int &next) {
            log.push_back(QStringLiteral("%1->%2").arg(previous ? QString::number(*previous) : QStringLiteral("none")).arg(next));
        },
        Fire::Immediately);
    c.set(watchedSource, 4);
    c.set(watchedSource, 7);
    sub.close();
    c.set(watchedSource, 9);
    EXPECT_EQ(log, (std::vector<QString>{"none->1", "1->4", "4->7"}));
    EXPECT_FALSE(sub.isActive());
}

TEST_F(ReactiveValue, ListenInsideABuildCallsBackWithoutRebuildingAndEndsWithTheBuild)
{
    ProviderContainer c;
    EXPECT_EQ(c.read(shellListener), 0);
    c.set(shellTab, 2);
    c.set(shellTab, 3);
    EXPECT_EQ(builds["shell"], 1);

    // Nobody listens to shellListener itself, so the rebuild waits for the read below. If the old
    // listener survived it, "3->1" would be logged twice.
    c.invalidate(shellListener);
    EXPECT_EQ(c.read(shellListener), 0); // rebuilt: the first listener is gone, a new one starts
    c.set(shellTab, 1);
    EXPECT_EQ(listenLog, (std::vector<QString>{"-1->2", "2->3", "3->1"}));
}

TEST_F(ReactiveValue, ListenerMayResetTheHolderItHeard)
{
    // The shell empties a tab request as soon as it hears it.
    ProviderContainer c;
    std::vector<int> heard;
    auto sub = c.listen(shellTab, [&](const int *, const int &next) {
        heard.push_back(next);
        // The reset is heard by this same listener as -1. Without the guard it would set -1 again
        // without end, since a settable announces equal values too.
        if (next >= 0)
            c.set(shellTab, -1);
    });
    c.set(shellTab, 2);
    EXPECT_EQ(c.read(shellTab), -1);
    EXPECT_EQ(heard, (std::vector<int>{2, -1}));
}

TEST_F(ReactiveValue, SettingAHolderInsideABuildIsRefused)
{
    ProviderContainer c;
    EXPECT_THROW(c.read(settingInBuild), std::logic_error);
    EXPECT_EQ(c.read(other), 0);
}

TEST_F(ReactiveValue, BuildErrorsReachReadersAndDependents)
{
    ProviderContainer c;
    // The dependent must pass on the same exception type and text, not wrap them.
    for (const auto *holder : {&failing, &overFailing}) {
        try {
            c.read(*holder);
            // Needed because the catch block checks nothing when no exception is thrown.
            ADD_FAILURE() << "no error";
        } catch (const std::runtime_error &e) {
            EXPECT_STREQ(e.what(), "database is locked");
        }
    }
}

TEST_F(ReactiveValue, CycleIsReportedNotRecursedInto)
{
    ProviderContainer c;
    try {
        c.read(cycleA);
        ADD_FAILURE() << "no error";
    } catch (const std::logic_error &e) {
        // Setting a holder inside a build also throws logic_error, so the text is what tells a
        // cycle apart.
        EXPECT_NE(std::string(e.what()).find("cycle"), std::string::npos) << e.what();
    }
}

TEST_F(ReactiveValue, InvalidateRecomputesAtOnceWhenWatchedElseOnRead)
{
    ProviderContainer c;
    EXPECT_EQ(c.read(sumHolder), 11);
    c.invalidate(sumHolder);
    // Still the build from the first read: invalidating an unwatched holder only marks it. The
    // refresh then builds at once and returns the value.
    EXPECT_EQ(builds["sum"], 1);
    EXPECT_EQ(c.refresh(sumHolder), 11);
    EXPECT_EQ(builds["sum"], 2);

    auto sub = c.listen(sumHolder, [](const int *, const int &) {});
    // With a listener present the third build happens here, without a read.
    c.invalidate(sumHolder);
    EXPECT_EQ(builds["sum"], 3);
}

} // namespace
} // namespace zv
