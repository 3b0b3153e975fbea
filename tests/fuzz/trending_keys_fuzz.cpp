// The maker's trending titles and catalogue names through the top ten's keys and matching,
// each answer held against a plain scan of the same rules.
#include "fuzz_support.h"

#include "core/text/ecma_text.h"
#include "features/home/trending_keys.h"

#include <QStringList>

namespace {

using namespace zv;

// Plain a-z only: the keys are built from lower-cased text, and an accented letter divides words
// just as punctuation does.
bool isLetter(QChar c)
{
    return c >= u'a' && c <= u'z';
}

bool isWordChar(QChar c)
{
    return isLetter(c) || (c >= u'0' && c <= u'9');
}

bool isDigit(QChar c)
{
    return c >= u'0' && c <= u'9';
}

bool isSpaceAt(const QString &s, qsizetype i)
{
    return i < s.size() && ecma::isSpace(s[i].unicode());
}

// The result can equal s.size(), so callers test it before they index.
qsizetype skipSpaces(const QString &s, qsizetype i)
{
    while (isSpaceAt(s, i))
        ++i;
    return i;
}

qsizetype letterRun(const QString &s, qsizetype i)
{
    qsizetype n = 0;
    while (i + n < s.size() && isLetter(s[i + n]))
        ++n;
    return n;
}

// "19dd" or "20dd" at `i`.
bool yearAt(const QString &s, qsizetype i)
{
    // The length test comes first and keeps the indexing in bounds. The characters around the four
    // are not looked at, so "31999" holds a year at index 1.
    return i + 4 <= s.size() && ((s[i] == u'1' && s[i + 1] == u'9') || (s[i] == u'2' && s[i + 1] == u'0')) && isDigit(s[i + 2])
           && isDigit(s[i + 3]);
}

bool parenYearAt(const QString &s, qsizetype i)
{
    return i + 6 <= s.size() && s[i] == u'(' && yearAt(s, i + 1) && s[i + 5] == u')';
}

// The leftmost hit wins, even inside a longer number: "192019" gives "1920".
QString firstYear(const QString &s)
{
    for (qsizetype i = 0; i < s.size(); ++i)
        if (yearAt(s, i))
            return s.mid(i, 4);
    return {};
}

QString firstParenYear(const QString &s)
{
    for (qsizetype i = 0; i < s.size(); ++i)
        if (parenYearAt(s, i))
            return s.mid(i + 1, 4);
    return {};
}

QString withoutParenYears(const QString &s)
{
    QString out;
    for (qsizetype i = 0; i < s.size();) {
        if (parenYearAt(s, i)) {
            // Skips all six characters of "(1999)" and puts nothing in their place, so "a(1999)b"
            // becomes "ab".
            i += 6;
            continue;
        }
        out += s[i++];
    }
    return out;
}

// "|xx|" with two to four letters, then spaces.
QString withoutBarTag(const QString &s)
{
    const qsizetype at = skipSpaces(s, 0);
    if (at >= s.size() || s[at] != u'|')
        return s;
    const qsizetype letters = letterRun(s, at + 1);
    if (letters < 2 || letters > 4 || at + 1 + letters >= s.size() || s[at + 1 + letters] != u'|')
        return s;
    // For " |en| title" the bar is at 1 and there are 2 letters, so the text resumes from index 5
    // and, past the space, at 6. When no tag is found the text is returned untouched, leading
    // spaces included.
    return s.mid(skipSpaces(s, at + 2 + letters));
}

// The end of a leading "xx -" or "xxxx:" and the spaces after it, or -1.
qsizetype shortPrefixEnd(const QString &s)
{
    const qsizetype at = skipSpaces(s, 0);
    const qsizetype letters = letterRun(s, at);
    if (letters < 2 || letters > 4)
        return -1;
    // In "en - title" the mark is at 3 and the result is 5. Spaces before the mark are optional,
    // so "en:title" gives 3.
    const qsizetype mark = skipSpaces(s, at + letters);
    if (mark >= s.size() || (s[mark] != u'-' && s[mark] != u':'))
        return -1;
    return skipSpaces(s, mark + 1);
}

QString withoutTags(QString s)
{
    s = withoutBarTag(s);
    // At most two prefixes go: "us - it: film" becomes "film".
    for (int removed = 0; removed < 2; ++removed) {
        const qsizetype end = shortPrefixEnd(s);
        if (end < 0)
            break;
        const QString cut = s.mid(end);
        // A cut that would leave fewer than three characters beside the years in parentheses is
        // not made. "it: up (2009)" keeps its prefix, because only "up" would be left.
        if (ecma::trim(withoutParenYears(cut)).size() < 3)
            break;
        s = cut;
    }
    return s;
}

// Every "(…)" that closes becomes one space.
QString parensToSpace(const QString &s)
{
    QString out;
    for (qsizetype i = 0; i < s.size(); ++i) {
        if (s[i] == u'(') {
            // The first ")" closes, whatever was opened in between. An opening one that never
            // closes is copied as it is, so "a (b" stays the same.
            const qsizetype close = s.indexOf(u')', i + 1);
            if (close >= 0) {
                out += u' ';
                i = close;
                continue;
            }
        }
        out += s[i];
    }
    return out;
}

QString wordsOf(const QString &s)
{
    QString out;
    bool gap = false;
    for (const QChar c : s) {
        if (isWordChar(c)) {
            // The space is written only once the next word starts and some text is already out, so
            // none ends up at either end: "--spider-man!" gives "spider man".
            if (gap && !out.isEmpty())
                out += u' ';
            gap = false;
            out += c;
        } else {
            gap = true;
        }
    }
    return out;
}

// Drops the divisions altogether, so "spider-man" and "spiderman" compare as equal.
QString wordCharsOf(const QString &s)
{
    QString out;
    for (const QChar c : s)
        if (isWordChar(c))
            out += c;
    return out;
}

// "EN - Blade Runner 2049 (2017)" loses its prefix, takes 2017 as the year because parentheses go
// first, is cut before it and gives "blade runner 2049|2017". A title with no year, or with no
// words before its year, has no key: "2012 (2012)" gives none.
std::optional<QString> plainKey(const QString &title)
{
    const QString trimmed = ecma::trim(title);
    if (trimmed.isEmpty() || firstYear(trimmed).isEmpty())
        return std::nullopt;
    QString text = withoutTags(ecma::toLower(trimmed));
    QString year = firstParenYear(text);
    if (year.isEmpty())
        year = firstYear(text);
    // Cuts at the first place the year's digits occur, not at the parenthesis. This is what keeps
    // the year out of the key's words.
    if (!year.isEmpty())
        text.truncate(text.indexOf(year));
    const QString words = wordsOf(parensToSpace(text));
    if (words.isEmpty())
        return std::nullopt;
    return words + u'|' + year;
}

// An equal key matches whatever `year` says. Otherwise the word characters have to be the same and
// the years must not disagree, where a missing year on either side agrees with anything. "Spider
// Man" fits "spiderman|2002", but "Spider Man 2004" does not when `year` is 2002.
bool plainMatches(const QString &name, const QString &key, const QString &year)
{
    if (plainKey(name) == key)
        return true;
    QString text = withoutTags(ecma::toLower(ecma::trim(name)));
    // Read before the parentheses are blanked, or a year inside them would be lost.
    const QString own = firstYear(text);
    text = parensToSpace(text);
    if (!own.isEmpty())
        text.replace(own, QStringLiteral(" "));
    if (wordCharsOf(text) != wordCharsOf(ecma::toLower(key.section(u'|', 0, 0))))
        return false;
    return own.isEmpty() || year.isEmpty() || own == year;
}

QString plainHost(const QString &address)
{
    QString text = ecma::toLower(ecma::trim(address));
    if (text.startsWith(QLatin1String("http://")))
        text.remove(0, 7);
    else if (text.startsWith(QLatin1String("https://")))
        text.remove(0, 8);
    // Not part of the else chain above: it also handles text that starts with the bare separator,
    // or that still has one after its scheme was removed.
    if (text.startsWith(QLatin1String("://")))
        text.remove(0, 3);
    qsizetype end = 0;
    // Stops at the first of the three marks, so port, path and query all fall away; text without
    // any of them is kept whole.
    while (end < text.size() && text[end] != u'/' && text[end] != u':' && text[end] != u'?')
        ++end;
    return text.first(end);
}

// Lower-case words that single spaces divide, "|", and a year 19xx or 20xx the words never hold.
void requireKeyShape(const QString &key)
{
    const qsizetype bar = key.indexOf(u'|');
    // The bar cannot be first, so there are words, and exactly four characters follow it, which
    // yearAt then checks.
    fuzz::require(bar > 0 && bar + 5 == key.size() && yearAt(key, bar + 1), "a key is words, \"|\" and a year");
    const QString words = key.first(bar);
    for (qsizetype i = 0; i < words.size(); ++i) {
        const QChar c = words[i];
        fuzz::require(isWordChar(c) || (c == u' ' && i > 0 && i + 1 < words.size() && words[i + 1] != u' '),
                      "a key's words are a-z and 0-9 that single spaces divide");
    }
    fuzz::require(!words.contains(key.sliced(bar + 1)), "a key's words never hold its year");
}

// The trending titles the service sends, as service text; 0xFE first reads the rest as UTF-16
// units, so lone surrogates (which a JSON escape can carry) come in too.
QStringList linesOf(const uint8_t *data, size_t size)
{
    QString text;
    if (size > 0 && data[0] == 0xFE) {
        text.reserve(qsizetype(size / 2));
        // Low byte first: 0x41 0x00 gives U+0041. The pairs start after the marker byte, and a
        // last byte without a partner is dropped.
        for (size_t i = 1; i + 1 < size; i += 2)
            text += QChar(char16_t(data[i] | (data[i + 1] << 8)));
    } else {
        text = QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size));
    }
    // The service is asked for 30 titles; more lines would only slow the run.
    return text.split(QLatin1Char('\n')).mid(0, 30);
}

} // namespace

ZV_FUZZ_INIT()

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QStringList titles = linesOf(data, size);
    QList<std::optional<QString>> keys;
    for (const QString &title : titles) {
        const std::optional<QString> key = trendingCanonKey(title);
        // Compares optionals, so both sides also have to agree on which titles have no key.
        fuzz::require(key == plainKey(title), "the key follows the rules as written");
        keys.append(key);
        if (key) {
            requireKeyShape(*key);
            const QString words = key->section(u'|', 0, 0);
            const QString year = key->section(u'|', 1);
            // The words hold no "|", "-" or ":", so no tag can be cut from them the second time
            // round.
            fuzz::require(trendingCanonKey(words + QStringLiteral(" (") + year + u')') == key,
                          "the words and the year in parentheses give the key again");
            fuzz::require(trendingTitleMatches(title, *key, year) && trendingTitleMatches(title, *key, QString()),
                          "a title matches its own key");
            // Words that hold a year of their own are left out. In "blade runner 2049|2017" the
            // words alone would be read as a name from 2049, which disagrees with 2017.
            if (firstYear(words).isEmpty())
                fuzz::require(trendingTitleMatches(words, *key, year), "the words alone match the key");
        }

        const QString host = tvHost(title);
        fuzz::require(host == plainHost(title), "the host follows the rules as written");
        fuzz::require(!host.contains(u'/') && !host.contains(u':') && !host.contains(u'?'), "a host holds no / : or ?");

        const QString term = trendingSearchTerm(title);
        fuzz::require(term == ecma::trim(term), "a search term is trimmed");
        for (qsizetype i = 0; i < term.size(); ++i)
            fuzz::require(!ecma::isSpace(term[i].unicode()) || (term[i] == u' ' && i + 1 < term.size() && term[i + 1] != u' '),
                          "a search term's words are divided by single spaces");
        const QString titleYear = trendingTitleYear(title);
        // Only a year that is given is checked; an empty answer passes even if the title has one
        // in parentheses.
        fuzz::require(titleYear.isEmpty() || titleYear == firstParenYear(title), "the title's year is its first in parentheses");
    }

    // The first line is the trending title, every line a catalogue name to place it on.
    const std::optional<QString> &wanted = keys.first();
    // Without a key for the first line there is nothing to place names on, so the run ends here.
    if (!wanted)
        return 0;
    const QString wantedYear = wanted->section(u'|', 1);
    const QString givenYear = trendingTitleYear(titles.first());
    for (qsizetype i = 0; i < titles.size(); ++i) {
        const QString &name = titles[i];
        // The key's own year, the one trendingTitleYear gives, which may be empty, and no year,
        // which accepts a name of any year.
        for (const QString &year : {wantedYear, givenYear, QString()})
            fuzz::require(trendingTitleMatches(name, *wanted, year) == plainMatches(name, *wanted, year),
                          "a name matches as the rules are written");
        // Two titles in the words-and-year form place on each other alike, unless a year sits in
        // their words (the first year of a name is its own, whatever the parentheses say).
        const std::optional<QString> &other = keys[i];
        if (!other)
            continue;
        const QString a = wanted->section(u'|', 0, 0);
        const QString b = other->section(u'|', 0, 0);
        if (!firstYear(a).isEmpty() || !firstYear(b).isEmpty())
            continue;
        // Both sides are given the wanted title's year, so the other title's own year plays no
        // part and only the words are compared in each direction.
        const QString inParens = QStringLiteral(" (") + wantedYear + u')';
        fuzz::require(trendingTitleMatches(a + inParens, b + u'|' + wantedYear, wantedYear)
                          == trendingTitleMatches(b + inParens, a + u'|' + wantedYear, wantedYear),
                      "matching is symmetric between titles of one year");
    }
    return 0;
}
