#include "support/stand_in_server.h"

#include "core/http/http_client.h"
#include "support/run_task.h"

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
