#pragma once

#include "core/theme/zelvo_palette.h"
#include "core/theme/zelvo_theme_data.h"
#include "core/theme/zelvo_type.h"

#include <QObject>
#include <QPointer>
#include <QQmlEngine>
#include <QVariantList>

namespace zv {

// The theme as views see it: the active palette's colours, the text styles and the
// application theme, all announced again when the palette changes, so bindings follow a
// switch without rebuilding the views.
//
//     Rectangle { color: ZelvoTheme.bgSecondary }
//     ZelvoText { textStyle: ZelvoTheme.bodyMedium; text: card.subtitle }
class ZelvoTheme : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

    Q_PROPERTY(zv::ZelvoPalette palette READ palette NOTIFY paletteChanged FINAL)
    Q_PROPERTY(QString paletteId READ paletteId NOTIFY paletteChanged FINAL)
    Q_PROPERTY(QVariantList palettes READ palettes CONSTANT FINAL)

    Q_PROPERTY(QColor bgPrimary READ bgPrimary NOTIFY paletteChanged FINAL)
    Q_PROPERTY(QColor bgSecondary READ bgSecondary NOTIFY paletteChanged FINAL)
    Q_PROPERTY(QColor bgTertiary READ bgTertiary NOTIFY paletteChanged FINAL)
    Q_PROPERTY(QColor accent READ accent NOTIFY paletteChanged FINAL)
    Q_PROPERTY(QColor accentHover READ accentHover NOTIFY paletteChanged FINAL)
    Q_PROPERTY(QColor accentMuted READ accentMuted NOTIFY paletteChanged FINAL)
    Q_PROPERTY(QColor textPrimary READ textPrimary NOTIFY paletteChanged FINAL)
    Q_PROPERTY(QColor textSecondary READ textSecondary NOTIFY paletteChanged FINAL)
    Q_PROPERTY(QColor textTertiary READ textTertiary NOTIFY paletteChanged FINAL)
    Q_PROPERTY(QColor onAccent READ onAccent NOTIFY paletteChanged FINAL)
    Q_PROPERTY(QString backgroundImage READ backgroundImage NOTIFY paletteChanged FINAL)

    Q_PROPERTY(zv::ZelvoTextStyle displayLarge READ displayLarge NOTIFY paletteChanged FINAL)
    Q_PROPERTY(zv::ZelvoTextStyle displayMedium READ displayMedium NOTIFY paletteChanged FINAL)
    Q_PROPERTY(zv::ZelvoTextStyle displaySmall READ displaySmall NOTIFY paletteChanged FINAL)
    Q_PROPERTY(zv::ZelvoTextStyle titleLarge READ titleLarge NOTIFY paletteChanged FINAL)
    Q_PROPERTY(zv::ZelvoTextStyle titleMedium READ titleMedium NOTIFY paletteChanged FINAL)
    Q_PROPERTY(zv::ZelvoTextStyle bodyLarge READ bodyLarge NOTIFY paletteChanged FINAL)
    Q_PROPERTY(zv::ZelvoTextStyle bodyMedium READ bodyMedium NOTIFY paletteChanged FINAL)
    Q_PROPERTY(zv::ZelvoTextStyle bodySmall READ bodySmall NOTIFY paletteChanged FINAL)
    Q_PROPERTY(zv::ZelvoTextStyle labelSmall READ labelSmall NOTIFY paletteChanged FINAL)
    Q_PROPERTY(zv::ZelvoTextStyle mono READ mono NOTIFY paletteChanged FINAL)

    Q_PROPERTY(zv::ZelvoThemeData dark READ dark NOTIFY paletteChanged FINAL)

public:
    // Not default-constructible, so the engine builds it through create() and it knows its engine.
    explicit ZelvoTheme(QQmlEngine *engine, QObject *parent = nullptr);
    static ZelvoTheme *create(QQmlEngine *qmlEngine, QJSEngine *jsEngine);

    // The application theme of the active palette.
    static ZelvoThemeData dark();

    // Chooses the palette with `id` through the engine's themeChoiceProvider, so the choice
    // is remembered; an unknown id chooses the first palette.
    Q_INVOKABLE void choose(const QString &id);

    ZelvoPalette palette() const;
    QString paletteId() const;
    QVariantList palettes() const;

    QColor bgPrimary() const;
    QColor bgSecondary() const;
    QColor bgTertiary() const;
    QColor accent() const;
    QColor accentHover() const;
    QColor accentMuted() const;
    QColor textPrimary() const;
    QColor textSecondary() const;
    QColor textTertiary() const;
    QColor onAccent() const;
    QString backgroundImage() const;

    ZelvoTextStyle displayLarge() const { return ZelvoType::displayLarge(); }
    ZelvoTextStyle displayMedium() const { return ZelvoType::displayMedium(); }
    ZelvoTextStyle displaySmall() const { return ZelvoType::displaySmall(); }
    ZelvoTextStyle titleLarge() const { return ZelvoType::titleLarge(); }
    ZelvoTextStyle titleMedium() const { return ZelvoType::titleMedium(); }
    ZelvoTextStyle bodyLarge() const { return ZelvoType::bodyLarge(); }
    ZelvoTextStyle bodyMedium() const { return ZelvoType::bodyMedium(); }
    ZelvoTextStyle bodySmall() const { return ZelvoType::bodySmall(); }
    ZelvoTextStyle labelSmall() const { return ZelvoType::labelSmall(); }
    ZelvoTextStyle mono() const { return ZelvoType::mono(); }

Q_SIGNALS:
    void paletteChanged();

private:
    QPointer<QQmlEngine> m_engine;
};

} // namespace zv
