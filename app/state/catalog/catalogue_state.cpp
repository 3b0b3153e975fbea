/*
 * Turns the repositories of the chosen playlists into the category lists, title lists, title
 * details and suggestions that views watch. Two kind structs supply the calls and fields in which
 * films and series differ, so each loader is written once as a template and instantiated for both.
 * A listing goes from a provider to its loader, which watches the settings, walks the repository
 * by category under caps set by the memory tier, then filters the titles and marks them with their
 * playlist. Loading failures give empty or shorter lists, while title details pass the error on.
 * Separate install and register functions connect the result to content actions and QML.
 */
#include "state/catalog/catalogue_state.h"

#include "core/reactive/qml_holder_registry.h"
#include "data/models/category_qml_value.h"
#include "data/repositories/content_repository.h"
#include "data/repositories/m3u_content_repository.h"
#include "data/repositories/provider_health.h"
#include "state/active_content.h"
#include "state/catalog/vod_repository.h"
#include "state/catalogue_freshness.h"
#include "state/category_order.h"
#include "state/content_actions/content_action_hooks.h"
#include "state/hidden_content_sets.h"
#include "state/preference_switches.h"
#include "state/state_spine.h"

#include <QVariantMap>

#include <algorithm>
#include <chrono>
#include <vector>

namespace zv {

namespace {

// Fresh categories change by the hour; the repository's own lifetime runs to days.
constexpr std::chrono::seconds kFreshListTtl{1'200};

// What the holders below read of films and of series.
struct FilmKind
{
    using Title = Movie;
    static constexpr CatOrderKind orderKind = CatOrderKind::movie;
    // Compiles the cinema branch into titlesOfCategory and lets moreLike recognise that category,
    // whose films come from a rail provider and not from a repository.
    static constexpr bool hasCinema = true;
    static constexpr bool seriesFirst = false;

    static const QString &hiddenKey() { return hiddenVodCategoriesKey; }
    static const NotifierProvider<HiddenSetNotifier> &hiddenSet() { return hiddenVodCategoriesProvider; }
    static const AsyncProvider<QList<Category>> &allCategories() { return allMovieCategoriesProvider; }
    static AsyncProvider<QList<Movie>> forCategory(const std::optional<QString> &id) { return moviesForCategoryProvider(id); }
    static QCoro::Task<QList<Category>> categories(ContentRepository &repo) { return repo.vodCategories(); }
    // With the default options the repository's own cache lifetime applies; the fresh pass in
    // cappedAll is the caller that passes a shorter one.
    static QCoro::Task<QList<Movie>> titles(ContentRepository &repo, const QString &categoryId, ListOptions options = {})
    {
        return repo.vodStreams(categoryId, std::move(options));
    }
    static QCoro::Task<Movie> info(ContentRepository &repo, const QString &id) { return repo.vodInfo(id, FetchPriority::detail); }
    static QList<Movie> filterAdult(const QList<Movie> &titles, AdultVisibility visibility, const QSet<QString> &adultIds, FallOpen fallOpen)
    {
        return filterAdultMovies(titles, visibility, adultIds, fallOpen);
    }
    static const QString &idOf(const Movie &m) { return m.streamId(); }
    // A film without a date counts as 0, so it sorts behind dated ones in the fresh pass and is
    // the first to fall outside its cut.
    static qint64 recencyOf(const Movie &m) { return m.added().value_or(0); }
};

// Offers the same member names as FilmKind, since the templates reach both kinds through them. A
// member that a shared template starts to use has to exist in both structs.
struct SeriesKind
{
    using Title = Series;
    static constexpr CatOrderKind orderKind = CatOrderKind::series;
    // False makes `if constexpr` discard the cinema branch for series; its films could not be
    // returned as a list of series.
    static constexpr bool hasCinema = false;
    static constexpr bool seriesFirst = true;

    static const QString &hiddenKey() { return hiddenSeriesCategoriesKey; }
    static const NotifierProvider<HiddenSetNotifier> &hiddenSet() { return hiddenSeriesCategoriesProvider; }
    static const AsyncProvider<QList<Category>> &allCategories() { return allSeriesCategoriesProvider; }
    static AsyncProvider<QList<Series>> forCategory(const std::optional<QString> &id) { return seriesForCategoryProvider(id); }
    static QCoro::Task<QList<Category>> categories(ContentRepository &repo) { return repo.seriesCategories(); }
    static QCoro::Task<QList<Series>> titles(ContentRepository &repo, const QString &categoryId, ListOptions options = {})
    {
        return repo.series(categoryId, std::move(options));
    }
    static QCoro::Task<Series> info(ContentRepository &repo, const QString &id) { return repo.seriesInfo(id, FetchPriority::detail); }
    static QList<Series> filterAdult(const QList<Series> &titles, AdultVisibility visibility, const QSet<QString> &adultIds,
                                     FallOpen fallOpen)
    {
        return filterAdultSeries(titles, visibility, adultIds, fallOpen);
    }
    static const QString &idOf(const Series &s) { return s.seriesId(); }
    // Series are ranked by their last change, where films are ranked by the date they were added.
    static qint64 recencyOf(const Series &s) { return s.lastModified().value_or(0); }
};

// Judges each title by its name. The accessor spells out its reference return type because a plain
// lambda would return a copy of the string for each title.
template<typename T>
QList<T> withoutHighRes(const QList<T> &titles, MemoryTier memory)
{
    return hideHighResVod(titles, [](const T &title) -> const QString & { return title.name(); }, memory);
}

// Gives each title a copy that carries the playlist id, so it can later be traced to its source.
// The blank test trims but the stamp does not: an id of two spaces leaves the list as it was,
// while " p1" is stamped with its space.
template<typename T>
QList<T> stampedWith(const QList<T> &titles, const std::optional<QString> &playlistId)
{
    if (!playlistId || playlistId->trimmed().isEmpty())
        return titles;
    QList<T> out;
    out.reserve(titles.size());
    for (const T &title : titles)
        out.append(title.withPlaylist(*playlistId));
    return out;
}

// Loads the titles of one category, which keeps the batching code below free of any knowledge of
// repositories or kinds.
template<typename T>
using CategoryLoad = std::function<QCoro::Task<QList<T>>(Category)>;

// Both parameters are taken by value so that they live in this coroutine's frame, as several of
// these loads are suspended side by side in one batch.
template<typename T>
QCoro::Task<QList<T>> loadOrNothing(CategoryLoad<T> load, Category category)
{
    try {
        // The call sits inside the try along with the wait, so an error thrown while starting the
        // load is handled like one that arrives later.
        auto loading = load(category);
        QList<T> titles = co_await std::move(loading);
        co_return titles;
    } catch (...) {
        // One failing category only loses its own titles.
        co_return QList<T>();
    }
}

// The first `categoryLimit` categories, `batchSize` loads at a time, stopping after the batch
// that reaches `titleLimit`.
template<typename T>
QCoro::Task<QList<T>> cappedByCategory(QList<Category> categories, int categoryLimit, int titleLimit, int batchSize, CategoryLoad<T> load)
{
    // The category limit counts categories, not successful loads: one that fails or turns out
    // empty still uses up its place.
    const QList<Category> taken = categories.mid(0, categoryLimit);
    QList<T> out;
    // With 20 categories and a batch size of 8 the ranges are 0 to 8, 8 to 16 and 16 to 20;
    // `std::min` keeps the last one inside the list.
    for (qsizetype start = 0; start < taken.size(); start += batchSize) {
        // Tasks start when made, so the whole batch is under way before the first wait.
        std::vector<QCoro::Task<QList<T>>> batch;
        const qsizetype end = std::min(taken.size(), start + batchSize);
        for (qsizetype i = start; i < end; ++i)
            batch.push_back(loadOrNothing<T>(load, taken[i]));
        // Waiting in the order of creation keeps the titles in category order, whichever load
        // finishes first.
        for (QCoro::Task<QList<T>> &loading : batch) {
            QList<T> titles = co_await std::move(loading);
            out.append(titles);
        }
        // The limit is tested between batches, so a batch may overshoot it. With a limit of 2,000,
        // having 1,500 titles starts another batch; if that brings 900, the 2,400 are cut back to
        // 2,000 below.
        if (out.size() >= titleLimit)
            break;
    }
    // The guard matters because `resize` would also grow a shorter list, padding it with
    // default-made titles.
    if (out.size() > titleLimit)
        out.resize(titleLimit);
    co_return out;
}

// Splits by category name. In cappedAll `first` feeds the newest-first pass and `second` the
// capped walk.
std::pair<QList<Category>, QList<Category>> splitFresh(const QList<Category> &categories, int limit)
{
    return splitFreshCategories(categories, [](const Category &c) { return c.categoryName(); }, limit);
}

// Keeps the incoming order, which matters because the caps applied later take categories from the
// front.
QList<Category> withoutHiddenCategories(const QList<Category> &categories, const QSet<QString> &hidden)
{
    if (hidden.isEmpty())
        return categories;
    QList<Category> kept;
    kept.reserve(categories.size());
    for (const Category &category : categories)
        if (!hidden.contains(category.categoryId()))
            kept.append(category);
    return kept;
}

// Applies the same memory-dependent name rule as withoutHighRes, but to whole categories, so their
// titles need not be loaded at all.
QList<Category> withoutHighResCategories(const QList<Category> &categories, MemoryTier memory)
{
    return hideHighResVod(categories, [](const Category &c) -> const QString & { return c.categoryName(); }, memory);
}

// Lists one repository in two passes: fresh categories one by one, newest titles first, then the
// remaining ones in capped batches. A failure to get the category list itself is not caught here
// and reaches the caller. The shared pointer is held by value, which keeps the repository alive
// across the waits.
template<typename K>
QCoro::Task<QList<typename K::Title>> cappedAll(std::shared_ptr<ContentRepository> repo, AdultVisibility visibility,
                                                QSet<QString> hidden, MemoryTier memory)
{
    using T = typename K::Title;
    const detail::CatalogueCaps caps = detail::catalogueCapsFor(memory);
    auto listing = K::categories(*repo);
    const QList<Category> listed = co_await std::move(listing);
    // Filtering comes before the split and the caps, so categories that will not be shown do not
    // use up the limited places.
    const QList<Category> categories =
        withoutHiddenCategories(withoutHighResCategories(filterAdultCategories(listed, visibility), memory), hidden);
    const std::pair<QList<Category>, QList<Category>> split = splitFresh(categories, caps.freshCategories);

    QList<T> out;
    QSet<QString> seen;
    // The first copy of an id wins. A title found in a fresh category and again in an ordinary one
    // therefore appears once, at its earlier place near the front.
    const auto keep = [&](const QList<T> &titles) {
        for (const T &title : titles) {
            if (!seen.contains(K::idOf(title))) {
                seen.insert(K::idOf(title));
                out.append(title);
            }
        }
    };
    for (const Category &category : split.first) {
        try {
            ListOptions options;
            options.ttl = kFreshListTtl;
            auto loading = K::titles(*repo, category.categoryId(), options);
            QList<T> titles = co_await std::move(loading);
            // The operands are swapped to sort in descending order: dates 100, 300 and 200 become
            // 300, 200 and 100. Titles with equal dates may end up in either order.
            std::sort(titles.begin(), titles.end(), [](const T &a, const T &b) { return K::recencyOf(b) < K::recencyOf(a); });
            // The cut comes before duplicates are dropped, so a category that overlaps an earlier
            // one can add fewer titles than the cap allows.
            keep(titles.mid(0, caps.freshTitles));
        } catch (...) {
            // A fresh category that fails is left out; the rest still load.
        }
    }
    // Captures the shared pointer by copy, and passes no options, so these lists keep the
    // repository's own lifetime and not the short one used above.
    const CategoryLoad<T> load = [repo](Category category) { return K::titles(*repo, category.categoryId()); };
    // The title limit covers this walk alone. If the fresh pass kept 500 titles and the limit is
    // 2,000, the result can hold up to 2,500.
    auto walking = cappedByCategory<T>(split.second, caps.categoryLimit, caps.titleLimit, caps.batchSize, load);
    const QList<T> walked = co_await std::move(walking);
    keep(walked);
    co_return out;
}

// While adult content is hidden, a category the repository's list names as adult stays empty
// even before the adult ids are known.
template<typename K>
QCoro::Task<bool> namedAdultCategory(std::shared_ptr<ContentRepository> repo, QString categoryId)
{
    // A failed listing is not caught here. It ends in the outer catch of titlesOfCategory, which
    // returns an empty list, so a category that cannot be checked is not shown. An id missing from
    // the list counts as not adult.
    auto listing = K::categories(*repo);
    const QList<Category> categories = co_await std::move(listing);
    for (const Category &category : categories)
        if (category.categoryId() == categoryId)
            co_return isAdultCategoryName(category.categoryName());
    co_return false;
}

// Serves three requests: a given category, everything across all playlists when the id is missing
// and the scope is all, or everything in the single scoped playlist. The first is loaded uncapped;
// the other two go through cappedAll.
template<typename K>
QCoro::Task<QList<typename K::Title>> titlesOfCategory(Ref ref, std::optional<QString> categoryId)
{
    using T = typename K::Title;
    if constexpr (K::hasCinema) {
        // A missing id compares unequal to the cinema id, so a request for the whole scope passes
        // on to the code below.
        if (categoryId == cinemaCategoryId) {
            auto pending = ref.watch(cinemaRailProvider.future());
            try {
                QList<T> films = co_await std::move(pending);
                co_return films;
            } catch (...) {
                co_return QList<T>();
            }
        }
    }
    const std::shared_ptr<ContentRepository> repo = ref.watch(vodRepoProvider);
    const bool allScope = ref.watch(vodScopeIsAllProvider);
    // The all-playlists scope may go on without a repository here, because it fetches one for each
    // playlist further down.
    if (!repo && !allScope)
        co_return QList<T>();
    // The value is ignored. Watching it is what makes the list load again when the tick changes.
    ref.watch(catalogueRefreshTickProvider);
    const AdultVisibility visibility = ref.watch(adultVisibilityProvider);
    // A kid profile's lists never fall open.
    const FallOpen fallOpen = fallOpenFor(ref.watch(adultStrictProvider));
    // Until the adult ids are known this is an empty set; the watch runs the load again once they
    // arrive. For a single category, the name check below covers the time in between.
    const QSet<QString> adultIds = ref.watch(adultCategoryIdsProvider).valueOr(QSet<QString>());
    const HiddenIds hidden = ref.watch(K::hiddenSet());
    const std::optional<QString> scopeId = ref.watch(vodPlaylistIdProvider);
    const MemoryTier memory = ref.watch(catalogueMemoryTierProvider);
    // Captures by reference, which holds across the waits because these locals live in the
    // coroutine frame and the lambda does not leave it.
    const auto finish = [&](const QList<T> &titles) {
        return withoutHighRes(K::filterAdult(titles, visibility, adultIds, fallOpen), memory);
    };
    try {
        if (categoryId) {
            // One category id means something only within one playlist's repository, so without a
            // repository the answer is empty even in the all-playlists scope.
            if (!repo || hidden.contains(*categoryId))
                co_return QList<T>();
            // The name check costs a further request for the category list, so it is skipped when
            // adult content may be shown.
            if (visibility == AdultVisibility::hidden) {
                auto checking = namedAdultCategory<K>(repo, *categoryId);
                const bool adult = co_await std::move(checking);
                if (adult)
                    co_return QList<T>();
            }
            auto loading = K::titles(*repo, *categoryId);
            const QList<T> titles = co_await std::move(loading);
            co_return finish(stampedWith(titles, scopeId));
        }
        if (allScope) {
            const QStringList scopeIds = ref.watch(vodScopeIdsProvider);
            if (scopeIds.isEmpty())
                co_return QList<T>();
            // The same category id can be hidden in one playlist and visible in another, so this
            // scope uses a hidden set for each playlist in place of the single set watched above.
            auto hiddenPending = ref.watch(hiddenByPlaylistProvider(K::hiddenKey()).future());
            const HiddenByPlaylist hiddenByPlaylist = co_await std::move(hiddenPending);
            QList<T> out;
            for (const QString &playlistId : scopeIds) {
                // A newer run may have replaced this one during a wait. Checking before each
                // playlist stops the outdated run from loading the remaining ones.
                if (!ref.isCurrent())
                    co_return QList<T>();
                try {
                    auto repoPending = ref.watch(contentRepoForPlaylistProvider(playlistId).future());
                    const std::shared_ptr<ContentRepository> own = co_await std::move(repoPending);
                    if (!own)
                        continue;
                    // Playlists are loaded one after another and each gets the full caps, so the
                    // combined list can grow with the number of playlists.
                    auto capping = cappedAll<K>(own, visibility, hiddenByPlaylist.forPlaylist(playlistId), memory);
                    const QList<T> titles = co_await std::move(capping);
                    // Copies from different playlists stay apart: each plays from its own.
                    out.append(stampedWith(titles, std::optional<QString>(playlistId)));
                } catch (...) {
                    // That playlist is left out.
                }
            }
            co_return finish(out);
        }
        auto capping = cappedAll<K>(repo, visibility, hidden.toSet(), memory);
        const QList<T> titles = co_await std::move(capping);
        co_return finish(stampedWith(titles, scopeId));
    } catch (...) {
        co_return QList<T>();
    }
}

// Hidden categories stay in this list; visibleCategoriesOf takes them out. A missing repository
// and a failed listing both give an empty list, so callers cannot tell the two apart.
template<typename K>
QCoro::Task<QList<Category>> allCategoriesOf(Ref ref)
{
    const std::shared_ptr<ContentRepository> repo = ref.watch(vodRepoForCategoriesProvider);
    if (!repo)
        co_return QList<Category>();
    const AdultVisibility visibility = ref.watch(adultVisibilityProvider);
    const MemoryTier memory = ref.watch(catalogueMemoryTierProvider);
    // Selecting the entry for this kind keeps a new order for series from rerunning the film list,
    // and the other way round. Without a saved order the value is an empty list.
    const QStringList saved =
        ref.watch(categoryOrderProvider.select([](const QMap<CatOrderKind, QStringList> &orders) { return orders.value(K::orderKind); }));
    try {
        auto listing = K::categories(*repo);
        const QList<Category> listed = co_await std::move(listing);
        co_return applyCategoryOrder(saved, withoutHighResCategories(filterAdultCategories(listed, visibility), memory));
    } catch (...) {
        co_return QList<Category>();
    }
}

// Builds on the provider for the full list and not on the repository, so hiding or showing a
// category filters the list again without fetching it again.
template<typename K>
QCoro::Task<QList<Category>> visibleCategoriesOf(Ref ref)
{
    const HiddenIds hidden = ref.watch(K::hiddenSet());
    auto pending = ref.watch(K::allCategories().future());
    QList<Category> all;
    try {
        all = co_await std::move(pending);
    } catch (...) {
        co_return QList<Category>();
    }
    co_return withoutHiddenCategories(all, hidden.toSet());
}

// Unlike the list loaders this one lets errors through, so a watcher can tell a title that failed
// to load from one that has little to show.
template<typename K>
QCoro::Task<typename K::Title> infoOf(Ref ref, TitleInfoKey key)
{
    using T = typename K::Title;
    // A key without a playlist is passed on as an empty string, as this lookup takes plain text
    // and not an optional.
    auto finding = vodRepoForTitle(ref, key.playlistId.value_or(QString()));
    const std::shared_ptr<ContentRepository> repo = co_await std::move(finding);
    if (!repo)
        throw CatalogueStateError(kNoPlaylistForTitle);
    auto asking = K::info(*repo, key.id);
    T title = co_await std::move(asking);
    // Stamped only when the key names a playlist; otherwise the title keeps whatever the
    // repository gave it.
    if (key.playlistId)
        title = title.withPlaylist(*key.playlistId);
    co_return title;
}

// One category of a named playlist, with that playlist's hidden set and adult ids.
template<typename K>
QCoro::Task<QList<typename K::Title>> ownerCategoryTitles(Ref ref, QString playlistId, QString categoryId)
{
    using T = typename K::Title;
    try {
        const MemoryTier memory = ref.watch(catalogueMemoryTierProvider);
        const AdultVisibility visibility = ref.watch(adultVisibilityProvider);
        auto hiddenPending = ref.watch(hiddenByPlaylistProvider(K::hiddenKey()).future());
        const HiddenByPlaylist hidden = co_await std::move(hiddenPending);
        // Checked before the adult ids and the repository are asked for, so a hidden category
        // costs no further loading.
        if (hidden.hides(playlistId, categoryId))
            co_return QList<T>();
        QSet<QString> adultIds;
        if (visibility == AdultVisibility::hidden) {
            auto idsPending = ref.watch(adultVodCategoryIdsForPlaylistProvider(playlistId).future());
            const std::optional<QSet<QString>> ids = co_await std::move(idsPending);
            // Unknown adult ids count as a reason to show nothing, where titlesOfCategory goes on
            // with an empty set and relies on the category's name.
            if (!ids || ids->contains(categoryId))
                co_return QList<T>();
            adultIds = *ids;
        }
        auto repoPending = ref.watch(contentRepoForPlaylistProvider(playlistId).future());
        const std::shared_ptr<ContentRepository> repo = co_await std::move(repoPending);
        if (!repo)
            co_return QList<T>();
        auto loading = K::titles(*repo, categoryId);
        const QList<T> titles = co_await std::move(loading);
        // Uses `FallOpen::never` for every profile, whereas titlesOfCategory chooses by the strict
        // setting. The set of adult ids is empty here unless adult content is hidden.
        co_return withoutHighRes(K::filterAdult(stampedWith(titles, std::optional<QString>(playlistId)), visibility, adultIds,
                                                FallOpen::never),
                                 memory);
    } catch (...) {
        co_return QList<T>();
    }
}

// Fills the row from two sources in order: titles of the same franchise first, then titles from
// the same category until the limit is reached.
template<typename K>
QCoro::Task<QList<VodTitle>> moreLike(Ref ref, MoreLikeArgs args)
{
    using T = typename K::Title;
    // Declared outside the try, so siblings already found are still returned when the category
    // load fails.
    QList<VodTitle> result;
    // Starts with the title's own id, which keeps it from being suggested to itself.
    QSet<QString> seen{args.id};
    try {
        if (!args.name.trimmed().isEmpty()) {
            auto asking = franchiseSiblings(ref, args.id, args.name, {}, K::seriesFirst);
            const QList<VodTitle> siblings = co_await std::move(asking);
            for (const VodTitle &sibling : siblings) {
                const QString id = vodTitleId(sibling);
                if (!seen.contains(id)) {
                    seen.insert(id);
                    result.append(sibling);
                }
            }
        }
        // Without a category there is no second source. `mid` also copes with a list shorter than
        // the limit, returning all of it.
        if (result.size() >= kMoreLikeLimit || !args.categoryId)
            co_return result.mid(0, kMoreLikeLimit);
        const QString owner = args.playlistId.value_or(QString()).trimmed();
        const bool cinema = K::hasCinema && *args.categoryId == cinemaCategoryId;
        QList<T> candidates;
        // Cinema is not a category of any one playlist, so it goes through the family below even
        // when the owner is known. A blank owner goes there too and is answered from the current
        // scope.
        if (!owner.isEmpty() && !cinema) {
            auto loading = ownerCategoryTitles<K>(ref, owner, *args.categoryId);
            candidates = co_await std::move(loading);
        } else {
            auto pending = ref.watch(K::forCategory(args.categoryId).future());
            candidates = co_await std::move(pending);
        }
        for (const T &candidate : candidates) {
            if (result.size() >= kMoreLikeLimit)
                break;
            if (!seen.contains(K::idOf(candidate))) {
                seen.insert(K::idOf(candidate));
                result.append(VodTitle(candidate));
            }
        }
    } catch (...) {
        // A row that cannot be made is shorter, never an error.
    }
    co_return result.mid(0, kMoreLikeLimit);
}

// While the playlists are loading or have failed, the fallback is an empty list, so the answer is
// none and not an error.
std::optional<Playlist> playlistIn(const AsyncValue<QList<Playlist>> &playlists, const QString &id)
{
    for (const Playlist &playlist : playlists.valueOr(QList<Playlist>()))
        if (playlist.id == id)
            return playlist;
    return std::nullopt;
}

// The scope's own playlist id, none for the all-playlists scope.
std::optional<QString> singleScopeId(Ref &ref)
{
    if (ref.watch(vodScopeIsAllProvider))
        return std::nullopt;
    const std::optional<QString> id = ref.watch(vodPlaylistIdProvider);
    // An empty id is treated like a missing one, so callers need to test only the optional.
    if (!id || id->isEmpty())
        return std::nullopt;
    return id;
}

} // namespace

namespace detail {

CatalogueCaps catalogueCapsFor(MemoryTier memory)
{
    // The initialisers are positional and must follow the field order of CatalogueCaps. The low
    // tier lowers the last three values from 30, 10'000 and 8 to 8, 2'000 and 2, while the 300 is
    // the same for both.
    if (memory == MemoryTier::low)
        return CatalogueCaps{kMaxFreshCategoriesLowMemory, 300, 8, 2'000, 2};
    return CatalogueCaps{kMaxFreshCategories, 300, 30, 10'000, 8};
}

// Gives code outside this file a way to call the template, which has internal linkage through the
// unnamed namespace.
QCoro::Task<QList<Movie>> cappedAllMovies(std::shared_ptr<ContentRepository> repo, AdultVisibility visibility, QSet<QString> hidden,
                                          MemoryTier memory)
{
    return cappedAll<FilmKind>(std::move(repo), visibility, std::move(hidden), memory);
}

QCoro::Task<QList<Series>> cappedAllSeries(std::shared_ptr<ContentRepository> repo, AdultVisibility visibility, QSet<QString> hidden,
                                           MemoryTier memory)
{
    return cappedAll<SeriesKind>(std::move(repo), visibility, std::move(hidden), memory);
}

} // namespace detail

// Hashes `has_value` as well as the text, because a missing playlist and an empty one would
// otherwise both contribute an empty string. Keys that compare equal must produce equal hashes.
size_t qHash(const TitleInfoKey &key, size_t seed) noexcept
{
    return qHashMulti(seed, key.id, key.playlistId.has_value(), key.playlistId.value_or(QString()));
}

// Missing and empty optionals are told apart here in the same way as for TitleInfoKey.
size_t qHash(const MoreLikeArgs &key, size_t seed) noexcept
{
    return qHashMulti(seed, key.id, key.categoryId.has_value(), key.categoryId.value_or(QString()), key.name,
                      key.playlistId.has_value(), key.playlistId.value_or(QString()));
}


// These four category lists are single providers without autoDispose, unlike the families below,
// which hold an entry for each key asked for. The Ref is moved into the loader's coroutine frame.
const AsyncProvider<QList<Category>> allMovieCategoriesProvider =
    AsyncProvider<QList<Category>>([](Ref ref) { return allCategoriesOf<FilmKind>(std::move(ref)); }).named("allMovieCategoriesProvider");
const AsyncProvider<QList<Category>> movieCategoriesProvider =
    AsyncProvider<QList<Category>>([](Ref ref) { return visibleCategoriesOf<FilmKind>(std::move(ref)); }).named("movieCategoriesProvider");
const AsyncProvider<QList<Category>> allSeriesCategoriesProvider =
    AsyncProvider<QList<Category>>([](Ref ref) { return allCategoriesOf<SeriesKind>(std::move(ref)); }).named("allSeriesCategoriesProvider");
const AsyncProvider<QList<Category>> seriesCategoriesProvider =
    AsyncProvider<QList<Category>>([](Ref ref) { return visibleCategoriesOf<SeriesKind>(std::move(ref)); }).named("seriesCategoriesProvider");

// The key is optional: a missing id asks for the whole scope, so that listing has its own entry
// beside those of the categories.
const Family<std::optional<QString>, AsyncProvider<QList<Movie>>> moviesForCategoryProvider =
    Family<std::optional<QString>, AsyncProvider<QList<Movie>>>([](Ref ref, std::optional<QString> categoryId) {
        return titlesOfCategory<FilmKind>(std::move(ref), std::move(categoryId));
    })
        .autoDispose()
        .named("moviesForCategoryProvider");
const Family<std::optional<QString>, AsyncProvider<QList<Series>>> seriesForCategoryProvider =
    Family<std::optional<QString>, AsyncProvider<QList<Series>>>([](Ref ref, std::optional<QString> categoryId) {
        return titlesOfCategory<SeriesKind>(std::move(ref), std::move(categoryId));
    })
        .autoDispose()
        .named("seriesForCategoryProvider");

// The playlist is part of the key, so the same title id in two playlists gives two separate
// entries.
const Family<TitleInfoKey, AsyncProvider<Movie>> movieInfoProvider =
    Family<TitleInfoKey, AsyncProvider<Movie>>([](Ref ref, TitleInfoKey key) { return infoOf<FilmKind>(std::move(ref), std::move(key)); })
        .autoDispose()
        .named("movieInfoProvider");
const Family<TitleInfoKey, AsyncProvider<Series>> seriesInfoProvider =
    Family<TitleInfoKey, AsyncProvider<Series>>([](Ref ref, TitleInfoKey key) { return infoOf<SeriesKind>(std::move(ref), std::move(key)); })
        .autoDispose()
        .named("seriesInfoProvider");

const Family<MoreLikeArgs, AsyncProvider<QList<VodTitle>>> moreLikeMovieProvider =
    Family<MoreLikeArgs, AsyncProvider<QList<VodTitle>>>([](Ref ref, MoreLikeArgs args) { return moreLike<FilmKind>(std::move(ref), std::move(args)); })
        .autoDispose()
        .named("moreLikeMovieProvider");
const Family<MoreLikeArgs, AsyncProvider<QList<VodTitle>>> moreLikeSeriesProvider =
    Family<MoreLikeArgs, AsyncProvider<QList<VodTitle>>>([](Ref ref, MoreLikeArgs args) { return moreLike<SeriesKind>(std::move(ref), std::move(args)); })
        .autoDispose()
        .named("moreLikeSeriesProvider");

// Yields the scoped playlist when its repository is the M3U kind, and nothing otherwise. The cast
// of a null pointer gives null, so a missing repository also ends in the empty answer.
const Provider<std::optional<Playlist>> vodPlaylistWithoutVodProvider = Provider<std::optional<Playlist>>([](Ref &ref) {
    const std::optional<QString> id = singleScopeId(ref);
    if (!id)
        return std::optional<Playlist>();
    const std::shared_ptr<ContentRepository> repo = ref.watch(vodRepoProvider);
    if (!dynamic_cast<const M3uContentRepository *>(repo.get()))
        return std::optional<Playlist>();
    return playlistIn(ref.watch(playlistsProvider), *id);
}).named("vodPlaylistWithoutVodProvider");

const Provider<std::optional<Playlist>> vodProviderIsDownProvider = Provider<std::optional<Playlist>>([](Ref &ref) {
    const std::optional<QString> id = singleScopeId(ref);
    // Watched ahead of the early return, so a change to the playlists runs this again even if the
    // last answer was none.
    const AsyncValue<QList<Playlist>> playlists = ref.watch(playlistsProvider);
    if (!id || !ProviderHealth::isDown(*id))
        return std::optional<Playlist>();
    return playlistIn(playlists, *id);
}).named("vodProviderIsDownProvider");

// Reads the id and does not watch it: the stamp records the playlist in scope at the moment of the
// call. Without an id the film is returned unchanged.
Movie stampBrowsed(const Ref &ref, const Movie &movie)
{
    const std::optional<QString> id = ref.read(vodPlaylistIdProvider);
    return id ? movie.withPlaylist(*id) : movie;
}

Series stampBrowsed(const Ref &ref, const Series &series)
{
    const std::optional<QString> id = ref.read(vodPlaylistIdProvider);
    return id ? series.withPlaylist(*id) : series;
}

namespace {

QCoro::Task<QList<Category>> visibleVodCategories(ProviderContainer &c, VodKind kind)
{
    // Uses the visible lists, so hidden categories are already gone, and a failed load arrives
    // here as an empty list.
    auto pending = c.read((kind == VodKind::series ? seriesCategoriesProvider : movieCategoriesProvider).future());
    QList<Category> categories = co_await std::move(pending);
    co_return categories;
}

} // namespace

// Until this has run, the hook does not lead to this catalogue. Running it again merely stores the
// same function pointer.
void installCatalogueContentActionHooks()
{
    contentActionHooks().vodCategories = &visibleVodCategories;
}

// These specialisations must stand before the registration code that uses them, since C++ requires
// an explicit specialisation to be declared before its first use.
template<>
struct QmlValue<QList<Movie>>
{
    // Kept apart from `convert` so that mixed lists can reuse it. `id` repeats `streamId`, which
    // lets a view treat films and series alike, and missing values stay in the map as invalid
    // variants.
    static QVariantMap map(const Movie &m)
    {
        const auto text = [](const std::optional<QString> &t) { return t ? QVariant(*t) : QVariant(); };
        return QVariantMap{
            {QStringLiteral("kind"), QStringLiteral("movie")},
            {QStringLiteral("id"), m.streamId()},
            {QStringLiteral("streamId"), m.streamId()},
            {QStringLiteral("name"), m.name()},
            {QStringLiteral("image"), text(m.streamIcon())},
            {QStringLiteral("rating"), m.rating() ? QVariant(*m.rating()) : QVariant()},
            {QStringLiteral("year"), text(m.year())},
            {QStringLiteral("categoryId"), text(m.categoryId())},
            {QStringLiteral("containerExtension"), text(m.containerExtension())},
            {QStringLiteral("added"), m.added() ? QVariant(*m.added()) : QVariant()},
            {QStringLiteral("playlistId"), text(m.playlistId())},
        };
    }
    static QVariant convert(const QList<Movie> &movies) { return qmlListOf(movies, &map); }
};

template<>
struct QmlValue<QList<Series>>
{
    // Shares `kind`, `id`, `name` and `image` with the film map, though the image comes from the
    // cover here. The date is under `lastModified` in place of `added`, and there is no container
    // extension.
    static QVariantMap map(const Series &s)
    {
        const auto text = [](const std::optional<QString> &t) { return t ? QVariant(*t) : QVariant(); };
        return QVariantMap{
            {QStringLiteral("kind"), QStringLiteral("series")},
            {QStringLiteral("id"), s.seriesId()},
            {QStringLiteral("seriesId"), s.seriesId()},
            {QStringLiteral("name"), s.name()},
            {QStringLiteral("image"), text(s.cover())},
            {QStringLiteral("rating"), s.rating() ? QVariant(*s.rating()) : QVariant()},
            {QStringLiteral("year"), text(s.year())},
            {QStringLiteral("categoryId"), text(s.categoryId())},
            {QStringLiteral("lastModified"), s.lastModified() ? QVariant(*s.lastModified()) : QVariant()},
            {QStringLiteral("playlistId"), text(s.playlistId())},
        };
    }
    static QVariant convert(const QList<Series> &series) { return qmlListOf(series, &map); }
};

template<>
struct QmlValue<QList<VodTitle>>
{
    static QVariant convert(const QList<VodTitle> &titles)
    {
        return qmlListOf(titles, [](const VodTitle &title) {
            // Each entry gets the same map as in an unmixed list, and its `kind` tells a view
            // which of the two it has.
            if (const Movie *movie = std::get_if<Movie>(&title))
                return QmlValue<QList<Movie>>::map(*movie);
            return QmlValue<QList<Series>>::map(std::get<Series>(title));
        });
    }
};

// Only what a view shows of a playlist: never its login.
template<>
struct QmlValue<Playlist>
{
    static QVariant convert(const Playlist &p)
    {
        return QVariantMap{{QStringLiteral("id"), p.id}, {QStringLiteral("name"), p.name}, {QStringLiteral("type"), p.type}};
    }
};

namespace {

// Null, invalid and empty arguments all become a missing id, which asks for the whole scope. The
// number 12 becomes the text "12".
std::optional<QString> categoryKeyOf(const QVariant &args)
{
    const QString id = args.isNull() || !args.isValid() ? QString() : args.toString();
    return id.isEmpty() ? std::nullopt : std::optional<QString>(id);
}

MoreLikeArgs moreLikeKeyOf(const QVariant &args)
{
    const QVariantMap map = args.toMap();
    const auto optionalText = [&](const char *key) {
        const QVariant value = map.value(QLatin1String(key));
        // An absent entry becomes a missing optional, but an empty text stays a present one. For
        // example, an empty `playlistId` is kept in the key, and moreLike then trims it and treats
        // the title as having no owner.
        return value.isNull() || !value.isValid() ? std::nullopt : std::optional<QString>(value.toString());
    };
    MoreLikeArgs key;
    key.id = map.value(QStringLiteral("id")).toString();
    key.categoryId = optionalText("categoryId");
    key.name = map.value(QStringLiteral("name")).toString();
    key.playlistId = optionalText("playlistId");
    return key;
}

} // namespace

// The strings are the names under which QML finds the providers, so renaming one here breaks the
// views that use it. The two title-detail families are not registered here.
void registerCatalogueQmlHolders()
{
    QmlHolderRegistry &registry = QmlHolderRegistry::instance();
    registry.add(QStringLiteral("allMovieCategoriesProvider"), allMovieCategoriesProvider);
    registry.add(QStringLiteral("movieCategoriesProvider"), movieCategoriesProvider);
    registry.add(QStringLiteral("allSeriesCategoriesProvider"), allSeriesCategoriesProvider);
    registry.add(QStringLiteral("seriesCategoriesProvider"), seriesCategoriesProvider);
    registry.add(QStringLiteral("vodPlaylistWithoutVodProvider"), vodPlaylistWithoutVodProvider);
    registry.add(QStringLiteral("vodProviderIsDownProvider"), vodProviderIsDownProvider);
    // Families need a function that turns the loosely typed QML argument into their key; the plain
    // providers above take none.
    const std::function<std::optional<QString>(const QVariant &)> categoryKey = &categoryKeyOf;
    registry.add(QStringLiteral("moviesForCategoryProvider"), moviesForCategoryProvider, categoryKey);
    registry.add(QStringLiteral("seriesForCategoryProvider"), seriesForCategoryProvider, categoryKey);
    const std::function<MoreLikeArgs(const QVariant &)> moreLikeKey = &moreLikeKeyOf;
    registry.add(QStringLiteral("moreLikeMovieProvider"), moreLikeMovieProvider, moreLikeKey);
    registry.add(QStringLiteral("moreLikeSeriesProvider"), moreLikeSeriesProvider, moreLikeKey);
}

} // namespace zv
