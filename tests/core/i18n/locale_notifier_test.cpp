/*
 * Checks that localeProvider mirrors the code chosen on a LocaleController as an optional string,
 * where no value means no choice. Each test puts a controller over the fixture's store and hands
 * it to a ProviderContainer by overriding localeControllerProvider. Changes travel both ways:
 * setLanguage on the notifier reaches the controller and the store, and a change made on the
 * controller reaches the provider's state.
 */
#include "core/i18n/locale_notifier.h"

#include "core/i18n/locale_controller.h"
#include "core/prefs/preferences_store.h"
#include "core/reactive/provider_container.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

namespace zv::test {
namespace {

class LocaleNotifierTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        m_prefs = std::make_unique<PreferencesStore>(m_dir.filePath(QStringLiteral("prefs.json")));
    }

    // The container gets the address of a controller that lives on the test's stack. Declare the
    // controller before the container, so that it is destroyed after it.
    std::unique_ptr<ProviderContainer> containerOver(LocaleController &controller)
    {
        return std::make_unique<ProviderContainer>(std::vector<Override>{localeControllerProvider.overrideWithValue(&controller)});
    }

    QTemporaryDir m_dir;
    // Declared after m_dir, so the store is destroyed before the directory that holds its file is
    // removed.
    std::unique_ptr<PreferencesStore> m_prefs;
};

TEST_F(LocaleNotifierTest, StartsFromTheSavedChoice)
{
    const struct
    {
        const char *stored; // nullptr: no preference
        // A stored empty string and a missing key both give no value, so a reader of the provider
        // can't tell them apart.
        std::optional<QString> state;
    } cases[] = {
        {nullptr, std::nullopt},
        {"", std::nullopt},
        {"de", QStringLiteral("de")},
        {"xx", QStringLiteral("xx")}, // kept as chosen; the shown language falls back to English
    };
    for (const auto &k : cases) {
        if (k.stored)
            m_prefs->setString(LocaleController::kPreferenceKey, QString::fromLatin1(k.stored));
        else
            m_prefs->remove(LocaleController::kPreferenceKey);
        LocaleController controller(*m_prefs);
        auto c = containerOver(controller);
        EXPECT_EQ(c->read(localeProvider), k.state) << (k.stored ? k.stored : "(none)");
    }
}

TEST_F(LocaleNotifierTest, ChoosingALanguageSwitchesTheInterfaceAndIsRemembered)
{
    LocaleController controller(*m_prefs);
    auto c = containerOver(controller);
    std::vector<std::optional<QString>> seen;
    // The listener records changes only. The state held when listening starts, no value, is not
    // reported, so the three calls below give exactly three entries.
    auto sub = c->listen(localeProvider, [&](const std::optional<QString> *, const std::optional<QString> &next) { seen.push_back(next); });

    c->read(localeProvider.notifier()).setLanguage(QStringLiteral("fr"));
    EXPECT_EQ(c->read(localeProvider), QStringLiteral("fr"));
    EXPECT_EQ(controller.language(), QStringLiteral("fr"));
    EXPECT_EQ(m_prefs->getString(LocaleController::kPreferenceKey), QStringLiteral("fr"));

    // Choosing English explicitly is a choice too, though the shown language does not change.
    c->read(localeProvider.notifier()).setLanguage(QStringLiteral("en"));
    EXPECT_EQ(c->read(localeProvider), QStringLiteral("en"));

    c->read(localeProvider.notifier()).setLanguage(QString());
    EXPECT_EQ(c->read(localeProvider), std::nullopt);
    // With no choice the provider is empty, but the controller still names a language to show.
    EXPECT_EQ(controller.language(), QStringLiteral("en"));
    EXPECT_FALSE(m_prefs->getString(LocaleController::kPreferenceKey).has_value());

    const std::vector<std::optional<QString>> expected{QStringLiteral("fr"), QStringLiteral("en"), std::nullopt};
    EXPECT_EQ(seen, expected);

    // A new holder (after a soft restart) starts from what was chosen last.
    controller.setLanguage(QStringLiteral("ar"));
    // The first container is still alive here. The second builds its own state from the
    // controller, so "ar" can't be something left over in the first.
    auto next = containerOver(controller);
    EXPECT_EQ(next->read(localeProvider), QStringLiteral("ar"));
}

TEST_F(LocaleNotifierTest, FollowsAChangeMadeOnTheControllerDirectly)
{
    LocaleController controller(*m_prefs);
    auto c = containerOver(controller);
    EXPECT_EQ(c->read(localeProvider), std::nullopt);
    controller.setLanguage(QStringLiteral("ja"));
    EXPECT_EQ(c->read(localeProvider), QStringLiteral("ja"));
    // Disposed while the controller lives on, so the next change is made with no live holder
    // behind it and must still take effect on the controller.
    c->dispose();
    // The disposed holder no longer listens.
    controller.setLanguage(QStringLiteral("ko"));
    EXPECT_EQ(controller.language(), QStringLiteral("ko"));
}

} // namespace
} // namespace zv::test
