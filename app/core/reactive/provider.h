#pragma once

// Holder declarations. A declaration is a cheap, immutable description that lives at namespace
// scope; its values live in a ProviderContainer. Identity is the declaration itself:
//
//     inline const auto demoModeProvider = SettableProvider<bool>(false);
//     inline const auto premiumLockedProvider = Provider<bool>([](Ref &ref) {
//         const auto playlists = ref.watch(playlistsProvider);
//         return !playlists.hasValue() || playlists.isLoading() || playlists.valueOrNull()->isEmpty();
//     });
//     inline const auto linkInfoProvider = AsyncProvider<LinkInfo>([](Ref ref) -> QCoro::Task<LinkInfo> {
//         co_return co_await ref.watch(zelvonetRepositoryProvider)->ensureRegistered();
//     });
//
// Kinds: Provider (value computed from what it watches), AsyncProvider (a coroutine's result
// as AsyncValue), StreamProvider (each event replaces the data), SettableProvider (a value any
// code may replace; every set notifies), NotifierProvider (an object owning state and its
// operations). Families (family.h) key any kind by a value-equal argument.

#include "core/reactive/notifier.h"
#include "core/reactive/ref.h"

#include <concepts>
#include <functional>
#include <memory>
#include <optional>
#include <type_traits>

namespace zv {

// Tag for constructors that wrap an existing declaration (families, fluent copies).
struct FromDeclaration
{
};

template<typename T>
class FutureOf
{
public:
    explicit FutureOf(ProviderBase p) : m_provider(std::move(p)) {}
    const ProviderBase &provider() const { return m_provider; }

private:
    ProviderBase m_provider;
};

template<typename N>
class NotifierOf
{
public:
    explicit NotifierOf(ProviderBase p) : m_provider(std::move(p)) {}
    const ProviderBase &provider() const { return m_provider; }

private:
    ProviderBase m_provider;
};

// A projection of a holder's value; watching it rebuilds only when the projection changes.
template<typename T, typename R>
class Selection
{
    static_assert(std::equality_comparable<R>, "a selection compares its projections with ==");

public:
    using Projection = std::function<R(const T &)>;
    Selection(ProviderBase p, Projection projection) : m_provider(std::move(p)), m_projection(std::move(projection)) {}
    const ProviderBase &provider() const { return m_provider; }
    const Projection &projection() const { return m_projection; }

private:
    ProviderBase m_provider;
    Projection m_projection;
};

namespace detail {

DeclPtr withLifetime(const DeclPtr &decl, Lifetime lifetime);
DeclPtr withName(const DeclPtr &decl, const char *name);
DeclPtr withShouldNotify(const DeclPtr &decl, std::function<bool(const void *, const void *)> should);
// The replacement keeps the target's kind-independent traits (lifetime, name, notify policy).
Override makeOverride(const DeclPtr &target, DeclPtr replacement);
DeclPtr newDeclaration(HolderKind kind, bool family, std::function<void(Ref &)> build);

template<typename T>
std::function<bool(const void *, const void *)> notifyWhenDifferent()
{
    if constexpr (std::equality_comparable<T>)
        return [](const void *a, const void *b) { return !(*static_cast<const T *>(a) == *static_cast<const T *>(b)); };
    else
        return {};
}

// Whether a callable takes its first parameter by value (coroutine builds must: a reference
// parameter would dangle once the coroutine suspends).
template<typename M>
struct FirstParam;
template<typename C, typename R, typename A, typename... Rest>
struct FirstParam<R (C::*)(A, Rest...) const> { using type = A; };
template<typename C, typename R, typename A, typename... Rest>
struct FirstParam<R (C::*)(A, Rest...)> { using type = A; };
template<typename C, typename R, typename A, typename... Rest>
struct FirstParam<R (C::*)(A, Rest...) const noexcept> { using type = A; };
template<typename C, typename R, typename A, typename... Rest>
struct FirstParam<R (C::*)(A, Rest...) noexcept> { using type = A; };
template<typename R, typename A, typename... Rest>
struct FirstParam<R (*)(A, Rest...)> { using type = A; };

template<typename F>
constexpr bool takesFirstByValue()
{
    if constexpr (requires { &F::operator(); })
        return !std::is_reference_v<typename FirstParam<decltype(&F::operator())>::type>;
    else if constexpr (std::is_pointer_v<F>)
        return !std::is_reference_v<typename FirstParam<F>::type>;
    else
        return true; // generic callables cannot be inspected
}

template<typename T>
QCoro::Task<T> readyTask(T value)
{
    co_return value;
}

// Awaits an asynchronous build and publishes its outcome; never throws, so it may run unowned.
template<typename T>
QCoro::Task<void> settleAsync(Ref ref, QCoro::Task<T> work)
{
    std::shared_ptr<const AsyncValue<T>> outcome;
    try {
        outcome = std::make_shared<const AsyncValue<T>>(AsyncValue<T>::data(co_await std::move(work)));
    } catch (...) {
        outcome = std::make_shared<const AsyncValue<T>>(AsyncValue<T>::failure(std::current_exception(), RefAccess::stack(ref)));
    }
    RefAccess::publish(ref, std::move(outcome));
}

template<typename T>
void publishFailure(const Ref &ref, std::exception_ptr error)
{
    RefAccess::publish(ref, std::make_shared<const AsyncValue<T>>(AsyncValue<T>::failure(std::move(error), RefAccess::stack(ref))));
}

template<typename T>
void publishLoading(Ref &ref)
{
    const auto *previous = static_cast<const AsyncValue<T> *>(RefAccess::previous(ref).get());
    RefAccess::publish(ref, std::make_shared<const AsyncValue<T>>(previous ? previous->reloading() : AsyncValue<T>::loading()));
}

} // namespace detail

// Shared face of every kind: identity plus the fluent options. Each option returns a new
// declaration, so apply them where the holder is declared.
template<typename T, typename Self>
class BasicProvider : public ProviderBase
{
public:
    using Value = T;

    Self autoDispose() const { return Self(FromDeclaration{}, detail::withLifetime(m_decl, Lifetime::AutoDispose)); }
    Self keepAlive() const { return Self(FromDeclaration{}, detail::withLifetime(m_decl, Lifetime::KeepAlive)); }
    // A name for logs, error stacks and diagnostics.
    Self named(const char *name) const { return Self(FromDeclaration{}, detail::withName(m_decl, name)); }
    // Whether watchers hear of a change from `previous` to `next`.
    Self updateShouldNotify(std::function<bool(const T &previous, const T &next)> should) const
    {
        return Self(FromDeclaration{}, detail::withShouldNotify(m_decl, [should = std::move(should)](const void *a, const void *b) {
                        return should(*static_cast<const T *>(a), *static_cast<const T *>(b));
                    }));
    }

    template<typename F>
    auto select(F projection) const -> Selection<T, std::remove_cvref_t<std::invoke_result_t<F, const T &>>>
    {
        using R = std::remove_cvref_t<std::invoke_result_t<F, const T &>>;
        return Selection<T, R>(*this, std::function<R(const T &)>(std::move(projection)));
    }

protected:
    BasicProvider(detail::DeclPtr decl, detail::KeyPtr key) : ProviderBase(std::move(decl), std::move(key)) {}
};

// A value computed from the holders it watches; recomputed when one of them changes. Equal
// results are not announced when T has ==.
template<typename T>
class Provider : public BasicProvider<T, Provider<T>>
{
public:
    template<typename F>
        requires std::is_invocable_r_v<T, const F &, Ref &>
    explicit Provider(F build) : Provider(FromDeclaration{}, declare(std::move(build)))
    {
    }
    Provider(FromDeclaration, detail::DeclPtr decl, detail::KeyPtr key = {}) : BasicProvider<T, Provider<T>>(std::move(decl), std::move(key)) {}

    Override overrideWithValue(T value) const
    {
        return detail::makeOverride(this->m_decl, declare([value = std::move(value)](Ref &) { return value; }));
    }
    template<typename F>
    Override overrideWith(F build) const
    {
        return detail::makeOverride(this->m_decl, declare(std::move(build)));
    }

    template<typename F>
    static detail::DeclPtr declare(F build, bool family = false)
    {
        auto decl = detail::newDeclaration(detail::HolderKind::Value, family, [build = std::move(build)](Ref &ref) {
            detail::RefAccess::publish(ref, std::make_shared<const T>(build(ref)));
        });
        return detail::withShouldNotify(decl, detail::notifyWhenDifferent<T>());
    }
};

// A value that comes from a coroutine: AsyncValue<T>, loading until the task ends. A new build
// keeps the previous data visible (isLoading and hasValue together); the result of a build
// that was superseded meanwhile is dropped. The build takes Ref by value.
template<typename T>
class AsyncProvider : public BasicProvider<AsyncValue<T>, AsyncProvider<T>>
{
public:
    template<typename F>
        requires std::is_invocable_r_v<QCoro::Task<T>, const F &, Ref &>
    explicit AsyncProvider(F build) : AsyncProvider(FromDeclaration{}, declare(std::move(build)))
    {
        static_assert(detail::takesFirstByValue<F>(), "an asynchronous build takes Ref by value");
    }
    AsyncProvider(FromDeclaration, detail::DeclPtr decl, detail::KeyPtr key = {})
        : BasicProvider<AsyncValue<T>, AsyncProvider<T>>(std::move(decl), std::move(key))
    {
    }

    // The pending value: ref.watch(p.future()) or co_await container.read(p.future()).
    FutureOf<T> future() const { return FutureOf<T>(*this); }

    Override overrideWithValue(T value) const
    {
        return detail::makeOverride(this->m_decl, declare([value = std::move(value)](Ref) { return detail::readyTask<T>(value); }));
    }
    template<typename F>
    Override overrideWith(F build) const
    {
        return detail::makeOverride(this->m_decl, declare(std::move(build)));
    }

    template<typename F>
    static detail::DeclPtr declare(F build, bool family = false)
    {
        return detail::newDeclaration(detail::HolderKind::Async, family, [build = std::move(build)](Ref &ref) {
            detail::publishLoading<T>(ref);
            std::optional<QCoro::Task<T>> work;
            try {
                work.emplace(build(Ref(ref)));
            } catch (...) {
                detail::publishFailure<T>(ref, std::current_exception());
                return;
            }
            detail::detachTask(detail::settleAsync<T>(ref, std::move(*work)), "asynchronous holder");
        });
    }
};

// Feeds an asynchronous holder from an event stream. Copies may be kept by signal handlers;
// events that arrive after the build was superseded are dropped.
template<typename T>
class StreamSink
{
public:
    explicit StreamSink(Ref ref) : m_ref(std::move(ref)) {}

    void add(T value) const
    {
        detail::RefAccess::publish(m_ref, std::make_shared<const AsyncValue<T>>(AsyncValue<T>::data(std::move(value))));
    }
    void addError(std::exception_ptr error) const { detail::publishFailure<T>(m_ref, std::move(error)); }
    bool isCurrent() const { return m_ref.isCurrent(); }

private:
    Ref m_ref;
};

// An asynchronous holder fed by events: the build wires a source to the sink (and unwires it
// with ref.onDispose); each event replaces the data. An event sent during the build is the
// first value, so watchers never see a loading state for it.
template<typename T>
class StreamProvider : public AsyncProvider<T>
{
public:
    template<typename F>
        requires std::is_invocable_v<const F &, Ref &, StreamSink<T>>
    explicit StreamProvider(F build) : AsyncProvider<T>(FromDeclaration{}, declare(std::move(build)))
    {
    }
    StreamProvider(FromDeclaration, detail::DeclPtr decl, detail::KeyPtr key = {})
        : AsyncProvider<T>(FromDeclaration{}, std::move(decl), std::move(key))
    {
    }

    template<typename F>
    Override overrideWith(F build) const
    {
        return detail::makeOverride(this->m_decl, declare(std::move(build)));
    }

    template<typename F>
    static detail::DeclPtr declare(F build, bool family = false)
    {
        return detail::newDeclaration(detail::HolderKind::Async, family, [build = std::move(build)](Ref &ref) {
            detail::publishLoading<T>(ref);
            try {
                build(ref, StreamSink<T>(ref));
            } catch (...) {
                detail::publishFailure<T>(ref, std::current_exception());
            }
        });
    }
};

// A value with a fixed initial value that any code may replace; every set notifies, equal
// values included (pulse counters rely on it). The initial value may be computed on first use.
template<typename T>
class SettableProvider : public BasicProvider<T, SettableProvider<T>>
{
public:
    explicit SettableProvider(T initial) : SettableProvider(FromDeclaration{}, declareInitial(std::move(initial))) {}
    template<typename F>
        requires std::is_invocable_r_v<T, const F &, Ref &>
    explicit SettableProvider(F initial) : SettableProvider(FromDeclaration{}, declare(std::move(initial)))
    {
    }
    SettableProvider(FromDeclaration, detail::DeclPtr decl, detail::KeyPtr key = {})
        : BasicProvider<T, SettableProvider<T>>(std::move(decl), std::move(key))
    {
    }

    Override overrideWithValue(T value) const { return detail::makeOverride(this->m_decl, declareInitial(std::move(value))); }

    template<typename F>
    static detail::DeclPtr declare(F initial, bool family = false)
    {
        return detail::newDeclaration(detail::HolderKind::Settable, family, [initial = std::move(initial)](Ref &ref) {
            detail::RefAccess::publish(ref, std::make_shared<const T>(initial(ref)));
        });
    }

private:
    static detail::DeclPtr declareInitial(T initial)
    {
        return declare([initial = std::move(initial)](Ref &) { return initial; });
    }
};

// Holds an object that owns state and the operations that change it (N derives from
// Notifier<State>). Watchers see the state; ref.read(p.notifier()) reaches the object.
template<typename N>
class NotifierProvider : public BasicProvider<typename N::State, NotifierProvider<N>>
{
public:
    using State = typename N::State;

    template<typename F>
        requires std::is_invocable_r_v<std::unique_ptr<N>, const F &, Ref &>
    explicit NotifierProvider(F create) : NotifierProvider(FromDeclaration{}, declare(std::move(create)))
    {
    }
    NotifierProvider(FromDeclaration, detail::DeclPtr decl, detail::KeyPtr key = {})
        : BasicProvider<State, NotifierProvider<N>>(std::move(decl), std::move(key))
    {
    }

    NotifierOf<N> notifier() const { return NotifierOf<N>(*this); }

    template<typename F>
    Override overrideWith(F create) const
    {
        return detail::makeOverride(this->m_decl, declare(std::move(create)));
    }

    template<typename F>
    static detail::DeclPtr declare(F create, bool family = false)
    {
        return detail::newDeclaration(detail::HolderKind::Notifier, family, [create = std::move(create)](Ref &ref) {
            std::unique_ptr<N> object = create(ref);
            NotifierBase *base = object.get();
            detail::RefAccess::attachObject(ref, std::shared_ptr<void>(std::move(object)), base);
        });
    }
};

} // namespace zv

