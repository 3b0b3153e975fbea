#pragma once

#include "core/async/life_guard.h"
#include "core/reactive/container_bound_controller.h"
#include "data/models/epg_entry.h"
#include "data/models/live_channel.h"
#include "state/recording_lines.h"

#include <QAbstractListModel>
#include <QCoroTask>
#include <QDateTime>
#include <QList>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <memory>
#include <optional>

class QQuickItem;

namespace zv {

class ClockTimer;
class GuideStatusLine;
class ProgrammeActions;
class ProviderContainer;
class ViewRef;

// The schedule page of one live channel, a day at a time for today and the next six days, driven
// by one focus item and a pane: watch the programme on air, remind, record, stop, schedule and
// cancel. UI thread only.

inline constexpr int channelEpgRowHeight = 56;
inline constexpr int channelEpgTabStride = 118;

// One programme row as the page draws it.
struct ChannelEpgRow
{
    EpgProgramme programme;
    QString startTime;
    QString timeRange; // "20:00 – 21:00"
    QString description; // trimmed
    bool onAir = false;
    bool past = false;
    bool scheduled = false; // the red dot: booked and not on air
    bool reminded = false;  // the bell: upcoming and its slot is held
    double progress = 0;    // on air: the elapsed fraction
};

// Elapsed whole seconds over the length in whole seconds, clamped to 0..1; 0 for no length.
double channelEpgProgress(const EpgProgramme &programme, qint64 nowSeconds);

class ChannelEpgRowsModel : public QAbstractListModel
{
    Q_OBJECT
    QML_ANONYMOUS

public:
    enum Role { StartTimeRole = Qt::UserRole + 1, TitleRole, DescriptionRole, TimeRangeRole, OnAirRole, PastRole,
                ScheduledRole, RemindedRole, ProgressRole };

    using QAbstractListModel::QAbstractListModel;

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    // The same programmes in the same order only change their rows; anything else resets.
    void setRows(QList<ChannelEpgRow> rows);
    const QList<ChannelEpgRow> &rows() const { return m_rows; }

private:
    QList<ChannelEpgRow> m_rows;
};

class ChannelEpgController : public zv::ContainerBoundController
{
    Q_OBJECT
    QML_ELEMENT

    Q_PROPERTY(QVariant channel READ channelVariant WRITE setChannelVariant NOTIFY channelChanged FINAL)
    // The page, which the player and notices open over.
    Q_PROPERTY(QQuickItem *view READ view WRITE setView NOTIFY viewChanged FINAL)

    Q_PROPERTY(QString pane READ paneText NOTIFY stateChanged FINAL)
    Q_PROPERTY(int day READ day NOTIFY stateChanged FINAL)
    Q_PROPERTY(int cursor READ cursor NOTIFY stateChanged FINAL)
    Q_PROPERTY(int action READ action NOTIFY stateChanged FINAL)
    Q_PROPERTY(QString notice READ notice NOTIFY noticeChanged FINAL)

    Q_PROPERTY(QString channelName READ channelName NOTIFY channelChanged FINAL)
    // The stream icon when it is an http or https address, else "".
    Q_PROPERTY(QString logoUrl READ logoUrl NOTIFY channelChanged FINAL)
    Q_PROPERTY(bool recording READ recording NOTIFY contentChanged FINAL)
    Q_PROPERTY(QString selectedTitle READ selectedTitle NOTIFY contentChanged FINAL)
    Q_PROPERTY(QString selectedDescription READ selectedDescription NOTIFY contentChanged FINAL)
    Q_PROPERTY(QString clockText READ clockText NOTIFY contentChanged FINAL)
    Q_PROPERTY(QString dateText READ dateText NOTIFY contentChanged FINAL)
    // Seven maps {top, bottom}.
    Q_PROPERTY(QVariantList dayTabs READ dayTabs NOTIFY contentChanged FINAL)
    Q_PROPERTY(ChannelEpgRowsModel *rows READ rows CONSTANT FINAL)
    // The schedule loads and the day's list is empty: a spinner.
    Q_PROPERTY(bool loading READ loading NOTIFY contentChanged FINAL)
    Q_PROPERTY(QString emptyText READ emptyText NOTIFY contentChanged FINAL)
    // The selected row's chips {label, icon, highlighted, red}; none outside the programmes pane
    // or on a past programme.
    Q_PROPERTY(QVariantList chips READ chips NOTIFY contentChanged FINAL)
    // {key, text} for the pane.
    Q_PROPERTY(QVariantList hints READ hints NOTIFY stateChanged FINAL)

public:
    enum class Pane { days, programmes };

    explicit ChannelEpgController(QObject *parent = nullptr);
    ~ChannelEpgController() override;

    QVariant channelVariant() const;
    void setChannelVariant(const QVariant &channel);
    void setChannel(const LiveChannel &channel);
    QQuickItem *view() const;
    void setView(QQuickItem *view);

    Pane pane() const { return m_pane; }
    QString paneText() const { return m_pane == Pane::days ? QStringLiteral("days") : QStringLiteral("programmes"); }
    int day() const { return m_day; }
    int cursor() const { return m_cursor; }
    int action() const { return m_action; }
    QString notice() const;

    QString channelName() const;
    QString logoUrl() const;
    bool recording() const { return m_recording.has_value(); }
    QString selectedTitle() const;
    QString selectedDescription() const;
    QString clockText() const;
    QString dateText() const;
    QVariantList dayTabs() const;
    ChannelEpgRowsModel *rows() const { return m_rows.get(); }
    bool loading() const;
    QString emptyText() const;
    QVariantList chips() const;
    QStringList chipLabels() const;
    QVariantList hints() const;
    bool canRecord() const { return m_canRecord; }

    // A key-down or key-repeat; every one is consumed (true).
    Q_INVOKABLE bool keyPressed(int key);
    // A click on a row: select it in the programmes pane, first chip; no action.
    Q_INVOKABLE void rowClicked(int row);
    // A click on a chip: runs that chip's action on the selected programme.
    Q_INVOKABLE void chipClicked(int chip);
    // A click on a day tab: the days pane and that day.
    Q_INVOKABLE void tabClicked(int day);

    // The work behind OK and the chips; completes once its notice is out.
    QCoro::Task<void> actOnSelected();

    // Where the last reveal asked the list and the day strip to jump (before clamping).
    int lastListOffset() const { return m_lastListOffset; }
    int lastDayStripOffset() const { return m_lastDayStripOffset; }

Q_SIGNALS:
    void channelChanged();
    void viewChanged();
    void stateChanged();
    void contentChanged();
    void noticeChanged();
    // The page should close.
    void closeRequested();
    // Jump (no animation) to this offset, clamped by the view to its scroll extent.
    void revealList(int offset);
    void revealDayStrip(int offset);

protected:
    void onAttached(ProviderContainer &container) override;

private:
    void rebind();
    void rebuild();
    void recompute();
    QList<EpgProgramme> dayList() const;
    qint64 nowSeconds() const;
    QObject *over();
    bool stillShown(const LifeCheck &alive) const;
    void setPane(Pane pane);
    void setDay(int day);
    void moveCursor(int by);
    void revealCursor();
    std::optional<EpgProgramme> selectedProgramme() const;
    bool isScheduled(const EpgProgramme &programme) const;
    bool isReminded(const EpgProgramme &programme) const;
    QCoro::Task<QString> remind(LiveChannel channel, EpgProgramme programme);

    std::optional<LiveChannel> m_channel;
    QPointer<QQuickItem> m_view;
    bool m_hadView = false;

    Pane m_pane = Pane::programmes;
    int m_day = 0;
    int m_cursor = 0;
    int m_action = 0;
    int m_lastListOffset = 0;
    int m_lastDayStripOffset = 0;

    QList<EpgProgramme> m_schedule;
    bool m_scheduleLoading = true;
    QList<ScheduledRecording> m_bookings;
    QSet<QString> m_slots;
    // The slots whose reminder is being written.
    QSet<QString> m_reminderWrites;
    bool m_canRecord = false;
    int m_padBefore = 0;
    std::optional<ActiveRecording> m_recording;
    QDateTime m_now;

    std::unique_ptr<ChannelEpgRowsModel> m_rows;
    std::unique_ptr<ProgrammeActions> m_actions;
    std::unique_ptr<GuideStatusLine> m_status;
    std::unique_ptr<ClockTimer> m_refresh;
    std::unique_ptr<ViewRef> m_ref;
    bool m_primed = false;
    LifeGuard m_life;
};

} // namespace zv
