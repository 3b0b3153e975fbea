#pragma once

#include "core/async/clock_timer.h"
#include "core/async/life_guard.h"
#include "core/reactive/provider.h"
#include "data/models/live_channel.h"
#include "features/shell/shell_popup_state.h"
#include "state/recording_lines.h"

#include <QCoroTask>
#include <QObject>
#include <QSet>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <chrono>
#include <functional>
#include <optional>

namespace zv {

class Clock;
class DueReminders;
class ProviderContainer;

// One recording-soon pop-up while it is asked: what it shows and how it ended.
class RecordingSoonPopupState : public ShellPopupState
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the shell")
    Q_PROPERTY(bool offersShare READ offersShare CONSTANT FINAL)

public:
    enum class Choice { dismiss, viewNow, share };

    RecordingSoonPopupState(QString title, std::optional<LiveChannel> channel, bool canShare, QObject *parent = nullptr);

    // Only with a channel.
    bool offersShare() const { return m_offersShare; }
    Choice choice() const { return m_choice; }

    // "view_now", "share" or anything else for dismiss; the first two only where offered.
    Q_INVOKABLE void choose(const QString &choice);
    void finish(Choice choice);

private:
    bool m_offersShare = false;
    Choice m_choice = Choice::dismiss;
};

// Shows the pop-up over the window of `context` and completes once it has closed (the state
// then holds the choice). The default is RecordingSoonPopup.qml; tests script their own.
using RecordingSoonPopupAsker = std::function<QCoro::Task<void>(QObject *context, RecordingSoonPopupState *popup)>;
extern const Provider<RecordingSoonPopupAsker> recordingSoonPopupAskerProvider;

// The shell's warning shortly before a booked recording starts, since it may take the line the
// user watches on. One timer at a time, for the earliest booking not yet warned about; each
// booking is warned about once at most, even when its pop-up could not show. Owned by the
// shell's state: destroying it is the shell going, which every continuation checks. UI thread
// only.
class RecordingSoon
{
public:
    static constexpr std::chrono::seconds leadTime{45};
    static constexpr std::chrono::seconds popupShownFor{45};

    // `context` gives the screen pop-ups and players are shown over; no recording-soon pop-up
    // opens while one of `reminders` is open.
    RecordingSoon(ProviderContainer &container, Clock &clock, std::function<QObject *()> context, const DueReminders &reminders);
    ~RecordingSoon();
    RecordingSoon(const RecordingSoon &) = delete;
    RecordingSoon &operator=(const RecordingSoon &) = delete;

    // Reads the schedule and replaces the pending timer with one for the next booking;
    // completes once the timer is set (or none is). Never throws.
    QCoro::Task<void> armRecordingSoon();
    // Drops the pending timer, and the timer of a reading still under way.
    void cancelRecordingSoon();
    bool timerPending() const { return m_timer.isActive(); }
    // True from the moment a pop-up is asked for until it has closed.
    bool popupOpen() const { return m_popupOpen; }

private:
    QCoro::Task<void> arm(quint64 generation);
    QCoro::Task<void> showRecordingSoonPopup(ScheduledRecording recording);
    QCoro::Task<std::optional<LiveChannel>> resolveChannel(ScheduledRecording recording);

    ProviderContainer &m_container;
    Clock &m_clock;
    std::function<QObject *()> m_context;
    const DueReminders &m_reminders;
    ClockTimer m_timer;
    QSet<qint64> m_warned;
    // Bumped by every arm and cancel, so a reading that a later one overtook arms nothing.
    quint64 m_generation = 0;
    bool m_popupOpen = false;
    LifeGuard m_life;
};

} // namespace zv
