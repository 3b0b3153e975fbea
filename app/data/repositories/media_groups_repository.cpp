/*
 * Creates, renames, orders and deletes media groups and their members in the database and tells
 * sync about user changes. A method that removes something, or changes the name a sync key is
 * built from, announces the old key before the write; markUser follows once the write has
 * finished, so a write that throws leaves no mark. Saving the member order is different: it hands
 * the database a restamp flag and raises no signal here. Watching groups is lazy, as the profile
 * is looked up only when the deferred stream runs its function.
 */
#include "data/repositories/media_groups_repository.h"

#include "core/async/clock.h"
#include "data/pending_deletions.h"
#include "data/sync_signal.h"

#include <QPointer>

namespace zv {

namespace {

// Takes its arguments by value, so they live in the coroutine and stay valid while the resolver is
// awaited. A given profile id is used as it is and skips the resolver.
QCoro::Task<QueryStream<QList<MediaGroup>>> resolveWatch(QPointer<AppDatabase> db, ProfileResolver resolver,
                                                         QString contentType, std::optional<QString> profileId)
{
    QString profile;
    if (profileId)
        profile = *profileId;
    else {
        auto step = resolver();
        profile = co_await std::move(step);
    }
    // The database may have been destroyed during the wait above; the QPointer is then null and
    // the stream fails with an error instead of using a dead object.
    if (!db)
        throw std::runtime_error("database is gone");
    co_return db->watchMediaGroups(profile, contentType);
}

} // namespace

QCoro::Task<QString> MediaGroupsRepository::createGroup(QString contentType, QString name)
{
    auto step2 = m_resolver();
    const QString profileId = co_await std::move(step2);
    auto step3 = m_db.mediaGroupsFor(profileId, contentType);
    const auto existing = co_await std::move(step3);
    // The number of existing groups of this type serves twice, as the new group's position and as
    // the tail of its id. With two groups at a clock of 5000 the new one gets position 2 and the
    // id "grp_5000_2".
    const qint64 count = existing.size();
    const qint64 now = m_db.clock().nowMs();
    const QString id = QStringLiteral("grp_%1_%2").arg(now).arg(count);
    auto step4 = m_db.upsertMediaGroup({.id = id,
                                    .profileId = profileId,
                                    .contentType = contentType,
                                    .name = name.trimmed(),
                                    .position = count,
                                    .createdAt = now});
    co_await std::move(step4);
    m_db.syncSignal().markUser();
    co_return id;
}

QCoro::Task<void> MediaGroupsRepository::rename(QString groupId, QString name)
{
    auto step5 = m_db.mediaGroupById(groupId);
    const auto group = co_await std::move(step5);
    // The comparison ignores case and outer spaces: "News" to " news " announces nothing, while
    // "News" to "Sport" announces the key of "News" as removed. This has to come before the write,
    // while the old name is the current one.
    if (group && group->name.trimmed().toLower() != name.trimmed().toLower())
        m_db.syncSignal().userRemoving(SyncSignal::groupKey(group->profileId, group->contentType, group->name));
    auto step6 = m_db.renameMediaGroup(groupId, name.trimmed());
    co_await std::move(step6);
    m_db.syncSignal().markUser();
}

QCoro::Task<void> MediaGroupsRepository::deleteGroup(QString groupId)
{
    auto step7 = m_db.mediaGroupById(groupId);
    const auto group = co_await std::move(step7);
    // The key needs the group's profile, type and name, so the row is read before it is deleted.
    // For an unknown id the announcement is skipped, but the delete and the mark still run.
    if (group)
        m_db.syncSignal().userRemoving(SyncSignal::groupKey(group->profileId, group->contentType, group->name));
    auto step8 = m_db.deleteMediaGroup(groupId);
    co_await std::move(step8);
    m_db.syncSignal().markUser();
}

QCoro::Task<void> MediaGroupsRepository::addMember(GroupMemberItem item)
{
    auto step9 = m_db.addGroupMember({.groupId = item.groupId,
                                  .contentId = item.contentId,
                                  .playlistId = item.playlistId,
                                  .addedAt = qint64(m_db.clock().nowMs()),
                                  .isAdult = item.isAdult,
                                  .title = item.title,
                                  .imageUrl = item.imageUrl,
                                  .year = item.year,
                                  .containerExt = item.containerExt,
                                  .categoryId = item.categoryId});
    co_await std::move(step9);
    m_db.syncSignal().markUser();
}

QCoro::Task<void> MediaGroupsRepository::removeMember(QString groupId, QString contentId, QString playlistId)
{
    auto step10 = m_db.mediaGroupById(groupId);
    // Read before the removal, because the pending deletion below needs the group's content type
    // and name.
    const auto group = co_await std::move(step10);
    m_db.syncSignal().userRemoving(SyncSignal::memberKey(groupId, contentId, playlistId));
    auto step11 = m_db.removeGroupMember(groupId, contentId, playlistId);
    co_await std::move(step11);
    // Without the group row there is no type or name to record, so just the pending entry is left
    // out.
    if (group) {
        auto step12 = m_pending.add(QStringLiteral("group_member"), group->contentType, contentId, playlistId, group->name);
        co_await std::move(step12);
    }
    m_db.syncSignal().markUser();
}

QueryStream<QList<MediaGroup>> MediaGroupsRepository::watchGroups(QString contentType, std::optional<QString> profileId)
{
    // The lambda copies all it needs and holds the database weakly, so the stream does not depend
    // on this repository still existing.
    return QueryStream<QList<MediaGroup>>::deferred(
        [db = QPointer<AppDatabase>(&m_db), resolver = m_resolver, contentType, profileId] {
            return resolveWatch(db, resolver, contentType, profileId);
        });
}

QCoro::Task<void> MediaGroupsRepository::saveGroupOrder(QStringList groupIds)
{
    // An empty list ends here, with neither a write nor a sync mark.
    if (groupIds.isEmpty())
        co_return;
    auto step13 = m_db.writeMediaGroupPositions(groupIds);
    co_await std::move(step13);
    m_db.syncSignal().markUser();
}

QCoro::Task<void> MediaGroupsRepository::saveMemberOrder(QList<MediaGroupMember> members)
{
    auto step14 = m_db.writeGroupMemberPositions(std::move(members), AppDatabase::Restamp::Yes);
    co_await std::move(step14);
}

} // namespace zv
