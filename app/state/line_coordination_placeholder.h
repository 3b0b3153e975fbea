#pragma once

#include "core/reactive/provider.h"
#include "data/repositories/zelvonet_repository.h"
#include "data/sources/shared_outcome.h"

#include <QCoroTask>
#include <QString>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

namespace zv {

class Clock;
class ProviderContainer;

// Coordinating provider lines between the account's devices, as the player and the Live tab
// ask for it, answered neutrally until it is built: the service's line questions go to
// ZelvonetRepository, whose line operations say nobody holds a line.

// A line-busy question asked early (when a channel is chosen), so its answer is often there by
// the time playback starts. Copies share one answer: the screen that started it and the player
// entry it is handed to wait for the same question.
class PendingLineCheck
{
public:
    // An answer later than this counts as none.
    static constexpr std::chrono::seconds kAnswerLimit{3};

    // Starts waiting for `pending` at once, on `clock`, which must outlive the wait.
    PendingLineCheck(QString playlistId, QCoro::Task<LineBusyAnswer> pending, Clock &clock);

    const QString &playlistId() const { return m_playlistId; }
    // Compares trimmed ids.
    bool isFor(const QString &playlistId) const;
    // None when no answer came within kAnswerLimit. Never fails.
    QCoro::Task<std::optional<LineBusyAnswer>> answer() const;
    // When a not-busy answer arrived within the limit, in monotonic microseconds of the clock;
    // none until then.
    std::optional<qint64> freeAnsweredAtMicros() const { return *m_freeAt; }

private:
    QString m_playlistId;
    SharedOutcome m_answer;
    std::shared_ptr<std::optional<qint64>> m_freeAt;
};

// The waits of the service's questions; tests put a FakeClock here.
extern const Provider<Clock *> makerServiceClockProvider;

// Asks the service whether the playlist's line is busy (probing) and returns the pending check.
PendingLineCheck startLineCheck(ProviderContainer &ref, QString playlistId);

// Before a stream opens on a line another device may hold: true when it may go on (the user
// agreed to take the line over, or nobody holds it). Empty (the default): confirmTakeOverLine
// decides itself; tests put their own.
using TakeOverConfirmer = std::function<QCoro::Task<bool>(QString playlistId, std::optional<PendingLineCheck> check)>;
extern const Provider<TakeOverConfirmer> takeOverConfirmerProvider;
// Without a confirmer: awaits the given check when it is for this playlist, else a new one; no
// answer or not busy goes ahead. The take-over dialog does not exist yet, so a busy line also
// goes ahead for now.
QCoro::Task<bool> confirmTakeOverLine(ProviderContainer &ref, QString playlistId, std::optional<PendingLineCheck> check);

// Another device of the account that holds a playlist's line.
struct RemotePresence
{
    QString name;
    bool operator==(const RemotePresence &) const = default;
};
// None: no other device is known while the service is not there.
std::optional<RemotePresence> roomHoldingLine(ProviderContainer &ref, const QString &playlistId);
// Whether another device's presence holds the playlist's line; false while none is known.
bool lineHeldByAnotherRoom(ProviderContainer &ref, const QString &playlistId);

} // namespace zv
