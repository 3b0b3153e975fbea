/*
 * Exercises how the playback diagnostics mode is chosen, how its line sink behaves on a busy or
 * broken console, and how reports are queued. PlaybackDiag is reached through static calls that
 * share state, so the fixture resets it around each test and then installs hooks for the clock,
 * console, line output, uploader, sender or device id. A typical test sets its hooks, loads a mode
 * from an invented environment and preference file, and moves the fake clock by hand. Async calls
 * are often started, inspected while still pending, and then finished with runTask. The plain
 * resolving, parsing and fitting functions are checked from tables without the fixture.
 */
#include "player/playback_diag.h"

#include "core/async/clock.h"
#include "core/async/ready_latch.h"
#include "core/crash/crash_log.h"
#include "core/prefs/preferences_store.h"
#include "player/pb_console.h"
#include "support/run_task.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <deque>
#include <map>

#include <fcntl.h>
#include <unistd.h>

namespace zv {
namespace {

using namespace std::chrono_literals;
using test::runTask;

// Short names get the ZELVOVIEW_DIAG_ prefix, so PLAY_URL becomes ZELVOVIEW_DIAG_PLAY_URL, while a
// name that already starts with ZELVOVIEW_ is used as it stands.
QProcessEnvironment pbdEnv(const std::map<QString, QString> &vars)
{
    // Starts empty rather than from the system environment, so variables set in the shell that
    // runs the tests cannot change a result.
    QProcessEnvironment env;
    for (const auto &[name, value] : vars)
        env.insert(name.startsWith(QLatin1String("ZELVOVIEW_")) ? name : QStringLiteral("ZELVOVIEW_DIAG_") + name, value);
    return env;
}

// A console that answers from a script: each write takes the next answer (ok once the script
// is used up); a flush waits until the test opens its gate.
class PbdScriptedConsole final : public PbConsole
{
public:
    std::deque<Write> answers;
    Write afterScript = Write::ok;
    QStringList written;
    // Counts busy and broken answers too, unlike written, which grows on ok alone. Comparing the
    // two shows whether a line was refused or never tried.
    int attempts = 0;
    int flushes = 0;
    // Held by pointer, so assigning a fresh console also brings a new, closed gate.
    std::unique_ptr<ReadyLatch> gate = std::make_unique<ReadyLatch>();
    // Callbacks are stored and not run by the console itself; a test calls one to play the moment
    // the console ends.
    std::vector<std::function<void()>> done;

    Write writeLine(const QString &line) override
    {
        ++attempts;
        Write answer = afterScript;
        if (!answers.empty()) {
            answer = answers.front();
            answers.pop_front();
        }
        if (answer == Write::ok)
            written.append(line);
        return answer;
    }
    QCoro::Task<void> flush() override
    {
        ++flushes;
        co_await gate->wait();
    }
    void onDone(std::function<void()> callback) override { done.push_back(std::move(callback)); }
};

class PlaybackDiagTest : public ::testing::Test
{
protected:
    // The reset comes first so that a test starts without a mode, held lines or counters from the
    // one before; the clock hook is then set on the clean state.
    void SetUp() override
    {
        PlaybackDiag::resetForTests();
        PlaybackDiag::hooks().clock = [this]() -> Clock & { return clock; };
    }
    // Opening the gate lets a flush that is still waiting finish before the shared state is reset.
    // The reset must happen here, while the fixture members that the hooks refer to still exist.
    void TearDown() override
    {
        if (console.gate)
            console.gate->open();
        PlaybackDiag::resetForTests();
    }

    // Lines go to the scripted console through the default sink.
    void useScriptedConsole()
    {
        PlaybackDiag::hooks().console = [this]() -> PbConsole & { return console; };
    }
    // Lines are only collected.
    void captureLines()
    {
        // A test may call this again after a reset, so lines from the earlier load are removed
        // before new ones are compared.
        lines.clear();
        PlaybackDiag::hooks().out = [this](const QString &line) { lines.append(line); };
    }
    // Stores the preference before load reads it. The store stays in the fixture because a later
    // setPref writes to it and tests read the value back. Hooks that should see the mode line must
    // be in place before this call, since load prints it.
    void loadWith(const std::map<QString, QString> &vars, bool pref = false)
    {
        prefs = std::make_unique<PreferencesStore>(dir.filePath(QStringLiteral("prefs.json")));
        if (pref)
            prefs->setBool(QStringLiteral("playback_diag"), true);
        runTask(PlaybackDiag::load(*prefs, pbdEnv(vars)));
    }

    QTemporaryDir dir;
    FakeClock clock;
    PbdScriptedConsole console;
    QStringList lines;
    std::unique_ptr<PreferencesStore> prefs;
};

// The switchboard

TEST(PlaybackDiagMode, ResolvedFromTheEnvironmentAndThePreference)
{
    struct Case
    {
        const char *name;
        std::map<QString, QString> vars;
        bool pref;
        const char *source;
        bool uploads;
        bool verbose;
        // Empty unless the autoplay mode is active and the text is a valid load.
        std::optional<PbMainLoad> mainLoad;
    };
    const std::optional<PbMainLoad> none;
    const QString diag = QStringLiteral("ZELVOVIEW_PLAYBACK_DIAG");
    // The order of precedence is autoplay, then the environment switch, then the preference.
    // Uploads go with the env and pref sources and never with autoplay. A blank URL counts as
    // unset, and text that is not a known yes word, such as a lone y, leaves the mode off.
    const std::vector<Case> cases{
        {"nothing set", {}, false, "off", false, false, none},
        {"yes in any case with blanks", {{diag, QStringLiteral(" YES ")}}, false, "env", true, true, none},
        {"a lone y", {{diag, QStringLiteral("y")}}, false, "off", false, false, none},
        {"the word enabled", {{diag, QStringLiteral("enabled")}}, false, "off", false, false, none},
        {"on", {{diag, QStringLiteral("On")}}, false, "env", true, true, none},
        {"the preference", {}, true, "pref", true, true, none},
        {"the environment beats the preference", {{diag, QStringLiteral("1")}}, true, "env", true, true, none},
        {"an ftp autoplay URL", {{QStringLiteral("PLAY_URL"), QStringLiteral("ftp://h/a")}}, false, "autoplay", false, true, none},
        {"autoplay beats both switches",
         {{diag, QStringLiteral("true")}, {QStringLiteral("PLAY_URL"), QStringLiteral(" http://h/a ")}},
         true, "autoplay", false, true, none},
        {"a blank autoplay URL", {{QStringLiteral("PLAY_URL"), QStringLiteral("  ")}}, false, "off", false, false, none},
        {"warn keeps the mpv log at warnings",
         {{diag, QStringLiteral("yes")}, {QStringLiteral("ZELVOVIEW_PLAYBACK_DIAG_MPVLOG"), QStringLiteral(" WARN ")}},
         false, "env", true, false, none},
        {"a main load in autoplay",
         {{QStringLiteral("PLAY_URL"), QStringLiteral("http://h/a")}, {QStringLiteral("MAIN_LOAD"), QStringLiteral(" 30 : 100 ")}},
         false, "autoplay", false, true, PbMainLoad{30, 100}},
        {"a main load outside autoplay",
         {{diag, QStringLiteral("yes")}, {QStringLiteral("MAIN_LOAD"), QStringLiteral("30:100")}}, false, "env", true, true, none},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const PlaybackDiagMode mode = resolvePlaybackDiagMode(true, pbdEnv(c.vars), c.pref);
        EXPECT_EQ(mode.source, QLatin1String(c.source));
        // The on flag must agree with the source, so no row can report a named source while being
        // off.
        EXPECT_EQ(mode.on, mode.source != QLatin1String("off"));
        EXPECT_EQ(mode.uploads, c.uploads);
        EXPECT_EQ(mode.verboseMpvLog, c.verbose);
        EXPECT_EQ(mode.mainLoad, c.mainLoad);
    }
    // A false first argument wins over both switches: the environment says yes and the preference
    // is true, yet the result equals off().
    EXPECT_EQ(resolvePlaybackDiagMode(false, pbdEnv({{diag, QStringLiteral("yes")}}), true), PlaybackDiagMode::off());
}

TEST(PlaybackDiagMode, MainLoadTakesOnlyLoadsInRange)
{
    // The rows sit on the edges: the first number is accepted at 1 and 5000 and refused at 0 and
    // 6000, the second is accepted at 20 and 600000 and refused at 19 and 600001. The second must
    // also be larger than the first, so 100:100 fails although both numbers are in range. Blanks
    // around either number are ignored.
    const std::vector<std::pair<std::optional<QString>, std::optional<PbMainLoad>>> cases{
        {QStringLiteral(" 30 : 100 "), PbMainLoad{30, 100}},
        {QStringLiteral("1:20"), PbMainLoad{1, 20}},
        {QStringLiteral("5000:600000"), PbMainLoad{5000, 600000}},
        {QStringLiteral("100:100"), std::nullopt},
        {QStringLiteral("0:50"), std::nullopt},
        {QStringLiteral("10:19"), std::nullopt},
        {QStringLiteral("6000:9000"), std::nullopt},
        {QStringLiteral("30:600001"), std::nullopt},
        {QStringLiteral("000030:100"), std::nullopt}, // six digits before the colon
        {QStringLiteral("30:100:5"), std::nullopt},
        {QStringLiteral("30 100"), std::nullopt},
        {QStringLiteral(""), std::nullopt},
        {std::nullopt, std::nullopt},
    };
    for (const auto &[text, expected] : cases)
        EXPECT_EQ(parsePbMainLoad(text), expected) << text.value_or(QStringLiteral("<none>")).toStdString();
}

TEST(PlaybackDiagMode, TestSwitchesNeedAnHttpAutoplayUrl)
{
    const QString url = QStringLiteral("PLAY_URL");
    // Holds one entry of each kind: an empty name and the name cache are dropped, and the later
    // cache-pause replaces the earlier one. What remains is cache-pause=yes and
    // cache-pause-wait=1.5.
    const QString opts = QStringLiteral("cache-pause=no,=yes,cache-pause-wait=1.5,cache=yes,cache-pause=yes");
    // An ftp URL is enough for autoplay but not for these switches, so all three stay unset
    // although the options and the video switch are given.
    const DiagTestSwitches ftp = diagTestSwitchesFromEnv(
        pbdEnv({{url, QStringLiteral("ftp://h/a")}, {QStringLiteral("MPV_OPTS"), opts}, {QStringLiteral("SW_VIDEO"), QStringLiteral("1")}}),
        true);
    EXPECT_FALSE(ftp.softwareVideo);
    EXPECT_TRUE(ftp.mpvOptions.isEmpty());
    EXPECT_FALSE(ftp.mpvLogPath);

    // The scheme is matched in any case and after trimming, and the log path loses its surrounding
    // blanks.
    const QProcessEnvironment upper = pbdEnv({{url, QStringLiteral(" HTTP://h/a")},
                                               {QStringLiteral("MPV_OPTS"), opts},
                                               {QStringLiteral("MPV_LOG"), QStringLiteral(" /tmp/mpv.log ")},
                                               {QStringLiteral("SW_VIDEO"), QStringLiteral("1")}});
    const DiagTestSwitches s = diagTestSwitchesFromEnv(upper, true);
    EXPECT_TRUE(s.softwareVideo);
    const QMap<QString, QString> expected{{QStringLiteral("cache-pause"), QStringLiteral("yes")},
                                          {QStringLiteral("cache-pause-wait"), QStringLiteral("1.5")}};
    EXPECT_EQ(s.mpvOptions, expected);
    EXPECT_EQ(s.mpvLogPath, QStringLiteral("/tmp/mpv.log"));
    // The same environment yields no options once the second argument is false.
    EXPECT_TRUE(diagTestSwitchesFromEnv(upper, false).mpvOptions.isEmpty());
    // This switch is compared without trimming, unlike the URL and the log path, so a 1 with a
    // leading blank does not count.
    EXPECT_FALSE(diagTestSwitchesFromEnv(pbdEnv({{url, QStringLiteral("http://h")}, {QStringLiteral("SW_VIDEO"), QStringLiteral(" 1")}}), true)
                     .softwareVideo);

    // One slash and 399 letters make 400 characters, the longest path accepted; the next row adds
    // one letter and is refused.
    const QString longPath = QLatin1Char('/') + QString(399, QLatin1Char('a'));
    // A path must be absolute in Unix or drive-letter form. C:mpv.log has a drive but no separator
    // after it, so it is relative to that drive's current directory and is refused, as is a path
    // with a line feed.
    const std::vector<std::pair<QString, bool>> paths{
        {longPath, true},
        {longPath + QLatin1Char('a'), false},
        {QStringLiteral("C:\\logs\\mpv.log"), true},
        {QStringLiteral("d:/logs/mpv.log"), true},
        {QStringLiteral("/var/log/mpv.log"), true},
        {QStringLiteral("logs/mpv.log"), false},
        {QStringLiteral("C:mpv.log"), false},
        {QStringLiteral("/tmp/a\nb"), false},
        {QString(), false},
    };
    for (const auto &[path, accepted] : paths) {
        const DiagTestSwitches p = diagTestSwitchesFromEnv(pbdEnv({{url, QStringLiteral("https://h/a")}, {QStringLiteral("MPV_LOG"), path}}), true);
        EXPECT_EQ(p.mpvLogPath.has_value(), accepted) << path.size() << " " << path.left(20).toStdString();
    }
}

TEST_F(PlaybackDiagTest, LoadPrintsTheModeLineOnlyWhenOn)
{
    captureLines();
    loadWith({{QStringLiteral("ZELVOVIEW_PLAYBACK_DIAG"), QStringLiteral(" YES ")}});
    EXPECT_EQ(lines, QStringList{QStringLiteral("PBDIAG on (env; report at the end of each playback; mpv log v)")});
    EXPECT_TRUE(PlaybackDiag::forcedByEnv());
    EXPECT_TRUE(PlaybackDiag::enabled());
    EXPECT_TRUE(PlaybackDiag::uploads());

    PlaybackDiag::resetForTests();
    captureLines();
    // The warn setting is given here as well, yet the autoplay line names only its output and the
    // main load.
    loadWith({{QStringLiteral("PLAY_URL"), QStringLiteral("http://h/a")},
              {QStringLiteral("MAIN_LOAD"), QStringLiteral("30:100")},
              {QStringLiteral("ZELVOVIEW_PLAYBACK_DIAG_MPVLOG"), QStringLiteral("warn")}});
    EXPECT_EQ(lines, QStringList{QStringLiteral("PBDIAG on (autoplay; stdout only; main load 30:100)")});
    EXPECT_FALSE(PlaybackDiag::forcedByEnv());

    PlaybackDiag::resetForTests();
    captureLines();
    loadWith({});
    EXPECT_TRUE(lines.isEmpty());
    EXPECT_FALSE(PlaybackDiag::enabled());
}

TEST_F(PlaybackDiagTest, ThePreferenceSwitchesTheModeAtOnceAndIsStored)
{
    captureLines();
    EXPECT_FALSE(PlaybackDiag::enabled());
    loadWith({});
    int changes = 0;
    QObject::connect(&PlaybackDiag::pref(), &ObservableBase::changed, &clock, [&] { ++changes; });

    // A QCoro task starts running when it is called, so the mode can be checked before the task is
    // awaited. This proves that callers see the switch without waiting for the stored value.
    auto switching = PlaybackDiag::setPref(true);
    EXPECT_EQ(PlaybackDiag::mode().source, QLatin1String("pref"));
    runTask(std::move(switching));
    EXPECT_TRUE(PlaybackDiag::pref().value());
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(prefs->getBool(QStringLiteral("playback_diag")), true);
    // Both arguments must be true for a player to be recorded; either one being false is enough to
    // refuse it, even while the mode is on.
    EXPECT_TRUE(PlaybackDiag::recordsPlayer(true, true));
    EXPECT_FALSE(PlaybackDiag::recordsPlayer(false, true));
    EXPECT_FALSE(PlaybackDiag::recordsPlayer(true, false));
    EXPECT_TRUE(lines.isEmpty()) << "setPref prints nothing";

    // A later start reads the stored switch.
    PlaybackDiag::resetForTests();
    captureLines();
    // The reset dropped the state in memory and the environment is empty, so the pref source can
    // come only from the store that setPref wrote to.
    runTask(PlaybackDiag::load(*prefs, QProcessEnvironment()));
    EXPECT_EQ(lines, QStringList{QStringLiteral("PBDIAG on (pref; report at the end of each playback; mpv log v)")});

    runTask(PlaybackDiag::setPref(false));
    EXPECT_FALSE(PlaybackDiag::enabled());
    EXPECT_EQ(prefs->getBool(QStringLiteral("playback_diag")), false);
}

TEST_F(PlaybackDiagTest, OpenStreamsJoinOnlyWhileOn)
{
    // Only the addresses matter; they serve as identities for two streams.
    int a = 0, b = 0;
    PlaybackDiag::trackStream(&a, true);
    EXPECT_EQ(PlaybackDiag::openStreams(), 0);
    captureLines();
    loadWith({{QStringLiteral("ZELVOVIEW_PLAYBACK_DIAG"), QStringLiteral("1")}});
    // Adding the same address twice counts once, so three calls give two open streams. The call
    // made before load left no trace because the mode was off.
    PlaybackDiag::trackStream(&a, true);
    PlaybackDiag::trackStream(&a, true);
    PlaybackDiag::trackStream(&b, true);
    EXPECT_EQ(PlaybackDiag::openStreams(), 2);
    runTask(PlaybackDiag::setPref(false)); // the environment keeps it on
    PlaybackDiag::resetForTests();
    // Removing a stream that is no longer tracked must leave the count at 0 and not push it below.
    PlaybackDiag::trackStream(&b, false);
    EXPECT_EQ(PlaybackDiag::openStreams(), 0);
}

// The line sink

TEST_F(PlaybackDiagTest, HeldLinesKeepTheirOrderAcrossAFlush)
{
    useScriptedConsole();
    // The first busy answers the write of "one"; the other two answer the retries 20 ms and 40 ms
    // later. "two" is never tried in this phase, which is why three attempts are expected in all.
    console.answers = {PbConsole::Write::busy, PbConsole::Write::busy, PbConsole::Write::busy};
    PlaybackDiag::out(QStringLiteral("one"));
    PlaybackDiag::out(QStringLiteral("two"));
    EXPECT_EQ(console.attempts, 1) << "a held line keeps later lines back";
    clock.advanceMs(20);
    clock.advanceMs(20);
    EXPECT_EQ(console.attempts, 3);

    auto flushing = PlaybackDiag::flushOut();
    PlaybackDiag::out(QStringLiteral("three"));
    // Covers five retry periods of 20 ms, so a retry that ignored the running flush would show up
    // as a fourth attempt.
    clock.advanceMs(100);
    EXPECT_EQ(console.attempts, 3) << "nothing is written while the flush runs";
    EXPECT_EQ(console.flushes, 1);
    auto second = PlaybackDiag::flushOut();
    EXPECT_EQ(console.flushes, 1) << "a second caller joins the flush in flight";

    // Once the gate opens, the held lines go out in the order they were given, including "three",
    // which arrived during the flush.
    console.gate->open();
    runTask(std::move(flushing));
    runTask(std::move(second));
    EXPECT_EQ(console.written, (QStringList{QStringLiteral("one"), QStringLiteral("two"), QStringLiteral("three")}));
    PlaybackDiag::out(QStringLiteral("four"));
    EXPECT_EQ(console.written.last(), QStringLiteral("four")) << "with nothing held a line goes straight through";
}

TEST_F(PlaybackDiagTest, BeyondTwentyThousandHeldLinesNewOnesAreLost)
{
    useScriptedConsole();
    console.afterScript = PbConsole::Write::busy;
    for (int i = 1; i <= 20'001; ++i)
        PlaybackDiag::out(QString::number(i));
    console.afterScript = PbConsole::Write::ok;
    // A single retry empties the whole queue once the console accepts lines again.
    clock.advanceMs(20);
    ASSERT_EQ(console.written.size(), 20'000);
    EXPECT_EQ(console.written.first(), QStringLiteral("1"));
    EXPECT_EQ(console.written.last(), QStringLiteral("20000"));
}

TEST_F(PlaybackDiagTest, ABrokenSinkDropsWhatItHoldsForGood)
{
    for (const bool byCallback : {false, true}) {
        SCOPED_TRACE(byCallback ? "the console says it is done" : "a write finds it broken");
        PlaybackDiag::resetForTests();
        PlaybackDiag::hooks().clock = [this]() -> Clock & { return clock; };
        // Each pass needs its own counters, callbacks and gate, because the checks below compare
        // them with fixed values.
        console = PbdScriptedConsole();
        useScriptedConsole();
        // The three busy answers cover the first write and the retries within the next 40 ms. The
        // write after those gets afterScript, which is broken in the first pass and busy in the
        // second.
        console.answers = {PbConsole::Write::busy, PbConsole::Write::busy, PbConsole::Write::busy};
        console.afterScript = byCallback ? PbConsole::Write::busy : PbConsole::Write::broken;
        PlaybackDiag::out(QStringLiteral("held 1"));
        PlaybackDiag::out(QStringLiteral("held 2"));
        clock.advanceMs(40);
        ASSERT_EQ(console.done.size(), 1u) << "the first write watches for the end";
        if (byCallback)
            console.done.front()();
        else
            clock.advanceMs(20);
        const int attempts = console.attempts;
        // The console would now accept lines, so an unchanged attempt count shows that the sink
        // itself has given up and does not try again.
        console.afterScript = PbConsole::Write::ok;
        PlaybackDiag::out(QStringLiteral("after"));
        clock.advanceMs(100);
        EXPECT_EQ(console.attempts, attempts);
        EXPECT_TRUE(console.written.isEmpty());

        auto flushing = PlaybackDiag::flushOut();
        EXPECT_TRUE(flushing.isReady()) << "flushOut returns at once";
        EXPECT_EQ(console.flushes, 0);
    }
}

TEST_F(PlaybackDiagTest, FlushOutWaitsAtMostOneSecond)
{
    useScriptedConsole();
    PlaybackDiag::out(QStringLiteral("line"));
    auto flushing = PlaybackDiag::flushOut();
    // The gate stays shut, so nothing but the time limit can end the flush: still pending at 999
    // ms, finished at 1000 ms.
    clock.advanceMs(999);
    EXPECT_FALSE(flushing.isReady());
    clock.advanceMs(1);
    runTask(std::move(flushing), 1s);

    // A replaced writer has nothing held to flush.
    console.gate->open();
    PlaybackDiag::resetForTests();
    captureLines();
    auto replaced = PlaybackDiag::flushOut();
    EXPECT_TRUE(replaced.isReady());
}

// The default console over a real pipe that nobody reads.
TEST_F(PlaybackDiagTest, APipeNobodyReadsNeverBlocksTheSink)
{
    int fds[2];
    ASSERT_EQ(::pipe2(fds, O_CLOEXEC), 0);
    // Makes the read loop below end with an error on an empty pipe instead of blocking the test.
    ASSERT_EQ(::fcntl(fds[0], F_SETFL, O_NONBLOCK), 0);
    std::unique_ptr<PbConsole> pipeConsole = makePbFdConsole(fds[1]);
    PlaybackDiag::hooks().console = [&]() -> PbConsole & { return *pipeConsole; };
    // The pipe is filled and drained in real time, so the sink's retries need the real clock here.
    PlaybackDiag::hooks().clock = []() -> Clock & { return systemClock(); };

    const QString tail(60, QLatin1Char('x'));
    // A line with a five-digit number takes 74 bytes with its line feed, so 25,000 lines come to
    // roughly 1.8 MB, far beyond the 64 KiB a Linux pipe usually holds. The rest has to be held or
    // dropped.
    for (int i = 0; i < 25'000; ++i)
        PlaybackDiag::out(QStringLiteral("PBDIAG %1 ").arg(i) + tail);

    // Reading now lets the held lines follow, in order, up to what was dropped.
    QByteArray received;
    auto readSome = [&] {
        char buffer[65536];
        for (;;) {
            const ssize_t n = ::read(fds[0], buffer, sizeof buffer);
            if (n <= 0)
                break;
            received.append(buffer, n);
        }
    };
    // Until nothing more came for a while.
    for (int quiet = 0; quiet < 3;) {
        const qsizetype before = received.size();
        readSome();
        test::spin(100);
        readSome();
        quiet = received.size() == before ? quiet + 1 : 0;
    }
    const QList<QByteArray> got = received.split('\n');
    // The held 20,000 lines come on top of what the console had already taken, so more than 20,000
    // must arrive.
    ASSERT_GT(got.size(), 20'000);
    ASSERT_LT(got.size(), 25'000) << "lines beyond the held ones are dropped";
    // The last element is the empty text after the final line feed and is left out. A match at
    // every index shows that there are no gaps and that the drops hit only the end of the
    // sequence.
    for (qsizetype i = 0; i + 1 < got.size(); ++i)
        ASSERT_EQ(got[i], (QStringLiteral("PBDIAG %1 ").arg(i) + tail).toUtf8()) << i;
    EXPECT_TRUE(got.last().isEmpty()) << "whole lines only";
    runTask(PlaybackDiag::flushOut(), 3s);

    // The reader goes away: the console breaks instead of the process ending on SIGPIPE.
    ::close(fds[0]);
    // A write may still be queued before the closed reader is noticed, so the probe is repeated.
    // The sink gets a line each time as well, because it has to learn of the break through its own
    // console calls.
    EXPECT_TRUE(test::waitUntil([&] {
        PlaybackDiag::out(QStringLiteral("after the reader"));
        return pipeConsole->writeLine(QStringLiteral("probe")) == PbConsole::Write::broken;
    }));
    test::spin(50);
    PlaybackDiag::out(QStringLiteral("dropped"));
    auto flushing = PlaybackDiag::flushOut();
    EXPECT_TRUE(flushing.isReady()) << "the sink is dead";
    // The hook returns a reference to pipeConsole, so it must be gone before the console is
    // destroyed. The console in turn goes before its descriptor is closed.
    PlaybackDiag::resetForTests();
    pipeConsole.reset();
    ::close(fds[1]);
}

TEST(PbFdConsole, StopsAtOnceOnAFullPipe)
{
    int fds[2];
    ASSERT_EQ(::pipe2(fds, O_CLOEXEC), 0);
    {
        // The inner block destroys the console while both pipe ends are still open and nobody has
        // read anything, which is the state its destructor has to cope with.
        std::unique_ptr<PbConsole> pipeConsole = makePbFdConsole(fds[1]);
        const QString line(200, QLatin1Char('y'));
        int busyAt = -1;
        for (int i = 0; i < 5000 && busyAt < 0; ++i) {
            if (pipeConsole->writeLine(line) == PbConsole::Write::busy)
                busyAt = i;
            // Short pauses between batches give the writer a chance to move lines into the pipe,
            // so that busy comes from a pipe that is truly full.
            if (i % 100 == 0)
                test::spin(1);
        }
        EXPECT_GT(busyAt, 0) << "a full queue answers busy";
        auto flushing = pipeConsole->flush();
        test::spin(50);
        EXPECT_FALSE(flushing.isReady()) << "the lines have not reached the pipe";
        // Destroyed here while its writer waits on the pipe: it must not hang.
    }
    ::close(fds[0]);
    ::close(fds[1]);
}

// The report queue

TEST_F(PlaybackDiagTest, AReportQueueRunsAtMostThreeReports)
{
    captureLines();
    loadWith({{QStringLiteral("ZELVOVIEW_PLAYBACK_DIAG"), QStringLiteral("yes")}});
    // Steers the uploader from outside: a negative value makes it throw, other values are returned
    // as the number of parts queued.
    int answer = 1;
    QList<QStringList> uploaded;
    int sends = 0;
    PlaybackDiag::hooks().uploader = [&](QStringList parts) -> QCoro::Task<int> {
        uploaded.append(parts);
        if (answer < 0)
            throw std::runtime_error("journal gone");
        co_return answer;
    };
    // The co_return after the throw is never reached, but without it the lambda would not be a
    // coroutine. The exception is then delivered when the task is awaited, and submitReport must
    // swallow it.
    PlaybackDiag::hooks().sender = [&]() -> QCoro::Task<void> {
        ++sends;
        throw std::runtime_error("offline"); // ignored
        co_return;
    };
    const QStringList one{QStringLiteral("part")};

    // Neither a result of 0 nor an exception uses up one of the three reports, and the sender is
    // not called for them. That is why r1, r2 and r3 still go through below.
    answer = 0;
    EXPECT_EQ(runTask(PlaybackDiag::submitReport(one, QStringLiteral("r0"))), 0);
    answer = -1;
    EXPECT_EQ(runTask(PlaybackDiag::submitReport(one, QStringLiteral("r0"))), 0) << "a failing uploader queues nothing";
    EXPECT_EQ(sends, 0);

    answer = 1;
    QStringList many;
    for (int i = 0; i < 14; ++i)
        many.append(QString::number(i));
    EXPECT_EQ(runTask(PlaybackDiag::submitReport(many, QStringLiteral("r1"))), 1);
    EXPECT_EQ(uploaded.last().size(), 12) << "at most 12 parts are handed on";
    EXPECT_EQ(runTask(PlaybackDiag::submitReport(one, QStringLiteral("r2"))), 1);
    EXPECT_EQ(runTask(PlaybackDiag::submitReport(one, QStringLiteral("r3"))), 1);
    const qsizetype calls = uploaded.size();
    // The fourth queued report is refused with -2 before the uploader is asked, so the number of
    // uploader calls stays the same.
    EXPECT_EQ(runTask(PlaybackDiag::submitReport(one, QStringLiteral("r4"))), -2);
    EXPECT_EQ(uploaded.size(), calls);
    EXPECT_EQ(sends, 3);
    EXPECT_FALSE(PlaybackDiag::lastReport().value()) << "only the pref mode names its report";
    EXPECT_TRUE(PlaybackDiag::enabled()) << "the env mode stays on";
}

TEST_F(PlaybackDiagTest, AutoplayNeverUploads)
{
    captureLines();
    loadWith({{QStringLiteral("PLAY_URL"), QStringLiteral("http://h/a")}});
    bool called = false;
    PlaybackDiag::hooks().uploader = [&](QStringList) -> QCoro::Task<int> {
        called = true;
        co_return 1;
    };
    // The mode is on, but the result is -1 because autoplay does not upload; the uploader must not
    // even be called.
    EXPECT_EQ(runTask(PlaybackDiag::submitReport({QStringLiteral("p")}, QStringLiteral("r"))), -1);
    EXPECT_FALSE(called);
}

TEST_F(PlaybackDiagTest, ThePrefModeRecordsNothingWhileItsReportIsSubmitted)
{
    captureLines();
    loadWith({}, true);
    ASSERT_EQ(PlaybackDiag::mode().source, QLatin1String("pref"));

    // The order matters: an answer of 0 leaves the preference on, so the second pass still has a
    // mode to submit from. With 2 first, the switch would already be off.
    for (const int answer : {0, 2}) {
        SCOPED_TRACE(answer);
        // Keeps the uploader suspended so that the state in the middle of a submission can be
        // checked. The task is finished before this latch goes out of scope.
        ReadyLatch hold;
        PlaybackDiag::hooks().uploader = [&](QStringList) -> QCoro::Task<int> {
            co_await hold.wait();
            co_return answer;
        };
        auto submitting = PlaybackDiag::submitReport({QStringLiteral("a"), QStringLiteral("b")}, QStringLiteral("0412-1530-ab"));
        EXPECT_FALSE(PlaybackDiag::enabled());
        EXPECT_FALSE(PlaybackDiag::recordsPlayer(true, true));
        hold.open();
        EXPECT_EQ(runTask(std::move(submitting)), answer);
    }
    // The refused report left the switch on; the queued one turned it off.
    EXPECT_FALSE(PlaybackDiag::pref().value());
    EXPECT_FALSE(PlaybackDiag::enabled());
    EXPECT_EQ(prefs->getBool(QStringLiteral("playback_diag")), false);
    EXPECT_EQ(PlaybackDiag::lastReport().value(), QStringLiteral("0412-1530-ab"));
}

TEST_F(PlaybackDiagTest, TheCrashLogTakesOnlyThePartsThatFit)
{
    captureLines();
    loadWith({{QStringLiteral("ZELVOVIEW_PLAYBACK_DIAG"), QStringLiteral("yes")}});
    // The device id hook empties this text, so an empty value at the end proves that the send step
    // was reached.
    QString askedDevice = QStringLiteral("never asked");
    PlaybackDiag::hooks().deviceId = [&]() -> QCoro::Task<QString> {
        askedDevice.clear();
        co_return QString(); // without a device id the crash log sends nothing
    };
    const QStringList parts{QString(1000, QLatin1Char('a')), QString(1000, QLatin1Char('b')), QString(1000, QLatin1Char('c'))};

    CrashLog::init(QString());
    EXPECT_EQ(runTask(PlaybackDiag::submitReport(parts, QStringLiteral("r"))), 0) << "no crash log, nothing queued";

    QTemporaryDir crashDir;
    CrashLog::init(crashDir.path());
    // A journal that leaves room for two parts: each costs its 1,000 characters and 256.
    const qint64 used = CrashLog::kMaxBytes - 2 * 1256 - 10;
    {
        // Builds a single journal entry padded with z so that the file is exactly used bytes long.
        // It counts as one report, so two queued parts bring the total to 3.
        const QByteArray head = R"({"ts":1,"kind":"zone","error":")";
        const QByteArray foot = "\",\"stack\":\"\"}\n";
        QFile journal(CrashLog::journalPath());
        ASSERT_TRUE(journal.open(QIODevice::WriteOnly));
        journal.write(head + QByteArray(used - head.size() - foot.size(), 'z') + foot);
    }
    // Checks the setup first: if the journal size or the fit were off, the result of the
    // submission below would say nothing.
    ASSERT_EQ(CrashLog::pending().bytes, used);
    ASSERT_EQ(pbPartsThatFit(parts, used).size(), 2);

    EXPECT_EQ(runTask(PlaybackDiag::submitReport(parts, QStringLiteral("r"))), 2);
    EXPECT_EQ(CrashLog::pending().reports, 3);
    EXPECT_TRUE(askedDevice.isEmpty()) << "a queued report is sent";
    QFile journal(CrashLog::journalPath());
    ASSERT_TRUE(journal.open(QIODevice::ReadOnly));
    const QByteArray text = journal.readAll();
    EXPECT_TRUE(text.contains("\"kind\":\"playback-diag\",\"error\":\"bbbb"));
    EXPECT_FALSE(text.contains("cccc"));
    // Takes the crash log off the temporary directory before that directory is deleted at the end
    // of the test.
    CrashLog::init(QString());
}

TEST(PbPartsThatFit, CountsCharactersLineFeedsAndAFixedCost)
{
    // The cost is 5 characters + 2 line feeds + 256 fixed = 263.
    const QString withFeeds = QStringLiteral("a\nb\nc"); // 5 characters, 2 line feeds: costs 263
    struct Case
    {
        const char *name;
        QStringList parts;
        qint64 used;
        qsizetype fit;
    };
    // Two such parts cost 526, which fits exactly; with 525 bytes free only the first is taken. In
    // the row with 1000 bytes free, 737 remain after the first part, the long one does not fit,
    // and "y" is left out although its cost of 257 would fit. Taking stops at the first refusal,
    // so a report keeps an unbroken start.
    const std::vector<Case> cases{
        {"empty journal", {withFeeds, withFeeds}, 0, 2},
        {"exactly at the limit", {withFeeds, withFeeds}, CrashLog::kMaxBytes - 526, 2},
        {"one byte over", {withFeeds, withFeeds}, CrashLog::kMaxBytes - 525, 1},
        {"a later small part is not taken after a refused one",
         {withFeeds, QString(3000, QLatin1Char('x')), QStringLiteral("y")},
         CrashLog::kMaxBytes - 1000,
         1},
        {"full journal", {withFeeds}, CrashLog::kMaxBytes, 0},
        {"at most twelve", QStringList(20, QStringLiteral("p")), 0, 12},
    };
    for (const Case &c : cases)
        EXPECT_EQ(pbPartsThatFit(c.parts, c.used).size(), c.fit) << c.name;
}

} // namespace
} // namespace zv
