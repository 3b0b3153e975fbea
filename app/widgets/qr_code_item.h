#pragma once

#include <QImage>
#include <QQuickPaintedItem>
#include <QString>
#include <QtQml/qqmlregistration.h>

namespace zv {

// The QR code of a text, black modules on white with a quiet zone of four modules, each module
// `moduleSize` pixels square; a null image when the text cannot be encoded.
QImage qrCodeImage(const QString &text, int moduleSize);

// Draws the QR code of `text`, scaled to the item with whole modules where they fit.
class QrCodeItem : public QQuickPaintedItem
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString text READ text WRITE setText NOTIFY textChanged FINAL)

public:
    explicit QrCodeItem(QQuickItem *parent = nullptr);

    QString text() const { return m_text; }
    void setText(const QString &text);

    void paint(QPainter *painter) override;

Q_SIGNALS:
    void textChanged();

private:
    QString m_text;
    QImage m_code;
};

} // namespace zv
