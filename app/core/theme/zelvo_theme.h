#pragma once

#include "core/theme/zelvo_palette.h"
#include "core/theme/zelvo_theme_data.h"
#include "core/theme/zelvo_type.h"

#include <QObject>
#include <QPointer>
#include <QQmlEngine>
#include <QVariantList>

#include <memory>
#include <optional>

namespace zv {

class ViewRef;

// The text scale the interface applies for a chosen UI scale: none at exactly 1.0.
std::optional<double> appliedTextScale(double uiScale);
// `style` with its size multiplied by `scale` and rounded to whole pixels.
ZelvoTextStyle scaledTextStyle(ZelvoTextStyle style, double scale);

// The theme as views see it: the active palette's colours, the text styles and the
// application theme, all announced again when the palette changes, so bindings follow a
// switch without rebuilding the views. The text styles carry the interface text scale
// (uiScaleProvider of the engine's container) whenever it differs from 1.0.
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

    Q_PROPERTY(zv::ZelvoTextStyle displayLarge READ displayLarge NOTIFY stylesChanged FINAL)
    Q_PROPERTY(zv::ZelvoTextStyle displayMedium READ displayMedium NOTIFY stylesChanged FINAL)
    Q_PROPERTY(zv::ZelvoTextStyle displaySmall READ displaySmall NOTIFY stylesChanged FINAL)
    Q_PROPERTY(zv::ZelvoTextStyle titleLarge READ titleLarge NOTIFY stylesChanged FINAL)
    Q_PROPERTY(zv::ZelvoTextStyle titleMedium READ titleMedium NOTIFY stylesChanged FINAL)
    Q_PROPERTY(zv::ZelvoTextStyle bodyLarge READ bodyLarge NOTIFY stylesChanged FINAL)
    Q_PROPERTY(zv::ZelvoTextStyle bodyMedium READ bodyMedium NOTIFY stylesChanged FINAL)
    Q_PROPERTY(zv::ZelvoTextStyle bodySmall READ bodySmall NOTIFY stylesChanged FINAL)
    Q_PROPERTY(zv::ZelvoTextStyle labelSmall READ labelSmall NOTIFY stylesChanged FINAL)
    Q_PROPERTY(zv::ZelvoTextStyle mono READ mono NOTIFY stylesChanged FINAL)

    // 1 while no text scale is applied.
    Q_PROPERTY(qreal textScale READ textScale NOTIFY stylesChanged FINAL)

    Q_PROPERTY(zv::ZelvoThemeData dark READ dark NOTIFY paletteChanged FINAL)

public:
    // Not default-constructible, so the engine builds it through create() and it knows its engine.
    explicit ZelvoTheme(QQmlEngine *engine, QObject *parent = nullptr);
    ~ZelvoTheme() override;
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

    ZelvoTextStyle displayLarge() const { return scaled(ZelvoType::displayLarge()); }
    ZelvoTextStyle displayMedium() const { return scaled(ZelvoType::displayMedium()); }
    ZelvoTextStyle displaySmall() const { return scaled(ZelvoType::displaySmall()); }
    ZelvoTextStyle titleLarge() const { return scaled(ZelvoType::titleLarge()); }
    ZelvoTextStyle titleMedium() const { return scaled(ZelvoType::titleMedium()); }
    ZelvoTextStyle bodyLarge() const { return scaled(ZelvoType::bodyLarge()); }
    ZelvoTextStyle bodyMedium() const { return scaled(ZelvoType::bodyMedium()); }
    ZelvoTextStyle bodySmall() const { return scaled(ZelvoType::bodySmall()); }
    ZelvoTextStyle labelSmall() const { return scaled(ZelvoType::labelSmall()); }
    ZelvoTextStyle mono() const { return scaled(ZelvoType::mono()); }

    qreal textScale() const { return m_textScale; }

Q_SIGNALS:
    void paletteChanged();
    // The palette or the text scale changed.
    void stylesChanged();

private:
    ZelvoTextStyle scaled(ZelvoTextStyle style) const { return m_textScale == 1 ? style : scaledTextStyle(std::move(style), m_textScale); }
    void followTextScale();
    void setTextScale(double scale);

    QPointer<QQmlEngine> m_engine;
    std::unique_ptr<ViewRef> m_scaleRef;
    double m_textScale = 1;
};

} // namespace zv
