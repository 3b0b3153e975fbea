/*
 * Chooses the films for the hero by passing the recently added list through three steps. Twelve
 * films at most go on to be probed, those with usable art if there are any; the probe runs one
 * stream at a time and moves answering films to the front; the result is cut to five and films
 * from the continue-watching list are put ahead. A run that is no longer current after a wait
 * gives up with an empty list. Failures to find the panel or to load the continue-watching list
 * shorten the work but still give films.
 */
#include "features/home/hero_movies.h"

#include "core/async/clock.h"
#include "core/image/dead_artwork.h"
#include "core/reactive/provider_container.h"
#include "core/text/stream_url_builder.h"
#include "data/repositories/playlist_repository.h"
#include "data/sources/stream_probe.h"
#include "features/home/hero_slides.h"
#include "state/heartbeat.h"
#include "state/home/continue_watching.h"
#include "state/home/home_feeds.h"
#include "state/state_spine.h"

namespace zv {

namespace hero_films {

QString artOf(const Movie &film)
{
    // Blank counts as missing, so a backdrop of spaces falls through to the icon. Whether the
    // address is dead is left to the caller.
    const QString backdrop = film.backdropPath().value_or(QString()).trimmed();
    return backdrop.isEmpty() ? film.streamIcon().value_or(QString()).trimmed() : backdrop;
}

bool hasUsableArt(const Movie &film)
{
    // Each address is judged by itself: a film whose backdrop is dead still counts through a
    // working icon.
    for (const auto &art : {film.backdropPath(), film.streamIcon()}) {
        const QString url = art.value_or(QString()).trimmed();
        if (!url.isEmpty() && !isArtworkDead(url))
            return true;
    }
    return false;
}

// Films with usable art (all when none has any), the first 12.
QList<Movie> withArt(const QList<Movie> &films)
{
    QList<Movie> kept;
    for (const Movie &film : films)
        if (hasUsableArt(film))
            kept.append(film);
    if (kept.isEmpty())
        kept = films;
    return kept.mid(0, 12);
}

// Having no active playlist, no repository or a failed lookup all give nullopt. The probe then has
// no address to ask, so films without their own stream address count as alive.
QCoro::Task<std::optional<XtreamConfig>> panelOf(Ref ref)
{
    const std::optional<Playlist> active = ref.read(activePlaylistProvider).valueOr(std::nullopt);
    const std::shared_ptr<PlaylistRepository> repository = ref.read(playlistRepositoryProvider);
    if (!active || !repository)
        co_return std::nullopt;
    try {
        auto resolving = repository->resolveReachableXtreamConfig(*active);
        std::optional<XtreamConfig> config = co_await std::move(resolving);
        co_return config;
    } catch (...) {
        co_return std::nullopt;
    }
}

// Alive films first, then those the probe could not tell, then those it never reached; the
// list as it came when fewer than two remain.
QCoro::Task<QList<Movie>> probed(Ref ref, QList<Movie> films)
{
    Clock &clock = *ref.read(heroClockProvider);
    StreamProbe &probe = *ref.read(heroStreamProbeProvider);
    const std::int64_t startedUs = clock.monotonicMicros();
    const std::int64_t budgetUs = std::chrono::duration_cast<std::chrono::microseconds>(kHeroProbeBudget).count();

    QList<Movie> alive;
    QList<Movie> unknown;
    qsizetype reached = 0;
    int probes = 0;
    // The outer optional says whether the panel was asked for yet, the inner one holds the answer.
    // It is looked up at most once a run, and not at all when the films taken up carry their own
    // addresses.
    std::optional<std::optional<XtreamConfig>> panel;
    for (const Movie &film : films) {
        // The limits are tested between films only, so a probe already running may end after the
        // budget has passed.
        if (alive.size() >= kHeroAliveWanted || probes >= kHeroProbeLimit || clock.monotonicMicros() - startedUs > budgetUs)
            break;
        // Dead films are counted here but enter neither list, which is how they drop out of the
        // order below.
        ++reached;
        std::optional<QString> url;
        if (film.streamUrl().value_or(QString()).trimmed().isEmpty()) {
            if (!panel) {
                auto resolving = panelOf(ref);
                panel = co_await std::move(resolving);
                if (!ref.isCurrent())
                    co_return {};
            }
            url = _heroProbeUrl(film, *panel);
        }
        if (!url) {
            alive.append(film);
            continue;
        }
        ++probes;
        auto probing = probe.probeStream(*url);
        const ProbeVerdict verdict = co_await std::move(probing);
        if (!ref.isCurrent())
            co_return {};
        if (verdict == ProbeVerdict::alive)
            alive.append(film);
        else if (verdict == ProbeVerdict::unknown)
            unknown.append(film);
    }
    // With 12 films and six probes giving 3 alive, 1 unknown and 2 dead, the order is 3 + 1 + 6
    // unreached, ten films.
    QList<Movie> order = alive;
    order.append(unknown);
    order.append(films.mid(reached));
    co_return order.size() >= 2 ? order : films;
}

// Up to four films of the continue-watching list with art, ahead of the probed ones.
QList<Movie> withJumpBackIn(const QList<ContinueItem> &entries, const QList<Movie> &films)
{
    QList<Movie> resumed;
    for (const ContinueItem &entry : entries) {
        if (!entry.movie)
            continue;
        const QString art = artOf(*entry.movie);
        if (art.isEmpty() || isArtworkDead(art))
            continue;
        resumed.append(*entry.movie);
        if (resumed.size() == 4)
            break;
    }
    return resumed.isEmpty() ? films : heroFilmsWithResumesFirst(resumed, films);
}

} // namespace hero_films

const Provider<Clock *> heroClockProvider = Provider<Clock *>([](Ref &) { return &systemClock(); }).named("heroClockProvider");

const Provider<StreamProbe *> heroStreamProbeProvider =
    Provider<StreamProbe *>([](Ref &) { return &StreamProbe::shared(); }).named("heroStreamProbeProvider");

std::optional<QString> _heroProbeUrl(const Movie &film, const std::optional<XtreamConfig> &panel)
{
    if (!film.streamUrl().value_or(QString()).trimmed().isEmpty() || !panel)
        return std::nullopt;
    const QString extension = film.containerExtension().value_or(QString()).trimmed();
    return StreamUrlBuilder::vod(StreamLogin{panel->base, panel->username, panel->password}, film.streamId(),
                                 extension.isEmpty() ? QStringLiteral("mp4") : extension);
}

const AsyncProvider<QList<Movie>> heroMoviesProvider = AsyncProvider<QList<Movie>>([](Ref ref) -> QCoro::Task<QList<Movie>> {
    // Both lists are watched before the first wait, so a run that returns early still depends on
    // both.
    auto filmsPending = ref.watch(recentlyAddedProvider.future());
    auto entriesPending = ref.watch(continueWatchingProvider.future());
    const QList<Movie> recent = co_await std::move(filmsPending);
    if (recent.isEmpty())
        co_return {};
    QList<Movie> films = hero_films::withArt(recent);
    // A probe while something plays would compete with it for the provider's connection.
    if (!ref.read(nowWatchingProvider)) {
        // What is playing was read, not watched, so the end of playback does not by itself start a
        // probe.
        auto probing = hero_films::probed(ref, films);
        films = co_await std::move(probing);
        if (!ref.isCurrent())
            co_return {};
    }
    // The cut comes before the resumed films are added: 4 + 5 gives the limit of nine.
    films = films.mid(0, kHeroAliveWanted);
    QList<ContinueItem> entries;
    try {
        entries = co_await std::move(entriesPending);
    } catch (const HolderDisposedError &) {
        // Disposal must reach the caller; other failures cost only the resumed films.
        throw;
    } catch (...) {
        co_return films;
    }
    co_return hero_films::withJumpBackIn(entries, films);
}).named("heroMoviesProvider");

} // namespace zv
