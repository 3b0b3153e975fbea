/*
 * Reduces an HTML fragment to plain text through a fixed chain of replacements, each working on
 * the result of the one before. Tags become line ends or spaces, then character references are
 * decoded, and last the spacing left behind is tidied. The order matters: decoding after tag
 * removal keeps an escaped "&lt;b&gt;" as the visible text "<b>".
 */
#include "core/text/html_text.h"

#include "core/text/ecma_text.h"

#include <array>
#include <optional>

namespace zv {

namespace {

using ecma::Pattern;

struct NamedReference
{
    QStringView name;
    QStringView text;
};

// In this order: "&amp;" second, so a doubly escaped "&amp;lt;" ends as "<".
constexpr std::array kNamedReferences{
    NamedReference{u"&nbsp;", u" "},     NamedReference{u"&amp;", u"&"},      NamedReference{u"&quot;", u"\""},
    NamedReference{u"&apos;", u"'"},     NamedReference{u"&lt;", u"<"},       NamedReference{u"&gt;", u">"},
    NamedReference{u"&hellip;", u"\u2026"}, NamedReference{u"&mdash;", u"\u2014"}, NamedReference{u"&ndash;", u"\u2013"},
    NamedReference{u"&lsquo;", u"\u2018"}, NamedReference{u"&rsquo;", u"\u2019"}, NamedReference{u"&ldquo;", u"\u201C"},
    NamedReference{u"&rdquo;", u"\u201D"},
};

// The code point a numeric reference names, when it is one a text can hold.
std::optional<char32_t> referencedCodePoint(QStringView digits, bool hex)
{
    char32_t value = 0;
    for (const QChar c : digits) {
        int digit = -1;
        const char16_t u = c.unicode();
        if (u >= u'0' && u <= u'9')
            digit = u - u'0';
        else if (hex && u >= u'a' && u <= u'f')
            digit = u - u'a' + 10;
        else if (hex && u >= u'A' && u <= u'F')
            digit = u - u'A' + 10;
        // A hex digit in a decimal reference ends here: the pattern accepts "&#1F;", but it is
        // left as written.
        if (digit < 0)
            return std::nullopt;
        value = value * (hex ? 16 : 10) + char32_t(digit);
        // Checked after each digit, so the value cannot overflow 32 bits however long the
        // reference is.
        if (value > 0x10FFFF)
            return std::nullopt;
    }
    // Zero and lone surrogates are rejected, so "&#0;" also stays as written.
    if (value == 0 || (value >= 0xD800 && value <= 0xDFFF))
        return std::nullopt;
    return value;
}

} // namespace

QString htmlToText(const QString &html)
{
    // Tag names match in any case; only ASCII letters fold, as in ECMAScript.
    static const Pattern lineBreak(uR"(<\s*[bB][rR]\s*/?\s*>)");
    static const Pattern blockEnd(uR"(<\s*/\s*([pP]|[dD][iI][vV]|[lL][iI]|[tT][rR]|[hH][1-6])\s*>)");
    static const Pattern anyTag(uR"(<[^>]*>)");
    static const Pattern numericReference(uR"(&#(x?)([0-9a-fA-F]+);)");
    static const Pattern blankRun(uR"([ \t]+)");
    static const Pattern aroundLineEnd(uR"( *\n *)");
    static const Pattern lineEndRun(uR"(\n{3,})");
    static const Pattern beforePunctuation(uR"( +([,.;:!?]))");

    // Line-making tags go before anyTag, which would otherwise turn them into spaces.
    QString text = lineBreak.replaceAll(html, u"\n");
    text = blockEnd.replaceAll(text, u"\n");
    text = anyTag.replaceAll(text, u" ");
    for (const NamedReference &reference : kNamedReferences)
        text.replace(reference.name.toString(), reference.text.toString());
    // Runs after the named references, so "&amp;#39;" first becomes "&#39;" and then an
    // apostrophe.
    text = numericReference.replaceEach(text, [](const QRegularExpressionMatch &m, QStringView written) {
        // Capture positions count from the start of the whole text, but `written` starts at the
        // match, hence the subtraction: in "&#x41;" the digits lie at offset 3 and give "A".
        const std::optional<char32_t> cp =
            referencedCodePoint(written.sliced(m.capturedStart(2) - m.capturedStart(), m.capturedLength(2)),
                                m.capturedLength(1) > 0);
        // Not QString::fromUcs4: it drops U+FEFF as a byte-order mark.
        return cp ? QStringView(QChar::fromUcs4(*cp)).toString() : written.toString();
    });
    // Tabs become spaces first, because the next pattern strips only spaces around line ends. That
    // in turn makes line ends adjacent for lineEndRun: "a\n \n \nb" becomes "a\n\n\nb", then
    // "a\n\nb".
    text = blankRun.replaceAll(text, u" ");
    text = aroundLineEnd.replaceAll(text, u"\n");
    text = lineEndRun.replaceAll(text, u"\n\n");
    // Removes the space a tag left before punctuation: "<b>Hi</b>!" is " Hi !" by now and ends as
    // "Hi!".
    text = beforePunctuation.replaceEach(text, [](const QRegularExpressionMatch &, QStringView written) {
        return written.last(1).toString();
    });
    return ecma::trim(text);
}

} // namespace zv
