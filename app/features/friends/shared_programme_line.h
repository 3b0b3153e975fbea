#pragma once

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

namespace zv {

// "1m", "45m", "2h", "2h 30m": a time left as the programme line prints it; under a minute
// reads as a minute.
QString sharedTimeLeftText(qint64 seconds);

// The texts of one shared programme's line as of `now`: the times, the status after them and
// the bar. Nothing here ticks; whoever draws the line hands it the time it is drawn at. Times
// are whole seconds since the epoch. UI thread only.
class SharedProgrammeLineState : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString title READ title WRITE setTitle NOTIFY changed FINAL)
    Q_PROPERTY(double start READ start WRITE setStart NOTIFY changed FINAL)
    Q_PROPERTY(double end READ end WRITE setEnd NOTIFY changed FINAL)
    Q_PROPERTY(double now READ now WRITE setNow NOTIFY changed FINAL)
    Q_PROPERTY(bool ended READ ended NOTIFY changed FINAL)
    // "09:00 – 10:00", then "  ·  " and the status.
    Q_PROPERTY(QString timesText READ timesText NOTIFY changed FINAL)
    Q_PROPERTY(QString statusText READ statusText NOTIFY changed FINAL)
    // The bar shows only while the programme runs.
    Q_PROPERTY(bool hasProgress READ hasProgress NOTIFY changed FINAL)
    Q_PROPERTY(double progress READ progress NOTIFY changed FINAL)

public:
    explicit SharedProgrammeLineState(QObject *parent = nullptr);

    QString title() const { return m_title; }
    void setTitle(const QString &title);
    double start() const { return double(m_start); }
    void setStart(double secs);
    double end() const { return double(m_end); }
    void setEnd(double secs);
    double now() const { return double(m_now); }
    void setNow(double secs);
    // All four at once, with one change signal.
    void show(const QString &title, qint64 start, qint64 end, qint64 now);

    bool ended() const;
    QString timesText() const;
    QString statusText() const;
    bool hasProgress() const;
    double progress() const;

Q_SIGNALS:
    void changed();

private:
    QString m_title;
    qint64 m_start = 0;
    qint64 m_end = 0;
    qint64 m_now = 0;
};

} // namespace zv
