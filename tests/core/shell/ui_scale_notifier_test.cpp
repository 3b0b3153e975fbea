/*
 * Checks that the interface scale is loaded from the preferences within 0.8 to 1.2, falls back to
 * 0.9, and is written and announced only when it changes. Each container builds its notifier over
 * the fixture's one preferences store.
 */
#include "core/shell/ui_scale_notifier.h"

#include "core/reactive/provider_container.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <limits>
#include <memory>

using namespace zv;

namespace {

class UiScaleNotifierTest : public ::testing::Test
{
protected:
    std::unique_ptr<ProviderContainer> container()
    {
        return std::make_unique<ProviderContainer>(std::vector<Override>{
            uiScaleProvider.overrideWith([this](Ref &) { return std::make_unique<UiScaleNotifier>(prefs); })});
    }

    const QString key = QStringLiteral("ui_scale");
    QTemporaryDir dir;
    PreferencesStore prefs{dir.filePath(QStringLiteral("preferences.json"))};
};

TEST_F(UiScaleNotifierTest, TheStoredScaleLoadsWithinItsRange)
{
    const std::vector<std::pair<std::optional<double>, double>> cases = {
        {std::nullopt, 0.9}, {0.5, 0.8}, {1.1, 1.1}, {3.0, 1.2}};
    for (const auto &[stored, state] : cases) {
        if (stored)
            prefs.setDouble(key, *stored);
        else
            prefs.remove(key);
        // A new container per case makes the notifier load again. A stored 0.5 is raised to 0.8
        // and 3.0 is lowered to 1.2.
        EXPECT_DOUBLE_EQ(container()->read(uiScaleProvider), state);
    }
    prefs.setString(key, QStringLiteral("big"));
    EXPECT_DOUBLE_EQ(container()->read(uiScaleProvider), 0.9);
}

TEST_F(UiScaleNotifierTest, SetClampsAndWritesOnlyChanges)
{
    auto scope = container();
    int told = 0;
    auto subscription = scope->listen(uiScaleProvider, [&told](const double *, const double &) { ++told; });
    auto &scale = scope->read(uiScaleProvider.notifier());

    scale.set(2.0);
    EXPECT_DOUBLE_EQ(scope->read(uiScaleProvider), 1.2);
    EXPECT_EQ(prefs.getDouble(key), 1.2);
    // Removing the key makes a later write visible: 1.5 is clamped to 1.2, which equals the
    // current state, so the key must stay absent.
    prefs.remove(key);
    scale.set(1.5);
    EXPECT_FALSE(prefs.contains(key)) << "still 1.2: nothing written";
    scale.set(std::numeric_limits<double>::quiet_NaN());
    EXPECT_DOUBLE_EQ(scope->read(uiScaleProvider), 0.9);
    // The two changes are 0.9 to 1.2 and, through NaN, 1.2 back to 0.9.
    EXPECT_EQ(told, 2);
}

} // namespace
