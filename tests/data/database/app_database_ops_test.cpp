/*
 * Drives the database's operations and checks both what they answer and which rows they leave
 * behind. runTask turns the task an operation returns into its value or its exception, while raw()
 * and rawInt() run plain SQL on the same data to count rows, shift timestamps or plant triggers.
 * The rollback tests depend on such triggers, or on a duplicate key, to make one step fail in the
 * middle of an operation. Watched queries are collected in a Recorder, and a short spin gives an
 * unwanted emission time to arrive before the count is checked.
 */
#include "data/database/app_database.h"

#include "core/async/clock.h"
#include "data/database/database_error.h"
#include "data/db_test_util.h"

#include <QMutex>
#include <QThread>

#include <sqlite3.h>

using namespace zv;
using namespace zv::test;

namespace {

// Fills only the fields named here. Position, active flag and guide address stay unset, so an
// upsert of this record does not carry them.
PlaylistsCompanion playlist(const QString &id, qint64 createdAt)
{
    return {.id = id, .name = QStringLiteral("List ") + id, .type = QStringLiteral("xtream"), .createdAt = createdAt};
}

// Keeps the row order, so comparing the result checks sorting as well as membership.
QStringList ids(const QList<Playlist> &rows)
{
    QStringList out;
    for (const auto &r : rows)
        out << r.id;
    return out;
}

// The last field is the stored summary, a JSON object that holds nothing but the id, so a test can
// tell from a returned summary which row it came from.
SearchIndexRow indexRow(const QString &playlist, int kind, const QString &id, const QString &name)
{
    return {playlist, kind, id, name, QStringLiteral("{\"id\":\"%1\"}").arg(id)};
}

} // namespace

// Adds nothing to DbTest; it gives these tests a suite name of their own.
class AppDatabaseOps : public DbTest
{
};

TEST_F(AppDatabaseOps, PlaylistOrderActivationAndPatch)
{
    runTask(db().upsertPlaylist(playlist(QStringLiteral("a"), 100)));
    runTask(db().upsertPlaylist(playlist(QStringLiteral("b"), 200)));
    runTask(db().upsertPlaylist(playlist(QStringLiteral("c"), 300)));
    EXPECT_EQ(ids(runTask(db().allPlaylists())), (QStringList{"a", "b", "c"}));

    // Unknown ids are skipped, a repeated id keeps its later index, unlisted rows keep theirs.
    runTask(db().writePlaylistPositions({"c", "zz", "b", "c"}));
    const auto rows = runTask(db().allPlaylists());
    EXPECT_EQ(ids(rows), (QStringList{"a", "b", "c"})); // a 0 (unlisted), b 2, c 3
    // The listing reads a, b, c before and after the write, so the positions are checked directly.
    // The list assigns c 0, zz 1, b 2 and then c 3: the unknown zz still uses up an index.
    EXPECT_EQ(runTask(db().playlistById(QStringLiteral("c")))->position, 3);
    EXPECT_EQ(runTask(db().playlistById(QStringLiteral("b")))->position, 2);

    // Activating b twice must leave it active rather than toggle it, and an unknown id leaves no
    // playlist active.
    for (const auto *target : {"b", "b", "nope"}) {
        runTask(db().setActivePlaylist(QString::fromLatin1(target)));
        // The wanted playlist adds 1 and any other active one adds 100, so 1 means the target
        // alone is active, while 101 would mean an old flag was not cleared.
        int active = 0;
        for (const auto &p : runTask(db().allPlaylists()))
            active += p.isActive && p.id == QLatin1String(target) ? 1 : (p.isActive ? 100 : 0);
        EXPECT_EQ(active, QLatin1String(target) == QLatin1String("nope") ? 0 : 1) << target;
    }

    // An upsert of an existing id writes only what the record carries.
    runTask(db().upsertPlaylist({.id = QStringLiteral("c"), .name = QStringLiteral("Renamed"), .type = QStringLiteral("m3u"),
                                 .epgUrl = OptText(QStringLiteral("http://g")), .createdAt = qint64(300)}));
    auto c = *runTask(db().playlistById(QStringLiteral("c")));
    EXPECT_EQ(c.name, QStringLiteral("Renamed"));
    // The record above carries no position, so the 3 written earlier must survive the upsert.
    EXPECT_EQ(c.position, 3);
    EXPECT_EQ(c.epgUrl, QStringLiteral("http://g"));
    // A patch field has two levels: left out means leave the column alone, while a given but empty
    // OptText writes NULL. A patch with no fields at all touches no row and returns 0.
    EXPECT_EQ(runTask(db().patchPlaylist(QStringLiteral("c"), {.epgUrl = OptText()})), 1);
    EXPECT_FALSE(runTask(db().playlistById(QStringLiteral("c")))->epgUrl.has_value());
    EXPECT_EQ(runTask(db().patchPlaylist(QStringLiteral("c"), {})), 0);
}

TEST_F(AppDatabaseOps, ClearCacheForPlaylistKeepsLookAlikes)
{
    const QStringList keys{"abc::v4::live_categories", "catalogue_stats:live:abc", "xabc::v4::live_categories",
                           "abc:x", "m3u:abc::v4::live", "other::abc", "abc::"}; // "other::abc" ends in ":abc"
    for (const auto &k : keys)
        runTask(db().putCache(k, QStringLiteral("{}")));
    // An empty id must not turn into a pattern that fits every key: all seven stay.
    runTask(db().clearCacheForPlaylist(QString()));
    EXPECT_EQ(rawInt(QStringLiteral("SELECT COUNT(*) FROM content_cache")), keys.size());

    // Keys that begin with "abc::" or end in ":abc" belong to the playlist, which takes four of
    // the seven. A single colon after the id, a longer id such as xabc, or an id in the middle of
    // the key does not match.
    runTask(db().clearCacheForPlaylist(QStringLiteral("abc")));
    QStringList left;
    for (const auto &r : raw().query(QStringLiteral("SELECT cache_key FROM content_cache ORDER BY cache_key")))
        left << r.text(QStringLiteral("cache_key"));
    EXPECT_EQ(left, (QStringList{"abc:x", "m3u:abc::v4::live", "xabc::v4::live_categories"}));
}

TEST_F(AppDatabaseOps, DeletePlaylistRemovesItsRowsInOneStep)
{
    runTask(db().upsertPlaylist(playlist(QStringLiteral("p"), 1)));
    runTask(db().upsertPlaylist(playlist(QStringLiteral("q"), 2)));
    // Both playlists get the same content ids, so a delete that matched on content instead of
    // playlist would also take q's rows.
    for (const auto *pl : {"p", "q"}) {
        const QString id = QString::fromLatin1(pl);
        runTask(db().addFavourite({.profileId = QStringLiteral("default"), .contentType = QStringLiteral("movie"),
                                   .contentId = QStringLiteral("1"), .playlistId = id, .addedAt = qint64(1)}));
        runTask(db().upsertHistory({.profileId = QStringLiteral("default"), .contentType = QStringLiteral("movie"),
                                    .contentId = QStringLiteral("1"), .playlistId = id, .positionSeconds = 40, .watchedAt = 5}));
        runTask(db().addGroupMember({.groupId = QStringLiteral("g"), .contentId = QStringLiteral("1"), .playlistId = id,
                                     .addedAt = qint64(1)}));
        runTask(db().searchIndexInsert({indexRow(id, 1, QStringLiteral("1"), QStringLiteral("film"))}));
        runTask(db().putCache(id + QStringLiteral("::v4::vod"), QStringLiteral("[]")));
        runTask(db().putCache(QStringLiteral("m3u:") + id + QStringLiteral("::v4::live"), QStringLiteral("[]")));
        runTask(db().writeChannelOrder(id, QStringLiteral("live"), QStringLiteral("c"), {QStringLiteral("1")}));
    }
    // An unknown id is no error, and the counts below would show it if this call had removed
    // anything of q's.
    runTask(db().deletePlaylist(QStringLiteral("unknown")));
    runTask(db().deletePlaylist(QStringLiteral("p")));

    // Table and column names cannot be bound as SQL parameters, so they are put into the text.
    const QString count = QStringLiteral("SELECT COUNT(*) FROM %1 WHERE %2 = 'p'");
    for (const auto &[table, column] : QList<std::pair<QString, QString>>{{"favourites", "playlist_id"},
                                                                         {"watch_history", "playlist_id"},
                                                                         {"media_group_members", "playlist_id"},
                                                                         {"search_index", "playlist_id"},
                                                                         {"playlists", "id"}})
        EXPECT_EQ(rawInt(count.arg(table, column)), 0) << table.toStdString();
    // Here p's "m3u:" key goes too, although clearCacheForPlaylist on its own leaves keys of that
    // form in place.
    EXPECT_EQ(rawInt(QStringLiteral("SELECT COUNT(*) FROM content_cache")), 2); // q's two keys
    // The saved channel order outlives its playlist; the deletion does not reach that table.
    EXPECT_EQ(runTask(db().channelOrderFor(QStringLiteral("p"), QStringLiteral("c"))).size(), 1);
    EXPECT_EQ(rawInt(QStringLiteral("SELECT COUNT(*) FROM favourites")), 1);

    // A failing step undoes the whole deletion.
    raw().execute(QStringLiteral("CREATE TRIGGER no_delete BEFORE DELETE ON playlists BEGIN SELECT RAISE(ABORT, 'kept'); END"));
    // The trigger rejects the delete on playlists and the call throws. Whatever had already been
    // removed from the other tables must be back, so q keeps its favourite and its history.
    EXPECT_THROW(runTask(db().deletePlaylist(QStringLiteral("q"))), DatabaseError);
    EXPECT_EQ(rawInt(QStringLiteral("SELECT COUNT(*) FROM favourites WHERE playlist_id = 'q'")), 1);
    EXPECT_EQ(rawInt(QStringLiteral("SELECT COUNT(*) FROM watch_history WHERE playlist_id = 'q'")), 1);
}

TEST_F(AppDatabaseOps, ObservablePlaylistsEmitOncePerTransactionAndNotForTheSearchIndex)
{
    runTask(db().upsertPlaylist(playlist(QStringLiteral("a"), 1)));
    runTask(db().upsertPlaylist(playlist(QStringLiteral("b"), 2)));
    Recorder<QList<Playlist>> rec;
    rec.listen(db().watchPlaylists());
    // The first value arrives on subscribing and shows the rows as they are, without a write to
    // set it off.
    ASSERT_TRUE(rec.waitFor(1));
    EXPECT_EQ(ids(rec.values.last()), (QStringList{"a", "b"}));

    // Two rows change in one transaction, which must give one emission and not two.
    runTask(db().writePlaylistPositions({"b", "a"}));
    ASSERT_TRUE(rec.waitFor(2));
    runTask(db().searchIndexInsert({indexRow("a", 0, "1", "one"), indexRow("a", 0, "2", "two")}));
    runTask(db().putCache(QStringLiteral("k"), QStringLiteral("v")));
    // Nothing can be waited for when no emission is expected, so time is allowed for a late one.
    // The total stays at two: the initial list and the reordering.
    spin(100);
    EXPECT_EQ(rec.values.size(), 2);
    EXPECT_EQ(ids(rec.values.last()), (QStringList{"b", "a"}));

    runTask(db().patchPlaylist(QStringLiteral("a"), {.name = QStringLiteral("A")}));
    ASSERT_TRUE(rec.waitFor(3));
    runTask(db().deletePlaylist(QStringLiteral("a")));
    ASSERT_TRUE(rec.waitFor(4));
    EXPECT_EQ(ids(rec.values.last()), QStringList{"b"});

    // Dropping the subscription ends delivery, so the deletion that follows goes unrecorded and
    // the count stays at four.
    rec.subscription.reset();
    runTask(db().deletePlaylist(QStringLiteral("b")));
    spin(50);
    EXPECT_EQ(rec.values.size(), 4);
}

TEST_F(AppDatabaseOps, SettingsReadSeedAndWatch)
{
    Recorder<std::optional<AppSetting>> rec;
    rec.listen(db().watchSettings());
    ASSERT_TRUE(rec.waitFor(1));
    // The first value already holds a row, although this test has written no settings yet.
    ASSERT_TRUE(rec.values[0]);
    runTask(db().updateSettings({.subtitlesEnabled = true}));
    ASSERT_TRUE(rec.waitFor(2));
    // Only the field given in the update changes; the others keep their values.
    EXPECT_TRUE(rec.values[1]->subtitlesEnabled);
    EXPECT_FALSE(rec.values[1]->showStreamStats);
    EXPECT_EQ(rec.values[1]->currentProfileId, QStringLiteral("default"));

    // Take the row away behind the database's back, to see which calls cope without it.
    raw().execute(QStringLiteral("DELETE FROM app_settings"));
    runTask(db().updateSettings({.showStreamStats = true})); // missing row: no error, no change
    EXPECT_EQ(rawInt(QStringLiteral("SELECT COUNT(*) FROM app_settings")), 0);
    // getSettings answers with the defaults again after the row was removed, and it must not add a
    // second default profile on the way.
    const auto again = runTask(db().getSettings());
    EXPECT_EQ(again.currentProfileId, QStringLiteral("default"));
    EXPECT_EQ(rawInt(QStringLiteral("SELECT COUNT(*) FROM profiles")), 1);
}

TEST_F(AppDatabaseOps, CacheAgeRules)
{
    // A hand-driven clock makes ages exact: the entry is written at 1,000,000 ms and read at
    // 1,000,500 ms, so it is 500 ms old.
    FakeClock clock(1'000'000);
    resetDb(&clock);
    runTask(db().putCache(QStringLiteral("k"), QStringLiteral("v1")));
    clock.advanceMs(500);
    using std::chrono::milliseconds;
    // The limit is inclusive: an age of 500 passes a limit of 500 and fails 499.
    EXPECT_EQ(runTask(db().getCache(QStringLiteral("k"), milliseconds(500))), QStringLiteral("v1"));
    EXPECT_FALSE(runTask(db().getCache(QStringLiteral("k"), milliseconds(499))));
    EXPECT_FALSE(runTask(db().getCache(QStringLiteral("missing"), milliseconds(1'000'000))));
    EXPECT_EQ(runTask(db().getCacheWithAge(QStringLiteral("k"), milliseconds(600)))->ageMs, 500);

    runTask(db().putCache(QStringLiteral("k"), QStringLiteral("v2")));
    // Writing the key again replaced the value and restarted its age. The clock has not moved
    // since, so the age is 0 and even a limit of 0 lets it through.
    EXPECT_EQ(runTask(db().getCache(QStringLiteral("k"), milliseconds(0))), QStringLiteral("v2"));
    // Stamped in the future (clock set back): a negative age passes any limit.
    raw().execute(QStringLiteral("UPDATE content_cache SET cached_at = cached_at + 2000"));
    // The stamp is now 1,002,500 against a clock at 1,000,500, which gives an age of -2000.
    EXPECT_EQ(runTask(db().getCacheWithAge(QStringLiteral("k"), milliseconds(0)))->ageMs, -2000);
}

TEST_F(AppDatabaseOps, SearchIndexStoresCountsAndQueries)
{
    // An empty batch is accepted and writes nothing.
    runTask(db().searchIndexInsert({}));
    EXPECT_FALSE(runTask(db().searchIndexHasRows(QStringLiteral("p"))));
    EXPECT_EQ(runTask(db().searchIndexCount(QStringLiteral("p"))), 0);

    runTask(db().searchIndexInsert({indexRow("p", 1, "1", "cab"), indexRow("p", 1, "2", "abc"), indexRow("p", 1, "3", "xyz"),
                                    indexRow("p", 1, "4", "100% pure"), indexRow("p", 1, "5", "1000 pure"),
                                    indexRow("p", 1, "6", "a_b"), indexRow("p", 1, "7", "axb"), indexRow("p", 2, "8", "abc"),
                                    indexRow("q", 0, "9", "abc")}));
    // The count covers all kinds of one playlist: seven rows of kind 1 and one of kind 2. The row
    // in q is left out.
    EXPECT_EQ(runTask(db().searchIndexCount(QStringLiteral("p"))), 8);
    EXPECT_TRUE(runTask(db().searchIndexHasRows(QStringLiteral("q"))));
    // Same playlist, kind and item id as an existing row, so this replaces "xyz" instead of adding
    // a ninth row.
    runTask(db().searchIndexInsert({indexRow("p", 1, "3", "renamed")}));
    EXPECT_EQ(runTask(db().searchIndexCount(QStringLiteral("p"))), 8);

    struct Case
    {
        // Text as a user would type it, matched anywhere in the name, without regard to case and
        // with no wildcards of its own.
        QString query;
        // Further LIKE patterns, wildcards included; a row that fits one of them is found even
        // when the query does not match it.
        QStringList alsoLike;
        int limit;
        // When empty, any rows will do and only their number is checked, against limit.
        QStringList expected;
    };
    // "ab" finds cab and abc in playlist p, kind 1; the other two abc rows differ in kind or
    // playlist. "100%" must miss "1000 pure", and "a_b" must miss "axb".
    const QList<Case> cases{
        {"ab", {}, 200, {"1", "2"}},
        {"ab", {"%renamed%"}, 200, {"1", "2", "3"}},
        {"ab", {"%renamed%"}, 2, {}}, // any two
        {"", {}, 3, {}},              // any three
        {"100%", {}, 200, {"4"}},     // "%" typed by the user is a percent sign
        {"a_b", {}, 200, {"6"}},
        {"AB", {}, 200, {"1", "2"}},
    };
    for (const auto &tc : cases) {
        SCOPED_TRACE(tc.query.toStdString());
        const auto found = runTask(db().searchIndexQuery(QStringLiteral("p"), 1, tc.query, tc.alsoLike, tc.limit));
        QStringList got;
        // Splitting the summary at its quotation marks leaves the id as part 3, counted from 0:
        // {"id":"4"} gives 4.
        for (const auto &json : found)
            got << json.section('"', 3, 3);
        // The order of the results is not part of this check, so they are sorted before comparing.
        std::sort(got.begin(), got.end());
        if (tc.expected.isEmpty())
            EXPECT_EQ(got.size(), tc.limit);
        else
            EXPECT_EQ(got, tc.expected);
    }
    EXPECT_EQ(runTask(db().searchIndexSummary(QStringLiteral("p"), 2, QStringLiteral("8"))), QStringLiteral("{\"id\":\"8\"}"));
    // Item 8 is stored under kind 2, so the same id asked for under kind 0 finds nothing.
    EXPECT_FALSE(runTask(db().searchIndexSummary(QStringLiteral("p"), 0, QStringLiteral("8"))));

    runTask(db().searchIndexClear(QStringLiteral("p")));
    EXPECT_EQ(runTask(db().searchIndexCount(QStringLiteral("p"))), 0);
    EXPECT_EQ(runTask(db().searchIndexCount(QStringLiteral("q"))), 1);
}

TEST_F(AppDatabaseOps, SearchIndexInsertIsAllOrNothingAndNamesPageByTextOrder)
{
    raw(); // file exists after the first statement
    // SQLite can put a trigger only on a table that exists, so the database runs a statement of
    // its own before the trigger is created.
    runTask(db().searchIndexCount(QStringLiteral("p")));
    raw().execute(QStringLiteral("CREATE TRIGGER no_bad BEFORE INSERT ON search_index WHEN NEW.item_id = 'bad' "
                                 "BEGIN SELECT RAISE(ABORT, 'bad row'); END"));
    // The good row comes first and is accepted before the trigger rejects the second one. A count
    // of 0 shows that the whole batch was undone.
    EXPECT_THROW(runTask(db().searchIndexInsert({indexRow("p", 1, "ok", "ok"), indexRow("p", 1, "bad", "bad")})), DatabaseError);
    EXPECT_EQ(runTask(db().searchIndexCount(QStringLiteral("p"))), 0);

    QList<SearchIndexRow> films;
    for (int i = 0; i < 1200; ++i)
        films << indexRow("p", 1, QString::number(i), QStringLiteral("film %1").arg(i));
    // A row of another kind, which the paging below must not return.
    films << indexRow("p", 2, "series", "s");
    runTask(db().searchIndexInsert(films));
    QStringList seen;
    // The id of the last row read. It starts out null, which asks for the first page.
    QString after;
    int pages = 0;
    while (true) {
        const auto page = runTask(db().searchIndexNamesAfter(QStringLiteral("p"), after));
        ++pages;
        for (const auto &n : page)
            seen << n.itemId;
        // A page holds up to 500 names, so a shorter one is the last. The 1200 films come as 500,
        // 500 and 200, which makes three pages.
        if (page.size() < 500)
            break;
        after = page.last().itemId;
    }
    EXPECT_EQ(pages, 3);
    EXPECT_EQ(seen.size(), 1200);
    // As text "10" sorts before "9". The cursor has to follow the same order as the sorting;
    // comparing ids as numbers would skip or repeat rows between pages.
    EXPECT_LT(seen.indexOf("10"), seen.indexOf("9")); // text order
    EXPECT_FALSE(seen.contains("series"));
}

TEST_F(AppDatabaseOps, RemindersSplitAtNow)
{
    const auto reminder = [](const char *id, const char *profile, qint64 start, const char *title = "T") {
        return RemindersCompanion{.id = QString::fromLatin1(id), .profileId = QString::fromLatin1(profile),
                                  .channelId = QStringLiteral("c"), .startTime = start, .title = QString::fromLatin1(title)};
    };
    for (const auto &r : {reminder("a", "default", 1000), reminder("b", "default", 999), reminder("c", "default", 1001),
                          reminder("d", "kid", 10)})
        runTask(db().addReminder(r));
    const auto idsOf = [](const QList<Reminder> &rows) {
        QStringList out;
        for (const auto &r : rows)
            out << r.id;
        return out;
    };
    // A reminder that starts exactly at now counts as due, and the earliest start comes first: b
    // at 999, then a at 1000. The upcoming list takes only later starts, so no reminder is in
    // both.
    EXPECT_EQ(idsOf(runTask(db().dueReminders(QStringLiteral("default"), 1000))), (QStringList{"b", "a"}));
    EXPECT_EQ(idsOf(runTask(db().upcomingReminders(QStringLiteral("default"), 1000))), QStringList{"c"});

    // The id alone identifies a reminder, so adding a again under another profile moves it there.
    // The table still holds four rows.
    runTask(db().addReminder(reminder("a", "kid", 1000, "New")));
    EXPECT_EQ(idsOf(runTask(db().dueReminders(QStringLiteral("kid"), 1000))), (QStringList{"d", "a"}));
    EXPECT_EQ(rawInt(QStringLiteral("SELECT COUNT(*) FROM reminders")), 4);
    // The result is the number of rows removed, so a second removal of the same id returns 0 and
    // is no error.
    EXPECT_EQ(runTask(db().removeReminder(QStringLiteral("a"))), 1);
    EXPECT_EQ(runTask(db().removeReminder(QStringLiteral("a"))), 0);
    EXPECT_FALSE(runTask(db().hasReminder(QStringLiteral("a"))));
    EXPECT_TRUE(runTask(db().hasReminder(QStringLiteral("b"))));
    // A record without its required fields is refused with InvalidDataError, a different type from
    // the DatabaseError that failed statements raise.
    EXPECT_THROW(runTask(db().addReminder({.id = QStringLiteral("x")})), InvalidDataError);
}

TEST_F(AppDatabaseOps, GuideEntriesAndSources)
{
    const auto entry = [](qint64 start, qint64 end, const char *title, OptText description = std::nullopt) {
        return EpgEntriesCompanion{.channelId = QStringLiteral("ch"), .startTime = start, .endTime = end,
                                   .title = QString::fromLatin1(title), .description = description};
    };
    runTask(db().upsertEpg({}));
    runTask(db().upsertEpg({entry(100, 200, "before", QStringLiteral("d")), entry(200, 300, "in"), entry(300, 400, "at upper"),
                            entry(50, 99, "ended")}));
    QStringList titles;
    // The range picks entries that overlap it, with the upper bound excluded: the one starting at
    // 300 is out, and so is the one that ended at 99.
    for (const auto &e : runTask(db().epgRange(QStringLiteral("ch"), 100, 300)))
        titles << e.title;
    EXPECT_EQ(titles, (QStringList{"before", "in"}));

    // Channel and start time identify an entry, so this overwrites the one at 100, and the empty
    // description clears the stored "d".
    runTask(db().upsertEpg({entry(100, 250, "replaced", OptText())}));
    const auto first = runTask(db().epgRange(QStringLiteral("ch"), 0, 150));
    ASSERT_EQ(first.size(), 2);
    EXPECT_EQ(first[1].title, QStringLiteral("replaced"));
    EXPECT_FALSE(first[1].description.has_value());
    EXPECT_EQ(rawInt(QStringLiteral("SELECT COUNT(*) FROM epg_entries")), 4);

    // The second entry lacks its required fields, so the batch is refused as a whole: the valid
    // entry before it is not stored either, and the count stays at four.
    EXPECT_THROW(runTask(db().upsertEpg({entry(500, 600, "ok"), {.channelId = QStringLiteral("ch")}})), InvalidDataError);
    EXPECT_EQ(rawInt(QStringLiteral("SELECT COUNT(*) FROM epg_entries")), 4);
    // Pruning compares the end time and is strict: an entry that ended at 99 survives a limit of
    // 99 and goes at 100.
    EXPECT_EQ(runTask(db().pruneEpgBefore(99)), 0);
    EXPECT_EQ(runTask(db().pruneEpgBefore(100)), 1);

    // "alpha" and "Alpha" are separate sources, since ids differing only in case do not collide.
    for (const auto *label : {"beta", "alpha", "Alpha"})
        runTask(db().upsertEpgSource({.id = QString::fromLatin1(label), .playlistId = QStringLiteral("p"),
                                      .url = QStringLiteral("http://x"), .label = QString::fromLatin1(label)}));
    runTask(db().upsertEpgSource({.id = QStringLiteral("alpha"), .playlistId = QStringLiteral("p"),
                                  .url = QStringLiteral("http://x"), .label = QStringLiteral("alpha"), .enabled = false,
                                  .lastFetchedAt = OptInt(5), .lastCount = OptInt(0),
                                  .lastError = OptText(QStringLiteral("No programmes found in this guide"))}));
    // This record leaves out the enabled flag and the import results, so the values written just
    // before must survive it.
    runTask(db().upsertEpgSource({.id = QStringLiteral("alpha"), .playlistId = QStringLiteral("p"),
                                  .url = QStringLiteral("http://x"), .label = QStringLiteral("alpha")}));
    const auto sources = runTask(db().epgSourcesFor(QStringLiteral("p")));
    QStringList labels;
    for (const auto &s : sources)
        labels << s.label;
    EXPECT_EQ(labels, (QStringList{"Alpha", "alpha", "beta"}));
    EXPECT_FALSE(sources[1].enabled); // re-adding keeps the import state
    // A stored zero, not a missing value: an empty optional would not compare equal to 0.
    EXPECT_EQ(sources[1].lastCount, 0);
    EXPECT_EQ(runTask(db().deleteEpgSource(QStringLiteral("beta"))), 1);
    // Removing a source leaves the guide entries alone. Three of the four remain because the
    // pruning above took one.
    EXPECT_EQ(rawInt(QStringLiteral("SELECT COUNT(*) FROM epg_entries")), 3);
}

TEST_F(AppDatabaseOps, ChannelOrderReplacesWholeCategories)
{
    const QString p = QStringLiteral("p"), c = QStringLiteral("c");
    EXPECT_TRUE(runTask(db().channelOrderFor(p, c)).isEmpty());
    runTask(db().writeChannelOrder(p, QStringLiteral("live"), c, {"a", "b", "c"}));
    // A write replaces the category's whole list, so b is gone and the positions start again from
    // 0.
    runTask(db().writeChannelOrder(p, QStringLiteral("live"), c, {"c", "a"}));
    // Same playlist and category id but another content type. It must neither disturb the live
    // order nor appear in what channelOrderFor returns.
    runTask(db().writeChannelOrder(p, QStringLiteral("movie"), c, {"m"}));
    EXPECT_EQ(runTask(db().channelOrderFor(p, c)), (QHash<QString, qint64>{{"c", 0}, {"a", 1}}));
    // The repeated x makes the write fail, and the previous order must then still be there in
    // full, with no part of the new one.
    EXPECT_THROW(runTask(db().writeChannelOrder(p, QStringLiteral("live"), c, {"x", "y", "x"})), DatabaseError);
    EXPECT_EQ(runTask(db().channelOrderFor(p, c)), (QHash<QString, qint64>{{"c", 0}, {"a", 1}}));
    runTask(db().writeChannelOrder(p, QStringLiteral("live"), c, {}));
    EXPECT_TRUE(runTask(db().channelOrderFor(p, c)).isEmpty());
}

TEST_F(AppDatabaseOps, HistoryQueriesAndSlicedLookups)
{
    const auto row = [](const char *type, const char *id, const char *playlist, qint64 at, OptText series = std::nullopt,
                        const char *profile = "default") {
        return WatchHistoryData{.profileId = QString::fromLatin1(profile), .contentType = QString::fromLatin1(type),
                                .contentId = QString::fromLatin1(id), .seriesId = series,
                                .playlistId = QString::fromLatin1(playlist), .positionSeconds = 40, .watchedAt = at};
    };
    // Series s has episodes in both playlists, and c1 was watched by two profiles; the checks
    // below depend on those overlaps.
    for (const auto &r : {row("movie", "m1", "p", 10), row("movie", "m2", "p", 30), row("movie", "m3", "q", 40),
                          row("episode", "e1", "p", 20, QStringLiteral("s")), row("episode", "e2", "p", 25, QStringLiteral("s")),
                          row("episode", "e3", "q", 26, QStringLiteral("s")), row("channel", "c1", "p", 50),
                          row("channel", "c1", "p", 60, std::nullopt, "kid")})
        runTask(db().upsertHistory(r));

    QStringList mw;
    for (const auto &m : runTask(db().mostWatched(QStringLiteral("default"), QStringLiteral("p"))))
        mw << m.contentId;
    // Only the movies of this playlist appear, m2 at 30 ahead of m1 at 10; its episodes and its
    // channel are left out.
    EXPECT_EQ(mw, (QStringList{"m2", "m1"}));
    const auto cont = runTask(db().continueWatchingVod(QStringLiteral("default")));
    // The list spans playlists: three movies and three episodes, without the channel. The newest
    // is m3 at 40.
    EXPECT_EQ(cont.size(), 6);
    EXPECT_EQ(cont.first().contentId, QStringLiteral("m3"));
    // Channels do count here, so c1 at 50 comes first. The kid profile's later view of it does not
    // matter.
    EXPECT_EQ(runTask(db().recentHistory(QStringLiteral("default"), 2)).first().contentId, QStringLiteral("c1"));

    const auto counts = runTask(db().playlistDataCounts(QStringLiteral("p")));
    EXPECT_EQ(counts.history, 3);  // m1, m2 and one tile for series s
    EXPECT_EQ(counts.channels, 1); // c1 watched by two profiles counts once
    // An empty playlist id gives zero counts instead of an error.
    EXPECT_EQ(runTask(db().playlistDataCounts(QString())), PlaylistDataCounts{});

    // Guards the list because the trace callback may run on a different thread from this test.
    QMutex mutex;
    QStringList statements;
    db().setStatementTrace([&](const QString &sql) {
        QMutexLocker lock(&mutex);
        if (sql.contains(QLatin1String("content_id IN")))
            statements << sql;
    });
    QStringList many;
    for (int i = 0; i < 1000; ++i)
        many << QStringLiteral("x%1").arg(i);
    // The three known ids are placed so that each falls into a different slice: index 0 in the
    // first, 500 in the second and 999 in the last. A lookup that stopped early would miss e2.
    many[0] = QStringLiteral("e1");
    many[999] = QStringLiteral("e2");
    many[500] = QStringLiteral("e3");
    const auto found = runTask(db().historyForMany(QStringLiteral("default"), many, QStringLiteral("p")));
    // The callback holds references to locals of this test, so it is removed before they go out of
    // scope.
    db().setStatementTrace({});
    // e3 was asked for as well, but it belongs to playlist q and so is not returned.
    EXPECT_EQ(QSet<QString>(found.keyBegin(), found.keyEnd()), (QSet<QString>{"e1", "e2"}));
    QList<int> sizes;
    {
        QMutexLocker lock(&mutex);
        // Each statement has one placeholder per id and two more for its other conditions. 1000
        // ids give 402, 402 and 202 placeholders, which means slices of 400, 400 and 200.
        for (const auto &sql : statements)
            sizes << int(sql.count(QLatin1Char('?'))) - 2;
    }
    EXPECT_EQ(sizes, (QList<int>{400, 400, 200}));
    EXPECT_TRUE(runTask(db().historyForMany(QStringLiteral("default"), {}, QStringLiteral("p"))).isEmpty());

    // Series removal reaches every episode of that series in that playlist only.
    EXPECT_EQ(runTask(db().removeFromHistory(QStringLiteral("default"), QStringLiteral("episode"), QStringLiteral("e1"),
                                             QStringLiteral("p"), QString())), 1);
    // With a series id given, the content id need not exist: zz matches nothing, yet e2 goes
    // because it belongs to s in playlist p. The call before this one had no series and took only
    // e1.
    EXPECT_EQ(runTask(db().removeFromHistory(QStringLiteral("default"), QStringLiteral("episode"), QStringLiteral("zz"),
                                             QStringLiteral("p"), QStringLiteral("s"))), 1);
    EXPECT_TRUE(runTask(db().historyFor(QStringLiteral("default"), QStringLiteral("episode"), QStringLiteral("e3"),
                                        QStringLiteral("q"))));

    // The first flag selects channels, the second movies and episodes; with neither set nothing is
    // removed. By now the default profile has c1 for the first, and m1, m2, m3 and e3 for the
    // second.
    EXPECT_EQ(runTask(db().clearHistory(QStringLiteral("default"), false, false)), 0);
    EXPECT_EQ(runTask(db().clearHistory(QStringLiteral("default"), true, false)), 1);
    EXPECT_EQ(runTask(db().clearHistory(QStringLiteral("default"), false, true)), 4);
    EXPECT_EQ(runTask(db().clearHistory(QStringLiteral("kid"), true, true)), 1);
}

TEST_F(AppDatabaseOps, MaintenancePrunesResetsAndCounts)
{
    const auto fav = [](const char *type, const char *playlist) {
        return FavouritesCompanion{.profileId = QStringLiteral("default"), .contentType = QString::fromLatin1(type),
                                   .contentId = QStringLiteral("1"), .playlistId = QString::fromLatin1(playlist),
                                   .addedAt = qint64(1)};
    };
    // Two favourites and the group member below refer to a playlist that is never stored. The
    // channel favourite has no playlist at all.
    for (const auto &f : {fav("movie", "gone"), fav("watchlist_movie", "gone"), fav("channel", ""), fav("movie", "p"),
                          fav("watchlist_series", "p")})
        runTask(db().addFavourite(f));
    runTask(db().addGroupMember({.groupId = QStringLiteral("g"), .contentId = QStringLiteral("1"),
                                 .playlistId = QStringLiteral("gone"), .addedAt = qint64(1)}));
    int marks = 0;
    // Counts how often a change is marked for sync. The flag is cleared afterwards, so marks left
    // by the inserts above do not carry over.
    m_sync.setListener([&] { ++marks; });
    m_sync.setDirty(false);
    // With no playlist stored, every row that names one would look orphaned. Pruning then removes
    // nothing, so an empty playlist table cannot cost the user their favourites.
    EXPECT_EQ(runTask(db().pruneOrphanedRows()), 0); // no playlist stored at all
    EXPECT_EQ(marks, 0);

    runTask(db().upsertPlaylist(playlist(QStringLiteral("p"), 1)));
    const auto counts = runTask(db().playlistDataCounts(QStringLiteral("p")));
    // Content types that start with "watchlist_" are counted as watchlist entries and not as
    // favourites.
    EXPECT_EQ(counts.favourites, 1);
    EXPECT_EQ(counts.watchlist, 1);
    // Two favourites and one group member go, yet sync is marked only once. A run that finds
    // nothing to remove does not mark it at all.
    EXPECT_EQ(runTask(db().pruneOrphanedRows()), 3);
    EXPECT_EQ(marks, 1);
    // The favourite without a playlist is not an orphan and stays beside the two that belong to p.
    EXPECT_EQ(rawInt(QStringLiteral("SELECT COUNT(*) FROM favourites")), 3);
    EXPECT_EQ(runTask(db().pruneOrphanedRows()), 0);
    EXPECT_EQ(marks, 1);

    runTask(db().putCache(QStringLiteral("a"), QStringLiteral("1")));
    runTask(db().putCache(QStringLiteral("b"), QStringLiteral("2")));
    EXPECT_EQ(runTask(db().clearCache()), 2);
    runTask(db().putCache(QStringLiteral("a"), QStringLiteral("1")));
    runTask(db().upsertEpg({{.channelId = QStringLiteral("c"), .startTime = qint64(1), .endTime = qint64(2),
                             .title = QStringLiteral("t")}}));
    runTask(db().searchIndexInsert({indexRow("p", 1, "1", "x")}));
    runTask(db().resetContent());
    for (const auto *table : {"content_cache", "epg_entries", "search_index"})
        EXPECT_EQ(rawInt(QStringLiteral("SELECT COUNT(*) FROM %1").arg(QLatin1String(table))), 0) << table;
    // A content reset drops only what can be fetched again; the user's favourites stay.
    EXPECT_EQ(rawInt(QStringLiteral("SELECT COUNT(*) FROM favourites")), 3);
}

TEST_F(AppDatabaseOps, CompactionFollowsTheFreeSpaceRules)
{
    // About 70 MiB of payload, then deleted: the pages go to the free list.
    const QString payload(512 * 1024, QLatin1Char('x')); // 512 KiB of UTF-8
    // 140 entries of 512 KiB make 70 MiB, just over the 64 MiB asserted below.
    for (int i = 0; i < 140; ++i)
        runTask(db().putCache(QStringLiteral("big%1").arg(i), payload));
    runTask(db().clearCache());
    const qint64 pageSize = rawInt(QStringLiteral("PRAGMA page_size"));
    const qint64 reusable = rawInt(QStringLiteral("PRAGMA freelist_count")) * pageSize;
    const qint64 file = rawInt(QStringLiteral("PRAGMA page_count")) * pageSize;
    // Without this much reusable space the compaction checks below would prove nothing, so the
    // test stops here instead.
    ASSERT_GE(reusable, 64LL * 1024 * 1024);

    // The source reads this variable by reference, so each call of compactIfBloated sees the value
    // assigned just before it.
    qint64 free = 0;
    db().setFreeSpaceSource([&free]() -> QCoro::Task<qint64> { co_return free; });
    LogCapture log;
    // One byte short of the file size plus 64 MiB: a file of 72 MiB would ask for 136 MiB free.
    // The call must then leave the file alone and return 0.
    free = file + 64LL * 1024 * 1024 - 1;
    EXPECT_EQ(runTask(db().compactIfBloated()), 0);
    // The sizes are logged even when compaction is skipped.
    ASSERT_EQ(log.matching(QStringLiteral("DBSIZE")).size(), 1);
    EXPECT_TRUE(log.matching(QStringLiteral("DBSIZE"))[0].startsWith(
        QStringLiteral("DBSIZE file=%1MB reusable=%2MB free=").arg(std::llround(file / 1048576.0)).arg(std::llround(reusable / 1048576.0))));
    // A negative reading stands for an unknown amount of free space, as the log line shows, and it
    // does not hold compaction back.
    free = -1;
    // The result is the number of bytes that were reusable, the same figure worked out from the
    // free list above.
    EXPECT_EQ(runTask(db().compactIfBloated()), reusable);
    EXPECT_TRUE(log.matching(QStringLiteral("DBSIZE")).last().endsWith(QStringLiteral(" free=unknown")));
    EXPECT_EQ(rawInt(QStringLiteral("PRAGMA freelist_count")), 0);
    EXPECT_EQ(runTask(db().compactIfBloated()), 0); // nothing reusable any more
}


// The close's answer resumes it through a queued event; a database destroyed in between must
// not be touched again. Each round lets the close get one step further before the end.
TEST_F(AppDatabaseOps, ADatabaseGoneWhileItsCloseIsAnsweredIsLeftAlone)
{
    for (int round = 0; round < 120; ++round) {
        // Steps run from 0 to 11, and each value comes up ten times in the 120 rounds, because the
        // timing differs from run to run.
        const int steps = round % 12;
        SCOPED_TRACE(round);
        std::unique_ptr<AppDatabase> db = openDb();
        // Use the database once, so that there is something open for the close to shut down.
        runTask(db->getSettings());
        // The task is held until the end of the round, past the reset of the database, so the
        // suspended close still exists when its answer arrives.
        auto closing = db->close();
        for (int i = 0; i < steps; ++i) {
            // The pause gives the work behind the close time to finish, and sendPostedEvents then
            // delivers whatever answer has been queued for this thread.
            QThread::usleep(100);
            QCoreApplication::sendPostedEvents();
        }
        db.reset();
        // Let an answer that is still on its way arrive now that the database is gone. There is no
        // expectation to check: the round passes if nothing reaches for the destroyed object and
        // crashes.
        spin(5);
    }
}

