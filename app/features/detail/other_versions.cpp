/*
 * Hashes the lookup key and defines the auto-disposed provider family that is keyed by it.
 */
#include "features/detail/other_versions.h"

namespace zv {

size_t qHash(const OtherVersionsKey &key, size_t seed) noexcept
{
    // Hashing has_value() as well keeps an absent year apart from an empty one, as equality does.
    return qHashMulti(seed, key.id, key.playlistId, key.series, key.title, key.year.value_or(QString()), key.year.has_value());
}

const Family<OtherVersionsKey, AsyncProvider<QList<TitleVersion>>> otherVersionsProvider =
    Family<OtherVersionsKey, AsyncProvider<QList<TitleVersion>>>([](Ref, OtherVersionsKey) -> QCoro::Task<QList<TitleVersion>> {
        co_return QList<TitleVersion>{};
    })
        .autoDispose()
        .named("otherVersionsProvider");

} // namespace zv
