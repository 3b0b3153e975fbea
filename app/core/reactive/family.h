#pragma once

#include "core/reactive/provider.h"

#include <memory>
#include <type_traits>

namespace zv {

namespace detail {

// Calls a family's build with the member's key right after the Ref.
template<typename Key, typename F>
auto bindFamilyKey(F build)
{
    return [build = std::move(build)](auto &&ref, auto &&...rest) -> decltype(auto) {
        const Key &key = RefAccess::key<Key>(ref);
        return build(std::forward<decltype(ref)>(ref), key, std::forward<decltype(rest)>(rest)...);
    };
}

template<typename P>
struct IsAsyncProvider : std::false_type
{
};
template<typename T>
struct IsAsyncProvider<AsyncProvider<T>> : std::true_type
{
};

} // namespace detail

// Holders of one kind P keyed by a value-equal argument: equal keys name the same holder.
// Key needs == and either qHash or std::hash. The build takes the key right after the Ref
// (for a stream: ref, key, sink):
//
//     inline const auto posterStateProvider = Family<QString, Provider<PosterState>>(
//         [](Ref &ref, const QString &posterUrl) { ... }).autoDispose();
//     ref.watch(posterStateProvider(url));
template<typename Key, typename P>
class Family
{
public:
    template<typename F>
    explicit Family(F build) : m_decl(P::declare(detail::bindFamilyKey<Key>(std::move(build)), true))
    {
        if constexpr (detail::IsAsyncProvider<P>::value)
            static_assert(detail::takesFirstByValue<F>(), "an asynchronous build takes Ref (and its key) by value");
    }

    P operator()(Key key) const
    {
        return P(FromDeclaration{}, m_decl, std::make_shared<const detail::TypedFamilyKey<Key>>(std::move(key)));
    }

    Family autoDispose() const { return Family(detail::withLifetime(m_decl, Lifetime::AutoDispose)); }
    Family named(const char *name) const { return Family(detail::withName(m_decl, name)); }

    // Replaces the build of every member inside one container.
    template<typename F>
    Override overrideWith(F build) const
    {
        return detail::makeOverride(m_decl, P::declare(detail::bindFamilyKey<Key>(std::move(build)), true));
    }

    const detail::DeclPtr &declaration() const { return m_decl; }

private:
    explicit Family(detail::DeclPtr decl) : m_decl(std::move(decl)) {}

    detail::DeclPtr m_decl;
};

} // namespace zv
