#include "core/text/ecma_text.h"

#include <algorithm>

namespace zv::ecma {

namespace {

// The members of `\s`, as they go inside a character class.
constexpr QStringView kSpaceMembers =
    u"\\t\\n\\x{0B}\\f\\r \\x{A0}\\x{1680}\\x{2000}-\\x{200A}\\x{2028}\\x{2029}\\x{202F}\\x{205F}\\x{3000}\\x{FEFF}";

// Copies the pattern one character at a time, tracking whether it is inside a character class,
// since `\s`, `\d` and `$` are written differently there. For example, `\d+$` becomes `[0-9]+\z`,
// while `[\d$]` becomes `[0-9$]`.
QString translatePattern(QStringView source)
{
    QString out;
    out.reserve(source.size() * 2);
    bool inClass = false;
    for (qsizetype i = 0; i < source.size(); ++i) {
        const QChar c = source[i];
        if (c == u'\\' && i + 1 < source.size()) {
            const QChar next = source[++i];
            if (next == u's') {
                // Inside a class the members go in bare; a second pair of brackets would not nest
                // but change what the class means.
                if (inClass)
                    out += kSpaceMembers;
                else {
                    out += u'[';
                    out += kSpaceMembers;
                    out += u']';
                }
            } else if (next == u'd') {
                out += inClass ? QStringLiteral("0-9") : QStringLiteral("[0-9]");
            } else {
                out += c;
                out += next;
            }
            // The escaped character was consumed together with its backslash, so `\[`, `\]` and
            // `\$` stay literal and never open or close a class.
            continue;
        }
        if (inClass) {
            if (c == u']')
                inClass = false;
        } else if (c == u'[') {
            inClass = true;
            out += c;
            // A "]" right after "[" or "[^" is a member in PCRE2 but closes an empty class in
            // ECMAScript; the patterns here never write one.
            continue;
        } else if (c == u'$') {
            // Without the m flag, "$" is the very end; PCRE2's would also match before a final
            // line end.
            out += QStringLiteral("\\z");
            continue;
        }
        out += c;
    }
    return out;
}

bool isCased(char32_t cp)
{
    return QChar::isLower(cp) || QChar::isUpper(cp) || QChar::isTitleCase(cp);
}

bool isCaseIgnorable(char32_t cp)
{
    switch (QChar::category(cp)) {
    case QChar::Mark_NonSpacing:
    case QChar::Mark_Enclosing:
    case QChar::Other_Format:
    case QChar::Letter_Modifier:
    case QChar::Symbol_Modifier:
        return true;
    default:
        break;
    }
    // Word_Break MidLetter, MidNumLet and Single_Quote.
    switch (cp) {
    case 0x27: case 0x2E: case 0x3A: case 0xB7: case 0x387: case 0x55F: case 0x5F4: case 0x2018:
    case 0x2019: case 0x2024: case 0x2027: case 0xFE13: case 0xFE52: case 0xFE55: case 0xFF07:
    case 0xFF0E: case 0xFF1A:
        return true;
    default:
        return false;
    }
}

char32_t codePointAt(QStringView text, qsizetype i, qsizetype *length)
{
    const char16_t c = text[i].unicode();
    if (QChar::isHighSurrogate(c) && i + 1 < text.size() && QChar::isLowSurrogate(text[i + 1].unicode())) {
        *length = 2;
        return QChar::surrogateToUcs4(c, text[i + 1].unicode());
    }
    *length = 1;
    return c;
}

// Mirror of codePointAt for walking backwards; `end` is exclusive and must be at least 1. An
// unpaired surrogate is returned as it stands, with length 1.
char32_t codePointBefore(QStringView text, qsizetype end, qsizetype *length)
{
    const char16_t c = text[end - 1].unicode();
    if (QChar::isLowSurrogate(c) && end >= 2 && QChar::isHighSurrogate(text[end - 2].unicode())) {
        *length = 2;
        return QChar::surrogateToUcs4(text[end - 2].unicode(), c);
    }
    *length = 1;
    return c;
}

// Unicode's Final_Sigma condition for the capital sigma at `at`.
bool isFinalSigma(QStringView text, qsizetype at)
{
    // The sigma is final when the nearest character before it that is not case-ignorable is cased,
    // and the nearest such one after it is not. In "ΟΔΟΣ." the full stop is skipped and the text
    // ends, so the sigma is final; in "ΑΣ'Α" the apostrophe is skipped and a cased letter follows,
    // so it is not.
    bool casedBefore = false;
    for (qsizetype end = at; end > 0;) {
        qsizetype length = 0;
        const char32_t cp = codePointBefore(text, end, &length);
        end -= length;
        // Tested before isCased, because some modifier letters are both and have to be skipped.
        if (isCaseIgnorable(cp))
            continue;
        casedBefore = isCased(cp);
        break;
    }
    if (!casedBefore)
        return false;
    for (qsizetype i = at + 1; i < text.size();) {
        qsizetype length = 0;
        const char32_t cp = codePointAt(text, i, &length);
        i += length;
        if (isCaseIgnorable(cp))
            continue;
        return !isCased(cp);
    }
    return true;
}

// Lower-casing can lengthen a text: "İ" (U+0130) becomes "i" plus a combining dot, two units. Both
// small sigmas take one unit, so no context is needed here.
qsizetype lowerLengthOf(char32_t cp)
{
    if (cp < 0x80)
        return 1;
    // Not QString::fromUcs4: it drops U+FEFF as a byte-order mark.
    const auto units = QChar::fromUcs4(cp);
    return QStringView(units).toString().toLower().size();
}

} // namespace

// Must accept the same characters as kSpaceMembers, or trimming and `\s` would disagree.
bool isSpace(char16_t c)
{
    switch (c) {
    case 0x09: case 0x0A: case 0x0B: case 0x0C: case 0x0D: case 0x20: case 0xA0: case 0x1680:
    case 0x2028: case 0x2029: case 0x202F: case 0x205F: case 0x3000: case 0xFEFF:
        return true;
    default:
        return c >= 0x2000 && c <= 0x200A;
    }
}

QStringView trimmed(QStringView text)
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && isSpace(text[begin].unicode()))
        ++begin;
    while (end > begin && isSpace(text[end - 1].unicode()))
        --end;
    return text.sliced(begin, end - begin);
}

QString trim(const QString &text)
{
    const QStringView view = trimmed(text);
    if (view.size() == text.size())
        return text;
    return view.toString();
}

QString toLower(const QString &text)
{
    // Without a capital sigma, Qt's result already is the wanted one.
    if (!text.contains(QChar(0x03A3)))
        return text.toLower();
    QString out;
    out.reserve(text.size());
    qsizetype from = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i].unicode() != 0x03A3)
            continue;
        // The stretch between sigmas is lower-cased on its own, while isFinalSigma looks at the
        // whole original text, so cutting here does not hide a sigma's neighbours.
        out += QStringView(text).sliced(from, i - from).toString().toLower();
        out += QChar(isFinalSigma(text, i) ? 0x03C2 : 0x03C3);
        from = i + 1;
    }
    out += QStringView(text).sliced(from).toString().toLower();
    return out;
}

qsizetype inputPosition(const QString &text, qsizetype lowerLength)
{
    qsizetype reached = 0;
    qsizetype i = 0;
    // Stops after the code point that reaches the length, even if it overshoots: for "İx" and
    // length 1 the result is 1, although "İ" already counts as 2. Length 0 gives 0, and a length
    // beyond the text gives its end.
    while (i < text.size() && reached < lowerLength) {
        qsizetype length = 0;
        const char32_t cp = codePointAt(text, i, &length);
        reached += lowerLengthOf(cp);
        i += length;
    }
    return i;
}

QString codeUnits(const QString &text)
{
    qsizetype first = 0;
    while (first < text.size() && !text[first].isSurrogate())
        ++first;
    if (first == text.size())
        return text;
    QString out = text;
    for (qsizetype i = first; i < out.size(); ++i) {
        const char16_t c = out[i].unicode();
        // Maps D800..DFFF onto E000..E7FF one to one: the pair D83D DE00 becomes E03D E600, which
        // PCRE2 counts as two characters. Unpaired surrogates are mapped as well.
        if (QChar::isSurrogate(c))
            out[i] = QChar(char16_t(0xE000 + (c - 0xD800)));
    }
    return out;
}

Pattern::Pattern(QStringView ecmaSource, QStringView needs)
    : m_regex(translatePattern(ecmaSource))
    , m_needs(needs.toString())
{
    Q_ASSERT_X(m_regex.isValid(), "ecma::Pattern", qPrintable(m_regex.errorString()));
    // Compiles the pattern now instead of leaving that to the matches.
    m_regex.optimize();
}

bool Pattern::cannotMatch(QStringView text) const
{
    if (m_needs.isEmpty())
        return false;
    return std::none_of(text.begin(), text.end(), [this](QChar c) { return m_needs.contains(c); });
}

QRegularExpressionMatch Pattern::match(QStringView units) const
{
    if (cannotMatch(units))
        return {};
    return m_regex.match(units);
}

QRegularExpressionMatch Pattern::match(const QString &units) const
{
    if (cannotMatch(units))
        return {};
    return m_regex.match(units);
}

bool Pattern::test(const QString &text) const
{
    if (cannotMatch(text))
        return false;
    return m_regex.match(codeUnits(text)).hasMatch();
}

QString Pattern::replaceEach(const QString &text,
                             const std::function<QString(const QRegularExpressionMatch &, QStringView)> &replacement) const
{
    if (cannotMatch(text))
        return text;
    const QString units = codeUnits(text);
    QRegularExpressionMatchIterator it = m_regex.globalMatch(units);
    if (!it.hasNext())
        return text;
    QString out;
    out.reserve(text.size());
    qsizetype from = 0;
    while (it.hasNext()) {
        const QRegularExpressionMatch m = it.next();
        out += QStringView(text).sliced(from, m.capturedStart() - from);
        out += replacement(m, QStringView(text).sliced(m.capturedStart(), m.capturedLength()));
        // Marks where the next unmatched stretch starts; what remains after the last match is
        // appended below the loop.
        from = m.capturedEnd();
    }
    out += QStringView(text).sliced(from);
    return out;
}

QString Pattern::replaceAll(const QString &text, QStringView with) const
{
    return replaceEach(text, [with](const QRegularExpressionMatch &, QStringView) { return with.toString(); });
}

QString Pattern::replaceFirst(const QString &text, QStringView with) const
{
    if (cannotMatch(text))
        return text;
    const QRegularExpressionMatch m = m_regex.match(codeUnits(text));
    if (!m.hasMatch())
        return text;
    QString out;
    out.reserve(text.size());
    // `with` is inserted literally; sequences such as "$1" are not expanded.
    out += QStringView(text).first(m.capturedStart());
    out += with;
    out += QStringView(text).sliced(m.capturedEnd());
    return out;
}

} // namespace zv::ecma
