#pragma once

#include "core/reactive/provider_container.h"

#include <QPointer>

#include <functional>
#include <memory>
#include <type_traits>
#include <optional>
#include <vector>

namespace zv {

// A view-model's handle on the container. bind() runs the rebuild function now and again
// whenever a holder it watched changed; like a holder's build, watches are collected anew on
// every run, so conditional watches are fine. Unlike a build, the rebuild runs outside any
// holder's compute, so it may emit signals and set holders. listen() subscriptions last as long
// as the ViewRef. Watching keeps auto-dispose holders alive until the ViewRef goes.
//
//     ShellController::ShellController(ProviderContainer &c) : m_ref(c)
//     {
//         m_ref.bind([this] { setLocked(m_ref.watch(premiumLockedProvider)); });
//         m_ref.listen(requestShellTabProvider, [this](const int *, const int &tab) { ... });
//     }
class ViewRef
{
public:
    explicit ViewRef(ProviderContainer &container);
    ~ViewRef();
    ViewRef(const ViewRef &) = delete;
    ViewRef &operator=(const ViewRef &) = delete;

    void bind(std::function<void()> rebuild);

    // Inside the rebuild (or after it, until the next one).
    template<typename T, typename S>
    T watch(const BasicProvider<T, S> &p) const
    {
        return current().watch(p);
    }
    template<typename T, typename R>
    R watch(const Selection<T, R> &s) const
    {
        return current().watch(s);
    }

    template<typename T, typename S>
    T read(const BasicProvider<T, S> &p) const
    {
        return container().read(p);
    }
    template<typename T>
    QCoro::Task<T> read(const FutureOf<T> &f) const
    {
        return container().read(f);
    }
    template<typename N>
    N &read(const NotifierOf<N> &n) const
    {
        return container().read(n);
    }

    template<typename T, typename S>
    void listen(const BasicProvider<T, S> &p, std::type_identity_t<std::function<void(const T *previous, const T &next)>> onChange,
                Fire fire = Fire::OnChange)
    {
        m_subscriptions.push_back(container().listen(p, std::move(onChange), fire));
    }
    template<typename T, typename R>
    void listen(const Selection<T, R> &s, std::type_identity_t<std::function<void(const R *previous, const R &next)>> onChange,
                Fire fire = Fire::OnChange)
    {
        m_subscriptions.push_back(container().listen(s, std::move(onChange), fire));
    }

    template<typename T>
    void set(const SettableProvider<T> &p, T value) const
    {
        container().set(p, std::move(value));
    }
    template<typename T, typename F>
    void update(const SettableProvider<T> &p, F &&change) const
    {
        container().update(p, std::forward<F>(change));
    }
    void invalidate(const ProviderBase &p) const { container().invalidate(p); }

    // Throws HolderDisposedError once the container is gone.
    ProviderContainer &container() const;

private:
    const Ref &current() const;

    QPointer<ProviderContainer> m_container;
    std::function<void()> m_rebuild;
    std::weak_ptr<detail::Element> m_effect;
    std::optional<Ref> m_ref;
    std::vector<ProviderSubscription> m_subscriptions;
};

} // namespace zv
