#include "core/diag/screen_trace.h"

#include <QElapsedTimer>
#include <QLoggingCategory>

#include <gtest/gtest.h>

using namespace zv;

namespace {

QStringList g_lines;

void collect(QtMsgType, const QMessageLogContext &context, const QString &message)
{
    if (qstrcmp(context.category, "zv.ui") == 0)
        g_lines.append(message);
}

} // namespace

TEST(ScreenTrace, TheStartTimeIsCountedFromTheLastParenthesisOfTheStatLine)
{
    // Fields 3 to 21 are filler; field 22 is the start time.
    const QByteArray tail = " S 1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16 17 18 987654 19 20 21\n";
    struct Case
    {
        QByteArray stat;
        std::optional<qint64> ticks;
    };
    const Case cases[] = {
        {"4242 (zelvoview)" + tail, 987654},
        // A command name may hold spaces and parentheses of its own.
        {"4242 (zv (a) b) c)" + tail, 987654},
        {"4242 (zelvoview) S 1 2 3", std::nullopt},
        {"4242 zelvoview S 1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16 17 18 987654", std::nullopt},
        {"4242 (zelvoview) S 1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16 17 18 soon 19", std::nullopt},
        {"", std::nullopt},
    };
    for (const Case &c : cases)
        EXPECT_EQ(ScreenTrace::startTicksFromStat(c.stat), c.ticks) << c.stat.constData();
}

TEST(ScreenTrace, TheTimeSinceProcessStartCoversThisProcessesLifeSoFar)
{
    QElapsedTimer sinceHere;
    sinceHere.start();
    const qint64 first = ScreenTrace::msSinceProcessStart();
    ASSERT_GE(first, 0);
    // Far less than a day, and never behind time measured inside the process.
    EXPECT_LT(first, 24LL * 3600 * 1000);
    const qint64 later = ScreenTrace::msSinceProcessStart();
    EXPECT_GE(later, first);
    // One clock tick of resolution on each end.
    EXPECT_GE(later + 20, first + sinceHere.elapsed());
}

TEST(ScreenTrace, ShownLogsTheNameAndTheFirstLineOfItsDetailOnlyWhenTheCategoryIsOn)
{
    ScreenTrace trace;
    g_lines.clear();
    const auto previous = qInstallMessageHandler(collect);
    trace.shown(QStringLiteral("splash"));
    QLoggingCategory::setFilterRules(QStringLiteral("zv.ui.info=true"));
    trace.shown(QStringLiteral("error"), QStringLiteral("ZelvoView is already open.\n\nQuit the other one."));
    trace.shown(QStringLiteral("shell"));
    QLoggingCategory::setFilterRules(QString());
    qInstallMessageHandler(previous);

    EXPECT_EQ(g_lines, (QStringList{"SCREEN error: ZelvoView is already open.", "SCREEN shell"}));
}
