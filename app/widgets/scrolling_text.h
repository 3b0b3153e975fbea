#pragma once

#include "core/async/clock_timer.h"

#include <QMetaObject>
#include <QObject>
#include <QPointer>
#include <QQmlParserStatus>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <memory>

class QQuickItem;

namespace zv {

class Clock;

// The marquee cycle of one line that does not fit its space: wait 3 s, scroll the hidden end
// into view at 60 ms a pixel (3.5 s to 30 s), hold 1.2 s, come back in 0.7 s, and again. A line
// that fits schedules nothing. Every stop raises the generation, so a step scheduled before it
// finds itself stale and ends the chain. The view reports the overflow it laid out and animates
// to `offset` over `moveMs`; the steps themselves run on the clock, so an animation that ends
// early or never ends does not stall the cycle. UI thread only.
class ScrollingTextState : public QObject, public QQmlParserStatus
{
    Q_OBJECT
    QML_ELEMENT
    Q_INTERFACES(QQmlParserStatus)
    Q_PROPERTY(QString text READ text WRITE setText NOTIFY textChanged FINAL)
    // How far the text runs past its space: the area's maximum scroll extent.
    Q_PROPERTY(qreal overflow READ overflow WRITE setOverflow NOTIFY overflowChanged FINAL)
    // Whether the view's area is laid out.
    Q_PROPERTY(bool attached READ attached WRITE setAttached NOTIFY attachedChanged FINAL)
    // The item whose window's frames the cycle waits for; without one it waits an event-loop turn.
    Q_PROPERTY(QQuickItem *view READ view WRITE setView NOTIFY viewChanged FINAL)
    // Where the text is to be, and how it gets there: 0 ms is a jump. The move is announced
    // before the offset, so an animation reads its time first.
    Q_PROPERTY(qreal offset READ offset NOTIFY offsetChanged FINAL)
    Q_PROPERTY(int moveMs READ moveMs NOTIFY moveChanged FINAL)
    Q_PROPERTY(bool easeOut READ easeOut NOTIFY moveChanged FINAL)
    Q_PROPERTY(zv::ScrollingTextState::Phase phase READ phase NOTIFY phaseChanged FINAL)
    Q_PROPERTY(bool timerPending READ timerPending NOTIFY phaseChanged FINAL)

public:
    enum class Phase { Idle, Waiting, ScrollingOut, Holding, ScrollingBack };
    Q_ENUM(Phase)

    static constexpr int kStartDelayMs = 3'000;
    static constexpr int kHoldMs = 1'200;
    static constexpr int kBackMs = 700;
    static constexpr int kMsPerPixel = 60;
    static constexpr int kShortestScrollMs = 3'500;
    static constexpr int kLongestScrollMs = 30'000;

    explicit ScrollingTextState(QObject *parent = nullptr);
    ~ScrollingTextState() override;

    // The time the scroll to the end takes for an overflow of `pixels`.
    static int scrollOutMs(qreal pixels);

    // Before the cycle starts; null is the system clock.
    void setClock(Clock *clock);

    QString text() const { return m_text; }
    void setText(const QString &text);
    qreal overflow() const { return m_overflow; }
    void setOverflow(qreal overflow);
    bool attached() const { return m_attached; }
    void setAttached(bool attached);
    QQuickItem *view() const;
    void setView(QQuickItem *view);
    qreal offset() const { return m_offset; }
    int moveMs() const { return m_moveMs; }
    bool easeOut() const { return m_easeOut; }
    Phase phase() const { return m_phase; }
    bool timerPending() const { return m_timer && m_timer->isActive(); }
    int generation() const { return m_generation; }

    void classBegin() override {}
    // The cycle's first look, after the first frame.
    void componentComplete() override;

Q_SIGNALS:
    void textChanged();
    void overflowChanged();
    void attachedChanged();
    void viewChanged();
    void offsetChanged();
    void moveChanged();
    void phaseChanged();

private:
    using Step = void (ScrollingTextState::*)(int generation);

    void maybeStart();
    void after(int generation, int delayMs, Phase waiting, Step step);
    void scrollOut(int generation);
    void holdAtEnd(int generation);
    void scrollBack(int generation);
    void waitAtStart(int generation);
    void stop();
    void moveTo(qreal offset, int ms, bool easeOut);
    void setPhase(Phase phase);
    // Runs maybeStart once the next frame is out.
    void startAfterFrame();
    bool isCurrent(int generation) const { return m_mounted && generation == m_generation; }

    QString m_text;
    qreal m_overflow = 0;
    bool m_attached = false;
    QPointer<QQuickItem> m_view;
    qreal m_offset = 0;
    int m_moveMs = 0;
    bool m_easeOut = false;
    Phase m_phase = Phase::Idle;
    bool m_mounted = false;
    int m_generation = 0;
    Clock *m_clock;
    std::unique_ptr<ClockTimer> m_timer;
    QMetaObject::Connection m_frameWait;
};

} // namespace zv
