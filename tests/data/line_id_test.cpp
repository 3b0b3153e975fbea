/*
 * Checks how a server address and a user name are reduced to the key of one line, and which
 * playlist a question is put to when several share it. Expected keys are computed from the plain
 * text that should be hashed, using an outside digest tool, so each case shows the normalized form
 * next to its raw input.
 */
#include "data/line_id.h"

#include "support/fixtures.h"

#include <gtest/gtest.h>

using namespace zv;

namespace {

QString sha256Prefix(const QString &text)
{
    // A key is the first 32 of the 64 hex digits.
    return test::referenceDigest(QStringLiteral("sha256sum"), text).left(32);
}

} // namespace

TEST(LineIdentity, KeysMatchTheDigestOfHostAndUserOrPath)
{
    struct Case
    {
        const char *what;
        QString server;
        QString user;
        std::optional<QString> hashed; // host "|" user, or host "|#url|" path; none: no line
        QString scope;
    };
    // The host loses scheme, port and case. The user is the one given, else the one in the query,
    // else a fitting path segment; it is decoded, trimmed and put in lower case, so
    // "%20Alice+X%20" becomes "alice x". In "/ab/x.y/Carol/stream" the first segment is too short
    // and the second has a dot, which leaves "carol". "/Lists/All.M3U8" is an M3U path, so "Lists"
    // is not taken for a user and the path itself is hashed. Without user or path, or without a
    // server, there is no line.
    const QList<Case> cases = {
        {"upper-case scheme and host with a port, padded user", "HTTP://Panel.Example.COM:8080", "  Bob  ",
         "panel.example.com|bob", LineId::lineScope},
        {"the same host bare", "panel.example.com", "bob", "panel.example.com|bob", LineId::lineScope},
        {"the same host over https with a path and trailing slash", "https://PANEL.example.com:443/player/", "BOB",
         "panel.example.com|bob", LineId::lineScope},
        {"a bare host with a port", "panel.example.com:2095", "bob", "panel.example.com|bob", LineId::lineScope},
        {"username in the query, any case, password left out", "http://host.tv/get.php?type=m3u&UserName=%20Alice+X%20&password=secret",
         "", "host.tv|alice x", LineId::lineScope},
        {"the first of user and username wins", "http://host.tv/get.php?user=First&username=second", "",
         "host.tv|first", LineId::lineScope},
        {"a given user wins over the query", "http://host.tv/get.php?username=other", "Given", "host.tv|given",
         LineId::lineScope},
        {"a stream path yields its first long segment without a dot", "http://host.tv/live/jo/pw/123.ts", "",
         "host.tv|live", LineId::lineScope},
        {"short segments and segments with a dot are skipped", "http://host.tv/ab/x.y/Carol/stream", "",
         "host.tv|carol", LineId::lineScope},
        {"an M3U path gives no user", "http://Host.TV/Lists/All.M3U8", "", "host.tv|#url|/lists/all.m3u8",
         LineId::urlScope},
        {"an empty username value with an M3U path", "http://host.tv/list.m3u?username=", "", "host.tv|#url|/list.m3u",
         LineId::urlScope},
        {"a path without a qualifying segment", "http://host.tv/ab/x.y", "", "host.tv|#url|/ab/x.y", LineId::urlScope},
        {"a bare host without a path", "host.tv", "", std::nullopt, {}},
        {"the path /", "http://host.tv/", "", std::nullopt, {}},
        {"blank user and a bare host with a port", "host.tv:8080", "   ", std::nullopt, {}},
        {"an empty server", "", "bob", std::nullopt, {}},
        {"a blank server", "  \t ", "bob", std::nullopt, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const std::optional<LineId> got = lineIdFor(c.server, c.user);
        if (!c.hashed) {
            EXPECT_FALSE(got.has_value()) << qPrintable(got ? got->key : QString());
            continue;
        }
        ASSERT_TRUE(got.has_value());
        const QString want = sha256Prefix(*c.hashed);
        // If the digest tool gave nothing, this stops the test here instead of reporting a wrong
        // key.
        ASSERT_EQ(want.size(), 32);
        EXPECT_EQ(got->key, want);
        EXPECT_EQ(got->scope, c.scope);
    }
}

TEST(LineIdentity, OneAccountOnTwoAddressesIsOneLine)
{
    const auto plain = lineIdFor(QStringLiteral("HTTP://IPTV.Example.org:8080"), QStringLiteral(" Bob "));
    const auto secure = lineIdFor(QStringLiteral("iptv.example.org"), QStringLiteral("bob"));
    // Both are dereferenced below, so a missing value has to end the test.
    ASSERT_TRUE(plain && secure);
    EXPECT_EQ(*plain, *secure);
    // The whole user name and the host both count, so a name that merely begins the same makes
    // another line.
    EXPECT_NE(plain->key, lineIdFor(QStringLiteral("iptv.example.org"), QStringLiteral("bobby"))->key);
    EXPECT_NE(plain->key, lineIdFor(QStringLiteral("other.example.org"), QStringLiteral("bob"))->key);
}

TEST(LineIdentity, TheQuestionGoesToThePreferredElseTheActiveElseTheFirstPlaylist)
{
    const QStringList ab{QStringLiteral("a"), QStringLiteral("b")};
    // The arguments are the active playlist, the ones to choose from, and the preferred one. With
    // none to choose from, nothing is asked, even though both others are set.
    EXPECT_EQ(playlistToAskAbout(QStringLiteral("b"), {}, QStringLiteral("a")), std::nullopt);
    // A preferred playlist outside the list is passed over for the active one.
    EXPECT_EQ(playlistToAskAbout(QStringLiteral("b"), ab, QStringLiteral("c")), std::optional<QString>(QStringLiteral("b")));
    // The preferred id is trimmed before it is looked up.
    EXPECT_EQ(playlistToAskAbout(QStringLiteral("b"), ab, QStringLiteral("  a ")), std::optional<QString>(QStringLiteral("a")));
    EXPECT_EQ(playlistToAskAbout(std::nullopt, ab, std::nullopt), std::optional<QString>(QStringLiteral("a")));
}
