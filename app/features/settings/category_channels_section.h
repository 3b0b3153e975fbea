#pragma once

#include "core/async/life_guard.h"
#include "core/reactive/container_bound_controller.h"
#include "features/settings/bulk_selection.h"
#include "features/settings/category_visibility_kit.h"
#include "features/settings/visibility_rows_model.h"

#include <QCoroTask>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QtQml/qqmlregistration.h>

#include <memory>

namespace zv {

class ViewRef;

// The synced-row budget of a bulk hide of `selected` channels, given the rows in use.
struct SyncBudget
{
    int remaining = 0;
    bool allows = false;
};
SyncBudget syncBudgetFor(int selected, int rowsInUse);

// The channels page of one live category: every channel of it with its switch and, while beta
// features are on, a selection mode. A bulk hide of channels first passes the synced-row
// budget (each hidden channel is one row the linked devices share); when it would not fit, the
// alert says so and nothing is hidden. Set the category before the state is attached. UI
// thread only.
class CategoryChannelsSectionState : public zv::ContainerBoundController
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString categoryId READ categoryId WRITE setCategoryId NOTIFY categoryChanged FINAL)
    Q_PROPERTY(int listState READ listState NOTIFY changed FINAL)
    Q_PROPERTY(QString errorText READ errorText NOTIFY changed FINAL)
    Q_PROPERTY(zv::VisibilityRowsModel *rows READ rows CONSTANT FINAL)
    Q_PROPERTY(zv::BulkSelection *selection READ selection CONSTANT FINAL)
    // Read once, when the page is made.
    Q_PROPERTY(bool selectOffered READ selectOffered CONSTANT FINAL)

public:
    enum ListState { Loading, Failed, Ready };
    Q_ENUM(ListState)

    explicit CategoryChannelsSectionState(QObject *parent = nullptr);
    ~CategoryChannelsSectionState() override;

    QString categoryId() const { return m_categoryId; }
    void setCategoryId(const QString &id);
    int listState() const { return m_listState; }
    QString errorText() const { return m_error; }
    VisibilityRowsModel *rows() const { return m_rows; }
    BulkSelection *selection() const { return m_selection; }
    bool selectOffered() const { return m_selectOffered; }

    // The dialogs and the row count; each left unset keeps its default (the settings dialogs,
    // CrossDeviceSync::rowsInUse).
    void setConfirm(VisibilityConfirm confirm) { m_confirm = std::move(confirm); }
    void setAlert(VisibilityAlert alert) { m_alert = std::move(alert); }
    void setRowsInUse(SyncRowsInUse rows) { m_rowsInUse = std::move(rows); }

    QCoro::Task<void> setShown(QString streamId, bool shown);
    // Budget, then the question, then one hideAll.
    QCoro::Task<void> hideSelected();
    QCoro::Task<void> showSelected();
    // Whether `selected` more hidden channels fit; shows the alert when not.
    QCoro::Task<bool> budgetAllows(int selected);

    Q_INVOKABLE void toggle(const QString &streamId, bool shown);
    Q_INVOKABLE void beginSelection();
    Q_INVOKABLE void selectAllListed();
    Q_INVOKABLE void requestHideSelected();
    Q_INVOKABLE void requestShowSelected();

Q_SIGNALS:
    void changed();
    void categoryChanged();

private:
    void onAttached(ProviderContainer &container) override;
    void rebuild();
    void start(QCoro::Task<void> task);
    QCoro::Task<int> countRowsInUse();

    std::unique_ptr<ViewRef> m_ref;
    QString m_categoryId;
    VisibilityRowsModel *m_rows;
    BulkSelection *m_selection;
    int m_listState = Loading;
    QString m_error;
    bool m_selectOffered = false;
    VisibilityConfirm m_confirm;
    VisibilityAlert m_alert;
    SyncRowsInUse m_rowsInUse;
    LifeGuard m_life;
};

} // namespace zv
