#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <cstdint>

namespace zv {

struct PbSession;

// The summary of a whole playback: "PBDIAG <id> total played=…".
QString pbTotalLine(const PbSession &session, std::int64_t playedMs);
// "yyyyMMdd-HHmmss-<id without #>" in UTC.
QString pbReportId(const QDateTime &at, const QString &playbackId);
// The report's lines, without their "PBDIAG " tag: header, options, first information, total,
// at most 90 minute lines, events, worst and first seconds, last information.
QStringList pbReportLines(const PbSession &session, const QString &totalLine);
// What became of a submitted report, from the queue's answer.
QString pbReportStatus(int queued, int parts);

} // namespace zv
