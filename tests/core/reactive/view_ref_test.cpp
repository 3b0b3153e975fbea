// ViewRef: how a C++ view-model follows holders.

#include "core/reactive/view_ref.h"

#include <QCoreApplication>
#include <QString>

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <stdexcept>
#include <vector>

namespace zv {
namespace {

// Follows holders from a view-model through ViewRef: bind() runs its callback at once and again
// when a holder it watched changes, while listen() only reports values. Controller uses both on
// one container; the tests change holders, count its rebuilds, then destroy the ViewRef and check
// that its callbacks and watches end with it.
std::map<QString, int> viewCounts;

const auto mode = SettableProvider<QString>(QStringLiteral("onboarding"));
const auto useDemo = SettableProvider<bool>(false);
const auto demoLabel = Provider<QString>([](Ref &ref) { return ref.watch(useDemo) ? QStringLiteral("demo") : QStringLiteral("none"); });
const auto tab = SettableProvider<int>(0);
const auto modeLength = SettableProvider<int>(0);
// Each key has a holder of its own, so tiles(3) is 6. The dispose callback copies k and counts
// under that key.
const auto tiles = Family<int, Provider<int>>([](Ref &ref, int k) {
                       ref.onDispose([k] { ++viewCounts[QStringLiteral("tile gone %1").arg(k)]; });
                       return k * 2;
                   }).autoDispose();

// A view-model in miniature: one label, a tab history, and a mirror it writes itself.
class Controller
{
public:
    explicit Controller(ProviderContainer &c) : m_ref(c)
    {
        // Runs once before the constructor returns, so label is filled and rebuilds is 1 from the
        // start.
        m_ref.bind([this] {
            ++rebuilds;
            // In the shell branch demoLabel is not watched, so useDemo no longer causes rebuilds.
            label = m_ref.watch(mode) == "shell" ? QStringLiteral("shell") : m_ref.watch(demoLabel);
            // "onboarding" gives 10 and "shell" 5. Watching mode twice in one run still means one
            // rebuild per change.
            m_ref.set(modeLength, static_cast<int>(m_ref.watch(mode).size())); // allowed: not a holder's build
        });
        // Registered outside the bind callback, so a rebuild neither drops nor repeats it.
        m_ref.listen(tab, [this](const int *, const int &next) { tabs.push_back(next); });
    }

    // Owns the binding and the listener, whose callbacks use this controller; destroying it ends
    // both.
    ViewRef m_ref;
    int rebuilds = 0;
    QString label;
    std::vector<int> tabs;
};

class ReactiveViewRef : public ::testing::Test
{
protected:
    void SetUp() override { viewCounts.clear(); }
};

TEST_F(ReactiveViewRef, RebuildsOncePerChangeWithDependenciesCollectedAnew)
{
    ProviderContainer c;
    Controller vm(c);
    EXPECT_EQ(vm.rebuilds, 1);
    EXPECT_EQ(vm.label, "none");
    EXPECT_EQ(c.read(modeLength), 10);

    c.set(useDemo, true);
    EXPECT_EQ(vm.rebuilds, 2);
    EXPECT_EQ(vm.label, "demo");

    c.set(mode, QStringLiteral("shell"));
    EXPECT_EQ(vm.rebuilds, 3);
    EXPECT_EQ(vm.label, "shell");
    EXPECT_EQ(c.read(modeLength), 5);

    c.set(useDemo, false); // not watched in the shell branch
    EXPECT_EQ(vm.rebuilds, 3);
}

TEST_F(ReactiveViewRef, ListenersLastAsLongAsTheViewRef)
{
    ProviderContainer c;
    auto vm = std::make_unique<Controller>(c);
    c.set(tab, 1);
    c.set(useDemo, true); // a rebuild does not drop listeners
    c.set(tab, 2);
    EXPECT_EQ(vm->tabs, (std::vector<int>{1, 2}));
    vm.reset();
    // Nothing is expected after these sets: a callback still registered would write to the
    // destroyed controller.
    c.set(tab, 3);
    c.set(useDemo, false);
}

TEST_F(ReactiveViewRef, WatchingKeepsAutoDisposeHoldersUntilTheViewRefGoes)
{
    ProviderContainer c;
    auto ref = std::make_unique<ViewRef>(c);
    int value = 0;
    ref->bind([&] { value = ref->watch(tiles(3)); });
    EXPECT_EQ(value, 6);
    // Disposal waits for the event loop, so the loop has to turn before the check means anything.
    QCoreApplication::processEvents();
    EXPECT_TRUE(c.contains(tiles(3)));

    ref.reset();
    QCoreApplication::processEvents();
    EXPECT_FALSE(c.contains(tiles(3)));
    EXPECT_EQ(viewCounts["tile gone 3"], 1);
}

TEST_F(ReactiveViewRef, WatchBeforeBindIsAMistake)
{
    ProviderContainer c;
    ViewRef ref(c);
    // Without a bind callback there is nothing to rerun on a change, so watch throws, while a
    // plain read works.
    EXPECT_THROW(ref.watch(tab), std::logic_error);
    EXPECT_EQ(ref.read(tab), 0);
}

} // namespace
} // namespace zv
