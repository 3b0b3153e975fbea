#pragma once

#include <QRegularExpression>
#include <QString>
#include <QStringView>

#include <functional>

namespace zv::ecma {

// The text rules of catalogue names are fixed as ECMAScript patterns, trims and lower-casing,
// and must answer here exactly as they do there: these helpers give the ECMAScript meaning on
// top of Qt. Pure; any thread.

// WhiteSpace or LineTerminator: what `\s` and String.prototype.trim take (U+FEFF is one,
// U+0085 is not).
bool isSpace(char16_t c);

// String.prototype.trim.
QString trim(const QString &text);
QStringView trimmed(QStringView text);

// String.prototype.toLowerCase: the full, locale-independent lower-casing, with the final form
// of sigma where a word ends.
QString toLower(const QString &text);

// The length in UTF-16 units of each code point of `text` once lower-cased, added up to
// `lowerLength`, mapped back to a position of `text`: the first code-point boundary whose
// lower-cased prefix reaches that length.
qsizetype inputPosition(const QString &text, qsizetype lowerLength);

// `text` with each surrogate unit replaced by a private-use stand-in, so a pattern counts UTF-16
// units as ECMAScript does without the u flag (an emoji is two characters). Same length and
// positions as `text`; only for matching, never shown.
QString codeUnits(const QString &text);

// An ECMAScript pattern (no flags) compiled once. `\s`, `\d` and `$` are rewritten to their
// ECMAScript meaning; case-insensitive patterns spell both cases out, because PCRE2 would fold
// "ſ" onto "s" and the Kelvin sign onto "k".
class Pattern
{
public:
    // `needs`, when given, holds characters of which every match has at least one: texts
    // without any of them are passed over without running the pattern.
    explicit Pattern(QStringView ecmaSource, QStringView needs = {});

    // The first match in `units` (a codeUnits view); `^` is the start of the view. The match
    // reads its captures from the view, so the text viewed must outlive the match.
    QRegularExpressionMatch match(QStringView units) const;
    // The same on a text the match keeps a share of: safe on a temporary such as codeUnits(…).
    QRegularExpressionMatch match(const QString &units) const;
    bool test(const QString &text) const;
    // String.prototype.replace with the pattern global (or not) and a fixed replacement.
    QString replaceAll(const QString &text, QStringView with) const;
    QString replaceFirst(const QString &text, QStringView with) const;
    // As replaceAll, each match replaced by what `replacement` makes of it; the view is the match
    // in `text` itself, not in its codeUnits stand-in.
    QString replaceEach(const QString &text,
                        const std::function<QString(const QRegularExpressionMatch &, QStringView)> &replacement) const;

    const QRegularExpression &regex() const { return m_regex; }

private:
    bool cannotMatch(QStringView text) const;

    QRegularExpression m_regex;
    QString m_needs;
};

} // namespace zv::ecma
