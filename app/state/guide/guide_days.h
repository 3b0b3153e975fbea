#pragma once

#include "data/models/epg_entry.h"

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QVariantList>

namespace zv {

// How every guide cuts a channel's schedule into days and names them. Days are local calendar
// days (a DST day has 23 or 25 hours); day 0 is the next 24 hours from now. Weekday and month
// names are English whatever the interface language.

inline constexpr int guideDayCount = 7;
inline constexpr qint64 guideDayZeroSeconds = 86'400;

// Epoch seconds where calendar day `day` (today + day) begins and where the next one begins.
struct GuideDayBounds
{
    qint64 start = 0;
    qint64 end = 0;
    bool operator==(const GuideDayBounds &) const = default;
};
GuideDayBounds guideDayBounds(const QDate &today, int day);

// The programmes of guide day `day` (0..6), in their input order. Day 0: those that stop after
// now and start before now + 24 h, so the one on air comes first. Day n: those that start within
// calendar day today + n; a programme belongs to the day it began in.
QList<EpgProgramme> guideDayWindow(const QList<EpgProgramme> &programmes, int day, const QDateTime &now);

// On air: start <= now < stop (epoch seconds).
inline bool programmeOnAir(const EpgProgramme &p, qint64 nowSeconds) { return p.start() <= nowSeconds && nowSeconds < p.stop(); }
// Over: it stopped before now.
inline bool programmeEnded(const EpgProgramme &p, qint64 nowSeconds) { return p.stop() < nowSeconds; }

// Dates in English by pattern ("ddd", "d MMM", "dddd d MMMM" …).
QString englishDate(const QDate &date, const QString &pattern);

// A day tab: "Today" or the short weekday ("Sun") over the day and short month ("31 Mar").
QString guideDayTabTop(const QDate &today, int day);
QString guideDayTabBottom(const QDate &today, int day);
// The seven tabs from `today` as {top, bottom} maps, for the views.
QVariantList guideDayTabs(const QDate &today);
// The schedule column's heading: "Next 24 hours" for day 0, else "Sunday 31 March".
QString guideDayHeading(const QDate &today, int day);
// The status after a day change: "Today" for day 0, else "Sunday 31 March".
QString guideDayStatus(const QDate &today, int day);

// The catch-up list's day heading of a programme that started on `date`: the translated
// "today" or "yesterday", else "Saturday 30 Mar" in English.
QString catchupDayLabel(const QDate &date, const QDate &today);

} // namespace zv
