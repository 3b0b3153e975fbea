/*
 * Feeds whole XMLTV guides to the parser in pieces of many sizes and checks that rows and failures
 * do not depend on where the bytes are cut. A parser is built for one document and a time window,
 * takes the pieces in order through feed, and is closed by finish; rows come out through a sink
 * while reading goes on. readAll lets an XmltvError reach the test, while readThrough catches it
 * and keeps the rows delivered before it. Many tests read a guide in one piece first and hold the
 * cut readings against that result.
 */
#include "data/sources/xmltv_parser.h"

#include "support/xmltv_host.h"

#include <gtest/gtest.h>

#include <QList>

namespace zv {
namespace {

using test::xmltvBulk;
using test::xmltvFixture;

// The fixture guide is built around Friday 15 March 2024 12:00:00 UTC.
constexpr qint64 kParseNow = 1710504000;
// The window runs from one day before the parse time to eight days after it: 1710417600 to
// 1711195200.
constexpr qint64 kWindowStart = kParseNow - 86'400;
constexpr qint64 kWindowEnd = kParseNow + 691'200;

// The piece size must be above zero, or the loop would not advance. An empty document skips the
// loop and goes straight to finish.
QList<EpgRow> readAll(const QByteArray &document, qsizetype pieceSize, qint64 from = kWindowStart,
                      qint64 to = kWindowEnd)
{
    XmltvParser parser(from, to);
    QList<EpgRow> rows;
    // Returning true asks the parser to go on; the last test shows what false does.
    const XmltvParser::RowSink sink = [&rows](EpgRow &&row) {
        rows.append(std::move(row));
        return true;
    };
    for (qsizetype at = 0; at < document.size(); at += pieceSize)
        parser.feed(QByteArrayView(document).sliced(at, std::min(pieceSize, document.size() - at)), sink);
    parser.finish(sink);
    return rows;
}

// What was read before the guide failed (the import has stored it by then), and whether it did.
struct Reading
{
    QList<EpgRow> rows;
    bool failed = false;
};

// Rows are stored as the sink receives them, so those read before a fault survive the exception.
// This lets a test check where a guide failed as well as whether it did.
Reading readThrough(const QByteArray &document, qsizetype pieceSize)
{
    XmltvParser parser(kWindowStart, kWindowEnd);
    Reading out;
    const XmltvParser::RowSink sink = [&out](EpgRow &&row) {
        out.rows.append(std::move(row));
        return true;
    };
    try {
        for (qsizetype at = 0; at < document.size(); at += pieceSize)
            parser.feed(QByteArrayView(document).sliced(at, std::min(pieceSize, document.size() - at)), sink);
        // finish stays inside the try, so a guide refused only at its end counts as failed too.
        parser.finish(sink);
    } catch (const XmltvError &) {
        out.failed = true;
    }
    return out;
}

QString describe(const QList<EpgRow> &rows)
{
    QString out;
    for (const auto &r : rows)
        out += QStringLiteral("%1 %2-%3 [%4] [%5]\n").arg(r.channelId).arg(r.start).arg(r.end).arg(r.title, r.description.value_or(QStringLiteral("<none>")));
    return out;
}

TEST(XmltvTime, TimeStampFormsParseToTheirInstants)
{
    struct Case
    {
        const char *text;
        // nullopt means the text was refused. An unusable offset is not refused but read as UTC,
        // and a month, day or hour out of range carries over into the next unit.
        std::optional<qint64> expected;
    };
    // The offset is taken away from the local time to reach UTC: 1710534600 - 3600 = 1710531000
    // for +0100, and 1710534600 + 19800 = 1710554400 for -0530.
    const Case cases[] = {
        {"20240315203000", 1710534600},                // UTC without a zone
        {"20240315203000 +0100", 1710531000},          // an hour ahead of UTC: 19:30 UTC
        {"20240315203000-0530", 1710554400},           // directly after the digits: 02:00 next day
        {"20240315203000\t  +0000", 1710534600},       // any white space before the sign
        {"20240315203000 +01:00", 1710534600},         // a colon is not an offset: UTC
        {"20240315203000Z", 1710534600},               // nor is a letter
        {"  20240315203000 +0100 (CET)  ", 1710531000}, // trimmed; the rest is ignored
        {"20240315203000 +010", 1710534600},           // three offset digits: no offset
        {"202403152030 +0100", std::nullopt},          // twelve digits do not match
        {"2024031520300x", std::nullopt},
        {"x20240315203000", std::nullopt},
        {"", std::nullopt},
        {"   ", std::nullopt},
        {"20241315000000", 1736899200},                // month 13: January of the next year
        {"20240132000000", 1706745600},                // day 32 of January: 1 February
        {"20240315240000", 1710547200},                // hour 24: midnight of the next day
        {"20240015000000", 1702598400},                // month 0: December of the year before
        {"20240229000000", 1709164800},                // a leap day
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(XmltvParser::parseXmltvTime(QString::fromLatin1(c.text)), c.expected);
    }
}

TEST(XmltvParser, KeepsTheProgrammesOfTheWindowWithTheirFields)
{
    const QByteArray document = xmltvFixture(QStringLiteral("window_guide.xml"));
    ASSERT_FALSE(document.isEmpty());
    // Both edges of the window are inclusive: the first row ends at 1710417600, exactly
    // kWindowStart, and the last starts at 1711195200, exactly kWindowEnd. The row whose stop lies
    // before its start is kept with its end set to the start, and its missing title becomes an
    // empty string.
    const QList<EpgRow> expected = {
        {QStringLiteral("news.one"), 1710414000, 1710417600, QStringLiteral("Ends as the window opens"), std::nullopt},
        {QStringLiteral("news.one"), 1710415800, 1710421200, QStringLiteral("Across the window's start"),
         QStringLiteral("Kept: it overlaps the window.")},
        {QStringLiteral("news.one"), 1710531000, 1710531000, QStringLiteral("Nachrichten & Wetter"),
         QStringLiteral("The day's news, with weather & sport.")},
        {QStringLiteral("bbc.one"), 1710536400, 1710540000, QStringLiteral("Café Society"), QStringLiteral("Épisode 1")},
        {QStringLiteral("bbc.one"), 1710576000, 1710576000, QString(), QStringLiteral("Stop before start, and no title.")},
        {QStringLiteral("bbc.one"), 1711195200, 1711198800, QStringLiteral("Starts as the window closes"), std::nullopt},
    };
    // However the bytes are cut, the same rows come out.
    for (const qsizetype piece : {document.size(), qsizetype(4096), qsizetype(7), qsizetype(1)}) {
        SCOPED_TRACE(piece);
        const QList<EpgRow> rows = readAll(document, piece);
        EXPECT_EQ(rows, expected) << describe(rows).toStdString();
    }
}

TEST(XmltvParser, HonoursTheDeclaredEncodingAndReplacesMalformedUtf8)
{
    // Reads in pieces of three bytes, so longer tags and declarations are split. If there is not
    // exactly one row, the row count is returned in place of the title and shows up in the failed
    // comparison.
    const auto titleOf = [](const QByteArray &document) {
        const QList<EpgRow> rows = readAll(document, 3);
        return rows.size() == 1 ? rows.first().title : QStringLiteral("<%1 rows>").arg(rows.size());
    };
    const QByteArray programme = "<programme start=\"20240315120000 +0000\" channel=\"c\"><title>";
    const QByteArray close = "</title></programme></tv>";

    EXPECT_EQ(titleOf(xmltvFixture(QStringLiteral("latin1_guide.xml"))), QStringLiteral("Café crème"));
    // Byte 0x80 is the euro sign in windows-1252 but a control character in Latin-1, so this title
    // tells the two encodings apart.
    EXPECT_EQ(titleOf("<?xml version='1.0' encoding='windows-1252'?><tv>" + programme + "\x80 caf\xe9" + close),
              QStringLiteral("€ café"));
    // The literal is split before "b" because b is a hex digit and would be read into the \xff
    // escape. The byte 0xC3 opens a two-byte sequence that the "<" after it cannot complete: it
    // must turn into one replacement character and leave the "<" in place.
    EXPECT_EQ(titleOf("<?xml version=\"1.0\" encoding=\"UTF-8\"?><tv>" + programme + "a\xff" "b\xc3" + close),
              QStringLiteral("a\uFFFDb\uFFFD"));
    // No encoding is declared here. The byte order mark fills the first three-byte piece exactly
    // and must not turn up as text before the root.
    EXPECT_EQ(titleOf("\xEF\xBB\xBF<tv>" + programme + "caf\xc3\xa9" + close), QStringLiteral("café"));
    const QString utf16 = QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-16\"?><tv>")
        + QString::fromLatin1(programme) + QStringLiteral("Ελλάδα") + QString::fromLatin1(close);
    QByteArray utf16Bytes("\xFF\xFE");
    // The length is given in bytes, two for each code unit, because ASCII characters in UTF-16
    // contain zero bytes that would end a plain C string. The units are copied in the machine's
    // own byte order, which has to be little-endian to agree with the FF FE mark.
    utf16Bytes.append(reinterpret_cast<const char *>(utf16.utf16()), utf16.size() * 2);
    EXPECT_EQ(titleOf(utf16Bytes), QStringLiteral("Ελλάδα"));

    // Found by fuzzing: under another name for UTF-8, Qt's own decoder lost the "<" after a
    // broken sequence that ended a piece.
    const QByteArray aliased = "<?xml version=\"1.0\" encoding=\"UTF_8\"?><tv>" + programme + "a\xff\xd1" + close;
    // Trying each size from one byte to the whole guide puts a piece boundary directly after the
    // broken sequence at least once.
    for (qsizetype piece = 1; piece <= aliased.size(); ++piece) {
        SCOPED_TRACE(piece);
        const QList<EpgRow> rows = readAll(aliased, piece);
        ASSERT_EQ(rows.size(), 1);
        EXPECT_EQ(rows.first().title, QStringLiteral("a\uFFFD\uFFFD"));
    }
}

TEST(XmltvParser, AByteOrderMarkInsideTheGuideIsTextWhereverAPieceStarts)
{
    const QByteArray bom = "\xEF\xBB\xBF";
    // Inside the title the mark is an ordinary character, U+FEFF, and has to come out between "a"
    // and "b".
    const QByteArray inTitle = "<tv><programme start=\"20240315120000\" channel=\"c\"><title>a" + bom + "b</title></programme></tv>";
    // Found by fuzzing: the mark vanished when a piece began with it, so a tag read as another.
    const QByteArray inTag = "<tv><channel id=\"n\"></" + bom + "channel></tv>";
    for (qsizetype piece = 1; piece <= inTitle.size(); ++piece) {
        SCOPED_TRACE(piece);
        const QList<EpgRow> rows = readAll(inTitle, piece);
        ASSERT_EQ(rows.size(), 1);
        EXPECT_EQ(rows.first().title, QStringLiteral("a\uFEFFb"));
        // With the mark kept, the closing tag does not match <channel> and the guide is refused.
        // If the mark were dropped, the tags would match and the guide would wrongly pass.
        EXPECT_THROW(readAll(inTag, piece), XmltvError);
    }
}

TEST(XmltvParser, ReadsProgrammesByLocalNameAndFetchesNoEntity)
{
    const QByteArray document =
        "<!DOCTYPE tv [<!ENTITY secret SYSTEM \"file:///etc/hostname\">]>"
        "<x:tv xmlns:x=\"urn:guide\"><x:programme start=\"20240315120000\" channel=\"C\">"
        "<x:title>a&secret;b &#233;&lt;</x:title></x:programme></x:tv>";
    const QList<EpgRow> rows = readAll(document, 5);
    ASSERT_EQ(rows.size(), 1);
    // The channel was written "C": ids come out in lower case.
    EXPECT_EQ(rows.first().channelId, QStringLiteral("c"));
    // The reference to the external entity yields no text, so "a" and "b" meet, while the
    // character reference and the built-in &lt; are still resolved. Declaring an external entity
    // does not by itself fail a guide, unlike the declarations tested further down.
    EXPECT_EQ(rows.first().title, QStringLiteral("ab é<"));
}

TEST(XmltvParser, MalformedOrUnfinishedDocumentsFail)
{
    const char *documents[] = {
        "<tv><programme start=\"20240315120000\" channel=\"c\"><title>x</desc></programme></tv>",
        "<tv><programme start=\"20240315120000\" channel=\"c\"><title>x</title></programme>",
        "not xml at all",
        "<?xml version=\"1.0\" encoding=\"no-such-charset\"?><tv></tv>",
        "",
    };
    for (const char *document : documents) {
        SCOPED_TRACE(document);
        // For the empty document readAll feeds nothing, so finish is what has to refuse it.
        EXPECT_THROW(readAll(QByteArray(document), 4), XmltvError);
    }
}

TEST(XmltvParser, WhatTrailsTheRootIsNotReadHoweverThePiecesFall)
{
    const QByteArray guide = "<tv><programme start=\"20240315120000\" channel=\"c\"><title>x</title></programme></tv>";
    const QList<QByteArray> documents = {
        guide + "<tv></tv>",
        guide + "\n  </c\n  e ne</\x10<hannd",
        guide + "<!-- mirror -->\n<html>Served by",
        // Found by fuzzing: the whole document failed while most ways of cutting it did not.
        QByteArray("  <display-name lang=\"en\">BBC One</display-name>\n  </c\n  e ne</\x10<hannd"),
    };
    for (const QByteArray &document : documents) {
        SCOPED_TRACE(document.constData());
        // The three guides that open with <tv> deliver their one programme. In the last document
        // display-name is itself the root, so reading ends at its closing tag with no rows and no
        // error.
        const qsizetype expected = document.startsWith("<tv>") ? 1 : 0;
        for (const qsizetype piece : {document.size(), qsizetype(17), qsizetype(4), qsizetype(1)}) {
            SCOPED_TRACE(piece);
            QList<EpgRow> rows;
            // If the reading throws, the assignment does not happen and rows stays empty, so the
            // count below may fail as well.
            EXPECT_NO_THROW(rows = readAll(document, piece));
            EXPECT_EQ(rows.size(), expected);
        }
    }
}

TEST(XmltvParser, ACdataEndInTextFailsTheGuideAtTheSamePlaceHoweverThePiecesFall)
{
    const QByteArray programme = "<programme start=\"20240315120000\" channel=\"c\"><title>x</title></programme>";
    // The title under test sits between two sound programmes. One row therefore means that reading
    // stopped inside the middle one, and three mean that the whole guide was read.
    const auto guide = [&](const QByteArray &title) {
        return "<tv>" + programme + "<programme start=\"20240315130000\" channel=\"c\"><title>" + title
            + "</title></programme>" + programme + "</tv>";
    };
    struct Case
    {
        const char *what;
        QByteArray document;
        qsizetype rows; // read before the fault, or in all
        bool fails;
    };
    // Just the three characters "]]>" in a row are a fault: "a]]b]>c]]" has the brackets and the
    // close, but apart. The titles with a NUL are built with an explicit length, since a plain
    // literal would end at the NUL.
    const Case cases[] = {
        {"in a title", guide("a]]>b"), 1, true},
        {"after a run of brackets", guide("a]]]]>b"), 1, true},
        {"brackets and a close apart", guide("a]]b]>c]]"), 3, false},
        // Found by fuzzing: Qt's reader missed the "]]>" when it straddled two pieces.
        {"found by fuzzing", xmltvFixture(QStringLiteral("cdata_end_in_text.xml")), 0, true},
        // Found by fuzzing: Qt's reader read a NUL between "]]" and ">" as nothing only when the
        // three arrived together. A NUL reads as a broken character.
        {"a NUL in a title", guide(QByteArray("a\0b", 3)), 3, false},
        {"a NUL between brackets and a close", guide(QByteArray("a]]\0>b", 6)), 3, false},
        {"found by fuzzing, a NUL", QByteArray("<tv>\xFF]]\0></tv>", 14), 0, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_FALSE(c.document.isEmpty());
        const Reading whole = readThrough(c.document, c.document.size());
        EXPECT_EQ(whole.failed, c.fails);
        EXPECT_EQ(whole.rows.size(), c.rows);
        // Sizes 1 to 97 move the boundary through the brackets. Comparing the rows too catches a
        // fault that is noticed at a different place than in the single-piece reading.
        for (qsizetype piece = 1; piece <= 97; ++piece) {
            SCOPED_TRACE(piece);
            const Reading pieces = readThrough(c.document, piece);
            EXPECT_EQ(pieces.failed, whole.failed);
            EXPECT_EQ(pieces.rows, whole.rows) << describe(pieces.rows).toStdString();
        }
    }
}

TEST(XmltvParser, AGuideDeclaringAnEntityFailsBeforeExpandingIt)
{
    const QByteArray programme = "<programme start=\"20240315120000\" channel=\"c\"><title>";
    // The quadratic blow-up: a few kilobytes referenced many times.
    const auto guide = [&](const QByteArray &declarations, int references) {
        return "<?xml version=\"1.0\"?>\n<!DOCTYPE tv [" + declarations + "]>\n<tv>" + programme
            + QByteArray("&e;").repeated(references) + "</title></programme></tv>";
    };
    // The value is 6 x 500 = 3000 bytes, so 20,000 references would expand to 60 million bytes.
    const QByteArray few = "<!ENTITY e \"" + QByteArray("laugh ").repeated(500) + "\">";
    // Each level multiplies by ten: a is 5 bytes, b is 50 and e is 500, so 1000 references would
    // give 500,000 bytes from a very short declaration.
    const QByteArray laughs = "<!ENTITY a \"laugh\"><!ENTITY b \"&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;\">"
                              "<!ENTITY e \"&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;\">";
    // The case without references shows that the declaration alone is enough to refuse the guide.
    // The last case puts a harmless external entity first, to check that it does not end the
    // search for others.
    const struct
    {
        const char *what;
        QByteArray document;
    } cases[] = {
        {"one entity of a few kilobytes", guide(few, 20'000)},
        {"entities of entities", guide(laughs, 1000)},
        {"declared and never referenced", guide(few, 0)},
        {"a parameter entity", guide("<!ENTITY % p \"x\">", 0)},
        {"after an external entity", guide("<!ENTITY x SYSTEM \"file:///etc/hostname\">" + few, 1)},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        for (const qsizetype piece : {c.document.size(), qsizetype(4096), qsizetype(3)}) {
            SCOPED_TRACE(piece);
            try {
                readAll(c.document, piece);
                ADD_FAILURE() << "read";
            } catch (const XmltvError &e) {
                // The message is compared because another XmltvError, such as one for malformed
                // XML, would not prove that the declaration was what stopped the reading.
                EXPECT_EQ(e.message(), QStringLiteral("This guide declares entities; it can't be read safely"));
            }
        }
    }
}

// A comment, CDATA section, processing instruction, tag or text far longer than a piece.
QByteArray aroundOneLongConstruct(const QByteArray &open, const QByteArray &filler, const QByteArray &close,
                                  qsizetype length)
{
    const QByteArray programme = "<programme start=\"20240315120000\" channel=\"c\"><title>x</title></programme>";
    // Whole copies of the filler are used, one more than fits, so the body is longer than asked:
    // 307,200 / 5 + 1 = 61,441 copies of "text " make 307,205 bytes. The filler must not be empty,
    // as its size is the divisor.
    QByteArray body = filler.repeated(length / filler.size() + 1);
    // A programme stands on either side of the construct: two rows mean that reading came out
    // behind it, one that it stopped within. Faults are passed in through close, which places them
    // after the long body.
    return "<tv>" + programme + open + body + close + programme + "</tv>";
}

TEST(XmltvParser, OneLongConstructReadsAsAShortOneHoweverThePiecesFall)
{
    constexpr qsizetype kLong = 300 * 1024; // several times what the reader keeps of a body
    // The fillers of the sound cases hold near misses, such as "]]" and ">" apart in a CDATA
    // section or <tv> in a comment. Ending the construct too early would expose them as markup.
    const struct
    {
        const char *what;
        QByteArray document;
        qsizetype rows; // read before the fault, or in all
        bool fails;
    } cases[] = {
        {"a comment", aroundOneLongConstruct("<!--", "a - comment <tv> &amp; ", "-->", kLong), 2, false},
        {"a comment ending in a dash", aroundOneLongConstruct("<!--", "text \xC3\xA9", "- -->", kLong), 2, false},
        {"a processing instruction", aroundOneLongConstruct("<?note ", "a ? <tv> > ", "?>", kLong), 2, false},
        {"a CDATA section", aroundOneLongConstruct("<![CDATA[", "a ]] <!-- > ", "]]>", kLong), 2, false},
        {"an attribute value", aroundOneLongConstruct("<channel id=\"", "a > b ", "\"/>", kLong), 2, false},
        {"a value with references", aroundOneLongConstruct("<channel id='", "a &amp; \" &#233; ", "'/>", kLong), 2, false},
        {"a text", aroundOneLongConstruct("<channel>", "a long name ", "</channel>", kLong), 2, false},
        {"\"--\" deep in a comment", aroundOneLongConstruct("<!--", "text ", "--x-->", kLong), 1, true},
        {"\"--->\" closing a comment", aroundOneLongConstruct("<!--", "text ", "--->", kLong), 1, true},
        {"a control character deep in a comment", aroundOneLongConstruct("<!--", "text ", "\x01-->", kLong), 1, true},
        {"a control character deep in an instruction", aroundOneLongConstruct("<?x ", "text ", "\x02?>", kLong), 1, true},
        {"a comment that never ends", aroundOneLongConstruct("<!--", "text ", "", kLong), 1, true},
        {"\"<\" deep in a value", aroundOneLongConstruct("<channel id=\"", "text ", "<\"/>", kLong), 1, true},
        {"a control character deep in a value", aroundOneLongConstruct("<channel id=\"", "text ", "\x03\"/>", kLong), 1, true},
        {"\"]]>\" deep in a text", aroundOneLongConstruct("<channel>", "text ", "]]></channel>", kLong), 1, true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        const Reading whole = readThrough(c.document, c.document.size());
        EXPECT_EQ(whole.failed, c.fails);
        EXPECT_EQ(whole.rows.size(), c.rows);
        // Even at 65,536 bytes the construct spans several pieces, and at one byte there is a
        // boundary at each position in its opening and closing marks.
        for (const qsizetype piece : {qsizetype(65536), qsizetype(4093), qsizetype(61), qsizetype(1)}) {
            SCOPED_TRACE(piece);
            const Reading pieces = readThrough(c.document, piece);
            EXPECT_EQ(pieces.failed, whole.failed);
            EXPECT_EQ(pieces.rows, whole.rows) << describe(pieces.rows).toStdString();
        }
    }
    // What trails the root is not read, however malformed and long.
    const QByteArray trailer = aroundOneLongConstruct("<!--", "text ", "-->", kLong) + "<!--" + QByteArray(kLong, 'x') + "--y";
    // The trailing comment holds "--" and is not closed, and either of these fails a guide when it
    // stands inside the root.
    for (const qsizetype piece : {trailer.size(), qsizetype(4093)}) {
        SCOPED_TRACE(piece);
        const Reading pieces = readThrough(trailer, piece);
        EXPECT_FALSE(pieces.failed);
        EXPECT_EQ(pieces.rows.size(), 2);
    }
}

TEST(XmltvParser, ASinkThatSaysStopEndsTheReading)
{
    const QByteArray document = xmltvBulk(10, kParseNow, 2);
    XmltvParser parser(kWindowStart, kWindowEnd);
    int seen = 0;
    // The counter goes up before it is compared, so the sink answers true for the first two rows
    // and false for the third.
    const XmltvParser::RowSink sink = [&seen](EpgRow &&) { return ++seen < 3; };
    EXPECT_FALSE(parser.feed(document, sink));
    EXPECT_EQ(seen, 3);
    // Once stopped, the parser stays stopped: more input gives false again and the sink is not
    // called.
    EXPECT_FALSE(parser.feed("more", sink));
    EXPECT_EQ(seen, 3);
}

} // namespace
} // namespace zv
