/*
 * Checks that the fullscreen state follows a set of holders and is announced later, from the event
 * loop, once per turn and only if it ended up different. The holders are process-wide, so the
 * fixture clears them before and after a test. The last test shows that waiting for a decoder
 * release costs nothing on the desktop.
 */
#include "core/shell/fullscreen_player.h"

#include "core/async/clock.h"
#include "core/shell/decoder_barrier.h"
#include "support/run_task.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

using namespace zv;
using namespace zv::test;

namespace {

class FullscreenPlayerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        FullscreenPlayer::forceClear();
        // Lets an announcement left over from the clearing go out before the connection below is
        // made, so told starts at 0.
        settle();
        ASSERT_FALSE(FullscreenPlayer::active().value());
        QObject::connect(&FullscreenPlayer::active(), &ObservableBase::changed, &context, [this] { ++told; });
    }
    void TearDown() override { FullscreenPlayer::forceClear(); }
    static void settle() { QCoreApplication::processEvents(); }

    QObject context;
    int told = 0;
    // Only the addresses matter: they stand for two separate holders.
    int player = 0;
    int otherPlayer = 0;
};

TEST_F(FullscreenPlayerTest, ChangesInOneTurnAreAnnouncedOnceWithTheFinalState)
{
    FullscreenPlayer::enter(&player);
    EXPECT_FALSE(FullscreenPlayer::active().value()) << "announced only after the current work";
    FullscreenPlayer::enter(&player);
    settle();
    EXPECT_TRUE(FullscreenPlayer::active().value());
    EXPECT_EQ(told, 1);
    EXPECT_EQ(FullscreenPlayer::holderCount(), 1);

    // The state at the end of the turn is what it was before, so told stays at 1.
    FullscreenPlayer::exit(&player);
    FullscreenPlayer::enter(&player);
    settle();
    EXPECT_TRUE(FullscreenPlayer::active().value());
    EXPECT_EQ(told, 1);
}

TEST_F(FullscreenPlayerTest, ActiveStaysWhileAnyHolderRemainsAndForceClearEndsIt)
{
    FullscreenPlayer::enter(&player);
    FullscreenPlayer::enter(&otherPlayer);
    settle();
    FullscreenPlayer::exit(&player);
    // A repeated exit must not use up the hold of otherPlayer.
    FullscreenPlayer::exit(&player);
    settle();
    EXPECT_TRUE(FullscreenPlayer::active().value());

    FullscreenPlayer::forceClear();
    settle();
    EXPECT_FALSE(FullscreenPlayer::active().value());
    EXPECT_EQ(told, 2);
    FullscreenPlayer::exit(&otherPlayer);
    FullscreenPlayer::forceClear();
    settle();
    EXPECT_EQ(told, 2);
}

TEST(DecoderBarrier, ReturnsAtOnceOnTheDesktop)
{
    FakeClock clock;
    DecoderBarrier::markDecoderDisposed(clock);
    auto wait = DecoderBarrier::awaitDecoderRelease(clock);
    EXPECT_TRUE(wait.isReady());
    EXPECT_EQ(clock.pendingSleeps(), 0);
}

} // namespace
