#pragma once

#include "core/async/life_guard.h"
#include "core/reactive/provider.h"
#include "data/models/epg_entry.h"
#include "player/playable.h"
#include "state/recording_lines.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>
#include <optional>

namespace zv {

class Clock;
class PlayerScreenController;
class ProviderContainer;

// Asks whether to zap to a channel to record what runs on it now: true for "Change & record".
using PlayerSwitchRecordAsker = std::function<QCoro::Task<bool>(QObject *context, QString title, QString body)>;
extern const Provider<PlayerSwitchRecordAsker> playerSwitchRecordAskerProvider;

// How long the provider's connection gets to close before the recorder opens its own.
inline constexpr std::chrono::milliseconds kRecordAfterEngineStop{600};

// Recording from the full-screen player: recording the channel on screen and stopping it,
// zapping to record another channel, booking and cancelling programmes, and taking the line
// back from another device's recording. Works on its screen's session; after every wait it
// checks that the player is still there and leaves the screen alone when it is not.
// UI thread only.
class PlayerRecording : public QObject
{
    Q_OBJECT

public:
    PlayerRecording(ProviderContainer &ref, PlayerScreenController &screen, Clock &clock);
    ~PlayerRecording() override;

    // Starts or stops the record-now of the channel on screen; presses while one runs are ignored.
    QCoro::Task<void> toggleRecording();
    // Asks, zaps to the zap entry at `index` and records it once it is on screen.
    QCoro::Task<void> switchAndRecord(int index, Playable on);
    // Books the programme on `on` (else the channel on screen), from now when it already began.
    QCoro::Task<void> scheduleEpgRecording(EpgProgramme programme, std::optional<Playable> on = std::nullopt);
    // The booking of the programme on the channel (the channel's name, playlist and lead-in
    // padding decide); none while the bookings are not loaded.
    std::optional<ScheduledRecording> scheduledFor(const EpgProgramme &programme, const Playable &on) const;
    QCoro::Task<void> cancelScheduled(ScheduledRecording booking);
    // Orders the other devices' recorders off the line, waits for it and opens the item again,
    // whether or not the line was reported clear.
    QCoro::Task<void> watchHereOverRecording();

    bool busy() const { return m_recordBusy; }
    // When this player started the running record-now.
    std::optional<qint64> startedAtMs() const { return m_recStartedAt; }

Q_SIGNALS:
    void changed();

private:
    bool mounted() const;
    QCoro::Task<void> startRecording();
    QCoro::Task<void> stopRecording(ActiveRecording running);
    QCoro::Task<void> switchTo(QString url);
    void say(const QString &text);

    ProviderContainer &m_ref;
    PlayerScreenController &m_screen;
    Clock &m_clock;
    LifeGuard m_life;
    bool m_recordBusy = false;
    std::optional<qint64> m_recStartedAt;
};

// The player that is on screen, for the guide's and the strip's record actions; null while none.
extern const SettableProvider<QPointer<PlayerRecording>> mountedPlayerRecordingProvider;

} // namespace zv
