#include "core/text/stream_url_builder.h"

#include <gtest/gtest.h>

using namespace zv;

TEST(StreamUrlBuilderNormaliseBase, WritesTheSchemeInLowerCaseAndDropsTrailingSlashes)
{
    const struct
    {
        const char *given;
        const char *expected;
    } cases[] = {
        {"  HTTP://Panel.Example.COM:8080///  ", "http://Panel.Example.COM:8080"},
        {"HtTpS://Secure.Example/Path/", "https://Secure.Example/Path"},
        {"panel.example:25461", "http://panel.example:25461"},
        {"panel.example/", "http://panel.example"},
        {"https://panel.example", "https://panel.example"},
        // Only http and https count as schemes; anything else is taken as a host.
        {"ftp://panel.example", "http://ftp://panel.example"},
        {"", "http:"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(StreamUrlBuilder::normaliseBase(QString::fromUtf8(c.given)), QString::fromUtf8(c.expected)) << c.given;
}
