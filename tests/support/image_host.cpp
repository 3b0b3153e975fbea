#include "support/image_host.h"

#include <QBuffer>
#include <QHash>
#include <QImageWriter>
#include <QMutex>
#include <QPainter>
#include <QRegularExpression>
#include <QTransform>

#include <atomic>
#include <stdexcept>
#include <vector>

#include <zlib.h>

namespace zv::test {

namespace {

// `salt` gives one picture several colours. Hue spans 0 to 359, saturation 140 to 239 and value
// 120 to 239, so no colour comes out black, white or grey.
QColor seededColour(quint32 seed, int salt)
{
    // Unsigned arithmetic wraps, so any seed is valid; the + 1 keeps seed 0 from cancelling the
    // first product.
    const quint32 mixed = (seed + 1) * 2654435761u + quint32(salt) * 40503u;
    return QColor::fromHsv(int(mixed % 360), 140 + int((mixed >> 9) % 100), 120 + int((mixed >> 17) % 120));
}

// Throws when the format cannot be written, for example because its Qt image plugin is not
// installed. A quality of -1 leaves the choice to the writer.
QByteArray writtenImage(const QImage &image, const QByteArray &format, int quality)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, format);
    writer.setQuality(quality);
    if (!writer.write(image))
        throw std::runtime_error("cannot write a " + format.toStdString() + " picture: " + writer.errorString().toStdString());
    return bytes;
}

// Codes of 9 bits with a clear code before the table would grow past them: every pixel is a
// literal, so no compression is needed to make a file that every decoder reads.
void appendGifPixels(QByteArray &out, const QImage &rgb)
{
    constexpr int kClear = 256;
    constexpr int kEnd = 257;
    // The first free table code is 258, and a decoder adds an entry for each literal after the
    // first one. After 250 literals the next free code is 258 + 249 = 507, still below 512, where
    // codes would widen to 10 bits.
    constexpr int kLiteralsPerClear = 250;
    QByteArray packed;
    quint32 bits = 0;
    int bitCount = 0;
    // Packs codes from the lowest bit up. Code 256 (binary 1 0000 0000) emits a zero byte and
    // leaves a single 1 bit waiting. At most 7 bits wait between calls, so 32 bits are ample.
    const auto put = [&](int code) {
        bits |= quint32(code) << bitCount;
        bitCount += 9;
        while (bitCount >= 8) {
            packed.append(char(bits & 0xFF));
            bits >>= 8;
            bitCount -= 8;
        }
    };
    put(kClear);
    int sinceClear = 0;
    for (int y = 0; y < rgb.height(); ++y) {
        // The cast needs 32-bit pixels, so the caller converts to RGB32 first.
        const QRgb *line = reinterpret_cast<const QRgb *>(rgb.constScanLine(y));
        for (int x = 0; x < rgb.width(); ++x) {
            if (sinceClear == kLiteralsPerClear) {
                put(kClear);
                sinceClear = 0;
            }
            // Dividing by 51 turns 0..255 into the levels 0..5. The colour (255, 128, 0) gives 5 *
            // 36 + 2 * 6 + 0 = 192, and entry 192 of the table in gifBytes() is (255, 102, 0). The
            // highest index is 215.
            const int index = (qRed(line[x]) / 51) * 36 + (qGreen(line[x]) / 51) * 6 + qBlue(line[x]) / 51;
            put(index);
            ++sinceClear;
        }
    }
    put(kEnd);
    // The last code rarely ends on a byte boundary; the unused high bits are zero.
    if (bitCount > 0)
        packed.append(char(bits & 0xFF));
    out.append(char(8)); // LZW minimum code size
    // GIF data travels in blocks with a one-byte length, hence at most 255 bytes each. The zero
    // length after the loop ends the picture's data.
    for (qsizetype at = 0; at < packed.size(); at += 255) {
        const qsizetype n = std::min<qsizetype>(255, packed.size() - at);
        out.append(char(n));
        out.append(packed.constData() + at, n);
    }
    out.append(char(0));
}

void appendLittle16(QByteArray &out, int value)
{
    out.append(char(value & 0xFF));
    out.append(char((value >> 8) & 0xFF));
}

QByteArray gifBytes(QSize size, quint32 seed, int frames)
{
    QByteArray out("GIF89a");
    appendLittle16(out, size.width());
    appendLittle16(out, size.height());
    out.append(char(0xF7)); // a global table of 256 colours
    out.append(char(0));
    out.append(char(0));
    // The colour cube fills 216 entries. The other 40 are black and unused, but have to be there
    // because the header announces 256.
    for (int i = 0; i < 256; ++i) {
        const int r = i < 216 ? (i / 36) * 51 : 0;
        const int g = i < 216 ? ((i / 6) % 6) * 51 : 0;
        const int b = i < 216 ? (i % 6) * 51 : 0;
        out.append(char(r));
        out.append(char(g));
        out.append(char(b));
    }
    // The looping extension is for animations only, and its count of 0 means repeat for ever. The
    // length is passed explicitly because the bytes contain zeros, at which a plain C string would
    // end.
    if (frames > 1)
        out.append(QByteArray("\x21\xFF\x0BNETSCAPE2.0\x03\x01\x00\x00\x00", 19));
    for (int f = 0; f < frames; ++f) {
        out.append(QByteArray("\x21\xF9\x04\x00\x0A\x00\x00\x00", 8)); // 100 ms a frame
        out.append(char(0x2C));
        appendLittle16(out, 0);
        appendLittle16(out, 0);
        appendLittle16(out, size.width());
        appendLittle16(out, size.height());
        out.append(char(0));
        // Frame 0 leaves the seed unchanged, so it shows the picture that the other formats give
        // for that seed, reduced to the cube's colours.
        appendGifPixels(out, generatedPicture(size, seed + quint32(f) * 7919u).convertToFormat(QImage::Format_RGB32));
    }
    out.append(char(0x3B));
    return out;
}

void appendBig32(QByteArray &out, quint32 value)
{
    out.append(char((value >> 24) & 0xFF));
    out.append(char((value >> 16) & 0xFF));
    out.append(char((value >> 8) & 0xFF));
    out.append(char(value & 0xFF));
}

void appendPngChunk(QByteArray &out, const char *type, const QByteArray &data)
{
    // The length counts the data alone, whereas the checksum below covers the type and the data.
    appendBig32(out, quint32(data.size()));
    QByteArray typed(type, 4);
    typed.append(data);
    out.append(typed);
    appendBig32(out, quint32(crc32(0, reinterpret_cast<const Bytef *>(typed.constData()), uInt(typed.size()))));
}

// Used both for setting routes and for counting requests, so "a.jpg" and "/a.jpg" mean the same
// path.
QString imageHostPath(const QString &path)
{
    return path.startsWith(QLatin1Char('/')) ? path : QLatin1Char('/') + path;
}

} // namespace

QByteArray imageMimeType(ImageFormat format)
{
    switch (format) {
    case ImageFormat::Jpeg: return "image/jpeg";
    case ImageFormat::Png: return "image/png";
    case ImageFormat::Webp: return "image/webp";
    case ImageFormat::Gif: return "image/gif";
    }
    return "application/octet-stream";
}

QString imageExtension(ImageFormat format)
{
    switch (format) {
    case ImageFormat::Jpeg: return QStringLiteral("jpg");
    case ImageFormat::Png: return QStringLiteral("png");
    case ImageFormat::Webp: return QStringLiteral("webp");
    case ImageFormat::Gif: return QStringLiteral("gif");
    }
    return {};
}

QImage generatedPicture(QSize size, quint32 seed)
{
    QImage image(size, QImage::Format_RGB32);
    QPainter painter(&image);
    QLinearGradient gradient(0, 0, size.width(), size.height());
    gradient.setColorAt(0, seededColour(seed, 1));
    gradient.setColorAt(1, seededColour(seed, 2));
    painter.fillRect(image.rect(), gradient);
    // The block is at least one pixel each way, even in tiny pictures. At 100x100 it starts at
    // (25, 25) and measures 33x20.
    painter.fillRect(QRect(size.width() / 4, size.height() / 4, std::max(1, size.width() / 3), std::max(1, size.height() / 5)),
                     seededColour(seed, 3));
    return image;
}

QByteArray generatedImageBytes(ImageFormat format, QSize size, quint32 seed, int frames)
{
    static QMutex mutex;
    static QHash<QString, QByteArray> made;
    const QString key = QStringLiteral("%1/%2x%3/%4/%5").arg(int(format)).arg(size.width()).arg(size.height()).arg(seed).arg(frames);
    {
        QMutexLocker lock(&mutex);
        if (auto it = made.constFind(key); it != made.cend())
            return *it;
    }
    // Encoding happens outside the lock, so other pictures are not held up. Two threads missing
    // the same key may both encode it; the bytes are equal, so the second insert changes nothing.
    // If encoding throws, nothing is stored.
    QByteArray bytes;
    switch (format) {
    case ImageFormat::Jpeg: bytes = writtenImage(generatedPicture(size, seed), "jpeg", 85); break;
    case ImageFormat::Png: bytes = writtenImage(generatedPicture(size, seed), "png", -1); break;
    case ImageFormat::Webp: bytes = writtenImage(generatedPicture(size, seed), "webp", 80); break;
    case ImageFormat::Gif: bytes = gifBytes(size, seed, std::max(1, frames)); break;
    }
    QMutexLocker lock(&mutex);
    made.insert(key, bytes);
    return bytes;
}

QByteArray exifRotatedJpeg(const QImage &upright, int orientation)
{
    // The turn that undoes what the viewer will do for the tag.
    int storedTurn = 0;
    switch (orientation) {
    case 1: storedTurn = 0; break;
    case 3: storedTurn = 180; break;
    case 6: storedTurn = 270; break; // the viewer turns 90° clockwise
    case 8: storedTurn = 90; break;  // the viewer turns 90° anticlockwise
    default: throw std::invalid_argument("orientation must be 1, 3, 6 or 8");
    }
    // For orientation 6 an upright 400x300 picture is stored as 300x400, turned by 270°; the
    // viewer's 90° completes the full circle.
    const QImage stored = upright.transformed(QTransform().rotate(storedTurn));
    const QByteArray plain = writtenImage(stored, "jpeg", 95);
    // APP1 "Exif" with a big-endian TIFF holding one entry: Orientation (0x0112), SHORT.
    QByteArray exif;
    exif.append("\xFF\xE1", 2);
    // The length includes its own 2 bytes: 2 + 6 for "Exif" + 8 for the TIFF header + 2 for the
    // entry count + 12 for the entry + 4 for the next directory's offset = 34.
    exif.append("\x00\x22", 2); // 34 bytes from here
    exif.append("Exif\0\0", 6);
    exif.append("MM\x00\x2A\x00\x00\x00\x08", 8);
    exif.append("\x00\x01", 2);
    exif.append("\x01\x12\x00\x03\x00\x00\x00\x01", 8);
    // A SHORT sits at the front of the four-byte value field, so orientation 6 is written as 00 06
    // 00 00.
    exif.append(char(0));
    exif.append(char(orientation));
    exif.append("\x00\x00", 2);
    exif.append("\x00\x00\x00\x00", 4);
    // The segment goes right after the two-byte start marker, ahead of everything the writer
    // produced.
    return plain.left(2) + exif + plain.mid(2);
}

QByteArray hugePng(QSize size)
{
    static QMutex mutex;
    static QHash<QString, QByteArray> made;
    const QString key = QStringLiteral("%1x%2").arg(size.width()).arg(size.height());
    // Held during the whole build, so a second caller for the same size waits for the finished
    // file and does not compress it again.
    QMutexLocker lock(&mutex);
    if (auto it = made.constFind(key); it != made.cend())
        return *it;

    QByteArray header;
    appendBig32(header, quint32(size.width()));
    appendBig32(header, quint32(size.height()));
    header.append(char(1)); // bit depth
    header.append(char(0)); // grey
    // Compression method, filter method and no interlacing, which completes the 13 bytes of the
    // header.
    header.append(3, char(0));

    z_stream zs{};
    deflateInit(&zs, Z_BEST_COMPRESSION);
    // One filter byte, then eight pixels to a byte, rounded up: a width of 30000 needs 1 + 3750
    // bytes. All rows are alike, so this one is fed again for each and the full picture never
    // exists in memory.
    const std::vector<Bytef> row(std::size_t(1 + (size.width() + 7) / 8), 0);
    QByteArray compressed;
    std::vector<Bytef> chunk(1 << 16);
    // A completely filled chunk means zlib may hold more output, so it is called again until it
    // leaves room. With Z_FINISH the same loop runs to the end of the stream.
    const auto drain = [&](int flush) {
        do {
            zs.next_out = chunk.data();
            zs.avail_out = uInt(chunk.size());
            deflate(&zs, flush);
            compressed.append(reinterpret_cast<const char *>(chunk.data()), qsizetype(chunk.size() - zs.avail_out));
        } while (zs.avail_out == 0);
    };
    for (int y = 0; y < size.height(); ++y) {
        zs.next_in = const_cast<Bytef *>(row.data());
        zs.avail_in = uInt(row.size());
        drain(Z_NO_FLUSH);
    }
    zs.next_in = nullptr;
    zs.avail_in = 0;
    drain(Z_FINISH);
    deflateEnd(&zs);

    QByteArray png("\x89PNG\r\n\x1a\n", 8);
    appendPngChunk(png, "IHDR", header);
    appendPngChunk(png, "IDAT", compressed);
    appendPngChunk(png, "IEND", {});
    made.insert(key, png);
    return png;
}

ImageHost::ImageHost(StandInServer::Transport transport)
    : m_server(transport), m_distinct(std::make_shared<std::atomic<int>>(0))
{
    static const QRegularExpression generatedPath(QStringLiteral("^/gen/(\\d+)x(\\d+)/(.+)\\.(jpg|png|webp|gif)$"));
    // The handler owns a share of the counter and does not capture `this`.
    m_server.route("GET", QStringLiteral("/gen/"), [distinct = m_distinct](const StandInRequest &request) {
        const QRegularExpressionMatch match = generatedPath.match(request.path);
        if (!match.hasMatch())
            return StandInReply::withStatus(404, "no such generated picture");
        const QSize size(match.captured(1).toInt(), match.captured(2).toInt());
        // Numbers too large for int convert to 0 and are refused as empty. The product is taken in
        // 64 bits so it cannot overflow: 8000x5000 just passes, 8001x5000 does not.
        if (size.isEmpty() || qint64(size.width()) * size.height() > 40'000'000)
            return StandInReply::withStatus(404, "size out of range");
        const QString ext = match.captured(4);
        const ImageFormat format = ext == QLatin1String("png")    ? ImageFormat::Png
                                   : ext == QLatin1String("webp") ? ImageFormat::Webp
                                   : ext == QLatin1String("gif")  ? ImageFormat::Gif
                                                                  : ImageFormat::Jpeg;
        // The fixed hash seed makes a name give the same picture on every request.
        quint32 seed = quint32(qHash(match.captured(3), 0));
        // Loaded once, so the value tested is also the divisor, even if a test changes it
        // meanwhile. With n = 3, hash 10 becomes seed 1.
        if (const int n = distinct->load(); n > 0)
            seed %= quint32(n);
        return imageReply(generatedImageBytes(format, size, seed), format);
    }, StandInServer::PathMatch::Prefix);
    m_server.route("GET", QStringLiteral("/missing/"), StandInReply::withStatus(404, "not found"),
                   StandInServer::PathMatch::Prefix);
}

QUrl ImageHost::generated(QSize size, const QString &name, ImageFormat format) const
{
    // Name and extension go in through one arg() call. The name "a/b" is encoded as "a%2Fb", and a
    // further arg() would take its "%2" for a place marker.
    return m_server.url(QStringLiteral("/gen/%1x%2/%3.%4")
                            .arg(size.width())
                            .arg(size.height())
                            .arg(QString::fromLatin1(QUrl::toPercentEncoding(name)), imageExtension(format)));
}

void ImageHost::setDistinctPictures(int count)
{
    // Zero or less turns sharing off. The setting applies to requests answered from now on.
    m_distinct->store(std::max(0, count));
}

QUrl ImageHost::missing(const QString &name) const
{
    return m_server.url(QStringLiteral("/missing/") + QString::fromLatin1(QUrl::toPercentEncoding(name)));
}

StandInReply ImageHost::imageReply(const QByteArray &bytes, ImageFormat format)
{
    return StandInReply::text(bytes, imageMimeType(format)).withHeader("Cache-Control", "max-age=86400");
}

QUrl ImageHost::serve(const QString &path, const StandInReply &reply)
{
    const QString at = imageHostPath(path);
    m_server.route("GET", at, reply);
    return m_server.url(at);
}

QUrl ImageHost::serveImage(const QString &path, ImageFormat format, QSize size, quint32 seed)
{
    return serve(path, imageReply(generatedImageBytes(format, size, seed), format));
}

QUrl ImageHost::serveBytes(const QString &path, const QByteArray &bytes, const QByteArray &contentType)
{
    return serve(path, StandInReply::text(bytes, contentType));
}

QUrl ImageHost::serveStatus(const QString &path, int status)
{
    return serve(path, StandInReply::withStatus(status));
}

QUrl ImageHost::serveEmpty(const QString &path)
{
    return serve(path, StandInReply::text({}, "image/jpeg"));
}

QUrl ImageHost::serveReset(const QString &path)
{
    StandInReply reply;
    reply.fault = StandInReply::Fault::ResetBeforeHead;
    return serve(path, reply);
}

QUrl ImageHost::serveFailingThen(const QString &path, int status, int times, const StandInReply &then)
{
    const QString at = imageHostPath(path);
    // With status 503 and two times the list is 503, 503, `then`. A negative count is taken as
    // zero, which leaves `then` alone.
    QList<StandInReply> replies(std::max(0, times), StandInReply::withStatus(status));
    replies.append(then);
    m_server.routeSequence("GET", at, replies);
    return m_server.url(at);
}

int ImageHost::requestCount(const QString &path) const
{
    return int(m_server.requestsTo(imageHostPath(path)).size());
}

} // namespace zv::test
