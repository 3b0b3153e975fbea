#pragma once

#include "core/async/clock.h"
#include "core/text/stream_url_builder.h"
#include "data/models/epg_entry.h"
#include "data/models/episode.h"
#include "data/models/live_channel.h"
#include "data/models/movie.h"
#include "data/models/series.h"
#include "data/sources/shared_outcome.h"
#include "player/playable.h"

#include <QCoroTask>
#include <QHash>
#include <QString>

#include <chrono>
#include <memory>
#include <optional>

namespace zv {

class HistoryRepository;
class ProviderContainer;

// The notice a caller shows when a builder yields none.
inline const QString unableToPlayKey = QStringLiteral("unable_to_play");

// The panel login that owns an item, on the base the panel answered on.
struct PlaylistLoginContext
{
    QString playlistId;
    StreamLogin login;
};

// One login resolution per playlist for a batch of live builds (a zapping window): builds of
// the same playlist share the pending answer. Keep it alive for the whole batch. UI thread.
class LiveLoginCache
{
public:
    QCoro::Task<std::optional<PlaylistLoginContext>> contextFor(ProviderContainer &container, LiveChannel channel);

private:
    QHash<QString, SharedOutcome> m_pending;
};

// Each builder yields a playable fit for the player or none (nothing can be played; the
// caller shows `unableToPlayKey`). Provider and network failures give none; only a failed
// resume lookup (the database) fails the operation. The container outlives the call.
QCoro::Task<std::optional<Playable>> buildLivePlayable(ProviderContainer &container, LiveChannel channel,
                                                       std::shared_ptr<LiveLoginCache> logins = {},
                                                       std::optional<QString> nowPlaying = std::nullopt,
                                                       Clock &clock = systemClock());
QCoro::Task<std::optional<Playable>> buildVodPlayable(ProviderContainer &container, Movie film, Clock &clock = systemClock());
QCoro::Task<std::optional<Playable>> buildEpisodePlayable(ProviderContainer &container, Episode episode, Series series,
                                                          Clock &clock = systemClock());
QCoro::Task<std::optional<Playable>> buildCatchupPlayable(ProviderContainer &container, LiveChannel channel,
                                                          EpgProgramme programme);

// Where a history-tracking item starts: the stored position when it is not completed and
// above zero, else zero.
QCoro::Task<std::chrono::microseconds> resolveResumeStart(std::shared_ptr<HistoryRepository> history, Playable playable);

// "S1 E2", or "Episode" without a number; the line adds " · " and the title when there is one.
QString episodeLabelOf(const Episode &episode);
QString episodeLineOf(const Episode &episode);

// Bitrate (kbps) and duration (s) of the last episode built, 0 when absent; last writer wins.
// Only the native-view engine of other platforms sends them.
qint64 lastEpisodeBitrateKbps();
qint64 lastEpisodeDurationSeconds();

} // namespace zv
