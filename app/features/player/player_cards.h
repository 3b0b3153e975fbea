#pragma once

#include "player/playable.h"
#include "player/player_engine.h"
#include "state/playlist_health.h"

#include <QList>
#include <QString>

#include <functional>
#include <optional>

namespace zv {

// What the player draws over the video: which status layer shows, the stream error card's
// texts and buttons, the recording badge's time and the preroll's info line. Pure functions of
// plain inputs, so the screen only passes its state in and lays out the answer.

// The status layers, one at a time. `ring` is the centred progress ring; `none` draws nothing.
enum class StatusLayer { none, casting, error, catchupSkip, connecting, reconnecting, preroll, ring };

struct StatusLayerInputs
{
    bool casting = false;
    bool hasError = false;
    bool catchup = false;         // the item plays a catch-up slice
    bool catchupSkipping = false; // a catch-up re-slice is pending
    Duration catchupOrigin{0};    // the open slice's offset from the programme start
    bool sawFirstFrame = false;
    bool live = false;
    bool localFile = false;
    bool playbackBegan = false;
    int reconnectStep = 0; // 0 when not reconnecting
    bool buffering = false;
    bool waitingOnSource = false; // the desktop engine seeks, waits for its cache or buffers
};

// The first layer that applies, from casting down to the buffering ring.
StatusLayer chooseStatusLayer(const StatusLayerInputs &in);

struct ErrorCardInputs
{
    QString code; // PlayerError::code()
    QString message;
    bool live = false;
    bool canZapNext = false; // at least two zap entries and not on the last
    bool deliveryBlocked = false;
    PlaylistHealth health = PlaylistHealth::ok;
    bool unsupported = false; // the picture is too large for this device
    std::optional<QString> takeoverRecording;
    std::optional<QString> takeoverWatcher;
    bool watchHereGiven = false;
    bool recordingFile = false;
    int versionsCount = 0;
    bool versionsGiven = false;
};

// `home` leaves the player like `back`; it is its own value so the view can tell the buttons
// apart.
enum class CardAction { retry, nextChannel, back, home, versions, watchHere };

struct CardButton
{
    QString icon; // a Material icon name
    QString label;
    CardAction action = CardAction::back;
    bool primary = false; // filled, focused when the card is built

    bool operator==(const CardButton &) const = default;
};

struct ErrorCard
{
    bool devicesIcon = false; // another device took the line; otherwise the error icon
    QString title;
    QString message;
    QList<CardButton> buttons; // left to right, the primary one first
};

// A takeover by a recording that the viewer may take the line back from.
bool isRecordingTakeover(const ErrorCardInputs &in);

// The card for an error. `tr` translates a key; texts that are not keys are used as they stand.
ErrorCard streamErrorCard(const ErrorCardInputs &in, const std::function<QString(const QString &key)> &tr);

// "mm:ss" below an hour ("07:05", "59:59"), else "h:mm:ss" ("1:00:00"); negative counts as 0.
QString recordingBadgeTime(Duration elapsed);

// The preroll's info line: "Catch-up", "Show" or "Movie", then the shown subtitle when there
// is one, joined by "  •  ".
QString prerollMeta(const Playable &playable);

} // namespace zv
