/*
 * Exercises fullscreen holds that are counted in static state: each open player takes one, the
 * first remembers how the window was, and the last to go gives that back. The fixture plugs in a
 * recording window and drops leftover holds around each test, since the count outlives a single
 * test. Results are read from the list of requests and from the return value of releaseStale.
 */
#include "player/player_fullscreen.h"

#include "support/run_task.h"

#include <gtest/gtest.h>

namespace zv {
namespace {

// The window service as the holds see it: answers at once and keeps what it was asked.
class RecordingWindow : public FullscreenWindow
{
public:
    bool fullscreen = false;
    QList<std::pair<bool, QString>> asked;

    bool wantsFullscreen() const override { return fullscreen; }
    QCoro::Task<void> setFullscreen(bool on, QString reason) override
    {
        // QCoro starts a task eagerly and this body does not suspend, so the request is on record
        // before the call returns.
        asked.append({on, reason});
        fullscreen = on;
        co_return;
    }
};

class PlayerFullscreenTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        PlayerFullscreen::releaseStale(QStringLiteral("test set-up"));
        PlayerFullscreen::setWindow(&window);
    }
    void TearDown() override
    {
        PlayerFullscreen::releaseStale(QStringLiteral("test tear-down"));
        // The window dies with the fixture, so the static pointer to it must be cleared first.
        PlayerFullscreen::setWindow(nullptr);
    }
    RecordingWindow window;
};

TEST_F(PlayerFullscreenTest, StackedPlayersGiveTheWindowBackWindowedWhenTheLastCloses)
{
    PlayerFullscreen::enter();
    PlayerFullscreen::enter();
    PlayerFullscreen::leave();
    EXPECT_EQ(window.asked.size(), 2) << "closing the upper player leaves the window alone";
    PlayerFullscreen::leave();
    // The second hold finds the window already fullscreen, yet still reports windowed, because
    // only the first hold takes the state.
    const QList<std::pair<bool, QString>> expected = {
        {true, QStringLiteral("player open, holds=1, gives back windowed")},
        {true, QStringLiteral("player open, holds=2, gives back windowed")},
        {false, QStringLiteral("last player closed, giving back windowed")},
    };
    EXPECT_EQ(window.asked, expected);
    EXPECT_FALSE(window.fullscreen);
}

TEST_F(PlayerFullscreenTest, AWindowThatWasFullscreenStaysFullscreen)
{
    window.fullscreen = true;
    PlayerFullscreen::enter();
    PlayerFullscreen::leave();
    ASSERT_EQ(window.asked.size(), 2);
    EXPECT_EQ(window.asked.last(), std::make_pair(true, QStringLiteral("last player closed, giving back fullscreen")));
}

TEST_F(PlayerFullscreenTest, LeaveWithoutHoldDoesNothing)
{
    PlayerFullscreen::leave();
    EXPECT_TRUE(window.asked.isEmpty());
}

TEST_F(PlayerFullscreenTest, StaleHoldsAreDroppedWithoutTouchingTheWindowAndTheStateIsTakenAfresh)
{
    PlayerFullscreen::enter();
    PlayerFullscreen::enter();
    window.asked.clear();
    EXPECT_EQ(PlayerFullscreen::releaseStale(QStringLiteral("back (key) on the shell")), 2);
    EXPECT_TRUE(window.asked.isEmpty());
    EXPECT_EQ(PlayerFullscreen::releaseStale(QStringLiteral("again")), 0);

    // The window is fullscreen now (the players asked for it); the next first hold remembers that.
    PlayerFullscreen::enter();
    EXPECT_EQ(window.asked.last().second, QStringLiteral("player open, holds=1, gives back fullscreen"));
}

} // namespace
} // namespace zv
