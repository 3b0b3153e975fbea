#include "data/sources/xmltv_parser.h"

#include <QStringDecoder>
#include <QXmlStreamReader>

namespace zv {

namespace {

// Enough for any XML declaration; a longer one is not a declaration we can read.
constexpr qsizetype kDeclarationLimit = 1024;
constexpr qsizetype kSliceBytes = 64 * 1024;

qint64 floorDiv(qint64 a, qint64 b)
{
    return a / b - ((a % b != 0) && ((a < 0) != (b < 0)) ? 1 : 0);
}

// Days from 1970-01-01 to the given date of the proleptic Gregorian calendar.
qint64 daysFromCivil(qint64 y, qint64 m, qint64 d)
{
    y -= m <= 2 ? 1 : 0;
    const qint64 era = floorDiv(y, 400);
    const qint64 yoe = y - era * 400;
    const qint64 doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const qint64 doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe - 719468;
}

bool isAsciiDigit(QChar c)
{
    return c.unicode() >= u'0' && c.unicode() <= u'9';
}

qint64 digits(QStringView text, qsizetype from, qsizetype count)
{
    qint64 value = 0;
    for (qsizetype i = from; i < from + count; ++i)
        value = value * 10 + (text[i].unicode() - u'0');
    return value;
}

// The encoding named by an XML declaration at the start of `head`, lower-cased; empty when
// the declaration names none.
QByteArray declaredEncoding(QByteArrayView declaration)
{
    const qsizetype key = declaration.indexOf("encoding");
    if (key < 0)
        return {};
    qsizetype i = key + 8;
    const auto skipSpace = [&] {
        while (i < declaration.size() && (declaration[i] == ' ' || declaration[i] == '\t' || declaration[i] == '\r'
                                          || declaration[i] == '\n'))
            ++i;
    };
    skipSpace();
    if (i >= declaration.size() || declaration[i] != '=')
        return {};
    ++i;
    skipSpace();
    if (i >= declaration.size() || (declaration[i] != '"' && declaration[i] != '\''))
        return {};
    const char quote = declaration[i++];
    const qsizetype close = declaration.indexOf(quote, i);
    if (close < 0)
        return {};
    return declaration.sliced(i, close - i).toByteArray().trimmed().toLower();
}

} // namespace

struct XmltvParser::Reader
{
    enum class Input { Sniffing, Utf8, Named };
    enum class Capture { None, Title, Desc, SubTitle };

    Reader(qint64 start, qint64 end) : windowStart(start), windowEnd(end)
    {
        // Guides are large and trusted with nothing: no entity may grow without bound.
        xml.setEntityExpansionLimit(4096);
    }

    // Decides how the bytes are decoded for the XML reader: UTF-8 leniently, UTF-16 and UTF-32
    // as their byte order mark or the zero bytes around the opening "<" tell, any other
    // encoding by the name its declaration gives.
    bool decideInput(bool final)
    {
        const QByteArrayView h(head);
        if (!final && (h.size() < 4 || (h.size() < 5 && QByteArrayView("<?xml").startsWith(h))))
            return false;
        const std::optional<QStringConverter::Encoding> sniffed = QStringConverter::encodingForData(h, u'<');
        if (h.startsWith("\xEF\xBB\xBF")) {
            input = Input::Utf8;
            head.remove(0, 3);
        } else if (sniffed && *sniffed != QStringConverter::Utf8) {
            named = QStringDecoder(*sniffed);
            input = Input::Named;
        } else if (h.startsWith("<?xml")) {
            const qsizetype end = h.indexOf("?>");
            if (end < 0 && h.size() < kDeclarationLimit && !final)
                return false;
            const QByteArray name = end < 0 ? QByteArray() : declaredEncoding(h.first(end));
            // Any name Qt reads as UTF-8 ("utf_8", "UTF8") takes the lenient path: Qt's own
            // stateful decoder would lose a byte after a broken sequence cut by a piece.
            if (name.isEmpty() || QStringConverter::encodingForName(name.constData()) == QStringConverter::Utf8) {
                input = Input::Utf8;
            } else {
                named = QStringDecoder(name.constData());
                if (!named.isValid())
                    throw XmltvError(QStringLiteral("XML error: the encoding %1 is not supported")
                                         .arg(QString::fromLatin1(name.left(40))));
                input = Input::Named;
            }
        } else {
            input = Input::Utf8;
        }
        const QByteArray pending = std::exchange(head, {});
        push(pending);
        return true;
    }

    void push(QByteArrayView bytes)
    {
        if (bytes.isEmpty())
            return;
        if (input == Input::Utf8)
            pushUtf8(bytes);
        else
            addText(named.decode(bytes));
    }

    // Qt's reader misses a "]]>" in text (not well-formed) when it straddles two pieces, so
    // the "]" that end a piece wait for the next one and the sequence always arrives whole.
    void addText(QString piece)
    {
        // Qt's reader passes over a NUL in some places and fails on it in others, depending on
        // where the pieces fall; read as a broken character, it reads alike everywhere.
        piece.replace(QChar(u'\0'), QChar(QChar::ReplacementCharacter));
        if (!bracketTail.isEmpty())
            piece.prepend(std::exchange(bracketTail, {}));
        qsizetype brackets = 0;
        while (brackets < 2 && brackets < piece.size() && piece[piece.size() - 1 - brackets] == u']')
            ++brackets;
        if (brackets > 0) {
            bracketTail = piece.last(brackets);
            piece.chop(brackets);
        }
        if (!piece.isEmpty())
            xml.addData(piece);
    }

    // Qt's stateful UTF-8 decoder loses the byte after a broken sequence that ends a piece,
    // so a sequence cut at the end of a piece waits here for the next one instead.
    void pushUtf8(QByteArrayView bytes)
    {
        QByteArray joined;
        if (!utf8Tail.isEmpty()) {
            joined = std::exchange(utf8Tail, {}) + bytes.toByteArray();
            bytes = joined;
        }
        const qsizetype cut = incompleteTail(bytes);
        if (cut < bytes.size())
            utf8Tail = bytes.sliced(cut).toByteArray();
        if (cut > 0)
            addText(utf8Text(bytes.first(cut)));
    }

    // Lenient UTF-8 of one piece. QString::fromUtf8 would drop a U+FEFF that opens the piece,
    // so what a title holds would depend on where the pieces fall; the document's own BOM is
    // taken off before the first piece.
    static QString utf8Text(QByteArrayView bytes)
    {
        QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless | QStringDecoder::Flag::ConvertInitialBom);
        return decoder.decode(bytes);
    }

    // Where a multi-byte sequence that the piece cuts short begins; the size when none is.
    static qsizetype incompleteTail(QByteArrayView bytes)
    {
        const qsizetype size = bytes.size();
        for (qsizetype back = 1; back <= 3 && back <= size; ++back) {
            const auto byte = static_cast<unsigned char>(bytes[size - back]);
            if ((byte & 0xC0) == 0x80)
                continue; // a continuation byte: look further back for its lead
            const int length = byte >= 0xF0 ? 4 : byte >= 0xE0 ? 3 : byte >= 0xC0 ? 2 : 1;
            return length > back ? size - back : size;
        }
        return size;
    }

    void finishInput()
    {
        if (!utf8Tail.isEmpty())
            addText(utf8Text(std::exchange(utf8Tail, {})));
        if (!bracketTail.isEmpty())
            xml.addData(std::exchange(bracketTail, {}));
    }

    [[noreturn]] void fail()
    {
        throw XmltvError(QStringLiteral("XML error at line %1, column %2: %3")
                             .arg(xml.lineNumber())
                             .arg(xml.columnNumber())
                             .arg(xml.errorString()));
    }

    // Reads every token the data so far holds. False when the sink stopped the reading.
    bool pump(const RowSink &sink)
    {
        while (!ended) {
            switch (xml.readNext()) {
            case QXmlStreamReader::StartElement:
                ++openElements;
                onStart();
                break;
            case QXmlStreamReader::EndElement:
                if (!onEnd(sink))
                    return false;
                // The guide is whole once its root closes. What trails it is not read, so a
                // trailer is ignored however the pieces fall around it.
                if (--openElements == 0)
                    ended = true;
                break;
            case QXmlStreamReader::Characters:
                if (capture != Capture::None)
                    text.append(xml.text());
                break;
            case QXmlStreamReader::EndDocument:
                ended = true;
                break;
            case QXmlStreamReader::Invalid:
                if (xml.error() == QXmlStreamReader::PrematureEndOfDocumentError)
                    return true;
                fail();
            default:
                break;
            }
        }
        return true;
    }

    void onStart()
    {
        const QStringView name = xml.name();
        if (!inProgramme) {
            if (name == u"programme")
                beginProgramme();
            return;
        }
        ++depth;
        if (depth != 1 || skip || capture != Capture::None)
            return;
        if (name == u"title" && !sawTitle) {
            sawTitle = true;
            capture = Capture::Title;
        } else if (name == u"desc" && !sawDesc) {
            sawDesc = true;
            capture = Capture::Desc;
        } else if (name == u"sub-title" && !sawSubTitle) {
            sawSubTitle = true;
            capture = Capture::SubTitle;
        }
        text.clear();
    }

    void beginProgramme()
    {
        inProgramme = true;
        depth = 0;
        skip = true;
        capture = Capture::None;
        sawTitle = sawDesc = sawSubTitle = false;
        title.clear();
        desc.clear();
        subTitle.clear();

        const QXmlStreamAttributes attributes = xml.attributes();
        const std::optional<qint64> start = parseXmltvTime(attributes.value(QLatin1StringView("start")));
        if (!start)
            return;
        const std::optional<qint64> stop = parseXmltvTime(attributes.value(QLatin1StringView("stop")));
        const qint64 end = stop && *stop >= *start ? *stop : *start;
        if (end < windowStart || *start > windowEnd)
            return;
        const QStringView channel = attributes.value(QLatin1StringView("channel")).trimmed();
        if (channel.isEmpty())
            return;
        row.channelId = channel.toString().toLower();
        row.start = *start;
        row.end = end;
        skip = false;
    }

    bool onEnd(const RowSink &sink)
    {
        if (!inProgramme)
            return true;
        if (depth > 0) {
            if (depth == 1 && capture != Capture::None) {
                QString &target = capture == Capture::Title ? title : capture == Capture::Desc ? desc : subTitle;
                target = text.trimmed();
                capture = Capture::None;
                text.clear();
            }
            --depth;
            return true;
        }
        inProgramme = false;
        if (skip)
            return true;
        row.title = std::exchange(title, {});
        if (!desc.isEmpty())
            row.description = std::exchange(desc, {});
        else if (!subTitle.isEmpty())
            row.description = std::exchange(subTitle, {});
        else
            row.description.reset();
        return sink(std::exchange(row, {}));
    }

    QXmlStreamReader xml;
    QStringDecoder named;
    QByteArray utf8Tail;
    QString bracketTail;
    Input input = Input::Sniffing;
    QByteArray head;
    bool ended = false;
    bool stopped = false;
    int openElements = 0;

    const qint64 windowStart;
    const qint64 windowEnd;

    bool inProgramme = false;
    bool skip = false;
    int depth = 0;
    Capture capture = Capture::None;
    bool sawTitle = false;
    bool sawDesc = false;
    bool sawSubTitle = false;
    QString text;
    QString title;
    QString desc;
    QString subTitle;
    EpgRow row;
};

XmltvParser::XmltvParser(qint64 windowStart, qint64 windowEnd)
    : m_reader(std::make_unique<Reader>(windowStart, windowEnd))
{
}

XmltvParser::~XmltvParser() = default;

bool XmltvParser::feed(QByteArrayView bytes, const RowSink &sink)
{
    Reader &r = *m_reader;
    // However large a piece comes, the reader only ever holds a slice of it as text.
    while (!bytes.isEmpty()) {
        if (r.stopped || r.ended)
            return !r.stopped;
        const QByteArrayView slice = bytes.first(std::min(bytes.size(), kSliceBytes));
        bytes = bytes.sliced(slice.size());
        if (r.input == Reader::Input::Sniffing) {
            r.head.append(slice);
            if (!r.decideInput(false))
                continue;
        } else {
            r.push(slice);
        }
        r.stopped = !r.pump(sink);
    }
    return !r.stopped;
}

bool XmltvParser::finish(const RowSink &sink)
{
    Reader &r = *m_reader;
    if (r.stopped)
        return false;
    if (r.input == Reader::Input::Sniffing)
        r.decideInput(true);
    r.finishInput();
    r.stopped = !r.pump(sink);
    if (r.stopped)
        return false;
    if (!r.ended)
        throw XmltvError(QStringLiteral("XML error at line %1, column %2: the guide ended before its last element closed")
                             .arg(r.xml.lineNumber())
                             .arg(r.xml.columnNumber()));
    return true;
}

std::optional<qint64> XmltvParser::parseXmltvTime(QStringView text)
{
    text = text.trimmed();
    if (text.size() < 14)
        return std::nullopt;
    for (qsizetype i = 0; i < 14; ++i) {
        if (!isAsciiDigit(text[i]))
            return std::nullopt;
    }
    const qint64 year = digits(text, 0, 4);
    const qint64 month = digits(text, 4, 2);
    const qint64 day = digits(text, 6, 2);
    const qint64 hour = digits(text, 8, 2);
    const qint64 minute = digits(text, 10, 2);
    const qint64 second = digits(text, 12, 2);

    // Out-of-range fields carry over, as date arithmetic does: month 13 is next January.
    const qint64 monthIndex = month - 1;
    const qint64 y = year + floorDiv(monthIndex, 12);
    const qint64 m = monthIndex - floorDiv(monthIndex, 12) * 12 + 1;
    qint64 seconds = (daysFromCivil(y, m, 1) + day - 1) * 86400 + hour * 3600 + minute * 60 + second;

    qsizetype i = 14;
    while (i < text.size() && text[i].isSpace())
        ++i;
    if (i + 5 <= text.size() && (text[i] == u'+' || text[i] == u'-')) {
        bool allDigits = true;
        for (qsizetype k = i + 1; k < i + 5; ++k)
            allDigits = allDigits && isAsciiDigit(text[k]);
        if (allDigits) {
            const qint64 offset = digits(text, i + 1, 2) * 3600 + digits(text, i + 3, 2) * 60;
            seconds -= text[i] == u'+' ? offset : -offset;
        }
    }
    return seconds;
}

} // namespace zv
