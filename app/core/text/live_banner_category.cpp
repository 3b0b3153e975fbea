/*
 * Sorts a live channel into a kind of programme and shortens its name to a few letters. Every text
 * passes through liveBannerNormalise first, so the word tables can be compared with plain string
 * searches. Titles and descriptions are matched by whole words against the programme table; names
 * and categories are matched by substring against the brand table. classifyLiveBanner tries the
 * four texts in turn and stops at the first hit, and a general broadcaster's name is passed over.
 * The tables are not changed after they are built, so their order is part of the result.
 */
#include "core/text/live_banner_category.h"

#include <QRegularExpression>
#include <QStringList>

#include <optional>
#include <vector>

namespace zv {
namespace {

// One kind with the entries that select it; the programme and brand tables share this shape but
// are searched differently.
struct LiveBannerWords
{
    LiveBannerCategory category;
    // Entries must be written as liveBannerNormalise leaves text, or they cannot match: "sci fi"
    // finds "Sci-Fi" because the hyphen becomes a space.
    QStringList words;
};

// Programme keywords, tried in this order as whole words or phrases.
const std::vector<LiveBannerWords> &liveBannerProgrammeWords()
{
    // The first list with a hit wins, so moving a list changes results: "Family Movie Night" is
    // kidsFamily, because "family" is tried before "movie".
    static const std::vector<LiveBannerWords> lists = {
        {LiveBannerCategory::sport,
         {"sport", "sports", "rugby", "football", "soccer", "cricket", "racing", "motorsport", "formula 1", "f1",
          "boxing", "ufc", "mma", "wrestling", "tennis", "golf", "basketball", "nba", "nfl", "nhl", "baseball",
          "athletics", "cycling", "darts", "snooker", "league", "match", "tournament", "championship", "grand prix",
          "test match", "highlights", "netball", "hockey", "olympics", "super rugby", "premier league"}},
        {LiveBannerCategory::news,
         {"news", "breaking news", "current affairs", "bulletin", "headlines", "politics", "business news",
          "world news", "international news", "weather report", "election", "finance", "market update", "newsroom",
          "newsnight", "press conference"}},
        {LiveBannerCategory::kidsFamily,
         {"kids", "children", "cartoon", "cartoons", "animation", "animated", "preschool", "junior", "family",
          "nursery", "toddler", "bedtime"}},
        {LiveBannerCategory::documentaryNature,
         {"documentary", "nature", "wildlife", "history", "science", "investigation", "factual", "animals", "planet",
          "archaeology", "biography", "true crime", "natural world", "universe", "expedition"}},
        {LiveBannerCategory::moviesDrama,
         {"movie", "movies", "film", "cinema", "drama", "thriller", "horror", "romance", "western", "sci fi",
          "science fiction", "premiere", "feature film", "blockbuster", "crime drama"}},
        {LiveBannerCategory::lifestyleFoodTravel,
         {"food", "cooking", "cook", "recipe", "recipes", "kitchen", "travel", "lifestyle", "home", "renovation",
          "property", "garden", "gardening", "reality", "health", "fitness", "fashion", "restaurant", "chef", "bake",
          "baking", "holiday"}},
        {LiveBannerCategory::musicEntertainment,
         {"music", "concert", "live performance", "chart", "charts", "hits", "music video", "awards", "talent",
          "entertainment", "variety", "festival", "gig", "unplugged"}},
    };
    return lists;
}

// Channel brands, tried in this order as plain substrings ("sport" also finds "transport").
const std::vector<LiveBannerWords> &liveBannerBrands()
{
    // Here too the order settles names that fit several lists: "Sky Sports News" holds both
    // "sport" and "news" and comes out as sport.
    static const std::vector<LiveBannerWords> lists = {
        {LiveBannerCategory::sport,
         {"espn", "sky sport", "sky sports", "bein sport", "bein sports", "eurosport", "fox sports", "supersport",
          "sportsnet", "rugby", "ufc", "racing", "golf", "tennis", "cricket", "nba tv", "nfl network", "mutv",
          "lfc tv", "motorsport", "sport", "sports"}},
        {LiveBannerCategory::news,
         {"cnn", "bbc news", "sky news", "al jazeera", "newsmax", "fox news", "msnbc", "euronews", "france 24",
          "dw news", "cnbc", "bloomberg", "abc news", "cbs news", "nbc news", "news", "rai news"}},
        {LiveBannerCategory::kidsFamily,
         {"cartoon network", "nickelodeon", "nick jr", "nicktoons", "disney junior", "disney channel", "boomerang",
          "cbeebies", "cbbc", "baby tv", "babytv", "kids", "cartoons", "pbs kids", "rai gulp", "rai yoyo"}},
        {LiveBannerCategory::documentaryNature,
         {"discovery", "history", "national geographic", "nat geo", "animal planet", "pbs", "smithsonian",
          "crime investigation", "investigation discovery", "documentary", "curiosity"}},
        {LiveBannerCategory::moviesDrama,
         {"hbo", "cinemax", "starz", "showtime", "sky cinema", "movies", "movie", "cinema", "film4", "tnt", "amc",
          "paramount network", "sony movies"}},
        {LiveBannerCategory::lifestyleFoodTravel,
         {"food network", "travel channel", "hgtv", "lifestyle", "cooking channel", "tlc", "e4", "home and garden",
          "fashion tv", "fashiontv"}},
        {LiveBannerCategory::musicEntertainment,
         {"mtv", "vevo", "music choice", "kerrang", "clubland", "now 70s", "now 80s", "vh1", "trace", "music", "radio",
          "the box"}},
    };
    return lists;
}

// Broadcasters that air every kind of programme, so their name alone says nothing.
const QStringList kLiveBannerGeneralBroadcasters = {
    "channel 9", "channel 7", "channel 10", "tvnz", "tv one", "tv2", "three", "itv", "rte", "abc", "cbs", "nbc",
    "fox", "rai 1", "rai 2", "rai 3", "bbc one", "bbc two", "bbc 1", "bbc 2", "sbs", "seven network",
    "nine network", "ten",
};

// Whole words that mark a name as a specialist channel's, however short the name is.
const QStringList kLiveBannerGenreWords = {
    "sport", "sports", "news", "movie", "movies", "cinema", "film", "films", "kids", "cartoon", "cartoons",
    "music", "comedy", "drama", "documentary", "documentaries", "food", "travel", "lifestyle", "racing", "golf",
    "tennis", "cricket", "rugby", "football",
};

// Words that do not add to the length of a name in liveBannerLooksPlainBroadcaster. Each is
// compared with one piece of the split name, so a phrase with a space here would not match.
const QStringList kLiveBannerUncountedWords = {
    "au", "nz", "uk", "us", "usa", "ca", "hd", "fhd", "uhd", "4k", "sd", "live", "vip", "raw", "backup", "tv",
    "channel", "network", "sydney", "melbourne", "auckland", "east", "west",
};

// Words channelInitials drops before it picks letters. Numbers are not listed, because a short
// number can become part of the result.
const QStringList kInitialsIgnoredWords = {
    "au", "nz", "uk", "us", "usa", "ca", "ie", "za", "in", "de", "fr", "es", "it", "nl", "hd", "fhd", "uhd", "4k",
    "8k", "sd", "live", "vip", "raw", "backup", "alt", "plus", "tv", "channel", "the", "and",
};

// Lower case, only a-z, digits, "+", "&", "'" and single spaces, a digit parted from the word
// glued to it ("9go" reads "9 go", while "e4" and "4k" stay), one space on each side.
QString liveBannerNormalise(const QString &text)
{
    // A single space holds no table entry and trims to nothing, so an empty text gives neither a
    // kind nor initials.
    if (text.isEmpty())
        return QStringLiteral(" ");
    static const QRegularExpression others(QStringLiteral("[^a-z0-9+&' ]+"));
    static const QRegularExpression gluedDigit(QStringLiteral("([0-9])([a-z]{2,})"));
    static const QRegularExpression spaces(QStringLiteral("\\s+"));
    // Lower-casing has to come first: the next pattern keeps only a-z, so capitals would be turned
    // into spaces.
    QString out = text.toLower();
    out.replace(others, QStringLiteral(" "));
    // Two letters must follow the digit, which keeps "80s" whole for the entry "now 80s".
    out.replace(gluedDigit, QStringLiteral("\\1 \\2"));
    // Folding comes after the replacements because they can leave runs of spaces: "A - B" has
    // three in a row at this point.
    out.replace(spaces, QStringLiteral(" "));
    return QLatin1Char(' ') + out.trimmed() + QLatin1Char(' ');
}

bool liveBannerHasAny(const QString &normalised, const QStringList &words)
{
    // Normalised text is single-spaced and padded, so a space on each side marks a whole word.
    for (const QString &word : words)
        if (normalised.contains(QLatin1Char(' ') + word + QLatin1Char(' ')))
            return true;
    return false;
}

// The first list with a hit decides, however many words of later lists also occur. No value tells
// classifyLiveBanner to go on to its next text.
std::optional<LiveBannerCategory> liveBannerMatch(const QString &normalised)
{
    for (const LiveBannerWords &list : liveBannerProgrammeWords())
        if (liveBannerHasAny(normalised, list.words))
            return list.category;
    return std::nullopt;
}

// Unlike liveBannerHasAny this also finds an entry inside a longer word, so "mtv" finds "mtv2".
bool liveBannerContainsAny(const QString &normalised, const QStringList &entries)
{
    for (const QString &entry : entries)
        if (normalised.contains(entry))
            return true;
    return false;
}

// The brand counterpart of liveBannerMatch, used for channel names and for category texts.
std::optional<LiveBannerCategory> liveBannerMatchChannel(const QString &normalised)
{
    for (const LiveBannerWords &list : liveBannerBrands())
        if (liveBannerContainsAny(normalised, list.words))
            return list.category;
    return std::nullopt;
}

// Digits, with an optional leading sign as a number reads.
bool liveBannerIsInteger(const QString &word)
{
    // Normalising keeps "+", so a word such as "+1" arrives with its sign and still counts as a
    // number. The word is not converted, so its length cannot overflow anything.
    static const QRegularExpression integer(QStringLiteral("^[+-]?[0-9]+$"));
    return integer.match(word).hasMatch();
}

// True when a name has no genre word and fewer than three words of its own. "Channel 9 HD Sydney"
// counts none, since its words are uncounted ones or a number.
bool liveBannerLooksPlainBroadcaster(const QString &normalised)
{
    if (liveBannerHasAny(normalised, kLiveBannerGenreWords))
        return false;
    int counted = 0;
    for (const QString &piece : normalised.trimmed().split(QLatin1Char(' '))) {
        if (!piece.isEmpty() && !kLiveBannerUncountedWords.contains(piece) && !liveBannerIsInteger(piece))
            ++counted;
    }
    // "Fox Crime Investigation Network" counts three ("network" is left out), so it is not plain.
    return counted < 3;
}

// The broadcaster entries are substrings and also turn up in other names: "Tennis Channel"
// contains "ten". It is still not mixed, because it matches a brand entry and its genre word
// "tennis" makes it not plain. A name with no brand match stays mixed.
bool liveBannerIsMixedBroadcaster(const QString &normalised)
{
    if (!liveBannerContainsAny(normalised, kLiveBannerGeneralBroadcasters))
        return false;
    // A specialist channel of such a family ("Fox Sports 1") is known by its own name.
    return !(liveBannerMatchChannel(normalised) && !liveBannerLooksPlainBroadcaster(normalised));
}

} // namespace

LiveBannerCategory classifyLiveBanner(const QString &channelName, const QString &category,
                                      const QString &programmeDescription, const QString &programmeTitle)
{
    // The title outranks the description, so a hit here ends the search even if the description
    // points to another kind.
    if (const auto byTitle = liveBannerMatch(liveBannerNormalise(programmeTitle)))
        return *byTitle;
    if (const auto byDescription = liveBannerMatch(liveBannerNormalise(programmeDescription)))
        return *byDescription;
    const QString name = liveBannerNormalise(channelName);
    // For a mixed broadcaster the name is skipped and the category decides: "BBC One" in the
    // category "UK Movies" gives moviesDrama.
    if (!liveBannerIsMixedBroadcaster(name)) {
        if (const auto byName = liveBannerMatchChannel(name))
            return *byName;
    }
    // The category is searched in the brand table, not the programme table, and without the
    // broadcaster test.
    if (const auto byCategory = liveBannerMatchChannel(liveBannerNormalise(category)))
        return *byCategory;
    return LiveBannerCategory::general;
}

QString liveBannerCategoryName(LiveBannerCategory category)
{
    // There is no default case, so a compiler can warn when a new kind has no name here. The
    // return after the switch covers a value outside the enum.
    switch (category) {
    case LiveBannerCategory::general: return QStringLiteral("general");
    case LiveBannerCategory::sport: return QStringLiteral("sport");
    case LiveBannerCategory::news: return QStringLiteral("news");
    case LiveBannerCategory::moviesDrama: return QStringLiteral("moviesDrama");
    case LiveBannerCategory::kidsFamily: return QStringLiteral("kidsFamily");
    case LiveBannerCategory::documentaryNature: return QStringLiteral("documentaryNature");
    case LiveBannerCategory::musicEntertainment: return QStringLiteral("musicEntertainment");
    case LiveBannerCategory::lifestyleFoodTravel: return QStringLiteral("lifestyleFoodTravel");
    }
    return QStringLiteral("general");
}

// Tries the shortest telling form first: a leading number, a short first word, the start of a lone
// word, then first letters. The order of these returns matters, as later ones rely on the earlier
// cases being gone.
QString channelInitials(const QString &channelName)
{
    const QString normalised = liveBannerNormalise(channelName).trimmed();
    if (normalised.isEmpty())
        return {};
    QStringList kept;
    // Empty pieces must not be kept, because at(0) is called on the kept words below.
    for (const QString &piece : normalised.split(QLatin1Char(' ')))
        if (!piece.isEmpty() && !kInitialsIgnoredWords.contains(piece))
            kept.append(piece);
    if (kept.isEmpty())
        return {};

    // The first number of at most two characters, wherever it stands; a longer one such as "360"
    // is not taken as a channel number.
    QString number;
    for (const QString &word : kept) {
        if (word.size() <= 2 && liveBannerIsInteger(word)) {
            number = word;
            break;
        }
    }
    QStringList letterWords;
    // Kept words can also start with a digit, "+", "&" or "'", and those have no letter to give.
    for (const QString &word : kept)
        if (word.at(0) >= u'a' && word.at(0) <= u'z')
            letterWords.append(word);

    const QString &first = kept.first();
    // "9Go! HD" normalises to "9 go hd", so it gives "9".
    if (!number.isEmpty() && first == number)
        return number;
    if (first.size() <= 4 && first.at(0) >= u'a' && first.at(0) <= u'z') {
        const QString word = first.toUpper();
        // The number is added only while the result stays within five characters: "BBC 24" gives
        // "BBC24", but "ESPN 24" gives "ESPN".
        return !number.isEmpty() && word.size() + number.size() <= 5 ? word + number : word;
    }
    // Reached when a longer number leads: "123 45" gives "45".
    if (letterWords.isEmpty() && !number.isEmpty())
        return number;
    // The first word is longer than four characters or does not start with a letter here:
    // "Discovery 2" gives "DISC", and the number is left out.
    if (letterWords.size() == 1)
        return letterWords.first().left(4).toUpper();
    // A lone word that does not start with a letter, such as "360", is cut to four characters.
    if (kept.size() == 1)
        return first.left(4).toUpper();
    QString initials;
    // At most four words give a letter: "National Geographic Wild" gives "NGW".
    for (const QString &word : letterWords.mid(0, 4))
        initials += word.at(0).toUpper();
    return initials;
}

} // namespace zv
