// The shorts player's reel over a recording fake player on a fake clock: where it starts and
// with what settings, the keys and their ends, the wheel's one step per burst, the restart of
// an ended clip outside a switch, the hints, and the one close.

#include "features/home/shorts_player_controller.h"

#include "core/async/clock.h"
#include "core/reactive/provider_container.h"
#include "player/web/youtube_player_params.h"
#include "support/fake_youtube_player_controller.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

namespace zv::test {
namespace {

// Numbers start at 1, so index 2 holds "clip3". The hashtag in each title lets a test see that the
// caption drops it.
QList<ShortClip> clips(int count)
{
    QList<ShortClip> out;
    for (int i = 1; i <= count; ++i)
        out.append(ShortClip{QStringLiteral("clip%1").arg(i), QStringLiteral("Clip %1 #tag").arg(i), QStringLiteral("Channel %1").arg(i)});
    return out;
}

// The recorder is shared with the fake players and outlives them, so a test can still read it
// after the reel is closed.
class ShortsPlayerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The factory is a global hook that now captures this fixture. It has to be in place
        // before open(), and TearDown has to empty it, or a later call would reach a fixture that
        // is gone.
        youtubePlayerFactory() = [this](const YoutubePlayerParams &params, const QString &videoId) {
            madeFor.append(videoId);
            paramsSeen = params;
            auto made = std::make_unique<FakeYoutubePlayerController>(calls, videoId);
            player = made.get();
            return made;
        };
    }
    void TearDown() override
    {
        // The reel goes first, while the recorder, the clock and the container it was attached to
        // still exist. Pending deleteLater() calls are then delivered by hand, before the
        // container is disposed.
        m_reel.reset();
        youtubePlayerFactory() = {};
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        m_container.dispose();
    }

    // Clips, start index and clock are all set before attach(). A second call destroys the
    // previous reel, so a reference from an earlier call must not be used afterwards.
    ShortsPlayerController &open(int count, int start)
    {
        m_reel = std::make_unique<ShortsPlayerController>();
        m_reel->setClips(clips(count));
        m_reel->setStartIndex(start);
        m_reel->setClockObject(&clock);
        m_reel->attach(m_container);
        // Drops what starting up recorded, so tests see only the calls they cause. The count of
        // closes is not reset.
        calls->calls.clear();
        return *m_reel;
    }
    // Destroying the reel is what closes it; there is no separate call.
    void close() { m_reel.reset(); }
    // A key-down as the screen hands it on; true when the reel took it.
    bool press(int key) { return m_reel->handleKey(key); }

    FakeClock clock;
    QStringList madeFor;
    YoutubePlayerParams paramsSeen;
    std::shared_ptr<FakeYoutubeCalls> calls = std::make_shared<FakeYoutubeCalls>();
    // Not owned: the factory hands the player itself to its caller. The pointer is good only until
    // the reel is closed or replaced, and stays null if the factory made nothing.
    FakeYoutubePlayerController *player = nullptr;

private:
    ProviderContainer m_container;
    std::unique_ptr<ShortsPlayerController> m_reel;
};

// A start outside the list moves to the nearest end: 9 of three clips becomes index 2, and -4
// becomes 0.
TEST_F(ShortsPlayerTest, StartsClampedOnOnePlayerWithTheShortsSettings)
{
    ShortsPlayerController &reel = open(3, 9);
    EXPECT_EQ(reel.index(), 2);
    // A single entry shows that the player is made for the clamped clip at once, not for the first
    // clip and then switched.
    EXPECT_EQ(madeFor, QStringList{"clip3"});
    EXPECT_EQ(paramsSeen.toJson(), shortsPlayerParams().toJson());
    const QString settings = paramsSeen.toJson();
    // The comparison above would still pass if shortsPlayerParams() itself changed, since both
    // sides would change together. These literals catch that.
    for (const char *expected : {"\"controls\":0", "\"cc_load_policy\":0", "\"iv_load_policy\":3", "\"loop\":1", "\"rel\":0"})
        EXPECT_TRUE(settings.contains(QLatin1String(expected))) << expected << " in " << settings.toStdString();
    EXPECT_TRUE(reel.playing()) << "the player autoplays";
    EXPECT_EQ(reel.position(), QStringLiteral("3 / 3"));
    EXPECT_EQ(reel.displayTitle(), QStringLiteral("Clip 3"));
    EXPECT_EQ(reel.channel(), QStringLiteral("Channel 3"));

    EXPECT_EQ(open(3, -4).index(), 0);
}

TEST_F(ShortsPlayerTest, KeysStepWithinTheEndsToggleAndSwallowTheSides)
{
    ShortsPlayerController &reel = open(3, 0);
    EXPECT_TRUE(press(Qt::Key_Up));
    EXPECT_EQ(reel.index(), 0);
    EXPECT_TRUE(calls->calls.isEmpty()) << "Up on the first clip does nothing";

    EXPECT_TRUE(press(Qt::Key_Down));
    EXPECT_TRUE(press(Qt::Key_Down));
    EXPECT_EQ(reel.index(), 2);
    EXPECT_TRUE(press(Qt::Key_Down));
    EXPECT_EQ(reel.index(), 2) << "no wrap-around";
    // Three presses of Down gave two loads: the third, on the last clip, is taken but leaves the
    // player alone.
    EXPECT_EQ(calls->calls, (QStringList{"loadVideoById clip2 -", "loadVideoById clip3 -"}));
    EXPECT_EQ(reel.position(), QStringLiteral("3 / 3"));
    EXPECT_EQ(reel.hint(), QStringLiteral("OK to pause  ·  UP for previous"));
    EXPECT_TRUE(press(Qt::Key_Up));
    EXPECT_EQ(reel.position(), QStringLiteral("2 / 3"));
    EXPECT_EQ(reel.hint(), QStringLiteral("OK to pause  ·  UP / DOWN to change clip"));

    calls->calls.clear();
    for (int key : {Qt::Key_Left, Qt::Key_Right})
        EXPECT_TRUE(press(key));
    EXPECT_TRUE(calls->calls.isEmpty()) << "Left and Right are taken and do nothing";
    // False hands the key back to the caller; true would swallow it.
    EXPECT_FALSE(press(Qt::Key_Escape)) << "Back is the shell's";
    EXPECT_FALSE(press(Qt::Key_A));

    // Each toggle key pauses a playing clip, then plays it again.
    const struct
    {
        int key;
        const char *name;
    } toggles[] = {{Qt::Key_Select, "Select"}, {Qt::Key_Return, "Enter"}, {Qt::Key_Enter, "keypad Enter"},
                   {Qt::Key_Space, "Space"}, {Qt::Key_MediaTogglePlayPause, "Media Play/Pause"}};
    // Each round starts and ends playing, so the order of the table does not matter. The clock has
    // not moved since the last step, so the keys are tried while a switch is still under way.
    for (const auto &toggle : toggles) {
        calls->calls.clear();
        ASSERT_TRUE(reel.playing()) << toggle.name;
        EXPECT_TRUE(press(toggle.key)) << toggle.name;
        EXPECT_FALSE(reel.playing()) << toggle.name;
        EXPECT_TRUE(press(toggle.key)) << toggle.name;
        EXPECT_TRUE(reel.playing()) << toggle.name;
        EXPECT_EQ(calls->calls, (QStringList{"pauseVideo", "playVideo"})) << toggle.name;
    }
}

TEST_F(ShortsPlayerTest, AScrollStepsOnceAtItsStartAndAgainAfterAPause)
{
    ShortsPlayerController &reel = open(5, 0);
    // Two seconds of a downward scroll, an event every 50 ms.
    for (int i = 0; i < 40; ++i) {
        // Events that cause no step are taken as well, so the result is true all through the
        // burst.
        EXPECT_TRUE(reel.wheel(0, -120));
        clock.advanceMs(50);
    }
    EXPECT_EQ(reel.index(), 1) << "one step for the whole burst";
    // The last event came at 1950 ms and the clock stands at 2000, so 250 more make 300 ms of
    // quiet. The gap counts from the last event, not from the last step, otherwise the burst
    // itself would have stepped several times.
    clock.advanceMs(250);
    EXPECT_TRUE(reel.wheel(0, -120));
    EXPECT_EQ(reel.index(), 2) << "a second scroll after 300 ms of quiet";
    clock.advanceMs(300);
    EXPECT_TRUE(reel.wheel(10, 120));
    EXPECT_EQ(reel.index(), 1) << "an upward scroll goes back";

    // Ignored scrolls do not count as scrolling: 200 ms of sideways ones, then a vertical one
    // 300 ms after the last step steps at once.
    clock.advanceMs(200);
    EXPECT_FALSE(reel.wheel(120, 40)) << "a mostly sideways scroll is ignored";
    EXPECT_FALSE(reel.wheel(0, 0));
    EXPECT_EQ(reel.index(), 1);
    clock.advanceMs(100);
    // Had the sideways scrolls counted, only 100 ms of quiet would have passed and this would not
    // step.
    EXPECT_TRUE(reel.wheel(0, -120));
    EXPECT_EQ(reel.index(), 2);
}

TEST_F(ShortsPlayerTest, AnEndedClipPlaysAgainUnlessItEndsDuringASwitch)
{
    ShortsPlayerController &reel = open(3, 0);
    player->reportState(PlayerState::playing);
    player->reportState(PlayerState::ended);
    EXPECT_EQ(calls->calls, (QStringList{"seekTo 0", "playVideo"}));
    EXPECT_EQ(reel.index(), 0) << "the list does not advance by itself";
    // The flag is up only while the restart is being sent, and down again when the report returns.
    EXPECT_FALSE(reel.restarting());

    calls->calls.clear();
    reel.step(1);
    EXPECT_TRUE(reel.switching());
    // The switch lasts 900 ms here: at 800 an end is noted, so playing turns false, but nothing is
    // restarted. The next 100 ms close the switch, and ends count again.
    clock.advanceMs(800);
    player->reportState(PlayerState::ended);
    EXPECT_EQ(calls->calls, QStringList{"loadVideoById clip2 -"}) << "the old clip's end during the switch";
    EXPECT_FALSE(reel.playing());

    clock.advanceMs(100);
    EXPECT_FALSE(reel.switching());
    calls->calls.clear();
    player->reportState(PlayerState::playing);
    EXPECT_TRUE(reel.playing());
    player->reportState(PlayerState::ended);
    EXPECT_EQ(calls->calls, (QStringList{"seekTo 0", "playVideo"}));
}

TEST_F(ShortsPlayerTest, ClosingClosesThePlayerOnceAndStopsTheSwitchTimer)
{
    ShortsPlayerController &reel = open(3, 1);
    // Leaves the switch timer asleep on the clock, so the reel is destroyed with a timer still
    // pending.
    reel.step(1);
    close();
    EXPECT_EQ(calls->closes, 1);
    // Goes well past the end of the switch, where a timer left behind would wake for a reel that
    // no longer exists.
    clock.advanceMs(2'000);
    EXPECT_EQ(clock.pendingSleeps(), 0);
    EXPECT_EQ(calls->closes, 1);
}

TEST_F(ShortsPlayerTest, NoPlayerNoClipsNothingToDrive)
{
    // Replaces the hook from SetUp before the reel is opened, so the reel has no player and its
    // controls must cope with a null one.
    youtubePlayerFactory() = {};
    ShortsPlayerController &reel = open(2, 0);
    EXPECT_EQ(reel.controller(), nullptr);
    reel.toggle();
    reel.step(1);
    EXPECT_EQ(reel.index(), 1) << "the caption still follows the keys";

    // The first reel is destroyed here. Without clips the position is empty text and not "1 / 0",
    // and Down is still taken but leaves the index at 0.
    ShortsPlayerController &empty = open(0, 0);
    EXPECT_EQ(empty.position(), QString());
    EXPECT_TRUE(empty.handleKey(Qt::Key_Down));
    EXPECT_EQ(empty.index(), 0);
}

} // namespace
} // namespace zv::test
