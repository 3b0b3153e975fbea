#include "state/heartbeat.h"

#include "heartbeat_fixture.h"

#include "data/line_id.h"
#include "data/playlist_secret_key.h"
#include "data/repositories/playlist_repository.h"
#include "state/recording_lines.h"

#include <QJsonArray>

namespace zv::test {
namespace {

using namespace std::chrono_literals;

// The channel id is the recording id as text, so different ids also give different channels.
// Fields not set here keep their defaults.
ActiveRecording recording(qint64 id, const QString &title, const QString &playlistId)
{
    ActiveRecording r;
    r.id = id;
    r.channelId = QString::number(id);
    r.title = title;
    r.playlistId = playlistId;
    return r;
}

TEST_F(HeartbeatTest, NoBeatAtStartThenOneAMinute)
{
    host();
    // Real time passes while the fake clock stands still, so a beat sent on attaching would have
    // time to arrive and spoil the zero below.
    spin(100);
    // One second short of the minute: the count has to stay 0, and the next second, 60 s in all,
    // brings the first beat.
    advance(59s);
    EXPECT_TRUE(beatCountIs(0));
    advance(1s);
    EXPECT_TRUE(beatCountIs(1));
    advance(60s);
    EXPECT_TRUE(beatCountIs(2));
    // Nothing watched, no activity, no playlist: the fields that always go are empty.
    const QJsonObject body = lastBeat();
    EXPECT_FALSE(body.contains(QStringLiteral("watching")));
    // The fallback tells a missing field from an empty one: a missing screen would read as
    // "absent" and fail, so the field has to be in the body even with nothing to say.
    EXPECT_EQ(body.value(QStringLiteral("screen")).toString(QStringLiteral("absent")), QString());
    EXPECT_EQ(body.value(QStringLiteral("playlist")).toString(QStringLiteral("absent")), QString());
    EXPECT_EQ(body.value(QStringLiteral("playlist_health")).toString(), QStringLiteral("ok"));
}

TEST_F(HeartbeatTest, WatchingBeatsAtOnceAndEvery25sUntilItStops)
{
    host();
    // Half of the one-minute interval is used up first, to show that it has no say here: the label
    // beats at once and the 25 s are then counted from that beat.
    advance(30s);
    stampWatching(QStringLiteral("News at Six"));
    ASSERT_TRUE(beatCountIs(1));
    EXPECT_EQ(lastBeat().value(QStringLiteral("watching")).toString(), QStringLiteral("News at Six"));

    // 24 s after the first beat nothing may come yet; the next second completes the 25 s and gives
    // beat 2.
    advance(24s);
    EXPECT_TRUE(beatCountIs(1));
    advance(1s);
    ASSERT_TRUE(beatCountIs(2));
    EXPECT_EQ(lastBeat().value(QStringLiteral("watching")).toString(), QStringLiteral("News at Six"));

    // A fresh stamp of the same label is no news; another label is.
    stampWatching(QStringLiteral("News at Six"));
    // The count is already 2 when this call starts. The 50 ms it goes on waiting are what would
    // let an unwanted third beat show up.
    EXPECT_TRUE(beatCountIs(2));
    stampWatching(QStringLiteral("Weather"));
    EXPECT_TRUE(beatCountIs(3));

    // Stopping beats at once and goes back to a minute.
    c().set(nowWatchingProvider, std::optional<NowWatching>());
    ASSERT_TRUE(beatCountIs(4));
    EXPECT_FALSE(lastBeat().contains(QStringLiteral("watching")));
    // The minute is counted from the beat sent on stopping: 59 s give nothing and the 60th second
    // gives beat 5.
    advance(59s);
    EXPECT_TRUE(beatCountIs(4));
    advance(1s);
    EXPECT_TRUE(beatCountIs(5));
}

TEST_F(HeartbeatTest, AStampOlderThan100sIsNotReported)
{
    // The second argument is the current time in ms, so a stamp at 0 is 100 s old here and 101 s
    // old in the next line. An age of exactly 100 s still counts as fresh.
    EXPECT_TRUE(HeartbeatHost::_freshWatching(NowWatching{QStringLiteral("a"), 0, {}}, 100'000));
    EXPECT_FALSE(HeartbeatHost::_freshWatching(NowWatching{QStringLiteral("a"), 0, {}}, 101'000));

    host();
    stampWatching(QStringLiteral("Old film"), 101'000);
    // The change of the provider still sets off a beat. The stamp's age decides just whether that
    // beat names the label.
    ASSERT_TRUE(beatCountIs(1));
    EXPECT_FALSE(lastBeat().contains(QStringLiteral("watching")));
}

TEST_F(HeartbeatTest, ScreenLabels)
{
    // The rows fix an order of precedence. A recording comes first, then an activity other than
    // Home. With Home or no activity the label turns to Idle after a quiet spell, but not while
    // something is watched. The limit lies between 119 s, still Home, and 121 s, already Idle.
    const struct
    {
        const char *name;
        std::optional<QString> activity;
        std::chrono::seconds idle;
        std::optional<QString> watching;
        bool recording;
        // Without a value the host has no label to give, which is the case for no activity after 5
        // s of quiet.
        std::optional<QString> screen;
    } cases[] = {
        {"idle at home", QStringLiteral("Home"), 121s, std::nullopt, false, QStringLiteral("Idle")},
        {"not yet idle", QStringLiteral("Home"), 119s, std::nullopt, false, QStringLiteral("Home")},
        {"watching keeps home", QStringLiteral("Home"), 3600s, QStringLiteral("Film"), false, QStringLiteral("Home")},
        {"another activity wins over idle", QStringLiteral("Settings"), 3600s, std::nullopt, false, QStringLiteral("Settings")},
        {"idle without activity", std::nullopt, 121s, std::nullopt, false, QStringLiteral("Idle")},
        {"no activity", std::nullopt, 5s, std::nullopt, false, std::nullopt},
        {"a recording wins", QStringLiteral("Settings"), 5s, QStringLiteral("Film"), true, QStringLiteral("● Recording: News")},
    };
    HeartbeatHost &h = host();
    for (const auto &tc : cases) {
        SCOPED_TRACE(tc.name);
        c().set(currentActivityProvider, tc.activity);
        idleFor(tc.idle);
        c().set(activeRecordingsProvider, tc.recording ? QList<ActiveRecording>{recording(1, QStringLiteral("News"), {})}
                                                       : QList<ActiveRecording>{});
        // What is watched is passed as an argument, so nowWatchingProvider stays unset and the
        // label is tested apart from what a beat contains.
        EXPECT_EQ(h._screenLabel(tc.watching), tc.screen);
    }

    // And as sent.
    c().set(activeRecordingsProvider, QList<ActiveRecording>{});
    c().set(currentActivityProvider, std::optional<QString>(QStringLiteral("Home")));
    // The provider changes in the loop can set off beats of their own. The host has to be at rest
    // before the calls are cleared, or a late beat would be counted with the one expected below.
    ASSERT_TRUE(waitUntil([&] { return !h.busy(); }));
    m_service.clearCalls();
    // The last interaction is put 121 s back. By the time of the beat, 60 s later, the quiet has
    // grown to 181 s, so the label is Idle.
    idleFor(121s);
    advance(60s);
    ASSERT_TRUE(beatCountIs(1));
    EXPECT_EQ(lastBeat().value(QStringLiteral("screen")).toString(), QStringLiteral("Idle"));
}

TEST_F(HeartbeatTest, NowPlayingScopeKeepsItsMarkFreshAndClearsOnlyItsOwn)
{
    host();
    auto radio = std::make_unique<NowPlayingScope>();
    radio->setLabel(QStringLiteral("Radio One"));
    radio->attach(c());
    ASSERT_TRUE(beatCountIs(1));
    // Well past the 100 s a single stamp lasts, with a beat every 25 s.
    for (int i = 2; i <= 6; ++i) {
        // Beats 2 to 6 take five steps of 25 s, 125 s in all. The label could not last that long
        // on its first stamp, so the scope must have renewed it.
        advance(25s);
        ASSERT_TRUE(beatCountIs(i));
    }
    EXPECT_EQ(lastBeat().value(QStringLiteral("watching")).toString(), QStringLiteral("Radio One"));
    EXPECT_EQ(c().read(nowWatchingProvider)->atMs, m_clock.nowMs() - 35'000); // stamped at 90 s, now 125 s

    // A player took over: the scope neither re-stamps nor clears that.
    stampWatching(QStringLiteral("Film"));
    const qint64 filmAt = m_clock.nowMs();
    // The clock goes from 125 s to 170 s, which is 80 s after the scope's last stamp at 90 s. A
    // scope that went on stamping would have changed the film's time by then.
    advance(45s);
    EXPECT_EQ(c().read(nowWatchingProvider)->atMs, filmAt);
    radio.reset();
    // Gives work that the ended scope left to the event loop time to run, so the mark is checked
    // after it and not before.
    spin(20);
    ASSERT_TRUE(c().read(nowWatchingProvider));
    EXPECT_EQ(c().read(nowWatchingProvider)->label, QStringLiteral("Film"));

    // This scope attaches over the film's mark and replaces it. The mark is then its own, so
    // ending the scope leaves the provider empty.
    auto other = std::make_unique<NowPlayingScope>();
    other->setLabel(QStringLiteral("Podcast"));
    other->attach(c());
    other.reset();
    spin(20);
    EXPECT_FALSE(c().read(nowWatchingProvider));
}

TEST_F(HeartbeatTest, ARunSpeedTestOrderGivesExactlyOneSecondBeatWithTheMeasurement)
{
    host();
    // Armed before the activity changes, because that change sends the first beat and the order
    // has to be waiting for it.
    m_service.armHeartbeatCommand(QStringLiteral("run_speedtest"), true);
    c().set(currentActivityProvider, std::optional<QString>(QStringLiteral("Live TV")));
    // beatCountIs would not do here, since it also wants the host at rest, and the host is busy
    // while the speed test runs.
    ASSERT_TRUE(waitUntil([&] { return beats().size() == 1; }));
    // A trigger while the test runs is dropped; the fake clock moves the measurement on.
    c().set(currentActivityProvider, std::optional<QString>(QStringLiteral("Movies")));
    // The download arrives in real time but its rate is measured on the fake clock. Each pass
    // therefore lets some data in and then moves that clock by 100 ms; with a clock standing still
    // no time would pass for the rate.
    ASSERT_TRUE(waitUntil([&] {
        spin(5);
        m_clock.advanceMs(100);
        return !host().busy();
    }, 30s));
    // One beat for Live TV and one with the measurement. The change to Movies adds no third.
    ASSERT_TRUE(beatCountIs(2));

    const std::optional<SpeedResult> measured = c().read(connStatsProvider);
    ASSERT_TRUE(measured);
    ASSERT_TRUE(measured->latencyMs);
    const QJsonObject first = beats().first();
    const QJsonObject second = beats().last();
    EXPECT_FALSE(first.contains(QStringLiteral("down_kbps")));
    EXPECT_GT(second.value(QStringLiteral("down_kbps")).toInteger(), 0);
    EXPECT_EQ(second.value(QStringLiteral("down_kbps")).toInteger(), measured->downKbps());
    // The fallback of -1 keeps a missing field from passing as a latency of 0 ms.
    EXPECT_EQ(second.value(QStringLiteral("rtt_ms")).toInteger(-1), *measured->latencyMs);
    EXPECT_FALSE(second.contains(QStringLiteral("playlist_health")));
    // Dropping the trigger does not lose its news: the second beat goes out after the change and
    // already names Movies.
    EXPECT_EQ(second.value(QStringLiteral("screen")).toString(), QStringLiteral("Movies"));

    // The next beat carries the stored measurement and asks for no new one.
    advance(60s);
    ASSERT_TRUE(beatCountIs(3));
    EXPECT_EQ(lastBeat().value(QStringLiteral("down_kbps")).toInteger(), measured->downKbps());
    EXPECT_TRUE(lastBeat().contains(QStringLiteral("playlist_health")));
}

class HeartbeatLinesTest : public HeartbeatTest
{
protected:
    // An Xtream playlist on a port where nothing listens, with its login in the keychain.
    void addPanelRow(const QString &id, const QString &server, const QString &user, bool active)
    {
        addRow(id, active, active ? 0 : 1, server);
        // A line key is made from server and user together, and the user name is found in this
        // login and not in the row. It is stored under the row's own id.
        runTask(m_secure->write(playlistSecretKey(id), XtreamCreds{user, QStringLiteral("pw"), {}, {}}.toJson()));
    }
};

TEST_F(HeartbeatLinesTest, RecordingsOnOneLineSendOneKey)
{
    addPanelRow(QStringLiteral("a"), QStringLiteral("http://127.0.0.1:9"), QStringLiteral("alice"), true);
    addPanelRow(QStringLiteral("b"), QStringLiteral("http://127.0.0.1:9"), QStringLiteral("bob"), false);
    // Both rows have to be in the provider before the host starts, or a beat could look up a
    // playlist that has not arrived yet.
    ASSERT_TRUE(settledValue(playlistsProvider, [](const QList<Playlist> &all) { return all.size() == 2; }));
    const QString keyA = lineIdFor(QStringLiteral("http://127.0.0.1:9"), QStringLiteral("alice"))->key;
    const QString keyB = lineIdFor(QStringLiteral("http://127.0.0.1:9"), QStringLiteral("bob"))->key;

    host();
    // Three recordings use two lines. The padded " a " gives the same key as "a", and the repeat
    // is dropped, which leaves keyA,keyB in order of first use. The fields for a single recording,
    // and the screen label, name Three, the last in the list.
    c().set(activeRecordingsProvider, QList<ActiveRecording>{recording(1, QStringLiteral("One"), QStringLiteral("a")),
                                                             recording(2, QStringLiteral("Two"), QStringLiteral(" a ")),
                                                             recording(3, QStringLiteral("Three"), QStringLiteral("b"))});
    ASSERT_TRUE(beatCountIs(1));
    const QJsonObject body = lastBeat();
    EXPECT_EQ(body.value(QStringLiteral("recording_line_keys")).toString(), keyA + u',' + keyB);
    EXPECT_EQ(body.value(QStringLiteral("recording")).toString(), QStringLiteral("Three"));
    EXPECT_EQ(body.value(QStringLiteral("recording_line_key")).toString(), keyB);
    EXPECT_EQ(body.value(QStringLiteral("screen")).toString(), QStringLiteral("● Recording: Three"));
    // The active playlist's line and label.
    EXPECT_EQ(body.value(QStringLiteral("line_key")).toString(), keyA);
    EXPECT_EQ(body.value(QStringLiteral("line_scope")).toString(), QStringLiteral("line"));
    EXPECT_EQ(body.value(QStringLiteral("playlist")).toString(), QStringLiteral("a · 127.0.0.1"));

    // Something watched on the other playlist names that one's line.
    stampWatching(QStringLiteral("Match"), 0, QStringLiteral("b"));
    // Each stamp in this test brings a new label, because a fresh stamp of the same label would
    // send no beat to look at.
    ASSERT_TRUE(beatCountIs(2));
    EXPECT_EQ(lastBeat().value(QStringLiteral("line_key")).toString(), keyB);
    EXPECT_EQ(lastBeat().value(QStringLiteral("playlist")).toString(), QStringLiteral("b · 127.0.0.1"));
    // An unknown playlist falls back to the active one.
    stampWatching(QStringLiteral("Elsewhere"), 0, QStringLiteral("gone"));
    ASSERT_TRUE(beatCountIs(3));
    EXPECT_EQ(lastBeat().value(QStringLiteral("line_key")).toString(), keyA);
}

TEST_F(HeartbeatTest, DetachingClearsTheMarkAndSaysSoOnce)
{
    host();
    stampWatching(QStringLiteral("Film"));
    ASSERT_TRUE(beatCountIs(1));
    host().detach();
    // There is no wait after detach(): the mark has to be gone by the time it returns, while the
    // farewell beat may still be on its way.
    EXPECT_FALSE(c().read(nowWatchingProvider));
    ASSERT_TRUE(beatCountIs(2));
    const QJsonObject body = lastBeat();
    EXPECT_FALSE(body.contains(QStringLiteral("watching")));
    EXPECT_EQ(body.value(QStringLiteral("screen")).toString(QStringLiteral("absent")), QString());
    EXPECT_FALSE(body.contains(QStringLiteral("playlist_health")));
    // Two minutes of clock and a new activity would each bring a beat from an attached host. The
    // count staying at 2 shows that neither reaches this one any more.
    advance(120s);
    c().set(currentActivityProvider, std::optional<QString>(QStringLiteral("Live TV")));
    EXPECT_TRUE(beatCountIs(2));
}

TEST_F(HeartbeatTest, AScopeEndedAfterANewerOneLeavesTheNewerLabel)
{
    // Set first so that a scope putting back the value it had found would give itself away: the
    // checks below would then read Movies.
    c().set(currentActivityProvider, std::optional<QString>(QStringLiteral("Movies")));
    auto older = std::make_unique<ActivityScope>();
    older->setLabel(QStringLiteral("Film A"));
    older->attach(c());
    auto newer = std::make_unique<ActivityScope>();
    newer->setLabel(QStringLiteral("Film B"));
    newer->attach(c());
    EXPECT_EQ(c().read(currentActivityProvider), std::optional<QString>(QStringLiteral("Film B")));
    // The provider holds Film B at this point, which is not the older scope's label, so its end
    // must change nothing.
    older.reset();
    spin(20);
    EXPECT_EQ(c().read(currentActivityProvider), std::optional<QString>(QStringLiteral("Film B")));

    // A new label replaces only the scope's own.
    newer->setLabel(QStringLiteral("Film B · trailer"));
    EXPECT_EQ(c().read(currentActivityProvider), std::optional<QString>(QStringLiteral("Film B · trailer")));
    // Another writer takes the provider over. The scope's label is no longer the stored one, so
    // neither a new label nor the end of the scope may touch it from here on.
    c().set(currentActivityProvider, std::optional<QString>(QStringLiteral("Settings")));
    newer->setLabel(QStringLiteral("Film B"));
    EXPECT_EQ(c().read(currentActivityProvider), std::optional<QString>(QStringLiteral("Settings")));
    newer.reset();
    spin(20);
    EXPECT_EQ(c().read(currentActivityProvider), std::optional<QString>(QStringLiteral("Settings")));
}

} // namespace
} // namespace zv::test
