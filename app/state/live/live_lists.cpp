/*
 * Builds the Live tab's category and channel lists as layered reactive providers. The raw list
 * fetches from the active playlist, filters adult channels and stamps the playlist id; the display
 * list takes the raw one, drops dividers and hidden items and sorts; the catch-up list narrows the
 * display list of the empty key, which stands for the whole list. Pinned lists take their own
 * path, because they belong to the pin's playlist rather than the active one. The builders watch
 * their inputs before their first suspension, so a change during a wait still rebuilds the list.
 */
#include "state/live/live_lists.h"

#include "state/live/live_clock.h"

#include "core/async/cancel_token.h"
#include "core/async/clock.h"
#include "core/async/timeout.h"
#include "data/database/app_database.h"
#include "data/repositories/content_repository.h"
#include "state/active_content.h"
#include "state/category_order.h"
#include "state/parental/adult_filter.h"
#include "state/pinned_live_categories.h"
#include "state/state_spine.h"

#include <QLoggingCategory>

#include <algorithm>
#include <chrono>
#include <utility>
#include <vector>

Q_LOGGING_CATEGORY(lcLiveLists, "zv.live.lists")

namespace zv {

using namespace std::chrono_literals;

namespace {

// Beyond every saved position.
constexpr qint64 liveUnsavedPosition = 1'073'741'824;
// How long a pinned list waits for its playlist's adult categories before it shows nothing
// and waits on in the background.
constexpr auto livePinAdultWait = 15s;

// Compares one UTF-16 unit, so look-alikes such as an em dash do not count.
bool isLiveDividerChar(QChar c)
{
    const char16_t u = c.unicode();
    return u == u'#' || u == u'=' || u == u'-' || u == u'*' || u == u'_';
}

// One sort on integer keys; the incoming index breaks ties, so equal positions keep their order.
QList<LiveChannel> sortLiveByPositions(const QList<LiveChannel> &channels, const std::vector<qint64> &positions)
{
    // Needs one position per channel, at the same index. Positions 5, 2, 5 become (5,0), (2,1),
    // (5,2) and sort to (2,1), (5,0), (5,2), so the channels come out as 1, 0, 2. Sorting small
    // pairs also avoids moving whole channels about.
    std::vector<std::pair<qint64, qsizetype>> keyed;
    keyed.reserve(channels.size());
    for (qsizetype i = 0; i < channels.size(); ++i)
        keyed.emplace_back(positions[size_t(i)], i);
    std::sort(keyed.begin(), keyed.end());
    QList<LiveChannel> out;
    out.reserve(channels.size());
    for (const auto &[position, index] : keyed)
        out.append(channels[index]);
    return out;
}

// Arguments are taken by value because references could dangle across the wait. Repository errors
// pass through, so the caller decides which of them to swallow.
QCoro::Task<QList<LiveChannel>> fetchLiveFiltered(std::shared_ptr<ContentRepository> repo, std::optional<QString> categoryId,
                                                   AdultVisibility visibility, QSet<QString> adultIds, bool strict)
{
    auto fetching = repo->liveStreams(std::move(categoryId));
    const QList<LiveChannel> channels = co_await std::move(fetching);
    co_return filterAdultChannels(channels, visibility, adultIds, strict);
}

// Makes up to three requests for a category: its own list, the whole list narrowed to it, then its
// own list again. The first two swallow errors and are used only if channels remain after the
// adult filter. The third stands outside a try, so its error reaches the watchers and its empty
// result is accepted. An empty key goes straight to the third.
QCoro::Task<QList<LiveChannel>> buildRawLiveChannels(Ref ref, QString key)
{
    const AdultVisibility visibility = ref.watch(adultVisibilityProvider);
    const bool strict = ref.watch(adultStrictProvider);
    const QString playlistId = ref.watch(activePlaylistProvider.select(&activePlaylistIdOf)).trimmed();
    // Tasks start running when they are created, so these two loads overlap and both dependencies
    // are registered before the first suspension.
    auto adultIdsPending = watchLiveAdultIds(ref, visibility);
    auto repoPending = watchLiveRepo(ref);
    const QSet<QString> adultIds = co_await std::move(adultIdsPending);
    const std::shared_ptr<ContentRepository> repo = co_await std::move(repoPending);
    if (!repo)
        co_return QList<LiveChannel>{};

    if (!key.isEmpty()) {
        try {
            auto own = fetchLiveFiltered(repo, key, visibility, adultIds, strict);
            const QList<LiveChannel> channels = co_await std::move(own);
            if (!channels.isEmpty())
                co_return stampLivePlaylist(channels, playlistId);
        } catch (...) {
        }
        // Some panels answer a category's own request with nothing; the whole list still
        // carries its channels.
        try {
            auto whole = fetchLiveFiltered(repo, std::nullopt, visibility, adultIds, strict);
            const QList<LiveChannel> all = co_await std::move(whole);
            QList<LiveChannel> inCategory;
            for (const LiveChannel &channel : all)
                if (channel.categoryId() == key)
                    inCategory.append(channel);
            if (!inCategory.isEmpty())
                co_return stampLivePlaylist(inCategory, playlistId);
        } catch (...) {
        }
    }
    // An empty key becomes nullopt, the form in which the whole list is requested.
    std::optional<QString> categoryId;
    if (!key.isEmpty())
        categoryId = key;
    auto last = fetchLiveFiltered(repo, categoryId, visibility, adultIds, strict);
    const QList<LiveChannel> channels = co_await std::move(last);
    co_return stampLivePlaylist(channels, playlistId);
}

// The key decides the sorting: a category's list follows the saved channel order, the whole list
// follows the category order. Inputs that a key does not need are not watched, so their changes do
// not rebuild it.
QCoro::Task<QList<LiveChannel>> buildDisplayLiveChannels(Ref ref, QString key)
{
    auto rawPending = ref.watch(allChannelsForCategoryProvider(key).future());
    const HiddenIds hiddenChannels = ref.watch(hiddenChannelsProvider);
    // A category's own list shows its channels even when the category is hidden from the rail.
    const HiddenIds hiddenCategories = key.isEmpty() ? ref.watch(hiddenLiveCategoriesProvider) : HiddenIds();
    // Stays empty for the whole list, which leaves db null below and so skips the saved channel
    // order.
    const QString playlistId = key.isEmpty() ? QString() : ref.watch(activePlaylistProvider.select(&activePlaylistIdOf));
    // Watched as a state and not awaited, so slow categories do not hold the channels back; when
    // they arrive, the list is built again and sorted.
    std::optional<AsyncValue<QList<Category>>> categories;
    if (key.isEmpty())
        categories = ref.watch(allLiveCategoriesProvider);
    std::shared_ptr<AppDatabase> db;
    if (!playlistId.isEmpty())
        db = ref.watch(appDatabaseProvider);

    const QList<LiveChannel> raw = co_await std::move(rawPending);
    // Dividers are dropped in either case; with nothing hidden, the set lookups for each channel
    // are saved.
    const bool hiding = !hiddenChannels.isEmpty() || !hiddenCategories.isEmpty();
    QList<LiveChannel> shown;
    shown.reserve(raw.size());
    for (const LiveChannel &channel : raw) {
        if (isChannelDividerName(channel.name()))
            continue;
        if (hiding) {
            if (hiddenChannels.contains(channel.streamId()))
                continue;
            if (channel.categoryId() && hiddenCategories.contains(*channel.categoryId()))
                continue;
        }
        shown.append(channel);
    }

    if (db) {
        // Only sync writes the saved order, and it rebuilds these lists when it does.
        auto reading = db->channelOrderFor(playlistId, key);
        const QHash<QString, qint64> order = co_await std::move(reading);
        // Without saved positions the sort would change nothing, so it is skipped.
        if (!order.isEmpty())
            co_return sortBySavedChannelOrder(shown, order);
        co_return shown;
    }
    // While the categories have no value, or are empty, there is no order to follow and the raw
    // order stands.
    if (categories && categories->valueOrNull() && !categories->valueOrNull()->isEmpty())
        co_return sortByCategoryOrder(shown, *categories->valueOrNull());
    co_return shown;
}

// Awaits the answer just to learn that it has come. The ids themselves are dropped, because the
// rebuilt entry gets them from the same provider. A failure ends the wait without a rebuild.
QCoro::Task<void> rebuildLivePinWhenAnswered(Ref ref, CancelToken alive, QCoro::Task<std::optional<QSet<QString>>> answer)
{
    try {
        co_await std::move(answer);
    } catch (...) {
        co_return;
    }
    if (!alive.isCancelled())
        ref.invalidateSelf();
}

// Withholds channels when in doubt: while adult content is hidden, missing adult ids give an empty
// list, not an unfiltered one. Errors other than disposal are logged and give an empty list too,
// so a broken playlist does not put its pin into an error state.
QCoro::Task<QList<LiveChannel>> buildPinnedLiveChannels(Ref ref, QString selectionId)
{
    const QString playlistId = pinPlaylistOf(selectionId);
    const QString categoryId = pinCategoryOf(selectionId);
    if (playlistId.isEmpty() || categoryId.isEmpty())
        co_return QList<LiveChannel>{};

    const AdultVisibility visibility = ref.watch(adultVisibilityProvider);
    const bool strict = ref.watch(adultStrictProvider);
    Clock &clock = *ref.watch(liveClockProvider);
    // These loads start here and are awaited after the repository, so they overlap with it.
    auto hiddenChannelsPending = hiddenByPlaylistOrNone(ref.watch(hiddenByPlaylistProvider(hiddenChannelsKey).future()));
    auto hiddenCategoriesPending = hiddenByPlaylistOrNone(ref.watch(hiddenByPlaylistProvider(hiddenLiveCategoriesKey).future()));
    const auto adultIdsOfPin = adultCategoryIdsForPlaylistProvider(playlistId);
    // Filled only while adult content is hidden; otherwise the pin neither waits for the ids nor
    // depends on them.
    std::optional<QCoro::Task<std::optional<QSet<QString>>>> adultIdsPending;
    if (visibility == AdultVisibility::hidden)
        adultIdsPending.emplace(ref.watch(adultIdsOfPin.future()));
    auto repoPending = ref.watch(contentRepoForPlaylistProvider(playlistId).future());

    // The saved name lets the category be judged by name as well as by id. It is read and not
    // watched, so editing the pins does not rebuild this list; without a matching pin it stays
    // empty.
    QString pinName;
    for (const PinnedCategory &pin : ref.read(pinnedLiveCategoriesProvider)) {
        if (pin.pid == playlistId && pin.id == categoryId) {
            pinName = pin.name;
            break;
        }
    }
    // Ties the background wait below to this build: disposal cancels the source, and the waiting
    // task checks its token before it asks for a rebuild.
    CancelSource alive;
    ref.onDispose([alive]() mutable { alive.cancel(); });

    try {
        const std::shared_ptr<ContentRepository> repo = co_await std::move(repoPending);
        if (!repo)
            co_return QList<LiveChannel>{};
        const HiddenByPlaylist hiddenChannels = co_await std::move(hiddenChannelsPending);
        const HiddenByPlaylist hiddenCategories = co_await std::move(hiddenCategoriesPending);
        // Unlike a category's own display list, a pin of a hidden category shows nothing. Testing
        // this before the fetch saves the request.
        if (hiddenCategories.hides(playlistId, categoryId))
            co_return QList<LiveChannel>{};

        QSet<QString> adultIds;
        if (adultIdsPending) {
            // Two cases are kept apart: no answer, through timeout or error, starts a background
            // wait, while an answer of nullopt gives an empty list without one.
            std::optional<QSet<QString>> ids;
            bool answered = false;
            try {
                auto racing = withTimeout(std::move(*adultIdsPending), livePinAdultWait, clock);
                ids = co_await std::move(racing);
                answered = true;
            } catch (const HolderDisposedError &) {
                // Disposal has to leave here, or the catch-all below would take it for a late
                // answer and start a background wait for an entry that is gone.
                throw;
            } catch (...) {
            }
            if (!answered) {
                // Shown empty for now; the entry builds again once the ids come, unless it
                // has been rebuilt or dropped meanwhile.
                const CancelToken token = alive.token();
                // The first task was moved into the timeout, so a second one is needed. Reading is
                // enough, since this build already watches the provider.
                auto later = ref.read(adultIdsOfPin.future());
                detail::detachTask(rebuildLivePinWhenAnswered(ref, token, std::move(later)), "pinned adult categories");
                qCDebug(lcLiveLists).noquote() << "pinned" << selectionId << "adult categories not known yet";
                co_return QList<LiveChannel>{};
            }
            // A match by id or by name is enough to empty the pin, again before its channels are
            // requested.
            if (!ids || ids->contains(categoryId) || isAdultCategoryName(pinName))
                co_return QList<LiveChannel>{};
            adultIds = *ids;
        }

        auto fetching = repo->liveStreams(categoryId);
        const QList<LiveChannel> fetched = co_await std::move(fetching);
        // The stamp names the pin's playlist, which need not be the active one.
        const QList<LiveChannel> stamped = stampLivePlaylist(filterAdultChannels(fetched, visibility, adultIds, strict), playlistId);
        QList<LiveChannel> shown;
        shown.reserve(stamped.size());
        for (const LiveChannel &channel : stamped) {
            // Tests the category id that the channel itself carries; the pinned id was tested
            // above.
            if (liveHiddenOnOwnLine(hiddenCategories, channel.categoryId(), hiddenChannels, playlistId, channel.streamId()))
                continue;
            shown.append(channel);
        }

        const std::shared_ptr<AppDatabase> db = ref.read(appDatabaseProvider);
        auto reading = db->channelOrderFor(playlistId, categoryId);
        const QHash<QString, qint64> order = co_await std::move(reading);
        if (!order.isEmpty())
            co_return sortBySavedChannelOrder(shown, order);
        co_return shown;
    } catch (const HolderDisposedError &) {
        // Passed on so that disposal is not logged as a failure and turned into an empty list.
        throw;
    } catch (...) {
        qCDebug(lcLiveLists).noquote() << "pinned" << selectionId << "failed:" << describeError(std::current_exception());
        co_return QList<LiveChannel>{};
    }
}

} // namespace


// Three divider characters in a row make a divider, and they may differ. "## SPORTS ##" has two
// runs of 2 and is a channel; "#=- News" reaches 3 at its third character and is a divider.
bool isChannelDividerName(const QString &name)
{
    int run = 0;
    for (const QChar c : name) {
        if (!isLiveDividerChar(c)) {
            run = 0;
            continue;
        }
        if (++run >= 3)
            return true;
    }
    return false;
}

// Lets a list go on without its hidden items when they can't be loaded: the error becomes a
// default value instead of failing the caller.
QCoro::Task<HiddenByPlaylist> hiddenByPlaylistOrNone(QCoro::Task<HiddenByPlaylist> pending)
{
    try {
        co_return co_await std::move(pending);
    } catch (...) {
        co_return HiddenByPlaylist{};
    }
}

// Both tests include the playlist, so hiding an id on one playlist leaves the same id on another
// alone. A channel without a category can be hidden by its stream id only.
bool liveHiddenOnOwnLine(const HiddenByPlaylist &hiddenCategories, const std::optional<QString> &categoryId,
                         const HiddenByPlaylist &hiddenChannels, const QString &playlistId, const QString &streamId)
{
    return hiddenChannels.hides(playlistId, streamId) || (categoryId && hiddenCategories.hides(playlistId, *categoryId));
}

// A plain function, not a coroutine: the watch happens during the call itself, before the caller
// can suspend.
QCoro::Task<std::shared_ptr<ContentRepository>> watchLiveRepo(const Ref &ref)
{
    return ref.watch(contentRepoForActivePlaylistProvider.future());
}

// Inserting replaces an earlier entry, so among channels that share a stream id the last one wins.
QHash<QString, LiveChannel> indexLiveByStreamId(const QList<LiveChannel> &channels)
{
    QHash<QString, LiveChannel> index;
    index.reserve(channels.size());
    for (const LiveChannel &channel : channels)
        index.insert(channel.streamId(), channel);
    return index;
}

// With adult content visible, the ids are not watched at all. A failed load gives an empty set and
// the list is still shown, whereas a pinned list stays empty in that case.
QCoro::Task<QSet<QString>> watchLiveAdultIds(Ref ref, AdultVisibility visibility)
{
    if (visibility == AdultVisibility::visible)
        co_return QSet<QString>{};
    auto pending = ref.watch(adultCategoryIdsProvider.future());
    try {
        co_return co_await std::move(pending);
    } catch (const HolderDisposedError &) {
        throw;
    } catch (...) {
        qCWarning(lcLiveLists) << "adult categories unreadable; filtering by flags and names only";
        co_return QSet<QString>{};
    }
}

// A channel that already names a playlist keeps it. An empty id returns the list unchanged, so no
// channel is stamped with an empty playlist.
QList<LiveChannel> stampLivePlaylist(const QList<LiveChannel> &channels, const QString &playlistId)
{
    if (playlistId.isEmpty())
        return channels;
    QList<LiveChannel> out;
    out.reserve(channels.size());
    for (const LiveChannel &channel : channels)
        out.append(channel.playlistId() ? channel : channel.withPlaylist(playlistId));
    return out;
}

// Channels without a saved position share one large value and so follow the saved ones in their
// incoming order. With b saved at 0 and a at 1, the list a, x, b gets 1, 1073741824, 0 and comes
// out as b, a, x.
QList<LiveChannel> sortBySavedChannelOrder(const QList<LiveChannel> &channels, const QHash<QString, qint64> &order)
{
    std::vector<qint64> positions;
    positions.reserve(size_t(channels.size()));
    for (const LiveChannel &channel : channels)
        positions.push_back(order.value(channel.streamId(), liveUnsavedPosition));
    return sortLiveByPositions(channels, positions);
}

// A channel's position is the index of its category, so channels of one category stay together in
// their incoming order. Those of an unlisted category go last. A missing category is looked up as
// the empty id, and if an id is listed twice the later index counts.
QList<LiveChannel> sortByCategoryOrder(const QList<LiveChannel> &channels, const QList<Category> &categories)
{
    QHash<QString, qint64> index;
    index.reserve(categories.size());
    for (qsizetype i = 0; i < categories.size(); ++i)
        index.insert(categories[i].categoryId(), i);
    std::vector<qint64> positions;
    positions.reserve(size_t(channels.size()));
    for (const LiveChannel &channel : channels)
        positions.push_back(index.value(channel.categoryId().value_or(QString()), liveUnsavedPosition));
    return sortLiveByPositions(channels, positions);
}

// A failed category request becomes an empty list, so watchers see no error from it. The wait for
// the repository stands outside the try, so a failure there does reach them.
const AsyncProvider<QList<Category>> allLiveCategoriesProvider =
    AsyncProvider<QList<Category>>([](Ref ref) -> QCoro::Task<QList<Category>> {
        const AdultVisibility visibility = ref.watch(adultVisibilityProvider);
        const QMap<CatOrderKind, QStringList> orders = ref.watch(categoryOrderProvider);
        auto repoPending = watchLiveRepo(ref);
        const std::shared_ptr<ContentRepository> repo = co_await std::move(repoPending);
        if (!repo)
            co_return QList<Category>{};
        try {
            auto fetching = repo->liveCategories();
            const QList<Category> categories = co_await std::move(fetching);
            co_return applyCategoryOrder(orders.value(CatOrderKind::live), filterAdultCategories(categories, visibility));
        } catch (const HolderDisposedError &) {
            throw;
        } catch (...) {
            qCDebug(lcLiveLists).noquote() << "live categories failed:" << describeError(std::current_exception());
            co_return QList<Category>{};
        }
    }).named("allLiveCategoriesProvider");

// Hiding is a layer of its own: a change to the hidden set filters the list again without
// requesting the categories, and their order is kept.
const AsyncProvider<QList<Category>> liveCategoriesProvider =
    AsyncProvider<QList<Category>>([](Ref ref) -> QCoro::Task<QList<Category>> {
        auto allPending = ref.watch(allLiveCategoriesProvider.future());
        const HiddenIds hidden = ref.watch(hiddenLiveCategoriesProvider);
        const QList<Category> all = co_await std::move(allPending);
        if (hidden.isEmpty())
            co_return all;
        QList<Category> shown;
        for (const Category &category : all)
            if (!hidden.contains(category.categoryId()))
                shown.append(category);
        co_return shown;
    }).named("liveCategoriesProvider");

// Kept apart from hiding and sorting, so a change to either reruns the display build on the
// channels already fetched.
const Family<QString, AsyncProvider<QList<LiveChannel>>> allChannelsForCategoryProvider =
    Family<QString, AsyncProvider<QList<LiveChannel>>>([](Ref ref, QString key) { return buildRawLiveChannels(std::move(ref), std::move(key)); })
        .named("allChannelsForCategoryProvider");

const Family<QString, AsyncProvider<QList<LiveChannel>>> liveChannelsProvider =
    Family<QString, AsyncProvider<QList<LiveChannel>>>([](Ref ref, QString key) { return buildDisplayLiveChannels(std::move(ref), std::move(key)); })
        .named("liveChannelsProvider");

const Family<QString, AsyncProvider<QList<LiveChannel>>> pinnedCategoryChannelsProvider =
    Family<QString, AsyncProvider<QList<LiveChannel>>>([](Ref ref, QString selectionId) { return buildPinnedLiveChannels(std::move(ref), std::move(selectionId)); })
        .named("pinnedCategoryChannelsProvider");

// Starts from the whole display list, so dividers and hidden channels are already gone and the
// order is kept. Loading and error states pass through whenData without running the filter.
const Provider<AsyncValue<QList<LiveChannel>>> catchupChannelsProvider =
    Provider<AsyncValue<QList<LiveChannel>>>([](Ref &ref) {
        return ref.watch(liveChannelsProvider(QString())).whenData([](const QList<LiveChannel> &all) {
            QList<LiveChannel> withArchive;
            for (const LiveChannel &channel : all)
                if (channel.tvArchive())
                    withArchive.append(channel);
            return withArchive;
        });
    }).named("catchupChannelsProvider");

} // namespace zv
