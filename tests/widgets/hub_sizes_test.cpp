/*
 * Checks the hub's card sizes twice: as plain values computed from a scale, and as the QML object
 * that takes its scale from a provider container. The second test goes through the whole path,
 * from a new scale in the notifier to the changed signal and the new widths.
 */
#include "widgets/hub_sizes.h"

#include "core/prefs/preferences_store.h"
#include "core/reactive/provider_container.h"
#include "core/reactive/qml_container_link.h"
#include "core/shell/ui_scale_notifier.h"

#include <QQmlEngine>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace zv::test {
namespace {

TEST(HubSizesTest, WidthsFollowTheInterfaceScaleAndPostersAddTheirTextLines)
{
    const HubSizes big = HubSizes::of(1.2);
    EXPECT_NEAR(big.liveWidth, 268.8, 1e-9);
    EXPECT_NEAR(big.posterWidth, 134.4, 1e-9);
    EXPECT_NEAR(big.posterHeight, 1.5 * 134.4 + 50, 1e-9);
    // Groups are 16 : 9 on the live width, so 268.8 gives 151.2.
    EXPECT_NEAR(big.groupHeight, 9 * 268.8 / 16, 1e-9);

    const HubSizes usual = HubSizes::of(HubSizes::kDefaultScale);
    EXPECT_NEAR(usual.liveWidth, 201.6, 1e-9);
    EXPECT_NEAR(usual.recordingWidth, 201.6, 1e-9);
    EXPECT_NEAR(usual.posterWidth, 100.8, 1e-9);
    EXPECT_NEAR(usual.groupHeight, 113.4, 1e-9);
    // Out of range is held to the scale's bounds.
    EXPECT_NEAR(HubSizes::of(3).posterWidth, 134.4, 1e-9);

    // At 1.5 × text a 20 px line grows by 10 and a 16 px line by 8.
    EXPECT_NEAR(HubSizes::posterHeightFor(100, 1.5), 150 + 50 + 10 + 8, 1e-9);
}

TEST(HubSizesTest, TheQmlFormFollowsTheContainersScale)
{
    QTemporaryDir dir;
    PreferencesStore prefs(dir.filePath(QStringLiteral("preferences.json")));
    // The factory captures prefs by reference, so prefs is declared first and outlives the
    // container.
    ProviderContainer container({uiScaleProvider.overrideWith([&prefs](Ref &) { return std::make_unique<UiScaleNotifier>(prefs); })});
    QQmlEngine engine;
    HubSizesQml *sizes = HubSizesQml::create(&engine, &engine);
    EXPECT_NEAR(sizes->posterWidth(), 100.8, 1e-9) << "no container yet: the default scale";

    // Attached after the object was created, so it has to pick up a container that arrives later.
    QmlContainerLink::attach(engine, &container);
    QSignalSpy changed(sizes, &HubSizesQml::sizesChanged);
    container.read(uiScaleProvider.notifier()).set(1.2);
    // Lets queued notifications run before the signal is counted.
    QCoreApplication::processEvents();
    EXPECT_GE(changed.count(), 1);
    EXPECT_NEAR(sizes->posterWidth(), 134.4, 1e-9);
    EXPECT_NEAR(sizes->posterHeight(), 1.5 * 134.4 + 50, 1e-9);
}

} // namespace
} // namespace zv::test
