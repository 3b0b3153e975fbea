/*
 * Checks the form of pickBestMatch that takes a list, a name getter and a wanted title, and
 * returns the first entry whose title is equal once spaces at the ends and letter case are
 * ignored.
 */
#include "core/text/title_match_placeholder.h"

#include <gtest/gtest.h>

using namespace zv;

namespace {

struct TitleMatchEntry
{
    QString name;
    int id = 0;
};

} // namespace

TEST(PickBestMatch, TakesTheFirstEntryWhosePlainTitleEqualsTheWantedOne)
{
    const QList<TitleMatchEntry> entries{{QStringLiteral("Dusk (1999)"), 1}, {QStringLiteral("  DUSK (2021) "), 2},
                                         {QStringLiteral("Dusk (2021)"), 3}};
    const auto nameOf = [](const TitleMatchEntry &entry) { return entry.name; };
    // "Dusk (2021)" fits the entries with ids 2 and 3, and the earlier one wins. The year is part
    // of the title, so plain "Dusk" finds nothing, and neither does a blank title.
    const struct
    {
        const char *wanted;
        std::optional<int> id;
    } cases[] = {
        {"Dusk (2021)", 2},
        {"dusk (1999)", 1},
        {"Dusk", std::nullopt},
        {"Dusk (1984)", std::nullopt},
        {"   ", std::nullopt},
    };
    for (const auto &tc : cases) {
        const std::optional<TitleMatchEntry> best = pickBestMatch(entries, nameOf, QString::fromUtf8(tc.wanted));
        EXPECT_EQ(best ? std::optional<int>(best->id) : std::nullopt, tc.id) << tc.wanted;
    }
    EXPECT_FALSE(pickBestMatch(QList<TitleMatchEntry>{}, nameOf, QStringLiteral("Dusk")));
}
