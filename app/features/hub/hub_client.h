#pragma once

#include "core/async/clock.h"
#include "core/http/http_client.h"
#include "core/http/http_response.h"
#include "core/reactive/provider.h"

#include <QCoroTask>
#include <QString>
#include <QUrl>

#include <chrono>
#include <memory>

namespace zv {

// The free hub's one endpoint, "/api/hub.php" of the maker's service, in its four forms. A
// plain GET: no device fields and no headers of our own. Every answer comes back with its
// status as it stands; transport failures and the 20 s limit throw. UI thread only.
class HubClient
{
public:
    static constexpr std::chrono::seconds kTimeout{20};

    explicit HubClient(Clock &clock);

    QCoro::Task<HttpResponse> categories();
    QCoro::Task<HttpResponse> category(const QString &slug);
    QCoro::Task<HttpResponse> featured();
    QCoro::Task<HttpResponse> page(qint64 collectionId, int offset, int limit);

    static QUrl categoriesUrl();
    // The slug goes as one query value, whatever it holds.
    static QUrl categoryUrl(const QString &slug);
    static QUrl featuredUrl();
    static QUrl pageUrl(qint64 collectionId, int offset, int limit);

private:
    QCoro::Task<HttpResponse> get(QUrl url);

    Clock &m_clock;
    HttpClient m_http;
};

// One client for the process, on hubClockProvider's clock.
extern const Provider<std::shared_ptr<HubClient>> hubClientProvider;

} // namespace zv
