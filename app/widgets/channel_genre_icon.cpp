/*
 * Finds an icon for a channel by looking for keywords in its name. The name is lowered, padded
 * with spaces and held against an ordered table, and the first row with a matching substring
 * supplies its icon or icons; a name that matches no row gets the screen icons. channelGenreIcon()
 * builds on channelGenreIconChoices() and draws one entry when several are offered. The drawn icon
 * is not remembered here, so a caller that needs it to stay the same has to keep it.
 */
#include "widgets/channel_genre_icon.h"

#include <QRandomGenerator>

namespace zv {
namespace {

// The table copies this list when it is first built, so the first call of channelGenreGroups() has
// to come after this file's globals are initialised, not from another file's static initialiser.
const QStringList kGenreSportsIcons = {
    "sports_soccer", "sports_basketball", "sports_football", "sports_tennis", "sports_cricket",
    "sports_volleyball", "sports_baseball", "sports_rugby", "sports_golf", "sports_hockey",
};

// For names without a keyword: "BBC One" matches no row and gets one of these. The list must not
// be empty, since channelGenreIcon() draws from it without checking.
const QStringList kGenreScreenIcons = {"live_tv", "tv", "connected_tv", "ondemand_video", "theaters", "public"};

} // namespace

// Row order decides wherever keywords overlap. "Esports" contains "sport" too, so the gaming row
// has to stand above the general sports row, just as "super league" has to be met before "league".
// "Sky Sports News" stops at "sport" and never reaches the news row. A new keyword must be lower
// case, because the name is lowered and the comparison is exact, and it must not be empty, because
// an empty string is found in every name.
const std::vector<ChannelGenreGroup> &channelGenreGroups()
{
    // Specific sports come before the generic sport words, so "Sky Sports F1" is motor sport.
    static const std::vector<ChannelGenreGroup> groups = {
        {{"basketball", " nba", "wnba", "euroleague"}, {"sports_basketball"}},
        {{"golf", " pga", "lpga", "ryder cup"}, {"sports_golf"}},
        {{"cricket", " ipl", " bbl", " t20", "ashes"}, {"sports_cricket"}},
        {{"tennis", " atp", " wta", "wimbledon", "roland garros"}, {"sports_tennis"}},
        {{"baseball", " mlb"}, {"sports_baseball"}},
        {{"hockey", " nhl"}, {"sports_hockey"}},
        {{"rugby", " nrl", " afl", "super league"}, {"sports_rugby"}},
        {{"boxing", " ufc", " mma", "wwe", "wrestl", "fight", "bellator"}, {"sports_mma"}},
        {{"racing", " f1 ", "formula", "motogp", "nascar", "motor", "rally"}, {"sports_motorsports"}},
        {{"volleyball"}, {"sports_volleyball"}},
        {{"handball"}, {"sports_handball"}},
        {{" nfl", "gridiron", "super bowl"}, {"sports_football"}},
        {{"cycling", "tour de france", " velo", "giro", "peloton"}, {"directions_bike"}},
        {{"swim", "aquatic", "diving"}, {"pool"}},
        {{"skiing", "snowboard", "slopes", "winter sport"}, {"downhill_skiing"}},
        {{"ice skat", "figure skat", "skating"}, {"ice_skating"}},
        {{"skateboard"}, {"skateboarding"}},
        {{"gym", "fitness", "workout", "yoga", "pilates"}, {"fitness_center"}},
        {{"esport", "e-sport", " gaming", " gamer", "twitch", "video game"}, {"sports_esports"}},
        {{"sport", "football", "soccer", " epl", "premier league", "la liga", "bundesliga", "serie a", "champions",
          "uefa", "fifa", "bein", "dazn", "espn", "fox sport", "sky sport", "league", "athletic", "olympic"},
         kGenreSportsIcons},
        {{"cook", "food", "kitchen", "chef", "cuisine", "recipe", " bbq", "grill", "baking", "masterchef", "culinary",
          "dinner"},
         {"restaurant"}},
        {{"kid", "cartoon", "disney", "nick", "boomerang", "junior", " jr ", "baby", "cbeebies", "toon", "pbs kids",
          "cocomelon", "preschool"},
         {"toys"}},
        {{"anime", "manga"}, {"animation"}},
        {{"news", " cnn", "bbc news", "msnbc", "aljazeera", "al jazeera", "bloomberg", "cnbc", "sky news", "fox news",
          "gb news", "euronews", "reuters"},
         {"newspaper"}},
        {{"crime", "criminal", "police", " csi", " fbi", "detective", "investigat", "forensic", "law and order",
          "murder", "homicide", "mafia", "true crime", "court tv"},
         {"local_police"}},
        {{"comedy", "comedian", "sitcom", "stand-up", "stand up", "laugh"}, {"theater_comedy"}},
        {{"church", "gospel", "faith", "christian", "islam", "quran", "bible", "god tv", "ewtn", "religio", "catholic",
          "hillsong", "daystar"},
         {"church"}},
        {{"weather", "climate", "forecast", "meteo"}, {"cloud"}},
        {{"radio", " fm ", " fm)"}, {"radio"}},
        {{"music", " mtv", "vevo", " vh1", "kerrang", "clubland", "trace", " hits", " dance", "concert", "karaoke"},
         {"music_note"}},
        {{"science", " nasa", " space", "physics", "biology", "cosmos"}, {"science"}},
        {{"history", "heritage", "ancient", "museum", "civilisation"}, {"museum"}},
        {{"wildlife", "nature", "animal", "safari", " zoo", "jungle", "ocean", "planet earth", "aquarium"}, {"pets"}},
        {{"discovery", "documentary", "docu", "nat geo", "national geographic"}, {"travel_explore"}},
        {{"travel", " tour", "adventure", " journey", "nomad", "holiday "}, {"flight"}},
        {{" shop", " qvc", "store", " mall", "bazaar", "shopping"}, {"shopping_cart"}},
        {{"fashion", "style", "beauty", "glamour", "makeup", " model"}, {"checkroom"}},
        {{"top gear", "motoring", " auto", "car tv", "garage", "automobile"}, {"directions_car"}},
        {{"health", "medical", "doctor", "wellness", "hospital"}, {"health_and_safety"}},
        {{"business", "finance", "stock market", "economy", "forex", "crypto", "nasdaq", "money"}, {"business_center"}},
        {{"hgtv", " diy", "garden", "property", "real estate", "renovat"}, {"handyman"}},
        {{"reality", "big brother", "love island", "housewives"}, {"groups"}},
        {{"quiz", "game show", "jeopardy", "trivia"}, {"quiz"}},
        {{"christmas", " xmas", "festive"}, {"celebration"}},
        {{"movie", "cinema", " film", " hbo", "cinemax", " mgm", "premiere", "hollywood", "action", "thriller", "drama",
          "horror", "blockbuster"},
         {"local_movies"}},
    };
    // Built on the first call and kept for the life of the process, so the reference stays valid.
    return groups;
}

// With the padding "Sky F1" becomes " sky f1 ", which contains " f1 "; "F1HD" becomes " f1hd " and
// does not. A keyword with only a leading space matches the start of a word, so " hits" is found
// in "Greatest Hits" but not in "Whits".
QStringList channelGenreIconChoices(const QString &channelName)
{
    // The added spaces let a keyword's leading or trailing space match at the name's edges.
    const QString probe = QLatin1Char(' ') + channelName.toLower() + QLatin1Char(' ');
    for (const ChannelGenreGroup &group : channelGenreGroups())
        for (const QString &keyword : group.keywords)
            if (probe.contains(keyword))
                return group.icons;
    // An empty name ends up here as well: its probe is two spaces, and each keyword holds more
    // than spaces.
    return kGenreScreenIcons;
}

QString channelGenreIcon(const QString &channelName)
{
    // Never empty, because each row names at least one icon and so does the fallback. A row added
    // without icons would leave the lines below no valid index.
    const QStringList choices = channelGenreIconChoices(channelName);
    // Single-icon rows give the same result on each call; only the general sports row and the
    // screen icons go on to the random draw.
    if (choices.size() == 1)
        return choices.first();
    // bounded() excludes its upper limit, so six choices give an index from 0 to 5.
    return choices.at(QRandomGenerator::global()->bounded(int(choices.size())));
}

} // namespace zv
