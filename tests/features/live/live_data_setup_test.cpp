/*
 * Checks that installing the live hooks lets a content action obtain the repository of a playlist
 * that is not active, and that the live providers can be found by name once registered. The first
 * test asks the same hook before and after the install, so its opening check depends on running
 * first.
 */
#include "features/live/live_data_setup.h"

#include "core/reactive/qml_holder_registry.h"
#include "data/repositories/content_repository.h"
#include "state/content_actions/content_actions_fixture.h"

using namespace zv;
using namespace zv::test;

namespace {

using LiveDataSetupTest = ContentActionsTest;

std::shared_ptr<ContentRepository> viaHook(ProviderContainer &c, const QString &playlistId)
{
    return runTask(contentActionHooks().contentRepoForPlaylist(c, playlistId));
}

} // namespace

TEST_F(LiveDataSetupTest, TheItemActionsReachEveryPlaylistsOwnCatalogue)
{
    XtreamPanel other;
    addPanel(QStringLiteral("p"), true, 0);
    addPanel(QStringLiteral("q"), false, 1, &other);
    waitForPlaylists(2);
    EXPECT_FALSE(viaHook(c(), QStringLiteral("q"))) << "neutral: only the active playlist";

    installLiveContentActionHooks();
    const auto active = viaHook(c(), QStringLiteral("p"));
    ASSERT_TRUE(active);
    EXPECT_EQ(active, *c().read(contentRepoForActivePlaylistProvider).valueOrNull()) << "the active one is shared";
    // An empty id falls back to the active playlist, down to the same shared pointer.
    EXPECT_EQ(viaHook(c(), QString()), active);
    const auto own = viaHook(c(), QStringLiteral("q"));
    ASSERT_TRUE(own);
    EXPECT_EQ(own->scope(), QStringLiteral("q"));
    // An id with no playlist gives null, not the active repository, so an action cannot land on
    // the wrong catalogue.
    EXPECT_FALSE(viaHook(c(), QStringLiteral("gone")));
}

TEST(LiveDataSetup, TheLiveViewsFindTheirHoldersByName)
{
    registerLiveDataQmlHolders();
    // The lookup is by string, so a missing name shows up only at run time; the streamed name
    // tells which one failed.
    for (const char *name : {"playlistColourIndexProvider", "playlistIconProvider", "mediaGroupsProvider", "groupMemberCountProvider",
                             "channelFullScheduleProvider", "catchupScheduleProvider", "liveTabActiveProvider",
                             "stopLivePreviewPulseProvider"})
        EXPECT_TRUE(QmlHolderRegistry::instance().find(QString::fromLatin1(name))) << name;
}
