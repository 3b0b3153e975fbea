/*
 * Checks how a channel id is taken from a stream address, and which addresses give none.
 */
#include "state/stream_url_ids.h"

#include <gtest/gtest.h>

namespace zv::test {
namespace {

TEST(ChannelIdFromStreamUrl, TakesTheLastSegmentWithoutItsExtension)
{
    struct Case
    {
        const char *url;
        std::optional<QString> id;
    };
    // Query and fragment are ignored and only the last extension goes, so 12.34.m3u8 gives 12.34.
    // Percent escapes are decoded after the split, which keeps a%2Fb one segment. An empty
    // segment, a bare extension or an invalid address gives no id.
    const Case cases[] = {
        {"http://panel.test:8080/live/user/pass/1234.ts", QStringLiteral("1234")},
        {"http://panel.test/live/user/pass/1234", QStringLiteral("1234")},
        {"http://panel.test/live/user/pass/1234.ts?token=a.b#x.y", QStringLiteral("1234")},
        {"http://panel.test/hls/12.34.m3u8", QStringLiteral("12.34")},
        {"http://panel.test/live/caf%C3%A9.ts", QStringLiteral("caf\u00e9")},
        {"http://panel.test/live/a%2Fb.ts", QStringLiteral("a/b")},
        {"http://panel.test/live/user/pass/", std::nullopt},
        {"http://panel.test", std::nullopt},
        {"http://panel.test/live/.ts", std::nullopt},
        {"http://[::1/live/1.ts", std::nullopt},
        {"http://panel.test:port/live/1.ts", std::nullopt},
        {"", std::nullopt},
    };
    for (const Case &c : cases)
        EXPECT_EQ(channelIdFromStreamUrl(QString::fromUtf8(c.url)), c.id) << c.url;
}

} // namespace
} // namespace zv::test
