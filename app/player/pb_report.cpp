/*
 * Turns the data collected in one playback session into text: a one-line total, the ordered lines
 * of a report, and numbered parts of limited size. The session is only read here. The total line
 * is built first and handed to pbReportLines, which sets it among the session's stored lines;
 * pbChunkReport then packs a list of lines under the given report id. Stored lines carry a tag for
 * stdout, which is stripped as they enter the report.
 */
#include "player/pb_report.h"

#include "player/pb_recorder_session.h"
#include "player/playback_diag.h"
#include "player/playback_diag_recorder.h"

#include <QTimeZone>

#include <algorithm>

namespace zv {

namespace {

// Counted in QString characters, not bytes, as line lengths plus one newline each. The heading of
// a part is not included, so a finished part is somewhat longer.
constexpr int kReportPartBudget = 3'736;
constexpr int kReportMaxParts = 12;
constexpr int kReportMaxMinuteLines = 90;

QString reportUntagged(const QString &line)
{
    static const QString tag = QStringLiteral("PBDIAG ");
    return line.startsWith(tag) ? line.mid(tag.size()) : line;
}

QString reportCount(const std::optional<std::int64_t> &value)
{
    return value ? QString::number(*value) : QStringLiteral("-");
}

// Gives the change over the playback, so a counter that did not start at zero does no harm: first
// 5 and latest 12 print "7". If either was never read, the result is "-", which keeps unknown
// apart from no change.
QString reportDifference(const std::optional<std::int64_t> &first, const std::optional<std::int64_t> &latest)
{
    return first && latest ? QString::number(*latest - *first) : QStringLiteral("-");
}

} // namespace

QString pbTotalLine(const PbSession &s, std::int64_t playedMs)
{
    QStringList letters;
    for (const auto &[letter, count] : s.actionCounts)
        letters.append(letter + QString::number(count));
    QStringList verdicts;
    for (const auto &[base, count] : s.verdictCounts)
        verdicts.append(base + u':' + QString::number(count));
    QString rd = QStringLiteral("-");
    // Without any read there is no mean to divide out, and "-" stays. Four reads summing to 6.0
    // with a maximum of 3.0 from the helper print "1.5/3.0h".
    if (s.readCount > 0)
        rd = QString::number(s.readSum / s.readCount, 'f', 1) + u'/' + QString::number(s.readMax, 'f', 1)
            + (s.readSource == QLatin1String("helper") ? u'h' : u'm');

    // Each arg() call fills the lowest-numbered markers still left, so arguments must keep the
    // order of the numbers; the call with seven strings takes %3 to %9. Times are cut to whole
    // seconds: 1999 ms prints as 1.
    return QStringLiteral("PBDIAG %1 total played=%2s %3 drops=%4 ddrops=%5 vdel=%6 mist=%7 sk=%8 rd=%9 stopped=%10s "
                          "verdicts=%11 events=%12")
        .arg(s.id)
        .arg(playedMs / 1000)
        .arg(s.total.body(), reportDifference(s.firstDrops, s.latestDrops),
             reportDifference(s.firstDecoderDrops, s.latestDecoderDrops), reportCount(s.delayedFrames),
             reportCount(s.mistimedFrames), letters.isEmpty() ? QStringLiteral("-") : letters.join(u','), rd)
        .arg(s.stoppedTotal / 1000)
        .arg(verdicts.isEmpty() ? QStringLiteral("-") : verdicts.join(u','))
        .arg(s.events);
}

QString pbReportId(const QDateTime &at, const QString &playbackId)
{
    const QString id = playbackId.startsWith(u'#') ? playbackId.mid(1) : playbackId;
    return at.toTimeZone(QTimeZone::utc()).toString(QStringLiteral("yyyyMMdd-HHmmss")) + u'-' + id;
}

QStringList pbReportLines(const PbSession &s, const QString &totalLine)
{
    QStringList lines;
    lines.append(reportUntagged(s.headerLine));
    if (s.optionLine)
        lines.append(reportUntagged(*s.optionLine));
    if (s.firstInfoLine)
        lines.append(reportUntagged(*s.firstInfoLine));
    lines.append(reportUntagged(totalLine));

    // However long the playback, the minutes fit in 90 lines.
    const qsizetype n = s.minutes.size();
    // Rounds up: 200 minutes give (200 + 89) / 90 = 3 minutes per line, so 67 lines, the last one
    // covering only two minutes.
    const qsizetype group = std::max<qsizetype>(1, (n + kReportMaxMinuteLines - 1) / kReportMaxMinuteLines);
    for (qsizetype i = 0; i < n; i += group) {
        const qsizetype last = std::min(n, i + group) - 1;
        PbAgg merged(s.minutes.at(i).key);
        for (qsizetype j = i; j <= last; ++j)
            merged.merge(s.minutes.at(j));
        QString minutes = QString::number(s.minutes.at(i).key);
        // A group of several minutes is labelled by its first and last key, such as "0-2"; a
        // single minute keeps its plain number.
        if (s.minutes.at(last).key != s.minutes.at(i).key)
            minutes += u'-' + QString::number(s.minutes.at(last).key);
        lines.append(QStringLiteral("%1 m %2 %3").arg(s.id, minutes, merged.body()));
    }

    lines.append(s.firstEvents);
    if (s.eventsLeftOut > 0)
        lines.append(QStringLiteral("%1 e … %2 more events on stdout …").arg(s.id).arg(s.eventsLeftOut));
    lines.append(s.lastEvents);

    QStringList worstLines;
    if (!s.worst.isEmpty()) {
        // Sorted as a copy, because the session is const and its own list need not be in time
        // order.
        QList<PbWorstSecond> byTime = s.worst;
        std::stable_sort(byTime.begin(), byTime.end(), [](const PbWorstSecond &a, const PbWorstSecond &b) { return a.t < b.t; });
        lines.append(QStringLiteral("%1 worst seconds:").arg(s.id));
        for (const PbWorstSecond &w : std::as_const(byTime)) {
            // Kept with its tag, since the first seconds below are compared in their stored form;
            // a second in both lists is then printed only once.
            worstLines.append(w.line);
            lines.append(reportUntagged(w.line));
        }
    }
    QStringList firsts;
    for (const QString &line : s.firstSeconds)
        if (!worstLines.contains(line))
            firsts.append(reportUntagged(line));
    if (!firsts.isEmpty()) {
        lines.append(QStringLiteral("%1 first seconds:").arg(s.id));
        lines.append(firsts);
    }

    if (s.lastInfoLine && s.lastInfoLine != s.firstInfoLine)
        lines.append(reportUntagged(*s.lastInfoLine));
    return lines;
}

QString pbReportStatus(int queued, int parts)
{
    switch (queued) {
    case -1:
        return QStringLiteral("not sent (this mode never uploads)");
    case -2:
        return QStringLiteral("not sent (%1 already this run)").arg(PlaybackDiag::kReportsPerRun);
    case 0:
        return QStringLiteral("not queued (crash-log queue full or unavailable)");
    default:
        return QStringLiteral("queued %1/%2 parts").arg(queued).arg(parts);
    }
}

QStringList pbChunkReport(const QStringList &lines, const QString &reportId)
{
    QList<QStringList> parts;
    QList<int> sizes;
    int leftOut = 0;
    for (const QString &original : lines) {
        if (leftOut > 0) {
            // Once a line is left out, so are the later ones: the report keeps its order.
            ++leftOut;
            continue;
        }
        // A cut line has 3,735 characters and the ellipsis, and costs 3,737 with its newline. That
        // is over the budget, but a new part takes its first line without a size check, so the
        // line still gets a part of its own.
        const QString line = original.size() > kReportPartBudget ? original.left(kReportPartBudget - 1) + u'…' : original;
        const int cost = int(line.size()) + 1;
        // With 3,700 used, a line of 40 characters costs 41 and would reach 3,741, so it opens a
        // new part.
        if (parts.isEmpty() || (!parts.last().isEmpty() && sizes.last() + cost > kReportPartBudget)) {
            if (parts.size() == kReportMaxParts) {
                ++leftOut;
                continue;
            }
            parts.append(QStringList());
            sizes.append(0);
        }
        parts.last().append(line);
        sizes.last() += cost;
    }

    if (leftOut > 0) {
        // Built anew on each call, because the count in it rises as lines are taken out below.
        // Lines are left out only once all parts exist, so parts.last() is valid here.
        auto note = [&] { return QStringLiteral("report-cut lines=%1 (the rest is on stdout)").arg(leftOut); };
        while (!parts.last().isEmpty() && sizes.last() + int(note().size()) + 1 > kReportPartBudget) {
            sizes.last() -= int(parts.last().takeLast().size()) + 1;
            ++leftOut;
        }
        parts.last().append(note());
    }

    QStringList out;
    const int total = int(parts.size());
    // Headings come last because each one names the total. The lines are appended after the final
    // arg(), so a "%1" inside them is left alone.
    for (int k = 0; k < total; ++k)
        out.append(QStringLiteral("PBDIAG-REPORT %1 part %2/%3\n").arg(reportId).arg(k + 1).arg(total) + parts.at(k).join(u'\n'));
    return out;
}

} // namespace zv
