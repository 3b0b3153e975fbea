#pragma once

#include "core/theme/zelvo_palette.h"

#include <QList>
#include <QObject>

namespace zv {

// Tells QML singletons and other long-lived views that the active palette was replaced.
class ZelvoColorsSignals : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;

Q_SIGNALS:
    void activeChanged();
};

// The built-in palettes and the one that is active for the whole process. Views read the
// active palette when they build; the palette changes only at start-up (loadThemeChoice) and
// through ThemeChoiceNotifier::set. UI thread only.
class ZelvoColors
{
public:
    ZelvoColors() = delete;

    // The 40 palettes in the order of the theme picker; the first is the default.
    static const QList<ZelvoPalette> &palettes();
    // The palette whose id is exactly `id` (case matters), else the first one.
    static const ZelvoPalette &byId(const QString &id);

    static const ZelvoPalette &active();
    // Replaces the active palette; changes() tells who listens when the id differs.
    static void setActive(const ZelvoPalette &palette);
    static ZelvoColorsSignals &changes();

    static QColor bgPrimary() { return active().bgPrimary; }
    static QColor bgSecondary() { return active().bgSecondary; }
    static QColor bgTertiary() { return active().bgTertiary; }
    static QColor accent() { return active().accent; }
    static QColor accentHover() { return active().accentHover; }
    static QColor accentMuted() { return active().accentMuted; }
    static QColor textPrimary() { return active().textPrimary; }
    static QColor textSecondary() { return active().textSecondary; }
    static QColor textTertiary() { return active().textTertiary; }
    static QColor onAccent() { return active().onAccent; }
};

} // namespace zv
