/*
 * Turns database queries into live streams: a subscriber gets a first result, then a new one after
 * changes to the tables it named. Queries run through AppDatabase::post, and their results return
 * to the subscriber object, whose lifetime is that of the subscription. A deferred source first
 * awaits a coroutine that yields the real source, then forwards the callbacks to it.
 */
#include "data/database/query_stream.h"

#include "data/database/app_database.h"

#include <QPointer>

namespace zv {

namespace {

// One subscriber of a query: lives on the subscriber's thread and is deleted when the
// subscription ends, which also drops any result still on its way.
class QuerySubscriber : public QObject
{
public:
    QuerySubscriber(AppDatabase &db, QSet<QString> tables, std::function<std::any(SqlConnection &)> query,
                    AnyValueCallback onValue, StreamErrorCallback onError)
        : m_db(&db), m_tables(std::move(tables)), m_query(std::move(query))
        , m_onValue(std::move(onValue)), m_onError(std::move(onError))
    {
        // With this object as context, the handler runs on its thread and the connection ends when
        // it is deleted.
        connect(&db, &AppDatabase::tablesChanged, this, [this](const QSet<QString> &touched) {
            if (touched.intersects(m_tables))
                refresh();
        });
    }

    void refresh()
    {
        // At most one query runs per subscriber. Three changes during a run set the same flag
        // three times and cause one further run, not three.
        if (m_running) {
            m_again = true;
            return;
        }
        if (!m_db)
            return;
        m_running = true;
        // The worker and the completion share the result, so the worker can still write to it
        // after the subscriber is deleted.
        auto result = std::make_shared<std::any>();
        m_db->post([query = m_query, result](SqlConnection &c) { *result = query(c); }, this,
                   [this, result](std::exception_ptr error) {
                       // Cleared before the callbacks, so that a refresh they trigger starts a
                       // query instead of only setting m_again.
                       m_running = false;
                       const QPointer<QuerySubscriber> alive(this);
                       // Copies: a callback may end the subscription and so delete this object.
                       if (error) {
                           if (auto onError = m_onError)
                               onError(error);
                       } else {
                           auto onValue = m_onValue;
                           onValue(*result);
                       }
                       // alive must be tested first: after a callback has deleted this object,
                       // reading m_again would touch freed memory.
                       if (alive && m_again) {
                           m_again = false;
                           refresh();
                       }
                   });
    }

private:
    QPointer<AppDatabase> m_db;
    QSet<QString> m_tables;
    std::function<std::any(SqlConnection &)> m_query;
    AnyValueCallback m_onValue;
    StreamErrorCallback m_onError;
    bool m_running = false;
    bool m_again = false;
};

class QuerySource final : public StreamSource
{
public:
    QuerySource(AppDatabase &db, QStringList tables, std::function<std::any(SqlConnection &)> query)
        : m_db(&db), m_tables(tables.begin(), tables.end()), m_query(std::move(query)) {}

    Subscription subscribe(AnyValueCallback onValue, StreamErrorCallback onError) const override
    {
        if (!m_db) {
            if (onError)
                onError(std::make_exception_ptr(std::runtime_error("database is gone")));
            return {};
        }
        QPointer<QuerySubscriber> subscriber =
            new QuerySubscriber(*m_db, m_tables, m_query, std::move(onValue), std::move(onError));
        // Starts the first query without waiting for a table change.
        subscriber->refresh();
        return Subscription([subscriber] { delete subscriber.data(); });
    }

private:
    QPointer<AppDatabase> m_db;
    QSet<QString> m_tables;
    std::function<std::any(SqlConnection &)> m_query;
};

// The subscription holds this state strongly and the coroutine only weakly while it waits, so an
// ended subscription is not kept alive by a slow resolve.
struct DeferredState
{
    bool active = true;
    Subscription inner;
};

// The parameters are taken by value because the coroutine can outlive the subscribe call that
// started it.
QCoro::Task<void> resolveAndForward(std::function<QCoro::Task<std::shared_ptr<const StreamSource>>()> resolve,
                                    std::weak_ptr<DeferredState> weak, AnyValueCallback onValue,
                                    StreamErrorCallback onError)
{
    std::shared_ptr<const StreamSource> source;
    try {
        auto step = resolve();
        source = co_await std::move(step);
    } catch (...) {
        auto state = weak.lock();
        if (state && state->active && onError)
            onError(std::current_exception());
        co_return;
    }
    // An ended subscription or a null source finishes silently, with neither a value nor an error.
    auto state = weak.lock();
    if (!state || !state->active || !source)
        co_return;
    // Kept in the shared state, so that ending the outer subscription also ends this one.
    state->inner = source->subscribe(std::move(onValue), std::move(onError));
}

class DeferredSource final : public StreamSource
{
public:
    explicit DeferredSource(std::function<QCoro::Task<std::shared_ptr<const StreamSource>>()> resolve)
        : m_resolve(std::move(resolve)) {}

    Subscription subscribe(AnyValueCallback onValue, StreamErrorCallback onError) const override
    {
        auto state = std::make_shared<DeferredState>();
        // Not awaited: it reports through the callbacks and checks the state after resuming.
        resolveAndForward(m_resolve, state, std::move(onValue), std::move(onError));
        return Subscription([state] {
            state->active = false;
            state->inner.reset();
        });
    }

private:
    std::function<QCoro::Task<std::shared_ptr<const StreamSource>>()> m_resolve;
};

} // namespace

std::shared_ptr<const StreamSource> makeQuerySource(AppDatabase &db, QStringList tables,
                                                    std::function<std::any(SqlConnection &)> query)
{
    return std::make_shared<QuerySource>(db, std::move(tables), std::move(query));
}

std::shared_ptr<const StreamSource> makeDeferredSource(
    std::function<QCoro::Task<std::shared_ptr<const StreamSource>>()> resolve)
{
    return std::make_shared<DeferredSource>(std::move(resolve));
}

} // namespace zv
