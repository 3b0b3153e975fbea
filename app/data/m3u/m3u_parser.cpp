#include "data/m3u/m3u_parser.h"

#include "core/http/http_response.h"

#include <QCoroFuture>
#include <QtConcurrent/QtConcurrentRun>

#include <QHash>

#include <array>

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

int headerSlotOf(QStringView key)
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
bool isSafeHeaderValue(QStringView value)
{
    for (const QChar c : value) {
        const char16_t u = c.unicode();
        if (u < 0x20 || u == 0x7f || (u >= 0x80 && u <= 0x9f))
            return false;
    }
    return true;
}

bool isKeyChar(QChar c)
{
    const char16_t u = c.unicode();
    return (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9') || u == '-';
}

bool isUrlLine(QStringView line)
{
    static constexpr std::array<QStringView, 5> schemes{u"http://", u"https://", u"rtmp://", u"rtsp://", u"udp://"};
    for (QStringView scheme : schemes)
        if (line.startsWith(scheme, Qt::CaseInsensitive))
            return true;
    return false;
}

// What the lines since the last entry said about the next one. Views into the file text.
struct Pending
{
    QStringView name;
    std::optional<QStringView> tvgId;
    std::optional<QStringView> tvgLogo;
    std::optional<QStringView> groupTitle;
    std::optional<QStringView> tvgName;
    std::array<std::optional<QStringView>, headerSlotCount> attributeHeaders;
    std::array<std::optional<QStringView>, headerSlotCount> headers;
};

void takeAttribute(QStringView key, QStringView value, Pending &p)
{
    if (key.compare(u"tvg-id", Qt::CaseInsensitive) == 0)
        p.tvgId = value;
    else if (key.compare(u"tvg-logo", Qt::CaseInsensitive) == 0)
        p.tvgLogo = value;
    else if (key.compare(u"group-title", Qt::CaseInsensitive) == 0)
        p.groupTitle = value;
    else if (key.compare(u"tvg-name", Qt::CaseInsensitive) == 0)
        p.tvgName = value;
    else if (const int slot = headerSlotOf(key); slot >= 0)
        p.attributeHeaders[slot] = value;
}

// Every key="value" pair anywhere in the line, read left to right as the pattern
// ([A-Za-z0-9-]+)="([^"]*)" finds them.
void readAttributes(QStringView line, Pending &p)
{
    const qsizetype n = line.size();
    qsizetype i = 0;
    while (i < n) {
        if (!isKeyChar(line[i])) {
            ++i;
            continue;
        }
        qsizetype end = i;
        while (end < n && isKeyChar(line[end]))
            ++end;
        // A run not followed by =" cannot start a match anywhere inside it either.
        if (end + 1 >= n || line[end] != u'=' || line[end + 1] != u'"') {
            i = end;
            continue;
        }
        const qsizetype close = line.indexOf(u'"', end + 2);
        if (close < 0)
            return; // no closing quote: nothing later can match either
        takeAttribute(line.sliced(i, end - i), line.sliced(end + 2, close - end - 2), p);
        i = close + 1;
    }
}

// The text after the first comma outside double quotes.
QStringView nameOf(QStringView line)
{
    bool quoted = false;
    for (qsizetype i = 0; i < line.size(); ++i) {
        if (line[i] == u'"')
            quoted = !quoted;
        else if (line[i] == u',' && !quoted)
            return line.sliced(i + 1).trimmed();
    }
    return {};
}

void readExtinf(QStringView line, Pending &p)
{
    p = Pending{};
    readAttributes(line, p);
    for (int slot = 0; slot < headerSlotCount; ++slot) {
        const auto &value = p.attributeHeaders[slot];
        if (value && !value->isEmpty() && isSafeHeaderValue(*value))
            p.headers[slot] = *value;
    }
    p.name = nameOf(line);
}

void readVlcOption(QStringView option, Pending &p)
{
    const qsizetype eq = option.indexOf(u'=');
    if (eq < 1)
        return;
    const int slot = headerSlotOf(option.first(eq).trimmed());
    const QStringView value = option.sliced(eq + 1).trimmed();
    if (slot >= 0 && !value.isEmpty() && isSafeHeaderValue(value))
        p.headers[slot] = value;
}

std::optional<QString> present(const std::optional<QStringView> &value)
{
    if (!value || value->isEmpty())
        return std::nullopt;
    return value->toString();
}

// Files repeat a few hundred group titles over and over; entries share one copy of each.
using GroupTitles = QHash<QStringView, QString>;

std::optional<QString> groupTitleOf(const std::optional<QStringView> &value, GroupTitles &titles)
{
    if (!value || value->isEmpty())
        return std::nullopt;
    auto title = titles.constFind(*value);
    if (title == titles.constEnd())
        title = titles.insert(*value, value->toString());
    return *title;
}

ParsedChannel entryOf(QStringView url, const Pending &p, GroupTitles &titles)
{
    ParsedChannel entry;
    entry.url = url.toString();
    if (!p.name.isEmpty())
        entry.name = p.name.toString();
    else if (p.tvgName && !p.tvgName->isEmpty())
        entry.name = p.tvgName->toString();
    else
        entry.name = entry.url;
    entry.tvgId = present(p.tvgId);
    entry.tvgLogo = present(p.tvgLogo);
    entry.groupTitle = groupTitleOf(p.groupTitle, titles);
    for (int slot = 0; slot < headerSlotCount; ++slot)
        if (p.headers[slot])
            entry.headers.insert(headerNames()[slot], p.headers[slot]->toString());
    return entry;
}

// Calls `visit` with every line, trimmed, that is not blank. Lines end at a line feed; a
// carriage return before it goes with the trimming, a lone one does not end a line.
template<typename Visit>
void forEachLine(QStringView text, Visit &&visit)
{
    const qsizetype n = text.size();
    qsizetype pos = 0;
    while (pos < n) {
        qsizetype lineEnd = text.indexOf(u'\n', pos);
        if (lineEnd < 0)
            lineEnd = n;
        const QStringView line = text.sliced(pos, lineEnd - pos).trimmed();
        pos = lineEnd + 1;
        if (!line.isEmpty())
            visit(line);
    }
}

} // namespace

std::optional<QList<ParsedChannel>> M3uParser::parse(QStringView text)
{
    // Counting first costs a quick scan and spares growing a list of a million entries.
    const qsizetype total = count(text);
    if (total > maxEntries)
        return std::nullopt;
    QList<ParsedChannel> entries;
    entries.reserve(total);
    GroupTitles titles;
    Pending pending;
    forEachLine(text, [&](QStringView line) {
        if (line.startsWith(u"#EXTM3U"))
            return;
        if (line.startsWith(u"#EXTINF")) {
            readExtinf(line, pending);
            return;
        }
        if (line.startsWith(u"#EXTVLCOPT:")) {
            readVlcOption(line.sliced(11), pending);
            return;
        }
        if (line.startsWith(u'#'))
            return;
        if (isUrlLine(line))
            entries.append(entryOf(line, pending, titles));
        pending = Pending{};
    });
    return entries;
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
    qsizetype entries = 0;
    forEachLine(text, [&](QStringView line) {
        if (!line.startsWith(u'#') && isUrlLine(line))
            ++entries;
    });
    return entries;
}

QCoro::Task<qsizetype> M3uParser::countInBackground(QByteArray body, QByteArray contentType)
{
    auto counting = QtConcurrent::run([body = std::move(body), contentType = std::move(contentType)] {
        return M3uParser::count(decodeHttpText(body, contentType));
    });
    const qsizetype entries = co_await counting;
    co_return entries;
}

} // namespace zv
