/*
 * Cuts a programme list into guide days and makes the texts that name those days. Day numbers
 * count from the `today` or `now` the caller passes in; nothing here reads the clock. Day 0 is a
 * rolling window in epoch seconds, while later days go through local calendar dates.
 */
#include "state/guide/guide_days.h"

#include "core/i18n/locale_controller.h"

#include <QLocale>
#include <QVariantMap>

namespace zv {

GuideDayBounds guideDayBounds(const QDate &today, int day)
{
    const QDate date = today.addDays(day);
    // Both ends come from the calendar instead of adding 86400 seconds, so a 23-hour day spans
    // 82800 and adjoining days neither overlap nor leave a gap.
    return {date.startOfDay().toSecsSinceEpoch(), date.addDays(1).startOfDay().toSecsSinceEpoch()};
}

QList<EpgProgramme> guideDayWindow(const QList<EpgProgramme> &programmes, int day, const QDateTime &now)
{
    QList<EpgProgramme> window;
    const qint64 nowSeconds = now.toSecsSinceEpoch();
    if (day <= 0) {
        const qint64 end = nowSeconds + guideDayZeroSeconds;
        // This is an overlap test, unlike the start-only test for later days. A programme that
        // stops exactly at now, or starts exactly at the end, is left out.
        for (const EpgProgramme &p : programmes)
            if (p.stop() > nowSeconds && p.start() < end)
                window.append(p);
        return window;
    }
    // Converted to local time first, because a UTC `now` near midnight can carry a different date.
    const GuideDayBounds bounds = guideDayBounds(now.toLocalTime().date(), day);
    for (const EpgProgramme &p : programmes)
        if (p.start() >= bounds.start && p.start() < bounds.end)
            window.append(p);
    return window;
}

QString englishDate(const QDate &date, const QString &pattern)
{
    static const QLocale english(QLocale::English);
    return english.toString(date, pattern);
}

QString guideDayTabTop(const QDate &today, int day)
{
    return day == 0 ? QStringLiteral("Today") : englishDate(today.addDays(day), QStringLiteral("ddd"));
}

QString guideDayTabBottom(const QDate &today, int day)
{
    return englishDate(today.addDays(day), QStringLiteral("d MMM"));
}

QVariantList guideDayTabs(const QDate &today)
{
    QVariantList tabs;
    for (int day = 0; day < guideDayCount; ++day)
        tabs.append(QVariantMap{{QStringLiteral("top"), guideDayTabTop(today, day)},
                                {QStringLiteral("bottom"), guideDayTabBottom(today, day)}});
    return tabs;
}

QString guideDayHeading(const QDate &today, int day)
{
    return day == 0 ? QStringLiteral("Next 24 hours") : englishDate(today.addDays(day), QStringLiteral("dddd d MMMM"));
}

QString guideDayStatus(const QDate &today, int day)
{
    return day == 0 ? QStringLiteral("Today") : englishDate(today.addDays(day), QStringLiteral("dddd d MMMM"));
}

QString catchupDayLabel(const QDate &date, const QDate &today)
{
    // Positive for past dates: 30 March seen from 31 March gives 1. A future date is negative and
    // gets the dated label.
    const qint64 days = date.daysTo(today);
    if (days == 0)
        return uiText(QStringLiteral("today"));
    if (days == 1)
        return uiText(QStringLiteral("yesterday"));
    return englishDate(date, QStringLiteral("dddd d MMM"));
}

} // namespace zv
