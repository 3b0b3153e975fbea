#include "startup/start_up.h"

#include "core/prefs/preferences_store.h"
#include "core/reactive/provider_container.h"
#include "core/shell/desktop_exit.h"
#include "state/app_container.h"
#include "state/preference_switches.h"
#include "support/run_task.h"

#include <QQmlEngine>

#include <gtest/gtest.h>

namespace zv::test {
namespace {

TEST(StartUp, BuildNumbersThatAreNotNumbersGiveZero)
{
    for (const auto &[text, expected] : {std::pair{"42", 42}, std::pair{" 7 ", 7}, std::pair{"abc", 0}, std::pair{"", 0}, std::pair{"1.2", 0}})
        EXPECT_EQ(parseBuildNumber(QString::fromLatin1(text)), expected) << text;
}

// Once per process: ctest runs each case in a process of its own.
TEST(StartUp, ASavedSingleScopeStartsTheContainerAndTheQuitSequenceIsReady)
{
    saveVodScope(QStringLiteral("p7"), PreferencesStore::instance());
    QQmlEngine engine;
    runTask(startApp(engine));
    ASSERT_NE(appContainer(), nullptr);
    EXPECT_EQ(appContainer()->read(vodScopeProvider), std::optional<QString>(QStringLiteral("p7")));
    EXPECT_TRUE(DesktopExit::sequence().isServingLifecycle());
    EXPECT_GE(DesktopExit::sequence().stepCount(), 1) << "the recorder's step";
    EXPECT_FALSE(appVersion().isEmpty());
    saveVodScope(std::nullopt, PreferencesStore::instance());
    appContainer()->dispose();
}

} // namespace
} // namespace zv::test
