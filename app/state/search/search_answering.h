#pragma once

#include "core/async/cancel_token.h"
#include "core/reactive/family.h"
#include "core/reactive/provider.h"
#include "core/reactive/ref.h"
#include "data/models/live_channel.h"
#include "data/models/movie.h"
#include "data/models/series.h"
#include "data/repositories/content_source.h"
#include "state/hidden_content_sets.h"
#include "state/parental/adult_filter.h"
#include "state/search/search_kind.h"

#include <QCoroTask>
#include <QHash>
#include <QList>
#include <QLoggingCategory>
#include <QSet>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>
#include <variant>
#include <vector>

Q_DECLARE_LOGGING_CATEGORY(lcSearch)

namespace zv {

class AppDatabase;
class Clock;
class ContentRepository;

using SearchItem = std::variant<LiveChannel, Movie, Series>;

struct SearchResult
{
    SearchKind kind = SearchKind::live;
    QString id;
    QString title; // as the provider gives it
    std::optional<QString> image;
    std::optional<QString> year;
    std::optional<QString> rating; // one decimal, only above 0
    bool adult = false;
    SearchItem item;
};

struct SearchResults
{
    QList<SearchResult> live;
    QList<SearchResult> movies;
    QList<SearchResult> series;
    QSet<SearchKind> failed;
    QSet<SearchKind> capped;

    qsizetype total() const { return live.size() + movies.size() + series.size(); }
    bool isEmpty() const { return total() == 0; }
    bool incomplete() const { return !failed.isEmpty(); }
    const QList<SearchResult> &of(SearchKind kind) const;
    // A copy whose failed set is `kinds`; this value when `kinds` is empty.
    SearchResults markFailed(const QSet<SearchKind> &kinds) const;
    // A copy whose capped set also holds `kinds`; this value when `kinds` is empty.
    SearchResults markCapped(const QSet<SearchKind> &kinds) const;
};

// A batch of provider requests that can be called off: once cancelled, the requests still
// waiting in the provider's governor are dropped unsent. Its token travels in ListOptions.
class RequestCancel
{
public:
    bool cancelled() const { return m_source.isCancelled(); }
    void cancel() { m_source.cancel(); }
    CancelToken token() const { return m_source.token(); }
    // `options` carrying this batch's cancel check.
    ListOptions guard(ListOptions options = {}) const
    {
        options.cancel = token();
        return options;
    }

private:
    CancelSource m_source;
};

// --- Limits -------------------------------------------------------------------------------
inline constexpr int kSearchKindCap = 200;
inline constexpr int kScanBatch = 10;
inline constexpr int kScanHits = 200;
inline constexpr std::chrono::seconds kScanBudget{8};
inline constexpr std::chrono::seconds kOtherLinesAdultWait{8};
inline constexpr int kLiveFallbackCap = 200;

// --- Holders ------------------------------------------------------------------------------

// The search tab's text, stored trimmed by the screen; kept for the whole run.
extern const SettableProvider<QString> searchQueryProvider;
extern const AsyncProvider<QList<LiveChannel>> searchLiveProvider;
extern const AsyncProvider<QList<Movie>> searchMoviesProvider;
extern const AsyncProvider<QList<Series>> searchSeriesProvider;
// What the search tab shows for the current query. Fails only when nothing was found and a
// corpus failed.
extern const AsyncProvider<SearchResults> searchResultsProvider;

// Made ready while the search screen is open, so that its first key finds the adult ids at
// hand and the completed indexes' names in memory.
extern const AsyncProvider<bool> searchWarmProvider;

// The time source of the scan budget and of the wait for other lines' adult ids.
extern const Provider<Clock *> searchClockProvider;

// Whether a playlist's index has been completed at least once (current format, no category
// failed, storage held out); the age of the build plays no part.
using SearchIndexCompleteCheck = std::function<QCoro::Task<bool>(std::shared_ptr<AppDatabase> database, QString playlistId)>;
extern const Provider<SearchIndexCompleteCheck> searchIndexCompleteEverProvider;
// Asks for a playlist's index to be built, without waiting; the index maintainer fills it.
using SearchIndexEnsure = std::function<void(QString playlistId)>;
extern const Provider<SearchIndexEnsure> searchIndexEnsureProvider;
// Whether this device is short of memory (scan instead of whole lists, high-resolution titles
// dropped); the device tier decides, tests override it.
extern const Provider<bool> searchLowMemoryProvider;

// --- Building blocks, shared with the catalogue-tab searches -------------------------------

// The name a search matches on; "" for anything else.
QString searchNameOf(const LiveChannel &item);
QString searchNameOf(const Movie &item);
QString searchNameOf(const Series &item);

// The match rule: `q` is trimmed and lower-cased already; `alias` is brandAliasMatcher(q).
bool searchNameMatches(const QString &name, const QString &q, const std::function<bool(const QString &)> &alias);

// The items of the scope's completed indexes whose names match `q` (trimmed and lower-cased),
// playlist by playlist in scope order. Playlists without a completed index are asked to be
// indexed and listed in `incompleteOut`. None when no playlist of the scope has a completed
// index, or the lookup failed.
template<typename T>
QCoro::Task<std::optional<QList<T>>> searchIndexHits(Ref ref, SearchKind kind, QString q, QStringList scopeIds,
                                                      QStringList *incompleteOut = nullptr);

// One category list as the scan asks for it; `options` carries the scan's cancel check.
template<typename T>
using CategoryFetch = std::function<QCoro::Task<QList<T>>(QString categoryId, ListOptions options)>;

// The matching items of the categories, walked in batches of 10 within 8 s and 200 hits; the
// scan's requests still queued when it ends, or when the asking holder goes, are dropped.
template<typename T>
QCoro::Task<QList<T>> scanCategories(Ref ref, QStringList categoryIds, CategoryFetch<T> fetch, QString q);

// Other lines' adult category ids, by playlist id; none where a line's ids are not at hand.
using OtherLinesAdultIds = QHash<QString, std::optional<QSet<QString>>>;

bool isAdultCategoryOnLine(const std::optional<QString> &categoryId, const std::optional<QString> &playlistId,
                           const QSet<QString> &activeAdultIds, const QString &activePlaylistId,
                           const std::optional<OtherLinesAdultIds> &otherLines);

template<typename T>
QList<T> dropAdultOnOwnLine(const QList<T> &items, const QSet<QString> &activeAdultIds, const QString &activePlaylistId,
                            const std::optional<OtherLinesAdultIds> &otherLines);

// Starts watching the adult ids of the scope's other lines; `vodOnly` asks for the ids meant
// for film and series tabs.
struct OtherLinesAdultWatch
{
    std::vector<std::pair<QString, QCoro::Task<std::optional<QSet<QString>>>>> pending;
    QStringList ids;
    bool vodOnly = false;
};
OtherLinesAdultWatch watchOtherLinesAdultIds(const Ref &ref, const QStringList &scopeIds, const QString &activePlaylistId,
                                             bool vodOnly = false);
// Waits for every line at most 8 s at once; a line that fails or is late maps to none, and the
// asking holder builds again when its ids arrive later.
QCoro::Task<OtherLinesAdultIds> awaitOtherLinesAdultIds(Ref ref, OtherLinesAdultWatch watch);

struct TabAdultGate
{
    QSet<QString> ids;
    AdultVisibility mode = AdultVisibility::hidden;
    bool strict = false;
};
QCoro::Task<TabAdultGate> tabAdultGate(Ref ref);

// An unreadable hidden view hides nothing.
QCoro::Task<HiddenByPlaylist> hiddenOrNone(QCoro::Task<HiddenByPlaylist> pending);

// The films or series of the playlists' categories, scanned one playlist after another; a
// failing playlist is skipped. Hits carry their playlist id.
QCoro::Task<QList<Movie>> scanMoviesOf(Ref ref, QStringList playlistIds, QString q);
QCoro::Task<QList<Series>> scanSeriesOf(Ref ref, QStringList playlistIds, QString q);
// The matching channels of a repository's live categories.
QCoro::Task<QList<LiveChannel>> scanLiveOf(Ref ref, std::shared_ptr<ContentRepository> repo, QString q);

// Results out of the three corpora; the failed set stays empty.
SearchResults searchAll(const QString &query, const QList<LiveChannel> &live, const QList<Movie> &movies,
                        const QList<Series> &series, bool hideAdult, const QString &activePlaylistId,
                        const QSet<QString> &activeAdultIds, const std::optional<OtherLinesAdultIds> &otherLines);

// The rating as shown: one decimal when it is a number above 0.
std::optional<QString> searchRatingText(std::optional<double> rating);

} // namespace zv
