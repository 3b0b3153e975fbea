#pragma once

// The shared state of a ContentRepository and the typed helpers that its two source files
// (catalogue and guides) use. Not for other users.

#include "data/repositories/content_repository.h"

#include "core/async/clock.h"
#include "data/database/app_database.h"
#include "data/database/database_error.h"
#include "data/sources/content_pacing.h"
#include "data/sources/shared_outcome.h"
#include "data/sources/xtream_api.h"

#include <QHash>
#include <QLoggingCategory>
#include <QPointer>

#include <any>
#include <deque>

Q_DECLARE_LOGGING_CATEGORY(zvContent)

namespace zv {

// An insertion-ordered memory of lists with a cap: the oldest inserted entry goes first.
// Reading an entry does not make it newer.
class ListMemory
{
public:
    struct Entry
    {
        std::int64_t storedAtMs = 0;
        std::any value; // a QList of the key's model
    };

    explicit ListMemory(int cap) : m_cap(cap) {}

    const Entry *find(const QString &key) const
    {
        const auto it = m_entries.constFind(key);
        return it == m_entries.constEnd() ? nullptr : &*it;
    }
    void put(const QString &key, Entry entry)
    {
        if (m_entries.remove(key) > 0)
            m_order.erase(std::find(m_order.begin(), m_order.end(), key));
        m_entries.insert(key, std::move(entry));
        m_order.push_back(key);
        while (int(m_order.size()) > m_cap) {
            m_entries.remove(m_order.front());
            m_order.pop_front();
        }
    }
    int size() const { return int(m_entries.size()); }

private:
    int m_cap;
    std::deque<QString> m_order;
    QHash<QString, Entry> m_entries;
};

struct ContentRepository::Impl
{
    struct InFlight
    {
        FetchPriority priority = FetchPriority::user;
        SharedOutcome outcome;
    };

    std::shared_ptr<XtreamApi> api;
    // Tasks that outlive the repository (a list still being stored) may find the database gone.
    QPointer<AppDatabase> database;

    AppDatabase &db() const
    {
        if (!database)
            throw DatabaseError(QStringLiteral("database is closed"));
        return *database;
    }
    QString scope;
    std::chrono::seconds listTtl{0};
    Clock *clock = nullptr;
    std::shared_ptr<HostGuard> host;
    // Null once the repository has been dropped: nothing new is sent.
    std::unique_ptr<ContentPacing> pacing;
    ListMemory listMemory{ContentRepository::listMemoryCap};
    ListMemory guideMemory{ContentRepository::guideMemoryCap};
    QHash<QString, QString> epgIdByStream;
    QHash<QString, InFlight> inFlight;
    bool ownLists = false;
    // Provider list requests' time in the paced queues, all told (monotonic microseconds).
    std::int64_t pacedWaitMicros = 0;

    std::int64_t nowMs() const { return clock->nowMs(); }
    std::int64_t nowSecs() const { return clock->nowMs() / 1000; }
    std::int64_t monoMs() const { return clock->monotonicMicros() / 1000; }

    QString scoped(const QString &key) const;
    ListMemory &memoryFor(const QString &scopedKey)
    {
        return ContentRepository::isEpgKey(scopedKey) ? guideMemory : listMemory;
    }
    const ListMemory &memoryFor(const QString &scopedKey) const
    {
        return ContentRepository::isEpgKey(scopedKey) ? guideMemory : listMemory;
    }

    template<typename T>
    void remember(const QString &scopedKey, const QList<T> &list, std::chrono::milliseconds age)
    {
        if (list.isEmpty())
            return;
        memoryFor(scopedKey).put(scopedKey, ListMemory::Entry{nowMs() - age.count(), std::any(list)});
    }

    template<typename T>
    std::optional<std::pair<QList<T>, std::chrono::milliseconds>> remembered(const QString &scopedKey) const
    {
        const ListMemory::Entry *entry = memoryFor(scopedKey).find(scopedKey);
        if (!entry)
            return std::nullopt;
        const auto *list = std::any_cast<QList<T>>(&entry->value);
        if (!list)
            return std::nullopt;
        return std::pair{*list, std::chrono::milliseconds(nowMs() - entry->storedAtMs)};
    }
};

std::exception_ptr closedClientError();

// Runs `fetch` through the paced queue of its priority and hands back its typed result.
template<typename R>
QCoro::Task<void> fillFrom(std::function<QCoro::Task<R>(RequestContext)> fetch, std::shared_ptr<std::optional<R>> out,
                           RequestContext context)
{
    auto fetching = fetch(std::move(context));
    R value = co_await std::move(fetching);
    out->emplace(std::move(value));
}

template<typename R>
QCoro::Task<R> pacedFetch(ContentPacing *pacing, std::function<QCoro::Task<R>(RequestContext)> fetch,
                          FetchPriority priority, Walker walker, CancelToken cancel)
{
    if (!pacing)
        std::rethrow_exception(closedClientError());
    auto out = std::make_shared<std::optional<R>>();
    ContentPacing::Fetch erased = [fetch = std::move(fetch), out](RequestContext context) {
        return fillFrom<R>(fetch, out, std::move(context));
    };
    auto running = pacing->run(std::move(erased), priority, walker, std::move(cancel));
    co_await std::move(running);
    R value = std::move(**out);
    co_return value;
}

// Memory, in-flight joining, stored copies fresh, stale and of any age, then the provider.
template<typename T>
QCoro::Task<QList<T>> cachedListImpl(std::shared_ptr<ContentRepository::Impl> d, ContentRepository::CachedListRequest<T> request);

// Persists `list` under the scoped key without waiting; failures are dropped.
template<typename T>
QCoro::Task<void> persistListImpl(std::shared_ptr<ContentRepository::Impl> d, QString scopedKey, QList<T> list,
                                  ContentRepository::ElementWriter<T> toJson);

} // namespace zv
