#include "features/detail/episode_name.h"

#include "core/text/ecma_text.h"

#include <QRegularExpressionMatch>

namespace zv {

namespace {

using ecma::Pattern;

// The label rules are ECMAScript patterns. Pattern gives `\s`, `\d` and `$` their ECMAScript
// meaning; `\S` is written as `[^\s]` and `.` as the class without line terminators, because
// PCRE2's own forms of these differ from ECMAScript's (non-breaking spaces, U+2028).

// Show, code and own name: groups 1 show, 2 season, 3 episode, 4 own name.
const Pattern &ownNameLabelPattern()
{
    static const Pattern pattern(u"^([^\\n\\r\\x{2028}\\x{2029}]*[^\\s])\\s+-\\s+[Ss](\\d{1,3})\\s*[Ee](\\d{1,4})"
                                 u"\\s+-\\s+([^\\n\\r\\x{2028}\\x{2029}]*[^\\s])\\s*$",
                                 u"-");
    return pattern;
}

// The same label without an own name.
const Pattern &bareLabelPattern()
{
    static const Pattern pattern(u"^([^\\n\\r\\x{2028}\\x{2029}]*[^\\s])\\s+-\\s+[Ss](\\d{1,3})\\s*[Ee](\\d{1,4})\\s*$", u"-");
    return pattern;
}

// Case-insensitive in ECMAScript terms: only the ASCII letters of both cases.
const Pattern &placeholderTitlePattern()
{
    static const Pattern pattern(u"^\\s*([Ee][Pp][Ii][Ss][Oo][Dd][Ee]|[Ee][Pp]\\.?|[Ee])\\s*\\d+\\s*$");
    return pattern;
}

const Pattern &leadingProviderCodePattern()
{
    static const Pattern pattern(u"^[^\\s]{1,12}\\s+-\\s+", u"-");
    return pattern;
}

const Pattern &bracketedPartPattern()
{
    static const Pattern pattern(u"\\([^)]*\\)|\\[[^\\]]*\\]", u"([");
    return pattern;
}

const Pattern &spaceRunPattern()
{
    static const Pattern pattern(u"\\s+");
    return pattern;
}

// A group of a match made on the codeUnits form, taken from the text itself.
QString groupOf(const QRegularExpressionMatch &match, const QString &text, int group)
{
    return text.mid(match.capturedStart(group), match.capturedLength(group));
}

// Steps shared by the own name and the bare label: the label must name this show, season and
// episode. Answers the match when it does.
std::optional<QRegularExpressionMatch> labelOfThisEpisode(const Pattern &pattern, const QString &title,
                                                          std::optional<qint64> episodeNum, qint64 season,
                                                          const QString &showName)
{
    const QRegularExpressionMatch match = pattern.match(ecma::codeUnits(title));
    if (!match.hasMatch())
        return std::nullopt;
    const QString labelShow = detail::normEpisodeShowName(groupOf(match, title, 1));
    if (labelShow.isEmpty())
        return std::nullopt;
    const QString series = detail::normEpisodeShowName(showName);
    // Without an episode number only the very same name is trusted.
    if (labelShow != series && (!episodeNum || !detail::sameEpisodeShow(labelShow, series)))
        return std::nullopt;
    // Groups 2 and 3 are at most 3 and 4 digits.
    const qint64 labelSeason = match.captured(2).toLongLong();
    const qint64 labelEpisode = match.captured(3).toLongLong();
    if (labelSeason != season || (episodeNum && labelEpisode != *episodeNum))
        return std::nullopt;
    return match;
}

} // namespace

namespace detail {

QString normEpisodeShowName(const QString &text)
{
    const QString unbracketed = bracketedPartPattern().replaceAll(text, u" ");
    const QString spaced = spaceRunPattern().replaceAll(unbracketed, u" ");
    return ecma::toLower(ecma::trim(spaced));
}

bool sameEpisodeShow(const QString &labelShow, const QString &seriesName)
{
    const QString a = leadingProviderCodePattern().replaceFirst(labelShow, u"");
    const QString b = leadingProviderCodePattern().replaceFirst(seriesName, u"");
    if (a.size() < 3 || !b.startsWith(a))
        return false;
    if (b.size() == a.size())
        return true;
    // A prefix that ends inside a word ("Dar" of "Dark") names another show.
    char32_t next = b[a.size()].unicode();
    if (QChar::isHighSurrogate(next) && a.size() + 1 < b.size() && b[a.size() + 1].isLowSurrogate())
        next = QChar::surrogateToUcs4(b[a.size()], b[a.size() + 1]);
    return !QChar::isLetterOrNumber(next);
}

} // namespace detail

std::optional<QString> episodeOwnName(const QString &title, std::optional<qint64> episodeNum, qint64 season,
                                      const QString &showName)
{
    const QString trimmed = ecma::trim(title);
    if (trimmed.isEmpty())
        return std::nullopt;
    const std::optional<QRegularExpressionMatch> match =
        labelOfThisEpisode(ownNameLabelPattern(), trimmed, episodeNum, season, showName);
    if (!match)
        return std::nullopt;
    const QString own = ecma::trim(groupOf(*match, trimmed, 4));
    if (own.isEmpty())
        return std::nullopt;
    return own;
}

bool isBareEpisodeLabel(const QString &title, std::optional<qint64> episodeNum, qint64 season, const QString &showName)
{
    const QString trimmed = ecma::trim(title);
    if (trimmed.isEmpty())
        return false;
    return labelOfThisEpisode(bareLabelPattern(), trimmed, episodeNum, season, showName).has_value();
}

bool isPlaceholderEpisodeTitle(const QString &text)
{
    return placeholderTitlePattern().test(text);
}

std::optional<QString> episodeRowTitle(std::optional<qint64> episodeNum, const std::optional<QString> &storedTitle,
                                       const std::optional<QString> &lookedUpTitle, qint64 season, const QString &showName)
{
    const QString raw = ecma::trim(storedTitle.value_or(QString()));
    const std::optional<QString> own = episodeOwnName(raw, episodeNum, season, showName);
    if (own && !isPlaceholderEpisodeTitle(*own))
        return own;
    if (!own && !raw.isEmpty() && !isBareEpisodeLabel(raw, episodeNum, season, showName) && !isPlaceholderEpisodeTitle(raw))
        return raw;
    const QString lookedUp = ecma::trim(lookedUpTitle.value_or(QString()));
    if (!lookedUp.isEmpty())
        return lookedUp;
    if (own)
        return own;
    if (raw.isEmpty())
        return std::nullopt;
    return raw;
}

} // namespace zv
