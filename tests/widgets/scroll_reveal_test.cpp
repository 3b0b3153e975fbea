/*
 * Checks where a scroll view has to move to show an item, by calling the position calculation
 * directly, without a view or window. Each table row gives an item's two edges and the position
 * expected under three rules; a second test covers content that fits.
 */
#include "widgets/scroll_reveal.h"

#include <gtest/gtest.h>

namespace zv::test {
namespace {

using Rule = ScrollReveal::Rule;

TEST(ScrollReveal, StartAndEndRulesMoveOnlyForTheirOwnEdge)
{
    // A 100 px viewport at 200 over content that scrolls from 0 to 500.
    const struct
    {
        const char *what;
        // Edges are in content coordinates, so the shown part runs from 200 to 300.
        qreal start;
        qreal end;
        qreal nearest;
        qreal keepStart;
        qreal keepEnd;
    } cases[] = {
        {"fully visible: nobody moves", 250, 280, 200, 200, 200},
        {"above the view: start meets start, the end rule stays", 150, 180, 150, 150, 200},
        {"below the view: end meets end, the start rule stays", 320, 350, 250, 200, 250},
        {"taller than the view, both edges out", 190, 320, 190, 190, 220},
        {"top edge just out", 199, 260, 199, 199, 200},
        {"bottom edge just out", 240, 301, 201, 200, 201},
        {"past the content's end: clamped to it", 580, 620, 500, 200, 500},
        {"before the content's start: clamped to it", -30, 10, 0, 0, 200},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        // An item from 190 to 320 sticks out on both sides: its start asks for 190, its end for
        // 320 - 100 = 220, and Nearest settles on the start.
        EXPECT_DOUBLE_EQ(ScrollReveal::targetPosition(Rule::Nearest, 200, c.start, c.end, 100, 0, 500), c.nearest);
        EXPECT_DOUBLE_EQ(ScrollReveal::targetPosition(Rule::KeepStart, 200, c.start, c.end, 100, 0, 500), c.keepStart);
        EXPECT_DOUBLE_EQ(ScrollReveal::targetPosition(Rule::KeepEnd, 200, c.start, c.end, 100, 0, 500), c.keepEnd);
    }
}

TEST(ScrollReveal, ContentShorterThanTheViewNeverScrolls)
{
    // Highest below lowest: the content fits, whatever the item asks for.
    for (const Rule rule : {Rule::Nearest, Rule::KeepStart, Rule::KeepEnd}) {
        // The end at 150 would ask for 50 and the highest position is -50, yet the lower bound 0
        // wins.
        EXPECT_DOUBLE_EQ(ScrollReveal::targetPosition(rule, 0, 120, 150, 100, 0, -50), 0);
        EXPECT_DOUBLE_EQ(ScrollReveal::targetPosition(rule, 0, -20, 10, 100, 0, -50), 0);
    }
}

} // namespace
} // namespace zv::test
