/*
 * Turns one set of inputs into the ordered slide plans, reaching outside only through the lookups
 * in those inputs. Films are built first because their title keys keep cinema slides from showing
 * the same film again. Films and series are then mixed by a seeded hash, cinema slides are woven
 * in, the hub goes to the front and live slides are inserted at computed places. Slides without a
 * description are removed last, so each step before may leave one empty. Notes collected along the
 * way travel with the result for the caller to log.
 */
#include "features/home/hero_slides.h"

#include "core/image/dead_artwork.h"
#include "core/text/title_match.h"

#include <QDateTime>

namespace zv {

// Named rather than anonymous: the unity batches of app/features share one translation unit.
namespace hero_build {

const QString kMetaJoin = QStringLiteral("  •  ");

QString trimmed(const std::optional<QString> &text)
{
    return text.value_or(QString()).trimmed();
}

QString joinedMeta(const QStringList &parts)
{
    // Empty parts are left out before joining, so a missing genre or year leaves no stray
    // separator.
    QStringList kept;
    for (const QString &part : parts)
        if (!part.isEmpty())
            kept.append(part);
    return kept.join(kMetaJoin);
}

// First genre and year.
QString genreAndYear(const std::optional<QString> &genre, const std::optional<QString> &year)
{
    // "Drama, Crime" with 2019 gives "Drama  •  2019".
    return joinedMeta({trimmed(genre).section(u',', 0, 0).trimmed(), trimmed(year)});
}

QString ratingText(std::optional<double> listed, std::optional<double> details)
{
    // The listed rating wins whenever it is present, even at 0, which shows as "0.0"; 7.46 shows
    // as "7.5".
    const std::optional<double> rating = listed ? listed : details;
    return rating ? QString::number(*rating, 'f', 1) : QString();
}

// Details whose name says nothing or names another title are not used; the second kind is
// reported.
template<typename T>
std::optional<T> keptDetails(const std::optional<T> &details, const QString &listedName, const char *kind, const QString &id,
                             const QString &playlistId, QStringList &notes)
{
    if (!details)
        return std::nullopt;
    // Only the word "unknown", in any case, is refused here. An empty name passes this test and
    // the next, and those details are kept.
    const QString name = details->name().trimmed();
    if (name.toLower() == QLatin1String("unknown"))
        return std::nullopt;
    if (!name.isEmpty() && normaliseTitle(details->name()) != normaliseTitle(listedName)) {
        notes.append(QStringLiteral("HEROMISMATCH %1 id=%2 playlist=%3 listed=\"%4\" resolved=\"%5\" — detail discarded")
                         .arg(QLatin1String(kind), id, playlistId, listedName, details->name()));
        return std::nullopt;
    }
    return details;
}

// `made` set to false tells the caller to skip the title altogether.
struct SlideArt
{
    QString backdrop;
    QString poster;
    bool made = true;
};

// Fills whichever address is missing from a single lookup, so one found image can serve as both.
// The lookup is not called when both are there, which spares a request for most uses where the
// caller passed the poster as backdrop.
SlideArt artWith(QString backdrop, QString poster, const std::function<HeroArtLookup(const QString &)> &lookup, const QString &id)
{
    SlideArt art{std::move(backdrop), std::move(poster), true};
    if (!art.backdrop.isEmpty() && !art.poster.isEmpty())
        return art;
    // Without a lookup function the answer counts as settled and empty, so a title without a
    // backdrop is dropped at once instead of waiting.
    const HeroArtLookup fallback = lookup ? lookup(id) : HeroArtLookup{true, std::nullopt};
    const QString found = fallback.url.value_or(QString());
    if (art.backdrop.isEmpty())
        art.backdrop = found;
    if (art.poster.isEmpty())
        art.poster = found;
    // While the lookup runs the slide stands; once it has found nothing a slide without art goes.
    art.made = !art.backdrop.isEmpty() || !fallback.settled;
    return art;
}

void resumeInto(HeroSlidePlan &slide, const HeroBuildInputs &inputs, bool resuming)
{
    slide.tag = resuming ? inputs.texts.jumpBackIn : inputs.texts.newBadge;
    if (resuming)
        slide.watchLabel = inputs.texts.resume;
    // No entry leaves the progress as the plan has it by default. Both resume maps are read with
    // the slide's key, so they must be keyed as heroItemKey() builds it.
    const auto progress = inputs.resumeProgress.constFind(slide.key);
    if (progress != inputs.resumeProgress.constEnd()) {
        // A stored 1.3 becomes 1.0, which keeps the bar within its track.
        slide.progress = std::clamp(*progress, 0.0, 1.0);
        slide.progressLabel = inputs.resumeLeft.value(slide.key);
    }
}

QList<HeroSlidePlan> filmSlides(const HeroBuildInputs &inputs, QSet<QString> &yearlessKeys, QStringList &notes)
{
    QList<Movie> accepted;
    for (const Movie &film : inputs.heroFilms)
        if (heroAcceptsPlaylist(inputs.playlistIds, film.playlistId()))
            accepted.append(film);
    const QList<Movie> pool = heroPool(
        accepted, [](const Movie &m) { return m.name(); }, [](const Movie &m) { return m.categoryId().value_or(QString()); },
        inputs.memory);
    const QList<Movie> picked = _rotatingHeroPick(backdropFirst(pool, [](const Movie &m) { return trimmed(m.backdropPath()); }),
                                                  inputs.nowMs);

    QList<HeroSlidePlan> slides;
    for (const Movie &film : picked) {
        const QString playlistId = trimmed(film.playlistId());
        if (playlistId.isEmpty())
            continue;
        // Details add only the plot and a missing rating; name, year, genre and art come from the
        // listed film.
        const std::optional<Movie> details = keptDetails(inputs.filmDetails ? inputs.filmDetails(film) : std::nullopt, film.name(),
                                                         "movie", film.streamId(), playlistId, notes);
        const QString poster = trimmed(film.streamIcon());
        const QString backdrop = trimmed(film.backdropPath()).isEmpty() ? poster : trimmed(film.backdropPath());
        const SlideArt art = artWith(backdrop, poster, inputs.filmFallbackArt, film.streamId());
        if (!art.made)
            continue;

        HeroSlidePlan slide;
        slide.kind = HeroSlideKind::film;
        slide.key = heroItemKey(film.playlistId(), film.streamId());
        slide.title = displayTitle(film.name());
        slide.secondTag = inputs.texts.movie;
        slide.meta = genreAndYear(film.genre(), film.year());
        // The plot from the details comes before the listed one. With neither, buildHeroSlides()
        // drops the slide at the end.
        slide.description = details && !trimmed(details->plot()).isEmpty() ? trimmed(details->plot()) : trimmed(film.plot());
        slide.facts = trimmed(film.year());
        slide.rating = ratingText(film.rating(), details ? details->rating() : std::nullopt);
        slide.backdrop = art.backdrop;
        slide.poster = art.poster;
        resumeInto(slide, inputs, inputs.resumeProgress.contains(slide.key));
        // Without an active playlist the id stays empty, and the slide then gets no list action.
        if (!inputs.activePlaylistId.isEmpty())
            slide.myListPlaylistId = playlistId;
        slide.movie = film;
        // Noted only once a slide is made, so a film skipped for want of art does not hold back
        // the cinema slide of the same title.
        yearlessKeys.insert(yearlessTitleKey(film.name()));
        slides.append(std::move(slide));
    }
    return slides;
}

QString heroEpisodeLabel(const Episode &episode)
{
    // An episode without a number is shown as the first: season 2 gives "S2 E1".
    return QStringLiteral("S%1 E%2").arg(episode.season()).arg(episode.episodeNum().value_or(1));
}

QList<HeroSlidePlan> seriesSlides(const HeroBuildInputs &inputs, QStringList &notes)
{
    // Serves twice: it keeps a series found in both lists from entering twice, and it later tells
    // the resumed ones from the rest of the pool.
    QSet<QString> jumpKeys;
    QList<Series> candidates;
    for (const Series &one : inputs.jumpBackInSeries) {
        if (!heroAcceptsPlaylist(inputs.playlistIds, one.playlistId()))
            continue;
        jumpKeys.insert(heroItemKey(one.playlistId(), one.seriesId()));
        candidates.append(one);
    }
    for (const Series &listed : inputs.recentSeries) {
        // The newest series walk the active playlist alone; the repository may leave them unstamped.
        const Series one = trimmed(listed.playlistId()).isEmpty() ? listed.withPlaylist(inputs.activePlaylistId) : listed;
        if (heroAcceptsPlaylist(inputs.playlistIds, one.playlistId()) && !jumpKeys.contains(heroItemKey(one.playlistId(), one.seriesId())))
            candidates.append(one);
    }
    const QList<Series> pool = heroPool(
        candidates, [](const Series &s) { return s.name(); }, [](const Series &s) { return s.categoryId().value_or(QString()); },
        inputs.memory);

    QList<Series> picked;
    QList<Series> rest;
    // Up to two resumed series bypass the rotation. A third is dropped rather than moved to the
    // rest: with 3 resumed and 10 others, 2 are taken and the rotation picks among the 10.
    for (const Series &one : pool) {
        if (jumpKeys.contains(heroItemKey(one.playlistId(), one.seriesId()))) {
            if (picked.size() < 2)
                picked.append(one);
        } else {
            rest.append(one);
        }
    }
    picked.append(_rotatingHeroPick(backdropFirst(rest, [](const Series &s) { return trimmed(s.backdropPath()); }), inputs.nowMs));

    QList<HeroSlidePlan> slides;
    for (const Series &one : picked) {
        const QString playlistId = trimmed(one.playlistId());
        if (playlistId.isEmpty())
            continue;
        const std::optional<Series> details = keptDetails(inputs.seriesDetails ? inputs.seriesDetails(one) : std::nullopt,
                                                          one.name(), "series", one.seriesId(), playlistId, notes);
        std::optional<NextEpisode> episode;
        const std::optional<HouseholdResume> household = inputs.householdResume ? inputs.householdResume(one) : std::nullopt;
        // The household's resume point is applied to the series details, so it has to wait for
        // them. Until then, or when it yields no episode, the next episode to watch is used.
        if (household && details)
            episode = resumeOverride(*details, household->episodeId, household->seconds);
        if (!episode && inputs.nextEpisode)
            episode = inputs.nextEpisode(one);

        const QString poster = trimmed(one.cover());
        const QString backdrop = trimmed(one.backdropPath()).isEmpty() ? poster : trimmed(one.backdropPath());
        const SlideArt art = artWith(backdrop, poster, inputs.seriesFallbackArt, one.seriesId());
        if (!art.made)
            continue;

        HeroSlidePlan slide;
        slide.kind = HeroSlideKind::series;
        slide.key = heroItemKey(one.playlistId(), one.seriesId());
        slide.title = displayTitle(one.name());
        slide.secondTag = inputs.texts.series;
        const QString genreYear = genreAndYear(one.genre(), one.year());
        slide.meta = genreYear;
        slide.facts = trimmed(one.year());
        // The text goes from the nearest to the most general: the episode's plot, then the series'
        // plot from the details, then the listed one. The episode's plot is used even when nothing
        // is being resumed.
        if (episode && !trimmed(episode->episode.plot()).isEmpty())
            slide.description = trimmed(episode->episode.plot());
        else if (details && !trimmed(details->plot()).isEmpty())
            slide.description = trimmed(details->plot());
        else
            slide.description = trimmed(one.plot());
        slide.rating = ratingText(one.rating(), details ? details->rating() : std::nullopt);
        slide.backdrop = art.backdrop;
        slide.poster = art.poster;
        const bool resuming = inputs.resumeProgress.contains(slide.key);
        resumeInto(slide, inputs, resuming);
        // Only a series with stored progress names its episode. Season 2, episode 5 gives "S2 E5
        // •  Drama  •  2019" as meta, and "S2 E5" takes the place of the year in the facts.
        if (resuming && episode) {
            const QString label = heroEpisodeLabel(episode->episode);
            slide.meta = genreYear.isEmpty() ? label : label + kMetaJoin + genreYear;
            slide.facts = label;
        }
        if (!inputs.activePlaylistId.isEmpty())
            slide.myListPlaylistId = playlistId;
        slide.series = one;
        slides.append(std::move(slide));
    }
    return slides;
}

QList<HeroSlidePlan> cinemaSlides(const HeroBuildInputs &inputs, const QSet<QString> &filmKeys)
{
    QList<HeroSlidePlan> slides;
    for (const CinemaHero &hero : inputs.cinema) {
        // Counts slides made, so films skipped as repeats do not use up the three places.
        if (slides.size() == 3)
            break;
        if (filmKeys.contains(yearlessTitleKey(hero.film.name())))
            continue;
        HeroSlidePlan slide;
        slide.kind = HeroSlideKind::cinema;
        // The prefix keeps this key apart from that of a film slide with the same playlist and
        // stream.
        slide.key = QStringLiteral("cinema:") + heroItemKey(hero.film.playlistId(), hero.film.streamId());
        slide.title = displayTitle(hero.film.name());
        // buildHeroSlides() recognises cinema slides by this tag when it counts the mix.
        slide.tag = inputs.texts.cinemaBadge;
        slide.meta = joinedMeta({trimmed(hero.film.year()), hero.runtimeSecs > 0 ? heroRunningTime(hero.runtimeSecs) : QString()});
        slide.description = hero.synopsis.trimmed();
        slide.rating = ratingText(hero.film.rating(), std::nullopt);
        slide.poster = trimmed(hero.film.streamIcon());
        slide.backdrop = hero.backdrop.trimmed().isEmpty() ? slide.poster : hero.backdrop.trimmed();
        slide.watchLabel = inputs.texts.watch;
        slide.myListPlaylistId = trimmed(hero.film.playlistId());
        slide.movie = hero.film;
        slides.append(std::move(slide));
    }
    return slides;
}

} // namespace hero_build


namespace hero_build {

template<typename T>
bool sameTitle(const std::optional<T> &a, const std::optional<T> &b)
{
    // Presence is compared first, so neither side is read while empty; two empty ones are equal.
    return a.has_value() == b.has_value() && (!a || *a == *b || a->fields() == b->fields());
}

} // namespace hero_build

// The controller keeps an item on screen when this says equal. A new field that an item shows must
// be added here, or a change in it leaves the old item standing.
bool HeroSlidePlan::operator==(const HeroSlidePlan &o) const
{
    return kind == o.kind && key == o.key && title == o.title && tag == o.tag && secondTag == o.secondTag && meta == o.meta
        && description == o.description && facts == o.facts && rating == o.rating && backdrop == o.backdrop && poster == o.poster
        && assetImage == o.assetImage && watchLabel == o.watchLabel && progress == o.progress && progressLabel == o.progressLabel
        && myListPlaylistId == o.myListPlaylistId && liveIndex == o.liveIndex && hasLiveActions == o.hasLiveActions
        && hero_build::sameTitle(movie, o.movie) && hero_build::sameTitle(series, o.series);
}

// The FNV-1a hash over the UTF-8 bytes, wrapping at 64 bits. It has no seed of its own, so a text
// gives the same value in every run; variation comes only from what callers mix in.
std::uint64_t heroTextHash(const QString &text)
{
    std::uint64_t hash = 14'695'981'039'346'656'037ULL;
    const QByteArray bytes = text.toUtf8();
    for (const char byte : bytes) {
        // Going through an unsigned byte matters where char is signed: a byte above 0x7F would
        // otherwise be sign-extended and flip the upper bits as well.
        hash ^= std::uint8_t(byte);
        hash *= 1'099'511'628'211ULL;
    }
    return hash;
}

std::uint64_t _heroSessionSeed()
{
    // Set on the first call and kept until the process ends, so rebuilds keep the order and a new
    // start may change it.
    static const std::uint64_t seed = std::uint64_t(QDateTime::currentMSecsSinceEpoch()) * 1000;
    return seed;
}

QString heroItemKey(const std::optional<QString> &playlistId, const QString &id)
{
    // Playlist "p1" and id "42" give "p1|42"; without a playlist it is "|42". The playlist id is
    // not trimmed here.
    return playlistId.value_or(QString()) + u'|' + id;
}

bool heroAcceptsPlaylist(const QSet<QString> &playlistIds, const std::optional<QString> &playlistId)
{
    // A title without a playlist stamp is refused, even when it would belong to the only playlist.
    const QString id = hero_build::trimmed(playlistId);
    return !id.isEmpty() && playlistIds.contains(id);
}

std::optional<QString> heroLatinTitleKey(const QString &name)
{
    // Whole code points are needed because a letter outside the basic plane takes two QChars,
    // which could not be classified singly.
    const QList<uint> codePoints = name.toUcs4();
    for (const uint point : codePoints)
        if (QChar::isLetter(char32_t(point)) && QChar::script(char32_t(point)) != QChar::Script_Latin)
            return std::nullopt;
    const QString key = normaliseTitle(name);
    // A title such as "1917" has no letter to compare and gets no key, just as one with Cyrillic
    // letters does. Callers then tell such films apart by playlist and stream id alone.
    const bool hasAsciiLetter = std::any_of(key.cbegin(), key.cend(), [](QChar c) { return c >= u'a' && c <= u'z'; });
    if (!hasAsciiLetter)
        return std::nullopt;
    return key;
}

QList<Movie> heroFilmsWithResumesFirst(const QList<Movie> &resumed, const QList<Movie> &probed)
{
    // A probed film is dropped if its key or its Latin title matches a resumed one, which also
    // catches the same film from another playlist. Neither set grows in the second loop, so
    // repeats among the probed films stay.
    QSet<QString> keys;
    QSet<QString> titles;
    for (const Movie &film : resumed) {
        keys.insert(heroItemKey(film.playlistId(), film.streamId()));
        if (const auto title = heroLatinTitleKey(film.name()))
            titles.insert(*title);
    }
    QList<Movie> out = resumed;
    for (const Movie &film : probed) {
        if (keys.contains(heroItemKey(film.playlistId(), film.streamId())))
            continue;
        const auto title = heroLatinTitleKey(film.name());
        if (title && titles.contains(*title))
            continue;
        out.append(film);
    }
    return out;
}

// Gives insert positions for live slides among `length` others. They must be used in the order
// given, since each one counts the live slides inserted before it.
QList<int> heroLivePositions(int length, int live)
{
    QList<int> positions;
    if (live <= 0)
        return positions;
    // Nine slides and three live ones give 12 / 3 = 4, so positions 1, 5 and 9.
    const int spacing = std::clamp((length + live) / live, 2, 6);
    int current = length;
    for (int j = 0; j < live; ++j) {
        // The cap is the list's length at that moment, so an insert never lies beyond its end.
        // With one slide and three live ones the spacing is 2, and 1, 3, 5 become 1, 2, 3.
        positions.append(std::min(spacing * j + 1, current));
        ++current;
    }
    return positions;
}

QString heroRunningTime(int seconds)
{
    // Seconds left over are cut off: 3599 gives "59m" and 7500 gives "2h 5m".
    if (seconds < 3600)
        return QStringLiteral("%1m").arg(seconds / 60);
    return QStringLiteral("%1h %2m").arg(seconds / 3600).arg(seconds % 3600 / 60);
}

HeroSlidePlan heroHubSlide()
{
    HeroSlidePlan hub;
    hub.kind = HeroSlideKind::hub;
    hub.key = QStringLiteral("hub");
    hub.title = QStringLiteral("ZelvoView Free Hub");
    hub.tag = QStringLiteral("FREE");
    hub.meta = QStringLiteral("100% Free");
    // This must not be empty, or the description rule in buildHeroSlides() would remove the hub
    // slide.
    hub.description = QStringLiteral(
        "Everything ZelvoView gives you without a playlist — live cams from cities, beaches and wildlife, sport, "
        "true crime, documentaries and the unexplained, plus thousands of radio stations, podcasts, audiobooks, "
        "live views from orbit, daily trivia, weather and a Daily Dose of jokes, words and facts.");
    hub.rating = QStringLiteral("10");
    hub.assetImage = QStringLiteral("assets/hub/hub_hero.jpg");
    hub.watchLabel = QStringLiteral("Explore Free Hub");
    return hub;
}

HeroBuild buildHeroSlides(const HeroBuildInputs &inputs)
{
    HeroBuild build;
    QList<HeroSlidePlan> titles;
    QSet<QString> filmKeys;
    // When titles are not allowed the key set stays empty, so no cinema film is held back, and the
    // hub, cinema and live slides still come.
    if (inputs.titlesAllowed) {
        titles = hero_build::filmSlides(inputs, filmKeys, build.notes);
        titles.append(hero_build::seriesSlides(inputs, build.notes));
    }
    const QList<HeroSlidePlan> cinema = hero_build::cinemaSlides(inputs, filmKeys);

    if (!titles.isEmpty()) {
        // The same playlist and session always give the same mix, so a rebuild does not shuffle
        // the slides. Hashes 5 and 6 sort as 5, 6 with a mix of 0, but a mix of 2 turns them into
        // 7 and 4 and swaps them.
        const std::uint64_t mix = (inputs.activePlaylistId.isEmpty() ? 0 : heroTextHash(inputs.activePlaylistId)) ^ inputs.seed;
        // The place depends on the title alone: films and series mingle, and resumed titles do not
        // lead. A stable sort keeps equal titles in the order they were built.
        std::stable_sort(titles.begin(), titles.end(), [mix](const HeroSlidePlan &a, const HeroSlidePlan &b) {
            return (heroTextHash(a.title) ^ mix) < (heroTextHash(b.title) ^ mix);
        });
    }
    QList<HeroSlidePlan> slides = heroInterleaveCinema(titles, cinema);
    slides.prepend(heroHubSlide());

    // The hub is already counted, so the length is at least 1 and the first live slide lands at
    // position 1, behind it.
    const QList<int> livePlaces = heroLivePositions(int(slides.size()), int(inputs.live.size()));
    for (int j = 0; j < livePlaces.size(); ++j) {
        HeroSlidePlan live;
        live.kind = HeroSlideKind::live;
        live.key = QStringLiteral("live:%1").arg(j);
        live.description = inputs.live[j].description;
        live.hasLiveActions = inputs.live[j].hasActions;
        // Points into inputs.live and not into the slides, so it stays right when slides are
        // removed below.
        live.liveIndex = j;
        slides.insert(livePlaces[j], std::move(live));
    }

    const qsizetype before = slides.size();
    // Runs after the live places were worked out, so a live slide still without a description goes
    // and its neighbours close up.
    slides.removeIf([](const HeroSlidePlan &slide) { return slide.description.trimmed().isEmpty(); });
    if (const qsizetype removed = before - slides.size(); removed > 0)
        build.notes.append(QStringLiteral("HERORULE dropped %1 of %2 slide(s) with no description").arg(removed).arg(before));

    int live = 0;
    int cinemaCount = 0;
    int hub = 0;
    int vod = 0;
    // Sorted by traits, and the order of the tests matters. The badge text must be non-empty
    // before tags are compared, or every slide with an empty tag would count as cinema when the
    // text is missing.
    for (const HeroSlidePlan &slide : std::as_const(slides)) {
        if (slide.kind == HeroSlideKind::live && slide.hasLiveActions)
            ++live;
        else if (!inputs.texts.cinemaBadge.isEmpty() && slide.tag == inputs.texts.cinemaBadge)
            ++cinemaCount;
        else if (!slide.assetImage.isEmpty())
            ++hub;
        else
            ++vod;
    }
    build.notes.append(QStringLiteral("HEROMIX total=%1 live=%2 cinema=%3 hub=%4 vod=%5")
                           .arg(slides.size())
                           .arg(live)
                           .arg(cinemaCount)
                           .arg(hub)
                           .arg(vod));
    build.slides = std::move(slides);
    return build;
}

} // namespace zv
