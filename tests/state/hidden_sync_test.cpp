/*
 * Tests the functions that turn the stored hidden lists into sync rows and bring pulled rows back
 * into the lists, using a preferences store in a temporary directory, a fake clock and a deletion
 * queue. Stamping keeps an object of id and time beside a list, collecting joins lists and stamps
 * into rows, and applying or unhiding changes the lists on behalf of the service. The table tests
 * for those last two start each case from emptied preferences and compare every key that begins
 * with hidden_, so an unexpected write shows up as well as a missing one. The hidden revision
 * lives outside the fixture and is measured as a difference.
 */
#include "state/hidden_sync.h"

#include "core/async/clock.h"
#include "core/prefs/preferences_store.h"
#include "data/pending_deletions.h"
#include "state/hidden_content_sets.h"
#include "support/run_task.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace zv {
// GoogleTest finds PrintTo by argument-dependent lookup, so it has to stand in the namespace of
// the printed type. Inside zv::test it would not be found, and a failed comparison would not print
// these fields.
void PrintTo(const HiddenSync::Tombstone &t, std::ostream *os)
{
    *os << "{" << t.contentType.toStdString() << ", " << t.contentId.toStdString() << ", " << t.playlistId.toStdString() << "}";
}
// A row without a time prints "none", which keeps it apart from a row whose time is 0.
void PrintTo(const HiddenPushRow &r, std::ostream *os)
{
    *os << "{" << r.contentType.toStdString() << ", " << r.contentId.toStdString() << ", " << r.playlistId.toStdString() << ", "
        << (r.addedAt ? std::to_string(*r.addedAt) : std::string("none")) << "}";
}
} // namespace zv

namespace zv::test {
namespace {

class HiddenSyncTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A fatal failure in SetUp keeps the test body from running, so no test goes on with a
        // store that was never made.
        ASSERT_TRUE(m_dir.isValid());
        m_prefs = std::make_unique<PreferencesStore>(m_dir.filePath(QStringLiteral("prefs.json")));
        m_deletions = std::make_unique<PendingDeletions>(*m_prefs);
    }
    // Rows as the service sends them, from JSON text.
    static QList<QJsonObject> rows(const char *json)
    {
        // Text that is no JSON array gives an empty list and no error. A slip in a case's JSON
        // therefore shows up as rows missing from the result.
        QList<QJsonObject> out;
        for (const QJsonValue &row : QJsonDocument::fromJson(QByteArray(json)).array())
            out.append(row.toObject());
        return out;
    }
    static QStringList list(const char *commaSeparated)
    {
        // Empty parts are dropped: "1001,,1002" gives two ids, and an empty text gives an empty
        // list.
        return QString::fromLatin1(commaSeparated).split(QLatin1Char(','), Qt::SkipEmptyParts);
    }
    // Every hidden list and stamp object, as "key=a,b" and "hidden_at::key={...}" lines.
    QStringList hiddenState() const
    {
        // The stamp keys start with hidden_at:: and so match the same prefix. A value that is no
        // list appears as its text. The lines keep the order in which the store gives its keys,
        // and the expected lists in the tables are written in that order.
        QStringList out;
        for (const QString &key : m_prefs->keys(QStringLiteral("hidden_"))) {
            if (const auto ids = m_prefs->getStringList(key))
                out << key + QLatin1Char('=') + ids->join(QLatin1Char(','));
            else
                out << key + QLatin1Char('=') + m_prefs->getString(key).value_or(QStringLiteral("?"));
        }
        return out;
    }
    QJsonObject stamps(const QString &key) const
    {
        return QJsonDocument::fromJson(m_prefs->getString(HiddenSync::stampKey(key)).value_or(QString()).toUtf8()).object();
    }

    // Declared first and so destroyed last: the directory has to outlast the store that keeps its
    // file in it.
    QTemporaryDir m_dir;
    FakeClock m_clock{1'700'000'000'000};
    std::unique_ptr<PreferencesStore> m_prefs;
    // Built on the preferences store and declared after it, so it is destroyed before the store
    // goes.
    std::unique_ptr<PendingDeletions> m_deletions;
};

TEST_F(HiddenSyncTest, OnlyTheFourCatalogueKeysAndTheirScopedFormsAreSynced)
{
    // The playlist id is everything after the first ::, so a::b stays whole. A bare key gives an
    // empty playlist id, but a key ending in :: is not a synced one. The name has to match in
    // full, which rules out hidden_channelsx. For a key that is not synced, the tombstone has no
    // content type and no playlist and still carries the id.
    const struct
    {
        const char *key;
        bool synced;
        HiddenSync::Tombstone tombstone;
    } cases[] = {
        {"hidden_live_categories", true, {"live_cat", "3", ""}},
        {"hidden_vod_categories::17", true, {"vod_cat", "3", "17"}},
        {"hidden_series_categories::a::b", true, {"series_cat", "3", "a::b"}},
        {"hidden_channels::17", true, {"channel", "3", "17"}},
        {"hidden_channels::", false, {"", "3", ""}},
        {"hidden_home_belts", false, {"", "3", ""}},
        {"hidden_discover::17", false, {"", "3", ""}},
        {"hidden_channelsx", false, {"", "3", ""}},
    };
    for (const auto &c : cases) {
        const QString key = QString::fromLatin1(c.key);
        EXPECT_EQ(HiddenSync::isHiddenKey(key), c.synced) << c.key;
        EXPECT_EQ(HiddenSync::tombstone(QStringLiteral("3"), key), c.tombstone) << c.key;
    }
}

TEST_F(HiddenSyncTest, StampRecordsNowOrTheGivenTimeAndKeepsOnlyWhatIsAsked)
{
    const QString key = QStringLiteral("hidden_channels::17");
    const qint64 t0 = m_clock.nowMs();
    runTask(HiddenSync::stamp(*m_prefs, m_clock, key, {QStringLiteral("a"), QStringLiteral("b")}));
    m_clock.advanceMs(5000);
    HiddenSync::StampOptions options;
    options.times.insert(QStringLiteral("c"), 42);
    // Each id goes its own way here: b is stamped again and moves to t0 + 5000, c takes its given
    // time of 42 in place of the clock's, and a is not named and keeps t0.
    runTask(HiddenSync::stamp(*m_prefs, m_clock, key, {QStringLiteral("b"), QStringLiteral("c")}, options));
    // JSON numbers are doubles. The fake clock's times, about 1.7 million million, lie far below
    // 2^53, so the casts lose nothing.
    EXPECT_EQ(stamps(key), (QJsonObject{{"a", double(t0)}, {"b", double(t0 + 5000)}, {"c", 42.0}}));

    HiddenSync::StampOptions keep;
    // With no ids to stamp, the call just prunes: of a, b and c, a alone stays, with its old time.
    keep.keepOnly = QSet<QString>{QStringLiteral("a")};
    runTask(HiddenSync::stamp(*m_prefs, m_clock, key, {}, keep));
    EXPECT_EQ(stamps(key), (QJsonObject{{"a", double(t0)}}));

    // A keepOnly that is set but empty keeps nothing. That differs from leaving it unset, as in
    // the first two calls, where stamps that were not named stayed.
    keep.keepOnly = QSet<QString>();
    runTask(HiddenSync::stamp(*m_prefs, m_clock, key, {}, keep));
    EXPECT_FALSE(m_prefs->contains(HiddenSync::stampKey(key))) << "no stamps left removes the preference";
}

TEST_F(HiddenSyncTest, StampIgnoresUnsyncedKeysAndStartsOverFromUnreadableStamps)
{
    runTask(HiddenSync::stamp(*m_prefs, m_clock, QStringLiteral("hidden_home_belts"), {QStringLiteral("shorts")}));
    // The check covers the whole store: for a key that is not synced, not even an empty stamp
    // object is written.
    EXPECT_TRUE(m_prefs->keys().isEmpty());

    const QString key = QStringLiteral("hidden_live_categories");
    // This text does not parse as JSON. The stamp below has to succeed all the same, and the
    // result holds just the new id.
    m_prefs->setString(HiddenSync::stampKey(key), QStringLiteral("[1,2"));
    runTask(HiddenSync::stamp(*m_prefs, m_clock, key, {QStringLiteral("x")}));
    EXPECT_EQ(stamps(key), (QJsonObject{{"x", double(m_clock.nowMs())}}));
}

TEST_F(HiddenSyncTest, CollectGivesARowPerHiddenIdAndDropsLeftoverStampKeys)
{
    // The stamps of these lists are damaged in three ways: a null time, text that does not parse,
    // and a time that is a word. In each case the id still gives a row, but without a time. The
    // stamp for x names an id that is in no list, and it gives no row.
    m_prefs->setStringList(QStringLiteral("hidden_channels::42"), list("1001,,1002"));
    m_prefs->setString(QStringLiteral("hidden_at::hidden_channels::42"), QStringLiteral(R"({"1001":1234,"1002":null})"));
    m_prefs->setStringList(QStringLiteral("hidden_vod_categories"), list("7"));
    m_prefs->setString(QStringLiteral("hidden_at::hidden_vod_categories"), QStringLiteral("{broken"));
    m_prefs->setStringList(QStringLiteral("hidden_live_categories::5"), list("3"));
    m_prefs->setString(QStringLiteral("hidden_at::hidden_live_categories::5"), QStringLiteral(R"({"3":"soon","x":9})"));
    // By its form this could be the channel list of a playlist called 42::at. It is taken for a
    // leftover stamp key instead: it gives no row, and collecting deletes it.
    m_prefs->setStringList(QStringLiteral("hidden_channels::42::at"), list("1001"));
    m_prefs->setStringList(QStringLiteral("hidden_home_belts"), list("shorts"));

    // The rows follow the order of the keys, channels before live and VOD categories, and within a
    // list the order of its ids. The home belts are missing because that set is not synced.
    const QList<HiddenSync::Row> expected{
        {"channel", "1001", "42", 1234},
        {"channel", "1002", "42", std::nullopt},
        {"live_cat", "3", "5", std::nullopt},
        {"vod_cat", "7", "", std::nullopt},
    };
    // The count has to agree with the rows that are collected below, so it skips the leftover key
    // too, although it leaves it in place.
    EXPECT_EQ(HiddenSync::rowCount(*m_prefs), int(expected.size()));
    EXPECT_TRUE(m_prefs->contains(QStringLiteral("hidden_channels::42::at"))) << "counting changes nothing";
    EXPECT_EQ(HiddenSync::collect(*m_prefs), expected);
    EXPECT_FALSE(m_prefs->contains(QStringLiteral("hidden_channels::42::at")));
    EXPECT_TRUE(m_prefs->contains(QStringLiteral("hidden_home_belts")));

    // A synced key that holds no list makes both calls fail as a whole, where skipping it would
    // report too few rows.
    m_prefs->setString(QStringLiteral("hidden_series_categories::9"), QStringLiteral("not a list"));
    EXPECT_THROW(HiddenSync::collect(*m_prefs), std::runtime_error);
    EXPECT_THROW(HiddenSync::rowCount(*m_prefs), std::runtime_error);
}

TEST_F(HiddenSyncTest, ApplyAddsPulledIdsToTheirListsAndNeverShowsAnything)
{
    const qint64 now = m_clock.nowMs();
    // The clock stands still through the whole table, so one text of the current time serves every
    // case in which a row brings no usable time.
    const QString nowText = QString::number(now);
    const struct
    {
        const char *name;
        QStringList before; // "key=a,b" lists stored first
        const char *pulled;
        QStringList queuedShows; // "code|id|playlist" of queued "hidden" removals
        // Counts the ids that are new in their list, not the rows. In the case of the list that
        // grew, the rows a, b and b meet a list holding a, so one id is added.
        int added;
        QStringList after; // every hidden_ key afterwards
        // The revision moves once for each list written, however many ids it gained: two new VOD
        // categories for playlist 9 give one bump, while one id each for playlist 7 and for the
        // bare list gives two.
        int bumps;
    } cases[] = {
        {"a scoped channel row is stamped with its added_at",
         {},
         R"([{"content_type":"channel","content_id":"1001","playlist_id":"42","added_at":1234}])",
         {},
         1,
         {R"(hidden_at::hidden_channels::42={"1001":1234})", "hidden_channels::42=1001"},
         1},
        {"an empty playlist id goes to the unscoped list and is stamped now",
         {},
         R"([{"content_type":"live_cat","content_id":"7","playlist_id":""},{"content_type":"live_cat","content_id":"8"}])",
         {},
         2,
         {QStringLiteral(R"(hidden_at::hidden_live_categories={"7":%1,"8":%1})").arg(nowText), "hidden_live_categories=7,8"},
         1},
        {"only playlist_matched false holds a row back",
         {},
         R"([{"content_type":"vod_cat","content_id":"1","playlist_id":"9","playlist_matched":false},)"
         R"({"content_type":"vod_cat","content_id":"2","playlist_id":"9","playlist_matched":true,"added_at":5},)"
         R"({"content_type":"vod_cat","content_id":"3","playlist_id":"9","playlist_matched":0,"added_at":6}])",
         {},
         2,
         {R"(hidden_at::hidden_vod_categories::9={"2":5,"3":6})", "hidden_vod_categories::9=2,3"},
         1},
        {"ids all hidden already write nothing",
         {"hidden_channels::42=1001,1002"},
         R"([{"content_type":"channel","content_id":"1002","playlist_id":"42","added_at":99}])",
         {},
         0,
         {"hidden_channels::42=1001,1002"},
         0},
        {"a list that grew keeps its ids and stamps every pulled one",
         {"hidden_series_categories::4=a"},
         R"([{"content_type":"series_cat","content_id":"a","playlist_id":"4","added_at":10},)"
         R"({"content_type":"series_cat","content_id":"b","playlist_id":"4","added_at":0},)"
         R"({"content_type":"series_cat","content_id":"b","playlist_id":"4"}])",
         {},
         1,
         {QStringLiteral(R"(hidden_at::hidden_series_categories::4={"a":10,"b":%1})").arg(nowText), "hidden_series_categories::4=a,b"},
         1},
        {"unknown sets, empty ids and foreign sets are skipped; numeric ids and times are read",
         {},
         R"([{"content_type":"radio","content_id":"1","playlist_id":"42"},{"content_type":"channel","content_id":"","playlist_id":"42"},)"
         R"({"content_type":"home_belts","content_id":"shorts"},{"content_type":"channel","content_id":77,"playlist_id":42,"added_at":12.9}])",
         {},
         1,
         {R"(hidden_at::hidden_channels::42={"77":12})", "hidden_channels::42=77"},
         1},
        {"a row whose added_at is no number is skipped, null is none, the others still apply",
         {},
         R"([{"content_type":"channel","content_id":"1","playlist_id":"42","added_at":"soon"},)"
         R"({"content_type":"channel","content_id":"2","playlist_id":"42","added_at":null},)"
         R"({"content_type":"channel","content_id":"3","playlist_id":"42","added_at":30}])",
         {},
         2,
         {QStringLiteral(R"(hidden_at::hidden_channels::42={"2":%1,"3":30})").arg(nowText), "hidden_channels::42=2,3"},
         1},
        {"an id a queued removal names is not hidden again, in that list only",
         {},
         R"([{"content_type":"channel","content_id":"1001","playlist_id":"42","added_at":1},)"
         R"({"content_type":"channel","content_id":"1001","playlist_id":"43","added_at":2},)"
         R"({"content_type":"live_cat","content_id":"5","playlist_id":"","added_at":3}])",
         {"channel|1001|42", "live_cat|5|"},
         1,
         {R"(hidden_at::hidden_channels::43={"1001":2})", "hidden_channels::43=1001"},
         1},
        {"scoped and unscoped rows go to separate lists, each bumped",
         {},
         R"([{"content_type":"vod_cat","content_id":"1","playlist_id":"7","added_at":1},{"content_type":"vod_cat","content_id":"1","added_at":2}])",
         {},
         2,
         {R"(hidden_at::hidden_vod_categories={"1":2})", R"(hidden_at::hidden_vod_categories::7={"1":1})", "hidden_vod_categories=1",
          "hidden_vod_categories::7=1"},
         2},
        {"no rows do nothing", {"hidden_channels=5"}, "[]", {}, 0, {"hidden_channels=5"}, 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // All keys go and not just the hidden ones, because the deletion queue is built on the
        // same store.
        for (const QString &key : m_prefs->keys())
            m_prefs->remove(key);
        // The text before the first = is the key, which may itself contain ::, and the rest is the
        // list of ids.
        for (const QString &entry : c.before)
            m_prefs->setStringList(entry.section(QLatin1Char('='), 0, 0), entry.section(QLatin1Char('='), 1).split(QLatin1Char(',')));
        // An entry such as "live_cat|5|" has an empty third part, which queues the removal for the
        // unscoped list. The queue has to be filled before the rows are applied, since apply looks
        // there for ids that must not be hidden again.
        for (const QString &shown : c.queuedShows)
            runTask(m_deletions->add(QStringLiteral("hidden"), shown.section(QLatin1Char('|'), 0, 0), shown.section(QLatin1Char('|'), 1, 1),
                                     shown.section(QLatin1Char('|'), 2, 2)));
        const int revision = hiddenRevision().value();

        EXPECT_EQ(runTask(HiddenSync::apply(*m_prefs, m_clock, *m_deletions, rows(c.pulled))), c.added);
        // Compares the full state, lists and stamps together, so a row that was held back must
        // have left no stamp either.
        EXPECT_EQ(hiddenState(), c.after);
        EXPECT_EQ(hiddenRevision().value() - revision, c.bumps);
    }
}

TEST_F(HiddenSyncTest, ApplyFailsOnASetThatIsNoList)
{
    // A plain text stands where a list belongs. The pull fails with an error, which comes out
    // through runTask, and does not treat the set as empty.
    m_prefs->setString(QStringLiteral("hidden_channels::42"), QStringLiteral("1001"));
    EXPECT_THROW(runTask(HiddenSync::apply(*m_prefs, m_clock, *m_deletions,
                                           rows(R"([{"content_type":"channel","content_id":"1","playlist_id":"42"}])"))),
                 std::runtime_error);
}

TEST_F(HiddenSyncTest, UnhideShowsTheIdInThePlaylistsListAndTheUnscopedOne)
{
    // Every case starts with 5 in the bare list, 5 and 6 in the list of playlist 7, and 5 in that
    // of playlist 8. Showing 5 for playlist 7 empties the bare list, leaves 7 with 6 and its stamp
    // of 2, and does not touch 8. The bare list has to lose the id too, because a playlist without
    // a list of its own goes by it.
    const struct
    {
        const char *name;
        const char *contentType;
        const char *id;
        const char *playlistId;
        // The expected return value: true if the id was taken out of at least one list.
        bool shown;
        // Left empty where nothing may change; the state from before the call is then the expected
        // one.
        QStringList after;
        // One bump per call, even when both the scoped and the bare list were written. Applying
        // pulled rows differs here, with a bump for each list.
        int bumps;
    } cases[] = {
        {"scoped and unscoped both lose it, one bump",
         "vod_cat", "5", "7", true,
         {R"(hidden_at::hidden_vod_categories::7={"6":2})", R"(hidden_at::hidden_vod_categories::8={"5":3})", "hidden_vod_categories=",
          "hidden_vod_categories::7=6", "hidden_vod_categories::8=5"},
         1},
        {"no playlist id shows it in the unscoped list only",
         "vod_cat", "5", "", true,
         {R"(hidden_at::hidden_vod_categories::7={"5":1,"6":2})", R"(hidden_at::hidden_vod_categories::8={"5":3})",
          "hidden_vod_categories=", "hidden_vod_categories::7=5,6", "hidden_vod_categories::8=5"},
         1},
        {"an id hidden nowhere changes nothing", "vod_cat", "99", "7", false, {}, 0},
        {"a playlist without a list of its own still shows the unscoped one",
         "vod_cat", "5", "3", true,
         {R"(hidden_at::hidden_vod_categories::7={"5":1,"6":2})", R"(hidden_at::hidden_vod_categories::8={"5":3})",
          "hidden_vod_categories=", "hidden_vod_categories::7=5,6", "hidden_vod_categories::8=5"},
         1},
        {"an unknown set changes nothing", "radio", "5", "7", false, {}, 0},
        {"an empty id changes nothing", "vod_cat", "", "7", false, {}, 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        for (const QString &key : m_prefs->keys())
            m_prefs->remove(key);
        // Stored again for each case, since a case that shows an id changes these lists for the
        // next one.
        m_prefs->setStringList(QStringLiteral("hidden_vod_categories"), list("5"));
        m_prefs->setStringList(QStringLiteral("hidden_vod_categories::7"), list("5,6"));
        m_prefs->setString(QStringLiteral("hidden_at::hidden_vod_categories::7"), QStringLiteral(R"({"5":1,"6":2})"));
        m_prefs->setStringList(QStringLiteral("hidden_vod_categories::8"), list("5"));
        m_prefs->setString(QStringLiteral("hidden_at::hidden_vod_categories::8"), QStringLiteral(R"({"5":3})"));
        // Has to be taken after the lists are stored and before the call, as it is what the cases
        // without an effect are compared with.
        const QStringList before = hiddenState();
        const int revision = hiddenRevision().value();

        EXPECT_EQ(runTask(HiddenSync::unhide(*m_prefs, m_clock, QLatin1String(c.contentType), QLatin1String(c.id), QLatin1String(c.playlistId))),
                  c.shown);
        // A bare list that lost its last id stays stored as an empty list, which is why the
        // expected lines contain "hidden_vod_categories=" with nothing after it.
        EXPECT_EQ(hiddenState(), c.after.isEmpty() ? before : c.after);
        EXPECT_EQ(hiddenRevision().value() - revision, c.bumps);
        EXPECT_TRUE(runTask(m_deletions->peek()).isEmpty()) << "a remote removal queues none of its own";
    }
}

} // namespace
} // namespace zv::test
