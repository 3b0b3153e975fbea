/*
 * Holds the current time in m_now, renewed by a repeating timer, and formats it as English text.
 * Both texts are built from m_now and not from the system clock, so time and date read between two
 * ticks belong to the same moment.
 */
#include "widgets/nav_clock.h"

#include "state/preference_switches.h"

namespace zv {

NavClockState::NavClockState(QObject *parent) : QObject(parent), m_now(QDateTime::currentDateTime())
{
    m_timer.setInterval(kRefreshMs);
    connect(&m_timer, &QTimer::timeout, this, &NavClockState::refresh);
    m_timer.start();
}

void NavClockState::refresh()
{
    m_now = QDateTime::currentDateTime();
    Q_EMIT nowChanged();
}

QString NavClockState::timeText() const
{
    return timeTextFor(m_now.time(), use24HourClock());
}

QString NavClockState::timeTextFor(const QTime &time, bool twentyFourHours)
{
    if (twentyFourHours)
        return QStringLiteral("%1:%2").arg(time.hour(), 2, 10, QLatin1Char('0')).arg(time.minute(), 2, 10, QLatin1Char('0'));
    // Hours 0 and 12 both show as 12: 00:05 gives "12:05 AM", 13:05 gives "1:05 PM".
    const int h = time.hour() % 12 == 0 ? 12 : time.hour() % 12;
    return QStringLiteral("%1:%2 %3")
        .arg(h)
        .arg(time.minute(), 2, 10, QLatin1Char('0'))
        .arg(time.hour() < 12 ? QStringLiteral("AM") : QStringLiteral("PM"));
}

QString NavClockState::dateTextFor(const QDate &date, double windowWidth)
{
    static const char *const full[] = {"Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday", "Sunday"};
    static const char *const months[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                         "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    // An invalid date reports 0 for weekday and month, which would index both tables at -1.
    if (!date.isValid())
        return {};
    // Qt counts weekdays from Monday = 1, hence the shift by one.
    QString weekday = QString::fromLatin1(full[date.dayOfWeek() - 1]);
    if (windowWidth < kFullWeekdayWidth)
        weekday.truncate(3);
    return QStringLiteral("%1, %2 %3").arg(weekday).arg(date.day()).arg(QString::fromLatin1(months[date.month() - 1]));
}

} // namespace zv
