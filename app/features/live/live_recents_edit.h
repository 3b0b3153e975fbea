#pragma once

#include "core/async/life_guard.h"
#include "core/reactive/container_bound_controller.h"
#include "data/models/live_channel.h"

#include <QCoroTask>
#include <QList>
#include <QSet>
#include <QString>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <memory>

class QObject;

namespace zv {

class ProviderContainer;
class ViewRef;

// Taking channels out of Recently Watched: only their history rows go; the channels stay
// visible, and favourites and recordings are untouched. UI thread only.

// Removes the channels' history rows (this profile's, and the account's once it syncs); answers
// how many rows went. An empty list answers 0 and touches nothing.
QCoro::Task<int> removeLiveRecents(ProviderContainer &container, QList<LiveChannel> channels);

// Pushes the edit page of Recently Watched; completes when it closes.
QCoro::Task<void> openLiveRecentsManageScreen(QObject *context);

// The edit page's state: the merged recent channels, the ticked ones (by identity, so a
// reordered list keeps them) and whether a removal runs.
class LiveRecentsEditState : public zv::ContainerBoundController
{
    Q_OBJECT
    QML_ELEMENT

    Q_PROPERTY(bool loading READ loading NOTIFY rowsChanged FINAL)
    // Loaded empty, or failed.
    Q_PROPERTY(bool empty READ empty NOTIFY rowsChanged FINAL)
    // One map per channel in list order: {identity, name, ticked}.
    Q_PROPERTY(QVariantList rows READ rows NOTIFY rowsChanged FINAL)
    Q_PROPERTY(int selectedCount READ selectedCount NOTIFY rowsChanged FINAL)
    Q_PROPERTY(bool busy READ busy NOTIFY busyChanged FINAL)

public:
    explicit LiveRecentsEditState(QObject *parent = nullptr);
    ~LiveRecentsEditState() override;

    bool loading() const { return m_loading; }
    bool empty() const { return !m_loading && m_channels.isEmpty(); }
    QVariantList rows() const;
    int selectedCount() const { return int(m_selection.size()); }
    bool busy() const { return m_busy; }

    // Ticks or unticks a row; ignored while a removal runs.
    Q_INVOKABLE void toggle(const QString &identity);
    // Removes the ticked channels that are shown; ignored while busy or with nothing ticked.
    Q_INVOKABLE void removeSelected();

    // The whole removal; completes once it has run and its notice is out.
    QCoro::Task<void> runRemoval();

Q_SIGNALS:
    void rowsChanged();
    void busyChanged();
    // "Removed {n}": the removal ran and the page still shows.
    void removed(const QString &notice);

protected:
    void onAttached(ProviderContainer &container) override;

private:
    void rebuild();
    void setBusy(bool busy);

    bool m_loading = true;
    QList<LiveChannel> m_channels;
    QSet<QString> m_selection;
    bool m_busy = false;

    std::unique_ptr<ViewRef> m_ref;
    LifeGuard m_life;
};

} // namespace zv
