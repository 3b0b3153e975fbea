/*
 * Gives the engine that syncs nothing, along with the rules a real one shares with it: which
 * profile is synced and which kinds of favourites and groups are carried.
 */
#include "state/cross_device_sync.h"

#include "core/reactive/ref.h"
#include "data/database/app_database.h"

namespace zv {

void CrossDeviceSync::startWatching(std::shared_ptr<AppDatabase>, std::shared_ptr<ZelvonetRepository>) {}

QCoro::Task<SyncOutcome> CrossDeviceSync::run(std::shared_ptr<AppDatabase>, std::shared_ptr<ZelvonetRepository>, bool)
{
    co_return SyncOutcome{};
}

// A missing and an empty profile id both give "default", so the result is not empty. A failing
// settings read is passed on to the caller.
QCoro::Task<QString> CrossDeviceSync::syncProfile(AppDatabase &database)
{
    auto reading = database.getSettings();
    const AppSetting settings = co_await std::move(reading);
    co_return settings.currentProfileId && !settings.currentProfileId->isEmpty() ? *settings.currentProfileId
                                                                                  : QStringLiteral("default");
}

// Built on the first call and kept for the rest of the program, so the returned reference stays
// valid.
const QStringList &CrossDeviceSync::favouriteKinds()
{
    static const QStringList kinds{QStringLiteral("channel"), QStringLiteral("movie"), QStringLiteral("series"),
                                   QStringLiteral("watchlist_movie"), QStringLiteral("watchlist_series")};
    return kinds;
}

// The first three favourite kinds in the same order; the two watchlist kinds have no groups.
const QStringList &CrossDeviceSync::groupKinds()
{
    static const QStringList kinds{QStringLiteral("channel"), QStringLiteral("movie"), QStringLiteral("series")};
    return kinds;
}

const Provider<std::shared_ptr<CrossDeviceSync>> crossDeviceSyncProvider =
    Provider<std::shared_ptr<CrossDeviceSync>>([](Ref) { return std::make_shared<CrossDeviceSync>(); })
        .named("crossDeviceSyncProvider");

} // namespace zv
