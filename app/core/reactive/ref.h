#pragma once

#include "core/async/clock.h"
#include "core/async/timeout.h"
#include "core/reactive/async_value.h"
#include "core/reactive/holder_engine.h"
#include "core/reactive/observable.h"

#include <QCoroTask>
#include <QMetaObject>

#include <chrono>
#include <functional>
#include <memory>
#include <type_traits>
#include <optional>

namespace zv {

class ProviderContainer;
template<typename T, typename Self>
class BasicProvider;
template<typename T>
class SettableProvider;
template<typename T>
class FutureOf;
template<typename N>
class NotifierOf;
template<typename T, typename R>
class Selection;
template<typename Key, typename P>
class Family;

// Whether a listener also hears the current value at once.
enum class Fire : quint8 { OnChange, Immediately };

namespace detail {

struct RefAccess;

template<typename T>
const T &unpack(const Snapshot &s)
{
    if (s.error)
        std::rethrow_exception(s.error);
    return *static_cast<const T *>(s.value.get());
}

// Awaits the holder's pending value: its next state that is not loading. Holds only weak
// references while suspended, so the container may go away meanwhile (HolderDisposedError).
template<typename T>
QCoro::Task<T> settledValue(std::weak_ptr<HolderEngine> weak, ProviderBase p)
{
    while (true) {
        std::optional<AsyncValue<T>> current;
        {
            const auto engine = weak.lock();
            if (!engine || engine->isDisposed())
                throw HolderDisposedError("container disposed");
            current.emplace(unpack<AsyncValue<T>>(engine->read(p)));
        }
        if (!current->isLoading())
            co_return current->requireValue();
        co_await ChangeAwaiter(weak, p);
    }
}

// Adapts a typed (previous, next) callback; errors of the holder are not delivered.
template<typename T>
ListenFn typedListener(std::type_identity_t<std::function<void(const T *, const T &)>> onChange)
{
    return [onChange = std::move(onChange)](const Snapshot &prev, const Snapshot &next) {
        if (next.error)
            return;
        const T *previous = prev.value && !prev.error ? static_cast<const T *>(prev.value.get()) : nullptr;
        onChange(previous, *static_cast<const T *>(next.value.get()));
    };
}

template<typename T, typename R>
ListenFn selectionListener(const Selection<T, R> &s, std::type_identity_t<std::function<void(const R *, const R &)>> onChange)
{
    return [projection = s.projection(), onChange = std::move(onChange)](const Snapshot &prev,
                                                                           const Snapshot &next) {
        if (next.error)
            return;
        R after = projection(*static_cast<const T *>(next.value.get()));
        if (!prev.value || prev.error) {
            onChange(nullptr, after);
            return;
        }
        R before = projection(*static_cast<const T *>(prev.value.get()));
        if (!(before == after))
            onChange(&before, after);
    };
}

} // namespace detail

// A build's view of the container: what a holder's build function receives. Cheap to copy; an
// asynchronous build takes it by value so it lives in the coroutine frame.
//
// A Ref belongs to one build. Once that build is superseded (a watched holder changed, the
// holder was invalidated or disposed) isCurrent() turns false, watch() and listen() throw
// HolderDisposedError and values published through it are dropped; read() keeps working while
// the container exists.
class Ref
{
public:
    // Dependencies: the holder is rebuilt when a watched value changes. They are collected anew
    // on every build, so conditional watches are fine.
    template<typename T, typename S>
    T watch(const BasicProvider<T, S> &p) const
    {
        return detail::unpack<T>(engine().watch(*m_ctx, p));
    }

    // Selective watch: rebuilt only when the projection changes.
    template<typename T, typename R>
    R watch(const Selection<T, R> &s) const
    {
        auto &e = engine();
        R projected = s.projection()(detail::unpack<T>(e.watch(*m_ctx, s.provider())));
        e.addFilter(*m_ctx, [projection = s.projection(), projected](const void *next) {
            return !(projection(*static_cast<const T *>(next)) == projected);
        });
        return projected;
    }

    // The pending value of an asynchronous holder; rebuilt when that holder starts a new build.
    template<typename T>
    QCoro::Task<T> watch(const FutureOf<T> &f) const
    {
        engine().watch(*m_ctx, f.provider(), detail::EdgeKind::Future);
        return detail::settledValue<T>(m_ctx->engine, f.provider());
    }

    // Mirrors a plain observable: rebuilt whenever it announces a change.
    template<typename T>
    T watch(const Observable<T> &o) const
    {
        watchObservable(o);
        return o.value();
    }

    // One-shot reads without a dependency.
    template<typename T, typename S>
    T read(const BasicProvider<T, S> &p) const
    {
        return detail::unpack<T>(engine().read(p));
    }

    template<typename T>
    QCoro::Task<T> read(const FutureOf<T> &f) const
    {
        engine(); // fails now, not at the first resume, when the container is gone
        return detail::settledValue<T>(m_ctx->engine, f.provider());
    }

    // The pending value within `limit`, else TimeoutError.
    template<typename T>
    QCoro::Task<T> read(const FutureOf<T> &f, std::chrono::milliseconds limit, Clock &clock = systemClock()) const
    {
        return withTimeout(read(f), limit, clock);
    }

    // The object of a notifier holder; valid until that holder is rebuilt or disposed.
    template<typename N>
    N &read(const NotifierOf<N> &n) const
    {
        return *static_cast<N *>(engine().object(n.provider()).get());
    }

    // Calls back with the previous and the next value on every notified change; no rebuild.
    // The listener ends with this build.
    template<typename T, typename S>
    void listen(const BasicProvider<T, S> &p, std::type_identity_t<std::function<void(const T *previous, const T &next)>> onChange,
                Fire fire = Fire::OnChange) const
    {
        engine().listenFrom(*m_ctx, p, detail::typedListener<T>(std::move(onChange)), fire == Fire::Immediately);
    }

    template<typename T, typename R>
    void listen(const Selection<T, R> &s, std::type_identity_t<std::function<void(const R *previous, const R &next)>> onChange,
                Fire fire = Fire::OnChange) const
    {
        engine().listenFrom(*m_ctx, s.provider(), detail::selectionListener(s, std::move(onChange)), fire == Fire::Immediately);
    }

    // Refused (std::logic_error) while any holder computes; see ProviderContainer.
    template<typename T>
    void set(const SettableProvider<T> &p, T value) const
    {
        engine().set(p, std::make_shared<const T>(std::move(value)));
    }

    void invalidate(const ProviderBase &p) const;
    // Every member of a family.
    template<typename Key, typename P>
    void invalidate(const Family<Key, P> &family) const
    {
        invalidateFamily(family.declaration().get());
    }
    void invalidateSelf() const;

    // Runs before the next build of this holder and when it is disposed, in registration order.
    // Registered on a build that is already out of date, the hook runs at once.
    void onDispose(std::function<void()> hook) const;
    void onDispose(QMetaObject::Connection connection) const;

    // False once this build has been superseded or its holder disposed.
    bool isCurrent() const;
    // The container of this build, for the calls that take one; throws HolderDisposedError
    // once it is gone.
    ProviderContainer &container() const;

private:
    friend struct detail::RefAccess;
    friend class detail::HolderEngine;

    explicit Ref(std::shared_ptr<const detail::BuildContext> ctx) : m_ctx(std::move(ctx)) {}
    detail::HolderEngine &engine() const; // throws HolderDisposedError when the container is gone
    void invalidateFamily(const detail::Declaration *family) const;
    void watchObservable(const ObservableBase &o) const;

    std::shared_ptr<const detail::BuildContext> m_ctx;
};

namespace detail {

// What typed declarations need of a Ref beyond its public face.
struct RefAccess
{
    static void publish(const Ref &ref, ValuePtr value);
    static ValuePtr previous(const Ref &ref);
    static QString stack(const Ref &ref);
    static void attachObject(const Ref &ref, std::shared_ptr<void> object, NotifierLink *link);
    template<typename K>
    static const K &key(const Ref &ref)
    {
        return static_cast<const TypedFamilyKey<K> &>(*ref.m_ctx->key).value;
    }
};

} // namespace detail
} // namespace zv
