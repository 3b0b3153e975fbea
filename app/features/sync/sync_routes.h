#pragma once

#include "core/reactive/provider.h"
#include "state/line_check.h"

#include <QCoroTask>
#include <QString>
#include <QUrl>

#include <functional>
#include <optional>

class QObject;

namespace zv {

class ProviderContainer;
class ViewRef;

// The cross-device sync as the other features reach it.

// The "Link another device" page (LinkedDevicesScreen), pushed with no properties.
QUrl linkedDevicesScreenUrl();

// Provider lines the account's other devices hold (remote_presence.h has the rest).

// Asks the service whether the playlist's line is busy (probing) and returns the pending check.
PendingLineCheck startLineCheck(ProviderContainer &ref, QString playlistId);

// Before a stream opens on a line another device may hold: true to go on (nobody holds it, the
// service did not answer in time, or the user chose to take it over), false to stay. `context`
// stands for the calling screen: once it is gone (a QQuickItem also once it has left its
// window) or `ref` is disposed, the answer is false. `check` is used when it is for this
// playlist; otherwise a new one is asked.
QCoro::Task<bool> confirmTakeOverLine(QObject *context, ProviderContainer &ref, QString playlistId,
                                      std::optional<PendingLineCheck> check);

// Stands in for confirmTakeOverLine as a whole when set; empty by default. Tests of the
// screens that play put their own answer here.
using TakeOverConfirmer = std::function<QCoro::Task<bool>(QString playlistId, std::optional<PendingLineCheck> check)>;
extern const Provider<TakeOverConfirmer> takeOverConfirmerProvider;

// The first other device on the playlist's line, or none. Watches the presence list and the
// local line keys, so the caller's rebuild runs again when either changes; while it is watched
// the device list is read every 15 s.
std::optional<RemotePresence> roomHoldingLine(const ViewRef &ref, const QString &playlistId);
// Whether another device holds the playlist's line, from the current presence list: false
// while none is known; with presences, true also for a playlist whose line key is unknown.
bool lineHeldByAnotherRoom(ProviderContainer &ref, const QString &playlistId);

} // namespace zv
