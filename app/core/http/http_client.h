#pragma once

#include "core/async/clock.h"
#include "core/http/http_error.h"
#include "core/http/http_request.h"
#include "core/http/http_response.h"

#include <QCoroTask>
#include <QList>
#include <QSslCertificate>

#include <chrono>
#include <memory>

namespace zv {

namespace detail {
struct HttpClientCore;
}

struct HttpClientOptions
{
    // From the socket starting to connect until the request is on the wire (TLS included).
    // Zero means none.
    std::chrono::milliseconds connectTimeout = std::chrono::seconds(10);
    // Requests in flight per host and port; more wait in line, first come first served.
    // Qt itself never opens more than 6, so larger caps act as 6.
    int maxConnectionsPerHost = 6;
    // Hops followed when a request does not say.
    int maxRedirects = 5;
    // Undo gzip and deflate content encodings. When off, the body comes as the server sent it
    // and "Accept-Encoding: identity" is sent unless the request names an encoding itself.
    bool decompress = true;
    // Sent when a request has no User-Agent of its own; empty keeps Qt's.
    QByteArray userAgent;
    // Trusted for https on top of the system's certificates (tests add their own CA).
    QList<QSslCertificate> extraCaCertificates;
};

// Requests over http and https with our own time-outs, redirect handling and per-host cap.
//
// Threads: a client and its requests belong to the thread that made it (QNetworkAccessManager
// cannot be shared); make one client per thread. Requests in flight keep what they need alive,
// so the client may be destroyed while they run: they then fail with HttpErrorKind::Closed.
class HttpClient
{
public:
    explicit HttpClient(HttpClientOptions options = {}, Clock &clock = systemClock());
    ~HttpClient();
    HttpClient(const HttpClient &) = delete;
    HttpClient &operator=(const HttpClient &) = delete;

    // Sends the request and follows redirects. Answers with any HTTP status; fails with
    // HttpError on transport failures and our own limits, with CancelledError when the
    // request's token cancels it.
    QCoro::Task<HttpResponse> send(HttpRequest request);

    // Fails every request in flight or waiting for a slot, and every later one, with
    // HttpErrorKind::Closed.
    void close();
    bool isClosed() const;

    const HttpClientOptions &options() const;

private:
    std::shared_ptr<detail::HttpClientCore> m_core;
};

} // namespace zv
