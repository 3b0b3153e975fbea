#pragma once

#include "core/http/http_headers.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

namespace zv {

// The request line and header fields of one HTTP/1.x request, as a client sent them.
struct HttpRequestHead
{
    QByteArray method;  // as sent: methods are case-sensitive
    QByteArray target;  // the request target as sent, query included
    QString path;       // the target's path, percent-decoded, without the query
    QByteArray version; // "HTTP/1.0" or "HTTP/1.1"
    HttpHeaders headers;
};

// What reading the start of a connection's bytes as a request head gave.
struct HttpHeadParse
{
    enum class Outcome {
        Incomplete, // no blank line yet, and still within the size limit
        Complete,   // `head` holds the request; `consumed` bytes made it
        Malformed,  // not a request head we answer; `why` says what is wrong
        TooLarge,   // no blank line within the limit
    };

    Outcome outcome = Outcome::Incomplete;
    HttpRequestHead head;
    qsizetype consumed = 0;
    QString why;
};

inline constexpr qsizetype kHttpHeadLimit = 16 * 1024;

// Reads a request head from the start of `bytes`. Lines may end in CRLF or a bare LF, and empty
// lines before the request line are skipped (RFC 9112, 2.2). Refused as malformed: a request
// line that is not "METHOD SP origin-target SP HTTP/1.x", a target that is not a path, a header
// name that is not a token or is followed by white space, a folded line, control bytes in a value,
// and more than one Host field. Nothing past the head is looked at: a request body is the
// caller's business.
HttpHeadParse parseHttpRequestHead(QByteArrayView bytes, qsizetype limit = kHttpHeadLimit);

// Whether `text` is a non-empty HTTP token (RFC 9110, 5.6.2).
bool isHttpToken(QByteArrayView text);

} // namespace zv
