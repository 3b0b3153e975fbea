/*
 * Counts the rows that take up the sync budget: favourites of each kind, groups with their
 * members, and the hidden rows counted from preferences. The public entry point wraps that count
 * and turns any failure into a number.
 */
#include "state/cross_device_sync.h"

#include "core/prefs/preferences_store.h"
#include "data/database/app_database.h"
#include "state/hidden_sync.h"

#include <QLoggingCategory>

namespace zv {

namespace {

Q_LOGGING_CATEGORY(lcSyncRows, "zv.sync.rows")

QCoro::Task<int> countRows(std::shared_ptr<AppDatabase> database, PreferencesStore &prefs)
{
    // Throwing sends an absent database down the same path as a failed read, so it is not mistaken
    // for an empty one.
    if (!database)
        throw std::runtime_error("no database");
    auto reading = CrossDeviceSync::syncProfile(*database);
    const QString profileId = co_await std::move(reading);
    int rows = 0;
    for (const QString &kind : CrossDeviceSync::favouriteKinds()) {
        auto favourites = database->favouritesFor(profileId, kind);
        rows += int((co_await std::move(favourites)).size());
    }
    for (const QString &kind : CrossDeviceSync::groupKinds()) {
        auto groupsReading = database->mediaGroupsFor(profileId, kind);
        const QList<MediaGroup> groups = co_await std::move(groupsReading);
        for (const MediaGroup &group : groups) {
            auto members = database->groupMembersFor(group.id);
            // The group itself is a row too: one with four members adds 5.
            rows += 1 + int((co_await std::move(members)).size());
        }
    }
    co_return rows + HiddenSync::rowCount(prefs);
}

} // namespace

QCoro::Task<int> CrossDeviceSync::rowsInUse(std::shared_ptr<AppDatabase> database, PreferencesStore &prefs)
{
    try {
        auto counting = countRows(std::move(database), prefs);
        co_return co_await std::move(counting);
    } catch (...) {
        qCWarning(lcSyncRows) << "XSYNC rows in use could not be counted";
        // Reporting the full budget makes an unknown count read as no room left, not as zero rows.
        co_return kSyncRowBudget;
    }
}

} // namespace zv
