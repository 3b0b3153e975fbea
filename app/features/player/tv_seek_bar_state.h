#pragma once

#include "core/reactive/container_bound_controller.h"

#include <QtQml/qqmlregistration.h>

#include <memory>
#include <optional>

namespace zv {

class ClockTimer;

// The remote-driven seek bar of on-demand items: each nudge moves a pending target (10 s for
// the first 8 nudges, 30 s up to 16, then 60 s), and 320 ms after the last one the target is
// sought once. The sought time is then held on show until the position comes within 2 s of it
// or 1.5 s pass, so the bar does not jump back while the engine catches up. Its timers run on
// the player's clock once attached (on the system clock before); destroying it cancels them.
// UI thread only.
class TvSeekBarState : public zv::ContainerBoundController
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(double positionMs READ positionMs WRITE setPositionMs NOTIFY positionMsChanged FINAL)
    Q_PROPERTY(double durationMs READ durationMs WRITE setDurationMs NOTIFY durationMsChanged FINAL)
    // The pending target, else the held one, else the position.
    Q_PROPERTY(double shownMs READ shownMs NOTIFY shownChanged FINAL)
    // shownMs against the duration, 0..1; 0 while the duration is below 1 s.
    Q_PROPERTY(double fraction READ fraction NOTIFY shownChanged FINAL)
    Q_PROPERTY(bool pending READ pending NOTIFY shownChanged FINAL)
    // The two times of the bar: the shown one, and the length ("--:--" while unknown).
    Q_PROPERTY(QString shownText READ shownText NOTIFY shownChanged FINAL)
    Q_PROPERTY(QString durationText READ durationText NOTIFY durationMsChanged FINAL)

public:
    static constexpr int kCommitMs = 320;
    static constexpr int kHoldMs = 1'500;
    static constexpr double kCaughtUpMs = 2'000;

    explicit TvSeekBarState(QObject *parent = nullptr);
    ~TvSeekBarState() override;

    double positionMs() const { return m_positionMs; }
    void setPositionMs(double ms);
    double durationMs() const { return m_durationMs; }
    void setDurationMs(double ms);
    double shownMs() const;
    double fraction() const;
    bool pending() const { return m_pending.has_value(); }
    QString shownText() const;
    QString durationText() const;

    // Moves the target one step back (-1) or on (+1). False, with nothing done, while the
    // duration is not known: the key then goes on to others.
    Q_INVOKABLE bool nudge(int direction);

    // The step of the next nudge after `nudges` nudges of the same burst.
    static double stepMs(int nudges);

Q_SIGNALS:
    void positionMsChanged();
    void durationMsChanged();
    void shownChanged();
    void seekRequested(double ms);
    // The viewer is using the bar: the controls stay shown.
    void activity();

protected:
    void onAttached(ProviderContainer &container) override;

private:
    void commit();
    void clearHeld();

    double m_positionMs = 0;
    double m_durationMs = 0;
    std::optional<double> m_pending;
    std::optional<double> m_held;
    int m_nudges = 0;
    std::unique_ptr<ClockTimer> m_commitTimer;
    std::unique_ptr<ClockTimer> m_holdTimer;
};

} // namespace zv
