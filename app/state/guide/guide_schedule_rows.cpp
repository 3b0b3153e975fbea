/*
 * Turns one channel's day of programmes into rows ready to draw. The first function decides each
 * row's marks and chip labels from the inputs alone, one row per programme in window order. The
 * second copies finished rows into maps for a variant list and decides nothing itself. The result
 * depends on the clock value passed in, so a caller has to build again for a programme to move
 * from upcoming to on air to past.
 */
#include "state/guide/guide_schedule_rows.h"

#include "state/guide/guide_days.h"
#include "state/preference_switches.h"

#include <QDateTime>
#include <QVariantMap>

namespace zv {

QList<GuideProgrammeRow> guideProgrammeRows(const GuideScheduleInputs &in)
{
    QList<GuideProgrammeRow> rows;
    rows.reserve(in.window.size());
    for (qsizetype i = 0; i < in.window.size(); ++i) {
        const EpgProgramme &p = in.window.at(i);
        GuideProgrammeRow row;
        row.time = formatClockTime(QDateTime::fromSecsSinceEpoch(p.start()).time());
        row.title = p.title();
        row.description = p.description().value_or(QString()).trimmed();
        row.current = programmeOnAir(p, in.nowSeconds);
        row.past = programmeEnded(p, in.nowSeconds);
        // A selection of -1 equals no index, so no row is selected and, through that, none has
        // chips.
        row.selected = i == in.selected;
        row.booked = in.bookedStarts.contains(p.start());
        const bool reminded = in.reminderStarts.contains(p.start());
        // A held reminder slot shows a bell only while the programme is still to come; once it is
        // on air or over, the slot may still be held but the bell is gone.
        row.bell = !row.current && !row.past && reminded;
        row.chips = row.selected && !row.past;
        // Rows without chips keep their labels and icons empty and hasChip1 false.
        if (row.chips) {
            // On air is tested first, so such a programme offers Watch whatever its reminder. For
            // an upcoming one with a bell, the label turns to Cancel reminder only when
            // reminderToggle is set; otherwise it stays Remind.
            if (row.current) {
                row.chip0Label = QStringLiteral("Watch");
                row.chip0Icon = QStringLiteral("play_arrow");
            } else if (in.reminderToggle && row.bell) {
                row.chip0Label = QStringLiteral("Cancel reminder");
                row.chip0Icon = QStringLiteral("notifications_off");
            } else {
                row.chip0Label = QStringLiteral("Remind");
                row.chip0Icon = QStringLiteral("notifications_none");
            }
            row.hasChip1 = in.canRecord;
            if (row.hasChip1) {
                // Stop needs both an on-air row and a running recording. With recordingNow true
                // but an upcoming programme selected, the booking decides instead: Record when its
                // start is not in bookedStarts, Cancel when it is.
                if (row.current && in.recordingNow) {
                    row.chip1Label = QStringLiteral("Stop");
                    row.chip1Icon = QStringLiteral("stop");
                } else if (!row.booked) {
                    row.chip1Label = QStringLiteral("Record");
                    row.chip1Icon = QStringLiteral("fiber_manual_record");
                } else {
                    row.chip1Label = QStringLiteral("Cancel");
                    row.chip1Icon = QStringLiteral("cancel");
                }
            }
        }
        rows.append(row);
    }
    return rows;
}

// The keys are spelled out by hand, so a field added to GuideProgrammeRow reaches the maps only
// once it is listed here too.
QVariantList guideProgrammeRowsVariant(const QList<GuideProgrammeRow> &rows)
{
    QVariantList out;
    out.reserve(rows.size());
    for (const GuideProgrammeRow &row : rows)
        out.append(QVariantMap{
            {QStringLiteral("time"), row.time},
            {QStringLiteral("title"), row.title},
            {QStringLiteral("description"), row.description},
            {QStringLiteral("current"), row.current},
            {QStringLiteral("past"), row.past},
            {QStringLiteral("selected"), row.selected},
            {QStringLiteral("booked"), row.booked},
            {QStringLiteral("bell"), row.bell},
            {QStringLiteral("chips"), row.chips},
            {QStringLiteral("chip0Label"), row.chip0Label},
            {QStringLiteral("chip0Icon"), row.chip0Icon},
            {QStringLiteral("hasChip1"), row.hasChip1},
            {QStringLiteral("chip1Label"), row.chip1Label},
            {QStringLiteral("chip1Icon"), row.chip1Icon},
        });
    return out;
}

} // namespace zv
