#include "data/sources/xmltv_parser.h"

#include "data/models/parse_helpers.h"

#include <QStringDecoder>

#include <expat.h>

#include <cstring>
#include <exception>

namespace zv {

namespace {

// Enough for any XML declaration; a longer one is not a declaration we can read.
constexpr qsizetype kDeclarationLimit = 1024;
constexpr qsizetype kSliceBytes = 64 * 1024;
// Names come as "namespace<sep>local"; this byte is no character of XML, so neither a
// namespace name nor a local name holds it.
constexpr char kNamespaceSeparator = '\x01';

// expat counts a call's bytes in an int; no sane guide comes near this in one construct.
constexpr qsizetype kLongestConstruct = 1024 * 1024 * 1024;

const char kEntitiesText[] = "This guide declares entities; it can't be read safely";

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

bool isAsciiDigit(char16_t c)
{
    return c >= u'0' && c <= u'9';
}

// QChar::isSpace for the characters a byte of ASCII can be.
bool isAsciiSpace(char16_t c)
{
    return c == u' ' || (c >= u'\t' && c <= u'\r');
}

// Reads a time stamp from UTF-16 or from ASCII bytes alike; `isSpace` is white space as
// QChar knows it for that text.
template<typename Text, typename At, typename IsSpace>
std::optional<qint64> timeStamp(const Text &text, qsizetype size, At at, IsSpace isSpace)
{
    qsizetype from = 0;
    while (from < size && isSpace(at(text, from)))
        ++from;
    while (size > from && isSpace(at(text, size - 1)))
        --size;
    if (size - from < 14)
        return std::nullopt;
    for (qsizetype i = from; i < from + 14; ++i) {
        if (!isAsciiDigit(at(text, i)))
            return std::nullopt;
    }
    const auto digits = [&](qsizetype offset, qsizetype count) {
        qint64 value = 0;
        for (qsizetype i = from + offset; i < from + offset + count; ++i)
            value = value * 10 + (at(text, i) - u'0');
        return value;
    };
    const qint64 year = digits(0, 4);
    const qint64 month = digits(4, 2);
    const qint64 day = digits(6, 2);
    const qint64 hour = digits(8, 2);
    const qint64 minute = digits(10, 2);
    const qint64 second = digits(12, 2);

    // Out-of-range fields carry over, as date arithmetic does: month 13 is next January.
    const qint64 monthIndex = month - 1;
    const qint64 y = year + floorDiv(monthIndex, 12);
    const qint64 m = monthIndex - floorDiv(monthIndex, 12) * 12 + 1;
    qint64 seconds = (daysFromCivil(y, m, 1) + day - 1) * 86400 + hour * 3600 + minute * 60 + second;

    qsizetype i = from + 14;
    while (i < size && isSpace(at(text, i)))
        ++i;
    if (i + 5 <= size && (at(text, i) == u'+' || at(text, i) == u'-')) {
        bool allDigits = true;
        for (qsizetype k = i + 1; k < i + 5; ++k)
            allDigits = allDigits && isAsciiDigit(at(text, k));
        if (allDigits) {
            const qint64 offset = digits(i + 1 - from, 2) * 3600 + digits(i + 3 - from, 2) * 60;
            seconds -= at(text, i) == u'+' ? offset : -offset;
        }
    }
    return seconds;
}

// An attribute's time stamp as the UTF-8 the reader hands over.
std::optional<qint64> timeFromUtf8(const char *value)
{
    const qsizetype size = qsizetype(std::strlen(value));
    for (qsizetype i = 0; i < size; ++i) {
        if (static_cast<unsigned char>(value[i]) >= 0x80) // other white space: QChar decides
            return XmltvParser::parseXmltvTime(QString::fromUtf8(value, size));
    }
    return timeStamp(value, size, [](const char *t, qsizetype i) { return char16_t(t[i]); }, isAsciiSpace);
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

// The local part of a name as the namespace-aware reader gives it.
const char *localName(const char *name)
{
    const char *separator = std::strrchr(name, kNamespaceSeparator);
    return separator ? separator + 1 : name;
}

// Makes UTF-8 of any bytes as Qt's lenient decoder reads them: each byte that does not start
// a whole, well-formed sequence (overlong, surrogate, past U+10FFFF, cut short) becomes one
// U+FFFD, and so does a NUL, which XML has no place for. A sequence a piece cuts short waits
// for the next piece, so the text is the same however the pieces fall.
class Utf8Cleaner
{
public:
    void clean(QByteArrayView bytes, QByteArray &out, bool final)
    {
        QByteArray joined;
        if (m_tailSize > 0) {
            joined.reserve(m_tailSize + bytes.size());
            joined.append(m_tail, m_tailSize);
            joined.append(bytes);
            m_tailSize = 0;
            bytes = joined;
        }
        const auto *b = reinterpret_cast<const unsigned char *>(bytes.data());
        const qsizetype n = bytes.size();
        qsizetype i = 0;
        qsizetype run = 0; // start of the bytes copied as they are
        const auto flush = [&](qsizetype to) {
            if (to > run)
                out.append(reinterpret_cast<const char *>(b + run), to - run);
        };
        const auto replace = [&] {
            flush(i);
            out.append("\xEF\xBF\xBD", 3);
            ++i;
            run = i;
        };
        while (i < n) {
            // Eight bytes at a time while none is NUL or above ASCII.
            while (i + 8 <= n) {
                quint64 word;
                std::memcpy(&word, b + i, 8);
                if (((word - 0x0101010101010101ULL) | word) & 0x8080808080808080ULL)
                    break;
                i += 8;
            }
            if (i >= n)
                break;
            const unsigned char c = b[i];
            if (c != 0 && c < 0x80) {
                ++i;
                continue;
            }
            if (c == 0 || c < 0xC2 || c >= 0xF5) {
                replace();
                continue;
            }
            const qsizetype length = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : 2;
            if (i + length > n) {
                bool cutShort = true;
                for (qsizetype k = i + 1; k < n; ++k)
                    cutShort = cutShort && (b[k] & 0xC0) == 0x80;
                if (cutShort && !final) {
                    flush(i);
                    m_tailSize = int(n - i);
                    std::memcpy(m_tail, b + i, size_t(m_tailSize));
                    return;
                }
                replace();
                continue;
            }
            unsigned char low = 0x80;
            unsigned char high = 0xBF;
            if (c == 0xE0)
                low = 0xA0;
            else if (c == 0xED)
                high = 0x9F;
            else if (c == 0xF0)
                low = 0x90;
            else if (c == 0xF4)
                high = 0x8F;
            bool wellFormed = b[i + 1] >= low && b[i + 1] <= high;
            for (qsizetype k = 2; k < length; ++k)
                wellFormed = wellFormed && (b[i + k] & 0xC0) == 0x80;
            if (!wellFormed) {
                replace();
                continue;
            }
            i += length;
        }
        flush(n);
    }

private:
    char m_tail[4] = {};
    int m_tailSize = 0;
};

// Keeps the body of a long comment, processing instruction or attribute value from the XML
// reader, which would otherwise hold all of it in memory (and, for a value, take it apart
// slowly) before reading past it: expat sees its first kKeptBodyBytes and its end, and the
// rest is only checked here for what would make it malformed (references in a value's rest go
// unchecked). Markup is told apart by its opening alone: a "<" can only open markup outside
// comments, instructions, CDATA sections and attribute values (in a value it fails the guide).
class LongMarkupSkipper
{
public:
#ifndef ZV_XMLTV_KEPT_BODY_BYTES
#define ZV_XMLTV_KEPT_BODY_BYTES (64 * 1024)
#endif
    static constexpr qsizetype kKeptBodyBytes = ZV_XMLTV_KEPT_BODY_BYTES;

    // Appends what the reader is to see of `bytes` to `out`. Answers a failure to raise once
    // what came before it has been read, or none.
    std::optional<QString> pass(QByteArrayView bytes, QByteArray &out)
    {
        const char *p = bytes.data();
        const char *const end = p + bytes.size();
        const char *run = p; // start of the bytes passed on as they are
        while (p < end) {
            switch (m_state) {
            case State::Content: {
                const void *lt = std::memchr(p, '<', size_t(end - p));
                if (!lt) {
                    p = end;
                    break;
                }
                p = static_cast<const char *>(lt) + 1;
                m_state = State::Lt;
                break;
            }
            case State::Lt:
                // A byte that opens nothing we look for is read again as content.
                if (*p == '!' || *p == '?') {
                    m_state = *p == '!' ? State::Bang : State::Instruction;
                    startBody();
                    ++p;
                } else {
                    // An end tag holds no value; anything else is read as a start tag.
                    m_state = *p == '/' ? State::Content : State::Tag;
                }
                break;
            case State::Tag: {
                while (p < end && *p != '>' && *p != '"' && *p != '\'' && *p != '<')
                    ++p;
                if (p == end)
                    break;
                const char c = *p++;
                if (c == '>') {
                    m_state = State::Content;
                } else if (c == '"' || c == '\'') {
                    m_state = State::Value;
                    m_quote = c;
                    m_inReference = false;
                    startBody();
                } else if (c == '<') {
                    m_state = State::Lt;
                }
                break;
            }
            case State::Value: {
                if (!m_dropping && m_body < kKeptBodyBytes) {
                    // Short of the cut only the closing quote matters, and whether the span
                    // ends inside a reference.
                    const qsizetype room = std::min<qsizetype>(end - p, kKeptBodyBytes - m_body);
                    if (const void *quote = std::memchr(p, m_quote, size_t(room))) {
                        m_state = State::Tag;
                        p = static_cast<const char *>(quote) + 1;
                        break;
                    }
                    const auto *amp = static_cast<const char *>(memrchr(p, '&', size_t(room)));
                    const auto *semicolon = static_cast<const char *>(memrchr(p, ';', size_t(room)));
                    if (amp || semicolon)
                        m_inReference = amp && (!semicolon || amp > semicolon);
                    m_body += room;
                    p += room;
                    break;
                }
                const auto c = static_cast<unsigned char>(*p);
                if (c == static_cast<unsigned char>(m_quote)) {
                    // The quote passes on, so a value cut short still closes.
                    m_state = State::Tag;
                    m_dropping = false;
                    ++p;
                    break;
                }
                if (m_dropping) {
                    if (c == '<')
                        return QStringLiteral("XML error: an attribute value holds \"<\"");
                    if (c < 0x20 && c != '\t' && c != '\n' && c != '\r')
                        return QStringLiteral("XML error: an attribute value holds a character XML does not allow");
                } else if (m_body >= kKeptBodyBytes && (c & 0xC0) != 0x80 && c != '&' && !m_inReference) {
                    // Cut before a whole character and outside a reference: no value the
                    // guide's programmes are read by is anywhere near this long.
                    out.append(run, p - run);
                    m_dropping = true;
                }
                if (c == '&')
                    m_inReference = true;
                else if (c == ';')
                    m_inReference = false;
                ++m_body;
                ++p;
                if (m_dropping)
                    run = p;
                break;
            }
            case State::Bang:
                m_state = *p == '-' ? State::BangDash : *p == '[' ? State::CdataOpen : State::Content;
                m_matched = 0;
                if (m_state != State::Content)
                    ++p;
                break;
            case State::BangDash:
                m_state = *p == '-' ? State::Comment : State::Content;
                if (m_state == State::Comment)
                    ++p;
                break;
            case State::CdataOpen:
                // "<![" then "CDATA[".
                if (*p != "CDATA["[m_matched]) {
                    m_state = State::Content;
                    break;
                }
                if (++m_matched == 6)
                    m_state = State::Cdata;
                ++p;
                break;
            case State::Cdata: {
                const char c = *p++;
                if (c == '>' && m_marks >= 2)
                    m_state = State::Content;
                m_marks = c == ']' ? m_marks + 1 : 0;
                break;
            }
            case State::Comment:
            case State::Instruction: {
                const bool comment = m_state == State::Comment;
                const char mark = comment ? '-' : '?';
                const auto c = static_cast<unsigned char>(*p);
                if (c == '>' && m_marks >= (comment ? 2 : 1)) {
                    if (m_dropping) {
                        // The marks before it were held back with the rest.
                        out.append(comment ? "-->" : "?>");
                        run = p + 1;
                    }
                    m_state = State::Content;
                    m_dropping = false;
                    ++p;
                    break;
                }
                if (m_dropping) {
                    if (comment && m_marks >= 2)
                        return QStringLiteral("XML error: a comment holds \"--\" before its end");
                    if (c < 0x20 && c != '\t' && c != '\n' && c != '\r')
                        return QStringLiteral("XML error: a comment or processing instruction holds a character XML "
                                              "does not allow");
                } else if (m_body >= kKeptBodyBytes && (c & 0xC0) != 0x80 && m_marks == 0 && c != mark) {
                    // Cut before a whole character and after no mark, so what expat has seen
                    // and the end it will see still make a well-formed whole.
                    out.append(run, p - run);
                    m_dropping = true;
                }
                m_marks = c == mark ? m_marks + 1 : 0;
                ++m_body;
                ++p;
                if (m_dropping)
                    run = p;
                break;
            }
            }
        }
        out.append(run, end - run);
        return std::nullopt;
    }

private:
    enum class State { Content, Lt, Tag, Value, Bang, BangDash, CdataOpen, Cdata, Comment, Instruction };

    void startBody()
    {
        m_body = 0;
        m_marks = 0;
        m_dropping = false;
    }

    State m_state = State::Content;
    int m_matched = 0;
    int m_marks = 0; // the closing marks ("-", "]" or "?") just seen
    qsizetype m_body = 0;
    bool m_dropping = false;
    char m_quote = '"';
    bool m_inReference = false;
};

} // namespace

struct XmltvParser::Reader
{
    enum class Input { Sniffing, Utf8, Named };
    enum class Capture { None, Title, Desc, SubTitle };

    Reader(qint64 start, qint64 end) : windowStart(start), windowEnd(end)
    {
        // The bytes reach the reader as UTF-8 whatever the guide declares; other encodings
        // are decoded here first.
        parser = XML_ParserCreateNS("UTF-8", kNamespaceSeparator);
        if (!parser)
            throw std::bad_alloc();
        XML_SetUserData(parser, this);
        XML_SetElementHandler(parser, &Reader::onStart, &Reader::onEnd);
        XML_SetCharacterDataHandler(parser, &Reader::onText);
        XML_SetEntityDeclHandler(parser, &Reader::onEntityDecl);
        XML_SetCommentHandler(parser, &Reader::onComment);
        XML_SetProcessingInstructionHandler(parser, &Reader::onInstruction);
        XML_SetCdataSectionHandler(parser, &Reader::onMarkup, &Reader::onMarkup);
        XML_SetXmlDeclHandler(parser, &Reader::onDeclaration);
        XML_SetDoctypeDeclHandler(parser, &Reader::onDoctypeStart, &Reader::onMarkup);
        XML_SetSkippedEntityHandler(parser, &Reader::onSkippedEntity);
        // Whatever has no handler of its own lands here; the reader only notes that it moved
        // on. An external entity's reference lands here too, so it is never fetched and
        // reads as nothing.
        XML_SetDefaultHandlerExpand(parser, &Reader::onDefault);
        XML_SetParamEntityParsing(parser, XML_PARAM_ENTITY_PARSING_NEVER);
        pending.reserve(2 * kSliceBytes);
    }

    ~Reader() { XML_ParserFree(parser); }

    static Reader &of(void *data) { return *static_cast<Reader *>(data); }
    bool done() const { return ended || stopped || broken || failure || thrown; }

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
            // Any name Qt reads as UTF-8 ("utf_8", "UTF8") takes the lenient path.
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
        const QByteArray sniffedBytes = std::exchange(head, {});
        push(sniffedBytes, final);
        return true;
    }

    void push(QByteArrayView bytes, bool final)
    {
        clean.resize(0);
        if (input == Input::Named) {
            const QString text = named.decode(bytes);
            const QByteArray utf8 = text.toUtf8();
            cleaner.clean(utf8, clean, final);
        } else {
            cleaner.clean(bytes, clean, final);
        }
        if (const std::optional<QString> fault = skipper.pass(clean, pending)) {
            // What came before the fault is read first, so the rows are those of any split.
            wanted = 0;
            parse(false);
            if (!done()) {
                broken = true;
                throw XmltvError(*fault);
            }
        }
    }

    // Hands what is pending to expat. A call that reads nothing new is still inside one
    // construct (a long comment, tag or value), which expat 2.5 scans again from its start
    // on every call; the next call then waits for as many bytes again, so a construct costs
    // time linear in its length however small the pieces come.
    void parse(bool final)
    {
        if (done())
            return;
        if (!final && (pending.isEmpty() || pending.size() < wanted))
            return;
        if (pending.size() > kLongestConstruct) {
            broken = true;
            throw XmltvError(QStringLiteral("XML error: one element or value of the guide runs over 1 GB"));
        }
        moved = false;
        const XML_Status status = XML_Parse(parser, pending.constData(), int(pending.size()), final ? 1 : 0);
        const qsizetype given = pending.size();
        pending.resize(0);
        if (thrown) {
            broken = true;
            std::rethrow_exception(std::exchange(thrown, {}));
        }
        if (failure)
            throw XmltvError(*failure);
        if (status == XML_STATUS_ERROR && !ended && !stopped) {
            broken = true;
            throw XmltvError(QStringLiteral("XML error at line %1, column %2: %3")
                                 .arg(qulonglong(XML_GetCurrentLineNumber(parser)))
                                 .arg(qulonglong(XML_GetCurrentColumnNumber(parser)) + 1)
                                 .arg(QString::fromUtf8(XML_ErrorString(XML_GetErrorCode(parser)))));
        }
        if (moved) {
            sinceMoved = 0;
            wanted = 0;
        } else {
            sinceMoved += given;
            wanted = sinceMoved;
        }
    }

    // Ends the reading from inside a handler; expat returns as soon as the handler does.
    void halt() { XML_StopParser(parser, XML_FALSE); }

    static void XMLCALL onStart(void *data, const XML_Char *name, const XML_Char **attributes)
    {
        Reader &r = of(data);
        r.moved = true;
        if (r.done())
            return;
        ++r.openElements;
        const char *local = localName(name);
        if (!r.inProgramme) {
            if (std::strcmp(local, "programme") == 0)
                r.beginProgramme(attributes);
            return;
        }
        ++r.depth;
        if (r.depth != 1 || r.skip || r.capture != Capture::None)
            return;
        if (std::strcmp(local, "title") == 0 && !r.sawTitle) {
            r.sawTitle = true;
            r.capture = Capture::Title;
        } else if (std::strcmp(local, "desc") == 0 && !r.sawDesc) {
            r.sawDesc = true;
            r.capture = Capture::Desc;
        } else if (std::strcmp(local, "sub-title") == 0 && !r.sawSubTitle) {
            r.sawSubTitle = true;
            r.capture = Capture::SubTitle;
        }
        r.text.resize(0);
    }

    static void XMLCALL onEnd(void *data, const XML_Char *)
    {
        Reader &r = of(data);
        r.moved = true;
        if (r.done())
            return;
        try {
            if (!r.endElement())
                r.stopped = true;
        } catch (...) {
            r.thrown = std::current_exception();
        }
        // The guide is whole once its root closes. What trails it is not read, so a trailer
        // is ignored however the pieces fall around it.
        if (!r.done() && --r.openElements == 0)
            r.ended = true;
        if (r.done())
            r.halt();
    }

    static void XMLCALL onText(void *data, const XML_Char *s, int length)
    {
        Reader &r = of(data);
        r.moved = true;
        if (r.capture != Capture::None && !r.done())
            r.text.append(s, length);
    }

    // Entities declared by the guide are never expanded: a guide that defines one fails
    // before any reference to it is read. An external one is never fetched either.
    static void XMLCALL onEntityDecl(void *data, const XML_Char *, int, const XML_Char *value, int,
                                     const XML_Char *, const XML_Char *, const XML_Char *, const XML_Char *)
    {
        Reader &r = of(data);
        r.moved = true;
        if (value && !r.done()) {
            r.failure = QString::fromUtf8(kEntitiesText);
            r.halt();
        }
    }

    static void XMLCALL onComment(void *data, const XML_Char *) { of(data).moved = true; }
    static void XMLCALL onInstruction(void *data, const XML_Char *, const XML_Char *) { of(data).moved = true; }
    static void XMLCALL onMarkup(void *data) { of(data).moved = true; }
    static void XMLCALL onDeclaration(void *data, const XML_Char *, const XML_Char *, int) { of(data).moved = true; }
    static void XMLCALL onDoctypeStart(void *data, const XML_Char *, const XML_Char *, const XML_Char *, int)
    {
        of(data).moved = true;
    }
    static void XMLCALL onSkippedEntity(void *data, const XML_Char *, int) { of(data).moved = true; }
    static void XMLCALL onDefault(void *data, const XML_Char *, int) { of(data).moved = true; }

    void beginProgramme(const XML_Char **attributes)
    {
        inProgramme = true;
        depth = 0;
        skip = true;
        capture = Capture::None;
        sawTitle = sawDesc = sawSubTitle = false;
        title.resize(0);
        desc.resize(0);
        subTitle.resize(0);

        // Only attributes without a namespace count, as in the guide's own vocabulary.
        const char *startText = nullptr;
        const char *stopText = nullptr;
        const char *channelText = nullptr;
        for (const XML_Char **a = attributes; *a; a += 2) {
            if (std::strcmp(a[0], "start") == 0)
                startText = a[1];
            else if (std::strcmp(a[0], "stop") == 0)
                stopText = a[1];
            else if (std::strcmp(a[0], "channel") == 0)
                channelText = a[1];
        }
        const std::optional<qint64> start = startText ? timeFromUtf8(startText) : std::nullopt;
        if (!start)
            return;
        const std::optional<qint64> stop = stopText ? timeFromUtf8(stopText) : std::nullopt;
        const qint64 end = stop && *stop >= *start ? *stop : *start;
        if (end < windowStart || *start > windowEnd)
            return;
        if (!channelText)
            return;
        // Guides list a channel's programmes together: its id is made once and shared.
        if (!haveChannel || lastChannelBytes != channelText) {
            lastChannelBytes = channelText;
            lastChannel = QString::fromUtf8(lastChannelBytes).trimmed().toLower();
            haveChannel = true;
        }
        if (lastChannel.isEmpty())
            return;
        row.channelId = lastChannel;
        row.start = *start;
        row.end = end;
        skip = false;
    }

    bool endElement()
    {
        if (!inProgramme)
            return true;
        if (depth > 0) {
            if (depth == 1 && capture != Capture::None) {
                QByteArray &target = capture == Capture::Title ? title : capture == Capture::Desc ? desc : subTitle;
                // Swapped, so both buffers are reused from one programme to the next.
                target.swap(text);
                capture = Capture::None;
                text.resize(0);
            }
            --depth;
            return true;
        }
        inProgramme = false;
        if (skip)
            return true;
        row.title = QString::fromUtf8(title).trimmed();
        QString description = QString::fromUtf8(desc).trimmed();
        if (description.isEmpty())
            description = QString::fromUtf8(subTitle).trimmed();
        if (!description.isEmpty())
            row.description = std::move(description);
        else
            row.description.reset();
        return sink(std::exchange(row, {}));
    }

    XML_Parser parser = nullptr;
    const RowSink *currentSink = nullptr;
    bool sink(EpgRow &&r) { return (*currentSink)(std::move(r)); }

    QStringDecoder named;
    Utf8Cleaner cleaner;
    LongMarkupSkipper skipper;
    QByteArray clean;
    QByteArray pending;
    qsizetype wanted = 0;
    qsizetype sinceMoved = 0;
    bool moved = false;
    Input input = Input::Sniffing;
    QByteArray head;
    bool ended = false;
    bool stopped = false;
    bool broken = false; // failed once; nothing more is read
    std::optional<QString> failure;
    std::exception_ptr thrown;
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
    QByteArray text;
    QByteArray title;
    QByteArray desc;
    QByteArray subTitle;
    QByteArray lastChannelBytes;
    QString lastChannel;
    bool haveChannel = false;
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
    r.currentSink = &sink;
    // However large a piece comes, the reader takes it a slice at a time.
    while (!bytes.isEmpty() && !r.done()) {
        const QByteArrayView slice = bytes.first(std::min(bytes.size(), kSliceBytes));
        bytes = bytes.sliced(slice.size());
        if (r.input == Reader::Input::Sniffing) {
            r.head.append(slice);
            if (!r.decideInput(false))
                continue;
        } else {
            r.push(slice, false);
        }
        r.parse(false);
    }
    return !r.stopped;
}

bool XmltvParser::finish(const RowSink &sink)
{
    Reader &r = *m_reader;
    r.currentSink = &sink;
    if (r.stopped)
        return false;
    if (r.input == Reader::Input::Sniffing)
        r.decideInput(true);
    else
        r.push({}, true);
    r.parse(true);
    if (r.stopped)
        return false;
    if (!r.ended)
        throw XmltvError(QStringLiteral("XML error at line %1, column %2: the guide ended before its last element closed")
                             .arg(qulonglong(XML_GetCurrentLineNumber(r.parser)))
                             .arg(qulonglong(XML_GetCurrentColumnNumber(r.parser)) + 1));
    return true;
}

std::optional<qint64> XmltvParser::parseXmltvTime(QStringView text)
{
    return timeStamp(text, text.size(), [](QStringView t, qsizetype i) { return t[i].unicode(); },
                     [](char16_t c) { return QChar::isSpace(c); });
}

} // namespace zv
