/*
 * Declares the repository through which media groups are read and changed. Reads of members and
 * group ids go straight to the database, while the methods that change something add sync signals
 * and, for a removed member, a pending deletion.
 */
#pragma once

#include "data/database/app_database.h"
#include "data/repositories/current_profile_resolver.h"

namespace zv {

class PendingDeletions;

// What addMember needs to store an item in a group. The time of adding is missing on purpose:
// addMember takes it from the database's clock.
struct GroupMemberItem
{
    QString groupId{};
    QString contentId{};
    QString playlistId{};
    bool isAdult = false;
    OptText title{};
    OptText imageUrl{};
    OptText year{};
    OptText containerExt{};
    OptText categoryId{};
};

// The current profile's media groups and their members, raising the sync signals.
class MediaGroupsRepository
{
public:
    // Keeps references to the database and the pending deletions, so both must outlive the
    // repository; the resolver is owned.
    MediaGroupsRepository(AppDatabase &db, ProfileResolver resolver, PendingDeletions &pending)
        : m_db(db), m_resolver(std::move(resolver)), m_pending(pending) {}

    QCoro::Task<QString> createGroup(QString contentType, QString name);
    QCoro::Task<void> rename(QString groupId, QString name);
    QCoro::Task<void> deleteGroup(QString groupId);
    QCoro::Task<void> addMember(GroupMemberItem item);
    QCoro::Task<void> removeMember(QString groupId, QString contentId, QString playlistId);
    // Without a profile id the resolver supplies the profile when the stream starts.
    QueryStream<QList<MediaGroup>> watchGroups(QString contentType, std::optional<QString> profileId = std::nullopt);
    QueryStream<QList<MediaGroupMember>> watchMembers(QString groupId) { return m_db.watchGroupMembers(groupId); }
    QCoro::Task<QList<MediaGroupMember>> orderedMembers(QString groupId) { return m_db.groupMembersFor(groupId); }
    QCoro::Task<QStringList> groupIdsForItem(QString contentId, QString playlistId)
    {
        return m_db.groupIdsForItem(contentId, playlistId);
    }
    QCoro::Task<void> saveGroupOrder(QStringList groupIds);
    QCoro::Task<void> saveMemberOrder(QList<MediaGroupMember> members);

private:
    AppDatabase &m_db;
    ProfileResolver m_resolver;
    PendingDeletions &m_pending;
};

} // namespace zv
