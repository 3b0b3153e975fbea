/*
 * Checks avatar tokens from both ends: how a name or an icon key is written with a colour index
 * into a string such as "letter:A:2", and how such a string is read back into a fill, a letter and
 * an icon. Tokens carry the colour as a number, so the tests also pin the order of the colour
 * table that number points into.
 */
#include "widgets/profile_avatar.h"

#include <gtest/gtest.h>

namespace zv::test {
namespace {

TEST(AvatarToken, LetterAndIconTokensTakeTheTrimmedFirstLetterAndWrapTheColour)
{
    // The colour index wraps into twelve places, also from below zero: 15 gives 3, 24 gives 0, and
    // -1 gives 11, where a bare % would leave -1. The first letter is a whole code point: the
    // emoji takes two QChars in UTF-16 and must not be cut in half.
    const struct
    {
        QString made;
        const char *expected;
    } cases[] = {
        {AvatarToken::letterFor(QStringLiteral(" ana "), 2), "letter:A:2"},
        {AvatarToken::letterFor(QString(), 0), "letter:?:0"},
        {AvatarToken::letterFor(QStringLiteral("   "), 5), "letter:?:5"},
        {AvatarToken::letterFor(QStringLiteral("émile"), 15), "letter:É:3"},
        {AvatarToken::letterFor(QStringLiteral("zoe"), -1), "letter:Z:11"},
        {AvatarToken::letterFor(QStringLiteral("zoe"), 24), "letter:Z:0"},
        {AvatarToken::letterFor(QStringLiteral("\U0001F600 smile"), 1), "letter:\U0001F600:1"},
        {AvatarToken::iconFor(QStringLiteral("rocket"), 12), "icon:rocket:0"},
        {AvatarToken::iconFor(QStringLiteral("globe"), 11), "icon:globe:11"},
    };
    for (const auto &k : cases)
        EXPECT_EQ(k.made, QString::fromUtf8(k.expected));
}

TEST(AvatarToken, ColourAndIconTablesKeepTheirOrder)
{
    EXPECT_EQ(AvatarToken::colourAt(0), QColor::fromRgba(0xFF0064D2));
    EXPECT_EQ(AvatarToken::colourAt(3), QColor::fromRgba(0xFFFFB020));
    EXPECT_EQ(AvatarToken::colourAt(11), QColor::fromRgba(0xFF34495E));
    EXPECT_EQ(AvatarToken::colourAt(15), AvatarToken::colourAt(3));
    EXPECT_EQ(ProfileAvatarStyle::colours().size(), 12);

    const QStringList keys = AvatarToken::iconKeys();
    ASSERT_EQ(keys.size(), 12);
    EXPECT_EQ(keys.first(), QStringLiteral("star"));
    EXPECT_EQ(keys.last(), QStringLiteral("globe"));
    EXPECT_EQ(AvatarToken::materialIconOf(QStringLiteral("fox")), QStringLiteral("pets"));
    EXPECT_EQ(AvatarToken::materialIconOf(QStringLiteral("crown")), QStringLiteral("workspace_premium"));
    // An unknown key gives an empty string here; the fallback to "person" is made by iconOf.
    EXPECT_TRUE(AvatarToken::materialIconOf(QStringLiteral("dragon")).isEmpty());
}

TEST(ProfileAvatarStyle, DrawsReadableTokensOnTheirColourAndAnythingElseAsAPerson)
{
    // A known kind and a colour part make a token readable, even if that part is no number:
    // "letter:B:x" falls to colour 0, while "icon:star" has no such part and is unreadable. The
    // letter may itself be a colon, as in "letter:::4".
    const struct
    {
        const char *token;
        bool readable;
        int colour; // -1: the palette's muted accent
        const char *letter;
        const char *icon;
    } cases[] = {
        {"letter:D:0", true, 0, "D", "person"},
        {"letter:A:15", true, 3, "A", "person"},
        {"letter::4", true, 4, "?", "person"},
        {"letter:::4", true, 4, ":", "person"},
        {"letter:B:x", true, 0, "B", "person"},
        {"icon:rocket:7", true, 7, "", "rocket_launch"},
        {"icon:dragon:2", true, 2, "", "person"},
        {"icon:star", false, -1, "", "person"},
        {"letter", false, -1, "", "person"},
        {"", false, -1, "", "person"},
        {"emoji:x:1", false, -1, "", "person"},
    };
    for (const auto &k : cases) {
        const QString token = QString::fromUtf8(k.token);
        SCOPED_TRACE(k.token);
        EXPECT_EQ(ProfileAvatarStyle::readable(token), k.readable);
        if (k.colour < 0) {
            // An invalid QColor tells the caller that the token names no colour.
            EXPECT_FALSE(ProfileAvatarStyle::fillOf(token).isValid());
        } else {
            EXPECT_EQ(ProfileAvatarStyle::fillOf(token), AvatarToken::colourAt(k.colour));
        }
        EXPECT_EQ(ProfileAvatarStyle::letterOf(token), QString::fromUtf8(k.letter));
        // The icon is compared just for rows without a letter.
        if (QString::fromUtf8(k.letter).isEmpty()) {
            EXPECT_EQ(ProfileAvatarStyle::iconOf(token), QString::fromUtf8(k.icon));
        }
    }
}

} // namespace
} // namespace zv::test
