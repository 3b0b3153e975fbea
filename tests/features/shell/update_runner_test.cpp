/*
 * Takes the update runner from run() through the room check, the permission check and the progress
 * dialog to its failure state, and on to Retry and Later. The first two tests use the installer
 * the platform provides; the others replace single functions of it to reach branches it never
 * takes. Evidence comes from log lines, signals and the captured links. The download answers on a
 * later turn, so results are read only after the loop has run until the dialog closed.
 */
#include "features/shell/update_runner.h"

#include "support/category_log.h"
#include "support/run_task.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

namespace zv::test {
namespace {

// The size feeds the room check, and 0 leaves that check out, which tests use when room is not
// their subject.
UpdateInfo runnerOffer(qint64 size)
{
    UpdateInfo info;
    info.available = true;
    info.version = QStringLiteral("9.0.0");
    info.downloadUrl = QStringLiteral("https://downloads.example/zelvoview-9.0.0.deb");
    info.sizeBytes = size;
    return info;
}

// The download answers on the turn after the dialog opened.
void settleRunner(const UpdateRunner &runner)
{
    // A dialog that never opened passes at once, so call this only after something that opens it.
    ASSERT_TRUE(waitUntil([&] { return !runner.progressOpen(); }));
}

QStringList runnerRoomLines(const CategoryLog &log)
{
    return log.lines().filter(QStringLiteral("UPDATEROOM"));
}

// This desktop's installer as it is: it may install, knows no free space, and declines.
TEST(UpdateRunner, TheInstallerDeclinesAfterTheRoomCheckAndLaterHandsTheLinkToTheBrowserOnce)
{
    CategoryLog log("zv.shell");
    UpdateRunner runner;
    QList<QUrl> opened;
    runner.setUrlOpener([&](const QUrl &url) { opened << url; });
    QList<bool> dialog;
    // The signal also fires for changes that leave the dialog's state alone, so only a changed
    // state is noted; otherwise true could appear several times in a row.
    QObject::connect(&runner, &UpdateRunner::progressChanged, [&] {
        if (dialog.isEmpty() || dialog.last() != runner.progressOpen())
            dialog << runner.progressOpen();
    });

    // The size is 120 MiB: 120 × 2.17 = 260.4, plus 550 gives 810.4, which the log cuts to 810.
    runner.run(runnerOffer(125'829'120));
    EXPECT_TRUE(runner.progressOpen());
    EXPECT_FALSE(log.lines().contains(QStringLiteral("UPDATE declined — no in-app update on Linux"))) << "not before the dialog is up";
    settleRunner(runner);
    EXPECT_EQ(dialog, (QList<bool>{true, false})) << "the progress dialog opened, then closed";
    EXPECT_TRUE(runner.failed());
    // 125,829,120 × 2.17 + 550 MiB is 810 whole MiB; an unknown free space counts as enough.
    EXPECT_EQ(runnerRoomLines(log), QStringList{QStringLiteral("UPDATEROOM need=810MB free=0MB — enough, nothing reclaimed")});
    EXPECT_TRUE(log.lines().contains(QStringLiteral("UPDATE declined — no in-app update on Linux")));

    runner.retry();
    settleRunner(runner);
    EXPECT_TRUE(runner.failed()) << "the whole sequence ran again and failed again";
    EXPECT_EQ(runnerRoomLines(log).size(), 2) << "retry checks the room again";
    EXPECT_EQ(dialog, (QList<bool>{true, false, true, false}));
    EXPECT_TRUE(opened.isEmpty());

    // Later answers the failure by clearing it and opening the link, so the second call below
    // finds nothing to do.
    runner.later();
    EXPECT_FALSE(runner.failed());
    EXPECT_EQ(opened, QList<QUrl>{QUrl(QStringLiteral("https://downloads.example/zelvoview-9.0.0.deb"))});
    runner.later();
    EXPECT_EQ(opened.size(), 1) << "a second Later has no failure left to answer";
}

TEST(UpdateRunner, ASizeOfZeroSkipsTheRoomCheckAndABadLinkIsNotOpened)
{
    CategoryLog log("zv.shell");
    UpdateRunner runner;
    int opened = 0;
    runner.setUrlOpener([&](const QUrl &) { ++opened; });
    UpdateInfo update = runnerOffer(0);
    // The space in the host makes this an invalid URL. The failure is still pending when Later is
    // called, so only the link can be why nothing opens.
    update.downloadUrl = QStringLiteral("http://exa mple/%zz");
    runner.run(update);
    settleRunner(runner);
    EXPECT_TRUE(runnerRoomLines(log).isEmpty());
    ASSERT_TRUE(runner.failed());
    runner.later();
    EXPECT_EQ(opened, 0);
}

// The reclaiming branch and the permission hand-off cannot happen with this desktop's
// installer, which never lacks room or permission; a scripted one stands in for them.
TEST(UpdateRunner, TooLittleRoomAsksForMoreAndLogsWhatWasFreed)
{
    CategoryLog log("zv.shell");
    // The need is 810.4 MiB and the log cuts to whole MiB. In the last row 700,000 bytes are about
    // 0.67 MiB, so 810.67 is enough although both numbers print as 810; the check must compare
    // bytes, not the printed values.
    const struct
    {
        std::int64_t free;
        bool reclaimed;
        std::int64_t after;
        const char *line;
    } cases[] = {
        {800 * UpdateRunner::kMiB, true, 900 * UpdateRunner::kMiB, "UPDATEROOM need=810MB free=800MB -> 900MB reclaimed=true"},
        {100 * UpdateRunner::kMiB + 5, false, 100 * UpdateRunner::kMiB, "UPDATEROOM need=810MB free=100MB -> 100MB reclaimed=false"},
        {810 * UpdateRunner::kMiB + 700'000, false, 0, "UPDATEROOM need=810MB free=810MB — enough, nothing reclaimed"},
    };
    for (const auto &t : cases) {
        SCOPED_TRACE(t.line);
        UpdateRunner runner;
        int asks = 0;
        std::int64_t asked = 0;
        UpdateInstaller installer;
        // The first call answers with the space before, later ones with the space after, so the
        // count also tells whether the runner looked again.
        installer.freeBytes = [&] { return asks++ == 0 ? t.free : t.after; };
        installer.makeRoom = [&](std::int64_t need) {
            asked = need;
            return t.reclaimed;
        };
        runner.setInstaller(installer);
        runner.run(runnerOffer(125'829'120));
        settleRunner(runner);
        // One log collects all the cases, so the newest line is the one of this case.
        EXPECT_EQ(runnerRoomLines(log).last(), QString::fromUtf8(t.line));
        // With enough room makeRoom is never called and the asked amount stays 0, so it is
        // compared only after a second look.
        if (asks == 2)
            EXPECT_EQ(asked, UpdateRunner::roomNeeded(125'829'120));
    }
}

TEST(UpdateRunner, AnInstallWithoutPermissionWaitsForTheReturnAndAsksAgainThere)
{
    UpdateRunner runner;
    bool allowed = false;
    int settingsOpened = 0;
    int downloads = 0;
    UpdateInstaller installer;
    // The functions capture by reference, so a test can grant the permission later without setting
    // the installer again.
    installer.canInstall = [&] { return allowed; };
    installer.openInstallSettings = [&] { ++settingsOpened; };
    installer.downloadAndInstall = [&](const QString &, const ApkInstaller::Progress &progress) {
        ++downloads;
        progress(0.5);
        return false;
    };
    runner.setInstaller(installer);

    // Without permission the run stops before the dialog and the download, so there is nothing to
    // settle here.
    runner.run(runnerOffer(0));
    EXPECT_TRUE(runner.waitingForPermission());
    EXPECT_EQ(settingsOpened, 1);
    EXPECT_EQ(runner.notice(), QStringLiteral("allow_install_unknown"));
    EXPECT_EQ(runner.noticeAction(), QString());
    EXPECT_EQ(downloads, 0);

    // The return without permission does not wait again; it swaps the notice for one with an
    // action, from which the user can start over.
    runner.resume();
    EXPECT_FALSE(runner.waitingForPermission()) << "the return forgets the wait";
    EXPECT_EQ(runner.notice(), QStringLiteral("update_needs_permission"));
    EXPECT_EQ(runner.noticeAction(), QStringLiteral("try_again"));

    allowed = true;
    QList<double> progress;
    QObject::connect(&runner, &UpdateRunner::progressChanged, [&] { progress << runner.progress(); });
    // The action runs the same update again, now with permission. The download reports half and
    // returns false, so the run ends as failed.
    runner.actOnNotice();
    settleRunner(runner);
    EXPECT_EQ(runner.notice(), QString());
    EXPECT_EQ(downloads, 1);
    EXPECT_TRUE(progress.contains(0.5)) << "the download's progress reached the dialog";
    EXPECT_TRUE(runner.failed());

    // Permission granted while away: the return installs at once.
    UpdateRunner second;
    // Both runners share the flag and the counter: permission is off for this run, granted before
    // resume, and the downloads go from 1 to 2.
    allowed = false;
    second.setInstaller(installer);
    second.run(runnerOffer(0));
    allowed = true;
    second.resume();
    settleRunner(second);
    EXPECT_EQ(downloads, 2);
    EXPECT_EQ(second.notice(), QString()) << "the permission notice went with the install";
    second.resume();
    EXPECT_EQ(downloads, 2) << "nothing waits any more";
}

TEST(UpdateRunner, AThrowingDownloadCountsAsFailed)
{
    UpdateRunner runner;
    UpdateInstaller installer;
    // The exception must end inside the runner as a plain failure; if it left the dialog open,
    // settling would time out.
    installer.downloadAndInstall = [](const QString &, const ApkInstaller::Progress &) -> bool { throw std::runtime_error("disk"); };
    runner.setInstaller(installer);
    runner.run(runnerOffer(0));
    settleRunner(runner);
    EXPECT_TRUE(runner.failed());
}

} // namespace
} // namespace zv::test
