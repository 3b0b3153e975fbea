/*
 * Chooses the ContentRepository that catalogue readers get for a playlist. The two repository
 * providers watch the per-playlist provider and give a null pointer until its repository is built,
 * so their readers must test for null and are rebuilt once it arrives. The coroutine waits for the
 * build instead when it is given a playlist id.
 */
#include "state/catalog/vod_repository.h"

#include "data/repositories/content_repository.h"
#include "state/active_content.h"
#include "state/preference_switches.h"
#include "state/state_spine.h"

namespace zv {

namespace {

std::shared_ptr<ContentRepository> builtRepoOf(Ref &ref, const QString &playlistId)
{
    const AsyncValue<std::shared_ptr<ContentRepository>> repo = ref.watch(contentRepoForPlaylistProvider(playlistId));
    const std::shared_ptr<ContentRepository> *value = repo.valueOrNull();
    return value ? *value : std::shared_ptr<ContentRepository>();
}

} // namespace

const Provider<std::shared_ptr<ContentRepository>> vodRepoProvider =
    Provider<std::shared_ptr<ContentRepository>>([](Ref &ref) {
        const std::optional<QString> playlistId = ref.watch(vodPlaylistIdProvider);
        if (!playlistId || playlistId->isEmpty())
            return std::shared_ptr<ContentRepository>();
        return builtRepoOf(ref, *playlistId);
    }).named("vodRepoProvider");

const Provider<std::shared_ptr<ContentRepository>> vodRepoForCategoriesProvider =
    Provider<std::shared_ptr<ContentRepository>>([](Ref &ref) {
        if (std::shared_ptr<ContentRepository> repo = ref.watch(vodRepoProvider))
            return repo;
        // Reached only while the VOD repository is null, so a list may start from the active
        // playlist's repository and move to the VOD one once that is built.
        const QString activeId = activePlaylistIdOf(ref.watch(activePlaylistProvider));
        if (activeId.isEmpty())
            return std::shared_ptr<ContentRepository>();
        return builtRepoOf(ref, activeId);
    }).named("vodRepoForCategoriesProvider");

const Provider<MemoryTier> catalogueMemoryTierProvider =
    Provider<MemoryTier>([](Ref &) { return currentMemoryTier(); }).named("catalogueMemoryTierProvider");

QCoro::Task<std::shared_ptr<ContentRepository>> vodRepoForTitle(Ref &ref, QString playlistId)
{
    const QString trimmed = playlistId.trimmed();
    // A blank id does not wait: the answer is whatever the VOD provider holds now, possibly null.
    if (trimmed.isEmpty())
        co_return ref.watch(vodRepoProvider);
    // `ref` is a reference, so it is used before the wait and not after it.
    auto pending = ref.watch(contentRepoForPlaylistProvider(trimmed).future());
    std::shared_ptr<ContentRepository> repo = co_await std::move(pending);
    co_return repo;
}

} // namespace zv
