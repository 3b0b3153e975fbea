#pragma once

#include "core/async/cancel_token.h"
#include "core/http/http_headers.h"

#include <QByteArray>
#include <QUrl>

#include <chrono>
#include <functional>
#include <optional>

namespace zv {

struct HttpHead;

enum class HttpMethod { Get, Post, Head };

// One request for HttpClient::send. Time-outs of zero mean none; they run from the moment the
// request goes out (after waiting for a connection slot) and span every redirect hop.
struct HttpRequest
{
    QUrl url;
    HttpMethod method = HttpMethod::Get;
    // Sent as given; a later field of the same name replaces an earlier one.
    HttpHeaders headers;
    QByteArray body;

    // Everything from sending to the last byte of the body. Not an inactivity limit.
    std::chrono::milliseconds timeout{0};
    // From sending until the head of the final answer has arrived.
    std::chrono::milliseconds headTimeout{0};
    // Longest quiet spell while the body arrives; time spent in onChunk is not quiet.
    std::chrono::milliseconds idleTimeout{0};

    // Hops to follow; 0 hands a redirect back as the answer. Unset takes the client's default.
    std::optional<int> maxRedirects;
    // Largest body accepted (decoded bytes), -1 for no limit.
    qint64 maxBodyBytes = -1;
    // End the request as soon as the head has arrived; the body is not read.
    bool stopAfterHead = false;

    CancelToken cancel;
    // Runs once when the head of the final answer arrives (not for redirect hops).
    std::function<void(const HttpHead &)> onHead;
    // When set, body bytes are handed over as they arrive instead of being kept in the response.
    // Returning false ends the request there, successfully, with the body left unread.
    std::function<bool(const QByteArray &chunk)> onChunk;
};

} // namespace zv
