// A soft restart over the program's own container wiring: the old container's sync engine goes
// with it, so nothing holds the old database, which closes within the restart's wait, and the
// new container's engine runs its passes on the new database.

#include "features/sync/sync_engine.h"

#include "../../state/app_scope_service_fixture.h"

#include "core/reactive/qml_container_link.h"
#include "data/repositories/zelvonet_repository.h"
#include "state/app_container.h"
#include "state/maker_service.h"
#include "state/memory_services.h"
#include "support/category_log.h"

#include <QJsonArray>
#include <QQmlEngine>

namespace zv::test {
namespace {

// Drives one soft restart from the old container to the new one and checks both ends. The old
// container runs a real SyncEngine with a change still waiting for its tick; the test keeps just
// weak pointers to that engine and its database, so their expiry shows that nothing else held
// them. It then advances the fake clock to see that no old timer fires, and runs a pass by hand on
// the new container's engine. The favourite written before the restart ties the two halves
// together, as it has to turn up in what the new engine pushes.
class SyncEngineRestartTest : public AppScopeServiceTest
{
protected:
    std::vector<Override> extraOverrides() override
    {
        std::vector<Override> extra;
        extra.push_back(makerServiceClockProvider.overrideWithValue(static_cast<Clock *>(&m_clock)));
        extra.push_back(crossDeviceSyncProvider.overrideWith([](Ref &ref) -> std::shared_ptr<CrossDeviceSync> {
            return std::make_shared<SyncEngine>(SyncEngineParts{.prefs = ref.read(preferencesStoreProvider),
                                                                .pending = ref.read(pendingDeletionsProvider),
                                                                .clock = ref.read(makerServiceClockProvider)});
        }));
        return extra;
    }

    FakeClock m_clock;
    QQmlEngine m_engine;
};

TEST_F(SyncEngineRestartTest, TheOldEngineLetsItsDatabaseCloseAndTheNewOneSyncs)
{
    // Ownership leaves the unique_ptr here and goes to the QML engine by setParent, as the restart
    // replaces the container attached to that engine. After the restart the pointer serves for
    // comparison only and must not be dereferenced.
    ProviderContainer *old = makeContainer().release();
    old->setParent(&m_engine);
    QmlContainerLink::attach(m_engine, old);
    std::weak_ptr<AppDatabase> oldDb = old->read(appDatabaseProvider);
    std::weak_ptr<CrossDeviceSync> oldEngine = old->read(crossDeviceSyncProvider);
    // The shared pointers read here are temporaries that end with the statement. Kept in a local,
    // they would hold the database and engine past the restart and fail the expiry checks.
    old->read(crossDeviceSyncProvider)->startWatching(old->read(appDatabaseProvider), old->read(zelvonetRepositoryProvider));
    // A local change leaves the debounce pending when the restart comes.
    runTask(old->read(appDatabaseProvider)->addFavourite({.profileId = QStringLiteral("default"), .contentType = QStringLiteral("channel"),
                                                           .contentId = QStringLiteral("1"), .playlistId = QStringLiteral("p"),
                                                           .addedAt = 1}));
    CategoryLog log("zv.startup");

    runTask(restartAppContainer(m_engine), std::chrono::seconds(12));
    EXPECT_FALSE(log.lines().contains(QStringLiteral("old database did not close in time"))) << log.lines().join(u'\n').toStdString();
    EXPECT_TRUE(oldEngine.expired());
    EXPECT_TRUE(oldDb.expired());
    // Sixty seconds is beyond both the 6 s debounce and the periodic tick, so either timer would
    // show as a device-sync call.
    m_clock.advance(60s);
    spin(50);
    EXPECT_TRUE(m_service.calls(QStringLiteral("device-sync")).isEmpty()) << "no timer of the old engine ticked";

    ProviderContainer *fresh = QmlContainerLink::of(m_engine).container();
    ASSERT_TRUE(fresh && fresh != old);
    const std::shared_ptr<CrossDeviceSync> engine = fresh->read(crossDeviceSyncProvider);
    EXPECT_FALSE(engine->watching());
    const SyncOutcome outcome = runTask(engine->run(fresh->read(appDatabaseProvider), fresh->read(zelvonetRepositoryProvider)));
    EXPECT_TRUE(outcome.pulled);
    QStringList actions;
    for (const ServiceCall &call : m_service.calls(QStringLiteral("device-sync")))
        actions << call.json().value(QLatin1String("action")).toString();
    EXPECT_EQ(actions, (QStringList{QStringLiteral("playlists"), QStringLiteral("push"), QStringLiteral("pull")}));
    const QString deviceId = m_service.calls(QStringLiteral("device-sync")).first().json().value(QLatin1String("device_id")).toString();
    EXPECT_EQ(m_service.syncSnapshotOf(deviceId).value(QLatin1String("favourites")).toArray().size(), 1)
        << "the favourite written before the restart, read from the new container's database";
    // Closing is a task that needs the database from the container, so it runs to its end before
    // dispose().
    runTask(fresh->read(appDatabaseProvider)->closeOnce());
    fresh->dispose();
}

} // namespace
} // namespace zv::test
