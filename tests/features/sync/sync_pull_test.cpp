// The merge of the account's synced state into this device: a real database file and
// preferences file, the pull answer decoded from the service's JSON.

#include "features/sync/sync_pull.h"

#include "../../state/app_scope_fixture.h"

#include "data/pending_deletions.h"
#include "state/category_order.h"
#include "state/pinned_live_categories.h"
#include "state/playlist_style.h"
#include "support/maker_service_standin.h"
#include "support/service_device.h"
#include "support/warning_log.h"

#include <QJsonDocument>

#include <functional>

namespace zv::test {
namespace {

// Feeds written-out service answers through SyncPull::merge and compares what the device holds
// afterwards. Each text goes through answer() into a RemoteSyncState and is merged into the
// fixture's database, preferences and queue of deletions; the string forms of favourites and
// groups show content and stored order together. Two tables cover rows and order rows, and single
// tests cover the change signal, stamps, styles and logging. The last test alone goes through
// pull() and a service, which fails.
const QString kMe = QStringLiteral("default");

// Malformed text fails the test through EXPECT but does not stop it; the merge then sees an empty
// object. Decoding goes through the program's own fromJson, so these texts test that step too.
RemoteSyncState answer(const char *json)
{
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(QByteArray(json), &error);
    EXPECT_EQ(error.error, QJsonParseError::NoError) << json;
    return RemoteSyncState::fromJson(document.object());
}

// The members are public, and the using lines lift protected ones of the base, because the arrange
// and check functions of the case tables are lambdas outside the class.
class SyncPullTest : public AppScopeTest
{
public:
    using AppScopeTest::addRow;
    using AppScopeTest::db;
    using AppScopeTest::m_prefs;

    void SetUp() override
    {
        // The base has to go first, as it sets up the preferences that the next line dereferences.
        AppScopeTest::SetUp();
        m_pending = std::make_unique<PendingDeletions>(*m_prefs);
    }

    std::shared_ptr<AppDatabase> database() { return c().read(appDatabaseProvider); }

    // Each call decodes its text afresh and shares the database, preferences and queue, so several
    // merges in one test act like successive pulls on one device.
    SyncOutcome merge(const char *json) { return runTask(SyncPull::merge(database(), answer(json), {*m_prefs, *m_pending})); }

    // Writes a row as already held on this device. Without a title the field stays empty and is
    // not an empty string, which favourites() relies on when it decides whether to print one.
    void favourite(const char *kind, const char *id, const char *playlist, qint64 addedAt, qint64 position = 0,
                   const char *title = nullptr)
    {
        runTask(db().addFavourite({.profileId = kMe,
                                   .contentType = QString::fromLatin1(kind),
                                   .contentId = QString::fromLatin1(id),
                                   .playlistId = QString::fromLatin1(playlist),
                                   .addedAt = addedAt,
                                   .title = title ? OptText(QString::fromLatin1(title)) : OptText(),
                                   .position = position}));
    }
    // The id is the local one. Answers use ids of their own such as "r1", so a match between the
    // two can come from the name and kind only.
    void group(const char *id, const char *name, const char *kind = "channel")
    {
        runTask(db().upsertMediaGroup({.id = QString::fromLatin1(id), .profileId = kMe, .contentType = QString::fromLatin1(kind),
                                       .name = QString::fromLatin1(name), .createdAt = qint64(1)}));
    }
    void member(const char *groupId, const char *id, const char *playlist, qint64 addedAt, qint64 position = 0)
    {
        runTask(db().addGroupMember({.groupId = QString::fromLatin1(groupId), .contentId = QString::fromLatin1(id),
                                     .playlistId = QString::fromLatin1(playlist), .addedAt = addedAt, .position = position}));
    }
    // Queues a deletion without touching any row, as if it had not been delivered yet. For a group
    // the id is its name; for a member groupKey names the group.
    void queue(const char *kind, const char *type, const char *id, const char *playlist, const char *groupKey = "")
    {
        runTask(m_pending->add(QString::fromLatin1(kind), QString::fromLatin1(type), QString::fromLatin1(id),
                              QString::fromLatin1(playlist), QString::fromLatin1(groupKey)));
    }

    // The kind's favourites in stored order: "id@playlist/added-at", with " title" when it has one.
    std::string favourites(const char *kind = "channel")
    {
        // The rows are not sorted here, so the text also shows the order the database returns,
        // which is what the ordering cases compare.
        QStringList out;
        for (const Favourite &f : runTask(db().favouritesFor(kMe, QString::fromLatin1(kind)))) {
            QString text = f.contentId + QLatin1Char('@') + f.playlistId + QLatin1Char('/') + QString::number(f.addedAt);
            if (f.title)
                text += QLatin1Char(' ') + *f.title;
            out << text;
        }
        return out.join(QLatin1Char(',')).toStdString();
    }
    // The kind's groups in stored order: "name[id@playlist,…]", members in stored order.
    std::string groups(const char *kind = "channel")
    {
        // A group without members prints as "Kids[]", which tells an empty group from one that is
        // missing.
        QStringList out;
        for (const MediaGroup &g : runTask(db().mediaGroupsFor(kMe, QString::fromLatin1(kind)))) {
            QStringList members;
            for (const MediaGroupMember &m : runTask(db().groupMembersFor(g.id)))
                members << m.contentId + QLatin1Char('@') + m.playlistId;
            out << g.name + QLatin1Char('[') + members.join(QLatin1Char(',')) + QLatin1Char(']');
        }
        return out.join(QLatin1Char(';')).toStdString();
    }

    std::unique_ptr<PendingDeletions> m_pending;
};

// One pull answer with the counts and rows it must lead to. Only channel rows are compared
// afterwards, so a case has to work with channels to be checked in full.
struct MergeCase
{
    const char *name;
    std::function<void(SyncPullTest &)> arrange;
    // A fraction in a number field is cut, so 8.9 is stored as 8. Text in such a field drops the
    // row, and a dropped group takes its members with it, since nothing is left for them to join.
    const char *answer;
    // skipped counts rows whose playlist the service did not match. Unknown kinds, members of a
    // group that is not in the answer, unreadable rows and rows held back by a queued deletion do
    // not add to it.
    int favouritesAdded, groupsAdded, membersAdded, skipped;
    const char *favourites; // channel favourites afterwards
    const char *groups;     // channel groups afterwards
};

const QList<MergeCase> &mergeCases()
{
    // Where an answer repeats something, the first entry wins: of two rows for one favourite the
    // stamp 50 is kept over 60, and of "Kids" and "kids" the first spelling names the group.
    static const QList<MergeCase> cases{
        {"a favourite the service matched to no playlist here is skipped", [](SyncPullTest &) {},
         R"({"favourites":[{"content_type":"channel","content_id":"1","playlist_id":"p","added_at":5}]})", 0, 0, 0, 1, "", ""},
        {"a favourite held here is neither counted nor updated",
         [](SyncPullTest &t) { t.favourite("channel", "1", "p", 100, 0, "Here"); },
         R"({"favourites":[{"content_type":"channel","content_id":"1","playlist_id":"p","playlist_matched":true,
             "added_at":5,"title":"There"}]})",
         0, 0, 0, 0, "1@p/100 Here", ""},
        {"two rows of one favourite insert one", [](SyncPullTest &) {},
         R"({"favourites":[{"content_type":"channel","content_id":"1","playlist_id":"p","playlist_matched":true,"added_at":50},
                           {"content_type":"channel","content_id":"1","playlist_id":"p","playlist_matched":true,"added_at":60}]})",
         1, 0, 0, 0, "1@p/50", ""},
        {"a kind outside the five is ignored, not skipped", [](SyncPullTest &) {},
         R"({"favourites":[{"content_type":"radio","content_id":"1","playlist_id":"p"}]})", 0, 0, 0, 0, "", ""},
        {"pulled favourites join in added-at order",
         [](SyncPullTest &t) {
             // Local b and d carry the stamps 20 and 40, and c with 30 and a with 10 are pulled.
             // The result a, b, c, d follows the stamps; the position 9 that comes with a is not
             // used.
             t.favourite("channel", "b", "p", 20, 0);
             t.favourite("channel", "d", "p", 40, 1);
         },
         R"({"favourites":[{"content_type":"channel","content_id":"c","playlist_id":"p","playlist_matched":true,"added_at":30},
                           {"content_type":"channel","content_id":"a","playlist_id":"p","playlist_matched":true,"added_at":10,
                            "position":9}]})",
         2, 0, 0, 0, "a@p/10,b@p/20,c@p/30,d@p/40", ""},
        {"Sports and sports are one group, and its members go to the local one",
         [](SyncPullTest &t) {
             // Trimmed and without regard to case, " Sports " and "SPORTS" both mean g1, so no
             // group is added. Member 2 with stamp 5 goes before member 1 with stamp 10, and the
             // second copy of 1 changes nothing, which leaves one member added.
             t.group("g1", "sports");
             t.member("g1", "1", "p", 10);
         },
         R"({"groups":[{"id":"r1","name":" Sports ","content_type":"channel"},{"id":"r2","name":"SPORTS","content_type":"channel"}],
             "group_members":[{"group_id":"r1","content_id":"2","playlist_id":"p","playlist_matched":true,"added_at":5},
                              {"group_id":"r2","content_id":"1","playlist_id":"p","playlist_matched":true,"added_at":1}]})",
         0, 0, 1, 0, "", "sports[2@p,1@p]"},
        {"remote groups differing in case make one group here", [](SyncPullTest &) {},
         R"({"groups":[{"id":"r1","name":"Kids","content_type":"channel"},{"id":"r2","name":"kids","content_type":"channel"},
                       {"id":"r3","name":"Kids","content_type":"radio"},{"id":"r4","name":"  ","content_type":"channel"}]})",
         0, 1, 0, 0, "", "Kids[]"},
        {"a member of a group outside the answer is ignored; an unmatched one is skipped", [](SyncPullTest &) {},
         R"({"groups":[{"id":"r1","name":"News","content_type":"channel"}],
             "group_members":[{"group_id":"zz","content_id":"1","playlist_id":"p","playlist_matched":true},
                              {"group_id":"r1","content_id":"2","playlist_id":"p"}]})",
         0, 1, 0, 1, "", "News[]"},
        {"queued deletions keep their favourite, group and member away",
         [](SyncPullTest &t) {
             // The queued names differ in case from the answer's and still match. "kids" is kept
             // away as a whole group, so its member 5 has nowhere to go; favourite 4 is named by
             // no deletion and is the one row that comes in.
             t.group("g1", "Sports");
             t.queue("favourite", "channel", "2", "p");
             t.queue("group_member", "channel", "3", "p", "SPORTS");
             t.queue("group", "channel", "Kids", "");
         },
         R"({"favourites":[{"content_type":"channel","content_id":"2","playlist_id":"p","playlist_matched":true},
                           {"content_type":"channel","content_id":"4","playlist_id":"p","playlist_matched":true,"added_at":7}],
             "groups":[{"id":"r1","name":"sports","content_type":"channel"},{"id":"r2","name":"kids","content_type":"channel"}],
             "group_members":[{"group_id":"r1","content_id":"3","playlist_id":"p","playlist_matched":true},
                              {"group_id":"r2","content_id":"5","playlist_id":"p","playlist_matched":true}]})",
         1, 0, 0, 0, "4@p/7", "Sports[]"},
        {"a row with a non-number in a number field is left out and the rest goes on", [](SyncPullTest &) {},
         R"({"favourites":[{"content_type":"channel","content_id":"1","playlist_id":"p","playlist_matched":true,
                            "added_at":"yesterday","title":"Secret title"},
                           {"content_type":"channel","content_id":"2","playlist_id":"p","playlist_matched":true,"added_at":8.9}],
             "groups":[{"id":"r1","name":"Kids","content_type":"channel","position":"first"}],
             "group_members":[{"group_id":"r1","content_id":"3","playlist_id":"p","playlist_matched":true}]})",
         1, 0, 0, 0, "2@p/8", ""},
        {"the canonical duplicate goes and nothing counts as added",
         [](SyncPullTest &t) {
             // The map moves p's favourites to c. Favourite 1 is on both, so its copy on p goes
             // and c's own stamp 20 stays, while 2 moves with its stamp 30. These are moves and
             // not additions, hence the zero counts.
             t.addRow(QStringLiteral("p"), true, 0);
             t.addRow(QStringLiteral("c"), false, 1);
             t.favourite("channel", "1", "p", 10);
             t.favourite("channel", "1", "c", 20);
             t.favourite("channel", "2", "p", 30);
         },
         R"({"playlist_canonical":{"p":"c"}})", 0, 0, 0, 0, "1@c/20,2@c/30", ""},
        {"favourites move only to playlists on this device",
         [](SyncPullTest &t) {
             // "elsewhere" has no row in this database. Moving the favourite there would leave it
             // under a playlist this device lacks, so it stays on p.
             t.addRow(QStringLiteral("p"), true, 0);
             t.favourite("channel", "1", "p", 10);
         },
         R"({"playlist_canonical":{"p":"elsewhere"}})", 0, 0, 0, 0, "1@p/10", ""},
    };
    return cases;
}

class SyncPullMerge : public SyncPullTest, public ::testing::WithParamInterface<qsizetype>
{
};

TEST_P(SyncPullMerge, MergesOnlyWhatThisDeviceLacksAndNothingItsQueuedDeletionsName)
{
    // at() checks the index in debug builds, and the reference stays valid because the table is
    // static.
    const MergeCase &mc = mergeCases().at(GetParam());
    SCOPED_TRACE(mc.name);
    mc.arrange(*this);
    const SyncOutcome outcome = merge(mc.answer);
    // pulled says that an answer was merged, so it is true even for the cases that add nothing.
    EXPECT_TRUE(outcome.pulled);
    EXPECT_EQ(outcome.favouritesAdded, mc.favouritesAdded);
    EXPECT_EQ(outcome.groupsAdded, mc.groupsAdded);
    EXPECT_EQ(outcome.membersAdded, mc.membersAdded);
    EXPECT_EQ(outcome.skipped, mc.skipped);
    EXPECT_EQ(favourites(), mc.favourites);
    EXPECT_EQ(groups(), mc.groups);
}

INSTANTIATE_TEST_SUITE_P(Cases, SyncPullMerge, ::testing::Range(qsizetype(0), mergeCases().size()));

TEST_F(SyncPullTest, ARowWithABadNumberIsLoggedByListAndFieldNeverByValue)
{
    WarningLog log;
    merge(R"({"favourites":[{"content_type":"channel","content_id":"1","playlist_id":"p","playlist_matched":true,
                             "added_at":"yesterday","title":"Secret title"},
                            {"content_type":"channel","content_id":"2","playlist_id":"p","playlist_matched":true,
                             "added_at":[1]}]})");
    // Two rows with the same bad field in the same list make one line and not two. The ASSERT
    // comes before lines[0] is read.
    const QStringList lines = log.warnings();
    ASSERT_EQ(lines.size(), 1) << lines.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(lines[0].contains(QLatin1String("favourites"))) << lines[0].toStdString();
    EXPECT_TRUE(lines[0].contains(QLatin1String("\"added_at\""))) << lines[0].toStdString();
    // Neither the bad value nor another field of the same row may show up, because a row holds the
    // user's own titles.
    EXPECT_FALSE(lines[0].contains(QLatin1String("yesterday")));
    EXPECT_FALSE(lines[0].contains(QLatin1String("Secret")));
}

TEST_F(SyncPullTest, TheMergeIsNoLocalChangeButAUserChangeMeanwhileIsKept)
{
    int marks = 0;
    // The listener runs for local changes, the kind that calls for a push. Writes by the merge
    // must not reach it, or each pull would lead to another push.
    m_sync.setListener([&marks] { ++marks; });
    const SyncOutcome outcome =
        merge(R"({"favourites":[{"content_type":"movie","content_id":"1","playlist_id":"p","playlist_matched":true}],
                  "groups":[{"id":"r1","name":"Kids","content_type":"movie"}]})");
    EXPECT_EQ(outcome.favouritesAdded + outcome.groupsAdded, 2);
    EXPECT_EQ(marks, 0);
    EXPECT_FALSE(m_sync.dirty());
    // The merge raises the flag around its writes and has to lower it again, or later changes by
    // the user would be held back.
    EXPECT_FALSE(m_sync.applying());

    // Inside a pass the flag is the engine's: the merge leaves it set.
    m_sync.setApplying(true);
    // A user change made while the flag is up is remembered but not announced, so marks is still 0
    // after the merge and becomes 1 once the flag comes down.
    m_sync.markUser();
    merge(R"({"favourites":[{"content_type":"movie","content_id":"2","playlist_id":"p","playlist_matched":true}]})");
    EXPECT_TRUE(m_sync.applying());
    EXPECT_EQ(marks, 0);
    m_sync.setApplying(false);
    EXPECT_EQ(marks, 1);
}

TEST_F(SyncPullTest, WhatTheUserRemovedDuringThePassStaysRemoved)
{
    group("g1", "News");
    // Records three removals as if the user had made them while the pass was under way. The group
    // key takes the folded name "kids" although the answer says "Kids ", and the member key takes
    // the local group id g1 although the answer says r2.
    m_sync.userRemoving(SyncSignal::favouriteKey(kMe, QStringLiteral("channel"), QStringLiteral("1"), QStringLiteral("p")));
    m_sync.userRemoving(SyncSignal::groupKey(kMe, QStringLiteral("channel"), QStringLiteral("kids")));
    m_sync.userRemoving(SyncSignal::memberKey(QStringLiteral("g1"), QStringLiteral("2"), QStringLiteral("p")));
    const SyncOutcome outcome =
        merge(R"({"favourites":[{"content_type":"channel","content_id":"1","playlist_id":"p","playlist_matched":true}],
                  "groups":[{"id":"r1","name":"Kids ","content_type":"channel"},{"id":"r2","name":"news","content_type":"channel"}],
                  "group_members":[{"group_id":"r2","content_id":"2","playlist_id":"p","playlist_matched":true},
                                   {"group_id":"r1","content_id":"3","playlist_id":"p","playlist_matched":true}]})");
    // Nothing comes back: the favourite and the member are blocked by their own keys, and member 3
    // falls away with its group, which was not created. "news" matches g1 and so adds no group.
    EXPECT_EQ(outcome.favouritesAdded + outcome.groupsAdded + outcome.membersAdded, 0);
    EXPECT_EQ(favourites(), "");
    EXPECT_EQ(groups(), "News[]");
}

TEST_F(SyncPullTest, MembersOfPulledGroupsAreRewrittenIntoAddedAtOrder)
{
    group("g1", "News");
    // b and c share the stamp 20, so their stored order, b before c, has to break the tie.
    member("g1", "b", "p", 20, 0);
    member("g1", "c", "p", 20, 1);
    member("g1", "a", "p", 30, 2);
    merge(R"({"groups":[{"id":"r1","name":"news","content_type":"channel"}],
              "group_members":[{"group_id":"r1","content_id":"z","playlist_id":"p","playlist_matched":true,"added_at":10,
                                "position":7}]})");
    // The stamps 10, 20, 20 and 30 give z, b, c, a. The pulled position 7 is not used, and the
    // positions are written anew from 0 without gaps.
    EXPECT_EQ(groups(), "News[z@p,b@p,c@p,a@p]");
    QList<qint64> positions;
    for (const MediaGroupMember &m : runTask(db().groupMembersFor(QStringLiteral("g1"))))
        positions << m.position;
    EXPECT_EQ(positions, (QList<qint64>{0, 1, 2, 3}));
}

TEST_F(SyncPullTest, PulledHiddenIdsJoinTheirListWithTheirStampUnlessTheUserShowedThemMeanwhile)
{
    // Stands for the user showing channel 8 again while the pull was on its way; the answer still
    // lists it as hidden.
    m_sync.userRemoving(SyncSignal::hiddenKey(QStringLiteral("channel"), QStringLiteral("8"), QStringLiteral("42")));
    const SyncOutcome outcome = merge(R"({"hidden":[
        {"content_type":"channel","content_id":"7","playlist_id":"42","playlist_matched":true,"added_at":1234},
        {"content_type":"channel","content_id":"8","playlist_id":"42","playlist_matched":true,"added_at":1235}]})");
    EXPECT_EQ(outcome.hiddenAdded, 1);
    EXPECT_EQ(m_prefs->getStringList(QStringLiteral("hidden_channels::42")), QStringList{QStringLiteral("7")});
    // The stamps are a JSON object of their own, from id to time, under "hidden_at::" plus the
    // list's key. A missing entry reads as an empty object here, so the next check fails instead
    // of crashing.
    const QJsonObject stamps =
        QJsonDocument::fromJson(m_prefs->getString(QStringLiteral("hidden_at::hidden_channels::42")).value_or(QString()).toUtf8())
            .object();
    EXPECT_EQ(stamps.value(QStringLiteral("7")).toInteger(), 1234);
    // An id that is not hidden must not leave a stamp behind either.
    EXPECT_FALSE(stamps.contains(QStringLiteral("8")));
}

// One order row, given without the list around it, which the test adds. Each row has to use key
// "k", and stamp 5 if it is to be applied, as the test looks up exactly those.
struct OrderCase
{
    const char *name;
    std::function<void(SyncPullTest &)> arrange;
    const char *row; // one order row
    // Counts a row that altered something here. An order can be applied and still count 0, for
    // example when the pins it lists are the ones already held.
    int changed;
    // True when the row's stamp was saved as applied, so the same row is not looked at again.
    // False leaves it open for a later pull, when the missing playlists or members may be here.
    bool marked;
    std::function<void(SyncPullTest &)> check;
};

const QList<OrderCase> &orderCases()
{
    static const QList<OrderCase> cases{
        {"playlists: the named ones on this device first, then the others",
         [](SyncPullTest &t) {
             // The stored order is a, b, c and the row names c, a, zz and c again. zz is not on
             // this device and the second c is a repeat, so the result is c, a and then b, which
             // was not named.
             for (const char *id : {"a", "b", "c"})
                 t.addRow(QString::fromLatin1(id), false, 0);
             runTask(t.db().writePlaylistPositions({"a", "b", "c"}));
         },
         R"({"key":"k","updated_at":5,"content_type":"playlist","scope":"playlists",
             "items":[{"playlist_id":"c"},{"content_id":"a"},{"playlist_id":"zz"},{"playlist_id":"c"}]})",
         1, true,
         [](SyncPullTest &t) {
             QStringList ids;
             for (const Playlist &p : runTask(t.db().allPlaylists()))
                 ids << p.id;
             EXPECT_EQ(ids, (QStringList{"c", "a", "b"}));
         }},
        {"playlists: none of them here waits for a later pull", [](SyncPullTest &t) { t.addRow(QStringLiteral("a"), false, 0); },
         R"({"key":"k","updated_at":5,"content_type":"playlist","scope":"playlists","items":[{"playlist_id":"zz"}]})", 0, false,
         [](SyncPullTest &) {}},
        {"groups by trimmed name in any case",
         [](SyncPullTest &t) {
             // The items " sport" and "KIDS" match g3 and g2 by trimmed name in any case, one
             // through content_id and one through name. News is not named and goes last.
             t.group("g1", "News");
             t.group("g2", "Kids");
             t.group("g3", "Sport");
             runTask(t.db().writeMediaGroupPositions({"g1", "g2", "g3"}));
         },
         R"({"key":"k","updated_at":5,"content_type":"channel","scope":"groups","items":[{"content_id":" sport"},{"name":"KIDS"}]})",
         1, true, [](SyncPullTest &t) { EXPECT_EQ(t.groups(), "Sport[];Kids[];News[]"); }},
        {"categories replace the kind's order",
         [](SyncPullTest &t) { t.m_prefs->setString(categoryOrderKey(CatOrderKind::movie), QStringLiteral(R"(["9"])")); },
         R"({"key":"k","updated_at":5,"content_type":"movie","scope":"categories",
             "items":[{"content_id":"3"},{"content_id":""},{"content_id":"1"},{"content_id":"3"}]})",
         1, true,
         [](SyncPullTest &t) {
             // The order held before, ["9"], is replaced and not merged, unlike the playlists and
             // groups above. The blank id and the second 3 are dropped, which leaves 3 and 1.
             EXPECT_EQ(t.m_prefs->getString(categoryOrderKey(CatOrderKind::movie)), QStringLiteral(R"(["3","1"])"));
         }},
        {"items replace one category's channel order", [](SyncPullTest &) {},
         R"({"key":"k","updated_at":5,"content_type":"channel","scope":"items","playlist_id":"p","category_id":"7",
             "items":[{"content_id":"30"},{"content_id":"10"}]})",
         1, true,
         [](SyncPullTest &t) {
             // Places count from 0 in the order of the items, so 30 gets 0 and 10 gets 1.
             const QHash<QString, qint64> order = runTask(t.db().channelOrderFor(QStringLiteral("p"), QStringLiteral("7")));
             EXPECT_EQ(order, (QHash<QString, qint64>{{"30", 0}, {"10", 1}}));
         }},
        {"items without a category wait for a later pull", [](SyncPullTest &) {},
         R"({"key":"k","updated_at":5,"content_type":"channel","scope":"items","playlist_id":"p","items":[{"content_id":"30"}]})",
         0, false, [](SyncPullTest &) {}},
        {"group: the named members first, restamped, in every group of that name",
         [](SyncPullTest &t) {
             // The row names c and an x that is not here. c moves to the front and a and b keep
             // their order behind it; the stamps start at the lowest one held, 100, and go up by
             // one: c/100, a/101, b/102.
             t.group("g1", "News");
             t.member("g1", "a", "p", 100, 0);
             t.member("g1", "b", "p", 200, 1);
             t.member("g1", "c", "p", 300, 2);
         },
         R"({"key":"k","updated_at":5,"content_type":"channel","scope":"group","group_key":"NEWS ",
             "items":[{"content_id":"c","playlist_id":"p"},{"content_id":"x","playlist_id":"p"}]})",
         1, true,
         [](SyncPullTest &t) {
             QStringList rows;
             for (const MediaGroupMember &m : runTask(t.db().groupMembersFor(QStringLiteral("g1"))))
                 rows << m.contentId + QLatin1Char('/') + QString::number(m.addedAt);
             EXPECT_EQ(rows, (QStringList{"c/100", "a/101", "b/102"}));
         }},
        {"group: no group of that name with two members waits",
         [](SyncPullTest &t) {
             // A single member has no order to change, so the row is not marked as applied and
             // gets another chance once more members are here.
             t.group("g1", "News");
             t.member("g1", "a", "p", 100);
         },
         R"({"key":"k","updated_at":5,"content_type":"channel","scope":"group","group_key":"news",
             "items":[{"content_id":"a","playlist_id":"p"}]})",
         0, false, [](SyncPullTest &) {}},
        {"pins with no items clear the pinned categories",
         [](SyncPullTest &t) {
             // For pins an empty list is a real state, nothing pinned, so it removes the key. An
             // empty list for groups changes nothing.
             t.m_prefs->setString(PinnedCategoriesNotifier::key, QStringLiteral(R"([{"pid":"p","id":"1","name":"News"}])"));
         },
         R"({"key":"k","updated_at":5,"content_type":"channel","scope":"pins","items":[]})", 1, true,
         [](SyncPullTest &t) { EXPECT_FALSE(t.m_prefs->contains(PinnedCategoriesNotifier::key)); }},
        {"pins already held change nothing but are applied",
         [](SyncPullTest &t) {
             // The second item in the row has a blank playlist id and is dropped, so what remains
             // equals the pins held: nothing is changed, yet the row is done with.
             t.m_prefs->setString(PinnedCategoriesNotifier::key, QStringLiteral(R"([{"pid":"p","id":"1","name":"News"}])"));
         },
         R"({"key":"k","updated_at":5,"content_type":"channel","scope":"pins",
             "items":[{"playlist_id":"p","content_id":"1","title":"News"},{"playlist_id":"","content_id":"2"}]})",
         0, true, [](SyncPullTest &) {}},
        {"favourites without a scope: the named ones first, restamped",
         [](SyncPullTest &t) {
             // A row without a scope is read as an order of favourites. b moves first and takes
             // the lowest stamp, 100, and a follows with 101, so sorting by added-at gives the
             // same order.
             t.favourite("movie", "a", "p", 100, 0);
             t.favourite("movie", "b", "p", 200, 1);
         },
         R"({"key":"k","updated_at":5,"content_type":"movie","items":[{"content_id":"b","playlist_id":"p"}]})", 1, true,
         [](SyncPullTest &t) { EXPECT_EQ(t.favourites("movie"), "b@p/100,a@p/101"); }},
        {"favourites that match nothing are applied all the same",
         [](SyncPullTest &t) {
             // The row names only x, which is not here. The stamps stay at 100 and 200, which
             // shows that the rows were not rewritten, and the row is marked as applied.
             t.favourite("movie", "a", "p", 100, 0);
             t.favourite("movie", "b", "p", 200, 1);
         },
         R"({"key":"k","updated_at":5,"content_type":"movie","scope":"favourites","items":[{"content_id":"x","playlist_id":"p"}]})",
         0, true, [](SyncPullTest &t) { EXPECT_EQ(t.favourites("movie"), "a@p/100,b@p/200"); }},
        {"an empty list is applied and changes nothing", [](SyncPullTest &) {},
         R"({"key":"k","updated_at":5,"content_type":"movie","scope":"groups"})", 0, true, [](SyncPullTest &) {}},
        {"an unknown scope waits", [](SyncPullTest &) {},
         R"({"key":"k","updated_at":5,"content_type":"movie","scope":"shelves","items":[{"content_id":"1"}]})", 0, false,
         [](SyncPullTest &) {}},
        {"a row without its stamp or type is ignored", [](SyncPullTest &) {},
         R"({"key":"k","content_type":"movie","scope":"groups"})", 0, false, [](SyncPullTest &) {}},
    };
    return cases;
}

class SyncPullOrders : public SyncPullTest, public ::testing::WithParamInterface<qsizetype>
{
};

TEST_P(SyncPullOrders, OrderRowsOfEveryScope)
{
    const OrderCase &oc = orderCases().at(GetParam());
    SCOPED_TRACE(oc.name);
    oc.arrange(*this);
    // The wrapped text has to stay alive in a local, since merge() takes a plain pointer into it.
    const QByteArray json = QByteArray(R"({"orders":[)") + oc.row + "]}";
    const SyncOutcome outcome = merge(json.constData());
    EXPECT_EQ(outcome.ordersChanged, oc.changed);
    // The marker's key ends in the row's own key and its value is the row's updated_at. A row that
    // waits or is ignored must leave no marker, not even a zero.
    EXPECT_EQ(m_prefs->getInt(QStringLiteral("order_applied_k")), oc.marked ? std::optional<qint64>(5) : std::nullopt);
    oc.check(*this);
}

INSTANTIATE_TEST_SUITE_P(Cases, SyncPullOrders, ::testing::Range(qsizetype(0), orderCases().size()));

TEST_F(SyncPullTest, PerKeyOnlyAnOrderNewerThanTheLastAppliedWins)
{
    // Two series with stamps 100 and 200 in the order a, b; the first merge turns them round.
    favourite("series", "a", "p", 100, 0);
    favourite("series", "b", "p", 200, 1);
    const char *bFirst = R"({"orders":[{"key":"fav_series","updated_at":5,"content_type":"series",
                                        "items":[{"content_id":"b","playlist_id":"p"}]}]})";
    const char *aFirst6 = R"({"orders":[{"key":"fav_series","updated_at":6,"content_type":"series",
                                         "items":[{"content_id":"a","playlist_id":"p"}]}]})";
    // Applies stamp 5 and saves it for fav_series. From here on a row with this key needs a higher
    // stamp to have any effect.
    EXPECT_EQ(merge(bFirst).ordersChanged, 1);
    EXPECT_EQ(favourites("series"), "b@p/100,a@p/101");
    // The user moves a back to the top here; the same order from the service is not applied again.
    runTask(db().writeFavouritePositions(runTask(db().favouritesFor(kMe, QStringLiteral("series"))).mid(1)
                                             + runTask(db().favouritesFor(kMe, QStringLiteral("series"))).mid(0, 1),
                                         AppDatabase::Restamp::Yes));
    // The user's move restamps the rows too, so a takes 100 and b 101.
    EXPECT_EQ(favourites("series"), "a@p/100,b@p/101");
    // Stamp 5 equals the one saved, and equal is not newer, so the user's later order stands.
    // Without this check each pull would undo local sorting.
    EXPECT_EQ(merge(bFirst).ordersChanged, 0);
    EXPECT_EQ(favourites("series"), "a@p/100,b@p/101");
    // Stamp 6 is newer and is applied. It counts as a change although a is already on top, because
    // a favourites row that names something held here is written again.
    EXPECT_EQ(merge(aFirst6).ordersChanged, 1);
    EXPECT_EQ(m_prefs->getInt(QStringLiteral("order_applied_fav_series")), 6);
}

TEST_F(SyncPullTest, PlaylistStylesAndNamesFromTheAccountWin)
{
    addRow(QStringLiteral("p"), true, 0);
    addRow(QStringLiteral("q"), false, 1);
    // Both styles are set before the hook is, so the count that follows covers the merges alone.
    runTask(setPlaylistColour(QStringLiteral("p"), 3, *m_prefs));
    runTask(setPlaylistIcon(QStringLiteral("q"), 4, *m_prefs));
    int localHooks = 0;
    // The hook reports style changes made on this device. A merged style must not trigger it, or
    // the pulled styles would be treated as news to send back.
    setPlaylistStyleChangedHook([&localHooks] { ++localHooks; });

    // Same colour, same name, a blank name, a negative index that means none: nothing to do.
    const char *same = R"({"playlist_style":{"p":{"colour":3,"icon":-1,"name":"p"},"q":{"colour":null,"icon":4,"name":"  "}}})";
    WarningLog log;
    merge(same);
    // The icon -1 for p has not been stored, and q has no colour: null and a negative index both
    // mean none and leave no entry.
    EXPECT_EQ(runTask(allPlaylistColours(*m_prefs)), (PlaylistStyleOverrides{{"p", 3}}));
    EXPECT_EQ(runTask(allPlaylistIcons(*m_prefs)), (PlaylistStyleOverrides{{"q", 4}}));

    merge(R"({"playlist_style":{"p":{"colour":5,"name":"p"},"q":{"icon":4,"name":" Sofa "},"gone":{"colour":1}}})");
    // p takes the account's 5 over its own 3. The colour for "gone" is kept although no such
    // playlist is here, so it is ready if one arrives under that id.
    EXPECT_EQ(runTask(allPlaylistColours(*m_prefs)), (PlaylistStyleOverrides{{"p", 5}, {"gone", 1}}));
    EXPECT_EQ(runTask(allPlaylistIcons(*m_prefs)), (PlaylistStyleOverrides{{"q", 4}}));
    // The pulled name is trimmed before it is stored. The blank name in the first answer left q's
    // name alone.
    EXPECT_EQ(runTask(db().playlistById(QStringLiteral("q")))->name, QStringLiteral("Sofa"));
    EXPECT_EQ(runTask(db().playlistById(QStringLiteral("p")))->name, QStringLiteral("p"));
    EXPECT_EQ(localHooks, 0);
    // The hook outlives the test and refers to a local counter, so it has to be cleared before the
    // function returns.
    setPlaylistStyleChangedHook({});
    EXPECT_TRUE(log.warnings().isEmpty());
}

// Uses the fixture with the service and real devices, since a failing request cannot be shown by
// handing merge() a text.
class SyncPullOverService : public ServiceDeviceTest
{
};

TEST_F(SyncPullOverService, AServiceThatDoesNotAnswerPullsNothingAndChangesNothing)
{
    ServiceDevice device(m_clock, hardware('3'));
    // The single favourite stands at position 4 on purpose: a merge that put the list in order
    // would move it to 0, so an unchanged 4 shows that nothing was rewritten.
    runTask(device.db->addFavourite({.profileId = kMe, .contentType = QStringLiteral("channel"), .contentId = QStringLiteral("1"),
                                     .playlistId = QStringLiteral("p"), .addedAt = qint64(10), .position = qint64(4)}));
    PendingDeletions pending(*m_prefs);
    // The repository is the device's; the pull only borrows it.
    const std::shared_ptr<ZelvonetRepository> repository(device.repo.get(), [](ZelvonetRepository *) {});
    // No device or action is named, so this fault is not tied to one action of the path.
    m_service.setFault(QStringLiteral("device-sync"), ServiceFault{.status = 500});
    const SyncOutcome outcome = runTask(SyncPull::pull(device.db, repository, {*m_prefs, pending}));
    // Equal to a default outcome, so pulled is false as well; a failed request is reported
    // differently from an answer that had nothing to add.
    EXPECT_EQ(outcome, SyncOutcome{});
    const QList<Favourite> favourites = runTask(device.db->favouritesFor(kMe, QStringLiteral("channel")));
    ASSERT_EQ(favourites.size(), 1);
    EXPECT_EQ(favourites[0].position, 4);
    // Closes the file while the device that owns its directory still exists.
    runTask(device.db->closeOnce());
}

} // namespace
} // namespace zv::test
