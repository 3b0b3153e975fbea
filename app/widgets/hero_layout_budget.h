#pragma once

#include <QObject>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

namespace zv {

// The geometry of the wide hero's copy block. The block is built from fixed-height slots, so it
// keeps one height whatever an item holds and the buttons never jump between slides; a short
// billboard scales it down as a whole. Plain arithmetic, no state.

// Compact: the window (not the billboard) is less than 500 px high.
bool heroIsCompact(double windowHeight);

struct HeroSlotHeights
{
    double subtitle = 0;
    int descriptionLines = 0;
    double progress = 0;
    double description = 0;
};

// The description takes over the room of an absent subtitle or progress row; the compact block
// always reserves both rows and shows no description.
HeroSlotHeights heroSlotHeights(bool compact, bool hasSubtitle, bool hasProgress);
double heroBlockHeight(bool compact, const HeroSlotHeights &heights);
// Left, right, top and bottom insets of the block inside the billboard.
double heroLeftInset(bool compact);
double heroRightInset(bool compact);
double heroTopInset(bool compact);
double heroBottomInset(bool compact);
// The billboard height less the vertical insets: what the block is scaled into.
double heroAvailableHeight(double billboardHeight, bool compact);
// Down to 0.2, never up.
double heroBlockScale(double availableHeight, double blockHeight);
// The block's width: the billboard less its side insets, within 240..1600.
double heroMaxTextWidth(double billboardWidth, bool compact);
// The poster card's width beside the block: 2:3 of the billboard height less its insets.
double heroPosterWidth(double billboardHeight);
// The text column beside the poster card, in the block's unscaled units, within 240..maxWidth.
double heroTextBudget(double posterWidth, double scale, double billboardWidth, double leftInset, double maxWidth);
// One button of a row of `count` live actions: the row's share, within 132..160 (96..132 compact).
double heroLiveActionWidth(int count, bool compact, double maxWidth);
double heroLiveActionGap(bool compact);

// The same functions for the QML views.
class HeroLayout : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
public:
    using QObject::QObject;

    Q_INVOKABLE static bool isCompact(double windowHeight) { return heroIsCompact(windowHeight); }
    // subtitle, descriptionLines, progress, description, block (the block height).
    Q_INVOKABLE static QVariantMap slotHeights(bool compact, bool hasSubtitle, bool hasProgress);
    Q_INVOKABLE static double blockScale(double availableHeight, double blockHeight) { return heroBlockScale(availableHeight, blockHeight); }
    Q_INVOKABLE static double maxTextWidth(double billboardWidth, bool compact) { return heroMaxTextWidth(billboardWidth, compact); }
    Q_INVOKABLE static double posterWidth(double billboardHeight) { return heroPosterWidth(billboardHeight); }
    Q_INVOKABLE static double textBudget(double posterWidth, double scale, double billboardWidth, double leftInset, double maxWidth)
    {
        return heroTextBudget(posterWidth, scale, billboardWidth, leftInset, maxWidth);
    }
    Q_INVOKABLE static double liveActionWidth(int count, bool compact, double maxWidth) { return heroLiveActionWidth(count, compact, maxWidth); }
};

} // namespace zv
