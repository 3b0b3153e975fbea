#pragma once

// The type-erased engine under the typed holder API: dependency graph, scheduling and disposal.
// Typed wrappers (provider.h, ref.h, provider_container.h) turn values into ValuePtr and back;
// everything else lives in holder_engine.cpp. UI thread only: every entry point checks it.

#include <QCoroTask>
#include <QHash>
#include <QString>

#include <coroutine>
#include <cstddef>
#include <exception>
#include <functional>
#include <memory>
#include <stdexcept>
#include <vector>

class QObject;

namespace zv {

class Ref;

// Whether a holder outlives its last watcher.
enum class Lifetime : quint8 {
    KeepAlive,   // lives until the container is disposed
    AutoDispose, // disposed one event-loop turn after its last watcher went away
};

// Raised when a holder is used through a container or build that no longer exists, or when a
// build that was superseded tries to add dependencies.
class HolderDisposedError : public std::runtime_error
{
public:
    explicit HolderDisposedError(const char *what = "holder disposed") : std::runtime_error(what) {}
};

namespace detail {

using ValuePtr = std::shared_ptr<const void>;

// A family argument with value equality, so equal keys reach the same holder.
class FamilyKey
{
public:
    virtual ~FamilyKey() = default;
    virtual std::size_t hash() const = 0;
    virtual bool equals(const FamilyKey &other) const = 0; // `other` always has the same type
};

template<typename K>
concept QHashable = requires(const K &k) { { qHash(k, std::size_t(0)) } -> std::convertible_to<std::size_t>; };

template<typename K>
std::size_t hashKey(const K &key)
{
    if constexpr (QHashable<K>)
        return qHash(key, std::size_t(0));
    else
        return std::hash<K>{}(key);
}

template<typename K>
class TypedFamilyKey final : public FamilyKey
{
public:
    explicit TypedFamilyKey(K key) : value(std::move(key)) {}
    std::size_t hash() const override { return hashKey(value); }
    bool equals(const FamilyKey &other) const override
    {
        return value == static_cast<const TypedFamilyKey &>(other).value;
    }
    const K value;
};

enum class HolderKind : quint8 { Value, Async, Settable, Notifier, Effect };

// What a holder is; shared by every container. Identity is the address of this object.
struct Declaration
{
    HolderKind kind = HolderKind::Value;
    Lifetime lifetime = Lifetime::KeepAlive;
    bool family = false;
    const char *name = nullptr;
    // Builds the value and hands it over with Ref::publish (typed code wraps the user's function).
    std::function<void(Ref &)> build;
    // Whether watchers hear of a change from `previous` to `next`; empty means always.
    std::function<bool(const void *previous, const void *next)> shouldNotify;
};
using DeclPtr = std::shared_ptr<const Declaration>;
using KeyPtr = std::shared_ptr<const FamilyKey>;

// A value as the engine holds it: either a value or the error its build threw.
struct Snapshot
{
    ValuePtr value;
    std::exception_ptr error;
    QString stack;
};

class Element;
class HolderEngine;
struct ListenerRecord;

// Ties a Ref to one build of one element.
struct BuildContext
{
    std::weak_ptr<HolderEngine> engine;
    std::weak_ptr<Element> element;
    KeyPtr key; // kept here so a family build may hold its key across suspensions
    quint64 generation = 0;
};

// How a dependency decides that its source changed.
enum class EdgeKind : quint8 {
    Value,  // any notified change (or, with a filter, a change of the projection)
    Future, // a new build of the source (its pending value was replaced)
};
// Answers whether the source's new value matters to the watcher (selective watch).
using EdgeFilter = std::function<bool(const void *nextValue)>;
using ListenFn = std::function<void(const Snapshot &previous, const Snapshot &next)>;

} // namespace detail

// A holder declaration plus, for a family member, its key. Cheap to copy.
class ProviderBase
{
public:
    const detail::DeclPtr &declaration() const { return m_decl; }
    const detail::KeyPtr &familyKey() const { return m_key; }
    const char *name() const { return m_decl->name; }

protected:
    ProviderBase(detail::DeclPtr decl, detail::KeyPtr key = {}) : m_decl(std::move(decl)), m_key(std::move(key)) {}

    detail::DeclPtr m_decl;
    detail::KeyPtr m_key;
};

// Replaces a holder's build inside one container (tests, start-up values).
struct Override
{
    detail::DeclPtr target;
    detail::DeclPtr replacement;
};

// Keeps a listener attached; closing or destroying it detaches. Move-only.
class ProviderSubscription
{
public:
    ProviderSubscription() = default;
    ProviderSubscription(ProviderSubscription &&other) noexcept = default;
    ProviderSubscription &operator=(ProviderSubscription &&other) noexcept;
    ProviderSubscription(const ProviderSubscription &) = delete;
    ProviderSubscription &operator=(const ProviderSubscription &) = delete;
    ~ProviderSubscription() { close(); }

    void close();
    bool isActive() const;

private:
    friend class detail::HolderEngine;
    std::weak_ptr<detail::HolderEngine> m_engine;
    std::weak_ptr<detail::ListenerRecord> m_record;
};

namespace detail {

class HolderEngine : public std::enable_shared_from_this<HolderEngine>
{
public:
    HolderEngine(QObject *owner, const std::vector<Override> &overrides);
    ~HolderEngine();
    HolderEngine(const HolderEngine &) = delete;
    HolderEngine &operator=(const HolderEngine &) = delete;

    // Container side.
    Snapshot read(const ProviderBase &p);
    void set(const ProviderBase &p, ValuePtr value);
    void invalidate(const ProviderBase &p);
    void invalidateFamily(const Declaration *family);
    bool contains(const ProviderBase &p) const;
    std::shared_ptr<void> object(const ProviderBase &p);
    ProviderSubscription listen(const ProviderBase &p, ListenFn onChange, bool fireImmediately);
    void close(ListenerRecord &record);
    bool isActive(const ListenerRecord &record) const;
    void dispose();
    bool isDisposed() const;
    QObject *owner() const;

    // Resumes `waiter` at the holder's next notified change or disposal (awaiting a pending value).
    bool addWaiter(const ProviderBase &p, std::coroutine_handle<> waiter); // false: nothing to wait on

    // Build side, through a Ref.
    Snapshot watch(const BuildContext &ctx, const ProviderBase &p, EdgeKind kind = EdgeKind::Value);
    void addFilter(const BuildContext &ctx, EdgeFilter filter); // narrows the dependency just added
    void publish(const BuildContext &ctx, ValuePtr value);
    void attachObject(const BuildContext &ctx, std::shared_ptr<void> object, class NotifierLink *link);
    void onDispose(const BuildContext &ctx, std::function<void()> hook);
    void listenFrom(const BuildContext &ctx, const ProviderBase &p, ListenFn onChange, bool fireImmediately);
    void invalidateSelf(const BuildContext &ctx);
    bool isCurrent(const BuildContext &ctx) const;
    ValuePtr previousValue(const BuildContext &ctx) const;
    const FamilyKey *familyKey(const BuildContext &ctx) const;
    QString stackText(const BuildContext &ctx) const;

    // Notifier side: a linked notifier announces its new state (refused while a holder computes).
    void publishFromObject(NotifierLink &link, ValuePtr state);

    // View-model side: an effect is an element without value that reruns its build on change.
    std::weak_ptr<Element> createEffect(std::function<void(Ref &)> build);
    void disposeEffect(const std::weak_ptr<Element> &effect);

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

// Ties a notifier object to the element that owns it, so its state changes reach watchers.
class NotifierLink
{
public:
    virtual ~NotifierLink() = default;

protected:
    friend class HolderEngine;
    std::weak_ptr<HolderEngine> m_linkedEngine;
    std::weak_ptr<Element> m_linkedElement;
    ValuePtr m_state;
};

// Awaits the next notified change of a holder; holds nothing strongly while suspended.
class ChangeAwaiter
{
public:
    ChangeAwaiter(std::weak_ptr<HolderEngine> engine, ProviderBase p) : m_engine(std::move(engine)), m_provider(std::move(p)) {}
    bool await_ready() const noexcept { return false; }
    bool await_suspend(std::coroutine_handle<> waiter); // false: the container is gone, go on
    void await_resume() const noexcept {}

private:
    std::weak_ptr<HolderEngine> m_engine;
    ProviderBase m_provider;
};

// Runs a task to its end without an owner, logging what it throws.
void detachTask(QCoro::Task<void> task, const char *what);

} // namespace detail
} // namespace zv
