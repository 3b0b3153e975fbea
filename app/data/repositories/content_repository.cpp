/*
 * Answers catalogue requests for one provider account from copies in memory and in the database,
 * and asks the provider only when those do not serve. A list request goes through cachedListImpl,
 * which checks memory and lets equal requests share one read, and then cachedListRead, which tries
 * a fresh row, a stale row with a background refresh, the provider, and last a row of any age.
 * Details of a single film or series take a shorter path without memory or sharing. WholeList is
 * the way to walk a very large list on a worker thread, storing it in the same pass. The
 * coroutines share one Impl, which holds the client, pacing, memory and guide ids and can outlive
 * the repository object.
 */
#include "data/repositories/content_repository.h"

#include "core/async/clock.h"
#include "core/error_reporting/capture_silent.h"
#include "data/models/cache_json_writer.h"
#include "data/repositories/content_repository_impl.h"
#include "data/repositories/provider_health.h"

#include <QCoroFuture>
#include <QJsonArray>
#include <QJsonDocument>
#include <QtConcurrent>

Q_LOGGING_CATEGORY(zvContent, "zv.content")

namespace zv {

using namespace std::chrono_literals;
using std::chrono::milliseconds;
using std::chrono::seconds;

// The kind is network and not providerDown, so when this error reaches the list reads below they
// look for a stored copy but do not mark the provider as down.
std::exception_ptr closedClientError()
{
    return std::make_exception_ptr(XtreamException(
        XtreamErrorKind::network, QStringLiteral("HTTP client error: HTTP request failed. Client is already closed.")));
}

namespace {

using Impl = ContentRepository::Impl;
template<typename T>
using ListRequest = ContentRepository::CachedListRequest<T>;

// Text that is malformed or not an array gives nullopt, which callers treat as having no copy at
// all. An array that is merely empty gives an engaged, empty list. Elements that are not objects
// are skipped, so [1,{},null] yields one object.
std::optional<QList<QJsonObject>> parseArray(const QString &payload)
{
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(payload.toUtf8(), &error);
    if (error.error != QJsonParseError::NoError || !doc.isArray())
        return std::nullopt;
    const QJsonArray array = doc.array();
    QList<QJsonObject> objects;
    objects.reserve(array.size());
    for (const QJsonValue &v : array) {
        if (v.isObject())
            objects.append(v.toObject());
    }
    return objects;
}

std::optional<QJsonObject> parseObject(const QString &payload)
{
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(payload.toUtf8(), &error);
    if (error.error != QJsonParseError::NoError || !doc.isObject())
        return std::nullopt;
    return doc.object();
}

// Payloads up to inlineDecodeLimit are parsed on the spot, longer ones on a worker thread. The
// payload is captured by value, so the worker does not depend on this coroutine's frame.
QCoro::Task<std::optional<QJsonObject>> decodeMap(QString payload)
{
    if (payload.size() <= ContentRepository::inlineDecodeLimit)
        co_return parseObject(payload);
    QFuture<std::optional<QJsonObject>> work = QtConcurrent::run([payload] { return parseObject(payload); });
    std::optional<QJsonObject> object = co_await work;
    co_return object;
}

// The switch has no default label, so a compiler with switch warnings can point out a newly added
// priority. The return after it serves values outside the enumerators.
QString priorityName(FetchPriority priority)
{
    switch (priority) {
    case FetchPriority::detail: return QStringLiteral("detail");
    case FetchPriority::user: return QStringLiteral("user");
    case FetchPriority::background: return QStringLiteral("background");
    }
    return {};
}

// Used to keep pauses and cancellations out of error reporting. The test is on the dynamic type,
// so the exception must have been caught by reference; a sliced copy would match neither class.
bool isPauseOrCancel(const XtreamException &e)
{
    return dynamic_cast<const ProviderPausedException *>(&e) || dynamic_cast<const RequestCancelledException *>(&e);
}

// Large lists are mapped in slices so that the interface stays responsive.
template<typename T>
QCoro::Task<QList<T>> mapInSlices(QList<QJsonObject> objects, std::function<T(const QJsonObject &)> fromJson)
{
    QList<T> list;
    list.reserve(objects.size());
    for (qsizetype i = 0; i < objects.size(); ++i) {
        // Gives the event loop a turn before each item whose index is a multiple of mapSlice.
        // Index 0 is left out, so a list of up to mapSlice items is mapped without a pause.
        if (i > 0 && i % ContentRepository::mapSlice == 0)
            co_await timerWait(0ms);
        list.append(fromJson(objects.at(i)));
    }
    co_return list;
}

// The variant for worker threads: it needs no pauses because it does not hold up the interface.
template<typename T>
QList<T> mapAtOnce(const QList<QJsonObject> &objects, const std::function<T(const QJsonObject &)> &fromJson)
{
    QList<T> list;
    list.reserve(objects.size());
    for (const QJsonObject &o : objects)
        list.append(fromJson(o));
    return list;
}

// A stored list read back into models. A long payload is parsed and mapped on a worker
// thread, so that neither the parse nor the many small objects it makes cost the UI thread.
template<typename T>
QCoro::Task<std::optional<QList<T>>> readStored(QString payload, std::function<T(const QJsonObject &)> fromJson)
{
    // The size counts UTF-16 units of the text, not bytes or items. Above the limit fromJson runs
    // on a worker thread, so a converter passed here must not touch state that belongs to the UI
    // thread.
    if (payload.size() > ContentRepository::inlineDecodeLimit) {
        QFuture<std::optional<QList<T>>> work = QtConcurrent::run([payload, fromJson]() -> std::optional<QList<T>> {
            const std::optional<QList<QJsonObject>> objects = parseArray(payload);
            if (!objects)
                return std::nullopt;
            return mapAtOnce<T>(*objects, fromJson);
        });
        std::optional<QList<T>> list = co_await work;
        co_return list;
    }
    const std::optional<QList<QJsonObject>> objects = parseArray(payload);
    if (!objects)
        co_return std::nullopt;
    // A payload under the limit can still hold many small objects, so the mapping on this thread
    // is sliced too.
    auto mapping = mapInSlices<T>(*objects, fromJson);
    std::optional<QList<T>> list = co_await std::move(mapping);
    co_return list;
}

// Serves savedOnly requests: memory first, then the database, both at any age, and never the
// provider. A missing row, an unreadable payload and a database error all give an empty list, so
// the caller cannot tell them from a list that is really empty.
template<typename T>
QCoro::Task<QList<T>> savedCopy(std::shared_ptr<Impl> d, QString key, std::function<T(const QJsonObject &)> fromJson)
{
    if (auto held = d->remembered<T>(key))
        co_return held->first;
    try {
        auto read = d->db().getCacheWithAge(key, ContentRepository::anyAge);
        const std::optional<CacheEntryWithAge> row = co_await std::move(read);
        if (!row)
            co_return QList<T>{};
        auto reading = readStored<T>(row->payload, fromJson);
        const std::optional<QList<T>> list = co_await std::move(reading);
        if (!list)
            co_return QList<T>{};
        // Remembered with the age the row already has, not as new. A later request that compares
        // the age with its own freshness then still sees an old copy as old.
        d->remember(key, *list, milliseconds(row->ageMs));
        co_return *list;
    } catch (...) {
        co_return QList<T>{};
    }
}

// Stored copy of any age, read back in one pass; none when there is no usable one.
template<typename T>
QCoro::Task<std::optional<QList<T>>> fallbackCopy(std::shared_ptr<Impl> d, QString key,
                                                  std::function<T(const QJsonObject &)> fromJson)
{
    // A failed database read counts as having no copy, so the caller goes on to rethrow the
    // provider's error instead of this one. The copy found here is not put into memory either, so
    // the next request tries the provider again.
    std::optional<QString> payload;
    try {
        auto read = d->db().getCache(key, ContentRepository::anyAge);
        payload = co_await std::move(read);
    } catch (...) {
        co_return std::nullopt;
    }
    if (!payload)
        co_return std::nullopt;
    auto reading = readStored<T>(*payload, fromJson);
    std::optional<QList<T>> list = co_await std::move(reading);
    co_return list;
}

// Allows a background refresh only while background work is not paused and at most
// maxQueuedForRevalidation jobs are queued for the host. A refusal is counted on the host, so call
// this last, when a refresh would otherwise start.
bool mayRevalidate(Impl &d)
{
    if (!d.api->backgroundPause() && d.host->budget().queued() <= ContentRepository::maxQueuedForRevalidation)
        return true;
    d.host->noteSkippedRevalidation();
    return false;
}

// Observers learn that some list was refreshed, not which one: the number only grows by one and
// carries no key.
void raiseRevalidated()
{
    auto &counter = ContentRepository::revalidated();
    counter.setValue(counter.value() + 1);
}

// Refreshes one list after its stale copy has been answered. It holds Impl only weakly while the
// fetch waits, and copies the host and scope beforehand, because both are still needed if the
// repository has gone by the time the answer arrives.
template<typename T>
QCoro::Task<void> revalidateKey(std::shared_ptr<Impl> strong, QString key, ListRequest<T> request)
{
    const std::weak_ptr<Impl> weak = strong;
    const std::shared_ptr<HostGuard> host = strong->host;
    const QString scope = strong->scope;
    // Has to come before strong is reset, since it reads the pacing through it.
    auto fetched = pacedFetch<QList<T>>(strong->pacing.get(), request.fetch, FetchPriority::background, Walker::no, {});
    // The repository may be dropped while this waits in the background queue.
    strong.reset();
    try {
        const QList<T> list = co_await std::move(fetched);
        // An empty answer does not replace the older copy and raises no signal, though it still
        // counts as the provider being up.
        if (!list.isEmpty()) {
            if (auto d = weak.lock()) {
                d->remember(key, list, 0ms);
                // The list is already in memory at this point; one longer than maxPersist is just
                // not written to the database. The caller has checked that toJson is set.
                if (list.size() <= request.maxPersist) {
                    auto storing = persistListImpl<T>(d, key, list, request.toJson);
                    co_await std::move(storing);
                }
                raiseRevalidated();
            }
        }
        ProviderHealth::markUp(scope);
    } catch (const XtreamException &e) {
        if (e.kind() == XtreamErrorKind::providerDown)
            ProviderHealth::markDown(scope);
    } catch (...) {
    }
    // Reached on every path, because the catch-all above swallows whatever else was thrown. If the
    // key stayed in the set, this list would not be refreshed in the background again.
    host->revalidating().remove(key);
}

// The read behind cachedListImpl, for one caller at a time per flight key. The key is already
// scoped. Each step is tried only when the one before gave no usable list, and an unreadable row
// counts as no row.
template<typename T>
QCoro::Task<QList<T>> cachedListRead(std::shared_ptr<Impl> d, QString key, ListRequest<T> request)
{
    // A fresh stored copy.
    auto freshRead = d->db().getCacheWithAge(key, request.freshness);
    const std::optional<CacheEntryWithAge> row = co_await std::move(freshRead);
    if (row) {
        auto reading = readStored<T>(row->payload, request.fromJson);
        const std::optional<QList<T>> list = co_await std::move(reading);
        if (list) {
            d->remember(key, *list, milliseconds(row->ageMs));
            co_return *list;
        }
    }

    // A stale stored copy, answered at once while a newer one is fetched in the background.
    if (request.toJson && request.revalidate) {
        auto staleRead = d->db().getCache(key, ContentRepository::anyAge);
        const std::optional<QString> payload = co_await std::move(staleRead);
        if (payload) {
            auto reading = readStored<T>(*payload, request.fromJson);
            const std::optional<QList<T>> list = co_await std::move(reading);
            if (list) {
                // Remembered as exactly as old as the freshness, so it never counts as fresh.
                d->remember(key, *list, request.freshness);
                // The order of the tests matters: mayRevalidate counts a skip when it refuses, so
                // it is asked only once it is known that no refresh of this key is running and
                // that the pacing still exists.
                if (!d->host->revalidating().contains(key) && d->pacing && mayRevalidate(*d)) {
                    // Entered before the refresh starts, so that a second reader of the same stale
                    // copy does not start another. The refresh is not awaited; the caller gets its
                    // list at once.
                    d->host->revalidating().insert(key);
                    revalidateKey<T>(d, key, request);
                }
                co_return *list;
            }
        }
    }

    // The provider.
    const std::int64_t queuedAt = d->monoMs();
    // Stays at -1 until the queued job really starts. It is shared with the job's wrapper, so the
    // time in the queue can be told from the time on the network. Queued at 1000, started at 1400
    // and finished at 1900 gives 400 ms queued and 500 ms network.
    auto ranAt = std::make_shared<std::int64_t>(-1);
    Clock *clock = d->clock;
    std::function<QCoro::Task<QList<T>>(RequestContext)> timed = [fetch = request.fetch, ranAt, clock](RequestContext ctx) {
        *ranAt = clock->monotonicMicros() / 1000;
        return fetch(std::move(ctx));
    };
    // A background request that does not accept a stale copy counts as a walker for the pacing.
    // Every other request, even a background one, does not.
    const Walker walker = !request.revalidate && request.priority == FetchPriority::background ? Walker::yes : Walker::no;

    // The error is kept and dealt with after the try block, because co_await is not allowed inside
    // a catch handler and the fallback has to read the database.
    std::exception_ptr error;
    QList<T> fetched;
    try {
        auto fetching = pacedFetch<QList<T>>(d->pacing.get(), timed, request.priority, walker, request.cancel);
        fetched = co_await std::move(fetching);
    } catch (...) {
        error = std::current_exception();
    }

    {
        // A job that never started has spent all its time waiting, so the whole span up to now is
        // added. Times are in milliseconds and the total in microseconds, hence the factor of
        // 1000.
        const std::int64_t ran = *ranAt < 0 ? d->monoMs() : *ranAt;
        d->pacedWaitMicros += (ran - queuedAt) * 1000;
    }
    if (!error) {
        const std::int64_t ran = *ranAt < 0 ? queuedAt : *ranAt;
        const std::int64_t queued = ran - queuedAt;
        const std::int64_t network = d->monoMs() - ran;
        if (queued + network > ContentRepository::slowFetch.count()) {
            qCDebug(zvContent).noquote() << QStringLiteral("FETCH SLOW %1: queued %2ms, network %3ms, %4 items, priority=%5")
                                                .arg(key)
                                                .arg(queued)
                                                .arg(network)
                                                .arg(fetched.size())
                                                .arg(priorityName(request.priority));
        }
        // An empty answer is returned but neither remembered nor stored, so the next request asks
        // the provider again and an older stored copy stays available.
        if (!fetched.isEmpty()) {
            d->remember(key, fetched, 0ms);
            // The write is not awaited, so the caller does not wait for the database. This is
            // possible because persistListImpl lets no exception out.
            if (request.toJson && fetched.size() <= request.maxPersist)
                persistListImpl<T>(d, key, fetched, request.toJson);
        }
        ProviderHealth::markUp(d->scope);
        co_return fetched;
    }

    // The provider failed: a stored copy of any age is the answer.
    try {
        // Rethrown only to sort it by type. An exception that is not an XtreamException leaves
        // here directly and reaches the caller without a look at the stored copy.
        std::rethrow_exception(error);
    } catch (const XtreamException &e) {
        if (e.kind() == XtreamErrorKind::providerDown)
            ProviderHealth::markDown(d->scope);
        // Pauses and cancellations are not reported, yet they go on to the fallback like other
        // provider errors, so a cancelled request can still be answered with a stored list.
        if (!isPauseOrCancel(e))
            captureSilent(e, {}, QStringLiteral("content_repository stale-cache fallback (%1)").arg(key));
    }
    auto fallback = fallbackCopy<T>(d, key, request.fromJson);
    std::optional<QList<T>> stored = co_await std::move(fallback);
    if (stored)
        co_return *stored;
    // The caller sees the provider's own error, and only when no stored copy could be read.
    std::rethrow_exception(error);
}

template<typename T>
ContentRepository::ElementWriter<T> writerOf(void (*write)(const T &, CacheJsonWriter &))
{
    return write;
}

} // namespace

// What copies of one WholeList share. Either `held` is set or `checked` carries the provider's
// answer, and `held` wins when present. `d` and `key` may be unset when the list is held and
// noteGuideIds is false, because read() then has nothing to store or index.
template<typename T>
struct WholeList<T>::Source
{
    using ReadChecked = void (*)(const XtreamAnswerDecoder::CheckedList &, const std::function<void(const T &)> &);

    std::shared_ptr<Impl> d;
    QString key; // scoped
    qint64 maxPersist = ContentRepository::persistAlways;
    ContentRepository::ElementWriter<T> toJson;
    ReadChecked readChecked = nullptr;
    bool noteGuideIds = false;
    // A copy held already, or else the provider's checked answer.
    std::optional<QList<T>> held;
    XtreamAnswerDecoder::CheckedList checked;
};

// Known before anything is read: the length of the held list, or the number of objects counted
// when the answer was checked. A WholeList without a source has size 0.
template<typename T>
qsizetype WholeList<T>::size() const
{
    if (!m_source)
        return 0;
    return m_source->held ? m_source->held->size() : m_source->checked.objects;
}

namespace {

// What the worker of a whole-list read hands back besides the items.
struct WholeReadOutcome
{
    std::exception_ptr error;
    std::optional<QString> stored;
    QList<std::pair<QString, QString>> guideIds;
};

// Films and series have no guide id, so the general form does nothing. For a LiveChannel the plain
// overload below is the better match and is chosen instead.
template<typename T>
void noteGuideId(const T &, QList<std::pair<QString, QString>> &)
{
}

// Ids are trimmed and lowercased so that they match whatever case the guide uses: " News.One " is
// noted as "news.one". A missing or blank id is skipped.
void noteGuideId(const LiveChannel &c, QList<std::pair<QString, QString>> &out)
{
    if (!c.epgChannelId())
        return;
    const QString id = c.epgChannelId()->trimmed();
    if (!id.isEmpty())
        out.append({c.streamId(), id.toLower()});
}

} // namespace

// Calls `each` once per item, in list order, on a worker thread, so `each` must not touch objects
// of the UI thread. The task finishes after the items, the store and the guide ids are done.
// Whatever `each` throws ends the walk and is rethrown to the awaiting caller. Reading the same
// list again decodes and stores it again.
template<typename T>
QCoro::Task<void> WholeList<T>::read(std::function<void(const T &)> each) const
{
    // A local copy of the pointer, so the source stays alive even if the WholeList object goes
    // away during the read.
    const std::shared_ptr<Source> s = m_source;
    if (!s)
        co_return;
    QFuture<WholeReadOutcome> work = QtConcurrent::run([s, each = std::move(each)] {
        WholeReadOutcome out;
        try {
            // Only the provider's answer is stored, as a fetched list is.
            const bool storing = !s->held && s->toJson && s->checked.objects > 0 && s->checked.objects <= s->maxPersist;
            QByteArray text;
            if (storing)
                text.append('[');
            qsizetype n = 0;
            // Stores and delivers in one pass: each item is appended to the JSON text, noted for
            // the guide and then handed on. No list of all the models is built for a provider
            // answer.
            const std::function<void(const T &)> visit = [&](const T &item) {
                if (storing) {
                    if (n > 0)
                        text.append(',');
                    CacheJsonWriter writer(text);
                    s->toJson(item, writer);
                }
                ++n;
                if (s->noteGuideIds)
                    noteGuideId(item, out.guideIds);
                each(item);
            };
            if (s->held) {
                for (const T &item : std::as_const(*s->held))
                    visit(item);
            } else {
                s->readChecked(s->checked, visit);
            }
            if (storing) {
                // Reached only when the walk ran to its end. After an exception `stored` stays
                // unset, so half a list never gets into the database.
                text.append(']');
                out.stored = QString::fromUtf8(text);
            }
        } catch (...) {
            out.error = std::current_exception();
        }
        return out;
    });
    // From here on the code is back with the awaiting thread. That is why the guide ids were only
    // collected on the worker: epgIdByStream is changed here and not there.
    WholeReadOutcome out = co_await work;
    if (out.error)
        std::rethrow_exception(out.error);
    if (out.stored) {
        try {
            // Hands the text over and leaves an empty string behind, so this frame does not hold a
            // second reference to a large payload while the write runs.
            auto writing = s->d->db().putCache(s->key, std::exchange(*out.stored, {}));
            co_await std::move(writing);
        } catch (...) {
            // The next request fetches again.
        }
    }
    for (qsizetype i = 0; i < out.guideIds.size(); ++i) {
        if (i > 0 && i % ContentRepository::mapSlice == 0)
            co_await timerWait(0ms);
        s->d->epgIdByStream.insert(out.guideIds.at(i).first, out.guideIds.at(i).second);
    }
}

// The member templates are defined in this source file, so each element type used elsewhere has to
// be instantiated here; another type would fail at link time.
template class WholeList<LiveChannel>;
template class WholeList<Movie>;
template class WholeList<Series>;

namespace {

template<typename T>
using CheckedFetch = std::function<QCoro::Task<XtreamAnswerDecoder::CheckedList>(RequestContext)>;

// A whole list for WholeList: the copies cachedListRead would answer with, except a stale one,
// else the provider's answer checked but not read.
template<typename T>
QCoro::Task<WholeList<T>> wholeListOf(std::shared_ptr<Impl> d, ListRequest<T> request, CheckedFetch<T> fetchChecked,
                                      typename WholeList<T>::Source::ReadChecked readChecked, bool noteGuideIds)
{
    auto source = std::make_shared<typename WholeList<T>::Source>();
    source->d = d;
    source->key = d->scoped(request.key);
    source->maxPersist = request.maxPersist;
    source->toJson = request.toJson;
    source->readChecked = readChecked;
    source->noteGuideIds = noteGuideIds;
    const QString &key = source->key;

    // The same strict comparison as in cachedListImpl: a copy exactly as old as the freshness is
    // no longer fresh.
    if (auto held = d->remembered<T>(key); held && held->second < request.freshness) {
        source->held = std::move(held->first);
        co_return WholeList<T>(source);
    }
    auto freshRead = d->db().getCacheWithAge(key, request.freshness);
    const std::optional<CacheEntryWithAge> row = co_await std::move(freshRead);
    if (row) {
        auto reading = readStored<T>(row->payload, request.fromJson);
        std::optional<QList<T>> list = co_await std::move(reading);
        if (list) {
            // Neither this list nor the provider's answer below is put into the memory cache, so a
            // whole catalogue lives only as long as its WholeList.
            source->held = std::move(list);
            co_return WholeList<T>(source);
        }
    }

    const std::int64_t queuedAt = d->monoMs();
    auto ranAt = std::make_shared<std::int64_t>(-1);
    Clock *clock = d->clock;
    CheckedFetch<T> timed = [fetchChecked = std::move(fetchChecked), ranAt, clock](RequestContext ctx) {
        *ranAt = clock->monotonicMicros() / 1000;
        return fetchChecked(std::move(ctx));
    };
    const Walker walker = !request.revalidate && request.priority == FetchPriority::background ? Walker::yes : Walker::no;
    std::exception_ptr error;
    try {
        auto fetching = pacedFetch<XtreamAnswerDecoder::CheckedList>(d->pacing.get(), timed, request.priority, walker, request.cancel);
        source->checked = co_await std::move(fetching);
    } catch (...) {
        error = std::current_exception();
    }
    // One start time serves both the total and the slow-fetch message here. If the job never
    // started, all the time counts as queued and none as network.
    const std::int64_t ran = *ranAt < 0 ? d->monoMs() : *ranAt;
    d->pacedWaitMicros += (ran - queuedAt) * 1000;

    if (!error) {
        const std::int64_t queued = ran - queuedAt;
        const std::int64_t network = d->monoMs() - ran;
        if (queued + network > ContentRepository::slowFetch.count()) {
            qCDebug(zvContent).noquote() << QStringLiteral("FETCH SLOW %1: queued %2ms, network %3ms, %4 items, priority=%5")
                                                .arg(key)
                                                .arg(queued)
                                                .arg(network)
                                                .arg(source->checked.objects)
                                                .arg(priorityName(request.priority));
        }
        // Nothing is stored yet at this point. The answer reaches the database when
        // WholeList::read walks it.
        ProviderHealth::markUp(d->scope);
        co_return WholeList<T>(source);
    }

    try {
        std::rethrow_exception(error);
    } catch (const XtreamException &e) {
        if (e.kind() == XtreamErrorKind::providerDown)
            ProviderHealth::markDown(d->scope);
        if (!isPauseOrCancel(e))
            captureSilent(e, {}, QStringLiteral("content_repository stale-cache fallback (%1)").arg(key));
    }
    auto fallback = fallbackCopy<T>(d, key, request.fromJson);
    std::optional<QList<T>> stored = co_await std::move(fallback);
    if (!stored)
        std::rethrow_exception(error);
    // A fallback copy becomes `held`, so reading it does not write it back and an old list does
    // not gain a new storage time.
    source->held = std::move(stored);
    co_return WholeList<T>(source);
}

} // namespace

// Writes a list as one JSON array, pausing every persistStep items to keep the interface
// responsive. It takes the list by value because callers may not wait for it. No exception leaves
// it, so a failed write costs only another fetch later.
template<typename T>
QCoro::Task<void> persistListImpl(std::shared_ptr<Impl> d, QString scopedKey, QList<T> list, ContentRepository::ElementWriter<T> toJson)
{
    try {
        QByteArray text;
        text.append('[');
        for (qsizetype i = 0; i < list.size(); ++i) {
            if (i > 0) {
                text.append(',');
                if (i % ContentRepository::persistStep == 0)
                    co_await timerWait(0ms);
            }
            CacheJsonWriter writer(text);
            toJson(list.at(i), writer);
        }
        text.append(']');
        auto writing = d->db().putCache(scopedKey, QString::fromUtf8(text));
        co_await std::move(writing);
    } catch (...) {
        // The next request fetches again.
    }
}

template QCoro::Task<void> persistListImpl(std::shared_ptr<Impl>, QString, QList<EpgProgramme>, ContentRepository::ElementWriter<EpgProgramme>);
template QCoro::Task<void> persistListImpl(std::shared_ptr<Impl>, QString, QList<LiveChannel>, ContentRepository::ElementWriter<LiveChannel>);

// Lets equal requests share one read. The first caller registers in inFlight and does the work;
// later ones wait for its outcome. Memory is looked at again on each turn of the loop, since a
// finished read may have filled it during the wait.
template<typename T>
QCoro::Task<QList<T>> cachedListImpl(std::shared_ptr<Impl> d, ListRequest<T> request)
{
    const QString key = d->scoped(request.key);
    // Answered before the shared-read logic, because a saved-only request must not wait for, or
    // start, a provider fetch.
    if (request.savedOnly) {
        auto reading = savedCopy<T>(d, key, request.fromJson);
        QList<T> saved = co_await std::move(reading);
        co_return saved;
    }

    // Requests share a read only if they would accept the same copies, so freshness and
    // revalidation are part of the key. With a freshness count of 5000, "p1::v4::series:7" becomes
    // "p1::v4::series:7|5000", and with "|walk" added when stale copies are not accepted.
    const QString flightKey = key + u'|' + QString::number(request.freshness.count()) + (request.revalidate ? QString() : QStringLiteral("|walk"));
    while (true) {
        if (auto held = d->remembered<T>(key); held && held->second < request.freshness)
            co_return held->first;
        const auto it = d->inFlight.constFind(flightKey);
        if (it == d->inFlight.constEnd())
            break;
        // Both values are copied before the wait, because the map may change while this coroutine
        // is suspended and the iterator would no longer be valid.
        const FetchPriority theirs = it->priority;
        const SharedOutcome shared = it->outcome;
        try {
            auto waiting = shared.wait();
            const std::any value = co_await std::move(waiting);
            co_return std::any_cast<QList<T>>(value);
        } catch (const RequestCancelledException &) {
            // The cancellation belonged to the caller that did the read, not to this one. Looking
            // again finds a newer read to join or makes this caller the one that reads.
            continue;
        } catch (const ProviderPausedException &) {
            // A more urgent call behind a paused fetch tries for itself.
            if (request.priority < theirs)
                continue;
            throw;
        }
    }

    // Nothing suspends between the failed lookup above and this insert, so two callers on this
    // thread cannot both register for one flight key.
    SharedOutcome mine;
    d->inFlight.insert(flightKey, Impl::InFlight{request.priority, mine});
    std::exception_ptr error;
    QList<T> list;
    try {
        auto reading = cachedListRead<T>(d, key, request);
        list = co_await std::move(reading);
    } catch (...) {
        error = std::current_exception();
    }
    // Gone before the waiters resume, so a waiter sent back to look again starts its own read.
    d->inFlight.remove(flightKey);
    // The waiters get the same error as the reader. Of these they retry only a cancellation, or a
    // pause when their own request is more urgent.
    if (error) {
        mine.fail(error);
        std::rethrow_exception(error);
    }
    mine.succeed(list);
    co_return list;
}

// Defined in this file and called with these element types from outside it, so a new element type
// needs its own line here.
template QCoro::Task<QList<Category>> cachedListImpl(std::shared_ptr<Impl>, ListRequest<Category>);
template QCoro::Task<QList<LiveChannel>> cachedListImpl(std::shared_ptr<Impl>, ListRequest<LiveChannel>);
template QCoro::Task<QList<Movie>> cachedListImpl(std::shared_ptr<Impl>, ListRequest<Movie>);
template QCoro::Task<QList<Series>> cachedListImpl(std::shared_ptr<Impl>, ListRequest<Series>);
template QCoro::Task<QList<EpgProgramme>> cachedListImpl(std::shared_ptr<Impl>, ListRequest<EpgProgramme>);

// Keeps the rows of different scopes apart in one database: scope "p1" and key "series:7" give
// "p1::v4::series:7". An empty scope leaves the key as it is. Changing the middle part means that
// rows stored before are no longer found.
QString Impl::scoped(const QString &key) const
{
    if (scope.isEmpty())
        return key;
    return scope + QStringLiteral("::v4::") + key;
}

// --- ContentRepository ---------------------------------------------------------------------

ContentRepositoryOptions ContentRepository::localOptions(Clock *clock)
{
    ContentRepositoryOptions options;
    options.clock = clock;
    options.ownLists = true;
    return options;
}

// The database and a given clock are kept as plain pointers, so both must outlive the repository
// and any read still running on its Impl. The guard and user name are taken from `api` before it
// is moved into Impl.
ContentRepository::ContentRepository(std::shared_ptr<XtreamApi> api, AppDatabase &database, QString scope, Options options)
    : m_d(std::make_shared<Impl>())
{
    m_d->host = api->guard();
    const std::weak_ptr<XtreamApi> weakApi = api;
    m_d->pacing = std::make_unique<ContentPacing>(PacedLine{m_d->host, api->username(), [weakApi] {
                                                                // The pacing asks this to learn whether the client
                                                                // is closed, and a client that no longer exists
                                                                // counts as closed. The weak pointer keeps the check
                                                                // from holding the client alive by itself.
                                                                const auto a = weakApi.lock();
                                                                return !a || a->isClosed();
                                                            }});
    m_d->api = std::move(api);
    m_d->database = &database;
    m_d->scope = std::move(scope);
    m_d->listTtl = options.listTtl;
    m_d->clock = options.clock ? options.clock : &systemClock();
    m_d->ownLists = options.ownLists;
}

// Running reads share Impl and may outlive this object, so the pacing is dropped here and not
// along with Impl. A read that goes on afterwards finds the pacing null and starts no background
// refresh.
ContentRepository::~ContentRepository()
{
    // Jobs still queued settle like those of a closed client; nothing new is sent.
    m_d->pacing.reset();
}

// One counter for the whole process, created on first use and shared by all repositories.
Observable<int> &ContentRepository::revalidated()
{
    static Observable<int> counter(0);
    return counter;
}

AppDatabase &ContentRepository::database() const { return m_d->db(); }
const QString &ContentRepository::scope() const { return m_d->scope; }

QList<EpgProgramme> ContentRepository::programmesFromRows(const QList<EpgEntry> &rows, std::optional<int> limit)
{
    QList<EpgProgramme> programmes;
    for (const EpgEntry &row : rows) {
        // The limit counts programmes already taken, in row order. A limit of 0 gives an empty
        // list, and no limit gives all rows.
        if (limit && programmes.size() >= *limit)
            break;
        EpgProgramme::Fields f;
        f.title = row.title;
        f.description = row.description;
        f.start = row.startTime;
        f.stop = row.endTime;
        f.channelId = row.channelId;
        programmes.append(EpgProgramme(std::move(f)));
    }
    return programmes;
}
XtreamApi &ContentRepository::api() const { return *m_d->api; }
QString ContentRepository::scoped(const QString &key) const { return m_d->scoped(key); }

bool ContentRepository::isEpgKey(const QString &key)
{
    // Searches the whole key and not just its start, so that scoped keys such as
    // "p1::v4::full_epg:12" match too.
    return key.contains(QLatin1String("full_epg:"));
}

// What these writers produce is read back by the fromJson functions set in the request builders,
// for example movieStreamToCache by Movie::fromStream. A change to one side has to keep rows
// already stored readable by the other.
void ContentRepository::liveToCache(const LiveChannel &channel, CacheJsonWriter &writer) { channel.writeCache(writer); }
void ContentRepository::movieStreamToCache(const Movie &movie, CacheJsonWriter &writer) { movie.writeStreamCache(writer); }
void ContentRepository::seriesSummaryToCache(const Series &series, CacheJsonWriter &writer) { series.writeSummaryCache(writer); }
void ContentRepository::epgToCacheJson(const EpgProgramme &programme, CacheJsonWriter &writer) { programme.writeCache(writer); }
EpgProgramme ContentRepository::epgFromCacheJson(const QJsonObject &object) { return EpgProgramme::fromCacheJson(object); }

QCoro::Task<std::optional<QList<QJsonObject>>> ContentRepository::decodeList(QString payload)
{
    if (payload.size() <= inlineDecodeLimit)
        co_return parseArray(payload);
    QFuture<std::optional<QList<QJsonObject>>> work = QtConcurrent::run([payload] { return parseArray(payload); });
    std::optional<QList<QJsonObject>> objects = co_await work;
    co_return objects;
}

template<typename T>
QCoro::Task<QList<T>> ContentRepository::cachedList(CachedListRequest<T> request)
{
    // Passes the shared Impl and not this object, so the read can finish after the repository is
    // gone.
    return cachedListImpl<T>(m_d, std::move(request));
}

// Expects a key that scoped() has already prefixed, as do rememberedWithAge and persistList. The
// key inside a CachedListRequest is the unscoped one; cachedListImpl adds the scope itself.
template<typename T>
void ContentRepository::remember(const QString &scopedKey, const QList<T> &list, milliseconds age)
{
    m_d->remember(scopedKey, list, age);
}

template<typename T>
std::optional<std::pair<QList<T>, milliseconds>> ContentRepository::rememberedWithAge(const QString &scopedKey) const
{
    return m_d->remembered<T>(scopedKey);
}

template<typename T>
QCoro::Task<void> ContentRepository::persistList(QString scopedKey, QList<T> list, ElementWriter<T> toJson)
{
    return persistListImpl<T>(m_d, std::move(scopedKey), std::move(list), std::move(toJson));
}

template QCoro::Task<QList<Category>> ContentRepository::cachedList(CachedListRequest<Category>);
template QCoro::Task<QList<LiveChannel>> ContentRepository::cachedList(CachedListRequest<LiveChannel>);
template QCoro::Task<QList<Movie>> ContentRepository::cachedList(CachedListRequest<Movie>);
template QCoro::Task<QList<Series>> ContentRepository::cachedList(CachedListRequest<Series>);
template QCoro::Task<QList<EpgProgramme>> ContentRepository::cachedList(CachedListRequest<EpgProgramme>);
template void ContentRepository::remember(const QString &, const QList<Category> &, milliseconds);
template void ContentRepository::remember(const QString &, const QList<LiveChannel> &, milliseconds);
template void ContentRepository::remember(const QString &, const QList<Movie> &, milliseconds);
template void ContentRepository::remember(const QString &, const QList<Series> &, milliseconds);
template void ContentRepository::remember(const QString &, const QList<EpgProgramme> &, milliseconds);
template std::optional<std::pair<QList<EpgProgramme>, milliseconds>> ContentRepository::rememberedWithAge(const QString &) const;
template std::optional<std::pair<QList<LiveChannel>, milliseconds>> ContentRepository::rememberedWithAge(const QString &) const;
template QCoro::Task<void> ContentRepository::persistList(QString, QList<EpgProgramme>, ElementWriter<EpgProgramme>);
template QCoro::Task<void> ContentRepository::persistList(QString, QList<LiveChannel>, ElementWriter<LiveChannel>);

// Knows a channel only after liveStreams has returned a list with it or a WholeList of channels
// has been read. The id comes back trimmed and lowercased, and a channel without a guide id gives
// nullopt.
std::optional<QString> ContentRepository::epgIdFor(const QString &streamId) const
{
    const auto it = m_d->epgIdByStream.constFind(streamId);
    if (it == m_d->epgIdByStream.constEnd())
        return std::nullopt;
    return *it;
}

// --- Catalogue operations ------------------------------------------------------------------

namespace {

// Categories take no ListOptions: they use the repository's list freshness and the defaults of the
// request for priority, revalidation and cancelling.
ListRequest<Category> categoryRequest(const Impl &d, QString key, std::function<QCoro::Task<QList<Category>>(RequestContext)> fetch)
{
    ListRequest<Category> request;
    request.fetch = std::move(fetch);
    request.fromJson = &Category::fromJson;
    request.key = std::move(key);
    request.freshness = d.listTtl;
    request.toJson = [](const Category &c, CacheJsonWriter &w) { c.writeJson(w); };
    return request;
}

// Overwrites the freshness, priority and revalidation of the request, so anything a builder wants
// to fix must be set after this call.
template<typename T>
void applyOptions(ListRequest<T> &request, const Impl &d, const ListOptions &options)
{
    request.freshness = options.ttl.value_or(d.listTtl);
    request.priority = options.priority;
    request.revalidate = options.revalidate;
    request.savedOnly = options.savedOnly;
    request.cancel = options.cancel;
}

// Notes the guide ids on every call, also when the list came from memory or the database, so
// epgIdFor works without a fetch in this session.
QCoro::Task<QList<LiveChannel>> liveStreamsOf(std::shared_ptr<Impl> d, ListRequest<LiveChannel> request)
{
    auto reading = cachedListImpl<LiveChannel>(d, std::move(request));
    QList<LiveChannel> channels = co_await std::move(reading);
    for (qsizetype i = 0; i < channels.size(); ++i) {
        // Whole catalogues run to tens of thousands of channels.
        if (i > 0 && i % ContentRepository::mapSlice == 0)
            co_await timerWait(0ms);
        const LiveChannel &c = channels.at(i);
        if (!c.epgChannelId())
            continue;
        const QString id = c.epgChannelId()->trimmed();
        if (!id.isEmpty())
            d->epgIdByStream.insert(c.streamId(), id.toLower());
    }
    co_return channels;
}

// Details stored under `key`, of at most `maxAge`; none when missing or unreadable.
QCoro::Task<std::optional<QJsonObject>> storedDetails(std::shared_ptr<Impl> d, QString key, milliseconds maxAge)
{
    auto read = d->db().getCache(key, maxAge);
    const std::optional<QString> payload = co_await std::move(read);
    if (!payload)
        co_return std::nullopt;
    auto decoding = decodeMap(*payload);
    std::optional<QJsonObject> object = co_await std::move(decoding);
    co_return object;
}

// A database error here becomes "no copy", so the caller rethrows the provider's error and not
// that of the database.
QCoro::Task<std::optional<QJsonObject>> fallbackDetails(std::shared_ptr<Impl> d, QString key)
{
    try {
        auto read = storedDetails(d, key, ContentRepository::anyAge);
        std::optional<QJsonObject> object = co_await std::move(read);
        co_return object;
    } catch (...) {
        co_return std::nullopt;
    }
}

QCoro::Task<void> storeDetails(std::shared_ptr<Impl> d, QString key, QByteArray form)
{
    try {
        auto writing = d->db().putCache(key, QString::fromUtf8(form));
        co_await std::move(writing);
    } catch (...) {
        // A failed store is dropped; the next request fetches again.
    }
}

// Takes a row within the list freshness, then the provider, then a row of any age. Unlike lists,
// details are not kept in memory, and two calls at once each make their own request. Only an
// XtreamException leads to the fallback; other exceptions go straight to the caller.
QCoro::Task<Series> seriesInfoOf(std::shared_ptr<Impl> d, QString seriesId, FetchPriority priority, CancelToken cancel)
{
    const QString key = d->scoped(QStringLiteral("series_info:") + seriesId);
    auto fresh = storedDetails(d, key, d->listTtl);
    const std::optional<QJsonObject> freshObject = co_await std::move(fresh);
    if (freshObject)
        co_return Series::fromInfo(*freshObject, seriesId);

    std::exception_ptr error;
    std::optional<QByteArray> form;
    try {
        // The fetch holds the client itself and not the repository, so it stays valid while it
        // waits in the queue.
        const auto api = d->api;
        std::function<QCoro::Task<Series>(RequestContext)> fetch = [api, seriesId](RequestContext ctx) {
            return api->getSeriesInfo(seriesId, std::move(ctx));
        };
        auto fetching = pacedFetch<Series>(d->pacing.get(), fetch, priority, Walker::no, cancel);
        const Series fetched = co_await std::move(fetching);
        form = fetched.toInfoCacheJson();
    } catch (const XtreamException &) {
        error = std::current_exception();
    }
    // Set exactly when the fetch succeeded; otherwise `error` is set, so the rethrow at the end
    // always has an exception to throw.
    if (form) {
        auto storing = storeDetails(d, key, *form);
        co_await std::move(storing);
        // The caller always receives the series as read back from its stored form.
        co_return Series::fromInfo(QJsonDocument::fromJson(*form).object(), seriesId);
    }

    auto fallback = fallbackDetails(d, key);
    const std::optional<QJsonObject> fallbackObject = co_await std::move(fallback);
    if (fallbackObject)
        co_return Series::fromInfo(*fallbackObject, seriesId);
    std::rethrow_exception(error);
}

// Follows the same steps as seriesInfoOf, but a fetched film is returned as the provider gave it.
// Only later calls get it rebuilt from the stored form by Movie::fromInfo.
QCoro::Task<Movie> vodInfoOf(std::shared_ptr<Impl> d, QString vodId, FetchPriority priority, CancelToken cancel)
{
    const QString key = d->scoped(QStringLiteral("vod_info:") + vodId);
    auto fresh = storedDetails(d, key, d->listTtl);
    const std::optional<QJsonObject> freshObject = co_await std::move(fresh);
    if (freshObject)
        co_return Movie::fromInfo(*freshObject);

    std::exception_ptr error;
    std::optional<Movie> film;
    try {
        const auto api = d->api;
        std::function<QCoro::Task<Movie>(RequestContext)> fetch = [api, vodId](RequestContext ctx) {
            return api->getVodInfo(vodId, std::move(ctx));
        };
        auto fetching = pacedFetch<Movie>(d->pacing.get(), fetch, priority, Walker::no, cancel);
        film = co_await std::move(fetching);
    } catch (const XtreamException &) {
        error = std::current_exception();
    }
    if (film) {
        // Awaited, so the row is written, or has failed quietly, before the caller gets the film.
        auto storing = storeDetails(d, key, film->toInfoCacheJson());
        co_await std::move(storing);
        co_return *film;
    }

    auto fallback = fallbackDetails(d, key);
    const std::optional<QJsonObject> fallbackObject = co_await std::move(fallback);
    if (fallbackObject)
        co_return Movie::fromInfo(*fallbackObject);
    std::rethrow_exception(error);
}

// No category means the whole catalogue: "live_streams:all" without one, "live_streams:7" for
// category 7.
QString categoryKey(const std::optional<QString> &categoryId)
{
    return categoryId ? *categoryId : QStringLiteral("all");
}

} // namespace

QCoro::Task<QList<Category>> ContentRepository::liveCategories()
{
    // Captured by the fetch in place of `this`, because the fetch may run after the repository has
    // been destroyed.
    const auto api = m_d->api;
    return cachedListImpl<Category>(m_d, categoryRequest(*m_d, QStringLiteral("live_categories"), [api](RequestContext ctx) {
                                        return api->getLiveCategories(std::move(ctx));
                                    }));
}

QCoro::Task<QList<Category>> ContentRepository::vodCategories()
{
    const auto api = m_d->api;
    return cachedListImpl<Category>(m_d, categoryRequest(*m_d, QStringLiteral("vod_categories"), [api](RequestContext ctx) {
                                        return api->getVodCategories(std::move(ctx));
                                    }));
}

QCoro::Task<QList<Category>> ContentRepository::seriesCategories()
{
    const auto api = m_d->api;
    return cachedListImpl<Category>(m_d, categoryRequest(*m_d, QStringLiteral("series_categories"), [api](RequestContext ctx) {
                                        return api->getSeriesCategories(std::move(ctx));
                                    }));
}

namespace {

// What a channel, film or series list is kept and read as; the fetch is the caller's.
ListRequest<LiveChannel> liveListRequest(Impl &d, const std::optional<QString> &categoryId, const ListOptions &options)
{
    ListRequest<LiveChannel> request;
    request.fromJson = &LiveChannel::fromJson;
    request.key = QStringLiteral("live_streams:") + categoryKey(categoryId);
    request.maxPersist = ContentRepository::maxStoredChannels;
    request.toJson = writerOf<LiveChannel>(&ContentRepository::liveToCache);
    // Has to come before the freshness is set below, because it writes options.ttl into the same
    // field.
    applyOptions(request, d, options);
    // Live lists always use the list freshness.
    request.freshness = d.listTtl;
    return request;
}

ListRequest<Movie> filmListRequest(Impl &d, const std::optional<QString> &categoryId, const ListOptions &options)
{
    ListRequest<Movie> request;
    request.fromJson = &Movie::fromStream;
    // The fixed ending belongs to the key, so category 7 is stored as "vod_streams:7:0". Rows are
    // found only under exactly this form.
    request.key = QStringLiteral("vod_streams:") + categoryKey(categoryId) + QStringLiteral(":0");
    request.maxPersist = ContentRepository::maxStoredFilms;
    request.toJson = writerOf<Movie>(&ContentRepository::movieStreamToCache);
    applyOptions(request, d, options);
    return request;
}

ListRequest<Series> seriesListRequest(Impl &d, const std::optional<QString> &categoryId, const ListOptions &options)
{
    ListRequest<Series> request;
    request.fromJson = &Series::fromJson;
    request.key = QStringLiteral("series:") + categoryKey(categoryId);
    request.maxPersist = ContentRepository::maxStoredSeries;
    request.toJson = writerOf<Series>(&ContentRepository::seriesSummaryToCache);
    applyOptions(request, d, options);
    return request;
}

} // namespace

QCoro::Task<QList<LiveChannel>> ContentRepository::liveStreams(std::optional<QString> categoryId, ListOptions options)
{
    const auto api = m_d->api;
    ListRequest<LiveChannel> request = liveListRequest(*m_d, categoryId, options);
    request.fetch = [api, categoryId](RequestContext ctx) { return api->getLiveStreams(categoryId, std::move(ctx)); };
    // Goes through liveStreamsOf and not directly to cachedListImpl, so that the guide ids of the
    // channels are noted as well.
    return liveStreamsOf(m_d, std::move(request));
}

QCoro::Task<QList<Movie>> ContentRepository::vodStreams(std::optional<QString> categoryId, ListOptions options)
{
    const auto api = m_d->api;
    ListRequest<Movie> request = filmListRequest(*m_d, categoryId, options);
    request.fetch = [api, categoryId](RequestContext ctx) { return api->getVodStreams(categoryId, std::move(ctx)); };
    return cachedListImpl<Movie>(m_d, std::move(request));
}

QCoro::Task<QList<Series>> ContentRepository::series(std::optional<QString> categoryId, ListOptions options)
{
    const auto api = m_d->api;
    ListRequest<Series> request = seriesListRequest(*m_d, categoryId, options);
    request.fetch = [api, categoryId](RequestContext ctx) { return api->getSeries(categoryId, std::move(ctx)); };
    return cachedListImpl<Series>(m_d, std::move(request));
}

namespace {

// Wraps an ordinary list so that callers can treat both kinds alike. The source gets no Impl, key
// or writer: a held list is not stored again, and its guide ids were already noted by liveStreams.
// An error from the listing passes through to the caller.
template<typename T>
QCoro::Task<WholeList<T>> heldWhole(QCoro::Task<QList<T>> listing)
{
    auto source = std::make_shared<typename WholeList<T>::Source>();
    source->held = co_await std::move(listing);
    co_return WholeList<T>(source);
}

} // namespace

QCoro::Task<WholeList<LiveChannel>> ContentRepository::wholeLiveStreams(ListOptions options)
{
    // With ownLists the lists come through the ordinary cached path, and the checked provider
    // answer is not used.
    if (m_d->ownLists)
        return heldWhole<LiveChannel>(liveStreams(std::nullopt, options));
    const auto api = m_d->api;
    // The request's own fetch stays unset, as wholeListOf uses the checked fetch passed beside it.
    // The last argument asks read() to note guide ids, which only channels have.
    return wholeListOf<LiveChannel>(
        m_d, liveListRequest(*m_d, std::nullopt, options),
        [api](RequestContext ctx) { return api->getLiveStreamsChecked(std::nullopt, std::move(ctx)); },
        &XtreamAnswerDecoder::readLiveStreams, true);
}

QCoro::Task<WholeList<Movie>> ContentRepository::wholeVodStreams(ListOptions options)
{
    if (m_d->ownLists)
        return heldWhole<Movie>(vodStreams(std::nullopt, options));
    const auto api = m_d->api;
    return wholeListOf<Movie>(
        m_d, filmListRequest(*m_d, std::nullopt, options),
        [api](RequestContext ctx) { return api->getVodStreamsChecked(std::nullopt, std::move(ctx)); },
        &XtreamAnswerDecoder::readVodStreams, false);
}

QCoro::Task<WholeList<Series>> ContentRepository::wholeSeries(ListOptions options)
{
    if (m_d->ownLists)
        return heldWhole<Series>(series(std::nullopt, options));
    const auto api = m_d->api;
    return wholeListOf<Series>(
        m_d, seriesListRequest(*m_d, std::nullopt, options),
        [api](RequestContext ctx) { return api->getSeriesChecked(std::nullopt, std::move(ctx)); },
        &XtreamAnswerDecoder::readSeries, false);
}

// Time that list reads spent waiting for their turn, including those that failed. Details and
// background refreshes do not add to it.
std::chrono::microseconds ContentRepository::pacedWaitTotal() const
{
    return std::chrono::microseconds(m_d->pacedWaitMicros);
}

QCoro::Task<Series> ContentRepository::seriesInfo(QString seriesId, FetchPriority priority, CancelToken cancel)
{
    return seriesInfoOf(m_d, std::move(seriesId), priority, std::move(cancel));
}

QCoro::Task<Movie> ContentRepository::vodInfo(QString vodId, FetchPriority priority, CancelToken cancel)
{
    return vodInfoOf(m_d, std::move(vodId), priority, std::move(cancel));
}

// True while the host's breaker is open and also while it is cooling, judged by the host's own
// clock.
bool ContentRepository::providerNotAnswering() const
{
    HostBreaker &breaker = m_d->host->breaker();
    return breaker.isOpen() || breaker.cooling(m_d->host->now());
}

// An empty result means that background work may go on. The request budget is included in the
// check.
std::optional<ProviderPausedException> ContentRepository::backgroundPause() const
{
    return m_d->api->backgroundPause(BudgetCheck::include, true);
}

std::chrono::microseconds ContentRepository::backgroundResumeIn() const
{
    return m_d->api->backgroundResumeIn();
}

} // namespace zv
