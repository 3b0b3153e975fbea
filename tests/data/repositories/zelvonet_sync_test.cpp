// The cross-device sync transport: what each call sends, what every failure answers, and the
// service stand-in's snapshots, playlist ids and deletion log between two devices. Each device
// has its own database file and keychain; both meet on one loopback stand-in.

#include "data/repositories/zelvonet_repository.h"

#include "core/error_reporting/capture_silent.h"
#include "support/maker_service_standin.h"
#include "support/run_task.h"
#include "support/service_device.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace zv::test {
namespace {

// Fills the same three fields a favourite row is identified by here, with the same default type as
// favourite(), so favouriteTombstone("1", "p") names the row built by favourite("1", "p"). Change
// one default and the other has to follow, or the removals below match nothing.
Tombstone favouriteTombstone(const QString &contentId, const QString &playlistId, const QString &type = QStringLiteral("channel"))
{
    return Tombstone{{{QStringLiteral("content_type"), type},
                      {QStringLiteral("content_id"), contentId},
                      {QStringLiteral("playlist_id"), playlistId}}};
}

// Sets a fixed profile, type and time and leaves the other fields at their defaults. The time is a
// constant rather than the clock, so rows built twice from the same arguments carry the same
// added_at and a repeated push holds no accidental change.
Favourite favourite(const QString &contentId, const QString &playlistId, qint64 addedAt = 1000)
{
    Favourite f;
    f.profileId = QStringLiteral("default");
    f.contentType = QStringLiteral("channel");
    f.contentId = contentId;
    f.playlistId = playlistId;
    f.addedAt = addedAt;
    return f;
}

// A missing list, or a value that is no array, reads as an empty one, so an isEmpty() check on the
// result also passes when the key is absent. A row without the field adds an empty string rather
// than being skipped, so the size still equals the number of rows. Group rows are read by "id",
// not by the default field.
QStringList idsOf(const QJsonObject &holder, const char *list, const char *field = "content_id")
{
    QStringList ids;
    for (const QJsonValue &row : holder.value(QLatin1String(list)).toArray())
        ids.append(row.toObject().value(QLatin1String(field)).toString());
    return ids;
}

class ZelvonetSyncTest : public ServiceDeviceTest
{
protected:
    // Registers at once, so the id and key that link() and pair() depend on exist before the test
    // body goes on, and later call counts are not mixed with a first registration. Two devices in
    // one test need different digits. Tests that need an unregistered device build ServiceDevice
    // directly.
    std::unique_ptr<ServiceDevice> device(char hardwareDigit)
    {
        auto d = std::make_unique<ServiceDevice>(m_clock, hardware(hardwareDigit));
        runTask(d->repo->ensureRegistered());
        return d;
    }
    QList<ServiceCall> syncCalls(const QString &action, const QString &path = QStringLiteral("device-sync"))
    {
        QList<ServiceCall> found;
        for (const ServiceCall &call : m_service.calls(path)) {
            if (call.json().value(QLatin1String("action")).toString() == action)
                found.append(call);
        }
        return found;
    }
    QByteArray pair(ServiceDevice &d)
    {
        return QStringLiteral(R"("device_id":"%1","device_key":"%2")").arg(d.id(), m_service.keyOf(d.id())).toUtf8();
    }
};

TEST_F(ZelvonetSyncTest, EachCallSendsItsFieldsInTheDocumentedOrder)
{
    auto a = device('a');

    // The time does not fit in 32 bits, so the expected text also shows that it is written as
    // whole digits, neither cut off nor in exponent form.
    Favourite film = favourite(QStringLiteral("77"), QStringLiteral("p1"), 1700000000123);
    film.contentType = QStringLiteral("movie");
    film.isAdult = true;
    film.position = 2;
    // The quotes inside the title must arrive escaped; the expected raw string therefore holds
    // backslashes that are part of the body itself.
    film.title = QStringLiteral("Night \"Train\"");
    film.year = QStringLiteral("1999");
    film.categoryId = QStringLiteral("12");
    // The last two numbers are the position and the creation time: 0 and 5 come back as
    // "position":0 and "created_at":5. A position of 0 is written out, not treated as unset.
    MediaGroup group{QStringLiteral("g1"), QStringLiteral("default"), QStringLiteral("channel"), QStringLiteral("Sports"), 0, 5};
    // Sets an image but no title, while the film sets a title but no image. The expected body has
    // neither missing key, whereas is_adult is written for the member even though it is false.
    MediaGroupMember member;
    member.groupId = QStringLiteral("g1");
    member.contentId = QStringLiteral("9");
    member.playlistId = QStringLiteral("p1");
    member.addedAt = 6;
    member.position = 1;
    member.imageUrl = QStringLiteral("http://img.test/9.png");
    // The two hidden rows cover both forms of the optional time: 42 is sent as added_at, and
    // std::nullopt leaves the key out. The empty playlist id of the second row is still sent, as
    // "".
    const SyncPushState state{{film},
                              {group},
                              {member},
                              {HiddenPushRow{QStringLiteral("live_cat"), QStringLiteral("4"), QStringLiteral("p1"), 42},
                               HiddenPushRow{QStringLiteral("channel"), QStringLiteral("8"), QString(), std::nullopt}}};
    // p2 stands before p1 on purpose: a container sorted by key would swap them and the byte
    // comparison would fail. An unset colour or icon is sent as null, unlike the empty name.
    const PlaylistStyleList styles{{QStringLiteral("p2"), PlaylistStyle{3, std::nullopt, QStringLiteral("Home")}},
                                   {QStringLiteral("p1"), PlaylistStyle{std::nullopt, 5, QString()}}};

    struct Case
    {
        const char *name;
        // Makes the call and checks its return value too; the loop afterwards looks only at what
        // was sent. The lambdas capture by reference, so the state and styles above must outlive
        // the table.
        std::function<void()> run;
        QString path;
        QString action;
        QByteArray expected; // after the device pair
    };
    const Case cases[] = {
        {"push",
         [&] { EXPECT_TRUE(runTask(a->repo->syncPushState(state))); },
         "device-sync", "push",
         R"("action":"push","state":{"favourites":[{"profile_id":"default","content_type":"movie","content_id":"77",)"
         R"("playlist_id":"p1","added_at":1700000000123,"is_adult":true,"position":2,"title":"Night \"Train\"","year":"1999",)"
         R"("category_id":"12"}],"groups":[{"id":"g1","profile_id":"default","content_type":"channel","name":"Sports",)"
         R"("position":0,"created_at":5}],"group_members":[{"group_id":"g1","content_id":"9","playlist_id":"p1","added_at":6,)"
         R"("is_adult":false,"position":1,"image_url":"http://img.test/9.png"}],"hidden":[{"content_type":"live_cat",)"
         R"("content_id":"4","playlist_id":"p1","added_at":42},{"content_type":"channel","content_id":"8","playlist_id":""}]}})"},
        {"styles, in the order given, an empty name left out",
         [&] { EXPECT_EQ(runTask(a->repo->pushPlaylistStyles(styles)), 2); },
         "device-sync", "playlist_style",
         R"("action":"playlist_style","styles":{"p2":{"colour":3,"icon":null,"name":"Home"},"p1":{"colour":null,"icon":5}}})"},
        {"pull", [&] { EXPECT_TRUE(runTask(a->repo->syncPullState())); }, "device-sync", "pull", R"("action":"pull"})"},
        {"playlists", [&] { EXPECT_TRUE(runTask(a->repo->syncPlaylistsFromLinked()).isEmpty()); }, "device-sync", "playlists",
         R"("action":"playlists"})"},
        {"stamp", [&] { EXPECT_TRUE(runTask(a->repo->syncStamp())); }, "device-sync", "stamp", R"("action":"stamp"})"},
        {"remove, each item's fields as queued",
         [&] {
             // Refers to the group by a name in group_key, not by an id such as "g1". The stored
             // push holds only channel 9 as a member, so removing movie 5 matches nothing and the
             // call answers 0, which is a success and not a failure.
             const Tombstone member{{{QStringLiteral("content_type"), QStringLiteral("movie")},
                                     {QStringLiteral("content_id"), QStringLiteral("5")},
                                     {QStringLiteral("playlist_id"), QStringLiteral("p1")},
                                     {QStringLiteral("group_key"), QStringLiteral("Night")}}};
             EXPECT_EQ(runTask(a->repo->syncRemove(QStringLiteral("group_member"), {member})), 0);
         },
         "device-remove", "remove",
         R"("action":"remove","kind":"group_member","items":[{"content_type":"movie","content_id":"5","playlist_id":"p1",)"
         R"("group_key":"Night"}]})"},
        {"since", [&] { EXPECT_TRUE(runTask(a->repo->syncDeletions(17))); }, "device-remove", "since",
         R"("action":"since","cursor":17})"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Drops the calls of earlier cases and of the registration, so that the size check below
        // counts this case alone.
        m_service.clearCalls();
        c.run();
        const QList<ServiceCall> sent = syncCalls(c.action, c.path);
        ASSERT_EQ(sent.size(), 1);
        // The expected text starts after the device pair and brings its own closing brace, so only
        // the opening brace and the comma are added here.
        EXPECT_EQ(sent.first().body, "{" + pair(*a) + "," + c.expected);
    }
}

// 450 items need three requests: ids 0 to 199, 200 to 399, and 400 to 449. The first id of a batch
// shows where it was cut, and its size shows that nothing was lost or repeated at the edge.
TEST_F(ZelvonetSyncTest, RemovalsGoInBatchesOf200AndAFailingBatchFailsTheWholeCall)
{
    auto a = device('a');
    QList<Tombstone> items;
    for (int i = 0; i < 450; ++i)
        items.append(favouriteTombstone(QString::number(i), QStringLiteral("p1")));

    EXPECT_EQ(runTask(a->repo->syncRemove(QStringLiteral("favourite"), items)), 0) << "no snapshot holds them";
    QList<ServiceCall> sent = syncCalls(QStringLiteral("remove"), QStringLiteral("device-remove"));
    ASSERT_EQ(sent.size(), 3);
    QList<qsizetype> sizes;
    QStringList firsts;
    for (const ServiceCall &call : sent) {
        const QJsonArray batch = call.json().value(QLatin1String("items")).toArray();
        sizes.append(batch.size());
        firsts.append(batch.first().toObject().value(QLatin1String("content_id")).toString());
    }
    EXPECT_EQ(sizes, (QList<qsizetype>{200, 200, 50}));
    EXPECT_EQ(firsts, (QStringList{"0", "200", "400"})) << "in order";

    m_service.clearCalls();
    // Skipping one call lets the first batch through and fails the second. As the fault applies
    // once, a third batch would succeed if it were sent, so the count of 2 proves that sending
    // stopped. The answer is empty although the first batch was accepted: a caller must not read
    // it as "nothing was removed".
    m_service.setFault(QStringLiteral("device-remove"), ServiceFault{.status = 500, .times = 1, .skip = 1});
    EXPECT_EQ(runTask(a->repo->syncRemove(QStringLiteral("favourite"), items)), std::nullopt);
    EXPECT_EQ(syncCalls(QStringLiteral("remove"), QStringLiteral("device-remove")).size(), 2) << "nothing after the failed batch";
}

// 201 is the smallest number that needs a second batch, here 200 items and then 1. The queued
// answers are used in order, giving 150 + 0 = 150. An absent count is accepted as 0, while a count
// of the wrong type fails the call, as the test of the answer fields shows.
TEST_F(ZelvonetSyncTest, TheRemovedCountsOfTheBatchesAddUp)
{
    auto a = device('a');
    QList<Tombstone> items;
    for (int i = 0; i < 201; ++i)
        items.append(favouriteTombstone(QString::number(i), QStringLiteral("p1")));
    m_service.queueAnswer(QStringLiteral("device-remove"), {{QStringLiteral("ok"), true}, {QStringLiteral("removed"), 150}});
    m_service.queueAnswer(QStringLiteral("device-remove"), {{QStringLiteral("ok"), true}});
    EXPECT_EQ(runTask(a->repo->syncRemove(QStringLiteral("favourite"), items)), 150) << "a batch without a count counts 0";
}

// Every call without a key, and every way the service can fail, answers the call's neutral value.
TEST_F(ZelvonetSyncTest, EveryFailureAnswersTheNeutralValueAndReportsNoBody)
{
    QStringList reports;
    // The listener holds a reference to the local list, so it has to be taken out before this
    // function returns. The checks in this test are EXPECT and not ASSERT for that reason too: an
    // early return would skip the reset at the end and leave a dangling reference behind.
    setSilentReportListener([&reports](const QString &context, const QString &error) { reports.append(context + ": " + error); });
    struct Case
    {
        const char *name;
        std::function<void()> arrange;
        bool sends; // reaches the sync paths at all
    };
    const Case cases[] = {
        {"not registered (the answer holds no key)",
         [&] { m_service.setAnswer(QStringLiteral("register"), {{QStringLiteral("ok"), true}}); }, false},
        {"the registration fails", [&] { m_service.setFault(QStringLiteral("register"), ServiceFault{.status = 503}); }, false},
        {"status 500",
         [&] {
             m_service.setFault(QStringLiteral("device-sync"), ServiceFault{.status = 500});
             m_service.setFault(QStringLiteral("device-remove"), ServiceFault{.status = 500});
         },
         true},
        {"an answer that is not JSON (a page in its place must not pass for a delivery)",
         [&] {
             m_service.setFault(QStringLiteral("device-sync"), ServiceFault{.notJson = true});
             m_service.setFault(QStringLiteral("device-remove"), ServiceFault{.notJson = true});
         },
         true},
        {"the connection closes without an answer",
         [&] {
             m_service.setFault(QStringLiteral("device-sync"), ServiceFault{.drop = true});
             m_service.setFault(QStringLiteral("device-remove"), ServiceFault{.drop = true});
         },
         true},
    };
    char digit = 'a';
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Runs before the device exists, because the first call a device makes may trigger its
        // registration, and the first two cases need that to go wrong.
        c.arrange();
        reports.clear();
        m_service.clearCalls();
        // A new hardware digit per case, 'a' to 'e', gives a device that has no key yet. Reusing
        // one would carry a key from an earlier case into the next and hide a registration
        // failure.
        ServiceDevice d(m_clock, hardware(digit++));
        // The neutral values differ by call. Pull, stamp, removal and deletions answer
        // std::nullopt, so a failed removal stays distinct from one that removed 0 rows. The push
        // answers false. Styles answer 0 and playlists an empty list, which are also valid
        // results, so a caller cannot tell a failure from "nothing new" there.
        EXPECT_EQ(runTask(d.repo->syncPullState()), std::nullopt);
        EXPECT_FALSE(runTask(d.repo->syncPushState(SyncPushState{{favourite("1", "p")}, {}, {}, {}})));
        EXPECT_EQ(runTask(d.repo->pushPlaylistStyles({{QStringLiteral("p"), PlaylistStyle{1, 2, QStringLiteral("n")}}})), 0);
        EXPECT_TRUE(runTask(d.repo->syncPlaylistsFromLinked()).isEmpty());
        EXPECT_EQ(runTask(d.repo->syncStamp()), std::nullopt);
        EXPECT_EQ(runTask(d.repo->syncRemove(QStringLiteral("favourite"), {favouriteTombstone("1", "p")})), std::nullopt);
        EXPECT_EQ(runTask(d.repo->syncDeletions(4)), std::nullopt);
        // Adds both paths and compares "more than zero" with the flag: without a key none of the
        // seven calls may reach either path, while in the other cases at least one must.
        EXPECT_EQ(m_service.callCount(QStringLiteral("device-sync")) + m_service.callCount(QStringLiteral("device-remove")) > 0, c.sends);
        // Reported, with only the failure's kind and status: never what the service answered.
        if (c.sends)
            EXPECT_FALSE(reports.isEmpty());
        // Also runs for the cases that send nothing: they need not report, but whatever they do
        // report must keep to the same form.
        for (const QString &report : std::as_const(reports)) {
            EXPECT_TRUE(report.startsWith(QLatin1String("zelvonet sync")) || report.startsWith(QLatin1String("zelvonet push")))
                << report.toStdString();
            EXPECT_FALSE(report.contains(QLatin1String("html")) || report.contains(QLatin1String("device-"))) << report.toStdString();
        }
        // These faults and answers were set without a limit on their use, so that they hold for
        // all the calls of a case. They have to be cleared by hand, or the next case would meet
        // two failures at once.
        m_service.clearFault(QStringLiteral("device-sync"));
        m_service.clearFault(QStringLiteral("device-remove"));
        m_service.clearFault(QStringLiteral("register"));
        m_service.clearAnswer(QStringLiteral("register"));
    }
    setSilentReportListener({});
}

// What the answers' fields may hold, read by the call that reads them.
TEST_F(ZelvonetSyncTest, AnswerFieldsAreReadLeniently)
{
    // Registered before an answer is replaced, so the cases below meet the canned text on the sync
    // paths alone and never on the registration.
    auto a = device('a');
    struct Case
    {
        const char *name;
        const char *path;
        const char *answer;
        std::function<void()> check;
    };
    // Wrong types end in one of two ways. For saved, added, stamp and deletions the field reads as
    // 0 or as none; for removed and cursor the whole call fails, since a misread cursor could skip
    // deletions. Fractions are cut, not rounded: 3.7 gives 3. The answers with saved or stamp as a
    // number hold no "ok" and are still accepted, so those calls go by their own field.
    const Case cases[] = {
        {"ok must be the JSON value true", "device-sync", R"({"ok":1})",
         [&] { EXPECT_FALSE(runTask(a->repo->syncPushState({}))); }},
        {"saved that is no number is 0", "device-sync", R"({"ok":true,"saved":"4"})",
         [&] { EXPECT_EQ(runTask(a->repo->pushPlaylistStyles({{"p", {}}})), 0); }},
        {"saved as a number", "device-sync", R"({"saved":3.7})", [&] { EXPECT_EQ(runTask(a->repo->pushPlaylistStyles({{"p", {}}})), 3); }},
        {"added that is no list is none", "device-sync", R"({"added":{"a":"Home"}})",
         [&] { EXPECT_TRUE(runTask(a->repo->syncPlaylistsFromLinked()).isEmpty()); }},
        {"stamp that is no number is none", "device-sync", R"({"stamp":"12"})",
         [&] { EXPECT_EQ(runTask(a->repo->syncStamp()), std::nullopt); }},
        {"stamp as a whole number", "device-sync", R"({"stamp":1700000000123.9})",
         [&] { EXPECT_EQ(runTask(a->repo->syncStamp()), 1700000000123); }},
        {"removed that is no number fails the call", "device-remove", R"({"ok":true,"removed":"2"})",
         [&] { EXPECT_EQ(runTask(a->repo->syncRemove("favourite", {favouriteTombstone("1", "p")})), std::nullopt); }},
        {"removed null fails the call too", "device-remove", R"({"ok":true,"removed":null})",
         [&] { EXPECT_EQ(runTask(a->repo->syncRemove("favourite", {favouriteTombstone("1", "p")})), std::nullopt); }},
        {"cursor that is no number fails the call", "device-remove", R"({"cursor":"9","deletions":[]})",
         [&] { EXPECT_EQ(runTask(a->repo->syncDeletions(4)), std::nullopt); }},
        {"an absent cursor is the one sent; non-objects are dropped", "device-remove",
         R"({"deletions":[{"kind":"favourite"},3,"x",null,{"kind":"hidden"}]})",
         [&] {
             // With no cursor in the answer the 4 that was sent comes back, so the next fetch
             // starts from the same place. Of the five entries, the number, the string and the
             // null are dropped and the two objects keep their order, which puts "hidden" at index
             // 1.
             const std::optional<SyncDeletions> got = runTask(a->repo->syncDeletions(4));
             // An ASSERT in this lambda leaves only the lambda, so the loop still clears the
             // canned answer before the next case.
             ASSERT_TRUE(got);
             EXPECT_EQ(got->cursor, 4);
             ASSERT_EQ(got->deletions.size(), 2);
             EXPECT_EQ(got->deletions[1].value("kind").toString(), "hidden");
         }},
        {"deletions that are no list are none", "device-remove", R"({"cursor":2,"deletions":{"kind":"favourite"}})",
         [&] { EXPECT_EQ(runTask(a->repo->syncDeletions(4)), (SyncDeletions{2, {}})); }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        m_service.setAnswerText(QString::fromLatin1(c.path), c.answer);
        c.check();
        m_service.clearAnswer(QString::fromLatin1(c.path));
    }
}

TEST_F(ZelvonetSyncTest, NothingToSendSendsNothing)
{
    auto a = device('a');
    // Forgets the registration made by device(), so the check below can ask for no calls at all,
    // on whatever path.
    m_service.clearCalls();
    EXPECT_EQ(runTask(a->repo->pushPlaylistStyles({})), 0);
    EXPECT_EQ(runTask(a->repo->syncRemove(QStringLiteral("favourite"), {})), 0);
    EXPECT_TRUE(m_service.calls().isEmpty());

    // Not even a registration for an empty removal.
    m_service.setAnswer(QStringLiteral("register"), {{QStringLiteral("ok"), true}});
    // Built directly, since device() would register it at once. The replaced register answer would
    // give it no key, yet the removal still answers 0: the empty list is recognised before a key
    // is needed.
    ServiceDevice unregistered(m_clock, hardware('f'));
    EXPECT_EQ(runTask(unregistered.repo->syncRemove(QStringLiteral("favourite"), {})), 0);
    EXPECT_EQ(m_service.callCount(QStringLiteral("register")), 0);
}

TEST_F(ZelvonetSyncTest, PlaylistsAddedElsewhereAreAdoptedBeforeTheirNamesAreAnswered)
{
    auto a = device('a');
    auto b = device('b');
    m_service.link(a->id(), b->id());
    // The uploader keeps its own id "a-list", while the service hands out a number for the shared
    // playlist. Other devices know it by the id that localIdFor() derives from that number, so one
    // playlist has a different name on each side.
    const qint64 shared = m_service.addAccountPlaylist(a->id(), QStringLiteral("a-list"), QStringLiteral("Home line"));

    EXPECT_TRUE(runTask(a->repo->syncPlaylistsFromLinked()).isEmpty()) << "its own upload is no news to A";
    m_service.clearCalls();
    // The names are answered only after the playlist has been taken over: one request on the
    // "sync" path is made within this call, and the row is in B's database when it returns.
    EXPECT_EQ(runTask(b->repo->syncPlaylistsFromLinked()), QStringList{QStringLiteral("Home line")});
    EXPECT_EQ(m_service.callCount(QStringLiteral("sync")), 1);
    EXPECT_TRUE(runTask(b->db->playlistById(ZelvonetRepository::localIdFor(QString::number(shared)))));
    EXPECT_TRUE(runTask(b->repo->syncPlaylistsFromLinked()).isEmpty()) << "named once";

    // When the adoption fails, so does the answer.
    m_service.addAccountPlaylist(a->id(), QStringLiteral("a-two"), QStringLiteral("Second"));
    // Fails the adoption and leaves the call that names the playlists working. The empty answer
    // keeps the caller from announcing a playlist that B does not have.
    m_service.setFault(QStringLiteral("sync"), ServiceFault{.status = 500, .times = 1});
    EXPECT_TRUE(runTask(b->repo->syncPlaylistsFromLinked()).isEmpty());
}

TEST_F(ZelvonetSyncTest, ThePullGivesTheOtherDevicesRowsInTheAskersPlaylistIds)
{
    auto a = device('a');
    auto b = device('b');
    auto lone = device('c');
    m_service.link(a->id(), b->id());
    const qint64 shared = m_service.addAccountPlaylist(a->id(), QStringLiteral("a-list"), QStringLiteral("Home line"));
    // B's id for the playlist that A calls "a-list". B has to use this form in its own pushes for
    // the service to match the two.
    const QString adopted = ZelvonetRepository::localIdFor(QString::number(shared));

    // "a-only" was never added to the account, so B has no id for it; "a-list" has one. The two
    // favourites thus cover a playlist id that can be translated and one that cannot.
    ASSERT_TRUE(runTask(a->repo->syncPushState(SyncPushState{
        {favourite("1", "a-list"), favourite("2", "a-only")},
        {},
        {},
        {HiddenPushRow{QStringLiteral("channel"), QStringLiteral("9"), QString(), 3}}})));
    ASSERT_TRUE(runTask(b->repo->syncPushState(SyncPushState{{favourite("3", adopted)}, {}, {}, {}})));
    ASSERT_TRUE(runTask(lone->repo->syncPushState(SyncPushState{{favourite("4", "x")}, {}, {}, {}})));
    EXPECT_EQ(runTask(a->repo->pushPlaylistStyles({{QStringLiteral("a-list"), PlaylistStyle{4, 1, QStringLiteral("Home")}},
                                                   {QStringLiteral("a-only"), PlaylistStyle{2, 2, QStringLiteral("Mine")}}})),
              2);
    // Set for B alone and under B's own id, which is how the pull is expected to return it.
    m_service.setPlaylistCanonical(b->id(), {{adopted, QStringLiteral("canon")}});

    const std::optional<RemoteSyncState> onB = runTask(b->repo->syncPullState());
    ASSERT_TRUE(onB);
    ASSERT_EQ(onB->favourites.size(), 2) << "A's rows only";
    // A's "a-list" arrives as B's id and is marked as matched. The row from "a-only" is not
    // dropped: it keeps A's id and is marked unmatched, so the receiver must look at the flag
    // before using the id.
    EXPECT_EQ(onB->favourites[0].value("playlist_id").toString(), adopted);
    EXPECT_EQ(onB->favourites[0].value("playlist_matched"), QJsonValue(true));
    EXPECT_EQ(onB->favourites[1].value("playlist_id").toString(), "a-only");
    EXPECT_EQ(onB->favourites[1].value("playlist_matched"), QJsonValue(false));
    ASSERT_EQ(onB->hidden.size(), 1);
    EXPECT_EQ(onB->hidden[0].value("playlist_id").toString(), "") << "unscoped stays unscoped";
    EXPECT_EQ(onB->hidden[0].value("playlist_matched"), QJsonValue(true));
    // Unlike the rows, a style without a counterpart is left out: two were saved, and only the one
    // for the shared playlist arrives.
    EXPECT_EQ(onB->playlistStyles, (QMap<QString, PlaylistStyle>{{adopted, PlaylistStyle{4, 1, QStringLiteral("Home")}}}));
    EXPECT_EQ(onB->playlistCanonical, (QMap<QString, QString>{{adopted, QStringLiteral("canon")}}));

    const std::optional<RemoteSyncState> onA = runTask(a->repo->syncPullState());
    ASSERT_TRUE(onA);
    ASSERT_EQ(onA->favourites.size(), 1);
    EXPECT_EQ(onA->favourites[0].value("playlist_id").toString(), "a-list") << "the uploader's own id";
    EXPECT_EQ(onA->favourites[0].value("content_id").toString(), "3");
    // A gets back the style it pushed itself, whereas the favourites hold B's row alone. Styles
    // belong to the account; rows are given only to the other devices.
    EXPECT_EQ(onA->playlistStyles.value(QStringLiteral("a-list")).name, QStringLiteral("Home"));

    EXPECT_TRUE(runTask(lone->repo->syncPullState())->favourites.isEmpty()) << "another account";
}

TEST_F(ZelvonetSyncTest, TheStampRisesWithEveryChangeAndOnlyThen)
{
    auto a = device('a');
    auto b = device('b');
    m_service.link(a->id(), b->id());
    const SyncPushState state{{favourite("1", "p")}, {}, {}, {}};

    const qint64 start = runTask(b->repo->syncStamp()).value();
    // Reads the stamp through B before and after a change, though most changes come from A, so a
    // rise also shows that it is shared between linked devices. The steps below build on one
    // another: "the same push again" is no change only because the push before it was stored.
    const auto rose = [&](const char *what, const std::function<void()> &change, bool expected) {
        SCOPED_TRACE(what);
        const qint64 before = runTask(b->repo->syncStamp()).value();
        change();
        EXPECT_EQ(runTask(b->repo->syncStamp()).value() > before, expected);
    };
    rose("a push", [&] { runTask(a->repo->syncPushState(state)); }, true);
    rose("the same push again", [&] { runTask(a->repo->syncPushState(state)); }, false);
    rose("a style", [&] { runTask(a->repo->pushPlaylistStyles({{"p", PlaylistStyle{1, 1, {}}}})); }, true);
    rose("the same style", [&] { runTask(a->repo->pushPlaylistStyles({{"p", PlaylistStyle{1, 1, {}}}})); }, false);
    // Raises the stamp even though A's favourite survives, as the last check shows: "p" is not a
    // shared playlist, so B's "p" and A's "p" are two different ones.
    rose("a removal", [&] { runTask(b->repo->syncRemove("favourite", {favouriteTombstone("1", "p")})); }, true);
    EXPECT_GT(runTask(a->repo->syncStamp()).value(), start) << "one stamp for the account";

    // Over the ceiling: refused, and what was held stays.
    SyncPushState huge;
    // The <= is intended: it builds one row more than the ceiling, the smallest push that is
    // refused.
    for (int i = 0; i <= MakerServiceStandIn::kSyncRowCeiling; ++i)
        huge.favourites.append(favourite(QString::number(i), "p"));
    rose("a refused push", [&] { EXPECT_FALSE(runTask(a->repo->syncPushState(huge))); }, false);
    EXPECT_EQ(syncCalls(QStringLiteral("push")).last().status, 413);
    // The refused push held row "1" among many others, so finding exactly that one row shows that
    // the earlier snapshot was neither replaced nor partly overwritten.
    EXPECT_EQ(idsOf(m_service.syncSnapshotOf(a->id()), "favourites"), QStringList{"1"}) << "B's playlist p is another one";
}

TEST_F(ZelvonetSyncTest, ARemovalReachesEverySnapshotAndTheOtherDevicesDeletions)
{
    auto a = device('a');
    auto b = device('b');
    m_service.link(a->id(), b->id());
    const qint64 shared = m_service.addAccountPlaylist(a->id(), QStringLiteral("a-list"), QStringLiteral("Home line"));
    const QString adopted = ZelvonetRepository::localIdFor(QString::number(shared));
    // The group has the id "ga" on A, and B never pushes a group of its own. B can therefore name
    // it only by its type and its name.
    MediaGroup sportsOnA{QStringLiteral("ga"), QStringLiteral("default"), QStringLiteral("channel"), QStringLiteral("Sports"), 0, 1};
    MediaGroupMember memberOnA;
    memberOnA.groupId = QStringLiteral("ga");
    memberOnA.contentId = QStringLiteral("5");
    memberOnA.playlistId = QStringLiteral("a-list");
    ASSERT_TRUE(runTask(a->repo->syncPushState(SyncPushState{{favourite("1", "a-list"), favourite("2", "a-list")},
                                                              {sportsOnA},
                                                              {memberOnA},
                                                              {}})));
    ASSERT_TRUE(runTask(b->repo->syncPushState(SyncPushState{{favourite("1", adopted)}, {}, {}, {}})));
    ASSERT_TRUE(runTask(a->repo->syncDeletions(0)));

    // B removes favourite 1 in its own terms and the group by another case of its name.
    EXPECT_EQ(runTask(b->repo->syncRemove("favourite", {favouriteTombstone("1", adopted)})), 2);
    // For a group, content_id carries the name and there is no playlist_id. "sports" has to match
    // "Sports" regardless of case.
    const Tombstone group{{{QStringLiteral("content_type"), QStringLiteral("channel")}, {QStringLiteral("content_id"), QStringLiteral("sports")}}};
    // The count covers the rows that went along: the group itself and the member that points to
    // "ga". A member left behind would refer to a group that no longer exists.
    EXPECT_EQ(runTask(b->repo->syncRemove("group", {group})), 2) << "the group and its member";
    EXPECT_EQ(idsOf(m_service.syncSnapshotOf(a->id()), "favourites"), QStringList{"2"});
    EXPECT_TRUE(idsOf(m_service.syncSnapshotOf(a->id()), "groups", "id").isEmpty());
    EXPECT_TRUE(idsOf(m_service.syncSnapshotOf(a->id()), "group_members").isEmpty());
    EXPECT_TRUE(idsOf(m_service.syncSnapshotOf(b->id()), "favourites").isEmpty());

    const std::optional<SyncDeletions> onA = runTask(a->repo->syncDeletions(0));
    ASSERT_TRUE(onA);
    // Two entries for two removals, although four rows were deleted. The member that went with its
    // group gets no entry of its own, so a device applying the "group" entry has to drop the
    // members itself.
    ASSERT_EQ(onA->deletions.size(), 2);
    EXPECT_EQ(onA->deletions[0], (QJsonObject{{"kind", "favourite"}, {"content_type", "channel"}, {"content_id", "1"}, {"playlist_id", "a-list"}}))
        << "in A's own terms, as the pull gives rows";
    EXPECT_EQ(onA->deletions[1].value("kind").toString(), "group");
    // Asking from the cursor just received gives no entries and the same cursor, so repeated
    // polling settles until something new is removed.
    EXPECT_EQ(runTask(a->repo->syncDeletions(onA->cursor)), (SyncDeletions{onA->cursor, {}}));
    const std::optional<SyncDeletions> onB = runTask(b->repo->syncDeletions(0));
    ASSERT_TRUE(onB);
    EXPECT_TRUE(onB->deletions.isEmpty()) << "B's own removals are not news to B";
    // The cursor moves past B's own removals although they are not listed, so B does not have to
    // go over them again.
    EXPECT_EQ(onB->cursor, onA->cursor);
}

// A pass reads its state, then fetches deletions, then pushes; a removal elsewhere that lands
// between the fetch and the push must not come back through that push.
TEST_F(ZelvonetSyncTest, APushDropsRowsADeletionItHadNotFetchedNames)
{
    auto a = device('a');
    auto b = device('b');
    m_service.link(a->id(), b->id());
    // An empty playlist id is unscoped and needs no translation, so F means the same row on both
    // devices and B's removal really hits A's.
    const SyncPushState withF{{favourite("F", ""), favourite("G", "")}, {}, {}, {}};
    ASSERT_TRUE(runTask(a->repo->syncPushState(withF)));
    // Taken before B removes F. It marks how much of the deletion log A has seen, and the push
    // below is judged by that.
    const qint64 fetched = runTask(a->repo->syncDeletions(0))->cursor;

    runTask(b->repo->syncRemove("favourite", {favouriteTombstone("F", "")}));
    // Still answers true although F is dropped from it: the push as a whole is accepted, and A
    // learns of the removal when it next fetches deletions.
    ASSERT_TRUE(runTask(a->repo->syncPushState(withF)));
    EXPECT_EQ(idsOf(m_service.syncSnapshotOf(a->id()), "favourites"), QStringList{"G"});

    // Once A has fetched that deletion, F added again is A's own and stays.
    ASSERT_EQ(runTask(a->repo->syncDeletions(fetched))->deletions.size(), 1);
    ASSERT_TRUE(runTask(a->repo->syncPushState(withF)));
    EXPECT_EQ(idsOf(m_service.syncSnapshotOf(a->id()), "favourites"), (QStringList{"F", "G"}));

    // A's own removal never drops what A pushes later.
    runTask(a->repo->syncRemove("favourite", {favouriteTombstone("G", "")}));
    // A pushes G again without fetching deletions first. For a removal made by B that would drop
    // the row, but A's own removal came earlier from the same device, so the later push wins.
    ASSERT_TRUE(runTask(a->repo->syncPushState(withF)));
    EXPECT_EQ(idsOf(m_service.syncSnapshotOf(a->id()), "favourites"), (QStringList{"F", "G"}));
}

TEST_F(ZelvonetSyncTest, AFaultCanHoldToOneDevice)
{
    auto a = device('a');
    auto b = device('b');
    // Both devices call the same path and only B's request fails. Without a limit the fault would
    // hit A as well if it ignored the device id.
    m_service.setFault(QStringLiteral("device-remove"), ServiceFault{.status = 500, .deviceId = b->id()});
    EXPECT_TRUE(runTask(a->repo->syncDeletions(0)));
    EXPECT_EQ(runTask(b->repo->syncDeletions(0)), std::nullopt);
}

TEST_F(ZelvonetSyncTest, AFaultCanHoldToOneAction)
{
    auto a = device('a');
    // The removal uses the same path but another action, so it must neither fail nor use up the
    // single application. The first fetch then takes the fault and the second one succeeds.
    m_service.setFault(QStringLiteral("device-remove"), ServiceFault{.status = 500, .times = 1, .action = QStringLiteral("since")});
    EXPECT_EQ(runTask(a->repo->syncRemove("favourite", {favouriteTombstone("F", "p")})), 0) << "a removal is no since";
    EXPECT_EQ(runTask(a->repo->syncDeletions(0)), std::nullopt);
    EXPECT_TRUE(runTask(a->repo->syncDeletions(0))) << "the fault applied once";
}

} // namespace
} // namespace zv::test
