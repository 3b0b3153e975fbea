#pragma once

#include "core/async/life_guard.h"
#include "core/reactive/provider.h"
#include "data/database/db_rows.h"
#include "data/models/live_channel.h"
#include "features/shell/shell_popup_state.h"
#include "state/hidden_content_sets.h"

#include <QCoroTask>
#include <QList>
#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

namespace zv {

class AppDatabase;
class Clock;
class ProviderContainer;

// Programme reminders that have come due, as the navigation shell announces them: each pass
// deletes the due rows it takes before it shows anything, so a reminder is announced at most
// once, then shows one pop-up after another. UI thread only.

// A reminder at most this late still fires; a later one is deleted without a word.
inline constexpr qint64 reminderLateLimitSeconds = 1'800;

// What a pass does with its due rows: `consume` are deleted, `fire` announced. Every row of
// `fire` is in `consume`; both keep the input's order.
struct ReminderTriage
{
    QList<Reminder> consume;
    QList<Reminder> fire;
    bool operator==(const ReminderTriage &) const = default;
};

// Too late: consume only. Else a hidden channel (or category) keeps its row for a later pass;
// any other row is consumed and fired.
QCoro::Task<ReminderTriage> triageDueReminders(std::shared_ptr<AppDatabase> db, QList<Reminder> due,
                                               HiddenByPlaylist hiddenCategories, HiddenByPlaylist hiddenChannels,
                                               qint64 nowSeconds, QString playlistId);

// One reminder pop-up while it is asked: what it shows and how it ended.
class ReminderPopupState : public ShellPopupState
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the shell")
    // Empty when the channel is not known.
    Q_PROPERTY(QString channelName READ channelName CONSTANT FINAL)
    Q_PROPERTY(bool offersRecord READ offersRecord CONSTANT FINAL)

public:
    enum class Choice { dismiss, watch, record };

    ReminderPopupState(QString title, std::optional<LiveChannel> channel, bool canRecord, QObject *parent = nullptr);

    QString channelName() const { return channel() ? channel()->name() : QString(); }
    // Only with a channel.
    bool offersRecord() const { return m_offersRecord; }
    Choice choice() const { return m_choice; }

    // "watch", "record" or anything else for dismiss; watch and record only where offered.
    Q_INVOKABLE void choose(const QString &choice);
    void finish(Choice choice);

private:
    bool m_offersRecord = false;
    Choice m_choice = Choice::dismiss;
};

// Shows the pop-up over the window of `context` and completes once it has closed (the state
// then holds the choice). The default is ReminderPopup.qml; tests script their own.
using ReminderPopupAsker = std::function<QCoro::Task<void>(QObject *context, ReminderPopupState *popup)>;
extern const Provider<ReminderPopupAsker> reminderPopupAskerProvider;

// Asks whether to record the reminder's channel now: true only when the user chose Record. The
// default is ConfirmRecordDialog.qml with Cancel focused first.
using ReminderRecordConfirmer = std::function<QCoro::Task<bool>(QObject *context, QString title, QString body)>;
extern const Provider<ReminderRecordConfirmer> reminderRecordConfirmerProvider;

// The shell's reminder passes, owned by the shell's state: destroying it is the shell going,
// which every continuation checks before it touches anything.
class DueReminders
{
public:
    static constexpr std::chrono::seconds popupShownFor{45};
    // The Live preview's hold on the line is let go before recording starts.
    static constexpr std::chrono::milliseconds recordAfterPreviewStop{600};

    // `context` gives the screen popups, players and notices are shown over.
    DueReminders(ProviderContainer &container, Clock &clock, std::function<QObject *()> context);
    ~DueReminders();
    DueReminders(const DueReminders &) = delete;
    DueReminders &operator=(const DueReminders &) = delete;

    // Starts one pass on its own; nothing while a pop-up is open or another pass runs.
    void check();
    // True from the moment a pop-up is asked for until it has closed.
    bool popupOpen() const { return m_popupOpen; }

private:
    QCoro::Task<void> runPass();
    QCoro::Task<void> pass();
    QCoro::Task<std::optional<LiveChannel>> resolveChannel(QString playlistId, QString channelId);
    QCoro::Task<bool> passesAdultGate(LiveChannel channel);
    QCoro::Task<void> showPopup(QString title, std::optional<LiveChannel> channel);
    QCoro::Task<void> watch(LiveChannel channel);
    QCoro::Task<void> record(LiveChannel channel);
    void notice(const QString &key);

    ProviderContainer &m_container;
    Clock &m_clock;
    std::function<QObject *()> m_context;
    LifeGuard m_life;
    bool m_popupOpen = false;
    bool m_passRuns = false;
};

} // namespace zv
