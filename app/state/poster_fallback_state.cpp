/*
 * Looks for a poster address along three routes: a detail record of the active playlist, the
 * maker's poster directory over HTTP, and the active playlist's search index. The provider
 * families at the end choose the route and pass their key to a coroutine that answers an address
 * or none. The first two routes go through posterThroughGate, which holds a slot of the shared
 * PosterGate for as long as the lookup runs. Exceptions from awaited lookups are caught close to
 * where they arise and become none, and the ref is checked after waits so that an outdated run
 * starts no further work.
 */
#include "state/poster_fallback_state.h"

#include "core/crash/maker_service_base.h"
#include "core/http/http_client.h"
#include "core/http/query_encoding.h"
#include "core/reactive/ref.h"
#include "core/text/title_match.h"
#include "data/repositories/content_repository.h"
#include "state/active_content.h"
#include "state/search_index_ready.h"
#include "state/search_title_lookups.h"
#include "state/state_spine.h"

#include <QHashFunctions>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>

#include <chrono>
#include <memory>

namespace zv {

// Hashes the same fields that operator== compares, so equal keys hash alike. A field added to the
// key must be added here too if lookups are to tell keys apart efficiently.
size_t qHash(const SharePosterKey &key, size_t seed) noexcept
{
    return qHashMulti(seed, key.kind, key.refId, key.title);
}

size_t qHash(const ExternalPosterKey &key, size_t seed) noexcept
{
    return qHashMulti(seed, key.isSeries, key.title);
}

PosterGate::PosterGate(int capacity) : m_capacity(capacity) {}

QCoro::Task<void> PosterGate::acquire()
{
    // A free slot is taken only when nobody is queued, which keeps arrival order. Nothing suspends
    // between the test and the increment, so on one thread no other caller can take the slot in
    // between.
    if (m_inUse < m_capacity && m_waiters.empty()) {
        ++m_inUse;
        co_return;
    }
    // The release that opens the latch hands its slot over, still counted.
    ReadyLatch latch;
    // The queue holds its own copy while this coroutine waits on the original, so the wake-up
    // relies on both copies sharing one state.
    m_waiters.push_back(latch);
    auto waiting = latch.wait();
    co_await std::move(waiting);
}

void PosterGate::release()
{
    if (!m_waiters.empty()) {
        // The waiter leaves the queue before its latch opens, so the queue is already correct if
        // the resumed coroutine calls the gate again. The count stays as it is: with 6 in use and
        // 1 waiting, a release leaves 6 in use and 0 waiting.
        ReadyLatch oldest = m_waiters.front();
        m_waiters.pop_front();
        oldest.open();
        return;
    }
    // Stops an unmatched release from driving the count below zero, which would let more than the
    // capacity in later.
    if (m_inUse > 0)
        --m_inUse;
}

PosterGate &posterGate()
{
    // Built on the first call with the default capacity and shared by every later caller.
    static PosterGate gate;
    return gate;
}

namespace {

using PosterAddress = std::optional<QString>;

// Applies to the request itself, which is sent only after a slot is held, so time spent queued at
// the gate does not count against it.
constexpr std::chrono::seconds kPosterServiceTimeout{8};

// Lower case, letters a-z and digits only: "Spider-Man: No Way Home" and "spiderman no way
// home" are one title.
QString posterFallbackNorm(const QString &text)
{
    // Lowering the case first lets capitals pass the a-z test. Accented letters are dropped rather
    // than folded, so "Amélie" becomes "amlie".
    const QString lower = text.toLower();
    QString out;
    out.reserve(lower.size());
    for (const QChar ch : lower) {
        if ((ch >= u'a' && ch <= u'z') || (ch >= u'0' && ch <= u'9'))
            out.append(ch);
    }
    return out;
}

// An empty string counts as missing, just like an absent value, so the result is either a
// non-empty address or none.
PosterAddress posterOrBackdrop(const PosterAddress &poster, const PosterAddress &backdrop)
{
    if (poster && !poster->isEmpty())
        return poster;
    if (backdrop && !backdrop->isEmpty())
        return backdrop;
    return std::nullopt;
}

// One client for every lookup of the maker's directory, so they share its connections.
const Provider<std::shared_ptr<HttpClient>> posterFallbackHttpProvider =
    Provider<std::shared_ptr<HttpClient>>([](Ref &ref) {
        auto client = std::make_shared<HttpClient>();
        // The callback owns a reference of its own, so the client still exists when it is closed.
        ref.onDispose([client] { client->close(); });
        return client;
    }).named("posterFallbackHttpProvider");

enum class PosterDetailKind { film, series };

// What a detail record offers a poster card.
struct PosterDetail
{
    QString name;
    PosterAddress poster;
    PosterAddress backdrop;
};

// The arguments are taken by value because the coroutine outlives the call that starts it; the
// shared pointer keeps the repository alive across the wait. Exceptions pass to posterOfDetail,
// which turns them into none.
QCoro::Task<PosterDetail> posterDetailOf(std::shared_ptr<ContentRepository> repo, PosterDetailKind kind, QString id)
{
    if (kind == PosterDetailKind::film) {
        auto asking = repo->vodInfo(id, FetchPriority::background);
        const Movie movie = co_await std::move(asking);
        co_return PosterDetail{movie.name(), movie.streamIcon(), movie.backdropPath()};
    }
    auto asking = repo->seriesInfo(id, FetchPriority::background);
    const Series series = co_await std::move(asking);
    co_return PosterDetail{series.name(), series.cover(), series.backdropPath()};
}

// Runs the lookup `start` makes while holding a gate slot, which goes back on every path.
template<typename F>
QCoro::Task<PosterAddress> posterThroughGate(Ref ref, F start)
{
    PosterGate &gate = posterGate();
    auto acquiring = gate.acquire();
    co_await std::move(acquiring);
    const PosterGate::Slot slot(gate);
    // A card that went away while it waited asks nobody.
    if (!ref.isCurrent())
        co_return std::nullopt;
    // Awaited here instead of handing the task back, so the slot stays held until the lookup has
    // finished.
    auto looking = start();
    co_return co_await std::move(looking);
}

// With `sharedTitle`, the record must carry that title, else it is another title under the
// same id.
QCoro::Task<PosterAddress> posterOfDetail(std::shared_ptr<ContentRepository> repo, PosterDetailKind kind, QString id,
                                          std::optional<QString> sharedTitle)
{
    // Stays empty when the read throws, so a failed read and a missing record end the same way.
    std::optional<PosterDetail> detail;
    try {
        auto reading = posterDetailOf(repo, kind, id);
        detail = co_await std::move(reading);
    } catch (...) {
    }
    if (!detail)
        co_return std::nullopt;
    // A shared "Dune" whose id belongs to "Heat" here compares "dune" with "heat" and gives none.
    // Without a shared title the name is not checked.
    if (sharedTitle && posterFallbackNorm(detail->name) != posterFallbackNorm(*sharedTitle))
        co_return std::nullopt;
    co_return posterOrBackdrop(detail->poster, detail->backdrop);
}

// The poster of a detail record of the active playlist.
QCoro::Task<PosterAddress> posterFromDetails(Ref ref, PosterDetailKind kind, QString id, std::optional<QString> sharedTitle)
{
    std::shared_ptr<ContentRepository> repo;
    try {
        // Watching, not reading, ties this lookup to the active playlist's repository.
        auto pending = ref.watch(contentRepoForActivePlaylistProvider.future());
        repo = co_await std::move(pending);
    } catch (...) {
    }
    // The run may have been replaced while the repository was pending; leaving now keeps it out of
    // the gate's queue.
    if (!repo || !ref.isCurrent())
        co_return std::nullopt;
    auto looking = posterThroughGate(ref, [repo, kind, id, sharedTitle] { return posterOfDetail(repo, kind, id, sharedTitle); });
    co_return co_await std::move(looking);
}

QCoro::Task<PosterAddress> askPosterService(std::shared_ptr<HttpClient> client, QString title, bool isSeries)
{
    QueryItems query{{QStringLiteral("title"), title}};
    if (isSeries)
        query.append({QStringLiteral("series"), QStringLiteral("1")});
    HttpRequest request;
    request.url = withQuery(makerServiceUrl(QStringLiteral("/api/poster.php")), query);
    request.timeout = kPosterServiceTimeout;
    std::optional<HttpResponse> response;
    try {
        auto sending = client->send(std::move(request));
        response = co_await std::move(sending);
    } catch (...) {
    }
    if (!response || response->status != 200)
        co_return std::nullopt;
    // A body that is not valid JSON gives a null document, so this one test rejects both broken
    // JSON and a top-level array.
    const QJsonDocument document = QJsonDocument::fromJson(response->body);
    if (!document.isObject())
        co_return std::nullopt;
    // A missing "url" yields an undefined value, which fails isString() like a number or null
    // would.
    const QJsonValue url = document.object().value(QLatin1String("url"));
    if (!url.isString() || url.toString().isEmpty())
        co_return std::nullopt;
    co_return url.toString();
}

QCoro::Task<PosterAddress> posterFromService(Ref ref, ExternalPosterKey key)
{
    const QString title = key.title.trimmed();
    // Measured after trimming, so " A " counts as one character and sends no request.
    if (title.size() < 2)
        co_return std::nullopt;
    const std::shared_ptr<HttpClient> client = ref.read(posterFallbackHttpProvider);
    const bool isSeries = key.isSeries;
    auto looking = posterThroughGate(ref, [client, title, isSeries] { return askPosterService(client, title, isSeries); });
    co_return co_await std::move(looking);
}

// The plain search title without its parenthesised years.
QString posterFallbackQuery(const QString &title)
{
    // Compiled once. It matches "(1982)" but neither a bare 1982 nor "(1492)", so a title that is
    // itself a year keeps it.
    static const QRegularExpression yearGroup(QStringLiteral("\\((19|20)\\d{2}\\)"));
    QString query = plainSearchTitle(title);
    query.replace(yearGroup, QStringLiteral(" "));
    return query.simplified();
}

template<typename T>
using IndexSearch = Family<QString, AsyncProvider<QList<T>>>;

// The poster of the entry of the active playlist's search index that best matches `title`.
template<typename T>
QCoro::Task<PosterAddress> posterFromIndex(Ref ref, QString title, IndexSearch<T> search, PosterAddress (*posterOf)(const T &))
{
    const QString query = posterFallbackQuery(title);
    if (query.size() < 2)
        co_return std::nullopt;
    // Selects just the id, so other changes to the active playlist do not concern this lookup.
    const QString playlistId = ref.watch(activePlaylistProvider.select(&activePlaylistIdOf));
    if (playlistId.isEmpty())
        co_return std::nullopt;

    // Remains false if the check throws, so an index in an unknown state is not searched.
    bool ready = false;
    try {
        const std::shared_ptr<AppDatabase> database = ref.watch(appDatabaseProvider);
        const SearchIndexReadyCheck check = ref.read(searchIndexReadyProvider);
        auto checking = check(database, playlistId);
        ready = co_await std::move(checking);
    } catch (...) {
    }
    if (!ready || !ref.isCurrent())
        co_return std::nullopt;

    std::optional<QList<T>> found;
    try {
        auto searching = ref.watch(search(query).future());
        found = co_await std::move(searching);
    } catch (...) {
    }
    if (!found)
        co_return std::nullopt;
    // Entries without a poster are dropped before matching; otherwise one could win and hide a
    // slightly weaker match that has a poster.
    QList<T> withPoster;
    for (const T &entry : *found) {
        const PosterAddress poster = posterOf(entry);
        if (poster && !poster->isEmpty())
            withPoster.append(entry);
    }
    // Matching uses the title as given, with its year and language tag, while the search above
    // used the shortened query.
    const std::optional<T> best = pickBestMatch(withPoster, [](const T &entry) { return entry.name(); }, title, languageTagOf(title));
    if (!best)
        co_return std::nullopt;
    co_return posterOf(*best);
}

PosterAddress filmPosterOf(const Movie &movie)
{
    return movie.streamIcon();
}

PosterAddress seriesCoverOf(const Series &series)
{
    return series.cover();
}

} // namespace

// The kind must be exactly "series" or "movie"; another kind or an empty id ends in none before
// the repository is asked for. The key's title goes along for the name check.
const Family<SharePosterKey, PosterLookup> sharePosterProvider =
    Family<SharePosterKey, PosterLookup>([](Ref ref, SharePosterKey key) -> QCoro::Task<PosterAddress> {
        std::optional<PosterDetailKind> kind;
        if (key.kind == QLatin1String("series"))
            kind = PosterDetailKind::series;
        else if (key.kind == QLatin1String("movie"))
            kind = PosterDetailKind::film;
        if (key.refId.isEmpty() || !kind)
            co_return std::nullopt;
        auto looking = posterFromDetails(ref, *kind, key.refId, key.title);
        co_return co_await std::move(looking);
    })
        .autoDispose()
        .named("sharePosterProvider");

const Family<QString, PosterLookup> moviePosterFallbackProvider =
    Family<QString, PosterLookup>([](Ref ref, QString streamId) {
        // Passing no shared title switches the name check off.
        return posterFromDetails(std::move(ref), PosterDetailKind::film, std::move(streamId), std::nullopt);
    })
        .autoDispose()
        .named("moviePosterFallbackProvider");

const Family<QString, PosterLookup> seriesPosterFallbackProvider =
    Family<QString, PosterLookup>([](Ref ref, QString seriesId) {
        return posterFromDetails(std::move(ref), PosterDetailKind::series, std::move(seriesId), std::nullopt);
    })
        .autoDispose()
        .named("seriesPosterFallbackProvider");

const Family<ExternalPosterKey, PosterLookup> externalPosterProvider =
    Family<ExternalPosterKey, PosterLookup>([](Ref ref, ExternalPosterKey key) { return posterFromService(std::move(ref), std::move(key)); })
        .autoDispose()
        .named("externalPosterProvider");

// Films and series share posterFromIndex and differ only in the search family and the function
// that reads the poster.
const Family<QString, PosterLookup> catalogPosterByTitleProvider =
    Family<QString, PosterLookup>([](Ref ref, QString title) {
        return posterFromIndex<Movie>(std::move(ref), std::move(title), catalogMovieSearchProvider, &filmPosterOf);
    })
        .autoDispose()
        .named("catalogPosterByTitleProvider");

const Family<QString, PosterLookup> catalogSeriesPosterByTitleProvider =
    Family<QString, PosterLookup>([](Ref ref, QString title) {
        return posterFromIndex<Series>(std::move(ref), std::move(title), catalogSeriesSearchProvider, &seriesCoverOf);
    })
        .autoDispose()
        .named("catalogSeriesPosterByTitleProvider");

} // namespace zv
