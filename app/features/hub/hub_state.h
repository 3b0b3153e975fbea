#pragma once

#include "core/async/clock.h"
#include "core/reactive/family.h"
#include "core/reactive/notifier.h"
#include "core/reactive/provider.h"
#include "features/hub/hub_models.h"

#include <QCoroTask>
#include <QHash>
#include <QList>
#include <QString>

#include <chrono>
#include <functional>
#include <memory>

namespace zv {

// The free hub's data, fetched from the maker's service once per process and again only by
// the retry after a failure. UI thread only.

// The clock of the retry timers (tests put a FakeClock here).
extern const Provider<Clock *> hubClockProvider;

// An asynchronous holder whose failure keeps the value of its last success readable beside the
// error (hasError and hasValue together).
template<typename T>
class HubAsyncProvider : public AsyncProvider<T>
{
public:
    HubAsyncProvider(FromDeclaration, detail::DeclPtr decl, detail::KeyPtr key = {})
        : AsyncProvider<T>(FromDeclaration{}, std::move(decl), std::move(key))
    {
    }

    template<typename F>
    static detail::DeclPtr declare(F build, bool family = false)
    {
        return declareKeeping(std::function<QCoro::Task<T>(Ref)>(std::move(build)), family);
    }
    static detail::DeclPtr declareKeeping(std::function<QCoro::Task<T>(Ref)> build, bool family);
};

// The categories: the built-ins merged with the service's, or the built-ins alone while the
// service fails (never an error).
extern const AsyncProvider<QList<HubCat>> hubCategoriesProvider;
// The collections of one category, by slug; an error while the service fails (the value of an
// earlier success stays readable beside it).
extern const Family<QString, HubAsyncProvider<QList<HubCollection>>> hubCategoryProvider;
// The featured collections of the hub's front page.
extern const AsyncProvider<QList<HubFeatured>> hubFeaturedProvider;

// The pager of one collection: 50 videos a page, one request at a time. Made on first read,
// which asks for the first page, and kept for the process.
class HubCollectionNotifier : public Notifier<HubCollectionPage>
{
public:
    HubCollectionNotifier(Ref &ref, qint64 collectionId);
    ~HubCollectionNotifier() override;

    qint64 collectionId() const { return m_id; }
    // Asks for the next page; nothing while one is on its way or after the end. Completes when
    // the page has come or failed.
    QCoro::Task<void> loadMore();

private:
    struct Impl;
    qint64 m_id = 0;
    std::unique_ptr<Impl> m_impl;
};

extern const Family<qint64, NotifierProvider<HubCollectionNotifier>> hubCollectionProvider;

inline constexpr int kHubPageSize = 50;

// 30 s after the first failure of a key, doubling up to 600 s.
std::chrono::seconds hubRetryDelay(int failures);

// Consecutive failed fetches by key ("categories", "featured", "category:" + slug), kept for
// the container's life (the app has one per run, so for the process).
struct HubFailureCounts
{
    QHash<QString, int> byKey;
};
extern const Provider<std::shared_ptr<HubFailureCounts>> hubFailureCountsProvider;

// Counts a failure of `key` and invalidates the holder of `ref` after hubRetryDelay of the new
// count, on hubClockProvider's clock. The timer goes when that holder is rebuilt or disposed.
void hubRetryAfterFailure(const Ref &ref, const QString &key);
// A fetch of `key` answered 200 and parsed whole: its next failure waits 30 s again.
void hubFetchSucceeded(const Ref &ref, const QString &key);

} // namespace zv
