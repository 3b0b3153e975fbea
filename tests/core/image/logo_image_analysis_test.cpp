#include "core/image/blank_image_probe.h"
#include "core/image/logo_content_rect.h"

#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

namespace zv::test {
namespace {

// A canvas the way the image engine exports a decoded logo: RGBA bytes, premultiplied.
QImage logoCanvas(int width, int height, const QColor &fill = Qt::transparent)
{
    QImage image(width, height, QImage::Format_RGBA8888_Premultiplied);
    image.fill(fill);
    return image;
}

QImage logoWithBlocks(QImage image, const QList<QRect> &blocks, const QColor &ink)
{
    QPainter painter(&image);
    for (const QRect &block : blocks)
        painter.fillRect(block, ink);
    return image;
}

std::span<const std::uint8_t> logoBytes(const QImage &image)
{
    return {image.constBits(), std::size_t(image.sizeInBytes())};
}

// Square specks of `side` pixels on a transparent canvas, one per 4 × 4 cell, so no two touch,
// not even at a corner.
QImage logoSpecks(int count, int side = 1)
{
    QList<QRect> blocks;
    for (int i = 0; i < count; ++i)
        blocks.append(QRect((i % 16) * 4, (i / 16) * 4, side, side));
    return logoWithBlocks(logoCanvas(64, 64), blocks, Qt::white);
}

QImage horizontalGradient(int width, int height, int from, int to)
{
    QImage image = logoCanvas(width, height);
    for (int x = 0; x < width; ++x) {
        const int level = from + (to - from) * x / std::max(1, width - 1);
        for (int y = 0; y < height; ++y)
            image.setPixelColor(x, y, QColor(level, level, level));
    }
    return image;
}

TEST(LogoContentRect, CropsToTheInkWidenedByAMarginOrGivesNone)
{
    const struct
    {
        const char *name;
        QImage image;
        std::optional<QRectF> rect;
    } cases[] = {
        // 400 / 50 = 8 px of margin around a centred 100 × 40 block.
        {"transparent canvas, centred ink block",
         logoWithBlocks(logoCanvas(400, 400), {QRect(150, 180, 100, 40)}, Qt::red), QRectF(142, 172, 116, 56)},
        // Opaque: the white edges are the background, the dark block is ink.
        {"dark logo in the centre third of white",
         logoWithBlocks(logoCanvas(300, 100, Qt::white), {QRect(100, 33, 100, 34)}, QColor(20, 20, 30)),
         QRectF(98, 31, 104, 38)},
        // Each column's own top and bottom colours make a shaded background no ink.
        {"ink on a left-to-right gradient",
         logoWithBlocks(horizontalGradient(200, 100, 40, 240), {QRect(80, 30, 40, 40)}, Qt::red), QRectF(78, 28, 44, 44)},
        {"ink in a corner is clamped to the canvas",
         logoWithBlocks(logoCanvas(200, 200), {QRect(0, 0, 20, 20)}, Qt::blue), QRectF(0, 0, 24, 24)},
        {"fully transparent", logoCanvas(120, 120), std::nullopt},
        {"one flat opaque colour", logoCanvas(120, 120, QColor(200, 40, 40)), std::nullopt},
        {"content covering 90 % of the picture",
         logoWithBlocks(logoCanvas(100, 100), {QRect(2, 2, 95, 95)}, Qt::white), std::nullopt},
        // 100 / 50 = 2 px of margin on each side.
        {"7 px wide with its margin", logoWithBlocks(logoCanvas(100, 100), {QRect(40, 40, 3, 20)}, Qt::white),
         std::nullopt},
        {"8 px wide with its margin", logoWithBlocks(logoCanvas(100, 100), {QRect(40, 40, 4, 20)}, Qt::white),
         QRectF(38, 38, 8, 24)},
        {"7 px high with its margin", logoWithBlocks(logoCanvas(100, 100), {QRect(40, 40, 20, 3)}, Qt::white),
         std::nullopt},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const auto rect = logoContentRect(logoBytes(c.image), c.image.width(), c.image.height());
        ASSERT_EQ(rect.has_value(), c.rect.has_value());
        if (rect) {
            EXPECT_EQ(*rect, *c.rect);
        }
    }
}

TEST(LogoContentRect, NinetyEightPercentOpaqueIsWhereTheEdgesStartToDecide)
{
    // A white card with a black block and transparent top rows: with 2 % transparent the card is
    // taken as opaque and its white as background; with 3 % every opaque pixel is ink.
    const auto card = [](int transparentRows) {
        QImage image = logoWithBlocks(logoCanvas(100, 100, Qt::white), {QRect(40, 40, 20, 20)}, Qt::black);
        QPainter painter(&image);
        painter.setCompositionMode(QPainter::CompositionMode_Source);
        painter.fillRect(QRect(0, 0, 100, transparentRows), Qt::transparent);
        return image;
    };
    const QImage nearlyOpaque = card(2);
    EXPECT_EQ(logoContentRect(logoBytes(nearlyOpaque), 100, 100), QRectF(38, 38, 24, 24));
    const QImage partlyTransparent = card(3);
    EXPECT_EQ(logoContentRect(logoBytes(partlyTransparent), 100, 100), std::nullopt);
}

TEST(LogoContentRect, ABufferThatDoesNotHoldThePictureHasNoInk)
{
    const QImage image = logoWithBlocks(logoCanvas(100, 100), {QRect(40, 40, 20, 20)}, Qt::white);
    const auto bytes = logoBytes(image);
    ASSERT_TRUE(logoContentRect(bytes, 100, 100));
    EXPECT_FALSE(logoContentRect(bytes.first(bytes.size() - 1), 100, 100));
    EXPECT_FALSE(logoContentRect(bytes, 0, 100));
    EXPECT_FALSE(logoContentRect(bytes, 100, -1));
    EXPECT_FALSE(logoContentRect({}, 100, 100));

    const QImage specks = logoSpecks(60);
    ASSERT_TRUE(logoLooksShattered(logoBytes(specks), 64, 64));
    EXPECT_FALSE(logoLooksShattered(logoBytes(specks).first(64 * 64 * 4 - 1), 64, 64));
    EXPECT_FALSE(logoLooksShattered(logoBytes(specks), 0, 64));
}

TEST(LogoLooksShattered, ManySpecksWithNoDominantShape)
{
    const struct
    {
        const char *name;
        QImage image;
        bool shattered;
    } cases[] = {
        {"41 specks", logoSpecks(41), true},
        {"exactly 40 specks, whatever their size", logoSpecks(40, 2), false},
        {"40 specks", logoSpecks(40), false},
        // 40 specks of 1 px and a 5 × 5 blob: 25 of 65 ink pixels, 38 %.
        {"41 specks, the largest holding 35 % or more",
         logoWithBlocks(logoSpecks(40), {QRect(40, 48, 5, 5)}, Qt::white), false},
        // 40 specks of 4 px and a 5 × 5 blob: 25 of 185, 14 %.
        {"41 specks, the largest small", logoWithBlocks(logoSpecks(40, 2), {QRect(40, 48, 5, 5)}, Qt::white), true},
        {"one solid logo", logoWithBlocks(logoCanvas(64, 64), {QRect(10, 10, 40, 20)}, Qt::white), false},
        {"fully transparent", logoCanvas(64, 64), false},
        {"one flat opaque colour", logoCanvas(64, 64, Qt::darkGreen), false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(logoLooksShattered(logoBytes(c.image), c.image.width(), c.image.height()), c.shattered);
    }
}

TEST(LogoLooksShattered, PixelsTouchingAtACornerAreOneSpeck)
{
    // 100 pixels on a diagonal staircase touch only at their corners: one shape. Every other
    // step left out, the 50 that remain are 50 specks.
    QImage staircase = logoCanvas(128, 128);
    QImage dotted = logoCanvas(128, 128);
    for (int i = 0; i < 100; ++i) {
        staircase.setPixelColor(i, i, Qt::white);
        if (i % 2 == 0)
            dotted.setPixelColor(i, i, Qt::white);
    }
    EXPECT_FALSE(logoLooksShattered(logoBytes(staircase), 128, 128));
    EXPECT_TRUE(logoLooksShattered(logoBytes(dotted), 128, 128));
}

TEST(RgbaLooksBlank, NearlyInvisibleOrOneNarrowBandOfBrightness)
{
    // Grey levels equal their luminance, so two greys share a 12-level window when at most 11
    // levels apart.
    const auto twoGreys = [](int a, int b, int pixelsOfB) {
        QImage image = logoCanvas(100, 100, QColor(a, a, a));
        for (int i = 0; i < pixelsOfB; ++i)
            image.setPixelColor(i % 100, i / 100, QColor(b, b, b));
        return image;
    };
    const auto opaqueShare = [](int opaquePixels) {
        QImage image = logoCanvas(100, 100);
        for (int i = 0; i < opaquePixels; ++i)
            image.setPixelColor(i % 100, i / 100, QColor(30, 60, 90));
        return image;
    };
    QImage noise = logoCanvas(64, 64);
    for (int i = 0; i < 64 * 64; ++i) {
        const int level = (i * 97) % 256;
        noise.setPixelColor(i % 64, i / 64, QColor(level, 255 - level, (level * 3) % 256));
    }
    const struct
    {
        const char *name;
        QImage image;
        bool blank;
    } cases[] = {
        {"fully transparent", logoCanvas(50, 50), true},
        {"one flat colour", logoCanvas(50, 50, QColor(12, 90, 200)), true},
        {"gentle shading within 12 levels", horizontalGradient(100, 20, 100, 111), true},
        {"a gradient wider than 12 levels", horizontalGradient(100, 20, 100, 130), false},
        {"a full gradient", horizontalGradient(256, 4, 0, 255), false},
        {"noise", noise, false},
        {"two greys 11 levels apart", twoGreys(100, 111, 5000), true},
        {"two greys 12 levels apart", twoGreys(100, 112, 5000), false},
        {"2 % far off the band", twoGreys(100, 250, 200), true},
        {"3 % far off the band", twoGreys(100, 250, 300), false},
        // ceil(2 % of 10,000) = 200 opaque pixels or fewer are next to nothing.
        {"2 % opaque", opaqueShare(200), true},
        {"3 % opaque: partly transparent content", opaqueShare(300), false},
        {"97 % opaque: partly transparent content", opaqueShare(9700), false},
        {"98 % opaque and flat", opaqueShare(9800), true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(rgbaLooksBlank(logoBytes(c.image)), c.blank);
    }
}

TEST(RgbaLooksBlank, ReadsOnlyWholePixelsAndAnEmptyBufferIsNotBlank)
{
    EXPECT_FALSE(rgbaLooksBlank({}));
    const std::uint8_t tooShort[] = {255, 255, 255};
    EXPECT_FALSE(rgbaLooksBlank(tooShort));
    // 50 opaque pixels of two far-apart colours, then three stray bytes of a third.
    std::vector<std::uint8_t> bytes;
    for (int i = 0; i < 50; ++i)
        bytes.insert(bytes.end(), {std::uint8_t(i % 2 ? 0 : 255), 0, 0, 255});
    EXPECT_FALSE(rgbaLooksBlank(bytes));
    std::vector<std::uint8_t> flat(200, 0);
    for (std::size_t i = 3; i < flat.size(); i += 4)
        flat[i] = 255;
    flat.insert(flat.end(), {255, 255, 255});
    EXPECT_TRUE(rgbaLooksBlank(flat));
}

} // namespace
} // namespace zv::test
