/*
 * Takes the fast start apart in the order a URL passes through it: attribute and master parsing,
 * the choice of a variant, the gate that decides which URLs are looked at, the cache of answers,
 * and then the whole resolver against a local server. The resolver answers with either the chosen
 * variant's address or the very URL it was given, so an unchanged URL means that no variant was
 * taken. Answers live in a cache shared by the whole process, which the resolver's fixture clears
 * around each test. Request counts on the server show whether an answer came from that cache or
 * from the network.
 */
#include "player/hls_fast_start.h"

#include "support/run_task.h"
#include "support/stand_in_server.h"
#include "support/test_ca.h"

#include <QSslConfiguration>

#include <gtest/gtest.h>

namespace zv {
namespace {

using test::StandInReply;
using test::StandInServer;

// Turns "no choice" into a plain word, so the tables can state either outcome as a string.
QString variantUri(const std::optional<HlsVariant> &v)
{
    return v ? v->uri.toString() : QStringLiteral("none");
}

// One line holds the awkward cases together: a lower-case name that is looked up in upper case,
// spaces around name and value, a comma inside quotes, an empty item, a value without a name, and
// a repeated name.
TEST(HlsAttributes, QuotedValuesKeepCommasAndUnquotedOnesAreTrimmed)
{
    const auto attrs = parseHlsAttributes(
        QStringLiteral(" bandwidth = 800000 ,CODECS=\"avc1.64001f,mp4a.40.2\",RESOLUTION=640x360,  ,=x,AUDIO=\"aud\",AUDIO=\"aud2"));
    EXPECT_EQ(attrs.value(QStringLiteral("BANDWIDTH")), QStringLiteral("800000"));
    EXPECT_EQ(attrs.value(QStringLiteral("CODECS")), QStringLiteral("avc1.64001f,mp4a.40.2"));
    EXPECT_EQ(attrs.value(QStringLiteral("RESOLUTION")), QStringLiteral("640x360"));
    // A later duplicate wins; an unclosed quote runs to the end.
    EXPECT_EQ(attrs.value(QStringLiteral("AUDIO")), QStringLiteral("aud2"));
    // Neither the blank item nor `=x` may leave an entry under the empty name.
    EXPECT_FALSE(attrs.contains(QString()));
}

// The text mixes all three line ends and starts with a byte order mark. A comment and a blank line
// stand between the first stream tag and its address, and must not break the pair.
TEST(HlsMasterParse, ToleratesMarkLineEndsCommentsAndBlankLines)
{
    const QString text = QStringLiteral(
        "\uFEFF#EXTM3U\r\n"
        "#EXT-X-STREAM-INF:BANDWIDTH=500000,RESOLUTION=640X360\r\n"
        "# a comment\r\n"
        "\r\n"
        "low/index.m3u8\r"
        "#EXT-X-I-FRAME-STREAM-INF:BANDWIDTH=10,URI=\"iframes.m3u8\"\n"
        "#EXT-X-MEDIA:TYPE=audio,GROUP-ID=\"aud\",URI=\"audio/en.m3u8\"\n"
        "#EXT-X-MEDIA:TYPE=SUBTITLES,GROUP-ID=\"subs\",URI=\"\"\n"
        "#EXT-X-STREAM-INF:BANDWIDTH=abc,RESOLUTION=1x2x3,AUDIO=\"aud\"\n"
        "https://cdn.example/high.m3u8\n"
        "orphan.m3u8\n");
    const auto master = parseHlsMaster(text, QUrl(QStringLiteral("http://host/live/master.m3u8?token=1")));
    ASSERT_TRUE(master);
    // Only an address that follows a stream tag counts. The I-frame playlist carries its address
    // in an attribute, and `orphan.m3u8` has no tag of its own left, so neither adds a variant.
    ASSERT_EQ(master->variants.size(), 2);
    const HlsVariant &low = master->variants[0];
    // Relative addresses replace the last path segment of the master's URL, and its query goes
    // too: `/live/master.m3u8?token=1` becomes `/live/low/index.m3u8`.
    EXPECT_EQ(low.uri.toString(), QStringLiteral("http://host/live/low/index.m3u8"));
    EXPECT_EQ(low.bandwidth, 500000);
    // The size was written `640X360`, so the separator is accepted in either case.
    EXPECT_EQ(low.width, 640);
    EXPECT_EQ(low.height, 360);
    const HlsVariant &high = master->variants[1];
    EXPECT_EQ(high.uri.toString(), QStringLiteral("https://cdn.example/high.m3u8"));
    // Unreadable values (`abc`, `1x2x3`) leave the field unset but keep the variant.
    EXPECT_EQ(high.bandwidth, std::nullopt);
    EXPECT_EQ(high.width, std::nullopt);
    // The key is the type in upper case, a slash and the group id, so `TYPE=audio` is found as
    // `AUDIO/aud`. The subtitles group is left out because its URI is empty.
    EXPECT_EQ(master->renditionsWithUri, QSet<QString>{QStringLiteral("AUDIO/aud")});
    // This variant names the group `aud`, whose sound is in a playlist of its own. Opened without
    // the master, it would lose that link.
    EXPECT_TRUE(master->needsMaster(high));
    EXPECT_EQ(low.toString(), QStringLiteral("HlsVariant(http://host/live/low/index.m3u8, bw=500000, avg=null, 640x360, codecs=null)"));
}

// Refused in turn are an empty text, a master whose first line is blank, a media playlist that has
// segments but no variants, and a header tag in lower case. The second and fourth hold a complete
// variant, so only the first line can be the reason.
TEST(HlsMasterParse, RefusesWhatIsNotAMasterWithVariants)
{
    const QUrl base(QStringLiteral("http://h/m.m3u8"));
    EXPECT_FALSE(parseHlsMaster(QString(), base));
    EXPECT_FALSE(parseHlsMaster(QStringLiteral("\n#EXTM3U\n#EXT-X-STREAM-INF:BANDWIDTH=1\na.m3u8\n"), base));
    EXPECT_FALSE(parseHlsMaster(QStringLiteral("#EXTM3U\n#EXTINF:2,\nseg0.ts\n"), base));
    EXPECT_FALSE(parseHlsMaster(QStringLiteral("#extm3u\n#EXT-X-STREAM-INF:BANDWIDTH=1\na.m3u8\n"), base));
}

// Adds the header line so that each table row holds only the tags that matter. A text that doesn't
// parse becomes an empty master.
HlsMaster masterOf(const QString &body)
{
    auto m = parseHlsMaster(QStringLiteral("#EXTM3U\n") + body, QUrl(QStringLiteral("http://h/m.m3u8")));
    return m.value_or(HlsMaster{});
}

// Each row changes one rule of the choice, and the rules apply in order: variants that show video
// go before bare ones, then the limits, then bandwidth, then picture size, then position in the
// list.
TEST(HlsVariantChoice, PicksTheRichestVariantWithinLimits)
{
    struct Case
    {
        const char *name;
        QString body;
        QString expected;
    };
    // In the average bandwidth row, the first variant peaks at 9 Mb/s but counts as 6 Mb/s, which
    // is under the 8 Mb/s limit and above its rival's 5.5 Mb/s. In the row without a second best,
    // the 2000 variant wins before its audio playlist is looked at, so the answer is none although
    // the 1000 variant could play alone.
    const Case cases[] = {
        {"highest within 8 Mb/s and 1088 lines",
         "#EXT-X-STREAM-INF:BANDWIDTH=5000000,RESOLUTION=1280x720\na.m3u8\n"
         "#EXT-X-STREAM-INF:BANDWIDTH=7000000,RESOLUTION=1920x1080\nb.m3u8\n"
         "#EXT-X-STREAM-INF:BANDWIDTH=12000000,RESOLUTION=3840x2160\nc.m3u8\n",
         "http://h/b.m3u8"},
        {"all above the limit: the richest anyway",
         "#EXT-X-STREAM-INF:BANDWIDTH=9000000\na.m3u8\n#EXT-X-STREAM-INF:BANDWIDTH=10000000,CODECS=\"avc1.1\"\nb.m3u8\n",
         "http://h/b.m3u8"},
        {"average bandwidth ranks and decides the limit",
         "#EXT-X-STREAM-INF:BANDWIDTH=9000000,AVERAGE-BANDWIDTH=6000000,RESOLUTION=1280x720\na.m3u8\n"
         "#EXT-X-STREAM-INF:BANDWIDTH=5500000,RESOLUTION=1280x720\nb.m3u8\n",
         "http://h/a.m3u8"},
        {"equal bandwidth: the larger picture",
         "#EXT-X-STREAM-INF:BANDWIDTH=1000,RESOLUTION=640x360\na.m3u8\n"
         "#EXT-X-STREAM-INF:BANDWIDTH=1000,RESOLUTION=1280x720\nb.m3u8\n",
         "http://h/b.m3u8"},
        {"full tie: the first listed",
         "#EXT-X-STREAM-INF:BANDWIDTH=1000,RESOLUTION=640x360\na.m3u8\n"
         "#EXT-X-STREAM-INF:BANDWIDTH=1000,RESOLUTION=640x360\nb.m3u8\n",
         "http://h/a.m3u8"},
        {"audio only: no choice",
         "#EXT-X-STREAM-INF:BANDWIDTH=64000,CODECS=\"mp4a.40.2\"\na.m3u8\n"
         "#EXT-X-STREAM-INF:BANDWIDTH=128000,CODECS=\"mp4a.40.5,ac-3\"\nb.m3u8\n",
         "none"},
        {"bare variants count only when none shows video",
         "#EXT-X-STREAM-INF:BANDWIDTH=9000\nbare.m3u8\n#EXT-X-STREAM-INF:BANDWIDTH=10,CODECS=\"hvc1.1\"\nvideo.m3u8\n",
         "http://h/video.m3u8"},
        {"bare variants are candidates without a video one",
         "#EXT-X-STREAM-INF:BANDWIDTH=9000\nbare.m3u8\n#EXT-X-STREAM-INF:BANDWIDTH=10,CODECS=\"mp4a.40.2\"\naudio.m3u8\n",
         "http://h/bare.m3u8"},
        {"the best needs its audio playlist: no second best",
         "#EXT-X-MEDIA:TYPE=AUDIO,GROUP-ID=\"aud\",URI=\"en.m3u8\"\n"
         "#EXT-X-STREAM-INF:BANDWIDTH=2000,RESOLUTION=640x360,AUDIO=\"aud\"\na.m3u8\n"
         "#EXT-X-STREAM-INF:BANDWIDTH=1000,RESOLUTION=640x360\nb.m3u8\n",
         "none"},
        {"a rendition without URI is muxed in",
         "#EXT-X-MEDIA:TYPE=AUDIO,GROUP-ID=\"aud\",NAME=\"en\"\n"
         "#EXT-X-STREAM-INF:BANDWIDTH=2000,RESOLUTION=640x360,AUDIO=\"aud\"\na.m3u8\n",
         "http://h/a.m3u8"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(variantUri(pickHlsVariant(masterOf(c.body))), c.expected) << c.name;
}

// The gate looks at the URL text and the flag alone, so no server is needed here.
TEST(HlsFastStartGate, AppliesToHttpMastersThatAreNoXtreamLine)
{
    struct Case
    {
        QString url;
        bool uaFallback;
        bool expected;
    };
    // With the flag off, even a fitting URL is declined. The extension is read from the path, not
    // the query, which is why `index.m3u8x?.m3u8` is refused and a token after `.m3u8` does no
    // harm. Purely numeric names behind two path segments are declined, with or without `/live` in
    // front.
    const Case cases[] = {
        {QStringLiteral("http://h/hls/ch1/index.m3u8?token=1"), true, true},
        {QStringLiteral("http://h/hls/ch1/index.m3u8"), false, false},
        {QStringLiteral("https://h/a//b/MASTER.M3U8"), true, true},
        {QStringLiteral("http://h/live/u/p/123.m3u8"), true, false},
        {QStringLiteral("http://h/u/p/123.m3u8"), true, false},
        {QStringLiteral("http://h/u/p/123.M3U8"), true, true},
        {QStringLiteral("http://h/timeshift/u/p/60/2024/1.m3u8"), true, false},
        {QStringLiteral("http://h/stream.ts"), true, false},
        {QStringLiteral("http://h/"), true, false},
        {QStringLiteral("rtmp://h/a.m3u8"), true, false},
        {QStringLiteral("file:///tmp/a.m3u8"), true, false},
        {QStringLiteral("http://h/index.m3u8x?.m3u8"), true, false},
    };
    for (const Case &c : cases)
        EXPECT_EQ(shouldResolveHls(c.url, c.uaFallback), c.expected) << c.url.toStdString();
}

// Works on a cache of its own, apart from the shared one the resolver uses.
TEST(HlsAnswerCacheTest, EmptiesWholeWhenFullAndForgetsOneEntry)
{
    HlsAnswerCache cache;
    for (int i = 0; i < HlsAnswerCache::kLimit; ++i)
        cache.remember(QStringLiteral("http://h/%1.m3u8").arg(i), QStringLiteral("v"));
    // Pins the limit at 256: that many distinct entries fit without any being dropped.
    EXPECT_EQ(cache.size(), 256);
    // The 257th entry finds the cache full, so all 256 older ones go and it remains alone. There
    // is no eviction by age.
    cache.remember(QStringLiteral("http://h/new.m3u8"), QStringLiteral("answer"));
    EXPECT_EQ(cache.size(), 1);
    // Forgetting hands back the removed answer, so a second call for the same key finds nothing.
    EXPECT_EQ(cache.forget(QStringLiteral("http://h/new.m3u8")), QStringLiteral("answer"));
    EXPECT_EQ(cache.forget(QStringLiteral("http://h/new.m3u8")), std::nullopt);
}

// ---- the resolver against a stand-in host --------------------------------------------------

const QByteArray kMaster = "#EXTM3U\n"
                           "#EXT-X-STREAM-INF:BANDWIDTH=800000,RESOLUTION=640x360\nlow/index.m3u8\n"
                           "#EXT-X-STREAM-INF:BANDWIDTH=2500000,RESOLUTION=1280x720\nmid/index.m3u8\n";

// GoogleTest builds a new fixture for each test, so the server, its routes and its request count
// start fresh. The answer cache outlives the fixture and has to be cleared by hand, or a
// remembered answer could hide a request that a test expects.
class HlsFastStartResolve : public ::testing::Test
{
protected:
    void SetUp() override { hlsAnswerCache().clear(); }
    void TearDown() override { hlsAnswerCache().clear(); }

    // Waits for the resolver's task and returns its answer. The defaults send no extra headers and
    // leave the gate's flag on, so most tests pass only a URL.
    QString resolve(const QString &url, StreamHeaders headers = {}, bool uaFallback = true)
    {
        return test::runTask(resolveHlsFastStart(url, QStringLiteral("VLC/3.0.20 LibVLC/3.0.20"), headers, uaFallback));
    }
    // Builds both the requested URLs and the expected answers, so they agree on host and port.
    QString at(const QString &path) const { return server.url(path).toString(); }

    StandInServer server;
};

TEST_F(HlsFastStartResolve, AnswersTheVariantSendsTheHeadersAndRemembers)
{
    server.route("GET", QStringLiteral("/hls/ch1/master.m3u8"), StandInReply::text(kMaster, "application/vnd.apple.mpegurl"));
    const QString url = at(QStringLiteral("/hls/ch1/master.m3u8?token=abc"));
    // The given user agent, whatever its case, must lose to the one passed to the resolver. The
    // two spellings of `X-Token` are one header, and the later value is sent.
    const StreamHeaders headers = {{QStringLiteral("user-AGENT"), QStringLiteral("Ignored")},
                                   {QStringLiteral("X-Token"), QStringLiteral("first")},
                                   {QStringLiteral("x-token"), QStringLiteral("second")}};
    EXPECT_EQ(resolve(url, headers), at(QStringLiteral("/hls/ch1/mid/index.m3u8")));
    ASSERT_EQ(server.requestCount(), 1);
    const auto request = server.requests().first();
    EXPECT_EQ(request.headers.value("User-Agent"), "VLC/3.0.20 LibVLC/3.0.20");
    // `values` lists every header of that name, so this also proves that the first value wasn't
    // sent beside the second.
    EXPECT_EQ(request.headers.values("X-Token"), QList<QByteArray>{"second"});

    // Asked without headers this time and still answered from the cache, so the headers are no
    // part of the key.
    EXPECT_EQ(resolve(url), at(QStringLiteral("/hls/ch1/mid/index.m3u8")));
    EXPECT_EQ(server.requestCount(), 1) << "a remembered answer needs no request";
    // The query is part of the key.
    resolve(at(QStringLiteral("/hls/ch1/master.m3u8?token=other")));
    EXPECT_EQ(server.requestCount(), 2);
    // Forgetting returns the stored answer, and the next resolve has to ask the server again,
    // which brings the count from 2 to 3.
    EXPECT_EQ(forgetHlsFastStart(url), at(QStringLiteral("/hls/ch1/mid/index.m3u8")));
    resolve(url);
    EXPECT_EQ(server.requestCount(), 3);
}

// A declined URL comes back unchanged. That alone could also mean a failed request, so the
// server's count must stay at 0 as well.
TEST_F(HlsFastStartResolve, DeclinedUrlsMakeNoRequest)
{
    for (const QString &path : {QStringLiteral("/live/u/p/123.m3u8"), QStringLiteral("/u/p/123.m3u8"), QStringLiteral("/a.ts")})
        EXPECT_EQ(resolve(at(path)), at(path));
    EXPECT_EQ(resolve(at(QStringLiteral("/x/master.m3u8")), {}, false), at(QStringLiteral("/x/master.m3u8")));
    EXPECT_EQ(server.requestCount(), 0);
    // The numeric-name rule is case-sensitive, the suffix rule is not.
    resolve(at(QStringLiteral("/u/p/123.M3U8")));
    // No route exists for this path. What matters is that the resolver asked at all.
    EXPECT_EQ(server.requestCount(), 1);
}

TEST_F(HlsFastStartResolve, OutcomesThatAreRememberedAndOnesThatAreNot)
{
    // Builds a valid master of exactly 524,288 bytes. The replacement is as long as what it
    // replaces, so the size stays, and the newline after it turns the rest into one long comment
    // line. One more `#` changes nothing but the size.
    QByteArray exactly(524'288, '#');
    exactly.replace(0, kMaster.size(), kMaster);
    exactly[kMaster.size()] = '\n';
    struct Case
    {
        const char *name;
        StandInReply reply;
        bool variantExpected;
        bool remembered;
    };
    // A status other than 200 isn't remembered, so the next call asks again, even for the 206
    // whose body is a good master. An answer of 200 that leads to no variant is remembered. The
    // last row has a variant that would be chosen, but its address is a `file:` one.
    const Case cases[] = {
        {"206", StandInReply::withStatus(206, kMaster), false, false},
        {"304", StandInReply::withStatus(304), false, false},
        {"500", StandInReply::withStatus(500), false, false},
        {"a cookie", StandInReply::text(kMaster).withHeader("Set-Cookie", "s=1"), false, true},
        {"not a master", StandInReply::text("#EXTM3U\n#EXTINF:2,\nseg.ts\n"), false, true},
        {"audio only", StandInReply::text("#EXTM3U\n#EXT-X-STREAM-INF:BANDWIDTH=1,CODECS=\"mp4a.40.2\"\na.m3u8\n"), false, true},
        {"exactly the limit", StandInReply::text(exactly), true, true},
        {"one byte more", StandInReply::text(exactly + "#"), false, true},
        {"a variant that is no web address",
         StandInReply::text("#EXTM3U\n#EXT-X-STREAM-INF:BANDWIDTH=1,RESOLUTION=2x2\nfile:///etc/passwd\n"), false, true},
    };
    int n = 0;
    for (const Case &c : cases) {
        // Each case gets its own path, so no case can be answered from what an earlier one left in
        // the cache.
        const QString path = QStringLiteral("/c%1/master.m3u8").arg(n++);
        server.route("GET", path, c.reply);
        const QString url = at(path);
        const QString answer = resolve(url);
        EXPECT_EQ(answer != url, c.variantExpected) << c.name;
        EXPECT_EQ(hlsAnswerCache().answerFor(url).has_value(), c.remembered) << c.name;
        if (c.remembered && !c.variantExpected) {
            // "No variant" is stored as the requested URL itself, which is how the cache tells it
            // from a URL never asked.
            EXPECT_EQ(hlsAnswerCache().answerFor(url), url) << c.name;
        }
    }
}

// Relative addresses must follow the redirect: against `/start.m3u8` the variant would be
// `/mid/index.m3u8`, against the target it is `/moved/here/mid/index.m3u8`.
TEST_F(HlsFastStartResolve, ARedirectedMasterResolvesAgainstItsTargetAndIsNotRemembered)
{
    server.route("GET", QStringLiteral("/start.m3u8"), StandInReply::redirect(302, "/moved/here/master.m3u8"));
    server.route("GET", QStringLiteral("/moved/here/master.m3u8"), StandInReply::text(kMaster));
    const QString url = at(QStringLiteral("/start.m3u8"));
    EXPECT_EQ(resolve(url), at(QStringLiteral("/moved/here/mid/index.m3u8")));
    EXPECT_FALSE(hlsAnswerCache().answerFor(url));
}

// The first half follows a redirect to another host name and looks at which headers arrive there.
// The second half redirects from https to http.
TEST_F(HlsFastStartResolve, CredentialsStayWithTheirHostAndHttpsNeverFallsToHttp)
{
    // 127.0.0.1 and localhost are two hosts on the same server.
    const QString otherHost = QStringLiteral("http://localhost:%1/other/master.m3u8").arg(server.port());
    server.route("GET", QStringLiteral("/away.m3u8"), StandInReply::redirect(302, otherHost.toUtf8()));
    server.route("GET", QStringLiteral("/other/master.m3u8"), StandInReply::text(kMaster));
    const StreamHeaders headers = {{QStringLiteral("Cookie"), QStringLiteral("session=1")},
                                   {QStringLiteral("Authorization"), QStringLiteral("Bearer t")},
                                   {QStringLiteral("X-Keep"), QStringLiteral("yes")}};
    EXPECT_EQ(resolve(at(QStringLiteral("/away.m3u8")), headers),
              QStringLiteral("http://localhost:%1/other/mid/index.m3u8").arg(server.port()));
    const auto second = server.requestsTo(QStringLiteral("/other/master.m3u8"));
    ASSERT_EQ(second.size(), 1);
    // Only the headers that carry credentials are dropped at the new host. `X-Keep` shows that the
    // others still travel.
    EXPECT_FALSE(second.first().headers.contains("Cookie"));
    EXPECT_FALSE(second.first().headers.contains("Authorization"));
    EXPECT_EQ(second.first().headers.value("X-Keep"), "yes");

    // An https master redirected to http is not followed: the requested URL, nothing remembered.
    StandInServer tls(StandInServer::Transport::Tls);
    const QString down = at(QStringLiteral("/other/master.m3u8"));
    tls.route("GET", QStringLiteral("/master.m3u8"), StandInReply::redirect(302, down.toUtf8()));
    // The default TLS configuration belongs to the whole process. The test's own authority is
    // added for this one request, and the saved configuration is put back before the checks so
    // that later tests don't inherit it.
    const QSslConfiguration saved = QSslConfiguration::defaultConfiguration();
    QSslConfiguration trusting = saved;
    trusting.addCaCertificate(test::TestCa::shared().caCertificate());
    QSslConfiguration::setDefaultConfiguration(trusting);
    const QString secure = tls.url(QStringLiteral("/master.m3u8")).toString();
    const QString answer = resolve(secure);
    QSslConfiguration::setDefaultConfiguration(saved);
    // A failed handshake would also give back the requested URL. The counted request shows that
    // the connection worked and that the redirect was the point where it stopped.
    EXPECT_EQ(tls.requestCount(), 1) << "the https master was asked";
    EXPECT_EQ(answer, secure);
    // The one request counted here comes from the first half of the test.
    EXPECT_EQ(server.requestsTo(QStringLiteral("/other/master.m3u8")).size(), 1) << "the http target never was";
}

// The server holds its reply for 6 s and the answer must come in under 4.5 s, so the resolver
// can't have waited for it. The timeout isn't remembered, which leaves the next attempt free to
// ask again.
TEST_F(HlsFastStartResolve, ASlowHostGivesUpWithinTheBudgetAndIsTriedAgainNextTime)
{
    StandInReply slow = StandInReply::text(kMaster);
    slow.headDelayMs = 6000;
    server.route("GET", QStringLiteral("/slow/master.m3u8"), slow);
    const QString url = at(QStringLiteral("/slow/master.m3u8"));
    QElapsedTimer t;
    t.start();
    EXPECT_EQ(resolve(url), url);
    EXPECT_LT(t.elapsed(), 4500);
    EXPECT_FALSE(hlsAnswerCache().answerFor(url));
}

} // namespace
} // namespace zv
