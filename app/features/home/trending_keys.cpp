/*
 * Reduces titles written in different styles to comparable text, so a trending title can be found
 * among catalogue names. Both the key and the looser match lower-case the text and strip leading
 * tags first, which the letter patterns rely on because they know a-z only. The key ends a title
 * at its year; the match drops the year and compares bare letters and digits. The patterns are
 * function-local statics, built on first use and shared by later calls.
 */
#include "features/home/trending_keys.h"

#include "core/text/ecma_text.h"
#include "core/text/title_match.h"

namespace zv {

namespace {

const ecma::Pattern &anyYear()
{
    static const ecma::Pattern pattern(u"(19|20)\\d\\d", u"12");
    return pattern;
}
const ecma::Pattern &yearInParens()
{
    static const ecma::Pattern pattern(u"\\((19|20)(\\d\\d)\\)", u"(");
    return pattern;
}
const ecma::Pattern &barTag()
{
    static const ecma::Pattern pattern(u"^\\s*\\|[a-z]{2,4}\\|\\s*", u"|");
    return pattern;
}
const ecma::Pattern &shortPrefix()
{
    static const ecma::Pattern pattern(u"^\\s*[a-z]{2,4}\\s*[-:]\\s*", u"-:");
    return pattern;
}
const ecma::Pattern &parenthesised()
{
    static const ecma::Pattern pattern(u"\\([^)]*\\)", u"(");
    return pattern;
}
const ecma::Pattern &notWordRun()
{
    static const ecma::Pattern pattern(u"[^a-z0-9]+");
    return pattern;
}
const ecma::Pattern &notWordChar()
{
    static const ecma::Pattern pattern(u"[^a-z0-9]");
    return pattern;
}
const ecma::Pattern &spaceRun()
{
    static const ecma::Pattern pattern(u"\\s+");
    return pattern;
}
const ecma::Pattern &leadingScheme()
{
    static const ecma::Pattern pattern(u"^https?://", u"h");
    return pattern;
}

// The bar tag and at most two short prefixes ("en - ", "dune: ") off a lower-cased title; a
// prefix stays when less than three characters of title would be left without it.
QString withoutLeadingTags(QString text)
{
    text = barTag().replaceFirst(text, u"");
    for (int removed = 0; removed < 2; ++removed) {
        const QString cut = shortPrefix().replaceFirst(text, u"");
        // A match takes at least three characters, so an unchanged size means no prefix was there.
        if (cut.size() == text.size())
            break;
        // The year does not count as title: "it: up (2009)" would leave only "up", two characters,
        // so "it:" stays.
        if (ecma::trim(yearInParens().replaceAll(cut, u"")).size() < 3)
            break;
        text = cut;
    }
    return text;
}

QString firstMatch(const ecma::Pattern &pattern, const QString &text, int group = 0)
{
    const QRegularExpressionMatch m = pattern.match(ecma::codeUnits(text));
    return m.hasMatch() ? m.captured(group) : QString();
}

QString yearInParensOf(const QString &text)
{
    const QRegularExpressionMatch m = yearInParens().match(ecma::codeUnits(text));
    return m.hasMatch() ? m.captured(1) + m.captured(2) : QString();
}

} // namespace

std::optional<QString> trendingCanonKey(const QString &title)
{
    const QString trimmed = ecma::trim(title);
    if (trimmed.isEmpty() || !anyYear().test(trimmed))
        return std::nullopt;
    QString text = withoutLeadingTags(ecma::toLower(trimmed));

    // A year in brackets wins over an earlier bare one: "1917 (2019)" gives "1917|2019", while
    // plain "1917" is cut to nothing and has no key.
    QString year = yearInParensOf(text);
    if (year.isEmpty())
        year = firstMatch(anyYear(), text);
    if (!year.isEmpty()) {
        const qsizetype at = text.indexOf(year);
        if (at >= 0)
            text.truncate(at);
    }
    text = notWordRun().replaceAll(parenthesised().replaceAll(text, u" "), u" ");
    text = ecma::trim(spaceRun().replaceAll(text, u" "));
    if (text.isEmpty())
        return std::nullopt;
    return text + u'|' + year;
}

bool trendingTitleMatches(const QString &name, const QString &key, const QString &year)
{
    // Needed for names with words after the year: "The Matrix 1999 4K" has the key "the
    // matrix|1999", but the comparison below would keep its "4k" and fail.
    if (trendingCanonKey(name) == key)
        return true;
    QString text = withoutLeadingTags(ecma::toLower(ecma::trim(name)));
    // Read before the brackets are emptied, as a "(2021)" would be gone afterwards.
    const QString own = firstMatch(anyYear(), text);
    text = parenthesised().replaceAll(text, u" ");
    if (!own.isEmpty())
        text.replace(own, QStringLiteral(" "));
    // Spaces and punctuation go too, so "Spider-Man" and "Spiderman" both fit the key "spider
    // man|2002".
    text = notWordChar().replaceAll(text, u"");
    const QString wanted = notWordChar().replaceAll(ecma::toLower(key.section(u'|', 0, 0)), u"");
    if (text != wanted)
        return false;
    if (!own.isEmpty() && !year.isEmpty())
        return own == year;
    return true;
}

QString tvHost(const QString &address)
{
    QString text = leadingScheme().replaceFirst(ecma::toLower(ecma::trim(address)), u"");
    if (text.startsWith(QLatin1String("://")))
        text.remove(0, 3);
    // Cuts off port, path and query. The scheme has to be gone by now, or its colon would end the
    // host.
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c == u'/' || c == u':' || c == u'?')
            return text.first(i);
    }
    return text;
}

QString trendingSearchTerm(const QString &title)
{
    const QString term = yearInParens().replaceFirst(plainSearchTitle(title), u"");
    return ecma::trim(spaceRun().replaceAll(term, u" "));
}

QString trendingTitleYear(const QString &title)
{
    return yearInParensOf(title);
}

} // namespace zv
