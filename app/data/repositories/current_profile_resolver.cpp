/*
 * Turns a database handle into a callable that reads the current profile id from the settings row.
 * Both kinds share one read coroutine and hold the database weakly, so a resolver may outlive it.
 * The caching kind adds an optional id that the closure and its running calls own together.
 */
#include "data/repositories/current_profile_resolver.h"

#include "data/database/app_database.h"
#include "data/database/database_error.h"

#include <QPointer>

#include <memory>
#include <optional>

namespace zv {

namespace {

QCoro::Task<QString> readCurrentProfile(QPointer<AppDatabase> db)
{
    if (!db)
        throw DatabaseError(QStringLiteral("database is gone"));
    auto step = db->getSettings();
    const AppSetting settings = co_await std::move(step);
    co_return settings.currentProfileId.value_or(QStringLiteral("default"));
}

QCoro::Task<QString> readCached(QPointer<AppDatabase> db, std::shared_ptr<std::optional<QString>> cache)
{
    // Copies: QCoro's co_return moves from any lvalue it is given.
    if (*cache)
        co_return QString(**cache);
    auto step2 = readCurrentProfile(db);
    const QString id = co_await std::move(step2);
    // Two early calls may both be reading; the first to finish sets the id and the other answers
    // that one, not its own read.
    if (!*cache)
        *cache = id;
    co_return QString(**cache);
}

} // namespace

ProfileResolver liveProfileResolver(AppDatabase &db)
{
    return [db = QPointer<AppDatabase>(&db)] { return readCurrentProfile(db); };
}

ProfileResolver cachingProfileResolver(AppDatabase &db)
{
    return [db = QPointer<AppDatabase>(&db), cache = std::make_shared<std::optional<QString>>()] {
        return readCached(db, cache);
    };
}

} // namespace zv
