#pragma once

#include "data/database/app_database.h"
#include "data/repositories/current_profile_resolver.h"

namespace zv {

class PendingDeletions;

// What add and toggle take; profileId is only read by add (the current profile when absent).
struct FavouriteItem
{
    QString contentType{};
    QString contentId{};
    QString playlistId{};
    std::optional<QString> profileId{};
    bool isAdult = false;
    OptText title{};
    OptText imageUrl{};
    OptText year{};
    OptText containerExt{};
    OptText categoryId{};
};

// The current profile's favourites and watch list, with the sync signal and tombstones that
// tell other devices. Stateless beyond its references.
class FavouritesRepository
{
public:
    FavouritesRepository(AppDatabase &db, ProfileResolver resolver, PendingDeletions &pending)
        : m_db(db), m_resolver(std::move(resolver)), m_pending(pending) {}

    QCoro::Task<void> add(FavouriteItem item);
    QCoro::Task<void> remove(QString contentType, QString contentId, QString playlistId);
    // True when the item is now a favourite.
    QCoro::Task<bool> toggle(FavouriteItem item);
    QCoro::Task<bool> isFavourite(QString contentType, QString contentId, QString playlistId);
    QCoro::Task<QList<Favourite>> ordered(QString contentType);
    // Resolves the profile once at subscription; emits nothing before the first result.
    QueryStream<QList<Favourite>> watch(QString contentType);
    QCoro::Task<void> saveOrder(QList<Favourite> rows);

private:
    QCoro::Task<void> removeFor(QString profileId, QString contentType, QString contentId, QString playlistId);

    AppDatabase &m_db;
    ProfileResolver m_resolver;
    PendingDeletions &m_pending;
};

} // namespace zv
