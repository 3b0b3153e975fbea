/*
 * Checks which picture a ShareThumbState settles on for a shared item: its own logo, the poster
 * the panel gives in get_vod_info, or none, which leaves the icon of its kind. The fixture makes
 * the panel answer id 777 with one film, and thumb() fills a state and attaches it to the
 * container. Lookups finish later and pass through the poster gate, so the tests wait for a result
 * and TearDown waits for the gate to empty.
 */
#include "features/friends/share_thumb.h"

#include "data/repositories/content_repository_fixture.h"
#include "data/sources/provider_guard.h"
#include "state/content_actions/content_actions_fixture.h"
#include "state/poster_fallback_state.h"

namespace zv::test {
namespace {

// The thumbnail over the stand-in panel as the active playlist "p".
class ShareThumbTest : public ContentActionsTest
{
protected:
    void SetUp() override
    {
        // Installed before the base SetUp so that whatever that starts already runs on m_fast.
        // TearDown puts the system clock back last, because m_fast dies with the fixture.
        ProviderGuard::useClock(m_fast);
        ContentActionsTest::SetUp();
        addPanel();
        waitForPlaylists(1);
        m_panel.setAnswer(QStringLiteral("get_vod_info"), QStringLiteral("777"),
                          R"({"info":{"name":"Spider-Man: No Way Home","movie_image":"http://posters.example/spidey.jpg"},)"
                          R"("movie_data":{"stream_id":777,"name":"Spider-Man: No Way Home"}})");
    }
    void TearDown() override
    {
        // The thumbs go first, then the gate must be idle before the container they were attached
        // to is torn down.
        m_thumbs.clear();
        ASSERT_TRUE(waitUntil([] { return posterGate().inUse() == 0 && posterGate().waiting() == 0; }));
        ContentActionsTest::TearDown();
        ProviderGuard::useClock(systemClock());
    }
    ShareThumbState &thumb(const QString &kind, const QString &title, const QString &refId, const QString &logo = {})
    {
        m_thumbs.push_back(std::make_unique<ShareThumbState>());
        ShareThumbState &made = *m_thumbs.back();
        made.setKind(kind);
        made.setTitle(title);
        made.setRefId(refId);
        made.setLogo(logo);
        // Attached last, so the state meets the container with its kind, title, id and logo all
        // set.
        made.attach(c());
        return made;
    }

    FastClock m_fast;
    std::vector<std::unique_ptr<ShareThumbState>> m_thumbs;
};

TEST_F(ShareThumbTest, AFilmWithARefIdShowsTheCataloguePosterOnlyWhenTheTitlesMatch)
{
    ShareThumbState &matching = thumb(QStringLiteral("movie"), QStringLiteral("Spider-Man: No Way Home"), QStringLiteral("777"));
    ASSERT_TRUE(waitUntil([&] { return !matching.imageUrl().isEmpty(); }));
    EXPECT_EQ(matching.imageUrl(), QStringLiteral("http://posters.example/spidey.jpg"));

    // Another title under the same id is another film in this catalogue: the icon stays.
    ShareThumbState &other = thumb(QStringLiteral("movie"), QStringLiteral("Spider-Man: Far From Home"), QStringLiteral("777"));
    // An empty imageUrl is also what a thumb shows before any answer, so the test waits for the
    // lookup with the same kind, id and title to hold a value.
    const auto settled = [&] {
        return c().read(sharePosterProvider({QStringLiteral("movie"), QStringLiteral("777"), QStringLiteral("Spider-Man: Far From Home")}))
            .hasValue();
    };
    ASSERT_TRUE(waitUntil(settled));
    spin(20);
    EXPECT_EQ(other.imageUrl(), QString());
    EXPECT_EQ(other.kindIcon(), QStringLiteral("movie"));
}

TEST_F(ShareThumbTest, ItsOwnLogoComesFirstAndAChannelIsNeverLookedUp)
{
    // Both thumbs carry id 777, for which the panel does have a poster, so a lookup by either
    // would raise this count.
    const int asked = m_panel.requestCount(QStringLiteral("get_vod_info"));
    ShareThumbState &logo = thumb(QStringLiteral("movie"), QStringLiteral("Spider-Man: No Way Home"), QStringLiteral("777"),
                                  QStringLiteral("https://friend.example/poster.jpg"));
    ShareThumbState &channel = thumb(QStringLiteral("channel"), QStringLiteral("Alpha"), QStringLiteral("777"));
    spin(50);
    EXPECT_EQ(logo.imageUrl(), QStringLiteral("https://friend.example/poster.jpg"));
    EXPECT_EQ(channel.imageUrl(), QString());
    EXPECT_EQ(channel.kindIcon(), QStringLiteral("live_tv"));
    EXPECT_EQ(m_panel.requestCount(QStringLiteral("get_vod_info")), asked);
}

} // namespace
} // namespace zv::test
