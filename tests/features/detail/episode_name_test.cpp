/*
 * Checks, by tables of cases, how an episode's display title is worked out from label text shaped
 * like "show - S01E02 - name". The functions build on one another's rules: show names are
 * normalised and compared, a label whose show, season and episode fit yields its own name, and the
 * row title chooses between the stored text and a looked-up one. Cases run as plain loops within a
 * test, so a failing row does not stop the rows after it, and a scoped trace tells which row
 * failed.
 */
#include "features/detail/episode_name.h"

#include <QList>

#include <gtest/gtest.h>

namespace zv::test {
namespace {

// The quotes keep an empty string apart from a missing one in failure output: the first prints as
// two quote marks, the second as none.
std::string traced(const std::optional<QString> &text)
{
    return text ? "\"" + text->toStdString() + "\"" : std::string("none");
}

TEST(DetailEpisodeName, RowTitleOfSeasonOneEpisodeTwoOfDark)
{
    // The stored text is weighed first and the looked-up one is the fallback. An expected nullopt
    // means that neither held any text worth showing.
    struct Case
    {
        std::optional<QString> stored;
        std::optional<QString> lookedUp;
        std::optional<QString> expected;
    };
    const QString lies = QStringLiteral("Lies");
    // With episode 2 of season 1 asked for, "Dark - S01E02 - Lies" is cut down to "Lies", while
    // "Dark - S01E03 - Lies" names another episode and so stays whole. A bare label or a
    // placeholder such as "Episode 2" gives way to a looked-up name, but is still shown when there
    // is none. A real stored name beats the looked-up one, and blank text on either side counts as
    // absent.
    const QList<Case> cases{
        {QStringLiteral("Dark - S01E02 - Lies"), std::nullopt, lies},
        {QStringLiteral("Dark - S1E2 - Lies"), std::nullopt, lies},
        {QStringLiteral("  Dark - s01e02 -   Lies  "), std::nullopt, lies},
        {QStringLiteral("Dark - S01E03 - Lies"), std::nullopt, QStringLiteral("Dark - S01E03 - Lies")},
        {QStringLiteral("Dark - S01E02"), lies, lies},
        {QStringLiteral("Dark - S01E02"), std::nullopt, QStringLiteral("Dark - S01E02")},
        {QStringLiteral("Episode 2"), lies, lies},
        {QStringLiteral("EP.2"), std::nullopt, QStringLiteral("EP.2")},
        {QStringLiteral("ep 2"), std::nullopt, QStringLiteral("ep 2")},
        {QStringLiteral("e2"), std::nullopt, QStringLiteral("e2")},
        {QStringLiteral("Episode2"), std::nullopt, QStringLiteral("Episode2")},
        {QStringLiteral("Dark - S01E02 - Episode 2"), lies, lies},
        {QStringLiteral("Dark - S01E02 - Episode 2"), std::nullopt, QStringLiteral("Episode 2")},
        {lies, QStringLiteral("Something else"), lies},
        {QString(), std::nullopt, std::nullopt},
        {std::nullopt, QStringLiteral("  "), std::nullopt},
        {std::nullopt, QStringLiteral(" Lies "), lies},
        // No-break spaces are white space to the label rules.
        {QStringLiteral("Dark\u00A0-\u00A0S01E02\u00A0-\u00A0Lies"), std::nullopt, lies},
        // A line end inside the show part is not a label.
        {QStringLiteral("Da\u2028rk - S01E02 - Lies"), std::nullopt, QStringLiteral("Da\u2028rk - S01E02 - Lies")},
    };
    for (const Case &row : cases) {
        SCOPED_TRACE(traced(row.stored) + " / " + traced(row.lookedUp));
        // Episode 2, season 1 and the show "Dark" are fixed for the whole table, so the rows
        // differ only in their texts.
        EXPECT_EQ(episodeRowTitle(2, row.stored, row.lookedUp, 1, QStringLiteral("Dark")), row.expected);
    }
}

TEST(DetailEpisodeName, OwnNameNeedsTheSameShowSeasonAndEpisode)
{
    // An episode of nullopt means the number is not known. The match then accepts any episode of
    // the right season, but is stricter about the show: the leading "UK - " is tolerated only when
    // the number is there to confirm the label.
    struct Case
    {
        const char *what;
        QString title;
        std::optional<qint64> episode;
        QString show;
        std::optional<QString> expected;
    };
    const QString lies = QStringLiteral("Lies");
    // The label's show may be a shorter form of the series name, but not a longer one: "Dark" fits
    // "Dark Matter", while "Dark Matter" does not fit "Dark". The shorter form has to end at a
    // word boundary and be longer than two characters, which rules out "Dar" and "Da".
    const QList<Case> cases{
        {"a leading code and brackets, with an episode number", QStringLiteral("UK - The Office - S01E02 - Lies"), 2,
         QStringLiteral("The Office (US)"), lies},
        {"the same without an episode number", QStringLiteral("UK - The Office - S01E02 - Lies"), std::nullopt,
         QStringLiteral("The Office (US)"), std::nullopt},
        {"a longer label show", QStringLiteral("Dark Matter - S01E02 - Lies"), 2, QStringLiteral("Dark"), std::nullopt},
        {"a whole-word prefix of the series", QStringLiteral("Dark - S01E02 - Lies"), 2, QStringLiteral("Dark Matter"), lies},
        {"a prefix ending inside a word", QStringLiteral("Dar - S01E02 - Lies"), 2, QStringLiteral("Dark"), std::nullopt},
        {"two characters never stand for a longer name", QStringLiteral("Da - S01E02 - Lies"), 2, QStringLiteral("Da Vinci"),
         std::nullopt},
        {"brackets on both sides are ignored", QStringLiteral("Dark [2017] - S01E02 - Lies"), std::nullopt,
         QStringLiteral("Dark (Netflix)"), lies},
        {"without an episode number the season still counts", QStringLiteral("Dark - S02E07 - Lies"), std::nullopt,
         QStringLiteral("Dark"), std::nullopt},
        {"without an episode number any episode of the season", QStringLiteral("Dark - S01E07 - Lies"), std::nullopt,
         QStringLiteral("Dark"), lies},
        {"season zero", QStringLiteral("Dark - S00E02 - Lies"), 2, QStringLiteral("Dark"), std::nullopt},
    };
    for (const Case &row : cases) {
        SCOPED_TRACE(row.what);
        // The season asked for is 1 in each row, so the S02 and S00 labels are refused on the
        // season alone.
        EXPECT_EQ(episodeOwnName(row.title, row.episode, 1, row.show), row.expected);
    }
}

TEST(DetailEpisodeName, BareLabelsAndPlaceholders)
{
    // Bare means that the label holds the matching show and code and nothing after them. An added
    // name, another season or episode, or empty text makes it false.
    struct BareCase
    {
        QString title;
        std::optional<qint64> episode;
        qint64 season;
        QString show;
        bool bare;
    };
    const QString dark = QStringLiteral("Dark");
    const QList<BareCase> bare{
        {QStringLiteral("Dark - S01E02"), 2, 1, dark, true},
        {QStringLiteral("  dark  -  s1 e2 "), std::nullopt, 1, dark, true},
        {QStringLiteral("UK - The Office - S03E04"), 4, 3, QStringLiteral("The Office (US)"), true},
        {QStringLiteral("UK - The Office - S03E04"), std::nullopt, 3, QStringLiteral("The Office (US)"), false},
        {QStringLiteral("Dark - S01E03"), 2, 1, dark, false},
        {QStringLiteral("Dark - S02E02"), 2, 1, dark, false},
        {QStringLiteral("Dark - S01E02 - Lies"), 2, 1, dark, false},
        {QStringLiteral("Dark Matter - S01E02"), 2, 1, dark, false},
        {QString(), 2, 1, dark, false},
    };
    for (const BareCase &row : bare) {
        SCOPED_TRACE(row.title.toStdString());
        EXPECT_EQ(isBareEpisodeLabel(row.title, row.episode, row.season, row.show), row.bare);
    }

    for (const char *text : {"Episode 5", "Ep. 5", "EP.2", "ep 2", "e2", "Episode2", " E 12 ", "EPISODE\u00A07"}) {
        SCOPED_TRACE(text);
        EXPECT_TRUE(isPlaceholderEpisodeTitle(QString::fromUtf8(text)));
    }
    // Other pattern engines fold "ſ" onto "s" when ignoring case; ECMAScript does not.
    for (const char *text : {"Episode", "Episode five", "Pilot", "Ep 2 Pilot", "Épisode 2", "Ep..2", "Epi\u017Fode 2", "Epi 2", ""}) {
        // The whole text must fit the pattern, so "Ep 2 Pilot" is a real title, and so is
        // "Episode" without a number.
        SCOPED_TRACE(text);
        EXPECT_FALSE(isPlaceholderEpisodeTitle(QString::fromUtf8(text)));
    }
}

TEST(DetailEpisodeName, ShowNamesCompareWithoutBracketsSpacesAndCase)
{
    for (const char *name : {"Dark [2017]", "Dark (Netflix)", "  DARK  ", "Dark\t(2017) [HD]"}) {
        SCOPED_TRACE(name);
        // Brackets go together with their content, outer space is trimmed, and case is folded, so
        // all four spellings compare as "dark".
        EXPECT_EQ(detail::normEpisodeShowName(QString::fromUtf8(name)), QStringLiteral("dark"));
    }
    // Taking out "(US)" leaves space on both sides of the gap. Runs are collapsed afterwards, so a
    // single space remains before the "x".
    EXPECT_EQ(detail::normEpisodeShowName(QStringLiteral("The   Office (US)  x")), QStringLiteral("the office x"));

    struct Case
    {
        const char *label;
        const char *series;
        bool same;
    };
    // The order of the arguments matters, label first and series second. "dark" fits "dark:
    // origins" because the colon ends the word, but not "dark2" or "darkσ", where a digit or a
    // non-Latin letter carries the word on. "da" is too short to stand for "da vinci", yet an
    // exact match has no minimum length.
    const QList<Case> cases{
        {"the office", "the office", true},   {"uk - the office", "the office", true}, {"dark", "dark matter", true},
        {"dark", "dark: origins", true},      {"dark", "dark2", false},               {"dar", "dark", false},
        {"dark matter", "dark", false},       {"da", "da vinci", false},             {"da", "da", false},
        {"dark", "darkσ", false},
    };
    for (const Case &row : cases) {
        SCOPED_TRACE(std::string(row.label) + " / " + row.series);
        EXPECT_EQ(detail::sameEpisodeShow(QString::fromUtf8(row.label), QString::fromUtf8(row.series)), row.same);
    }
}

} // namespace
} // namespace zv::test
