/*
 * Checks that a close order arriving with a heartbeat locks adult content, raises the remote close
 * request and runs the exit action once. The fixture's clock triggers the beats, and the exit
 * action is replaced by a counter that also checks the lock is already in place.
 */
#include "features/root/root_heartbeat_host.h"

#include "../../state/heartbeat_fixture.h"

#include "core/shell/remote_close.h"
#include "state/parental/adult_filter.h"

namespace zv::test {
namespace {

using namespace std::chrono_literals;

class RootHeartbeatHostTest : public HeartbeatTest
{
};

TEST_F(RootHeartbeatHostTest, TheServicesCloseOrderLocksAdultContentAndQuitsOnce)
{
    auto made = std::make_unique<RootHeartbeatHost>();
    int exits = 0;
    made->setExitAction([&] {
        // The lock comes first.
        EXPECT_FALSE(c().read(adultUnlockedAtProvider));
        ++exits;
    });
    host(std::move(made));
    markAdultUnlocked(c());
    ASSERT_TRUE(c().read(adultUnlockedAtProvider));
    // The request counter is shared by the whole process, so the test compares it with its earlier
    // value and not with a fixed number.
    const int ordersBefore = RemoteClose::requested().value();

    m_service.armHeartbeatCommand(QStringLiteral("close_app"), true);
    advance(60s);
    ASSERT_TRUE(beatCountIs(1));
    ASSERT_TRUE(waitUntil([&] { return exits > 0; }));
    EXPECT_EQ(RemoteClose::requested().value(), ordersBefore + 1);
    EXPECT_FALSE(c().read(adultUnlockedAtProvider));

    // The order was given once: later beats close nothing more.
    advance(60s);
    ASSERT_TRUE(beatCountIs(2));
    EXPECT_EQ(exits, 1);
}

} // namespace
} // namespace zv::test
