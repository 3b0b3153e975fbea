/*
 * Checks the small signals around live playback: which stream addresses count as loopback, when a
 * recording is taken to have ended, how stop pulses reach a listener, and what a live preview
 * answers when asked for its player. The tests are independent and need neither a database nor a
 * panel.
 */
#include "state/live/live_signals.h"

#include "core/reactive/provider_container.h"
#include "support/run_task.h"

#include <gtest/gtest.h>

using namespace zv;
using namespace zv::test;

namespace {

ActiveRecording recording(qint64 id)
{
    ActiveRecording r;
    r.id = id;
    r.channelId = QString::number(id);
    return r;
}

} // namespace

TEST(LiveSignals, OnlyTheThreeLoopbackHostsCount)
{
    const std::pair<std::optional<QString>, bool> cases[] = {
        {QStringLiteral("http://127.0.0.1:8123/live/a.ts"), true},
        {QStringLiteral("http://localhost/relay.m3u8"), true},
        {QStringLiteral("http://[::1]:9000/s1.ts"), true},
        {QStringLiteral("http://127.0.0.10:8123/live/a.ts"), false},
        {QStringLiteral("http://localhost.example/a.ts"), false},
        {QStringLiteral("http://192.168.1.2/a.ts"), false},
        {QStringLiteral("http://exa mple/%%"), false},
        {std::nullopt, false},
    };
    for (const auto &[url, loopback] : cases)
        EXPECT_EQ(isLoopbackStreamUrl(url), loopback) << url.value_or(QStringLiteral("<none>")).toStdString();
}

TEST(LiveSignals, ARecordingEndedWhenAnEarlierIdIsGone)
{
    // Compares the earlier recordings with the current ones by id. Here 1 is missing from the
    // second list; a newly added 3 below is no ending, and without an earlier list nothing can
    // have ended.
    EXPECT_TRUE(pcARecordingEnded(QList{recording(1), recording(2)}, {recording(2)}));
    EXPECT_FALSE(pcARecordingEnded(QList{recording(1)}, {recording(1), recording(3)}));
    EXPECT_FALSE(pcARecordingEnded(std::nullopt, {}));
    EXPECT_TRUE(pcARecordingEnded(QList{recording(4)}, {}));
}

TEST(LiveSignals, EveryStopPulseReachesTheListener)
{
    ProviderContainer c;
    int heard = 0;
    auto subscription = c.listen(stopLivePreviewPulseProvider, [&](const int *, const int &) { ++heard; });
    for (int i = 0; i < 3; ++i)
        pulse(c, stopLivePreviewPulseProvider);
    EXPECT_EQ(heard, 3);
    // The restore pulse has a counter of its own, which three stop pulses leave at 0.
    EXPECT_EQ(c.read(restoreLivePreviewPulseProvider), 0);
}

TEST(LiveSignals, APreviewNeverHandsItsPlayerOver)
{
    LivePreviewHandoff handoff(QStringLiteral("http://panel.example/live/u/p/1.ts"));
    EXPECT_FALSE(handoff.canHandOff());
    EXPECT_EQ(runTask(handoff.handOff()), std::nullopt);
    EXPECT_EQ(handoff.url(), QStringLiteral("http://panel.example/live/u/p/1.ts"));
}
