/*
 * Runs preference providers against the fixture's store, to check defaults, clamping and what ends
 * up stored. Values go in through a notifier, a provider or the store itself, and come back
 * through the same scope, a later one over the same store, or a load function. The clock format
 * differs: it lives in a process-wide flag, which the notifier and the loader both change.
 */
#include "state/preference_switches.h"

#include "memory_scope_fixture.h"

#include "core/prefs/preferences_store.h"
#include "core/reactive/provider_container.h"
#include "state/active_content.h"
#include "state/state_spine.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace zv::test {
namespace {

using PreferenceSwitchesTest = MemoryScopeTest;

TEST_F(PreferenceSwitchesTest, SwitchesStartAtTheirDefaultsAndStoreOnlyChanges)
{
    auto &c = scope({});
    EXPECT_TRUE(c.read(hardwareDecodingProvider));
    EXPECT_TRUE(c.read(showChannelLogosProvider));
    EXPECT_TRUE(c.read(liveAutoPreviewProvider));
    EXPECT_FALSE(c.read(useFahrenheitProvider));
    EXPECT_FALSE(c.read(ownKeyboardProvider));

    // Setting the value already in force writes no key, so a missing key keeps meaning the
    // default. The toggle then does write false.
    c.read(hardwareDecodingProvider.notifier()).set(true);
    EXPECT_FALSE(m_prefs->contains(QStringLiteral("hardware_decoding")));
    c.read(hardwareDecodingProvider.notifier()).toggle();
    EXPECT_EQ(m_prefs->getBool(QStringLiteral("hardware_decoding")), std::optional<bool>(false));
    EXPECT_FALSE(scope({}).read(hardwareDecodingProvider)) << "a new scope loads the stored value";
}

TEST_F(PreferenceSwitchesTest, RecordPaddingIsClampedOnSetAndOnLoad)
{
    auto &c = scope({});
    auto &padding = c.read(recordPaddingProvider.notifier());
    // A nullopt leaves that side alone, so the minutes before stay 0 while the 90 after comes down
    // to 60.
    padding.set(std::nullopt, 90);
    EXPECT_EQ(c.read(recordPaddingProvider), (RecordPadding{0, 60}));
    // With one argument the minutes after are kept: -5 rises to 0 and 60 stays.
    padding.set(-5);
    EXPECT_EQ(c.read(recordPaddingProvider), (RecordPadding{0, 60}));
    padding.set(12);
    EXPECT_EQ(c.read(recordPaddingProvider), (RecordPadding{12, 60}));
    EXPECT_EQ(m_prefs->getInt(QStringLiteral("record_pad_before_min")), std::optional<qint64>(60));

    // Written past the setter, so only the clamp on load can turn 600 into 60 and -3 into 0.
    m_prefs->setInt(QStringLiteral("record_pad_after_min"), 600);
    m_prefs->setInt(QStringLiteral("record_pad_before_min"), -3);
    EXPECT_EQ(scope({}).read(recordPaddingProvider), (RecordPadding{60, 0}));
}

TEST_F(PreferenceSwitchesTest, TheClockFormatFollowsTheProcessWideFlag)
{
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    loadClockFormat(*m_prefs);
    EXPECT_EQ(formatClockTime(QTime(13, 5)), QStringLiteral("13:05"));
    auto &c = scope({});
    c.read(use24HourClockProvider.notifier()).set(false);
    EXPECT_EQ(formatClockTime(QTime(13, 5)), QStringLiteral("1:05 PM"));
    // Loading again keeps the 12-hour format only because the notifier also stored false; with no
    // stored value the same call gave 13:05 above.
    loadClockFormat(*m_prefs);
    EXPECT_FALSE(use24HourClock());
    // The flag and the default locale outlive the scope, so both are set back for tests that run
    // later in the process.
    setUse24HourClock(true);
    QLocale::setDefault(QLocale::c());
}

TEST_F(PreferenceSwitchesTest, ScopesCoverTheActiveOneOrAllWithTheActiveFirst)
{
    // The active playlist stands second, which lets the all-playlists result A, C, B show that it
    // moves to the front while the others keep their order.
    auto &c = scope({playlist("C"), playlist("A", true), playlist("B")});
    EXPECT_EQ(c.read(vodPlaylistIdProvider), std::optional<QString>(QStringLiteral("A")));
    EXPECT_EQ(c.read(vodScopeIdsProvider), QStringList{QStringLiteral("A")});
    c.set(vodScopeProvider, std::optional<QString>(allPlaylistsScope));
    EXPECT_EQ(c.read(vodScopeIdsProvider), (QStringList{QStringLiteral("A"), QStringLiteral("C"), QStringLiteral("B")}));
    EXPECT_EQ(c.read(vodPlaylistIdProvider), std::nullopt);
    c.set(vodScopeProvider, std::optional<QString>(QStringLiteral("B")));
    EXPECT_EQ(c.read(vodScopeIdsProvider), QStringList{QStringLiteral("B")});

    auto &empty = scope({});
    EXPECT_EQ(empty.read(vodPlaylistIdProvider), std::nullopt);
    EXPECT_TRUE(empty.read(vodScopeIdsProvider).isEmpty());

    // A saved choice of all playlists loads as nullopt, whereas a single playlist's id survives
    // the round trip.
    saveVodScope(allPlaylistsScope, *m_prefs);
    EXPECT_EQ(loadVodScope(*m_prefs), std::nullopt);
    saveVodScope(QStringLiteral("B"), *m_prefs);
    EXPECT_EQ(loadVodScope(*m_prefs), std::optional<QString>(QStringLiteral("B")));
}

} // namespace
} // namespace zv::test
