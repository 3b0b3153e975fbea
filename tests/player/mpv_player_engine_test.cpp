#include "player/mpv_player_engine.h"

#include "player/hls_fast_start.h"
#include "player/mpv_core.h"
#include "player/mpv_software_surface.h"

#include "support/run_task.h"
#include "support/stand_in_server.h"
#include "support/test_media.h"

#include <QDir>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

#include <thread>

namespace zv {
namespace {

using namespace std::chrono_literals;
using test::StandInReply;
using test::StandInServer;
using test::TestMedia;

// Every value published on errorStream, with when it came in milliseconds on `clock`.
struct ErrorLog
{
    // Times count from construction, so on a FakeClock a stamp is the sum of what the test has
    // advanced since. The clock is held by reference and has to outlive the connection; a test
    // that uses a FakeClock gives the same one to the engine.
    explicit ErrorLog(PlayerEngine &engine, const Clock &clock = systemClock())
    {
        const std::int64_t start = clock.monotonicMicros();
        QObject::connect(&engine, &PlayerEngine::errorStream, &context,
                         [this, &clock, start](const std::optional<PlayerError> &e) {
                             entries.append({(clock.monotonicMicros() - start) / 1000, e});
                         });
    }
    // Leaves out the empty values, which tell that an error has cleared. `entries` keeps them, so
    // clearing and order are checked there.
    QList<PlayerError> errors() const
    {
        QList<PlayerError> out;
        for (const auto &[at, e] : entries)
            if (e)
                out.append(*e);
        return out;
    }
    // Receiver of the connection: Qt cuts the connection when this is destroyed, so an engine that
    // outlives the log does not call into it.
    QObject context;
    QList<std::pair<qint64, std::optional<PlayerError>>> entries;
};

// The other fields keep their defaults, the clock among them, so tests that use a FakeClock build
// their own Config.
MpvPlayerEngine::Config desktopEngine(bool live = false)
{
    MpvPlayerEngine::Config c;
    c.desktop = true;
    c.isLive = live;
    return c;
}

class MpvPlayerEngineTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(media.ok()) << "ffmpeg could not make the test media";
        test::serveFiles(server, QStringLiteral("/media/"), media.dir);
        // The cache is not the fixture's own: an answer left by one test would change which
        // playlist the next one asks for. TearDown clears it again for the tests that follow.
        hlsAnswerCache().clear();
    }
    void TearDown() override { hlsAnswerCache().clear(); }

    QString url(const QString &path) const { return server.url(path).toString(); }
    static bool waitFor(const std::function<bool()> &done, std::chrono::milliseconds limit = 10s)
    {
        return test::waitUntil(done, limit);
    }
    // An exception from the open comes out here, which the EXPECT_ANY_THROW checks rely on. Tests
    // that act while an open is under way call engine.open() themselves and keep the task.
    static void open(MpvPlayerEngine &engine, OpenRequest request) { test::runTask(engine.open(std::move(request))); }
    static void dispose(MpvPlayerEngine &engine) { test::runTask(engine.dispose()); }

    const TestMedia &media = TestMedia::shared();
    StandInServer server;
};

TEST_F(MpvPlayerEngineTest, PlaysATransportStreamWithLabelledTracksAndAnExternalSubtitle)
{
    MpvPlayerEngine engine(desktopEngine());
    ErrorLog log(engine);
    OpenRequest request;
    request.url = url(QStringLiteral("/media/two_audio.ts"));
    request.subtitles = {SubtitleSource{url(QStringLiteral("/media/subs.srt")), QStringLiteral("pt")}};
    open(engine, request);
    EXPECT_TRUE(engine.wantsToPlay());

    // The first-picture limit of an engine that is neither deep nor a network film: 9 s.
    ASSERT_TRUE(waitFor([&] { return engine.hasRenderedFirstFrame(); }, 9s));
    // Tracks are known only once libmpv has read the source, and the external subtitle joins as a
    // track of its own. Waiting for both counts keeps the first() and [1] below from reaching into
    // an empty list.
    ASSERT_TRUE(waitFor([&] { return engine.audioTracks().size() == 2 && engine.subtitleTracks().size() == 1; }));
    QStringList audio;
    for (const auto &t : engine.audioTracks())
        audio.append(t.label());
    EXPECT_EQ(audio, (QStringList{QStringLiteral("English"), QStringLiteral("French")}));
    // The label comes from the language given with the source: "pt" reads as Portuguese.
    EXPECT_EQ(engine.subtitleTracks().first().label(), QStringLiteral("Portuguese"));
    EXPECT_EQ(engine.subtitleTracks().first().language, QStringLiteral("pt"));
    ASSERT_TRUE(waitFor([&] { return engine.audioTracks().first().selected; }));

    const Duration before = engine.position();
    // Taken together with the position, which could also move on with the sound alone while no
    // picture comes.
    const qint64 framesBefore = engine.renderedFrames();
    ASSERT_TRUE(waitFor([&] { return engine.position() > before + 500ms; }));
    EXPECT_GT(engine.renderedFrames(), framesBefore);
    EXPECT_TRUE(engine.isPlaying());
    EXPECT_GT(engine.duration(), 0s);

    // Selecting by id; an id that is gone falls back to automatic selection, subtitles to off.
    test::runTask(engine.setAudioTrack(engine.audioTracks()[1]));
    ASSERT_TRUE(waitFor([&] { return engine.audioTracks()[1].selected; }));
    test::runTask(engine.setSubtitle(engine.subtitleTracks().first()));
    ASSERT_TRUE(waitFor([&] { return engine.subtitleTracks().first().selected; }));
    // Selecting the track does not bring text at once: it stays empty until a cue is showing.
    ASSERT_TRUE(waitFor([&] { return !engine.subtitleText().isEmpty(); }));
    EXPECT_EQ(engine.subtitleText(), QStringLiteral("Ola mundo"));
    test::runTask(engine.setSubtitle(SubtitleTrackInfo{QStringLiteral("99")}));
    EXPECT_EQ(engine.propertyText(QStringLiteral("sid")), QStringLiteral("no"));
    test::runTask(engine.setAudioTrack(AudioTrackInfo{QStringLiteral("99")}));
    EXPECT_TRUE(waitFor([&] { return engine.audioTracks()[0].selected; })) << "automatic selection takes the first";
    test::runTask(engine.setSubtitle(std::nullopt));
    EXPECT_EQ(engine.propertyText(QStringLiteral("sid")), QStringLiteral("no"));

    // first() is reached only when the expectation fails, and then the list is not empty: gtest
    // evaluates the message only on failure.
    EXPECT_TRUE(log.errors().isEmpty()) << log.errors().first().toString().toStdString();
    dispose(engine);
}

TEST_F(MpvPlayerEngineTest, RequestHeadersReachTheServerWholeAndTheAgentOnce)
{
    MpvPlayerEngine engine(desktopEngine());
    OpenRequest request;
    request.url = url(QStringLiteral("/media/two_audio.ts"));
    // The odd case and the blanks around Foo check that the agent is found whatever its spelling
    // and is trimmed. The comma matters because mpv splits its list of header fields at commas,
    // which would cut "a,b" in two.
    request.headers = {{QStringLiteral("USER-AGENT"), QStringLiteral(" Foo ")}, {QStringLiteral("X-Token"), QStringLiteral("a,b")}};
    open(engine, request);
    ASSERT_TRUE(waitFor([&] { return !server.requestsTo(QStringLiteral("/media/two_audio.ts")).isEmpty(); }));
    const auto first = server.requestsTo(QStringLiteral("/media/two_audio.ts")).first();
    // values() gives every header of that name, so a list of one shows that no default agent was
    // sent beside it.
    EXPECT_EQ(first.headers.values("User-Agent"), QList<QByteArray>{"Foo"});
    EXPECT_EQ(first.headers.values("X-Token"), QList<QByteArray>{"a,b"});
    dispose(engine);
}

TEST_F(MpvPlayerEngineTest, AStartPositionHoldsAndTheVolumeIsClamped)
{
    // A network film: seekable, deep buffer.
    MpvPlayerEngine engine({.deepBuffer = true, .desktop = true, .fullPlayer = true, .networkVod = true});
    // Set before anything is open: 150 is cut to 100, and the value has to last until the open
    // below.
    test::runTask(engine.setVolume(150));
    EXPECT_EQ(engine.propertyText(QStringLiteral("volume")).value_or(QString()).toDouble(), 100.0);

    OpenRequest request;
    request.url = url(QStringLiteral("/media/two_audio.ts"));
    request.startPosition = 95s;
    open(engine, request);
    EXPECT_EQ(engine.propertyText(QStringLiteral("start")), QStringLiteral("95"));
    EXPECT_EQ(engine.propertyText(QStringLiteral("volume")).value_or(QString()).toDouble(), 100.0)
        << "the remembered volume is applied at open";
    ASSERT_TRUE(waitFor([&] { return engine.hasRenderedFirstFrame(); }, 30s));
    // Ten seconds below the 95 s asked for, which leaves room for a start on an earlier keyframe.
    ASSERT_TRUE(waitFor([&] { return engine.position() >= 85s; }));
    // Three seconds of real playback, enough for a late jump back to the beginning to show.
    test::spin(3000);
    EXPECT_GE(engine.position(), 85s) << "playback stays at the start position";

    test::runTask(engine.setVolume(-3));
    EXPECT_EQ(engine.propertyText(QStringLiteral("volume")).value_or(QString()).toDouble(), 0.0);
    // Here 400 ms comes out as a start of 0. Following the open at 95 s, this also shows that the
    // old start does not carry over to the next file.
    request.startPosition = 400ms;
    open(engine, request);
    EXPECT_EQ(engine.propertyText(QStringLiteral("start")), QStringLiteral("0"));
    dispose(engine);
}

// Blocks until libmpv reports `name` changed on a client of its own: every other client that
// observes it, the engine's too, then has that change waiting for it.
bool awaitChange(MpvPlayerEngine &engine, const char *name)
{
    // Null when the engine has no core to give a client of, as after dispose; the wait then fails
    // at once.
    mpv_handle *reader = engine.createClientHandle("change-watch");
    if (!reader)
        return false;
    mpv_observe_property(reader, 1, name, MPV_FORMAT_DOUBLE);
    std::optional<double> first;
    bool changed = false;
    // Bounded twice, by 10,000 events and by 30 s without one, so a property that stands still
    // ends in false and not in a hang.
    for (int events = 0; events < 10'000 && !changed; ++events) {
        const mpv_event *event = mpv_wait_event(reader, 30);
        if (event->event_id == MPV_EVENT_NONE)
            break;
        if (event->event_id != MPV_EVENT_PROPERTY_CHANGE)
            continue;
        const auto *property = static_cast<const mpv_event_property *>(event->data);
        // A property that is unavailable comes without a double to read, so it neither sets
        // `first` nor counts as a change.
        if (property->format != MPV_FORMAT_DOUBLE)
            continue;
        const double value = *static_cast<const double *>(property->data);
        // The first value is only what was known already; the change is a later one that differs
        // from it. With 40.0, 40.0 and 40.5 the third event ends the loop.
        if (first && value != *first)
            changed = true;
        else if (!first)
            first = value;
    }
    // Both outcomes of the loop pass here: a handle left behind would keep the core alive after
    // the engine is disposed.
    destroyMpvClient(reader);
    return changed;
}

TEST_F(MpvPlayerEngineTest, AHeldStartWaitsForItsOwnSourceNotWhatTheOneBeforeItHadReadAndThenPlays)
{
    // The same replay twice, as a catch-up slice within the same minute is: for the first open
    // whole at once, for the second holding after its first ten seconds until the test lets it on.
    const QByteArray body = test::readFile(media.twoAudioTs);
    // Gate and flag are shared with the handler, because the server is a fixture member and keeps
    // the handler longer than this body keeps its locals.
    auto gate = std::make_shared<test::StandInGate>();
    auto held = std::make_shared<bool>(false);
    server.route("GET", QStringLiteral("/replay.ts"), [body, gate, held](const test::StandInRequest &) {
        StandInReply reply;
        reply.body = body;
        reply.headers.set("Content-Type", "video/mp2t");
        if (*held) {
            // A twelfth of the body is about ten seconds of it. The second open starts at 30 s,
            // beyond this point, so it cannot get there before the gate opens.
            reply.stallAt = body.size() / 12;
            reply.stallGate = gate;
        }
        return reply;
    });
    FakeClock clock;
    // The clock is not advanced in this test, so no limit measured on it runs out while the source
    // is held.
    MpvPlayerEngine engine({.deepBuffer = true, .desktop = true, .fullPlayer = true, .networkVod = true, .clock = &clock});
    OpenRequest request{.url = url(QStringLiteral("/replay.ts"))};
    open(engine, request);
    ASSERT_TRUE(waitFor([&] { return engine.isPlaying() && engine.position() > 500ms; }, 15s));
    // The first answer has been read well past where the second open starts.
    ASSERT_TRUE(waitFor([&] { return engine.propertyText(QStringLiteral("demuxer-cache-time")).value_or(QString()).toDouble() > 40; }));

    *held = true;
    request.startPosition = 30s;
    request.readToStart = true;
    // Kept as a task, so that the test can look at the engine while the open is still under way.
    auto opening = engine.open(request);
    // The first source reads on while the open begins: what it has read reaches the engine
    // after the open has started.
    ASSERT_TRUE(awaitChange(engine, "demuxer-cache-time"));
    ASSERT_TRUE(waitFor([&] { return gate->reached(); }, 15s));
    EXPECT_FALSE(engine.isPlaying()) << "held while the second source has only its first ten seconds";
    // While held, the engine reports the start it was asked for, not the first source's position.
    EXPECT_EQ(engine.position(), 30s);

    gate->open();
    test::runTask(std::move(opening));
    ASSERT_TRUE(waitFor([&] { return engine.isPlaying() && engine.position() > 30500ms; }, 15s))
        << "playing " << engine.isPlaying() << " at " << engine.positionMs() << " ms, ended " << engine.ended()
        << ", paused " << engine.propertyText(QStringLiteral("pause")).value_or(QString()).toStdString();
    // Playing from 30 s stays below 40 s; a jump to where the first source had been read would
    // not.
    EXPECT_LT(engine.position(), 40s) << "played on from where it was held";
    EXPECT_FALSE(engine.ended());
    dispose(engine);
}

// A client of the test's own on the engine's libmpv, read without running the test's loop:
// whatever it has seen, the engine's client has waiting for it too.
class MpvWatch
{
public:
    explicit MpvWatch(MpvPlayerEngine &engine) : m_client(engine.createClientHandle("watch"))
    {
        if (!m_client)
            return;
        // The numbers 1 and 2 come back as reply_userdata, by which read() tells the two
        // properties apart.
        mpv_observe_property(m_client, 1, "time-pos", MPV_FORMAT_DOUBLE);
        mpv_observe_property(m_client, 2, "paused-for-cache", MPV_FORMAT_FLAG);
        // libmpv sends log messages only to clients that ask for them. This level leaves warnings
        // out, so m_errors holds errors and worse.
        mpv_request_log_messages(m_client, "error");
    }
    ~MpvWatch()
    {
        if (m_client)
            destroyMpvClient(m_client);
    }
    // A copy would destroy the one client handle a second time.
    MpvWatch(const MpvWatch &) = delete;
    MpvWatch &operator=(const MpvWatch &) = delete;

    // Blocks until the file has played past its start and then waits for more of its source.
    bool awaitPlayedAndHeld() { return read([this] { return m_played && m_held; }); }
    // Blocks until libmpv has logged an error containing `part`.
    bool awaitError(const QString &part)
    {
        // Errors are kept from one call to the next, so one that was read while waiting for the
        // picture is found here without another event.
        return read([&] { return m_errors.filter(part).size() > 0; });
    }

private:
    // `done` is checked before each event, so a condition that already holds returns without
    // waiting. The answer is false without a client, and also when 100,000 events or 30 s of
    // silence have not brought it about.
    bool read(const std::function<bool()> &done)
    {
        for (int events = 0; m_client && events < 100'000 && !done(); ++events) {
            const mpv_event *event = mpv_wait_event(m_client, 30);
            if (event->event_id == MPV_EVENT_NONE)
                break;
            if (event->event_id == MPV_EVENT_LOG_MESSAGE) {
                // The event and its text belong to libmpv and last only until the next
                // mpv_wait_event on this handle, hence the copy.
                m_errors.append(QString::fromUtf8(static_cast<const mpv_event_log_message *>(event->data)->text));
                continue;
            }
            if (event->event_id != MPV_EVENT_PROPERTY_CHANGE)
                continue;
            const auto *property = static_cast<const mpv_event_property *>(event->data);
            // m_played stays set once the position has passed 1 s, while m_held follows the latest
            // flag. A pause for the cache counts only after m_played, so buffering before the
            // start is not taken for the hold: a flag of 1 at 0.4 s leaves m_held false, a flag of
            // 1 after 1.2 s sets it.
            if (event->reply_userdata == 1 && property->format == MPV_FORMAT_DOUBLE)
                m_played = m_played || *static_cast<const double *>(property->data) > 1;
            else if (event->reply_userdata == 2 && property->format == MPV_FORMAT_FLAG)
                m_held = m_played && *static_cast<const int *>(property->data);
        }
        return done();
    }

    mpv_handle *m_client;
    bool m_played = false;
    bool m_held = false;
    QStringList m_errors;
};

TEST_F(MpvPlayerEngineTest, APictureThatCameBeforeTheOpenReturnedCountsAndLaterErrorsDoNotFailTheFilm)
{
    // A busy interface hears of the film's first picture before its open has heard back from
    // libmpv. The film's answer holds after its first few seconds, so that its position then
    // stands still; its subtitle cannot be had, which libmpv logs as an error once the picture
    // has asked for it.
    const QByteArray body = test::readFile(media.twoAudioTs);
    auto gate = std::make_shared<test::StandInGate>();
    server.route("GET", QStringLiteral("/film.ts"), [body, gate](const test::StandInRequest &) {
        StandInReply reply;
        reply.body = body;
        reply.headers.set("Content-Type", "video/mp2t");
        // With a twelfth of this file at about ten seconds, a twentieth is about six: more than
        // the 1 s that MpvWatch asks for, and then the film stands still.
        reply.stallAt = body.size() / 20;
        reply.stallGate = gate;
        return reply;
    });
    server.route("GET", QStringLiteral("/film.srt"), StandInReply::withStatus(404, "Not Found"));
    FakeClock clock;
    MpvPlayerEngine engine({.desktop = true, .fullPlayer = true, .networkVod = true, .clock = &clock});
    ErrorLog log(engine, clock);
    // Made before the open, so that it sees the film from its start; a client gets no log messages
    // from before it asked for them.
    MpvWatch watch(engine);
    OpenRequest request{.url = url(QStringLiteral("/film.ts"))};
    request.subtitles = {SubtitleSource{url(QStringLiteral("/film.srt")), QStringLiteral("en")}};
    auto opening = engine.open(request);
    // The loop runs one pass at a time until libmpv has taken the file, then stands still
    // while the film plays, as a busy interface's does.
    const auto taken = [&] { return engine.propertyText(QStringLiteral("playlist-count")) == QStringLiteral("1"); };
    // Measured in real time, because `clock` moves only when the test advances it and would never
    // reach a deadline.
    const auto deadline = std::chrono::steady_clock::now() + 20s;
    while (!taken() && std::chrono::steady_clock::now() < deadline)
        QCoreApplication::processEvents();
    ASSERT_TRUE(taken());
    // Guards the setup itself: with an open that had already finished, the rest would pass without
    // testing the order it is about.
    ASSERT_FALSE(opening.isReady()) << "the open has not yet heard that libmpv took the file";
    ASSERT_TRUE(watch.awaitPlayedAndHeld());

    test::runTask(std::move(opening));
    EXPECT_TRUE(engine.hasRenderedFirstFrame());
    // The loop has run again since the picture came, so the failed subtitle has to be in the log
    // before the error list is worth checking.
    ASSERT_TRUE(watch.awaitError(QStringLiteral("film.srt")));
    // A call that goes to libmpv and back: its answer comes after the error it logged.
    test::runTask(engine.setVolume(50));
    // The clock moves here for the first time: a first-picture limit still running after the
    // picture had come would now get its chance to report.
    clock.advance(31s);
    EXPECT_TRUE(log.errors().isEmpty()) << log.errors().first().toString().toStdString();
    gate->open();
    dispose(engine);
}

TEST_F(MpvPlayerEngineTest, AnHlsMasterStartsOnTheChosenVariantAndIsNotAskedTwice)
{
    // Reads the server's list anew at each call, so it can serve as a waitFor condition as well as
    // for the final list.
    const auto segmentsAsked = [this] {
        QStringList segments;
        for (const auto &r : server.requests())
            if (r.path.endsWith(QLatin1String(".ts")))
                segments.append(r.path);
        return segments;
    };
    const QString master = url(QStringLiteral("/media/hls/master.m3u8"));
    {
        // In a scope of its own, so that the engine is gone before the segments are listed and
        // cannot ask for more.
        MpvPlayerEngine engine(desktopEngine(true));
        ErrorLog log(engine);
        open(engine, {.url = master, .uaFallback = true});
        // The engine has read the master and chosen a variant by the time the open returns, so
        // this is the variant's address and not the one passed in.
        EXPECT_EQ(engine.currentUrl(), url(QStringLiteral("/media/hls/v1/index.m3u8")));
        ASSERT_TRUE(waitFor([&] { return engine.hasRenderedFirstFrame(); }, 9s));
        // Read on to the fourth segment (8 s): what a variant switch would show in.
        ASSERT_TRUE(waitFor([&] { return segmentsAsked().size() >= 4; }));
        dispose(engine);
        EXPECT_TRUE(log.errors().isEmpty());
    }
    const QStringList segments = segmentsAsked();
    for (const QString &s : segments)
        EXPECT_TRUE(s.startsWith(QLatin1String("/media/hls/v1/"))) << s.toStdString();
    // Exactly one: the master was read to choose the variant and was not fetched again to play it.
    EXPECT_EQ(server.requestsTo(QStringLiteral("/media/hls/master.m3u8")).size(), 1);

    // A second open of the same channel goes straight to the variant.
    MpvPlayerEngine again(desktopEngine(true));
    open(again, {.url = master, .uaFallback = true});
    ASSERT_TRUE(waitFor([&] { return again.hasRenderedFirstFrame(); }, 9s));
    // Still one, although this is another engine: the answer is kept in hlsAnswerCache, which
    // outlives the engine that found it.
    EXPECT_EQ(server.requestsTo(QStringLiteral("/media/hls/master.m3u8")).size(), 1);
    dispose(again);
}

TEST_F(MpvPlayerEngineTest, AFailingVariantFallsBackToTheMasterOnce)
{
    // The remembered variant has gone; the master still plays.
    const QString master = url(QStringLiteral("/media/hls/master.m3u8"));
    // Puts in a variant that the server has no route for, as if an earlier open had found it.
    hlsAnswerCache().remember(master, url(QStringLiteral("/gone/index.m3u8")));
    MpvPlayerEngine engine(desktopEngine(true));
    ErrorLog log(engine);
    open(engine, {.url = master, .uaFallback = true});
    ASSERT_TRUE(waitFor([&] { return engine.hasRenderedFirstFrame(); }, 15s));
    // The fallback plays the master itself and does not choose a variant anew, so no fresh answer
    // takes the place of the forgotten one.
    EXPECT_EQ(engine.currentUrl(), master);
    EXPECT_FALSE(hlsAnswerCache().answerFor(master)) << "the failed answer is forgotten";
    EXPECT_EQ(server.requestsTo(QStringLiteral("/gone/index.m3u8")).size(), 1);
    // At least one and not exactly one: here the master is what libmpv plays, and it may ask for
    // it more than once.
    EXPECT_GE(server.requestsTo(QStringLiteral("/media/hls/master.m3u8")).size(), 1);
    EXPECT_TRUE(log.errors().isEmpty()) << log.errors().first().toString().toStdString();
    dispose(engine);
}

TEST_F(MpvPlayerEngineTest, ASourceThatRefusesTheDefaultAgentIsRetriedAsABrowser)
{
    // At four times its own rate the stream comes in faster than it plays, which leaves time
    // within the 9 s for the refused request and the retry.
    test::serveLive(server, QStringLiteral("/browser-only.ts"),
                    {.file = media.liveTs, .bytesPerSecond = media.liveTsBytesPerSecond * 4, .browserOnly = true});
    MpvPlayerEngine engine(desktopEngine(true));
    ErrorLog log(engine);
    open(engine, {.url = url(QStringLiteral("/browser-only.ts")), .uaFallback = true});
    ASSERT_TRUE(waitFor([&] { return engine.hasRenderedFirstFrame(); }, 9s));
    const auto requests = server.requestsTo(QStringLiteral("/browser-only.ts"));
    // The refused request and the retry make two. Only the first and the last are compared, so
    // further ones in between do no harm.
    ASSERT_GE(requests.size(), 2);
    EXPECT_EQ(requests.first().headers.value("User-Agent"), MpvPlayerEngine::kDefaultAgent);
    EXPECT_EQ(requests.last().headers.value("User-Agent"), MpvPlayerEngine::kBrowserAgent);
    EXPECT_TRUE(log.errors().isEmpty()) << log.errors().first().toString().toStdString();
    dispose(engine);
}

TEST_F(MpvPlayerEngineTest, WithoutFallbackARefusingSourceFailsBeforeTheFirstPicture)
{
    server.route("GET", QStringLiteral("/refused.ts"), StandInReply::withStatus(403, "Forbidden"));
    MpvPlayerEngine engine(desktopEngine(true));
    ErrorLog log(engine);
    open(engine, {.url = url(QStringLiteral("/refused.ts")), .uaFallback = false});
    ASSERT_TRUE(waitFor([&] { return !log.errors().isEmpty(); }));
    EXPECT_EQ(log.errors().first().code(), QStringLiteral("media_kit_error"));
    // One request: with uaFallback off the refusal is reported without a second try under the
    // browser's agent.
    EXPECT_EQ(server.requestsTo(QStringLiteral("/refused.ts")).size(), 1);
    dispose(engine);
}

TEST_F(MpvPlayerEngineTest, ASourceThatNeverAnswersTimesOutAfterTheFirstPictureLimit)
{
    StandInReply silent;
    silent.headDelayMs = test::kForever;
    server.route("GET", QStringLiteral("/silent.ts"), silent);
    FakeClock clock;
    MpvPlayerEngine engine({.desktop = true, .isLive = true, .clock = &clock});
    ErrorLog log(engine, clock);
    open(engine, {.url = url(QStringLiteral("/silent.ts"))});
    // The request has to be with the server first, so that what runs out is the wait for an answer
    // and not the way there.
    ASSERT_TRUE(waitFor([&] { return !server.requestsTo(QStringLiteral("/silent.ts")).isEmpty(); }));
    // The limit runs on the engine's clock from the moment the open returned.
    clock.advance(9s - 1ms);
    EXPECT_TRUE(log.errors().isEmpty()) << "not before the limit";
    clock.advance(1ms);
    ASSERT_TRUE(waitFor([&] { return !log.errors().isEmpty(); }));
    const PlayerError error = log.errors().first();
    EXPECT_EQ(error.code(), QStringLiteral("first_frame_timeout"));
    EXPECT_EQ(error.message(), QStringLiteral("No first frame within 9s"));
    // failure() carries the typed exception behind the code and the text, and rethrowing it gives
    // the limit as a duration. An exception of another type would pass the catch and fail the
    // test.
    try {
        std::rethrow_exception(error.failure());
    } catch (const FirstFrameTimeout &timeout) {
        EXPECT_EQ(timeout.limit(), 9s);
    }
    // Stamped on the same FakeClock: 8999 ms and 1 ms make 9000, however long the loop took in
    // real time to deliver the error.
    EXPECT_EQ(log.entries.last().first, 9000);
    dispose(engine);
}

// Whether libmpv has handed out every packet it read and waits for more.
bool demuxerRanDry(const MpvPlayerEngine &engine)
{
    // The state is read as JSON text. Without the property the object is empty, `underrun` reads
    // as false, and the answer is no.
    const QJsonObject state =
        QJsonDocument::fromJson(engine.propertyText(QStringLiteral("demuxer-cache-state")).value_or(QString()).toUtf8()).object();
    // The default of -1 keeps a missing `fw-bytes` from passing for an empty buffer, as a default
    // of 0 would.
    return state.value(QStringLiteral("underrun")).toBool() && state.value(QStringLiteral("fw-bytes")).toInt(-1) == 0;
}

TEST_F(MpvPlayerEngineTest, AFrozenLiveStreamIsReportedOnceAndClearedWhenItMovesAgain)
{
    // Paced at its own rate, so nothing is buffered ahead; the body holds after 1.5 s of it
    // until the test lets it go on.
    auto gate = std::make_shared<test::StandInGate>();
    // Bytes for 1.5 s of the stream: at 200,000 bytes a second the body would hold after 300,000.
    const qint64 pauseAt = static_cast<qint64>(media.liveTsBytesPerSecond * 1.5);
    test::serveLive(server, QStringLiteral("/live.ts"),
                    {.file = media.liveTs, .bytesPerSecond = media.liveTsBytesPerSecond, .pauseAfterBytes = pauseAt,
                     .pauseGate = gate});
    FakeClock clock;
    MpvPlayerEngine engine({.desktop = true, .isLive = true, .clock = &clock});
    ErrorLog log(engine, clock);
    open(engine, {.url = url(QStringLiteral("/live.ts"))});
    ASSERT_TRUE(waitFor([&] { return engine.hasRenderedFirstFrame(); }, 9s));
    // Frozen: the source has sent all it will and libmpv has played what it had.
    ASSERT_TRUE(waitFor([&] { return gate->reached() && demuxerRanDry(engine) && engine.renderedFrames() >= 3; }));
    const Duration frozenAt = engine.position();

    // The stall watch looks every 2 s on the engine's clock; the limit is 12 s without a move.
    clock.advance(10s);
    EXPECT_TRUE(log.errors().isEmpty()) << "not before the limit";
    // The looks bring the clock to 12, 14 and 16 s. The loop ends at the first error, so time does
    // not run on after the report.
    for (int look = 0; look < 3 && log.errors().isEmpty(); ++look)
        clock.advance(2s);
    ASSERT_EQ(log.errors().size(), 1);
    const PlayerError heal = log.errors().first();
    EXPECT_EQ(heal.code(), QStringLiteral("media_kit_error"));
    // The limit of 12 s plus at most one interval of 2 s until the watch looks again gives 12 to
    // 14.
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^no progress for 1[2-4]s$")).match(heal.message()).hasMatch())
        << heal.message().toStdString();

    // The owner hears null as soon as the picture moves; nothing more after that.
    const qint64 healAt = log.entries.last().first;
    gate->open();
    // An empty last entry is the all-clear; the error itself stays in the list, so errors() still
    // counts one.
    ASSERT_TRUE(waitFor([&] { return !log.entries.last().second; }, 10s));
    const qint64 clearedAt = log.entries.last().first;
    EXPECT_GE(clearedAt, healAt);
    ASSERT_TRUE(waitFor([&] { return engine.position() > frozenAt + 1s; }));
    // The watch looks once more while it plays.
    clock.advance(2s);
    const Duration lookedAt = engine.position();
    ASSERT_TRUE(waitFor([&] { return engine.position() > lookedAt; }));
    EXPECT_EQ(log.errors().size(), 1);
    EXPECT_FALSE(log.entries.last().second);
    // value_or(1h) makes a missing measurement fail, since an hour is not below 2 s.
    EXPECT_EQ(engine.pictureStalledFor().value_or(1h) < 2s, true);
    dispose(engine);
}

TEST_F(MpvPlayerEngineTest, AddressesOutsideTheStreamSchemesFailWithoutReachingLibmpv)
{
    MpvPlayerEngine engine(desktopEngine());
    ErrorLog log(engine);
    // Different ways past a plain stream address: the file scheme, two schemes that mpv itself
    // understands, a bare path, and an HTTP address whose line break would begin a header of its
    // own.
    const QString refused[] = {
        QStringLiteral("file:///etc/passwd"),
        QStringLiteral("edl://%0/etc/passwd"),
        QStringLiteral("lavfi://sine"),
        QStringLiteral("/etc/passwd"),
        QStringLiteral("http://127.0.0.1/a\r\nX-Evil: 1"),
    };
    for (const QString &address : refused) {
        // Emptied for each address, so that the error found below belongs to this one.
        log.entries.clear();
        EXPECT_ANY_THROW(open(engine, {.url = address})) << address.toStdString();
        ASSERT_FALSE(log.errors().isEmpty());
        EXPECT_EQ(log.errors().last().code(), QStringLiteral("media_kit_error"));
        // An empty playlist and no path show that nothing was handed to libmpv, not merely that it
        // failed to load.
        EXPECT_EQ(engine.propertyText(QStringLiteral("playlist-count")), QStringLiteral("0")) << address.toStdString();
        EXPECT_FALSE(engine.propertyText(QStringLiteral("path"))) << address.toStdString();
    }
    // A header that could split the request line is refused the same way.
    EXPECT_ANY_THROW(open(engine, {.url = url(QStringLiteral("/media/two_audio.ts")),
                                   .headers = {{QStringLiteral("X-A"), QStringLiteral("1\r\nHost: evil")}}}));
    EXPECT_ANY_THROW(open(engine, {.url = url(QStringLiteral("/media/two_audio.ts")),
                                   .headers = {{QStringLiteral("Bad Name"), QStringLiteral("1")}}}));
    // Both header cases name a file that the server does serve, so an empty list shows that
    // headers are checked before anything is sent.
    EXPECT_TRUE(server.requests().isEmpty());
    // Local media come through their own door.
    test::runTask(engine.openLocalFile(media.twoAudioTs));
    EXPECT_TRUE(waitFor([&] { return engine.hasRenderedFirstFrame(); }, 9s));
    // An absolute path was taken just before; this relative one, which would depend on the working
    // directory, is refused.
    EXPECT_ANY_THROW(test::runTask(engine.openLocalFile(QStringLiteral("relative.ts"))));
    dispose(engine);
}

TEST_F(MpvPlayerEngineTest, AnOpenAfterALiveSourceEndedPlaysAgain)
{
    const auto &media = test::TestMedia::shared();
    test::StandInChannel channel;
    channel.file = media.patternTs;
    // The whole file in ten seconds. With the body ended after 1500 ms, an answer carries about 15
    // percent of it and then stops, as a live source does when it drops.
    channel.bytesPerSecond = test::readFile(media.patternTs).size() / 10.0;
    channel.endBodyAfterMs = 1500;
    test::serveLive(server, QStringLiteral("/live/drops.ts"), channel);
    MpvPlayerEngine engine(desktopEngine(true));
    const OpenRequest request{.url = url(QStringLiteral("/live/drops.ts"))};
    open(engine, request);
    ASSERT_TRUE(waitFor([&] { return engine.ended(); }, 9s));
    test::spin(1000); // the reconnect ladder waits before it opens again
    open(engine, request);
    // Playing again shows that the end of the first source did not carry over into the second
    // open.
    ASSERT_TRUE(waitFor([&] { return engine.isPlaying() && engine.position() > 500ms; }, 9s))
        << "playing " << engine.isPlaying() << " at " << engine.positionMs() << " ms";
    dispose(engine);
}

TEST_F(MpvPlayerEngineTest, StopLeavesTheEngineUsableAndDisposeEndsItForGood)
{
    // Dispose waits this long for a core that a reader still holds.
    MpvPlayerEngine engine({.desktop = true, .isLive = true, .releaseLimit = 200ms});
    // With no source to load again, reloadLive answers false and does not throw.
    EXPECT_FALSE(test::runTask(engine.reloadLive(true))) << "nothing was opened yet";
    const OpenRequest request{.url = url(QStringLiteral("/media/two_audio.ts"))};
    open(engine, request);
    ASSERT_TRUE(waitFor([&] { return engine.hasRenderedFirstFrame(); }, 9s));
    test::runTask(engine.stop());
    EXPECT_FALSE(engine.wantsToPlay());
    // stop() takes back the first-picture mark, so the wait after the next open is for a new
    // picture and not the old one.
    EXPECT_FALSE(engine.hasRenderedFirstFrame());
    open(engine, request);
    ASSERT_TRUE(waitFor([&] { return engine.hasRenderedFirstFrame(); }, 9s));
    EXPECT_TRUE(test::runTask(engine.reloadLive(true)));
    ASSERT_TRUE(waitFor([&] { return engine.hasRenderedFirstFrame(); }, 9s));

    // A reader on another thread keeps its own handle; the core does not go from under it.
    mpv_handle *reader = engine.createClientHandle("sampler");
    ASSERT_NE(reader, nullptr);
    // Returns although `reader` still holds the core: the release limit of 200 ms ends the wait.
    dispose(engine);
    // The core is still there to be read after the engine's disposal; destroying this last handle
    // lets it go, so the count of cores can reach 0 only after this thread has run.
    std::thread sampler([reader] {
        mpvClientPropertyText(reader, "pause");
        destroyMpvClient(reader);
    });
    sampler.join();
    test::runTask(MpvCore::waitUntilNoCores(5s));
    EXPECT_EQ(MpvCore::liveCores(), 0);

    // A disposed engine goes on answering with the last position it knew.
    const Duration last = engine.position();
    // Calls after dispose fall into two groups: open, setVolume, stop, dispose and reloadLive
    // return without effect, while play, pause, seek and the track setters throw
    // EngineDisposedError.
    test::runTask(engine.open(request));
    test::runTask(engine.setVolume(50));
    test::runTask(engine.stop());
    test::runTask(engine.dispose());
    EXPECT_FALSE(test::runTask(engine.reloadLive(true)));
    EXPECT_EQ(engine.position(), last);
    EXPECT_FALSE(engine.propertyText(QStringLiteral("pause")));
    EXPECT_EQ(engine.createClientHandle("late"), nullptr);
    EXPECT_THROW(test::runTask(engine.play()), EngineDisposedError);
    EXPECT_THROW(test::runTask(engine.pause()), EngineDisposedError);
    EXPECT_THROW(test::runTask(engine.seek(1s)), EngineDisposedError);
    EXPECT_THROW(test::runTask(engine.setAudioTrack({})), EngineDisposedError);
    EXPECT_THROW(test::runTask(engine.setSubtitle(std::nullopt)), EngineDisposedError);
}

TEST_F(MpvPlayerEngineTest, HeadlessSoftwareSurfaceReceivesDecodedPictures)
{
    MpvPlayerEngine engine(desktopEngine());
    // Made before the open, so that a render context is there when libmpv starts its video output.
    MpvSoftwareSurface surface(engine);
    open(engine, {.url = url(QStringLiteral("/media/pattern.ts"))});
    ASSERT_TRUE(waitFor([&] { return surface.framesRendered() > 3; }, 9s));
    const QImage frame = surface.lastFrame();
    ASSERT_FALSE(frame.isNull());
    // Samples the middle column at a quarter and three quarters of the height: rows 45 and 135 of
    // 180. The pattern is red above and blue below, so a flipped picture or swapped red and blue
    // would show. The wide bounds leave room for lossy coding and colour conversion.
    const QColor top = frame.pixelColor(frame.width() / 2, frame.height() / 4);
    const QColor bottom = frame.pixelColor(frame.width() / 2, frame.height() * 3 / 4);
    EXPECT_GT(top.red(), 200);
    EXPECT_LT(top.blue(), 60);
    EXPECT_GT(bottom.blue(), 200);
    EXPECT_LT(bottom.red(), 60);
    dispose(engine);
    // The context goes at disposal although the surface object lives on, because libmpv requires
    // it to be freed before the core is destroyed.
    EXPECT_FALSE(surface.hasRenderContext());
}

int threadCount()
{
    // Linux lists each thread of the process as a directory here; without /proc the list is empty
    // and the count 0.
    return static_cast<int>(QDir(QStringLiteral("/proc/self/task")).entryList(QDir::Dirs | QDir::NoDotAndDotDot).size());
}

// Also run under AddressSanitizer (ctest label "asan").
TEST_F(MpvPlayerEngineTest, DisposingManyEnginesWhileTheyOpenAndPlayLeavesNothingBehind)
{
    // Warm up once, so threads that live for the whole process (Qt's, the network's) exist.
    {
        MpvPlayerEngine warm(desktopEngine());
        open(warm, {.url = url(QStringLiteral("/media/two_audio.ts"))});
        waitFor([&] { return warm.hasRenderedFirstFrame(); }, 9s);
        dispose(warm);
        test::runTask(MpvCore::waitUntilNoCores(5s));
    }
    test::spin(300);
    // Counted only after the warm-up core has gone: its threads would raise the figure and hide as
    // many left over later.
    const int threadsBefore = threadCount();

    // Held by pointer, because an engine is a QObject and cannot be moved when the vector grows.
    std::vector<std::unique_ptr<MpvPlayerEngine>> engines;
    // The remainders mix the cases: engine 0 is live, HLS and followed by 40 ms of the loop,
    // engine 1 is a plain file with no pause. The mix repeats after 30.
    for (int i = 0; i < 50; ++i) {
        engines.push_back(std::make_unique<MpvPlayerEngine>(desktopEngine(i % 2 == 0)));
        const char *path = i % 3 == 0 ? "/media/hls/master.m3u8" : "/media/two_audio.ts";
        // Not awaited: some are disposed while their open is still on its way.
        engines.back()->open({.url = url(QString::fromLatin1(path)), .uaFallback = i % 3 == 0});
        if (i % 5 == 0)
            test::spin(40);
    }
    // The result is left unchecked: the wait only lets the engines get to different stages before
    // they are disposed together.
    waitFor([&] { return engines.front()->hasRenderedFirstFrame(); }, 5s);
    // As the quit sequence does it.
    EXPECT_EQ(MpvPlayerEngine::liveEngines(), 50);
    test::runTask(MpvPlayerEngine::disposeAll(), 60s);
    for (auto &e : engines)
        EXPECT_TRUE(e->isDisposed());
    // The objects go only after disposeAll has finished, and before liveEngines() is expected to
    // be 0.
    engines.clear();

    test::runTask(MpvCore::waitUntilNoCores(10s));
    EXPECT_EQ(MpvCore::liveCores(), 0);
    EXPECT_EQ(MpvPlayerEngine::liveEngines(), 0);
    // Not more than before, instead of equal, since other threads of the process may have ended
    // meanwhile. It is waited for because a thread may take a moment to leave the list.
    EXPECT_TRUE(waitFor([&] { return threadCount() <= threadsBefore; }, 10s))
        << "threads before " << threadsBefore << ", after " << threadCount();
}

TEST(MpvPlayerEngineQuitStep, EachEngineRegistersThePlayerStepAndRemovesItWhenDisposed)
{
    QStringList steps;
    std::function<QCoro::Task<void>()> action;
    // The process's own registrar (the quit sequence's, once the shell is installed) comes back.
    const MpvPlayerEngine::QuitStepRegistrar previous = MpvPlayerEngine::setQuitStepRegistrar([&](const QString &name, std::function<QCoro::Task<void>()> run) {
        steps.append(name);
        action = std::move(run);
        // What the registrar returns is the undo that the engine calls when it is disposed.
        // removeOne takes out a single entry, so a step registered twice would leave one behind.
        return std::function<void()>([&steps] { steps.removeOne(QStringLiteral("player")); });
    });
    {
        MpvPlayerEngine engine(desktopEngine());
        EXPECT_EQ(steps, QStringList{QStringLiteral("player")});
        // The quit sequence runs the step: the engine is disposed and its step gone.
        test::runTask(action());
        EXPECT_TRUE(engine.isDisposed());
        EXPECT_TRUE(steps.isEmpty());
    }
    // The registrar set above refers to this test's locals, so it must not stay installed after
    // they are gone.
    MpvPlayerEngine::setQuitStepRegistrar(previous);
}

TEST(MpvPlayerEngineRules, SplitsTheAgentOffTheHeaders)
{
    // Two agents in different spelling: the later one wins, so "first" is dropped and "  Foo  " is
    // trimmed to "Foo".
    const auto [agent, rest] = splitStreamAgent({{QStringLiteral("User-Agent"), QStringLiteral("first")},
                                                 {QStringLiteral("Referer"), QStringLiteral("r")},
                                                 {QStringLiteral("USER-AGENT"), QStringLiteral("  Foo  ")},
                                                 {QStringLiteral("X-A"), QStringLiteral("1")}});
    EXPECT_EQ(agent, QStringLiteral("Foo"));
    // The other headers keep their order, and neither agent is left among them to be sent a second
    // time.
    EXPECT_EQ(rest, (StreamHeaders{{QStringLiteral("Referer"), QStringLiteral("r")}, {QStringLiteral("X-A"), QStringLiteral("1")}}));
    // An agent of blanks alone counts as none: nullopt and not an empty text, so a caller can tell
    // that no agent was chosen.
    EXPECT_EQ(splitStreamAgent({{QStringLiteral("user-agent"), QStringLiteral("   ")}}).first, std::nullopt);
}

TEST(MpvPlayerEngineRules, StallBenignErrorsAndRecordability)
{
    // A stall needs both at least 3 pictures and at least 12 s: 2 pictures do not count even after
    // 20 s, 11 s is too short, and 12 s exactly is enough. No measured time means no stall.
    EXPECT_FALSE(liveStreamStalled(2, 20s));
    EXPECT_FALSE(liveStreamStalled(3, 11s));
    EXPECT_FALSE(liveStreamStalled(3, std::nullopt));
    EXPECT_TRUE(liveStreamStalled(3, 12s));

    // The unusual capitals check that letter case is ignored.
    EXPECT_TRUE(isBenignMpvError(QStringLiteral("Failed To Create File CACHE.")));
    EXPECT_TRUE(isBenignMpvError(QStringLiteral("Cannot seek in this stream.")));
    // A source that cannot be opened is not benign: it has to reach the owner as an error.
    EXPECT_FALSE(isBenignMpvError(QStringLiteral("Failed to open http://x/y.")));

    // Recordable: a desktop live engine whose address is not HLS (letter case and query ignored).
    struct Case
    {
        bool live;
        QString path;
        bool recordable;
    };
    const Case cases[] = {
        {true, QStringLiteral("/live/ch.ts"), true},
        {true, QStringLiteral("/ch/index.M3U8?token=1"), false},
        {false, QStringLiteral("/live/ch.ts"), false},
    };
    for (const Case &c : cases) {
        MpvPlayerEngine engine(desktopEngine(c.live));
        // A closed port: the address is taken, nothing has to play.
        test::runTask(engine.open({.url = QStringLiteral("http://127.0.0.1:1") + c.path}));
        // canRecord() follows from the configuration and the address alone, so it can be asked
        // although nothing ever plays here.
        EXPECT_EQ(engine.canRecord(), c.recordable) << c.path.toStdString();
        test::runTask(engine.dispose());
    }
}

} // namespace
} // namespace zv
