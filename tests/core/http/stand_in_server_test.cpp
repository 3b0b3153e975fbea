#include "support/stand_in_server.h"

#include "core/http/http_client.h"
#include "support/run_task.h"
#include "support/test_media.h"

#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace zv;
using namespace zv::test;

namespace {

HttpResponse get(HttpClient &client, const QUrl &url)
{
    HttpRequest request;
    request.url = url;
    return runTask(client.send(std::move(request)));
}

} // namespace

TEST(StandInServer, SequencesRepeatTheirLastAnswer)
{
    StandInServer server;
    const StandInReply busy = StandInReply::withStatus(503).withHeader("Retry-After", "7");
    server.routeSequence("GET", "/api", {busy, busy, StandInReply::text("ok")});
    HttpClient client;

    QList<int> statuses;
    for (int i = 0; i < 4; ++i)
        statuses << get(client, server.url("/api")).status;
    EXPECT_EQ(statuses, (QList<int>{503, 503, 200, 200}));
    EXPECT_EQ(get(client, server.url("/nothing-here")).status, 404);
}

TEST(StandInServer, RecordsRequestsAndKeepsConnectionsAlive)
{
    StandInServer server;
    server.route("*", "/echo", [](const StandInRequest &r) { return StandInReply::text(r.body); });
    HttpClient client;

    HttpRequest post;
    post.url = server.url("/echo?x=1&y=two+words");
    post.method = HttpMethod::Post;
    post.headers = {{"Content-Type", "application/json"}, {"X-Token", "t"}};
    post.body = R"({"a":1})";
    EXPECT_EQ(runTask(client.send(std::move(post))).body, R"({"a":1})");
    HttpRequest head;
    head.url = server.url("/echo");
    head.method = HttpMethod::Head;
    const HttpResponse headAnswer = runTask(client.send(std::move(head)));
    EXPECT_EQ(headAnswer.status, 200);
    EXPECT_TRUE(headAnswer.body.isEmpty());

    const auto recorded = server.requests();
    ASSERT_EQ(recorded.size(), 2);
    EXPECT_EQ(recorded[0].method, "POST");
    EXPECT_EQ(recorded[1].method, "HEAD");
    EXPECT_EQ(recorded[0].path, "/echo");
    EXPECT_EQ(recorded[0].queryValue("y"), "two words");
    EXPECT_EQ(recorded[0].headers.value("x-token"), "t");
    EXPECT_EQ(recorded[0].body, R"({"a":1})");
    EXPECT_LE(recorded[0].receivedMicros, recorded[1].receivedMicros);
    EXPECT_EQ(recorded[0].connectionId, recorded[1].connectionId);
    EXPECT_EQ(server.connectionsAccepted(), 1);
    EXPECT_EQ(server.maxOpenConnections(), 1);
}

TEST(StandInServer, ALiveChannelThatDropsEndsItsBodyRefusesForAWhileThenServesAgain)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("live.ts"));
    QByteArray bytes(200'000, Qt::Uninitialized);
    for (qsizetype i = 0; i < bytes.size(); ++i)
        bytes[i] = char(i * 7 % 251);
    {
        QFile out(file);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(bytes);
    }
    StandInServer server;
    // Four seconds of body at this rate; it drops after 0.6 s and stays away for 0.8 s.
    serveLive(server, QStringLiteral("/drops.ts"),
              {.file = file, .bytesPerSecond = 50'000, .endBodyAfterMs = 600, .refuseForMs = 800});
    serveLive(server, QStringLiteral("/steady.ts"), {.file = file, .bytesPerSecond = 4'000'000});
    HttpClient client;
    QElapsedTimer clock;

    const auto dropped = [&](const char *when) {
        SCOPED_TRACE(when);
        clock.start();
        const HttpResponse answer = get(client, server.url("/drops.ts"));
        const qint64 tookMs = clock.elapsed();
        EXPECT_EQ(answer.status, 200);
        EXPECT_FALSE(answer.headers.contains("Content-Length"));
        EXPECT_GE(tookMs, 600);
        EXPECT_LT(tookMs, 1200);
        EXPECT_GT(answer.body.size(), 0);
        EXPECT_LT(answer.body.size(), bytes.size() / 2);
        EXPECT_EQ(answer.body, bytes.left(answer.body.size())) << "the body is the file from its start";
    };
    dropped("first answer");
    EXPECT_EQ(get(client, server.url("/drops.ts")).status, 503);
    const auto first = server.requestsTo(QStringLiteral("/drops.ts")).first().receivedMicros;
    waitUntil([&] { return systemClock().monotonicMicros() >= first + 1'450'000; });
    dropped("after the refusals");

    const auto requests = server.requestsTo(QStringLiteral("/drops.ts"));
    ASSERT_EQ(requests.size(), 3);
    EXPECT_GE(requests[1].receivedMicros - first, 600'000) << "refused only once the body has ended";
    EXPECT_LT(requests[1].receivedMicros - first, 1'400'000);

    // Without a drop the whole file comes, with its length, every time.
    for (int i = 0; i < 2; ++i) {
        const HttpResponse answer = get(client, server.url("/steady.ts"));
        EXPECT_EQ(answer.status, 200);
        EXPECT_EQ(answer.headers.value("Content-Length"), QByteArray::number(bytes.size()));
        EXPECT_EQ(answer.body, bytes);
    }
}

TEST(StandInServer, AStallBehindAGateHoldsTheRestOfTheBodyUntilTheGateOpens)
{
    StandInServer server;
    const QByteArray body(1'000, 'x');
    auto gate = std::make_shared<StandInGate>();
    StandInReply held = StandInReply::text(body);
    held.stallAt = 400;
    held.stallGate = gate;
    server.route("GET", QStringLiteral("/held"), held);
    HttpClient client;

    HttpRequest request;
    request.url = server.url("/held");
    QByteArray received;
    request.onChunk = [&received](const QByteArray &chunk) {
        received += chunk;
        return true;
    };
    std::optional<int> status;
    auto asking = [](HttpClient &c, HttpRequest r, std::optional<int> &out) -> QCoro::Task<void> {
        auto sending = c.send(std::move(r));
        const HttpResponse answer = co_await std::move(sending);
        out = answer.status;
    }(client, std::move(request), status);

    ASSERT_TRUE(waitUntil([&] { return gate->reached() && received.size() == 400; }));
    EXPECT_FALSE(status) << "nothing after the stall while the gate is shut";
    EXPECT_FALSE(gate->isOpen());
    gate->open();
    ASSERT_TRUE(waitUntil([&] { return status.has_value(); }));
    EXPECT_EQ(*status, 200);
    EXPECT_EQ(received, body);
}
