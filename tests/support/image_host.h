#pragma once

#include "support/stand_in_server.h"

#include <QByteArray>
#include <QImage>
#include <QSize>
#include <QString>
#include <QUrl>

namespace zv::test {

enum class ImageFormat { Jpeg, Png, Webp, Gif };

QByteArray imageMimeType(ImageFormat format);
QString imageExtension(ImageFormat format);

// A picture of `size` in RGB: a diagonal gradient and a block whose colours follow `seed`, so
// pictures of different seeds differ and one seed always gives the same pixels.
QImage generatedPicture(QSize size, quint32 seed = 0);
// Its file in `format` (JPEG quality 85; GIF with a 6×6×6 colour cube, uncompressed LZW, and
// `frames` frames, the later ones in other colours). Kept per arguments for the process, so
// calling it again costs nothing.
QByteArray generatedImageBytes(ImageFormat format, QSize size, quint32 seed = 0, int frames = 1);
// A JPEG whose pixels are stored turned so that, with the EXIF orientation it carries (1, 3, 6
// or 8), a viewer that honours the tag shows `upright` as it is.
QByteArray exifRotatedJpeg(const QImage &upright, int orientation);
// A valid PNG (1-bit grey, all black) that announces `size`: cheap to make and to send,
// while decoding it would take width × height × 4 bytes.
QByteArray hugePng(QSize size);

// A loopback image host for the artwork tests, the gallery and benchmarks, with the stand-in
// server's request log. Besides routes set one by one:
// - /gen/<w>x<h>/<name>.<jpg|png|webp|gif>: a generated picture of that size for any name,
//   seeded by the name (with setDistinctPictures(n), by the name's hash modulo n, so many
//   addresses share n pictures), answered with a day's Cache-Control;
// - /missing/<anything>: 404.
class ImageHost
{
public:
    explicit ImageHost(StandInServer::Transport transport = StandInServer::Transport::Plain);

    QUrl generated(QSize size, const QString &name, ImageFormat format = ImageFormat::Jpeg) const;
    void setDistinctPictures(int count);
    QUrl missing(const QString &name) const;

    // The reply of a picture file: its bytes, content type and a day's Cache-Control.
    static StandInReply imageReply(const QByteArray &bytes, ImageFormat format);

    QUrl serve(const QString &path, const StandInReply &reply);
    QUrl serveImage(const QString &path, ImageFormat format, QSize size, quint32 seed = 0);
    QUrl serveBytes(const QString &path, const QByteArray &bytes,
                    const QByteArray &contentType = "application/octet-stream");
    QUrl serveStatus(const QString &path, int status);
    // 200 with no body at all.
    QUrl serveEmpty(const QString &path);
    // The connection is reset before any answer (Qt sends such a request twice).
    QUrl serveReset(const QString &path);
    // `times` answers of `status`, then `then` for good.
    QUrl serveFailingThen(const QString &path, int status, int times, const StandInReply &then);

    int requestCount(const QString &path) const;
    StandInServer &server() { return m_server; }
    const StandInServer &server() const { return m_server; }

private:
    StandInServer m_server;
    std::shared_ptr<std::atomic<int>> m_distinct;
};

} // namespace zv::test
