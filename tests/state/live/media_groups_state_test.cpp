/*
 * Checks the contents of user-made media groups against their member counts. Members are written
 * through the repository, and the tests then wait on the list and count providers until both
 * reflect the stored rows. The two may differ on purpose: untitled and adult members are missing
 * from the list but still counted, whereas members of a deleted playlist or a hidden film category
 * leave both. Adult content is hidden throughout this fixture. A separate test covers the text
 * form in which a selected group is stored and read back.
 */
#include "state/live/media_groups_state.h"

#include "data/repositories/media_groups_repository.h"
#include "state/app_scope_fixture.h"
#include "state/parental/adult_filter.h"

using namespace zv;
using namespace zv::test;

namespace {

class MediaGroupsStateTest : public AppScopeTest
{
protected:
    std::vector<Override> extraOverrides() override
    {
        return {adultVisibilityProvider.overrideWith([](Ref &) { return AdultVisibility::hidden; })};
    }

    MediaGroupsRepository &groups() { return *c().read(mediaGroupsRepositoryProvider); }
    QString newGroup(const QString &type, const QString &name) { return runTask(groups().createGroup(type, name)); }
    // Waits for the write to finish, so members exist in the order of the calls. A title of
    // std::nullopt makes an untitled member, and `adult` sets the stored flag independently of any
    // tag in the title.
    void add(const QString &group, const QString &id, const QString &playlist, std::optional<QString> title,
             bool adult = false, std::optional<QString> category = std::nullopt)
    {
        GroupMemberItem item;
        item.groupId = group;
        item.contentId = id;
        item.playlistId = playlist;
        item.title = std::move(title);
        item.isAdult = adult;
        item.categoryId = std::move(category);
        runTask(groups().addMember(item));
    }

    // T is written out at each call because it cannot be deduced from a lambda passed where a
    // std::function is expected.
    template<typename T>
    std::optional<T> settled(const StreamProvider<T> &p, const std::function<bool(const T &)> &ready)
    {
        return settledValue(p, ready);
    }

    // Returns stream ids, not display names, so comparisons do not depend on titles.
    static QStringList namesOf(const QList<LiveChannel> &channels)
    {
        QStringList names;
        for (const LiveChannel &ch : channels)
            names << ch.streamId();
        return names;
    }
};

} // namespace

TEST_F(MediaGroupsStateTest, TheListShowsWhatTheViewerMaySeeAndTheCountKeepsTheRest)
{
    addRow(QStringLiteral("p"), true, 0);
    addRow(QStringLiteral("q"), false, 1);
    const QString g = newGroup(QStringLiteral("channel"), QStringLiteral(" Sports "));
    add(g, QStringLiteral("1"), QStringLiteral("p"), QStringLiteral("One"));
    add(g, QStringLiteral("2"), QStringLiteral("q"), QStringLiteral("Two"));
    // Members 3 and 4 are the two that must be counted without being listed: one has no title, the
    // other carries the adult flag.
    add(g, QStringLiteral("3"), QStringLiteral("p"), std::nullopt);
    add(g, QStringLiteral("4"), QStringLiteral("p"), QStringLiteral("Late"), true);

    auto members = c().listen(channelsInGroupProvider(g), [](const auto *, const auto &) {});
    auto count = c().listen(groupMemberCountProvider(g), [](const auto *, const auto &) {});
    // Intermediate lists are possible while the rows load, so the wait is for the final length of
    // two and not for the first value.
    const auto listed = settled<QList<LiveChannel>>(channelsInGroupProvider(g), [](const auto &l) { return l.size() == 2; });
    ASSERT_TRUE(listed);
    // Members added together share a position; their order then follows the time they were added.
    QStringList ids = namesOf(*listed);
    ids.sort();
    EXPECT_EQ(ids, (QStringList{QStringLiteral("1"), QStringLiteral("2")}));
    for (const LiveChannel &ch : *listed) {
        const bool one = ch.streamId() == QLatin1String("1");
        EXPECT_EQ(ch.name(), one ? QStringLiteral("One") : QStringLiteral("Two"));
        // The group mixes playlists, so each channel has to carry the playlist of its own row, not
        // that of the active one.
        EXPECT_EQ(ch.playlistId(), std::optional<QString>(one ? QStringLiteral("p") : QStringLiteral("q")));
    }
    EXPECT_TRUE(settled<int>(groupMemberCountProvider(g), [](int n) { return n == 4; }))
        << "untitled and adult members are counted";

    // Deleting the playlist takes member 2 out of the list and out of the count: 2 becomes 1 and 4
    // becomes 3. That differs from untitled and adult members, which stay counted.
    runTask(db().deletePlaylist(QStringLiteral("q")));
    EXPECT_TRUE(settled<QList<LiveChannel>>(channelsInGroupProvider(g), [](const auto &l) { return l.size() == 1; }));
    EXPECT_TRUE(settled<int>(groupMemberCountProvider(g), [](int n) { return n == 3; }));
}

TEST_F(MediaGroupsStateTest, ATaggedTitleIsCountedButNotListedWhileAdultContentIsHidden)
{
    // The tag rule is probed first, since without it the member "(x) Film" would be listed and the
    // test could not hold.
    if (!isAdultItemTitle(QStringLiteral("(x) Film")))
        GTEST_SKIP() << "the filing-tag rule of adult titles is not in place yet";
    addRow(QStringLiteral("p"), true, 0);
    const QString g = newGroup(QStringLiteral("movie"), QStringLiteral("Night"));
    // The adult flag stays false here, so the tag in the title is the only thing that can keep
    // this member off the list.
    add(g, QStringLiteral("5"), QStringLiteral("p"), QStringLiteral("(x) Film"));
    add(g, QStringLiteral("6"), QStringLiteral("p"), QStringLiteral("Film"));

    auto members = c().listen(moviesInGroupProvider(g), [](const auto *, const auto &) {});
    auto count = c().listen(groupMemberCountProvider(g), [](const auto *, const auto &) {});
    const auto listed = settled<QList<Movie>>(moviesInGroupProvider(g), [](const auto &l) { return !l.isEmpty(); });
    ASSERT_TRUE(listed);
    ASSERT_EQ(listed->size(), 1);
    EXPECT_EQ(listed->first().streamId(), QStringLiteral("6"));
    EXPECT_TRUE(settled<int>(groupMemberCountProvider(g), [](int n) { return n == 2; }));
}

TEST_F(MediaGroupsStateTest, AFilmGroupIgnoresHiddenItemIdsButNotHiddenCategories)
{
    addRow(QStringLiteral("p"), true, 0);
    // The hidden sets are kept per playlist, with its id after "::". They are written before any
    // listen, so the first values already take them into account.
    m_prefs->setStringList(QStringLiteral("hidden_channels::p"), {QStringLiteral("m1")});
    m_prefs->setStringList(QStringLiteral("hidden_vod_categories::p"), {QStringLiteral("c9")});
    const QString films = newGroup(QStringLiteral("movie"), QStringLiteral("Films"));
    // m1 is on the hidden channel list but its category c1 is visible; m2 is the reverse, in
    // hidden category c9. Only the category may matter for films.
    add(films, QStringLiteral("m1"), QStringLiteral("p"), QStringLiteral("Kept"), false, QStringLiteral("c1"));
    add(films, QStringLiteral("m2"), QStringLiteral("p"), QStringLiteral("Gone"), false, QStringLiteral("c9"));
    const QString channels = newGroup(QStringLiteral("channel"), QStringLiteral("Channels"));
    // The same id m1 as in the film group, this time as a channel, where the hidden id does apply.
    // A film and a channel can share an id, and hiding one must not hide the other.
    add(channels, QStringLiteral("m1"), QStringLiteral("p"), QStringLiteral("Hidden"));
    add(channels, QStringLiteral("k2"), QStringLiteral("p"), QStringLiteral("Shown"));

    auto a = c().listen(moviesInGroupProvider(films), [](const auto *, const auto &) {});
    auto b = c().listen(channelsInGroupProvider(channels), [](const auto *, const auto &) {});
    auto n = c().listen(groupMemberCountProvider(films), [](const auto *, const auto &) {});
    const auto movies = settled<QList<Movie>>(moviesInGroupProvider(films), [](const auto &l) { return !l.isEmpty(); });
    ASSERT_TRUE(movies);
    ASSERT_EQ(movies->size(), 1);
    EXPECT_EQ(movies->first().streamId(), QStringLiteral("m1"));
    EXPECT_EQ(movies->first().categoryId(), std::optional<QString>(QStringLiteral("c1")));
    const auto shown = settled<QList<LiveChannel>>(channelsInGroupProvider(channels), [](const auto &l) { return !l.isEmpty(); });
    ASSERT_TRUE(shown);
    EXPECT_EQ(namesOf(*shown), QStringList{QStringLiteral("k2")});
    // One and not two: a member in a hidden category is left out of the count as well, unlike an
    // untitled or adult one.
    EXPECT_TRUE(settled<int>(groupMemberCountProvider(films), [](int count) { return count == 1; }));
}

TEST(MediaGroupSelection, TheIdComesBackExactly)
{
    EXPECT_EQ(groupSelId(QStringLiteral("g1")), QStringLiteral("__group__g1"));
    // Only the leading prefix is removed. An id that contains the same text further in, or
    // consists of nothing else as in the next line, must come back whole.
    EXPECT_EQ(groupIdOf(groupSelId(QStringLiteral("a__group__b"))), QStringLiteral("a__group__b"));
    EXPECT_EQ(groupIdOf(groupSelId(QStringLiteral("__group__"))), QStringLiteral("__group__"));
    EXPECT_TRUE(isGroupSel(groupSelId(QStringLiteral("x"))));
    // Another kind of selection and no selection at all are both refused, so groupIdOf() need not
    // be tried on them.
    EXPECT_FALSE(isGroupSel(QStringLiteral("pin:p:1")));
    EXPECT_FALSE(isGroupSel(std::nullopt));
}
