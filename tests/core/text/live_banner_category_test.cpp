#include "core/text/live_banner_category.h"

#include <gtest/gtest.h>

using namespace zv;

namespace {

using Kind = LiveBannerCategory;

TEST(LiveBannerCategory, ProgrammeFirstThenChannelNameThenCategory)
{
    const struct
    {
        const char *channel;
        const char *category;
        const char *description;
        const char *title;
        Kind kind;
    } cases[] = {
        {"Any Channel", "", "", "Premier League Highlights", Kind::sport},
        {"Sky Sports Main Event", "", "", "", Kind::sport},
        {"CNN International", "", "", "", Kind::news},
        // 'entertainment' is a programme word, not a brand, so the category says nothing.
        {"BBC One", "Entertainment", "", "", Kind::general},
        {"BBC One", "Kids", "", "", Kind::kidsFamily},
        // Whole words: 'match' is one, 'Matchmakers' is not.
        {"BBC One", "", "", "Match of the Day", Kind::sport},
        {"BBC One", "", "", "Matchmakers", Kind::general},
        // The title wins over the description, the description over the name.
        {"CNN", "", "A wildlife documentary", "Cartoon Hour", Kind::kidsFamily},
        {"CNN", "", "A wildlife documentary", "The Special", Kind::documentaryNature},
        {"CNN", "Movies", "", "", Kind::news},
        // Keyword lists are tried in their order: sport before news.
        {"", "", "", "Sports News Tonight", Kind::sport},
        // Punctuation becomes a space; a digit is parted from the word glued to it.
        {"", "", "", "Sci-Fi Night", Kind::moviesDrama},
        {"", "", "", "9News Late", Kind::news},
        {"", "", "", "FORMULA 1: QUALIFYING", Kind::sport},
        // Brands are plain substrings: 'sport' finds 'transport'.
        {"Transport TV", "", "", "", Kind::sport},
        {"E4 HD", "", "", "", Kind::lifestyleFoodTravel},
        {"The Box", "", "", "", Kind::musicEntertainment},
        {"", "", "", "", Kind::general},
        {"", "", "   ", "!!!", Kind::general},
    };
    for (const auto &c : cases)
        EXPECT_EQ(classifyLiveBanner(QString::fromUtf8(c.channel), QString::fromUtf8(c.category),
                                     QString::fromUtf8(c.description), QString::fromUtf8(c.title)),
                  c.kind)
            << c.channel << " / " << c.category << " / " << c.description << " / " << c.title;

    EXPECT_EQ(classifyLiveBanner(QString(), QString(), QString(), QString()), Kind::general);
}

TEST(LiveBannerCategory, AGeneralBroadcastersNameSaysNothingUnlessItNamesASpecialistChannel)
{
    const struct
    {
        const char *channel;
        const char *category;
        Kind kind;
    } cases[] = {
        // A general broadcaster with no brand: its name is skipped, the category decides.
        {"ITV 4", "", Kind::general},
        {"ITV 4", "Sports", Kind::sport},
        {"Channel 9", "Kids", Kind::kidsFamily},
        // 'ten' lies inside 'tennis', but the genre word makes the name a specialist's.
        {"Tennis Channel", "", Kind::sport},
        {"Fox Sports 1", "", Kind::sport},
        {"ABC News", "", Kind::news},
        {"ITV Racing", "", Kind::sport},
        // A brand but no genre word: with fewer than three counted words the name still looks
        // like the broadcaster's own; channel words, numbers and codes are not counted.
        {"Fox Discovery", "", Kind::general},
        {"Fox Discovery 2 HD", "", Kind::general},
        {"Fox Discovery Channel UK", "", Kind::general},
        {"Fox Discovery Extra", "", Kind::documentaryNature},
    };
    for (const auto &c : cases)
        EXPECT_EQ(classifyLiveBanner(QString::fromUtf8(c.channel), QString::fromUtf8(c.category), {}, {}), c.kind)
            << c.channel << " / " << c.category;
}

TEST(LiveBannerCategory, NamesAreTheKeysOfTheBannerPictures)
{
    EXPECT_EQ(liveBannerCategoryName(Kind::general), "general");
    EXPECT_EQ(liveBannerCategoryName(Kind::moviesDrama), "moviesDrama");
    EXPECT_EQ(liveBannerCategoryName(Kind::lifestyleFoodTravel), "lifestyleFoodTravel");
}

TEST(ChannelInitials, ShortWordsNumbersAndFirstLetters)
{
    const struct
    {
        const char *name;
        const char *initials;
    } cases[] = {
        {"BBC One HD", "BBC"},
        {"TVNZ 1", "TVNZ1"},
        {"Channel 9", "9"},
        {"Discovery", "DISC"},
        {"National Geographic Wild", "NGW"},
        {"Sky Sport 1 NZ", "SKY1"},
        {"The Box", "BOX"},
        {"1080", "1080"},
        // A short first word takes the number only while both fit in five characters.
        {"ESPN 2", "ESPN2"},
        {"Sky Sports 10", "SKY10"},
        {"TVNZ 10", "TVNZ"},
        // A number of three characters or more is no number.
        {"Sky 100", "SKY"},
        {"100 Hits", "HITS"},
        {"Eurosport 1 HD", "EURO"},
        {"National Geographic Wild Kingdom Extra", "NGWK"},
        {"UK: BBC One", "BBC"},
        {"9Go!", "9"},
        {"Канал 1", "1"},
        {"123 456", ""},
        {"HD TV", ""},
        {"   ", ""},
        {"", ""},
    };
    for (const auto &c : cases)
        EXPECT_EQ(channelInitials(QString::fromUtf8(c.name)), QString::fromUtf8(c.initials)) << c.name;

    EXPECT_TRUE(channelInitials(QString()).isNull());
}

} // namespace
