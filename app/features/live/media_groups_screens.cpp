/*
 * Backs two pages: one lists the media groups of a kind and creates, renames, deletes or opens
 * them, the other lists the members of one group and removes them. Both keep a ViewRef from the
 * moment they are attached and rebuild their lists from the providers watched in it. User actions
 * run as detached coroutines; on the groups page a busy flag lets one run at a time. Opening a
 * group pushes the members page with the group's id, name and kind.
 */
#include "features/live/media_groups_screens.h"

#include "core/navigation/navigator.h"
#include "core/reactive/holder_engine.h"
#include "core/reactive/provider_container.h"
#include "core/reactive/view_ref.h"
#include "core/text/title_match.h"
#include "features/live/media_groups_ui.h"
#include "state/live/media_groups_state.h"

#include <QLoggingCategory>
#include <QSet>
#include <QUrl>

namespace zv {

namespace {

Q_LOGGING_CATEGORY(lcGroupScreens, "zv.live.media_group_screens")

const QUrl kGroupMembersScreenUrl(QStringLiteral("qrc:/qt/qml/ZelvoView/GroupMembersScreen.qml"));

// nullopt means still loading, which callers must keep apart from an empty list. The error is
// tested first, so it decides the result even if a value is there too.
template<typename T>
std::optional<QList<T>> screensSettledList(const AsyncValue<QList<T>> &value)
{
    // A failed list reads as empty rather than loading for ever.
    if (value.hasError())
        return QList<T>{};
    if (!value.hasValue())
        return std::nullopt;
    return value.valueOr({});
}

// Channel names are shown untouched, while movie and series names go through displayTitle. A
// missing playlist id becomes "".
GroupMembersState::Member screensMember(const QString &id, const QString &name, const std::optional<QString> &playlistId,
                                        bool channel)
{
    return {id, name, playlistId.value_or(QString()), channel ? name : displayTitle(name)};
}

} // namespace

MediaGroupsManageState::MediaGroupsManageState(QObject *parent) : ContainerBoundController(parent) {}

MediaGroupsManageState::~MediaGroupsManageState() = default;

void MediaGroupsManageState::setKind(const QString &kind)
{
    if (m_kind == kind)
        return;
    m_kind = kind;
    Q_EMIT kindChanged();
    rebind();
}

QString MediaGroupsManageState::titleKey() const
{
    return mediaGroupKindTexts(m_kind).title;
}

QString MediaGroupsManageState::howKey() const
{
    return mediaGroupKindTexts(m_kind).how;
}

QString MediaGroupsManageState::createKey() const
{
    return mediaGroupKindTexts(m_kind).create;
}

// Pairs m_groups and m_counts by position. value(i) gives 0 should a count be missing.
QVariantList MediaGroupsManageState::groups() const
{
    QVariantList rows;
    rows.reserve(m_groups.size());
    for (qsizetype i = 0; i < m_groups.size(); ++i)
        rows.append(QVariantMap{{QStringLiteral("id"), m_groups.at(i).id},
                                {QStringLiteral("name"), m_groups.at(i).name},
                                {QStringLiteral("count"), m_counts.value(i)}});
    return rows;
}

void MediaGroupsManageState::onAttached(ProviderContainer &container)
{
    m_ref = std::make_unique<ViewRef>(container);
    rebind();
}

// Does nothing before the controller is attached. A kind set earlier is only stored, and
// onAttached then binds with it.
void MediaGroupsManageState::rebind()
{
    if (m_ref)
        m_ref->bind([this] { rebuild(); });
}

// Appends exactly one count per group, in the order of m_groups, because groups() matches them by
// index. A list without a value reads as empty and a count without one as 0, so rows can appear
// before their counts are known.
void MediaGroupsManageState::rebuild()
{
    m_groups = m_ref->watch(mediaGroupsProvider(m_kind)).valueOr({});
    m_counts.clear();
    m_counts.reserve(m_groups.size());
    for (const MediaGroup &group : m_groups)
        m_counts.append(m_ref->watch(groupMemberCountProvider(group.id)).valueOr(0));
    Q_EMIT groupsChanged();
}

void MediaGroupsManageState::setBusy(bool busy)
{
    if (m_busy == busy)
        return;
    m_busy = busy;
    Q_EMIT busyChanged();
}

void MediaGroupsManageState::create()
{
    detail::detachTask(runCreate(), "group create");
}

void MediaGroupsManageState::rename(const QString &groupId)
{
    detail::detachTask(runRename(groupId), "group rename");
}

void MediaGroupsManageState::remove(const QString &groupId)
{
    detail::detachTask(runRemove(groupId), "group delete");
}

// Ignored while another action is running, and for an id that is not in the current list. The page
// receives the name as it reads at this moment.
void MediaGroupsManageState::open(const QString &groupId)
{
    if (m_busy)
        return;
    for (const MediaGroup &group : m_groups) {
        if (group.id != groupId)
            continue;
        Navigator *navigator = Navigator::rootNavigator();
        if (!navigator) {
            qCWarning(lcGroupScreens) << "no root navigator to show the members page on";
            return;
        }
        navigator->push(QVariant(kGroupMembersScreenUrl),
                        {{QStringLiteral("navigator"), QVariant::fromValue<QObject *>(navigator)},
                         {QStringLiteral("groupId"), group.id},
                         {QStringLiteral("groupName"), group.name},
                         {QStringLiteral("kind"), m_kind}});
        return;
    }
}

QCoro::Task<void> MediaGroupsManageState::runCreate()
{
    if (m_busy || !m_ref)
        co_return;
    // Taken before the first wait, since this object may be destroyed while the coroutine is
    // suspended. After the wait, no member may be touched until the check has passed.
    const LifeCheck alive = m_life.check();
    setBusy(true);
    try {
        auto creating = promptCreateMediaGroup(this, m_ref->container(), m_kind);
        co_await std::move(creating);
    } catch (const std::exception &error) {
        // The failure stops here, so the code below still runs and the page does not stay busy.
        qCWarning(lcGroupScreens) << "creating a group failed:" << error.what();
    }
    if (alive)
        setBusy(false);
}

// Not a coroutine itself: it hands back the task of runOnGroup, which owns the id from here on.
QCoro::Task<void> MediaGroupsManageState::runRename(QString groupId)
{
    return runOnGroup(Action::Rename, std::move(groupId));
}

QCoro::Task<void> MediaGroupsManageState::runRemove(QString groupId)
{
    return runOnGroup(Action::Remove, std::move(groupId));
}

QCoro::Task<void> MediaGroupsManageState::runOnGroup(Action action, QString groupId)
{
    if (m_busy || !m_ref)
        co_return;
    // A copy held by the coroutine, not a pointer into m_groups, because a rebuild during the wait
    // may replace that list.
    std::optional<MediaGroup> group;
    for (const MediaGroup &candidate : m_groups)
        if (candidate.id == groupId)
            group = candidate;
    if (!group)
        co_return;
    const LifeCheck alive = m_life.check();
    setBusy(true);
    try {
        if (action == Action::Rename) {
            auto renaming = renameMediaGroup(this, m_ref->container(), *group);
            co_await std::move(renaming);
        } else {
            auto deleting = deleteMediaGroup(this, m_ref->container(), *group);
            co_await std::move(deleting);
        }
    } catch (const std::exception &error) {
        qCWarning(lcGroupScreens) << "changing group" << groupId << "failed:" << error.what();
    }
    if (alive)
        setBusy(false);
}

QVariant GroupMemberRows::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_rows.size())
        return {};
    const Row &row = m_rows.at(index.row());
    switch (role) {
    case IdRole:
        return row.id;
    case NameRole:
        return row.name;
    case PlaylistIdRole:
        return row.playlistId;
    case TitleRole:
    case Qt::DisplayRole:
        return row.title;
    case KeyRole:
        return row.key();
    default:
        return {};
    }
}

QHash<int, QByteArray> GroupMemberRows::roleNames() const
{
    return {{IdRole, "id"}, {NameRole, "name"}, {PlaylistIdRole, "playlistId"}, {TitleRole, "title"}, {KeyRole, "key"}};
}

// Turns the present rows into the given ones with small model changes, so that views need not
// start over. From A, B, C to A, C, D: B is removed, A and C then match at 0 and 1, and D is
// inserted at 2. From A, B to B, A: B is wanted at 0 but already stands further down, so the whole
// model is reset.
void GroupMemberRows::assign(const QList<Row> &rows)
{
    QSet<QString> incoming;
    for (const Row &row : rows)
        incoming.insert(row.key());
    // Runs from the end so that a removal does not shift the rows still to be checked.
    for (int i = int(m_rows.size()) - 1; i >= 0; --i) {
        if (incoming.contains(m_rows.at(i).key()))
            continue;
        beginRemoveRows({}, i, i);
        m_rows.removeAt(i);
        endRemoveRows();
    }
    // Keys that survived the removal. Meeting one of them below at a position where it does not
    // match means the order changed, not that a row is new.
    QSet<QString> staying;
    for (const Row &row : m_rows)
        staying.insert(row.key());
    for (int i = 0; i < rows.size(); ++i) {
        const Row &row = rows.at(i);
        if (i < m_rows.size() && m_rows.at(i).key() == row.key()) {
            // Same key but other contents: the row is replaced in place and announced as changed,
            // without a removal and an insertion.
            if (!(m_rows.at(i) == row)) {
                m_rows[i] = row;
                Q_EMIT dataChanged(index(i), index(i));
            }
            continue;
        }
        if (staying.contains(row.key())) {
            // Moved: not worth tracking for a list the user reorders elsewhere.
            beginResetModel();
            m_rows = rows;
            endResetModel();
            return;
        }
        // Rows 0 to i - 1 already equal the wanted ones, so i is at most the current size and is a
        // valid place to insert.
        beginInsertRows({}, i, i);
        m_rows.insert(i, row);
        endInsertRows();
    }
}

GroupMembersState::GroupMembersState(QObject *parent) : ContainerBoundController(parent) {}

GroupMembersState::~GroupMembersState() = default;

void GroupMembersState::setGroupId(const QString &id)
{
    if (m_groupId == id)
        return;
    m_groupId = id;
    Q_EMIT inputsChanged();
    rebind();
}

// Needs no rebind, unlike the id and the kind: no watched provider depends on the name, which only
// goes into the removal confirmation.
void GroupMembersState::setGroupName(const QString &name)
{
    if (m_groupName == name)
        return;
    m_groupName = name;
    Q_EMIT inputsChanged();
}

void GroupMembersState::setKind(const QString &kind)
{
    if (m_kind == kind)
        return;
    m_kind = kind;
    Q_EMIT inputsChanged();
    rebind();
}

// Gives an empty list both while the members are loading and when there are none.
QVariantList GroupMembersState::members() const
{
    QVariantList rows;
    if (!m_members)
        return rows;
    rows.reserve(m_members->size());
    for (const Member &member : *m_members)
        rows.append(QVariantMap{{QStringLiteral("id"), member.id},
                                {QStringLiteral("name"), member.name},
                                {QStringLiteral("playlistId"), member.playlistId},
                                {QStringLiteral("title"), member.title},
                                {QStringLiteral("key"), member.key()}});
    return rows;
}

void GroupMembersState::onAttached(ProviderContainer &container)
{
    m_ref = std::make_unique<ViewRef>(container);
    rebind();
}

void GroupMembersState::rebind()
{
    if (m_ref)
        m_ref->bind([this] { rebuild(); });
}

// The kind picks the provider, and any kind other than "movie" and "series" is read as channels.
// `members` stays nullopt until the watched list settles; a failed list counts as settled and
// empty.
void GroupMembersState::rebuild()
{
    std::optional<QList<Member>> members;
    if (m_kind == QLatin1String("movie")) {
        if (const auto movies = screensSettledList(m_ref->watch(moviesInGroupProvider(m_groupId)))) {
            members.emplace();
            for (const Movie &movie : *movies)
                members->append(screensMember(movie.streamId(), movie.name(), movie.playlistId(), false));
        }
    } else if (m_kind == QLatin1String("series")) {
        if (const auto shows = screensSettledList(m_ref->watch(seriesInGroupProvider(m_groupId)))) {
            members.emplace();
            for (const Series &show : *shows)
                members->append(screensMember(show.seriesId(), show.name(), show.playlistId(), false));
        }
    } else if (const auto channels = screensSettledList(m_ref->watch(channelsInGroupProvider(m_groupId)))) {
        members.emplace();
        for (const LiveChannel &channel : *channels)
            members->append(screensMember(channel.streamId(), channel.name(), channel.playlistId(), true));
    }
    m_members = std::move(members);
    // The model has no loading state of its own, so loading clears its rows and only m_members
    // keeps the difference. Both are up to date before the signal goes out.
    m_rows.assign(m_members.value_or(QList<Member>{}));
    Q_EMIT membersChanged();
}

void GroupMembersState::remove(int index)
{
    detail::detachTask(runRemove(index), "group member removal");
}

// The index counts into m_members, so a negative one, one past the end, or a call while the list
// is loading does nothing.
QCoro::Task<void> GroupMembersState::runRemove(int index)
{
    if (!m_ref || !m_members || index < 0 || index >= m_members->size())
        co_return;
    // Copied because a rebuild may replace m_members during the wait. Nothing after the wait reads
    // this object, which is why no life check is taken here.
    const Member member = m_members->at(index);
    auto removing = confirmRemoveMember(this, m_ref->container(), member.id, m_groupId, m_groupName, member.playlistId,
                                        member.title);
    co_await std::move(removing);
}

} // namespace zv
