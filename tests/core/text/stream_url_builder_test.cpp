/*
 * Pins the exact addresses StreamUrlBuilder makes from a login, an id and, depending on the kind,
 * an extension or a start time and length. The tests begin with the base address, go on to the
 * path of each kind, and then feed awkward text into the separate parts. For user name and
 * password the expected text is not written by hand: node encodes the same value and the builder
 * has to give an identical result. That test is skipped where node is not installed, while the
 * others need nothing but the builder.
 */
#include "core/text/stream_url_builder.h"

#include <QFileInfo>
#include <QProcess>

#include <gtest/gtest.h>

using namespace zv;

namespace {

const QString kNode = QStringLiteral("/usr/bin/node");

// What JavaScript's encodeURIComponent makes of `value`, asked of node itself.
QString nodeEncode(const QString &value)
{
    // With -e there is no script path, so the value is argv[1]. The "--" ends node's own options;
    // without it a value starting with a dash, such as "-_.!~*'()", would be read as an option.
    QProcess node;
    node.start(kNode, {QStringLiteral("-e"), QStringLiteral("process.stdout.write(encodeURIComponent(process.argv[1]))"),
                       QStringLiteral("--"), value});
    // Covers a node that does not start, takes longer than 15 seconds or exits with an error. The
    // text returned then matches no built address, so the comparison fails instead of passing
    // unnoticed.
    if (!node.waitForFinished(15000) || node.exitCode() != 0)
        return QStringLiteral("<node failed>");
    return QString::fromUtf8(node.readAllStandardOutput());
}

const StreamLogin kPlain{QStringLiteral("HTTP://Panel.Example:8080//"), QStringLiteral("user"), QStringLiteral("pass")};

} // namespace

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

TEST(StreamUrlBuilderShapes, EveryKindHasItsPathUnderTheNormalisedBase)
{
    // An extension loses its surrounding spaces and leading dots, and "ts" stands in when nothing
    // is left, as with "" and "...". A timeshift length below one minute is raised to 1, so both 0
    // and -12 give "/1/".
    const struct
    {
        QString built;
        const char *expected;
    } cases[] = {
        {StreamUrlBuilder::live(kPlain, QStringLiteral("1234")), "http://Panel.Example:8080/live/user/pass/1234.ts"},
        {StreamUrlBuilder::vod(kPlain, QStringLiteral("77"), QStringLiteral(".mkv")),
         "http://Panel.Example:8080/movie/user/pass/77.mkv"},
        {StreamUrlBuilder::vod(kPlain, QStringLiteral("77"), QStringLiteral("")), "http://Panel.Example:8080/movie/user/pass/77.ts"},
        {StreamUrlBuilder::vod(kPlain, QStringLiteral("77"), QStringLiteral("...")),
         "http://Panel.Example:8080/movie/user/pass/77.ts"},
        {StreamUrlBuilder::episode(kPlain, QStringLiteral("9001"), QStringLiteral(" mp4 ")),
         "http://Panel.Example:8080/series/user/pass/9001.mp4"},
        {StreamUrlBuilder::timeshift(kPlain, 30, QStringLiteral("2024-03-05:20-15"), QStringLiteral("1234")),
         "http://Panel.Example:8080/timeshift/user/pass/30/2024-03-05:20-15/1234.ts"},
        {StreamUrlBuilder::timeshift(kPlain, 0, QStringLiteral("2024-03-05:20-15"), QStringLiteral("1")),
         "http://Panel.Example:8080/timeshift/user/pass/1/2024-03-05:20-15/1.ts"},
        {StreamUrlBuilder::timeshift(kPlain, -12, QStringLiteral("2024-03-05:20-15"), QStringLiteral("1")),
         "http://Panel.Example:8080/timeshift/user/pass/1/2024-03-05:20-15/1.ts"},
        // Blank parts give blank segments, never a failure.
        {StreamUrlBuilder::live({QStringLiteral("panel"), {}, {}}, {}), "http://panel/live///.ts"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(c.built, QString::fromUtf8(c.expected));
}

TEST(StreamUrlBuilderCredentials, AreEncodedExactlyAsEncodeUriComponentDoes)
{
    if (!QFileInfo(kNode).isExecutable())
        GTEST_SKIP() << "node is not installed";
    // The fourth value consists of punctuation that encodeURIComponent leaves alone, so encoding
    // too much fails as well as encoding too little. "100%" has to become "100%25". The last value
    // needs several UTF-8 bytes per letter, and its emoji is a surrogate pair in a QString.
    const QString values[] = {
        QStringLiteral("p/ss#1 x"),
        QStringLiteral("user name"),
        QStringLiteral("a+b=c&d?e@f:g;h,i$j"),
        QStringLiteral("-_.!~*'()"),
        QStringLiteral("100%"),
        QStringLiteral("[x]{y}|z\\^`\"<>"),
        QString::fromUtf8("pässwörd€😀"),
    };
    for (const QString &value : values) {
        const QString encoded = nodeEncode(value);
        // One value serves as both user name and password, so its encoded form appears twice in
        // the path, each time closed by a slash.
        const StreamLogin login{QStringLiteral("http://panel"), value, value};
        const QString credentials = encoded + u'/' + encoded + u'/';
        EXPECT_EQ(StreamUrlBuilder::live(login, QStringLiteral("1")),
                  QStringLiteral("http://panel/live/") + credentials + QStringLiteral("1.ts"))
            << value.toStdString();
        EXPECT_EQ(StreamUrlBuilder::vod(login, QStringLiteral("1"), QStringLiteral("mp4")),
                  QStringLiteral("http://panel/movie/") + credentials + QStringLiteral("1.mp4"));
        EXPECT_EQ(StreamUrlBuilder::episode(login, QStringLiteral("1"), QStringLiteral("mp4")),
                  QStringLiteral("http://panel/series/") + credentials + QStringLiteral("1.mp4"));
        EXPECT_EQ(StreamUrlBuilder::timeshift(login, 5, QStringLiteral("2024-03-05:20-15"), QStringLiteral("1")),
                  QStringLiteral("http://panel/timeshift/") + credentials + QStringLiteral("5/2024-03-05:20-15/1.ts"));
    }
}

TEST(StreamUrlBuilderHostileInput, IdsAndExtensionsStayInsideTheirPathSegment)
{
    // Ids are percent-encoded, so "/", "?" and "#" cannot end the segment; an already encoded
    // "%2F" becomes "%252F" and decodes back to the text given. Extensions are not encoded: one
    // holding anything besides ASCII letters and digits is replaced by "ts", including the row
    // whose "р" is Cyrillic. A timeshift start keeps its colon, while a colon in an id turns into
    // "%3A".
    const struct
    {
        QString built;
        const char *expected;
    } cases[] = {
        {StreamUrlBuilder::live(kPlain, QStringLiteral("1?action=x")), "live/user/pass/1%3Faction%3Dx.ts"},
        {StreamUrlBuilder::live(kPlain, QStringLiteral("1#x")), "live/user/pass/1%23x.ts"},
        {StreamUrlBuilder::live(kPlain, QStringLiteral("../../../etc/passwd")),
         "live/user/pass/..%2F..%2F..%2Fetc%2Fpasswd.ts"},
        {StreamUrlBuilder::live(kPlain, QStringLiteral("..")), "live/user/pass/...ts"},
        {StreamUrlBuilder::live(kPlain, QStringLiteral("%2F")), "live/user/pass/%252F.ts"},
        {StreamUrlBuilder::live(kPlain, QStringLiteral("a b\r\nHost: x")), "live/user/pass/a%20b%0D%0AHost%3A%20x.ts"},
        {StreamUrlBuilder::vod(kPlain, QStringLiteral("7"), QStringLiteral("mkv?token=1")), "movie/user/pass/7.ts"},
        {StreamUrlBuilder::vod(kPlain, QStringLiteral("7"), QStringLiteral("../mp4")), "movie/user/pass/7.ts"},
        {StreamUrlBuilder::vod(kPlain, QStringLiteral("7"), QStringLiteral("mp4#")), "movie/user/pass/7.ts"},
        {StreamUrlBuilder::vod(kPlain, QStringLiteral("7"), QStringLiteral("m p4")), "movie/user/pass/7.ts"},
        {StreamUrlBuilder::vod(kPlain, QStringLiteral("7"), QString::fromUtf8("mр4")), "movie/user/pass/7.ts"},
        {StreamUrlBuilder::vod(kPlain, QStringLiteral("7"), QStringLiteral("..MKV")), "movie/user/pass/7.MKV"},
        {StreamUrlBuilder::episode(kPlain, QStringLiteral("5/../../x"), QStringLiteral("mp4")),
         "series/user/pass/5%2F..%2F..%2Fx.mp4"},
        {StreamUrlBuilder::episode(kPlain, QStringLiteral("5"), QStringLiteral("mp4/../../x")), "series/user/pass/5.ts"},
        {StreamUrlBuilder::timeshift(kPlain, 30, QStringLiteral("2024-03-05:20-15/../x?y#z"), QStringLiteral("1?q")),
         "timeshift/user/pass/30/2024-03-05:20-15%2F..%2Fx%3Fy%23z/1%3Fq.ts"},
    };
    for (const auto &c : cases) {
        // The rows list only the path; the scheme, host and port come from kPlain after
        // normalisation.
        const QString expected = QStringLiteral("http://Panel.Example:8080/") + QString::fromUtf8(c.expected);
        EXPECT_EQ(c.built, expected);
    }
}
