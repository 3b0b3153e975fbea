#include "core/text/title_match.h"

#include "core/text/ecma_text.h"
#include "core/text/title_brand.h"

#include <QHash>

#include <array>
#include <initializer_list>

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
    static const Pattern p(uR"(^\s*([a-z0-9]{1,8})\s*[-:|]\s*)", u"-:|");
    return p;
}

const Pattern &nonYearParens()
{
    static const Pattern p(uR"(\((?!(19|20)\d{2}\))[^)]*\))", u"(");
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
    static const Pattern p(uR"(^\s*([a-z0-9]{1,4})\s*[-:|]\s*)", u"-:|");
    return p;
}

const Pattern &whiteSpaceRun()
{
    static const Pattern p(uR"(\s+)");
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
    const QString units = ecma::codeUnits(lower);
    qsizetype cut = 0;
    for (int step = 0; step < 3; ++step) {
        const QRegularExpressionMatch m = leadingShortTag().match(QStringView(units).sliced(cut));
        if (!m.hasMatch())
            break;
        const QString tag = m.captured(1);
        if ((step > 0 || tag.size() > 4) && !knownLeadingTags().contains(tag))
            break;
        cut += m.capturedLength();
    }
    return cut;
}

// `text` without what an anchored pattern matches at the front of its lower-cased form, the
// length mapped back onto `text`.
QString cutLeading(const QString &text, const Pattern &pattern)
{
    const QString lower = ecma::toLower(text);
    const QRegularExpressionMatch m = pattern.match(ecma::codeUnits(lower));
    if (!m.hasMatch() || m.capturedLength() == 0)
        return text;
    return text.sliced(ecma::inputPosition(text, m.capturedLength()));
}

QString capturedText(const QString &text, const QRegularExpressionMatch &m, int group)
{
    return text.sliced(m.capturedStart(group), m.capturedLength(group));
}

QString withoutNotes(const QString &text)
{
    return squareBrackets().replaceAll(nonYearParens().replaceAll(text, u""), u"");
}

} // namespace

QString displayTitle(const QString &title)
{
    const QString trimmed = ecma::trim(title);
    if (trimmed.isEmpty())
        return {};
    const QRegularExpressionMatch match = kTagPattern().match(ecma::codeUnits(trimmed));
    if (!match.hasMatch())
        return title;
    const QString rest = ecma::trim(trimmed.sliced(match.capturedEnd()));
    if (rest.size() < 2)
        return title;
    const std::optional<QLatin1StringView> brand = brandOf(capturedText(trimmed, match, 1));
    if (!brand)
        return title;
    return QString(*brand) + QLatin1StringView(" - ") + rest;
}

QString displayTitle(const std::optional<QString> &title)
{
    return title ? displayTitle(*title) : QString();
}

QString plainSearchTitle(const QString &title)
{
    QString text = cutLeading(ecma::trim(title), leadingPipeTag());
    text = text.sliced(ecma::inputPosition(text, leadingTagCut(ecma::toLower(text))));
    return ecma::trim(whiteSpaceRun().replaceAll(withoutNotes(text), u" "));
}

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
    return (m.captured(1) + m.captured(2)).toInt();
}

std::optional<QString> languageTagOf(const QString &title)
{
    const QString text = ecma::trim(ecma::toLower(title));
    const QString units = ecma::codeUnits(text);
    QRegularExpressionMatch m = languagePipeTag().match(units);
    if (!m.hasMatch())
        m = languageShortTag().match(units);
    if (!m.hasMatch())
        return std::nullopt;
    const QString tag = ecma::trim(capturedText(text, m, 1));
    if (tag.isEmpty())
        return std::nullopt;
    return tag;
}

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

QStringList searchAliasPatterns(const QString &query)
{
    const QString q = ecma::toLower(ecma::trim(query));
    if (q.size() < 3)
        return {};
    QStringList patterns;
    for (const BrandTag &entry : kBrandTags) {
        const QString brand = QString(entry.brand).toLower();
        if (brand.startsWith(q) || q.startsWith(brand))
            patterns.append(QString(entry.tag) + QLatin1StringView(" - %"));
    }
    return patterns;
}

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
        const QString tag = pattern.chopped(4);
        for (const BrandTag &entry : kBrandTags) {
            if (entry.tag == tag)
                aliases.append({tag + QLatin1StringView(" - "), QString(entry.brand).toLower()});
        }
    }
    if (aliases.isEmpty())
        return [](const QString &) { return false; };
    return [q, aliases](const QString &title) {
        for (const Alias &alias : aliases) {
            if (!title.startsWith(alias.prefix))
                continue;
            if ((alias.brand + QLatin1StringView(" - ") + title.sliced(alias.prefix.size())).contains(q))
                return true;
        }
        return false;
    };
}

std::optional<TitleMatchPick> bestTitleMatch(const QStringList &titles, const QString &title,
                                             const std::optional<QString> &preferLanguage)
{
    if (titles.isEmpty())
        return std::nullopt;
    const QString wantedKey = yearlessTitleKey(title);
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
        if (wantedYear && year && *wantedYear != *year)
            continue;
        const std::optional<QString> language = languageTagOf(candidate);
        int score = wantedYear && year ? 8 : 0;
        if (!preferred.isEmpty() && language == preferred)
            score += 4;
        if (language == QLatin1StringView("en"))
            score += 2;
        if (!hasQualityTagWord(candidate))
            score += 1;
        if (!best || score > best->score)
            best = TitleMatchPick{i, score};
    }
    return best;
}

// Channel names.

namespace {

const QSet<QString> &channelQualityWords()
{
    static const QSet<QString> words = wordSet({
        "fhd", "uhd", "hd", "sd", "hq", "lq", "4k", "8k", "uhd4k", "hevc", "h265", "h264", "x265", "x264", "1080",
        "1080p", "1080i", "720", "720p", "576", "576p", "480", "480p", "raw", "backup", "bk", "alt", "vip", "multi",
        "ma",
    });
    return words;
}

const QSet<QString> &countryWords()
{
    static const QSet<QString> words = wordSet({
        "nz", "nzl", "newzealand", "uk", "gbr", "gb", "eng", "england", "unitedkingdom", "usa", "america", "aus",
        "australia", "irl", "ireland", "deu", "esp", "fra", "ita", "nld", "prt", "swe", "nor", "dnk", "pol", "rou",
        "grc", "tur", "rus", "bra", "mex", "zaf", "ind", "phl", "pak", "arab", "latino",
    });
    return words;
}

const QSet<QString> &edgeCountryCodes()
{
    static const QSet<QString> words = wordSet({
        "au", "us", "ca", "ie", "za", "in", "ph", "pk", "fr", "de", "es", "it", "nl", "pt", "se", "no", "dk", "fi",
        "pl", "ro", "gr", "tr", "ru", "ar", "br", "mx", "be", "at",
    });
    return words;
}

QHash<QString, QString> wordMap(std::initializer_list<std::pair<const char *, const char *>> pairs)
{
    QHash<QString, QString> map;
    for (const auto &[from, to] : pairs)
        map.insert(QString::fromLatin1(from), QString::fromLatin1(to));
    return map;
}

QString regionOf(const QString &word)
{
    static const QHash<QString, QString> map = wordMap(
        {{"nzl", "nz"}, {"newzealand", "nz"}, {"gbr", "uk"}, {"gb", "uk"}, {"eng", "uk"}, {"england", "uk"},
         {"unitedkingdom", "uk"}, {"america", "us"}, {"usa", "us"}, {"aus", "au"}, {"australia", "au"},
         {"irl", "ie"}, {"ireland", "ie"}, {"deu", "de"}, {"esp", "es"}, {"fra", "fr"}, {"ita", "it"},
         {"nld", "nl"}, {"prt", "pt"}, {"swe", "se"}, {"nor", "no"}, {"dnk", "dk"}, {"pol", "pl"},
         {"rou", "ro"}, {"grc", "gr"}, {"tur", "tr"}, {"rus", "ru"}, {"bra", "br"}, {"mex", "mx"},
         {"zaf", "za"}, {"ind", "in"}, {"phl", "ph"}, {"pak", "pk"}});
    return map.value(word, word);
}

QString channelWordOf(const QString &word)
{
    static const QHash<QString, QString> numbers = wordMap(
        {{"one", "1"}, {"two", "2"}, {"three", "3"}, {"four", "4"}, {"five", "5"}, {"six", "6"}, {"seven", "7"},
         {"eight", "8"}, {"nine", "9"}, {"ten", "10"}});
    static const QHash<QString, QString> synonyms = wordMap({{"ch", "channel"}, {"chan", "channel"}, {"sports", "sport"}});
    const QString number = numbers.value(word, word);
    return synonyms.value(number, number);
}

const QSet<QString> &fillerWords()
{
    static const QSet<QString> words = wordSet({"tv", "channel", "network", "the"});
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

bool ChannelNameKey::isUsable() const
{
    return !words.isEmpty() && joinedLength(words) >= 3;
}

ChannelNameKey channelNameKey(const QString &name)
{
    QString text = ecma::trim(ecma::toLower(name));
    text = parenGroup().replaceAll(text, u" ");
    text = squareBrackets().replaceAll(text, u" ");
    text = barGroup().replaceAll(text, u" ");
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
        if ((i == 0 || i == pieces.size() - 1) && edgeCountryCodes().contains(piece)) {
            key.regions.insert(regionOf(piece));
            continue;
        }
        const QString word = channelWordOf(piece);
        if (isAllDigits(word))
            key.numbers.append(word);
        else
            key.words.insert(word);
    }
    return key;
}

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
    return larger.contains(smaller) && (smaller.size() > 1 || joinedLength(smaller) > 5);
}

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

namespace title_match_detail {

QString foldedEpgId(const std::optional<QString> &id)
{
    return id ? ecma::toLower(ecma::trim(*id)) : QString();
}

} // namespace title_match_detail

} // namespace zv
