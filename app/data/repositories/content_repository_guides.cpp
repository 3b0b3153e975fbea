// The channel guides of ContentRepository: the provider's own guide first, topped up from the
// imported XMLTV rows, and the maker's pooled guide for channels that have neither.

#include "data/repositories/content_repository.h"

#include "core/error_reporting/capture_silent.h"
#include "data/models/parse_helpers.h"
#include "data/repositories/content_repository_impl.h"

#include <QJsonArray>

#include <algorithm>

namespace zv {

using namespace std::chrono_literals;
using std::chrono::seconds;

namespace {

using Impl = ContentRepository::Impl;
using GuideListRequest = ContentRepository::CachedListRequest<EpgProgramme>;

// Ages up to which a kept guide counts as fresh: five minutes for the short guide, 12 hours for
// the full one when the caller names no ttl, 15 minutes for catch-up.
constexpr seconds kShortFreshness{300};
constexpr seconds kFullFreshness{43'200};
// Catch-up reads the same full_epg entry as the full guide, so a copy one hour old still answers
// fullEpg but is too old here.
constexpr seconds kCatchupFreshness{900};
constexpr qint64 kPooledReach = 108'000; // a guide in memory that reaches 30 hours ahead is not asked for
constexpr int kMaxPooledChannels = 120;

// Fields not set here keep their defaults, so a guide is read at user priority and with
// revalidation. With `stored` false, toJson stays empty, and that alone keeps the list out of the
// database.
GuideListRequest guideRequest(QString key, seconds freshness, std::function<QCoro::Task<QList<EpgProgramme>>(RequestContext)> fetch,
               bool stored)
{
    GuideListRequest request;
    request.fetch = std::move(fetch);
    request.fromJson = &ContentRepository::epgFromCacheJson;
    request.key = std::move(key);
    request.freshness = freshness;
    if (stored)
        request.toJson = &ContentRepository::epgToCacheJson;
    return request;
}

// Takes the largest stop instead of the last element's, so the list need not be sorted. An empty
// list gives 0, which lies before any horizon.
qint64 latestStop(const QList<EpgProgramme> &programmes)
{
    qint64 last = 0;
    for (const EpgProgramme &p : programmes)
        last = std::max(last, p.stop());
    return last;
}

// Imported rows are found by guide channel id, so a stream has none until its id has been noted in
// epgIdByStream. An unknown id and a failed database read both give an empty list; callers cannot
// tell them apart.
QCoro::Task<QList<EpgProgramme>> guideRows(std::shared_ptr<Impl> d, QString streamId, qint64 from, qint64 to,
                                           std::optional<int> limit)
{
    const auto id = d->epgIdByStream.constFind(streamId);
    if (id == d->epgIdByStream.constEnd())
        co_return QList<EpgProgramme>{};
    try {
        // The iterator is read before the wait and not used after it, since the hash may change
        // while this coroutine is suspended.
        auto reading = d->db().epgRange(*id, from, to);
        const QList<EpgEntry> rows = co_await std::move(reading);
        co_return ContentRepository::programmesFromRows(rows, limit);
    } catch (...) {
        co_return QList<EpgProgramme>{};
    }
}

// One programme from the provider is enough to leave the imported rows out: the two are not merged
// here, unlike in fullEpgOf. The rows are not remembered under the short guide's key, so they are
// read again on each call that finds the provider's list empty.
QCoro::Task<QList<EpgProgramme>> shortEpgOf(std::shared_ptr<Impl> d, QString streamId)
{
    const auto api = d->api;
    GuideListRequest request = guideRequest(QStringLiteral("short_epg:%1:6").arg(streamId), kShortFreshness,
                          [api, streamId](RequestContext ctx) { return api->getShortEpg(streamId, std::move(ctx)); }, true);
    auto reading = cachedListImpl<EpgProgramme>(d, std::move(request));
    QList<EpgProgramme> provider = co_await std::move(reading);
    if (!provider.isEmpty())
        co_return provider;
    const qint64 now = d->nowSecs();
    auto rowsReading = guideRows(d, streamId, now, now + ContentRepository::shortGuideAhead, ContentRepository::shortGuideLimit);
    QList<EpgProgramme> rows = co_await std::move(rowsReading);
    co_return rows;
}

// The provider's guide comes first and the rows only continue it. With now at 1,000,000 the
// horizon is 1,691,200; if the provider ends at 1,100,000, rows are read from there to the
// horizon, and one starting at 1,100,000 is appended while one starting at 1,099,000 is not. The
// joined list goes to the caller only, so the kept copy does not gain the rows.
QCoro::Task<QList<EpgProgramme>> fullEpgOf(std::shared_ptr<Impl> d, QString streamId, seconds freshness, CancelToken cancel = {})
{
    const auto api = d->api;
    GuideListRequest request = guideRequest(QStringLiteral("full_epg:") + streamId, freshness,
                          [api, streamId](RequestContext ctx) { return api->getSimpleDataTable(streamId, std::move(ctx)); }, true);
    request.cancel = std::move(cancel);
    auto reading = cachedListImpl<EpgProgramme>(d, std::move(request));
    QList<EpgProgramme> provider = co_await std::move(reading);
    // Taken after the list read, which may have waited on the network, so the window starts from
    // the time of the answer.
    const qint64 now = d->nowSecs();
    if (provider.isEmpty()) {
        auto rowsReading = guideRows(d, streamId, now - ContentRepository::fullGuideBehind,
                                     now + ContentRepository::fullGuideAhead, std::nullopt);
        QList<EpgProgramme> rows = co_await std::move(rowsReading);
        co_return rows;
    }
    const qint64 lastEnd = latestStop(provider);
    const qint64 horizon = now + ContentRepository::fullGuideAhead;
    if (lastEnd >= horizon)
        co_return provider;
    auto rowsReading = guideRows(d, streamId, lastEnd, horizon, std::nullopt);
    const QList<EpgProgramme> rows = co_await std::move(rowsReading);
    QList<EpgProgramme> extended = provider;
    // A row that started before the provider's last end is left out even if it runs past it.
    for (const EpgProgramme &row : rows) {
        if (row.start() >= lastEnd)
            extended.append(row);
    }
    co_return extended;
}

// A single programme with an archive mark is enough to return the whole full guide. An empty guide
// has none, so it also leads to the second request.
QCoro::Task<QList<EpgProgramme>> catchupEpgOf(std::shared_ptr<Impl> d, QString streamId)
{
    auto fullReading = fullEpgOf(d, streamId, kCatchupFreshness);
    QList<EpgProgramme> full = co_await std::move(fullReading);
    if (std::any_of(full.cbegin(), full.cend(), [](const EpgProgramme &p) { return p.hasArchive(); }))
        co_return full;
    // The guide came from somewhere without archive marks: ask the provider's table again and
    // keep the answer in memory only.
    const auto api = d->api;
    // The separate key keeps this answer apart from the full guide's own copy, which may hold
    // pooled programmes.
    GuideListRequest request = guideRequest(QStringLiteral("catchup_full_epg:") + streamId, kCatchupFreshness,
                          [api, streamId](RequestContext ctx) { return api->getSimpleDataTable(streamId, std::move(ctx)); }, false);
    auto reading = cachedListImpl<EpgProgramme>(d, std::move(request));
    QList<EpgProgramme> table = co_await std::move(reading);
    co_return table;
}

// Reads the stored full guide only, without asking the provider or looking in memory.
// primePooledEpgOf and fullEpgOf write under the same key, so the result may come from either. A
// missing, too old, unreadable or failing entry gives an empty list.
QCoro::Task<QList<EpgProgramme>> pooledEpgOf(std::shared_ptr<Impl> d, QString streamId)
{
    try {
        auto reading = d->db().getCache(d->scoped(QStringLiteral("full_epg:") + streamId), kFullFreshness);
        const std::optional<QString> payload = co_await std::move(reading);
        if (!payload || payload->isEmpty())
            co_return QList<EpgProgramme>{};
        auto decoding = ContentRepository::decodeList(*payload);
        const std::optional<QList<QJsonObject>> decoded = co_await std::move(decoding);
        if (!decoded)
            co_return QList<EpgProgramme>{};
        QList<EpgProgramme> programmes;
        programmes.reserve(decoded->size());
        for (const QJsonObject &o : *decoded)
            programmes.append(ContentRepository::epgFromCacheJson(o));
        co_return programmes;
    } catch (...) {
        co_return QList<EpgProgramme>{};
    }
}

// Entries without a title are dropped. A missing or unreadable time becomes 0, and no archive mark
// is set.
QList<EpgProgramme> pooledProgrammes(const QList<QJsonObject> &pooled)
{
    QList<EpgProgramme> programmes;
    for (const QJsonObject &o : pooled) {
        EpgProgramme::Fields f;
        f.title = jsonTextForm(o.value("t"_key)).value_or(QString());
        if (f.title.isEmpty())
            continue;
        f.description = jsonTextForm(o.value("d"_key));
        f.start = parseInt(o.value("s"_key)).value_or(0);
        f.stop = parseInt(o.value("e"_key)).value_or(0);
        programmes.append(EpgProgramme(std::move(f)));
    }
    return programmes;
}

// Returns the number of channels whose guide was filled or extended, not the number asked for.
QCoro::Task<int> primePooledEpgOf(std::shared_ptr<Impl> d, PooledEpgFetch pooledEpg, QString deviceId, QString deviceKey,
                                  QList<PooledChannelRequest> channels, int hours)
{
    if (channels.isEmpty() || deviceId.isEmpty() || deviceKey.isEmpty() || !pooledEpg)
        co_return 0;
    const qint64 horizon = d->nowSecs() + kPooledReach;

    QJsonArray requests;
    for (const PooledChannelRequest &channel : std::as_const(channels)) {
        const QString key = d->scoped(QStringLiteral("full_epg:") + channel.streamId);
        // Only the copy in memory is checked. A fresh guide ending 31 hours ahead is skipped; one
        // ending 29 hours ahead, or exactly 30, is asked for.
        if (const auto held = d->remembered<EpgProgramme>(key);
            held && held->second < kFullFreshness && !held->first.isEmpty() && latestStop(held->first) > horizon)
            continue;
        requests.append(QJsonObject{{QStringLiteral("sid"), channel.streamId},
                                    {QStringLiteral("id"), channel.epgId.value_or(QString())},
                                    {QStringLiteral("name"), channel.name}});
        // Skipped channels do not use up the cap: of 200 channels with 50 held, the first 120 of
        // the other 150 are sent.
        if (requests.size() == kMaxPooledChannels)
            break;
    }
    if (requests.isEmpty())
        co_return 0;

    QList<PooledChannelGuide> answer;
    try {
        auto asking = pooledEpg(deviceId, deviceKey, requests, hours);
        answer = co_await std::move(asking);
    } catch (...) {
        captureSilent(std::current_exception(), {}, QStringLiteral("primePooledEpg"));
        co_return 0;
    }

    int filled = 0;
    for (const PooledChannelGuide &entry : std::as_const(answer)) {
        const QList<EpgProgramme> pooled = pooledProgrammes(entry.programmes);
        if (pooled.isEmpty())
            continue;
        const QString key = d->scoped(QStringLiteral("full_epg:") + entry.streamId);
        // Read and remember without a wait in between, so two primings of one channel merge
        // in the order their answers arrive.
        QList<EpgProgramme> guide;
        // Memory is read again because the guide may have changed while the answer was under way.
        if (const auto held = d->remembered<EpgProgramme>(key); held && !held->first.isEmpty()) {
            QList<EpgProgramme> sorted = held->first;
            // Sorting by start makes last() the programme that starts latest, and its stop is the
            // joining point. If that is 5,000, a pooled programme starting at 4,800 is dropped and
            // one starting at 5,000 is appended.
            std::stable_sort(sorted.begin(), sorted.end(),
                             [](const EpgProgramme &a, const EpgProgramme &b) { return a.start() < b.start(); });
            const qint64 lastEnd = sorted.last().stop();
            guide = sorted;
            for (const EpgProgramme &p : pooled) {
                if (p.start() >= lastEnd)
                    guide.append(p);
            }
            // Nothing was added, so the held copy keeps its age and the channel is not counted.
            if (guide.size() == sorted.size())
                continue;
        } else {
            guide = pooled;
        }
        // Age zero makes the merged guide count as new, including the programmes that were already
        // held.
        d->remember(key, guide, 0ms);
        // The write is not awaited, so the count may be returned before the guide is in the
        // database.
        persistListImpl<EpgProgramme>(d, key, guide, &ContentRepository::epgToCacheJson);
        ++filled;
    }
    co_return filled;
}

} // namespace

// The shared state is handed over by value here and in the operations below, which keeps it alive
// if the repository is dropped during a read.
QCoro::Task<QList<EpgProgramme>> ContentRepository::shortEpg(QString streamId)
{
    return shortEpgOf(m_d, std::move(streamId));
}

QCoro::Task<QList<EpgProgramme>> ContentRepository::fullEpg(QString streamId, std::optional<seconds> ttl, CancelToken cancel)
{
    return fullEpgOf(m_d, std::move(streamId), ttl.value_or(kFullFreshness), std::move(cancel));
}

QCoro::Task<QList<EpgProgramme>> ContentRepository::catchupEpg(QString streamId)
{
    return catchupEpgOf(m_d, std::move(streamId));
}

QCoro::Task<QList<EpgProgramme>> ContentRepository::pooledEpgFor(QString streamId)
{
    return pooledEpgOf(m_d, std::move(streamId));
}

QCoro::Task<int> ContentRepository::primePooledEpg(PooledEpgFetch pooledEpg, QString deviceId, QString deviceKey,
                                                   QList<PooledChannelRequest> channels, int hours)
{
    return primePooledEpgOf(m_d, std::move(pooledEpg), std::move(deviceId), std::move(deviceKey), std::move(channels), hours);
}

} // namespace zv
