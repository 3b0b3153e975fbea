/*
 * Checks how a programme list is cut into guide days and how days are labelled in the guide and in
 * catch-up. Each case holds a Berlin time zone object from its first statement, because the helper
 * times are built as local times and would otherwise depend on the machine. "Now" and "today" are
 * passed in as arguments, so no result hangs on the real clock. Programmes are compared by title,
 * which checks both selection and order.
 */
#include "state/guide/guide_days.h"

#include "core/i18n/locale_controller.h"
#include "support/env_override.h"

#include <gtest/gtest.h>

namespace zv {
namespace {

EpgProgramme programmeAt(const QDateTime &start, const QDateTime &stop, const QString &title)
{
    EpgProgrammeFields fields;
    fields.title = title;
    fields.start = start.toSecsSinceEpoch();
    fields.stop = stop.toSecsSinceEpoch();
    return EpgProgramme(fields);
}

QStringList titles(const QList<EpgProgramme> &programmes)
{
    QStringList out;
    for (const EpgProgramme &p : programmes)
        out.append(p.title());
    return out;
}

QDateTime local(int year, int month, int day, int hour, int minute)
{
    return QDateTime(QDate(year, month, day), QTime(hour, minute));
}

TEST(GuideDays, DayZeroIsTheNext24HoursAndLaterDaysHoldWhatStartsInThem)
{
    const test::LocalTimeZone berlin("Europe/Berlin");
    const QDateTime now = local(2024, 5, 14, 23, 0);
    // With now at 23:00 on 14 May, day 0 runs to 23:00 on 15 May. A programme stopping exactly at
    // 23:00 is out, one already running is in, and one starting exactly 24 hours later is out.
    const QList<EpgProgramme> guide{
        programmeAt(local(2024, 5, 14, 22, 0), local(2024, 5, 14, 23, 0), QStringLiteral("ended now")),
        programmeAt(local(2024, 5, 14, 22, 30), local(2024, 5, 14, 23, 30), QStringLiteral("on air")),
        programmeAt(local(2024, 5, 14, 23, 30), local(2024, 5, 15, 0, 30), QStringLiteral("over midnight")),
        programmeAt(local(2024, 5, 15, 0, 0), local(2024, 5, 15, 1, 0), QStringLiteral("midnight")),
        programmeAt(local(2024, 5, 15, 22, 59), local(2024, 5, 15, 23, 59), QStringLiteral("tomorrow late")),
        programmeAt(local(2024, 5, 15, 23, 0), local(2024, 5, 15, 23, 59), QStringLiteral("a day from now")),
    };
    EXPECT_EQ(titles(guideDayWindow(guide, 0, now)),
              (QStringList{"on air", "over midnight", "midnight", "tomorrow late"}));
    // Day 1 is the whole of 15 May and goes by start time, so "over midnight" is missing although
    // it runs until 00:30. Days 0 and 1 overlap: "midnight" and "tomorrow late" are in both.
    EXPECT_EQ(titles(guideDayWindow(guide, 1, now)), (QStringList{"midnight", "tomorrow late", "a day from now"}));
}

// On 31 March 2024 Berlin's clocks go forward: that Sunday has 23 hours.
TEST(GuideDays, DaysAreCalendarDaysAcrossTheClockChange)
{
    const test::LocalTimeZone berlin("Europe/Berlin");
    // Chosen so that adding 24 hours goes wrong: 23:30 on Saturday plus 24 hours is 00:30 on
    // Monday, which would skip Sunday altogether.
    const QDateTime now = local(2024, 3, 30, 23, 30);
    const QDate today = now.date();
    EXPECT_EQ(guideDayTabTop(today, 0), QStringLiteral("Today"));
    EXPECT_EQ(guideDayTabTop(today, 1), QStringLiteral("Sun"));
    EXPECT_EQ(guideDayTabBottom(today, 1), QStringLiteral("31 Mar"));
    EXPECT_EQ(guideDayHeading(today, 2), QStringLiteral("Monday 1 April"));
    EXPECT_EQ(guideDayStatus(today, 0), QStringLiteral("Today"));
    EXPECT_EQ(guideDayBounds(today, 1).end - guideDayBounds(today, 1).start, 23 * 3600);

    // A fixed 24-hour Sunday would end at 01:00 on Monday and wrongly take in "Monday early",
    // which starts at 00:30.
    const QList<EpgProgramme> guide{
        programmeAt(local(2024, 3, 31, 23, 0), local(2024, 4, 1, 0, 0), QStringLiteral("Sunday late")),
        programmeAt(local(2024, 4, 1, 0, 30), local(2024, 4, 1, 1, 30), QStringLiteral("Monday early")),
    };
    EXPECT_EQ(titles(guideDayWindow(guide, 1, now)), QStringList{"Sunday late"});
    EXPECT_EQ(titles(guideDayWindow(guide, 2, now)), QStringList{"Monday early"});
}

TEST(GuideDays, NamesStayEnglishWhateverTheLanguage)
{
    const test::LocalTimeZone berlin("Europe/Berlin");
    // The locale controller is shared by the whole process, so the language found here is put back
    // at the end. The checks are non-fatal, so a failing one still reaches that line.
    const QString before = LocaleController::instance().language();
    const QDate monday(2024, 4, 1);
    for (const QString &language : {QStringLiteral("en"), QStringLiteral("de")}) {
        SCOPED_TRACE(language.toStdString());
        LocaleController::instance().setLanguage(language);
        // The words for today and yesterday follow the language, so they are compared with the
        // translated text; weekday and month names are compared with fixed English.
        EXPECT_EQ(catchupDayLabel(QDate(2024, 3, 31), monday), uiText(QStringLiteral("yesterday")));
        EXPECT_EQ(catchupDayLabel(QDate(2024, 3, 30), monday), QStringLiteral("Saturday 30 Mar"));
        EXPECT_EQ(catchupDayLabel(monday, monday), uiText(QStringLiteral("today")));
        EXPECT_EQ(guideDayTabTop(QDate(2024, 3, 30), 1), QStringLiteral("Sun"));
        EXPECT_EQ(guideDayHeading(QDate(2024, 3, 30), 1), QStringLiteral("Sunday 31 March"));
    }
    LocaleController::instance().setLanguage(QStringLiteral("en"));
    EXPECT_EQ(catchupDayLabel(QDate(2024, 3, 31), monday), QStringLiteral("Yesterday"));
    LocaleController::instance().setLanguage(before);
}

} // namespace
} // namespace zv
