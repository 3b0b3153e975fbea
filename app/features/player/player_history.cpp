/*
 * Saves how far the viewer has got, announces what is being watched and reports films that were
 * started, all from the session's current playable. Progress goes from maybeRecordHistory, which
 * decides whether a save is due, through writeHistory, which gathers the details, to
 * writeThenPush, which stores the row. A live view goes straight to writeThenPush. On both paths
 * the push to other devices waits for a written row. Writes and reports are started and left to
 * run, so playback does not wait for them.
 */
#include "features/player/player_session.h"

#include "core/async/clock.h"
#include "core/reactive/provider_container.h"
#include "data/repositories/history_repository.h"
#include "state/cross_device_history.h"
#include "state/heartbeat.h"
#include "state/maker_service.h"

using namespace std::chrono;

namespace zv {

namespace {

// Writes one history entry and then pushes the history on, neither holding up the caller;
// answers whether the entry was written. A refused write pushes nothing: the other devices
// would be told of a row this one does not have.
// Everything is copied in before the first wait: the page may be gone when it resumes.
QCoro::Task<bool> writeThenPush(std::shared_ptr<HistoryRepository> repo, QString contentId, QString contentType,
                                QString playlistId, qint64 seconds, ProgressDetails details,
                                std::shared_ptr<CrossDeviceHistory> pusher, std::optional<bool> pushForce)
{
    // The try covers the call and the wait alike, so a repository that throws at once and one that
    // fails later both end as false.
    try {
        auto writing = repo->recordProgress(contentId, contentType, playlistId, seconds, details);
        co_await writing;
    } catch (...) {
        co_return false;
    }
    // An empty pushForce means no push at all, while false means a push that is not forced.
    if (pusher && pushForce)
        pusher->push(*pushForce);
    co_return true;
}

} // namespace

QCoro::Task<bool> PlayerSession::writeHistory(qint64 seconds)
{
    // The content and playlist ids are dereferenced below on the strength of this check.
    if (!m_historyRepo || !m_playable.tracksHistory())
        co_return false;
    const Duration engineLength = m_engine ? m_engine->duration() : Duration{0};
    ProgressDetails details;
    // The engine's measured length wins over the listed one, cut to whole seconds: 90.9 s is
    // stored as 90. An engine that is missing or reports zero falls back to the playable's own
    // value.
    details.durationSeconds = engineLength >= 1us ? std::optional<qint64>(duration_cast<std::chrono::seconds>(engineLength).count())
                                                  : m_playable.durationSeconds;
    details.seriesId = m_playable.seriesId;
    details.isAdult = m_playable.isAdult;
    details.title = m_playable.title;
    details.imageUrl = m_playable.imageUrl;
    details.containerExt = m_playable.containerExt;
    details.year = m_playable.kind == PlayKind::vod ? m_playable.subtitle : std::nullopt;
    details.categoryId = m_playable.categoryId;
    details.episodeLabel = m_playable.episodeLabel;
    // No pusher is handed over, because maybeRecordHistory pushes itself once it hears that the
    // row was written.
    auto writing = writeThenPush(m_historyRepo, *m_playable.contentId, contentTypeOf(m_playable.kind),
                                 *m_playable.playlistId, seconds, details, nullptr, std::nullopt);
    const bool written = co_await writing;
    co_return written;
}

void PlayerSession::maybeRecordHistory(bool force)
{
    if (!m_playable.tracksHistory() || !m_engine)
        return;
    // A forced save goes through while paused too; an ordinary one needs running playback.
    if (!force && !m_engine->isPlaying())
        return;
    const qint64 seconds = duration_cast<std::chrono::seconds>(m_engine->position()).count();
    if (!m_historyThrottle.shouldSave(seconds, force ? HistoryThrottle::Force::yes : HistoryThrottle::Force::no))
        return;
    // The lambda captures nothing and takes its values as parameters: those are copied into the
    // coroutine's frame, while captures would die with the lambda at the end of this statement.
    auto writing = [](PlayerSession *self, qint64 at, bool forced) -> QCoro::Task<void> {
        // The write copies what it needs before its first wait; the push is taken now.
        const std::shared_ptr<CrossDeviceHistory> pusher = self->m_ref.read(crossDeviceHistoryPusherProvider);
        auto write = self->writeHistory(at);
        const bool written = co_await write;
        if (written)
            pusher->push(forced);
    }(this, seconds, force);
    Q_UNUSED(writing)
}

void PlayerSession::recordLiveView()
{
    // Both ids are checked here because they are dereferenced for the write.
    if (m_playable.kind != PlayKind::live || !m_playable.contentId || !m_playable.playlistId || !m_historyRepo)
        return;
    ProgressDetails details;
    details.isAdult = m_playable.isAdult;
    details.title = m_playable.title;
    details.imageUrl = m_playable.imageUrl;
    details.categoryId = m_playable.categoryId;
    // A live channel has no position to resume, so it is stored at 0 seconds, and the false asks
    // for an unforced push.
    auto writing = writeThenPush(m_historyRepo, *m_playable.contentId, QStringLiteral("channel"), *m_playable.playlistId,
                                 0, details, m_ref.read(crossDeviceHistoryPusherProvider), false);
    Q_UNUSED(writing)
}

void PlayerSession::pushCrossDeviceHistory(bool force)
{
    m_ref.read(crossDeviceHistoryPusherProvider)->push(force);
}

void PlayerSession::stampPresence()
{
    QString label = m_playable.title.trimmed();
    const QString episode = m_playable.episodeLabel.value_or(QString()).trimmed();
    // A title "Show" with the episode "S1 E2" becomes "Show · S1 E2"; without an episode the
    // trimmed title stands alone.
    if (!m_playable.title.isEmpty() && !episode.isEmpty())
        label = m_playable.title + QStringLiteral(" · ") + episode;
    m_presenceStampedAt = nowMs();
    // A local file or an empty label also withdraws an earlier announcement, so the previous title
    // does not linger.
    if (!label.isEmpty() && !isLocalFile())
        m_ref.set(nowWatchingProvider, std::optional<NowWatching>(NowWatching{label, m_clock.nowMs(), m_playable.playlistId}));
    else
        clearPresence();
}

void PlayerSession::clearPresence()
{
    // Nothing is set when the value is already empty.
    if (m_ref.read(nowWatchingProvider))
        m_ref.set(nowWatchingProvider, std::optional<NowWatching>());
}

void PlayerSession::reportTrendingPlay()
{
    // Adult titles, episodes and live channels stay out of the report.
    if (m_playable.kind != PlayKind::vod || m_playable.isAdult)
        return;
    const QString title = m_playable.title.trimmed();
    if (title.isEmpty())
        return;
    // Not awaited: the report runs on by itself and drops its errors.
    auto reporting = m_ref.read(zelvonetRepositoryProvider)->reportPlay(title);
    Q_UNUSED(reporting);
}

} // namespace zv
