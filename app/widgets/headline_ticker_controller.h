#pragma once

#include "core/async/clock_timer.h"

#include <QFont>
#include <QList>
#include <QObject>
#include <QQmlParserStatus>
#include <QString>
#include <QStringList>
#include <QtQml/qqmlregistration.h>

#include <memory>

namespace zv {

class Clock;

// The endless crawl of a headline ticker. The view shows a blank of the viewport's width and
// then the loop text twice, and moves all of it left by `offset`; every 50 ms the offset moves
// 2.2 px on, and once the second copy stands where the first stood the offset drops back by one
// copy, so the crawl never shows a seam. The motion only moves the offset: nothing is measured
// or laid out again until the headlines, the size or the viewport change.
//
// With `reportsLeading` set, each step works out which headline stands at the left edge and
// emits `leading` once per change of that headline, the wrap from the last one to the first
// included. The timer runs from creation to destruction, whether or not there is anything to
// move. UI thread only.
class HeadlineTickerController : public QObject, public QQmlParserStatus
{
    Q_OBJECT
    QML_ELEMENT
    Q_INTERFACES(QQmlParserStatus)
    Q_PROPERTY(QStringList headlines READ headlines WRITE setHeadlines NOTIFY headlinesChanged FINAL)
    Q_PROPERTY(qreal fontSize READ fontSize WRITE setFontSize NOTIFY fontSizeChanged FINAL)
    // The interface text scale where the ticker is shown: the text is drawn and measured at
    // fontSize × textScale.
    Q_PROPERTY(qreal textScale READ textScale WRITE setTextScale NOTIFY textScaleChanged FINAL)
    // Whether the owner listens to `leading`; without it no headline is measured on its own.
    Q_PROPERTY(bool reportsLeading READ reportsLeading WRITE setReportsLeading NOTIFY reportsLeadingChanged FINAL)
    Q_PROPERTY(qreal viewportWidth READ viewportWidth WRITE setViewportWidth NOTIFY viewportWidthChanged FINAL)
    // Whether the view's crawl area is laid out.
    Q_PROPERTY(bool attached READ attached WRITE setAttached NOTIFY attachedChanged FINAL)
    // A QObject that is a zv::Clock; null is the system clock.
    Q_PROPERTY(QObject *clock READ clockObject WRITE setClockObject NOTIFY clockChanged FINAL)
    // What the view draws: the loop text in this font, the second copy loopWidth after the first.
    Q_PROPERTY(QFont font READ font NOTIFY layoutChanged FINAL)
    Q_PROPERTY(QString loopText READ loopText NOTIFY layoutChanged FINAL)
    Q_PROPERTY(qreal loopWidth READ loopWidth NOTIFY layoutChanged FINAL)
    Q_PROPERTY(QList<qreal> headlineStarts READ headlineStarts NOTIFY layoutChanged FINAL)
    Q_PROPERTY(qreal passWidth READ passWidth NOTIFY layoutChanged FINAL)
    Q_PROPERTY(qreal offset READ offset NOTIFY offsetChanged FINAL)
    // The headline last reported as leading; -1 before the first report.
    Q_PROPERTY(int leadingIndex READ leadingIndex NOTIFY leadingIndexChanged FINAL)

public:
    static constexpr int kStepMs = 50;
    static constexpr qreal kStepPx = 2.2;
    // Grow the loop text until its estimate reaches this many viewports.
    static constexpr qreal kFillViewports = 1.5;
    static constexpr qreal kCharWidthPerPx = 0.55;
    static constexpr int kWeight = 700;
    static const QString kSeparator;

    explicit HeadlineTickerController(QObject *parent = nullptr);
    ~HeadlineTickerController() override;

    // The headlines joined and ended by the separator, doubled while its estimated width
    // (characters × fontPx × 0.55) stays under 1.5 viewports. Line breaks inside a headline
    // become spaces: the crawl is one line.
    static QString loopTextFor(const QStringList &headlines, qreal fontPx, qreal viewportWidth);
    // The headline at the left edge for `offset`, or -1 while the text has not reached it (or
    // nothing was measured): the last headline whose start is at or before the point the edge
    // has reached within one pass.
    static int leadingIndexAt(qreal offset, qreal viewportWidth, const QList<qreal> &starts, qreal passWidth);

    QStringList headlines() const { return m_headlines; }
    void setHeadlines(const QStringList &headlines);
    qreal fontSize() const { return m_fontSize; }
    void setFontSize(qreal fontSize);
    qreal textScale() const { return m_textScale; }
    void setTextScale(qreal textScale);
    bool reportsLeading() const { return m_reportsLeading; }
    void setReportsLeading(bool reports);
    qreal viewportWidth() const { return m_viewportWidth; }
    void setViewportWidth(qreal width);
    bool attached() const { return m_attached; }
    void setAttached(bool attached);
    QObject *clockObject() const { return m_clockObject; }
    void setClockObject(QObject *clock);
    void setClock(Clock *clock);

    QFont font() const { return m_font; }
    QString loopText() const { return m_loopText; }
    qreal loopWidth() const { return m_loopWidth; }
    QList<qreal> headlineStarts() const { return m_starts; }
    qreal passWidth() const { return m_passWidth; }
    qreal offset() const { return m_offset; }
    int leadingIndex() const { return m_leadingIndex; }
    bool timerActive() const { return m_timer && m_timer->isActive(); }

    void classBegin() override;
    void componentComplete() override;

Q_SIGNALS:
    void headlinesChanged();
    void fontSizeChanged();
    void textScaleChanged();
    void reportsLeadingChanged();
    void viewportWidthChanged();
    void attachedChanged();
    void clockChanged();
    void layoutChanged();
    void offsetChanged();
    void leadingIndexChanged();
    void leading(int index);

private:
    void startTimer();
    void step();
    void reportLeading();
    // Measures the loop and the headlines again; held back while QML is still setting inputs.
    void relayout();

    QStringList m_headlines;
    qreal m_fontSize = 14;
    qreal m_textScale = 1;
    bool m_reportsLeading = false;
    qreal m_viewportWidth = 0;
    bool m_attached = false;
    bool m_complete = true;
    QObject *m_clockObject = nullptr;
    Clock *m_clock;
    std::unique_ptr<ClockTimer> m_timer;

    QFont m_font;
    QString m_loopText;
    qreal m_loopWidth = 0;
    QList<qreal> m_starts;
    qreal m_passWidth = 0;
    qreal m_offset = 0;
    int m_leadingIndex = -1;
};

} // namespace zv
