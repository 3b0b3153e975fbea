/*
 * Follows one preference through BetaFlag's process-wide state: load() treats a missing or
 * non-bool value as off, and set() writes only a changed value, to the store loaded last.
 */
#include "core/shell/beta_flag.h"

#include "core/prefs/preferences_store.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

using namespace zv;

namespace {

TEST(BetaFlag, LoadsItsPreferenceAndWritesOnlyChanges)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("preferences.json"));
    auto prefs = std::make_unique<PreferencesStore>(path);

    BetaFlag::load(*prefs);
    EXPECT_FALSE(BetaFlag::enabled()) << "absent";
    prefs->setString(QStringLiteral("beta_features"), QStringLiteral("yes"));
    BetaFlag::load(*prefs);
    EXPECT_FALSE(BetaFlag::enabled()) << "not a bool";

    // The stored "yes" has to go first, or contains() could not show whether set(false) wrote.
    prefs->remove(QStringLiteral("beta_features"));
    BetaFlag::set(false);
    EXPECT_FALSE(prefs->contains(QStringLiteral("beta_features"))) << "no change, no write";
    BetaFlag::set(true);
    EXPECT_TRUE(BetaFlag::enabled());
    prefs->flush();

    // The new store knows only what flush() put in the file.
    prefs = std::make_unique<PreferencesStore>(path);
    BetaFlag::load(*prefs);
    EXPECT_TRUE(BetaFlag::enabled());
    BetaFlag::set(false);
    EXPECT_EQ(prefs->getBool(QStringLiteral("beta_features")), false);
}

} // namespace
