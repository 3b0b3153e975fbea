#pragma once

#include "core/reactive/provider.h"
#include "data/database/db_rows.h"
#include "data/models/linked_device.h"
#include "features/sync/sync_routes.h"
#include "state/cross_device_history.h"

#include <QColor>
#include <QCoroTask>
#include <QList>
#include <QString>
#include <QStringList>

#include <chrono>
#include <functional>
#include <optional>

class QObject;

namespace zv {

class ProviderContainer;

// Which of this device's provider lines the account's other devices hold, from the device
// list the service keeps (their last heartbeats), and the question asked before a stream opens
// on such a line. UI thread only.

// One playlist's line key.
struct LocalLineKey
{
    QString playlistId;
    QString lineKey;
    bool operator==(const LocalLineKey &) const = default;
};
// In the order of the playlists; only playlists whose key is known and non-empty.
using LocalLineKeys = QList<LocalLineKey>;
// The key of the playlist (trimmed id), or none.
std::optional<QString> lineKeyOfPlaylist(const LocalLineKeys &keys, const QString &playlistId);

// Follows the playlists.
extern const AsyncProvider<LocalLineKeys> localLineKeysProvider;

// The device list is read again this long after each read ended, while someone listens.
inline constexpr std::chrono::seconds kPresencePollEvery{15};

// The other devices on this device's lines: recording ones first, then by device name. Empty
// while the device is not linked or when a read fails. Lives only while listened to.
// A stream-fed holder: each read replaces the list.
extern const AsyncProvider<QList<RemotePresence>> remotePresenceProvider;

// What the presence list is made of besides the device list, so it can be built without a
// service.
struct PresenceLookups
{
    std::function<int(const QString &playlistId)> colourIndex;
    std::function<std::optional<QString>(const QString &playlistId)> icon;
    // How many devices a line allows at once.
    std::function<int(const QString &playlistId)> lineLimit;
};
// The presences of `devices` on the local lines, grouped by line, kept only where a line is
// full, and sorted. Pure.
QList<RemotePresence> presencesFrom(const QList<LinkedDevice> &devices, const LocalLineKeys &keys,
                                    const QList<RemoteHistoryRow> &history, const PresenceLookups &lookups);
// The colour of a palette index (0 to 11; others wrap).
QColor presenceColour(int colourIndex);

// The presences on the playlist's line, from the current values.
QList<RemotePresence> remoteHoldersOfLine(ProviderContainer &ref, const QString &playlistId);
// The playlists no presence holds, in their order; every playlist while there are none.
QList<Playlist> uncontendedPlaylists(ProviderContainer &ref);

// The title as the take-over question shows it: as it is for a recording or a known channel,
// else in its display form.
QString takeOverShownTitle(const RemotePresence &holder);
// "<name> is watching <title> on this playlist.", or without the title when it is hidden or
// empty; "recording" for a recording.
QString takeOverLineMessage(const QString &deviceName, bool titleHidden, bool recording, const QString &shownTitle);

// What TakeOverLineDialog shows.
struct TakeOverPrompt
{
    QString title;
    QString message;
    QString hint;
    // "Free right now: …", or empty when no other playlist is free.
    QString freeNow;
    // The holder's playlist icon; empty for none.
    QString icon;
    QColor colour;
    // The holder records: taking over is destructive.
    bool danger = false;
    bool operator==(const TakeOverPrompt &) const = default;
};
// At most this many free playlists are named.
inline constexpr int kTakeOverAlternatives = 4;
TakeOverPrompt takeOverPrompt(const RemotePresence &holder, bool titleHidden, const QStringList &alternatives);

// Asks the take-over question; true: take it over. The default shows TakeOverLineDialog over
// the window of `context`; tests answer it themselves.
using TakeOverDialog = std::function<QCoro::Task<bool>(QObject *context, TakeOverPrompt prompt)>;
extern const Provider<TakeOverDialog> takeOverDialogProvider;
// "Choose another", Escape, Back, a press outside, the window closing or `context` going away
// all answer false.
QCoro::Task<bool> showTakeOverLineDialog(QObject *context, TakeOverPrompt prompt);

} // namespace zv
