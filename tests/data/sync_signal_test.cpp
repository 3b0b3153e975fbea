/*
 * Walks one signal through marking, deferring while changes are applied and forgetting removed
 * keys, then pins the exact text of its keys.
 */
#include "data/sync_signal.h"

#include <gtest/gtest.h>

using namespace zv;

TEST(SyncSignal, MarksDefersAndForgets)
{
    SyncSignal s;
    int calls = 0;
    s.mark(); // no listener: only dirty
    EXPECT_TRUE(s.dirty());
    s.setListener([&] { ++calls; });
    s.setDirty(false);

    s.setApplying(true);
    // While applying, a plain mark is dropped; only a user's change is held for later.
    s.mark();
    EXPECT_FALSE(s.dirty());
    s.markUser();
    s.markUser();
    s.setApplying(true); // stays deferred
    EXPECT_TRUE(s.deferredUserChange());
    EXPECT_EQ(calls, 0);
    // Two held changes give one call, and the hold is then spent, so the second setApplying(false)
    // adds none.
    s.setApplying(false);
    EXPECT_EQ(calls, 1);
    EXPECT_TRUE(s.dirty());
    s.setApplying(false);
    EXPECT_EQ(calls, 1);
    s.markUser();
    EXPECT_EQ(calls, 2);

    // k0 to k500 are 501 keys for 500 places, so k0 goes; were k10 then counted as new, k1 would
    // go too.
    for (int i = 0; i < 501; ++i)
        s.userRemoving(QStringLiteral("k%1").arg(i));
    s.userRemoving(QStringLiteral("k10")); // already there: keeps its place
    EXPECT_EQ(s.userRemovedKeys().size(), 500);
    EXPECT_FALSE(s.wasUserRemoved(QStringLiteral("k0")));
    EXPECT_EQ(s.userRemovedKeys().first(), QStringLiteral("k1"));
    EXPECT_TRUE(s.wasUserRemoved(QStringLiteral("k500")));
    s.passEnded();
    EXPECT_FALSE(s.wasUserRemoved(QStringLiteral("k500")));
}

TEST(SyncSignal, Keys)
{
    EXPECT_EQ(SyncSignal::favouriteKey("default", "channel", "1234", "p1"), QStringLiteral("fav|default|channel|1234|p1"));
    EXPECT_EQ(SyncSignal::groupKey("Default", "Movie", " My Films "), QStringLiteral("group|Default|Movie|my films"));
    EXPECT_EQ(SyncSignal::memberKey("g", "c", "p"), QStringLiteral("member|g|c|p"));
    EXPECT_EQ(SyncSignal::hiddenKey("live_cat", "7", ""), QStringLiteral("hidden|live_cat|7|"));
}
