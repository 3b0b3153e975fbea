#pragma once

#include "core/http/http_headers.h"

#include <QByteArray>
#include <QString>
#include <QUrl>

namespace zv {

struct HttpHead
{
    int status = 0;
    HttpHeaders headers;
    // Where the answer came from, after redirects.
    QUrl url;
};

struct HttpResponse : HttpHead
{
    // Empty when the body was streamed to onChunk or not read.
    QByteArray body;
    int redirectCount = 0;
    // True when onChunk or stopAfterHead ended the request before the body was complete.
    bool stoppedEarly = false;

    // The body decoded as decodeHttpText says.
    QString text() const;
};

// The charset parameter of a Content-Type value, lower-cased and unquoted; empty when none.
QByteArray charsetOf(QByteArrayView contentType);

// Decodes a body by the charset its Content-Type declares. With none (or one we do not know):
// UTF-8 when the bytes are valid UTF-8, else Latin-1. A leading byte-order mark is dropped.
QString decodeHttpText(const QByteArray &bytes, QByteArrayView contentType);

} // namespace zv
