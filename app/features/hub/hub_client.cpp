/*
 * Builds the hub service's URLs and fetches them. The public request methods only make an address
 * and hand it to get, the one place that sends, limits the time and cancels. Responses are
 * returned as received; neither status nor body is looked at here.
 */
#include "features/hub/hub_client.h"

#include "core/async/timeout.h"
#include "core/crash/maker_service_base.h"
#include "core/http/query_encoding.h"
#include "core/reactive/ref.h"
#include "features/hub/hub_state.h"

#include <optional>

namespace zv {

namespace {

QUrl hubServiceUrl()
{
    return makerServiceUrl(QStringLiteral("/api/hub.php"));
}

} // namespace

HubClient::HubClient(Clock &clock) : m_clock(clock), m_http(HttpClientOptions{}, clock) {}

QUrl HubClient::categoriesUrl()
{
    return withQuery(hubServiceUrl(), {{QStringLiteral("categories"), QStringLiteral("1")}});
}

QUrl HubClient::categoryUrl(const QString &slug)
{
    return withQuery(hubServiceUrl(), {{QStringLiteral("category"), slug}});
}

QUrl HubClient::featuredUrl()
{
    return hubServiceUrl();
}

QUrl HubClient::pageUrl(qint64 collectionId, int offset, int limit)
{
    return withQuery(hubServiceUrl(), {{QStringLiteral("collection"), QString::number(collectionId)},
                                {QStringLiteral("offset"), QString::number(offset)},
                                {QStringLiteral("limit"), QString::number(limit)}});
}

QCoro::Task<HttpResponse> HubClient::categories()
{
    return get(categoriesUrl());
}

// Not a coroutine itself: the URL is built before the call returns, so the slug needn't outlive it
// while the task runs.
QCoro::Task<HttpResponse> HubClient::category(const QString &slug)
{
    return get(categoryUrl(slug));
}

QCoro::Task<HttpResponse> HubClient::featured()
{
    return get(featuredUrl());
}

QCoro::Task<HttpResponse> HubClient::page(qint64 collectionId, int offset, int limit)
{
    return get(pageUrl(collectionId, offset, limit));
}

// Takes the URL by value so that the coroutine frame owns it, whatever becomes of the caller's
// temporary.
QCoro::Task<HttpResponse> HubClient::get(QUrl url)
{
    HttpRequest request;
    request.url = std::move(url);
    // The limit spans connecting too, so it runs on our clock rather than the request's own.
    // A late answer is dropped; cancelling frees its connection.
    CancelSource cancel;
    // The token has to be set before the request is moved into send; the source stays here for the
    // cancel after a timeout.
    request.cancel = cancel.token();
    bool timedOut = false;
    std::optional<HttpResponse> response;
    try {
        response.emplace(co_await withTimeout(m_http.send(std::move(request)), kTimeout, m_clock));
    } catch (const TimeoutError &) {
        timedOut = true;
    }
    // Other exceptions have already left through the co_await, without this cancel. Past this
    // block response holds a value.
    if (timedOut) {
        cancel.cancel();
        throw TimeoutError("hub.php timed out");
    }
    co_return std::move(*response);
}

// The clock read from hubClockProvider drives both the HTTP client and the limit in get, so the
// two share one time.
const Provider<std::shared_ptr<HubClient>> hubClientProvider =
    Provider<std::shared_ptr<HubClient>>([](Ref &ref) { return std::make_shared<HubClient>(*ref.watch(hubClockProvider)); })
        .named("hubClientProvider");

} // namespace zv
