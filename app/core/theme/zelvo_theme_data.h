/*
 * Carries the finished application theme to QML as a plain value. ZelvoTheme::dark() fills a fresh
 * one from the active palette on every read, so nothing here tracks later palette changes. A
 * default-constructed value has usable shapes but invalid colours, since only the sizes and the
 * title flag have initial values.
 */
#pragma once

#include "core/theme/zelvo_type.h"

#include <QColor>
#include <QObject>
#include <QQmlEngine>

namespace zv {

// The application theme built from one palette: the colours and shapes that stock pieces
// (cards, chips, filled buttons, the navigation bar, input fields, progress) take when a view
// does not choose its own. Page transitions keep the engine's default on this platform, so
// there is nothing to carry for them.
struct ZelvoThemeData
{
    // The properties have no change signal of their own; QML learns of a new theme through
    // paletteChanged on ZelvoTheme.dark. A new field needs both a member and a Q_PROPERTY line to
    // be visible there.
    Q_GADGET
    QML_VALUE_TYPE(zelvoThemeData)
    Q_PROPERTY(QColor focusColor MEMBER focusColor FINAL)
    Q_PROPERTY(QColor primary MEMBER primary FINAL)
    Q_PROPERTY(QColor onPrimary MEMBER onPrimary FINAL)
    Q_PROPERTY(QColor secondary MEMBER secondary FINAL)
    Q_PROPERTY(QColor onSecondary MEMBER onSecondary FINAL)
    Q_PROPERTY(QColor error MEMBER error FINAL)
    Q_PROPERTY(QColor onError MEMBER onError FINAL)
    Q_PROPERTY(QColor surface MEMBER surface FINAL)
    Q_PROPERTY(QColor onSurface MEMBER onSurface FINAL)
    Q_PROPERTY(QColor background MEMBER background FINAL)
    Q_PROPERTY(QColor onBackground MEMBER onBackground FINAL)
    Q_PROPERTY(QColor scaffoldBackground MEMBER scaffoldBackground FINAL)
    Q_PROPERTY(QColor canvas MEMBER canvas FINAL)
    Q_PROPERTY(QColor divider MEMBER divider FINAL)
    Q_PROPERTY(QColor appBarBackground MEMBER appBarBackground FINAL)
    Q_PROPERTY(bool appBarCenterTitle MEMBER appBarCenterTitle FINAL)
    Q_PROPERTY(QColor cardColor MEMBER cardColor FINAL)
    Q_PROPERTY(qreal cardRadius MEMBER cardRadius FINAL)
    Q_PROPERTY(QColor chipBackground MEMBER chipBackground FINAL)
    Q_PROPERTY(QColor chipSelected MEMBER chipSelected FINAL)
    Q_PROPERTY(qreal chipRadius MEMBER chipRadius FINAL)
    Q_PROPERTY(zv::ZelvoTextStyle chipLabel MEMBER chipLabel FINAL)
    Q_PROPERTY(zv::ZelvoTextStyle chipSecondaryLabel MEMBER chipSecondaryLabel FINAL)
    Q_PROPERTY(QColor buttonBackground MEMBER buttonBackground FINAL)
    Q_PROPERTY(QColor buttonForeground MEMBER buttonForeground FINAL)
    Q_PROPERTY(qreal buttonMinHeight MEMBER buttonMinHeight FINAL)
    Q_PROPERTY(qreal buttonRadius MEMBER buttonRadius FINAL)
    Q_PROPERTY(zv::ZelvoTextStyle buttonText MEMBER buttonText FINAL)
    Q_PROPERTY(QColor navBackground MEMBER navBackground FINAL)
    Q_PROPERTY(QColor navIndicator MEMBER navIndicator FINAL)
    Q_PROPERTY(QColor navSelectedIcon MEMBER navSelectedIcon FINAL)
    Q_PROPERTY(QColor navUnselectedIcon MEMBER navUnselectedIcon FINAL)
    Q_PROPERTY(zv::ZelvoTextStyle navLabel MEMBER navLabel FINAL)
    Q_PROPERTY(QColor inputFill MEMBER inputFill FINAL)
    Q_PROPERTY(zv::ZelvoTextStyle inputHint MEMBER inputHint FINAL)
    Q_PROPERTY(qreal inputRadius MEMBER inputRadius FINAL)
    Q_PROPERTY(QColor inputBorder MEMBER inputBorder FINAL)
    Q_PROPERTY(QColor inputFocusedBorder MEMBER inputFocusedBorder FINAL)
    Q_PROPERTY(qreal inputFocusedBorderWidth MEMBER inputFocusedBorderWidth FINAL)
    Q_PROPERTY(QColor progress MEMBER progress FINAL)

public:
    // The palette's accent at 30 % opacity, so what lies beneath still shows.
    QColor focusColor;

    // Colours come in pairs: each `on…` colour is for content drawn over the one it names, so
    // change both together to keep the contrast.
    QColor primary;
    QColor onPrimary;
    QColor secondary;
    QColor onSecondary;
    QColor error;
    QColor onError;
    QColor surface;
    QColor onSurface;
    QColor background;
    QColor onBackground;

    // Page and canvas both take bgPrimary, while `background` above is the same dark grey in every
    // palette.
    QColor scaffoldBackground;
    QColor canvas;
    QColor divider;

    // Filled with transparent, so the page colour shows through the bar.
    QColor appBarBackground;
    bool appBarCenterTitle = false;

    QColor cardColor;
    qreal cardRadius = 8;

    QColor chipBackground;
    QColor chipSelected;
    qreal chipRadius = 4;
    ZelvoTextStyle chipLabel;
    // chipLabel recoloured with onAccent, the partner of the accent colour that chipSelected
    // holds.
    ZelvoTextStyle chipSecondaryLabel;

    QColor buttonBackground;
    QColor buttonForeground;
    qreal buttonMinHeight = 48;
    // Half of buttonMinHeight, so a button of minimum height has fully rounded ends; a change to
    // one calls for the other.
    qreal buttonRadius = 24;
    ZelvoTextStyle buttonText;

    QColor navBackground;
    QColor navIndicator;
    QColor navSelectedIcon;
    QColor navUnselectedIcon;
    ZelvoTextStyle navLabel;

    QColor inputFill;
    ZelvoTextStyle inputHint;
    qreal inputRadius = 8;
    QColor inputBorder;
    QColor inputFocusedBorder;
    // The width applies to the focused border; the plain border has only a colour here.
    qreal inputFocusedBorderWidth = 2;

    QColor progress;

    // Compares every field, unlike ZelvoPalette, whose equality looks at the id alone.
    friend bool operator==(const ZelvoThemeData &, const ZelvoThemeData &) = default;
};

} // namespace zv
