#include "core/text/title_match.h"

#include <gtest/gtest.h>

using namespace zv;

TEST(DisplayTitle, SpellsOutAKnownProviderTagAndLeavesEverythingElseAsGiven)
{
    const struct
    {
        const char *title;
        const char *shown;
    } cases[] = {
        {"NF - Up", "Netflix - Up"},
        {"NF: Wednesday", "Netflix - Wednesday"},
        {"4K-NF | Dark", "Netflix 4K - Dark"},
        {"NF-DO - Elite", "Netflix DO - Elite"},
        {"nf | Dark", "Netflix - Dark"},
        {"D+ - Loki", "Disney+ - Loki"},
        {"dsc+: Gold Rush", "Discovery+ - Gold Rush"},
        {"PRMT -  Halo  ", "Paramount - Halo"},
        {"  AMZ   -   The Boys ", "Amazon - The Boys"},
        // Unicode spaces count as spaces around the separator.
        {"NF -\u00A0Up", "Netflix - Up"},
        // Less than two characters after the tag.
        {"NF - X", "NF - X"},
        {"NF -  X  ", "NF -  X  "},
        // A tag outside the table, or no tag at all, keeps the title exactly, spaces included.
        {"XYZ - Show", "XYZ - Show"},
        {"EN - Dune", "EN - Dune"},
        {"  Dune  ", "  Dune  "},
        // The separator needs a space after it.
        {"NF-Dark", "NF-Dark"},
        {"NF:Dark", "NF:Dark"},
        {"NF - ", "NF - "},
        // A tag has at most ten characters and starts with a letter or digit.
        {"+NF - Dark", "+NF - Dark"},
        {"ABCDEFGHIJK - Show", "ABCDEFGHIJK - Show"},
        {"Mission: Impossible", "Mission: Impossible"},
        {"", ""},
        {"   ", ""},
    };
    for (const auto &c : cases)
        EXPECT_EQ(displayTitle(QString::fromUtf8(c.title)), QString::fromUtf8(c.shown)) << c.title;

    EXPECT_EQ(displayTitle(std::optional<QString>()), QString());
    EXPECT_EQ(displayTitle(std::optional<QString>(QStringLiteral("NF - Up"))), QStringLiteral("Netflix - Up"));
}
