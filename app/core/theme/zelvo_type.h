#pragma once

#include <QColor>
#include <QFont>
#include <QList>
#include <QObject>
#include <QQmlEngine>
#include <QString>

namespace zv {

// One text style: a font, a size, a weight, a line height and a colour. `lineHeight` is a
// factor of the size (a line of 14 px text at 20/14 is 20 px high), so a caller that copies a
// style with another size keeps its proportions.
struct ZelvoTextStyle
{
    Q_GADGET
    QML_VALUE_TYPE(zelvoTextStyle)
    Q_PROPERTY(QString family MEMBER family FINAL)
    Q_PROPERTY(qreal pixelSize MEMBER pixelSize FINAL)
    Q_PROPERTY(int weight MEMBER weight FINAL)
    Q_PROPERTY(qreal lineHeight MEMBER lineHeight FINAL)
    Q_PROPERTY(qreal letterSpacing MEMBER letterSpacing FINAL)
    Q_PROPERTY(QColor color MEMBER color FINAL)
    Q_PROPERTY(QFont font READ font FINAL)

public:
    QString family;
    qreal pixelSize = 14;
    int weight = QFont::Normal;
    qreal lineHeight = 1.0;
    qreal letterSpacing = 0;
    QColor color;

    QFont font() const;

    friend bool operator==(const ZelvoTextStyle &, const ZelvoTextStyle &) = default;
};

// The app's text styles. Body styles take their colour from the active palette, so each call
// builds the style afresh. The three families are used when fontconfig has them; otherwise the
// system's sans or monospace family stands in (no font files ship with the program).
class ZelvoType
{
public:
    ZelvoType() = delete;

    static ZelvoTextStyle displayLarge();
    static ZelvoTextStyle displayMedium();
    static ZelvoTextStyle displaySmall();
    static ZelvoTextStyle titleLarge();
    static ZelvoTextStyle titleMedium();
    static ZelvoTextStyle bodyLarge();
    static ZelvoTextStyle bodyMedium();
    static ZelvoTextStyle bodySmall();
    static ZelvoTextStyle labelSmall();
    static ZelvoTextStyle mono();

    // The nine styles without mono, in the order above.
    static QList<ZelvoTextStyle> textTheme();

    // Families in use: the named family when installed, else the stand-in.
    static QString manropeFamily();
    static QString interFamily();
    static QString monoFamily();
    // `family` when fontconfig knows it, else `fallback`.
    static QString installedOr(const QString &family, const QString &fallback);
};

} // namespace zv
