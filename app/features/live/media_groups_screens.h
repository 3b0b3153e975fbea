#pragma once

#include "core/async/life_guard.h"
#include "core/reactive/container_bound_controller.h"
#include "data/database/db_rows.h"

#include <QAbstractListModel>
#include <QCoroTask>
#include <QList>
#include <QString>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <memory>
#include <optional>

namespace zv {

class ProviderContainer;
class ViewRef;

// The pages of the user's media groups: one kind's groups, and one group's members. Both follow
// the watched group holders, so every change shows without a refresh. UI thread only.

// The management page of one kind's groups.
class MediaGroupsManageState : public zv::ContainerBoundController
{
    Q_OBJECT
    QML_ELEMENT

    Q_PROPERTY(QString kind READ kind WRITE setKind NOTIFY kindChanged FINAL)
    // Translation keys of the page title, the explanation and the create button.
    Q_PROPERTY(QString titleKey READ titleKey NOTIFY kindChanged FINAL)
    Q_PROPERTY(QString howKey READ howKey NOTIFY kindChanged FINAL)
    Q_PROPERTY(QString createKey READ createKey NOTIFY kindChanged FINAL)
    // One map per group in the holder's order: {id, name, count}; the count is 0 while it loads.
    Q_PROPERTY(QVariantList groups READ groups NOTIFY groupsChanged FINAL)
    Q_PROPERTY(bool busy READ busy NOTIFY busyChanged FINAL)

public:
    explicit MediaGroupsManageState(QObject *parent = nullptr);
    ~MediaGroupsManageState() override;

    QString kind() const { return m_kind; }
    void setKind(const QString &kind);
    QString titleKey() const;
    QString howKey() const;
    QString createKey() const;
    QVariantList groups() const;
    bool busy() const { return m_busy; }

    // Each is ignored while another of them runs.
    Q_INVOKABLE void create();
    Q_INVOKABLE void rename(const QString &groupId);
    Q_INVOKABLE void remove(const QString &groupId);
    // Pushes the members page of the group.
    Q_INVOKABLE void open(const QString &groupId);

    // The whole runs, for callers that wait: each completes once its dialogs and writes are done.
    QCoro::Task<void> runCreate();
    QCoro::Task<void> runRename(QString groupId);
    QCoro::Task<void> runRemove(QString groupId);

Q_SIGNALS:
    void kindChanged();
    void groupsChanged();
    void busyChanged();

protected:
    void onAttached(ProviderContainer &container) override;

private:
    enum class Action { Rename, Remove };
    QCoro::Task<void> runOnGroup(Action action, QString groupId);
    void rebind();
    void rebuild();
    void setBusy(bool busy);

    QString m_kind = QStringLiteral("channel");
    QList<MediaGroup> m_groups;
    QList<int> m_counts;
    bool m_busy = false;

    std::unique_ptr<ViewRef> m_ref;
    LifeGuard m_life;
};

// A group's members as the page's rows, keyed by playlist id and item id: a member that leaves
// takes only its own row, so the focus and the scroll stay where they were.
class GroupMemberRows : public QAbstractListModel
{
    Q_OBJECT

public:
    enum Role { IdRole = Qt::UserRole + 1, NameRole, PlaylistIdRole, TitleRole, KeyRole };

    struct Row
    {
        QString id;
        QString name;
        QString playlistId; // empty when the item has none
        QString title;

        QString key() const { return playlistId + u'|' + id; }
        bool operator==(const Row &) const = default;
    };

    using QAbstractListModel::QAbstractListModel;

    int rowCount(const QModelIndex &parent = {}) const override { return parent.isValid() ? 0 : int(m_rows.size()); }
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    const QList<Row> &rows() const { return m_rows; }
    // Takes out the rows whose keys went, puts in the new ones where they stand and refreshes
    // the rest; a changed order resets the whole list.
    void assign(const QList<Row> &rows);

private:
    QList<Row> m_rows;
};

// The members page of one group.
class GroupMembersState : public zv::ContainerBoundController
{
    Q_OBJECT
    QML_ELEMENT

    Q_PROPERTY(QString groupId READ groupId WRITE setGroupId NOTIFY inputsChanged FINAL)
    Q_PROPERTY(QString groupName READ groupName WRITE setGroupName NOTIFY inputsChanged FINAL)
    Q_PROPERTY(QString kind READ kind WRITE setKind NOTIFY inputsChanged FINAL)
    // None: the members are still loading.
    Q_PROPERTY(bool loading READ loading NOTIFY membersChanged FINAL)
    // One map per member in list order: {id, name, playlistId, title, key}; the title is the
    // display form of a film's or series' name and a channel's name as it stands.
    Q_PROPERTY(QVariantList members READ members NOTIFY membersChanged FINAL)
    // The same rows as a keyed model, for the list view.
    Q_PROPERTY(QAbstractItemModel *rows READ rows CONSTANT FINAL)

public:
    using Member = GroupMemberRows::Row;

    explicit GroupMembersState(QObject *parent = nullptr);
    ~GroupMembersState() override;

    QString groupId() const { return m_groupId; }
    void setGroupId(const QString &id);
    QString groupName() const { return m_groupName; }
    void setGroupName(const QString &name);
    QString kind() const { return m_kind; }
    void setKind(const QString &kind);
    bool loading() const { return !m_members.has_value(); }
    QVariantList members() const;
    QAbstractItemModel *rows() { return &m_rows; }

    // Asks, then takes the member at `index` out of the group; a member without a playlist id
    // stays.
    Q_INVOKABLE void remove(int index);
    QCoro::Task<void> runRemove(int index);

Q_SIGNALS:
    void inputsChanged();
    void membersChanged();

protected:
    void onAttached(ProviderContainer &container) override;

private:
    void rebind();
    void rebuild();

    QString m_groupId;
    QString m_groupName;
    QString m_kind = QStringLiteral("channel");
    std::optional<QList<Member>> m_members;
    GroupMemberRows m_rows;

    std::unique_ptr<ViewRef> m_ref;
    LifeGuard m_life;
};

} // namespace zv
