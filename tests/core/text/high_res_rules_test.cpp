/*
 * Checks how titles are judged high resolution or definitely not, and what follows from that on a
 * low-memory device. Superscript letters and digits are folded to plain ones so that decorated
 * markers are found as well. The title tests feed the refusal and hiding tests, where an explicit
 * marker outweighs the caller's fallback.
 */
#include "core/text/high_res_rules.h"

#include <gtest/gtest.h>

using namespace zv;

TEST(HighResRules, MarkersCountOnlyAsWholeWordsAfterFoldingSuperscripts)
{
    const struct
    {
        const char *title;
        bool high;
        bool definitelyNot;
    } cases[] = {
        {"Dune 2160p", true, false},
        {"Dune ᵁᴴᴰ", true, false},
        {"Dune ⁴ᴷ", true, false},
        {"Dune Dolby Vision", true, false},
        {"DuneDOLBYVISION", true, false},
        {"Dune [4K]", true, false},
        {"Dune 8k HDR", true, false},
        {"Dune Ultra HD", true, false},
        {"Dune ULTRAHD", true, false},
        {"Dune 4320P", true, false},
        {"Dune 4Kids", false, false},
        {"DUNE4K", false, false},
        {"Dune 720p", false, true},
        {"Dune HDCAM", false, true},
        {"Dune (TS)", false, true},
        {"Dune ᴴᴰᶜᴬᴹ", false, true},
        {"Dune 480P-SCREENER", false, true},
        {"Dune", false, false},
        {"Toys 1080p", false, false},
        {"Dune 4K CAM", true, true},
    };
    // The two answers are independent: "Dune 4K CAM" gives true for both, and plain "Dune" gives
    // false for both. "DUNE4K" does not count because the marker is glued to a word, while
    // "DuneDOLBYVISION" does.
    for (const auto &c : cases) {
        const QString title = QString::fromUtf8(c.title);
        EXPECT_EQ(looksHighRes(title), c.high) << c.title;
        EXPECT_EQ(looksDefinitelyNotHighRes(title), c.definitelyNot) << c.title;
    }
}

TEST(HighResRules, FoldsEveryTableCharacterAndLeavesTheRest)
{
    const QString folded = foldSuperscript(QString::fromUtf8("⁰¹²³⁴⁵⁶⁷⁸⁹ᴬᴮᶜᴰᴱᶠᴳᴴᴵᴶᴷᴸᴹᴺᴼᴾᴿᵀᵁⱽᵂʸˢˣ ᵃé"));
    // Small superscripts such as those for c, f, y, s and x fold to capitals too, while the
    // superscript a and the accented e stay as they are.
    EXPECT_EQ(folded, QString::fromUtf8("0123456789ABCDEFGHIJKLMNOPRTUVWYSX ᵃé"));
    EXPECT_EQ(foldSuperscript(QStringLiteral("Nothing to fold")), QStringLiteral("Nothing to fold"));
}

TEST(HighResRules, OnlyALowMemoryDeviceRefusesOrHidesTitles)
{
    const struct
    {
        const char *title;
        bool fallback;
        bool refusedOnLowMemory;
    } cases[] = {
        {"Dune 2160p", false, true},
        {"Dune 720p", true, false},
        {"Dune", true, true},
        {"Dune", false, false},
    };
    // The fallback decides only for titles without a marker: "Dune" follows it both ways, while
    // "Dune 2160p" is refused despite false and "Dune 720p" plays despite true.
    for (const auto &c : cases) {
        const QString title = QString::fromUtf8(c.title);
        EXPECT_EQ(willRefuseToPlay(title, c.fallback, MemoryTier::low), c.refusedOnLowMemory) << c.title;
        EXPECT_FALSE(willRefuseToPlay(title, c.fallback, MemoryTier::normal)) << c.title;
        // The desktop never knows its memory size, so it never refuses.
        EXPECT_FALSE(willRefuseToPlay(title, c.fallback)) << c.title;
    }

    struct Film
    {
        QString name;
    };
    const QList<Film> films{{QStringLiteral("A 4K")}, {QStringLiteral("B")}, {QStringLiteral("C ᵁᴴᴰ")},
                            {QStringLiteral("D 720p")}};
    const auto nameOf = [](const Film &f) { return f.name; };
    QStringList kept;
    for (const Film &f : hideHighResVod(films, nameOf, MemoryTier::low))
        kept << f.name;
    // Hiding takes no fallback, so the unmarked "B" stays; only the titles marked 4K and UHD go,
    // and the order is kept.
    EXPECT_EQ(kept, (QStringList{QStringLiteral("B"), QStringLiteral("D 720p")}));
    EXPECT_EQ(hideHighResVod(films, nameOf, MemoryTier::normal).size(), films.size());
    EXPECT_EQ(hideHighResVod(films, nameOf).size(), films.size());
}
