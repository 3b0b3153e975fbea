#pragma once

#include "core/reactive/observable.h"
#include "data/database/db_rows.h"
#include "data/repositories/content_source.h"
#include "data/sources/xtream_answer_decoder.h"

#include <QCoroTask>
#include <QHash>
#include <QJsonObject>
#include <QList>
#include <QString>

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

namespace zv {

class AppDatabase;
class CacheJsonWriter;
class Clock;
class XtreamApi;

struct ContentRepositoryOptions
{
    // Freshness of catalogue lists and details (the user's catalogue refresh setting).
    std::chrono::seconds listTtl{21'600};
    // Ages of the copies in memory and the guides' "now". Null: systemClock().
    Clock *clock = nullptr;
    // The derived repository answers its lists from data of its own (localOptions): whole
    // lists are then read through its list operations.
    bool ownLists = false;
};

// A whole catalogue list for a reader that takes its items one at a time (the search index
// builder): a copy the repository already holds, or the provider's answer checked but not yet
// read, so that no list of models is made for it. Copyable; UI thread, except `each`.
template<typename T>
class WholeList
{
public:
    struct Source;

    WholeList() = default;
    explicit WholeList(std::shared_ptr<Source> source) : m_source(std::move(source)) {}

    // The items the list holds.
    qsizetype size() const;
    // Hands the items to `each` on a worker thread, in list order, and completes after the
    // last. The provider's answer is then written as the list's stored copy when it has at
    // most the list's stored maximum of items, as a fetched list is, and a live list notes its
    // channels' guide ids; nothing is kept in memory.
    QCoro::Task<void> read(std::function<void(const T &)> each) const;

private:
    std::shared_ptr<Source> m_source;
};

// The catalogue of one Xtream-Codes playlist. Answers from a copy in memory, then from
// `content_cache`, then from the provider through the playlist's client; joins identical list
// requests under way; serves a stale stored copy at once while a background revalidation
// fetches a newer one; falls back to a stored copy of any age when the provider fails.
// Provider requests go through three paced queues, one per FetchPriority.
//
// UI thread only; stored payloads over 131,072 characters are decoded on a worker thread.
// Operations keep what they need alive: the repository may be dropped while they run. A
// dropped repository sends nothing new; what it had queued fails like a closed client.
class ContentRepository : public ContentSource
{
public:
    using Options = ContentRepositoryOptions;

    static constexpr std::chrono::seconds defaultListTtl{21'600};
    static constexpr qint64 persistAlways = 1'073'741'824;
    static constexpr qint64 maxStoredChannels = 60'000;
    static constexpr qint64 maxStoredFilms = 90'000;
    static constexpr qint64 maxStoredSeries = 60'000;
    static constexpr int listMemoryCap = 24;
    static constexpr int guideMemoryCap = 256;
    // Stored payloads longer than this many characters are decoded off the UI thread.
    static constexpr qsizetype inlineDecodeLimit = 131'072;
    static constexpr int mapSlice = 2'000;
    static constexpr int persistStep = 500;
    // A stored copy of this age or younger counts as "any stored copy".
    static constexpr std::chrono::seconds anyAge{315'360'000};
    // Imported guide rows answer the short guide up to 12 hours ahead, at most six of them, and
    // the full guide from 6 hours back to eight days ahead (epoch seconds).
    static constexpr qint64 shortGuideAhead = 43'200;
    static constexpr int shortGuideLimit = 6;
    static constexpr qint64 fullGuideBehind = 21'600;
    static constexpr qint64 fullGuideAhead = 691'200;

    // Options of a repository that answers from data of its own and borrows only the caching
    // (the M3U and demo repositories): nothing but the clock.
    static ContentRepositoryOptions localOptions(Clock *clock);
    // A stale copy is served without a refresh while more background jobs than this wait.
    static constexpr int maxQueuedForRevalidation = 50;
    static constexpr std::chrono::milliseconds slowFetch{1'500};

    // `api` is the playlist's client; the repository shares it but never disposes it.
    ContentRepository(std::shared_ptr<XtreamApi> api, AppDatabase &database, QString scope, Options options = {});
    ~ContentRepository() override;
    ContentRepository(const ContentRepository &) = delete;
    ContentRepository &operator=(const ContentRepository &) = delete;

    QCoro::Task<QList<Category>> liveCategories() override;
    QCoro::Task<QList<Category>> vodCategories() override;
    QCoro::Task<QList<Category>> seriesCategories() override;
    QCoro::Task<QList<LiveChannel>> liveStreams(std::optional<QString> categoryId = std::nullopt, ListOptions options = {}) override;
    QCoro::Task<QList<Movie>> vodStreams(std::optional<QString> categoryId = std::nullopt, ListOptions options = {}) override;
    QCoro::Task<QList<Series>> series(std::optional<QString> categoryId = std::nullopt, ListOptions options = {}) override;
    // The whole lists, read as `options` asks (a fresh copy in memory or stored, else the
    // provider through the paced queues, else a stored copy of any age when the provider fails)
    // but never answered with a stale copy, never joined by other readers and never kept in
    // memory: see WholeList.
    QCoro::Task<WholeList<LiveChannel>> wholeLiveStreams(ListOptions options);
    QCoro::Task<WholeList<Movie>> wholeVodStreams(ListOptions options);
    QCoro::Task<WholeList<Series>> wholeSeries(ListOptions options);
    // Always the series as read back from its stored form.
    QCoro::Task<Series> seriesInfo(QString seriesId, FetchPriority priority = FetchPriority::user, CancelToken cancel = {}) override;
    QCoro::Task<Movie> vodInfo(QString vodId, FetchPriority priority = FetchPriority::user, CancelToken cancel = {}) override;

    QCoro::Task<QList<EpgProgramme>> shortEpg(QString streamId) override;
    QCoro::Task<QList<EpgProgramme>> fullEpg(QString streamId, std::optional<std::chrono::seconds> ttl = std::nullopt,
                                             CancelToken cancel = {}) override;
    QCoro::Task<QList<EpgProgramme>> catchupEpg(QString streamId) override;
    QCoro::Task<QList<EpgProgramme>> pooledEpgFor(QString streamId) override;
    QCoro::Task<int> primePooledEpg(PooledEpgFetch pooledEpg, QString deviceId, QString deviceKey,
                                    QList<PooledChannelRequest> channels, int hours = 48) override;

    bool providerNotAnswering() const override;
    std::optional<ProviderPausedException> backgroundPause() const override;
    std::chrono::microseconds backgroundResumeIn() const override;
    // How long this repository's provider list requests have waited in its paced queues, all
    // told: the pacing and the governor's allowance, not the network.
    std::chrono::microseconds pacedWaitTotal() const;

    // Raised by one each time a background revalidation brought a non-empty list; catalogue
    // screens refresh on it. Shared by every repository of the process.
    static Observable<int> &revalidated();

    // Imported guide rows as programmes, in their order, at most `limit` of them.
    static QList<EpgProgramme> programmesFromRows(const QList<EpgEntry> &rows, std::optional<int> limit = std::nullopt);

    AppDatabase &database() const;
    const QString &scope() const;
    XtreamApi &api() const;
    // scope "::" "v4" "::" key; the bare key when the scope is empty.
    QString scoped(const QString &key) const;
    // Guide keys live in the guide memory.
    static bool isEpgKey(const QString &key);

    // The list-element cache forms; the search-index builder writes its summaries with them.
    static void liveToCache(const LiveChannel &channel, CacheJsonWriter &writer);
    static void movieStreamToCache(const Movie &movie, CacheJsonWriter &writer);
    static void seriesSummaryToCache(const Series &series, CacheJsonWriter &writer);
    static void epgToCacheJson(const EpgProgramme &programme, CacheJsonWriter &writer);
    static EpgProgramme epgFromCacheJson(const QJsonObject &object);

    // The JSON objects of a stored array; none for anything else. Payloads over
    // inlineDecodeLimit characters are parsed on a worker thread.
    static QCoro::Task<std::optional<QList<QJsonObject>>> decodeList(QString payload);

    template<typename T>
    using ElementWriter = std::function<void(const T &, CacheJsonWriter &)>;

    // One cached list read: what to fetch, how to read and write its elements, where it is kept
    // and how fresh it must be.
    template<typename T>
    struct CachedListRequest
    {
        std::function<QCoro::Task<QList<T>>(RequestContext)> fetch;
        std::function<T(const QJsonObject &)> fromJson;
        QString key; // before scoping
        std::chrono::seconds freshness{0};
        qint64 maxPersist = persistAlways;
        FetchPriority priority = FetchPriority::user;
        bool revalidate = true;
        bool savedOnly = false;
        // None: the list is never stored (and no stale copy is served for it).
        ElementWriter<T> toJson;
        CancelToken cancel;
    };

    struct Impl;

protected:
    // The machinery below serves the derived repositories and the guide operations.

    // Memory, in-flight joining, stored copies fresh, stale and of any age, then the provider.
    template<typename T>
    QCoro::Task<QList<T>> cachedList(CachedListRequest<T> request);
    // Keeps `list` in the memory of its key as stored `age` ago; an empty list is not kept.
    template<typename T>
    void remember(const QString &scopedKey, const QList<T> &list, std::chrono::milliseconds age = {});
    // The memory copy under a scoped key with its age, whatever its age.
    template<typename T>
    std::optional<std::pair<QList<T>, std::chrono::milliseconds>> rememberedWithAge(const QString &scopedKey) const;
    // Writes the list as one JSON array under the scoped key; failures are dropped.
    template<typename T>
    QCoro::Task<void> persistList(QString scopedKey, QList<T> list, ElementWriter<T> toJson);
    // The guide channel id of a stream seen in a live list (trimmed, lower-case).
    std::optional<QString> epgIdFor(const QString &streamId) const;

private:
    std::shared_ptr<Impl> m_d;
};

extern template class WholeList<LiveChannel>;
extern template class WholeList<Movie>;
extern template class WholeList<Series>;
extern template QCoro::Task<QList<Category>> ContentRepository::cachedList(CachedListRequest<Category>);
extern template QCoro::Task<QList<LiveChannel>> ContentRepository::cachedList(CachedListRequest<LiveChannel>);
extern template QCoro::Task<QList<Movie>> ContentRepository::cachedList(CachedListRequest<Movie>);
extern template QCoro::Task<QList<Series>> ContentRepository::cachedList(CachedListRequest<Series>);
extern template QCoro::Task<QList<EpgProgramme>> ContentRepository::cachedList(CachedListRequest<EpgProgramme>);
extern template void ContentRepository::remember(const QString &, const QList<Category> &, std::chrono::milliseconds);
extern template void ContentRepository::remember(const QString &, const QList<LiveChannel> &, std::chrono::milliseconds);
extern template void ContentRepository::remember(const QString &, const QList<Movie> &, std::chrono::milliseconds);
extern template void ContentRepository::remember(const QString &, const QList<Series> &, std::chrono::milliseconds);
extern template void ContentRepository::remember(const QString &, const QList<EpgProgramme> &, std::chrono::milliseconds);
extern template std::optional<std::pair<QList<EpgProgramme>, std::chrono::milliseconds>>
ContentRepository::rememberedWithAge(const QString &) const;
extern template std::optional<std::pair<QList<LiveChannel>, std::chrono::milliseconds>>
ContentRepository::rememberedWithAge(const QString &) const;
extern template QCoro::Task<void> ContentRepository::persistList(QString, QList<EpgProgramme>, ElementWriter<EpgProgramme>);
extern template QCoro::Task<void> ContentRepository::persistList(QString, QList<LiveChannel>, ElementWriter<LiveChannel>);

} // namespace zv
