/*
 * Checks a set of addresses marked dead, which is reached through free functions and shared by the
 * whole process. One address too many empties the full set instead of dropping the oldest entry.
 */
#include "core/image/dead_artwork.h"

#include <gtest/gtest.h>

namespace zv {
namespace {

// The set outlives a single test, so it is cleared on both sides: a test starts from a count of
// zero and leaves nothing to the next.
class DeadArtworkTest : public ::testing::Test
{
protected:
    void SetUp() override { clearDeadArtworkCache(); }
    void TearDown() override { clearDeadArtworkCache(); }
};

QString deadUrl(int i)
{
    return QStringLiteral("http://img.test/poster/%1.jpg").arg(i);
}

TEST_F(DeadArtworkTest, TheAddressAfterAFullSetStartsAFreshSetOfOne)
{
    for (int i = 0; i < kDeadArtworkLimit; ++i)
        markArtworkDead(deadUrl(i));
    EXPECT_EQ(deadArtworkCount(), 500);
    EXPECT_TRUE(isArtworkDead(deadUrl(0)));
    EXPECT_TRUE(isArtworkDead(deadUrl(499)));

    // This is the 501st address: the count falls from 500 to 1.
    markArtworkDead(deadUrl(500));
    EXPECT_EQ(deadArtworkCount(), 1);
    EXPECT_TRUE(isArtworkDead(deadUrl(500)));
    EXPECT_FALSE(isArtworkDead(deadUrl(0)));
    EXPECT_FALSE(isArtworkDead(deadUrl(499)));
}

TEST_F(DeadArtworkTest, MarkingTwiceKeepsOneAndClearingForgetsAll)
{
    markArtworkDead(deadUrl(1));
    markArtworkDead(deadUrl(1));
    EXPECT_EQ(deadArtworkCount(), 1);
    markArtworkDead(deadUrl(2));
    EXPECT_EQ(deadArtworkCount(), 2);

    EXPECT_FALSE(isArtworkDead(QString()));
    EXPECT_FALSE(isArtworkDead(deadUrl(3)));
    markArtworkDead(QString());
    EXPECT_EQ(deadArtworkCount(), 2) << "an empty address is never recorded";

    clearDeadArtworkCache();
    EXPECT_EQ(deadArtworkCount(), 0);
    EXPECT_FALSE(isArtworkDead(deadUrl(1)));
}

} // namespace
} // namespace zv
