#include "data/sources/streaming_list_reader.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <limits>
#include <optional>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace zv {

// Named, so that its helpers stay apart from those of other units in a unity batch.
namespace streaming_list {

// Qt's JSON reader refuses documents nested deeper than this.
constexpr int kNestingLimit = 1024;
// Keys longer than this are never a model's.
constexpr qsizetype kMaxKeyLength = 32;
constexpr int kMaxKeysOfALength = 8;

struct Malformed
{
    const char *at;
    const char *reason;
};

struct TooMany
{
};

bool isSpace(char c)
{
    // Qt's JSON white space: no form feed, no vertical tab.
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

int hexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// The first quote or backslash at or after p, or end.
const char *quoteOrBackslash(const char *p, const char *end)
{
#if defined(__SSE2__)
    const __m128i quote = _mm_set1_epi8('"');
    const __m128i backslash = _mm_set1_epi8('\\');
    while (end - p >= 16) {
        const __m128i chunk = _mm_loadu_si128(reinterpret_cast<const __m128i *>(p));
        const int mask = _mm_movemask_epi8(
            _mm_or_si128(_mm_cmpeq_epi8(chunk, quote), _mm_cmpeq_epi8(chunk, backslash)));
        if (mask)
            return p + __builtin_ctz(unsigned(mask));
        p += 16;
    }
#endif
    while (p < end && *p != '"' && *p != '\\')
        ++p;
    return p;
}

// Keys are short and most differ in their first eight bytes: one word compared before the rest.
bool sameKey(const char *a, const char *b, qsizetype length)
{
    if (length >= 8) {
        std::uint64_t x;
        std::uint64_t y;
        std::memcpy(&x, a, 8);
        std::memcpy(&y, b, 8);
        return x == y && std::memcmp(a + 8, b + 8, std::size_t(length - 8)) == 0;
    }
    for (qsizetype i = 0; i < length; ++i) {
        if (a[i] != b[i])
            return false;
    }
    return true;
}

// A number as Qt's reader scans it: [-] (0 | digits) [. digits] [e|E [+|-] digits], each part
// possibly empty; Qt leaves the verdict on what it scanned to its text-to-number conversion.
struct NumberText
{
    const char *begin;
    const char *end;
    qsizetype intDigits = 0;
    qsizetype fracDigits = 0;
    bool fraction = false;
    bool exponent = false;
    qsizetype expDigits = 0;

    // Digits before and after the point, and after an 'e' when there is one: what a number
    // needs to be one, whatever its size.
    bool wellFormed() const { return intDigits + fracDigits > 0 && (!exponent || expDigits > 0); }
    // A number with no exponent, under 309 digits before the point and under 320 after it,
    // lies within the range of a double.
    bool surelyInRange() const { return !exponent && intDigits < 309 && fracDigits < 320; }
    bool plainInteger() const { return !fraction && !exponent && intDigits > 0; }
};

class Reader
{
public:
    Reader(QByteArrayView utf8, std::span<const QLatin1StringView> keys, StreamingListReader::Limits limits,
           StreamingListReader::RowSink sink, void *context)
        : m_begin(utf8.data()), m_p(utf8.data()), m_end(utf8.data() + utf8.size()), m_limits(limits),
          m_sink(sink), m_context(context), m_row(keys)
    {
        Q_ASSERT(keys.size() <= std::size_t(FieldRow::maxKeys));
        for (auto &candidates : m_byLength)
            candidates.fill(-1);
        for (std::size_t i = 0; i < keys.size(); ++i) {
            const qsizetype length = keys[i].size();
            Q_ASSERT(length > 0 && length <= kMaxKeyLength);
            auto &candidates = m_byLength[std::size_t(length)];
            auto free = std::find(candidates.begin(), candidates.end(), qint8(-1));
            Q_ASSERT(free != candidates.end());
            *free = qint8(i);
        }
    }

    StreamingListReader::Result run()
    {
        StreamingListReader::Result result;
        try {
            if (m_end - m_p > 3 && std::memcmp(m_p, "\xEF\xBB\xBF", 3) == 0)
                m_p += 3;
            skipSpace();
            if (m_p == m_end)
                throw Malformed{m_p, "illegal value"};
            const char c = *m_p++;
            if (c == '[') {
                readTopList(result);
            } else if (c == '{') {
                readRow();
                result.topLevelValues = 1;
            } else {
                throw Malformed{m_p, "illegal value"};
            }
            skipSpace();
            if (m_p != m_end)
                throw Malformed{m_p, "garbage at the end of the document"};
            checkLimits();
        } catch (const Malformed &failure) {
            result.status = StreamingListReader::Status::malformed;
            result.offset = failure.at - m_begin;
            result.reason = QString::fromLatin1(failure.reason);
        } catch (const TooMany &) {
            result.status = StreamingListReader::Status::tooManyEntries;
        }
        result.wideNumbers = m_wideNumbers;
        return result;
    }

private:
    void skipSpace()
    {
        while (m_p < m_end && isSpace(*m_p))
            ++m_p;
    }

    // Qt's "next token": white space skipped, then one character taken whatever it is.
    char nextToken()
    {
        skipSpace();
        if (m_p == m_end)
            return 0;
        return *m_p++;
    }

    void checkLimits() const
    {
        if (m_containers > m_limits.maxContainers || m_values > m_limits.maxValues)
            throw TooMany{};
    }

    void open()
    {
        if (++m_depth > kNestingLimit)
            throw Malformed{m_p, "too deeply nested document"};
        ++m_containers;
        ++m_values;
        checkLimits();
    }

    void close()
    {
        --m_depth;
        checkLimits();
    }

    void readTopList(StreamingListReader::Result &result)
    {
        walkList([&] {
            if (*m_p == '{') {
                ++m_p;
                readRow();
            } else {
                skipValue();
            }
            ++result.topLevelValues;
        });
    }

    // A list after its bracket, each element read by `element` from its first character.
    template <typename Element>
    void walkList(Element &&element)
    {
        open();
        skipSpace();
        if (m_p == m_end)
            throw Malformed{m_p, "unterminated array"};
        if (*m_p == ']') {
            ++m_p;
            close();
            return;
        }
        for (;;) {
            skipSpace();
            if (m_p == m_end)
                throw Malformed{m_p, "unterminated array"};
            element();
            const char token = nextToken();
            if (token == ']')
                break;
            if (token != ',')
                throw Malformed{m_p, "missing value separator"};
            ++m_values;
        }
        close();
    }

    // One object of the list, after its brace: the caller's keys into the row, the rest checked.
    void readRow()
    {
        walkObject([this] { return readKey(); },
                   [this](int key) {
                       if (key >= 0)
                           readValue(key);
                       else
                           skipValue();
                   });
        m_sink(m_context, m_row);
        m_row.clear();
    }

    // An object after its brace: `readName` reads each member's name after its opening quote,
    // `readMember` its value from the value's first character.
    template <typename ReadName, typename ReadMember>
    void walkObject(ReadName &&readName, ReadMember &&readMember)
    {
        open();
        char token = nextToken();
        while (token == '"') {
            const auto name = readName();
            if (nextToken() != ':')
                throw Malformed{m_p, "missing name separator"};
            ++m_values;
            skipSpace();
            if (m_p == m_end)
                throw Malformed{m_p, "unterminated object"};
            readMember(name);
            token = nextToken();
            if (token != ',')
                break;
            ++m_values;
            token = nextToken();
            if (token == '}')
                throw Malformed{m_p, "object is missing after a comma"};
        }
        if (token != '}')
            throw Malformed{m_p, "unterminated object"};
        close();
    }

    // The position of a key in the caller's table, or -1; after the opening quote.
    int readKey()
    {
        const char *const start = m_p;
        bool escaped = false;
        const char *const stop = scanString(start, escaped);
        m_p = stop + 1;
        const qsizetype length = stop - start;
        if (escaped) {
            const QString key = decodeEscaped(start, stop);
            const auto keys = m_row.keys();
            for (std::size_t i = 0; i < keys.size(); ++i) {
                if (keys[i] == key)
                    return int(i);
            }
            return -1;
        }
        if (length > kMaxKeyLength)
            return -1;
        const auto keys = m_row.keys();
        for (const qint8 i : m_byLength[std::size_t(length)]) {
            if (i < 0)
                break;
            if (sameKey(keys[std::size_t(i)].data(), start, length))
                return i;
        }
        return -1;
    }

    // The closing quote of the text that starts at p (after its opening quote), its escapes
    // checked as Qt checks them.
    const char *scanString(const char *p, bool &escaped) const
    {
        for (;;) {
            p = quoteOrBackslash(p, m_end);
            if (p == m_end)
                throw Malformed{p, "unterminated string"};
            if (*p == '"')
                return p;
            escaped = true;
            if (m_end - p < 2)
                throw Malformed{p, "unterminated string"};
            const unsigned char e = static_cast<unsigned char>(p[1]);
            if (e == 'u') {
                if (m_end - (p + 2) < 4)
                    throw Malformed{p, "invalid escape sequence"};
                for (int i = 2; i < 6; ++i) {
                    if (hexDigit(p[i]) < 0)
                        throw Malformed{p, "invalid escape sequence"};
                }
                p += 6;
            } else if (e >= 0x80) {
                // Qt takes the lead byte of a UTF-8 sequence as the escaped character and then
                // stumbles on its continuation.
                throw Malformed{p, "invalid UTF8 string"};
            } else {
                p += 2;
            }
        }
    }

    // The text between start and stop (already checked by scanString), escapes resolved as Qt
    // resolves them: the usual ones, \uXXXX as one UTF-16 unit (so surrogate pairs join and
    // lone surrogates stay), any other escaped character as itself.
    QString decodeEscaped(const char *s, const char *stop) const
    {
        QString text(stop - s, Qt::Uninitialized);
        char16_t *out = reinterpret_cast<char16_t *>(text.data());
        char16_t *const first = out;
        while (s < stop) {
            const unsigned char c = static_cast<unsigned char>(*s);
            if (c == '\\') {
                const char e = s[1];
                s += 2;
                switch (e) {
                case 'b': *out++ = 0x8; break;
                case 'f': *out++ = 0xC; break;
                case 'n': *out++ = 0xA; break;
                case 'r': *out++ = 0xD; break;
                case 't': *out++ = 0x9; break;
                case 'u':
                    *out++ = char16_t((hexDigit(s[0]) << 12) | (hexDigit(s[1]) << 8) | (hexDigit(s[2]) << 4)
                                      | hexDigit(s[3]));
                    s += 4;
                    break;
                default: *out++ = char16_t(static_cast<unsigned char>(e)); break;
                }
                continue;
            }
            if (c < 0x80) {
                *out++ = c;
                ++s;
                continue;
            }
            // The bytes are well-formed UTF-8 (the decoder made sure), so only the length counts.
            const int extra = c >= 0xF0 ? 3 : c >= 0xE0 ? 2 : 1;
            if (stop - s <= extra)
                throw Malformed{s, "invalid UTF8 string"};
            char32_t point = c & (0x3F >> extra);
            for (int i = 1; i <= extra; ++i)
                point = (point << 6) | (static_cast<unsigned char>(s[i]) & 0x3F);
            s += extra + 1;
            if (point >= 0x10000) {
                *out++ = QChar::highSurrogate(point);
                *out++ = QChar::lowSurrogate(point);
            } else {
                *out++ = char16_t(point);
            }
        }
        text.truncate(out - first);
        return text;
    }

    void readLiteral(const char *rest, qsizetype needed)
    {
        // As Qt: the literal's first letter is taken, then `needed` more bytes must remain.
        ++m_p;
        if (m_end - m_p < needed)
            throw Malformed{m_p, "illegal value"};
        const std::size_t length = std::strlen(rest);
        if (std::memcmp(m_p, rest, length) != 0)
            throw Malformed{m_p, "illegal value"};
        m_p += length;
    }

    NumberText scanNumber()
    {
        NumberText n;
        n.begin = m_p;
        const char *p = m_p;
        if (p < m_end && *p == '-')
            ++p;
        if (p < m_end && *p == '0') {
            ++p;
            n.intDigits = 1;
        } else {
            const char *digits = p;
            while (p < m_end && isDigit(*p))
                ++p;
            n.intDigits = p - digits;
        }
        if (p < m_end && *p == '.') {
            n.fraction = true;
            const char *digits = ++p;
            while (p < m_end && isDigit(*p))
                ++p;
            n.fracDigits = p - digits;
        }
        if (p < m_end && (*p == 'e' || *p == 'E')) {
            n.exponent = true;
            ++p;
            if (p < m_end && (*p == '-' || *p == '+'))
                ++p;
            const char *digits = p;
            while (p < m_end && isDigit(*p))
                ++p;
            n.expDigits = p - digits;
        }
        if (p >= m_end)
            throw Malformed{p, "invalid termination by number"};
        n.end = p;
        m_p = p;
        return n;
    }

    // The value of a plain integer when it fits in an int64, as QByteArray::toLongLong reads it.
    static std::optional<qint64> plainIntegerValue(const NumberText &n)
    {
        const char *p = n.begin;
        const bool negative = *p == '-';
        if (negative)
            ++p;
        if (n.intDigits <= 18) {
            qint64 value = 0;
            for (; p < n.end; ++p)
                value = value * 10 + (*p - '0');
            return negative ? -value : value;
        }
        // Accumulated negatively, so that the int64 minimum is reachable.
        qint64 value = 0;
        constexpr qint64 limit = std::numeric_limits<qint64>::min();
        for (; p < n.end; ++p) {
            const int digit = *p - '0';
            if (value < (limit + digit) / 10)
                return std::nullopt;
            value = value * 10 - digit;
        }
        if (!negative) {
            if (value == limit)
                return std::nullopt;
            value = -value;
        }
        return value;
    }

    // Numbers past the range of a double are counted, and noted when a list or object is being
    // kept for its text form.
    void noteWide(const NumberText &n)
    {
        ++m_wideNumbers;
        if (m_keepingContainer)
            m_wideInContainer.emplace_back(n.begin, n.end);
    }

    FieldValue readNumber()
    {
        const NumberText n = scanNumber();
        if (n.plainInteger()) {
            if (const auto value = plainIntegerValue(n))
                return FieldValue::integer(*value);
        }
        bool ok = false;
        const double value = QByteArray::fromRawData(n.begin, n.end - n.begin).toDouble(&ok);
        if (ok)
            return FieldValue::real(value);
        if (!n.wellFormed())
            throw Malformed{n.end, "illegal number"};
        noteWide(n);
        return FieldValue::wideNumber(QString::fromLatin1(n.begin, n.end - n.begin));
    }

    void skipNumber()
    {
        const NumberText n = scanNumber();
        if (!n.wellFormed())
            throw Malformed{n.end, "illegal number"};
        if (n.surelyInRange())
            return;
        if (n.plainInteger() && plainIntegerValue(n))
            return;
        bool ok = false;
        QByteArray::fromRawData(n.begin, n.end - n.begin).toDouble(&ok);
        if (!ok)
            noteWide(n);
    }

    // A value of a key the caller reads; m_p at its first character.
    void readValue(int key)
    {
        switch (*m_p) {
        case '"': {
            const char *const start = ++m_p;
            bool escaped = false;
            const char *const stop = scanString(start, escaped);
            m_p = stop + 1;
            m_row.set(key, FieldValue::text(escaped ? decodeEscaped(start, stop)
                                                    : QString::fromUtf8(start, stop - start)));
            return;
        }
        case '[':
        case '{':
            m_wideInContainer.clear();
            m_keepingContainer = true;
            m_row.set(key, keptContainer());
            m_keepingContainer = false;
            return;
        case 'n':
            readLiteral("ull", 4);
            m_row.set(key, FieldValue());
            return;
        case 't':
            readLiteral("rue", 4);
            m_row.set(key, FieldValue::boolean(true));
            return;
        case 'f':
            readLiteral("alse", 5);
            m_row.set(key, FieldValue::boolean(false));
            return;
        case ',':
            throw Malformed{m_p, "illegal value"};
        case ']':
        case '}':
            throw Malformed{m_p, "object is missing after a comma"};
        default:
            m_row.set(key, readNumber());
        }
    }

    // The text of a list or object that a model reads as a whole (a backdrop list, stream
    // headers), for Qt's own reader to make the tree of when a rule needs it, with any number past
    // the range of a double written as null.
    QByteArray containerText(const char *begin, const char *end) const
    {
        QByteArray text;
        const char *from = begin;
        for (const auto &[wideBegin, wideEnd] : m_wideInContainer) {
            if (wideBegin < begin || wideEnd > end)
                continue;
            text.append(from, wideBegin - from).append("null");
            from = wideEnd;
        }
        if (from == begin)
            return QByteArray::fromRawData(begin, end - begin);
        return text.append(from, end - from);
    }

    // A list or object of a key the caller reads; a list's elements are read too, so that a rule
    // that goes through them needs no tree.
    FieldValue keptContainer()
    {
        const char *const start = m_p;
        if (*m_p == '{') {
            skipValue();
            return FieldValue::containerText(FieldValue::Kind::Object, containerText(start, m_p));
        }
        ++m_p;
        QList<FieldValue> elements;
        walkList([&] { elements.append(readElement()); });
        return FieldValue::containerText(FieldValue::Kind::List, containerText(start, m_p), std::move(elements));
    }

    FieldValue readElement()
    {
        switch (*m_p) {
        case '"': {
            const char *const start = ++m_p;
            bool escaped = false;
            const char *const stop = scanString(start, escaped);
            m_p = stop + 1;
            return FieldValue::text(escaped ? decodeEscaped(start, stop) : QString::fromUtf8(start, stop - start));
        }
        case '[':
        case '{': {
            const char *const start = m_p;
            const auto kind = *m_p == '[' ? FieldValue::Kind::List : FieldValue::Kind::Object;
            skipValue();
            return FieldValue::containerText(kind, containerText(start, m_p));
        }
        case 'n':
            readLiteral("ull", 4);
            return FieldValue();
        case 't':
            readLiteral("rue", 4);
            return FieldValue::boolean(true);
        case 'f':
            readLiteral("alse", 5);
            return FieldValue::boolean(false);
        case ',':
            throw Malformed{m_p, "illegal value"};
        case ']':
        case '}':
            throw Malformed{m_p, "object is missing after a comma"};
        default:
            return readNumber();
        }
    }

    void skipValue()
    {
        switch (*m_p) {
        case '"': {
            bool escaped = false;
            m_p = scanString(m_p + 1, escaped) + 1;
            return;
        }
        case '[':
            ++m_p;
            skipList();
            return;
        case '{':
            ++m_p;
            skipObject();
            return;
        case 'n':
            readLiteral("ull", 4);
            return;
        case 't':
            readLiteral("rue", 4);
            return;
        case 'f':
            readLiteral("alse", 5);
            return;
        case ',':
            throw Malformed{m_p, "illegal value"};
        case ']':
        case '}':
            throw Malformed{m_p, "object is missing after a comma"};
        default:
            skipNumber();
        }
    }

    void skipList()
    {
        walkList([this] { skipValue(); });
    }

    void skipObject()
    {
        walkObject(
            [this] {
                bool escaped = false;
                m_p = scanString(m_p, escaped) + 1;
                return 0;
            },
            [this](int) { skipValue(); });
    }

    const char *const m_begin;
    const char *m_p;
    const char *const m_end;
    const StreamingListReader::Limits m_limits;
    const StreamingListReader::RowSink m_sink;
    void *const m_context;
    FieldRow m_row;
    std::array<std::array<qint8, kMaxKeysOfALength>, kMaxKeyLength + 1> m_byLength{};
    int m_depth = 0;
    qsizetype m_containers = 0;
    qsizetype m_values = 0;
    qsizetype m_wideNumbers = 0;
    bool m_keepingContainer = false;
    std::vector<std::pair<const char *, const char *>> m_wideInContainer;
};

} // namespace streaming_list

StreamingListReader::Result StreamingListReader::read(QByteArrayView utf8, std::span<const QLatin1StringView> keys,
                                                      Limits limits, RowSink sink, void *context)
{
    return streaming_list::Reader(utf8, keys, limits, sink, context).run();
}

} // namespace zv
