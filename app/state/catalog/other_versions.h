#pragma once

#include "core/reactive/family.h"
#include "core/reactive/provider.h"
#include "core/reactive/ref.h"
#include "data/models/movie.h"
#include "data/models/series.h"

#include <QCoroTask>
#include <QHashFunctions>
#include <QList>
#include <QRegularExpressionMatch>
#include <QSet>
#include <QString>

#include <functional>
#include <optional>

namespace zv {

class Clock;

// Another copy of a title in the same playlist: the item rebuilt from its index row and
// stamped with the playlist, and what the versions sheet shows of it.
struct TitleVersion
{
    std::optional<Movie> movie;
    std::optional<Series> series;
    QString id;
    QString name;
    QString label;
    std::optional<int> year;
    std::optional<QString> categoryId;
    bool is4k = false;
    bool isCam = false;
    bool hasArt = false;
    std::optional<QString> artUrl;
    int orderFound = 0;

    bool isSeries() const { return series.has_value(); }
};

// The title whose other copies are looked for; `id` is never part of the answer.
struct OtherVersionsKey
{
    QString id;
    QString playlistId;
    bool series = false;
    QString title;
    std::optional<QString> year;
    bool operator==(const OtherVersionsKey &) const = default;
};
size_t qHash(const OtherVersionsKey &key, size_t seed = 0) noexcept;

// One spelling of a title: its comparison key and, when known, its year.
struct KeyYear
{
    QString key;
    std::optional<int> year;
    bool operator==(const KeyYear &) const = default;
    // "KeyYear(<key>, <year>)", "null" for no year.
    QString toString() const;
};

// The other copies of a title in its playlist, best first; empty when there is nothing to show.
extern const Family<OtherVersionsKey, AsyncProvider<QList<TitleVersion>>> otherVersionsProvider;

// The time source of the walk's 3 s budget and of the 10 s waits for category ids.
extern const Provider<Clock *> otherVersionsClockProvider;
// Whether high-resolution copies are left out (a device short of memory); the device tier
// decides, tests override it.
extern const Provider<bool> otherVersionsLowRamProvider;

// What the finder computes for one key: the holder's build. Any failure answers the empty list.
QCoro::Task<QList<TitleVersion>> otherVersionsOf(Ref ref, OtherVersionsKey key);

// A copy as the sheet shows it, from the item as its index row rebuilds it.
TitleVersion titleVersionOf(const Movie &movie);
TitleVersion titleVersionOf(const Series &series);

// The one word of a title the index is probed with; empty when the title has no word of at
// least three characters.
QString versionProbeTerm(const QString &title);
// The spellings two copies of a title are compared by. `nowYear` bounds the years that count
// (up to two years ahead); none is the current calendar year.
QList<KeyYear> versionSpellings(const QString &title, const std::optional<QString> &year,
                                std::optional<int> nowYear = std::nullopt);
// The key without a quality or language word glued to its end ("dune4k" is "dune").
QString versionCore(const QString &key);
// Some spelling of each list has the same key, and their years agree or one is unknown.
bool isSameTitleVersion(const QList<KeyYear> &a, const QList<KeyYear> &b);
// Higher is better: 4K first, then the wanted language, an English tag, no cam marks and the
// wanted year.
int rankVersion(const TitleVersion &version, const std::optional<QString> &wantedLanguage, std::optional<int> wantedYear);
// The badge: "4K", the tag's brand or the tag in capitals, the year, else "•".
QString versionLabel(const QString &name, std::optional<int> year);
// Whether a streaming-service label in front of a title (a match of the stacked-label pattern)
// really is one rather than the first word of the title.
bool isProviderLabel(const QRegularExpressionMatch &match);

// The adult category ids of a playlist's films and series; none when they cannot be had
// within 10 s, so no copy is offered unfiltered.
QCoro::Task<std::optional<QSet<QString>>> adultIdsFor(Ref ref, QString playlistId);
// The high-resolution category ids; none (no versions) when a low-memory device cannot have
// them within 10 s, an empty set elsewhere.
QCoro::Task<std::optional<QSet<QString>>> highResIdsFor(Ref ref);

// The PROBECOST and PROBECUT lines also go to the sink while one is set (tests).
using OtherVersionsLogSink = std::function<void(const QString &line)>;
void setOtherVersionsLogSink(OtherVersionsLogSink sink);
// Counts the next probes as the run's first ones again (tests).
void resetOtherVersionsProbeLog();

// The versions a screen shows for its title: empty for no playlist, while they are looked for
// and when looking failed. `ref` is a ViewRef or a Ref; the caller is rebuilt when they change.
template<typename R>
QList<TitleVersion> watchOtherVersions(const R &ref, const QString &id, const std::optional<QString> &playlistId,
                                       bool series, const QString &title, const std::optional<QString> &year)
{
    if (!playlistId || playlistId->isEmpty())
        return {};
    const AsyncValue<QList<TitleVersion>> answer =
        ref.watch(otherVersionsProvider(OtherVersionsKey{id, *playlistId, series, title, year}));
    if (answer.isLoading() || answer.hasError() || !answer.valueOrNull())
        return {};
    return *answer.valueOrNull();
}

} // namespace zv
