#pragma once

#include "core/reactive/provider.h"
#include "features/detail/detail_routes.h"
#include "features/friends/friends_routes.h"
#include "features/shell/shell_routes.h"
#include "player/playable.h"
#include "player/player_engine.h"
#include "state/catalog/other_versions.h"

#include <QCoroTask>
#include <QList>

#include <functional>
#include <optional>

class QObject;

namespace zv {

// What the viewer picked in the audio and subtitle sheet.
struct TrackChoice
{
    enum class Kind { audio, subtitleOff, subtitle };
    Kind kind = Kind::audio;
    int index = -1; // into the list of that kind
};

// The sheets the player opens over itself, replaceable in tests. Each completes when its sheet
// has closed: with the pick, or none when it was dismissed.
struct PlayerSheets
{
    // The zap list: the chosen row's index.
    std::function<QCoro::Task<std::optional<int>>(QObject *context, QList<Playable> channels, int current)> pickChannel;
    std::function<QCoro::Task<std::optional<TrackChoice>>(QObject *context, QList<AudioTrackInfo> audio,
                                                          QList<SubtitleTrackInfo> subtitles)>
        pickTrack;
};
extern const Provider<PlayerSheets> playerSheetsProvider;

// Where the player sends the viewer on: the other versions of a title that cannot be played and
// the detail page of the one picked, and the share sheet. Replaceable in tests.
struct PlayerShareAndVersions
{
    // Completes with the version picked, or none.
    std::function<QCoro::Task<std::optional<TitleVersion>>(QObject *context, QList<TitleVersion> versions)> pickVersion;
    // Open the page; complete when it has been closed.
    std::function<QCoro::Task<void>(QObject *context, MovieDetailArgs args)> openMovieDetail;
    std::function<QCoro::Task<void>(QObject *context, SeriesDetailArgs args)> openSeriesDetail;
    std::function<QCoro::Task<void>(QObject *context, ProviderContainer &container, ShareableContent content)> shareToFriend;
};
extern const Provider<PlayerShareAndVersions> playerShareAndVersionsProvider;

// Where the channel list starts scrolled: the current row about 100 px below the top.
double channelPickerOffset(int current);

} // namespace zv
