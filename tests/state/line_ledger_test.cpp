/*
 * Checks the ledger that tells whether a playlist's line has room for one more stream. Recordings
 * running by hand or by schedule are counted against the connection limit of the account, and a
 * recording that already relays the asked channel makes the answer free. askLine() waits for what
 * it needs, while the Sync functions answer from what is loaded, so several tests compare the two.
 * LineLedgerTest supplies a fixed clock, and its tests set recordings, accounts and playlists
 * before they ask.
 */
#include "state/line_ledger.h"

#include "app_scope_fixture.h"

#include "data/playlist_secret_key.h"
#include "support/xtream_panel.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace zv::test {
namespace {

// Milliseconds, like every start and duration in the schedules below.
constexpr qint64 kNow = 1'700'000'000'000;
constexpr qint64 kMinute = 60'000;

// An empty playlist id becomes nullopt, which marks a recording whose playlist is unknown. Such a
// recording counts on every line that has a limit.
ActiveRecording recordNow(qint64 id, const QString &playlistId, const QString &channelId, const QString &title,
                          std::optional<QString> relay = std::nullopt)
{
    ActiveRecording r;
    r.id = id;
    r.playlistId = playlistId.isEmpty() ? std::nullopt : std::optional<QString>(playlistId);
    r.channelId = channelId;
    r.title = title;
    r.relayUrl = std::move(relay);
    r.filePath = QStringLiteral("/tmp/%1.ts").arg(id);
    return r;
}

ScheduledRecording scheduled(qint64 id, const QString &playlistId, const QString &title, qint64 startMs, qint64 durationMs)
{
    return ScheduledRecording{id, title, QStringLiteral("http://panel.example/live/u/p/%1.ts").arg(id), startMs, durationMs, playlistId, QString()};
}

LineUse use(LineUser user, const QString &playlistId, const QString &label)
{
    LineUse u;
    u.user = user;
    u.playlistId = playlistId;
    u.label = label;
    return u;
}

XtreamAccount accountWith(const QJsonValue &maxConnections)
{
    return XtreamAccount(QJsonObject{{QStringLiteral("max_connections"), maxConnections}});
}

// Completes only after the test has moved the gate's clock on by a second. The list is taken by
// value because it has to live in the coroutine while that waits.
QCoro::Task<QList<ScheduledRecording>> scheduleOnceOpened(FakeClock *gate, QList<ScheduledRecording> list)
{
    auto waiting = gate->sleep(std::chrono::seconds(1));
    co_await std::move(waiting);
    co_return list;
}

TEST(LineUsesOf, ListsRecordNowThenRunningScheduledOnceThenPlayerThenPreview)
{
    const QList<ActiveRecording> running{recordNow(1, QStringLiteral("p"), QStringLiteral("101"), QStringLiteral("News"),
                                                   QStringLiteral("http://127.0.0.1:7001/rec-1.ts")),
                                         recordNow(2, {}, QStringLiteral("102"), QStringLiteral("Sport"))};
    // A window includes its start and excludes its end. Film 3 began 30 minutes ago and lasts 30,
    // so it ends exactly at kNow and is out; match 4 starts at kNow and is in; the one that starts
    // a millisecond later is not.
    const QList<ScheduledRecording> schedule{
        scheduled(1, QStringLiteral("p"), QStringLiteral("News"), kNow - kMinute, 60 * kMinute), // also record-now
        scheduled(3, QStringLiteral("p"), QStringLiteral("Film"), kNow - 30 * kMinute, 30 * kMinute), // ended just now
        scheduled(4, QStringLiteral("q"), QStringLiteral("Match"), kNow, 90 * kMinute),               // starts now
        scheduled(5, QStringLiteral("q"), QStringLiteral("Later"), kNow + 1, 10 * kMinute),
    };
    const LineUse player = use(LineUser::playback, QStringLiteral("p"), QStringLiteral("Cinema"));
    const LineUse preview = use(LineUser::preview, QStringLiteral("q"), QStringLiteral("Kids"));

    const QList<LineUse> uses = lineUsesOf(player, preview, running, schedule, kNow);

    // Recording 1 is in both lists but comes out once, in its record-now form, which knows the
    // relay and the channel.
    LineUse first{QStringLiteral("p"), LineUser::recording, QStringLiteral("News"), 1, QStringLiteral("http://127.0.0.1:7001/rec-1.ts"),
                  QStringLiteral("101")};
    // The unknown playlist is an empty string here, no longer nullopt.
    LineUse second{QString(), LineUser::recording, QStringLiteral("Sport"), 2, std::nullopt, QStringLiteral("102")};
    // A use taken from the schedule has neither relay nor channel, so it can never answer a
    // question with a relay address.
    LineUse match{QStringLiteral("q"), LineUser::recording, QStringLiteral("Match"), 4, std::nullopt, std::nullopt};
    EXPECT_EQ(uses, (QList<LineUse>{first, second, match, player, preview}));

    // This step only looks at the time window. Recording 1 is still in its result, so leaving out
    // the double is the work of lineUsesOf.
    const QList<ScheduledRecording> windowOpen = runningScheduledAllIn(schedule, kNow);
    ASSERT_EQ(windowOpen.size(), 2);
    EXPECT_EQ(windowOpen[0].id, 1);
    EXPECT_EQ(windowOpen[1].id, 4);
    EXPECT_TRUE(lineUsesOf(std::nullopt, std::nullopt, {}, {}, kNow).isEmpty());
}

TEST(LineAnswer, NamesJoinTheNonEmptyLabelsForMessages)
{
    const struct
    {
        QStringList labels;
        // The last two names are joined by "&" and earlier ones by commas. Empty labels are
        // dropped before that, so A, empty and C give "A & C" with no gap.
        QString names;
    } cases[] = {
        {{}, QString()},
        {{QStringLiteral("A")}, QStringLiteral("A")},
        {{QStringLiteral("A"), QStringLiteral("B")}, QStringLiteral("A & B")},
        {{QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C")}, QStringLiteral("A, B & C")},
        {{QStringLiteral("A"), QString(), QStringLiteral("C")}, QStringLiteral("A & C")},
    };
    for (const auto &c : cases) {
        LineAnswer answer;
        for (const QString &label : c.labels)
            answer.uses << use(LineUser::recording, QStringLiteral("p"), label);
        EXPECT_EQ(answer.names(), c.names) << c.labels.join(QLatin1Char('|')).toStdString();
    }

    LineAnswer mixed;
    EXPECT_FALSE(mixed.firstRecording());
    // The playback use comes first in the list, so the result shows that the search goes by kind
    // and not by position.
    mixed.uses << use(LineUser::playback, QStringLiteral("p"), QStringLiteral("Cinema"))
               << use(LineUser::recording, QStringLiteral("p"), QStringLiteral("News"));
    ASSERT_TRUE(mixed.firstRecording());
    EXPECT_EQ(mixed.firstRecording()->label, QStringLiteral("News"));
}

class LineLedgerTest : public AppScopeTest
{
protected:
    void SetUp() override
    {
        AppScopeTest::SetUp();
        // The fixture's overrides are kept once, before the first restart. Each later restart
        // begins from them, so calling withAccount() several times does not pile up accounts.
        m_base = c().overrides();
        restartWith({});
    }

    // A fresh scope with the fixture's overrides, the ledger's clock and `extra`.
    void restartWith(const std::vector<Override> &extra)
    {
        std::vector<Override> overrides = m_base;
        overrides.push_back(lineClockProvider.overrideWithValue(static_cast<Clock *>(&m_clock)));
        overrides.insert(overrides.end(), extra.begin(), extra.end());
        // The old scope is disposed before the new one is built. Whatever was set on it is lost,
        // so record() and similar calls must come after a restart.
        m_container->dispose();
        m_container = std::make_unique<ProviderContainer>(overrides);
    }
    // Puts a ready account in place of the one a panel would send, so the limit is known without a
    // request.
    void withAccount(const QJsonValue &maxConnections)
    {
        restartWith({activePlaylistAccountProvider.overrideWithValue(std::optional<XtreamAccount>(accountWith(maxConnections)))});
    }

    // Waits until the active playlist has loaded with this id. The Sync functions do not wait, so
    // they need this first when the result depends on which playlist is active.
    bool activeBecomes(const QString &id)
    {
        return settle(activePlaylistProvider, [&](const std::optional<Playlist> &active) { return active && active->id == id; });
    }
    void record(QList<ActiveRecording> recordings) { c().set(activeRecordingsProvider, std::move(recordings)); }
    LineAnswer ask(const QString &key, const QString &name, const QString &playlistId)
    {
        return runTask(askLine(c(), key, name, playlistId));
    }
    // The stored secret holds only a list address and no user name or password. The tests below
    // expect such a playlist to be treated as public.
    void addPublicM3u(const QString &id, bool active)
    {
        addRow(id, active, 5, QStringLiteral("lists.example"), QStringLiteral("m3u"));
        runTask(m_secure->write(playlistSecretKey(id), XtreamCreds{{}, {}, QStringLiteral("http://lists.example/free/all.m3u8"), {}}.toJson()));
    }

    FakeClock m_clock{kNow};
    // Holds back the schedule's first load until a test opens it.
    FakeClock m_scheduleGate;
    std::vector<Override> m_base;
};

TEST_F(LineLedgerTest, RunningRecordingsAreComparedWithThePanelsMaxConnections)
{
    XtreamPanel panel;
    addRow(QStringLiteral("p"), true, 0, panel.baseUrl());
    runTask(m_secure->write(playlistSecretKey(QStringLiteral("p")),
                            XtreamCreds{panel.account().username, panel.account().password, {}, {}}.toJson()));
    record({recordNow(1, QStringLiteral("p"), QStringLiteral("101"), QStringLiteral("News")),
            recordNow(2, QStringLiteral("p"), QStringLiteral("102"), QStringLiteral("Sport"))});

    // Two recordings are running, so only a limit of 3 leaves room. A maximum of 0 or -2 is raised
    // to 1, never read as unlimited or as no connection at all.
    const struct
    {
        int maxConnections;
        int limit;
        bool free;
    } cases[] = {{2, 2, false}, {3, 3, true}, {1, 1, false}, {0, 1, false}, {-2, 1, false}};
    for (const auto &t : cases) {
        SCOPED_TRACE(t.maxConnections);
        auto account = panel.account();
        account.maxConnections = t.maxConnections;
        panel.setAccount(account);
        // Changing the panel's account alone is not noticed; the probe has to be dropped so that
        // the next read asks the panel again.
        c().invalidate(activePlaylistProbeProvider);
        // The former account may still be served for a moment, so the loop waits for the new
        // number itself. The two dereferences are for the loaded value and for the account inside
        // it, and either may be absent.
        ASSERT_TRUE(waitUntil([&] {
            const auto v = c().read(activePlaylistAccountProvider);
            return !v.isLoading() && v.valueOrNull() && *v.valueOrNull() && (*v.valueOrNull())->maxConnections() == t.maxConnections;
        }));

        const LineAnswer answer = ask(QStringLiteral("103"), QStringLiteral("Films"), QStringLiteral("p"));
        EXPECT_EQ(answer.limit, t.limit);
        EXPECT_EQ(answer.free, t.free);
        EXPECT_EQ(answer.uses.size(), 2);
        EXPECT_EQ(answer.names(), QStringLiteral("News & Sport"));
        EXPECT_FALSE(answer.relayUrl);
        EXPECT_EQ(ask(QStringLiteral("103"), QStringLiteral("Films"), {}), answer) << "an unnamed playlist is asked like the active one";

        EXPECT_EQ(lineLimitSync(c(), QStringLiteral("p")), t.limit);
        // Channel 103 is not being recorded, so no relay can help and busy is simply the opposite
        // of free.
        EXPECT_EQ(lineBusySync(c(), QStringLiteral("103"), QStringLiteral("Films"), QStringLiteral("p")), !t.free);
        EXPECT_EQ(recordingsOnLineSync(c(), QStringLiteral("p")), answer.uses);
    }
}

TEST_F(LineLedgerTest, ARecordingThatCarriesTheAskedChannelOnARelayLeavesTheLineFree)
{
    // With a limit of 1 and one recording running, the line is full in every row. Only a matching
    // relay can make the answer free.
    withAccount(1);
    addRow(QStringLiteral("p"), true, 0);
    const QString relay = QStringLiteral("http://127.0.0.1:7001/rec-7.ts");

    const struct
    {
        const char *what;
        bool withRelay;
        QString key;
        QString name;
        bool free;
    } cases[] = {
        {"same stream id", true, QStringLiteral("101"), {}, true},
        {"stream ids win over names", true, QStringLiteral(" 101 "), QStringLiteral("Other"), true},
        {"another stream id", true, QStringLiteral("102"), QStringLiteral("News"), false},
        {"same name without a stream id", true, {}, QStringLiteral(" News "), true},
        {"neither id nor name", true, {}, {}, false},
        {"same channel without a relay", false, QStringLiteral("101"), QStringLiteral("News"), false},
    };
    for (const auto &t : cases) {
        SCOPED_TRACE(t.what);
        record({recordNow(7, QStringLiteral("p"), QStringLiteral("101"), QStringLiteral("News"),
                          t.withRelay ? std::optional<QString>(relay) : std::nullopt)});
        const LineAnswer answer = ask(t.key, t.name, QStringLiteral("p"));
        EXPECT_EQ(answer.limit, 1);
        EXPECT_EQ(answer.uses.size(), 1);
        EXPECT_EQ(answer.free, t.free);
        EXPECT_EQ(answer.relayUrl, t.free ? std::optional<QString>(relay) : std::nullopt);
        EXPECT_EQ(lineBusySync(c(), t.key, t.name, QStringLiteral("p")), !t.free);
    }

    // Two recordings exceed the limit of 1, yet the answer is still free, as joining a relay opens
    // no further connection.
    record({recordNow(7, QStringLiteral("p"), QStringLiteral("101"), QStringLiteral("News"), relay),
            recordNow(8, QStringLiteral("p"), QStringLiteral("101"), QStringLiteral("News"), QStringLiteral("http://127.0.0.1:7002/rec-8.ts"))});
    EXPECT_EQ(ask(QStringLiteral("101"), {}, QStringLiteral("p")).relayUrl, QStringLiteral("http://127.0.0.1:7002/rec-8.ts"))
        << "the later relay of the channel is taken";
}

TEST_F(LineLedgerTest, OnlyRecordingsOnTheAskedLineCountAndOtherLinesAllowOne)
{
    withAccount(3);
    addRow(QStringLiteral("p"), true, 0);
    addRow(QStringLiteral("q"), false, 1);
    ASSERT_TRUE(activeBecomes(QStringLiteral("p")));

    // One recording on "q" leaves all three connections of "p" free but fills "q", whose limit is
    // 1.
    record({recordNow(1, QStringLiteral("q"), QStringLiteral("201"), QStringLiteral("Docs"))});
    LineAnswer onActive = ask(QStringLiteral("101"), QStringLiteral("News"), QStringLiteral("p"));
    EXPECT_TRUE(onActive.free);
    EXPECT_TRUE(onActive.uses.isEmpty());
    EXPECT_EQ(onActive.limit, 3);
    const LineAnswer onOther = ask(QStringLiteral("202"), QStringLiteral("Music"), QStringLiteral("q"));
    EXPECT_EQ(onOther.limit, 1) << "only the active playlist's account is known";
    EXPECT_FALSE(onOther.free);
    EXPECT_EQ(onOther.names(), QStringLiteral("Docs"));
    EXPECT_EQ(lineLimitSync(c(), QStringLiteral("q")), 1);
    EXPECT_TRUE(lineBusySync(c(), QStringLiteral("202"), QStringLiteral("Music"), QStringLiteral("q")));
    // An id that belongs to no playlist gets the same cautious limit of 1.
    EXPECT_EQ(lineLimitSync(c(), QStringLiteral("unknown")), 1);

    // A recording of an unknown playlist may be on any line.
    record({recordNow(1, {}, QStringLiteral("201"), QStringLiteral("Docs")), recordNow(2, {}, QStringLiteral("202"), QStringLiteral("Music")),
            recordNow(3, {}, QStringLiteral("203"), QStringLiteral("Kids"))});
    for (const QString &id : {QStringLiteral("p"), QStringLiteral("q"), QString()}) {
        SCOPED_TRACE(id.toStdString());
        const LineAnswer answer = ask(QStringLiteral("101"), QStringLiteral("News"), id);
        EXPECT_EQ(answer.uses.size(), 3);
        EXPECT_FALSE(answer.free);
        EXPECT_EQ(answer.names(), QStringLiteral("Docs, Music & Kids"));
        EXPECT_EQ(recordingsOnLineSync(c(), id).size(), 3);
    }

    // The player and the preview are listed but never hold the line.
    record({});
    c().set(playerLineUseProvider, std::optional<LineUse>(use(LineUser::playback, QStringLiteral("p"), QStringLiteral("Cinema"))));
    c().set(previewLineUseProvider, std::optional<LineUse>(use(LineUser::preview, QStringLiteral("q"), QStringLiteral("Kids"))));
    // Both uses are in the overall list, but the answers below hold recordings only, so starting
    // another stream is not blocked by the one being watched.
    EXPECT_EQ(currentLineUses(c()).size(), 2);
    for (const QString &id : {QStringLiteral("p"), QStringLiteral("q"), QString()}) {
        SCOPED_TRACE(id.toStdString());
        const LineAnswer answer = ask(QStringLiteral("101"), QStringLiteral("News"), id);
        EXPECT_TRUE(answer.free);
        EXPECT_TRUE(answer.uses.isEmpty());
        EXPECT_FALSE(lineBusySync(c(), QStringLiteral("101"), QStringLiteral("News"), id));
    }
}

TEST_F(LineLedgerTest, TheLimitComesFromTheActiveAccountReadLeniently)
{
    const struct
    {
        QJsonValue maxConnections;
        int limit;
    } cases[] = {
        {QJsonValue(4), 4},
        {QJsonValue(QStringLiteral(" 2 ")), 2},
        {QJsonValue(2.9), 2},
        {QJsonValue(0), 1},
        {QJsonValue(-1), 1},
        {QJsonValue(QStringLiteral("unlimited")), 1},
        {QJsonValue(), 1},
    };
    for (const auto &t : cases) {
        // A QJsonDocument can hold only an array or an object, so the bare value is wrapped in an
        // array to print it.
        SCOPED_TRACE(QJsonDocument(QJsonArray{t.maxConnections}).toJson(QJsonDocument::Compact).toStdString());
        withAccount(t.maxConnections);
        EXPECT_EQ(lineLimitSync(c(), {}), t.limit);
        EXPECT_EQ(ask({}, {}, {}).limit, t.limit);
    }

    restartWith({activePlaylistAccountProvider.overrideWithValue(std::optional<XtreamAccount>())});
    EXPECT_EQ(lineLimitSync(c(), {}), 1) << "no account";
}

TEST_F(LineLedgerTest, APublicPlaylistHasNoLimitAndItsRecordingsHoldNoLine)
{
    withAccount(1);
    addRow(QStringLiteral("p"), true, 0);
    addPublicM3u(QStringLiteral("m"), false);
    record({recordNow(1, QStringLiteral("m"), QStringLiteral("1"), QStringLiteral("Free 1")),
            recordNow(2, QStringLiteral("m"), QStringLiteral("2"), QStringLiteral("Free 2")),
            recordNow(3, QStringLiteral("m"), QStringLiteral("3"), QStringLiteral("Free 3"))});

    // These two checks must come before the first ask(). The Sync functions cannot wait for the
    // public test, so until it has run they count the recordings and use the limit of 1.
    EXPECT_EQ(recordingsOnLineSync(c(), QStringLiteral("m")).size(), 3) << "the public test has not answered yet";
    EXPECT_EQ(lineLimitSync(c(), QStringLiteral("m")), 1);

    LineAnswer unlimited;
    unlimited.limit = 999;
    unlimited.free = true;
    // The id is trimmed, and the whole answer is compared: free, a limit of 999 and no uses
    // although three recordings run. The question also leaves its finding behind, which the Sync
    // calls below then see.
    EXPECT_EQ(ask(QStringLiteral("4"), QStringLiteral("Free 4"), QStringLiteral(" m ")), unlimited);
    EXPECT_TRUE(recordingsOnLineSync(c(), QStringLiteral("m")).isEmpty());
    EXPECT_EQ(lineLimitSync(c(), QStringLiteral("m")), 999);
    EXPECT_FALSE(lineBusySync(c(), QStringLiteral("4"), QStringLiteral("Free 4"), QStringLiteral("m")));

    // Asked without a playlist, recordings on the public line do not count; one of an unknown
    // playlist does.
    const LineAnswer unnamed = ask(QStringLiteral("101"), QStringLiteral("News"), {});
    EXPECT_TRUE(unnamed.free);
    EXPECT_TRUE(unnamed.uses.isEmpty());
    record({recordNow(1, QStringLiteral("m"), QStringLiteral("1"), QStringLiteral("Free 1")),
            recordNow(5, {}, QStringLiteral("5"), QStringLiteral("Somewhere"))});
    const LineAnswer withUnknown = ask(QStringLiteral("101"), QStringLiteral("News"), {});
    EXPECT_FALSE(withUnknown.free);
    EXPECT_EQ(withUnknown.names(), QStringLiteral("Somewhere"));
}

TEST_F(LineLedgerTest, AQuestionWhoseStateGoesAwayFailsInsteadOfReadingIt)
{
    addPublicM3u(QStringLiteral("m"), true);
    auto asking = askLine(c(), QStringLiteral("1"), QStringLiteral("Free 1"), QStringLiteral("m"));
    // The question has already started and is waiting when its scope is destroyed. On resuming it
    // must end with an error instead of touching what is gone.
    m_container.reset();
    EXPECT_THROW(runTask(std::move(asking)), HolderDisposedError);
    // Gives the fixture a scope again for its teardown.
    m_container = makeContainer();
}

TEST_F(LineLedgerTest, ScheduledRecordingsHoldTheLineWhileTheirWindowIsOpenOnceTheScheduleIsLoaded)
{
    // The window runs from one minute to 31 minutes after kNow, so both of its edges can be
    // reached by moving the clock.
    const QList<ScheduledRecording> schedule{scheduled(9, QStringLiteral("p"), QStringLiteral("Match"), kNow + kMinute, 30 * kMinute)};
    restartWith({activePlaylistAccountProvider.overrideWithValue(std::optional<XtreamAccount>(accountWith(1))),
                 scheduledRecordingsProvider.overrideWith([gate = &m_scheduleGate, schedule](Ref) { return scheduleOnceOpened(gate, schedule); })});
    addRow(QStringLiteral("p"), true, 0);
    const auto busy = [&] { return !ask(QStringLiteral("101"), QStringLiteral("News"), QStringLiteral("p")).free; };

    // Brings the time exactly to the start of the window. The line is still free, so the missing
    // schedule is the reason and not the time.
    m_clock.advanceMs(kMinute);
    EXPECT_FALSE(busy()) << "a schedule not yet loaded counts as empty";
    // The load has to be waiting on the gate before this second passes; a sleep begun later would
    // need another one.
    m_scheduleGate.advance(std::chrono::seconds(1));
    ASSERT_TRUE(waitUntil([&] { return !c().read(scheduledRecordingsProvider).isLoading(); }));

    const LineAnswer answer = ask(QStringLiteral("101"), QStringLiteral("News"), QStringLiteral("p"));
    EXPECT_FALSE(answer.free);
    ASSERT_EQ(answer.uses.size(), 1);
    EXPECT_EQ(answer.uses[0], (LineUse{QStringLiteral("p"), LineUser::recording, QStringLiteral("Match"), 9, std::nullopt, std::nullopt}));
    EXPECT_TRUE(lineBusySync(c(), QStringLiteral("101"), QStringLiteral("News"), QStringLiteral("p")));

    // The same recording now also runs as record-now. Counted twice it would take two connections
    // for one stream.
    record({recordNow(9, QStringLiteral("p"), QStringLiteral("300"), QStringLiteral("Match"))});
    EXPECT_EQ(ask({}, {}, QStringLiteral("p")).uses.size(), 1) << "started by hand too, it holds one connection";

    record({});
    // The time is now 31 minutes after kNow, exactly the end of the window, which no longer
    // belongs to it. The record-now entry was cleared first, as it would hold the line whatever
    // the time.
    m_clock.advanceMs(30 * kMinute);
    EXPECT_FALSE(busy()) << "the window has closed";
}

} // namespace
} // namespace zv::test
