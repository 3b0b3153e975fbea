/*
 * Parses a request head line by line from a buffer that may still be growing. parseHttpRequestHead
 * cuts lines with lineAt, gives the first non-empty one to readRequestLine and the later ones to
 * readHeaderLine, and stops at the blank line. The two readers return nothing on success or a
 * description of the fault. No state survives between calls, so a caller passes the whole buffer
 * again after more bytes arrive.
 */
#include "core/http/http_request_head.h"

#include <optional>

namespace zv {

namespace {

struct HeadLine
{
    // A view into the caller's buffer, valid only while that buffer is unchanged; what the head
    // keeps is copied out with toByteArray.
    QByteArrayView text; // without its line end
    qsizetype next = 0;  // where the line after it starts
};

// The line starting at `from`, or none when its end has not arrived yet.
std::optional<HeadLine> lineAt(QByteArrayView bytes, qsizetype from)
{
    const qsizetype lf = bytes.indexOf('\n', from);
    if (lf < 0)
        return std::nullopt;
    qsizetype end = lf;
    // The test against `from` keeps an empty line from looking at the byte before it, which
    // belongs to the previous line.
    if (end > from && bytes[end - 1] == '\r')
        --end;
    return HeadLine{bytes.sliced(from, end - from), lf + 1};
}

bool isTokenByte(char c)
{
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'))
        return true;
    switch (c) {
    case '!': case '#': case '$': case '%': case '&': case '\'': case '*': case '+':
    case '-': case '.': case '^': case '_': case '`': case '|': case '~':
        return true;
    default:
        return false;
    }
}

bool isValueByte(char c)
{
    // Plain char may be signed, which would make bytes from 0x80 up negative and fail the range
    // test; as unsigned they are accepted.
    const auto u = static_cast<unsigned char>(c);
    return u == '\t' || (u >= 0x20 && u != 0x7f);
}

QByteArrayView trimmedSpaces(QByteArrayView text)
{
    qsizetype from = 0;
    qsizetype to = text.size();
    while (from < to && (text[from] == ' ' || text[from] == '\t'))
        ++from;
    while (to > from && (text[to - 1] == ' ' || text[to - 1] == '\t'))
        --to;
    return text.sliced(from, to - from);
}

std::optional<QString> readRequestLine(QByteArrayView line, HttpRequestHead &head)
{
    const qsizetype firstSpace = line.indexOf(' ');
    const qsizetype lastSpace = line.lastIndexOf(' ');
    if (firstSpace < 0 || lastSpace == firstSpace)
        return QStringLiteral("the request line is not \"METHOD target HTTP/1.1\"");
    const QByteArrayView method = line.first(firstSpace);
    // In "GET /a?b HTTP/1.1" the spaces are at 3 and 8, so the target is the 4 bytes from 4. With
    // extra spaces in the line the target itself holds a space, and the checks below refuse it.
    const QByteArrayView target = line.sliced(firstSpace + 1, lastSpace - firstSpace - 1);
    const QByteArrayView version = line.sliced(lastSpace + 1);
    if (!isHttpToken(method))
        return QStringLiteral("the method is not a token");
    if (version != "HTTP/1.1" && version != "HTTP/1.0")
        return QStringLiteral("not an HTTP/1.x request");
    if (target.isEmpty() || target[0] != '/')
        return QStringLiteral("the target is not a path");
    for (const char c : target) {
        const auto u = static_cast<unsigned char>(c);
        if (u <= 0x20 || u >= 0x7f || c == '#')
            return QStringLiteral("the target holds a byte a URL cannot");
    }
    head.method = method.toByteArray();
    head.target = target.toByteArray();
    head.version = version.toByteArray();
    const qsizetype query = target.indexOf('?');
    // The query is cut off before decoding, so an encoded question mark stays in the path:
    // "/a%3Fb?c" gives "/a?b". Decoding can also bring in characters the raw target may not hold,
    // such as a space from %20.
    head.path = QString::fromUtf8(QByteArray::fromPercentEncoding(target.first(query < 0 ? target.size() : query).toByteArray()));
    return std::nullopt;
}

std::optional<QString> readHeaderLine(QByteArrayView line, HttpRequestHead &head)
{
    // Reading the first byte relies on the line not being empty; the parse loop handles blank
    // lines before it calls this.
    if (line[0] == ' ' || line[0] == '\t')
        return QStringLiteral("a folded header line");
    const qsizetype colon = line.indexOf(':');
    if (colon < 0)
        return QStringLiteral("a header line without a colon");
    const QByteArrayView name = line.first(colon);
    // This also refuses white space before the colon, since a space or tab is not a token byte.
    if (!isHttpToken(name))
        return QStringLiteral("a header name that is not a token");
    const QByteArrayView value = trimmedSpaces(line.sliced(colon + 1));
    for (const char c : value) {
        if (!isValueByte(c))
            return QStringLiteral("a control byte in a header value");
    }
    // Two Host fields could name two different sites; RFC 9112 (3.2) answers them with 400.
    if (HttpHeaders::sameName(name, "Host") && head.headers.contains("Host"))
        return QStringLiteral("more than one Host field");
    head.headers.add(name.toByteArray(), value.toByteArray());
    return std::nullopt;
}

} // namespace

bool isHttpToken(QByteArrayView text)
{
    if (text.isEmpty())
        return false;
    for (const char c : text) {
        if (!isTokenByte(c))
            return false;
    }
    return true;
}

HttpHeadParse parseHttpRequestHead(QByteArrayView bytes, qsizetype limit)
{
    using Outcome = HttpHeadParse::Outcome;
    HttpHeadParse result;
    const auto unfinished = [&] {
        // A buffer of exactly `limit` bytes may still be waiting for more; one byte over is too
        // large.
        result.outcome = bytes.size() > limit ? Outcome::TooLarge : Outcome::Incomplete;
        result.head = {};
        return result;
    };

    qsizetype pos = 0;
    bool haveRequestLine = false;
    for (;;) {
        const std::optional<HeadLine> line = lineAt(bytes, pos);
        if (!line)
            return unfinished();
        // Checked before the line is read, so a head running past the limit is refused even when
        // all of it has arrived. A blank line ending exactly at the limit still passes.
        if (line->next > limit) {
            result.outcome = Outcome::TooLarge;
            result.head = {};
            return result;
        }
        pos = line->next;
        if (line->text.isEmpty()) {
            // Skipped blank lines still count towards the limit and are included in `consumed`.
            if (!haveRequestLine)
                continue;
            result.outcome = Outcome::Complete;
            result.consumed = pos;
            return result;
        }
        const std::optional<QString> fault = haveRequestLine ? readHeaderLine(line->text, result.head)
                                                             : readRequestLine(line->text, result.head);
        if (fault) {
            result.outcome = Outcome::Malformed;
            result.head = {};
            result.why = *fault;
            return result;
        }
        haveRequestLine = true;
    }
}

} // namespace zv
