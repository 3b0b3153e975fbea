#pragma once

#include "core/reactive/provider.h"
#include "state/recording_lines.h"

#include <QCoroTask>
#include <QList>
#include <QString>

#include <optional>

namespace zv {

class Clock;
class ProviderContainer;

// Who uses a provider line. The order is the arbiter's rank, best first.
enum class LineUser { recording, playback, preview };

// "recording", "playback" or "preview", as the log lines name them.
QString lineUserName(LineUser user);

// One local use of a provider line.
struct LineUse
{
    QString playlistId; // empty when unknown
    LineUser user = LineUser::recording;
    std::optional<QString> label; // channel or recording title, shown to the user
    std::optional<qint64> recordingId;
    // The local timeshift relay of a running record-now recording.
    std::optional<QString> relayUrl;
    std::optional<QString> channelKey; // the channel's stream id

    bool operator==(const LineUse &) const = default;
};

// Whether one more stream may open on a playlist's line now.
struct LineAnswer
{
    int limit = 1;
    // The recordings that occupy the line.
    QList<LineUse> uses;
    bool free = false;
    // The relay of a recording that already carries the asked channel: play that instead.
    std::optional<QString> relayUrl;

    std::optional<LineUse> firstRecording() const;
    // The non-empty labels for messages: "A", "A & B", "A, B & C".
    QString names() const;

    bool operator==(const LineAnswer &) const = default;
};

// "Now" of the schedule windows; tests put a fake clock here.
extern const Provider<Clock *> lineClockProvider;
// The full-screen player's use, set and cleared by the player entry.
extern const SettableProvider<std::optional<LineUse>> playerLineUseProvider;
// The live preview's use, set by the Live tab when a preview starts.
extern const SettableProvider<std::optional<LineUse>> previewLineUseProvider;

// The queries below only read the state they are given (they never watch it). Only
// recordings count against a line's limit; the player and the preview are listed, not counted.

// The uses of now: running record-now recordings, running scheduled ones (a schedule not yet
// loaded counts as empty), the player's and the preview's.
QList<LineUse> currentLineUses(ProviderContainer &state);

// Record-now recordings in list order, then the running scheduled recordings that are not
// also running as record-now, then the player's use, then the preview's. Pure.
QList<LineUse> lineUsesOf(const std::optional<LineUse> &player, const std::optional<LineUse> &preview,
                          const QList<ActiveRecording> &recordNow, const QList<ScheduledRecording> &scheduled, qint64 nowMs);

// The scheduled recordings whose window holds `nowMs`, in list order. Pure.
QList<ScheduledRecording> runningScheduledAllIn(const QList<ScheduledRecording> &scheduled, qint64 nowMs);

// The line's answer for a channel (its stream or content id, and its name) of a playlist. A
// public (URL-scope) playlist has no limit. Waits for the public test when it is not known
// yet; fails only with HolderDisposedError when the state goes away meanwhile.
QCoro::Task<LineAnswer> askLine(ProviderContainer &state, QString channelKey, QString name, QString playlistId);

// Forms for building views: from values already known, never waiting. A public test that has
// not answered yet counts as not public.
QList<LineUse> recordingsOnLineSync(ProviderContainer &state, const QString &playlistId);
bool lineBusySync(ProviderContainer &state, const QString &channelKey, const QString &name, const QString &playlistId);
int lineLimitSync(ProviderContainer &state, const QString &playlistId);

} // namespace zv
