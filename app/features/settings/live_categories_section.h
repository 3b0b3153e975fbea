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

// "Live TV categories": the active playlist's live categories, each with its switch and order
// arrows, the hide-all and show-all bar, the hidden-channels tile and, while beta features are
// on, a selection mode that hides or shows many categories at once. The page keeps no data:
// every change goes to the hidden sets and the category order. Questions go to the confirm
// hook (the settings dialog unless replaced); an answer after the page has gone does nothing.
// UI thread only.
class LiveCategoriesSectionState : public zv::ContainerBoundController
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(int listState READ listState NOTIFY changed FINAL)
    Q_PROPERTY(QString errorText READ errorText NOTIFY changed FINAL)
    Q_PROPERTY(zv::VisibilityRowsModel *rows READ rows CONSTANT FINAL)
    Q_PROPERTY(zv::BulkSelection *selection READ selection CONSTANT FINAL)
    Q_PROPERTY(int hiddenChannelCount READ hiddenChannelCount NOTIFY changed FINAL)
    Q_PROPERTY(QString hiddenChannelsSubtitle READ hiddenChannelsSubtitleText NOTIFY changed FINAL)
    // Read once, when the page is made.
    Q_PROPERTY(bool selectOffered READ selectOffered CONSTANT FINAL)

public:
    enum ListState { Loading, Failed, Ready };
    Q_ENUM(ListState)

    explicit LiveCategoriesSectionState(QObject *parent = nullptr);
    ~LiveCategoriesSectionState() override;

    int listState() const { return m_listState; }
    QString errorText() const { return m_error; }
    VisibilityRowsModel *rows() const { return m_rows; }
    BulkSelection *selection() const { return m_selection; }
    int hiddenChannelCount() const { return m_hiddenChannels; }
    QString hiddenChannelsSubtitleText() const { return hiddenChannelsSubtitle(m_hiddenChannels); }
    bool selectOffered() const { return m_selectOffered; }

    void setConfirm(VisibilityConfirm confirm) { m_confirm = std::move(confirm); }

    QCoro::Task<void> setShown(QString categoryId, bool shown);
    QCoro::Task<void> moveUp(QString categoryId);
    QCoro::Task<void> moveDown(QString categoryId);
    // Each asks first.
    QCoro::Task<void> hideAll();
    QCoro::Task<void> showAll();
    QCoro::Task<void> unhideAllChannels();
    QCoro::Task<void> hideSelected();
    QCoro::Task<void> showSelected();

    Q_INVOKABLE void toggle(const QString &categoryId, bool shown);
    Q_INVOKABLE void up(const QString &categoryId);
    Q_INVOKABLE void down(const QString &categoryId);
    Q_INVOKABLE void requestHideAll();
    Q_INVOKABLE void requestShowAll();
    Q_INVOKABLE void requestUnhideAllChannels();
    Q_INVOKABLE void beginSelection();
    Q_INVOKABLE void selectAllListed();
    Q_INVOKABLE void requestHideSelected();
    Q_INVOKABLE void requestShowSelected();
    // Pushes the channels page of the category.
    Q_INVOKABLE void openCategory(const QString &categoryId, const QString &name);

Q_SIGNALS:
    void changed();

private:
    void onAttached(ProviderContainer &container) override;
    void rebuild();
    void start(QCoro::Task<void> task);

    std::unique_ptr<ViewRef> m_ref;
    VisibilityRowsModel *m_rows;
    BulkSelection *m_selection;
    int m_listState = Loading;
    QString m_error;
    int m_hiddenChannels = 0;
    bool m_selectOffered = false;
    VisibilityConfirm m_confirm;
    LifeGuard m_life;
};

} // namespace zv
