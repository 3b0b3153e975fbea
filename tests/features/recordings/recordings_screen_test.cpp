// The recordings screen's rules: its clocks, storage banner, retention lines, sub-lines, the
// focus after a stop, the bookings it shows and the row model's keyed updates.

#include "features/recordings/recordings_screen_controller.h"

#include <QAbstractItemModelTester>
#include <QDateTime>
#include <QSignalSpy>

#include <gtest/gtest.h>

namespace zv::test::recordings_screen_test {

// Labels are cut down to whole seconds and a negative time reads as zero. Under an hour the form
// is mm:ss; from 3600 s on an hour field without a leading zero comes in front. It is not folded
// into days, so 30 hours reads 30:00:00. Traced: 10 * 3600 + 61 s is 10 h, 1 min and 1 s, so
// "10:01:01".
TEST(RecordingsScreenClock, ElapsedLabels)
{
    struct Case
    {
        qint64 ms;
        const char *label;
    };
    const Case cases[] = {
        {0, "00:00"},
        {-5'000, "00:00"},
        {59'999, "00:59"},
        {(59 * 60 + 59) * 1000LL, "59:59"},
        {(59 * 60 + 59) * 1000LL + 999, "59:59"},
        {3600 * 1000LL, "1:00:00"},
        {(3600 + 5) * 1000LL, "1:00:05"},
        {(10 * 3600 + 61) * 1000LL, "10:01:01"},
        {(30 * 3600) * 1000LL, "30:00:00"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(recordingElapsedLabel(c.ms), QString::fromUtf8(c.label)) << c.ms;
}

// The change from Low to Room sits at exactly 3'221'225'472 bytes (3 × 2^30); one byte less is Low
// though the minutes shown are the same. The minutes fit 1'125'000 bytes a second after
// 629'145'600 bytes are held back when the target's second member is false: 2'592'079'872 /
// 1'125'000 is 2304 s, so 38min. With true nothing is held back: 2863 s, so 47min.
TEST(RecordingsScreenBanner, FreeBytesChooseTheBoxAndItsTexts)
{
    using Kind = RecordingStorageBanner::Kind;
    struct Case
    {
        // No target and a target with zero free bytes must give the same banner, so a caller need
        // not tell the two apart.
        std::optional<ScheduleTarget> target;
        Kind kind;
        const char *title;
        // Compared as a prefix, so the wording after it can change without touching this table;
        // the title and the icon are compared whole.
        const char *bodyStart;
        const char *icon;
    };
    const Case cases[] = {
        {ScheduleTarget{3'221'225'472, false}, Kind::Room, "About 38min of recording left",
         "Recordings are saved on this computer in the ZelvoView folder in your Videos folder", "storage"},
        {ScheduleTarget{3'221'225'472, true}, Kind::Room, "About 47min of recording left", "Recordings are saved", "usb"},
        {ScheduleTarget{3'221'225'471, false}, Kind::Low, "Storage is filling up",
         "About 38min of recording left (3.0 GB free on this computer). Delete a few", "sd_card_alert"},
        {ScheduleTarget{2'000'000'000, false}, Kind::Low, "Storage is filling up",
         "About 20min of recording left (1.9 GB free on this computer)", "sd_card_alert"},
        // Under a minute of room: the full body, with the free bytes in MB.
        {ScheduleTarget{629'145'600 + 60'000'000, false}, Kind::Low, "Storage is filling up",
         "There is no room left to record (657 MB free on this computer).", "sd_card_alert"},
        {ScheduleTarget{500'000'000'000, false}, Kind::Room, "About 123h of recording left", "Recordings are saved", "storage"},
        {ScheduleTarget{0, true}, Kind::NoSpace, "", "Not enough space to record on this computer.", "warning"},
        {std::nullopt, Kind::NoSpace, "", "Not enough space to record on this computer.", "warning"},
    };
    for (const Case &c : cases) {
        const RecordingStorageBanner banner = recordingStorageBanner(c.target);
        // Names the row in a failure message; a row without a target has no byte count to print.
        const QString at = c.target ? QString::number(c.target->freeBytes) : QStringLiteral("none");
        EXPECT_EQ(banner.kind, c.kind) << qPrintable(at);
        EXPECT_EQ(banner.title, QString::fromUtf8(c.title)) << qPrintable(at);
        EXPECT_TRUE(banner.body.startsWith(QString::fromUtf8(c.bodyStart))) << qPrintable(at) << " " << qPrintable(banner.body);
        EXPECT_EQ(banner.icon, QString::fromLatin1(c.icon)) << qPrintable(at);
        // The bodies are filled in from templates, so a percent sign left in the text would mean
        // that a placeholder such as %1 was not replaced.
        EXPECT_FALSE(banner.body.contains(u'%')) << qPrintable(banner.body);
    }
}

// Room is told in whole minutes up to 119 and in whole hours from 7200 s on, both cut down: 3 h 59
// min reads "3h", so the label does not promise more than there is.
TEST(RecordingsScreenBanner, CapacityAndFreeLabels)
{
    EXPECT_EQ(recordingCapacityLabel(95 * 60 + 59), QStringLiteral("95min"));
    EXPECT_EQ(recordingCapacityLabel(119 * 60 + 59), QStringLiteral("119min"));
    EXPECT_EQ(recordingCapacityLabel(120 * 60), QStringLiteral("2h"));
    EXPECT_EQ(recordingCapacityLabel(3 * 3600 + 59 * 60), QStringLiteral("3h"));
    EXPECT_EQ(recordingCapacityLabel(59), QStringLiteral("0min"));
    // Free space turns to GB at exactly 2^30 bytes, with one decimal. One byte below, the MB form
    // rounds up to 1024 and not down to 1023. 2'576'980'378 / 2^30 gives 2.4, and 641'728'512 is
    // 612 × 2^20.
    EXPECT_EQ(recordingFreeLabel(1'073'741'824), QStringLiteral("1.0 GB"));
    EXPECT_EQ(recordingFreeLabel(1'073'741'823), QStringLiteral("1024 MB"));
    EXPECT_EQ(recordingFreeLabel(2'576'980'378), QStringLiteral("2.4 GB"));
    EXPECT_EQ(recordingFreeLabel(641'728'512), QStringLiteral("612 MB"));
}

// The rows fit a limit of ten days with a begun day counted whole: at 8 days 23 hours, 25 hours
// are left, which reads as 2 days. Amber starts at 2 days left; 3 and 4 stay muted. A kept file of
// the same age as the first row shows no countdown at all.
TEST(RecordingsScreenRows, RetentionLinesAndTheirColours)
{
    const QDateTime now(QDate(2026, 3, 20), QTime(12, 0));
    struct Case
    {
        qint64 ageMinutes;
        bool kept;
        const char *text;
        QRgb color; // 0: the palette's muted text
    };
    const Case cases[] = {
        {(8 * 24 + 23) * 60, false, "Deletes in 2 days", kRecordingAmber},
        {(6 * 24 + 12) * 60, false, "Deletes in 4 days", 0},
        {(7 * 24 + 1) * 60, false, "Deletes in 3 days", 0},
        {(9 * 24 + 1) * 60, false, "Deletes in 1 days", kRecordingAmber},
        {(8 * 24 + 23) * 60, true, "Kept", kRecordingKeptGreen},
    };
    for (const Case &c : cases) {
        // The age is taken off in real seconds and the result is handed over in UTC, while now is
        // local time, so the days must be worked out from the instants and not from the clock
        // fields.
        const QDateTime modified = now.addSecs(-c.ageMinutes * 60).toUTC();
        const RecordingRetention line = recordingRetention(c.kept, daysUntilAutoDelete(modified, now.toMSecsSinceEpoch()));
        EXPECT_EQ(line.text, QString::fromUtf8(c.text)) << c.ageMinutes;
        // Zero in the table stands for an invalid QColor, which leaves the choice of the muted
        // colour to the palette.
        EXPECT_EQ(line.color, c.color ? QColor::fromRgba(c.color) : QColor()) << c.ageMinutes;
    }
}

TEST(RecordingsScreenRows, SubLinesAndDetails)
{
    const qint64 now = QDateTime(QDate(2026, 3, 20), QTime(21, 10)).toMSecsSinceEpoch();
    ScheduledRecording running;
    running.startMs = now - 10 * 60'000;
    running.durationMs = 90 * 60'000;
    // The length shown is the whole booked length, not what is left: ten minutes in, a 90-minute
    // booking still reads 1h 30m.
    EXPECT_EQ(scheduledRecordingSubLine(running, now), QStringLiteral("Recording now · 1h 30m"));
    ScheduledRecording later = running;
    later.startMs = QDateTime(QDate(2026, 3, 21), QTime(6, 5)).toMSecsSinceEpoch();
    later.durationMs = 45 * 60'000;
    EXPECT_EQ(scheduledRecordingSubLine(later, now), QStringLiteral("21-03-26 · 06:05 · 45m"));
    // The end is not part of the window.
    ScheduledRecording ended = running;
    // Start plus length is now exactly, the first moment outside the window.
    ended.startMs = now - ended.durationMs;
    EXPECT_FALSE(scheduledRecordingSubLine(ended, now).startsWith(QStringLiteral("Recording now")));

    EXPECT_EQ(activeRecordingSubLine(QStringLiteral("59:59")), QStringLiteral("Recording now · 59:59"));
    EXPECT_EQ(activeRecordingSubLine(std::nullopt), QStringLiteral("Recording now"));

    // The file was last changed at 22:00 UTC but its name says 2107. The details line must show
    // 21:07, so the stamp is read from the name. The size is 1.5 × 2^30 bytes.
    const Recording file{QStringLiteral("/v/News_2025-03-05_2107.ts"), QStringLiteral("News_2025-03-05_2107"), 1'610'612'736,
                         QDateTime(QDate(2025, 3, 5), QTime(22, 0), Qt::UTC)};
    // With no known length the part is left out together with its separator, so no empty gap stays
    // between the dots.
    EXPECT_EQ(recordingDetailsLine(file.stamp(), std::nullopt, file.sizeLabel()), QStringLiteral("05-03-25 · 21:07 · 1.5 GB"));
    EXPECT_EQ(recordingDetailsLine(file.stamp(), QStringLiteral("42m 07s"), file.sizeLabel()), QStringLiteral("05-03-25 · 21:07 · 42m 07s · 1.5 GB"));
}

// The list passed in still holds the stopped banner. The one after it takes over the focus, and
// the one before it if it was last: from 1, 2, 3 stopping 2 gives 3, and stopping 3 gives 2. An
// empty answer means that no banner is left and the focus goes to the first row.
TEST(RecordingsScreenFocus, AfterAStopTheBannerThatMovedUpOrTheFirstRow)
{
    struct Case
    {
        QList<qint64> shown;
        qint64 stopped;
        std::optional<qint64> next;
    };
    const Case cases[] = {
        {{1, 2}, 1, 2},
        {{1, 2}, 2, 1},
        {{1, 2, 3}, 2, 3},
        {{1, 2, 3}, 3, 2},
        {{1}, 1, std::nullopt},
        // Stopped from a list that no longer shows it: the first banner left.
        {{4, 5}, 9, 4},
    };
    for (const Case &c : cases)
        EXPECT_EQ(stopFocusTarget(c.shown, c.stopped), c.next) << c.stopped;
}

TEST(RecordingsScreenRows, ARecordNowThatIsAlsoBookedShowsOnceAndFilesPlayAsFilms)
{
    QList<ScheduledRecording> bookings(3);
    bookings[0].id = 10;
    bookings[1].id = 11;
    bookings[2].id = 12;
    ActiveRecording active;
    active.id = 11;
    // The match is by id: booking 11 is running and already has its banner, so it is dropped, and
    // the others keep their order.
    const QList<ScheduledRecording> rows = scheduledRowsOf(bookings, {active});
    ASSERT_EQ(rows.size(), 2);
    EXPECT_EQ(rows.at(0).id, 10);
    EXPECT_EQ(rows.at(1).id, 12);

    // The name holds both a printf mark and a Qt placeholder. If it went through a formatting call
    // on its way to the title, the text would come out changed.
    const Recording file{QStringLiteral("/v/100%s %1.ts"), QStringLiteral("100%s %1"), 1, QDateTime::currentDateTimeUtc()};
    const Playable playable = recordingPlayable(file);
    EXPECT_EQ(playable.kind, PlayKind::vod);
    // The plain path is passed on, with no scheme put in front and no escaping of the percent
    // sign.
    EXPECT_EQ(playable.url, file.path);
    EXPECT_EQ(playable.title, QStringLiteral("100%s %1"));
    EXPECT_FALSE(playable.isNetwork());
    EXPECT_EQ(playable.startAt.count(), 0);
    EXPECT_FALSE(playable.isAdult);
    EXPECT_TRUE(playable.subtitles.isEmpty());
    EXPECT_TRUE(playable.headers.isEmpty());
}

// A change of texts keeps the rows (and their delegates); rows that went or came are removed or
// inserted alone; only a new order resets.
TEST(RecordingsScreenRows, KeyedUpdatesKeepTheRowsThatStay)
{
    // The role names are given in column order and map to Qt::UserRole onwards; the first one is
    // the key by which sync matches old rows to new ones.
    RecordingsScreenRows rows({"key", "text"});
    // Checks the model's signals against its contents during each sync and aborts on a mismatch,
    // such as a row count that changes without its begin and end calls.
    QAbstractItemModelTester tester(&rows, QAbstractItemModelTester::FailureReportingMode::Fatal);
    QSignalSpy resets(&rows, &QAbstractItemModel::modelReset);
    QSignalSpy removed(&rows, &QAbstractItemModel::rowsRemoved);
    QSignalSpy inserted(&rows, &QAbstractItemModel::rowsInserted);
    QSignalSpy changed(&rows, &QAbstractItemModel::dataChanged);
    const auto texts = [&] {
        QStringList out;
        for (int i = 0; i < rows.rowCount(); ++i)
            out.append(rows.data(rows.index(i), Qt::UserRole).toString() + u'=' + rows.data(rows.index(i), Qt::UserRole + 1).toString());
        return out;
    };

    rows.sync({{1, "a"}, {2, "b"}, {3, "c"}});
    // Rows are inserted one at a time, so three neighbouring rows give three signals and not one.
    EXPECT_EQ(inserted.size(), 3);
    rows.sync({{1, "a"}, {2, "b2"}, {3, "c"}});
    EXPECT_EQ(changed.size(), 1);
    // The first argument of dataChanged is the top left index: row 1, the one whose text became
    // "b2".
    EXPECT_EQ(changed.at(0).at(0).toModelIndex().row(), 1);
    rows.sync({{1, "a"}, {3, "c"}});
    EXPECT_EQ(removed.size(), 1);
    rows.sync({{0, "z"}, {1, "a"}, {3, "c"}, {4, "d"}});
    // The spies add up over the whole test: three rows from the first sync, plus one put in front
    // and one at the end.
    EXPECT_EQ(inserted.size(), 5);
    EXPECT_EQ(resets.size(), 0);
    EXPECT_EQ(texts(), (QStringList{"0=z", "1=a", "3=c", "4=d"}));
    EXPECT_EQ(rows.indexOfKey(3), 2);
    EXPECT_EQ(rows.indexOfKey(9), -1);

    // Keys 1 and 3 have changed places, which removals and insertions alone do not express here,
    // so the model resets once.
    rows.sync({{3, "c"}, {1, "a"}});
    EXPECT_EQ(resets.size(), 1);
    EXPECT_EQ(texts(), (QStringList{"3=c", "1=a"}));
    rows.sync({});
    EXPECT_EQ(rows.count(), 0);
}

} // namespace zv::test::recordings_screen_test
