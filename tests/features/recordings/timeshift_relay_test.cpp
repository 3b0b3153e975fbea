// The timeshift relay probed with curl over loopback, serving real files in a temporary folder:
// where a stream starts, how it follows growth and part files, who is refused, and what stopping
// routes does to streams. The waits of 200 ms, 120 ms, 1.5 s, 15 s and 30 s run on a fake clock;
// one stream follows a file on the real clock.

#include "features/recordings/timeshift_relay.h"

#include "core/async/clock.h"
#include "support/run_task.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

using namespace std::chrono_literals;

namespace zv::test::timeshift_relay_test {

constexpr qint64 kMiB = 1024 * 1024;

// Bytes that differ from file to file and from offset to offset, so a stream that starts at the
// wrong place or mixes files up shows in a comparison.
QByteArray pattern(int seed, qint64 from, qint64 count)
{
    QByteArray out(count, Qt::Uninitialized);
    for (qint64 i = 0; i < count; ++i) {
        const quint64 at = quint64(from + i);
        out[i] = char((at * 131 + (at >> 9) * 7 + quint64(seed) * 61) & 0xff);
    }
    return out;
}

void append(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Append));
    ASSERT_EQ(file.write(bytes), bytes.size());
}

QByteArray contents(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// One curl run: the body as it arrives on standard output, the status on standard error.
class Curl
{
public:
    explicit Curl(const QStringList &args)
    {
        QObject::connect(&m_process, &QProcess::readyReadStandardOutput, [this] { body += m_process.readAllStandardOutput(); });
        m_process.start(QStringLiteral("curl"), QStringList{"-s", "-N", "-w", "%{stderr}%{http_code}"} + args);
    }
    explicit Curl(const QString &url) : Curl(QStringList{url}) {}
    ~Curl()
    {
        if (m_process.state() != QProcess::NotRunning) {
            m_process.kill();
            m_process.waitForFinished();
        }
    }

    bool running() const { return m_process.state() != QProcess::NotRunning; }
    bool waitFinished()
    {
        const bool done = waitUntil([this] { return !running(); }, 20s);
        body += m_process.readAllStandardOutput();
        return done;
    }
    bool waitFor(qsizetype bytes) { return waitUntil([&] { return body.size() >= bytes; }, 20s); }
    // curl's own exit code: 0 for an answer that ended well, 18 for one cut short, 7 when no
    // server listens.
    int exitCode() const { return m_process.exitCode(); }
    int status() { return m_process.readAllStandardError().trimmed().toInt(); }

    QByteArray body;

private:
    QProcess m_process;
};

class TimeshiftRelayTest : public ::testing::Test
{
protected:
    QString file(const QString &name) const { return m_dir.filePath(name); }
    QString write(const QString &name, int seed, qint64 size)
    {
        const QString path = file(name);
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(pattern(seed, 0, size));
        return path;
    }
    // Every connection's head time limit is a sleep too, pending until 10 s after it opened, so
    // the count is the streams asleep plus the connections of the last 10 s.
    bool asleep(int sleeps) { return waitUntil([&] { return m_clock.pendingSleeps() == sleeps; }); }

    QTemporaryDir m_dir;
    FakeClock m_clock;
};

TEST_F(TimeshiftRelayTest, StartsAtAPacketFourMebibytesBehindTheEnd)
{
    struct Case
    {
        qint64 length;
        qint64 start;
    };
    // 10,000,000 − 4 MiB = 5,805,696, rounded down to packets of 188 bytes.
    const QList<Case> cases{{10'000'000, 5'805'628}, {4 * kMiB, 0}, {4 * kMiB + 188 + 5, 188}, {100, 0}};
    TimeshiftRelay relay(m_clock);
    // A second route keeps the server up when a case's route stops.
    ASSERT_TRUE(relay.start(write("keep.ts", 9, 10), 99));
    int id = 1;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.length);
        const QString path = write(QStringLiteral("rec%1.ts").arg(id), id, c.length);
        const std::optional<QString> url = relay.start(path, id);
        ASSERT_TRUE(url);
        Curl curl(*url);
        ASSERT_TRUE(curl.waitFor(c.length - c.start));
        // Caught up: the stop is seen at the next poll, and the stream ends whole.
        relay.stop(id);
        m_clock.advanceMs(120);
        ASSERT_TRUE(curl.waitFinished());
        EXPECT_EQ(curl.exitCode(), 0);
        EXPECT_EQ(curl.status(), 200);
        EXPECT_EQ(curl.body.size(), c.length - c.start);
        EXPECT_TRUE(curl.body == contents(path).mid(c.start));
        ++id;
    }
}

TEST_F(TimeshiftRelayTest, FollowsAGrowingFileOnTheRealClockThenItsSecondPart)
{
    TimeshiftRelay relay(systemClock());
    const QString first = write("News_2026-03-05_2107.ts", 1, 10'000'000);
    const std::optional<QString> url = relay.start(first, 42);
    ASSERT_TRUE(url);
    ASSERT_TRUE(url->startsWith(QStringLiteral("http://127.0.0.1:%1/rec-42-").arg(relay.port())));
    Curl curl(*url);
    constexpr qint64 start = 5'805'628;
    ASSERT_TRUE(curl.waitFor(10'000'000 - start));
    EXPECT_TRUE(curl.body.startsWith(pattern(1, start, 4096)));

    append(first, pattern(1, 10'000'000, 300'000));
    ASSERT_TRUE(curl.waitFor(10'300'000 - start));
    EXPECT_TRUE(curl.body == contents(first).mid(start));

    // The recorder rolls over: after the first part has stood still for 1.5 s, its sibling follows.
    const QString second = write("News_2026-03-05_2107_part2.ts", 2, 50'000);
    ASSERT_TRUE(curl.waitFor(10'350'000 - start));
    EXPECT_TRUE(curl.body == contents(first).mid(start) + contents(second));
    EXPECT_TRUE(curl.running());
}

TEST_F(TimeshiftRelayTest, AnswersOnlyItsOwnRoutesByGetOrHeadNamedAs127001)
{
    TimeshiftRelay relay(m_clock);
    const std::optional<QString> url = relay.start(write("a.ts", 1, 1000), 8);
    ASSERT_TRUE(url);
    const QString port = QString::number(relay.port());
    const QRegularExpression route(QStringLiteral("/rec-8-([A-Za-z0-9_-]{22})\\.ts$"));
    const QRegularExpressionMatch match = route.match(*url);
    ASSERT_TRUE(match.hasMatch()) << url->toStdString();
    const QString token = match.captured(1);
    const QString base = QStringLiteral("http://127.0.0.1:") + port;
    QString otherToken = token;
    otherToken[0] = token[0] == 'A' ? 'B' : 'A';

    struct Case
    {
        const char *what;
        QStringList args;
        int status;
    };
    const QList<Case> cases{
        {"HEAD of the route", {"-I", *url}, 200},
        {"a query is not looked at", {"-I", *url + "?from=0"}, 200},
        {"another token", {base + "/rec-8-" + otherToken + ".ts"}, 404},
        {"the token under another id", {base + "/rec-7-" + token + ".ts"}, 404},
        {"the id without a token", {base + "/rec-8.ts"}, 404},
        {"POST", {"-X", "POST", *url}, 405},
        {"PUT", {"-X", "PUT", *url}, 405},
        {"another host name", {"-H", "Host: evil.example", *url}, 403},
        {"localhost", {"-H", "Host: localhost:" + port, *url}, 403},
        {"no host", {"-H", "Host:", *url}, 403},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        Curl curl(c.args);
        ASSERT_TRUE(curl.waitFinished());
        EXPECT_EQ(curl.status(), c.status);
        if (c.status == 200) {
            EXPECT_TRUE(curl.body.toLower().contains("content-type: video/mp2t\r\n")) << curl.body.toStdString();
            EXPECT_TRUE(curl.body.toLower().contains("cache-control: no-cache\r\n"));
            EXPECT_TRUE(curl.body.toLower().contains("transfer-encoding: chunked\r\n"));
            EXPECT_TRUE(curl.body.endsWith("\r\n\r\n"));
        }
        if (c.status == 405) {
            EXPECT_EQ(curl.body, "Only GET and HEAD are answered here.\n");
        }
    }

    // Listening on the loopback address only.
    QProcess ss;
    ss.start(QStringLiteral("ss"), {"-ltnH", "sport = :" + port});
    ASSERT_TRUE(ss.waitForFinished());
    const QStringList lines = QString::fromUtf8(ss.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
    ASSERT_FALSE(lines.isEmpty());
    for (const QString &line : lines)
        EXPECT_EQ(line.simplified().split(' ').value(3), "127.0.0.1:" + port) << line.toStdString();
}

TEST_F(TimeshiftRelayTest, WaitsFifteenSecondsForTheFileUnlessTheRecordingStops)
{
    TimeshiftRelay relay(m_clock);
    const QString late = file("late.ts");
    const std::optional<QString> lateUrl = relay.start(late, 1);
    const std::optional<QString> neverUrl = relay.start(file("never.ts"), 2);
    const std::optional<QString> stoppedUrl = relay.start(file("stopped.ts"), 3);
    ASSERT_TRUE(lateUrl && neverUrl && stoppedUrl);
    Curl lateCurl(*lateUrl);
    Curl neverCurl(*neverUrl);
    Curl stoppedCurl(*stoppedUrl);
    ASSERT_TRUE(asleep(3 + 3));

    m_clock.advanceMs(2800);
    write("late.ts", 5, 5000);
    relay.stop(3);
    m_clock.advanceMs(200);
    ASSERT_TRUE(lateCurl.waitFor(5000));
    EXPECT_TRUE(lateCurl.body == contents(late));
    ASSERT_TRUE(stoppedCurl.waitFinished());
    EXPECT_EQ(stoppedCurl.status(), 404);

    // The 75th wait for the file that never comes ends at 15 s.
    m_clock.advanceMs(14'800 - 3000);
    // Asleep: the stream that has the file polls it, the other still waits for its own.
    ASSERT_TRUE(asleep(2));
    EXPECT_TRUE(neverCurl.running());
    m_clock.advanceMs(200);
    ASSERT_TRUE(neverCurl.waitFinished());
    EXPECT_EQ(neverCurl.status(), 404);
    EXPECT_TRUE(lateCurl.running());
}

TEST_F(TimeshiftRelayTest, MovesToTheNextPartOnlyAfterOnePointFiveSecondsWithoutGrowth)
{
    TimeshiftRelay relay(m_clock);
    ASSERT_TRUE(relay.start(write("keep.ts", 9, 10), 99));
    const QString first = write("Film_2026-03-05_2107.ts", 1, 1000);
    const QString second = write("Film_2026-03-05_2107_part2.ts", 2, 700);
    const std::optional<QString> url = relay.start(first, 5);
    ASSERT_TRUE(url);
    Curl curl(*url);
    ASSERT_TRUE(curl.waitFor(1000));
    ASSERT_TRUE(asleep(1 + 1));

    // At 1,440 ms without growth the stream is still on the first part: what it gains is sent.
    m_clock.advanceMs(1440);
    append(first, pattern(1, 1000, 100));
    m_clock.advanceMs(120);
    ASSERT_TRUE(curl.waitFor(1100));
    ASSERT_TRUE(asleep(1 + 1));
    // Growth set the idle time back to 0; 13 polls later it is over 1.5 s and the sibling follows.
    m_clock.advanceMs(1440);
    EXPECT_EQ(curl.body.size(), 1100);
    m_clock.advanceMs(120);
    ASSERT_TRUE(curl.waitFor(1800));
    ASSERT_TRUE(asleep(1 + 1));
    EXPECT_TRUE(curl.body == contents(first) + contents(second));

    // From the second part to the third in the same way.
    const QString third = write("Film_2026-03-05_2107_part3.ts", 3, 300);
    m_clock.advanceMs(1560);
    ASSERT_TRUE(curl.waitFor(2100));
    ASSERT_TRUE(asleep(1 + 1));

    // Once stopped it sends no later part, and ends.
    write("Film_2026-03-05_2107_part4.ts", 4, 400);
    relay.stop(5);
    m_clock.advanceMs(2000);
    ASSERT_TRUE(curl.waitFinished());
    EXPECT_EQ(curl.exitCode(), 0);
    EXPECT_TRUE(curl.body == contents(first) + contents(second) + contents(third));
}

TEST_F(TimeshiftRelayTest, EndsAfterThirtySecondsWithoutGrowthWhileTheRecordingRuns)
{
    TimeshiftRelay relay(m_clock);
    const std::optional<QString> url = relay.start(write("stalled.ts", 1, 1000), 6);
    ASSERT_TRUE(url);
    Curl curl(*url);
    ASSERT_TRUE(curl.waitFor(1000));
    ASSERT_TRUE(asleep(1 + 1));
    m_clock.advanceMs(30'000);
    ASSERT_TRUE(asleep(1));
    EXPECT_TRUE(curl.running());
    m_clock.advanceMs(120);
    ASSERT_TRUE(curl.waitFinished());
    EXPECT_EQ(curl.exitCode(), 0);
    EXPECT_EQ(curl.body.size(), 1000);
    EXPECT_TRUE(relay.isServing());
}

TEST_F(TimeshiftRelayTest, StoppingOneRouteLetsItsStreamsFinishAndTheLastCutsEverything)
{
    TimeshiftRelay relay(m_clock);
    const QString a = write("a.ts", 1, 5'000'000);
    const std::optional<QString> urlA = relay.start(a, 1);
    const std::optional<QString> urlB = relay.start(write("b.ts", 2, 1000), 2);
    ASSERT_TRUE(urlA && urlB);
    const quint16 port = relay.port();

    // Two clients on one route, each from its own start: 5,000,000 − 4 MiB and, after 1,000,000
    // more bytes, 6,000,000 − 4 MiB, both rounded down to packets.
    Curl early(*urlA);
    Curl b(*urlB);
    ASSERT_TRUE(early.waitFor(5'000'000 - 805'580));
    ASSERT_TRUE(b.waitFor(1000));
    append(a, pattern(1, 5'000'000, 1'000'000));
    Curl late(*urlA);
    ASSERT_TRUE(late.waitFor(6'000'000 - 1'805'552));
    EXPECT_EQ(early.body.size(), 5'000'000 - 805'580);

    relay.stop(1);
    EXPECT_EQ(relay.port(), port);
    Curl gone(*urlA);
    ASSERT_TRUE(gone.waitFinished());
    EXPECT_EQ(gone.status(), 404);
    // The stream still behind gets the rest of its part before it ends.
    m_clock.advanceMs(120);
    ASSERT_TRUE(early.waitFinished());
    ASSERT_TRUE(late.waitFinished());
    EXPECT_EQ(early.exitCode(), 0);
    EXPECT_EQ(late.exitCode(), 0);
    const QByteArray all = contents(a);
    EXPECT_TRUE(early.body == all.mid(805'580));
    EXPECT_TRUE(late.body == all.mid(1'805'552));
    EXPECT_TRUE(b.running());

    // The last route's stop closes the server: the stream is cut with no clock moving.
    relay.stop(2);
    EXPECT_FALSE(relay.isServing());
    ASSERT_TRUE(b.waitFinished());
    EXPECT_NE(b.exitCode(), 0);
    Curl refused(*urlB);
    ASSERT_TRUE(refused.waitFinished());
    EXPECT_EQ(refused.exitCode(), 7);

    // A later start binds anew.
    const std::optional<QString> again = relay.start(a, 3);
    ASSERT_TRUE(again);
    EXPECT_TRUE(relay.isServing());
}

} // namespace zv::test::timeshift_relay_test
