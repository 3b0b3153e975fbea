// The title rules against ECMAScript itself: node runs title_oracle.js, which applies the rules'
// patterns, trim and lower-casing as ECMAScript defines them, over a table of titles, and every
// form computed here must agree on every row.

#include "core/text/html_text.h"
#include "core/text/title_match.h"

#include "support/fixtures.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryFile>

#include <gtest/gtest.h>

#include <algorithm>

namespace zv::test {
namespace {

using namespace Qt::StringLiterals;

// Titles as catalogues spell them, the rules' own examples first, then the white space, case
// and bracket forms where ECMAScript and other engines part ways.
QStringList oracleTitles()
{
    // The group comments below say which rule a title was picked for, but they do not limit the
    // checks: the test puts each row through all the forms, so an htmlToText row also has to agree
    // as a channel name. A title for a new edge case can go in any group, since rows are matched
    // to results by position and nothing depends on a fixed index.
    QStringList titles = {
        // displayTitle
        u"NF - X"_s, u"NF - Up"_s, u"XYZ - Show"_s, u"4K-NF | Dark"_s, u"NF-Dark"_s, u"NF: Wednesday"_s,
        u"NF-DO - Elite"_s, u"D+ - Loki"_s, u"dsc+: Gold Rush"_s, u"PRMT -  Halo  "_s, u"  AMZ   -   The Boys "_s,
        u"4k-amz: Reacher"_s, u"A+ | Severance"_s, u"4K-A+ - Foundation"_s, u"VP - Bron"_s, u"4K-D+ - Andor"_s,
        u"+NF - Dark"_s, u"ABCDEFGHIJK - Show"_s, u"ABCDEFGHIJ - Show"_s, u"Mission: Impossible"_s, u"NF:Dark"_s,
        u"NF - "_s, u""_s, u"   "_s, u"NF -\u00A0Up"_s, u"NF\t-\tUp"_s, u"NF -\u3000Up"_s, u"NF -\u0085Up"_s,
        u"NF - \U0001F600"_s, u"NF - \U0001F600\U0001F600"_s,
        // normaliseTitle and plainSearchTitle
        u"|EN| The Matrix (1999) [4K]"_s, u"the matrix (1999) [4k]"_s,
        u"EN - FR: Amélie (2001) (Director's Cut)"_s, u"Batman: Begins"_s, u"ES: Narcos"_s,
        u"EN - FR - DE - IT - Film"_s, u"EN - FR - DE - Film"_s, u"HD - EN - Film"_s, u"4K | UHD | Film"_s,
        u"FRENCH - Le Film"_s, u"BALKAN: Film"_s, u"ABCDE: Film"_s, u"ABCDEFGHI: Film"_s, u"ab12cd34: x"_s,
        u"|EN| |FR| Double Bar"_s, u"|ENGLISH| Too Long"_s, u"|FRENCH| Six"_s, u"|| Empty Bars"_s,
        u"|   | Spaces In Bars"_s, u"  |EN|   Spaced   Title  "_s, u"The Office (US) (2005)"_s,
        u"Dune (2021) (1080p) [HDR] [Dolby]"_s, u"Film (1899)"_s, u"Film (2100)"_s, u"Film (19999)"_s,
        u"Film ( 1999)"_s, u"Film (1999 )"_s, u"Film (1999) (2005)"_s, u"(2001) A Space Odyssey"_s,
        u"Film (unbalanced"_s, u"Film unbalanced)"_s, u"Film [unbalanced"_s, u"Film unbalanced]"_s,
        u"Film ((nested)) end"_s, u"Film [[nested]] end"_s, u"Film ([mixed)] end"_s, u"Film )( end"_s,
        u"Film ][ end"_s, u"Film (a) (b) [c] [d]"_s, u"Film (1999"_s, u"Film 1999)"_s,
        u"Crème Brûlée: Über"_s, u"Ça va"_s, u"Straße (2010)"_s,
        // yearOfTitle and languageTagOf
        u"|FR| Lupin"_s, u"DE - Dark"_s, u"Dune"_s, u"HD: Dune"_s, u"|  es  | Casa"_s, u"ABCDE - Film"_s,
        u"abcd - Film"_s, u"Dune (1984)"_s, u"Dune (2021) [CAM]"_s, u"EN - Dune (2021)"_s, u"Dune (2021) CAM"_s,
        u"Dune (2021) ts"_s, u"Dune (2021) HDCAM"_s, u"Dune (2021) Telesync"_s, u"Dune (2021) cams"_s,
        // channel names
        u"BBC One HD"_s, u"UK: BBC 1 FHD"_s, u"BBC ONE (Backup)"_s, u"Sky Sports Main Event"_s,
        u"Sky Sport Main Event UK"_s, u"ESPN"_s, u"ESPN 2"_s, u"Fox"_s, u"Fox News"_s, u"Discovery"_s,
        u"Discovery Science"_s, u"UK HD"_s, u"TV 2"_s, u"CBS News (East)"_s, u"Nine AU Sydney"_s,
        u"Disney+"_s, u"Channel 4+1"_s, u"Nine"_s, u"Sky Sports FHD"_s, u"Sky Sports HD"_s, u"Sky Sports"_s,
        u"Sky Sports SD Backup"_s, u"US: CNN"_s, u"CNN US"_s, u"DE | ZDF HD"_s, u"FR: TF1 UHD 4K"_s,
        u"Rai 1 IT"_s, u"IT Crowd Channel"_s, u"Canal+ Sport ESP"_s, u"Ch 5 England"_s, u"Chan Four"_s,
        u"ABC Australia"_s, u"The History Channel"_s, u"BT Sport 1 HD [Raw]"_s, u"ITV |UK| 1"_s,
        u"PPV 1 VIP"_s, u"Test Channel ALT"_s, u"Star Bkp HD"_s, u"NBC 4K-HDR"_s, u"UHD4K Nature"_s,
        u"HD-Sport"_s, u"hdtv"_s, u"Sports 24/7"_s, u"Latino Mix"_s, u"Arab TV"_s,
        // htmlToText
        u"<p>Hello&nbsp;<b>world</b> !</p><p>Bye</p>"_s, u"&#x41;&#66;"_s, u"&#xZZ;"_s, u"A<br><br><br><br>B"_s,
        u"&amp;lt;"_s, u"&#0;x"_s, u"&#xD83D;&#xDE00;"_s, u"&#x1F600;"_s, u"&#x110000;"_s, u"&#1114111;"_s,
        u"&#12ab;"_s, u"&#99999999999999999999;"_s, u"A<BR/>B<Br />C< br >D"_s, u"<DIV>a</DIV><Li>b</LI >c"_s,
        u"<h1>T</h1><h7>x</h7>y"_s, u"Tom &amp; Jerry &hellip; &mdash; &ndash; &lsquo;a&rsquo; &ldquo;b&rdquo;"_s,
        u"&quot;q&quot; &apos;a&apos; &lt;tag&gt;"_s, u"a , b . c ; d : e ! f ?"_s, u"a\t\t b   c"_s,
        u"a \n \n \n \n b"_s, u"<p>one</p>\n<p>two</p>"_s, u"<not closed"_s, u"x > y < z"_s, u"&NBSP;&Amp;"_s,
        u"a&#xFEFF;b &#65279;"_s, u"<\u00A0br>"_s, u"<b\u0280>"_s, u"</\u00A0p>x"_s, u"&#X41;"_s,
        // case and white space where the engines differ
        u"\uFEFFEN - Film"_s, u"\uFEFF|EN| Film"_s, u"Film\uFEFF"_s, u"\u0085EN - Film"_s, u"EN -\u0085Film"_s,
        u"\u00A0\u00A0EN\u00A0-\u00A0Film\u00A0(2020)\u00A0"_s, u"\u3000EN\u3000-\u3000Film\u3000"_s,
        u"\tEN\t-\tFilm\t"_s, u"EN - Film\u2028Part\u2029Two"_s, u"EN\u200B- Film"_s, u"\u1680FR: Film"_s,
        u"|İT| Film"_s, u"İT - Film"_s, u"İstanbul (2010)"_s, u"|ENİ| Film"_s, u"EN - İİİ - Film"_s,
        u"|İİİİİ| Film"_s, u"|İİİİİİ| Film"_s, u"ſ - Film"_s, u"|ſ| Film"_s, u"Film cAſ"_s, u"Dune (2021) ſts"_s,
        u"Film TS\u017F"_s, u"\u212A4 - Film"_s, u"4\u212A | Film"_s, u"Sky Sports 4\u212A"_s,
        u"Film \u212Aam"_s, u"Dune (2021) CA\u039C"_s, u"\U0001F3AC - Film"_s, u"|\U0001F3AC| Film"_s,
        u"|\U0001F3AC\U0001F3AC\U0001F3AC| Film"_s, u"|\U0001F3AC\U0001F3AC\U0001F3AC\U0001F3AC| Film"_s,
        u"Film \U0001F600 (2019) [\U0001F600]"_s, u"\U0001F600 BBC One \U0001F600"_s, u"\U00010400 Deseret"_s,
        u"|\U00010400| Film"_s, u"ΟΔΟΣ (2004)"_s, u"ΟΔΟΣ ΣΟΦΙΑ Σ"_s, u"EN - ΣΑΣ"_s, u"ΑΣ' x"_s,
        u"ＥＮ - Ｆｉｌｍ"_s, u"EN - Film ٢٠٢٠ (٢٠٢٠)"_s, u"Film (２０２０)"_s, u"EN - e\u0301te\u0301"_s,
        u"ǅungla"_s, u"IJSSEL (2000)"_s, u"ÅNGSTRÖM"_s, u"\u1E9E GROSS"_s, u"Film\r\n(1999)\n"_s,
        u"EN - Film\n"_s, u"Film (2001)\n"_s, u"Sky Sports HD\n"_s, u"cam\n"_s,
    };
    // Lone surrogates: ECMAScript treats each as one character.
    titles.append(QString(QChar(0xD83D)) + u" EN - Film"_s);
    titles.append(u"|"_s + QChar(0xDE00) + u"| Film"_s);
    titles.append(u"Film "_s + QChar(0xD800));
    // Every space kind around a few shapes of title.
    const QStringList spaces = {u"\t"_s, u"\u00A0"_s, u"\u3000"_s, u"\uFEFF"_s, u"\u2003"_s, u"\u0085"_s,
                                u"\u200B"_s, u"\n"_s};
    // QString::arg replaces each occurrence of %1 in one call, so the first shape with a tab
    // becomes tab, EN, tab, hyphen, tab, Film, tab. Keep a digit from directly following %1 in a
    // new shape: %12 would be read as marker twelve.
    const QStringList shapes = {u"%1EN%1-%1Film%1"_s, u"%1|FR|%1Film%1(1999)%1"_s, u"%1NF%1-%1Up%1"_s,
                                u"%1BBC%1One%1HD%1"_s, u"%1<p>a%1</p>%1b%1"_s, u"Film%1[x]%1(y)%1(2000)"_s,
                                u"%1HD%1:%1Dune%1"_s, u"%1ES:%1Narcos%1"_s};
    // Eight spaces times eight shapes add 64 rows. The kinds are mixed on purpose: ECMAScript
    // counts U+FEFF as white space but not U+0085 or U+200B, while QChar::isSpace accepts U+0085
    // and rejects U+FEFF.
    for (const QString &space : spaces) {
        for (const QString &shape : shapes)
            titles.append(shape.arg(space));
    }
    return titles;
}

// Writes each UTF-16 unit as four lower-case hex digits with a space between, so "NF" becomes
// "004e 0046" and U+1F600 becomes "d83d de00". Working in units rather than UTF-8 lets a lone
// surrogate through unchanged, and a title holding a line break still fits on one line of the
// table.
QString hexOf(const QString &text)
{
    QStringList units;
    units.reserve(text.size());
    for (const QChar c : text)
        units.append(QStringLiteral("%1").arg(c.unicode(), 4, 16, QLatin1Char('0')));
    return units.join(u' ');
}

// Undoes hexOf for a value from the script and keeps two cases apart: JSON null means no result,
// while an empty string means a result that is empty. An absent key is undefined rather than null,
// so it reads as empty text.
std::optional<QString> fromHex(const QJsonValue &value)
{
    if (value.isNull())
        return std::nullopt;
    QString text;
    // Splitting an empty string gives one empty part, which toUShort would turn into 0. Skipping
    // empty parts keeps empty text from becoming a single U+0000.
    for (const QString &unit : value.toString().split(u' ', Qt::SkipEmptyParts))
        text.append(QChar(char16_t(unit.toUShort(nullptr, 16))));
    return text;
}

// Keeps the order of the array. A null entry becomes empty text, and a value that is not an array
// gives an empty list.
QStringList textsFromHex(const QJsonValue &value)
{
    QStringList texts;
    for (const QJsonValue &entry : value.toArray())
        texts.append(fromHex(entry).value_or(QString()));
    return texts;
}

// QSet has no defined iteration order, so a set needs a fixed one before it can be compared with a
// list. QString's less-than orders by UTF-16 unit, and the script's lists are not sorted again
// here, so they must arrive in that same order.
QStringList sorted(const QSet<QString> &set)
{
    QStringList list(set.begin(), set.end());
    std::sort(list.begin(), list.end());
    return list;
}

// Both sides of a text comparison pass through here, so a failure prints the units as well as the
// glyphs: a no-break space and a plain space look alike but show as 00a0 and 0020. The quotes keep
// empty text, printed as "" [], distinct from no text at all.
std::string shown(const std::optional<QString> &text)
{
    if (!text)
        return "(none)";
    return "\"" + text->toStdString() + "\" [" + hexOf(*text).toStdString() + "]";
}

TEST(TitleOracle, EveryFormAgreesWithEcmaScriptOnEveryTitle)
{
    // Some systems install the program under the name nodejs, so that is tried second.
    QString node = QStandardPaths::findExecutable(QStringLiteral("node"));
    if (node.isEmpty())
        node = QStandardPaths::findExecutable(QStringLiteral("nodejs"));
    // On a machine without node the test is reported as skipped, so agreement with ECMAScript has
    // not been checked there.
    if (node.isEmpty())
        GTEST_SKIP() << "node is not installed";

    const QStringList titles = oracleTitles();
    // Guards against the table being cut down by accident. The 64 generated rows and the three
    // surrogate rows fall far short of 200 on their own.
    ASSERT_GE(titles.size(), 200);
    QTemporaryFile table;
    ASSERT_TRUE(table.open());
    // The leading "=" keeps the row of the empty title from being a blank line: it is written as
    // "=" alone, and "NF" as "=004e 0046". The text is plain ASCII by now, so toLatin1 loses
    // nothing.
    for (const QString &title : titles)
        table.write("=" + hexOf(title).toLatin1() + "\n");
    // Writes are buffered in this process, and node opens the file by name. Without the flush it
    // could read a table that is cut short or empty. The file object must also outlive the run,
    // since its destructor removes the file.
    table.flush();

    const QString script = QDir::cleanPath(fixturePath(QStringLiteral("../core/text/title_oracle.js")));
    QProcess run;
    // The arguments go as a list with no shell between, so a path with spaces needs no quoting.
    run.start(node, {script, table.fileName()});
    // One run handles the whole table, hence a limit of a minute instead of the default 30
    // seconds. The wait also returns false when the process could not be started.
    ASSERT_TRUE(run.waitForFinished(60'000));
    ASSERT_EQ(run.exitCode(), 0) << run.readAllStandardError().toStdString();
    // The newline after the last row would otherwise give one more, empty piece, and the count
    // below would be off by one.
    const QList<QByteArray> lines = run.readAllStandardOutput().trimmed().split('\n');
    // Rows and titles are paired by index alone, so a missing or extra line would shift the later
    // pairs. Stopping here also keeps lines.at(i) within range in the loop.
    ASSERT_EQ(lines.size(), titles.size());

    // The checks inside are EXPECTs, so one run lists each disagreement instead of ending at the
    // first.
    for (qsizetype i = 0; i < titles.size(); ++i) {
        const QString &title = titles.at(i);
        const QJsonObject want = QJsonDocument::fromJson(lines.at(i)).object();
        SCOPED_TRACE("title " + shown(title));
        EXPECT_EQ(shown(normaliseTitle(title)), shown(fromHex(want.value(u"normalise"))));
        EXPECT_EQ(shown(plainSearchTitle(title)), shown(fromHex(want.value(u"plain"))));
        EXPECT_EQ(shown(displayTitle(title)), shown(fromHex(want.value(u"display"))));
        const QJsonValue year = want.value(u"year");
        // The year is a JSON number or null, and null has to match an empty optional, not a year
        // of 0.
        EXPECT_EQ(yearOfTitle(title), year.isNull() ? std::nullopt : std::optional<int>(year.toInt()));
        EXPECT_EQ(shown(languageTagOf(title)), shown(fromHex(want.value(u"language"))));
        // Words and regions are sets and are sorted before comparing. Numbers are compared as they
        // stand, so their order counts too.
        const ChannelNameKey key = channelNameKey(title);
        EXPECT_EQ(sorted(key.words), textsFromHex(want.value(u"words")));
        EXPECT_EQ(key.numbers, textsFromHex(want.value(u"numbers")));
        EXPECT_EQ(sorted(key.regions), textsFromHex(want.value(u"regions")));
        EXPECT_EQ(channelQualityScore(title), want.value(u"quality").toInt());
        EXPECT_EQ(shown(htmlToText(title)), shown(fromHex(want.value(u"html"))));
    }
}

} // namespace
} // namespace zv::test
