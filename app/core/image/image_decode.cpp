/*
 * Turns downloaded bytes into upright RGBA pixels no larger than asked for. decodeResize() names
 * the format from the first bytes, reads the size from the header, lets decodedSize() work out the
 * target and has the reader scale to it while decoding. Each failure along the way ends in the
 * same empty result.
 */
#include "core/image/image_decode.h"

#include <QBuffer>
#include <QImageIOHandler>
#include <QImageReader>

#include <cmath>
#include <new>

namespace zv {

namespace {

// The largest picture we accept at four bytes a pixel, in MiB, as the reader's own backstop.
constexpr int kDecodeAllocationLimitMb = int((kMaxImagePixels * 4 + (1 << 20) - 1) >> 20);

int decodeRoundedSide(double value)
{
    // Very flat pictures need the floor of 1: 2000 × 1 at width 100 gives a height of 0.05, which
    // would round to 0.
    return std::max(1, int(std::lround(value)));
}

} // namespace

QByteArray sniffImageFormat(QByteArrayView bytes)
{
    if (bytes.size() >= 3 && uchar(bytes[0]) == 0xFF && uchar(bytes[1]) == 0xD8 && uchar(bytes[2]) == 0xFF)
        return QByteArrayLiteral("jpeg");
    if (bytes.startsWith(QByteArrayView("\x89PNG\r\n\x1a\n", 8)))
        return QByteArrayLiteral("png");
    if (bytes.startsWith("GIF87a") || bytes.startsWith("GIF89a"))
        return QByteArrayLiteral("gif");
    // Bytes 4 to 7 of a RIFF file hold its length, so the WEBP tag is looked for at offset 8.
    if (bytes.size() >= 12 && bytes.startsWith("RIFF") && bytes.sliced(8, 4) == QByteArrayView("WEBP"))
        return QByteArrayLiteral("webp");
    return {};
}

QSize decodedSize(QSize source, int width, int longestSide)
{
    if (source.isEmpty())
        return source;
    QSize out = source;
    // The bounds apply in turn, the second to the result of the first: 400 × 1600 with width 200
    // and longest side 400 becomes 200 × 800, then 100 × 400.
    if (width > 0 && out.width() > width)
        out = QSize(width, decodeRoundedSide(double(width) * source.height() / source.width()));
    const int longest = std::max(out.width(), out.height());
    if (longestSide > 0 && longest > longestSide) {
        const double scale = double(longestSide) / longest;
        out = QSize(decodeRoundedSide(out.width() * scale), decodeRoundedSide(out.height() * scale));
    }
    return out;
}

std::optional<DecodedRgba> decodeResize(const DecodeReq &request)
{
    // The reader's limit is process-wide; set once, before the first picture is read here.
    static const bool limited = [] {
        QImageReader::setAllocationLimit(kDecodeAllocationLimitMb);
        return true;
    }();
    Q_UNUSED(limited);

    // Running out of memory, or another standard exception, counts as a failed decode, so neither
    // escapes into the worker thread.
    try {
        const QByteArray format = sniffImageFormat(request.bytes);
        if (format.isEmpty())
            return std::nullopt;
        QBuffer buffer;
        buffer.setData(request.bytes);
        if (!buffer.open(QIODevice::ReadOnly))
            return std::nullopt;
        // The format is named, so no other plug-in gets to look at the bytes.
        QImageReader reader(&buffer, format);
        reader.setDecideFormatFromContent(false);
        reader.setAutoTransform(true);

        const QSize stored = reader.size();
        // The product is taken in 64 bits, because two large sides from a header could overflow an
        // int and slip under the limit.
        if (!stored.isValid() || stored.isEmpty() || qint64(stored.width()) * stored.height() > kMaxImagePixels)
            return std::nullopt;
        // The four transformations with a quarter turn share this bit. A stored 4000 × 3000
        // picture with one is 3000 × 4000 upright; at width 300 the target is 300 × 400, and the
        // reader is given 400 × 300.
        const bool turned = reader.transformation() & QImageIOHandler::TransformationRotate90;
        const QSize upright = turned ? stored.transposed() : stored;
        const QSize target = decodedSize(upright, request.width, request.longestSide);
        // Scaling happens before the turn, in the stored orientation.
        if (target != upright)
            reader.setScaledSize(turned ? target.transposed() : target);

        QImage image = reader.read();
        if (image.isNull())
            return std::nullopt;
        // Whatever size the reader came back with, the result has exactly the size decodedSize()
        // promised.
        if (image.size() != target)
            image = image.scaled(target, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        image.convertTo(QImage::Format_RGBA8888);
        if (image.isNull())
            return std::nullopt;
        return DecodedRgba{image, image.width(), image.height(), upright};
    } catch (const std::bad_alloc &) {
        return std::nullopt;
    } catch (const std::exception &) {
        return std::nullopt;
    }
}

} // namespace zv
