#pragma once

#include <QCoroTask>
#include <QStringList>

#include <any>
#include <exception>
#include <functional>
#include <memory>

namespace zv {

class AppDatabase;
class SqlConnection;

// Ends its subscription when destroyed or reset. Move-only.
class Subscription
{
public:
    Subscription() = default;
    explicit Subscription(std::function<void()> cancel) : m_cancel(std::move(cancel)) {}
    Subscription(Subscription &&other) noexcept : m_cancel(std::exchange(other.m_cancel, {})) {}
    Subscription &operator=(Subscription &&other) noexcept
    {
        if (this != &other) {
            reset();
            m_cancel = std::exchange(other.m_cancel, {});
        }
        return *this;
    }
    Subscription(const Subscription &) = delete;
    Subscription &operator=(const Subscription &) = delete;
    ~Subscription() { reset(); }

    void reset()
    {
        if (auto cancel = std::exchange(m_cancel, {}))
            cancel();
    }
    bool active() const { return bool(m_cancel); }

private:
    std::function<void()> m_cancel;
};

using AnyValueCallback = std::function<void(const std::any &)>;
using StreamErrorCallback = std::function<void(std::exception_ptr)>;

// The untyped core behind QueryStream. Callbacks run on the thread that subscribed (the UI
// thread), never after the subscription has ended.
class StreamSource
{
public:
    virtual ~StreamSource() = default;
    virtual Subscription subscribe(AnyValueCallback onValue, StreamErrorCallback onError) const = 0;
};

// Runs `query` on the database worker when subscribed and again after every job that wrote
// one of `tables`. A change that arrives while the query runs causes one more run after it.
std::shared_ptr<const StreamSource> makeQuerySource(AppDatabase &db, QStringList tables,
                                                    std::function<std::any(SqlConnection &)> query);
// Awaits `resolve` once per subscription, then forwards the stream it answered.
std::shared_ptr<const StreamSource> makeDeferredSource(
    std::function<QCoro::Task<std::shared_ptr<const StreamSource>>()> resolve);

// An observable query: its current result on subscribe, then a new result after every
// committed change to a table it reads.
template<typename T>
class QueryStream
{
public:
    QueryStream() = default;
    explicit QueryStream(std::shared_ptr<const StreamSource> source) : m_source(std::move(source)) {}

    [[nodiscard]] Subscription subscribe(std::function<void(const T &)> onValue, StreamErrorCallback onError = {}) const
    {
        return m_source->subscribe([f = std::move(onValue)](const std::any &v) { f(std::any_cast<const T &>(v)); },
                                   std::move(onError));
    }

    const std::shared_ptr<const StreamSource> &source() const { return m_source; }

    // A stream whose real source is known only after an asynchronous step (such as resolving
    // the current profile); it emits nothing before that step has answered.
    static QueryStream deferred(std::function<QCoro::Task<QueryStream>()> resolve)
    {
        return QueryStream(makeDeferredSource([resolve = std::move(resolve)]() { return unwrap(resolve()); }));
    }

private:
    static QCoro::Task<std::shared_ptr<const StreamSource>> unwrap(QCoro::Task<QueryStream> task)
    {
        auto stream = co_await std::move(task);
        co_return stream.m_source;
    }

    std::shared_ptr<const StreamSource> m_source;
};

} // namespace zv
