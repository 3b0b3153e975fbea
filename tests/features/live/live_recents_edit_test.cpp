/*
 * Checks that removing ticked channels from the recents deletes the right history rows and leaves
 * the others. The fixture writes rows straight into the database, the page state lists them for
 * ticking, and a removal is judged twice: by the rows left in the database and by the list the
 * page shows afterwards. Two rows share a channel's id but differ in type or profile, so a removal
 * that went by id alone would be caught.
 */
#include "state/live/live_lists_fixture.h"

#include "features/live/live_recents_edit.h"
#include "state/live/live_recents.h"

#include <QSignalSpy>

namespace zv::test {
namespace {

constexpr qint64 editBaseMs = 1'700'000'000'000;

// The stand-in panel as the active playlist "p" with five watched channels (1000 newest), a
// watched film and another profile's viewing of one of the channels.
class RecentsEdit : public LiveListsTest
{
protected:
    void SetUp() override
    {
        LiveListsTest::SetUp();
        addPanel();
        waitForActiveRepo();
        // Each channel is a second older than the one before: 1000 at the base time, 1004 four
        // seconds earlier. That gives the list a fixed order to compare.
        for (int i = 0; i < 5; ++i)
            watched(QStringLiteral("default"), QStringLiteral("channel"), QString::number(1000 + i), editBaseMs - i * 1000);
        watched(QStringLiteral("default"), QStringLiteral("movie"), QStringLiteral("1001"), editBaseMs - 9000);
        watched(QStringLiteral("kid"), QStringLiteral("channel"), QStringLiteral("1001"), editBaseMs - 9000);
    }

    void watched(const QString &profile, const QString &type, const QString &id, qint64 atMs)
    {
        runTask(db().upsertHistory({.profileId = profile, .contentType = type, .contentId = id, .playlistId = QStringLiteral("p"),
                                    .positionSeconds = 60, .watchedAt = atMs, .title = QStringLiteral("Watched")}));
    }
    // Every history row as "profile/type/id", newest first.
    QStringList historyRows()
    {
        // The default profile's rows come first whatever their times; the limit of 100 is far
        // above what these tests write.
        QStringList out;
        for (const QString &profile : {QStringLiteral("default"), QStringLiteral("kid")})
            for (const WatchHistoryData &row : runTask(db().recentHistory(profile, 100)))
                out.append(profile + u'/' + row.contentType + u'/' + row.contentId);
        return out;
    }
    static QStringList identitiesOf(const QVariantList &rows)
    {
        QStringList out;
        for (const QVariant &row : rows)
            out.append(row.toMap().value(QStringLiteral("identity")).toString());
        return out;
    }
    bool rowsSettle(LiveRecentsEditState &page, qsizetype count)
    {
        // The count alone could match while a load is still under way.
        return waitUntil([&] { return !page.loading() && page.rows().size() == count; });
    }
};

TEST_F(RecentsEdit, RemovingTwoOfFiveDeletesExactlyTheirHistoryRows)
{
    LiveRecentsEditState page;
    page.attach(c());
    ASSERT_TRUE(rowsSettle(page, 5));
    ASSERT_EQ(identitiesOf(page.rows()), (QStringList{"p|1000", "p|1001", "p|1002", "p|1003", "p|1004"}));
    QSignalSpy removed(&page, &LiveRecentsEditState::removed);

    page.toggle(QStringLiteral("p|1001"));
    page.toggle(QStringLiteral("p|1003"));
    // A ticked channel that has left the list counts in the notice only when it is shown.
    page.toggle(QStringLiteral("p|9999"));
    // The second toggle unticks it again, which leaves 1001 and 1003 as the selection.
    page.toggle(QStringLiteral("p|9999"));
    EXPECT_EQ(page.selectedCount(), 2);
    runTask(page.runRemoval());

    ASSERT_EQ(removed.size(), 1);
    EXPECT_EQ(removed.first().first().toString(), QStringLiteral("Removed 2"));
    EXPECT_EQ(page.selectedCount(), 0);
    EXPECT_FALSE(page.busy());
    EXPECT_EQ(historyRows(), (QStringList{"default/channel/1000", "default/channel/1002", "default/channel/1004",
                                          "default/movie/1001", "kid/channel/1001"}))
        << "the film of the same id and the other profile's viewing stay";
    // The page loads its list anew after the removal, so the three rows are waited for.
    ASSERT_TRUE(rowsSettle(page, 3));
    EXPECT_EQ(identitiesOf(page.rows()), (QStringList{"p|1000", "p|1002", "p|1004"}));
}

TEST_F(RecentsEdit, NothingTickedRemovesNothing)
{
    LiveRecentsEditState page;
    page.attach(c());
    ASSERT_TRUE(rowsSettle(page, 5));
    QSignalSpy removed(&page, &LiveRecentsEditState::removed);
    page.toggle(QStringLiteral("p|1002"));
    // The two toggles cancel out, so the removal starts with an empty selection and sends no
    // notice.
    page.toggle(QStringLiteral("p|1002"));
    runTask(page.runRemoval());
    EXPECT_EQ(removed.size(), 0);
    // Called directly, past the page's own handling of an empty selection, the removal still
    // reports zero rows.
    EXPECT_EQ(runTask(removeLiveRecents(c(), {})), 0);
    // Five channels, one film and the kid's viewing.
    EXPECT_EQ(historyRows().size(), 7);
}

TEST_F(RecentsEdit, AChannelWithoutAPlaylistIsRemovedUnderTheEmptyOne)
{
    // Joins the row for the same channel on playlist p instead of replacing it: eight rows before
    // the removal, seven after.
    runTask(db().upsertHistory({.profileId = QStringLiteral("default"), .contentType = QStringLiteral("channel"),
                                .contentId = QStringLiteral("1000"), .playlistId = QString(), .positionSeconds = 60,
                                .watchedAt = editBaseMs - 500, .title = QStringLiteral("Loose")}));
    // The playlist id stays unset, and the removal matches that to the row written with an empty
    // one.
    LiveChannelFields loose;
    loose.streamId = QStringLiteral("1000");
    EXPECT_EQ(runTask(removeLiveRecents(c(), {LiveChannel(loose)})), 1);
    EXPECT_EQ(historyRows().size(), 7) << "the row on playlist p stays";
}

} // namespace
} // namespace zv::test
