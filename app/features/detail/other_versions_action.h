#pragma once

#include "core/async/life_guard.h"
#include "core/reactive/container_bound_controller.h"
#include "state/catalog/other_versions.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <memory>

class QQuickItem;

namespace zv {

class ViewRef;

// The state of OtherVersionsAction: the versions of the shown title, the action's label, and
// the sheet that switches the detail page to a picked version. UI thread only.
class OtherVersionsActionState : public zv::ContainerBoundController
{
    Q_OBJECT
    QML_ELEMENT

    Q_PROPERTY(QString playlistId READ playlistId WRITE setPlaylistId NOTIFY inputsChanged FINAL)
    Q_PROPERTY(QString itemId READ itemId WRITE setItemId NOTIFY inputsChanged FINAL)
    Q_PROPERTY(QString title READ title WRITE setTitle NOTIFY inputsChanged FINAL)
    // The year text; empty for none.
    Q_PROPERTY(QString year READ year WRITE setYear NOTIFY inputsChanged FINAL)
    Q_PROPERTY(bool series READ series WRITE setSeries NOTIFY inputsChanged FINAL)
    // The number of other versions; 0 while they are looked for and when there are none.
    Q_PROPERTY(int count READ count NOTIFY versionsChanged FINAL)
    // "Other versions (3)".
    Q_PROPERTY(QString label READ label NOTIFY versionsChanged FINAL)
    Q_PROPERTY(bool sheetOpen READ sheetOpen NOTIFY sheetOpenChanged FINAL)

public:
    explicit OtherVersionsActionState(QObject *parent = nullptr);
    ~OtherVersionsActionState() override;

    QString playlistId() const { return m_playlistId; }
    void setPlaylistId(const QString &id);
    QString itemId() const { return m_itemId; }
    void setItemId(const QString &id);
    QString title() const { return m_title; }
    void setTitle(const QString &title);
    QString year() const { return m_year; }
    void setYear(const QString &year);
    bool series() const { return m_series; }
    void setSeries(bool series);

    int count() const { return int(m_versions.size()); }
    QString label() const;
    bool sheetOpen() const { return m_sheetOpen; }
    const QList<TitleVersion> &versions() const { return m_versions; }

    // Opens the sheet over `from` (the action) with the versions shown now. A pick replaces the
    // detail page with the picked version's; dismissing emits dismissed().
    Q_INVOKABLE void open(QQuickItem *from);

Q_SIGNALS:
    void inputsChanged();
    void versionsChanged();
    void sheetOpenChanged();
    // The sheet closed with nothing picked while the action is still on screen: the view puts
    // the focus back on the action.
    void dismissed();

protected:
    void onAttached(ProviderContainer &container) override;

private:
    void rebind();
    QCoro::Task<void> openSheet(QPointer<QQuickItem> from, QList<TitleVersion> versions);

    QString m_playlistId;
    QString m_itemId;
    QString m_title;
    QString m_year;
    bool m_series = false;
    QList<TitleVersion> m_versions;
    bool m_sheetOpen = false;
    std::unique_ptr<ViewRef> m_ref;
    LifeGuard m_life;
};

} // namespace zv
