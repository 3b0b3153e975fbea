#pragma once

#include "core/reactive/provider.h"
#include "player/playable.h"
#include "player/player_engine.h"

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

// Where the channel list starts scrolled: the current row about 100 px below the top.
double channelPickerOffset(int current);

} // namespace zv
