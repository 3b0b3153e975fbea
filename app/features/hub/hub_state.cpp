/*
 * Fetches the hub's categories, collections and featured list, and keeps them in reactive holders
 * that recover from failures by themselves. Each fetch passes its answer through hubBodyOf and a
 * reader from the models. A failure raises the count for its key and starts a timer that
 * invalidates the holder, which then builds and fetches again; a success clears the count.
 * Categories fall back to the built-ins, while the other two publish the error together with any
 * earlier data. Collection pages work differently: HubCollectionNotifier appends page after page
 * and has no timer, so a failed page waits for the next loadMore call.
 */
#include "features/hub/hub_state.h"

#include "core/async/clock_timer.h"
#include "core/http/http_error.h"
#include "core/reactive/ref.h"
#include "features/hub/hub_client.h"

#include <QLoggingCategory>

#include <algorithm>
#include <exception>
#include <optional>

namespace zv {

namespace {

Q_LOGGING_CATEGORY(lcHubService, "zv.hub", QtWarningMsg)

const QString kCategoriesKey = QStringLiteral("categories");
const QString kFeaturedKey = QStringLiteral("featured");

// The prefix keeps slugs apart from the fixed keys: a category with the slug "featured" counts its
// failures under "category:featured".
QString categoryKey(const QString &slug)
{
    return QStringLiteral("category:") + slug;
}

// A 200 answer's body; any other status is a failure of its own.
QByteArray hubBodyOf(const HttpResponse &response)
{
    if (response.status != 200) {
        const QString message = QStringLiteral("hub.php ") + QString::number(response.status);
        throw HttpError(HttpErrorKind::Other, message, response.status);
    }
    return response.body;
}

template<typename T>
QCoro::Task<void> settleKeepingData(Ref ref, QCoro::Task<T> work)
{
    std::shared_ptr<const AsyncValue<T>> outcome;
    try {
        outcome = std::make_shared<const AsyncValue<T>>(AsyncValue<T>::data(co_await std::move(work)));
    } catch (...) {
        // The new error is published along with the data of the previous value, if there is one,
        // so a failed refresh need not empty what is on screen.
        AsyncValue<T> failed = AsyncValue<T>::failure(std::current_exception(), detail::RefAccess::stack(ref));
        if (const auto *earlier = static_cast<const AsyncValue<T> *>(detail::RefAccess::previous(ref).get()))
            failed = failed.withDataOf(*earlier);
        outcome = std::make_shared<const AsyncValue<T>>(std::move(failed));
    }
    detail::RefAccess::publish(ref, std::move(outcome));
}

} // namespace

template<typename T>
detail::DeclPtr HubAsyncProvider<T>::declareKeeping(std::function<QCoro::Task<T>(Ref)> build, bool family)
{
    return detail::newDeclaration(detail::HolderKind::Async, family, [build = std::move(build)](Ref &ref) {
        detail::publishLoading<T>(ref);
        std::optional<QCoro::Task<T>> work;
        try {
            // A build that is a plain function can throw right here, before there is a task to
            // await; that error is published directly, without earlier data. Errors inside a
            // coroutine surface in settleKeepingData instead.
            work.emplace(build(Ref(ref)));
        } catch (...) {
            detail::publishFailure<T>(ref, std::current_exception());
            return;
        }
        detail::detachTask(settleKeepingData<T>(ref, std::move(*work)), "hub holder");
    });
}

// The member template is defined in this source file, so each result type used elsewhere needs its
// own instantiation here or linking fails.
template class HubAsyncProvider<QList<HubCollection>>;
template class HubAsyncProvider<QList<HubFeatured>>;

std::chrono::seconds hubRetryDelay(int failures)
{
    // Doubles from 30 s: 30, 60, 120, 240, 480, and from the sixth failure on 960 cut to 600.
    // Capping the exponent at 5 keeps the shift in range however many failures there are.
    const int n = std::max(failures, 1);
    return std::min(std::chrono::seconds(30) * (1 << std::min(n - 1, 5)), std::chrono::seconds(600));
}

// The counts live in a holder of their own because a retry rebuilds the failing holder; a count
// kept in there would start over and the delay would stay at 30 s.
const Provider<std::shared_ptr<HubFailureCounts>> hubFailureCountsProvider =
    Provider<std::shared_ptr<HubFailureCounts>>([](Ref &) { return std::make_shared<HubFailureCounts>(); })
        .named("hubFailureCountsProvider");

void hubRetryAfterFailure(const Ref &ref, const QString &key)
{
    // A build that has been replaced must neither raise the count nor plan a retry, as its
    // successor does its own fetch.
    if (!ref.isCurrent())
        return;
    const std::shared_ptr<HubFailureCounts> counts = ref.read(hubFailureCountsProvider);
    const int failures = ++counts->byKey[key];
    const std::chrono::seconds delay = hubRetryDelay(failures);
    qCDebug(lcHubService) << "hub fetch" << key << "failed" << failures << "times; again in" << delay.count() << "s";
    auto timer = std::make_shared<ClockTimer>(*ref.read(hubClockProvider));
    // The timer's own call holds the build's Ref, which only names the holder: nothing is kept
    // alive past the container.
    timer->start(delay, [ref] {
        if (ref.isCurrent())
            ref.invalidateSelf();
    });
    // This closure also keeps the timer alive after the function returns. Cancelling on dispose
    // means that a rebuild for another reason does not leave an old retry pending.
    ref.onDispose([timer] { timer->cancel(); });
}

void hubFetchSucceeded(const Ref &ref, const QString &key)
{
    if (!ref.isCurrent())
        return;
    ref.read(hubFailureCountsProvider)->byKey.remove(key);
}

const Provider<Clock *> hubClockProvider =
    Provider<Clock *>([](Ref &) { return &systemClock(); }).named("hubClockProvider");

const AsyncProvider<QList<HubCat>> hubCategoriesProvider =
    AsyncProvider<QList<HubCat>>([](Ref ref) -> QCoro::Task<QList<HubCat>> {
        const std::shared_ptr<HubClient> client = ref.watch(hubClientProvider);
        std::optional<QList<HubCat>> merged;
        try {
            merged = mergeHubCategories(hubBodyOf(co_await client->categories()));
        } catch (...) {
            qCDebug(lcHubService) << "hub categories:" << describeError(std::current_exception());
        }
        // Because the fallback is returned as ordinary data, the retry has to be planned here;
        // nothing downstream could tell that the fetch failed.
        if (!merged) {
            // The readers never see an error: the built-ins stand in, without groups.
            hubRetryAfterFailure(ref, kCategoriesKey);
            co_return hubBuiltInCats();
        }
        hubFetchSucceeded(ref, kCategoriesKey);
        co_return *merged;
    }).named("hubCategoriesProvider");

namespace {

// Runs a fetch of `key`: counts a failure (and schedules the retry) before letting it through.
template<typename T>
QCoro::Task<T> hubFetch(Ref ref, QString key, QCoro::Task<T> fetch)
{
    std::optional<T> value;
    std::exception_ptr failure;
    try {
        value.emplace(co_await std::move(fetch));
    } catch (...) {
        failure = std::current_exception();
    }
    // The retry is planned before the rethrow, which leaves this coroutine and carries the error
    // to settleKeepingData.
    if (failure) {
        qCDebug(lcHubService) << "hub fetch" << key << "failed:" << describeError(failure);
        hubRetryAfterFailure(ref, key);
        std::rethrow_exception(failure);
    }
    hubFetchSucceeded(ref, key);
    co_return std::move(*value);
}

// Client and slug are taken by value, so the coroutine's frame owns them while the request is
// under way.
QCoro::Task<QList<HubCollection>> fetchHubCategory(std::shared_ptr<HubClient> client, QString slug)
{
    co_return readHubCategoryAnswer(hubBodyOf(co_await client->category(slug)));
}

QCoro::Task<QList<HubFeatured>> fetchHubFeatured(std::shared_ptr<HubClient> client)
{
    co_return readHubFeaturedAnswer(hubBodyOf(co_await client->featured()));
}

} // namespace

const Family<QString, HubAsyncProvider<QList<HubCollection>>> hubCategoryProvider =
    Family<QString, HubAsyncProvider<QList<HubCollection>>>([](Ref ref, QString slug) -> QCoro::Task<QList<HubCollection>> {
        const std::shared_ptr<HubClient> client = ref.watch(hubClientProvider);
        return hubFetch<QList<HubCollection>>(ref, categoryKey(slug), fetchHubCategory(client, slug));
    }).named("hubCategoryProvider");

// Wraps the data-keeping declaration in an ordinary AsyncProvider, so watchers see the usual type
// while failures still settle with the earlier data.
const AsyncProvider<QList<HubFeatured>> hubFeaturedProvider =
    AsyncProvider<QList<HubFeatured>>(FromDeclaration{},
                                      HubAsyncProvider<QList<HubFeatured>>::declare([](Ref ref) -> QCoro::Task<QList<HubFeatured>> {
                                          const std::shared_ptr<HubClient> client = ref.watch(hubClientProvider);
                                          return hubFetch<QList<HubFeatured>>(ref, kFeaturedKey, fetchHubFeatured(client));
                                      }))
        .named("hubFeaturedProvider");

// The pager.

struct HubCollectionNotifier::Impl
{
    std::shared_ptr<HubClient> client;
    bool busy = false;
};

HubCollectionNotifier::HubCollectionNotifier(Ref &ref, qint64 collectionId)
    : Notifier<HubCollectionPage>({}), m_id(collectionId), m_impl(std::make_unique<Impl>())
{
    // The client must be set before loadMore is called: a QCoro task runs at once up to its first
    // suspension, and that part already copies the client.
    m_impl->client = ref.watch(hubClientProvider);
    start(loadMore(), "hub collection page");
}

HubCollectionNotifier::~HubCollectionNotifier() = default;

QCoro::Task<void> HubCollectionNotifier::loadMore()
{
    if (m_impl->busy || state().reachedEnd)
        co_return;
    // Set before setState, so that a listener calling loadMore in response returns at the check
    // above instead of fetching the same page twice.
    m_impl->busy = true;
    setState(state().copyWith(false, true));
    // The notifier may be destroyed during the await. After it, members may only be touched once
    // `alive` has been checked; the local copy of the client keeps that object valid meanwhile.
    const auto alive = lifeCheck();
    const std::shared_ptr<HubClient> client = m_impl->client;
    const int offset = int(state().items.size());

    std::optional<QList<HubItem>> items;
    try {
        items = readHubItemsAnswer(hubBodyOf(co_await client->page(m_id, offset, kHubPageSize)));
    } catch (...) {
        if (alive)
            qCDebug(lcHubService) << "hub collection" << m_id << "offset" << offset << ":" << describeError(std::current_exception());
    }
    if (!alive)
        co_return;
    // Cleared on both outcomes before the state changes, so a listener may ask for the next page
    // straight away.
    m_impl->busy = false;
    if (!items) {
        // Items and reachedEnd stay, so the next call asks the same offset again.
        setState(state().copyWith(true, false));
        co_return;
    }
    HubCollectionPage next;
    next.items = state().items + *items;
    // Only a short page marks the end. If the collection ends exactly on a full page, one more
    // call fetches an empty page and sets the flag. loading and failed return to false through the
    // defaults of `next`.
    next.reachedEnd = items->size() < kHubPageSize;
    setState(std::move(next));
}

const Family<qint64, NotifierProvider<HubCollectionNotifier>> hubCollectionProvider =
    Family<qint64, NotifierProvider<HubCollectionNotifier>>([](Ref &ref, qint64 id) {
        return std::make_unique<HubCollectionNotifier>(ref, id);
    }).named("hubCollectionProvider");

} // namespace zv
