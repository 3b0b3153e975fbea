/*
 * Exercises a queue of removals that lives as JSON text in one preference. Adding appends a record
 * or moves a repeat to the end, peeking groups the records by kind, and clearing takes whole kinds
 * out again. The tests read the raw preference as well as the queue's answers, so they fix the
 * stored text, its field order and the rule that an emptied queue leaves no preference. A sender
 * peeks, delivers, then clears with the list it peeked, which is how removals added in between are
 * noticed.
 */
#include "data/pending_deletions.h"

#include "core/prefs/preferences_store.h"
#include "support/run_task.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace zv;
using namespace zv::test;

// Fields are built in the order declared: the store needs the directory's path and the queue needs
// the store. GoogleTest makes a new fixture for each test, so each starts with an empty queue.
class PendingDeletionsTest : public ::testing::Test
{
protected:
    // The marker tells a removed preference from one that holds an empty list.
    QString stored() const { return prefs.getString(PendingDeletions::kPreferenceKey).value_or(QStringLiteral("<absent>")); }

    QTemporaryDir dir;
    PreferencesStore prefs{dir.filePath(QStringLiteral("prefs.json"))};
    PendingDeletions queue{prefs};
};

TEST_F(PendingDeletionsTest, KeepsKeyOrderMovesRepeatsAndDropsTheOldest)
{
    // The first has no content id and the second no playlist, so neither is queued and nothing is
    // written.
    runTask(queue.add("favourite", "movie", "", "p"));
    runTask(queue.add("favourite", "movie", "1", ""));
    EXPECT_EQ(stored(), QStringLiteral("<absent>"));

    runTask(queue.add("group_member", "series", "9", "p", "Shows"));
    // An empty group key leaves the field out of the record, as the text below shows.
    runTask(queue.add("favourite", "movie", "1", "p", ""));
    runTask(queue.add("hidden", "live_cat", "3", "p"));
    EXPECT_EQ(stored(), QStringLiteral(
        R"([{"kind":"group_member","content_type":"series","content_id":"9","playlist_id":"p","group_key":"Shows"},)"
        R"({"kind":"favourite","content_type":"movie","content_id":"1","playlist_id":"p"},)"
        R"({"kind":"hidden","content_type":"live_cat","content_id":"3","playlist_id":"p"}])"));
    // The repeat moves to the end, so the kinds now come as favourite, hidden, group_member.
    runTask(queue.add("group_member", "series", "9", "p", "Shows"));
    auto kinds = runTask(queue.peek());
    ASSERT_EQ(kinds.size(), 3);
    EXPECT_EQ(kinds[0].kind, QStringLiteral("favourite"));
    EXPECT_EQ(kinds[2].kind, QStringLiteral("group_member"));
    EXPECT_EQ(kinds[2].tombstones[0].text("group_key"), QStringLiteral("Shows"));

    // Ids 1000 to 1499 repeat nothing, so 3 + 500 = 503 records meet a bound of 500.
    for (int i = 0; i < 500; ++i)
        runTask(queue.add("favourite", "movie", QString::number(1000 + i), "p"));
    kinds = runTask(queue.peek());
    int total = 0;
    for (const auto &k : kinds)
        total += int(k.tombstones.size());
    EXPECT_EQ(total, 500);
    EXPECT_EQ(kinds.size(), 1); // the three older ones fell off the front
    EXPECT_EQ(kinds[0].tombstones.first().text("content_id"), QStringLiteral("1000"));
}

TEST_F(PendingDeletionsTest, ReadsForeignAndBrokenValues)
{
    // Five elements: a full record with an unknown field, a bare number, one without a kind, one
    // with an empty kind and one whose kind is a number.
    prefs.setString(PendingDeletions::kPreferenceKey,
                    QStringLiteral(R"([{"kind":"hidden","z":1,"content_id":"a","playlist_id":"p","content_type":"channel"},)"
                                   R"(7,{"content_id":"x","playlist_id":"p"},{"kind":"","content_id":"y"},{"kind":5,"content_id":"n"}])"));
    const auto kinds = runTask(queue.peek());
    ASSERT_EQ(kinds.size(), 2);
    // The kind is taken out because the group carries it; the unknown field and the field order
    // survive.
    EXPECT_EQ(kinds[0].tombstones[0].toJson(), QByteArray(R"({"z":1,"content_id":"a","playlist_id":"p","content_type":"channel"})"));
    EXPECT_EQ(kinds[1].kind, QStringLiteral("5"));

    // The text "5" matches the kind stored as the number 5.
    runTask(queue.clearKinds({"hidden", "5"}));
    // The element that is no object is gone; kindless ones stay.
    EXPECT_EQ(stored(), QStringLiteral(R"([{"content_id":"x","playlist_id":"p"},{"kind":"","content_id":"y"}])"));
    // The empty kind stands for both a missing and an empty field, so both remaining records go.
    runTask(queue.clearKinds({""}));
    EXPECT_EQ(stored(), QStringLiteral("<absent>"));

    // Text that is no JSON reads as an empty queue and outlasts a clear that names no kind; the
    // next add replaces it.
    prefs.setString(PendingDeletions::kPreferenceKey, QStringLiteral("not json"));
    runTask(queue.clearKinds({}));
    EXPECT_EQ(stored(), QStringLiteral("not json"));
    EXPECT_TRUE(runTask(queue.peek()).isEmpty());
    runTask(queue.add("favourite", "movie", "1", "p"));
    EXPECT_EQ(stored(), QStringLiteral(R"([{"kind":"favourite","content_type":"movie","content_id":"1","playlist_id":"p"}])"));
}

TEST_F(PendingDeletionsTest, OnlyHiddenAndGroupRemovalsMayNameNoPlaylist)
{
    const struct
    {
        const char *kind;
        const char *playlistId;
        bool queued;
    } cases[] = {
        {"hidden", "", true},       {"group", "", true},         {"favourite", "", false},
        {"group_member", "", false}, {"history", "", false},     {"hidden", "p", true},
    };
    for (const auto &c : cases) {
        // Starts each case without the preference, so its presence afterwards speaks for this add
        // alone.
        prefs.remove(PendingDeletions::kPreferenceKey);
        runTask(queue.add(c.kind, "live_cat", "3", c.playlistId));
        EXPECT_EQ(prefs.contains(PendingDeletions::kPreferenceKey), c.queued) << c.kind << "/" << c.playlistId;
    }
    prefs.remove(PendingDeletions::kPreferenceKey);
    runTask(queue.add("group", "channel", "Sports", ""));
    // Without a content id even a group is refused. The record kept above stores its missing
    // playlist as an empty string instead of leaving the field out.
    runTask(queue.add("group", "channel", "", ""));
    EXPECT_EQ(stored(), QStringLiteral(R"([{"kind":"group","content_type":"channel","content_id":"Sports","playlist_id":""}])"));
}

TEST_F(PendingDeletionsTest, ClearingDeliveredKindsKeepsAKindThatGrewMeanwhile)
{
    runTask(queue.add("favourite", "movie", "1", "p"));
    runTask(queue.add("hidden", "channel", "5", "p"));
    runTask(queue.add("group_member", "series", "9", "p", "Shows"));
    // This snapshot is what the later clear compares the queue with.
    const QList<PendingKind> sent = runTask(queue.peek());

    // While the first ones are on their way: a new favourite removal, the hidden one again
    // (moved to the end, the same record) and a removal of a kind not yet delivered.
    runTask(queue.add("favourite", "movie", "2", "p"));
    runTask(queue.add("hidden", "channel", "5", "p"));
    runTask(queue.add("history", "movie", "4", "p"));

    // favourite has a record that the snapshot lacks, so the whole kind stays, including the one
    // already sent. hidden holds the same record as before and goes, and history stays because it
    // is not among the delivered kinds.
    const QSet<QString> stayed = runTask(queue.clearDelivered({"favourite", "hidden", "group_member"}, sent));
    EXPECT_EQ(stayed, QSet<QString>{QStringLiteral("favourite")});
    EXPECT_EQ(stored(), QStringLiteral(R"([{"kind":"favourite","content_type":"movie","content_id":"1","playlist_id":"p"},)"
                                       R"({"kind":"favourite","content_type":"movie","content_id":"2","playlist_id":"p"},)"
                                       R"({"kind":"history","content_type":"movie","content_id":"4","playlist_id":"p"}])"));

    // Delivered again with nothing new, the kinds go; an empty queue removes the preference.
    const QList<PendingKind> resent = runTask(queue.peek());
    EXPECT_TRUE(runTask(queue.clearDelivered({"favourite", "history"}, resent)).isEmpty());
    EXPECT_EQ(stored(), QStringLiteral("<absent>"));
    // Clearing nothing from an empty queue is allowed.
    EXPECT_TRUE(runTask(queue.clearDelivered({}, {})).isEmpty());
}
