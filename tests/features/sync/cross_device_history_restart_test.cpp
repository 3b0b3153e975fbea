// A soft restart over the program's own container wiring: the old container's history takes its
// deferred push with it, and the new container's history starts afresh, neither throttled nor
// with a pull behind it.

#include "features/sync/cross_device_history.h"

#include "../../state/app_scope_service_fixture.h"

#include "core/reactive/qml_container_link.h"
#include "state/app_container.h"
#include "state/maker_service.h"

#include <QQmlEngine>

namespace zv::test {
namespace {

class CrossDeviceHistoryRestartTest : public AppScopeServiceTest
{
protected:
    std::vector<Override> extraOverrides() override
    {
        std::vector<Override> extra;
        extra.push_back(makerServiceClockProvider.overrideWithValue(static_cast<Clock *>(&m_clock)));
        // The history is built by the wiring function under test, so each container makes its own
        // one, while both share the fake clock.
        extra.push_back(crossDeviceHistoryPusherProvider.overrideWith(&containerHistorySync));
        return extra;
    }
    int pushes() const
    {
        int n = 0;
        for (const ServiceCall &call : m_service.calls(QStringLiteral("history")))
            n += call.json().value(QLatin1String("action")).toString() == QLatin1String("push") ? 1 : 0;
        return n;
    }

    // Declared before the engine and so destroyed after it: the containers hold a pointer to this
    // clock, and the old one is the engine's child.
    FakeClock m_clock;
    QQmlEngine m_engine;
};

TEST_F(CrossDeviceHistoryRestartTest, TheNewContainersHistoryStartsAfresh)
{
    // Ownership passes from the unique_ptr to the engine through setParent, so the restart can
    // dispose of the container.
    ProviderContainer *old = makeContainer().release();
    old->setParent(&m_engine);
    QmlContainerLink::attach(m_engine, old);
    const auto watch = [](ProviderContainer &c, const char *id, qint64 at) {
        runTask(c.read(appDatabaseProvider)->upsertHistory({.profileId = QStringLiteral("default"), .contentType = QStringLiteral("channel"),
                                                            .contentId = QString::fromLatin1(id), .playlistId = QStringLiteral("p"),
                                                            .watchedAt = at}));
    };
    watch(*old, "1", 1000);
    // A weak pointer, because a strong one held here would keep the old history alive and
    // expired() could not turn true.
    std::weak_ptr<CrossDeviceHistory> oldHistory = old->read(crossDeviceHistoryPusherProvider);
    EXPECT_EQ(runTask(old->read(crossDeviceHistoryPusherProvider)->push()), 1);
    watch(*old, "2", 2000);
    EXPECT_EQ(runTask(old->read(crossDeviceHistoryPusherProvider)->push()), 0) << "throttled: a deferred push waits";

    runTask(restartAppContainer(m_engine), std::chrono::seconds(12));
    EXPECT_TRUE(oldHistory.expired());
    // Time moves far past the wait of the deferred push; had it survived the restart, it would now
    // show as a second call.
    m_clock.advance(std::chrono::seconds(300));
    spin(50);
    EXPECT_EQ(pushes(), 1) << "the old container's deferred push went with it";

    ProviderContainer *fresh = QmlContainerLink::of(m_engine).container();
    ASSERT_TRUE(fresh && fresh != old);
    const std::shared_ptr<CrossDeviceHistory> history = fresh->read(crossDeviceHistoryPusherProvider);
    EXPECT_TRUE(history->pullIsStale()) << "no pull yet in this container";
    watch(*fresh, "3", 3000);
    // Rows 2 and 3 go. Row 1 was accepted before the restart and lies behind the stored watermark,
    // which outlives the container as the database does.
    EXPECT_EQ(runTask(history->push()), 2) << "not throttled by the old container's push; the row it held back goes too";
    EXPECT_EQ(pushes(), 2);
    // The database is closed while the container that provides it can still be read.
    runTask(fresh->read(appDatabaseProvider)->closeOnce());
    fresh->dispose();
}

} // namespace
} // namespace zv::test
