/*
 * Checks when the banner about an unresponsive provider shows, what it says and which playlist it
 * speaks of. Health marks age on a fake clock, and the banner reconsiders its state when a mark or
 * the browsed scope changes or refresh() is called, not as time passes. Changes reach it through
 * the event loop, so the tests wait for them.
 */
#include "features/catalog/catalog_small_controls.h"

#include "state/app_scope_fixture.h"

#include "data/repositories/provider_health.h"
#include "state/preference_switches.h"

namespace zv::test {
namespace {

// Two playlists, "Nova" (active) and "Orbit", and the provider health on a fake clock.
class ProviderDownBannerTest : public AppScopeTest
{
protected:
    void SetUp() override
    {
        AppScopeTest::SetUp();
        ProviderHealth::useClock(m_health);
        addRow(QStringLiteral("Nova"), true, 0);
        addRow(QStringLiteral("Orbit"), false, 1);
        // Both rows must have loaded before the banner attaches, so that its first state already
        // knows the active playlist.
        ASSERT_TRUE(waitUntil([&] {
            const auto v = c().read(playlistsProvider);
            return v.hasValue() && !v.isLoading() && v.valueOrNull()->size() == 2;
        }));
        m_banner.attach(c());
    }
    void TearDown() override
    {
        // The health clock is shared by the whole process and would otherwise still refer to
        // m_health after the fixture has gone.
        ProviderHealth::useClock(systemClock());
        AppScopeTest::TearDown();
    }

    FakeClock m_health;
    ProviderDownBannerState m_banner;
};

TEST_F(ProviderDownBannerTest, ShowsForAMarkYoungerThanTwoMinutesAndGoesAtTheNextRedrawAfter)
{
    EXPECT_FALSE(m_banner.shown());
    ProviderHealth::markDown(QStringLiteral("Nova"));
    ASSERT_TRUE(waitUntil([&] { return m_banner.shown(); })) << "a new mark redraws the banner";
    EXPECT_EQ(m_banner.text(), QStringLiteral("“Nova” is not responding — its server is down, so these titles won't play. "
                                              "Your internet is fine. Use the playlist button above to switch to another one."));

    m_health.advanceMs(119'000);
    m_banner.refresh();
    EXPECT_TRUE(m_banner.shown()) << "119 s old";

    // 119 s and 2 s make 121 s, past the limit of 120 s.
    m_health.advanceMs(2'000);
    EXPECT_TRUE(m_banner.shown()) << "nothing redrew it yet";
    ProviderHealth::markDown(QStringLiteral("Orbit")); // another provider's mark is a redraw
    ASSERT_TRUE(waitUntil([&] { return !m_banner.shown(); })) << "121 s old";
    EXPECT_EQ(m_banner.text(), QString());
}

TEST_F(ProviderDownBannerTest, FollowsTheBrowsedPlaylistAndNeverShowsForAllPlaylists)
{
    ProviderHealth::markDown(QStringLiteral("Orbit"));
    // Gives a wrong redraw time to arrive before checking that there was none.
    spin(50);
    EXPECT_FALSE(m_banner.shown()) << "the active playlist's provider answers";

    c().set(vodScopeProvider, std::optional<QString>(QStringLiteral("Orbit")));
    ASSERT_TRUE(waitUntil([&] { return m_banner.shown(); }));
    EXPECT_EQ(m_banner.playlistName(), QStringLiteral("Orbit"));

    c().set(vodScopeProvider, std::optional<QString>(allPlaylistsScope));
    ProviderHealth::markDown(QStringLiteral("Nova"));
    ASSERT_TRUE(waitUntil([&] { return !m_banner.shown(); })) << "every playlist browsed, two of them down";
    m_banner.refresh();
    EXPECT_FALSE(m_banner.shown());
}

} // namespace
} // namespace zv::test
