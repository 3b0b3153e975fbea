/*
 * Turns calls for a line's account, categories, lists, details and guide into GET requests on
 * player_api.php, and their answers into models. The public methods pass a shared Core to free
 * coroutines, which build the URL, await getBody and hand its bytes to XtreamAnswerDecoder, on a
 * worker when they are large or a list. In getBody an attempt passes the host guard, then the
 * shared request gate, then the guard once more before it is sent; passing failures are retried
 * after growing waits. Closing marks the shared Core, and a running request checks that mark after
 * its waits.
 */
#include "data/sources/xtream_api.h"

#include "core/async/cancel_token.h"
#include "core/async/clock.h"
#include "core/http/http_client.h"
#include "core/http/http_error.h"
#include "core/http/query_encoding.h"
#include "core/text/stream_url_builder.h"
#include "data/models/parse_helpers.h"
#include "data/sources/credential_scrub.h"
#include "data/sources/xtream_answer_decoder.h"
#include "data/sources/xtream_request_gate.h"

#include <QCoroFuture>
#include <QJsonArray>
#include <QJsonObject>
#include <QLoggingCategory>
#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>
#include <array>
#include <utility>
#include <stdexcept>

Q_LOGGING_CATEGORY(zvXtream, "zv.provider.xtream")

namespace zv {

using namespace std::chrono;

// Held by shared_ptr both here and in the running coroutines, so a request still under way when
// its XtreamApi is destroyed keeps its credentials, its HTTP client and the closed mark alive.
struct XtreamApi::Core
{
    QString base;
    QString username;
    QString password;
    // Not owned. It may go away with its owner once the line is closed, which is why getBody looks
    // at closed before it sleeps on this clock.
    Clock *waitClock = nullptr;
    std::unique_ptr<HttpClient> http;
    // Goes from false to true once, in dispose, and is never set back. It is a plain bool without
    // a lock, so dispose belongs on the thread that runs the request coroutines.
    bool closed = false;

    Clock &waits() const { return waitClock ? *waitClock : ProviderGuard::clock(); }
    // Looked up by base address on each call, so the base must already be normalised when this is
    // first asked.
    std::shared_ptr<HostGuard> guard() const { return ProviderGuard::forBase(base); }
    QString scrub(const QString &text) const { return scrubCredentials(text, username, password); }
};

namespace {

using Core = XtreamApi::Core;
using CorePtr = std::shared_ptr<Core>;

// Indexed by the attempt that has just failed: 500 ms after attempt 0, 2 s after attempt 1, 8 s
// after attempt 2. If maxRetries grows without new entries here, the added ones are filled with
// zero and those retries follow at once.
constexpr std::array<milliseconds, XtreamApi::maxRetries> retryWaits{500ms, 2000ms, 8000ms};

// The same words getBody forms from its "HTTP client error: " prefix and httpFailureText(Closed),
// so a close reads alike whether it is noticed here or reported by the HTTP client.
const QString &closedMessage()
{
    static const QString text = QStringLiteral("HTTP client error: HTTP request failed. Client is already closed.");
    return text;
}

XtreamException closedError()
{
    return XtreamException(XtreamErrorKind::network, closedMessage());
}

// The user-facing text of a transport failure, from its kind alone: the platform's own text
// may quote the request URL with the line's credentials.
QString httpFailureText(HttpErrorKind kind)
{
    // Has no default branch, so a compiler that warns about unhandled enum values points here when
    // a kind is added. Other leaves the switch and gets the general text below.
    switch (kind) {
    case HttpErrorKind::ConnectTimeout: return QStringLiteral("Connection timed out");
    case HttpErrorKind::RequestTimeout: return QStringLiteral("Request timed out");
    case HttpErrorKind::ConnectionRefused: return QStringLiteral("Connection refused");
    case HttpErrorKind::HostNotFound: return QStringLiteral("Failed host lookup");
    case HttpErrorKind::RemoteClosed: return QStringLiteral("Connection reset by the provider");
    case HttpErrorKind::Tls: return QStringLiteral("Secure connection failed");
    case HttpErrorKind::TooManyRedirects: return QStringLiteral("Too many redirects");
    case HttpErrorKind::UnsupportedScheme: return QStringLiteral("Unsupported address");
    case HttpErrorKind::BodyTooLarge: return QStringLiteral("Answer too large");
    case HttpErrorKind::Closed: return QStringLiteral("HTTP request failed. Client is already closed.");
    case HttpErrorKind::Protocol: return QStringLiteral("Invalid HTTP answer");
    case HttpErrorKind::Other: break;
    }
    return QStringLiteral("Connection failed");
}

// The HTTP error again with its text scrubbed, to travel as a cause.
std::exception_ptr scrubbedCause(const Core &core, const HttpError &error)
{
    // Only the text changes. Kind, status and network error are carried over, so isNoAnswer judges
    // the copy as it would the first error.
    return std::make_exception_ptr(
        HttpError(error.kind(), core.scrub(error.message()), error.status(), error.networkError()));
}

// The exception's own type is given up here: only its what() text survives, scrubbed, as a
// runtime_error.
std::exception_ptr scrubbedCause(const Core &core, const std::exception &error)
{
    return std::make_exception_ptr(std::runtime_error(core.scrub(QString::fromUtf8(error.what())).toStdString()));
}

// The XtreamException text for a log line, or a null string for another type. The pointer must not
// be null, since rethrowing a null exception_ptr is undefined.
QString xtreamMessageOf(const std::exception_ptr &error)
{
    try {
        std::rethrow_exception(error);
    } catch (const XtreamException &e) {
        return e.message();
    } catch (...) {
    }
    return {};
}

// Gives the gate slot back on every way out of an attempt.
class GateSlot
{
public:
    // Takes no slot itself: gate.acquire() must have been awaited first, or the destructor would
    // give back a slot that was never held.
    explicit GateSlot(XtreamRequestGate &gate) : m_gate(gate) {}
    GateSlot(const GateSlot &) = delete;
    GateSlot &operator=(const GateSlot &) = delete;
    ~GateSlot() { release(); }
    // May be called early and more than once. The flag makes sure the destructor does not return
    // the same slot a second time, which would let one request too many through the gate.
    void release()
    {
        if (m_held)
            m_gate.release();
        m_held = false;
    }

private:
    XtreamRequestGate &m_gate;
    bool m_held = true;
};

// A 200 answer as it arrived. The attempt gathers the body into one buffer as the network's
// chunks come, so a large answer is never held twice (chunks and their join), and the page
// faults of the buffer are spread over the chunks instead of one visible stall.
struct PanelAnswer
{
    QByteArray contentType;
    QList<QByteArray> chunks;
    // Must be the sum of the chunk lengths: takeBody reserves by it, and getJson chooses between
    // decoding inline and on a worker by it.
    qsizetype size = 0;

    bool blank() const
    {
        // With no chunks at all, all_of is true, so an answer without a body counts as blank.
        return std::all_of(chunks.begin(), chunks.end(), [](const QByteArray &c) { return XtreamAnswerDecoder::isBlank(c); });
    }
    // The whole body; the pieces are let go as they are joined, so a large answer is not held twice.
    QByteArray takeBody()
    {
        // Empties the answer, so this works once: a second call would return an empty array while
        // size still holds the old total.
        QList<QByteArray> pieces = std::exchange(chunks, {});
        // A single piece is returned by sharing its buffer, with no copy. getBody delivers one
        // piece or none, so this is the path a non-empty answer from it takes.
        if (pieces.size() == 1)
            return pieces.front();
        QByteArray out;
        out.reserve(size);
        // Each piece is moved out to a temporary that dies after the append, so the memory of the
        // joined pieces is freed along the way.
        for (QByteArray &piece : pieces)
            out += std::exchange(piece, {});
        return out;
    }
};

// What the network hooks share with the attempt; they may outlive the awaiting frame.
struct AttemptState
{
    GuardTicket ticket;
    // Set by onHead as soon as a status line comes in, even if the transfer fails later.
    bool statusArrived = false;
    QByteArray body;
};

// A status line outranks the outcome passed in: if the head arrived and the connection was then
// reset, getBody passes noAnswer but the guard is told answered, because the host did reply.
void finishAttempt(AttemptState &attempt, GuardOutcome outcome)
{
    attempt.ticket.finish(attempt.statusArrived ? GuardOutcome::answered : outcome);
}

void logNotSent(const HostGuard &guard, int attempt, const QString &reason)
{
    // Names the host by the guard's label and not by the request URL, whose query holds the
    // username and password.
    qCDebug(zvXtream).noquote() << QStringLiteral("XTREAM retry %1/%2 not sent to %3 — %4")
                                       .arg(attempt)
                                       .arg(XtreamApi::maxRetries)
                                       .arg(guard.label(), reason);
}

// A retry of background work takes a slot of the host's hourly allowance first.
QCoro::Task<void> backgroundRetrySlot(std::shared_ptr<HostGuard> guard, QString username, bool walker)
{
    // Asked before reserving, so a retry the guard already blocks takes nothing from the
    // allowance.
    if (const auto block = guard->backgroundBlock(username, walker, BudgetCheck::include))
        throw ProviderPausedException::of(*block);
    // Three results: no value means the allowance is spent and the retry is refused, zero means go
    // now, and a positive value is how long the reserved slot has to be waited for.
    const std::optional<microseconds> wait = guard->budget().reserve(guard->now(), walker);
    if (!wait)
        throw ProviderPausedException::of(walker ? GuardBlock::walkBudgetSpent : GuardBlock::backgroundBudgetSpent);
    if (*wait > microseconds::zero()) {
        auto sleeping = guard->clock().sleep(*wait);
        co_await std::move(sleeping);
    }
}

// Every awaited task below is made into a named local first: GCC 12 destroys temporaries of a
// co_await expression (arguments, lambdas) twice.

// One request with its retries: the 200 answer, or the failure that ends it.
QCoro::Task<PanelAnswer> getBody(CorePtr core, QUrl url, milliseconds timeout, RequestContext context)
{
    // Checked before the guard is asked, so a closed line takes neither a ticket nor a gate slot.
    if (core->closed)
        throw closedError();

    const bool background = context.background();
    const bool walker = context.walker;
    const std::shared_ptr<HostGuard> guard = core->guard();
    XtreamRequestGate &gate = XtreamRequestGate::shared();
    // The failure of the latest attempt that was really sent. When a later retry is refused or the
    // line closes, this is what the caller gets, so it learns why the provider failed and not
    // merely that a retry was held back.
    std::exception_ptr last;

    // One first try plus maxRetries retries, hence the <=.
    for (int attempt = 0; attempt <= XtreamApi::maxRetries; ++attempt) {
        // A new state for each attempt: a late hook of an earlier request still holds its own
        // state and cannot add bytes to the body of the current one.
        auto state = std::make_shared<AttemptState>();

        // With no earlier failure to report, a guard refusal of the first attempt is itself the
        // caller's error.
        if (attempt == 0) {
            try {
                auto admission = guard->admit(core->username, context, Attempt::first);
                state->ticket = co_await std::move(admission);
            } catch (const GuardBlocked &blocked) {
                std::rethrow_exception(guardRefusal(blocked.block()));
            }
        } else {
            // Gathers a refusal from either the allowance or the guard, so both end the same way
            // below: logged, then replaced by the earlier failure.
            std::exception_ptr refusal;
            try {
                // Only background retries draw on the allowance; a retry the user is waiting for
                // goes straight to the guard.
                if (background) {
                    auto slot = backgroundRetrySlot(guard, core->username, walker);
                    co_await std::move(slot);
                }
                auto admission = guard->admit(core->username, context, Attempt::retry);
                state->ticket = co_await std::move(admission);
            } catch (const GuardBlocked &blocked) {
                refusal = guardRefusal(blocked.block());
            } catch (const XtreamException &) {
                refusal = std::current_exception();
            }
            if (refusal) {
                logNotSent(*guard, attempt, xtreamMessageOf(refusal));
                std::rethrow_exception(last);
            }
        }

        // The wait here has no bound of its own and the request holds its ticket meanwhile. Both
        // the line and the guard's view of the host may change before a slot comes free, so both
        // are checked again below.
        auto acquiring = gate.acquire();
        co_await std::move(acquiring);
        // Declared right after the acquire, so from here on a return, a throw or a retry gives the
        // slot back.
        GateSlot slot(gate);

        // The line was closed while this request queued. Nothing was sent, so the ticket ends as
        // neutral and says nothing about the host.
        if (core->closed) {
            state->ticket.finish(GuardOutcome::neutral);
            slot.release();
            if (last)
                std::rethrow_exception(last);
            throw closedError();
        }

        // The last word of the guard before sending. A value means the host was blocked after
        // admission, for instance while this request stood at the gate.
        auto confirming = state->ticket.confirm();
        const std::optional<GuardBlock> block = co_await std::move(confirming);
        if (block) {
            slot.release();
            const std::exception_ptr refusal = guardRefusal(*block);
            // The same rule as for a refused admission: a retry reports the earlier failure, a
            // first attempt the refusal.
            if (last) {
                logNotSent(*guard, attempt, xtreamMessageOf(refusal));
                std::rethrow_exception(last);
            }
            std::rethrow_exception(refusal);
        }

        // Built anew for each attempt because send takes it by move.
        HttpRequest request;
        request.url = url;
        request.timeout = timeout;
        request.maxBodyBytes = XtreamApi::maxAnswerBytes;
        // Both hooks capture the shared state by value and nothing from this frame, so they stay
        // valid if the network calls them after the coroutine has ended.
        request.onHead = [state](const HttpHead &head) {
            state->statusArrived = true;
            // Passed on when the head arrives, so the guard learns of the status and any
            // Retry-After without waiting for the body.
            state->ticket.onStatusLine(head.status, head.headers.value("retry-after"));
            // The declared length is only a hint for reserving. A missing, unreadable, negative or
            // over-limit length, or a status other than 200, skips the reserve, and the body grows
            // as chunks come. The upper bound keeps a header alone from causing a huge allocation.
            bool known = false;
            const qint64 length = head.headers.value("Content-Length").toLongLong(&known);
            if (head.status == 200 && known && length > 0 && length <= XtreamApi::maxAnswerBytes)
                state->body.reserve(qsizetype(length));
        };
        request.onChunk = [state](const QByteArray &chunk) {
            // Without a reserve, the first chunk is taken over by sharing, with no copy. If a
            // length was reserved, capacity is already large enough and the chunk is appended;
            // assigning it would throw the reserved buffer away.
            if (state->body.isEmpty() && state->body.capacity() < chunk.size())
                state->body = chunk;
            else
                state->body.append(chunk);
            return true;
        };

        std::exception_ptr failure;
        bool isFinal = false;
        // Stays neutral unless the failure shows that the host could not be reached; finishAttempt
        // may still turn it into answered.
        GuardOutcome outcome = GuardOutcome::neutral;
        try {
            auto sending = core->http->send(std::move(request));
            HttpResponse response = co_await std::move(sending);
            const int status = response.status;
            if (status == 200) {
                // Ticket and slot are given back before the answer is returned, so decoding a
                // large list does not keep other requests waiting at the gate.
                finishAttempt(*state, GuardOutcome::neutral);
                slot.release();
                // Read before the exchange below empties the body. An empty body gives an answer
                // with no chunks and size 0, which is a success here; the callers decide what a
                // blank answer means.
                const qsizetype size = state->body.size();
                QList<QByteArray> whole;
                if (size > 0)
                    whole.append(std::exchange(state->body, {}));
                PanelAnswer answer{response.headers.value("Content-Type"), std::move(whole), size};
                co_return answer;
            }
            // Only this branch of the status checks leaves isFinal false: a 5xx is retried, while
            // a 401, a 404 or a 429 ends the request at once, as does a 204 or a 3xx that reaches
            // this point.
            if (status >= 500) {
                failure = std::make_exception_ptr(
                    XtreamException(XtreamErrorKind::providerDown, QStringLiteral("Server error %1").arg(status)));
            } else if (status == 401 || status == 403) {
                failure = std::make_exception_ptr(
                    XtreamException(XtreamErrorKind::auth, QStringLiteral("Unauthorized (HTTP 401/403)")));
                isFinal = true;
            } else if (status >= 400) {
                failure = std::make_exception_ptr(XtreamException(
                    XtreamErrorKind::refused, QStringLiteral("Provider refused the line (HTTP %1)").arg(status)));
                isFinal = true;
            } else {
                failure = std::make_exception_ptr(
                    XtreamException(XtreamErrorKind::unknown, QStringLiteral("Unexpected HTTP %1").arg(status)));
                isFinal = true;
            }
        } catch (const HttpError &error) {
            const std::exception_ptr cause = scrubbedCause(*core, error);
            // The order matters: an answer over the limit counts as a parse failure even on a
            // closed line, and the closed check comes before the retryable kinds so that a shut
            // line is not tried again.
            if (error.kind() == HttpErrorKind::BodyTooLarge) {
                failure = std::make_exception_ptr(
                    XtreamException(XtreamErrorKind::parse, QStringLiteral("Answer too large"), cause));
                isFinal = true;
            } else if (core->closed || error.kind() == HttpErrorKind::Closed) {
                failure = std::make_exception_ptr(XtreamException(
                    XtreamErrorKind::network, QStringLiteral("HTTP client error: ") + httpFailureText(error.kind()), cause));
                isFinal = true;
            } else if (error.kind() == HttpErrorKind::RequestTimeout) {
                // Retried, but the outcome stays neutral: a slow answer is no proof that the host
                // is down.
                failure = std::make_exception_ptr(
                    XtreamException(XtreamErrorKind::network, QStringLiteral("Request timed out"), cause));
            } else {
                failure = std::make_exception_ptr(XtreamException(
                    XtreamErrorKind::network, QStringLiteral("HTTP client error: ") + httpFailureText(error.kind()), cause));
                if (XtreamApi::isNoAnswer(error))
                    outcome = GuardOutcome::noAnswer;
            }
        } catch (const std::exception &error) {
            // Whatever else was thrown is treated as a network failure and retried, unless the
            // line has closed.
            failure = std::make_exception_ptr(
                XtreamException(XtreamErrorKind::network, QStringLiteral("Network error"), scrubbedCause(*core, error)));
            isFinal = core->closed;
        }

        // Both are given up before the wait below, so a request sleeping between attempts holds no
        // gate slot and no open ticket.
        finishAttempt(*state, outcome);
        slot.release();
        if (isFinal)
            std::rethrow_exception(failure);
        last = failure;

        // A closed line's clock may be gone with its owner: no wait on it.
        if (core->closed)
            std::rethrow_exception(last);
        // After the last attempt there is nothing to wait for; the loop ends and the failure is
        // thrown below.
        if (attempt < XtreamApi::maxRetries) {
            const milliseconds wait = retryWaits[static_cast<std::size_t>(attempt)];
            qCDebug(zvXtream).noquote() << QStringLiteral("XTREAM retry %1/%2 after %3 — waiting %4ms")
                                               .arg(attempt + 1)
                                               .arg(XtreamApi::maxRetries)
                                               .arg(xtreamMessageOf(last))
                                               .arg(wait.count());
            auto waiting = core->waits().sleep(wait);
            co_await std::move(waiting);
            // The line may have been closed during the sleep; the next pass would otherwise ask
            // the guard and the gate for nothing.
            if (core->closed)
                std::rethrow_exception(last);
        }
    }

    // A pass that reaches the end of the loop has set last, so the plain error after this covers
    // only the case where no pass ran.
    if (last)
        std::rethrow_exception(last);
    throw XtreamException(XtreamErrorKind::network, QStringLiteral("Network error"));
}

// Credentials come first, then the action if there is one, then the call's own items. For
// get_vod_info with id 7 the order is username, password, action, vod_id; signing in passes an
// empty action and sends the credentials alone. The result holds the password, so it must not be
// logged.
QUrl requestUrl(const Core &core, const QString &action, const QueryItems &own)
{
    QueryItems items{{QStringLiteral("username"), core.username}, {QStringLiteral("password"), core.password}};
    if (!action.isEmpty())
        items.append({QStringLiteral("action"), action});
    items.append(own);
    return withQuery(QUrl(core.base + QStringLiteral("/player_api.php")), items);
}

// No category leaves the parameter out. A present but empty string is still sent as category_id
// with no value, which is a different request.
QueryItems categoryQuery(const std::optional<QString> &categoryId)
{
    if (!categoryId)
        return {};
    return {{QStringLiteral("category_id"), *categoryId}};
}

// A decode on a worker of its own; the result (or the failure) comes back to the caller.
template<typename T>
struct WorkerOutcome
{
    // Built empty before the work runs, so T needs a default constructor.
    T value{};
    std::exception_ptr error;
};

// The work is moved to a pool thread and must own all it uses, with no references into the calling
// frame. A failure travels back as a value and is rethrown on the awaiting side with its type
// intact, so callers see the same XtreamException as from an inline decode.
template<typename T, typename Work>
QCoro::Task<T> onWorker(Work work)
{
    QFuture<WorkerOutcome<T>> future = QtConcurrent::run([work = std::move(work)]() mutable {
        WorkerOutcome<T> out;
        try {
            out.value = work();
        } catch (...) {
            out.error = std::current_exception();
        }
        return out;
    });
    WorkerOutcome<T> out = co_await std::move(future);
    if (out.error)
        std::rethrow_exception(out.error);
    co_return std::move(out.value);
}

// Small answers are decoded where the caller runs, which saves the trip to a worker; larger ones
// go to the pool so that parsing does not hold up the calling thread.
QCoro::Task<QJsonValue> getJson(CorePtr core, QUrl url, RequestContext context)
{
    auto getting = getBody(core, std::move(url), XtreamApi::requestTimeout, std::move(context));
    PanelAnswer answer = co_await std::move(getting);
    // Bytes bound characters from above, so a body this short is within the inline limit.
    if (answer.size <= XtreamApi::inlineJsonLimit)
        co_return XtreamAnswerDecoder::json(answer.takeBody(), answer.contentType);
    // The answer is moved in and its body taken inside the lambda, so the joining of pieces also
    // happens on the worker.
    auto work = [answer = std::move(answer)]() mutable {
        const QByteArray body = answer.takeBody();
        return XtreamAnswerDecoder::json(body, answer.contentType);
    };
    auto decoding = onWorker<QJsonValue>(std::move(work));
    QJsonValue value = co_await std::move(decoding);
    co_return value;
}

// Matches the decoder's static list functions, so getList needs no knowledge of which list it
// reads.
template<typename Model>
using ListDecode = QList<Model> (*)(const QByteArray &, QByteArrayView);

// Uses the list timeout in place of the request timeout, and decodes on a worker whatever the size
// of a non-blank body.
template<typename Model>
QCoro::Task<QList<Model>> getList(CorePtr core, QUrl url, RequestContext context, ListDecode<Model> decode)
{
    auto getting = getBody(core, std::move(url), XtreamApi::listTimeout, std::move(context));
    PanelAnswer answer = co_await std::move(getting);
    // The decoder would also return an empty list for this; deciding here spares the trip to a
    // worker.
    if (answer.blank())
        co_return QList<Model>();
    auto work = [answer = std::move(answer), decode]() mutable {
        const QByteArray body = answer.takeBody();
        return decode(body, answer.contentType);
    };
    auto decoding = onWorker<QList<Model>>(std::move(work));
    QList<Model> models = co_await std::move(decoding);
    co_return models;
}

using ListCheck = XtreamAnswerDecoder::CheckedList (*)(const QByteArray &, QByteArrayView);

// Like getList, but the worker only checks the text and counts its objects. A malformed list
// therefore fails here, before the caller has been given a single model, and the models are made
// later by the decoder's read functions.
QCoro::Task<XtreamAnswerDecoder::CheckedList> getCheckedList(CorePtr core, QUrl url, RequestContext context, ListCheck check)
{
    auto getting = getBody(core, std::move(url), XtreamApi::listTimeout, std::move(context));
    PanelAnswer answer = co_await std::move(getting);
    if (answer.blank())
        co_return XtreamAnswerDecoder::CheckedList{};
    auto work = [answer = std::move(answer), check]() mutable {
        const QByteArray body = answer.takeBody();
        return check(body, answer.contentType);
    };
    auto checking = onWorker<XtreamAnswerDecoder::CheckedList>(std::move(work));
    XtreamAnswerDecoder::CheckedList checked = co_await std::move(checking);
    co_return checked;
}

QCoro::Task<QList<Category>> getCategories(CorePtr core, QString action, RequestContext context)
{
    const QUrl url = requestUrl(*core, action, {});
    auto getting = getJson(core, url, std::move(context));
    const QJsonValue value = co_await std::move(getting);
    // An empty body reads as an empty object, which is no category at all.
    if (value.isObject() && value.toObject().isEmpty())
        co_return QList<Category>();
    // An object that is not empty still goes to parseList; only the empty one is filtered out
    // above.
    co_return parseList(value, [](const QJsonObject &o) { return Category::fromJson(o); });
}

QCoro::Task<QList<EpgProgramme>> getGuide(CorePtr core, QString action, QueryItems own, RequestContext context)
{
    const QUrl url = requestUrl(*core, action, own);
    auto getting = getJson(core, url, std::move(context));
    const QJsonValue value = co_await std::move(getting);
    // A guide that is not an object counts as no programmes, unlike the detail calls below, which
    // fail on it.
    if (!value.isObject())
        co_return QList<EpgProgramme>();
    co_return parseList(value.toObject().value("epg_listings"_key),
                        [](const QJsonObject &o) { return EpgProgramme::fromShortEpgJson(o); });
}

// Checks run from the outside in: shape of the answer, user_info, auth, then status. The first one
// that fails decides the error kind; a blank body, for example, decodes as an empty object, passes
// the shape check and ends as an auth failure for want of user_info.
QCoro::Task<XtreamAccount> authenticateLine(CorePtr core, RequireActive requireActive, RequestContext context)
{
    const QUrl url = requestUrl(*core, {}, {});
    auto getting = getJson(core, url, std::move(context));
    const QJsonValue value = co_await std::move(getting);
    if (!value.isObject())
        throw XtreamException(XtreamErrorKind::parse, QStringLiteral("Malformed authenticate response"));
    const QJsonValue userInfo = value.toObject().value("user_info"_key);
    if (!userInfo.isObject())
        throw XtreamException(XtreamErrorKind::auth, QStringLiteral("Missing user_info — bad credentials"));
    XtreamAccount account(userInfo.toObject());
    // Comes before the status and does not depend on requireActive, so rejected credentials fail
    // even for a caller that accepts inactive lines.
    if (parseInt(account.userInfo().value("auth"_key)) != 1)
        throw XtreamException(XtreamErrorKind::auth, QStringLiteral("Provider rejected the credentials"));
    // Lower-cased so that "Active" and "active" compare alike. A status without readable text
    // becomes empty, which is not active.
    const QString status = parseString(account.userInfo().value("status"_key)).value_or(QString()).toLower();
    // With RequireActive::no an expired or disabled line is returned as an account, and the caller
    // reads the status from it.
    if (status == QLatin1String("active") || requireActive == RequireActive::no)
        co_return account;
    if (status == QLatin1String("expired"))
        throw XtreamException(XtreamErrorKind::expired, QStringLiteral("Provider line has expired"));
    throw XtreamException(XtreamErrorKind::disabled, QStringLiteral("Provider line is ") + status);
}

QCoro::Task<Series> seriesInfo(CorePtr core, QString seriesId, RequestContext context)
{
    const QUrl url = requestUrl(*core, QStringLiteral("get_series_info"), {{QStringLiteral("series_id"), seriesId}});
    auto getting = getJson(core, url, std::move(context));
    const QJsonValue value = co_await std::move(getting);
    if (!value.isObject())
        throw XtreamException(XtreamErrorKind::parse, QStringLiteral("Malformed get_series_info response"));
    // The id asked for is passed along beside the answer; the film call below gives its model the
    // answer alone.
    co_return Series::fromInfo(value.toObject(), seriesId);
}

QCoro::Task<Movie> vodInfo(CorePtr core, QString vodId, RequestContext context)
{
    const QUrl url = requestUrl(*core, QStringLiteral("get_vod_info"), {{QStringLiteral("vod_id"), vodId}});
    auto getting = getJson(core, url, std::move(context));
    const QJsonValue value = co_await std::move(getting);
    // Read as an empty object, a list or a bare value would be cached as a blank film.
    if (!value.isObject())
        throw XtreamException(XtreamErrorKind::parse, QStringLiteral("Malformed get_vod_info response"));
    co_return Movie::fromInfo(value.toObject());
}

} // namespace

XtreamApi::XtreamApi(const QString &baseUrl, QString username, QString password, XtreamApiOptions options)
    : m_core(std::make_shared<Core>())
{
    // Set before anything asks for the guard, which is found by this text.
    m_core->base = StreamUrlBuilder::normaliseBase(baseUrl);
    m_core->username = std::move(username);
    m_core->password = std::move(password);
    // Two clocks with separate jobs: this one times the waits between retries and may be null,
    // while timeoutClock below goes to the HTTP client and falls back to the system clock.
    m_core->waitClock = options.clock;

    HttpClientOptions http;
    http.connectTimeout = connectTimeout;
    http.maxConnectionsPerHost = maxConnectionsPerHost;
    http.extraCaCertificates = std::move(options.extraCaCertificates);
    m_core->http = std::make_unique<HttpClient>(std::move(http), options.timeoutClock ? *options.timeoutClock : systemClock());
}

XtreamApi::~XtreamApi()
{
    // Running requests are not awaited. They hold the Core, so they end on their own with a closed
    // or earlier failure after this object is gone.
    dispose();
}

// These references point into the Core; a caller that may outlive this object needs its own copy.
const QString &XtreamApi::baseUrl() const { return m_core->base; }
const QString &XtreamApi::username() const { return m_core->username; }
const QString &XtreamApi::password() const { return m_core->password; }
std::shared_ptr<HostGuard> XtreamApi::guard() const { return m_core->guard(); }

QCoro::Task<XtreamAccount> XtreamApi::authenticate(RequireActive requireActive, RequestContext context)
{
    // Passes the shared Core and not this, as the calls below do, so the returned task does not
    // depend on the XtreamApi staying alive.
    return authenticateLine(m_core, requireActive, std::move(context));
}

QCoro::Task<QList<Category>> XtreamApi::getLiveCategories(RequestContext context)
{
    return getCategories(m_core, QStringLiteral("get_live_categories"), std::move(context));
}

QCoro::Task<QList<Category>> XtreamApi::getVodCategories(RequestContext context)
{
    return getCategories(m_core, QStringLiteral("get_vod_categories"), std::move(context));
}

QCoro::Task<QList<Category>> XtreamApi::getSeriesCategories(RequestContext context)
{
    return getCategories(m_core, QStringLiteral("get_series_categories"), std::move(context));
}

QCoro::Task<QList<LiveChannel>> XtreamApi::getLiveStreams(std::optional<QString> categoryId, RequestContext context)
{
    // The model type, the action and the decoder function have to name the same list; the compiler
    // ties only the model to the decoder, not the action.
    return getList<LiveChannel>(m_core, requestUrl(*m_core, QStringLiteral("get_live_streams"), categoryQuery(categoryId)),
                                std::move(context), &XtreamAnswerDecoder::liveStreams);
}

QCoro::Task<QList<Movie>> XtreamApi::getVodStreams(std::optional<QString> categoryId, RequestContext context)
{
    return getList<Movie>(m_core, requestUrl(*m_core, QStringLiteral("get_vod_streams"), categoryQuery(categoryId)),
                          std::move(context), &XtreamAnswerDecoder::vodStreams);
}

QCoro::Task<QList<Series>> XtreamApi::getSeries(std::optional<QString> categoryId, RequestContext context)
{
    return getList<Series>(m_core, requestUrl(*m_core, QStringLiteral("get_series"), categoryQuery(categoryId)),
                           std::move(context), &XtreamAnswerDecoder::series);
}

// Sends the same request as getLiveStreams. The CheckedList does not record which list it holds,
// so the caller must give it to the matching reader, here readLiveStreams.
QCoro::Task<XtreamAnswerDecoder::CheckedList> XtreamApi::getLiveStreamsChecked(std::optional<QString> categoryId,
                                                                             RequestContext context)
{
    return getCheckedList(m_core, requestUrl(*m_core, QStringLiteral("get_live_streams"), categoryQuery(categoryId)),
                          std::move(context), &XtreamAnswerDecoder::checkLiveStreams);
}

QCoro::Task<XtreamAnswerDecoder::CheckedList> XtreamApi::getVodStreamsChecked(std::optional<QString> categoryId,
                                                                            RequestContext context)
{
    return getCheckedList(m_core, requestUrl(*m_core, QStringLiteral("get_vod_streams"), categoryQuery(categoryId)),
                          std::move(context), &XtreamAnswerDecoder::checkVodStreams);
}

QCoro::Task<XtreamAnswerDecoder::CheckedList> XtreamApi::getSeriesChecked(std::optional<QString> categoryId, RequestContext context)
{
    return getCheckedList(m_core, requestUrl(*m_core, QStringLiteral("get_series"), categoryQuery(categoryId)),
                          std::move(context), &XtreamAnswerDecoder::checkSeries);
}

QCoro::Task<Series> XtreamApi::getSeriesInfo(QString seriesId, RequestContext context)
{
    return seriesInfo(m_core, std::move(seriesId), std::move(context));
}

QCoro::Task<Movie> XtreamApi::getVodInfo(QString vodId, RequestContext context)
{
    return vodInfo(m_core, std::move(vodId), std::move(context));
}

QCoro::Task<QList<EpgProgramme>> XtreamApi::getShortEpg(QString streamId, RequestContext context)
{
    // The limit of 6 is only asked of the panel; a longer answer is not cut down here.
    return getGuide(m_core, QStringLiteral("get_short_epg"),
                    {{QStringLiteral("stream_id"), streamId}, {QStringLiteral("limit"), QStringLiteral("6")}},
                    std::move(context));
}

QCoro::Task<QList<EpgProgramme>> XtreamApi::getSimpleDataTable(QString streamId, RequestContext context)
{
    return getGuide(m_core, QStringLiteral("get_simple_data_table"), {{QStringLiteral("stream_id"), streamId}},
                    std::move(context));
}

// Asks the guard and reserves nothing, so it can be called freely before starting background work.
// The budget argument says whether a spent allowance counts as a pause.
std::optional<ProviderPausedException> XtreamApi::backgroundPause(BudgetCheck budget, bool walker) const
{
    if (const auto block = m_core->guard()->backgroundBlock(m_core->username, walker, budget))
        return ProviderPausedException::of(*block);
    return std::nullopt;
}

std::chrono::microseconds XtreamApi::backgroundResumeIn() const
{
    return m_core->guard()->backgroundResumeIn(m_core->username);
}

void XtreamApi::dispose()
{
    if (m_core->closed)
        return;
    // Set before the client is closed, so a request that fails because of the close already sees
    // the mark and ends instead of retrying.
    m_core->closed = true;
    m_core->http->close();
}

bool XtreamApi::isClosed() const
{
    return m_core->closed;
}

// Says whether a failure means the host itself could not be reached. A request timeout is not
// among these kinds, and an exception that is not an HttpError, such as an XtreamException
// wrapping one, gives false because causes are not searched.
bool XtreamApi::isNoAnswer(const std::exception &error)
{
    const auto *http = dynamic_cast<const HttpError *>(&error);
    if (!http)
        return false;
    switch (http->kind()) {
    case HttpErrorKind::ConnectionRefused:
    case HttpErrorKind::RemoteClosed:
    case HttpErrorKind::ConnectTimeout:
        return true;
    default:
        // Qt reports "no route to host" and "network is unreachable" with one code, so a
        // socket failure without a better name is not counted against the provider.
        return false;
    }
}

bool XtreamApi::isNoAnswer(const std::exception_ptr &error)
{
    // Needed first, as rethrowing a null exception_ptr is undefined.
    if (!error)
        return false;
    try {
        std::rethrow_exception(error);
    } catch (const std::exception &e) {
        return isNoAnswer(e);
    } catch (...) {
    }
    return false;
}

std::optional<std::chrono::microseconds> XtreamApi::retryAfter(QByteArrayView value)
{
    // The current time is needed because Retry-After may hold a date as well as a number of
    // seconds; the overload below takes the time from a given clock.
    return parseRetryAfter(value, systemClock().nowMs());
}

std::optional<std::chrono::microseconds> XtreamApi::retryAfter(QByteArrayView value, const Clock &clock)
{
    return parseRetryAfter(value, clock.nowMs());
}

// Counts the slots taken from the gate that all XtreamApi objects share, not the requests of one
// line. A slot is held from the acquire on, so a request still being confirmed by the guard is
// included.
int XtreamApi::requestsInFlight()
{
    return gateSlots - XtreamRequestGate::shared().freeSlots();
}

int XtreamApi::requestsWaitingAtGate()
{
    return XtreamRequestGate::shared().waiting();
}

} // namespace zv
