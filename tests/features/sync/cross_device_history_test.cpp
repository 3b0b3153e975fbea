// Watch history between two devices of one account: each with its own database file,
// preferences file and keychain, on the service stand-in over loopback, on a fake clock.

#include "features/sync/cross_device_history.h"

#include "core/prefs/preferences_store.h"
#include "core/reactive/provider_container.h"
#include "data/pending_deletions.h"
#include "features/sync/sync_engine.h"
#include "state/active_content.h"
#include "state/cross_device_history.h"
#include "state/state_spine.h"
#include "support/category_log.h"
#include "support/maker_service_standin.h"
#include "support/run_task.h"
#include "support/service_device.h"

#include <QJsonArray>

namespace zv::test {
namespace {

using namespace std::chrono_literals;

const QString kProfile = QStringLiteral("default");
// In milliseconds, as the local rows are. It is a whole number of seconds, so the division by 1000
// for the service's times loses nothing.
constexpr qint64 kStart = 1'700'000'000'000;

// A device with its history as start-up builds it for a container, and a container over it
// for the calls that take one.
struct HistoryPeer
{
    // The repository pointer has an empty deleter, since the device owns the object. The history
    // gets the database and repository through functions that hold their own shared pointers, but
    // prefs, pending and clock as raw pointers, which must outlive it.
    HistoryPeer(FakeClock &clock, const QString &hardware, bool registered = true)
        : device(clock, hardware)
        , prefs(device.dir.filePath(QStringLiteral("prefs.json")))
        , pending(prefs)
        , repo(device.repo.get(), [](ZelvonetRepository *) {})
        , history(std::make_shared<HistorySync>(CrossDeviceHistoryParts{
              .prefs = &prefs,
              .pending = &pending,
              .clock = &clock,
              .database = [db = device.db] { return db; },
              .repository = [repo = repo] { return repo; }}))
        , engine(SyncEngineParts{.prefs = &prefs, .pending = &pending, .clock = &clock})
    {
        // Registration gives the device the key that pushes and pulls need. It is finished here,
        // so that a test can link the peers by their ids straight after construction.
        if (registered)
            runTask(device.repo->ensureRegistered());
        // The container is given this peer's own database, preferences, keychain and history, so
        // calls through providers and direct calls on the members act on the same state.
        container = std::make_unique<ProviderContainer>(std::vector<Override>{
            appDatabaseProvider.overrideWithValue(device.db),
            preferencesStoreProvider.overrideWithValue(&prefs),
            secureStorageProvider.overrideWithValue(&device.secure),
            crossDeviceHistoryPusherProvider.overrideWithValue(std::static_pointer_cast<CrossDeviceHistory>(history)),
        });
    }
    ~HistoryPeer()
    {
        // A pull starts a push beside it that the test does not wait for; it must end while
        // the device it talks through is still there.
        waitUntil([&] { return !history->pushRunning(); });
        container->dispose();
    }

    AppDatabase &db() { return *device.db; }
    QString id() { return device.id(); }
    ProviderContainer &c() { return *container; }

    // Writes straight into the local database and starts no push; a test decides when one runs.
    // atMs sets the row's place in the history and is what the watermark is compared with.
    void watched(const QString &type, const QString &id, const QString &playlist, qint64 atMs,
                 std::optional<QString> series = std::nullopt)
    {
        runTask(db().upsertHistory({.profileId = kProfile, .contentType = type, .contentId = id, .seriesId = series,
                                    .playlistId = playlist, .positionSeconds = 600, .watchedAt = atMs}));
    }
    // Each entry reads content@playlist, which tells apart the same content in two playlists.
    // Sorting makes comparisons independent of watch order.
    QStringList historyIds()
    {
        QStringList ids;
        for (const WatchHistoryData &row : runTask(db().recentHistory(kProfile, 1000)))
            ids << row.contentId + QLatin1Char('@') + row.playlistId;
        ids.sort();
        return ids;
    }
    // The watch time, in milliseconds, of the newest row the service has accepted; empty until a
    // first push succeeds.
    std::optional<qint64> watermark() { return prefs.getInt(HistorySync::kWatermarkKey); }

    // The order of these members matters. The preferences file lies in the device's directory, and
    // history and engine point at prefs and pending, so each must be built after what it uses.
    // Destruction runs in reverse: container first, device last.
    ServiceDevice device;
    PreferencesStore prefs;
    PendingDeletions pending;
    std::shared_ptr<ZelvonetRepository> repo;
    std::shared_ptr<HistorySync> history;
    SyncEngine engine;
    std::unique_ptr<ProviderContainer> container;
};

// Two linked devices, a and b, share one service and one clock, so advancing the clock moves both.
// Each has the same account playlist under its own id, which lets the tests see whether ids are
// translated.
class CrossDeviceHistoryTest : public ServiceDeviceTest
{
protected:
    void SetUp() override
    {
        ServiceDeviceTest::SetUp();
        a = std::make_unique<HistoryPeer>(m_clock, hardware('a'));
        b = std::make_unique<HistoryPeer>(m_clock, hardware('b'));
        m_service.link(a->id(), b->id());
        m_service.setDeviceFields(b->id(), {{QStringLiteral("name"), QStringLiteral("Lounge TV")}});
        // The account playlist's number is known once A has added it, and B's id for the list is
        // made from that number. A keeps its own name for it, a-list.
        const qint64 shared = m_service.addAccountPlaylist(a->id(), QStringLiteral("a-list"), QStringLiteral("Home line"));
        onB = QStringLiteral("zelvonet-%1").arg(shared);
        runTask(a->db().upsertPlaylist({.id = QStringLiteral("a-list"), .name = QStringLiteral("Home line"), .type = QStringLiteral("m3u"), .createdAt = qint64(1)}));
        runTask(b->db().upsertPlaylist({.id = onB, .name = QStringLiteral("Home line"), .type = QStringLiteral("m3u"), .createdAt = qint64(1)}));
    }
    void TearDown() override
    {
        // The peers go before the base class is torn down, because their destructors may still
        // wait for a push that needs the service.
        b.reset();
        a.reset();
        ServiceDeviceTest::TearDown();
    }

    // The history.php calls of one device with the action named.
    QList<QJsonObject> historyCalls(HistoryPeer &peer, const char *action)
    {
        // Both peers talk to one service and both actions use one endpoint, so a call is matched
        // by device id and by action.
        QList<QJsonObject> out;
        for (const ServiceCall &call : m_service.calls(QStringLiteral("history"))) {
            const QJsonObject body = call.json();
            if (body.value(QLatin1String("device_id")).toString() == peer.id()
                && body.value(QLatin1String("action")).toString() == QLatin1String(action))
                out.append(body);
        }
        return out;
    }
    // Keeps the order of the rows as sent, so a test can check that the newest comes first.
    static QStringList sentIds(const QJsonObject &push)
    {
        QStringList ids;
        for (const QJsonValue &row : push.value(QLatin1String("rows")).toArray())
            ids << row.toObject().value(QLatin1String("content_id")).toString();
        return ids;
    }

    std::unique_ptr<HistoryPeer> a;
    std::unique_ptr<HistoryPeer> b;
    QString onB; // the shared playlist's id on B
};

TEST_F(CrossDeviceHistoryTest, AnUnforcedPushWithinTheSpacingArrangesOneDeferredPush)
{
    a->watched(QStringLiteral("channel"), QStringLiteral("2"), QStringLiteral("a-list"), kStart);
    // This push starts the spacing that the following calls run into.
    EXPECT_EQ(runTask(a->history->push()), 1) << "the first push after start is never throttled";

    m_clock.advanceMs(30'000);
    a->watched(QStringLiteral("channel"), QStringLiteral("3"), QStringLiteral("a-list"), kStart + 30'000);
    EXPECT_EQ(runTask(a->history->push()), 0);
    EXPECT_TRUE(a->history->deferredPushWaiting());
    // A second call inside the spacing must join the push already waiting; the count at the end of
    // the test shows that it did.
    EXPECT_EQ(runTask(a->history->push()), 0);
    EXPECT_EQ(historyCalls(*a, "push").size(), 1);

    // The clock now stands 120 s after the first push and 90 s after the call that was held back.
    // One second more, 91 s after that call, lets the deferred push go.
    m_clock.advanceMs(90'000);
    // Gives the event loop a turn, so that a push released too early would be counted.
    spin(20);
    EXPECT_EQ(historyCalls(*a, "push").size(), 1) << "not before 91 s";
    m_clock.advanceMs(1'000);
    // Waits for the push to end as well as for its call to arrive, since the result is handled
    // after the request is seen.
    ASSERT_TRUE(waitUntil([&] { return historyCalls(*a, "push").size() == 2 && !a->history->pushRunning(); }));
    // Row 2 is behind the watermark by now, so the deferred push carries just the row that came
    // later.
    EXPECT_EQ(sentIds(historyCalls(*a, "push").last()), QStringList{QStringLiteral("3")});
    EXPECT_FALSE(a->history->deferredPushWaiting());

    m_clock.advanceMs(300'000);
    spin(20);
    EXPECT_EQ(historyCalls(*a, "push").size(), 2) << "the calls meanwhile arranged one push, not two";
}

TEST_F(CrossDeviceHistoryTest, AForcedPushWhileOneRunsGetsThatPushsResult)
{
    a->watched(QStringLiteral("movie"), QStringLiteral("m1"), QStringLiteral("a-list"), kStart);
    a->watched(QStringLiteral("movie"), QStringLiteral("m2"), QStringLiteral("a-list"), kStart + 1);
    // The push runs up to its first wait as soon as it is called, so it is already under way on
    // the next line, before anything awaits it.
    auto first = a->history->push();
    ASSERT_TRUE(a->history->pushRunning());
    // Force skips the throttle but does not start a second push beside a running one: both tasks
    // yield 2 from a single request.
    auto forced = a->history->push(true);
    EXPECT_EQ(runTask(std::move(first)), 2);
    EXPECT_EQ(runTask(std::move(forced)), 2);
    EXPECT_EQ(historyCalls(*a, "push").size(), 1);

    // Finished, a forced push goes at once, throttle or not.
    a->watched(QStringLiteral("movie"), QStringLiteral("m3"), QStringLiteral("a-list"), kStart + 2);
    EXPECT_EQ(runTask(a->history->push(true)), 1);
}

TEST_F(CrossDeviceHistoryTest, OnlyTheNewestRowsGoAndTheWatermarkPassesTheRest)
{
    // Row i was watched i seconds after the start, so 249 is the newest and 0 the oldest.
    for (int i = 0; i < 250; ++i)
        a->watched(QStringLiteral("channel"), QString::number(i), QStringLiteral("a-list"), kStart + i * 1000);
    // One push takes at most 200 rows, newest first: 249 down to 50.
    EXPECT_EQ(runTask(a->history->push()), 200);
    const QStringList sent = sentIds(historyCalls(*a, "push").first());
    ASSERT_EQ(sent.size(), 200);
    EXPECT_EQ(sent.first(), QStringLiteral("249"));
    EXPECT_EQ(sent.last(), QStringLiteral("50"));
    // The service gets whole seconds, while the watermark below stays in milliseconds.
    EXPECT_EQ(historyCalls(*a, "push").first().value(QLatin1String("rows")).toArray().first().toObject().value(QLatin1String("watched_at")),
              QJsonValue(qint64(kStart / 1000 + 249)));
    // The watermark jumps to the newest row sent, which puts rows 0 to 49 behind it although they
    // did not go.
    EXPECT_EQ(a->watermark(), kStart + 249'000);

    CategoryLog log("zv.sync");
    // Forced, so that the 0 comes from having nothing new and not from the throttle.
    EXPECT_EQ(runTask(a->history->push(true)), 0);
    EXPECT_EQ(historyCalls(*a, "push").size(), 1) << "the 50 older rows are never sent";
    EXPECT_TRUE(log.lines().contains(QStringLiteral("XDEV push — nothing new (200 row(s) held, watermark %1)").arg(kStart + 249'000)))
        << log.lines().join(QLatin1Char('\n')).toStdString();
}

TEST_F(CrossDeviceHistoryTest, ARefusedPushKeepsTheWatermarkAndTheNextCallSendsTheSameRows)
{
    a->watched(QStringLiteral("movie"), QStringLiteral("m1"), QStringLiteral("a-list"), kStart);
    a->watched(QStringLiteral("channel"), QStringLiteral("7"), QStringLiteral("a-list"), kStart + 1);
    // The answer says ok but reports no saved rows. That counts as a refusal, so the push returns
    // 0.
    m_service.setAnswer(QStringLiteral("history"), {{QStringLiteral("ok"), true}, {QStringLiteral("saved"), 0}});
    CategoryLog log("zv.sync");
    EXPECT_EQ(runTask(a->history->push()), 0);
    // No watermark is written at all; the log line shows the missing value as 0.
    EXPECT_FALSE(a->watermark().has_value());
    EXPECT_TRUE(log.lines().contains(QStringLiteral("XDEV push REFUSED — 2 row(s) offered (1 channel, 1 movie), 0 saved; watermark stays at 0")))
        << log.lines().join(QLatin1Char('\n')).toStdString();

    m_service.clearAnswer(QStringLiteral("history"));
    // The clock has not moved since the refusal and the call is not forced, so this shows that a
    // refused push does not start the spacing.
    EXPECT_EQ(runTask(a->history->push()), 2) << "not throttled";
    const QList<QJsonObject> pushes = historyCalls(*a, "push");
    ASSERT_EQ(pushes.size(), 2);
    // The stored rows did not change in between, and the retry offers the very same list.
    EXPECT_EQ(pushes[0].value(QLatin1String("rows")), pushes[1].value(QLatin1String("rows")));
    EXPECT_EQ(a->watermark(), kStart + 1);
}

TEST_F(CrossDeviceHistoryTest, WithoutADeviceKeyNothingIsSentOrPulled)
{
    // Registration is answered with ok but without a key, so even an attempt to register on the
    // way leaves the device without one.
    m_service.setAnswer(QStringLiteral("register"), {{QStringLiteral("ok"), true}});
    HistoryPeer lone(m_clock, hardware('c'), false);
    lone.watched(QStringLiteral("movie"), QStringLiteral("m1"), QStringLiteral("own"), kStart);
    EXPECT_EQ(runTask(lone.history->push()), 0);
    // The row must stay ahead of the watermark, so that it can still go once the device has a key.
    EXPECT_FALSE(lone.watermark().has_value());
    {
        CategoryLog log("zv.service");
        EXPECT_TRUE(runTask(lone.history->pull()).isEmpty());
        EXPECT_TRUE(log.lines().contains(QStringLiteral("XHIST pull skipped - not registered (no device key)")));
    }
    EXPECT_TRUE(historyCalls(lone, "push").isEmpty());
    EXPECT_TRUE(historyCalls(lone, "pull").isEmpty());
}

TEST_F(CrossDeviceHistoryTest, APullGivesTheOtherDevicesRowsInThisDevicesTerms)
{
    b->watched(QStringLiteral("channel"), QStringLiteral("2"), onB, kStart + 5'000);
    // Older than the channel above, so it has to come second in the pulled list.
    b->watched(QStringLiteral("episode"), QStringLiteral("e1"), onB, kStart, QStringLiteral("S"));
    EXPECT_EQ(runTask(b->history->push()), 2);
    a->watched(QStringLiteral("movie"), QStringLiteral("own"), QStringLiteral("a-list"), kStart);

    CategoryLog log("zv.service");
    const QList<RemoteHistoryRow> rows = runTask(a->history->pull());
    // A's own movie is not among them: a pull returns what the other devices watched.
    ASSERT_EQ(rows.size(), 2);
    EXPECT_EQ(rows[0].contentId, QStringLiteral("2"));
    // B sent the row under its own id for the shared list; A gets it back under a-list, the id its
    // own database knows.
    EXPECT_EQ(rows[0].playlistId, QStringLiteral("a-list"));
    EXPECT_EQ(rows[0].deviceName, QStringLiteral("Lounge TV"));
    // Remote rows carry seconds, unlike local ones: 5'000 ms after the start becomes 5.
    EXPECT_EQ(rows[0].watchedAt, kStart / 1000 + 5);
    EXPECT_EQ(rows[1].seriesId, QStringLiteral("S"));
    EXPECT_TRUE(log.lines().contains(QStringLiteral("XHIST pulled 2 row(s) as ") + a->id()));
    EXPECT_TRUE(waitUntil([&] { return historyCalls(*a, "push").size() == 1; })) << "a pull starts a push beside it";
}

TEST_F(CrossDeviceHistoryTest, ARowWithANumberThatIsNoNumberFailsTheWholePull)
{
    // The first row is valid, yet it is not returned either: one bad watched_at discards the whole
    // answer instead of giving a partial history.
    m_service.setAnswerText(QStringLiteral("history"),
                            R"({"ok":true,"rows":[{"content_id":"1","watched_at":5},{"content_id":"2","watched_at":"x"}]})");
    CategoryLog log("zv.service");
    EXPECT_TRUE(runTask(a->history->pull()).isEmpty());
    const QStringList lines = log.lines();
    EXPECT_TRUE(std::any_of(lines.begin(), lines.end(),
                            [](const QString &line) { return line.startsWith(QStringLiteral("XHIST pull FAILED: ")); }))
        << lines.join(QLatin1Char('\n')).toStdString();
}

TEST_F(CrossDeviceHistoryTest, RenewalsFollowThePullsAge)
{
    ProviderContainer &c = a->c();
    EXPECT_TRUE(crossDevicePullIsStale(c)) << "never pulled";
    // Listening builds the provider, which makes the first pull. The subscription is held to the
    // end of the test, so a refresh has a listener to pull for.
    auto listening = c.listen(crossDeviceHistoryProvider, [](const auto *, const auto &) {});
    ASSERT_TRUE(waitUntil([&] { return !c.read(crossDeviceHistoryProvider).isLoading(); }));
    ASSERT_EQ(historyCalls(*a, "pull").size(), 1);

    // The limit is inclusive: at 59 s the refresh does nothing, and at exactly 60 s it pulls
    // again.
    m_clock.advanceMs(59'000);
    refreshCrossDeviceHistoryIfStale(c);
    spin(20);
    EXPECT_EQ(historyCalls(*a, "pull").size(), 1) << "59 s old is fresh";
    m_clock.advanceMs(1'000);
    refreshCrossDeviceHistoryIfStale(c);
    EXPECT_TRUE(waitUntil([&] { return historyCalls(*a, "pull").size() == 2; })) << "60 s old is stale";
    // Staleness clears once the new pull has come in, so it has to be waited for.
    EXPECT_TRUE(waitUntil([&] { return !crossDevicePullIsStale(c); }));
}

TEST_F(CrossDeviceHistoryTest, ARefreshNowGivesUpAfterTwoSecondsAndThePullSettlesLater)
{
    ProviderContainer &c = a->c();
    auto listening = c.listen(crossDeviceHistoryProvider, [](const auto *, const auto &) {});
    // The first pull must settle before the fault is set, so that the stalled one is the refresh.
    ASSERT_TRUE(waitUntil([&] { return !c.read(crossDeviceHistoryProvider).isLoading(); }));

    ServiceFault stalled;
    stalled.delayMs = kForever;
    // Limited to pulls, so a push started beside one is still answered.
    stalled.action = QStringLiteral("pull");
    m_service.setFault(QStringLiteral("history"), stalled);
    bool returned = false;
    // The lambda captures nothing and takes pointers as arguments. The closure is gone after this
    // statement while the coroutine still runs: arguments live in its frame, captures would not.
    auto refreshing = [](ProviderContainer *c, FakeClock *clock, bool *done) -> QCoro::Task<void> {
        co_await refreshCrossDeviceHistoryNow(*c, *clock);
        *done = true;
    }(&c, &m_clock, &returned);
    // The two seconds count from when the refresh goes to sleep on the fake clock; advancing
    // before that would not shorten its wait.
    ASSERT_TRUE(waitUntil([&] { return m_clock.pendingSleeps() > 0; }));
    m_clock.advanceMs(1'900);
    spin(20);
    EXPECT_FALSE(returned);
    // 1'900 ms and these 100 ms make exactly the two seconds.
    m_clock.advanceMs(100);
    ASSERT_TRUE(waitUntil([&] { return returned; }));
    EXPECT_TRUE(c.read(crossDeviceHistoryProvider).isLoading()) << "the pull goes on in the background";

    // Moves time past the request's own timeout, which ends the stalled pull and lets the provider
    // settle.
    m_clock.advanceMs(std::chrono::duration_cast<std::chrono::milliseconds>(ZelvonetApi::kTimeout).count());
    EXPECT_TRUE(waitUntil([&] { return !c.read(crossDeviceHistoryProvider).isLoading(); }));
}

TEST_F(CrossDeviceHistoryTest, TheAccountsDevicesLeaveThisOneOut)
{
    const QList<AccountDevice> devices = runTask(a->c().read(accountDevicesProvider.future()));
    // Two devices are linked, and the one asking is missing from the answer.
    EXPECT_EQ(devices, (QList<AccountDevice>{{.name = QStringLiteral("Lounge TV"), .isSelf = false}}));
}

TEST_F(CrossDeviceHistoryTest, ASeriesRemovalTakesEveryEpisodeHereAndOnTheOtherDevice)
{
    for (HistoryPeer *peer : {a.get(), b.get()}) {
        const QString list = peer == a.get() ? QStringLiteral("a-list") : onB;
        peer->watched(QStringLiteral("episode"), QStringLiteral("e1"), list, kStart, QStringLiteral("S"));
        peer->watched(QStringLiteral("episode"), QStringLiteral("e2"), list, kStart + 1, QStringLiteral("S"));
        peer->watched(QStringLiteral("movie"), QStringLiteral("m1"), list, kStart + 2);
        runTask(peer->history->push());
    }
    // The same series id in another playlist. It must survive, since a removal applies to one
    // playlist.
    a->watched(QStringLiteral("episode"), QStringLiteral("e9"), QStringLiteral("elsewhere"), kStart, QStringLiteral("S"));
    const int revision = a->c().read(historyRemovalRevisionProvider);

    const QList<HistoryRemoval> removal{{QStringLiteral("series"), QStringLiteral("S"), QStringLiteral("a-list"), QStringLiteral("S")}};
    // Counts the local rows deleted, here e1 and e2, and not the entries of the removal list.
    EXPECT_EQ(runTask(removeHistoryRows(a->c(), removal)), 2);
    EXPECT_EQ(a->historyIds(), (QStringList{QStringLiteral("e9@elsewhere"), QStringLiteral("m1@a-list")}));
    // One step for the whole call, however many rows went.
    EXPECT_EQ(a->c().read(historyRemovalRevisionProvider), revision + 1);

    const QList<QJsonObject> logged = m_service.deletionLog();
    // The series goes out as a single deletion that names it, not as one for each episode.
    ASSERT_EQ(logged.size(), 1) << "one history deletion";
    EXPECT_EQ(logged[0].value(QLatin1String("kind")), QJsonValue(QStringLiteral("history")));
    EXPECT_EQ(logged[0].value(QLatin1String("series_id")), QJsonValue(QStringLiteral("S")));
    QStringList heldForB;
    for (const QJsonObject &row : m_service.historyOf(b->id()))
        heldForB << row.value(QLatin1String("content_id")).toString();
    EXPECT_EQ(heldForB, QStringList{QStringLiteral("m1")}) << "the service drops B's rows of the series too";
    for (const RemoteHistoryRow &row : runTask(a->history->pull()))
        EXPECT_NE(row.seriesId, QStringLiteral("S")) << "the next pull does not bring them back";

    // B learns of the deletion in its next sync pass, and its database loses e1 and e2 under B's
    // own id for the list.
    runTask(b->engine.run(b->device.db, b->repo));
    ASSERT_TRUE(waitUntil([&] { return b->historyIds() == QStringList{QStringLiteral("m1@") + onB}; }))
        << b->historyIds().join(QLatin1Char(' ')).toStdString();
}

TEST_F(CrossDeviceHistoryTest, ARemovalTheServiceDidNotTakeIsDeliveredByTheNextPass)
{
    b->watched(QStringLiteral("episode"), QStringLiteral("e1"), onB, kStart, QStringLiteral("S"));
    b->watched(QStringLiteral("channel"), QStringLiteral("2"), onB, kStart + 1);
    runTask(b->history->push());
    a->watched(QStringLiteral("episode"), QStringLiteral("e1"), QStringLiteral("a-list"), kStart, QStringLiteral("S"));
    // Fails one remove call, from A alone; later attempts get through.
    m_service.setFault(QStringLiteral("device-remove"),
                       ServiceFault{.status = 500, .times = 1, .deviceId = a->id(), .action = QStringLiteral("remove")});

    const QList<HistoryRemoval> removals{{QStringLiteral("series"), QStringLiteral("S"), QStringLiteral("a-list"), QStringLiteral("S")},
                                         {QStringLiteral("channel"), QStringLiteral("2"), QStringLiteral("a-list")}};
    // A holds e1 but no row for channel 2, which was watched on B, so one local row goes although
    // two removals are asked for. The local deletion does not wait for the service to agree.
    EXPECT_EQ(runTask(removeHistoryRows(a->c(), removals)), 1);
    EXPECT_TRUE(m_service.deletionLog().isEmpty());
    const QList<PendingKind> queued = runTask(a->pending.peek());
    ASSERT_EQ(queued.size(), 1);
    EXPECT_EQ(queued[0].kind, QStringLiteral("history"));
    // Both removals are queued, including the one that matched nothing locally, because the other
    // device may hold such a row.
    ASSERT_EQ(queued[0].tombstones.size(), 2);
    EXPECT_EQ(queued[0].tombstones[0].text(QStringLiteral("series_id")), QStringLiteral("S")) << "the series id is kept";
    // A channel belongs to no series, so the field holds no string.
    EXPECT_FALSE(queued[0].tombstones[1].value(QStringLiteral("series_id")).isString());

    runTask(a->engine.run(a->device.db, a->repo));
    EXPECT_EQ(m_service.deletionLog().size(), 2) << "the pass's flush delivers both";
    // Delivered entries leave the queue, so a later pass does not send them again.
    EXPECT_TRUE(runTask(a->pending.peek()).isEmpty());
    EXPECT_TRUE(m_service.historyOf(b->id()).isEmpty());

    runTask(b->engine.run(b->device.db, b->repo));
    EXPECT_TRUE(b->historyIds().isEmpty()) << "B's next pass deletes its rows";
}

} // namespace
} // namespace zv::test
