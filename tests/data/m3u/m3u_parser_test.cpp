/*
 * Checks that M3U text becomes the right list of channels, whichever way it enters the parser: as
 * decoded text, as UTF-8 bytes, or as a body with a content type. Small inputs are written beside
 * their expected entries, and a fixture file covers the mixture found in one playlist. The
 * separate counting functions are held to the number of entries that parsing gives, and the byte
 * reader to the result of decoding first and parsing afterwards.
 */
#include "data/m3u/m3u_parser.h"

#include "support/fixtures.h"
#include "support/run_task.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

using namespace zv;

namespace {

QByteArray fixture(const QString &name)
{
    return test::readFixture(QStringLiteral("m3u/") + name);
}

using Headers = QMap<QString, QString>;

// The arguments follow the field order of ParsedChannel, and nullopt stands for an attribute that
// is absent, which is not the same as an empty string.
ParsedChannel entry(QString name, QString url, std::optional<QString> tvgId, std::optional<QString> tvgLogo,
                    std::optional<QString> groupTitle, Headers headers = {})
{
    return ParsedChannel{std::move(name), std::move(url), std::move(tvgId), std::move(tvgLogo), std::move(groupTitle),
                         std::move(headers)};
}

void expectEntries(const QList<ParsedChannel> &got, const QList<ParsedChannel> &want)
{
    // A fatal failure leaves only this helper, not the calling test, but it keeps the loop from
    // indexing past the shorter list.
    ASSERT_EQ(got.size(), want.size());
    for (qsizetype i = 0; i < got.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(got[i].name, want[i].name);
        EXPECT_EQ(got[i].url, want[i].url);
        EXPECT_EQ(got[i].tvgId, want[i].tvgId);
        EXPECT_EQ(got[i].tvgLogo, want[i].tvgLogo);
        EXPECT_EQ(got[i].groupTitle, want[i].groupTitle);
        EXPECT_EQ(got[i].headers, want[i].headers);
    }
}

// Parsed headers carry these lower-case names, whether the value came from an http-user-agent,
// http-referrer or http-origin attribute or from the EXTVLCOPT of that name.
const QString kUa = QStringLiteral("user-agent");
const QString kReferer = QStringLiteral("referer");
const QString kOrigin = QStringLiteral("origin");

} // namespace

// The fixture has Windows line ends, blank and white-space lines, EXTVLCOPT lines before and
// after their EXTINF, quoted commas, non-ASCII names, a file path and an FTP address in place
// of a stream URL, and a repeated URL.
TEST(M3uParser, ReadsTheEdgeCaseFixture)
{
    const QByteArray bytes = fixture(QStringLiteral("edge_cases.m3u"));
    ASSERT_FALSE(bytes.isEmpty());
    // If the fixture's line ends had been converted on the way, the test would no longer cover
    // Windows files, so that is checked first.
    ASSERT_TRUE(bytes.contains("\r\n"));
    const QList<ParsedChannel> got = M3uParser::parse(QString::fromUtf8(bytes)).value();

    // Entries come in file order and a repeated URL stays an entry of its own: the first and the
    // seventh share one. Attribute values keep their outer spaces, as the group " Sports HD "
    // shows.
    expectEntries(got, {
        entry("Sport One, Live", "http://stream.example/live/1.ts", "sport.one", "http://logo.example/s1.png",
              " Sports HD ", {{kUa, "ZelvoTest/1.0 (Linux)"}}),
        // An EXTVLCOPT with an empty value, a bare "=", an unknown key, comments and other
        // tags leave the entry and its attribute headers alone.
        entry(QStringLiteral("Čeština Ünïcödé 日本語"), "HTTPS://Stream.Example/Live/2.m3u8?token=a,b", "Nachrichten.DE",
              std::nullopt, "sports hd", {{kUa, "AttrAgent"}, {kReferer, "http://ref.example/"}}),
        // No comma: the tvg-name, and without that the URL.
        entry("Only Tvg Name", "rtmp://media.example/app/stream", std::nullopt, std::nullopt, "News"),
        entry("udp://@239.0.0.1:1234", "udp://@239.0.0.1:1234", std::nullopt, std::nullopt, "News"),
        // No EXTINF at all.
        entry("http://stream.example/bare.ts", "http://stream.example/bare.ts", std::nullopt, std::nullopt, std::nullopt),
        // The file path threw away the "Lost Entry" description.
        entry("http://stream.example/after-lost.ts", "http://stream.example/after-lost.ts", std::nullopt, std::nullopt,
              std::nullopt),
        // An EXTVLCOPT after the EXTINF overrides its attribute; key and value are trimmed.
        entry("Duplicate URL", "http://stream.example/live/1.ts", "Other.One", std::nullopt, "Sports-HD",
              {{kUa, "VlcAgent7"}}),
        // tvg_id is not tvg-id, an empty tvg-logo is none, and the EXTVLCOPT before the
        // EXTINF was dropped.
        entry("Under Score", "rtsp://cam.example/feed", std::nullopt, std::nullopt, "Kids & Family!"),
    });
    EXPECT_EQ(M3uParser::count(QString::fromUtf8(bytes)), got.size());
}

TEST(M3uParser, LineEndsDoNotChangeTheEntries)
{
    // The fixture is first brought to plain line ends, so that the next step cannot turn an
    // existing "\r\n" into "\r\r\n".
    const QString plain = QString::fromUtf8(fixture(QStringLiteral("edge_cases.m3u"))).replace("\r\n", "\n");
    const QString windows = QString(plain).replace("\n", "\r\n");
    ASSERT_FALSE(plain.contains('\r'));
    expectEntries(M3uParser::parse(windows).value(), M3uParser::parse(plain).value());
}

TEST(M3uParser, EdgeCasesOfSingleEntries)
{
    struct Case
    {
        const char *what;
        QString text;
        QList<ParsedChannel> want;
    };
    const QList<Case> cases = {
        {"a lone carriage return does not end a line",
         "#EXTINF:-1,One\rTwo\nhttp://h/1", {entry("One\rTwo", "http://h/1", std::nullopt, std::nullopt, std::nullopt)}},
        {"attribute keys are matched without case, later ones win, values are kept as written",
         "#EXTINF:-1 TVG-ID=\"a\" tvg-id=\" b \" Group-Title=\"G\",N\nhttp://h/1",
         {entry("N", "http://h/1", " b ", std::nullopt, "G")}},
        {"a quoted comma in the name part is skipped too",
         "#EXTINF:-1 tvg-name=\"x\",A \"b, c\", d\nhttp://h/1",
         {entry("A \"b, c\", d", "http://h/1", std::nullopt, std::nullopt, std::nullopt)}},
        {"an empty name after the comma falls back to tvg-name",
         "#EXTINF:-1 tvg-name=\"Fallback\",   \nhttp://h/1",
         {entry("Fallback", "http://h/1", std::nullopt, std::nullopt, std::nullopt)}},
        {"a second EXTINF replaces the first and drops its headers",
         "#EXTINF:-1 http-origin=\"http://o\",First\n#EXTVLCOPT:http-referrer=http://r\n#EXTINF:-1,Second\nhttp://h/1",
         {entry("Second", "http://h/1", std::nullopt, std::nullopt, std::nullopt)}},
        {"header values with control characters are dropped, the earlier value stays",
         "#EXTINF:-1 http-user-agent=\"Bad\rAgent\" http-referrer=\"http://attr\",C\n"
         "#EXTVLCOPT:http-referrer=http://vlc/\x01x\n#EXTVLCOPT:http-origin=http://o\tx\n"
         "#EXTVLCOPT:http-origin=http://origin\nhttp://h/1",
         {entry("C", "http://h/1", std::nullopt, std::nullopt, std::nullopt,
                {{kReferer, "http://attr"}, {kOrigin, "http://origin"}})}},
        {"only the three named headers are taken",
         "#EXTINF:-1 http-cookie=\"a=b\" http-referer=\"x\",C\n#EXTVLCOPT:http-cookie=a=b\n"
         "#EXTVLCOPT:http-user-agent=U=V\nhttp://h/1",
         {entry("C", "http://h/1", std::nullopt, std::nullopt, std::nullopt, {{kUa, "U=V"}})}},
        {"URL schemes are matched without case; other schemes end the pending entry",
         "#EXTINF:-1,A\nmms://h/1\nRTSP://h/2\n#EXTINF:-1,B\nHtTp://h/3",
         {entry("RTSP://h/2", "RTSP://h/2", std::nullopt, std::nullopt, std::nullopt),
          entry("B", "HtTp://h/3", std::nullopt, std::nullopt, std::nullopt)}},
        {"prefixes are matched with exact case", "#extinf:-1,Lower\nhttp://h/1",
         {entry("http://h/1", "http://h/1", std::nullopt, std::nullopt, std::nullopt)}},
        {"an unclosed quote ends the attributes but not the name",
         "#EXTINF:-1 group-title=\"G\" tvg-id=\"open,Name\nhttp://h/1",
         {entry("http://h/1", "http://h/1", std::nullopt, std::nullopt, "G")}},
        {"nothing but tags and junk", "#EXTM3U\n#EXTINF:-1,A\nnot a url\n\n  \n", {}},
        {"empty text", "", {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const QList<ParsedChannel> got = M3uParser::parse(c.text).value();
        expectEntries(got, c.want);
        // Counting is a separate call, so each case also guards against the two disagreeing on
        // what makes an entry.
        EXPECT_EQ(M3uParser::count(c.text), got.size());
    }
}

TEST(M3uParser, CountsInTheBackgroundByTheDeclaredCharset)
{
    const QByteArray bytes = fixture(QStringLiteral("edge_cases.m3u"));
    // Eight is the number of entries listed for this fixture in the first test.
    EXPECT_EQ(test::runTask(M3uParser::countInBackground(bytes, "audio/x-mpegurl")), 8);
    // Declared UTF-16: read as such, the UTF-8 bytes hold no line that counts.
    EXPECT_EQ(test::runTask(M3uParser::countInBackground(bytes, "audio/x-mpegurl; charset=utf-16le")), 0);
    // The byte e9 before a line end is not valid UTF-8, and with no content type given the entry
    // must still be counted.
    EXPECT_EQ(test::runTask(M3uParser::countInBackground("#EXTINF:-1,Caf\xe9\nhttp://h/1\n", {})), 1);
}

// A UTF-8 body is read as bytes, never decoded as a whole; wherever a character could make the
// bytes read otherwise than the decoded text, both give the same entries.
TEST(M3uParser, Utf8BytesReadAsTheirDecodedText)
{
    // U+FEFF is kept inside names and values, so the expected text has to contain it.
    const QString mark(QChar(0xfeff));
    struct Case
    {
        const char *what;
        QByteArray bytes;
        QList<ParsedChannel> want;
    };
    QList<Case> cases = {
        {"white space beyond ASCII is trimmed from lines, names and options, not from attribute values",
         "\xe3\x80\x80#EXTINF:-1 tvg-id=\"\xc2\xa0id\xc2\xa0\",\xe2\x80\x80Name\xe2\x80\xa8\xc2\x85\n"
         "#EXTVLCOPT:\xe1\x9a\x80http-referrer\xe2\x81\x9f=\xe2\x80\xafhttp://r\xe2\x80\x8a\n"
         "http://h/1\xe3\x80\x80\r\n",
         {entry("Name", "http://h/1", "\xc2\xa0id\xc2\xa0", std::nullopt, std::nullopt, {{kReferer, "http://r"}})}},
        {"a byte-order mark opens the file, but in a name or value it is kept",
         "\xef\xbb\xbf#EXTINF:-1 group-title=\"\xef\xbb\xbfG\",\xef\xbb\xbfN\nhttp://h/1\n\xef\xbb\xbfhttp://h/2\n",
         {entry(mark + "N", "http://h/1", std::nullopt, std::nullopt, mark + "G")}},
        {"letters that fold to ASCII without case match schemes and option keys",
         "#EXTINF:-1,A\nhttp\xc5\xbf://h/1\n#EXTINF:-1,B\n#EXTVLCOPT:http-u\xc5\xbf" "er-agent=UA\nrtmp://h/2\n",
         {entry("A", "http\xc5\xbf://h/1", std::nullopt, std::nullopt, std::nullopt),
          entry("B", "rtmp://h/2", std::nullopt, std::nullopt, std::nullopt, {{kUa, "UA"}})}},
        {"C1 controls written in UTF-8 drop the header value, other characters do not",
         "#EXTINF:-1 http-user-agent=\"A\xc2\x85" "B\" http-origin=\"o\xc2\xa0p\",N\n"
         "#EXTVLCOPT:http-referrer=r\xc2\x9fs\nhttp://h/1\n",
         {entry("N", "http://h/1", std::nullopt, std::nullopt, std::nullopt, {{kOrigin, "o\xc2\xa0p"}})}},
    };
    // Quotes and commas after multi-byte characters at every offset of an eight-byte word.
    for (int k = 0; k < 17; ++k) {
        const QByteArray wide = QByteArray("\xc3\xa9").repeated(k);
        const QByteArray bytes = "#EXTINF:-1 x=\"" + wide + ",\"" + QByteArray("\xe6\x97\xa5").repeated(k % 5)
            + ",Name " + wide + "\nhttp://h/" + QByteArray::number(k) + "\n";
        // For k = 0 nothing follows "Name ", and the parser trims names, so the expected one is
        // trimmed too. The comma inside the quoted value must not begin the name.
        cases.append({"multi-byte characters before quotes and commas", bytes,
                      {entry(QString::fromUtf8("Name " + wide).trimmed(), "http://h/" + QString::number(k),
                             std::nullopt, std::nullopt, std::nullopt)}});
    }
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const QList<ParsedChannel> got = M3uParser::parseUtf8(c.bytes).value();
        expectEntries(got, c.want);
        // Ties the byte reader to the text reader, so that a mistake shared by the expected list
        // and one of them still shows.
        expectEntries(got, M3uParser::parse(QString::fromUtf8(c.bytes)).value());
        EXPECT_EQ(M3uParser::countUtf8(c.bytes), got.size());
    }
}

TEST(M3uParser, BodiesAreReadByTheirCharsetElseUtf8ElseLatin1)
{
    const QByteArray utf8 = "#EXTINF:-1,Caf\xc3\xa9\nhttp://h/1\n";
    const QByteArray latin1 = "#EXTINF:-1,Caf\xe9\nhttp://h/1\n";
    const struct
    {
        QByteArray body;
        QByteArray contentType;
        // A declared charset is followed even where it fits badly: UTF-8 bytes read as Latin-1
        // turn the two bytes of "é" into "Ã©", and a lone e9 declared as UTF-8 becomes the
        // replacement character U+FFFD. Only without a charset does invalid UTF-8 fall back to
        // Latin-1.
        QString name;
    } cases[] = {
        {utf8, "audio/x-mpegurl", QStringLiteral("Café")},
        {utf8, "audio/x-mpegurl; charset=\"UTF-8\"", QStringLiteral("Café")},
        {utf8, "audio/x-mpegurl; charset=iso-8859-1", QStringLiteral("CafÃ©")},
        {latin1, "audio/x-mpegurl", QStringLiteral("Café")},
        {latin1, "audio/x-mpegurl; charset=utf-8", QStringLiteral("Caf\ufffd")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.contentType.constData());
        const QList<ParsedChannel> got = M3uParser::parseBody(c.body, c.contentType).value();
        // The first entry is read below, so an empty list has to end the test here.
        ASSERT_EQ(got.size(), 1);
        EXPECT_EQ(got[0].name, c.name);
        // The count stays 1 under every charset, since these readings differ only in one letter of
        // the name.
        EXPECT_EQ(test::runTask(M3uParser::countInBackground(c.body, c.contentType)), 1);
    }
}
