#pragma once

#include "player/web/youtube_player_value.h"

#include <QLoggingCategory>
#include <QString>

#include <optional>
#include <vector>

namespace zv {

// The page's events and what was ignored of them.
Q_DECLARE_LOGGING_CATEGORY(lcYoutubeEvents)

// One event of a page message, read and typed.
struct YoutubeMessageEntry
{
    enum class Kind { ready, state, quality, rate, error, videoState, autoplayBlocked };

    Kind kind = Kind::ready;
    PlayerState state = PlayerState::unknown;
    QString quality;
    double rate = 1.0;
    YoutubeError error = YoutubeError::none;
    YoutubeVideoState videoState;
};

// The page's messages are a few hundred bytes; anything far larger is not its own.
inline constexpr qsizetype kYoutubeMaxMessageLength = 64 * 1024;

// Reads one message the page posted on its channel: a JSON object carrying the player's id and
// nonce and its events in the order written. None when the message is not the page's (too long,
// not a JSON object, another id or nonce). A state that is not an integer is skipped on its own;
// a quality that is not a text, a rate that is not a number or a position report that cannot be
// read ends the message there. "ApiChange", "FullscreenButtonPressed" and unknown keys are not
// events here. Any input is safe.
std::optional<std::vector<YoutubeMessageEntry>> decodeYoutubeMessage(const QString &message, const QString &playerId,
                                                                     const QString &nonce);

} // namespace zv
