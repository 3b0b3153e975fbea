/*
 * Fills channel guides ahead of display and works out the order in which rows are best asked.
 * Priming starts the playlist's import as a detached task, then waits for the repository, then for
 * the device registration, and last passes the requests on in the order given. Failures end in a
 * log line and a count of 0.
 */
#include "state/live/live_guide_priming.h"

#include "core/async/clock.h"
#include "core/async/timeout.h"
#include "core/reactive/holder_engine.h"
#include "core/reactive/provider_container.h"
#include "data/repositories/content_repository.h"
#include "data/sources/epg_ingest.h"
#include "state/active_content.h"
#include "state/live/live_clock.h"
#include "state/maker_service.h"
#include "state/state_spine.h"

#include <QLoggingCategory>
#include <QPointer>

#include <algorithm>

Q_LOGGING_CATEGORY(lcGuidePriming, "zv.live.priming")

namespace zv {

namespace {

// Takes its arguments by value because it runs detached and can outlast the call that started it.
// Nothing awaits the result, so errors are logged here.
QCoro::Task<void> primingRefreshXmltv(std::shared_ptr<EpgIngest> ingest, QString playlistId)
{
    try {
        auto refreshing = ingest->refresh(playlistId);
        co_await std::move(refreshing);
    } catch (...) {
        qCDebug(lcGuidePriming) << "guide import did not run:" << describeError(std::current_exception());
    }
}

} // namespace

QCoro::Task<int> primeGuide(ProviderContainer &reader, QList<LiveChannel> channels)
{
    if (channels.isEmpty())
        co_return 0;
    // The container can go away while this coroutine is suspended, so it is held weakly and tested
    // again before each later read.
    QPointer<ProviderContainer> state = &reader;
    try {
        const QString playlistId = activePlaylistIdOf(reader.read(activePlaylistProvider)).trimmed();
        if (!playlistId.isEmpty()) {
            if (const std::shared_ptr<EpgIngest> ingest = reader.read(epgIngestProvider))
                detail::detachTask(primingRefreshXmltv(ingest, playlistId), "guide priming import");
        }
        Clock *clock = reader.read(liveClockProvider);

        auto repoPending = reader.read(contentRepoForActivePlaylistProvider.future());
        const std::shared_ptr<ContentRepository> repo = co_await std::move(repoPending);
        if (!repo || !state)
            co_return 0;

        auto linkPending = state->read(linkInfoProvider.future());
        // Running out of time throws into the catch below, so a device without registration gives
        // 0 instead of holding the caller.
        auto linkBounded = withTimeout(std::move(linkPending), guidePrimingLinkWait, *clock);
        const LinkInfo link = co_await std::move(linkBounded);
        if (!state)
            co_return 0;
        const PooledEpgFetch fetch = state->read(pooledEpgFetchProvider);

        QList<PooledChannelRequest> items;
        items.reserve(channels.size());
        for (const LiveChannel &channel : std::as_const(channels))
            items.append(PooledChannelRequest{channel.epgChannelId(), channel.name(), channel.streamId()});
        auto priming = repo->primePooledEpg(fetch, link.deviceId, link.deviceKey, items);
        const int filled = co_await std::move(priming);
        qCInfo(lcGuidePriming).noquote() << QStringLiteral("POOLED EPG: asked %1, filled %2").arg(channels.size()).arg(filled);
        co_return filled;
    } catch (...) {
        qCDebug(lcGuidePriming) << "priming gave nothing:" << describeError(std::current_exception());
        co_return 0;
    }
}

QList<int> livePrimingOrder(int focus, int start, int end)
{
    QList<int> order;
    if (end <= start)
        return order;
    order.reserve(end - start);
    const auto inside = [&](int i) { return i >= start && i < end; };
    // The distance to the farther end, so the walk covers both sides. Focus 3 in [2, 7) gives
    // max(1, 3) = 3 and the order 3, 4, 2, 5, 6. A focus outside the range is left out, but the
    // rows inside are still reached.
    const int reach = std::max(focus - start, end - 1 - focus);
    if (inside(focus))
        order.append(focus);
    for (int step = 1; step <= reach; ++step) {
        if (inside(focus + step))
            order.append(focus + step);
        if (inside(focus - step))
            order.append(focus - step);
    }
    return order;
}

} // namespace zv
