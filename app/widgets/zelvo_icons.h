#pragma once

#include <QObject>
#include <QQmlEngine>
#include <QString>
#include <QStringList>

namespace zv {

// Icons by their Material Design names. With the "Material Icons" font (loaded by
// loadAppFonts) a name is drawn as its code point in that font; without it most names get a
// close symbol of the system font, the others and unknown names a plain dot, so an icon never
// shows as stray letters.
class ZelvoIcons : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(QString family READ family CONSTANT FINAL)
    Q_PROPERTY(bool hasIconFont READ hasIconFont CONSTANT FINAL)
public:
    using QObject::QObject;

    static bool hasIconFont();
    // The icon font's family, or empty for the system font.
    static QString family();
    Q_INVOKABLE static QString glyph(const QString &name);
    // Every name glyph() knows.
    static QStringList names();
};

} // namespace zv
