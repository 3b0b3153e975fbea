#include "core/crash/maker_service_base.h"
#include "core/crash/scrub_secrets.h"

#include <gtest/gtest.h>

using namespace zv;

namespace {

class ScrubSecretsTest : public ::testing::Test
{
protected:
    void SetUp() override { setMakerServiceBase(QUrl(QStringLiteral("https://zelvo.example"))); }
    void TearDown() override { setMakerServiceBase(QUrl()); }
};

} // namespace

TEST_F(ScrubSecretsTest, TakesCredentialsOutOfEveryAddress)
{
    const struct
    {
        const char *text;
        const char *expected;
    } cases[] = {
        // Provider addresses keep scheme and host only.
        {"open failed: http://panel.test:8080/live/ann/s3cret/123.ts (404)",
         "open failed: http://panel.test:8080/[redacted-path] (404)"},
        {"GET https://panel.test/player_api.php?username=ann&password=s3cret, retrying",
         "GET https://panel.test/[redacted-path], retrying"},
        {"[https://a.test/x] and \"http://b.test/y\"", "[https://a.test/[redacted-path]] and \"http://b.test/[redacted-path]\""},
        // The maker's own addresses stay whole, apart from their secrets.
        {"POST https://zelvo.example/api/crash.php failed", "POST https://zelvo.example/api/crash.php failed"},
        {"https://api.zelvo.example/api/sync.php?device_id=A1B2&key=k3y",
         "https://api.zelvo.example/api/sync.php?device_id=A1B2&key=[redacted]"},
        // Only the maker's host or its subdomains count, never a substring.
        {"https://zelvo.example.evil.test/live/a/b/1.ts", "https://zelvo.example.evil.test/[redacted-path]"},
        {"https://evilzelvo.example/p", "https://evilzelvo.example/[redacted-path]"},
        {"https://zelvo.example@evil.test/p", "https://evil.test/[redacted-path]"},
        // User info goes on every address, the maker's included, with or without a path.
        {"http://ann:s3cret@panel.test/get.php", "http://panel.test/[redacted-path]"},
        {"https://ann:p@ss@zelvo.example/api/x.php", "https://zelvo.example/api/x.php"},
        {"rtmp://ann:s3cret@panel.test:1935/app", "rtmp://panel.test:1935/app"},
        {"see http://ann:s3cret@panel.test", "see http://panel.test"},
        // An address without a path is left alone, except for its secrets.
        {"http://panel.test?token=abc&x=1", "http://panel.test?token=[redacted]&x=1"},
        // Stream paths outside a full address.
        {"path /movie/ann/s3cret/77.mkv", "path /movie/[redacted]/[redacted]/77.mkv"},
        {"https://zelvo.example/series/ann/s3cret/9.mp4", "https://zelvo.example/series/[redacted]/[redacted]/9.mp4"},
        {"seek to /timeshift/ann/s3cret/45/2024-05-02:00-05/1234.ts",
         "seek to /timeshift/[redacted]/[redacted]/45/2024-05-02:00-05/1234.ts"},
        {"https://zelvo.example/timeshift/ann/s3cret/30/x/1.ts", "https://zelvo.example/timeshift/[redacted]/[redacted]/30/x/1.ts"},
        // Login values keep their names.
        {"username=ann&password=s3cret", "username=[redacted]&password=[redacted]"},
        {"Token=abc pass=x auth=y DEVICE_KEY=z", "Token=[redacted] pass=[redacted] auth=[redacted] DEVICE_KEY=[redacted]"},
        // Names that only end like a secret one are left alone.
        {"monkey=1 bypass=2 api_token=3", "monkey=1 bypass=2 api_token=3"},
        {"nothing secret here", "nothing secret here"},
        {"", ""},
    };
    for (const auto &c : cases)
        EXPECT_EQ(scrubSecrets(QString::fromUtf8(c.text)), QString::fromUtf8(c.expected)) << c.text;
}

TEST(MakerServiceBase, IsASettingWithAPlaceholderDefault)
{
    setMakerServiceBase(QUrl());
    const QUrl fallback = makerServiceBase();
    EXPECT_EQ(fallback.scheme(), QStringLiteral("https"));
    EXPECT_FALSE(fallback.host().isEmpty());

    setMakerServiceBase(QUrl(QStringLiteral("http://127.0.0.1:4567/base/")));
    EXPECT_EQ(makerServiceUrl(QStringLiteral("/api/crash.php")), QUrl(QStringLiteral("http://127.0.0.1:4567/base/api/crash.php")));
    EXPECT_TRUE(isMakerServiceHost(QStringLiteral("127.0.0.1")));
    EXPECT_FALSE(isMakerServiceHost(QStringLiteral("127.0.0.10")));

    // Only http and https bases are taken.
    setMakerServiceBase(QUrl(QStringLiteral("ftp://files.test")));
    EXPECT_EQ(makerServiceBase(), fallback);
    setMakerServiceBase(QUrl());
}
