#include "core/http/http_client.h"

#include "core/async/kept_at_exit.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QSslConfiguration>
#include <QThread>

#include <array>
#include <coroutine>
#include <deque>
#include <map>
#include <set>
#include <vector>

namespace zv {

namespace detail {

namespace {

struct DeleteLater
{
    void operator()(QObject *object) const
    {
        if (object)
            object->deleteLater();
    }
};

} // namespace

// The state one request's coroutine waits on. Reply signals, timers, cancellation, closing and
// the slot queue only set flags here and poke; the coroutine then wakes on a later loop turn,
// so it never runs inside a signal of the reply it may abort, and nothing it reacts to is lost
// while it is busy (pokes are counted, not queued).
class HttpCall : public QObject
{
public:
    enum Timer { ConnectTimer, RequestTimer, HeadTimer, IdleTimer, TimerCount };

    void poke()
    {
        ++m_events;
        if (!m_waiter || m_resumeQueued)
            return;
        m_resumeQueued = true;
        QMetaObject::invokeMethod(this, [this] {
            m_resumeQueued = false;
            if (auto waiter = std::exchange(m_waiter, {}))
                waiter.resume();
        }, Qt::QueuedConnection);
    }

    // The awaitable of the request's coroutine: completes at once when something happened
    // since it last looked.
    struct NextEvent
    {
        HttpCall &call;
        bool await_ready() const noexcept { return call.m_events != call.m_seen; }
        void await_suspend(std::coroutine_handle<> waiter) noexcept
        {
            call.m_waiter = waiter;
            keptAtExit(waiter.address());
        }
        void await_resume() noexcept { call.m_seen = call.m_events; }
    };
    NextEvent next() { return NextEvent{*this}; }

    bool cancelled = false;
    bool closed = false;
    bool slotGranted = false;
    std::array<bool, TimerCount> expired{};
    std::array<int, TimerCount> generation{};
    // Pending sleeps; kept so that none is an orphan. A stale one finds its generation moved on.
    std::vector<QCoro::Task<void>> timers;

private:
    quint64 m_events = 0;
    quint64 m_seen = 0;
    std::coroutine_handle<> m_waiter;
    bool m_resumeQueued = false;
};

struct HostLine
{
    int active = 0;
    std::deque<QPointer<HttpCall>> waiting;
};

struct HttpClientCore
{
    explicit HttpClientCore(HttpClientOptions opts, Clock &c)
        : options(std::move(opts))
        , clock(&c)
        , nam(new QNetworkAccessManager)
        , tls(QSslConfiguration::defaultConfiguration())
    {
        options.maxConnectionsPerHost = std::max(1, options.maxConnectionsPerHost);
        if (!options.extraCaCertificates.isEmpty())
            tls.addCaCertificates(options.extraCaCertificates);
    }

    bool tryAcquire(const QString &key)
    {
        HostLine &line = hosts[key];
        if (line.active < options.maxConnectionsPerHost && line.waiting.empty()) {
            ++line.active;
            return true;
        }
        return false;
    }

    // Hands the slot to the longest waiter, or frees it.
    void release(const QString &key)
    {
        const auto it = hosts.find(key);
        if (it == hosts.end())
            return;
        HostLine &line = it->second;
        while (!line.waiting.empty()) {
            const QPointer<HttpCall> next = line.waiting.front();
            line.waiting.pop_front();
            if (next) {
                next->slotGranted = true;
                next->poke();
                return;
            }
        }
        if (--line.active <= 0)
            hosts.erase(it);
    }

    void withdraw(const QString &key, HttpCall &call)
    {
        const auto it = hosts.find(key);
        if (it != hosts.end())
            std::erase_if(it->second.waiting, [&call](const QPointer<HttpCall> &c) { return c == &call; });
        if (call.slotGranted) {
            call.slotGranted = false;
            release(key);
        } else if (it != hosts.end() && it->second.active <= 0 && it->second.waiting.empty()) {
            hosts.erase(it);
        }
    }

    HttpClientOptions options;
    Clock *clock;
    std::unique_ptr<QNetworkAccessManager, DeleteLater> nam;
    QSslConfiguration tls;
    bool closed = false;
    std::set<HttpCall *> calls;
    std::map<QString, HostLine> hosts;
};

namespace {

using namespace std::chrono;

// Owns one hop's reply. Letting go of it aborts the exchange if it is still running; our
// connections go first so the abort does not poke a call that has moved on.
class ReplyHandle
{
public:
    ReplyHandle(QNetworkReply *reply, HttpCall &call) : m_reply(reply), m_call(&call) {}
    ~ReplyHandle()
    {
        QObject::disconnect(m_reply, nullptr, m_call, nullptr);
        if (!m_reply->isFinished())
            m_reply->abort();
        m_reply->deleteLater();
    }
    ReplyHandle(const ReplyHandle &) = delete;
    ReplyHandle &operator=(const ReplyHandle &) = delete;

    QNetworkReply *operator->() const { return m_reply; }
    QNetworkReply &operator*() const { return *m_reply; }

private:
    QNetworkReply *m_reply;
    HttpCall *m_call;
};

// Holds one host's connection slot for the request.
class SlotLease
{
public:
    explicit SlotLease(HttpClientCore &core) : m_core(core) {}
    ~SlotLease() { release(); }
    SlotLease(const SlotLease &) = delete;
    SlotLease &operator=(const SlotLease &) = delete;

    bool holds(const QString &key) const { return m_held && m_key == key; }
    void take(const QString &key)
    {
        m_key = key;
        m_held = true;
    }
    void release()
    {
        if (m_held) {
            m_held = false;
            m_core.release(m_key);
        }
    }

private:
    HttpClientCore &m_core;
    QString m_key;
    bool m_held = false;
};

class CallRegistration
{
public:
    CallRegistration(HttpClientCore &core, HttpCall &call) : m_core(core), m_call(&call) { core.calls.insert(m_call); }
    ~CallRegistration() { m_core.calls.erase(m_call); }
    CallRegistration(const CallRegistration &) = delete;
    CallRegistration &operator=(const CallRegistration &) = delete;

private:
    HttpClientCore &m_core;
    HttpCall *m_call;
};

QCoro::Task<void> fireAfter(Clock &clock, milliseconds delay, QPointer<HttpCall> call, HttpCall::Timer which, int generation)
{
    co_await clock.sleep(delay);
    if (call && call->generation[which] == generation) {
        call->expired[which] = true;
        call->poke();
    }
}

void arm(Clock &clock, HttpCall &call, HttpCall::Timer which, milliseconds delay)
{
    const int generation = ++call.generation[which];
    call.expired[which] = false;
    call.timers.push_back(fireAfter(clock, delay, QPointer<HttpCall>(&call), which, generation));
}

void disarm(HttpCall &call, HttpCall::Timer which)
{
    ++call.generation[which];
    call.expired[which] = false;
}

QString describe(const QString &phrase, const QUrl &url)
{
    return phrase + QStringLiteral(" (") + redactedUrl(url) + QLatin1Char(')');
}

void requireHttpScheme(const QUrl &url, int status = 0)
{
    const QString scheme = url.scheme().toLower();
    if ((scheme == QLatin1String("http") || scheme == QLatin1String("https")) && url.isValid() && !url.host().isEmpty())
        return;
    // Only the scheme is named: the rest of a URL we cannot parse may be anything.
    throw HttpError(HttpErrorKind::UnsupportedScheme,
                    QStringLiteral("Only http and https URLs can be fetched (scheme \"%1\")").arg(scheme), status,
                    QNetworkReply::ProtocolUnknownError);
}

HttpError closedError(int status)
{
    return HttpError(HttpErrorKind::Closed, QStringLiteral("HTTP request failed. Client is already closed."), status,
                     QNetworkReply::OperationCanceledError);
}

QString hostKey(const QUrl &url)
{
    const bool https = url.scheme().compare(QLatin1String("https"), Qt::CaseInsensitive) == 0;
    return url.host().toLower() + QLatin1Char(':') + QString::number(url.port(https ? 443 : 80));
}

bool isRedirect(int status)
{
    return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

// Codes that Qt sets for an answer whose HTTP status is an error: the answer itself is fine.
bool isStatusCode(QNetworkReply::NetworkError code)
{
    return (code >= QNetworkReply::ContentAccessDenied && code <= QNetworkReply::UnknownContentError
            && code != QNetworkReply::ContentReSendError)
        || (code >= QNetworkReply::InternalServerError && code <= QNetworkReply::UnknownServerError)
        // What Qt calls a 400.
        || code == QNetworkReply::ProtocolInvalidOperationError;
}

HttpError errorFromReply(const QNetworkReply &reply, const QUrl &url, int status)
{
    const QNetworkReply::NetworkError code = reply.error();
    HttpErrorKind kind = HttpErrorKind::Other;
    QString phrase = QStringLiteral("Network error");
    switch (code) {
    case QNetworkReply::ConnectionRefusedError:
        kind = HttpErrorKind::ConnectionRefused, phrase = QStringLiteral("Connection refused");
        break;
    case QNetworkReply::RemoteHostClosedError:
        kind = HttpErrorKind::RemoteClosed, phrase = QStringLiteral("Connection closed by the server");
        break;
    case QNetworkReply::HostNotFoundError:
        kind = HttpErrorKind::HostNotFound, phrase = QStringLiteral("Host not found");
        break;
    case QNetworkReply::TimeoutError:
        kind = HttpErrorKind::RequestTimeout, phrase = QStringLiteral("Request timed out");
        break;
    case QNetworkReply::SslHandshakeFailedError:
        kind = HttpErrorKind::Tls, phrase = QStringLiteral("TLS handshake failed");
        break;
    case QNetworkReply::ProtocolUnknownError:
        kind = HttpErrorKind::UnsupportedScheme, phrase = QStringLiteral("Unsupported scheme");
        break;
    case QNetworkReply::ProtocolInvalidOperationError:
    case QNetworkReply::ProtocolFailure:
        kind = HttpErrorKind::Protocol, phrase = QStringLiteral("Invalid HTTP answer");
        break;
    default:
        break;
    }
    QString message = describe(phrase, url);
    const QString detail = scrubUrlSecrets(reply.errorString(), url);
    if (!detail.isEmpty() && detail != phrase)
        message += QStringLiteral(": ") + detail;
    return HttpError(kind, message, status, code);
}

QNetworkReply *startReply(HttpClientCore &core, HttpCall &call, const QUrl &url, HttpMethod method,
                    const HttpHeaders &headers, const QByteArray &body)
{
    QNetworkRequest request(url);
    // Redirects are ours to follow (hop limit, scheme check, slot per host); cookies are not
    // kept between requests, so a request carries only the headers it was given.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    request.setAttribute(QNetworkRequest::CookieLoadControlAttribute, QNetworkRequest::Manual);
    request.setAttribute(QNetworkRequest::CookieSaveControlAttribute, QNetworkRequest::Manual);

    bool hasAgent = false;
    bool hasEncoding = false;
    for (const auto &[name, value] : headers.fields()) {
        if (HttpHeaders::sameName(name, "Accept-Encoding")) {
            // Qt decodes only what it asked for itself, so with decompression on it asks.
            if (core.options.decompress)
                continue;
            hasEncoding = true;
        }
        if (HttpHeaders::sameName(name, "User-Agent"))
            hasAgent = true;
        request.setRawHeader(name, value);
    }
    if (!hasAgent && !core.options.userAgent.isEmpty())
        request.setRawHeader("User-Agent", core.options.userAgent);
    if (!core.options.decompress && !hasEncoding)
        request.setRawHeader("Accept-Encoding", "identity");
    if (url.scheme().compare(QLatin1String("https"), Qt::CaseInsensitive) == 0)
        request.setSslConfiguration(core.tls);

    QNetworkReply *raw = nullptr;
    switch (method) {
    case HttpMethod::Get: raw = core.nam->get(request); break;
    case HttpMethod::Post: raw = core.nam->post(request, body); break;
    case HttpMethod::Head: raw = core.nam->head(request); break;
    }

    HttpCall *c = &call;
    Clock *clock = core.clock;
    const milliseconds connectLimit = core.options.connectTimeout;
    // A reused keep-alive connection never starts connecting, so it never arms the timer.
    QObject::connect(raw, &QNetworkReply::socketStartedConnecting, c, [c, clock, connectLimit] {
        if (connectLimit.count() > 0)
            arm(*clock, *c, HttpCall::ConnectTimer, connectLimit);
    });
    // The connection is up once the request went out; over TLS, once the handshake is done
    // (HTTP/2 may not report the send of each request).
    const auto connected = [c] {
        disarm(*c, HttpCall::ConnectTimer);
        c->poke();
    };
    QObject::connect(raw, &QNetworkReply::requestSent, c, connected);
    QObject::connect(raw, &QNetworkReply::encrypted, c, connected);
    const auto poke = [c] { c->poke(); };
    QObject::connect(raw, &QNetworkReply::metaDataChanged, c, poke);
    QObject::connect(raw, &QNetworkReply::readyRead, c, poke);
    QObject::connect(raw, &QNetworkReply::finished, c, poke);
    return raw;
}

// Ends the request when it was cancelled, its client closed or one of its deadlines passed.
void throwIfStopped(const HttpCall &call, const QUrl &url, int status)
{
    if (call.cancelled)
        throw CancelledError();
    if (call.closed)
        throw closedError(status);
    if (call.expired[HttpCall::RequestTimer])
        throw HttpError(HttpErrorKind::RequestTimeout, describe(QStringLiteral("Request timed out"), url), status);
    if (call.expired[HttpCall::HeadTimer])
        throw HttpError(HttpErrorKind::RequestTimeout, describe(QStringLiteral("Timed out waiting for the answer"), url));
}

QCoro::Task<void> acquireSlot(HttpClientCore &core, HttpCall &call, const QString &key, const QUrl &url)
{
    if (core.tryAcquire(key))
        co_return;
    call.slotGranted = false;
    core.hosts[key].waiting.push_back(QPointer<HttpCall>(&call));
    struct Withdraw
    {
        HttpClientCore &core;
        HttpCall &call;
        const QString &key;
        bool taken = false;
        ~Withdraw()
        {
            if (!taken)
                core.withdraw(key, call);
        }
    } withdraw{core, call, key};

    while (!call.slotGranted) {
        co_await call.next();
        throwIfStopped(call, url, 0);
    }
    call.slotGranted = false;
    withdraw.taken = true;
}

QCoro::Task<HttpResponse> runRequest(std::shared_ptr<HttpClientCore> core, HttpRequest request)
{
    QUrl url = request.url;
    requireHttpScheme(url);
    if (core->closed)
        throw closedError(0);
    request.cancel.throwIfCancelled();

    const std::unique_ptr<HttpCall, DeleteLater> callOwner(new HttpCall);
    HttpCall &call = *callOwner;
    const CallRegistration registration(*core, call);
    const auto cancelRegistration = request.cancel.onCancel([c = QPointer<HttpCall>(&call)] {
        if (c) {
            c->cancelled = true;
            c->poke();
        }
    });
    Clock &clock = *core->clock;

    const int maxRedirects = request.maxRedirects.value_or(core->options.maxRedirects);
    HttpMethod method = request.method;
    HttpHeaders headers = request.headers;
    QByteArray body = request.body;
    SlotLease lease(*core);
    int redirects = 0;
    bool sent = false;

    for (;;) {
        const QString key = hostKey(url);
        if (!lease.holds(key)) {
            lease.release();
            co_await acquireSlot(*core, call, key, url);
            lease.take(key);
        }
        if (!sent) {
            sent = true;
            if (request.timeout.count() > 0)
                arm(clock, call, HttpCall::RequestTimer, request.timeout);
            if (request.headTimeout.count() > 0)
                arm(clock, call, HttpCall::HeadTimer, request.headTimeout);
        }

        const ReplyHandle reply(startReply(*core, call, url, method, headers, body), call);
        // A streamed body is handed over as it comes; a bounded read buffer makes a slow
        // reader hold the connection back instead of Qt buffering the whole body.
        if (request.onChunk)
            reply->setReadBufferSize(1 << 20);
        HttpResponse response;
        response.url = url;
        response.redirectCount = redirects;
        qint64 received = 0;
        std::int64_t lastActivityMicros = 0;

        for (;;) {
            co_await call.next();
            throwIfStopped(call, url, response.status);
            if (call.expired[HttpCall::ConnectTimer])
                throw HttpError(HttpErrorKind::ConnectTimeout, describe(QStringLiteral("Connection timed out"), url));
            if (call.expired[HttpCall::IdleTimer]) {
                const auto quiet = microseconds(clock.monotonicMicros() - lastActivityMicros);
                if (quiet >= request.idleTimeout)
                    throw HttpError(HttpErrorKind::RequestTimeout, describe(QStringLiteral("Body stalled"), url),
                                    response.status);
                arm(clock, call, HttpCall::IdleTimer, duration_cast<milliseconds>(request.idleTimeout - quiet) + 1ms);
            }

            if (response.status == 0) {
                const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
                if (status.isValid()) {
                    response.status = status.toInt();
                    response.headers = HttpHeaders(reply->rawHeaderPairs());
                    disarm(call, HttpCall::ConnectTimer);
                    if (maxRedirects > 0 && isRedirect(response.status) && response.headers.contains("Location"))
                        break;
                    disarm(call, HttpCall::HeadTimer);
                    if (request.onHead)
                        request.onHead(response);
                    if (request.stopAfterHead) {
                        response.stoppedEarly = true;
                        co_return response;
                    }
                    // A compressed body's length says nothing about the decoded size.
                    if (request.maxBodyBytes >= 0 && !response.headers.contains("Content-Encoding")
                        && response.headers.value("Content-Length").toLongLong() > request.maxBodyBytes) {
                        throw HttpError(HttpErrorKind::BodyTooLarge,
                                        describe(QStringLiteral("Response body too large"), url), response.status);
                    }
                    lastActivityMicros = clock.monotonicMicros();
                    if (request.idleTimeout.count() > 0)
                        arm(clock, call, HttpCall::IdleTimer, request.idleTimeout);
                }
            }

            if (response.status != 0 && reply->bytesAvailable() > 0) {
                const QByteArray chunk = reply->readAll();
                received += chunk.size();
                lastActivityMicros = clock.monotonicMicros();
                if (request.maxBodyBytes >= 0 && received > request.maxBodyBytes)
                    throw HttpError(HttpErrorKind::BodyTooLarge,
                                    describe(QStringLiteral("Response body too large"), url), response.status);
                if (request.onChunk) {
                    if (!request.onChunk(chunk)) {
                        response.stoppedEarly = true;
                        co_return response;
                    }
                    // A reader that takes its time (a slow disk behind it) is not the server
                    // falling quiet: the quiet spell starts once it is ready for more.
                    lastActivityMicros = clock.monotonicMicros();
                } else {
                    response.body += chunk;
                }
            }

            // Everything the reply had is read by now.
            if (reply->isFinished()) {
                const QNetworkReply::NetworkError code = reply->error();
                if (code != QNetworkReply::NoError && !(response.status != 0 && isStatusCode(code)))
                    throw errorFromReply(*reply, url, response.status);
                if (response.status == 0)
                    throw HttpError(HttpErrorKind::Protocol, describe(QStringLiteral("No HTTP status"), url));
                // Qt can end a reply cut off by a reset as if it were complete; a body shorter
                // than its declared length is a closed connection, not an answer.
                if (method != HttpMethod::Head && !response.headers.contains("Content-Encoding")) {
                    bool ok = false;
                    const qint64 declared = response.headers.value("Content-Length").trimmed().toLongLong(&ok);
                    if (ok && received < declared)
                        throw HttpError(HttpErrorKind::RemoteClosed,
                                        describe(QStringLiteral("Connection closed before the whole body arrived"), url),
                                        response.status);
                }
                co_return response;
            }
        }

        // A redirect: work out the next hop before this reply goes.
        if (redirects >= maxRedirects)
            throw HttpError(HttpErrorKind::TooManyRedirects,
                            describe(QStringLiteral("Too many redirects (%1)").arg(maxRedirects), url),
                            response.status);
        const QUrl next = url.resolved(QUrl::fromEncoded(response.headers.value("Location").trimmed()));
        requireHttpScheme(next, response.status);
        const int status = response.status;
        if ((status == 303 && method != HttpMethod::Head) || ((status == 301 || status == 302) && method == HttpMethod::Post)) {
            method = HttpMethod::Get;
            body.clear();
            headers.remove("Content-Type");
            headers.remove("Content-Length");
        }
        // Credentials in a header are meant for the host they were given for.
        if (hostKey(next) != hostKey(url) || next.scheme() != url.scheme())
            headers.remove("Authorization");
        url = next;
        ++redirects;
    }
}

} // namespace
} // namespace detail

HttpClient::HttpClient(HttpClientOptions options, Clock &clock)
    : m_core(std::make_shared<detail::HttpClientCore>(std::move(options), clock))
{
}

HttpClient::~HttpClient()
{
    close();
}

QCoro::Task<HttpResponse> HttpClient::send(HttpRequest request)
{
    Q_ASSERT(QThread::currentThread() == m_core->nam->thread());
    return detail::runRequest(m_core, std::move(request));
}

void HttpClient::close()
{
    m_core->closed = true;
    for (detail::HttpCall *call : m_core->calls) {
        call->closed = true;
        call->poke();
    }
}

bool HttpClient::isClosed() const
{
    return m_core->closed;
}

const HttpClientOptions &HttpClient::options() const
{
    return m_core->options;
}

} // namespace zv
