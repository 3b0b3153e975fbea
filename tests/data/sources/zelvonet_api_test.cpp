// The logo call of the maker's service client against a loopback stand-in of /api/logo.php.

#include "data/sources/zelvonet_api.h"

#include "core/async/clock.h"
#include "core/crash/maker_service_base.h"
#include "support/logo_directory_host.h"
#include "support/run_task.h"

#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

namespace zv {
namespace {

using test::StandInReply;

// The service base is set through a free function and outlives the fixture, so TearDown puts it
// back. GoogleTest runs that even after a failed ASSERT, and a base changed inside a test does not
// reach the next one.
class ZelvonetLogosTest : public ::testing::Test
{
protected:
    void SetUp() override { setMakerServiceBase(m_host.base()); }
    void TearDown() override { setMakerServiceBase(QUrl()); }

    // Runs the call to its end while the local client is still alive. An empty optional means the
    // call failed; an empty map means it worked and found no logos.
    std::optional<ChannelLogoMap> ask(QList<ChannelLogoQuery> channels)
    {
        ZelvonetApi api(m_clock);
        return test::runTask(api.channelLogos(std::move(channels)));
    }
    // The directory answers this body to every call.
    void answerWith(const StandInReply &reply) { m_host.server().route("POST", QStringLiteral("/api/logo.php"), reply); }

    FakeClock m_clock;
    test::LogoDirectoryHost m_host;
};

TEST_F(ZelvonetLogosTest, TheBodyListsTheFirstFourHundredChannelsThatHaveAKey)
{
    QList<ChannelLogoQuery> channels;
    // Odd numbers below 20 have no key, which leaves 440 channels with one. Skipped channels take
    // no place in the limit: ten of the first 20 and then 20 to 409 make up the 400, so the last
    // one sent is number 409.
    for (int i = 0; i < 450; ++i) {
        // Ten without a key among the first twenty; the guide ids come in every form.
        const QString key = i < 20 && i % 2 ? QString() : QStringLiteral("ch %1").arg(i);
        // Remainder 0 leaves the id unset, 1 gives it padding and capitals, 2 makes it an empty
        // string. Unset and empty must both go out as "".
        std::optional<QString> epgId;
        if (i % 3 == 1)
            epgId = QStringLiteral("  BBC.One.UK%1 ").arg(i);
        else if (i % 3 == 2)
            epgId = QString();
        channels.append(ChannelLogoQuery{epgId, key, QStringLiteral(" Ch %1 ").arg(i)});
    }

    const auto logos = ask(channels);
    ASSERT_TRUE(logos);
    ASSERT_EQ(m_host.callCount(), 1);
    const test::LogoCall call = m_host.calls().first();
    ASSERT_EQ(call.channels.size(), 400);
    EXPECT_EQ(logos->size(), 400);

    QList<ChannelLogoQuery> sent;
    for (const ChannelLogoQuery &channel : channels) {
        if (!channel.key.isEmpty() && sent.size() < 400)
            sent.append(channel);
    }
    for (int i = 0; i < 400; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(call.channels[i].sid, sent[i].key);
        EXPECT_EQ(call.channels[i].id, sent[i].epgId.value_or(QString()).trimmed().toLower());
        EXPECT_EQ(call.channels[i].name, sent[i].name) << "the name goes as the caller wrote it";
    }
    // Channels 0, 2 and 4 are the first three with a key, so index 2 is channel 4. The literal
    // checks the trimming and lowercasing without repeating the loop's own expression.
    EXPECT_EQ(call.channels[2].id, QStringLiteral("bbc.one.uk4"));

    // Nothing else rides along: no device fields, every entry exactly sid, id and name.
    const QJsonObject body = QJsonDocument::fromJson(call.body).object();
    EXPECT_EQ(body.keys(), QStringList{QStringLiteral("channels")});
    // QJsonObject::keys() is sorted, hence this order. The extra parentheses keep the macro from
    // splitting the list at its commas.
    EXPECT_EQ(body.value(QLatin1String("channels")).toArray().first().toObject().keys(),
              (QStringList{QStringLiteral("id"), QStringLiteral("name"), QStringLiteral("sid")}));
    const test::StandInRequest request = m_host.server().requests().first();
    EXPECT_EQ(request.method, "POST");
    EXPECT_EQ(request.headers.value("Content-Type"), "application/json");
}

TEST_F(ZelvonetLogosTest, ARequestWithoutKeysSendsNothingAndFindsNothing)
{
    const auto logos = ask({ChannelLogoQuery{QStringLiteral("bbc1"), QString(), QStringLiteral("BBC One")}});
    ASSERT_TRUE(logos) << "not a failure";
    EXPECT_TRUE(logos->isEmpty());
    EXPECT_TRUE(ask({}).has_value());
    EXPECT_EQ(m_host.server().requestCount(), 0);
}

TEST_F(ZelvonetLogosTest, OnlyEntriesWithAWebAddressCount)
{
    answerWith(StandInReply::text(R"({"logos": {
        "plate": {"u": "https://l.test/a.png", "d": 1},
        "dark": {"u": "https://l.test/b.png", "d": 0},
        "true plate": {"u": "https://l.test/c.png", "d": true},
        "text plate": {"u": "https://l.test/d.png", "d": "1"},
        "no plate": {"u": "https://l.test/e.png"},
        "empty": {"u": "", "d": 1},
        "file": {"u": "file:///x", "d": 0},
        "script": {"u": "javascript:void 0"},
        "relative": {"u": "logos/a.png"},
        "number": {"u": 7},
        "missing": {"d": 1},
        "text": "https://l.test/f.png",
        "list": ["https://l.test/g.png"]
    }})", "application/json"));

    // Only "plate" is asked for, yet five entries are expected: the answer is not narrowed to the
    // keys that were sent.
    const auto logos = ask({ChannelLogoQuery{std::nullopt, QStringLiteral("plate"), QStringLiteral("Plate")}});
    ASSERT_TRUE(logos);
    // Of the "d" values above only the number 1 sets the flag; true, "1" and a missing "d" give
    // false but keep the logo. An entry drops out when it is no object or its "u" is no absolute
    // web address.
    const ChannelLogoMap expected{
        {QStringLiteral("plate"), ChannelLogo{QStringLiteral("https://l.test/a.png"), true}},
        {QStringLiteral("dark"), ChannelLogo{QStringLiteral("https://l.test/b.png"), false}},
        {QStringLiteral("true plate"), ChannelLogo{QStringLiteral("https://l.test/c.png"), false}},
        {QStringLiteral("text plate"), ChannelLogo{QStringLiteral("https://l.test/d.png"), false}},
        {QStringLiteral("no plate"), ChannelLogo{QStringLiteral("https://l.test/e.png"), false}},
    };
    EXPECT_EQ(*logos, expected);
}

TEST_F(ZelvonetLogosTest, AnAnswerWithoutLogosIsNoFailure)
{
    // PHP writes an empty array as [], so a list under "logos" has to read as no logos, like null
    // or a missing member.
    for (const char *body : {R"({"logos": []})", R"({"logos": {}})", R"({"logos": null})", R"({"ok": true})"}) {
        SCOPED_TRACE(body);
        answerWith(StandInReply::text(body, "application/json"));
        const auto logos = ask({ChannelLogoQuery{std::nullopt, QStringLiteral("bbc one"), QStringLiteral("BBC One")}});
        ASSERT_TRUE(logos);
        EXPECT_TRUE(logos->isEmpty());
    }
}

TEST_F(ZelvonetLogosTest, AFailedCallIsToldApartFromNoLogos)
{
    // The 500 carries a well-formed logo, so the status has to outweigh the body. An empty 200 and
    // a top-level list fail too, unlike an object without "logos".
    const struct
    {
        const char *what;
        StandInReply reply;
    } cases[] = {
        {"500", StandInReply::withStatus(500, R"({"logos": {"bbc one": {"u": "https://l.test/a.png"}}})")},
        {"404", StandInReply::withStatus(404)},
        {"503 with a list", StandInReply::withStatus(503, "[]")},
        {"an HTML page", StandInReply::text("<html>gateway</html>", "text/html")},
        {"an empty 200", StandInReply::text("")},
        {"a JSON list", StandInReply::text("[1, 2]", "application/json")},
        {"reset before the answer", [] {
             StandInReply r;
             r.fault = StandInReply::Fault::ResetBeforeHead;
             return r;
         }()},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        answerWith(c.reply);
        EXPECT_FALSE(ask({ChannelLogoQuery{std::nullopt, QStringLiteral("bbc one"), QStringLiteral("BBC One")}}).has_value());
    }

    setMakerServiceBase(QUrl(QStringLiteral("http://127.0.0.1:9/")));
    EXPECT_FALSE(ask({ChannelLogoQuery{std::nullopt, QStringLiteral("bbc one"), QStringLiteral("BBC One")}}).has_value())
        << "connection refused";
}

TEST_F(ZelvonetLogosTest, AnAnswerThatDoesNotBeginWithinFifteenSecondsFails)
{
    // This body would count as a success if it arrived, so the failure can only come from the time
    // limit.
    StandInReply silent = StandInReply::text(R"({"logos": {}})", "application/json");
    silent.headDelayMs = test::kForever;
    answerWith(silent);

    // Not through ask(), which would block: the clock has to move while the call is pending.
    ZelvonetApi api(m_clock);
    auto asking = api.channelLogos({ChannelLogoQuery{std::nullopt, QStringLiteral("bbc one"), QStringLiteral("BBC One")}});
    // The clock waits for the request to arrive, so that the time limit is measured on a call
    // under way.
    ASSERT_TRUE(test::waitUntil([&] { return m_host.server().requestCount() == 1; }));
    m_clock.advanceMs(14'999);
    // Gives a timeout that fired too early the chance to finish the task; without it the next
    // check could pass wrongly.
    test::spin(20);
    EXPECT_FALSE(asking.isReady());
    m_clock.advanceMs(1);
    EXPECT_FALSE(test::runTask(std::move(asking)).has_value());
}

} // namespace
} // namespace zv
