/*
 * Checks how stored favourites turn into the list of channels shown. The fixture sets up two
 * playlists on one panel, each test step writes rows through the favourites repository, and the
 * provider's result is then awaited as "playlist|stream" identities in order. Hidden and adult
 * rules are applied on the way.
 */
#include "state/live/live_lists_fixture.h"

#include "data/repositories/favourites_repository.h"
#include "features/live/live_neighbour_hooks.h"
#include "state/favourites/favourite_channels.h"
#include "state/hidden_content_sets.h"

namespace zv::test {
namespace {

// The stand-in panel as the active playlist "p" (channels 1000 …) and a second playlist "q" on
// the same panel.
class LiveNeighbourLists : public LiveListsTest
{
protected:
    void SetUp() override
    {
        LiveListsTest::SetUp();
        addPanel();
        // Both playlists serve the same stream ids, so only the playlist half of an identity tells
        // "p|1000" from "q|1000".
        addPanelPlaylist(m_panel, QStringLiteral("q"), false, 1);
        waitForActiveRepo();
    }

    void favourite(const QString &playlistId, const QString &streamId, const QString &title = {}, bool adult = false)
    {
        FavouriteItem item;
        item.contentType = QStringLiteral("channel");
        item.contentId = streamId;
        item.playlistId = playlistId;
        item.isAdult = adult;
        // An empty title leaves the field unset, which is what the untitled row for 778 relies on.
        if (!title.isEmpty())
            item.title = title;
        runTask(c().read(favouritesRepositoryProvider)->add(item));
    }
    QStringList identitiesOf(const QList<LiveChannel> &channels)
    {
        QStringList out;
        for (const LiveChannel &channel : channels)
            out.append(channel.identity());
        return out;
    }
    bool favouritesSettleOn(const QStringList &expected)
    {
        const bool ok = waitUntil([&] {
            const auto v = c().read(favouriteChannelsProvider);
            // A value is compared only once loading has ended, and order counts as well as
            // content.
            return !v.isLoading() && identitiesOf(v.valueOr({})) == expected;
        });
        // On a timeout the list actually reached is put in the failure, since the bare boolean
        // would not show it.
        if (!ok)
            ADD_FAILURE() << identitiesOf(c().read(favouriteChannelsProvider).valueOr({})).join(u',').toStdString();
        return ok;
    }
};

TEST_F(LiveNeighbourLists, FavouriteChannelsResolveOnTheirOwnPlaylistsInTheirOrderWithTheRulesApplied)
{
    runTask(c().read(hiddenChannelsProvider.notifier()).hide(QStringLiteral("1001")));
    favourite(QStringLiteral("p"), QStringLiteral("1002"));
    favourite(QStringLiteral("q"), QStringLiteral("1000"));
    favourite(QStringLiteral("p"), QStringLiteral("1001"));                           // hidden on p
    favourite(QStringLiteral("gone"), QStringLiteral("1003"), QStringLiteral("Gone")); // playlist deleted
    favourite(QStringLiteral("p"), QStringLiteral("777"), QStringLiteral("Old Channel"));
    favourite(QStringLiteral("p"), QStringLiteral("778"));                             // left, untitled
    favourite(QStringLiteral("p"), QStringLiteral("1004"), {}, true);                 // adult

    // Of the seven rows three remain: 1001 is hidden, "gone" has no playlist, 778 has neither a
    // channel nor a title, and 1004 waits for adult content to be visible. 777 stays because its
    // row carries a title.
    ASSERT_TRUE(favouritesSettleOn({"p|1002", "q|1000", "p|777"}));
    const QList<LiveChannel> shown = c().read(favouriteChannelsProvider).valueOr({});
    EXPECT_EQ(shown[0].name(), XtreamCatalogue::liveName(2)) << "resolved against the playlist's list";
    EXPECT_EQ(shown[2].name(), QStringLiteral("Old Channel")) << "a channel that left the list shows from its row";

    // Changing visibility alone brings 1004 back at its stored place, with no new write to the
    // table.
    c().set(liveTestVisibility, AdultVisibility::visible);
    EXPECT_TRUE(favouritesSettleOn({"p|1002", "q|1000", "p|777", "p|1004"}));
    favourite(QStringLiteral("q"), QStringLiteral("1005"));
    EXPECT_TRUE(favouritesSettleOn({"p|1002", "q|1000", "p|777", "p|1004", "q|1005"})) << "follows the favourites table";
}

} // namespace
} // namespace zv::test
