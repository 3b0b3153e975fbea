/*
 * Reduces film, series and channel names to comparable keys, and ranks or filters candidates by
 * them. Titles lose their leading tags and bracketed notes, and what is left becomes a string of
 * ASCII letters and digits that bestTitleMatch compares before it scores year, language and
 * quality. Channel names become sets of words and regions and an ordered list of numbers, which
 * channelKeysMatch compares. ChannelNameMatcher repeats that channel comparison for one wanted
 * name without building Qt containers, so a change to the channel rules has to be made in both
 * paths. The word tables near each half feed its functions and are turned into sets and maps on
 * first use.
 */
#include "core/text/title_match.h"

#include "core/text/ecma_text.h"
#include "core/text/title_brand.h"

#include <QHash>

#include <algorithm>
#include <array>
#include <initializer_list>
#include <string_view>
#include <unordered_map>

namespace zv {

namespace {

using ecma::Pattern;

struct BrandTag
{
    QLatin1StringView tag; // lower-case, as providers write it in front of a title
    QLatin1StringView brand;
};

// Kept in this order: a search for a brand lists its tags in it.
constexpr std::array kBrandTags{
    BrandTag{QLatin1StringView("nf"), QLatin1StringView("Netflix")},
    BrandTag{QLatin1StringView("nf-do"), QLatin1StringView("Netflix DO")},
    BrandTag{QLatin1StringView("4k-nf"), QLatin1StringView("Netflix 4K")},
    BrandTag{QLatin1StringView("amz"), QLatin1StringView("Amazon")},
    BrandTag{QLatin1StringView("4k-amz"), QLatin1StringView("Amazon 4K")},
    BrandTag{QLatin1StringView("d+"), QLatin1StringView("Disney+")},
    BrandTag{QLatin1StringView("4k-d+"), QLatin1StringView("Disney+ 4K")},
    BrandTag{QLatin1StringView("a+"), QLatin1StringView("Apple+")},
    BrandTag{QLatin1StringView("4k-a+"), QLatin1StringView("Apple+ 4K")},
    BrandTag{QLatin1StringView("vp"), QLatin1StringView("Viaplay")},
    BrandTag{QLatin1StringView("prmt"), QLatin1StringView("Paramount")},
    BrandTag{QLatin1StringView("dsc+"), QLatin1StringView("Discovery+")},
};

// Compares the whole tag, so "nf-do" does not stop at "nf". The view returned points at a string
// literal and stays valid after the call.
std::optional<QLatin1StringView> brandOf(const QString &tag)
{
    const QString lower = tag.toLower();
    for (const BrandTag &entry : kBrandTags) {
        if (lower == entry.tag)
            return entry.brand;
    }
    return std::nullopt;
}

QSet<QString> wordSet(std::initializer_list<const char *> words)
{
    QSet<QString> set;
    set.reserve(qsizetype(words.size()));
    for (const char *word : words)
        set.insert(QString::fromLatin1(word));
    return set;
}

// leadingTagCut asks this set about a first tag of more than four characters and about the second
// and third tags. Adding an ordinary word here makes such titles lose it: with "new" and "top"
// listed, "en - top - film" is cut down to "film".
const QSet<QString> &knownLeadingTags()
{
    static const QSet<QString> tags = wordSet({
        // Languages and regions.
        "en", "eng", "us", "usa", "uk", "gb", "ie", "au", "nz", "ca", "za", "in", "fr", "fra", "fre", "de", "deu",
        "ger", "es", "esp", "spa", "it", "ita", "pt", "por", "br", "bra", "nl", "nld", "dut", "se", "swe", "no",
        "nor", "dk", "dan", "fi", "fin", "pl", "pol", "ro", "rom", "gr", "gre", "tr", "tur", "ru", "rus", "ua",
        "ukr", "cz", "sk", "hu", "bg", "hr", "rs", "si", "al", "mk", "ar", "ara", "he", "il", "ir", "per", "kur",
        "hi", "hin", "tam", "tel", "urd", "ben", "jp", "jpn", "kr", "kor", "cn", "chi", "tw", "th", "vn", "id",
        "my", "ph", "pk", "mx", "cl", "co", "pe", "ve", "eg", "ma", "dz", "tn", "sa", "ae", "qa", "kw", "af",
        "lat", "latino", "multi", "exyu", "balkan", "nordic", "arabic", "french", "german", "italy", "india",
        // Quality, format and release words.
        "4k", "8k", "uhd", "fhd", "hd", "sd", "hq", "lq", "3d", "hevc", "h264", "h265", "x264", "x265", "1080",
        "1080p", "720", "720p", "480", "480p", "cam", "ts", "hdcam", "hdrip", "webrip", "web", "bluray", "dvd",
        "raw", "vip", "ppv", "alt", "bkp", "backup", "new", "top", "vod", "sub", "subbed", "dub", "dubbed",
        "vostfr", "dolby", "atmos", "imax",
    });
    return tags;
}

const Pattern &kTagPattern()
{
    // White space is required after the separator, which keeps the hyphen inside a tag from ending
    // it: "nf-do - Film" captures "nf-do", not "nf". A title such as "X-Men: Film" matches as
    // well; displayTitle leaves it alone because the tag has no brand.
    static const Pattern p(uR"(^\s*([A-Za-z0-9][A-Za-z0-9\-\+]{0,9})\s*[-|:]\s+)", u"-|:");
    return p;
}

const Pattern &leadingPipeTag()
{
    static const Pattern p(uR"(^\s*\|[^|]{1,6}\|\s*)", u"|");
    return p;
}

const Pattern &leadingShortTag()
{
    // Expects lower-cased text. Unlike the pattern displayTitle uses, it needs no space after the
    // separator, so "en:film" loses "en:" too.
    static const Pattern p(uR"(^\s*([a-z0-9]{1,8})\s*[-:|]\s*)", u"-:|");
    return p;
}

const Pattern &squareBrackets()
{
    static const Pattern p(uR"(\[[^\]]*\])", u"[");
    return p;
}

const Pattern &yearParens()
{
    static const Pattern p(uR"(\((19|20)(\d{2})\))", u"(");
    return p;
}

// The word test is case-insensitive; both cases are spelled out so that only ASCII letters fold.
const Pattern &qualityTagWord()
{
    // The neighbours are tested by hand instead of with a word boundary, which would count "_" as
    // part of a word: "film_ts" and "Film [CAM]" match here, "Camera" does not.
    static const Pattern p(uR"((?:^|[^A-Za-z0-9])([Cc][Aa][Mm]|[Tt][Ee][Ll][Ee][Ss][Yy][Nn][Cc]|[Tt][Ss]|[Hh][Dd][Cc][Aa][Mm])(?:[^A-Za-z0-9]|$))");
    return p;
}

const Pattern &languagePipeTag()
{
    static const Pattern p(uR"(^\s*\|([^|]{1,6})\|\s*)", u"|");
    return p;
}

const Pattern &languageShortTag()
{
    // Takes any one to four letters or digits before a separator, with no look at the known tags,
    // so "up - film" reports "up" as its language.
    static const Pattern p(uR"(^\s*([a-z0-9]{1,4})\s*[-:|]\s*)", u"-:|");
    return p;
}

const Pattern &parenGroup()
{
    static const Pattern p(uR"(\([^)]*\))", u"(");
    return p;
}

const Pattern &barGroup()
{
    static const Pattern p(uR"(\|[^|]*\|)", u"|");
    return p;
}

bool isLowerAsciiAlnum(QChar c)
{
    const char16_t u = c.unicode();
    return (u >= u'a' && u <= u'z') || (u >= u'0' && u <= u'9');
}

// The number of characters of a lower-cased title that its leading tags take: the first short
// tag always, a longer first tag and up to two more only when they are known tags.
qsizetype leadingTagCut(const QString &lower)
{
    // Kept in a variable because the match below reads its captured text from this string; a
    // temporary would be gone by then.
    const QString units = ecma::codeUnits(lower);
    qsizetype cut = 0;
    for (int step = 0; step < 3; ++step) {
        // Slicing the view moves the start of the subject, so the pattern's "^" anchors at the end
        // of the previous tag.
        const QRegularExpressionMatch m = leadingShortTag().match(QStringView(units).sliced(cut));
        if (!m.hasMatch())
            break;
        const QString tag = m.captured(1);
        // A first tag of up to four characters goes unchecked, so "saw: film" loses "saw: ".
        // "alien: film" keeps its first word, as five characters must be in the table and "alien"
        // is not.
        if ((step > 0 || tag.size() > 4) && !knownLeadingTags().contains(tag))
            break;
        // The match covers the separator and the spaces around it. "en - 4k - film" adds 5 for "en
        // - " and 5 for "4k - ", then stops at "film", which has no separator, and returns 10.
        cut += m.capturedLength();
    }
    return cut;
}

// `text` without what an anchored pattern matches at the front of its lower-cased form, the
// length mapped back onto `text`.
QString cutLeading(const QString &text, const Pattern &pattern)
{
    const QString lower = ecma::toLower(text);
    // The subject is a temporary, so nothing but lengths may be read from this match afterwards,
    // not its captured text.
    const QRegularExpressionMatch m = pattern.match(ecma::codeUnits(lower));
    if (!m.hasMatch() || m.capturedLength() == 0)
        return text;
    // Lower-casing can lengthen a text ("İ" becomes an i and a combining dot), so a length
    // measured in the lower-cased form cannot cut the input directly.
    return text.sliced(ecma::inputPosition(text, m.capturedLength()));
}

// Cuts the group out of `text` by position, so `text` has to line up unit for unit with the string
// that was matched. The group must have taken part in the match, since its start is -1 otherwise.
QString capturedText(const QString &text, const QRegularExpressionMatch &m, int group)
{
    return text.sliced(m.capturedStart(group), m.capturedLength(group));
}

// Whether `text` holds any of `signs`. Lower-casing makes no ASCII sign out of another letter
// nor changes one, so a pattern that needs one of them can be passed over on the input as it is.
bool holdsAnyOf(const QString &text, QStringView signs)
{
    return std::any_of(text.cbegin(), text.cend(), [signs](QChar c) { return signs.contains(c); });
}

// `at` is the position just after the opening parenthesis. Five characters are needed from there,
// four digits and the closing sign, and the length is tested first so that the reads stay in
// bounds.
bool isYearGroupAt(const QString &text, qsizetype at)
{
    const auto digit = [&text](qsizetype i) { return text[i] >= u'0' && text[i] <= u'9'; };
    return at + 5 <= text.size()
           && ((text[at] == u'1' && text[at + 1] == u'9') || (text[at] == u'2' && text[at + 1] == u'0'))
           && digit(at + 2) && digit(at + 3) && text[at + 4] == u')';
}

// Each group from its opening sign to the next closing one removed, left to right, as a global
// replace of "\(...\)" or "\[[^\]]*\]" by nothing takes them; with `keepYears` a group that is a
// year, "(19xx)" or "(20xx)", stays, as "\((?!(19|20)\d{2}\))[^)]*\)" leaves it.
QString withoutGroups(const QString &text, QChar open, QChar close, bool keepYears)
{
    qsizetype at = text.indexOf(open);
    if (at < 0)
        return text;
    QString out;
    qsizetype from = 0;
    while (at >= 0) {
        if (keepYears && isYearGroupAt(text, at + 1)) {
            // `from` stays where it is, so the year is copied along with the text around it when
            // the next group is removed or the tail is added.
            at = text.indexOf(open, at + 1);
            continue;
        }
        const qsizetype end = text.indexOf(close, at + 1);
        // With no closing sign left, later opening signs cannot form a group either, so the rest
        // is kept as it is: "Film (dub" stays whole.
        if (end < 0)
            break;
        out += QStringView(text).sliced(from, at - from);
        // Groups do not nest. In "(a (b) c)" the first closing sign ends the group and " c)"
        // remains.
        from = end + 1;
        at = text.indexOf(open, from);
    }
    // `from` is at least 1 once a group has been removed, so 0 means that nothing was and the
    // input can be returned without a copy of its characters.
    if (from == 0)
        return text;
    out += QStringView(text).sliced(from);
    return out;
}

QString withoutNotes(const QString &text)
{
    return withoutGroups(withoutGroups(text, u'(', u')', true), u'[', u']', false);
}

// Each run of "\s" made one space.
QString withSpacesCollapsed(const QString &text)
{
    const auto space = [&text](qsizetype i) { return ecma::isSpace(text[i].unicode()); };
    qsizetype first = 0;
    // Finds the first place that needs a change: white space other than a plain space, or a plain
    // space followed by more white space. Text that has neither is returned as it is.
    while (first < text.size() && !(space(first) && (text[first] != u' ' || (first + 1 < text.size() && space(first + 1)))))
        ++first;
    if (first == text.size())
        return text;
    QString out;
    out.reserve(text.size());
    out += QStringView(text).first(first);
    // False is right at `first`: had the character before it been white space, the search above
    // would have stopped there already.
    bool inRun = false;
    for (qsizetype i = first; i < text.size(); ++i) {
        if (space(i)) {
            if (!inRun)
                out += u' ';
            inRun = true;
        } else {
            out += text[i];
            inRun = false;
        }
    }
    return out;
}

} // namespace

// Gives "Netflix DO - Film" for "nf-do - Film". When no brand applies, the title comes back as
// passed in, outer spaces included; a title of nothing but white space gives an empty string.
QString displayTitle(const QString &title)
{
    const QString trimmed = ecma::trim(title);
    if (trimmed.isEmpty())
        return {};
    const QRegularExpressionMatch match = kTagPattern().match(ecma::codeUnits(trimmed));
    if (!match.hasMatch())
        return title;
    const QString rest = ecma::trim(trimmed.sliced(match.capturedEnd()));
    // A single character after the tag is too little to count as a title, so the input is left
    // alone.
    if (rest.size() < 2)
        return title;
    // The tag is cut from `trimmed` by position, because the string that was matched was a
    // temporary and is gone.
    const std::optional<QLatin1StringView> brand = brandOf(capturedText(trimmed, match, 1));
    if (!brand)
        return title;
    return QString(*brand) + QLatin1StringView(" - ") + rest;
}

QString displayTitle(const std::optional<QString> &title)
{
    return title ? displayTitle(*title) : QString();
}

// Unlike normaliseTitle it keeps case, punctuation and a year in parentheses: "EN - The Film
// (2020) [Dub]" becomes "The Film (2020)".
QString plainSearchTitle(const QString &title)
{
    QString text = ecma::trim(title);
    if (holdsAnyOf(text, u"|"))
        text = cutLeading(text, leadingPipeTag());
    // Tested on the text left after the pipe tag, so "|EN| 4K - Film" loses both tags in turn.
    if (holdsAnyOf(text, u"-:|"))
        text = text.sliced(ecma::inputPosition(text, leadingTagCut(ecma::toLower(text))));
    // Collapsing comes after the notes are removed, because a note taken from the middle leaves
    // the spaces of both its sides behind.
    return ecma::trim(withSpacesCollapsed(withoutNotes(text)));
}

// Works on the lower-cased title from the start, so no position has to be mapped back. "|DE| Top -
// Film: Two (2020) [x]" gives "filmtwo2020". Letters outside a-z are dropped rather than
// transliterated, so a title in another script can end up with an empty key, which callers must
// expect.
QString normaliseTitle(const QString &title)
{
    QString text = leadingPipeTag().replaceFirst(ecma::trim(ecma::toLower(title)), u"");
    text = withoutNotes(text.sliced(leadingTagCut(text)));
    QString key;
    key.reserve(text.size());
    for (const QChar c : std::as_const(text)) {
        if (isLowerAsciiAlnum(c))
            key += c;
    }
    return key;
}

// The year has to go before normaliseTitle, which drops the parentheses and would leave its digits
// in the key. Just the first such group is taken, and a bare year stays: "Film (2020)" gives
// "film", "Film 2020" gives "film2020".
QString yearlessTitleKey(const QString &title)
{
    return normaliseTitle(yearParens().replaceFirst(title, u" "));
}

std::optional<int> yearOfTitle(const QString &title)
{
    // The match keeps a view of its subject, so the subject outlives it.
    const QString units = ecma::codeUnits(title);
    const QRegularExpressionMatch m = yearParens().match(units);
    if (!m.hasMatch())
        return std::nullopt;
    // The century and the last two digits are separate groups and are joined as text, "19" and
    // "99" making 1999. The pattern limits the result to 1900 to 2099, and the first year in
    // parentheses wins.
    return (m.captured(1) + m.captured(2)).toInt();
}

std::optional<QString> languageTagOf(const QString &title)
{
    const QString text = ecma::trim(ecma::toLower(title));
    const QString units = ecma::codeUnits(text);
    QRegularExpressionMatch m = languagePipeTag().match(units);
    // The pipe form is tried first. Both matches refer to `units`, which therefore has to live
    // until the tag has been read.
    if (!m.hasMatch())
        m = languageShortTag().match(units);
    if (!m.hasMatch())
        return std::nullopt;
    const QString tag = ecma::trim(capturedText(text, m, 1));
    // The pipe pattern accepts a tag made of spaces, as in "|  | film", which is empty after
    // trimming and counts as no tag.
    if (tag.isEmpty())
        return std::nullopt;
    return tag;
}

// Folds case but does not trim, so a tag with spaces around it is not found.
bool isKnownLeadingTag(const QString &tag)
{
    return knownLeadingTags().contains(ecma::toLower(tag));
}

std::optional<QString> providerTagBrand(const QString &tag)
{
    const std::optional<QLatin1StringView> brand = brandOf(tag);
    return brand ? std::optional<QString>(QString(*brand)) : std::nullopt;
}

bool hasQualityTagWord(const QString &title)
{
    return qualityTagWord().test(title);
}

// The pattern is written for a lower-cased word: "s1" and "s01" pass, "s001" does not.
bool isTailSeasonWord(const QString &word)
{
    static const Pattern p(uR"(^s\d{1,2}$)");
    return p.test(word);
}

bool isTailYearWord(const QString &word)
{
    static const Pattern p(uR"(^(19|20)\d{2}$)");
    return p.test(word);
}

// Below three characters a query would name brands by accident, as "a" begins both Amazon and
// Apple+. The results are patterns for an SQL LIKE; the tags hold neither "%" nor "_", so they go
// in without escaping, and a new tag with either would need it.
QStringList searchAliasPatterns(const QString &query)
{
    const QString q = ecma::toLower(ecma::trim(query));
    if (q.size() < 3)
        return {};
    QStringList patterns;
    for (const BrandTag &entry : kBrandTags) {
        const QString brand = QString(entry.brand).toLower();
        // The first test serves a brand still being typed, the second a query that goes on past
        // the brand. "netflix do" gives "nf - %" by the second and "nf-do - %" by both, while
        // "Netflix 4K" passes neither.
        if (brand.startsWith(q) || q.startsWith(brand))
            patterns.append(QString(entry.tag) + QLatin1StringView(" - %"));
    }
    return patterns;
}

// Turns the LIKE patterns back into tag prefixes and checks titles in memory. The function
// returned expects lower-cased titles, as its prefixes and brands are lower-case and are compared
// as they stand.
std::function<bool(const QString &)> brandAliasMatcher(const QString &query)
{
    const QString q = ecma::toLower(ecma::trim(query));
    struct Alias
    {
        QString prefix;
        QString brand;
    };
    QList<Alias> aliases;
    for (const QString &pattern : searchAliasPatterns(q)) {
        if (!pattern.endsWith(QLatin1StringView(" - %")))
            continue;
        // Removes the four characters of " - %", which leaves the bare tag to look up its brand.
        const QString tag = pattern.chopped(4);
        for (const BrandTag &entry : kBrandTags) {
            if (entry.tag == tag)
                aliases.append({tag + QLatin1StringView(" - "), QString(entry.brand).toLower()});
        }
    }
    // A query without a brand still gets a callable function, so the caller needs no check for an
    // empty one.
    if (aliases.isEmpty())
        return [](const QString &) { return false; };
    // Captures copies, so the function can outlive this call and its query.
    return [q, aliases](const QString &title) {
        for (const Alias &alias : aliases) {
            if (!title.startsWith(alias.prefix))
                continue;
            // Puts the brand in the tag's place and looks for the query as one unbroken piece: "nf
            // - dark" is read as "netflix - dark", which holds "netflix - da" but not "netflix
            // dark".
            if ((alias.brand + QLatin1StringView(" - ") + title.sliced(alias.prefix.size())).contains(q))
                return true;
        }
        return false;
    };
}

// Candidates need the same key without the year, then get points: 8 for the same year, 4 for the
// preferred language, 2 for English, 1 for no quality tag. Each weight exceeds the sum of those
// below it, so a matching year outweighs everything else. For "Film (2020)" with no preference,
// "EN - Film (2020)" scores 11, "Film" 1 and "Film [CAM]" 0. The pick holds an index into
// `titles`.
std::optional<TitleMatchPick> bestTitleMatch(const QStringList &titles, const QString &title,
                                             const std::optional<QString> &preferLanguage)
{
    if (titles.isEmpty())
        return std::nullopt;
    const QString wantedKey = yearlessTitleKey(title);
    // An empty key would equal that of any other title without ASCII letters or digits, so it must
    // not be compared.
    if (wantedKey.isEmpty())
        return std::nullopt;
    const std::optional<int> wantedYear = yearOfTitle(title);
    const QString preferred = preferLanguage ? ecma::trim(ecma::toLower(*preferLanguage)) : QString();

    std::optional<TitleMatchPick> best;
    for (qsizetype i = 0; i < titles.size(); ++i) {
        const QString &candidate = titles.at(i);
        if (yearlessTitleKey(candidate) != wantedKey)
            continue;
        const std::optional<int> year = yearOfTitle(candidate);
        // Two different years rule a candidate out. A year missing on either side does not; it
        // just forgoes the 8 points.
        if (wantedYear && year && *wantedYear != *year)
            continue;
        const std::optional<QString> language = languageTagOf(candidate);
        int score = wantedYear && year ? 8 : 0;
        if (!preferred.isEmpty() && language == preferred)
            score += 4;
        // Adds to the preference, so an English title earns 6 when English is also the preferred
        // language.
        if (language == QLatin1StringView("en"))
            score += 2;
        if (!hasQualityTagWord(candidate))
            score += 1;
        // The strict comparison keeps the earliest candidate on a tie, so the order of `titles`
        // matters.
        if (!best || score > best->score)
            best = TitleMatchPick{i, score};
    }
    return best;
}

// Channel names.

namespace {

constexpr const char *kChannelQualityWords[] = {
    "fhd", "uhd", "hd", "sd", "hq", "lq", "4k", "8k", "uhd4k", "hevc", "h265", "h264", "x265", "x264", "1080",
    "1080p", "1080i", "720", "720p", "576", "576p", "480", "480p", "raw", "backup", "bk", "alt", "vip", "multi",
    "ma",
};

// These count as a region wherever they stand in a name, so a word that channels also use in their
// proper names does not belong here.
constexpr const char *kCountryWords[] = {
    "nz", "nzl", "newzealand", "uk", "gbr", "gb", "eng", "england", "unitedkingdom", "usa", "america", "aus",
    "australia", "irl", "ireland", "deu", "esp", "fra", "ita", "nld", "prt", "swe", "nor", "dnk", "pol", "rou",
    "grc", "tur", "rus", "bra", "mex", "zaf", "ind", "phl", "pak", "arab", "latino",
};

// Several of these codes are ordinary words ("in", "it", "no", "be", "at"), so they count as a
// region just at the first or last piece of a name.
constexpr const char *kEdgeCountryCodes[] = {
    "au", "us", "ca", "ie", "za", "in", "ph", "pk", "fr", "de", "es", "it", "nl", "pt", "se", "no", "dk", "fi",
    "pl", "ro", "gr", "tr", "ru", "ar", "br", "mx", "be", "at",
};

using WordPair = std::pair<const char *, const char *>;

// Brings the spellings of a country to one code so that region sets can be compared. A word
// without an entry, such as "nz" or "arab", stands for itself.
constexpr WordPair kRegionMap[] = {
    {"nzl", "nz"}, {"newzealand", "nz"}, {"gbr", "uk"}, {"gb", "uk"}, {"eng", "uk"}, {"england", "uk"},
    {"unitedkingdom", "uk"}, {"america", "us"}, {"usa", "us"}, {"aus", "au"}, {"australia", "au"},
    {"irl", "ie"}, {"ireland", "ie"}, {"deu", "de"}, {"esp", "es"}, {"fra", "fr"}, {"ita", "it"},
    {"nld", "nl"}, {"prt", "pt"}, {"swe", "se"}, {"nor", "no"}, {"dnk", "dk"}, {"pol", "pl"},
    {"rou", "ro"}, {"grc", "gr"}, {"tur", "tr"}, {"rus", "ru"}, {"bra", "br"}, {"mex", "mx"},
    {"zaf", "za"}, {"ind", "in"}, {"phl", "ph"}, {"pak", "pk"},
};

constexpr WordPair kNumberWords[] = {
    {"one", "1"}, {"two", "2"}, {"three", "3"}, {"four", "4"}, {"five", "5"}, {"six", "6"}, {"seven", "7"},
    {"eight", "8"}, {"nine", "9"}, {"ten", "10"},
};

constexpr WordPair kChannelSynonyms[] = {{"ch", "channel"}, {"chan", "channel"}, {"sports", "sport"}};

// Ignored in the second, looser comparison of channelKeysMatch. They still count for an exact
// match and towards the length that makes a key usable.
constexpr const char *kFillerWords[] = {"tv", "channel", "network", "the"};

template<size_t N>
QSet<QString> wordSetOf(const char *const (&words)[N])
{
    QSet<QString> set;
    set.reserve(qsizetype(N));
    for (const char *word : words)
        set.insert(QString::fromLatin1(word));
    return set;
}

template<size_t N>
QHash<QString, QString> wordMapOf(const WordPair (&pairs)[N])
{
    QHash<QString, QString> map;
    for (const auto &[from, to] : pairs)
        map.insert(QString::fromLatin1(from), QString::fromLatin1(to));
    return map;
}

const QSet<QString> &channelQualityWords()
{
    static const QSet<QString> words = wordSetOf(kChannelQualityWords);
    return words;
}

const QSet<QString> &countryWords()
{
    static const QSet<QString> words = wordSetOf(kCountryWords);
    return words;
}

const QSet<QString> &edgeCountryCodes()
{
    static const QSet<QString> words = wordSetOf(kEdgeCountryCodes);
    return words;
}

QString regionOf(const QString &word)
{
    static const QHash<QString, QString> map = wordMapOf(kRegionMap);
    return map.value(word, word);
}

QString channelWordOf(const QString &word)
{
    static const QHash<QString, QString> numbers = wordMapOf(kNumberWords);
    static const QHash<QString, QString> synonyms = wordMapOf(kChannelSynonyms);
    const QString number = numbers.value(word, word);
    return synonyms.value(number, number);
}

const QSet<QString> &fillerWords()
{
    static const QSet<QString> words = wordSetOf(kFillerWords);
    return words;
}

qsizetype joinedLength(const QSet<QString> &words)
{
    qsizetype length = 0;
    for (const QString &word : words)
        length += word.size();
    return length;
}

bool isAllDigits(const QString &word)
{
    return std::all_of(word.cbegin(), word.cend(), [](QChar c) { return c >= u'0' && c <= u'9'; });
}

// The maximal runs of a-z and 0-9: the pieces of a split at "[^a-z0-9]+" without empty ones.
QStringList alnumRuns(const QString &text)
{
    QStringList runs;
    qsizetype start = -1;
    // Goes one step past the end, so that a run reaching the last character is closed too. The
    // bounds test comes before the read for that reason.
    for (qsizetype i = 0; i <= text.size(); ++i) {
        const bool inside = i < text.size() && isLowerAsciiAlnum(text[i]);
        if (inside && start < 0)
            start = i;
        else if (!inside && start >= 0) {
            runs.append(text.sliced(start, i - start));
            start = -1;
        }
    }
    return runs;
}

} // namespace

// Three characters over the distinct words are the least that can identify a channel. Numbers do
// not count, so "M 6" has the single word "m" and is unusable.
bool ChannelNameKey::isUsable() const
{
    return !words.isEmpty() && joinedLength(words) >= 3;
}

// Sorts the pieces of a name into regions, numbers and words and drops the quality words. "UK:
// Kids Sports Two (Backup) FHD" gives region "uk", words "kids" and "sport", and number "2".
// ChannelNameMatcher::matches repeats these steps and has to follow a change here.
ChannelNameKey channelNameKey(const QString &name)
{
    QString text = ecma::trim(ecma::toLower(name));
    // Groups become a space rather than nothing, so that the words on both sides do not run
    // together.
    text = parenGroup().replaceAll(text, u" ");
    text = squareBrackets().replaceAll(text, u" ");
    text = barGroup().replaceAll(text, u" ");
    // Without this the sign would be a mere separator, and "Kids+" would get the same key as
    // "Kids".
    text.replace(QLatin1Char('+'), QLatin1StringView(" plus "));

    ChannelNameKey key;
    const QStringList pieces = alnumRuns(text);
    for (qsizetype i = 0; i < pieces.size(); ++i) {
        const QString &piece = pieces.at(i);
        if (channelQualityWords().contains(piece))
            continue;
        if (countryWords().contains(piece)) {
            key.regions.insert(regionOf(piece));
            continue;
        }
        // Positions count the quality words as well: in "kids it" the code is last and gives a
        // region, in "kids it hd" it is not and stays a word.
        if ((i == 0 || i == pieces.size() - 1) && edgeCountryCodes().contains(piece)) {
            key.regions.insert(regionOf(piece));
            continue;
        }
        const QString word = channelWordOf(piece);
        // Tested after the mapping, so "two" becomes a number. Numbers keep their order and
        // repeats, while words and regions are sets.
        if (isAllDigits(word))
            key.numbers.append(word);
        else
            key.words.insert(word);
    }
    return key;
}

// Numbers must be equal, in order, and regions must overlap if both names have some; a name
// without a region fits any. Words must then be equal, or one side's words without fillers must be
// contained in the other's.
bool channelKeysMatch(const ChannelNameKey &a, const ChannelNameKey &b)
{
    if (!a.isUsable() || !b.isUsable())
        return false;
    if (a.numbers != b.numbers)
        return false;
    if (!a.regions.isEmpty() && !b.regions.isEmpty() && !a.regions.intersects(b.regions))
        return false;
    if (a.words == b.words)
        return true;
    const QSet<QString> aWords = QSet<QString>(a.words).subtract(fillerWords());
    const QSet<QString> bWords = QSet<QString>(b.words).subtract(fillerWords());
    if (aWords.isEmpty() || bWords.isEmpty())
        return false;
    const bool bSmaller = bWords.size() < aWords.size();
    const QSet<QString> &smaller = bSmaller ? bWords : aWords;
    const QSet<QString> &larger = bSmaller ? aWords : bWords;
    // A single shared word needs more than five letters to be enough: "cinema" fits "cinema gold",
    // while "sport" with its five does not fit "sport gold".
    return larger.contains(smaller) && (smaller.size() > 1 || joinedLength(smaller) > 5);
}

// Looks at whole runs of letters and digits, so the "hd" in "fhd" does not count again. The words
// of the top group add 3 once between them, while penalties add up: "Kids FHD Backup" gets 3 - 5 =
// -2, and "raw backup" gets -10.
int channelQualityScore(const QString &name)
{
    const QStringList runs = alnumRuns(ecma::toLower(name));
    const auto stands = [&runs](QLatin1StringView word) { return runs.contains(word); };
    int score = 0;
    if (stands(QLatin1StringView("uhd")) || stands(QLatin1StringView("4k")) || stands(QLatin1StringView("fhd")))
        score += 3;
    if (stands(QLatin1StringView("hd")))
        score += 2;
    if (stands(QLatin1StringView("sd")))
        score -= 2;
    for (const char *word : {"raw", "backup", "bkp", "alt", "vip", "test", "ppv"}) {
        if (stands(QLatin1StringView(word)))
            score -= 5;
    }
    return score;
}

namespace {

// What a piece of a lower-cased channel name stands for in its key.
enum class PieceKind : quint8 { Quality, Country, EdgeCode, Mapped };

struct PieceRule
{
    PieceKind kind;
    std::string_view to; // the region of a country word or code, the word a mapped word becomes
};

// Does the work of regionOf on views. An unmapped word is returned as the same view, so its
// characters must outlive the result; the constructor below passes string literals.
std::string_view regionView(std::string_view word)
{
    for (const auto &[from, to] : kRegionMap) {
        if (word == from)
            return to;
    }
    return word;
}

// The word tables of channelNameKey as one lookup, each word with the first of its rules that
// channelNameKey tries. Words of up to eight letters are found by their letters packed into one
// number; the few longer ones are looked through.
class PieceRules
{
public:
    // A later table overwrites an earlier one, so they are entered in the reverse of the order in
    // which channelNameKey tries them, with the quality words last. The finished rules then go
    // into an open-addressed table.
    PieceRules()
    {
        std::unordered_map<std::string_view, PieceRule> rules;
        for (const auto &[from, to] : kChannelSynonyms)
            rules[from] = {PieceKind::Mapped, to};
        for (const auto &[from, to] : kNumberWords)
            rules[from] = {PieceKind::Mapped, to};
        // Inside a name a code is kept as it is spelled, so it must not also be a number word or
        // synonym; matches would then disagree with channelNameKey.
        for (const char *code : kEdgeCountryCodes)
            rules[code] = {PieceKind::EdgeCode, regionView(code)};
        for (const char *word : kCountryWords)
            rules[word] = {PieceKind::Country, regionView(word)};
        for (const char *word : kChannelQualityWords)
            rules[word] = {PieceKind::Quality, {}};
        for (const auto &[word, rule] : rules) {
            if (word.size() > sizeof(quint64)) {
                m_long.push_back({word, rule});
                continue;
            }
            size_t slot = slotOf(packed(word));
            // Key 0 marks a free slot. A taken one sends the word on to the next, wrapping round
            // at the end.
            while (m_slots[slot].key != 0)
                slot = (slot + 1) % m_slots.size();
            m_slots[slot] = {packed(word), rule};
        }
    }

    const PieceRule *find(std::string_view word) const
    {
        if (word.size() > sizeof(quint64)) {
            for (const auto &[longWord, rule] : m_long) {
                if (longWord == word)
                    return &rule;
            }
            return nullptr;
        }
        const quint64 key = packed(word);
        // A miss ends at the first free slot, so the table must never fill up. The word tables
        // hold about 110 entries for 256 slots; if they grow near that, the array has to grow too.
        for (size_t slot = slotOf(key);; slot = (slot + 1) % m_slots.size()) {
            if (m_slots[slot].key == key)
                return &m_slots[slot].rule;
            if (m_slots[slot].key == 0)
                return nullptr;
        }
    }

private:
    struct Slot
    {
        quint64 key = 0;
        PieceRule rule{};
    };

    // Pieces are never empty and hold no NUL, so no two words share a key and none is 0.
    static quint64 packed(std::string_view word)
    {
        quint64 key = 0;
        // The first letter takes the lowest byte: "hd" is 0x68 and 0x64 and becomes 0x6468. More
        // than eight letters would shift past the 64 bits, which is why callers test the length
        // first.
        for (size_t i = 0; i < word.size(); ++i)
            key |= quint64(quint8(word[i])) << (8 * i);
        return key;
    }
    // The product wraps around at 64 bits and its top eight bits give 0 to 255, the exact index
    // range of m_slots. Another table size needs another shift.
    static size_t slotOf(quint64 key) { return size_t((key * 0x9E3779B97F4A7C15ULL) >> 56); }

    std::array<Slot, 256> m_slots{};
    std::vector<std::pair<std::string_view, PieceRule>> m_long;
};

const PieceRules &pieceRules()
{
    static const PieceRules rules;
    return rules;
}

bool isFiller(std::string_view word)
{
    return std::find(std::begin(kFillerWords), std::end(kFillerWords), word) != std::end(kFillerWords);
}

bool allDigits(std::string_view word)
{
    return std::all_of(word.begin(), word.end(), [](char c) { return c >= '0' && c <= '9'; });
}

bool isAsciiAlnum(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
}

// Each group from `open` to the next `close` made blank, left to right, as the group patterns'
// global replace takes them.
void blankGroups(char *text, qsizetype size, char open, char close)
{
    // Overwrites in place, so the length stays the same and a group may become several blanks,
    // which split pieces just as one does. A group that is not closed stays.
    char *end = text + size;
    for (char *at = text;;) {
        char *from = std::find(at, end, open);
        if (from == end)
            return;
        char *to = std::find(from + 1, end, close);
        if (to == end)
            return;
        std::fill(from, to + 1, ' ');
        // Goes on behind the closing sign, so in "|a|b|" the middle bar is used up and "b|"
        // remains.
        at = to + 1;
    }
}

template<typename Words>
qsizetype joinedSize(const Words &words)
{
    qsizetype size = 0;
    for (const auto &word : words)
        size += qsizetype(std::string_view(word).size());
    return size;
}

template<typename Words>
bool holds(const Words &words, std::string_view word)
{
    return std::find_if(words.begin(), words.end(), [word](const auto &w) { return std::string_view(w) == word; })
           != words.end();
}

template<typename Smaller, typename Larger>
bool holdsAll(const Larger &larger, const Smaller &smaller)
{
    return std::all_of(smaller.begin(), smaller.end(), [&larger](const auto &w) { return holds(larger, w); });
}

// A short list on the stack; `full()` sends the name to the general path.
template<typename T, qsizetype N>
struct SmallList
{
    // Left unset: only the first `count` are ever read.
    union {
        T items[N];
    };
    qsizetype count = 0;
    // Written out because the union has no default constructor when T has a non-trivial one.
    // Nothing destroys the items either, so T must be trivially destructible, as std::string_view
    // is.
    SmallList() {}
    bool full() const { return count == N; }
    // Does not check the capacity; callers test full() first or know that their input is no longer
    // than N.
    void append(T item) { new (&items[count++]) T(item); }
    const T *begin() const { return items; }
    const T *end() const { return items + count; }
    qsizetype size() const { return count; }
    bool empty() const { return count == 0; }
};

} // namespace

// Copies the key into plain strings once, so that matches can compare them with views of its own
// buffer. The key holds just ASCII, so the bytes of both agree. m_usable reads m_key, which
// therefore has to be declared before it in the class.
ChannelNameMatcher::ChannelNameMatcher(const QString &wanted)
    : m_key(channelNameKey(wanted))
    , m_usable(m_key.isUsable())
{
    for (const QString &word : std::as_const(m_key.words)) {
        m_words.push_back(word.toStdString());
        if (!fillerWords().contains(word))
            m_fillerless.push_back(word.toStdString());
    }
    for (const QString &number : std::as_const(m_key.numbers))
        m_numbers.push_back(number.toStdString());
    for (const QString &region : std::as_const(m_key.regions))
        m_regions.push_back(region.toStdString());
}

// Gives the answer of channelKeysMatch for the wanted key and this name, working in fixed buffers
// on the stack. Names too long or with too many pieces for those go through channelNameKey
// instead.
bool ChannelNameMatcher::matches(const QString &name) const
{
    if (!m_usable)
        return false;
    // The lower-cased name as channelNameKey splits it: only a-z, 0-9 and the group and plus
    // signs count, and of the letters beyond ASCII only İ (i and a dot) and the Kelvin sign
    // lower-case onto them.
    constexpr qsizetype kLongest = 256;
    if (name.size() > kLongest)
        return channelKeysMatch(m_key, channelNameKey(name));
    // Twice the longest name, because "İ" writes two characters where the others write one.
    std::array<char, 2 * kLongest> text;
    qsizetype size = 0;
    bool groups = false;
    for (const QChar qc : name) {
        const char16_t c = qc.unicode();
        if (c < 0x80) {
            char a = char(c);
            if (a >= 'A' && a <= 'Z')
                a = char(a + ('a' - 'A'));
            else if (a == '(' || a == '[' || a == '|')
                groups = true;
            text[size_t(size++)] = a;
        } else if (c == 0x0130) {
            // The blank stands for the combining dot, which splits the run: "İstanbul" gives the
            // pieces "i" and "stanbul", as it does in channelNameKey.
            text[size_t(size++)] = 'i';
            text[size_t(size++)] = ' ';
        } else if (c == 0x212A) {
            text[size_t(size++)] = 'k';
        } else {
            // Any other unit, surrogate halves included, separates pieces, as it does in
            // alnumRuns.
            text[size_t(size++)] = ' ';
        }
    }
    if (groups) {
        // The same order as in channelNameKey. It matters when groups overlap, since blanking one
        // kind can take away a sign of the next.
        blankGroups(text.data(), size, '(', ')');
        blankGroups(text.data(), size, '[', ']');
        blankGroups(text.data(), size, '|', '|');
    }

    SmallList<std::string_view, 48> pieces;
    for (qsizetype i = 0; i < size;) {
        if (pieces.full())
            return channelKeysMatch(m_key, channelNameKey(name));
        if (text[size_t(i)] == '+') {
            // This view points at a literal, the others into `text`, which has to stay unchanged
            // from here on.
            pieces.append("plus");
            ++i;
        } else if (isAsciiAlnum(text[size_t(i)])) {
            const qsizetype from = i;
            while (i < size && isAsciiAlnum(text[size_t(i)]))
                ++i;
            pieces.append(std::string_view(text.data() + from, size_t(i - from)));
        } else {
            ++i;
        }
    }

    // Words and regions come one at most from each piece, and there are at most 48 pieces, so
    // these lists need no test for being full.
    SmallList<std::string_view, 48> words;
    SmallList<std::string_view, 48> regions;
    size_t numbers = 0;
    const auto &rules = pieceRules();
    for (qsizetype i = 0; i < pieces.size(); ++i) {
        std::string_view word = pieces.items[i];
        if (const PieceRule *rule = rules.find(word)) {
            const PieceRule &r = *rule;
            if (r.kind == PieceKind::Quality)
                continue;
            // The index counts quality words too, so that first and last mean the same pieces as
            // in channelNameKey.
            if (r.kind == PieceKind::Country || (r.kind == PieceKind::EdgeCode && (i == 0 || i == pieces.size() - 1))) {
                if (!holds(regions, r.to))
                    regions.append(r.to);
                continue;
            }
            if (r.kind == PieceKind::Mapped)
                word = r.to;
        }
        if (allDigits(word)) {
            // The numbers must equal the wanted ones in order: the first that differs decides.
            if (numbers == m_numbers.size() || m_numbers[numbers] != word)
                return false;
            // Counts how many wanted numbers have been met. The test after the loop catches a name
            // that ran out of them early.
            ++numbers;
        } else if (!holds(words, word)) {
            words.append(word);
        }
    }
    if (numbers != m_numbers.size())
        return false;
    // The usability rule of ChannelNameKey::isUsable, applied to the name; the wanted side was
    // settled in the constructor.
    if (words.empty() || joinedSize(words) < 3)
        return false;
    if (!m_regions.empty() && !regions.empty()
        && std::none_of(regions.begin(), regions.end(), [this](std::string_view r) { return holds(m_regions, r); }))
        return false;
    // Neither list holds duplicates, so equal sizes and containment one way prove the sets equal.
    if (size_t(words.size()) == m_words.size() && holdsAll(m_words, words))
        return true;
    SmallList<std::string_view, 48> fillerless;
    for (const std::string_view word : words) {
        if (!isFiller(word))
            fillerless.append(word);
    }
    if (fillerless.empty() || m_fillerless.empty())
        return false;
    // The smaller side must lie within the larger. With equal sizes the direction makes no
    // difference, so the second return covers that case as well.
    if (size_t(fillerless.size()) < m_fillerless.size())
        return holdsAll(m_fillerless, fillerless) && (fillerless.size() > 1 || joinedSize(fillerless) > 5);
    return holdsAll(fillerless, m_fillerless) && (m_fillerless.size() > 1 || joinedSize(m_fillerless) > 5);
}

namespace title_match_detail {

QString foldedEpgId(const std::optional<QString> &id)
{
    return id ? ecma::toLower(ecma::trim(*id)) : QString();
}

// `folded` must come from foldedEpgId. A missing id equals nothing, not even the empty string
// foldedEpgId makes of it, while an id that is present but blank does equal an empty one.
bool epgIdEquals(const std::optional<QString> &id, const QString &folded)
{
    if (!id)
        return false;
    const QStringView trimmed = ecma::trimmed(*id);
    // Lower-casing keeps an ASCII id's length and is ASCII's own; any other goes the long way.
    if (std::any_of(trimmed.begin(), trimmed.end(), [](QChar c) { return c.unicode() >= 0x80; }))
        return foldedEpgId(id) == folded;
    // Lengths are comparable at this point because the id is pure ASCII, where folding changes no
    // length.
    if (trimmed.size() != folded.size())
        return false;
    for (qsizetype i = 0; i < trimmed.size(); ++i) {
        char16_t c = trimmed[i].unicode();
        if (c >= u'A' && c <= u'Z')
            c = char16_t(c + (u'a' - u'A'));
        if (c != folded[i].unicode())
            return false;
    }
    return true;
}

} // namespace title_match_detail

} // namespace zv
