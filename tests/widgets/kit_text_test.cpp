/*
 * Table tests for the small text and colour rules behind ratings, channel avatars and bundled
 * pictures. They call static functions directly, so no application object or window is involved,
 * and each table row is one input with its expected answer.
 */
#include "widgets/channel_avatar_style.h"
#include "widgets/kit_assets.h"
#include "widgets/rating_text.h"

#include <gtest/gtest.h>

namespace zv::test {
namespace {

TEST(RatingText, OnlyBlankTextAndNumbersNotAboveZeroAreNoRating)
{
    // A null string, an empty one and one of spaces count the same. Text that is not a number,
    // such as "PG", is a rating; only numbers have to be above zero.
    const struct
    {
        QString text;
        bool real;
    } cases[] = {
        {QString(), false},
        {QStringLiteral(""), false},
        {QStringLiteral("   "), false},
        {QStringLiteral("0"), false},
        {QStringLiteral("0.0"), false},
        {QStringLiteral("-1"), false},
        {QStringLiteral(" 7.2 "), true},
        {QStringLiteral("7.2"), true},
        {QStringLiteral("PG"), true},
        {QStringLiteral("N/A"), true},
    };
    for (const auto &c : cases)
        EXPECT_EQ(RatingText::hasRealRating(c.text), c.real) << '"' << c.text.toStdString() << '"';
}

TEST(ChannelAvatarStyle, InitialsComeFromTheNamesWords)
{
    // Two words give their first letters, a single word its first two. "UK | " is dropped as a
    // prefix, but "FR:" counts as a word, hence "FT". Without a letter or digit the answer is "?".
    const struct
    {
        const char *name;
        const char *initials;
    } cases[] = {
        {"UK | BBC One", "BO"},
        {"a|", "A"},
        {"!!!", "?"},
        {"", "?"},
        {"ESPN", "ES"},
        {"BBC", "BB"},
        {"x", "X"},
        {"sky sports news", "SS"},
        {"FR: TF1 HD", "FT"},
        {"Das Erste (DE)", "DE"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(ChannelAvatarStyle::initialsOf(QString::fromUtf8(c.name)), c.initials) << c.name;
}

TEST(ChannelAvatarStyle, ColourDependsOnlyOnTheNameAndStaysMutedBlue)
{
    const QStringList names = {QStringLiteral("BBC One"), QStringLiteral("ESPN"), QStringLiteral("Канал 1"), QString(), QStringLiteral("x")};
    for (const QString &name : names) {
        const QColor c = ChannelAvatarStyle::colorFor(name);
        EXPECT_EQ(c, ChannelAvatarStyle::colorFor(name));
        EXPECT_EQ(c.alpha(), 255);
        // hslHueF runs from 0 to 1. The bounds leave room for rounding to whole colour values: 55,
        // 146, 149 reads back as about 181.9, not 182.
        const float hue = c.hslHueF() * 360;
        EXPECT_GE(hue, 181.0f) << name.toStdString();
        EXPECT_LE(hue, 238.0f) << name.toStdString();
        EXPECT_NEAR(c.lightnessF(), 0.40, 0.01);
    }
    // The empty name hashes to 0: hue 182, saturation 0.46, lightness 0.40.
    EXPECT_EQ(ChannelAvatarStyle::colorFor(QString()), QColor(55, 146, 149));
    // A shared first word is not enough for the same colour.
    EXPECT_NE(ChannelAvatarStyle::colorFor(QStringLiteral("BBC One")), ChannelAvatarStyle::colorFor(QStringLiteral("BBC Two")));
}

TEST(KitAssets, MissingPicturesGiveNoUrl)
{
    EXPECT_TRUE(KitAssets::url(QStringLiteral("assets/logo.png")).isEmpty());
    EXPECT_TRUE(KitAssets::url(QString()).isEmpty());
    EXPECT_EQ(KitAssets::liveBannerPicture(QStringLiteral("sport")), "assets/live/live_sport.webp");
    // Each capital in the key becomes an underscore and a small letter.
    EXPECT_EQ(KitAssets::liveBannerPicture(QStringLiteral("lifestyleFoodTravel")), "assets/live/live_lifestyle_food_travel.webp");
}

} // namespace
} // namespace zv::test
