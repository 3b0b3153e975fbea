/*
 * Turns text into a QR image and paints it in a Qt Quick item. setText encodes once, at one pixel
 * per module, and keeps the result. paint only enlarges that small image to the current size, so a
 * resize needs no new encoding.
 */
#include "qr_code_item.h"

#include <QPainter>

#include <qrencode.h>

#include <memory>

namespace zv {

QImage qrCodeImage(const QString &text, int moduleSize)
{
    if (text.isEmpty() || moduleSize < 1)
        return {};
    const QByteArray bytes = text.toUtf8();
    // Version 0 lets the library pick the smallest symbol that holds the text. It returns null on
    // failure, for example when the text is too long.
    const std::unique_ptr<QRcode, decltype(&QRcode_free)> code(QRcode_encodeString8bit(bytes.constData(), 0, QR_ECLEVEL_M),
                                                               &QRcode_free);
    if (!code)
        return {};
    constexpr int quiet = 4;
    const int modules = code->width + 2 * quiet;
    QImage image(modules * moduleSize, modules * moduleSize, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    for (int y = 0; y < code->width; ++y) {
        for (int x = 0; x < code->width; ++x) {
            // The lowest bit of each byte says whether the module is dark.
            if (code->data[y * code->width + x] & 1)
                painter.fillRect((x + quiet) * moduleSize, (y + quiet) * moduleSize, moduleSize, moduleSize, Qt::black);
        }
    }
    return image;
}

QrCodeItem::QrCodeItem(QQuickItem *parent) : QQuickPaintedItem(parent) {}

void QrCodeItem::setText(const QString &text)
{
    if (text == m_text)
        return;
    m_text = text;
    m_code = qrCodeImage(m_text, 1);
    Q_EMIT textChanged();
    update();
}

void QrCodeItem::paint(QPainter *painter)
{
    if (m_code.isNull())
        return;
    const int side = int(qMin(width(), height()));
    // Whole pixels per module keep the edges sharp for cameras.
    const int scale = qMax(1, side / m_code.width());
    // A 29-module image in a 100 px square gets scale 3 and is drawn 87 px wide, 6 px in from the
    // edge.
    const int drawn = scale * m_code.width();
    const QRect target((int(width()) - drawn) / 2, (int(height()) - drawn) / 2, drawn, drawn);
    painter->fillRect(boundingRect(), Qt::white);
    painter->setRenderHint(QPainter::SmoothPixmapTransform, false);
    painter->drawImage(target, m_code);
}

} // namespace zv
