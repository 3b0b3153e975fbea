#pragma once

#include "core/async/life_guard.h"
#include "data/models/epg_entry.h"
#include "data/models/live_channel.h"

#include <QAbstractListModel>
#include <QCoroTask>
#include <QDate>
#include <QList>
#include <QPointer>
#include <QQmlParserStatus>
#include <QString>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

#include <memory>

class QQuickItem;

namespace zv {

class ProviderContainer;
class ViewRef;

// The catch-up page of one live channel: its finished programmes that the provider still holds,
// newest first under day headings, each replayed from its start. UI thread only.

struct CatchupDayGroup
{
    QString label;
    QList<EpgProgramme> programmes;
};

// Walks the list in its order and opens a group whenever a programme's local start day gives
// another label than the one before, so only neighbours merge.
QList<CatchupDayGroup> groupCatchupByDay(const QList<EpgProgramme> &programmes, const QDate &today);

// "20:15 - 20:45" in the user's clock format, local times.
QString catchupTimeRange(const EpgProgramme &programme);

// One row per programme; the first row of each day carries its heading (ListView sections
// over `day` draw them). Made in QML it finds its engine's container; tests attach it.
class CatchupListModel : public QAbstractListModel, public QQmlParserStatus
{
    Q_OBJECT
    QML_ELEMENT
    Q_INTERFACES(QQmlParserStatus)

    Q_PROPERTY(QVariant channel READ channel WRITE setChannel NOTIFY channelChanged FINAL)
    // The page, which notices and the player open over.
    Q_PROPERTY(QQuickItem *view READ view WRITE setView NOTIFY viewChanged FINAL)
    Q_PROPERTY(QString channelName READ channelName NOTIFY channelChanged FINAL)
    // "loading", "failed", "empty" or "ready".
    Q_PROPERTY(QString status READ statusText NOTIFY statusChanged FINAL)

public:
    enum class Status { loading, failed, empty, ready };
    enum Role { DayRole = Qt::UserRole + 1, TimeRangeRole, TitleRole };

    explicit CatchupListModel(QObject *parent = nullptr);
    ~CatchupListModel() override;

    void attach(ProviderContainer &container);
    void classBegin() override {}
    void componentComplete() override;

    QVariant channel() const;
    void setChannel(const QVariant &channel);
    void setChannel(const LiveChannel &channel);
    QQuickItem *view() const;
    void setView(QQuickItem *view);
    QString channelName() const { return m_channel ? m_channel->name() : QString(); }
    Status status() const { return m_status; }
    QString statusText() const;
    const QList<CatchupDayGroup> &groups() const { return m_groups; }

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    // Replays the row's programme; nothing for a row outside the list.
    Q_INVOKABLE void play(int row);
    QCoro::Task<void> playRow(int row);

Q_SIGNALS:
    void channelChanged();
    void viewChanged();
    void statusChanged();

private:
    void rebind();
    void rebuild();

    std::optional<LiveChannel> m_channel;
    QPointer<QQuickItem> m_view;
    Status m_status = Status::loading;
    QList<CatchupDayGroup> m_groups;
    // Flat rows: (group index, programme).
    QList<std::pair<int, EpgProgramme>> m_rows;

    QPointer<ProviderContainer> m_container;
    std::unique_ptr<ViewRef> m_ref;
    LifeGuard m_life;
};

} // namespace zv
