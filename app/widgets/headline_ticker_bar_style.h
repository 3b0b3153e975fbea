#pragma once

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

namespace zv {

// The looks of a ticker bar: each style's picture, the bar's aspect ratio (width / height) and
// the band the text runs in, as fractions of the bar's width; and the bar's text size.
class TickerBarStyle : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
public:
    enum Style { News, Sports };
    Q_ENUM(Style)

    static constexpr qreal kSmallestFontSize = 13;
    static constexpr qreal kLargestFontSize = 21;

    using QObject::QObject;

    // The asset path of the style's bar picture.
    Q_INVOKABLE static QString picture(zv::TickerBarStyle::Style style);
    Q_INVOKABLE static qreal aspectRatio(zv::TickerBarStyle::Style style);
    Q_INVOKABLE static qreal bandLeft(zv::TickerBarStyle::Style style);
    Q_INVOKABLE static qreal bandRight(zv::TickerBarStyle::Style style);
    // 0.27 × the bar's height, within 13..21.
    Q_INVOKABLE static qreal fontSizeFor(qreal barHeight);
};

} // namespace zv
