/*
 * Turns the stored channel favourites into a list of channels, keeping the order of the rows. The
 * rows, the adult settings and the hidden sets are requested first; each playlist's catalogue is
 * then loaded when its first row comes up. A row takes its channel from that catalogue or, failing
 * that, from its own stored fields. It is shown only if it then passes the hidden rules and the
 * adult filter.
 */
#include "state/favourites/favourite_channels.h"

#include "core/reactive/ref.h"
#include "data/repositories/content_repository.h"
#include "data/repositories/favourites_repository.h"
#include "state/active_content.h"
#include "state/favourites/favourite_lists.h"
#include "state/hidden_content_sets.h"
#include "state/live/live_lists.h"
#include "state/parental/adult_filter.h"
#include "state/state_spine.h"

#include <QHash>
#include <QLoggingCategory>
#include <QSet>

#include <memory>

namespace zv {

namespace {

Q_LOGGING_CATEGORY(lcFavouriteChannels, "zv.favourites.channels")

const QString favouriteChannelType = QStringLiteral("channel");

// One playlist's channels by stream id and its adult category ids, as favourites resolve them.
struct FavouriteCatalogue
{
    // Empty when the list could not be read or the playlist has no repository.
    QHash<QString, LiveChannel> channels;
    // Filled only while adult content is hidden.
    QSet<QString> adultIds;
};

// An unreadable list resolves nothing (rows then show from their own fields); unknown adult
// categories leave the flags and names to judge.
QCoro::Task<FavouriteCatalogue> loadFavouriteCatalogue(Ref ref, QString playlistId, AdultVisibility visibility)
{
    FavouriteCatalogue catalogue;
    try {
        auto repoPending = ref.watch(contentRepoForPlaylistProvider(playlistId).future());
        const std::shared_ptr<ContentRepository> repo = co_await std::move(repoPending);
        if (repo) {
            auto fetching = repo->liveStreams(std::nullopt);
            catalogue.channels = indexLiveByStreamId(co_await std::move(fetching));
        }
    } catch (const HolderDisposedError &) {
        // Disposal is not an unreadable list: it must end the whole build, so it is passed on
        // before the general handler can swallow it.
        throw;
    } catch (...) {
        qCDebug(lcFavouriteChannels).noquote() << "favourites of" << playlistId << "unresolved:" << describeError(std::current_exception());
    }
    // For other visibilities the ids are not requested and the set stays empty, which saves a
    // request per playlist.
    if (visibility == AdultVisibility::hidden) {
        try {
            auto idsPending = ref.watch(adultCategoryIdsForPlaylistProvider(playlistId).future());
            catalogue.adultIds = (co_await std::move(idsPending)).value_or(QSet<QString>{});
        } catch (const HolderDisposedError &) {
            throw;
        } catch (...) {
        }
    }
    co_return catalogue;
}

// Builds a channel from the row alone. The row must have a title, as it is dereferenced unchecked;
// the caller tests that first.
LiveChannel favouriteRowChannel(const Favourite &row, const QString &playlistId)
{
    LiveChannelFields fields;
    fields.streamId = row.contentId;
    fields.name = *row.title;
    fields.streamIcon = row.imageUrl;
    fields.isAdult = row.isAdult;
    fields.categoryId = row.categoryId;
    fields.playlistId = playlistId;
    return LiveChannel(std::move(fields));
}

} // namespace

const AsyncProvider<QList<LiveChannel>> favouriteChannelsProvider =
    AsyncProvider<QList<LiveChannel>>([](Ref ref) -> QCoro::Task<QList<LiveChannel>> {
        // The rows and both hidden sets are started here and awaited only afterwards, so they load
        // side by side, and every watch up to that point is made before the build first suspends.
        auto rowsPending = watchFavouriteRows(ref, favouriteChannelType);
        const AdultVisibility visibility = ref.watch(adultVisibilityProvider);
        const bool strict = ref.watch(adultStrictProvider);
        auto hiddenChannelsPending = hiddenByPlaylistOrNone(ref.watch(hiddenByPlaylistProvider(hiddenChannelsKey).future()));
        auto hiddenCategoriesPending = hiddenByPlaylistOrNone(ref.watch(hiddenByPlaylistProvider(hiddenLiveCategoriesKey).future()));
        const QList<Favourite> rows = co_await std::move(rowsPending);
        const HiddenByPlaylist hiddenChannels = co_await std::move(hiddenChannelsPending);
        const HiddenByPlaylist hiddenCategories = co_await std::move(hiddenCategoriesPending);

        // Each playlist's whole list and adult categories, read once however many rows it has.
        QHash<QString, FavouriteCatalogue> catalogues;
        QList<LiveChannel> shown;
        for (const Favourite &row : rows) {
            // Trimmed once and used for the lookup, the channel and the hidden test, so "p1" and "
            // p1 " share one catalogue.
            const QString playlistId = row.playlistId.trimmed();
            // Five rows from two playlists cause two loads. A failed load is stored too, as an
            // empty catalogue, so it is not tried again for the next row.
            if (!catalogues.contains(playlistId)) {
                auto loading = loadFavouriteCatalogue(ref, playlistId, visibility);
                catalogues.insert(playlistId, co_await std::move(loading));
            }
            // The reference is good only until the next insert into the hash, so it must not be
            // kept beyond this row.
            const FavouriteCatalogue &catalogue = catalogues[playlistId];
            // The catalogue's entry wins over the stored fields. A row that is in no catalogue and
            // has no title gives no channel and is left out.
            std::optional<LiveChannel> channel;
            if (const auto found = catalogue.channels.constFind(row.contentId); found != catalogue.channels.constEnd())
                channel = found->withPlaylist(playlistId);
            else if (row.title && !row.title->isEmpty())
                channel = favouriteRowChannel(row, playlistId);
            if (!channel)
                continue;
            // A channel without a category borrows the one stored with the favourite, so that a
            // hidden category still hides it.
            const std::optional<QString> categoryId = channel->categoryId() ? channel->categoryId() : row.categoryId;
            if (liveHiddenOnOwnLine(hiddenCategories, categoryId, hiddenChannels, playlistId, channel->streamId()))
                continue;
            // The list filter is given a list of one; an empty result means this channel was
            // rejected. Using it keeps favourites under the same adult rules as the other callers
            // of that filter.
            if (filterAdultChannels({*channel}, visibility, catalogue.adultIds, strict).isEmpty())
                continue;
            shown.append(*channel);
        }
        co_return shown;
    }).named("favouriteChannelsProvider");

} // namespace zv
