#pragma once

#include "data/repositories/zelvonet_repository.h"
#include "data/sources/shared_outcome.h"

#include <QColor>
#include <QCoroTask>
#include <QString>

#include <chrono>
#include <memory>
#include <optional>

namespace zv {

class Clock;

// What the player, the Live tab and the presence module share about provider lines that the
// account's other devices may hold. The questions themselves live with the sync feature.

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

// Another device of the account that uses one of this device's lines.
struct RemotePresence
{
    QString deviceName;
    // What it records, else what it watches.
    QString title;
    // The local playlist on that line.
    QString playlistId;
    // Empty when unknown.
    QString lineKey;
    // The playlist's colour.
    QColor colour;
    std::optional<QString> icon;
    bool recording = false;
    // The matching channel of the cross-device history.
    std::optional<QString> channelId;
    bool adult = false;

    bool operator==(const RemotePresence &) const = default;
};

} // namespace zv
