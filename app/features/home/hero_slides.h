#pragma once

#include "core/text/high_res_rules.h"
#include "data/models/movie.h"
#include "data/models/series.h"
#include "state/catalog/episode_progress.h"
#include "state/recommendations_placeholder.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <optional>

namespace zv {

// Which slides the home hero shows and in which order, as pure functions of their inputs, so
// the whole build runs the same in the hero, in tests and in a bench. UI thread or any thread
// (nothing here is shared).

inline constexpr std::int64_t kHeroRotationPeriodMs = 172'800'000; // 48 h

// 64-bit FNV-1a over the text's UTF-8 bytes.
std::uint64_t heroTextHash(const QString &text);
// Fixed for the life of the process: the wall time in microseconds at its first use.
std::uint64_t _heroSessionSeed();

// "<playlist id>|<stream or series id>", the playlist part empty when absent.
QString heroItemKey(const std::optional<QString> &playlistId, const QString &id);

// True when the trimmed id is non-empty and among the user's playlists.
bool heroAcceptsPlaylist(const QSet<QString> &playlistIds, const std::optional<QString> &playlistId);

// A film's title key for the namesake rule: its normalised title, none when the name holds a
// letter of another script than Latin or the normalised title no letter a-z.
std::optional<QString> heroLatinTitleKey(const QString &name);

// The resumed films, then each probed film that is not one of them by key and whose Latin
// title none of them carries.
QList<Movie> heroFilmsWithResumesFirst(const QList<Movie> &resumed, const QList<Movie> &probed);

// High-resolution titles only when nothing else is left. A low-memory device drops them and
// the titles of high-resolution categories that do not look low resolution.
template<typename T, typename TitleOf, typename CategoryOf>
QList<T> heroPool(const QList<T> &items, TitleOf titleOf, CategoryOf categoryOf, MemoryTier memory = MemoryTier::normal,
                  const QSet<QString> &highResCategoryIds = {})
{
    if (items.isEmpty())
        return items;
    QList<T> pool;
    for (const T &item : items)
        if (!looksHighRes(titleOf(item)))
            pool.append(item);
    if (pool.isEmpty())
        pool = items;
    if (memory != MemoryTier::low)
        return pool;
    QList<T> low;
    for (const T &item : std::as_const(pool)) {
        const QString title = titleOf(item);
        if (looksHighRes(title))
            continue;
        if (highResCategoryIds.contains(categoryOf(item)) && !looksDefinitelyNotHighRes(title))
            continue;
        low.append(item);
    }
    return low;
}

// Items with a backdrop first; when six or more have one, only those.
template<typename T, typename BackdropOf>
QList<T> backdropFirst(const QList<T> &items, BackdropOf backdropOf)
{
    QList<T> with;
    QList<T> without;
    for (const T &item : items)
        (backdropOf(item).isEmpty() ? without : with).append(item);
    if (with.size() >= 6)
        return with;
    with.append(without);
    return with;
}

// Three items of the list, moving on by three every 48 hours of wall time; a list of three or
// fewer as it is.
template<typename T>
QList<T> _rotatingHeroPick(const QList<T> &items, std::int64_t nowMs)
{
    const auto n = std::int64_t(items.size());
    if (n <= 3)
        return items;
    const std::int64_t period = nowMs >= 0 ? nowMs / kHeroRotationPeriodMs : 0;
    const std::int64_t start = (period % n) * 3 % n;
    return {items[qsizetype(start % n)], items[qsizetype((start + 1) % n)], items[qsizetype((start + 2) % n)]};
}

// The title slides with the cinema slides spread among them, at most one after each title
// slide; those left over at the end.
template<typename T>
QList<T> heroInterleaveCinema(const QList<T> &titles, const QList<T> &cinema)
{
    if (titles.isEmpty())
        return cinema;
    const qsizetype v = titles.size();
    const qsizetype c = cinema.size();
    QList<T> out;
    out.reserve(v + c);
    qsizetype i = 0;
    for (const T &title : titles) {
        out.append(title);
        if (i < c) {
            const auto due = qsizetype(std::lround(double(v + c) * double(i + 1) / double(c + 1)));
            if (out.size() >= due)
                out.append(cinema[i++]);
        }
    }
    for (; i < c; ++i)
        out.append(cinema[i]);
    return out;
}

// Where live slide j goes, in insertion order, into a list of `length` slides (the free hub's
// included): every B-th place after the hub, B = (length + live) / live within 2..6.
QList<int> heroLivePositions(int length, int live);

// The translated words a slide shows.
struct HeroTexts
{
    QString jumpBackIn;
    QString newBadge;
    QString movie;
    QString series;
    QString resume;
    QString watch;
    QString cinemaBadge;
};

enum class HeroSlideKind { hub, film, series, cinema, live };

// One slide as values: the hero turns it into a HeroItem, a live one into the live slide at
// `liveIndex`.
struct HeroSlidePlan
{
    HeroSlideKind kind = HeroSlideKind::film;
    QString key;
    QString title;
    QString tag;
    QString secondTag;
    QString meta;
    QString description;
    QString facts; // the secondary line
    QString rating;
    QString backdrop;
    QString poster;
    QString assetImage;
    QString watchLabel; // empty: the carousel's own
    double progress = -1;
    QString progressLabel;
    // The playlist My List files the title under; empty: no My List button.
    QString myListPlaylistId;
    std::optional<Movie> movie;
    std::optional<Series> series;
    int liveIndex = -1;
    bool hasLiveActions = false;

    // Titles compare by their fields: a rebuild that stamps a title anew keeps its slide.
    bool operator==(const HeroSlidePlan &other) const;
};

// A fallback-art lookup as the hero sees it: finished or not, and its address.
struct HeroArtLookup
{
    bool settled = false;
    std::optional<QString> url;
};

// What one live slide brings to the order.
struct HeroLiveFacts
{
    QString description;
    bool hasActions = true;
    bool operator==(const HeroLiveFacts &) const = default;
};

struct HeroBuildInputs
{
    // A playlist exists and the active one is usable.
    bool titlesAllowed = false;
    QSet<QString> playlistIds;
    QString activePlaylistId;
    QList<Movie> heroFilms;
    QList<Series> jumpBackInSeries;
    QList<Series> recentSeries;
    QHash<QString, double> resumeProgress;
    QHash<QString, QString> resumeLeft;
    QList<CinemaHero> cinema;
    QList<HeroLiveFacts> live;
    std::int64_t nowMs = 0;
    std::uint64_t seed = 0;
    MemoryTier memory = MemoryTier::normal;
    HeroTexts texts;
    // Asked only for the picked titles. Unset lookups answer "nothing".
    std::function<std::optional<Movie>(const Movie &)> filmDetails;
    std::function<std::optional<Series>(const Series &)> seriesDetails;
    std::function<HeroArtLookup(const QString &streamId)> filmFallbackArt;
    std::function<HeroArtLookup(const QString &seriesId)> seriesFallbackArt;
    std::function<std::optional<NextEpisode>(const Series &)> nextEpisode;
    std::function<std::optional<HouseholdResume>(const Series &)> householdResume;
};

struct HeroBuild
{
    QList<HeroSlidePlan> slides; // the free hub slide first
    QStringList notes;           // HEROMISMATCH, HERORULE and HEROMIX lines
};

// The free hub slide.
HeroSlidePlan heroHubSlide();

// Every slide of the hero for these inputs, in order.
HeroBuild buildHeroSlides(const HeroBuildInputs &inputs);

// "1h 5m" from 3600 s on, else "42m".
QString heroRunningTime(int seconds);

} // namespace zv
