#pragma once

#include "player/pb_pos_tracker.h"
#include "player/pb_second.h"

#include <QList>
#include <QString>

#include <cstdint>

namespace zv {

struct PbSession;

// Spreads the span [from, to] over the records by overlap; the first record's interval is open
// towards the past and the last one's towards the future.
void pbSpread(QList<PbSecond> &records, std::int64_t from, std::int64_t to, std::int64_t PbPosCounts::*field);
// Counts each finding on the first record ending at or after it (else the last) and spreads
// stops and holds over the records.
void pbAttribute(QList<PbSecond> &pending, const QList<PbPosFinding> &findings);
// How bad a second was, for the worst seconds of the report.
std::int64_t pbScore(const PbSecond &second);
// Adds a printed record to the playback's sums, verdict counts, worst and first seconds.
void pbTally(PbSession &session, const PbSecond &second, const QString &line);

} // namespace zv
