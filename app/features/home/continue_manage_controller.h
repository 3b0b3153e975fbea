#pragma once

#include "core/reactive/container_bound_controller.h"
#include "state/home/continue_watching.h"

#include <QCoroTask>
#include <QList>
#include <QSet>
#include <QString>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <memory>

namespace zv {

class ViewRef;

// The continue-watching manage screen: every entry with a tick, and one removal of the ticked
// ones here and on the account. A key stays ticked while its entry leaves the list and comes
// back; a list that reloads or fails to reload keeps the previous one on screen. UI thread only.
class ContinueManageController : public zv::ContainerBoundController
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(zv::ContinueManageController::Phase phase READ phase NOTIFY rowsChanged FINAL)
    // One map per entry: key, title, subtitle, device ("" for a local entry), selected.
    Q_PROPERTY(QVariantList rows READ rows NOTIFY rowsChanged FINAL)
    Q_PROPERTY(int selectedCount READ selectedCount NOTIFY selectionChanged FINAL)
    Q_PROPERTY(bool busy READ busy NOTIFY selectionChanged FINAL)
    Q_PROPERTY(QString removeLabel READ removeLabel NOTIFY selectionChanged FINAL)

public:
    enum class Phase { Loading, Empty, List };
    Q_ENUM(Phase)

    explicit ContinueManageController(QObject *parent = nullptr);
    ~ContinueManageController() override;

    Phase phase() const { return m_phase; }
    QVariantList rows() const { return m_rows; }
    int selectedCount() const { return int(m_selected.size()); }
    bool busy() const { return m_busy; }
    QString removeLabel() const;
    const QList<ContinueItem> &entries() const { return m_entries; }

    // "m|<playlist>|<stream id>" or "s|<playlist>|<series id>".
    static QString keyOf(const ContinueItem &entry);

    // Ticks or unticks the row's entry; nothing while a removal runs.
    Q_INVOKABLE void toggle(int index);
    Q_INVOKABLE void removeSelected();
    // The removal of the ticked entries of the list on screen.
    QCoro::Task<void> removeSelectedNow();

Q_SIGNALS:
    void rowsChanged();
    void selectionChanged();

protected:
    void onAttached(ProviderContainer &container) override;

private:
    void rebuild();
    void makeRows();

    std::unique_ptr<ViewRef> m_ref;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
    Phase m_phase = Phase::Loading;
    bool m_busy = false;
    QList<ContinueItem> m_entries;
    QSet<QString> m_selected;
    QVariantList m_rows;
};

} // namespace zv
