/*
 * Holds the process-wide table of content action hooks and the neutral answers it starts with.
 * Some neutral answers call other hooks through the table instead of their neutral functions
 * directly, so replacing one hook also changes the answers built on it. Resetting assigns into the
 * same table, so references to it stay valid.
 */
#include "state/content_actions/content_action_hooks.h"

#include "core/reactive/provider_container.h"
#include "data/repositories/content_repository.h"
#include "state/active_content.h"
#include "state/friends_state.h"
#include "state/preference_switches.h"
#include "state/state_spine.h"

namespace zv {

// Hashes the same three fields that operator== compares; a field added to the struct must be added
// here too.
size_t qHash(const FavouriteRef &key, size_t seed) noexcept
{
    return qHashMulti(seed, key.contentType, key.contentId, key.playlistId);
}

size_t qHash(const ResumeKey &key, size_t seed) noexcept
{
    return qHashMulti(seed, key.kind, key.contentId, key.playlistId);
}

namespace {

// With playlist "a" active, "" and "a" give its repository and "b" gives a null pointer. With none
// active, a non-empty id gives null.
QCoro::Task<std::shared_ptr<ContentRepository>> activeRepoFor(ProviderContainer &c, QString playlistId)
{
    const AsyncValue<std::optional<Playlist>> active = c.read(activePlaylistProvider);
    const auto *value = active.valueOrNull();
    const QString activeId = value && *value ? (*value)->id : QString();
    if (!playlistId.isEmpty() && playlistId != activeId)
        co_return std::shared_ptr<ContentRepository>();
    auto pending = c.read(contentRepoForActivePlaylistProvider.future());
    std::shared_ptr<ContentRepository> repo = co_await std::move(pending);
    co_return repo;
}

QCoro::Task<QList<Category>> scopeCategories(ProviderContainer &c, VodKind kind)
{
    const QString scope = c.read(vodPlaylistIdProvider).value_or(QString());
    auto finding = contentActionHooks().contentRepoForPlaylist(c, scope);
    const std::shared_ptr<ContentRepository> repo = co_await std::move(finding);
    if (!repo)
        co_return QList<Category>();
    if (kind == VodKind::series) {
        auto listing = repo->seriesCategories();
        QList<Category> list = co_await std::move(listing);
        co_return list;
    }
    auto listing = repo->vodCategories();
    QList<Category> list = co_await std::move(listing);
    co_return list;
}

// Turns "not known" into an engaged empty set, which isAdultCategoryForWrite reads as known and
// not adult.
QCoro::Task<std::optional<QSet<QString>>> adultIdsAsKnownNow(ProviderContainer &c)
{
    co_return contentActionHooks().adultCategoryIds(c).value_or(QSet<QString>());
}

bool taggedAdultPrefix(const QString &title)
{
    const QString t = title.trimmed().toLower();
    return t.startsWith(QLatin1String("[x]")) || t.startsWith(QLatin1String("(x)"));
}

ContentActionHooks neutralHooks()
{
    // openVodAddToGroupSheet stays an empty std::function, so callers must test it before calling.
    ContentActionHooks hooks;
    hooks.contentRepoForPlaylist = &activeRepoFor;
    hooks.adultCategoryIds = [](ProviderContainer &) { return std::optional<QSet<QString>>(); };
    hooks.settledAdultCategoryIds = &adultIdsAsKnownNow;
    hooks.isAdultItemTitle = &taggedAdultPrefix;
    hooks.isUnresolvedShareId = &isUnresolvedShareId;
    hooks.vodCategories = &scopeCategories;
    return hooks;
}

} // namespace

ContentActionHooks &contentActionHooks()
{
    static ContentActionHooks hooks = neutralHooks();
    return hooks;
}

void resetContentActionHooks()
{
    contentActionHooks() = neutralHooks();
}

} // namespace zv
