#pragma once

#include "core/async/life_guard.h"
#include "core/reactive/container_bound_controller.h"
#include "core/reactive/provider.h"
#include "data/models/epg_entry.h"
#include "data/models/live_channel.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QQuickItem>
#include <QString>
#include <QVariant>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <memory>
#include <optional>

namespace zv {

class ViewRef;

// What the preview pane shows under its frame: the previewed channel's programme on air with
// its time left and progress, and the programmes to come, each with a small dialog to set or
// cancel a reminder (and, where the recorder offers it, to book a recording). UI thread only.

// "0m" for none or less; "45s", "12m", "2h", "1h 5m".
QString compactDurationText(std::optional<qint64> seconds);

// The programmes that start after `nowMs`, in list order, at most 300.
QList<EpgProgramme> upcomingPreviewProgrammes(const QList<EpgProgramme> &programmes, qint64 nowMs);

// The question shown for one programme, and the answer: "remind", "record" or empty (closed).
struct ProgrammeActionsAsk
{
    QString title;
    QString content;
    QString remindKey; // "remind_me", or "cancel_reminder" when one is set
    QString recordKey; // "record_short", "cancel_recording" when booked, empty when not offered
};
using ProgrammeActionsAsker = std::function<QCoro::Task<QString>(QObject *context, ProgrammeActionsAsk ask)>;
extern const Provider<ProgrammeActionsAsker> programmeActionsAskerProvider;

// Sets the reminder of a channel's programme, or, when one exists under either id, removes the
// rows of both ids. True when a reminder is set now.
QCoro::Task<bool> togglePreviewReminder(ProviderContainer &container, LiveChannel channel, EpgProgramme programme);
// Whether a reminder of the programme exists under the scoped or the older id.
QCoro::Task<bool> previewReminderExists(ProviderContainer &container, LiveChannel channel, EpgProgramme programme);

// The block's state: the channel it follows, now and next, and the schedule's rows.
class PreviewInfoState : public zv::ContainerBoundController
{
    Q_OBJECT
    QML_ELEMENT

    Q_PROPERTY(QVariant channel READ channel WRITE setChannel NOTIFY inputsChanged FINAL)
    // When set, followed instead of `channel`.
    Q_PROPERTY(QVariant browsedChannel READ browsedChannel WRITE setBrowsedChannel NOTIFY inputsChanged FINAL)
    Q_PROPERTY(QQuickItem *view READ view WRITE setView NOTIFY inputsChanged FINAL)

    Q_PROPERTY(QString channelName READ channelName NOTIFY infoChanged FINAL)
    // The followed channel's identity: a new one resets the schedule's cursor.
    Q_PROPERTY(QString channelIdentity READ channelIdentity NOTIFY infoChanged FINAL)
    Q_PROPERTY(bool hasNow READ hasNow NOTIFY infoChanged FINAL)
    Q_PROPERTY(QString nowTitle READ nowTitle NOTIFY infoChanged FINAL)
    // "12m left"; empty without a programme on air.
    Q_PROPERTY(QString remainingText READ remainingText NOTIFY infoChanged FINAL)
    // 0 to 1; below 0 when not known.
    Q_PROPERTY(double progress READ progress NOTIFY infoChanged FINAL)
    Q_PROPERTY(bool guideUnavailable READ guideUnavailable NOTIFY infoChanged FINAL)
    // One map per programme to come: {start: clock text, title}.
    Q_PROPERTY(QVariantList scheduleRows READ scheduleRows NOTIFY infoChanged FINAL)

public:
    explicit PreviewInfoState(QObject *parent = nullptr);
    ~PreviewInfoState() override;

    QVariant channel() const { return m_channel; }
    void setChannel(const QVariant &channel);
    QVariant browsedChannel() const { return m_browsed; }
    void setBrowsedChannel(const QVariant &channel);
    QQuickItem *view() const { return m_view; }
    void setView(QQuickItem *view);

    QString channelName() const;
    QString channelIdentity() const;
    bool hasNow() const { return m_now.has_value(); }
    QString nowTitle() const { return m_now ? m_now->title() : QString(); }
    QString remainingText() const { return m_remainingText; }
    double progress() const { return m_progress; }
    bool guideUnavailable() const { return !m_now && m_upcoming.isEmpty(); }
    QVariantList scheduleRows() const { return m_rows; }

    // The channel's guide page.
    Q_INVOKABLE void openChannelEpg();
    // The actions dialog of row `index`; the actionsClosed signal follows when it closes.
    Q_INVOKABLE void openActions(int index);
    Q_INVOKABLE void restoreChannelFocus();

    // The whole of one programme's actions; completes once its toggle has run.
    QCoro::Task<void> runActions(int index);

Q_SIGNALS:
    void inputsChanged();
    void infoChanged();
    void actionsClosed();
    // A short notice to show.
    void notice(const QString &text);

protected:
    void onAttached(ProviderContainer &container) override;

private:
    void setChannelInput(QVariant &slot, const QVariant &channel);
    void rebind();
    void rebuild();
    std::optional<LiveChannel> followed() const;
    QObject *dialogContext();

    QVariant m_channel;
    QVariant m_browsed;
    QPointer<QQuickItem> m_view;

    std::optional<LiveChannel> m_shown;
    std::optional<EpgProgramme> m_now;
    QList<EpgProgramme> m_upcoming;
    QString m_remainingText;
    double m_progress = -1;
    QVariantList m_rows;
    bool m_busy = false;

    std::unique_ptr<ViewRef> m_ref;
    LifeGuard m_life;
};

// The schedule list's cursor and scroll rules, apart from any view: rows of `rowHeight`, a box
// of `visibleRows` of them, the cursor kept on screen by jumps.
class PreviewScheduleState : public QObject
{
    Q_OBJECT
    QML_ELEMENT

    Q_PROPERTY(bool compact READ compact WRITE setCompact NOTIFY layoutChanged FINAL)
    Q_PROPERTY(int rowCount READ rowCount WRITE setRowCount NOTIFY rowsChanged FINAL)
    // A new key (the channel's identity) resets the cursor and the scroll.
    Q_PROPERTY(QString key READ key WRITE setKey NOTIFY rowsChanged FINAL)
    Q_PROPERTY(int rowHeight READ rowHeight NOTIFY layoutChanged FINAL)
    Q_PROPERTY(int visibleRows READ visibleRows NOTIFY layoutChanged FINAL)
    Q_PROPERTY(int cursor READ cursor NOTIFY cursorChanged FINAL)
    Q_PROPERTY(double offset READ offset NOTIFY cursorChanged FINAL)

public:
    using QObject::QObject;

    bool compact() const { return m_compact; }
    void setCompact(bool compact);
    int rowCount() const { return m_rowCount; }
    void setRowCount(int count);
    QString key() const { return m_key; }
    void setKey(const QString &key);
    int rowHeight() const { return m_compact ? 20 : 22; }
    int visibleRows() const { return m_compact ? 3 : 5; }
    int cursor() const { return m_cursor; }
    double offset() const { return m_offset; }

    // False on the last row (nothing moves); the key is used either way.
    Q_INVOKABLE bool down();
    // False on the first row: focus goes up to the pill.
    Q_INVOKABLE bool up();
    // A click on a row.
    Q_INVOKABLE void moveTo(int row);
    // Keeps the cursor row inside the box.
    Q_INVOKABLE void reveal();

Q_SIGNALS:
    void layoutChanged();
    void rowsChanged();
    void cursorChanged();

private:
    double maxOffset() const;
    void setCursorAndOffset(int cursor, double offset);

    bool m_compact = false;
    int m_rowCount = 0;
    QString m_key;
    int m_cursor = 0;
    double m_offset = 0;
};

} // namespace zv
