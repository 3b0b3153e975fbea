/*
 * Pins how titles and channel names are reduced to comparable forms and then matched. Film and
 * series titles lose provider and language tags and bracketed notes, and the resulting key, year
 * and tag feed the scoring in bestTitleMatch and pickBestMatch. Channel names become a key of
 * words, numbers and regions; channelKeysMatch compares two keys, and matchChannels puts guide-id
 * matches before name matches, each group ordered by quality score. The later tests hold
 * ChannelNameMatcher and matchChannels to the answers the keys give, over fixed and generated
 * names, and check the lower-casing rule the matcher relies on.
 */
#include "core/text/title_match.h"

#include "core/text/ecma_text.h"

#include <gtest/gtest.h>

using namespace zv;

TEST(DisplayTitle, SpellsOutAKnownProviderTagAndLeavesEverythingElseAsGiven)
{
    // A known tag is found in any letter case, and the prefix is rewritten as the name plus " - ",
    // whether "-", ":" or "|" stood there. "Mission: Impossible" has the form of a tagged title,
    // but its first word is not in the table, so it stays. A title of nothing but spaces is the
    // one that comes back changed without a tag: it becomes empty.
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

namespace {

using namespace Qt::StringLiterals;

struct CatalogueEntry
{
    QString name;
    int id = 0;
};

QString nameOfEntry(const CatalogueEntry &entry)
{
    return entry.name;
}

} // namespace

TEST(TitleForms, KeyPlainTitleAndTagOfTheRulesExamples)
{
    const struct
    {
        QString title;
        // The comparison key: lower-cased, with spaces, punctuation and letters outside ASCII left
        // out, so "Amélie (2001)" becomes "amlie2001".
        QString key;
        // Keeps letter case, accents and a bracketed year, and drops other bracketed groups.
        // "(1899)" does not count as a year and goes like the rest.
        QString plain;
        // Only the first tag is reported, in lower case: "EN - FR: ..." gives "en". "FRENCH" is
        // removed from the title as a known tag, yet it is not reported as a language tag.
        std::optional<QString> tag;
        std::optional<int> year;
    } cases[] = {
        {u"|EN| The Matrix (1999) [4K]"_s, u"thematrix1999"_s, u"The Matrix (1999)"_s, u"en"_s, 1999},
        {u"EN - FR: Amélie (2001) (Director's Cut)"_s, u"amlie2001"_s, u"Amélie (2001)"_s, u"en"_s, 2001},
        // A long first tag stays unless it is known; a short one always goes.
        {u"Batman: Begins"_s, u"batmanbegins"_s, u"Batman: Begins"_s, std::nullopt, std::nullopt},
        {u"ES: Narcos"_s, u"narcos"_s, u"Narcos"_s, u"es"_s, std::nullopt},
        {u"FRENCH - Le Film"_s, u"lefilm"_s, u"Le Film"_s, std::nullopt, std::nullopt},
        // Later tags go only when known, and never a fourth.
        {u"EN - XX - Film"_s, u"xxfilm"_s, u"XX - Film"_s, u"en"_s, std::nullopt},
        {u"EN - FR - DE - IT - Film"_s, u"itfilm"_s, u"IT - Film"_s, u"en"_s, std::nullopt},
        {u"|FR| Lupin"_s, u"lupin"_s, u"Lupin"_s, u"fr"_s, std::nullopt},
        {u"DE - Dark"_s, u"dark"_s, u"Dark"_s, u"de"_s, std::nullopt},
        {u"HD: Dune"_s, u"dune"_s, u"Dune"_s, u"hd"_s, std::nullopt},
        {u"Dune"_s, u"dune"_s, u"Dune"_s, std::nullopt, std::nullopt},
        {u"  Film   (a)  [b]   (1899)  "_s, u"film"_s, u"Film"_s, std::nullopt, std::nullopt},
        // Lower-casing "İ" gives two characters: the cut lands after the tag of the input.
        {u"|İT| Film"_s, u"film"_s, u"Film"_s, u"i\u0307t"_s, std::nullopt},
        {u"\uFEFFEN\u00A0-\u3000Film"_s, u"film"_s, u"Film"_s, u"en"_s, std::nullopt},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.title.toStdString());
        EXPECT_EQ(normaliseTitle(c.title), c.key);
        EXPECT_EQ(plainSearchTitle(c.title), c.plain);
        EXPECT_EQ(languageTagOf(c.title), c.tag);
        EXPECT_EQ(yearOfTitle(c.title), c.year);
    }
    // Found by fuzzing: a title with a character beyond the BMP was matched in a copy that was
    // gone before its captures were read.
    EXPECT_EQ(yearOfTitle(u"The Matrix \U0001F3AC (1999)"_s), 1999);
    EXPECT_EQ(languageTagOf(u"|EN| \U0001F3AC Dune"_s), u"en"_s);
    // The same title has the key "thematrix1999" above; this form leaves the year out so that
    // years can be compared separately.
    EXPECT_EQ(yearlessTitleKey(u"|EN| The Matrix (1999) [4K]"_s), u"thematrix"_s);
    EXPECT_TRUE(isKnownLeadingTag(u"VOSTFR"_s));
    EXPECT_FALSE(isKnownLeadingTag(u"batman"_s));
}

TEST(TitleForms, QualityAndTailWordsStandAlone)
{
    // Dots, brackets, hyphens and the end of the title all bound a word, and letter case does not
    // matter.
    for (const QString &title : {u"Dune CAM"_s, u"Dune.ts.2021"_s, u"[HDCAM] Dune"_s, u"dune-TeleSync"_s})
        EXPECT_TRUE(hasQualityTagWord(title)) << title.toStdString();
    // Only ASCII letters fold: "ſ" is no "s", the Kelvin sign no "k".
    for (const QString &title : {u"Dune cams"_s, u"Dune (2021)"_s, u"Dune tſ"_s, u"Dune hdcamx"_s})
        EXPECT_FALSE(hasQualityTagWord(title)) << title.toStdString();
    EXPECT_TRUE(isTailSeasonWord(u"s12"_s));
    EXPECT_FALSE(isTailSeasonWord(u"s123"_s));
    // The whole word has to fit. A pattern closed with "$" alone would accept this one, since "$"
    // also matches just before a final line break.
    EXPECT_FALSE(isTailSeasonWord(u"s1\n"_s));
    EXPECT_TRUE(isTailYearWord(u"2021"_s));
    EXPECT_FALSE(isTailYearWord(u"2121"_s));
}

TEST(PickBestMatch, AMatchingYearOutweighsLanguageAndQuality)
{
    // The first entry is no candidate because its year differs from the wanted one. In the last
    // entry CAM stands outside brackets and so becomes part of the key, while "[CAM]" is dropped
    // from the key and only costs the quality point.
    const QList<CatalogueEntry> dunes{{u"Dune (1984)"_s, 1},
                                      {u"Dune (2021) [CAM]"_s, 2},
                                      {u"EN - Dune (2021)"_s, 3},
                                      {u"Dune (2021) CAM"_s, 4}};
    const QString wanted = u"Dune (2021)"_s;
    const std::optional<CatalogueEntry> best = pickBestMatch(dunes, nameOfEntry, wanted, languageTagOf(wanted));
    ASSERT_TRUE(best);
    EXPECT_EQ(best->id, 3);
    QStringList names;
    for (const CatalogueEntry &entry : dunes)
        names.append(entry.name);
    const std::optional<TitleMatchPick> pick = bestTitleMatch(names, wanted);
    ASSERT_TRUE(pick);
    EXPECT_EQ(pick->index, 2);
    // 8 for the equal year, 2 for the English tag and 1 for having no quality word make 11.
    EXPECT_EQ(pick->score, 11);
    // Without the English entry the CAM one scores 8; "Dune (2021) CAM" is no candidate (dunecam).
    const std::optional<TitleMatchPick> camOnly = bestTitleMatch({u"Dune (2021) CAM"_s, u"Dune (2021) [CAM]"_s}, wanted);
    ASSERT_TRUE(camOnly);
    EXPECT_EQ(camOnly->index, 1);
    EXPECT_EQ(camOnly->score, 8);

    const struct
    {
        QStringList titles;
        QString wanted;
        std::optional<QString> prefer;
        std::optional<qsizetype> index;
        // Compared only when there is a pick, so the 0 in rows without one is never looked at.
        int score;
    } cases[] = {
        // Of two equal candidates the first wins.
        {{u"Dune (2021)"_s, u"Dune (2021)"_s}, wanted, std::nullopt, 0, 9},
        // No year on the candidate: it scores without the 8.
        {{u"Dune"_s}, wanted, std::nullopt, 0, 1},
        // The preferred language counts 4, before the English 2.
        {{u"EN - Lupin"_s, u"|FR| Lupin"_s}, u"FR: Lupin"_s, u" FR "_s, 1, 5},
        {{u"Dune (1984)"_s}, wanted, std::nullopt, std::nullopt, 0},
        {{u"Dune (2021)"_s}, u"(2021)"_s, std::nullopt, std::nullopt, 0},
        {{}, wanted, std::nullopt, std::nullopt, 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.titles.join(u" / ").toStdString());
        const std::optional<TitleMatchPick> got = bestTitleMatch(c.titles, c.wanted, c.prefer);
        EXPECT_EQ(got ? std::optional<qsizetype>(got->index) : std::nullopt, c.index);
        if (got) {
            EXPECT_EQ(got->score, c.score);
        }
    }
}

TEST(BrandAliases, ABrandNameFindsTheTagsThatStandForIt)
{
    // The start of a brand name is enough from "netf" on, but "ne" is too short. Text that names
    // no brand gives an empty list, so the "%" and "_" typed in "50%_" do not end up in a pattern.
    EXPECT_EQ(searchAliasPatterns(u"netf"_s), (QStringList{u"nf - %"_s, u"nf-do - %"_s, u"4k-nf - %"_s}));
    EXPECT_EQ(searchAliasPatterns(u"  Disney+ 4K "_s), (QStringList{u"d+ - %"_s, u"4k-d+ - %"_s}));
    EXPECT_EQ(searchAliasPatterns(u"ne"_s), QStringList());
    EXPECT_EQ(searchAliasPatterns(u"50%_"_s), QStringList());

    const auto netflix = brandAliasMatcher(u"netflix"_s);
    EXPECT_TRUE(netflix(u"nf - stranger things"_s));
    EXPECT_TRUE(netflix(u"4k-nf - dark"_s));
    EXPECT_FALSE(netflix(u"NF - Stranger Things"_s)); // case-sensitive on the title
    EXPECT_FALSE(netflix(u"amz - the boys"_s));
    // The title is compared as if its tag were spelled out, here "netflix - stranger things".
    // "netflix stranger" lacks the separator and fails, while "netflix - str" in the next line is
    // the beginning of that text.
    EXPECT_FALSE(brandAliasMatcher(u"netflix stranger"_s)(u"nf - stranger things"_s));
    EXPECT_TRUE(brandAliasMatcher(u"netflix - str"_s)(u"nf - stranger things"_s));
    // For text that names no brand the matcher refuses everything, even a title equal to the text.
    // Ordinary text matching has to be done apart from it.
    const auto nothing = brandAliasMatcher(u"xyzzy"_s);
    EXPECT_FALSE(nothing(u"nf - xyzzy"_s));
    EXPECT_FALSE(nothing(u"xyzzy"_s));
}

namespace {

struct ListedChannel
{
    QString name;
    std::optional<QString> epgId;
    int id = 0;
};

// Reduces matches to their ids in the same order, so a comparison checks both which channels were
// found and how they were ranked.
QList<int> idsOf(const QList<ChannelMatch<ListedChannel>> &matches)
{
    QList<int> ids;
    for (const auto &match : matches)
        ids.append(match.item.id);
    return ids;
}

} // namespace

TEST(ChannelNames, KeysOfTheRulesExamples)
{
    // Number words become digits, a plural such as "Sports" loses its "s", and "+" turns into
    // "plus". Quality words and bracketed groups disappear. Regions are read at the start or end
    // of a name and unified, so "USA" gives "us" and "England" gives "uk"; the "AU" in the middle
    // of "Nine AU Sydney" stays a word.
    const struct
    {
        QString name;
        QStringList words;
        // Numbers are a list because their order counts: "Channel 4+1" gives 4, then 1. Words and
        // regions are compared as sets.
        QStringList numbers;
        QStringList regions;
        // A name can have a word and a number and still be unusable, as "TV 2" shows, while "Ch 5"
        // is usable.
        bool usable;
    } cases[] = {
        {u"BBC One HD"_s, {u"bbc"_s}, {u"1"_s}, {}, true},
        {u"UK: BBC 1 FHD"_s, {u"bbc"_s}, {u"1"_s}, {u"uk"_s}, true},
        {u"UK HD"_s, {}, {}, {u"uk"_s}, false},
        {u"TV 2"_s, {u"tv"_s}, {u"2"_s}, {}, false},
        {u"CBS News (East)"_s, {u"cbs"_s, u"news"_s}, {}, {}, true},
        {u"Nine AU Sydney"_s, {u"au"_s, u"sydney"_s}, {u"9"_s}, {}, true},
        {u"Disney+"_s, {u"disney"_s, u"plus"_s}, {}, {}, true},
        {u"Channel 4+1"_s, {u"channel"_s, u"plus"_s}, {u"4"_s, u"1"_s}, {}, true},
        {u"Ch 5 England [Backup] |VIP|"_s, {u"channel"_s}, {u"5"_s}, {u"uk"_s}, true},
        {u"Sky Sports USA FR"_s, {u"sky"_s, u"sport"_s}, {}, {u"fr"_s, u"us"_s}, true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name.toStdString());
        const ChannelNameKey key = channelNameKey(c.name);
        EXPECT_EQ(key.words, QSet<QString>(c.words.begin(), c.words.end()));
        EXPECT_EQ(key.numbers, c.numbers);
        EXPECT_EQ(key.regions, QSet<QString>(c.regions.begin(), c.regions.end()));
        EXPECT_EQ(key.isUsable(), c.usable);
    }
}

TEST(ChannelNames, MatchAndQuality)
{
    // Numbers have to agree, so "ESPN" is not "ESPN 2". Regions conflict only if both names have
    // one: UK against US fails, UK against none passes. Extra words on one side can be accepted,
    // in either direction, as with Discovery, but "Fox" does not match "Fox News". An unusable key
    // does not even match itself, see "UK HD".
    const struct
    {
        QString a;
        QString b;
        bool match;
    } pairs[] = {
        {u"BBC One HD"_s, u"UK: BBC 1 FHD"_s, true},
        {u"BBC One HD"_s, u"BBC ONE (Backup)"_s, true},
        {u"Sky Sports Main Event"_s, u"Sky Sport Main Event UK"_s, true},
        {u"ESPN"_s, u"ESPN 2"_s, false},
        {u"Fox"_s, u"Fox News"_s, false},
        {u"Discovery"_s, u"Discovery Science"_s, true},
        {u"Discovery Science"_s, u"Discovery"_s, true},
        {u"UK: BBC 1"_s, u"US: BBC 1"_s, false},
        {u"UK: BBC 1"_s, u"BBC 1"_s, true},
        {u"UK HD"_s, u"UK HD"_s, false},
        {u"History Channel"_s, u"The History"_s, true},
        {u"TV Network"_s, u"The Channel"_s, false},
        {u"Sky Cinema Action"_s, u"Sky Action"_s, true},
    };
    for (const auto &p : pairs)
        EXPECT_EQ(channelKeysMatch(channelNameKey(p.a), channelNameKey(p.b)), p.match)
            << p.a.toStdString() << " / " << p.b.toStdString();

    // UHD, 4K and FHD share one award of 3, and HD adds 2, so a name with all four scores 5. Words
    // such as Backup lower the score, and several of them add up. Only whole words count, hence 0
    // for "HDTV". Unlike the quality words of titles, the Kelvin sign is read as "k" here.
    const std::pair<QString, int> scores[] = {{u"Sky Sports FHD"_s, 3},       {u"Sky Sports HD"_s, 2},
                                              {u"Sky Sports"_s, 0},           {u"Sky Sports SD Backup"_s, -7},
                                              {u"Sky UHD 4K FHD HD"_s, 5},    {u"HDTV"_s, 0},
                                              {u"PPV 1 (VIP) alt-raw"_s, -20}, {u"Sky Sports 4\u212A"_s, 3}};
    for (const auto &[name, score] : scores)
        EXPECT_EQ(channelQualityScore(name), score) << name.toStdString();
}

TEST(ChannelNames, GuideIdMatchesComeFirstThenNameMatchesBestQualityFirst)
{
    const QList<ListedChannel> channels{
        {u"BBC One SD"_s, u" BBC1.uk "_s, 1}, {u"BBC One FHD"_s, u"bbc1.UK"_s, 2}, {u"UK: BBC 1 HD"_s, std::nullopt, 3},
        {u"BBC 1 [Backup]"_s, u""_s, 4},      {u"BBC Two HD"_s, std::nullopt, 5},   {u"Fox News"_s, std::nullopt, 6},
    };
    const auto idOf = [](const ListedChannel &c) { return c.epgId; };
    const auto nameOf = [](const ListedChannel &c) { return c.name; };
    // Guide ids are compared trimmed and without letter case, which gives channels 2 (score 3) and
    // 1 (score -2). The name matches 3 (score 2) and 4 (score -5) follow, although 3 scores better
    // than 1. "BBC Two" has another number and stays out.
    EXPECT_EQ(idsOf(matchChannels(channels, idOf, nameOf, u"BBC One HD"_s, u"bbc1.uk"_s)), (QList<int>{2, 1, 3, 4}));
    // A blank guide id counts as none, even though channel 4 has a blank one too. All four are
    // then name matches in a single ranking.
    EXPECT_EQ(idsOf(matchChannels(channels, idOf, nameOf, u"BBC One HD"_s, u"  "_s)), (QList<int>{2, 3, 1, 4}));
    EXPECT_EQ(idsOf(matchChannels(channels, idOf, nameOf, u"BBC One HD"_s)), (QList<int>{2, 3, 1, 4}));
    // An unusable wanted name gives only the guide-id matches.
    EXPECT_EQ(idsOf(matchChannels(channels, idOf, nameOf, u"UK HD"_s, u"BBC1.UK"_s)), (QList<int>{2, 1}));
    EXPECT_EQ(idsOf(matchChannels(channels, idOf, nameOf, u"Fox"_s)), QList<int>());
    const auto scored = matchChannels(channels, idOf, nameOf, u"BBC One"_s, u"bbc1.uk"_s);
    ASSERT_EQ(scored.size(), 4);
    EXPECT_EQ(scored.at(0).score, 3);
    EXPECT_EQ(scored.at(3).score, -5);
}

namespace {

// Spellings a panel's live list holds: tags, notes, quality words, regions, number words and
// letters beyond ASCII, some of which lower-case onto ASCII ones (İ, the Kelvin sign).
const QList<ListedChannel> &pinnedChannels()
{
    // Built once and shared by reference. The ids count up in list order, so among channels with
    // equal scores the lower id has to come first in an answer.
    static const QList<ListedChannel> channels{
        {u"BBC One HD"_s, u"bbc1.uk"_s, 1},
        {u"UK: BBC 1 FHD"_s, u"BBC1.UK"_s, 2},
        {u"BBC ONE (Backup)"_s, std::nullopt, 3},
        {u"|UK| BBC One SD"_s, u" bbc1.uk "_s, 4},
        {u"BBC 1 [VIP] 4K"_s, u""_s, 5},
        {u"bbc one"_s, std::nullopt, 6},
        {u"US: BBC 1"_s, u"bbc1.us"_s, 7},
        {u"Télé Ελλάδα 3 HD"_s, u"tele3.gr"_s, 8},
        {u"TÉLÉ ΕΛΛΆΔΑ 3"_s, std::nullopt, 9},
        {u"Télé 3"_s, std::nullopt, 10},
        {u"Ελλάδα 3 HD"_s, u"\u00A0TELE3.GR\u3000"_s, 11},
        {u"Первый канал HD"_s, u"perviy.ru"_s, 12},
        {u"RU: Первый канал 1"_s, u"PERVIY.RU"_s, 13},
        {u"الجزيرة HD"_s, u"aljazeera.qa"_s, 14},
        {u"Al Jazeera Arabic"_s, std::nullopt, 15},
        {u"CCTV-1 综合"_s, u"cctv1.cn"_s, 16},
        {u"CCTV 1 HD"_s, std::nullopt, 17},
        {u"Sky Sports Main Event"_s, u"skysports.uk"_s, 18},
        {u"Sky Sport Main Event UK"_s, std::nullopt, 19},
        {u"Sky Sports Main Event (Backup) RAW"_s, std::nullopt, 20},
        {u"DE | Sky Sport Main Event"_s, std::nullopt, 21},
        {u"Disney+ HD"_s, std::nullopt, 22},
        {u"Disney Plus"_s, std::nullopt, 23},
        {u"Channel 4+1"_s, std::nullopt, 24},
        {u"Ch 4 +1 HD"_s, std::nullopt, 25},
        {u"Discovery Science"_s, std::nullopt, 26},
        {u"Discovery"_s, std::nullopt, 27},
        {u"The History Channel"_s, std::nullopt, 28},
        {u"History"_s, std::nullopt, 29},
        {u"İTV 1 HD"_s, std::nullopt, 30},
        {u"ITV 1"_s, std::nullopt, 31},
        {u"\u212ANN Sports"_s, std::nullopt, 32},
        {u"KNN Sport"_s, std::nullopt, 33},
        {u"ESPN 2 FHD"_s, u"espn2.us"_s, 34},
        {u"ESPN"_s, u"ESPN.US"_s, 35},
        {u"Fox News"_s, std::nullopt, 36},
        {u"Canal+ Sport ESP"_s, std::nullopt, 37},
        {u"Canal Plus Sport"_s, std::nullopt, 38},
        {u"Rai 1 IT"_s, std::nullopt, 39},
        {u"Rai 1 (IT)"_s, std::nullopt, 40},
        {u"[PPV] Event 1 ALT"_s, std::nullopt, 41},
        {u"Event One (Test) bkp"_s, std::nullopt, 42},
        {u"Nine AU Sydney"_s, std::nullopt, 43},
        {u"Nine Sydney AU"_s, std::nullopt, 44},
        {u"  Channel 5  "_s, std::nullopt, 45},
        {u"CH 5 England"_s, std::nullopt, 46},
        {u"ΣΚΑΪ HD"_s, u"skai.gr"_s, 47},
        {u"Channel 123 HD"_s, u"ch123"_s, 48},
        {u"Télé Ελλάδα 123 HD"_s, std::nullopt, 49},
        {u"[Channel 123] (x |"_s, std::nullopt, 50},
        {u"Channel (a [b) c] 123 |d"_s, std::nullopt, 51},
        {u"Channel|123|HD (x) [y]"_s, std::nullopt, 52},
        {u"Channel\U0001F600123\u00A0HD\u200B"_s, std::nullopt, 53},
        {u"CHANNEL 123 UHD 4K"_s, std::nullopt, 54},
        {u"Channel One Two Three"_s, std::nullopt, 55},
        {u"Chan 1 2 3 tv"_s, std::nullopt, 56},
    };
    return channels;
}

} // namespace

// The answers for a table of wanted names and guide ids over one live list, ids in answer order.
TEST(ChannelNames, MatchesOverASpelledOutListKeepTheirAnswers)
{
    // In the first row the guide id gives 2, 1 and 4 with scores 3, 2 and -2; the names then add 6
    // and 7 with 0, 5 with -2 and 3 with -5. For "US: BBC One" channel 2 drops out because of its
    // UK region, but 4 stays, since "|UK|" between bars is removed as a group and leaves no
    // region. "ITV 1" and "İTV 1" find different channels, while the Kelvin sign in channel 32
    // reads as an ordinary "K".
    const struct
    {
        QString name;
        std::optional<QString> epgId;
        QList<int> ids;
    } cases[] = {
        {u"BBC One HD"_s, u"bbc1.uk"_s, {2, 1, 4, 6, 7, 5, 3}},
        {u"BBC One HD"_s, std::nullopt, {2, 1, 6, 7, 4, 5, 3}},
        {u"bbc 1"_s, u" BBC1.UK "_s, {2, 1, 4, 6, 7, 5, 3}},
        {u"UK HD"_s, u"bbc1.uk"_s, {2, 1, 4}},
        {u"US: BBC One"_s, std::nullopt, {1, 6, 7, 4, 5, 3}},
        {u"GB - BBC Uno"_s, std::nullopt, {}},
        {u"Télé Ελλάδα 3 HD"_s, u"TELE3.GR"_s, {8, 11}},
        {u"Télé 3"_s, std::nullopt, {}},
        {u"ΤΈΛΈ 3"_s, std::nullopt, {}},
        {u"Первый канал"_s, u"PERVIY.RU"_s, {12, 13}},
        {u"Al Jazeera"_s, std::nullopt, {15}},
        {u"الجزيرة"_s, u"AlJazeera.qa"_s, {14}},
        {u"CCTV 1"_s, std::nullopt, {17, 16}},
        {u"Sky Sports Main Event HD"_s, std::nullopt, {18, 19, 21, 20}},
        {u"Sky Main Event"_s, std::nullopt, {18, 19, 21, 20}},
        {u"Disney+"_s, std::nullopt, {22, 23}},
        {u"Channel 4 +1"_s, std::nullopt, {25, 24}},
        {u"Discovery"_s, std::nullopt, {26, 27}},
        {u"History TV"_s, std::nullopt, {28, 29}},
        {u"ITV 1"_s, std::nullopt, {31}},
        {u"İTV 1"_s, std::nullopt, {30}},
        {u"KNN Sports"_s, std::nullopt, {32, 33}},
        {u"ESPN"_s, u"espn.us"_s, {35}},
        {u"Fox"_s, std::nullopt, {}},
        {u"Canal+ Sport"_s, std::nullopt, {37, 38}},
        {u"Rai 1"_s, std::nullopt, {39, 40}},
        {u"Nine Sydney"_s, std::nullopt, {43, 44}},
        {u"Channel 5 UK"_s, std::nullopt, {45, 46}},
        {u"Channel 123"_s, u"CH123"_s, {48, 54, 53}},
        {u"Channel 123 HD"_s, std::nullopt, {54, 48, 53}},
        {u"Event 1"_s, std::nullopt, {41}},
        {u"ΣΚΑΪ"_s, u" SKAI.GR"_s, {47}},
        {u""_s, u""_s, {}},
        {u"   "_s, std::nullopt, {}},
    };
    const auto idOf = [](const ListedChannel &c) { return c.epgId; };
    const auto nameOf = [](const ListedChannel &c) { return c.name; };
    for (const auto &c : cases) {
        // The two "Channel 123" rows show what the guide id changes: with it channel 48 leads,
        // without it 54 leads through its higher quality score.
        const QList<int> got = idsOf(matchChannels(pinnedChannels(), idOf, nameOf, c.name, c.epgId));
        EXPECT_EQ(got, c.ids) << c.name.toStdString();
    }
}

namespace {

// Channel names made of the words, tags, groups and letters the key rules treat apart, some of
// them long enough to leave the matcher's short-name path.
QStringList generatedChannelNames(int count, quint32 seed)
{
    // Unclosed brackets and bars are separate tokens, so groups can open without closing or
    // overlap.
    static const QStringList tokens{
        u"BBC"_s, u"bbc"_s, u"One"_s, u"1"_s, u"2"_s, u"ten"_s, u"Nine"_s, u"HD"_s, u"FHD"_s, u"4K"_s, u"1080p"_s,
        u"uk"_s, u"UK:"_s, u"US"_s, u"de"_s, u"at"_s, u"in"_s, u"australia"_s, u"unitedkingdom"_s, u"NewZealand"_s,
        u"Sky"_s, u"Sports"_s, u"sport"_s, u"the"_s, u"TV"_s, u"Channel"_s, u"ch"_s, u"Chan"_s, u"network"_s,
        u"News"_s, u"Discovery"_s, u"Fox"_s, u"ab"_s, u"x"_s, u"+"_s, u"+1"_s, u"(East)"_s, u"[VIP]"_s, u"|UK|"_s,
        u"|"_s, u"("_s, u")"_s, u"["_s, u"]"_s, u"İTV"_s, u"\u212ANN"_s, u"Télé"_s, u"Ελλάδα"_s, u"ΣΚΑΪ"_s,
        u"Первый"_s, u"الجزيرة"_s, u"综合"_s, u"\U0001F600"_s, u"Straße"_s, u"ﬀ"_s,
    };
    // The plain space is listed twice and so is drawn twice as often. The empty separator glues
    // two tokens into one word.
    static const QStringList separators{u" "_s, u" "_s, u""_s, u"-"_s, u": "_s, u"\u00A0"_s, u"."_s};
    quint32 state = seed;
    const auto next = [&state](qsizetype bound) {
        // The unsigned arithmetic wraps at 32 bits, which is well defined, so a seed gives the
        // same names on every run and a failure can be repeated. The low 8 bits are thrown away
        // because they repeat after short cycles in this kind of generator. The bound must not be
        // 0.
        state = state * 1'664'525u + 1'013'904'223u;
        return qsizetype((state >> 8) % quint32(bound));
    };
    QStringList names;
    for (int n = 0; n < count; ++n) {
        // Names 5, 42, 79 and so on get 60 tokens, which makes 11 long names in a list of 400 and
        // 3 in a list of 90. The others have one to five tokens.
        const qsizetype words = n % 37 == 5 ? 60 : 1 + next(5);
        QString name;
        for (qsizetype w = 0; w < words; ++w) {
            if (w > 0)
                name += separators.at(next(separators.size()));
            name += tokens.at(next(tokens.size()));
        }
        names.append(name);
    }
    return names;
}

} // namespace

// The one-pass matcher answers as the keys of both names do, over names generated to hit every
// rule; and the list match keeps its lists and order.
TEST(ChannelNames, MatchingAListAnswersAsTheKeysOfEachName)
{
    const QStringList names = generatedChannelNames(400, 7);
    const QStringList wantedNames = generatedChannelNames(90, 11);
    // The two Turkish ids differ in spelling but fold to the same text, because "İ" lower-cases to
    // "i" plus a combining dot. The missing id and the empty one both fold to nothing.
    const std::optional<QString> idChoices[] = {u"bbc1.uk"_s, u" BBC1.UK "_s, u"İd.tr"_s, u"i\u0307D.TR"_s,
                                                u"\u00A0sky.uk"_s, std::nullopt, u""_s};
    QList<ListedChannel> channels;
    QList<ChannelNameKey> keys;
    for (qsizetype i = 0; i < names.size(); ++i) {
        channels.append({names.at(i), idChoices[i % std::size(idChoices)], int(i)});
        // keys, names and channels share one index, which is also the channel's id. The loops
        // below depend on that.
        keys.append(channelNameKey(names.at(i)));
    }
    const auto idOf = [](const ListedChannel &c) { return c.epgId; };
    const auto nameOf = [](const ListedChannel &c) { return c.name; };
    const auto folded = [](const std::optional<QString> &id) { return id ? ecma::toLower(ecma::trim(*id)) : QString(); };

    qsizetype pairsMatched = 0;
    for (qsizetype w = 0; w < wantedNames.size(); ++w) {
        const QString &wanted = wantedNames.at(w);
        SCOPED_TRACE(wanted.toStdString());
        const ChannelNameKey wantedKey = channelNameKey(wanted);
        const ChannelNameMatcher matcher(wanted);
        for (qsizetype i = 0; i < names.size(); ++i) {
            // The answer from two complete keys is the reference; the matcher, built once per
            // wanted name, has to give the same for the raw name.
            const bool match = channelKeysMatch(wantedKey, keys.at(i));
            EXPECT_EQ(matcher.matches(names.at(i)), match) << names.at(i).toStdString();
            pairsMatched += match;
        }

        // Stepping by 3 through 7 choices visits them in the order 0, 3, 6, 2, 5, 1, 4, so guide
        // ids of each kind meet different wanted names.
        const std::optional<QString> wantId = idChoices[(w * 3) % std::size(idChoices)];
        QList<ChannelMatch<ListedChannel>> byId;
        QList<ChannelMatch<ListedChannel>> byName;
        for (qsizetype i = 0; i < channels.size(); ++i) {
            const int score = channelQualityScore(channels.at(i).name);
            // Without the check for an empty id, a wanted name with no guide id would match all
            // channels that have none. The else keeps a channel found by its id from being listed
            // a second time by name.
            if (!folded(wantId).isEmpty() && folded(channels.at(i).epgId) == folded(wantId))
                byId.append({channels.at(i), score});
            else if (channelKeysMatch(wantedKey, keys.at(i)))
                byName.append({channels.at(i), score});
        }
        // The sort has to be stable: channels with equal scores stay in list order, and the
        // expected ids rely on it.
        std::stable_sort(byId.begin(), byId.end(), [](const auto &a, const auto &b) { return a.score > b.score; });
        std::stable_sort(byName.begin(), byName.end(), [](const auto &a, const auto &b) { return a.score > b.score; });
        EXPECT_EQ(idsOf(matchChannels(channels, idOf, nameOf, wanted, wantId)), idsOf(byId + byName));
    }
    // The generated names do match one another often enough to show a difference.
    EXPECT_GT(pairsMatched, 150);
}

// The matcher reads names without lower-casing them: only these letters beyond ASCII lower-case
// onto anything in ASCII.
TEST(ChannelNames, OnlyDottedCapitalIAndTheKelvinSignLowerCaseOntoAscii)
{
    QList<char32_t> found;
    // Goes through the whole Unicode range above ASCII. Surrogates are skipped because they are
    // halves of a pair and not characters of their own.
    for (char32_t cp = 0x80; cp <= 0x10FFFF; ++cp) {
        if (QChar::isSurrogate(cp))
            continue;
        const auto units = QChar::fromUcs4(cp);
        const QString lower = ecma::toLower(QStringView(units).toString());
        // One character can lower-case to several: "İ" gives "i" and a combining dot, and the "i"
        // alone is enough to count.
        if (std::any_of(lower.cbegin(), lower.cend(), [](QChar c) { return c.unicode() < 0x80; }))
            found.append(cp);
    }
    // "İ" and the Kelvin sign. A further entry would mean that a matcher treating just these two
    // specially could answer differently from the keys, which are lower-cased.
    EXPECT_EQ(found, (QList<char32_t>{0x0130, 0x212A}));
}
