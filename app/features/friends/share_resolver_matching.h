#pragma once

#include "core/async/clock.h"
#include "core/reactive/provider.h"
#include "data/models/friend.h"
#include "data/models/live_channel.h"
#include "data/models/movie.h"
#include "data/models/series.h"
#include "state/hidden_content_sets.h"

#include <QCoroTask>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>

#include <chrono>
#include <functional>
#include <optional>

namespace zv {

class ProviderContainer;

// Finding the user's own item for a share that names it in the sender's terms. UI thread only.

// The time source of the bound on one resolution.
extern const Provider<Clock *> shareResolverClockProvider;
inline constexpr std::chrono::milliseconds kShareResolutionLimit{20'000};

// What a resolution starts from, for a received and a sent share alike.
struct ShareLookup
{
    QString kind; // "movie", "series"; anything else is looked for as a channel
    std::optional<QString> refId;
    QString title; // trimmed
    std::optional<QString> categoryId;
    std::optional<qint64> tmdb;
    std::optional<QString> epgId;

    static ShareLookup of(const QString &kind, const std::optional<QString> &refId, const QString &title,
                          const std::optional<QJsonObject> &extra);
    static ShareLookup of(const SharedItem &share) { return of(share.kind, share.refId, share.title, share.extra); }
    static ShareLookup of(const SentShare &share) { return of(share.kind, share.refId, share.title, share.extra); }

    bool isFilm() const { return kind == QLatin1String("movie"); }
    bool isSeries() const { return kind == QLatin1String("series"); }
    bool isChannel() const { return !isFilm() && !isSeries(); }
};

// Whether the user hides the item on that playlist, by its category or (channels) its own id.
bool shareCandidateHidden(const std::optional<QString> &categoryId, const HiddenByPlaylist &hiddenCategories,
                          const HiddenByPlaylist &hiddenChannels, const std::optional<QString> &itemId,
                          const std::optional<QString> &playlistId);

// The search texts tried for a title, in order, none twice (ignoring case).
QStringList shareQueries(const QString &title);
// The same, then the longest significant word of the channel name.
QStringList shareChannelQueries(const QString &title);

// Only a title and a first candidate that carry two different language tags ask the user.
bool shareNeedsConfirming(const QString &title, const QString &firstName);

// The film (series) with the share's TMDB id: the one, the best title match of several, or the
// first of several when none matches by title.
std::optional<Movie> shareByTmdb(const QList<Movie> &items, std::optional<qint64> tmdb, const QString &title);
std::optional<Series> shareByTmdb(const QList<Series> &items, std::optional<qint64> tmdb, const QString &title);
// The best title match; failing that the item with the sender's id; else none.
std::optional<Movie> sharePick(const QList<Movie> &items, const QString &title, const std::optional<QString> &refId);
std::optional<Series> sharePick(const QList<Series> &items, const QString &title, const std::optional<QString> &refId);

// The searches, each read once and bounded by the caller.
QCoro::Task<QList<Movie>> shareFilmCandidates(ProviderContainer &container, ShareLookup lookup);
QCoro::Task<std::optional<Series>> shareSeriesMatch(ProviderContainer &container, ShareLookup lookup);
QCoro::Task<QList<LiveChannel>> shareChannelCandidates(ProviderContainer &container, ShareLookup lookup);
// The best channel, without any choice left to the user.
QCoro::Task<std::optional<LiveChannel>> shareChannelMatch(ProviderContainer &container, ShareLookup lookup);

// Resolutions still running, abandoned ones (past their bound) included.
int shareResolutionsRunning();

} // namespace zv
