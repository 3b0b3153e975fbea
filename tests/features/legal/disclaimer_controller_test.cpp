/*
 * Checks that the disclaimer is shown until acknowledged and that this survives a restart, played
 * by a second PreferencesStore on the same path. The controller takes its answer from one stored
 * boolean. Within a run acknowledge() counts at once; across runs only what reached the disk does.
 */
#include "core/prefs/preferences_store.h"
#include "features/legal/disclaimer_controller.h"

#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace zv;

namespace {

class DisclaimerControllerTest : public ::testing::Test
{
protected:
    QString path() const { return m_dir.filePath(QStringLiteral("preferences.json")); }
    QTemporaryDir m_dir;
};

} // namespace

TEST_F(DisclaimerControllerTest, ShowsUntilAcknowledgedAndNeverAgain)
{
    {
        PreferencesStore prefs(path());
        DisclaimerController gate(prefs);
        EXPECT_FALSE(gate.seen());
        QSignalSpy changed(&gate, &DisclaimerController::seenChanged);
        gate.acknowledge();
        EXPECT_TRUE(gate.seen());
        EXPECT_EQ(changed.count(), 1);
        gate.acknowledge();
        EXPECT_EQ(changed.count(), 1);
        EXPECT_EQ(prefs.getBool(QStringLiteral("seen_disclaimer_v1")), true);
    } // the store writes what is pending as it goes
    // Reads the file afresh, so the first store has to be destroyed before this one is made.
    PreferencesStore prefs(path());
    EXPECT_TRUE(DisclaimerController(prefs).seen());
}

TEST_F(DisclaimerControllerTest, AStoredValueOtherThanTrueStillShowsIt)
{
    PreferencesStore prefs(path());
    prefs.setBool(QStringLiteral("seen_disclaimer_v1"), false);
    EXPECT_FALSE(DisclaimerController(prefs).seen());
    // A text under the same key does not count as a yes, and reading it does not throw.
    prefs.setString(QStringLiteral("seen_disclaimer_v1"), QStringLiteral("yes"));
    EXPECT_FALSE(DisclaimerController(prefs).seen());
}

TEST_F(DisclaimerControllerTest, AFailedWriteLetsTheChainThroughButAsksAgainNextStart)
{
    // The preferences file would sit below a regular file, so the write fails.
    const QString blocker = m_dir.filePath(QStringLiteral("blocker"));
    QFile file(blocker);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    const QString unwritable = blocker + QStringLiteral("/preferences.json");
    {
        PreferencesStore prefs(unwritable);
        DisclaimerController gate(prefs);
        gate.acknowledge();
        // Forces the write to fail while the gate is still alive, so the next check shows that
        // seen() outlasts the failure.
        prefs.flush();
        EXPECT_TRUE(gate.seen());
    }
    PreferencesStore prefs(unwritable);
    EXPECT_FALSE(DisclaimerController(prefs).seen());
}
