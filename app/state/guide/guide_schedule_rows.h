#pragma once

#include "data/models/epg_entry.h"

#include <QList>
#include <QSet>
#include <QString>
#include <QVariantList>

namespace zv {

// The rows of a guide's schedule column for one channel and day, as every guide host draws
// them: times, marks, and the two chips of the selected programme. Pure: the host gathers the
// marks and the selection.

struct GuideScheduleInputs
{
    QList<EpgProgramme> window; // the day window, in order
    qint64 nowSeconds = 0;
    int selected = -1;   // the selected row, -1: none (the pane does not have the keys)
    int actionIndex = 0; // the focused chip
    QSet<qint64> bookedStarts;   // starts (epoch seconds) of programmes with a booking on this channel
    QSet<qint64> reminderStarts; // starts of programmes whose reminder slot is held
    bool recordingNow = false;   // the channel records now
    bool canRecord = false;
    // The first chip of a programme with a reminder clears it rather than offering one.
    bool reminderToggle = false;
};

struct GuideProgrammeRow
{
    QString time;
    QString title;
    QString description; // trimmed
    bool current = false;
    bool past = false;
    bool selected = false;
    bool booked = false; // the red dot
    bool bell = false;   // an upcoming programme with a reminder
    // Chips: only on the selected row of a programme that has not ended.
    bool chips = false;
    QString chip0Label;
    QString chip0Icon;
    bool hasChip1 = false;
    QString chip1Label;
    QString chip1Icon;
    bool operator==(const GuideProgrammeRow &) const = default;
};

QList<GuideProgrammeRow> guideProgrammeRows(const GuideScheduleInputs &inputs);
// One map per row with the fields above by name.
QVariantList guideProgrammeRowsVariant(const QList<GuideProgrammeRow> &rows);

} // namespace zv
