/*
 * Checks how a recorded playback session becomes report text: findings are spread over one-second
 * records, records are tallied into the session, and the session is written as lines that are then
 * packed into parts of limited size. The functions are called directly on sessions and records
 * built by hand, so each test sets only the fields it looks at. Several expected texts are
 * compared in full, so a change of wording, order or rounding in the report shows up here.
 */
#include "player/pb_recorder_periods.h"
#include "player/pb_recorder_session.h"
#include "player/pb_report.h"
#include "player/playback_diag_recorder.h"

#include <QTimeZone>

#include <gtest/gtest.h>

namespace zv {
namespace {

// The smallest session the tests need. The header carries the PBDIAG tag because report lines are
// expected to lose it.
PbSession reportSession()
{
    PbSession s;
    s.id = QStringLiteral("#2.1");
    s.headerLine = QStringLiteral("PBDIAG #2.1 h app=0.1.0");
    return s;
}

// Builds the one-second record that ends at endMs: 11'000 gives the period 10'000 to 11'000, t =
// 11 and pos = 11.0. Findings are matched against these period bounds.
PbSecond periodEnding(std::int64_t endMs)
{
    PbSecond r;
    r.periodStart = endMs - 1000;
    r.periodEnd = endMs;
    r.t = endMs / 1000;
    r.pos = double(endMs) / 1000.0;
    return r;
}

QStringList linesStartingWith(const QStringList &lines, const QString &prefix)
{
    QStringList found;
    for (const QString &line : lines)
        if (line.startsWith(prefix))
            found.append(line);
    return found;
}

TEST(PbReportLines, MinuteSumsAreMergedIntoAtMostNinetyLines)
{
    PbSession one = reportSession();
    // A minute without any seconds still gets its line, and a single minute is written as one
    // number and not as a range.
    one.minutes.append(PbAgg(0));
    EXPECT_EQ(linesStartingWith(pbReportLines(one, QStringLiteral("PBDIAG #2.1 total")), QStringLiteral("#2.1 m ")).size(), 1);
    EXPECT_TRUE(pbReportLines(one, {}).join(u'\n').contains(QLatin1String("#2.1 m 0 secs=0 ")));

    PbSession many = reportSession();
    // 200 minutes do not fit into 90 lines, and pairs would still make 100, so three go on each
    // line: 66 full lines of 180 s and a last one with the two minutes left over, 120 s.
    for (int minute = 0; minute < 200; ++minute) {
        PbAgg agg(minute);
        agg.secs = 60;
        many.minutes.append(agg);
    }
    const QStringList minutes = linesStartingWith(pbReportLines(many, {}), QStringLiteral("#2.1 m "));
    ASSERT_EQ(minutes.size(), 67);
    EXPECT_TRUE(minutes.first().startsWith(QLatin1String("#2.1 m 0-2 secs=180 ")));
    EXPECT_TRUE(minutes.at(65).startsWith(QLatin1String("#2.1 m 195-197 secs=180 ")));
    EXPECT_TRUE(minutes.last().startsWith(QLatin1String("#2.1 m 198-199 secs=120 ")));
}

TEST(PbReportLines, KeptLinesInTheirOrderWithoutTheirTag)
{
    PbSession s = reportSession();
    s.optionLine = QStringLiteral("PBDIAG #2.1 o rdsrc=main");
    s.firstInfoLine = QStringLiteral("PBDIAG #2.1 i t=1 hwdec=no");
    s.lastInfoLine = QStringLiteral("PBDIAG #2.1 i t=70 hwdec=vaapi");
    // Event lines are stored without the tag, unlike the others, and must come out unchanged.
    s.firstEvents = {QStringLiteral("#2.1 e t=0.000 open")};
    s.lastEvents = {QStringLiteral("#2.1 e t=90.000 seek")};
    s.eventsLeftOut = 7;
    // This second is both among the worst and among the first. It is printed once, under the worst
    // seconds.
    const QString both = QStringLiteral("PBDIAG #2.1 s t=5 both");
    // Stored with the higher score first, but the report lists them by time, so t=5 comes before
    // t=9.
    s.worst = {{QStringLiteral("PBDIAG #2.1 s t=9 late"), 900, 9000}, {both, 300, 5000}};
    s.firstSeconds = {QStringLiteral("PBDIAG #2.1 s t=4 first"), both};

    // The last info line closes the report, away from the first one, and the note on the 7 events
    // left out stands between the first and the last events.
    EXPECT_EQ(pbReportLines(s, QStringLiteral("PBDIAG #2.1 total played=90s")),
              (QStringList{QStringLiteral("#2.1 h app=0.1.0"), QStringLiteral("#2.1 o rdsrc=main"),
                           QStringLiteral("#2.1 i t=1 hwdec=no"), QStringLiteral("#2.1 total played=90s"),
                           QStringLiteral("#2.1 e t=0.000 open"), QStringLiteral("#2.1 e … 7 more events on stdout …"),
                           QStringLiteral("#2.1 e t=90.000 seek"), QStringLiteral("#2.1 worst seconds:"),
                           QStringLiteral("#2.1 s t=5 both"), QStringLiteral("#2.1 s t=9 late"),
                           QStringLiteral("#2.1 first seconds:"), QStringLiteral("#2.1 s t=4 first"),
                           QStringLiteral("#2.1 i t=70 hwdec=vaapi")}));
}

TEST(PbChunkReport, LongLinesAreCutAndPartsHeaded)
{
    // A part holds 3736 characters after its heading. The long line is cut to 3735 and an
    // ellipsis, which fills the first part and pushes the short line into the second.
    const QStringList parts = pbChunkReport({QString(5000, u'x'), QStringLiteral("after")}, QStringLiteral("r1"));
    ASSERT_EQ(parts.size(), 2);
    const QStringList first = parts.first().split(u'\n');
    EXPECT_EQ(first.first(), QStringLiteral("PBDIAG-REPORT r1 part 1/2"));
    EXPECT_EQ(first.at(1), QString(3735, u'x') + u'…');
    EXPECT_EQ(parts.last(), QStringLiteral("PBDIAG-REPORT r1 part 2/2\nafter"));
}

TEST(PbChunkReport, ABigReportKeepsTwelvePartsAndSaysHowManyLinesItLost)
{
    // Two lines of 1,867 characters and their breaks fill a part exactly: 26 lines make 13.
    QStringList lines;
    for (int i = 0; i < 26; ++i)
        lines.append(QString(1867, QChar(u'a' + i)));
    const QStringList parts = pbChunkReport(lines, QStringLiteral("r2"));
    ASSERT_EQ(parts.size(), 12);
    // Measures only the text after the heading line, since the heading does not count towards the
    // limit.
    for (const QString &part : parts)
        EXPECT_LE(part.size() - part.indexOf(u'\n') - 1, 3736);
    // Two lines did not fit and one more made room for the note.
    const QStringList last = parts.last().split(u'\n');
    EXPECT_EQ(last.first(), QStringLiteral("PBDIAG-REPORT r2 part 12/12"));
    ASSERT_EQ(last.size(), 3);
    // Part 12 would hold the lines with index 22 and 23. The second one gave way to the note,
    // which therefore counts 3 lines: 23, 24 and 25.
    EXPECT_EQ(last.at(1), QString(1867, QChar(u'a' + 22)));
    EXPECT_EQ(last.at(2), QStringLiteral("report-cut lines=3 (the rest is on stdout)"));
}

TEST(PbReport, StatusTextsAndId)
{
    // The first argument is the number of parts queued or, when negative, the reason why nothing
    // was sent. The second is the number of parts in the report and shows only in the last form.
    EXPECT_EQ(pbReportStatus(-1, 4), QStringLiteral("not sent (this mode never uploads)"));
    EXPECT_EQ(pbReportStatus(-2, 4), QStringLiteral("not sent (3 already this run)"));
    EXPECT_EQ(pbReportStatus(0, 4), QStringLiteral("not queued (crash-log queue full or unavailable)"));
    EXPECT_EQ(pbReportStatus(3, 4), QStringLiteral("queued 3/4 parts"));
    // Single-digit fields show that each is padded with a zero. The session id loses its # sign.
    const QDateTime at(QDate(2026, 3, 7), QTime(4, 5, 6), QTimeZone::utc());
    EXPECT_EQ(pbReportId(at, QStringLiteral("#12.3")), QStringLiteral("20260307-040506-12.3"));
}

TEST(PbTotalLine, MissingValuesPrintAsDashes)
{
    PbSession s = reportSession();
    s.events = 4;
    // Durations are cut to whole seconds, not rounded: 3'999 ms prints as 3s and 19'900 ms as 19s.
    s.stoppedTotal = 3'999;
    EXPECT_EQ(pbTotalLine(s, 19'900), QStringLiteral("PBDIAG #2.1 total played=19s ") + s.total.body()
                                          + QStringLiteral(" drops=- ddrops=- vdel=- mist=- sk=- rd=- stopped=3s verdicts=- events=4"));
    // Drops are the latest value less the first, 9 - 2 = 7. The decoder's drops have no values yet
    // and keep their dash.
    s.firstDrops = 2;
    s.latestDrops = 9;
    s.actionCounts = {{u'O', 1}, {u'A', 2}};
    s.verdictCounts = {{QStringLiteral("OK"), 5}, {QStringLiteral("STOP"), 1}};
    // The mean is 3.0 / 2 = 1.5, followed by the maximum. The source "helper" adds the h.
    s.readSum = 3.0;
    s.readCount = 2;
    s.readMax = 2.0;
    s.readSource = QStringLiteral("helper");
    const QString line = pbTotalLine(s, 0);
    EXPECT_TRUE(line.contains(QLatin1String(" drops=7 ddrops=- ")));
    EXPECT_TRUE(line.contains(QLatin1String(" sk=O1,A2 rd=1.5/2.0h ")));
    EXPECT_TRUE(line.contains(QLatin1String(" verdicts=OK:5,STOP:1 ")));
}

TEST(PbAttribute, AStopIsSpreadOverTheRecordsItCrossesAndCountedOnItsLast)
{
    // The records cover 10'000 to 13'000 without a gap. The stop from 10'200 to 12'700 gives them
    // 800, 1'000 and 700 ms, which add up to its 2'500.
    QList<PbSecond> pending{periodEnding(11'000), periodEnding(12'000), periodEnding(13'000)};
    pbAttribute(pending, {PbPosFinding{PbFind::stop, 10'200, 12'700, 2'500, true}, PbPosFinding{PbFind::back, 9'000, 9'000, 120, false},
                          PbPosFinding{PbFind::skip, 20'000, 20'000, 900, false}});
    EXPECT_EQ(pending.at(0).counts.stopMs, 800);
    EXPECT_EQ(pending.at(1).counts.stopMs, 1'000);
    EXPECT_EQ(pending.at(2).counts.stopMs, 700);
    EXPECT_EQ(pending.at(2).counts.stops, 1);
    EXPECT_EQ(pending.at(2).counts.maxStop, 2'500);
    EXPECT_EQ(pending.at(2).counts.noAudioStops, 1);
    // The stop itself is counted once, on the record it ends in, so that sums over the records do
    // not count it again.
    EXPECT_EQ(pending.at(0).counts.stops + pending.at(1).counts.stops, 0);
    // Before the first record counts on the first, after the last on the last.
    EXPECT_EQ(pending.at(0).counts.backs, 1);
    EXPECT_EQ(pending.at(0).counts.maxBack, 120);
    EXPECT_EQ(pending.at(2).counts.forwards, 1);

    QList<PbSecond> edges{periodEnding(11'000), periodEnding(12'000)};
    // Time outside the records is not lost. The 500 ms before the first go to the first, 500 +
    // 1'000, and the 1'000 ms after the last go to the last, 1'000 + 1'000.
    pbAttribute(edges, {PbPosFinding{PbFind::vhold, 9'500, 13'000, 3'500, false}});
    EXPECT_EQ(edges.at(0).counts.vholdMs, 1'500);
    EXPECT_EQ(edges.at(1).counts.vholdMs, 2'000);
    EXPECT_EQ(edges.at(1).counts.vholds, 1);
}

TEST(PbTally, TheTwentyFirstWorstSecondOfEqualScoreIsDropped)
{
    PbSession s = reportSession();
    // One pause each gives all 21 records the same score. The list holds 20, and among equals the
    // earlier ones stay.
    for (int i = 1; i <= 21; ++i) {
        PbSecond r = periodEnding(i * 1000);
        r.pauses = 1;
        pbTally(s, r, QStringLiteral("line %1 => OK+PAUSE").arg(i));
    }
    ASSERT_EQ(s.worst.size(), 20);
    EXPECT_EQ(s.worst.last().line, QStringLiteral("line 20 => OK+PAUSE"));

    // A 400 ms stop outscores a pause, so this record goes to the front although it came last, and
    // the list stays at 20.
    PbSecond worse = periodEnding(30'000);
    worse.counts.stopMs = 400;
    pbTally(s, worse, QStringLiteral("worse => STOP"));
    EXPECT_EQ(s.worst.first().line, QStringLiteral("worse => STOP"));
    EXPECT_EQ(s.worst.size(), 20);
    // Verdicts are counted by their base alone: OK+PAUSE counts as OK.
    EXPECT_EQ(s.verdictCounts, (QList<QPair<QString, int>>{{QStringLiteral("OK"), 21}, {QStringLiteral("STOP"), 1}}));
    EXPECT_EQ(s.total.secs, 22);
    EXPECT_EQ(s.minutes.size(), 1);
    EXPECT_TRUE(s.firstSeconds.isEmpty()); // none came after a first frame
}

} // namespace
} // namespace zv
