/*
 * Runs the cast sheet controller on a real CastService with scripted receivers, from the first
 * search to the sheet's end. A test fills the shared network list, opens a sheet through the
 * fixture and then moves fake time by hand. The service's clock ends the browse and the waits of a
 * session, while the sheet's clock is only slept on between two connect attempts. Socket traffic
 * still needs real turns of the event loop, so most outcomes are awaited with waitUntil after a
 * clock step and not read straight away.
 */
#include "features/cast/cast_sheet_controller.h"

#include "core/async/clock.h"
#include "core/reactive/holder_engine.h"
#include "data/sources/cast_service.h"
#include "data/sources/cast_v2_client.h"
#include "support/cast_test_network.h"
#include "support/fake_cast_receiver.h"
#include "support/run_task.h"

#include <QJsonObject>
#include <QPointer>
#include <QSignalSpy>

#include <gtest/gtest.h>

namespace zv::test {
namespace {

using namespace std::chrono;

// How a task the test started ended.
struct Ended
{
    bool done = false;
    QString error;
};

// Both arguments are taken by value because the coroutine can outlive the call: its frame keeps
// the task and the shared result alive even if a failed ASSERT has already ended the test.
QCoro::Task<void> endInto(QCoro::Task<void> task, std::shared_ptr<Ended> out)
{
    try {
        co_await std::move(task);
    } catch (const std::exception &e) {
        out->error = QString::fromUtf8(e.what());
    }
    // Set after a failure as well, so waiting on done cannot hang on a thrown error; the test has
    // to look at error separately.
    out->done = true;
}

// The real Cast service and client against fake receivers on loopback; the service's time
// and the sheet's retry pause each run on a fake clock of their own.
class CastSheetTest : public ::testing::Test
{
protected:
    void SetUp() override { makeService(); }
    void TearDown() override
    {
        // An entry is null once its sheet has been deleted. Sheets that are still open are closed
        // before the service they were built on disconnects.
        for (const QPointer<CastSheetController> &sheet : sheets) {
            if (sheet && sheet->open())
                sheet->sheetClosed();
        }
        auto leaving = service->disconnect();
        runTask(std::move(leaving));
        spin(5);
    }

    void makeService()
    {
        CastServiceParts parts;
        // The factory reads network when a browse begins, not when the service is built, so a test
        // may fill the list after SetUp and the next search finds it.
        parts.browsers = [this](const QString &) {
            ++browsersMade;
            return std::make_unique<CastTestNetwork>(network);
        };
        parts.sessions = startCastV2Session;
        parts.relay = makeIdleCastRelay();
        parts.clock = &serviceClock;
        service = std::make_unique<CastService>(std::move(parts));
    }

    // The sheet is allocated without a parent and the list only observes it, so the returned
    // reference is valid just as long as the sheet has not ended itself.
    CastSheetController &openSheet(std::optional<CastMiss> miss = std::nullopt)
    {
        CastSheetController::Item item;
        item.url = QStringLiteral("https://panel.example/movie/u/p/55.mp4");
        item.title = QStringLiteral("The Long Film");
        item.startAt = 95s;
        item.miss = miss;
        auto *sheet = new CastSheetController(*service, sheetClock, item);
        sheets.append(sheet);
        sheet->begin();
        return *sheet;
    }

    // Lets the four-second browse run out.
    void finishSearch(CastSheetController &sheet)
    {
        // A failed ASSERT in here leaves only this helper; the calling test carries on.
        ASSERT_TRUE(sheet.searching());
        serviceClock.advance(4s);
        ASSERT_TRUE(waitUntil([&] { return !sheet.searching(); }));
    }

    // The clocks and the network list are declared before the service, so they are destroyed after
    // it; the service points at serviceClock and its browser factory reads network.
    FakeClock serviceClock;
    FakeClock sheetClock;
    QList<CastTarget> network;
    int browsersMade = 0;
    std::unique_ptr<CastService> service;
    QList<QPointer<CastSheetController>> sheets;
};

TEST_F(CastSheetTest, SearchListsTheReceiversOrTheEmptyState)
{
    CastSheetController &empty = openSheet();
    finishSearch(empty);
    EXPECT_TRUE(empty.receivers().isEmpty());
    EXPECT_TRUE(empty.errorLine().isEmpty());

    FakeCastReceiver living;
    FakeCastReceiver kitchen;
    network = {living.target(QStringLiteral("Living Room")), kitchen.target(QStringLiteral("Kitchen"))};
    // Searches again on the same sheet, which shows that an empty first result does not end the
    // search for good.
    empty.search();
    finishSearch(empty);
    ASSERT_EQ(empty.receivers().size(), 2);
    EXPECT_EQ(empty.receivers()[0].name, QStringLiteral("Living Room"));
    EXPECT_EQ(empty.receivers()[1].name, QStringLiteral("Kitchen"));
}

TEST_F(CastSheetTest, OpenedWhileConnectedShowsTheReceiverWithoutSearchingOrWarning)
{
    FakeCastReceiver living;
    auto loading = std::make_shared<Ended>();
    // The load is detached so that waitUntil can turn the event loop while it runs; loading
    // reports how it ended.
    detail::detachTask(endInto(service->connectAndLoad(living.target(), false, 0s, std::nullopt, QStringLiteral("News"),
                                                       QStringLiteral("https://panel.example/movie/u/p/1.mp4")),
                               loading),
                       "test load");
    ASSERT_TRUE(waitUntil([&] { return loading->done; }));
    ASSERT_TRUE(loading->error.isEmpty()) << loading->error.toStdString();

    // The item does carry a video miss here, so the empty warning below comes from being connected
    // and not from the item.
    CastSheetController &sheet = openSheet(CastMiss::video);
    EXPECT_TRUE(sheet.connected());
    EXPECT_FALSE(sheet.searching());
    EXPECT_EQ(sheet.connectedName(), QStringLiteral("Living Room"));
    EXPECT_TRUE(sheet.warningKey().isEmpty());
    // No browser was ever made, which proves more than searching() being false at this moment.
    EXPECT_EQ(browsersMade, 0);

    sheet.stop();
    ASSERT_TRUE(waitUntil([&] { return sheet.result().has_value(); }));
    EXPECT_EQ(*sheet.result(), CastSheetResult::stopped);
    EXPECT_FALSE(service->connectedDevice());
}

TEST_F(CastSheetTest, TheWarningNamesWhatThisDeviceCouldNotDecode)
{
    const std::pair<std::optional<CastMiss>, QString> cases[] = {
        {std::nullopt, QString()},
        {CastMiss::video, QStringLiteral("cast_no_video_warning")},
        {CastMiss::audio, QStringLiteral("cast_no_audio_warning")},
    };
    for (const auto &[miss, key] : cases)
        EXPECT_EQ(openSheet(miss).warningKey(), key);
}

TEST_F(CastSheetTest, AFailedConnectIsTriedOnceMoreAfter700ms)
{
    // A receiver whose media application never starts: no session comes up.
    FakeCastScript stuck;
    stuck.launches = false;
    FakeCastReceiver mute(stuck);
    network = {mute.target(QStringLiteral("Bedroom"))};
    CastSheetController &sheet = openSheet();
    finishSearch(sheet);
    ASSERT_EQ(sheet.receivers().size(), 1);

    sheet.connectTo(0);
    EXPECT_TRUE(sheet.connecting());
    ASSERT_EQ(sheet.receiverRows().value(0).toMap().value("connecting"), true);
    // The first attempt fails when the receiver never comes up; then the pause begins.
    ASSERT_TRUE(waitUntil([&] {
        // Time moves one second per poll, so the test need not know how long an attempt lasts. The
        // loop ends when the sheet itself goes to sleep on its own clock.
        serviceClock.advance(1s);
        return sheetClock.pendingSleeps() == 1;
    }));
    EXPECT_EQ(sheetClock.nextDeadlineMicros() - sheetClock.monotonicMicros(), 700'000);
    // Counted during the pause, so any growth from here on is the second attempt: none after 699
    // ms, one at 700 ms.
    const int accepted = mute.connectionsAccepted();
    sheetClock.advance(699ms);
    spin(5);
    EXPECT_EQ(mute.connectionsAccepted(), accepted);
    sheetClock.advance(1ms);
    ASSERT_TRUE(waitUntil([&] { return mute.connectionsAccepted() > accepted; }));

    ASSERT_TRUE(waitUntil([&] {
        serviceClock.advance(1s);
        return !sheet.connecting();
    }));
    EXPECT_EQ(sheet.errorLine(), QStringLiteral("Couldn't connect to Bedroom. Check that both are on the same network and try again"));
    // No new pause is pending after the second failure, so there is one retry and not a series of
    // them.
    EXPECT_EQ(sheetClock.pendingSleeps(), 0);
    EXPECT_FALSE(sheet.result());
    EXPECT_EQ(sheet.receivers().size(), 1);
}

TEST_F(CastSheetTest, ARefusedItemIsNotTriedAgain)
{
    FakeCastScript refusing;
    refusing.loads = {FakeLoadAnswer::loadFailed};
    FakeCastReceiver living(refusing);
    network = {living.target()};
    CastSheetController &sheet = openSheet();
    finishSearch(sheet);

    sheet.connectTo(0);
    ASSERT_TRUE(waitUntil([&] { return !sheet.connecting(); }));
    // One LOAD and no sleeping clock: the receiver was reached and turned the item down, which is
    // not retried the way a failed connect is.
    EXPECT_EQ(living.received(QStringLiteral("LOAD")).size(), 1);
    EXPECT_EQ(sheetClock.pendingSleeps(), 0);
    EXPECT_EQ(sheet.errorLine(), QStringLiteral("Living Room couldn't play this. Try another channel or film"));
    EXPECT_FALSE(sheet.result());
}

TEST_F(CastSheetTest, ALoadThatStartsClosesTheSheetAsStarted)
{
    FakeCastReceiver living;
    network = {living.target()};
    CastSheetController &sheet = openSheet();
    finishSearch(sheet);
    // The spy must exist before connectTo, or a close request could pass unseen.
    QSignalSpy closing(&sheet, &CastSheetController::closeRequested);

    sheet.connectTo(0);
    ASSERT_TRUE(waitUntil([&] { return closing.count() == 1; }));
    EXPECT_EQ(sheet.result(), CastSheetResult::started);
    EXPECT_EQ(service->connectedDevice()->name, QStringLiteral("Living Room"));
    const QList<QJsonObject> loads = living.received(QStringLiteral("LOAD"));
    ASSERT_EQ(loads.size(), 1);
    // The start position of 95 s set in openSheet has travelled through the sheet and the service
    // into the LOAD message.
    EXPECT_EQ(loads[0].value("currentTime").toInt(), 95);
}

TEST_F(CastSheetTest, ASheetClosedMidConnectDisconnectsOnceTheLoadStarts)
{
    FakeCastScript silent;
    silent.loads = {FakeLoadAnswer::silence};
    FakeCastReceiver living(silent);
    network = {living.target()};
    // Held weakly because the sheet deletes itself at the end of this test, and the last check
    // waits for exactly that.
    QPointer<CastSheetController> sheet = &openSheet();
    finishSearch(*sheet);

    sheet->connectTo(0);
    ASSERT_TRUE(waitUntil([&] { return living.received(QStringLiteral("LOAD")).size() == 1; }));
    // The LOAD is still unanswered here, so the sheet has to outlive its closing until the connect
    // it began has ended.
    sheet->sheetClosed();
    // No answer for 20 s counts as started; the viewer has gone, so the receiver is let go.
    serviceClock.advance(20s);
    ASSERT_TRUE(waitUntil([&] { return !living.received(QStringLiteral("CLOSE")).isEmpty(); }));
    EXPECT_FALSE(service->connectedDevice());
    // Gone once nothing it began still runs.
    ASSERT_TRUE(waitUntil([&] { return sheet.isNull(); }));
}

} // namespace
} // namespace zv::test
