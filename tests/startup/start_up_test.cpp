#include "startup/start_up.h"

#include "core/prefs/preferences_store.h"
#include "core/reactive/provider_container.h"
#include "core/shell/desktop_exit.h"
#include "state/app_container.h"
#include "state/channel_logo_state.h"
#include "state/preference_switches.h"
#include "support/run_task.h"

#include <QFile>
#include <QQmlEngine>
#include <QTemporaryDir>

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

TEST(StartUp, TheChannelLogoCacheIsReadWhileStarting)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("channel_logos.json"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(R"({"bbc one": {"u": "https://l.test/a.png", "d": 1}})");
    file.close();
    resetChannelLogoStateForTests(systemClock(), path);

    QQmlEngine engine;
    runTask(startApp(engine));
    EXPECT_TRUE(waitUntil([] { return canonicalLogoFor(QStringLiteral("BBC One")).has_value(); }));
    appContainer()->dispose();
    resetChannelLogoStateForTests(systemClock(), QString());
}

} // namespace
} // namespace zv::test
