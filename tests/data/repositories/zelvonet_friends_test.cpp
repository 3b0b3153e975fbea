// Friends and shares between devices, each with its own database file and keychain, against one
// loopback stand-in of the service.

#include "data/repositories/zelvonet_repository.h"

#include "core/error_reporting/capture_silent.h"
#include "support/maker_service_standin.h"
#include "support/run_task.h"
#include "support/service_device.h"

#include <QJsonArray>
#include <QMutex>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace zv::test {
namespace {

// Holds the two strings the listener receives, so a check can compare them after the call that
// caused them has returned.
struct SilentReport
{
    QString context;
    QString error;
};

const ShareableContent kSharedFilm{QStringLiteral("movie"), QStringLiteral("200001"), QStringLiteral("Night Train"),
                             QStringLiteral("http://img.example/nt.jpg"), {{QStringLiteral("tmdb"), 42}}};

class ZelvonetFriendsTest : public ServiceDeviceTest
{
protected:
    void SetUp() override
    {
        ServiceDeviceTest::SetUp();
        // The lambda captures this fixture, so it must not outlive it; TearDown removes it. The
        // lock keeps the list consistent should a report arrive on a thread other than the test's.
        setSilentReportListener([this](const QString &context, const QString &error) {
            QMutexLocker locked(&m_reportsLock);
            m_reports.append({context, error});
        });
    }
    void TearDown() override
    {
        // Detached before the base class tears down, so nothing reported from then on reaches a
        // fixture that is about to be destroyed.
        setSilentReportListener({});
        ServiceDeviceTest::TearDown();
    }

    std::unique_ptr<ServiceDevice> device(char hardwareDigit) { return std::make_unique<ServiceDevice>(m_clock, hardware(hardwareDigit)); }
    // Returns a copy taken under the lock, so a caller can loop over it while the listener goes on
    // appending.
    QList<SilentReport> reports()
    {
        QMutexLocker locked(&m_reportsLock);
        return m_reports;
    }
    void clearReports()
    {
        QMutexLocker locked(&m_reportsLock);
        m_reports.clear();
    }
    // Needs at least one recorded "friends" call, since last() on an empty list is invalid. Call
    // it after an operation that reached the service.
    QJsonObject lastFriendsBody() { return m_service.calls(QStringLiteral("friends")).last().json(); }

    QMutex m_reportsLock;
    QList<SilentReport> m_reports;
};

// Each operation as a caller makes it, and whether it gave its neutral answer.
struct FriendsOperation
{
    // Doubles as the tail of the expected report context: "lookup" must be reported as "friends
    // lookup".
    const char *method;
    // Runs the operation as well as judging it, so calling it has the side effects of a real call.
    std::function<bool(ZelvonetRepository &)> neutral;
};

const QString kUnknownFriendCode = QStringLiteral("zelvo-view-777123");
const QString kPrivateNote = QStringLiteral("our secret note");

// Built once on first use and kept until the program ends, so the returned reference stays valid.
const std::vector<FriendsOperation> &everyFriendsOperation()
{
    // Operations without a result use the comma form, which runs the task and yields true; for
    // them only the reports and call counts prove anything. The list, inbox and sent entries run
    // both variants, expecting no value from the OrNone one and an empty value from the other, so
    // one entry can cause several reports.
    static const std::vector<FriendsOperation> operations{
        {"lookup", [](ZelvonetRepository &r) { return !runTask(r.lookupFriend(kUnknownFriendCode)); }},
        {"request", [](ZelvonetRepository &r) { return !runTask(r.requestFriend(kUnknownFriendCode, QStringLiteral("Ali"), std::nullopt)); }},
        {"respond", [](ZelvonetRepository &r) { return !runTask(r.respondFriend(kUnknownFriendCode, true)); }},
        {"remove", [](ZelvonetRepository &r) { return !runTask(r.removeFriend(kUnknownFriendCode)); }},
        {"alias_set", [](ZelvonetRepository &r) { return !runTask(r.setFriendNames(kUnknownFriendCode, QStringLiteral("Ali"), std::nullopt)); }},
        {"profile_get", [](ZelvonetRepository &r) { return !runTask(r.myFriendProfile()); }},
        {"profile_set", [](ZelvonetRepository &r) { return !runTask(r.setFriendName(QStringLiteral("Ann"))); }},
        {"list",
         [](ZelvonetRepository &r) { return !runTask(r.friendsListOrNone()) && runTask(r.friendsList()) == FriendList{}; }},
        {"share_send", [](ZelvonetRepository &r) { return runTask(r.shareContent(kSharedFilm, {kUnknownFriendCode}, kPrivateNote)) == 0; }},
        {"share_inbox",
         [](ZelvonetRepository &r) { return !runTask(r.shareInboxOrNone()) && runTask(r.shareInbox()) == ShareInbox{}; }},
        {"share_sent",
         [](ZelvonetRepository &r) { return !runTask(r.sentSharesOrNone()) && runTask(r.sentShares()).isEmpty(); }},
        {"share_seen", [](ZelvonetRepository &r) { return (runTask(r.markSharesSeen({3, 4})), true); }},
        {"share_delete", [](ZelvonetRepository &r) { return (runTask(r.deleteShare(3)), true); }},
        {"share_opened", [](ZelvonetRepository &r) { return (runTask(r.reportShareOpened(3)), true); }},
    };
    return operations;
}

TEST_F(ZelvonetFriendsTest, EveryFailureIsReportedSilentlyByItsShapeAndAnswersNeutrally)
{
    auto a = device('a');
    a->id();
    // Registers while the service still works, so the faults below hit the friends call itself and
    // not a registration made on its behalf.
    runTask(a->repo->ensureRegistered());
    struct FriendsFault
    {
        const char *name;
        ServiceFault fault;
        QString shape;
    };
    // A dropped connection never delivers an HTTP status, hence status 0 in its shape, while the
    // server error keeps its 500.
    const FriendsFault faults[] = {
        {"a server error", ServiceFault{.status = 500}, QStringLiteral("HttpError other, status 500")},
        {"a dropped connection", ServiceFault{.drop = true}, QStringLiteral("HttpError remoteClosed, status 0")},
    };
    for (const FriendsFault &f : faults) {
        for (const FriendsOperation &op : everyFriendsOperation()) {
            SCOPED_TRACE(std::string(f.name) + " in " + op.method);
            // Emptied for each pair of fault and operation, so whatever is heard next belongs to
            // this operation alone.
            clearReports();
            m_service.setFault(QStringLiteral("friends"), f.fault);
            EXPECT_TRUE(op.neutral(*a->repo));
            const QList<SilentReport> heard = reports();
            // Without this stop, an operation that reported nothing would pass, because the loop
            // below would have nothing to check.
            ASSERT_FALSE(heard.isEmpty());
            for (const SilentReport &report : heard) {
                EXPECT_EQ(report.context, QStringLiteral("friends ") + QLatin1String(op.method));
                EXPECT_EQ(report.error, f.shape);
                // States the privacy rule apart from the exact text: friend codes, notes and names
                // must stay out of reports even if the expected shapes change.
                EXPECT_FALSE(report.error.contains(kUnknownFriendCode) || report.error.contains(kPrivateNote) || report.error.contains("Ali"));
            }
        }
    }
    m_service.clearFault(QStringLiteral("friends"));

    // The service's own refusal carries a body; the report does not.
    clearReports();
    EXPECT_EQ(runTask(a->repo->requestFriend(kUnknownFriendCode, std::nullopt, std::nullopt)), std::nullopt);
    ASSERT_EQ(reports().size(), 1);
    EXPECT_EQ(reports().first().error, QStringLiteral("HttpError other, status 404"));
    // Shows that the refusal did carry "not_found", so its absence from the reported text means
    // the body was left out, not that there was none.
    EXPECT_TRUE(m_service.calls(QStringLiteral("friends")).last().answer.contains("not_found"));

    // A registration that fails is reported under the operation that needed it.
    auto b = device('b');
    m_service.setFault(QStringLiteral("register"), ServiceFault{.status = 503});
    clearReports();
    // This device has never registered, so the list call has to register first and fails there.
    // The context still reads "friends list", and the OrNone variant alone gives exactly one
    // report.
    EXPECT_EQ(runTask(b->repo->friendsListOrNone()), std::nullopt);
    ASSERT_EQ(reports().size(), 1);
    EXPECT_EQ(reports().first().context, QStringLiteral("friends list"));
    EXPECT_EQ(reports().first().error, QStringLiteral("HttpError other, status 503"));
}

TEST_F(ZelvonetFriendsTest, NothingIsSentWithoutARegistrationOrForShareOpenedZero)
{
    // An "ok" with nothing else in it leaves the device without a registration, yet it is no HTTP
    // failure. Operations therefore answer neutrally, send nothing and report nothing.
    m_service.setAnswer(QStringLiteral("register"), QJsonObject{{QStringLiteral("ok"), true}});
    auto a = device('a');
    for (const FriendsOperation &op : everyFriendsOperation()) {
        SCOPED_TRACE(op.method);
        EXPECT_TRUE(op.neutral(*a->repo));
    }
    EXPECT_EQ(m_service.callCount(QStringLiteral("friends")), 0);
    EXPECT_TRUE(reports().isEmpty());

    // Registration can succeed from here on, so the calls that still send nothing are stopped by
    // their arguments: an id of 0 or below, or an empty recipient list.
    m_service.clearAnswer(QStringLiteral("register"));
    runTask(a->repo->reportShareOpened(0));
    runTask(a->repo->reportShareOpened(-4));
    EXPECT_EQ(runTask(a->repo->shareContent(kSharedFilm, {}, kPrivateNote)), 0);
    EXPECT_EQ(m_service.callCount(QStringLiteral("friends")), 0);
    // The contrast to the calls above: an empty id list is still sent, as an empty array. It also
    // proves that registration now works.
    runTask(a->repo->markSharesSeen({}));
    ASSERT_EQ(m_service.callCount(QStringLiteral("friends")), 1);
    EXPECT_EQ(lastFriendsBody().value(QLatin1String("ids")), QJsonArray());
}

TEST_F(ZelvonetFriendsTest, RequestsCarryTheirFieldsInOrderAndLeaveOutWhatIsEmpty)
{
    auto a = device('a');
    // QJsonObject sorts its keys, so the order is taken from fieldOrder() instead of json(). The
    // first two fields are skipped and the compared part starts at "method".
    const auto fieldsOf = [this] {
        return m_service.calls(QStringLiteral("friends")).last().fieldOrder().mid(2);
    };
    // Empty values are treated in two ways: the reference id and extra go out as null, while the
    // logo and a note of nothing but spaces are left out entirely.
    runTask(a->repo->shareContent(ShareableContent{QStringLiteral("channel"), {}, QStringLiteral("News"), {}, {}},
                                  {kUnknownFriendCode, QStringLiteral("zelvo-view-2")}, QStringLiteral("   ")));
    EXPECT_EQ(fieldsOf(), (QStringList{"method", "to", "kind", "ref_id", "title", "extra"}));
    // A missing key would read as Undefined, which does not equal Null, so this proves that the
    // key was sent.
    EXPECT_EQ(lastFriendsBody().value(QLatin1String("ref_id")), QJsonValue(QJsonValue::Null));
    EXPECT_EQ(lastFriendsBody().value(QLatin1String("extra")), QJsonValue(QJsonValue::Null));
    EXPECT_EQ(lastFriendsBody().value(QLatin1String("to")), (QJsonArray{kUnknownFriendCode, "zelvo-view-2"}));

    runTask(a->repo->shareContent(kSharedFilm, {kUnknownFriendCode}, QStringLiteral("  watch it  ")));
    EXPECT_EQ(fieldsOf(), (QStringList{"method", "to", "kind", "ref_id", "title", "logo", "extra", "note"}));
    EXPECT_EQ(lastFriendsBody().value(QLatin1String("note")), "watch it");
    EXPECT_EQ(lastFriendsBody().value(QLatin1String("extra")), (QJsonObject{{"tmdb", 42}}));

    runTask(a->repo->requestFriend(kUnknownFriendCode, std::nullopt, QStringLiteral("Ace")));
    EXPECT_EQ(fieldsOf(), (QStringList{"method", "code", "nickname"}));
    runTask(a->repo->respondFriend(kUnknownFriendCode, false, QStringLiteral("Al")));
    EXPECT_EQ(fieldsOf(), (QStringList{"method", "code", "accept", "alias"}));
    EXPECT_EQ(lastFriendsBody().value(QLatin1String("accept")), QJsonValue(false));
    // Here a missing alias is sent as null, unlike in the friend request above, where it is
    // dropped.
    runTask(a->repo->setFriendNames(kUnknownFriendCode, std::nullopt, QStringLiteral("Ace")));
    EXPECT_EQ(fieldsOf(), (QStringList{"method", "code", "alias", "nickname"}));
    EXPECT_EQ(lastFriendsBody().value(QLatin1String("alias")), QJsonValue(QJsonValue::Null));
    runTask(a->repo->shareInbox());
    EXPECT_EQ(fieldsOf(), (QStringList{"method", "limit"}));
    EXPECT_EQ(lastFriendsBody().value(QLatin1String("limit")), 60);
}

TEST_F(ZelvonetFriendsTest, AnswersCountOnlyWhenTheServiceSaysOk)
{
    auto a = device('a');
    // Sets the reply as raw text, so each case controls the exact JSON types that the repository
    // has to read.
    const auto answering = [this](const char *json) { m_service.setAnswerText(QStringLiteral("friends"), QByteArray(json)); };
    struct SentCountCase
    {
        const char *answer;
        qint64 sent;
    };
    // The count may be a number or a numeric string, so "7" gives 7, while "x" and null give 0.
    // The last case has a usable count, but its "ok" is the number 1 and not true, so the result
    // is 0.
    for (const SentCountCase &c : {SentCountCase{R"({"ok":true,"sent":"7"})", 7}, SentCountCase{R"({"ok":true,"sent":"x"})", 0},
                              SentCountCase{R"({"ok":true,"sent":3})", 3}, SentCountCase{R"({"ok":true,"sent":null})", 0},
                              SentCountCase{R"({"ok":1,"sent":7})", 0}}) {
        SCOPED_TRACE(c.answer);
        answering(c.answer);
        EXPECT_EQ(runTask(a->repo->shareContent(kSharedFilm, {kUnknownFriendCode}, {})), c.sent);
    }

    // One sparse answer serves four calls. Lookup turns the empty status into "none", whereas a
    // request hands back the empty string, which differs from no value. Absent lists read as empty
    // results, not as failures.
    answering(R"({"ok":true,"found":true,"status":""})");
    EXPECT_EQ(runTask(a->repo->lookupFriend(kUnknownFriendCode)), (FriendLookup{true, "", "none"}));
    EXPECT_EQ(runTask(a->repo->requestFriend(kUnknownFriendCode, std::nullopt, std::nullopt)), "");
    EXPECT_EQ(runTask(a->repo->friendsListOrNone()), FriendList{});
    EXPECT_EQ(runTask(a->repo->shareInboxOrNone()), ShareInbox{});
    // With "ok" false the other fields are ignored, even though they look like a successful
    // lookup.
    answering(R"({"ok":false,"found":true,"status":"friends"})");
    EXPECT_EQ(runTask(a->repo->lookupFriend(kUnknownFriendCode)), std::nullopt);
    EXPECT_FALSE(runTask(a->repo->removeFriend(kUnknownFriendCode)));
    EXPECT_EQ(runTask(a->repo->shareInboxOrNone()), std::nullopt);
    // Refusals and odd values inside a delivered answer are not reported; the reports in this file
    // come from HTTP errors.
    EXPECT_TRUE(reports().isEmpty());
}

TEST_F(ZelvonetFriendsTest, TwoDevicesBecomeFriendsAndShareAFilm)
{
    auto a = device('a');
    auto b = device('b');
    // The surrounding spaces are trimmed before the name is kept, as the profile read below shows.
    ASSERT_TRUE(runTask(a->repo->setFriendName(QStringLiteral("  Ann  "))));
    const std::optional<FriendProfile> bob = runTask(b->repo->setFriendName(QStringLiteral("Bob")));
    ASSERT_TRUE(bob);
    EXPECT_TRUE(bob->code.startsWith(QLatin1String("zelvo-view-")));
    const std::optional<FriendProfile> ann = runTask(a->repo->myFriendProfile());
    ASSERT_TRUE(ann);
    EXPECT_EQ(ann->name, "Ann");
    EXPECT_NE(ann->code, bob->code);

    EXPECT_EQ(runTask(a->repo->lookupFriend(bob->code)), (FriendLookup{true, "Bob", "none"}));
    // Both names belong to the asking side: Ann reads them back later through myAlias() and
    // myNickname(), while Bob's list still displays her as "Ann".
    EXPECT_EQ(runTask(a->repo->requestFriend(bob->code, QStringLiteral("Bobby"), QStringLiteral("Annie"))), "pending");
    const FriendList asked = runTask(b->repo->friendsList());
    ASSERT_EQ(asked.incoming.size(), 1);
    EXPECT_EQ(asked.incoming.first().displayName(), "Ann");
    EXPECT_TRUE(asked.friends.isEmpty());
    // Not a friend yet: nothing reaches Bob.
    EXPECT_EQ(runTask(a->repo->shareContent(kSharedFilm, {bob->code}, {})), 0);

    ASSERT_TRUE(runTask(b->repo->respondFriend(ann->code, true, QStringLiteral("Ann from work"))));
    const FriendList mine = runTask(a->repo->friendsList());
    ASSERT_EQ(mine.friends.size(), 1);
    EXPECT_EQ(mine.friends.first().myAlias(), "Bobby");
    EXPECT_EQ(mine.friends.first().myNickname(), "Annie");
    EXPECT_TRUE(mine.outgoing.isEmpty());

    // Only deliveries to friends count: two codes are addressed, one of them is no friend, so the
    // result is 1.
    EXPECT_EQ(runTask(a->repo->shareContent(kSharedFilm, {bob->code, QStringLiteral("zelvo-view-1")}, QStringLiteral(" Tonight? "))), 1);
    const ShareInbox inbox = runTask(b->repo->shareInbox());
    ASSERT_EQ(inbox.shares.size(), 1);
    EXPECT_EQ(inbox.unseen, 1);
    const SharedItem got = inbox.shares.first();
    EXPECT_EQ(got.kind, "movie");
    EXPECT_EQ(got.refId, "200001");
    EXPECT_EQ(got.title, "Night Train");
    EXPECT_EQ(got.note, "Tonight?");
    // The sender's own profile name, not the alias "Ann from work" that Bob gave when accepting.
    EXPECT_EQ(got.fromName, "Ann");
    EXPECT_EQ(got.fromCode, ann->code);
    EXPECT_EQ(got.extra, (QJsonObject{{"tmdb", 42}}));
    EXPECT_FALSE(got.seen);

    // Only the receiver marks it seen or deletes it; a third device's try changes nothing.
    const QString carol = QStringLiteral("CCCCCCCCCCCC");
    m_service.friendsAs(carol, QJsonObject{{"method", "share_seen"}, {"ids", QJsonArray{got.id}}});
    m_service.friendsAs(carol, QJsonObject{{"method", "share_delete"}, {"id", got.id}});
    // Still 1 after an earlier read of the inbox, so fetching shares does not mark them seen; that
    // takes markSharesSeen().
    EXPECT_EQ(runTask(b->repo->shareInbox()).unseen, 1);

    runTask(b->repo->markSharesSeen({got.id}));
    const ShareInbox seen = runTask(b->repo->shareInbox());
    EXPECT_EQ(seen.unseen, 0);
    EXPECT_TRUE(seen.shares.first().seen);
    const QList<SentShare> sent = runTask(a->repo->sentShares());
    ASSERT_EQ(sent.size(), 1);
    // Again the profile name, not Ann's alias "Bobby". Bob's marking has travelled back to the
    // sender, along with a time.
    EXPECT_EQ(sent.first().toName, "Bob");
    EXPECT_TRUE(sent.first().seen);
    EXPECT_TRUE(sent.first().seenTs);

    runTask(b->repo->deleteShare(got.id));
    EXPECT_TRUE(runTask(b->repo->shareInbox()).shares.isEmpty());
    EXPECT_TRUE(runTask(b->repo->removeFriend(ann->code)));
    // Bob alone removed the friendship, yet it is gone from Ann's list too.
    EXPECT_TRUE(runTask(a->repo->friendsList()).friends.isEmpty());
    EXPECT_TRUE(reports().isEmpty());
}

TEST_F(ZelvonetFriendsTest, AnInboxHoldsTheNewestSixtyAndCountsEveryUnseenOne)
{
    auto b = device('b');
    const QString bobCode = runTask(b->repo->myFriendProfile())->code;
    // Another device befriends Bob and sends through the stand-in directly.
    const QString dan = QStringLiteral("DDDDDDDDDDDD");
    // Bob has to accept by code, so Dan's is fetched first; the request must then exist before Bob
    // can respond to it.
    const QString danCode = m_service.friendCodeOf(dan);
    m_service.friendsAs(dan, QJsonObject{{"method", "request"}, {"code", bobCode}});
    ASSERT_TRUE(runTask(b->repo->respondFriend(danCode, true)));
    // One more than the 60 the inbox asks for, with numbered titles to show which share falls out.
    for (int i = 1; i <= 61; ++i)
        m_service.friendsAs(dan, QJsonObject{{"method", "share_send"}, {"to", QJsonArray{bobCode}}, {"kind", "channel"},
                                             {"title", QStringLiteral("Channel %1").arg(i)}});

    const ShareInbox inbox = runTask(b->repo->shareInbox());
    ASSERT_EQ(inbox.shares.size(), 60);
    // Newest first: shares 61 down to 2 fill the 60 places and "Channel 1" is cut off. The unseen
    // count still includes it, giving 61.
    EXPECT_EQ(inbox.shares.first().title, "Channel 61");
    EXPECT_EQ(inbox.shares.last().title, "Channel 2");
    EXPECT_EQ(inbox.unseen, 61);
    // Dan never set a profile name, so the inbox shows this fallback.
    EXPECT_EQ(inbox.shares.first().fromName, "A friend");
}

} // namespace
} // namespace zv::test
