/*
 * Checks the merged list of recently watched channels, in which viewings stored on this device are
 * joined with viewings reported by other devices. A test writes local rows through watched(),
 * replaces the other devices' rows through a settable provider, and compares the result as ordered
 * "playlist|stream" keys. The list settles asynchronously, so recentIdentities() polls until it
 * has the expected length before its contents are judged. The cases cover repeats, ordering, the
 * cut to thirty, and rows dropped for their playlist, title or adult tag.
 */
#include "live_lists_fixture.h"

#include "state/cross_device_history.h"
#include "state/live/live_recents.h"

namespace zv::test {
namespace {

// Starts empty, which stands for no other device having watched anything. Setting it replaces the
// whole set of rows and does not add to the earlier ones.
inline const SettableProvider<QList<RemoteHistoryRow>> liveTestRemoteRows =
    SettableProvider<QList<RemoteHistoryRow>>(QList<RemoteHistoryRow>{}).named("liveTestRemoteRows");

// A whole number of seconds, so baseMs / 1000 loses nothing when a remote row needs its time in
// seconds.
constexpr qint64 baseMs = 1'700'000'000'000;

// The stand-in panel as the active playlist "p" (channels 1000 …), a second playlist "q", and
// the other devices' viewings in the test's hands.
class RecentChannels : public LiveListsTest
{
protected:
    void SetUp() override
    {
        LiveListsTest::SetUp();
        addPanel();
        addRow(QStringLiteral("q"), false, 1);
        waitForActiveRepo();
    }
    std::vector<Override> liveExtraOverrides() override
    {
        std::vector<Override> extra;
        // The rows are watched, not read once, so a later set() on liveTestRemoteRows runs this
        // again and the merged list follows.
        extra.push_back(crossDeviceHistoryProvider.overrideWith(
            [](Ref ref) -> QCoro::Task<QList<RemoteHistoryRow>> { co_return ref.watch(liveTestRemoteRows); }));
        return extra;
    }

    void watched(const QString &playlistId, const QString &streamId, qint64 atMs, const QString &title = QStringLiteral("Watched"))
    {
        runTask(db().upsertHistory({.profileId = QStringLiteral("default"), .contentType = QStringLiteral("channel"),
                                    .contentId = streamId, .playlistId = playlistId, .watchedAt = atMs, .title = title}));
    }
    // Takes seconds, whereas watched() takes milliseconds, although both fill a field called
    // watchedAt. The same instant is 1'700'000'000 here and 1'700'000'000'000 there.
    static RemoteHistoryRow remote(const QString &playlistId, const QString &streamId, qint64 atSeconds)
    {
        return RemoteHistoryRow{.contentType = QStringLiteral("channel"), .contentId = streamId, .playlistId = playlistId,
                                .watchedAt = atSeconds, .title = QStringLiteral("Elsewhere")};
    }

    // The merged list once it has settled on `count` channels.
    QStringList recentIdentities(qsizetype count)
    {
        QStringList out;
        // The wait ends on length alone, so a list that has not yet reacted would pass if it
        // already had `count` entries. Steps within a test therefore change the count, for example
        // 1, 2 and 1 again. Clearing `out` on each poll leaves the last list seen for the failure
        // message.
        const bool ready = waitUntil([&] {
            const auto v = c().read(recentlyWatchedChannelsProvider);
            out.clear();
            for (const LiveChannel &channel : v.valueOr({}))
                out.append(channel.identity());
            return !v.isLoading() && v.hasValue() && out.size() == count;
        });
        EXPECT_TRUE(ready) << out.join(u',').toStdString();
        return out;
    }
};

TEST_F(RecentChannels, OneStreamOnTwoPlaylistsIsListedOnceUnlessAnotherDeviceWatchedItOnTheOther)
{
    // Both rows are local and share stream 1000. The one on "p" is a second newer, so it alone
    // represents the stream.
    watched(QStringLiteral("q"), QStringLiteral("1000"), baseMs + 1000);
    watched(QStringLiteral("p"), QStringLiteral("1000"), baseMs + 2000);
    EXPECT_EQ(recentIdentities(1), QStringList{"p|1000"});
    const auto own = c().read(recentlyWatchedChannelsProvider).valueOr({});
    ASSERT_EQ(own.size(), 1);
    EXPECT_EQ(own.first().name(), XtreamCatalogue::liveName(0)) << "resolved against the catalogue";

    // This viewing is older than both local ones, yet it brings q|1000 back as a second entry,
    // placed last by its time.
    c().set(liveTestRemoteRows, {remote(QStringLiteral("q"), QStringLiteral("1000"), baseMs / 1000)});
    EXPECT_EQ(recentIdentities(2), (QStringList{"p|1000", "q|1000"}));
    // Watched on another playlist than the catalogue's: the row's own title.
    EXPECT_EQ(c().read(recentlyWatchedChannelsProvider).valueOr({}).last().name(), QStringLiteral("Elsewhere"));

    // The same key from this device wins over another device's viewing of it.
    c().set(liveTestRemoteRows, {remote(QStringLiteral("p"), QStringLiteral("1000"), baseMs / 1000 + 60)});
    // The new remote rows no longer hold q|1000, so the count falls from two to one. The remote
    // viewing of p|1000 is 60 s past baseMs against 2 s for the local one, and still makes no
    // second entry.
    EXPECT_EQ(recentIdentities(1), QStringList{"p|1000"});
}

TEST_F(RecentChannels, ThirtyOneChannelsGiveTheNewestThirty)
{
    // Streams 1000 to 1030 are watched one second apart, so 1030 is the newest and 1000 is the one
    // that falls off.
    for (int i = 0; i < 31; ++i)
        watched(QStringLiteral("p"), XtreamCatalogue::liveStreamId(i), baseMs + i * 1000);
    const QStringList recents = recentIdentities(30);
    ASSERT_EQ(recents.size(), 30);
    EXPECT_EQ(recents.first(), QStringLiteral("p|1030"));
    EXPECT_FALSE(recents.contains(QStringLiteral("p|1000")));
}

TEST_F(RecentChannels, RowsOfPlaylistsNoLongerOnThisDeviceAreDropped)
{
    // The local row on "gone" is 5 s newer than the one on "p" and the remote row 9 s newer, so
    // either would head the list if it were kept.
    watched(QStringLiteral("gone"), QStringLiteral("1001"), baseMs + 5000, QStringLiteral("Gone"));
    watched(QStringLiteral("p"), QStringLiteral("1002"), baseMs);
    c().set(liveTestRemoteRows, {remote(QStringLiteral("gone"), QStringLiteral("1003"), baseMs / 1000 + 9)});
    EXPECT_EQ(recentIdentities(1), QStringList{"p|1002"});
}

TEST_F(RecentChannels, AChannelThatLeftTheCatalogueShowsFromItsRowAndAnUntitledOneIsDropped)
{
    watched(QStringLiteral("p"), QStringLiteral("777"), baseMs + 2000, QStringLiteral("Old Channel"));
    // Neither 777 nor 778 can take a name from the catalogue. 777 has a title in its row to fall
    // back on, while this null title leaves nothing to show.
    watched(QStringLiteral("p"), QStringLiteral("778"), baseMs + 1000, QString());
    EXPECT_EQ(recentIdentities(1), QStringList{"p|777"});
    EXPECT_EQ(c().read(recentlyWatchedChannelsProvider).valueOr({}).first().name(), QStringLiteral("Old Channel"));
}

TEST_F(RecentChannels, AnAdultTaggedTitleIsDroppedWhileAdultContentIsHidden)
{
    if (!isAdultItemTitle(QStringLiteral("[x] a")))
        GTEST_SKIP() << "the adult title rule is not filled in on this branch";
    // Leading spaces and the capital X check that the tag is recognised regardless of padding and
    // case.
    watched(QStringLiteral("p"), QStringLiteral("9001"), baseMs + 2000, QStringLiteral("  [X] Film"));
    watched(QStringLiteral("p"), QStringLiteral("1000"), baseMs + 1000);
    EXPECT_EQ(recentIdentities(1), QStringList{"p|1000"});
    // Nothing is written to the history here. Changing the visibility alone must bring 9001 back,
    // at the head because it is a second newer.
    c().set(liveTestVisibility, AdultVisibility::visible);
    EXPECT_EQ(recentIdentities(2), (QStringList{"p|9001", "p|1000"}));
}

TEST_F(RecentChannels, AnotherDevicesViewingIsComparedInMilliseconds)
{
    watched(QStringLiteral("p"), QStringLiteral("1000"), baseMs);
    // The remote rows lie 1 s after and 1 s before the local one, so the local row must land
    // between them. Compared without conversion, values near 1.7e9 would both sort behind 1.7e12,
    // and 1001 would not come first.
    c().set(liveTestRemoteRows, {remote(QStringLiteral("p"), QStringLiteral("1001"), baseMs / 1000 + 1),
                                 remote(QStringLiteral("p"), QStringLiteral("1002"), baseMs / 1000 - 1)});
    EXPECT_EQ(recentIdentities(3), (QStringList{"p|1001", "p|1000", "p|1002"}));
}

TEST_F(RecentChannels, TheOwningPlaylistOfAStreamComesFromTheRecents)
{
    watched(QStringLiteral("q"), QStringLiteral("5555"), baseMs, QStringLiteral("On q"));
    // The lookups below return at once without waiting, so the recents have to be settled first.
    ASSERT_EQ(recentIdentities(1), QStringList{"q|5555"});
    EXPECT_EQ(playlistOfChannel(c(), QStringLiteral("5555")), std::optional<QString>(QStringLiteral("q")));
    // 1005 was not watched, so its answer "p" comes from the active playlist and not from the
    // recents. An id known to neither gives no playlist.
    EXPECT_EQ(playlistOfChannel(c(), QStringLiteral("1005")), std::optional<QString>(QStringLiteral("p")));
    EXPECT_EQ(playlistOfChannel(c(), QStringLiteral("nowhere")), std::nullopt);
}

} // namespace
} // namespace zv::test
