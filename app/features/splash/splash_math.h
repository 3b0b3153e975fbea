#pragma once

#include <QObject>
#include <QQmlEngine>
#include <QString>

namespace zv {

// The numbers the waiting screen draws each frame: the progress bar that creeps towards 95 %
// over the expected duration, and the pulse that travels along the five loading dots.
class SplashMath : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
public:
    static constexpr int kDotCount = 5;
    static constexpr int kDotCycleMs = 1300;
    static constexpr double kCeiling = 0.95;

    using QObject::QObject;

    // The cubic ease-out with control points (0, 0) and (0.58, 1), for t in 0..1.
    Q_INVOKABLE static double easeOut(double t);
    // The bar's fill for the animation's position t (0..1): ease-out(t) × 0.95.
    Q_INVOKABLE static double progressValue(double t);
    // The animation's position after `elapsedMs` of `expectedMs`; 1 from then on.
    Q_INVOKABLE static double progressAt(double elapsedMs, double expectedMs);
    // "65%": the fill in whole per cent.
    Q_INVOKABLE static QString percentText(double value);

    // Dot `index` (0..4) at cycle position `cycle` (0..1).
    Q_INVOKABLE static double dotPhase(double cycle, int index);
    Q_INVOKABLE static double dotPulse(double cycle, int index);
    Q_INVOKABLE static double dotScale(double cycle, int index);
    Q_INVOKABLE static double dotOpacity(double cycle, int index);
};

} // namespace zv
