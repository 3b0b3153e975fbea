/*
 * Judges from a title's wording whether a stream is high resolution, and from that whether a
 * device short of memory would refuse it. Both title tests first fold superscripts to plain
 * characters, then search for marker words with a regular expression compiled on first use.
 */
#include "core/text/high_res_rules.h"

#include "core/shell/device_tier.h"

#include <QHash>
#include <QRegularExpression>

namespace zv {

namespace {

// Keys and values are single UTF-16 units, so folding never changes a text's length; letters
// become capitals.
const QHash<char16_t, char16_t> &foldTable()
{
    static const QHash<char16_t, char16_t> table = {
        {u'\u2070', u'0'}, {u'\u00B9', u'1'}, {u'\u00B2', u'2'}, {u'\u00B3', u'3'}, {u'\u2074', u'4'},
        {u'\u2075', u'5'}, {u'\u2076', u'6'}, {u'\u2077', u'7'}, {u'\u2078', u'8'}, {u'\u2079', u'9'},
        {u'\u1D2C', u'A'}, {u'\u1D2E', u'B'}, {u'\u1D9C', u'C'}, {u'\u1D30', u'D'}, {u'\u1D31', u'E'},
        {u'\u1DA0', u'F'}, {u'\u1D33', u'G'}, {u'\u1D34', u'H'}, {u'\u1D35', u'I'}, {u'\u1D36', u'J'},
        {u'\u1D37', u'K'}, {u'\u1D38', u'L'}, {u'\u1D39', u'M'}, {u'\u1D3A', u'N'}, {u'\u1D3C', u'O'},
        {u'\u1D3E', u'P'}, {u'\u1D3F', u'R'}, {u'\u1D40', u'T'}, {u'\u1D41', u'U'}, {u'\u2C7D', u'V'},
        {u'\u1D42', u'W'}, {u'\u02B8', u'Y'}, {u'\u02E2', u'S'}, {u'\u02E3', u'X'},
    };
    return table;
}

const QRegularExpression &highResMarker()
{
    // The lookarounds demand that no ASCII letter or digit touches the word: "Film_4K" matches,
    // which `\b` would prevent because it counts "_" as part of a word, and "14K" does not. They
    // bind only to the first group, so the Dolby Vision branch has no such limit.
    static const QRegularExpression re(
        QStringLiteral("(?<![A-Z0-9])(4K|8K|UHD|ULTRA ?HD|2160P|3840P|4320P)(?![A-Z0-9])|DOLBY ?VISION"),
        QRegularExpression::CaseInsensitiveOption);
    return re;
}

const QRegularExpression &lowResMarker()
{
    // Short words such as TS depend on the lookarounds: "Cats" does not match.
    static const QRegularExpression re(
        QStringLiteral("(?<![A-Z0-9])(CAM|CAMRIP|HDCAM|TS|HDTS|TC|HDTC|TELESYNC|TELECINE|SCR|DVDSCR|SCREENER|"
                       "WORKPRINT|480P|576P|720P)(?![A-Z0-9])"),
        QRegularExpression::CaseInsensitiveOption);
    return re;
}

} // namespace

MemoryTier currentMemoryTier()
{
    return DeviceTier::isLowRam() ? MemoryTier::low : MemoryTier::normal;
}

QString foldSuperscript(const QString &text)
{
    const auto &table = foldTable();
    qsizetype first = 0;
    while (first < text.size() && !table.contains(text.at(first).unicode()))
        ++first;
    if (first == text.size())
        return text;
    // Copied only once a foldable character is found; the scan resumes there because everything
    // before it is already plain.
    QString out = text;
    for (qsizetype i = first; i < out.size(); ++i) {
        const auto hit = table.constFind(out.at(i).unicode());
        if (hit != table.cend())
            out[i] = QChar(*hit);
    }
    return out;
}

bool looksHighRes(const QString &title)
{
    return highResMarker().match(foldSuperscript(title)).hasMatch();
}

bool looksDefinitelyNotHighRes(const QString &title)
{
    return lowResMarker().match(foldSuperscript(title)).hasMatch();
}

bool willRefuseToPlay(const QString &title, bool fallback, MemoryTier memory)
{
    if (memory != MemoryTier::low)
        return false;
    // High resolution is asked first, so a title with both kinds of marker, such as "4K HDCAM", is
    // refused.
    if (looksHighRes(title))
        return true;
    if (looksDefinitelyNotHighRes(title))
        return false;
    return fallback;
}

} // namespace zv
