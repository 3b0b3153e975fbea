#include "core/http/http_error.h"
#include "core/http/http_headers.h"
#include "core/http/http_response.h"
#include "core/http/query_encoding.h"
#include "core/http/utf8_check.h"

#include <gtest/gtest.h>

using namespace zv;

TEST(Utf8Check, AcceptsOnlyWellFormedSequences)
{
    struct Case
    {
        QByteArray bytes;
        bool valid;
    };
    const Case cases[] = {
        {"", true},
        {"plain ascii, long enough for the word path", true},
        {"\xc3\xa9", true},                 // é
        {"\xe2\x82\xac", true},             // €
        {"\xf0\x9f\x98\x80", true},         // emoji
        {"\xf4\x8f\xbf\xbf", true},         // U+10FFFF
        {"\xef\xbb\xbf" "bom", true},
        {"caf\xe9", false},                 // Latin-1 é
        {"\xc0\xaf", false},                // overlong "/"
        {"\xe0\x80\xaf", false},            // overlong
        {"\xed\xa0\x80", false},            // surrogate U+D800
        {"\xf4\x90\x80\x80", false},        // above U+10FFFF
        {"\xf5\x80\x80\x80", false},
        {"ok\xe2\x82", false},              // cut short
        {"\x80", false},                    // lone continuation
        {"abcdefgh\xc3", false},            // cut short after the fast path
        {"\xc3\x28", false},                // bad continuation
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.bytes.toHex().toStdString());
        EXPECT_EQ(isStrictUtf8(c.bytes), c.valid);
    }
}

TEST(HttpText, DecodesByDeclaredCharsetElseUtf8ElseLatin1)
{
    const QByteArray utf8 = QStringLiteral("Žluťoučký").toUtf8();
    struct Case
    {
        const char *name;
        QByteArray bytes;
        QByteArray contentType;
        QString expected;
    };
    const Case cases[] = {
        {"declared utf-8", utf8, "text/plain; charset=utf-8", QStringLiteral("Žluťoučký")},
        {"declared, quoted and upper case", QByteArray("\xf7\xe5\xf0", 3), "text/plain; Charset=\"WINDOWS-1251\"",
         QStringLiteral("чер")},
        {"declared latin-1 wins over valid utf-8", QByteArray("\xc3\xa9"), "text/html;charset=ISO-8859-1",
         QStringLiteral("Ã©")},
        {"none, valid utf-8", utf8, "application/json", QStringLiteral("Žluťoučký")},
        {"none, invalid utf-8", QByteArray("caf\xe9"), "text/plain", QStringLiteral("café")},
        {"no content type at all", QByteArray("caf\xe9"), "", QStringLiteral("café")},
        {"unknown charset falls back", utf8, "text/plain; charset=x-no-such", QStringLiteral("Žluťoučký")},
        {"byte-order mark dropped", QByteArray("\xef\xbb\xbfhi"), "", QStringLiteral("hi")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(decodeHttpText(c.bytes, c.contentType), c.expected);
    }
    EXPECT_EQ(charsetOf("text/xml; q=1; charset = \"UTF-8\" "), "utf-8");
    EXPECT_EQ(charsetOf("text/xml"), "");
}

TEST(QueryEncoding, EncodesEverythingButUnreserved)
{
    EXPECT_EQ(encodeQuery({{"a b", "1+1=2"}, {"x", "&#%"}, {"k", "-._~"}}), "a%20b=1%2B1%3D2&x=%26%23%25&k=-._~");
    EXPECT_EQ(encodeQuery({{"ü", "ö"}}), "%C3%BC=%C3%B6");
    const QUrl url = withQuery(QUrl("http://host/p?old=1#frag"), {{"v", "+"}});
    EXPECT_EQ(url.toEncoded(), "http://host/p?v=%2B#frag");
    EXPECT_EQ(withQuery(QUrl("http://host/p?old=1"), {}).toEncoded(), "http://host/p");
}

TEST(HttpHeaders, LookupIgnoresCaseAndSetReplacesEveryCopy)
{
    HttpHeaders h{{"Set-Cookie", "a=1"}, {"content-type", "text/plain"}, {"set-cookie", "b=2"}};
    EXPECT_EQ(h.value("CONTENT-TYPE"), "text/plain");
    EXPECT_EQ(h.values("Set-Cookie"), (QList<QByteArray>{"a=1", "b=2"}));
    EXPECT_FALSE(h.contains("Content-Length"));
    h.set("SET-COOKIE", "c=3");
    EXPECT_EQ(h.values("set-cookie"), QList<QByteArray>{"c=3"});
    EXPECT_EQ(h.fields().first().first, "SET-COOKIE");
    h.remove("Content-Type");
    EXPECT_EQ(h.size(), 1);
}

TEST(HttpErrorText, ScrubsUserInfoAndQueriesFromPlatformText)
{
    const QUrl url("http://bob:hunter22@panel.example:8080/get.php?username=bob&password=hunter22");
    const QString platform = QStringLiteral("Error transferring %1 - server replied: Bad Gateway (query: %2)")
                                 .arg(url.toString(), url.query());
    const QString scrubbed = scrubUrlSecrets(platform, url);
    EXPECT_EQ(scrubbed.contains("hunter22"), false) << scrubbed.toStdString();
    EXPECT_TRUE(scrubbed.contains("http://panel.example:8080/get.php")) << scrubbed.toStdString();
    EXPECT_EQ(redactedUrl(url), "http://panel.example:8080/get.php");
}
