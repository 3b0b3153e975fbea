#pragma once

#include "core/async/life_guard.h"
#include "core/reactive/container_bound_controller.h"
#include "state/recording_lines.h"

#include <QDateTime>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <memory>
#include <optional>

namespace zv {

class Clock;
class ViewRef;

// The rules of the schedule sheet, apart so they can be checked one by one.

// The next five-minute mark strictly after the minute of `now` (14:37:50 gives 14:40, 14:40:10
// gives 14:45), in local time.
QDateTime scheduleSheetFirstStart(const QDateTime &now);
// "07:05": hour and minute of the local time, 24-hour form whatever the clock setting.
QString scheduleSheetClock(const QDateTime &at);
// "15m", "1h", "1h 30m".
QString scheduleSheetLengthLabel(int minutes);
// "95min" under 120 whole minutes (with the translated "min"), else "3h".
QString scheduleSheetCapacityLabel(qint64 capacitySeconds, const std::function<QString(const QString &)> &translate);
// The preset lengths in minutes, without those longer than a known capacity.
QList<int> scheduleSheetPresets(std::optional<qint64> capacitySeconds);
// The length a known capacity shorter than `minutes` cuts it to (whole five minutes); none when
// nothing is to change, or when what is left would be under five minutes.
std::optional<int> scheduleSheetTrim(std::optional<qint64> capacitySeconds, int minutes);
// The first booking (in list order) whose window meets [startMs, endMs); touching at an edge
// is no overlap.
std::optional<ScheduledRecording> scheduleSheetFirstOverlap(const QList<ScheduledRecording> &bookings, qint64 startMs,
                                                            qint64 endMs);

// What the schedule sheet shows and does for one channel: a start in five-minute steps, today
// or tomorrow, a preset or custom length, the storage and overlap notes and the Schedule button.
// Rebuilt when the storage target, the exactness answer or the bookings change, and after every
// button. Nothing of it is stored; closing the sheet books nothing. UI thread only.
class ScheduleSheetController : public zv::ContainerBoundController
{
    Q_OBJECT
    QML_ELEMENT

    // The booking's title (the channel's name), shown as plain text.
    Q_PROPERTY(QString title READ title WRITE setTitle NOTIFY configChanged FINAL)
    // Whether the sheet is on screen: trimming and the follow-ups of a booking wait for it.
    Q_PROPERTY(bool shown READ shown WRITE setShown NOTIFY shownChanged FINAL)

    Q_PROPERTY(QString startLabel READ startLabel NOTIFY changed FINAL)
    Q_PROPERTY(bool tomorrow READ tomorrow NOTIFY changed FINAL)
    Q_PROPERTY(bool past READ past NOTIFY changed FINAL)
    Q_PROPERTY(int durationMinutes READ durationMinutes NOTIFY changed FINAL)
    Q_PROPERTY(bool custom READ custom NOTIFY changed FINAL)
    // The preset lengths shown, in minutes; changes only with the room, so the chips stay.
    Q_PROPERTY(QVariantList presets READ presets NOTIFY presetsChanged FINAL)
    Q_PROPERTY(QString endLabel READ endLabel NOTIFY changed FINAL)
    Q_PROPERTY(QString durationLabel READ durationLabel NOTIFY changed FINAL)
    Q_PROPERTY(bool canShorten READ canShorten NOTIFY changed FINAL)
    Q_PROPERTY(bool canLengthen READ canLengthen NOTIFY changed FINAL)
    // The storage note: its text, its icon and whether it warns.
    Q_PROPERTY(QString storageText READ storageText NOTIFY changed FINAL)
    Q_PROPERTY(QString storageIcon READ storageIcon NOTIFY changed FINAL)
    Q_PROPERTY(bool storageWarning READ storageWarning NOTIFY changed FINAL)
    // "" without an overlap.
    Q_PROPERTY(QString overlapText READ overlapText NOTIFY changed FINAL)
    Q_PROPERTY(bool inexact READ inexact NOTIFY changed FINAL)
    Q_PROPERTY(QString desktopNote READ desktopNote CONSTANT FINAL)
    // Schedule would submit: not past, a target, room for five minutes.
    Q_PROPERTY(bool schedulable READ schedulable NOTIFY changed FINAL)
    Q_PROPERTY(bool busy READ busy NOTIFY changed FINAL)
    // The length a trim after the next frame sets; 0 for none.
    Q_PROPERTY(int pendingTrim READ pendingTrim NOTIFY changed FINAL)

public:
    struct Booking
    {
        QString title;
        QString url;
        QString channelId;
        QString playlistId;
        bool isAdult = false;
    };

    explicit ScheduleSheetController(QObject *parent = nullptr);
    ~ScheduleSheetController() override;

    // Before attach: what is booked, and where follow-ups (the snack) show.
    void configure(Booking booking, QObject *context);

    QString title() const { return m_booking.title; }
    void setTitle(const QString &title);
    bool shown() const { return m_shown; }
    void setShown(bool shown);

    QDateTime start() const { return m_start; }
    QString startLabel() const;
    bool tomorrow() const;
    bool past() const;
    int durationMinutes() const { return m_minutes; }
    bool custom() const { return m_custom; }
    QVariantList presets() const;
    QList<int> presetMinutes() const;
    QString endLabel() const;
    QString durationLabel() const;
    bool canShorten() const { return m_minutes > 5; }
    bool canLengthen() const;
    QString storageText() const;
    QString storageIcon() const;
    bool storageWarning() const;
    QString overlapText() const;
    bool inexact() const { return !m_exact; }
    QString desktopNote() const;
    bool schedulable() const;
    bool busy() const { return m_busy; }
    int pendingTrim() const;

    // "15m", "1h 30m".
    Q_INVOKABLE QString lengthLabel(int minutes) const;

    Q_INVOKABLE void earlier();
    Q_INVOKABLE void later();
    Q_INVOKABLE void toggleDay();
    Q_INVOKABLE void choosePreset(int minutes);
    Q_INVOKABLE void chooseCustom();
    Q_INVOKABLE void shorten();
    Q_INVOKABLE void lengthen();
    // Sets the pending trim; QML calls it after the frame that showed the untrimmed length.
    Q_INVOKABLE void applyTrim();
    // Books once: a press while busy, past, without a target or without room does nothing.
    Q_INVOKABLE void submit();
    // The whole submit; completes once booked and followed up.
    QCoro::Task<void> runSubmit();

Q_SIGNALS:
    void configChanged();
    void shownChanged();
    void changed();
    void presetsChanged();
    // The booking is done and the sheet should close; emitted once.
    void closeRequested();

protected:
    void onAttached(ProviderContainer &container) override;

private:
    std::optional<qint64> capacity() const;
    bool spaceNone() const;
    QDateTime now() const;
    void touch();

    Booking m_booking;
    QPointer<QObject> m_context;
    std::unique_ptr<ViewRef> m_ref;
    Clock *m_clock = nullptr;
    LifeGuard m_life;

    QDateTime m_start;
    int m_minutes = 30;
    bool m_custom = false;
    bool m_busy = false;
    bool m_shown = false;

    std::optional<ScheduleTarget> m_target;
    bool m_exact = true;
    QList<ScheduledRecording> m_bookings;
    QList<int> m_shownPresets;
};

} // namespace zv
