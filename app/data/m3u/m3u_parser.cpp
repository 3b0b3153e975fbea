#include "data/m3u/m3u_parser.h"

#include "core/http/http_response.h"
#include "core/http/utf8_check.h"

#include <QCoroFuture>
#include <QStringDecoder>
#include <QtConcurrent/QtConcurrentRun>

#include <QHash>

#include <QtEndian>

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <string_view>

namespace zv {

namespace {

// The headers an entry may carry, and the attribute or option key that sets each.
enum HeaderSlot { userAgentSlot, refererSlot, originSlot, headerSlotCount };

const std::array<QString, headerSlotCount> &headerNames()
{
    static const std::array<QString, headerSlotCount> names{
        QStringLiteral("user-agent"), QStringLiteral("referer"), QStringLiteral("origin")};
    return names;
}

constexpr std::array<std::string_view, headerSlotCount> headerKeys{"http-user-agent", "http-referrer", "http-origin"};
constexpr std::array<std::string_view, 5> urlSchemes{"http://", "https://", "rtmp://", "rtsp://", "udp://"};
constexpr qsizetype longestScheme = 8;

// The characters of attribute keys: letters, digits and "-".
constexpr std::array<bool, 128> keyChars = [] {
    std::array<bool, 128> table{};
    for (char32_t u = 0; u < table.size(); ++u)
        table[u] = (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9') || u == '-';
    return table;
}();

// `lower` is lower-case ASCII; `text` matches it without regard to ASCII case.
template<typename View, typename Traits>
bool equalsAsciiNoCase(View text, std::string_view lower)
{
    if (text.size() != qsizetype(lower.size()))
        return false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        char32_t c = Traits::at(text, i);
        if (c >= 'A' && c <= 'Z')
            c += 'a' - 'A';
        if (c != char32_t(lower[i]))
            return false;
    }
    return true;
}

template<typename View, typename Traits>
bool startsWithAsciiNoCase(View text, std::string_view lower)
{
    return text.size() >= qsizetype(lower.size())
        && equalsAsciiNoCase<View, Traits>(text.first(qsizetype(lower.size())), lower);
}

// Decoded text, where the rules are Qt's own: trimming by QChar::isSpace, and comparisons
// without case that also fold letters such as U+017F to ASCII.
struct Utf16
{
    using View = QStringView;

    static char32_t at(View text, qsizetype i) { return text[i].unicode(); }
    static qsizetype find(View text, char16_t c, qsizetype from) { return text.indexOf(QChar(c), from); }
    static bool startsWith(View text, std::string_view prefix)
    {
        return text.startsWith(QLatin1StringView(prefix.data(), qsizetype(prefix.size())));
    }
    static View trimmed(View text) { return text.trimmed(); }
    static QString toString(View text) { return text.toString(); }

    static qsizetype findQuoteOrComma(View text, qsizetype from)
    {
        for (qsizetype i = from; i < text.size(); ++i)
            if (text[i] == u'"' || text[i] == u',')
                return i;
        return -1;
    }

    static bool isUrlLine(View line)
    {
        static constexpr std::array<QStringView, 5> schemes{u"http://", u"https://", u"rtmp://", u"rtsp://", u"udp://"};
        for (QStringView scheme : schemes)
            if (line.startsWith(scheme, Qt::CaseInsensitive))
                return true;
        return false;
    }

    static int headerSlotOf(View key)
    {
        if (key.compare(u"http-user-agent", Qt::CaseInsensitive) == 0)
            return userAgentSlot;
        if (key.compare(u"http-referrer", Qt::CaseInsensitive) == 0)
            return refererSlot;
        if (key.compare(u"http-origin", Qt::CaseInsensitive) == 0)
            return originSlot;
        return -1;
    }

    // A header value with a line break or another control character could smuggle a second
    // header into the request, so such values are not used at all.
    static bool isSafeHeaderValue(View value)
    {
        for (const QChar c : value) {
            const char16_t u = c.unicode();
            if (u < 0x20 || u == 0x7f || (u >= 0x80 && u <= 0x9f))
                return false;
        }
        return true;
    }
};

// Well-formed UTF-8 bytes, read so that every result is the one Utf16 gives for the decoded
// text. Every split falls on an ASCII byte, which never stands inside a multi-byte character.
struct Utf8
{
    using View = QByteArrayView;

    static char32_t at(View text, qsizetype i) { return static_cast<unsigned char>(text[i]); }
    static qsizetype find(View text, char c, qsizetype from) { return text.indexOf(c, from); }
    static bool startsWith(View text, std::string_view prefix)
    {
        return std::string_view(text.data(), size_t(text.size())).starts_with(prefix);
    }

    // Eight bytes at a time: the names of most entries follow a long run of attributes.
    static qsizetype findQuoteOrComma(View text, qsizetype from)
    {
        constexpr quint64 ones = 0x0101010101010101ull;
        constexpr quint64 highs = 0x8080808080808080ull;
        const char *data = text.data();
        const qsizetype n = text.size();
        qsizetype i = from;
        for (; i + 8 <= n; i += 8) {
            quint64 word;
            std::memcpy(&word, data + i, sizeof word);
            const quint64 quotes = word ^ (ones * '"');
            const quint64 commas = word ^ (ones * ',');
            // The lowest flagged byte is the first zero byte of either word, exactly.
            const quint64 found = ((quotes - ones) & ~quotes & highs) | ((commas - ones) & ~commas & highs);
            if (found)
                return i + std::countr_zero(qFromLittleEndian(found)) / 8;
        }
        for (; i < n; ++i)
            if (data[i] == '"' || data[i] == ',')
                return i;
        return -1;
    }

    static bool isAscii(View text)
    {
        return std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
    }

    // The length of the white-space character (as QChar::isSpace has it) at p, else 0.
    static int spaceAt(const unsigned char *p, const unsigned char *end)
    {
        const unsigned char c = p[0];
        if (c < 0x80)
            return c == ' ' || (c >= '\t' && c <= '\r') ? 1 : 0;
        if (end - p >= 2 && c == 0xc2 && (p[1] == 0x85 || p[1] == 0xa0))
            return 2; // U+0085, U+00A0
        if (end - p < 3)
            return 0;
        if (c == 0xe1)
            return p[1] == 0x9a && p[2] == 0x80 ? 3 : 0; // U+1680
        if (c == 0xe2 && p[1] == 0x80) // U+2000..U+200A, U+2028, U+2029, U+202F
            return (p[2] >= 0x80 && p[2] <= 0x8a) || p[2] == 0xa8 || p[2] == 0xa9 || p[2] == 0xaf ? 3 : 0;
        if (c == 0xe2)
            return p[1] == 0x81 && p[2] == 0x9f ? 3 : 0; // U+205F
        if (c == 0xe3)
            return p[1] == 0x80 && p[2] == 0x80 ? 3 : 0; // U+3000
        return 0;
    }

    static View trimmed(View text)
    {
        const auto *begin = reinterpret_cast<const unsigned char *>(text.data());
        const auto *end = begin + text.size();
        while (begin < end) {
            const int n = spaceAt(begin, end);
            if (n == 0)
                break;
            begin += n;
        }
        while (begin < end) {
            // Valid UTF-8 is read unambiguously from its end: lead bytes are never continuations.
            int n = 0;
            if (end[-1] < 0x80)
                n = spaceAt(end - 1, end);
            else if (end - begin >= 2 && spaceAt(end - 2, end) == 2)
                n = 2;
            else if (end - begin >= 3 && spaceAt(end - 3, end) == 3)
                n = 3;
            if (n == 0)
                break;
            end -= n;
        }
        return View(begin, end - begin);
    }

    // QString::fromUtf8 drops a byte-order mark at the start of what it decodes; inside the
    // file text that character belongs to the value.
    static QString toString(View text)
    {
        if (text.startsWith("\xef\xbb\xbf")) {
            QStringDecoder keepingMark(QStringConverter::Utf8,
                                       QStringConverter::Flag::Stateless | QStringConverter::Flag::ConvertInitialBom);
            return keepingMark.decode(text);
        }
        return QString::fromUtf8(text);
    }

    // Non-ASCII characters such as U+017F fold to ASCII letters; those rare lines are decoded
    // and matched as text.
    static bool isUrlLine(View line)
    {
        if (!isAscii(line.first(std::min(line.size(), longestScheme))))
            return Utf16::isUrlLine(toString(line));
        for (std::string_view scheme : urlSchemes)
            if (startsWithAsciiNoCase<View, Utf8>(line, scheme))
                return true;
        return false;
    }

    static int headerSlotOf(View key)
    {
        if (!isAscii(key))
            return Utf16::headerSlotOf(toString(key));
        for (int slot = 0; slot < headerSlotCount; ++slot)
            if (equalsAsciiNoCase<View, Utf8>(key, headerKeys[slot]))
                return slot;
        return -1;
    }

    // U+0080..U+009F are C2 80..C2 9F.
    static bool isSafeHeaderValue(View value)
    {
        for (qsizetype i = 0; i < value.size(); ++i) {
            const auto c = static_cast<unsigned char>(value[i]);
            if (c < 0x20 || c == 0x7f)
                return false;
            if (c == 0xc2 && i + 1 < value.size() && static_cast<unsigned char>(value[i + 1]) <= 0x9f)
                return false;
        }
        return true;
    }
};

template<typename Traits>
struct Reader
{
    using View = typename Traits::View;

    static bool isKeyChar(char32_t u) { return u < keyChars.size() && keyChars[u]; }

    // What the lines since the last entry said about the next one. Views into the file text.
    struct Pending
    {
        View name;
        std::optional<View> tvgId;
        std::optional<View> tvgLogo;
        std::optional<View> groupTitle;
        std::optional<View> tvgName;
        std::array<std::optional<View>, headerSlotCount> attributeHeaders;
        std::array<std::optional<View>, headerSlotCount> headers;
    };

    static void takeAttribute(View key, View value, Pending &p)
    {
        // Keys are ASCII: letters, digits and "-".
        if (equalsAsciiNoCase<View, Traits>(key, "tvg-id"))
            p.tvgId = value;
        else if (equalsAsciiNoCase<View, Traits>(key, "tvg-logo"))
            p.tvgLogo = value;
        else if (equalsAsciiNoCase<View, Traits>(key, "group-title"))
            p.groupTitle = value;
        else if (equalsAsciiNoCase<View, Traits>(key, "tvg-name"))
            p.tvgName = value;
        else if (const int slot = headerSlotOfKey(key); slot >= 0)
            p.attributeHeaders[slot] = value;
    }

    static int headerSlotOfKey(View key)
    {
        for (int slot = 0; slot < headerSlotCount; ++slot)
            if (equalsAsciiNoCase<View, Traits>(key, headerKeys[slot]))
                return slot;
        return -1;
    }

    // Every key="value" pair anywhere in the line, read left to right as the pattern
    // ([A-Za-z0-9-]+)="([^"]*)" finds them.
    static void readAttributes(View line, Pending &p)
    {
        const qsizetype n = line.size();
        qsizetype i = 0;
        while (i < n) {
            if (!isKeyChar(Traits::at(line, i))) {
                ++i;
                continue;
            }
            qsizetype end = i;
            while (end < n && isKeyChar(Traits::at(line, end)))
                ++end;
            // A run not followed by =" cannot start a match anywhere inside it either.
            if (end + 1 >= n || Traits::at(line, end) != '=' || Traits::at(line, end + 1) != '"') {
                i = end;
                continue;
            }
            const qsizetype close = Traits::find(line, '"', end + 2);
            if (close < 0)
                return; // no closing quote: nothing later can match either
            takeAttribute(line.sliced(i, end - i), line.sliced(end + 2, close - end - 2), p);
            i = close + 1;
        }
    }

    // The text after the first comma outside double quotes.
    static View nameOf(View line)
    {
        bool quoted = false;
        for (qsizetype i = Traits::findQuoteOrComma(line, 0); i >= 0; i = Traits::findQuoteOrComma(line, i + 1)) {
            if (Traits::at(line, i) == '"')
                quoted = !quoted;
            else if (!quoted)
                return Traits::trimmed(line.sliced(i + 1));
        }
        return {};
    }

    static void readExtinf(View line, Pending &p)
    {
        p = Pending{};
        readAttributes(line, p);
        for (int slot = 0; slot < headerSlotCount; ++slot) {
            const auto &value = p.attributeHeaders[slot];
            if (value && !value->isEmpty() && Traits::isSafeHeaderValue(*value))
                p.headers[slot] = *value;
        }
        p.name = nameOf(line);
    }

    static void readVlcOption(View option, Pending &p)
    {
        const qsizetype eq = Traits::find(option, '=', 0);
        if (eq < 1)
            return;
        const int slot = Traits::headerSlotOf(Traits::trimmed(option.first(eq)));
        const View value = Traits::trimmed(option.sliced(eq + 1));
        if (slot >= 0 && !value.isEmpty() && Traits::isSafeHeaderValue(value))
            p.headers[slot] = value;
    }

    static std::optional<QString> present(const std::optional<View> &value)
    {
        if (!value || value->isEmpty())
            return std::nullopt;
        return Traits::toString(*value);
    }

    // Files repeat a few hundred group titles over and over; entries share one copy of each.
    using GroupTitles = QHash<View, QString>;

    static std::optional<QString> groupTitleOf(const std::optional<View> &value, GroupTitles &titles)
    {
        if (!value || value->isEmpty())
            return std::nullopt;
        auto title = titles.constFind(*value);
        if (title == titles.constEnd())
            title = titles.insert(*value, Traits::toString(*value));
        return *title;
    }

    static void fillEntry(ParsedChannel &entry, View url, const Pending &p, GroupTitles &titles)
    {
        entry.url = Traits::toString(url);
        if (!p.name.isEmpty())
            entry.name = Traits::toString(p.name);
        else if (p.tvgName && !p.tvgName->isEmpty())
            entry.name = Traits::toString(*p.tvgName);
        else
            entry.name = entry.url;
        entry.tvgId = present(p.tvgId);
        entry.tvgLogo = present(p.tvgLogo);
        entry.groupTitle = groupTitleOf(p.groupTitle, titles);
        for (int slot = 0; slot < headerSlotCount; ++slot)
            if (p.headers[slot])
                entry.headers.insert(headerNames()[slot], Traits::toString(*p.headers[slot]));
    }

    // Calls `visit` with every line, trimmed, that is not blank. Lines end at a line feed; a
    // carriage return before it goes with the trimming, a lone one does not end a line.
    template<typename Visit>
    static void forEachLine(View text, Visit &&visit)
    {
        const qsizetype n = text.size();
        qsizetype pos = 0;
        while (pos < n) {
            qsizetype lineEnd = Traits::find(text, '\n', pos);
            if (lineEnd < 0)
                lineEnd = n;
            const View line = Traits::trimmed(text.sliced(pos, lineEnd - pos));
            pos = lineEnd + 1;
            if (!line.isEmpty())
                visit(line);
        }
    }

    static qsizetype count(View text)
    {
        qsizetype entries = 0;
        forEachLine(text, [&](View line) {
            if (Traits::at(line, 0) != '#' && Traits::isUrlLine(line))
                ++entries;
        });
        return entries;
    }

    static bool parse(View text, M3uParser::Sink &sink)
    {
        // Counting first costs a quick scan and spares growing a list of a million entries.
        const qsizetype total = count(text);
        if (total > M3uParser::maxEntries)
            return false;
        sink.begin(total);
        GroupTitles titles;
        Pending pending;
        forEachLine(text, [&](View line) {
            if (Traits::at(line, 0) == '#') {
                if (Traits::startsWith(line, "#EXTINF"))
                    readExtinf(line, pending);
                else if (Traits::startsWith(line, "#EXTVLCOPT:"))
                    readVlcOption(line.sliced(11), pending);
                // "#EXTM3U" and every other tag or comment leave the pending entry alone.
                return;
            }
            if (Traits::isUrlLine(line)) {
                ParsedChannel entry;
                fillEntry(entry, line, pending, titles);
                sink.take(std::move(entry));
            }
            pending = Pending{};
        });
        return true;
    }

    static std::optional<QList<ParsedChannel>> parse(View text)
    {
        struct ListSink : M3uParser::Sink
        {
            void begin(qsizetype entries) override { list.reserve(entries); }
            void take(ParsedChannel &&entry) override { list.append(std::move(entry)); }
            QList<ParsedChannel> list;
        } sink;
        if (!parse(text, sink))
            return std::nullopt;
        return std::move(sink.list);
    }
};

QByteArrayView withoutByteOrderMark(QByteArrayView bytes)
{
    return bytes.startsWith("\xef\xbb\xbf") ? bytes.sliced(3) : bytes;
}

// Whether decodeHttpText would read the body as UTF-8, and the bytes are valid UTF-8 too.
bool readsAsUtf8(const QByteArray &body, QByteArrayView contentType)
{
    const QByteArray charset = charsetOf(contentType);
    return (charset.isEmpty() || charset == "utf-8" || charset == "utf8") && isStrictUtf8(body);
}

} // namespace

std::optional<QList<ParsedChannel>> M3uParser::parse(QStringView text)
{
    return Reader<Utf16>::parse(text);
}

std::optional<QList<ParsedChannel>> M3uParser::parseUtf8(QByteArrayView bytes)
{
    return Reader<Utf8>::parse(withoutByteOrderMark(bytes));
}

std::optional<QList<ParsedChannel>> M3uParser::parseBody(const QByteArray &body, QByteArrayView contentType)
{
    if (readsAsUtf8(body, contentType))
        return parseUtf8(body);
    return parse(decodeHttpText(body, contentType));
}

bool M3uParser::parseBody(const QByteArray &body, QByteArrayView contentType, Sink &sink)
{
    if (readsAsUtf8(body, contentType))
        return Reader<Utf8>::parse(withoutByteOrderMark(body), sink);
    return Reader<Utf16>::parse(decodeHttpText(body, contentType), sink);
}

QString M3uParser::tooLargeMessage()
{
    return QStringLiteral("The playlist file is too large");
}

QString M3uParser::tooManyEntriesMessage()
{
    return QStringLiteral("The playlist file has too many entries");
}

qsizetype M3uParser::count(QStringView text)
{
    return Reader<Utf16>::count(text);
}

qsizetype M3uParser::countUtf8(QByteArrayView bytes)
{
    return Reader<Utf8>::count(withoutByteOrderMark(bytes));
}

QCoro::Task<qsizetype> M3uParser::countInBackground(QByteArray body, QByteArray contentType)
{
    auto counting = QtConcurrent::run([body = std::move(body), contentType = std::move(contentType)] {
        if (readsAsUtf8(body, contentType))
            return M3uParser::countUtf8(body);
        return M3uParser::count(decodeHttpText(body, contentType));
    });
    const qsizetype entries = co_await counting;
    co_return entries;
}

} // namespace zv
