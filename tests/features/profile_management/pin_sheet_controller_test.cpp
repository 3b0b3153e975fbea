/*
 * Checks the PIN sheet's controller together with the lockout records and the stored PINs, on a
 * clock the tests move. A test opens a sheet, enters PINs through enter(), which waits for the
 * asynchronous check, and then reads the message, the lock and the record. The record belongs to
 * the profile and not to the sheet, so two sheets on one profile share the count and the lock. It
 * is also kept in the preferences, from which a new container reads it back.
 */
#include "features/profile_management/pin_sheet_controller.h"

#include "state/parental/parental_fixture.h"

#include "data/repositories/pin_hash.h"

#include <QElapsedTimer>
#include <QSignalSpy>
#include <QTimer>

namespace zv::test {
namespace {

// The first lock lasts 30 s, but the text starts one lower and reads 1s when 28 s have passed.
const QString kLockTwentyNine = QStringLiteral("Too many attempts. Try again in 29s.");

class PinSheetTest : public ParentalScopeTest
{
protected:
    // Each call builds a new controller on the shared container, with the profile set before
    // attach(), so a test can look at one record through several sheets.
    std::unique_ptr<PinSheetController> open(const QString &profileId = QStringLiteral("default"))
    {
        auto sheet = std::make_unique<PinSheetController>();
        sheet->setProfileId(profileId);
        sheet->attach(c());
        return sheet;
    }
    // Types `pin`, presses Unlock and waits for the check.
    void enter(PinSheetController &sheet, const QString &pin)
    {
        sheet.setPin(pin);
        sheet.verify();
        // A failed ASSERT leaves only this helper, not the calling test. When verify() starts no
        // check, busy() is already false and the wait ends at once.
        ASSERT_TRUE(waitUntil([&] { return !sheet.busy(); })) << pin.toStdString();
    }
    PinLockoutState record(const QString &profileId = QStringLiteral("default"))
    {
        return c().read(pinLockoutProvider.notifier()).stateFor(profileId);
    }
    void lockOut(PinSheetController &sheet)
    {
        // Three failures make a lock, so this expects a profile that is not locked and has no
        // failures yet.
        for (int i = 0; i < 3; ++i)
            enter(sheet, QStringLiteral("1111"));
        ASSERT_TRUE(sheet.locked());
    }
};

TEST_F(PinSheetTest, ThreeWrongPinsLockTheProfileAndTheLockCountsDown)
{
    auto sheet = open();
    EXPECT_TRUE(sheet->inputEnabled());
    enter(*sheet, QStringLiteral("1111"));
    EXPECT_EQ(sheet->message(), QStringLiteral("Incorrect PIN. 2 attempts left."));
    EXPECT_TRUE(sheet->pin().isEmpty());
    enter(*sheet, QStringLiteral("2222"));
    EXPECT_EQ(sheet->message(), QStringLiteral("Incorrect PIN. 1 attempt left."));
    enter(*sheet, QStringLiteral("3333"));
    EXPECT_EQ(sheet->message(), kLockTwentyNine);
    EXPECT_TRUE(sheet->locked());
    EXPECT_FALSE(sheet->inputEnabled());

    // Locked: even the right PIN is not checked.
    sheet->setPin(ProfileRepository::defaultPin());
    sheet->verify();
    // Read without waiting: a check that had started would make the sheet busy as soon as verify()
    // returned, as the cancel test below relies on.
    EXPECT_FALSE(sheet->busy());
    EXPECT_EQ(record().failures, 3);

    QStringList shown;
    for (int s = 1; s <= 28; ++s) {
        advanceSeconds(1);
        shown << sheet->message();
    }
    EXPECT_EQ(shown.first(), QStringLiteral("Too many attempts. Try again in 28s."));
    EXPECT_EQ(shown.last(), QStringLiteral("Too many attempts. Try again in 1s."));
    EXPECT_EQ(shown.size(), 28);

    // A sheet opened meanwhile shows the lock at once, with what is left of it.
    auto reopened = open();
    EXPECT_EQ(reopened->message(), QStringLiteral("Too many attempts. Try again in 1s."));
    EXPECT_FALSE(reopened->inputEnabled());

    // 28 + 2 = 30 s, the whole lock. Both sheets open up, since both follow the same record.
    advanceSeconds(2);
    EXPECT_TRUE(sheet->message().isEmpty());
    EXPECT_FALSE(sheet->locked());
    EXPECT_TRUE(sheet->inputEnabled());
    EXPECT_TRUE(reopened->inputEnabled());

    // Run out: the next wrong PIN counts as the first again.
    enter(*sheet, QStringLiteral("4444"));
    EXPECT_EQ(sheet->message(), QStringLiteral("Incorrect PIN. 2 attempts left."));
}

TEST_F(PinSheetTest, ACorrectPinClearsTheCountAndShortEntriesCountNothing)
{
    auto sheet = open();
    // Letters, the blank and the dash are dropped, and the 5 is cut off as a fifth digit.
    sheet->setPin(QStringLiteral("1a2 b34-5"));
    EXPECT_EQ(sheet->pin(), QStringLiteral("1234"));

    enter(*sheet, QStringLiteral("1111"));
    enter(*sheet, QStringLiteral("2222"));
    // Three digits are refused without counting; a counted failure here would be the third and
    // lock the profile.
    enter(*sheet, QStringLiteral("123"));
    EXPECT_EQ(sheet->message(), QStringLiteral("Enter 4 digits."));
    EXPECT_EQ(record().failures, 2);

    QSignalSpy finished(sheet.get(), &PinSheetController::finished);
    sheet->setPin(ProfileRepository::defaultPin());
    sheet->verify();
    ASSERT_TRUE(waitUntil([&] { return finished.size() == 1; }));
    EXPECT_TRUE(finished.first().first().toBool());
    // Success puts the record back to its default state, so the next wrong PIN has two attempts
    // left again.
    EXPECT_EQ(record(), PinLockoutState());

    auto next = open();
    enter(*next, QStringLiteral("1111"));
    EXPECT_EQ(next->message(), QStringLiteral("Incorrect PIN. 2 attempts left."));
    // Another profile's record is its own.
    auto other = open(QStringLiteral("ghost"));
    EXPECT_TRUE(other->inputEnabled());
    // The default PIN is wrong for this profile, and the two attempts left show that the failure
    // just counted for "default" is not carried over.
    enter(*other, ProfileRepository::defaultPin());
    EXPECT_EQ(other->message(), QStringLiteral("Incorrect PIN. 2 attempts left."));
}

TEST_F(PinSheetTest, CancelDuringACheckAnswersFalseAndTheLateAnswerChangesNothing)
{
    ProfileRepository profiles(db());
    runTask(profiles.setPin(QStringLiteral("default"), QStringLiteral("4321")));
    auto sheet = open();
    QSignalSpy finished(sheet.get(), &PinSheetController::finished);
    sheet->setPin(QStringLiteral("1111"));
    sheet->verify();
    ASSERT_TRUE(sheet->busy());
    sheet->cancel();
    // Checked with no wait in between: cancel() itself sends the answer and does not leave it to
    // the running check.
    ASSERT_EQ(finished.size(), 1);
    EXPECT_FALSE(finished.first().first().toBool());
    // Real time for the abandoned check to finish. Its wrong PIN must bring neither a second
    // finished signal nor a failure in the record.
    spin(1000);
    EXPECT_EQ(finished.size(), 1);
    EXPECT_EQ(record(), PinLockoutState());
    EXPECT_TRUE(sheet->message().isEmpty());

    // The stored PIN is the one that counts now.
    auto again = open();
    QSignalSpy verified(again.get(), &PinSheetController::finished);
    enter(*again, ProfileRepository::defaultPin());
    EXPECT_EQ(again->message(), QStringLiteral("Incorrect PIN. 2 attempts left."));
    again->setPin(QStringLiteral("4321"));
    again->verify();
    ASSERT_TRUE(waitUntil([&] { return verified.size() == 1; }));
    EXPECT_TRUE(verified.first().first().toBool());
}

TEST_F(PinSheetTest, TheHashIsComparedOffTheUiThread)
{
    ProfileRepository profiles(db());
    runTask(profiles.setPin(QStringLiteral("default"), QStringLiteral("4321")));
    // The stored value is read back so that the timing below measures a comparison against the
    // same hash the sheet has to check.
    const std::optional<QString> stored = runTask(db().profileById(QStringLiteral("default")))->parentalPin;
    QElapsedTimer timer;
    QList<qint64> times;
    for (int i = 0; i < 5; ++i) {
        timer.restart();
        ASSERT_FALSE(PinHash::verify(stored, QStringLiteral("1111")));
        times << timer.elapsed();
    }
    std::sort(times.begin(), times.end());
    // The median of five runs, so that one unusually slow or quick run does not set the measure.
    const qint64 hashMs = times[2];
    // Below 12 ms the allowed gap would drop under 9 ms, too close to the ordinary jitter of an
    // event loop.
    if (hashMs < 12)
        GTEST_SKIP() << "one hash takes " << hashMs << " ms here: too fast to see a blocked loop";

    // The UI loop keeps turning while the sheet waits: no gap as long as one hash.
    auto sheet = open();
    qint64 longestGap = 0;
    qint64 last = 0;
    QTimer ticker;
    ticker.setInterval(1);
    QObject::connect(&ticker, &QTimer::timeout, [&] {
        const qint64 now = timer.elapsed();
        // Zero means no tick yet, so the first tick only sets the starting point.
        if (last)
            longestGap = std::max(longestGap, now - last);
        last = now;
    });
    ticker.start();
    // Restarted after the ticker, which is harmless: no tick can arrive before enter() runs the
    // event loop, so all ticks count from this zero.
    timer.restart();
    enter(*sheet, QStringLiteral("1111"));
    ticker.stop();
    EXPECT_EQ(sheet->message(), QStringLiteral("Incorrect PIN. 2 attempts left."));
    // A hash on this thread would stop the ticker for its whole length: with a 40 ms hash the gap
    // would reach 40 ms, while the limit is 30.
    EXPECT_LT(longestGap, hashMs * 3 / 4) << "hash " << hashMs << " ms";
}

TEST_F(PinSheetTest, ALockOutOutlivesTheContainerAndTheNextLockLastsAMinute)
{
    {
        auto sheet = open();
        lockOut(*sheet);
    }
    // The order matters: the sheet is already gone, the container goes before the store is
    // replaced, and the flush comes before a new store opens the same file.
    m_container->dispose();
    m_container.reset();
    m_prefs->flush();
    spin(300);
    m_prefs = std::make_unique<PreferencesStore>(m_dir.filePath(QStringLiteral("prefs.json")));
    m_container = makeContainer();

    auto sheet = open();
    // Still the full lock, because the test's clock has not moved during the restart.
    EXPECT_EQ(sheet->message(), kLockTwentyNine);
    EXPECT_FALSE(sheet->inputEnabled());
    advanceSeconds(30);
    EXPECT_TRUE(sheet->inputEnabled());
    lockOut(*sheet);
    EXPECT_EQ(sheet->message(), QStringLiteral("Too many attempts. Try again in 59s."));

    // Later locks grow to an hour and stay there; a success forgets them all.
    PinLockoutNotifier &records = c().read(pinLockoutProvider.notifier());
    QList<qint64> lengths;
    for (int lock = 0; lock < 4; ++lock) {
        // An hour is the longest lock, so this step outlasts whichever lock came before and the
        // three failures below count afresh.
        m_clock.advanceMs(3'600'000);
        for (int i = 0; i < 2; ++i)
            records.recordFailure(QStringLiteral("default"));
        ASSERT_TRUE(records.recordFailure(QStringLiteral("default")));
        lengths << (records.stateFor(QStringLiteral("default")).lockedUntilMs - m_clock.nowMs()) / 1000;
    }
    // The 30 s and one-minute locks came earlier in this test, so these are the third to sixth: 5,
    // 15 and 60 minutes, then 60 again.
    EXPECT_EQ(lengths, (QList<qint64>{300, 900, 3600, 3600}));
    records.recordSuccess(QStringLiteral("default"));
    EXPECT_FALSE(m_prefs->contains(PinLockoutNotifier::kPrefix + QStringLiteral("default")));
    m_clock.advanceMs(3'600'000);
    records.recordFailure(QStringLiteral("default"));
    records.recordFailure(QStringLiteral("default"));
    records.recordFailure(QStringLiteral("default"));
    // Back to the first length: success also forgot how many locks there had been, not just the
    // failures.
    EXPECT_EQ((records.stateFor(QStringLiteral("default")).lockedUntilMs - m_clock.nowMs()) / 1000, 30);
}

} // namespace
} // namespace zv::test
