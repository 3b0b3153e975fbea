/*
 * Checks how a track gets the text shown for it, from cleaned title and language down to a plain
 * number, and how equal labels in one menu are told apart. The label() of the track info types
 * follows a shorter chain of its own and is tested separately. The texts of the player errors are
 * pinned as well.
 */
#include "player/player_engine.h"
#include "player/track_labels.h"

#include <gtest/gtest.h>

namespace zv {
namespace {

using Opt = std::optional<QString>;

TEST(TrackLabels, OneTrackIsNamedByTitleThenLanguageThenPosition)
{
    struct Case
    {
        Opt title;
        Opt language;
        int n;
        QString expected;
    };
    // Fields are trimmed, and an unknown one counts as absent: title "und" with language "ENG"
    // falls through to "English". Codes match in either case and in both lengths ("pt", "fre"), a
    // code without a known name is shown in capitals, and the position is used only when neither
    // field is left.
    const Case cases[] = {
        {QStringLiteral("  Director's cut  "), QStringLiteral("eng"), 1, QStringLiteral("Director's cut")},
        {QStringLiteral("und"), QStringLiteral("ENG"), 1, QStringLiteral("English")},
        {std::nullopt, QStringLiteral("UND"), 4, QStringLiteral("Track 4")},
        {std::nullopt, QStringLiteral("  pt "), 1, QStringLiteral("Portuguese")},
        {std::nullopt, QStringLiteral("xx"), 1, QStringLiteral("XX")},
        {std::nullopt, QStringLiteral("klingon"), 1, QStringLiteral("KLINGON")},
        {QStringLiteral("   "), std::nullopt, 2, QStringLiteral("Track 2")},
        {std::nullopt, QStringLiteral("fre"), 1, QStringLiteral("French")},
    };
    for (const Case &c : cases)
        EXPECT_EQ(trackLabel(c.title, c.language, c.n), c.expected) << c.expected.toStdString();
}

TEST(TrackLabels, RepeatedLabelsAreNumberedInListOrder)
{
    struct Case
    {
        std::vector<TrackNaming> tracks;
        QStringList expected;
    };
    // Collisions are found on the finished label, not on the code: "eng" and "en" both become
    // "English" and are numbered 1 and 2 even with French between them. A label that occurs once
    // gets no number.
    const Case cases[] = {
        {{{QStringLiteral("eng"), std::nullopt}, {QStringLiteral("eng"), std::nullopt}, {QStringLiteral("fre"), std::nullopt}},
         {QStringLiteral("English 1"), QStringLiteral("English 2"), QStringLiteral("French")}},
        {{{QStringLiteral("eng"), std::nullopt}, {QStringLiteral("fre"), std::nullopt}, {QStringLiteral("en"), std::nullopt}},
         {QStringLiteral("English 1"), QStringLiteral("French"), QStringLiteral("English 2")}},
        // A title equal to a language name collides like any other label.
        {{{std::nullopt, QStringLiteral("English")}, {QStringLiteral("en"), std::nullopt}},
         {QStringLiteral("English 1"), QStringLiteral("English 2")}},
        {{}, {}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(trackMenuLabels(c.tracks), c.expected);
}

TEST(TrackLabels, CleaningDropsBlankAndUnknown)
{
    EXPECT_EQ(cleanTrackField(QStringLiteral(" de ")), QStringLiteral("de"));
    EXPECT_EQ(cleanTrackField(QStringLiteral("und")), std::nullopt);
    EXPECT_EQ(cleanTrackField(QStringLiteral("UND")), QStringLiteral("UND")); // only exact "und"
    EXPECT_EQ(cleanTrackField(QStringLiteral("  ")), std::nullopt);
    EXPECT_EQ(cleanTrackField(std::nullopt), std::nullopt);
}

TEST(TrackInfoLabel, FallsBackFromTitleToLanguageToAutoToTrackNumber)
{
    EXPECT_EQ((AudioTrackInfo{QStringLiteral("1"), QStringLiteral("Commentary"), QStringLiteral("eng")}.label()),
              QStringLiteral("Commentary"));
    // Here the language stays the raw code "eng"; it is trackLabel that turns codes into names.
    EXPECT_EQ((AudioTrackInfo{QStringLiteral("1"), QString(), QStringLiteral("eng")}.label()), QStringLiteral("eng"));
    EXPECT_EQ((AudioTrackInfo{QStringLiteral("auto")}.label()), QStringLiteral("Auto"));
    EXPECT_EQ((AudioTrackInfo{QStringLiteral("3")}.label()), QStringLiteral("Track 3"));
    // "Auto" is an audio menu entry only.
    EXPECT_EQ((SubtitleTrackInfo{QStringLiteral("auto")}.label()), QStringLiteral("Track auto"));
}

TEST(PlayerErrorText, NamesCodeAndMessage)
{
    EXPECT_EQ(PlayerError(QStringLiteral("stream_froze"), QStringLiteral("Playback stalled")).toString(),
              QStringLiteral("PlayerError(stream_froze: Playback stalled)"));
    const FirstFrameTimeout timeout(std::chrono::seconds(9));
    // what() returns a C string, so the characters are compared and not the pointers.
    EXPECT_STREQ(timeout.what(), "No first frame within 9s");
    EXPECT_EQ(timeout.limit(), std::chrono::seconds(9));
}

} // namespace
} // namespace zv
