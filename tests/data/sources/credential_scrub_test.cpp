/*
 * Feeds scrubCredentials texts that hold a user name and password in different encodings and
 * checks that each secret becomes an ellipsis while the rest stays unchanged.
 */
#include "data/sources/credential_scrub.h"

#include <gtest/gtest.h>

using namespace zv;

TEST(CredentialScrub, TakesOutTheLineInEveryFormItTravelsIn)
{
    const QString user = QStringLiteral("alice.w");
    const QString password = QStringLiteral("pa ss+w&rd#42");
    // The space, plus, ampersand and hash make the raw, percent-encoded and form-encoded spellings
    // differ: the space travels as %20 in one and as + in the other. The PASSWORD case holds
    // values unlike these, so there the parameter name alone decides, in either letter case.
    const struct
    {
        const char *text;
        const char *expected;
    } cases[] = {
        {"Error transferring http://h:80/player_api.php?username=alice.w&password=pa%20ss%2Bw%26rd%2342 - server replied",
         "Error transferring http://h:80/player_api.php?username=…&password=… - server replied"},
        {"login pa ss+w&rd#42 refused for alice.w", "login … refused for …"},
        {"form pa+ss%2Bw%26rd%2342", "form …"},
        {"PASSWORD=x1&Username=y2 kept apart", "PASSWORD=…&Username=… kept apart"},
        {"nothing secret here", "nothing secret here"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(scrubCredentials(QString::fromUtf8(c.text), user, password), QString::fromUtf8(c.expected)) << c.text;
}

TEST(CredentialScrub, ShortSecretsAreTakenOutOnlyAsParameterValues)
{
    // Blanking every "ab" would wreck the text; as a parameter value it still goes.
    EXPECT_EQ(scrubCredentials(QStringLiteral("about ab: password=ab"), QStringLiteral("u"), QStringLiteral("ab")),
              QStringLiteral("about ab: password=…"));
}
