/*
 * Checks the hero layout arithmetic with plain numbers, so no scene or window is needed.
 * heroSlotHeights splits the variable part of the block among subtitle, progress and description,
 * and heroBlockHeight turns that split into a total. The other tests pin the limits of the scale
 * and of the text and button widths at, below and above their bounds.
 */
#include "widgets/hero_layout_budget.h"

#include <gtest/gtest.h>

namespace zv {
namespace {

TEST(HeroLayoutBudget, RegularBlockKeepsItsHeightWhateverTheItemHolds)
{
    struct Case
    {
        bool subtitle;
        bool progress;
        double s;
        double p;
        double d;
        int lines;
    };
    const Case cases[] = {
        {true, true, 32, 28, 78, 3},
        {true, false, 32, 0, 106, 4},
        {false, true, 0, 28, 110, 4},
        {false, false, 0, 0, 138, 5},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << "subtitle " << c.subtitle << ", progress " << c.progress);
        const HeroSlotHeights h = heroSlotHeights(false, c.subtitle, c.progress);
        EXPECT_EQ(h.subtitle, c.s);
        EXPECT_EQ(h.progress, c.p);
        EXPECT_EQ(h.description, c.d);
        EXPECT_EQ(h.descriptionLines, c.lines);
        // The three slots add up to 138 in each case, such as 32 + 28 + 78 or 0 + 28 + 110, which
        // leaves 190 for the rest. The description takes the room an absent row frees.
        EXPECT_EQ(heroBlockHeight(false, h), 328);
    }
}

TEST(HeroLayoutBudget, CompactBlockReservesBothRowsAndNoDescription)
{
    for (const bool subtitle : {false, true}) {
        for (const bool progress : {false, true}) {
            const HeroSlotHeights h = heroSlotHeights(true, subtitle, progress);
            EXPECT_EQ(h.subtitle, 24);
            EXPECT_EQ(h.progress, 22);
            EXPECT_EQ(h.description, 0);
            EXPECT_EQ(h.descriptionLines, 0);
            // 24 + 22 leaves 157 for the rest, whether or not the rows have content.
            EXPECT_EQ(heroBlockHeight(true, h), 203);
        }
    }
}

TEST(HeroLayoutBudget, CompactStartsBelowFiveHundredPixelsOfWindow)
{
    EXPECT_FALSE(heroIsCompact(500));
    EXPECT_TRUE(heroIsCompact(499.9));
    EXPECT_EQ(heroAvailableHeight(400, false), 350);
    EXPECT_EQ(heroAvailableHeight(400, true), 368);
}

TEST(HeroLayoutBudget, ScaleShrinksButNeverGrowsNorFallsBelowAFifth)
{
    EXPECT_DOUBLE_EQ(heroBlockScale(164, 328), 0.5);
    // 10 / 328 is about 0.03, so the floor decides.
    EXPECT_DOUBLE_EQ(heroBlockScale(10, 328), 0.2);
    EXPECT_DOUBLE_EQ(heroBlockScale(900, 328), 1.0);
    // A block without height gets full scale instead of a division by zero.
    EXPECT_DOUBLE_EQ(heroBlockScale(100, 0), 1.0);
}

TEST(HeroLayoutBudget, TextWidthStaysWithinItsBounds)
{
    EXPECT_EQ(heroMaxTextWidth(100, false), 240);
    EXPECT_EQ(heroMaxTextWidth(4000, false), 1600);
    EXPECT_EQ(heroMaxTextWidth(1000, false), 1000 - 36 - 28);
    EXPECT_EQ(heroMaxTextWidth(1000, true), 1000 - 24 - 20);

    // A 456-px billboard: a 266.67-px poster card.
    const double poster = heroPosterWidth(456);
    EXPECT_NEAR(poster, 266.667, 0.001);
    const double maxWidth = heroMaxTextWidth(1200, false);
    EXPECT_NEAR(heroTextBudget(poster, 1.0, 1200, 36, maxWidth), 1200 - 48 - poster - 20 - 36, 1e-9);
    // Scaled down, the text gets more of the block's own units.
    EXPECT_NEAR(heroTextBudget(poster, 0.5, 1200, 36, maxWidth), maxWidth, 1e-9);
    // 829.33 / 0.8 is 1036.67, still under the cap of 1136. At 0.5 it would be 1658.67, so there
    // the cap decides.
    EXPECT_NEAR(heroTextBudget(poster, 0.8, 1200, 36, maxWidth), (1200 - 48 - poster - 20 - 36) / 0.8, 1e-9);
    // The poster leaves 300 - 48 - 266.67 - 20 - 36, which is below zero, so the lower bound
    // applies.
    EXPECT_EQ(heroTextBudget(poster, 1.0, 300, 36, heroMaxTextWidth(300, false)), 240);
}

TEST(HeroLayoutBudget, LiveActionsShareTheRowWithinTheirBounds)
{
    EXPECT_EQ(heroLiveActionWidth(1, false, 1000), 160);
    EXPECT_EQ(heroLiveActionWidth(1, true, 1000), 132);
    EXPECT_EQ(heroLiveActionWidth(10, false, 1000), 132);
    EXPECT_EQ(heroLiveActionWidth(10, true, 1000), 96);
    // Three buttons have two gaps of 8, and 424 / 3 is about 141.3, between 132 and 160.
    EXPECT_DOUBLE_EQ(heroLiveActionWidth(3, false, 440), (440 - 16) / 3.0);
}

} // namespace
} // namespace zv
