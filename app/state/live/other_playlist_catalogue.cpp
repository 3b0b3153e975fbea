/*
 * Fetches the live catalogue of one playlist and offers filters that narrow such lists for
 * display. The fetch finds the playlist, builds a client for it, then asks for channels and after
 * that categories; the client is disposed when the coroutine ends. The filters build new lists and
 * leave their input alone, so the kept catalogue can be filtered again when the rules change.
 */
#include "state/live/other_playlist_catalogue.h"

#include "core/reactive/holder_engine.h"
#include "core/reactive/ref.h"
#include "data/sources/xtream_api.h"
#include "state/live/live_lists.h"
#include "state/state_spine.h"

#include <QLoggingCategory>
#include <QSet>

#include <memory>
#include <optional>

namespace zv {

namespace {

Q_LOGGING_CATEGORY(lcOtherCatalogue, "zv.live.other_catalogue")

std::optional<Playlist> playlistWithId(const QList<Playlist> &playlists, const QString &id)
{
    for (const Playlist &playlist : playlists)
        if (playlist.id == id)
            return playlist;
    return std::nullopt;
}

// The parameters are taken by value because they must outlive the awaits; a reference to a
// caller's string could dangle once the coroutine is suspended.
QCoro::Task<OtherPlaylistCatalogue> fetchOtherPlaylistCatalogue(Ref ref, QString playlistId)
{
    // Read, not watched, so a later change to the playlists does not start the fetch again.
    const std::optional<Playlist> playlist = playlistWithId(ref.read(playlistsProvider).valueOr({}), playlistId);
    if (!playlist)
        co_return OtherPlaylistCatalogue{};
    auto building = ref.read(playlistRepositoryProvider)->buildXtreamApi(*playlist);
    const std::shared_ptr<XtreamApi> api = co_await std::move(building);
    if (!api)
        co_return OtherPlaylistCatalogue{};
    // The catalogue is asked for once a run: the client goes as soon as it has answered.
    struct Release
    {
        // The destructor runs on each way out from here on, the early return and a rethrown error
        // included. It is set up after the null test, so `api` is there to dispose.
        std::shared_ptr<XtreamApi> api;
        ~Release() { api->dispose(); }
    } release{api};

    OtherPlaylistCatalogue catalogue;
    try {
        auto fetching = api->getLiveStreams();
        catalogue.channels = stampLivePlaylist(co_await std::move(fetching), playlistId);
    } catch (const HolderDisposedError &) {
        // Disposal of the holder is not a failure of the panel, so it must not be turned into an
        // empty catalogue. This handler has to stand before the general one, which would swallow
        // it.
        throw;
    } catch (...) {
        qCDebug(lcOtherCatalogue).noquote() << "streams of" << playlistId << "failed:" << describeError(std::current_exception());
        // Without channels the categories are of no use, so they are not requested.
        co_return OtherPlaylistCatalogue{};
    }
    try {
        auto fetching = api->getLiveCategories();
        catalogue.categories = co_await std::move(fetching);
    } catch (const HolderDisposedError &) {
        throw;
    } catch (...) {
        // Falls through with the channels kept and no categories. adultSafeOtherCatalogue then
        // offers nothing while adult content is hidden, and all the channels otherwise.
        qCDebug(lcOtherCatalogue).noquote() << "categories of" << playlistId << "failed:" << describeError(std::current_exception());
    }
    co_return catalogue;
}

} // namespace

const Family<QString, AsyncProvider<OtherPlaylistCatalogue>> otherPlaylistCatalogueProvider =
    Family<QString, AsyncProvider<OtherPlaylistCatalogue>>([](Ref ref, QString playlistId) {
        return fetchOtherPlaylistCatalogue(std::move(ref), std::move(playlistId));
    }).named("otherPlaylistCatalogueProvider");

OtherPlaylistCatalogue adultSafeOtherCatalogue(const QList<LiveChannel> &channels, const QList<Category> &categories,
                                               AdultVisibility visibility, bool strict)
{
    // The braces follow the field order of the struct, categories first, which is the reverse of
    // the parameters.
    if (visibility != AdultVisibility::hidden)
        return {categories, channels};
    if (categories.isEmpty())
        return {};
    QSet<QString> adultIds;
    for (const Category &category : categories)
        if (isAdultCategoryName(category.categoryName()))
            adultIds.insert(category.categoryId());
    OtherPlaylistCatalogue safe;
    // The second test drops a channel of an adult category whatever filterAdultChannels decided
    // under `strict`. A channel without a category is left to that filter alone.
    for (const LiveChannel &channel : filterAdultChannels(channels, visibility, adultIds, strict))
        if (!channel.categoryId() || !adultIds.contains(*channel.categoryId()))
            safe.channels.append(channel);
    safe.categories = filterAdultCategories(categories, visibility);
    return safe;
}

OtherPlaylistCatalogue hiddenSafeOtherCatalogue(const QList<LiveChannel> &channels, const QList<Category> &categories,
                                                const QString &playlistId, const HiddenByPlaylist &hiddenCategories,
                                                const HiddenByPlaylist &hiddenChannels)
{
    const QSet<QString> &channelIds = hiddenChannels.forPlaylist(playlistId);
    const QSet<QString> &categoryIds = hiddenCategories.forPlaylist(playlistId);
    OtherPlaylistCatalogue shown;
    for (const LiveChannel &channel : channels) {
        // An empty stream or category id never counts as hidden, even if a hidden set holds an
        // empty entry.
        const bool hiddenItself = !channel.streamId().isEmpty() && channelIds.contains(channel.streamId());
        // A hidden category takes its channels along: with category "3" hidden, channel "5" in it
        // goes although "5" itself is not hidden.
        const bool hiddenGroup = channel.categoryId() && !channel.categoryId()->isEmpty() && categoryIds.contains(*channel.categoryId());
        if (!hiddenItself && !hiddenGroup)
            shown.channels.append(channel);
    }
    for (const Category &category : categories)
        if (category.categoryId().isEmpty() || !categoryIds.contains(category.categoryId()))
            shown.categories.append(category);
    return shown;
}

QList<LiveChannel> dropHiddenOnOwnLine(const QList<LiveChannel> &channels, const QString &activePlaylistId,
                                       const HiddenByPlaylist &hiddenCategories, const HiddenByPlaylist &hiddenChannels)
{
    QList<LiveChannel> kept;
    for (const LiveChannel &channel : channels) {
        // A missing and an empty playlist id both fall back to the active one, so the optional is
        // dereferenced only when it holds text. With "A" active, none gives "A" and "B" stays "B".
        const QString own = channel.playlistId().value_or(QString()).isEmpty() ? activePlaylistId : *channel.playlistId();
        if (!liveHiddenOnOwnLine(hiddenCategories, channel.categoryId(), hiddenChannels, own, channel.streamId()))
            kept.append(channel);
    }
    return kept;
}

} // namespace zv
