/*
 * Checks the hidden-content sets as their notifiers show them and as they lie in the preferences,
 * along with what a change leaves behind: time stamps, removal records, the hidden revision and
 * the count of sync marks. The containers made by scope() share one set of preferences, so a test
 * can write through one and read the result in another. A catalogue set belongs to a playlist
 * through its key, the set's name followed by :: and the playlist id, and uses the bare name when
 * there is no playlist. Tests that hide or show ids through a notifier hold a subscription
 * meanwhile, since an unwatched set is disposed of.
 */
#include "state/hidden_content_sets.h"

#include "state/hidden_sync.h"
#include "state/preference_switches.h"
#include "state/memory_scope_fixture.h"

#include <QJsonDocument>
#include <QJsonObject>

namespace zv::test {
namespace {

class HiddenContentSetsTest : public MemoryScopeTest
{
protected:
    // Keeps an auto-disposed set alive while the test drives it.
    ProviderSubscription keep(ProviderContainer &c, const NotifierProvider<HiddenSetNotifier> &set)
    {
        // The listener has nothing to do; the returned subscription is what matters. The caller
        // has to store it for as long as it uses the notifier.
        return c.listen(set, [](const HiddenIds *, const HiddenIds &) {});
    }
    // A missing list reads as a marker entry, which keeps it apart from a list that is stored but
    // empty.
    QStringList stored(const QString &key) const { return m_prefs->getStringList(key).value_or(QStringList{"<none>"}); }
    QJsonObject stamps(const QString &key) const
    {
        // A missing or unreadable preference gives an empty object as well, so a test that means
        // "removed" has to check contains().
        return QJsonDocument::fromJson(m_prefs->getString(HiddenSync::stampKey(key)).value_or(QString()).toUtf8()).object();
    }
    static QStringList ids(std::initializer_list<const char *> list)
    {
        QStringList out;
        for (const char *id : list)
            out << QString::fromLatin1(id);
        return out;
    }
};

TEST_F(HiddenContentSetsTest, EachSetReadsTheKeyOfItsPlaylist)
{
    auto &none = scope();
    auto &active = scope({playlist("5"), playlist("17", true)});
    auto &vod = scope({playlist("5"), playlist("17", true)});
    vod.set(vodScopeProvider, std::optional<QString>(QStringLiteral("5")));

    // The live sets follow the active playlist, 17. The VOD and series sets follow the VOD scope,
    // 5, if there is one, and otherwise the active playlist. The two home-screen sets keep the
    // bare key in all three containers.
    const struct
    {
        const NotifierProvider<HiddenSetNotifier> *set;
        const char *withoutPlaylist;
        const char *active;
        const char *vodScope;
    } cases[] = {
        {&hiddenLiveCategoriesProvider, "hidden_live_categories", "hidden_live_categories::17", "hidden_live_categories::17"},
        {&hiddenChannelsProvider, "hidden_channels", "hidden_channels::17", "hidden_channels::17"},
        {&hiddenVodCategoriesProvider, "hidden_vod_categories", "hidden_vod_categories::17", "hidden_vod_categories::5"},
        {&hiddenSeriesCategoriesProvider, "hidden_series_categories", "hidden_series_categories::17", "hidden_series_categories::5"},
        {&hiddenHomeBeltsProvider, "hidden_home_belts", "hidden_home_belts", "hidden_home_belts"},
        {&hiddenDiscoverProvider, "hidden_discover", "hidden_discover", "hidden_discover"},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(none.read(c.set->notifier()).key(), QLatin1String(c.withoutPlaylist));
        EXPECT_EQ(active.read(c.set->notifier()).key(), QLatin1String(c.active));
        EXPECT_EQ(vod.read(c.set->notifier()).key(), QLatin1String(c.vodScope));
    }

    // A change of the VOD scope gives a holder over the other playlist's set.
    m_prefs->setStringList(QStringLiteral("hidden_vod_categories::5"), ids({"a"}));
    m_prefs->setStringList(QStringLiteral("hidden_vod_categories::17"), ids({"b"}));
    const auto watching = keep(vod, hiddenVodCategoriesProvider);
    // The loop above has already used this set, before the two lists were stored. Invalidating it
    // makes sure that the next read goes to the preferences.
    vod.invalidate(hiddenVodCategoriesProvider);
    EXPECT_EQ(vod.read(hiddenVodCategoriesProvider).ids(), ids({"a"}));
    // Without a VOD scope the set falls back to the active playlist, so its key moves from ::5 to
    // ::17 and its ids from a to b, this time with no invalidate.
    vod.set(vodScopeProvider, std::optional<QString>());
    EXPECT_EQ(vod.read(hiddenVodCategoriesProvider).ids(), ids({"b"}));
}

TEST_F(HiddenContentSetsTest, APlaylistWithoutItsOwnListAdoptsTheUnscopedOneOnce)
{
    // Three starting points for playlist 17: channels have a bare list only, live categories a
    // bare list that is empty, and VOD categories a filled bare list beside an empty one of the
    // playlist's own.
    m_prefs->setStringList(QStringLiteral("hidden_channels"), ids({"9", "4"}));
    m_prefs->setStringList(QStringLiteral("hidden_live_categories"), {});
    m_prefs->setStringList(QStringLiteral("hidden_vod_categories"), ids({"x"}));
    m_prefs->setStringList(QStringLiteral("hidden_vod_categories::17"), {});
    // The revision is reached without a container, so tests compare it with a value taken
    // beforehand and not with a fixed number.
    const int revision = hiddenRevision().value();

    auto &c = scope({playlist("17", true)});
    EXPECT_EQ(c.read(hiddenChannelsProvider).ids(), ids({"9", "4"}));
    EXPECT_EQ(stored(QStringLiteral("hidden_channels::17")), ids({"9", "4"}));
    EXPECT_EQ(stored(QStringLiteral("hidden_channels")), ids({"9", "4"})) << "the unscoped list stays for other playlists";
    EXPECT_TRUE(waitUntil([&] { return hiddenRevision().value() == revision + 1; })) << "the adoption is announced after the build";
    EXPECT_EQ(m_syncMarks, 1);

    EXPECT_TRUE(c.read(hiddenLiveCategoriesProvider).isEmpty());
    EXPECT_FALSE(m_prefs->contains(QStringLiteral("hidden_live_categories::17"))) << "an empty fallback writes nothing";
    EXPECT_TRUE(c.read(hiddenVodCategoriesProvider).isEmpty()) << "a stored empty list is the playlist's own";

    // Once written, the scoped list is never replaced by the unscoped one again.
    m_prefs->setStringList(QStringLiteral("hidden_channels::17"), {});
    // A new container has to build the set from the preferences. The bare list still holds 9 and
    // 4, yet the empty list of playlist 17 wins.
    EXPECT_TRUE(scope({playlist("17", true)}).read(hiddenChannelsProvider).isEmpty());
}

TEST_F(HiddenContentSetsTest, WithoutAPlaylistTheBareKeyIsWrittenAndBecomesEveryPlaylistsFallback)
{
    auto &c = scope();
    const auto live = keep(c, hiddenLiveCategoriesProvider);
    runTask(c.read(hiddenLiveCategoriesProvider.notifier()).hide(QStringLiteral("7")));
    EXPECT_EQ(stored(QStringLiteral("hidden_live_categories")), ids({"7"}));
    // Playlist 3 has no list of its own, so a second container with 3 active takes over the bare
    // list that was just written.
    EXPECT_EQ(scope({playlist("3", true)}).read(hiddenLiveCategoriesProvider).ids(), ids({"7"}));

    // Showing it again on the bare key announces the removal and queues it without a playlist,
    // or other devices would keep it hidden and hand it back with the next pull.
    runTask(c.read(hiddenLiveCategoriesProvider.notifier()).show(QStringLiteral("7")));
    // The record's key is made of hidden, the set, the id and the playlist. Without a playlist the
    // last part is empty but its separator stays.
    EXPECT_TRUE(m_sync.wasUserRemoved(QStringLiteral("hidden|live_cat|7|")));
    const auto pending = runTask(m_deletions->peek());
    ASSERT_EQ(pending.size(), 1);
    EXPECT_EQ(pending[0].kind, QStringLiteral("hidden"));
    ASSERT_EQ(pending[0].tombstones.size(), 1);
    // The comparison is on bytes, so the order of the fields counts, and so does playlist_id being
    // present though empty.
    EXPECT_EQ(pending[0].tombstones[0].toJson(), QByteArray(R"({"content_type":"live_cat","content_id":"7","playlist_id":""})"));
}

TEST_F(HiddenContentSetsTest, HideAndShowKeepTheListTheStampsAndTheRemovalRecords)
{
    auto &c = scope({playlist("17", true)});
    const auto live = keep(c, hiddenChannelsProvider);
    auto &channels = c.read(hiddenChannelsProvider.notifier());
    const QString key = QStringLiteral("hidden_channels::17");
    const int revision = hiddenRevision().value();

    runTask(channels.hide(QStringLiteral("5")));
    // The second between the two hides gives the ids different times. The stamps can then show
    // that hiding 6 left the time of 5 alone.
    m_clock.advanceMs(1000);
    runTask(channels.setHidden(QStringLiteral("6"), true));
    EXPECT_EQ(c.read(hiddenChannelsProvider).ids(), ids({"5", "6"}));
    EXPECT_EQ(stored(key), ids({"5", "6"}));
    EXPECT_EQ(stamps(key), (QJsonObject{{"5", double(m_clock.nowMs() - 1000)}, {"6", double(m_clock.nowMs())}}));
    // Each of the two hides moved the revision once and made one sync mark.
    EXPECT_EQ(hiddenRevision().value(), revision + 2);
    EXPECT_EQ(m_syncMarks, 2);

    // Hiding what is hidden changes nothing.
    runTask(channels.hide(QStringLiteral("5")));
    // A hide without effect has to leave both counters alone, or a repeated tap would schedule a
    // sync with nothing in it.
    EXPECT_EQ(m_syncMarks, 2);
    EXPECT_EQ(hiddenRevision().value(), revision + 2);

    // Hiding with false is the same as showing. Id 5 leaves the list together with its stamp, and
    // a removal record for playlist 17 is queued, while 6 keeps its place and its time.
    runTask(channels.setHidden(QStringLiteral("5"), false));
    EXPECT_EQ(stored(key), ids({"6"}));
    EXPECT_EQ(stamps(key), (QJsonObject{{"6", double(m_clock.nowMs())}}));
    EXPECT_TRUE(m_sync.wasUserRemoved(QStringLiteral("hidden|channel|5|17")));
    const auto pending = runTask(m_deletions->peek());
    ASSERT_EQ(pending.size(), 1);
    EXPECT_EQ(pending[0].kind, QStringLiteral("hidden"));
    ASSERT_EQ(pending[0].tombstones.size(), 1);
    EXPECT_EQ(pending[0].tombstones[0].toJson(), QByteArray(R"({"content_type":"channel","content_id":"5","playlist_id":"17"})"));
    EXPECT_EQ(m_syncMarks, 3);

    // Showing what is not hidden changes nothing.
    runTask(channels.show(QStringLiteral("5")));
    EXPECT_EQ(m_syncMarks, 3);
}

TEST_F(HiddenContentSetsTest, AShownSetTakesWhatTheSyncMergeAndUnhideWroteWithoutMarkingAChange)
{
    auto &c = scope({playlist("42", true)});
    const auto live = keep(c, hiddenChannelsProvider);
    auto &channels = c.read(hiddenChannelsProvider.notifier());
    runTask(channels.hide(QStringLiteral("1")));
    // Taken after the user's own hide, so the later checks count just what the merge, the next
    // hide and the unhide add.
    const int marks = m_syncMarks;

    // This row goes to the preferences through HiddenSync and not through the notifier, so the
    // notifier has to notice a write that it did not make.
    const QList<QJsonObject> pulled{{{"content_type", "channel"}, {"content_id", "1001"}, {"playlist_id", "42"}, {"added_at", 5}}};
    EXPECT_EQ(runTask(HiddenSync::apply(*m_prefs, m_clock, *m_deletions, pulled)), 1);
    EXPECT_EQ(c.read(hiddenChannelsProvider).ids(), ids({"1", "1001"}));

    // The user's next change keeps the pulled id.
    runTask(channels.hide(QStringLiteral("2")));
    // A notifier still working from its older list, which held 1 alone, would write 1,2 here and
    // lose the pulled 1001.
    EXPECT_EQ(stored(QStringLiteral("hidden_channels::42")), ids({"1", "1001", "2"}));
    EXPECT_EQ(m_syncMarks, marks + 1) << "only the user's hide counts as a local change";

    EXPECT_TRUE(runTask(HiddenSync::unhide(*m_prefs, m_clock, QStringLiteral("channel"), QStringLiteral("1"), QStringLiteral("42"))));
    EXPECT_EQ(c.read(hiddenChannelsProvider).ids(), ids({"1001", "2"}));
    EXPECT_EQ(m_syncMarks, marks + 1);
    // Removal records come from the user showing something again. The unhide took an id out of the
    // list too, but it queues nothing.
    EXPECT_TRUE(runTask(m_deletions->peek()).isEmpty());
}

TEST_F(HiddenContentSetsTest, HideAllStampsEveryGivenIdAndClearDropsEveryStamp)
{
    auto &c = scope({playlist("17", true)});
    const auto live = keep(c, hiddenVodCategoriesProvider);
    auto &vod = c.read(hiddenVodCategoriesProvider.notifier());
    const QString key = QStringLiteral("hidden_vod_categories::17");

    runTask(vod.hide(QStringLiteral("a")));
    m_clock.advanceMs(1000);
    // Id a is hidden already, and b is new and given twice. The list grows to a,b with b in it
    // once, and because it grew, both ids take the current time, which replaces a's stamp from a
    // second earlier.
    runTask(vod.hideAll(ids({"a", "b", "b"})));
    EXPECT_EQ(stored(key), ids({"a", "b"}));
    EXPECT_EQ(stamps(key), (QJsonObject{{"a", double(m_clock.nowMs())}, {"b", double(m_clock.nowMs())}}))
        << "ids already hidden are stamped again";
    const int marks = m_syncMarks;
    // Nothing is added this time, so the call ends without a sync mark.
    runTask(vod.hideAll(ids({"b"})));
    EXPECT_EQ(m_syncMarks, marks) << "a set that did not grow is not written";

    runTask(vod.clear());
    // The key stays, with an empty list. The playlist thus keeps a list of its own and will not
    // take over the bare one again.
    EXPECT_EQ(stored(key), QStringList());
    EXPECT_FALSE(m_prefs->contains(HiddenSync::stampKey(key)));
    EXPECT_TRUE(runTask(m_deletions->peek()).isEmpty()) << "clearing queues no removal records";
    EXPECT_EQ(m_syncMarks, marks + 1);
    // Clearing a set that is already empty counts as no change.
    runTask(vod.clear());
    EXPECT_EQ(m_syncMarks, marks + 1);
}

TEST_F(HiddenContentSetsTest, HomeScreenSetsStartWithTheirDefaultsAndAreNotStamped)
{
    auto &fresh = scope();
    // With no stored list the belts start with two hidden ids, while the discover set starts
    // empty.
    EXPECT_EQ(fresh.read(hiddenHomeBeltsProvider).ids(), ids({"shared_with_me", "shorts"}));
    EXPECT_TRUE(fresh.read(hiddenDiscoverProvider).isEmpty());

    m_prefs->setStringList(QStringLiteral("hidden_home_belts"), {});
    auto &c = scope({playlist("17", true)});
    EXPECT_TRUE(c.read(hiddenHomeBeltsProvider).isEmpty()) << "a stored empty list shows every rail";

    const auto live = keep(c, hiddenDiscoverProvider);
    auto &discover = c.read(hiddenDiscoverProvider.notifier());
    // A hide and a show make two sync marks, as they do for a catalogue set, but a home-screen set
    // keeps no time stamp and records no removal.
    runTask(discover.hide(QStringLiteral("weather")));
    runTask(discover.show(QStringLiteral("weather")));
    EXPECT_EQ(stored(QStringLiteral("hidden_discover")), QStringList());
    EXPECT_FALSE(m_prefs->contains(HiddenSync::stampKey(QStringLiteral("hidden_discover"))));
    EXPECT_TRUE(m_sync.userRemovedKeys().isEmpty());
    EXPECT_EQ(m_syncMarks, 2) << "home-screen changes still schedule a sync pass";
}

TEST_F(HiddenContentSetsTest, TheAllPlaylistsViewReadsEveryScopedListAgainAfterEachBump)
{
    // Of these six preferences two are playlist lists: 17 with two ids and 5 with none. The value
    // for 9 is no list, the next key has no id after its separator, the bare key names no
    // playlist, and the last is a stamp key although it contains a set's name.
    m_prefs->setStringList(QStringLiteral("hidden_channels::17"), ids({"a", "b"}));
    m_prefs->setStringList(QStringLiteral("hidden_channels::5"), {});
    m_prefs->setString(QStringLiteral("hidden_channels::9"), QStringLiteral("not a list"));
    m_prefs->setStringList(QStringLiteral("hidden_channels::"), ids({"z"}));
    m_prefs->setStringList(QStringLiteral("hidden_channels"), ids({"u"}));
    m_prefs->setStringList(QStringLiteral("hidden_at::hidden_channels::8"), ids({"q"}));

    auto &c = scope();
    const auto all = runTask(c.read(hiddenByPlaylistProvider(hiddenChannelsKey).future()));
    EXPECT_EQ(all.playlistCount(), 2);
    // Two ids from playlist 17, none from 5 and one from the bare list.
    EXPECT_EQ(all.totalIds(), 3);
    // A playlist with a list of its own goes by that list alone, even when it is empty, so u is
    // not hidden in 5. Playlist 9, whose value is no list, and the empty playlist id go by the
    // bare list, where u is hidden. An empty content id is not hidden.
    const struct
    {
        const char *playlistId;
        const char *id;
        bool hidden;
    } cases[] = {
        {"17", "a", true}, {"17", "u", false}, {"5", "u", false}, {"9", "u", true},
        {"", "u", true},   {"", "a", false},   {"17", "", false},
    };
    for (const auto &k : cases)
        EXPECT_EQ(all.hides(QLatin1String(k.playlistId), QLatin1String(k.id)), k.hidden) << k.playlistId << "/" << k.id;

    // The write goes through another container and touches nothing in c. The view in c can learn
    // of it through the hidden revision, which both share.
    auto &writer = scope({playlist("5", true)});
    const auto live = keep(writer, hiddenChannelsProvider);
    runTask(writer.read(hiddenChannelsProvider.notifier()).hide(QStringLiteral("c")));
    const auto after = runTask(c.read(hiddenByPlaylistProvider(hiddenChannelsKey).future()));
    // Playlist 5 had an empty list stored, so it did not take over u from the bare list and now
    // holds c alone.
    EXPECT_EQ(after.forPlaylist(QStringLiteral("5")), QSet<QString>{QStringLiteral("c")});
}

TEST_F(HiddenContentSetsTest, DeletingAPlaylistRemovesItsSetsAndStampsOnly)
{
    // The home-screen sets work on their bare keys, but scoped forms of those keys are removed
    // along with the playlist too.
    const QStringList removed = {QStringLiteral("hidden_live_categories::17"), QStringLiteral("hidden_vod_categories::17"),
                                 QStringLiteral("hidden_series_categories::17"), QStringLiteral("hidden_channels::17"),
                                 QStringLiteral("hidden_discover::17"), QStringLiteral("hidden_home_belts::17"),
                                 QStringLiteral("hidden_at::hidden_channels::17")};
    // 170 begins with 17, so a removal that matched the start of the id would take these as well.
    // The id has to match up to the end of the key.
    const QStringList kept = {QStringLiteral("hidden_channels::170"), QStringLiteral("hidden_channels"),
                              QStringLiteral("hidden_at::hidden_channels::170")};
    for (const QString &key : removed + kept)
        m_prefs->setStringList(key, ids({"x"}));
    const int revision = hiddenRevision().value();

    runTask(clearHiddenSetsForPlaylist(QStringLiteral("17"), *m_prefs));
    // An empty id has to remove nothing. The bare hidden_channels list is among the keys that must
    // survive this call.
    runTask(clearHiddenSetsForPlaylist(QString(), *m_prefs));
    for (const QString &key : removed)
        EXPECT_FALSE(m_prefs->contains(key)) << key.toStdString();
    for (const QString &key : kept)
        EXPECT_TRUE(m_prefs->contains(key)) << key.toStdString();
    // Dropping a deleted playlist's lists is not announced as a change: the revision stays and no
    // sync is marked.
    EXPECT_EQ(hiddenRevision().value(), revision);
    EXPECT_EQ(m_syncMarks, 0);
}

} // namespace
} // namespace zv::test
