#pragma once

#include "core/reactive/family.h"
#include "core/reactive/provider.h"

#include <QObject>

#include <chrono>
#include <functional>
#include <memory>
#include <type_traits>
#include <vector>

namespace zv {

// One scope of holder values: every holder read through it is built here on first use and
// lives here, until it is auto-disposed or the scope is disposed. The app has one; tests make
// their own, with overrides. UI thread only (checked).
//
// Setting a holder (set(), a notifier's setState) while some holder's build is running is
// refused with std::logic_error: the change would reach watchers in the middle of a build.
// Callers in that position defer the write to the next event-loop turn (QTimer::singleShot(0)
// or Qt.callLater). Listener callbacks, view rebuilds and coroutine continuations run outside
// builds and may set freely.
class ProviderContainer : public QObject
{
    Q_OBJECT
public:
    explicit ProviderContainer(std::vector<Override> overrides = {}, QObject *parent = nullptr);
    ~ProviderContainer() override; // disposes

    template<typename T, typename S>
    T read(const BasicProvider<T, S> &p)
    {
        return detail::unpack<T>(m_engine->read(p));
    }

    // The pending value of an asynchronous holder, optionally within a time limit.
    template<typename T>
    QCoro::Task<T> read(const FutureOf<T> &f)
    {
        return detail::settledValue<T>(m_engine, f.provider());
    }
    template<typename T>
    QCoro::Task<T> read(const FutureOf<T> &f, std::chrono::milliseconds limit, Clock &clock = systemClock())
    {
        return withTimeout(read(f), limit, clock);
    }

    // A notifier object; valid until its holder is rebuilt or disposed.
    template<typename N>
    N &read(const NotifierOf<N> &n)
    {
        return *static_cast<N *>(m_engine->object(n.provider()).get());
    }

    template<typename T>
    void set(const SettableProvider<T> &p, T value)
    {
        m_engine->set(p, std::make_shared<const T>(std::move(value)));
    }
    template<typename T, typename F>
    void update(const SettableProvider<T> &p, F &&change)
    {
        set(p, T(std::forward<F>(change)(read(p))));
    }

    // Calls back with the previous and next value on every notified change, outside any build.
    [[nodiscard]] ProviderSubscription listen(const ProviderBase &p, detail::ListenFn onChange, Fire fire = Fire::OnChange)
    {
        return m_engine->listen(p, std::move(onChange), fire == Fire::Immediately);
    }
    template<typename T, typename S>
    [[nodiscard]] ProviderSubscription listen(const BasicProvider<T, S> &p, std::type_identity_t<std::function<void(const T *previous, const T &next)>> onChange,
                                              Fire fire = Fire::OnChange)
    {
        return listen(static_cast<const ProviderBase &>(p), detail::typedListener<T>(std::move(onChange)), fire);
    }
    template<typename T, typename R>
    [[nodiscard]] ProviderSubscription listen(const Selection<T, R> &s, std::type_identity_t<std::function<void(const R *previous, const R &next)>> onChange,
                                              Fire fire = Fire::OnChange)
    {
        return listen(s.provider(), detail::selectionListener(s, std::move(onChange)), fire);
    }

    // Discards the value (dispose hooks run, a pending build's result is dropped); it is
    // recomputed at once when watched, else on the next read.
    void invalidate(const ProviderBase &p) { m_engine->invalidate(p); }
    template<typename Key, typename P>
    void invalidate(const Family<Key, P> &family)
    {
        m_engine->invalidateFamily(family.declaration().get());
    }
    template<typename T, typename S>
    T refresh(const BasicProvider<T, S> &p)
    {
        invalidate(p);
        return read(p);
    }

    // Whether the holder currently has a value here (built and not disposed).
    bool contains(const ProviderBase &p) const { return m_engine->contains(p); }

    // Runs every holder's dispose hooks once, watchers before what they watch. Afterwards every
    // call fails with HolderDisposedError.
    void dispose();
    bool isDisposed() const { return m_engine->isDisposed(); }

    const std::vector<Override> &overrides() const { return m_overrides; }

    // Soft restart: disposes `old` and returns a fresh scope with the same overrides.
    static std::unique_ptr<ProviderContainer> restart(std::unique_ptr<ProviderContainer> old);

    // For bridges (ViewRef, the QML Watch).
    detail::HolderEngine &engine() const { return *m_engine; }

Q_SIGNALS:
    // Emitted before the holders are disposed, so views can let go first.
    void aboutToDispose();

private:
    std::vector<Override> m_overrides;
    std::shared_ptr<detail::HolderEngine> m_engine;
};

} // namespace zv
