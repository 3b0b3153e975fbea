// The sync engine over two devices of one account: each with its own database file,
// preferences file and keychain, both on the service stand-in over loopback, on a fake clock.

#include "features/sync/sync_engine.h"

#include "core/prefs/preferences_store.h"
#include "data/pending_deletions.h"
#include "data/sync_signal.h"
#include "features/sync/sync_push.h"
#include "state/hidden_sync.h"
#include "state/playlist_style.h"
#include "support/category_log.h"
#include "support/maker_service_standin.h"
#include "support/run_task.h"
#include "support/service_device.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <functional>

namespace zv::test {
namespace {

using namespace std::chrono_literals;

// Judges passes, ticks and the separate push steps by what they leave behind: calls recorded by
// the service, rows in the database, stored preferences and log lines. A Peer joins one device to
// its engine, and the fixture links two of them with one shared playlist that has a different id
// on each, so a row written on a reaches b once a's pass has pushed it and b's pass has pulled it.
// Timers follow m_clock, which a test advances by hand. Faults are set per device and action, so
// one step can fail while the rest of the pass still gets answers.
const QString kEngineProfile = QStringLiteral("default");

// A device with the engine as the program builds it for its container.
struct Peer
{
    // The initialisers lean on each other in declaration order: prefs needs the device's
    // directory, pending needs prefs, and the engine takes the addresses of both. The repository
    // belongs to the device, so repo wraps it with a deleter that does nothing; an ordinary
    // shared_ptr would delete it twice.
    Peer(FakeClock &clock, const QString &hardware)
        : device(clock, hardware)
        , prefs(device.dir.filePath(QStringLiteral("prefs.json")))
        , pending(prefs)
        , engine(SyncEngineParts{.prefs = &prefs, .pending = &pending, .clock = &clock})
        , repo(device.repo.get(), [](ZelvonetRepository *) {})
    {
        // Registration is finished inside the constructor because the fixture's SetUp asks for
        // id() at once to link the two devices.
        runTask(device.repo->ensureRegistered());
    }

    // Runs a whole pass to its end. The default is a manual pass, which the 600 s spacing does not
    // hold back, so tests can call it repeatedly without moving the clock.
    SyncOutcome pass(bool automatic = false) { return runTask(engine.run(device.db, repo, automatic)); }
    // Runs one tick by hand, without startWatching() or any timer, and returns the plan it chose:
    // adopt, merge or wait. A merge has finished its pass by the time this returns.
    SyncTickPlan tick() { return runTask(engine.tick(device.db, repo)); }
    AppDatabase &db() { return *device.db; }
    QString id() { return device.id(); }

    void favourite(const QString &id, const QString &playlist, qint64 addedAt = 1000, const QString &kind = QStringLiteral("channel"))
    {
        runTask(db().addFavourite(
            {.profileId = kEngineProfile, .contentType = kind, .contentId = id, .playlistId = playlist, .addedAt = addedAt}));
    }
    // Gives "id@playlist" for each row, so a test sees the playlist id as well: a's "F@a-list" has
    // to appear on b as "F@" followed by onB.
    QStringList favourites(const QString &kind = QStringLiteral("channel"))
    {
        QStringList out;
        for (const Favourite &f : runTask(db().favouritesFor(kEngineProfile, kind)))
            out << f.contentId + QLatin1Char('@') + f.playlistId;
        return out;
    }
    QStringList groups(const QString &kind = QStringLiteral("channel"))
    {
        QStringList out;
        for (const MediaGroup &g : runTask(db().mediaGroupsFor(kEngineProfile, kind)))
            out << g.name;
        return out;
    }

    // The order of these members matters at destruction too, which goes from the last to the
    // first: the engine is gone before the pending queue, preferences and device it works with.
    ServiceDevice device;
    PreferencesStore prefs;
    PendingDeletions pending;
    SyncEngine engine;
    std::shared_ptr<ZelvonetRepository> repo;
};

// Two devices on one account. Tests mostly let a make a change and watch what b does with it, or
// break one of b's calls.
class SyncEngineTest : public ServiceDeviceTest
{
protected:
    void SetUp() override
    {
        ServiceDeviceTest::SetUp();
        a = std::make_unique<Peer>(m_clock, hardware('a'));
        b = std::make_unique<Peer>(m_clock, hardware('b'));
        m_service.link(a->id(), b->id());
        // The account knows the playlist by a number and b names it "zelvonet-" plus that number,
        // while a keeps "a-list". Both databases need the row itself, because a push prunes
        // favourites whose playlist is not in the database.
        const qint64 shared = m_service.addAccountPlaylist(a->id(), QStringLiteral("a-list"), QStringLiteral("Home line"));
        onB = QStringLiteral("zelvonet-%1").arg(shared);
        runTask(a->db().upsertPlaylist({.id = QStringLiteral("a-list"), .name = QStringLiteral("Home line"), .type = QStringLiteral("m3u"), .createdAt = qint64(1)}));
        runTask(b->db().upsertPlaylist({.id = onB, .name = QStringLiteral("Home line"), .type = QStringLiteral("m3u"), .createdAt = qint64(1)}));
    }
    void TearDown() override
    {
        // The peers go before the base class tears down, while the service and clock they were
        // built on are still there.
        b.reset();
        a.reset();
        ServiceDeviceTest::TearDown();
    }

    // Calls of one device to device-sync.php or device-remove.php with the action named.
    int calls(Peer &peer, const char *action, const QString &path = QStringLiteral("device-sync"))
    {
        // A call counts when both the device id and the action in its JSON body match, so the
        // other peer's traffic never adds to the number. The count starts again after
        // clearCalls().
        const QString id = peer.id();
        int n = 0;
        for (const ServiceCall &call : m_service.calls(path)) {
            const QJsonObject body = call.json();
            if (body.value(QLatin1String("device_id")).toString() == id
                && body.value(QLatin1String("action")).toString() == QLatin1String(action))
                ++n;
        }
        return n;
    }
    // Returns the calls themselves for a look at their bodies. Its default path is device-remove,
    // unlike that of calls(), so a test after "push" or "playlist_style" has to name device-sync.
    QList<ServiceCall> callsOf(Peer &peer, const char *action, const QString &path = QStringLiteral("device-remove"))
    {
        const QString id = peer.id();
        QList<ServiceCall> out;
        for (const ServiceCall &call : m_service.calls(path))
            if (call.json().value(QLatin1String("device_id")).toString() == id
                && call.json().value(QLatin1String("action")).toString() == QLatin1String(action))
                out.append(call);
        return out;
    }
    // Makes one action of one device answer 500. With the default times the fault lasts through
    // all the passes of a test, as the 21 refused pushes need; times 1 fails a single call, and
    // skip 1 lets one matching call through first.
    void fault(Peer &peer, const char *path, const char *action, int times = -1, int skip = 0)
    {
        m_service.setFault(QString::fromLatin1(path), ServiceFault{.status = 500, .times = times, .deviceId = peer.id(), .skip = skip,
                                                                   .action = QString::fromLatin1(action)});
    }

    std::unique_ptr<Peer> a;
    std::unique_ptr<Peer> b;
    QString onB; // the shared playlist's id on B
};

TEST_F(SyncEngineTest, TwoRunsAtOnceMakeOnePassAndOneAnnouncement)
{
    a->favourite(QStringLiteral("F"), QStringLiteral("a-list"));
    // This pass puts F on the account; without it b's pull would have nothing to add.
    a->pass();
    int announced = 0;
    QObject::connect(&b->engine.changed(), &ObservableBase::changed, [&] { ++announced; });

    // The task is kept without waiting for it. It starts at the call and runs up to its first
    // suspension, so running() is already true on the next line and the second run() meets a pass
    // in flight.
    auto first = b->engine.run(b->device.db, b->repo);
    EXPECT_TRUE(b->engine.running());
    EXPECT_EQ(runTask(b->engine.run(b->device.db, b->repo)), SyncOutcome{}) << "the second returns at once";
    // A task can be moved but not copied, hence the move into runTask. The result belongs to the
    // one real pass, which carries the added favourite.
    const SyncOutcome outcome = runTask(std::move(first));

    EXPECT_EQ(outcome.favouritesAdded, 1);
    EXPECT_TRUE(outcome.pulled);
    EXPECT_FALSE(b->engine.running());
    EXPECT_EQ(calls(*b, "pull"), 1);
    EXPECT_EQ(announced, 1);
    // The favourite was written under "a-list" on a and arrives under b's own id for the same
    // playlist.
    EXPECT_EQ(b->favourites(), QStringList{QStringLiteral("F@") + onB});
    EXPECT_EQ(b->pass().favouritesAdded, 0) << "the next pass adds nothing";
}

TEST_F(SyncEngineTest, AutomaticPassesAreSpacedBy600sAndManualOnesNever)
{
    b->pass(true);
    // Drops the calls of the first pass, so the final count of two pulls covers just the manual
    // pass at 599 s and the automatic one at 600 s.
    m_service.clearCalls();
    m_clock.advance(599s);
    EXPECT_EQ(b->pass(true), SyncOutcome{});
    EXPECT_TRUE(m_service.calls().isEmpty()) << "a spaced automatic pass asks the service nothing";

    // A manual pass goes through inside the interval and does not restart it: one second later,
    // 600 s after the first automatic pass, the next automatic one runs. Had the manual pass moved
    // the mark, that one would have come back empty.
    EXPECT_TRUE(b->pass().pulled);
    m_clock.advance(1s);
    EXPECT_TRUE(b->pass(true).pulled);
    EXPECT_EQ(calls(*b, "pull"), 2);
}

TEST_F(SyncEngineTest, AnUndeliveredTombstoneHoldsSixPassesAndTheSeventhGoesOn)
{
    b->favourite(QStringLiteral("gone"), onB);
    // The tombstone is queued by hand next to the row's removal, as the database call alone is not
    // what the test relies on for the queue. Delivery of this record is what each pass below tries
    // first.
    runTask(b->pending.add(QStringLiteral("favourite"), QStringLiteral("channel"), QStringLiteral("gone"), onB));
    runTask(b->db().removeFavourite(kEngineProfile, QStringLiteral("channel"), QStringLiteral("gone"), onB));
    b->favourite(QStringLiteral("kept"), onB);
    // Just b's "remove" fails. Its "since" call still answers, so a held pass can learn of other
    // devices' deletions, and a's own removal below is not touched.
    fault(*b, "device-remove", "remove");
    CategoryLog log("zv.sync");
    QList<int> announcedBy;
    int pass = 0;
    // The lambda reads pass by reference, so each signal is filed under the number of the pass
    // that sent it.
    QObject::connect(&b->engine.changed(), &ObservableBase::changed, [&] { announcedBy.append(pass); });

    for (pass = 1; pass <= 6; ++pass) {
        if (pass == 3) {
            // Another device removes B's "kept": a held pass still applies it and says so.
            a->favourite(QStringLiteral("kept"), QStringLiteral("a-list"));
            // a names the favourite by its own playlist id, "a-list", and b has to find the row
            // under onB. The fault is b's alone, so this removal reaches the service.
            runTask(a->repo->syncRemove(QStringLiteral("favourite"),
                                        {Tombstone{{{QStringLiteral("content_type"), QStringLiteral("channel")},
                                                    {QStringLiteral("content_id"), QStringLiteral("kept")},
                                                    {QStringLiteral("playlist_id"), QStringLiteral("a-list")}}}}));
        }
        // A held pass stops before push and pull, so pulled stays false, yet the playlist step and
        // the remote deletions still run. That is why pass 1 reports the playlist name and pass 3
        // one removal, while the others report neither.
        const SyncOutcome outcome = b->pass();
        EXPECT_FALSE(outcome.pulled) << pass;
        EXPECT_EQ(outcome.removed, pass == 3 ? 1 : 0) << pass;
        EXPECT_EQ(outcome.playlistsAdded, pass == 1 ? QStringList{QStringLiteral("Home line")} : QStringList()) << pass;
        EXPECT_EQ(b->engine.heldPasses(), pass);
        EXPECT_TRUE(log.lines().contains(QStringLiteral("XSYNC pull held — tombstones undelivered (%1/6)").arg(pass)))
            << log.lines().join(u'\n').toStdString();
    }
    EXPECT_EQ(announcedBy, (QList<int>{1, 3})) << "held passes that brought a playlist or removed a row announced it";
    // The value is still 1 although passes 4 to 6 removed nothing: a pass without removals does
    // not set it back to 0.
    EXPECT_EQ(b->engine.lastRemovedCount(), 1);
    EXPECT_TRUE(b->favourites().isEmpty());
    // While the service has not taken the deletion it may still hold the removed favourite, so a
    // pull could bring it back; the hold keeps both directions shut for six passes.
    EXPECT_EQ(calls(*b, "push"), 0);
    EXPECT_EQ(calls(*b, "pull"), 0);

    // The limit keeps one undeliverable record from stopping sync for good. The count returns to 0
    // with this pass, while the record stays queued; the merge leaves out whatever a queued
    // deletion names, so the pull does not restore the row.
    EXPECT_TRUE(b->pass().pulled) << "the seventh pass goes on regardless";
    EXPECT_EQ(calls(*b, "push"), 1);
    EXPECT_EQ(calls(*b, "pull"), 1);
    EXPECT_EQ(b->engine.heldPasses(), 0);
    EXPECT_EQ(runTask(b->pending.peek()).size(), 1) << "the tombstone is still owed";
}

TEST_F(SyncEngineTest, After21RefusedPushesTicksWaitUntilALocalChange)
{
    fault(*b, "device-sync", "push");
    CategoryLog log("zv.sync");
    // This pass makes failure 1 and leaves a push owed, which is what turns the following ticks
    // into merges.
    b->pass();
    EXPECT_TRUE(b->engine.pushOwed());
    // The 20 ticks of the loop are failures 2 to 21. An ASSERT stops at the first tick that is no
    // merge, since the counts after the loop would mean nothing then.
    for (int failures = 2; failures <= 21; ++failures)
        ASSERT_EQ(b->tick(), SyncTickPlan::merge) << failures;
    EXPECT_EQ(b->engine.pushFailures(), 21);
    // At 21 failures the debt is dropped, so the next ticks no longer merge on its account. The
    // message about it appears once, not on each later tick.
    EXPECT_FALSE(b->engine.pushOwed());
    EXPECT_TRUE(log.lines().contains(QStringLiteral("XSYNC push failed 21 times in a row — no more retries until the next change")));
    EXPECT_EQ(log.lines().filter(QStringLiteral("no more retries")).size(), 1);

    EXPECT_EQ(b->tick(), SyncTickPlan::wait);
    EXPECT_EQ(b->tick(), SyncTickPlan::wait);
    // The write marks the device dirty, and a dirty device merges even though the push is still
    // refused and no longer owed.
    b->favourite(QStringLiteral("new"), onB);
    EXPECT_EQ(b->tick(), SyncTickPlan::merge) << "a local change makes it a merge again";
}

TEST_F(SyncEngineTest, TheFirstTickAdoptsTheStampAndAChangedStampRunsAPass)
{
    // With no stamp seen before there is nothing to compare, so the first tick takes the service's
    // stamp as its starting point and pulls nothing. The second finds the same stamp and waits.
    EXPECT_EQ(b->tick(), SyncTickPlan::adopt);
    EXPECT_EQ(calls(*b, "pull"), 0);
    EXPECT_EQ(b->tick(), SyncTickPlan::wait);

    a->favourite(QStringLiteral("F"), QStringLiteral("a-list"));
    a->pass();
    // a's push changed the account's stamp, and that difference alone makes b merge, with no local
    // change on b.
    EXPECT_EQ(b->tick(), SyncTickPlan::merge);
    EXPECT_EQ(calls(*b, "pull"), 1);
    EXPECT_EQ(b->favourites(), QStringList{QStringLiteral("F@") + onB});
    // The engine has to take over the stamp as it stands after its own pass; with the earlier one
    // still remembered, this tick would see a difference and merge again.
    EXPECT_EQ(b->tick(), SyncTickPlan::wait) << "the stamp after the pass is the one seen";

    // A stamp the service cannot give waits.
    fault(*b, "device-sync", "stamp", 1);
    // A failed stamp request gives no ground for a pass, so the plan is wait rather than merge.
    EXPECT_EQ(b->tick(), SyncTickPlan::wait);
}

TEST_F(SyncEngineTest, ChangesWithinSixSecondsShareOneTickAndTheColourHookMarksAnother)
{
    const auto ticks = [&] { return b->engine.ticksFinished(); };
    // Waits in real time for the event loop to finish the work that a clock advance started. The
    // count must match exactly, so a tick too many fails the wait as well.
    const auto settled = [&](int count) { return waitUntil([&] { return ticks() == count; }); };
    b->engine.startWatching(b->device.db, b->repo);
    b->favourite(QStringLiteral("F"), onB);
    m_clock.advance(3s);
    // The colour hook marks a change at 3 s, which moves the tick from 6 s to 9 s. The check at 8
    // s is past the first deadline and short of the second.
    runTask(setPlaylistColour(onB, 2, b->prefs));
    m_clock.advance(5s);
    // Gives the event loop a chance to run a tick that fired too early; without it the count would
    // read 0 either way.
    spin(20);
    EXPECT_EQ(ticks(), 0) << "the colour change put the tick off";

    m_clock.advance(1s);
    ASSERT_TRUE(settled(1));
    EXPECT_EQ(calls(*b, "pull"), 1) << "both changes in one pass";
    EXPECT_EQ(calls(*b, "playlist_style"), 1);
    // The first tick came at 9 s, so this stands at 14 s, one second before the second tick is due
    // at 15 s.
    m_clock.advance(5s);
    spin(20);
    EXPECT_EQ(ticks(), 1);
    m_clock.advance(1s);
    ASSERT_TRUE(settled(2)) << "the mark the colour hook made ticks 6 s later";
    EXPECT_EQ(calls(*b, "pull"), 1) << "nothing changed since: that tick only waits";

    // From 15 s this goes to 44 s, and the next advance to 45 s, where the tick comes without any
    // change to cause it.
    m_clock.advance(29s);
    spin(20);
    EXPECT_EQ(ticks(), 2);
    m_clock.advance(1s);
    ASSERT_TRUE(settled(3)) << "the periodic tick at 45 s";
}

TEST_F(SyncEngineTest, TheEngineGoneStopsItsTimersAndHooks)
{
    {
        // c lives in this block alone, and its registration calls are cleared before it goes. As b
        // is not watching here, a call recorded afterwards could come from c's leftovers only.
        Peer c(m_clock, hardware('c'));
        c.engine.startWatching(c.device.db, c.repo);
        m_service.clearCalls();
    }
    // The colour hook is not tied to one device, so a change made through b's preferences would
    // reach a hook c had left behind and run into a destroyed engine.
    runTask(setPlaylistColour(onB, 2, b->prefs));
    m_clock.advance(60s);
    spin(50);
    EXPECT_TRUE(m_service.calls().isEmpty());
}

// --- push, styles and deletions -----------------------------------------------------------

TEST_F(SyncEngineTest, ThePushCarriesKindAfterKindAndGroupAfterGroup)
{
    // The rows go in as series, channel, movie, and the movie group before the channel group, so
    // the order in the body, channel, movie, series, cannot come from the order of insertion.
    b->favourite(QStringLiteral("s1"), onB, 30, QStringLiteral("series"));
    b->favourite(QStringLiteral("c1"), onB, 20);
    b->favourite(QStringLiteral("m1"), onB, 10, QStringLiteral("movie"));
    runTask(b->db().upsertMediaGroup({.id = QStringLiteral("g2"), .profileId = kEngineProfile, .contentType = QStringLiteral("movie"),
                                      .name = QStringLiteral("Night"), .createdAt = qint64(5)}));
    runTask(b->db().upsertMediaGroup({.id = QStringLiteral("g1"), .profileId = kEngineProfile, .contentType = QStringLiteral("channel"),
                                      .name = QStringLiteral("Sports"), .createdAt = qint64(4)}));
    runTask(b->db().addGroupMember({.groupId = QStringLiteral("g2"), .contentId = QStringLiteral("m9"), .playlistId = onB, .addedAt = 7}));
    runTask(b->db().addGroupMember({.groupId = QStringLiteral("g1"), .contentId = QStringLiteral("c9"), .playlistId = onB, .addedAt = 8}));
    // The part after "::" in the key is the playlist the hidden ids belong to, and it comes out as
    // playlist_id in the body's hidden row.
    b->prefs.setStringList(QStringLiteral("hidden_channels::") + onB, {QStringLiteral("c5")});
    // "gone-list" is no playlist of this device, so the push deletes this favourite before it
    // builds the state; it is missing from the body and counted in the pruning line.
    runTask(b->db().addFavourite({.profileId = kEngineProfile, .contentType = QStringLiteral("channel"), .contentId = QStringLiteral("lost"),
                                  .playlistId = QStringLiteral("gone-list"), .addedAt = 1}));
    CategoryLog log("zv.sync");

    EXPECT_TRUE(runTask(SyncPush::push(b->device.db, b->repo, b->prefs)));

    const QList<ServiceCall> pushes = callsOf(*b, "push", QStringLiteral("device-sync"));
    ASSERT_EQ(pushes.size(), 1);
    QByteArray body = pushes[0].body;
    // The device id, its key and the playlist id are given out at run time, so fixed marks replace
    // them before the comparison.
    body.replace(b->id().toUtf8(), "B").replace(m_service.keyOf(b->id()).toUtf8(), "KEY").replace(onB.toUtf8(), "P");
    // The comparison is byte for byte, so the order of fields within a row, the order of rows and
    // the written defaults such as position 0 are all part of what is checked. Adding a field to
    // the push means changing this text.
    EXPECT_EQ(body.toStdString(),
              R"({"device_id":"B","device_key":"KEY","action":"push","state":{"favourites":[)"
              R"({"profile_id":"default","content_type":"channel","content_id":"c1","playlist_id":"P","added_at":20,"is_adult":false,"position":0},)"
              R"({"profile_id":"default","content_type":"movie","content_id":"m1","playlist_id":"P","added_at":10,"is_adult":false,"position":0},)"
              R"({"profile_id":"default","content_type":"series","content_id":"s1","playlist_id":"P","added_at":30,"is_adult":false,"position":0}],)"
              R"("groups":[{"id":"g1","profile_id":"default","content_type":"channel","name":"Sports","position":0,"created_at":4},)"
              R"({"id":"g2","profile_id":"default","content_type":"movie","name":"Night","position":0,"created_at":5}],)"
              R"("group_members":[{"group_id":"g1","content_id":"c9","playlist_id":"P","added_at":8,"is_adult":false,"position":0},)"
              R"({"group_id":"g2","content_id":"m9","playlist_id":"P","added_at":7,"is_adult":false,"position":0}],)"
              R"("hidden":[{"content_type":"channel","content_id":"c5","playlist_id":"P"}]}})");
    EXPECT_TRUE(log.lines().contains(QStringLiteral("XSYNC pruned 1 orphaned row(s)")));
}

TEST_F(SyncEngineTest, AFailingPushIsOwedUpToTheServiceCeilingOnly)
{
    CategoryLog log("zv.sync");
    // The fault is used up by the first push, so the second one below is refused by the service
    // itself, for its size.
    fault(*b, "device-sync", "push", 1);
    b->favourite(QStringLiteral("F"), onB);
    EXPECT_FALSE(runTask(SyncPush::push(b->device.db, b->repo, b->prefs)));
    EXPECT_TRUE(log.lines().contains(QStringLiteral("XSYNC push failed (1 rows) — retried next tick")));

    QStringList ids;
    // With the favourite F these 4000 hidden ids make 4001 rows, one over the ceiling.
    for (int i = 0; i < 4000; ++i)
        ids << QString::number(i);
    b->prefs.setStringList(QStringLiteral("hidden_channels"), ids);
    // True here means that nothing is owed, not that the rows arrived. Sending the same state
    // again would be refused again, so a push over the ceiling ends without a retry; 4000 rows is
    // the last size that still gets one.
    EXPECT_TRUE(runTask(SyncPush::push(b->device.db, b->repo, b->prefs))) << "4001 rows are refused and not owed";
    EXPECT_TRUE(log.lines().contains(QStringLiteral("XSYNC push failed (4001 rows) — over the server ceiling, not retried")));
    EXPECT_TRUE(CrossDeviceSync::pushStillOwed(4000));
    EXPECT_FALSE(CrossDeviceSync::pushStillOwed(4001));
}

TEST_F(SyncEngineTest, TombstonesGoInBatchesAndAFailedBatchKeepsTheKindWhole)
{
    // 450 records of one kind take three calls of at most 200. The hidden record is a second kind,
    // there to show that one kind's failure does not hold up another.
    for (int i = 0; i < 450; ++i)
        runTask(b->pending.add(QStringLiteral("favourite"), QStringLiteral("channel"), QString::number(i), onB));
    runTask(b->pending.add(QStringLiteral("hidden"), QStringLiteral("channel"), QStringLiteral("h"), QString()));
    // Lets one remove call through and fails the next, so the kind breaks off partway and not at
    // its start.
    fault(*b, "device-remove", "remove", 1, 1);
    CategoryLog log("zv.sync");

    EXPECT_FALSE(runTask(SyncPush::flushPendingDeletions(b->repo, b->pending)));
    EXPECT_TRUE(log.lines().contains(QStringLiteral("XSYNC tombstones: 1 kind(s) published, 1 kept for the next pass (favourite)")))
        << log.lines().join(u'\n').toStdString();
    // All 450 are still queued, not just those of the failed batch: a kind leaves the queue as a
    // whole once its last batch is taken.
    const QList<PendingKind> left = runTask(b->pending.peek());
    ASSERT_EQ(left.size(), 1);
    EXPECT_EQ(left[0].kind, QStringLiteral("favourite"));
    EXPECT_EQ(left[0].tombstones.size(), 450);

    m_service.clearCalls();
    EXPECT_TRUE(runTask(SyncPush::flushPendingDeletions(b->repo, b->pending)));
    QList<int> batches;
    for (const ServiceCall &call : callsOf(*b, "remove"))
        batches << int(call.json().value(QLatin1String("items")).toArray().size());
    EXPECT_EQ(batches, (QList<int>{200, 200, 50})) << "sent whole again, the first batch too";
    EXPECT_TRUE(log.lines().last().startsWith(QStringLiteral("XSYNC tombstones published — 450 (removed ")));
    EXPECT_TRUE(runTask(b->pending.peek()).isEmpty());
    // True again means nothing is left to deliver. The call count stays at 3, so an empty queue
    // costs no request.
    EXPECT_TRUE(runTask(SyncPush::flushPendingDeletions(b->repo, b->pending))) << "an empty queue sends nothing";
    EXPECT_EQ(callsOf(*b, "remove").size(), 3);
}

// The device's own repository, except that the user removes one more favourite while the
// first removal is on its way.
class RemovingMeanwhile : public ZelvonetRepository
{
public:
    // Shares the device's own parts, so its requests carry the same identity as the normal
    // repository's. The queue is held by reference and has to outlive this object.
    RemovingMeanwhile(ServiceDevice &d, Clock &clock, PendingDeletions &pending)
        : ZelvonetRepository(d.api, d.devices, d.db, &d.secure, clock), m_pending(pending)
    {
    }
    QCoro::Task<std::optional<int>> syncRemove(QString kind, QList<Tombstone> items) override
    {
        // Calling the base starts the request before the new tombstone is queued. Queued first, it
        // would be an ordinary record waiting before delivery and not one that arrives in the
        // middle of it.
        auto sending = ZelvonetRepository::syncRemove(kind, items);
        // Only the first removal adds a record; later calls on the same object pass straight
        // through.
        if (!m_done) {
            m_done = true;
            runTask(m_pending.add(QStringLiteral("favourite"), QStringLiteral("channel"), QStringLiteral("2"), items[0].text(QStringLiteral("playlist_id"))));
        }
        co_return co_await std::move(sending);
    }

private:
    PendingDeletions &m_pending;
    bool m_done = false;
};

TEST_F(SyncEngineTest, ATombstoneQueuedDuringDeliveryKeepsItsKindAndHoldsThePass)
{
    runTask(b->pending.add(QStringLiteral("favourite"), QStringLiteral("channel"), QStringLiteral("1"), onB));
    const auto repo = std::make_shared<RemovingMeanwhile>(b->device, m_clock, b->pending);
    // Tombstone "1" is sent while "2" joins the same kind. Clearing the kind after the delivery
    // would lose "2", so the queue keeps both and the pass counts as held.
    const SyncOutcome outcome = runTask(b->engine.run(b->device.db, repo));

    EXPECT_FALSE(outcome.pulled);
    EXPECT_EQ(b->engine.heldPasses(), 1);
    const QList<PendingKind> left = runTask(b->pending.peek());
    ASSERT_EQ(left.size(), 1);
    EXPECT_EQ(left[0].tombstones.size(), 2);
    // Goes through the device's ordinary repository, which adds nothing during the send, so the
    // queue can empty.
    EXPECT_TRUE(b->pass().pulled) << "the next pass delivers both";
    EXPECT_TRUE(runTask(b->pending.peek()).isEmpty());
}

// One answer to the "since" call and what applying it must leave on the device. arrange and check
// may be empty; the test looks before it calls them.
struct DeletionCase
{
    const char *name;
    std::function<void(Peer &)> arrange;
    // 0 means that no cursor is stored at all, not that a zero is stored.
    qint64 storedCursor;
    const char *answer; // what "since" answers
    // The number applyDeletions returns. A history record counts even with no such row here, while
    // a favourite without its playlist id or a record of an unknown kind does not.
    int removed;
    // Without deletions the cursor only goes up: stored 50 stays 50 on an answer of 20 and becomes
    // 60 on 60. With deletions the answer's cursor is taken even when lower, as in 50 to 3.
    qint64 cursorAfter;
    std::function<void(Peer &)> check;
};

// The parameter is an index into deletionCases(), and each case gets a fixture of its own.
class SyncDeletionCases : public SyncEngineTest, public ::testing::WithParamInterface<qsizetype>
{
};

const QList<DeletionCase> &deletionCases()
{
    // Built on the first call, which comes when the suite below is registered, before any test
    // runs. The lambdas therefore only describe work and touch no fixture until a test calls them.
    static const QList<DeletionCase> cases{
        {"no deletions and a lower cursor keep the stored cursor", {}, 50, R"({"cursor":20,"deletions":[]})", 0, 50, {}},
        {"no deletions and a higher cursor raise it", {}, 50, R"({"cursor":60,"deletions":[]})", 0, 60, {}},
        {"with deletions, a lower cursor is stored",
         [](Peer &p) { p.favourite(QStringLiteral("1"), QStringLiteral("pl")); }, 50,
         R"({"cursor":3,"deletions":[{"kind":"favourite","content_type":"channel","content_id":"1","playlist_id":"pl"}]})", 1, 3,
         [](Peer &p) { EXPECT_TRUE(p.favourites().isEmpty()); }},
        {"a favourite without a playlist id is ignored", [](Peer &p) { p.favourite(QStringLiteral("1"), QStringLiteral("pl")); }, 0,
         R"({"cursor":4,"deletions":[{"kind":"favourite","content_type":"channel","content_id":"1"}]})", 0, 4,
         [](Peer &p) { EXPECT_EQ(p.favourites(), QStringList{QStringLiteral("1@pl")}); }},
        {"a hidden one without a playlist id shows the unscoped list's id again",
         [](Peer &p) {
             // Id 7 is hidden twice, in the unscoped list and in that of playlist "pl". The
             // deletion names no playlist, so it may take 7 out of the first list only, and 8 has
             // to stay.
             p.prefs.setStringList(QStringLiteral("hidden_channels"), {QStringLiteral("7"), QStringLiteral("8")});
             p.prefs.setStringList(QStringLiteral("hidden_channels::pl"), {QStringLiteral("7")});
         },
         0, R"({"cursor":5,"deletions":[{"kind":"hidden","content_type":"channel","content_id":"7"}]})", 1, 5,
         [](Peer &p) {
             EXPECT_EQ(p.prefs.getStringList(QStringLiteral("hidden_channels")), QStringList{QStringLiteral("8")});
             EXPECT_EQ(p.prefs.getStringList(QStringLiteral("hidden_channels::pl")), QStringList{QStringLiteral("7")});
         }},
        {"a group goes whatever the case of its name, members first",
         [](Peer &p) {
             runTask(p.db().upsertMediaGroup({.id = QStringLiteral("g1"), .profileId = kEngineProfile, .contentType = QStringLiteral("channel"),
                                              .name = QStringLiteral("Sports"), .createdAt = qint64(1)}));
             runTask(p.db().upsertMediaGroup({.id = QStringLiteral("g2"), .profileId = kEngineProfile, .contentType = QStringLiteral("channel"),
                                              .name = QStringLiteral("News"), .createdAt = qint64(1)}));
             // The member is there to show that deleting the group takes its rows along; the
             // answer spells the name "SPORTS" while the row says "Sports".
             runTask(p.db().addGroupMember({.groupId = QStringLiteral("g1"), .contentId = QStringLiteral("9"),
                                            .playlistId = QStringLiteral("pl"), .addedAt = 1}));
         },
         0, R"({"cursor":6,"deletions":[{"kind":"group","content_type":"channel","content_id":"SPORTS"}]})", 1, 6,
         [](Peer &p) {
             EXPECT_EQ(p.groups(), QStringList{QStringLiteral("News")});
             EXPECT_TRUE(runTask(p.db().groupMembersFor(QStringLiteral("g1"))).isEmpty());
         }},
        {"a member leaves every group of that name",
         [](Peer &p) {
             // The answer finds this group by group_key "night", regardless of case. Its second
             // record has an unknown kind, which adds nothing to the count and does not keep the
             // cursor from reaching 7.
             runTask(p.db().upsertMediaGroup({.id = QStringLiteral("g1"), .profileId = kEngineProfile, .contentType = QStringLiteral("movie"),
                                              .name = QStringLiteral("Night"), .createdAt = qint64(1)}));
             runTask(p.db().addGroupMember({.groupId = QStringLiteral("g1"), .contentId = QStringLiteral("9"),
                                            .playlistId = QStringLiteral("pl"), .addedAt = 1}));
             runTask(p.db().addGroupMember({.groupId = QStringLiteral("g1"), .contentId = QStringLiteral("10"),
                                            .playlistId = QStringLiteral("pl"), .addedAt = 2}));
         },
         0,
         R"({"cursor":7,"deletions":[{"kind":"group_member","content_type":"movie","content_id":"9","playlist_id":"pl","group_key":"night"},
             {"kind":"radio","content_type":"x","content_id":"1","playlist_id":"pl"}]})",
         1, 7,
         [](Peer &p) {
             const QList<MediaGroupMember> left = runTask(p.db().groupMembersFor(QStringLiteral("g1")));
             ASSERT_EQ(left.size(), 1);
             EXPECT_EQ(left[0].contentId, QStringLiteral("10"));
         }},
        {"a history record counts whether or not the row was here", {}, 0,
         R"({"cursor":8,"deletions":[{"kind":"history","content_type":"","content_id":"1","playlist_id":"pl","series_id":"s"}]})", 1, 8,
         {}},
    };
    return cases;
}

TEST_P(SyncDeletionCases, RemoteDeletionsAndTheCursor)
{
    const DeletionCase &c = deletionCases()[GetParam()];
    SCOPED_TRACE(c.name);
    if (c.arrange)
        c.arrange(*b);
    // Leaves the key absent for 0, so those cases also cover a device that has never stored a
    // cursor.
    if (c.storedCursor)
        b->prefs.setInt(SyncPush::kDeleteCursorKey, c.storedCursor);
    // Replaces whatever the service would say on this path with the case's text, so no second
    // device has to make the deletion.
    m_service.setAnswerText(QStringLiteral("device-remove"), QByteArray(c.answer));

    EXPECT_EQ(runTask(SyncPush::applyDeletions(b->device.db, b->repo, b->prefs)), std::optional<int>(c.removed));
    EXPECT_EQ(b->prefs.getInt(SyncPush::kDeleteCursorKey).value_or(0), c.cursorAfter);
    if (c.check)
        c.check(*b);
}

// Range leaves out its end, so the indices run from 0 to size minus 1 and a new case is picked up
// without a change here.
INSTANTIATE_TEST_SUITE_P(Cases, SyncDeletionCases, ::testing::Range(qsizetype(0), deletionCases().size()));

TEST_F(SyncEngineTest, DeletionsNotFetchedKeepTheCursorSkipThePushAndLeaveThePassDirty)
{
    b->prefs.setInt(SyncPush::kDeleteCursorKey, 9);
    b->favourite(QStringLiteral("F"), onB);
    ASSERT_TRUE(b->device.sync.dirty());
    // Fails one "since" call, so the first pass meets the fault and the second does not.
    fault(*b, "device-remove", "since", 1);

    EXPECT_TRUE(b->pass().pulled) << "the pull still runs: it only adds";
    // Without the list of deletions b cannot know whether other devices removed rows it still
    // holds, and a push could send those back. The signal stays dirty so that the skipped push is
    // made up for later.
    EXPECT_EQ(calls(*b, "push"), 0);
    EXPECT_TRUE(b->device.sync.dirty());
    // A cursor moved without an answer would pass over the deletions that were not fetched.
    EXPECT_EQ(b->prefs.getInt(SyncPush::kDeleteCursorKey), 9);

    b->pass();
    EXPECT_EQ(calls(*b, "push"), 1);
    EXPECT_FALSE(b->device.sync.dirty());
}

TEST_F(SyncEngineTest, TheStyleMapIsSentOnlyWhenItDiffersFromTheSavedOne)
{
    runTask(setPlaylistColour(onB, 3, b->prefs));
    // "elsewhere" is no playlist in b's database. Its style is sent all the same, but without a
    // name, as there is no row to take one from.
    runTask(setPlaylistIcon(QStringLiteral("elsewhere"), 4, b->prefs));
    runTask(SyncPush::pushPlaylistStyles(b->device.db, b->repo, b->prefs));
    const QList<ServiceCall> sent = callsOf(*b, "playlist_style", QStringLiteral("device-sync"));
    ASSERT_EQ(sent.size(), 1);
    // QJsonObject keeps its keys sorted, so "elsewhere" comes before the "zelvonet-" id whatever
    // the order in which the styles were set.
    EXPECT_EQ(QJsonDocument(sent[0].json().value(QLatin1String("styles")).toObject()).toJson(QJsonDocument::Compact).toStdString(),
              QStringLiteral(R"({"elsewhere":{"colour":null,"icon":4},"%1":{"colour":3,"icon":null,"name":"Home line"}})")
                  .arg(onB)
                  .toStdString());

    runTask(SyncPush::pushPlaylistStyles(b->device.db, b->repo, b->prefs));
    EXPECT_EQ(callsOf(*b, "playlist_style", QStringLiteral("device-sync")).size(), 1) << "unchanged: not sent";

    runTask(setPlaylistColour(onB, 5, b->prefs));
    fault(*b, "device-sync", "playlist_style", 1);
    runTask(SyncPush::pushPlaylistStyles(b->device.db, b->repo, b->prefs));
    runTask(SyncPush::pushPlaylistStyles(b->device.db, b->repo, b->prefs));
    // One call from before, the failed one and its repeat make three. The map counts as sent only
    // after the service has taken it, so a failure leaves the difference in place for the next
    // call.
    EXPECT_EQ(callsOf(*b, "playlist_style", QStringLiteral("device-sync")).size(), 3) << "not saved: sent again";
    runTask(SyncPush::pushPlaylistStyles(b->device.db, b->repo, b->prefs));
    EXPECT_EQ(callsOf(*b, "playlist_style", QStringLiteral("device-sync")).size(), 3);
}

TEST_F(SyncEngineTest, AFailingStepEndsThePassCleanly)
{
    // A synced hidden key that holds no list fails the push's read: the pass fails, logged,
    // and the next one starts afresh.
    b->prefs.setString(QStringLiteral("hidden_channels"), QStringLiteral("not a list"));
    CategoryLog log("zv.sync");
    // An empty outcome is all the caller sees of the failure. Both flags have to be down
    // afterwards: with running() left up the next run would return at once, and with applying()
    // left up user changes would stay unannounced.
    EXPECT_EQ(b->pass(), SyncOutcome{});
    EXPECT_FALSE(b->engine.running());
    EXPECT_FALSE(b->device.sync.applying());
    EXPECT_EQ(log.lines().filter(QStringLiteral("XSYNC skipped: ")).size(), 1);
    // The push comes before the pull, so a failure in its read ends the pass before anything is
    // fetched.
    EXPECT_EQ(calls(*b, "pull"), 0);

    b->prefs.remove(QStringLiteral("hidden_channels"));
    EXPECT_TRUE(b->pass().pulled);
}

} // namespace
} // namespace zv::test
