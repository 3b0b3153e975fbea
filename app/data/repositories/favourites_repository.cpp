/*
 * Adds, removes, lists and watches the favourites of a profile, normally the one the resolver
 * names at the time of the call. Additions and removals write to the database first and then mark
 * the change on the sync signal; removals also record a pending deletion. The coroutines use the
 * repository's members after suspending, so it must outlive them, while a watch holds its own
 * copies and does not depend on it.
 */
#include "data/repositories/favourites_repository.h"

#include "core/async/clock.h"
#include "data/pending_deletions.h"
#include "data/sync_signal.h"

#include <QPointer>

namespace zv {

namespace {

// The database may be destroyed while the profile id is being read, so the pointer is checked
// after that wait and not before it.
QCoro::Task<QueryStream<QList<Favourite>>> resolveWatch(QPointer<AppDatabase> db, ProfileResolver resolver,
                                                        QString contentType)
{
    auto step = resolver();
    const QString profileId = co_await std::move(step);
    if (!db)
        throw std::runtime_error("database is gone");
    co_return db->watchFavourites(profileId, contentType);
}

} // namespace

QCoro::Task<void> FavouritesRepository::add(FavouriteItem item)
{
    QString profileId;
    // A profile set on the item wins and the resolver is not asked; toggle relies on this.
    if (item.profileId)
        profileId = *item.profileId;
    else {
        auto step2 = m_resolver();
        profileId = co_await std::move(step2);
    }
    auto step3 = m_db.addFavourite({.profileId = profileId,
                                .contentType = item.contentType,
                                .contentId = item.contentId,
                                .playlistId = item.playlistId,
                                .addedAt = qint64(m_db.clock().nowMs()),
                                .isAdult = item.isAdult,
                                .title = item.title,
                                .imageUrl = item.imageUrl,
                                .year = item.year,
                                .containerExt = item.containerExt,
                                .categoryId = item.categoryId});
    co_await std::move(step3);
    // Reached only when the write succeeded, since a failure throws out of the co_await above.
    m_db.syncSignal().markUser();
}

QCoro::Task<void> FavouritesRepository::removeFor(QString profileId, QString contentType, QString contentId,
                                                  QString playlistId)
{
    SyncSignal &sync = m_db.syncSignal();
    // Told before the row is deleted, while the key still describes an existing favourite.
    sync.userRemoving(SyncSignal::favouriteKey(profileId, contentType, contentId, playlistId));
    auto step4 = m_db.removeFavourite(profileId, contentType, contentId, playlistId);
    co_await std::move(step4);
    // Recorded only after the row is gone: if the delete fails, no pending deletion is left for a
    // favourite that still exists.
    auto step5 = m_pending.add(QStringLiteral("favourite"), contentType, contentId, playlistId);
    co_await std::move(step5);
    sync.markUser();
}

QCoro::Task<void> FavouritesRepository::remove(QString contentType, QString contentId, QString playlistId)
{
    auto step6 = m_resolver();
    const QString profileId = co_await std::move(step6);
    auto step7 = removeFor(profileId, contentType, contentId, playlistId);
    co_await std::move(step7);
}

// Answers the new state: false after a removal, true after an addition.
QCoro::Task<bool> FavouritesRepository::toggle(FavouriteItem item)
{
    auto step8 = m_resolver();
    const QString profileId = co_await std::move(step8);
    auto lookup = m_db.isFavourite(profileId, item.contentType, item.contentId, item.playlistId);
    if (co_await std::move(lookup)) {
        auto step9 = removeFor(profileId, item.contentType, item.contentId, item.playlistId);
        co_await std::move(step9);
        co_return false;
    }
    // Pins the profile used for the lookup, replacing one the item may have brought. Otherwise add
    // could resolve again and write to a different profile if the current one changed in between.
    item.profileId = profileId;
    auto step10 = add(std::move(item));
    co_await std::move(step10);
    co_return true;
}

QCoro::Task<bool> FavouritesRepository::isFavourite(QString contentType, QString contentId, QString playlistId)
{
    auto step11 = m_resolver();
    const QString profileId = co_await std::move(step11);
    auto step12 = m_db.isFavourite(profileId, contentType, contentId, playlistId);
    co_return co_await std::move(step12);
}

QCoro::Task<QList<Favourite>> FavouritesRepository::ordered(QString contentType)
{
    auto step13 = m_resolver();
    const QString profileId = co_await std::move(step13);
    auto step14 = m_db.favouritesFor(profileId, contentType);
    co_return co_await std::move(step14);
}

// Captures copies and a weak pointer, not the repository. The profile is resolved when the factory
// runs, and that query stays with it even if the current profile changes later.
QueryStream<QList<Favourite>> FavouritesRepository::watch(QString contentType)
{
    return QueryStream<QList<Favourite>>::deferred(
        [db = QPointer<AppDatabase>(&m_db), resolver = m_resolver, contentType] {
            return resolveWatch(db, resolver, contentType);
        });
}

// Hands the rows over as they stand; no profile is resolved here.
QCoro::Task<void> FavouritesRepository::saveOrder(QList<Favourite> rows)
{
    auto step15 = m_db.writeFavouritePositions(std::move(rows), AppDatabase::Restamp::Yes);
    co_await std::move(step15);
}

} // namespace zv
