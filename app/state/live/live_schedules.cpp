/*
 * Loads the programme guide of one live channel in two forms: a schedule reaching from an hour
 * back into the future, and a newest-first list of finished programmes that can be replayed. The
 * schedule reads the repository of the playlist that owns the channel; if the guide ends too soon,
 * it asks the pooled guide once in the background and rebuilds itself when that brought something.
 * The catch-up list reads the active playlist's repository and reloads on catalogue ticks.
 * Programme times are in seconds and the clock is in milliseconds, so every comparison converts
 * one of them first.
 */
#include "state/live/live_schedules.h"

#include "state/live/live_lists.h"
#include "state/live/live_recents.h"

#include "core/async/cancel_token.h"
#include "core/async/clock.h"
#include "core/reactive/ref.h"
#include "data/repositories/m3u_content_repository.h"
#include "state/active_content.h"
#include "state/catalogue_freshness.h"
#include "state/live/live_clock.h"
#include "state/maker_service.h"

#include <QHash>

#include <algorithm>

namespace zv {

namespace {

// One hour: a programme that stopped 59 minutes ago is kept, one that stopped exactly 60 minutes
// ago is dropped.
constexpr qint64 kScheduleKeptPastMs = 3'600'000;
constexpr qint64 kScheduleTopUpBelowMs = 259'200'000; // 72 h
// Eight days, well above the 72 h below which a top-up is asked for.
constexpr int kScheduleTopUpHours = 192;

// Stable, so programmes with the same start keep the guide's order, which decides the duplicate
// that is met first.
void sortByStart(QList<EpgProgramme> &programmes)
{
    std::stable_sort(programmes.begin(), programmes.end(),
                     [](const EpgProgramme &a, const EpgProgramme &b) { return a.start() < b.start(); });
}

// Same start and same title, ignoring case and outer spaces: " News" and "NEWS" at 1700000000 both
// give "1700000000000|news". The stop time plays no part.
QString duplicateKeyOf(const EpgProgramme &p)
{
    return QString::number(p.start() * 1000) + u'|' + p.title().trimmed().toLower();
}

// A channel of a playlist other than the active one reads that playlist's repository.
QCoro::Task<std::shared_ptr<ContentRepository>> scheduleRepositoryFor(Ref ref, QString streamId)
{
    // The lists are read and not watched, so a change in them does not reload an open schedule;
    // the chosen repository is watched.
    const std::optional<QString> owner = playlistOfScheduledChannel(ref.read(scheduleChannelListsProvider), streamId);
    if (owner) {
        auto pending = ref.watch(contentRepoForPlaylistProvider(*owner).future());
        std::shared_ptr<ContentRepository> repo = co_await std::move(pending);
        co_return repo;
    }
    auto pending = ref.watch(contentRepoForActivePlaylistProvider.future());
    std::shared_ptr<ContentRepository> repo = co_await std::move(pending);
    co_return repo;
}

// Asks the pooled guide for the one channel when it is in the active playlist's All list;
// true when the repository gained programmes for it. Never fails.
QCoro::Task<bool> scheduleTopUp(Ref ref, std::shared_ptr<ContentRepository> repo, QString streamId)
{
    try {
        const ScheduleChannelLists lists = ref.read(scheduleChannelListsProvider);
        if (!lists.all)
            co_return false;
        // The request carries the guide id and name of the list's entry, so a channel missing from
        // the list cannot be asked for.
        const auto channel = std::find_if(lists.all->cbegin(), lists.all->cend(),
                                          [&](const LiveChannel &c) { return c.streamId() == streamId; });
        if (channel == lists.all->cend())
            co_return false;
        const PooledChannelRequest request{channel->epgChannelId(), channel->name(), streamId};
        auto linking = ref.read(linkInfoProvider.future());
        const LinkInfo link = co_await std::move(linking);
        const PooledEpgFetch fetch = ref.read(pooledEpgFetchProvider);
        auto priming = repo->primePooledEpg(fetch, link.deviceId, link.deviceKey, {request}, kScheduleTopUpHours);
        const int filled = co_await std::move(priming);
        co_return filled > 0;
    } catch (...) {
        co_return false;
    }
}

QCoro::Task<void> topUpThenRefresh(Ref ref, std::shared_ptr<ContentRepository> repo, QString streamId)
{
    auto asking = scheduleTopUp(ref, std::move(repo), std::move(streamId));
    const bool filled = co_await std::move(asking);
    // The entry may have been replaced or dropped while the request ran, hence isCurrent(). The
    // rebuild reads the repository again, now with the added programmes.
    if (filled && ref.isCurrent())
        ref.invalidateSelf();
}

QCoro::Task<QList<EpgProgramme>> fullScheduleOf(Ref ref, QString streamId)
{
    // Tripped when the entry goes, so that a guide request still waiting for its turn is not sent.
    auto cancel = std::make_shared<CancelSource>();
    ref.onDispose([cancel] { cancel->cancel(); });
    const CancelToken token = cancel->token();
    try {
        const Clock *clock = ref.watch(liveClockProvider);
        auto finding = scheduleRepositoryFor(ref, streamId);
        const std::shared_ptr<ContentRepository> repo = co_await std::move(finding);
        if (!repo || token.isCancelled())
            co_return QList<EpgProgramme>{};
        auto fetching = repo->fullEpg(streamId, std::nullopt, token);
        const QList<EpgProgramme> guide = co_await std::move(fetching);
        // Leaves through the catch below if the entry went during the fetch, before a top-up can
        // be started for it.
        token.throwIfCancelled();

        // Taken after the awaits, so a slow fetch is not filtered against an outdated time.
        const qint64 nowMs = clock->nowMs();
        QList<EpgProgramme> kept;
        kept.reserve(guide.size());
        for (const EpgProgramme &p : guide) {
            if (p.stop() * 1000 > nowMs - kScheduleKeptPastMs)
                kept.append(p);
        }
        // Sorting comes first because collapsing keeps the order it is given, and the check below
        // takes the last element as the end of the guide.
        sortByStart(kept);
        QList<EpgProgramme> schedule = collapseExactDuplicateProgrammes(kept);

        // A guide whose last programme stops 71 h from now is topped up, one that stops 72 h from
        // now is not. The empty case is tested first because last() needs an element.
        if (schedule.isEmpty() || schedule.last().stop() * 1000 < nowMs + kScheduleTopUpBelowMs) {
            const auto asked = ref.read(scheduleTopUpAskedProvider);
            if (!asked->contains(streamId)) {
                // Marked before the request starts, so neither the rebuild it may trigger nor a
                // failed request leads to a second one.
                asked->insert(streamId);
                // Detached and not awaited, so the guide at hand is returned at once.
                detail::detachTask(topUpThenRefresh(ref, repo, streamId), "schedule top-up");
            }
        }
        co_return schedule;
    } catch (...) {
        co_return QList<EpgProgramme>{};
    }
}

// Holds the repository by shared pointer, which keeps it alive across the awaits.
QCoro::Task<QList<EpgProgramme>> catchupListOf(std::shared_ptr<ContentRepository> repo, QString streamId, Clock *clock)
{
    QList<EpgProgramme> guide;
    // An M3U repository is read through its full guide, others through their catch-up call; both
    // results pass the same filter below.
    if (dynamic_cast<M3uContentRepository *>(repo.get())) {
        auto reading = repo->fullEpg(streamId);
        guide = co_await std::move(reading);
    } else {
        auto reading = repo->catchupEpg(streamId);
        guide = co_await std::move(reading);
    }
    const qint64 nowSecs = clock->nowMs() / 1000;
    QList<EpgProgramme> archived;
    for (const EpgProgramme &p : std::as_const(guide)) {
        // A programme must have an archive, a start parameter to request it by, and be over; one
        // that stops in the current second counts as over.
        if (p.hasArchive() && p.archiveStartParam() && p.stop() <= nowSecs)
            archived.append(p);
    }
    std::stable_sort(archived.begin(), archived.end(),
                     [](const EpgProgramme &a, const EpgProgramme &b) { return a.start() > b.start(); });
    co_return archived;
}

// What the catch-up entry shares with its tick listener.
struct CatchupRun
{
    // Cleared on dispose and checked after the awaits, before the sink is used.
    bool alive = true;
    // Null until the first load has found a repository; ticks before that are ignored.
    std::shared_ptr<ContentRepository> repo;
    Clock *clock = nullptr;
};

QCoro::Task<void> catchupFirstLoad(QCoro::Task<std::shared_ptr<ContentRepository>> pending, std::shared_ptr<CatchupRun> run,
                                   QString streamId, StreamSink<QList<EpgProgramme>> sink)
{
    try {
        std::shared_ptr<ContentRepository> repo = co_await std::move(pending);
        if (!run->alive)
            co_return;
        if (!repo) {
            sink.add({});
            co_return;
        }
        // Stored before the guide is read, so a tick during that read already starts a reload.
        run->repo = repo;
        auto loading = catchupListOf(repo, streamId, run->clock);
        QList<EpgProgramme> list = co_await std::move(loading);
        if (run->alive)
            sink.add(std::move(list));
    } catch (...) {
        // The first load reports its error because there is no earlier list to keep, unlike
        // catchupReload().
        if (run->alive)
            sink.addError(std::current_exception());
    }
}

QCoro::Task<void> catchupReload(std::shared_ptr<CatchupRun> run, QString streamId, StreamSink<QList<EpgProgramme>> sink)
{
    try {
        auto loading = catchupListOf(run->repo, streamId, run->clock);
        QList<EpgProgramme> list = co_await std::move(loading);
        if (run->alive)
            sink.add(std::move(list));
    } catch (...) {
        // A failed reload keeps the list shown.
    }
}

} // namespace

// Expects programmes sorted by start: `next` is the first future one met, while `now` is
// overwritten by each later match. At 10:30, with 10:00-11:00 and 10:15-10:45 both running, the
// second wins.
ChannelEpg ChannelEpg::fromProgrammes(const QList<EpgProgramme> &programmes, qint64 nowMs)
{
    ChannelEpg epg;
    for (const EpgProgramme &p : programmes) {
        const qint64 startMs = p.start() * 1000;
        const qint64 stopMs = p.stop() * 1000;
        // The start is inclusive and the stop exclusive, so at exactly 11:00 a programme of
        // 10:00-11:00 is over and one starting at 11:00 is on.
        if (startMs <= nowMs && stopMs > nowMs)
            epg.now = p;
        else if (startMs > nowMs && !epg.next)
            epg.next = p;
    }
    return epg;
}

std::optional<double> ChannelEpg::progress(qint64 nowMs) const
{
    if (!now)
        return std::nullopt;
    const qint64 length = now->stop() - now->start();
    // Guards the division below against programmes with no length or a negative one.
    if (length <= 0)
        return std::nullopt;
    // With start 1000 s, stop 4600 s and nowMs 1900000, 900 of 3600 seconds have passed, giving
    // 0.25. The clamp covers a nowMs outside the programme.
    const qint64 elapsed = (nowMs - now->start() * 1000) / 1000;
    return std::clamp(double(elapsed) / double(length), 0.0, 1.0);
}

std::optional<qint64> ChannelEpg::secondsLeft(qint64 nowMs) const
{
    if (!now)
        return std::nullopt;
    // Whole seconds, rounded down: 1500 ms before the stop gives 1, and any time after it gives 0.
    return std::max<qint64>(0, (now->stop() * 1000 - nowMs) / 1000);
}

QList<EpgProgramme> collapseExactDuplicateProgrammes(const QList<EpgProgramme> &sorted)
{
    QList<EpgProgramme> out;
    out.reserve(sorted.size());
    QHash<QString, qsizetype> placeOf;
    for (const EpgProgramme &p : sorted) {
        const QString key = duplicateKeyOf(p);
        const auto seen = placeOf.constFind(key);
        if (seen == placeOf.constEnd()) {
            // Inserted before the append, so out.size() is the index the programme is about to
            // get.
            placeOf.insert(key, out.size());
            out.append(p);
        } else if (p.hasArchive() && !out.at(*seen).hasArchive()) {
            // A copy with an archive takes the place of one without, so collapsing does not lose
            // the replay; otherwise the first copy stays.
            out[*seen] = p;
        }
    }
    return out;
}

const Provider<ScheduleChannelLists> scheduleChannelListsProvider =
    Provider<ScheduleChannelLists>([](Ref &ref) {
        ScheduleChannelLists lists;
        const AsyncValue<QList<LiveChannel>> recents = ref.watch(recentlyWatchedChannelsProvider);
        if (recents.hasValue())
            lists.recents = *recents.valueOrNull();
        const AsyncValue<QList<LiveChannel>> all = ref.watch(liveChannelsProvider(QString()));
        // Stays unset until the list has a value, which scheduleTopUp() tells apart from a loaded
        // list.
        if (all.hasValue())
            lists.all = *all.valueOrNull();
        return lists;
    }).named("scheduleChannelListsProvider");

std::optional<QString> playlistOfScheduledChannel(const ScheduleChannelLists &lists, const QString &streamId)
{
    const auto ownerIn = [&](const QList<LiveChannel> &channels) -> std::optional<QString> {
        for (const LiveChannel &c : channels) {
            if (c.streamId() != streamId)
                continue;
            const QString id = c.playlistId().value_or(QString()).trimmed();
            if (!id.isEmpty())
                return id;
        }
        return std::nullopt;
    };
    // Recents come first because they carry the playlist each channel was watched on, which need
    // not be the active one.
    if (auto owner = ownerIn(lists.recents))
        return owner;
    if (lists.all)
        return ownerIn(*lists.all);
    return std::nullopt;
}

// Watches nothing, so no dependency can rebuild it and clear the stream ids already asked for.
const Provider<std::shared_ptr<QSet<QString>>> scheduleTopUpAskedProvider =
    Provider<std::shared_ptr<QSet<QString>>>([](Ref &) { return std::make_shared<QSet<QString>>(); })
        .named("scheduleTopUpAskedProvider");

const Family<QString, AsyncProvider<QList<EpgProgramme>>> channelFullScheduleProvider =
    Family<QString, AsyncProvider<QList<EpgProgramme>>>([](Ref ref, QString streamId) {
        return fullScheduleOf(std::move(ref), std::move(streamId));
    })
        .autoDispose()
        .named("channelFullScheduleProvider");

const Family<QString, StreamProvider<QList<EpgProgramme>>> catchupScheduleProvider =
    Family<QString, StreamProvider<QList<EpgProgramme>>>(
        [](Ref &ref, const QString &streamId, StreamSink<QList<EpgProgramme>> sink) {
            // Shared by the dispose handler, the tick listener and the detached loads, which can
            // outlast this body.
            auto run = std::make_shared<CatchupRun>();
            run->clock = ref.watch(liveClockProvider);
            ref.onDispose([run] { run->alive = false; });
            ref.listen(catalogueRefreshTickProvider, [run, streamId, sink](const int *, const int &) {
                if (run->alive && run->repo)
                    detail::detachTask(catchupReload(run, streamId, sink), "catch-up reload");
            });
            auto pending = ref.watch(contentRepoForActivePlaylistProvider.future());
            detail::detachTask(catchupFirstLoad(std::move(pending), run, streamId, sink), "catch-up load");
        })
        .autoDispose()
        .named("catchupScheduleProvider");

} // namespace zv
