#pragma once

#include "core/async/life_guard.h"
#include "core/reactive/container_bound_controller.h"
#include "features/live/media_groups_ui.h"

#include <QAbstractItemModel>
#include <QCoroTask>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

#include <memory>

namespace zv {

class AddToGroupRowsModel;
class ProviderContainer;
class ViewRef;

// The add-to-group sheet of one item: the groups of its kind with a box each, ticked for the
// groups that hold it, and a row that creates a group and puts the item in it. UI thread only.

// An item as it crosses into QML (the sheet's `item`): a map of its fields by their names;
// absent optional fields are left out. The two convert back and forth without loss.
QVariantMap groupItemVariant(const GroupItemRef &item);
GroupItemRef groupItemFromVariant(const QVariantMap &map);

// The sheet's state. Its membership set is the sheet's own view: filled once from the
// database when the item is known and the state is attached, then changed only after each
// write has succeeded and only while the sheet is open. Writes always run to their end, so
// one that finishes after the sheet closed still lands.
class AddToGroupSheetState : public zv::ContainerBoundController
{
    Q_OBJECT
    QML_ELEMENT

    // The item, as groupItemVariant makes it; the first one set is the sheet's.
    Q_PROPERTY(QVariantMap item READ item WRITE setItem NOTIFY itemChanged FINAL)
    Q_PROPERTY(QString title READ title NOTIFY titleChanged FINAL)
    // One map per group of the item's kind in the groups' order: {groupId, name, checked}.
    Q_PROPERTY(QVariantList rows READ rows NOTIFY rowsChanged FINAL)
    // The same rows as a model with the roles groupId, groupName and checked: a tick changes
    // its row in place, so the views keep their focus.
    Q_PROPERTY(QAbstractItemModel *rowModel READ rowModel CONSTANT FINAL)
    // The groups have not answered yet (the rows are empty meanwhile).
    Q_PROPERTY(bool groupsLoading READ groupsLoading NOTIFY rowsChanged FINAL)
    // A new group is being named or made.
    Q_PROPERTY(bool creating READ creating NOTIFY creatingChanged FINAL)

public:
    explicit AddToGroupSheetState(QObject *parent = nullptr);
    ~AddToGroupSheetState() override;

    QVariantMap item() const { return groupItemVariant(m_item); }
    void setItem(const QVariantMap &item);
    void setItemRef(GroupItemRef item);
    const GroupItemRef &itemRef() const { return m_item; }

    QString title() const;
    QVariantList rows() const;
    QAbstractItemModel *rowModel() const;
    bool groupsLoading() const { return m_groupsLoading; }
    bool creating() const { return m_creating; }
    bool isOpen() const { return m_open; }
    // The ids of the groups the sheet shows as holding the item.
    const QSet<QString> &memberIds() const { return m_members; }
    // Whether the membership answer has arrived (or failed).
    bool membershipKnown() const { return m_membershipKnown; }

    // Adds the item to the group or takes it out; ignored while that group's last write runs.
    Q_INVOKABLE void toggle(const QString &groupId);
    // Asks for a name, makes the group of the item's kind and adds the item; one at a time.
    Q_INVOKABLE void createAndAdd();
    // The sheet has closed: later answers and writes no longer change what it shows.
    Q_INVOKABLE void markClosed();

    // The whole of toggle() and createAndAdd(); each completes once its writes are done.
    QCoro::Task<void> runToggle(QString groupId);
    QCoro::Task<void> runCreateAndAdd();

Q_SIGNALS:
    void itemChanged();
    void titleChanged();
    void rowsChanged();
    void creatingChanged();

protected:
    void onAttached(ProviderContainer &container) override;

private:
    void rebuild();
    void publishRows();
    void startMembership();
    QCoro::Task<void> loadMembership();
    void setCreating(bool creating);

    GroupItemRef m_item;
    bool m_itemSet = false;
    bool m_open = true;
    bool m_membershipStarted = false;
    bool m_membershipKnown = false;
    QSet<QString> m_members;
    QSet<QString> m_writing;
    bool m_creating = false;

    QList<MediaGroup> m_groups;
    AddToGroupRowsModel *m_rowModel = nullptr;
    bool m_groupsLoading = true;
    // The playlist label: empty while the playlists load.
    QString m_playlistLabel;

    std::unique_ptr<ViewRef> m_ref;
    LifeGuard m_life;
};

} // namespace zv
