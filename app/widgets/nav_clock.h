#pragma once

#include <QDateTime>
#include <QObject>
#include <QTimer>
#include <QtQml/qqmlregistration.h>

namespace zv {

// The top bar's clock: `now` is taken at creation and every 10 s after, for as long as this
// object (owned by the clock view) lives. UI thread only.
class NavClockState : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QDateTime now READ now NOTIFY nowChanged FINAL)
    Q_PROPERTY(QString timeText READ timeText NOTIFY nowChanged FINAL)

public:
    static constexpr int kRefreshMs = 10'000;
    // Below this window width the weekday is abbreviated.
    static constexpr int kFullWeekdayWidth = 1300;

    explicit NavClockState(QObject *parent = nullptr);

    QDateTime now() const { return m_now; }
    QString timeText() const;
    Q_INVOKABLE QString dateText(double windowWidth) const { return dateTextFor(m_now.date(), windowWidth); }

    // Always English, whatever the interface language: "Monday, 14 Dec" or "Mon, 14 Dec".
    static QString dateTextFor(const QDate &date, double windowWidth);
    // "HH:mm", or "h:mm AM/PM" with the 12-hour setting.
    static QString timeTextFor(const QTime &time, bool twentyFourHours);

    // Takes the time now, as a tick does.
    Q_INVOKABLE void refresh();

Q_SIGNALS:
    void nowChanged();

private:
    QDateTime m_now;
    QTimer m_timer;
};

} // namespace zv
