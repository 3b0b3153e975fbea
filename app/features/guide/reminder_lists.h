#pragma once

#include "core/async/life_guard.h"
#include "core/reactive/container_bound_controller.h"
#include "state/guide/programme_reminders.h"

#include <QAbstractListModel>
#include <QCoroTask>
#include <QDateTime>
#include <QList>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QtQml/qqmlregistration.h>

#include <memory>

class QQuickItem;

namespace zv {

class ProviderContainer;
class ViewRef;

// The lists of upcoming programme reminders: the Live tab's reminders pane and the favourites
// hub's reminders block. Both read upcomingRemindersProvider through ReminderListState; a row
// cancels its reminder, opens the guide on its channel or shares the channel. UI thread only.

// The texts of one row, fixed when the row is built: nothing re-times them later.
struct ReminderRowTexts
{
    QString title;
    // "Tomorrow · 20:15\nin 2h 5m".
    QString when;
    // Empty without a channel.
    QString channelName;
    // The dialog's line: channel, day, time and countdown joined by " · ".
    QString dialogContent;
    bool operator==(const ReminderRowTexts &) const = default;
};

// The dialog's buttons by text key, in their order: cancel, then guide and sharing for an entry
// with a channel (sharing only where it is available), then close.
QStringList reminderDialogActions(const UpcomingReminder &entry);

// One row per upcoming reminder, in the list's order.
class ReminderRowsModel : public QAbstractListModel
{
    Q_OBJECT
    QML_ANONYMOUS

public:
    enum Role { IdRole = Qt::UserRole + 1, TitleRole, WhenRole, ChannelNameRole, HasChannelRole };

    using QAbstractListModel::QAbstractListModel;

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    void reset(QList<UpcomingReminder> entries, QList<ReminderRowTexts> texts);
    // New texts for the same entries, row by row.
    void retext(QList<ReminderRowTexts> texts);
    const QList<UpcomingReminder> &entries() const { return m_entries; }
    const QList<ReminderRowTexts> &texts() const { return m_texts; }

private:
    QList<UpcomingReminder> m_entries;
    QList<ReminderRowTexts> m_texts;
};

class ReminderListState : public zv::ContainerBoundController
{
    Q_OBJECT
    QML_ELEMENT

    Q_PROPERTY(Status status READ status NOTIFY statusChanged FINAL)
    Q_PROPERTY(zv::ReminderRowsModel *rows READ rows CONSTANT FINAL)
    Q_PROPERTY(int count READ count NOTIFY statusChanged FINAL)
    // On a TV device a row has no cancel button; its dialog cancels.
    Q_PROPERTY(bool tvMode READ tvMode CONSTANT FINAL)
    // The item whose window the row dialog opens over.
    Q_PROPERTY(QQuickItem *view READ view WRITE setView NOTIFY viewChanged FINAL)

public:
    // Loading: nothing to show yet. A list that reloads keeps showing as Rows.
    enum class Status { Loading, Failed, Empty, Rows };
    Q_ENUM(Status)

    explicit ReminderListState(QObject *parent = nullptr);
    ~ReminderListState() override;

    Status status() const { return m_status; }
    ReminderRowsModel *rows() { return &m_rows; }
    int count() const { return m_rows.rowCount(); }
    bool tvMode() const;
    QQuickItem *view() const;
    void setView(QQuickItem *view);

    // The row texts: `start` and `now` are local date-times.
    static ReminderRowTexts rowTexts(const UpcomingReminder &entry, const QDateTime &now);
    // "Today", "Tomorrow" or the English weekday abbreviation, by calendar days, so a day of 23
    // or 25 hours still ends at midnight.
    static QString dayLabel(const QDateTime &start, const QDateTime &now);
    // "in 26m", "in 2h 5m"; a start already passed reads "in 0m".
    static QString countdown(const QDateTime &start, const QDateTime &now);

    // Removes the row's reminder, then refreshes the list; no message either way.
    Q_INVOKABLE void cancel(int row);
    // The row's dialog; the chosen action runs once it has closed.
    Q_INVOKABLE void openDialog(int row);

    QCoro::Task<void> cancelReminder(QString id);
    // What a dialog button does for the entry, by its text key.
    QCoro::Task<void> runDialogAction(UpcomingReminder entry, QString action);

Q_SIGNALS:
    void statusChanged();
    void viewChanged();
    // The Live tab asks for the focus back on its reminders (liveRestoreChannelFocusProvider).
    void restoreFocusRequested();

protected:
    void onAttached(ProviderContainer &container) override;

private:
    void rebuild();
    void apply(const QList<UpcomingReminder> &entries);
    void retext();
    QCoro::Task<void> askDialog(UpcomingReminder entry, ReminderRowTexts texts);
    QDateTime nowLocal() const;

    Status m_status = Status::Loading;
    ReminderRowsModel m_rows;
    QPointer<QQuickItem> m_view;
    bool m_dialogOpen = false;

    std::unique_ptr<ViewRef> m_ref;
    LifeGuard m_life;
};

} // namespace zv
