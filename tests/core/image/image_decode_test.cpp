/*
 * Checks that encoded bytes become an RGBA picture of the right size, colours and orientation, or
 * nothing at all. Pictures are generated in memory by the test support, passed through decode, and
 * compared with the size or the pixels they were made from. The refusal tests cover bytes that are
 * no accepted picture and pictures whose dimensions are too large, the latter by watching the
 * memory of the process. Format sniffing is checked by itself at the end.
 */
#include "core/image/image_decode.h"

#include "support/image_host.h"
#include "support/process_memory.h"

#include <QBuffer>
#include <QImageReader>
#include <QImageWriter>

#include <gtest/gtest.h>

namespace zv {
namespace {

using test::ImageFormat;

// A limit of 0 is no limit: with both at 0 the picture keeps its natural size.
std::optional<DecodedRgba> decode(const QByteArray &bytes, int width, int longestSide = 0)
{
    return decodeResize(DecodeReq{bytes, width, longestSide});
}

// Near enough for colours that went through JPEG.
bool closeTo(QColor got, QColor want, int tolerance = 40)
{
    // Channels are compared one by one, so with a tolerance of 40 a red of 215 passes for 255,
    // while a single channel that is 41 off fails the whole colour.
    return std::abs(got.red() - want.red()) <= tolerance && std::abs(got.green() - want.green()) <= tolerance
           && std::abs(got.blue() - want.blue()) <= tolerance;
}

TEST(DecodeResize, ShrinksToTheWidthKeepingTheAspectAndNeverEnlarges)
{
    struct Case { const char *name; ImageFormat format; QSize source; int width; int longestSide; QSize want; };
    // The height follows from the width: 1500 × 360 / 1000 = 540, and for 1001 × 1000 it is
    // 359.64, which rounds to 360. With a longest side of 256, 1000 × 500 becomes 256 × 128.
    const Case cases[] = {
        {"jpeg poster", ImageFormat::Jpeg, {1000, 1500}, 360, 0, {360, 540}},
        {"png poster", ImageFormat::Png, {1000, 1500}, 360, 0, {360, 540}},
        {"webp poster", ImageFormat::Webp, {1000, 1500}, 360, 0, {360, 540}},
        {"gif poster", ImageFormat::Gif, {1000, 1500}, 360, 0, {360, 540}},
        {"narrower than asked stays", ImageFormat::Jpeg, {300, 450}, 360, 0, {300, 450}},
        {"exactly the width stays", ImageFormat::Png, {360, 200}, 360, 0, {360, 200}},
        {"height rounds to nearest", ImageFormat::Png, {1001, 1000}, 360, 0, {360, 360}},
        {"no width: natural size", ImageFormat::Png, {640, 480}, 0, 0, {640, 480}},
        {"logo copy, longest side", ImageFormat::Png, {400, 400}, 0, 256, {256, 256}},
        {"wide logo copy", ImageFormat::Png, {1000, 500}, 0, 256, {256, 128}},
        {"small logo copy stays", ImageFormat::Png, {50, 50}, 0, 256, {50, 50}},
    };
    for (const Case &c : cases) {
        const auto out = decode(test::generatedImageBytes(c.format, c.source, 3), c.width, c.longestSide);
        ASSERT_TRUE(out) << c.name;
        EXPECT_EQ(QSize(out->width, out->height), c.want) << c.name;
        EXPECT_EQ(out->image.size(), c.want) << c.name;
        EXPECT_EQ(out->image.format(), QImage::Format_RGBA8888) << c.name;
        // The source size is that of the picture before shrinking, even when the result is
        // smaller.
        EXPECT_EQ(out->sourceSize, c.source) << c.name;
        EXPECT_EQ(out->image.sizeInBytes(), qsizetype(c.want.width()) * c.want.height() * 4) << c.name;
    }
}

TEST(DecodeResize, KeepsTheColoursOfThePicture)
{
    // A shrunk picture is still the picture, not a blank of the right size.
    const QImage original = test::generatedPicture({800, 1200}, 11);
    for (ImageFormat format : {ImageFormat::Jpeg, ImageFormat::Png, ImageFormat::Webp}) {
        const auto out = decode(test::generatedImageBytes(format, {800, 1200}, 11), 200);
        ASSERT_TRUE(out);
        for (const QPoint at : {QPoint(10, 10), QPoint(190, 290), QPoint(100, 90)}) {
            // 800 / 200 = 4, so the pixel at (10, 10) of the result is compared with the one at
            // (40, 40) of the original.
            const QColor want = original.pixelColor(at * 4);
            EXPECT_TRUE(closeTo(out->image.pixelColor(at), want))
                << test::imageExtension(format).toStdString() << " at " << at.x() << "," << at.y();
        }
    }
}

TEST(DecodeResize, TurnsExifRotatedJpegsUpright)
{
    // Upright: red on the left half, blue on the right.
    QImage upright(200, 100, QImage::Format_RGB32);
    upright.fill(Qt::blue);
    for (int y = 0; y < 100; ++y)
        for (int x = 0; x < 100; ++x)
            upright.setPixelColor(x, y, Qt::red);
    struct Case { int orientation; int width; QSize want; };
    // Orientations 6 and 8 are quarter turns, so the stored pixels are 100 wide and 200 high. The
    // last case shows that the width limit applies to the upright picture: 200 × 100 shrinks to
    // 100 × 50, whereas a stored width of 100 would already fit.
    const Case cases[] = {{1, 0, {200, 100}}, {3, 0, {200, 100}}, {6, 0, {200, 100}}, {8, 0, {200, 100}}, {6, 100, {100, 50}}};
    for (const Case &c : cases) {
        const QByteArray bytes = test::exifRotatedJpeg(upright, c.orientation);
        const auto out = decode(bytes, c.width);
        ASSERT_TRUE(out) << c.orientation;
        EXPECT_EQ(out->image.size(), c.want) << "orientation " << c.orientation;
        EXPECT_EQ(out->sourceSize, QSize(200, 100)) << "orientation " << c.orientation;
        const int w = c.want.width();
        const int h = c.want.height();
        // Points at a quarter and three quarters of the width stay clear of the middle edge, where
        // JPEG and scaling mix the two colours. A picture left upside down would have them
        // swapped.
        EXPECT_TRUE(closeTo(out->image.pixelColor(w / 4, h / 2), Qt::red)) << "orientation " << c.orientation;
        EXPECT_TRUE(closeTo(out->image.pixelColor(3 * w / 4, h / 2), Qt::blue)) << "orientation " << c.orientation;
    }
}

TEST(DecodeResize, TakesTheFirstFrameOfAnAnimation)
{
    const QByteArray animated = test::generatedImageBytes(ImageFormat::Gif, {60, 40}, 5, 3);
    const QByteArray still = test::generatedImageBytes(ImageFormat::Gif, {60, 40}, 5, 1);
    const auto first = decode(animated, 0);
    const auto alone = decode(still, 0);
    ASSERT_TRUE(first && alone);
    EXPECT_EQ(first->image, alone->image);

    // The later frames really are other pictures.
    QBuffer buffer;
    // The data has to be set before the buffer is opened; QBuffer does not take new data while
    // open.
    buffer.setData(animated);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, "gif");
    EXPECT_EQ(reader.imageCount(), 3);
    // Reads past the first frame, so that the next read gives the second.
    reader.read();
    // QImages of different formats never compare equal, so without the conversion the check below
    // would pass even for the same picture.
    const QImage second = reader.read().convertToFormat(QImage::Format_RGBA8888);
    EXPECT_NE(second, first->image);
}

TEST(DecodeResize, GivesNothingForWhatIsNoPictureWeRead)
{
    QByteArray bmp;
    QBuffer buffer(&bmp);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter(&buffer, "bmp").write(test::generatedPicture({20, 20}));
    const QByteArray jpeg = test::generatedImageBytes(ImageFormat::Jpeg, {100, 100});
    struct Case { const char *name; QByteArray bytes; };
    // The BMP is well formed and is refused for its format alone. The cut JPEG and the bare PNG
    // signature begin correctly, so refusing them takes more than a look at the first bytes.
    const Case cases[] = {
        {"text", "<html><body>Not found</body></html>"},
        {"empty", {}},
        {"bmp (a format we do not take)", bmp},
        {"svg", R"(<svg xmlns="http://www.w3.org/2000/svg" width="10" height="10"/>)"},
        {"jpeg cut after its first bytes", jpeg.left(40)},
        {"png signature only", QByteArray("\x89PNG\r\n\x1a\n", 8)},
    };
    for (const Case &c : cases)
        EXPECT_FALSE(decode(c.bytes, 360)) << c.name;
}

TEST(DecodeResize, RefusesAHugePictureBeforeAllocatingIt)
{
    const QByteArray bomb = test::hugePng({20000, 20000});
    ASSERT_LT(bomb.size(), 1 << 20) << "the test picture itself should be small";
    const qint64 before = test::residentBytes();
    // The peak is measured as well, because a large buffer taken and freed inside decode would not
    // show in the current figure.
    const qint64 peakBefore = test::peakResidentBytes();
    // At 4 bytes a pixel, 20000 × 20000 would take 1.6 GB, far beyond the 50 MiB allowed below.
    // The second call asks for the natural size, so the refusal does not depend on a width being
    // given.
    EXPECT_FALSE(decode(bomb, 360));
    EXPECT_FALSE(decode(bomb, 0));
    EXPECT_LT(test::residentBytes() - before, 50LL << 20);
    EXPECT_LT(test::peakResidentBytes() - peakBefore, 50LL << 20);

    // Just under the limit is still read.
    EXPECT_TRUE(decode(test::hugePng({8000, 5000}), 360));
}

TEST(ImageFormatSniffing, NamesOnlyTheFourFormats)
{
    EXPECT_EQ(sniffImageFormat(test::generatedImageBytes(ImageFormat::Jpeg, {8, 8})), "jpeg");
    EXPECT_EQ(sniffImageFormat(test::generatedImageBytes(ImageFormat::Png, {8, 8})), "png");
    EXPECT_EQ(sniffImageFormat(test::generatedImageBytes(ImageFormat::Webp, {8, 8})), "webp");
    EXPECT_EQ(sniffImageFormat(test::generatedImageBytes(ImageFormat::Gif, {8, 8})), "gif");
    // WAVE files share the RIFF start with WebP, so the first four bytes do not settle the format.
    // The length is passed because the text holds zero bytes, at which it would otherwise end.
    EXPECT_EQ(sniffImageFormat(QByteArrayView("RIFF\x10\0\0\0WAVEfmt ", 16)), "");
    // A GIF signature has six bytes, so these four are only the start of one.
    EXPECT_EQ(sniffImageFormat("GIF8"), "");
    EXPECT_EQ(sniffImageFormat(""), "");
}

} // namespace
} // namespace zv
