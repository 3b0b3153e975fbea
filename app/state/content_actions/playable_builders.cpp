/*
 * Turns channels, films, episodes and past programmes into playables with an address, details and,
 * for films and episodes, a resume start. An item's own address is preferred; otherwise the login
 * of its owner playlist builds one, and live channels and films without a login are looked up in
 * the catalogue. Finished playables pass guardedProviderPlayable, which may refuse them, and a
 * result of none means there is nothing to play. The builders are coroutines that use the
 * container after waiting, so they hold a QPointer to it and check that before touching it again.
 */
#include "state/content_actions/playable_builders.h"

#include "core/async/timeout.h"
#include "core/reactive/provider_container.h"
#include "core/text/high_res_rules.h"
#include "core/text/stream_relinker.h"
#include "data/repositories/content_repository.h"
#include "data/repositories/history_repository.h"
#include "data/repositories/playlist_repository.h"
#include "state/content_actions/content_action_hooks.h"
#include "state/content_actions/item_actions.h"
#include "state/preference_switches.h"
#include "state/state_spine.h"

#include <QPointer>

#include <any>

using namespace std::chrono;

namespace zv {

namespace {

// Both limits only bound optional extras: past them a film plays without fetched subtitles, or the
// item counts as not high resolution.
constexpr milliseconds subtitlesLimit{4'000};
constexpr milliseconds highResCategoryLimit{3'000};

// Written by buildEpisodePlayable when it builds an address from a login, and read by the two
// accessors at the end. Zero means no such episode yet, or one that did not state the value.
qint64 g_lastEpisodeBitrate = 0;
qint64 g_lastEpisodeDuration = 0;

// Folds an empty string into none, so the callers have a single test for a missing value and can
// chain fallbacks with value_or.
std::optional<QString> nonEmpty(const std::optional<QString> &text)
{
    if (!text || text->isEmpty())
        return std::nullopt;
    return text;
}

// The loaded playlist list; empty while it cannot be read.
QCoro::Task<QList<Playlist>> loadedPlaylists(ProviderContainer &c)
{
    try {
        auto pending = c.read(playlistsProvider.future());
        QList<Playlist> list = co_await std::move(pending);
        co_return list;
    } catch (...) {
        // An unreadable list looks like one without playlists, so contextForOwner finds no login
        // and the builders take their no-login path.
        co_return QList<Playlist>();
    }
}

// Gives none both for a playlist without an Xtream login and for a failed lookup; callers cannot
// tell the two apart and need not.
QCoro::Task<std::optional<PlaylistLoginContext>> contextOfPlaylist(ProviderContainer &c, Playlist playlist)
{
    try {
        auto resolving = c.read(playlistRepositoryProvider)->resolveReachableXtreamConfig(playlist);
        const std::optional<XtreamConfig> config = co_await std::move(resolving);
        if (!config)
            co_return std::nullopt;
        co_return PlaylistLoginContext{playlist.id, StreamLogin{config->base, config->username, config->password}};
    } catch (...) {
        co_return std::nullopt;
    }
}

// The owner's login; an owner that exists without one never borrows another playlist's, and
// an item without a known owner falls back to the active playlist's.
QCoro::Task<std::optional<PlaylistLoginContext>> contextForOwner(ProviderContainer &c, QString playlistId)
{
    // The scope may close (a screen, a test) while the list loads.
    const QPointer<ProviderContainer> alive(&c);
    auto loading = loadedPlaylists(c);
    const QList<Playlist> playlists = co_await std::move(loading);
    if (!alive)
        co_return std::nullopt;
    // With playlists A and B and A active, id "B" gives B's login or none, while an unknown id "Z"
    // or an empty one leaves the loop and gives A's login.
    if (!playlistId.isEmpty()) {
        for (const Playlist &p : playlists) {
            if (p.id != playlistId)
                continue;
            auto resolving = contextOfPlaylist(c, p);
            std::optional<PlaylistLoginContext> context = co_await std::move(resolving);
            co_return context;
        }
    }
    const QString activeId = activePlaylistIdOf(c.read(activePlaylistProvider));
    for (const Playlist &p : playlists) {
        if (p.id != activeId)
            continue;
        auto resolving = contextOfPlaylist(c, p);
        std::optional<PlaylistLoginContext> context = co_await std::move(resolving);
        co_return context;
    }
    co_return std::nullopt;
}

// Any one sign is enough. The category test uses only the ids known at this moment, so while they
// load just the item's own flag and the title tag can mark it.
bool isAdultItem(ProviderContainer &c, bool ownFlag, const std::optional<QString> &categoryId, const QString &title)
{
    return ownFlag || isAdultCategory(c, categoryId) || contentActionHooks().isAdultItemTitle(title);
}

// A missing playlist id is passed to the hook as an empty one, which the neutral hook takes as the
// active playlist. The result may be null.
QCoro::Task<std::shared_ptr<ContentRepository>> repoFor(ProviderContainer &c, std::optional<QString> playlistId)
{
    auto finding = contentActionHooks().contentRepoForPlaylist(c, playlistId.value_or(QString()));
    std::shared_ptr<ContentRepository> repo = co_await std::move(finding);
    co_return repo;
}

// Judges by text, cheapest source first: the title with the year, then the title's signs against
// it, and only when both leave it open the name of the category, which needs a listing.
QCoro::Task<bool> resolveHighRes(ProviderContainer &c, std::optional<QString> categoryId, QString title, VodKind kind,
                                 std::optional<QString> year, Clock &clock)
{
    if (looksHighRes(title + u' ' + year.value_or(QString())))
        co_return true;
    // Without a category id there is nothing left to ask, so the listing is not fetched.
    if (looksDefinitelyNotHighRes(title) || !categoryId)
        co_return false;
    try {
        auto listing = withTimeout(contentActionHooks().vodCategories(c, kind), highResCategoryLimit, clock);
        const QList<Category> categories = co_await std::move(listing);
        for (const Category &category : categories) {
            // The first category with the id decides; its name alone is tested.
            if (category.categoryId() == *categoryId)
                co_return looksHighRes(category.categoryName());
        }
    } catch (...) {
    }
    // Reached when the category is not in the list, and also when the listing failed or took too
    // long.
    co_return false;
}

// Fills a live playable from the channel and a resolved address. The login path of
// buildLivePlayable calls it with an empty ResolvedStream and then sets the address, playlist id
// and uaFallback itself.
Playable directLive(ProviderContainer &c, const LiveChannel &channel, const ResolvedStream &resolved,
                    const std::optional<QString> &nowPlaying)
{
    Playable p;
    p.url = resolved.url;
    p.title = channel.name();
    p.kind = PlayKind::live;
    p.subtitle = nowPlaying;
    p.contentId = channel.streamId();
    const std::optional<QString> own = nonEmpty(channel.playlistId());
    // A channel that does not name its playlist is filed under the active one.
    p.playlistId = own ? own : nonEmpty(activePlaylistIdOf(c.read(activePlaylistProvider)));
    p.isAdult = isAdultItem(c, channel.isAdult(), channel.categoryId(), channel.name());
    p.imageUrl = channel.streamIcon();
    p.categoryId = channel.categoryId();
    p.headers = resolved.headers;
    p.uaFallback = true;
    return p;
}

// The found channel of the playlist's catalogue that carries its own address.
QCoro::Task<std::optional<LiveChannel>> catalogueChannel(ProviderContainer &c, LiveChannel channel)
{
    try {
        auto finding = repoFor(c, nonEmpty(channel.playlistId()));
        const std::shared_ptr<ContentRepository> repo = co_await std::move(finding);
        if (!repo)
            co_return std::nullopt;
        auto listing = repo->liveStreams();
        const QList<LiveChannel> all = co_await std::move(listing);
        for (const LiveChannel &found : all) {
            // An entry with the same id but no address of its own is passed over. Callers rely on
            // this and dereference streamUrl() of the result without a test.
            if (found.streamId() == channel.streamId() && nonEmpty(found.streamUrl()))
                co_return found;
        }
    } catch (...) {
    }
    co_return std::nullopt;
}

// The last step for films and episodes. The guard runs before the history is read, so a refused
// playable costs no lookup.
QCoro::Task<std::optional<Playable>> withResume(ProviderContainer &c, std::optional<Playable> built)
{
    if (!built)
        co_return std::nullopt;
    std::optional<Playable> guarded = guardedProviderPlayable(*built);
    if (!guarded)
        co_return std::nullopt;
    auto resolving = resolveResumeStart(c.read(historyRepositoryProvider), *guarded);
    guarded->startAt = co_await std::move(resolving);
    co_return guarded;
}

} // namespace

// Resolves each playlist's login once for all channels that share the cache. The first caller for
// a playlist does the work, later ones wait for its outcome or get it at once if it is there.
// Nothing here removes an entry, so a failure or a login of none is also kept as long as the cache
// lives.
QCoro::Task<std::optional<PlaylistLoginContext>> LiveLoginCache::contextFor(ProviderContainer &container, LiveChannel channel)
{
    // Channels without a playlist id share the empty key, for which contextForOwner takes the
    // active playlist.
    const QString key = channel.playlistId().value_or(QString());
    auto it = m_pending.find(key);
    if (it == m_pending.end()) {
        SharedOutcome outcome;
        // Stored before the first wait, so that a second channel arriving meanwhile finds the
        // entry and does not start another lookup.
        m_pending.insert(key, outcome);
        std::optional<PlaylistLoginContext> context;
        try {
            auto resolving = contextForOwner(container, key);
            context = co_await std::move(resolving);
        } catch (...) {
            // The waiting callers must be told as well; without this they would never be resumed.
            outcome.fail(std::current_exception());
            throw;
        }
        outcome.succeed(context);
        co_return context;
    }
    // Copied out of the map, since another call may insert during the wait and make the iterator
    // invalid.
    const SharedOutcome outcome = *it;
    auto waiting = outcome.wait();
    const std::any value = co_await std::move(waiting);
    // The type must be exactly the one given to succeed() above, the optional included, or
    // any_cast throws.
    co_return std::any_cast<std::optional<PlaylistLoginContext>>(value);
}

// Tries three sources in order: the channel's own address, the owner's login, then the catalogue
// entry with the same id. The first one that applies decides the result; a refusal by the guard
// does not lead on to the next.
QCoro::Task<std::optional<Playable>> buildLivePlayable(ProviderContainer &container, LiveChannel channel,
                                                       std::shared_ptr<LiveLoginCache> logins,
                                                       std::optional<QString> nowPlaying, Clock &clock)
{
    // A placeholder id stands for no local channel, so neither a login nor the catalogue could
    // give an address for it.
    if (contentActionHooks().isUnresolvedShareId(channel.streamId()))
        co_return std::nullopt;
    // Every step below may end after the scope closed; nothing is built for a closed scope.
    const QPointer<ProviderContainer> alive(&container);

    if (const std::optional<QString> own = nonEmpty(channel.streamUrl())) {
        auto resolving = resolveStream(*own, channel.streamHeaders(), clock);
        const ResolvedStream resolved = co_await std::move(resolving);
        if (!alive)
            co_return std::nullopt;
        co_return guardedProviderPlayable(directLive(container, channel, resolved, nowPlaying));
    }

    std::optional<PlaylistLoginContext> context;
    // A caller that builds many channels passes one cache and saves repeated lookups; without a
    // cache the login is resolved just for this channel.
    if (logins) {
        auto resolving = logins->contextFor(container, channel);
        context = co_await std::move(resolving);
    } else {
        auto resolving = contextForOwner(container, channel.playlistId().value_or(QString()));
        context = co_await std::move(resolving);
    }
    if (!alive)
        co_return std::nullopt;
    if (context) {
        Playable p = directLive(container, channel, ResolvedStream{}, nowPlaying);
        p.url = StreamUrlBuilder::live(context->login, channel.streamId());
        // The login may come from the active playlist instead of the one the channel names, and
        // the playable must carry the id of the playlist its address belongs to.
        p.playlistId = context->playlistId;
        p.uaFallback = false;
        co_return guardedProviderPlayable(p);
    }

    // Reached only without a login, as with a playlist whose entries carry their own addresses.
    auto looking = catalogueChannel(container, channel);
    const std::optional<LiveChannel> found = co_await std::move(looking);
    if (!found || !alive)
        co_return std::nullopt;
    auto resolving = resolveStream(*found->streamUrl(), found->streamHeaders(), clock);
    const ResolvedStream resolved = co_await std::move(resolving);
    if (!alive)
        co_return std::nullopt;
    // The requested channel's details win; the catalogue entry gives the address and fills only a
    // blank name, image or category.
    Playable p = directLive(container, channel, resolved, nowPlaying);
    if (channel.name().isEmpty())
        p.title = found->name();
    if (!nonEmpty(p.imageUrl))
        p.imageUrl = found->streamIcon();
    if (!nonEmpty(p.categoryId))
        p.categoryId = found->categoryId();
    co_return guardedProviderPlayable(p);
}

QCoro::Task<std::optional<Playable>> buildVodPlayable(ProviderContainer &container, Movie film, Clock &clock)
{
    // Takes the address from source and everything else from shown, so a film found in the
    // catalogue can lend its address to the one asked for. source must have an address, as it is
    // dereferenced untested. The container is captured by reference, so after a wait it may be
    // called only once alive has been checked.
    const auto directFrom = [&container](const Movie &source, const Movie &shown) {
        Playable p;
        p.url = *source.streamUrl();
        p.title = shown.name();
        p.kind = PlayKind::vod;
        p.subtitle = shown.year();
        p.contentId = shown.streamId();
        const std::optional<QString> own = nonEmpty(shown.playlistId());
        p.playlistId = own ? own : nonEmpty(activePlaylistIdOf(container.read(activePlaylistProvider)));
        p.durationSeconds = shown.durationSecs();
        p.isAdult = isAdultItem(container, false, shown.categoryId(), shown.name());
        p.imageUrl = shown.streamIcon();
        p.categoryId = shown.categoryId();
        p.subtitles = shown.subtitles();
        return p;
    };

    const QPointer<ProviderContainer> alive(&container);
    if (nonEmpty(film.streamUrl())) {
        auto finishing = withResume(container, directFrom(film, film));
        std::optional<Playable> built = co_await std::move(finishing);
        co_return built;
    }

    auto resolving = contextForOwner(container, film.playlistId().value_or(QString()));
    const std::optional<PlaylistLoginContext> context = co_await std::move(resolving);
    if (!alive)
        co_return std::nullopt;

    if (!context) {
        // An empty id could match an unrelated entry that has no id either.
        if (film.streamId().isEmpty())
            co_return std::nullopt;
        std::optional<Movie> found;
        try {
            auto finding = repoFor(container, nonEmpty(film.playlistId()));
            const std::shared_ptr<ContentRepository> repo = co_await std::move(finding);
            if (repo) {
                auto listing = repo->vodStreams(nonEmpty(film.categoryId()));
                const QList<Movie> films = co_await std::move(listing);
                for (const Movie &m : films) {
                    // Both conditions are needed, because directFrom dereferences the address of
                    // the film found here.
                    if (m.streamId() == film.streamId() && nonEmpty(m.streamUrl())) {
                        found = m;
                        break;
                    }
                }
            }
        } catch (...) {
        }
        if (!found || !alive)
            co_return std::nullopt;
        // Works on a copy of the requested film and fills only its blanks. If it has a name but no
        // year, it keeps its name and takes the year from the catalogue; its stream id and
        // playlist id stay as they were.
        MovieFields shown = film.fields();
        if (shown.name.isEmpty())
            shown.name = found->name();
        if (!nonEmpty(shown.year))
            shown.year = found->year();
        if (!nonEmpty(shown.streamIcon))
            shown.streamIcon = found->streamIcon();
        if (!nonEmpty(shown.categoryId))
            shown.categoryId = found->categoryId();
        auto finishing = withResume(container, directFrom(*found, Movie(shown)));
        std::optional<Playable> built = co_await std::move(finishing);
        co_return built;
    }

    QList<SubtitleSource> subtitles = film.subtitles();
    // Subtitles the film already has are kept as they are; the detail request is made only when
    // there are none and there is an id to ask with.
    if (subtitles.isEmpty() && !film.streamId().isEmpty()) {
        try {
            auto finding = repoFor(container, nonEmpty(film.playlistId()));
            const std::shared_ptr<ContentRepository> repo = co_await std::move(finding);
            if (repo) {
                auto asking = withTimeout(repo->vodInfo(film.streamId(), FetchPriority::detail), subtitlesLimit, clock);
                const Movie details = co_await std::move(asking);
                subtitles = details.subtitles();
            }
        } catch (...) {
            // Played without subtitles.
        }
    }

    // The container is used again just below, and the subtitle request may have outlasted the
    // scope.
    if (!alive)
        co_return std::nullopt;
    auto testing = resolveHighRes(container, film.categoryId(), film.name(), VodKind::movie, film.year(), clock);
    const bool highRes = co_await std::move(testing);
    if (!alive)
        co_return std::nullopt;
    // The address needs an extension, so a film that states none is asked for as mp4.
    const QString ext = nonEmpty(film.containerExtension()).value_or(QStringLiteral("mp4"));

    MovieFields fields = film.fields();
    // The built address goes into a copy of the film, which lets directFrom serve this path as
    // well as the other two.
    fields.streamUrl = StreamUrlBuilder::vod(context->login, film.streamId(), ext);
    Playable p = directFrom(Movie(fields), film);
    // Replaces what directFrom chose: the address was made with this playlist's login, and the
    // resume lookup in withResume uses this id.
    p.playlistId = context->playlistId;
    p.containerExt = ext;
    p.highRes = highRes;
    // Set after directFrom, which copied the film's own list and would miss fetched subtitles.
    p.subtitles = subtitles;
    auto finishing = withResume(container, p);
    std::optional<Playable> built = co_await std::move(finishing);
    co_return built;
}

QString episodeLabelOf(const Episode &episode)
{
    return seasonEpisodeLabel(episode).value_or(QStringLiteral("Episode"));
}

// An episode without a season and episode label but titled "Pilot" gives "Episode · Pilot";
// without a title the label stands alone.
QString episodeLineOf(const Episode &episode)
{
    const QString label = episodeLabelOf(episode);
    const std::optional<QString> title = nonEmpty(episode.title());
    return title ? label + QStringLiteral(" · ") + *title : label;
}

// Fills the title, labels and duration first, as both paths need them. An episode with its own
// address leaves with just these and the address, without a login or a resume lookup; the others
// go on to the owner's login. There is no catalogue fallback for episodes.
QCoro::Task<std::optional<Playable>> buildEpisodePlayable(ProviderContainer &container, Episode episode, Series series,
                                                          Clock &clock)
{
    Playable p;
    p.title = series.name();
    p.kind = PlayKind::episode;
    p.subtitle = episodeLineOf(episode);
    p.episodeLabel = episodeLabelOf(episode);
    p.durationSeconds = episode.durationSecs();

    if (const std::optional<QString> own = nonEmpty(episode.streamUrl())) {
        p.url = *own;
        co_return guardedProviderPlayable(p);
    }

    const QPointer<ProviderContainer> alive(&container);
    // The series' playlist comes first, then the one of the VOD scope; if both are missing,
    // contextForOwner takes the active playlist.
    std::optional<QString> owner = nonEmpty(series.playlistId());
    if (!owner)
        owner = container.read(vodPlaylistIdProvider);
    auto resolving = contextForOwner(container, owner.value_or(QString()));
    const std::optional<PlaylistLoginContext> context = co_await std::move(resolving);
    if (!context || !alive)
        co_return std::nullopt;

    // Joins both titles, so a sign of high resolution in either the series name or the episode
    // title counts. No year is passed.
    const QString titled = series.name() + u' ' + episode.title().value_or(QString());
    auto testing = resolveHighRes(container, series.categoryId(), titled, VodKind::series, std::nullopt, clock);
    const bool highRes = co_await std::move(testing);
    if (!alive)
        co_return std::nullopt;

    // Set only after the last scope check, so a build given up earlier leaves the previous values
    // in place.
    g_lastEpisodeBitrate = episode.bitrate().value_or(0);
    g_lastEpisodeDuration = episode.durationSecs().value_or(0);

    const QString ext = nonEmpty(episode.containerExtension()).value_or(QStringLiteral("mp4"));
    p.url = StreamUrlBuilder::episode(context->login, episode.id(), ext);
    p.contentId = episode.id();
    p.playlistId = context->playlistId;
    p.seriesId = series.seriesId();
    // Judged by the series' category and name, not by the episode title.
    p.isAdult = isAdultItem(container, false, series.categoryId(), series.name());
    p.highRes = highRes;
    p.imageUrl = series.cover();
    p.containerExt = ext;
    p.categoryId = series.categoryId();
    p.subtitles = episode.subtitles();
    auto finishing = withResume(container, p);
    std::optional<Playable> built = co_await std::move(finishing);
    co_return built;
}

// Builds an archive address for a past programme from the owner's login. Without a login the
// result is none, since a timeshift address cannot be made from the channel's own one here.
QCoro::Task<std::optional<Playable>> buildCatchupPlayable(ProviderContainer &container, LiveChannel channel,
                                                          EpgProgramme programme)
{
    const std::optional<QString> startParam = programme.archiveStartParam();
    const std::optional<QString> panelStart = nonEmpty(programme.panelStart());
    // The start is needed in two forms, one for the address and one for the slice. If either is
    // missing it ends here, before any login is looked up.
    if (!startParam || !panelStart)
        co_return std::nullopt;
    const QPointer<ProviderContainer> alive(&container);
    auto resolving = contextForOwner(container, channel.playlistId().value_or(QString()));
    const std::optional<PlaylistLoginContext> context = co_await std::move(resolving);
    if (!context || !alive)
        co_return std::nullopt;

    // The same whole number of minutes goes into the address, the slice and the duration, so the
    // three agree.
    const int minutes = int(programme.archiveDurationMinutes());
    CatchupSlice slice;
    slice.server = context->login.baseUrl;
    slice.username = context->login.username;
    slice.password = context->login.password;
    slice.streamId = channel.streamId();
    slice.start = *panelStart;
    slice.minutes = minutes;

    Playable p;
    p.url = StreamUrlBuilder::timeshift(context->login, minutes, *startParam, channel.streamId());
    p.title = programme.title().isEmpty() ? channel.name() : programme.title();
    // Catch-up plays like a film; without content or playlist id it writes no history.
    p.kind = PlayKind::vod;
    p.subtitle = channel.name();
    // A programme of 90 minutes gives 5400 seconds.
    p.durationSeconds = qint64(minutes) * 60;
    p.isAdult = isAdultItem(container, channel.isAdult(), channel.categoryId(), channel.name());
    p.imageUrl = channel.streamIcon();
    p.categoryId = channel.categoryId();
    p.catchup = slice;
    // Goes through the guard but not through withResume, so no resume start is looked up.
    co_return guardedProviderPlayable(p);
}

// Gives the position to start from, with zero meaning the beginning. It takes the repository as a
// shared pointer and the playable by value, so both last through the wait.
QCoro::Task<microseconds> resolveResumeStart(std::shared_ptr<HistoryRepository> history, Playable playable)
{
    // tracksHistory() must be true before the content and playlist ids are dereferenced below.
    if (!history || !playable.tracksHistory())
        co_return microseconds::zero();
    auto reading = history->progressFor(*playable.contentId, contentTypeOf(playable.kind), *playable.playlistId);
    const std::optional<WatchHistoryData> row = co_await std::move(reading);
    // A finished film starts over, and a row without a positive position has nothing to resume.
    if (!row || row->completed || row->positionSeconds <= 0)
        co_return microseconds::zero();
    // A stored position of 90 seconds becomes 90,000,000 microseconds.
    co_return duration_cast<microseconds>(seconds(row->positionSeconds));
}

qint64 lastEpisodeBitrateKbps()
{
    return g_lastEpisodeBitrate;
}

qint64 lastEpisodeDurationSeconds()
{
    return g_lastEpisodeDuration;
}

} // namespace zv
