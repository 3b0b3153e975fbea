/*
 * Exercises the playlists settings section at three levels: its plain rule functions, its
 * controller with scripted callbacks, and its page in a window driven by keys. The controller
 * tests hand clock, pacing and callbacks to a controller, attach it to the fixture's scope and
 * then run actions by playlist id and action name. What comes back is read from the rows, the
 * emitted signals, the recorded dialogs and the database. Rows arrive asynchronously after attach,
 * so the tests poll for them before looking closer. Pages and views are dropped before the scope
 * they were attached to.
 */
#include "features/settings/playlists_section_controller.h"

#include "../../state/app_scope_fixture.h"
#include "../../state/app_scope_service_fixture.h"

#include "core/async/ready_latch.h"
#include "core/i18n/app_strings.h"
#include "data/playlist_secret_key.h"
#include "state/maker_service.h"
#include "data/database/sql_connection.h"

#include "core/navigation/navigator.h"
#include "features/settings/settings_routes.h"
#include "support/root_navigator_scene.h"
#include "support/xtream_panel.h"

#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QTest>

#include <algorithm>
#include <deque>
#include <future>
#include <iterator>
#include <stdexcept>

namespace zv::test {
namespace {

// Has the shape of the translator that removeFromDeviceWarning takes as its first argument, and
// pins the language to English so the expected texts do not depend on the machine's locale.
QString english(const QString &key)
{
    return AppStrings::translate(QStringLiteral("en"), key);
}

TEST(RemoveFromDeviceWarning, ListsOnlyWhatIsSaved)
{
    // With all six counts at zero the warning is a single sentence, without the opening and
    // closing paragraphs used below.
    EXPECT_EQ(removeFromDeviceWarning(english, 0, 0, 0, 0, 0, 0), english(QStringLiteral("remove_this_device_nothing")));
    // The third to fifth counts are 3, 2 and 1. The third makes a line of its own, while the
    // fourth and fifth share one: "2 items across 1 groups". Counts of zero leave no line behind,
    // and the counted lines sit between the opening and the closing text with a blank line on
    // either side.
    const QString body = removeFromDeviceWarning(english, 0, 0, 3, 2, 1, 0);
    EXPECT_EQ(body, english(QStringLiteral("remove_this_device_warning")) + QStringLiteral("\n\n3 favourites\n2 items across 1 groups\n\n")
                        + english(QStringLiteral("remove_this_device_keeps")));
}

TEST(PlaylistRowRules, ExpiryToneMenuAndPinDigits)
{
    // Units differ between the two arguments of describePlaylistExpiry: the expiry is in seconds,
    // the present in milliseconds. That is why nowMs is divided by 1000 below and a day is 86,400.
    constexpr qint64 nowMs = 1'700'000'000'000;
    constexpr qint64 day = 86'400;
    struct Case
    {
        qint64 inDays;
        ExpiryTone tone;
    };
    // Pins the edge of the amber range: an expiry exactly 30 days ahead is still amber, 31 days
    // ahead is the ordinary secondary tone, and one day in the past is red.
    for (const Case &c : {Case{30, ExpiryTone::amber}, Case{31, ExpiryTone::secondary}, Case{-1, ExpiryTone::red}}) {
        const PlaylistExpiry expiry = describePlaylistExpiry(nowMs / 1000 + c.inDays * day, nowMs);
        EXPECT_EQ(expiryToneOf(expiry), c.tone) << c.inDays;
    }
    // The argument says whether the playlist is the active one. An active playlist gets three
    // entries and no "activate"; for another one "activate" comes first.
    EXPECT_EQ(playlistMenuActions(true), (QStringList{QStringLiteral("edit"), QStringLiteral("remove_here"), QStringLiteral("delete")}));
    EXPECT_EQ(playlistMenuActions(false).first(), QStringLiteral("activate"));
    // Letters are dropped and the digits keep their order, so "1a2b" becomes "12". The edit test
    // further down relies on the same cleaning.
    EXPECT_EQ(pinDigits(QStringLiteral("1a2b")), QStringLiteral("12"));
}

TEST(PlaylistPinPacing, WaitsClimbFromThirtySecondsToAnHourForThatPlaylistOnly)
{
    FakeClock clock;
    PlaylistPinPacing pacing;
    const QString locked = QStringLiteral("zelvonet-1"), other = QStringLiteral("zelvonet-2");
    // The wait after each wrong answer; each is waited out before the next.
    constexpr qint64 minute = 60'000;
    // Indexed by wrong answers minus one: the first two cost nothing, the third costs 30 seconds,
    // and the seventh reaches an hour. The eighth entry repeats the hour to show that the wait
    // stops growing there.
    const qint64 waits[] = {0, 0, 30'000, minute, 5 * minute, 15 * minute, 60 * minute, 60 * minute};
    for (int wrong = 1; wrong <= int(std::size(waits)); ++wrong) {
        pacing.recordWrong(locked, clock);
        const qint64 wait = waits[wrong - 1];
        EXPECT_EQ(pacing.waitMs(locked, clock), wait) << wrong;
        // The second playlist has no wrong answers yet, so it must stay at zero however far the
        // first one climbs.
        EXPECT_EQ(pacing.waitMs(other, clock), 0) << wrong;
        // Stops one millisecond short of the end: for 30,000 the clock moves 29,999 and 1 remains,
        // then the last step brings it to 0. The clamp keeps a wait of 0 from moving the clock
        // backwards.
        clock.advanceMs(std::max<qint64>(wait - 1, 0));
        EXPECT_EQ(pacing.waitMs(locked, clock), wait > 0 ? 1 : 0) << wrong;
        clock.advanceMs(1);
        EXPECT_EQ(pacing.waitMs(locked, clock), 0) << wrong;
    }
    // The other playlist starts its own count; a right answer starts the first one afresh.
    for (int wrong = 0; wrong < 3; ++wrong)
        pacing.recordWrong(other, clock);
    // Three wrong answers at the same instant give the third step of the table, not the ninth, so
    // the count belongs to the playlist.
    EXPECT_EQ(pacing.waitMs(other, clock), 30'000);
    // After eight wrong answers a ninth would cost an hour. Clearing the count makes the next
    // wrong one a first again, which costs nothing, and the other playlist's 30 seconds stay as
    // they were.
    pacing.recordRight(locked);
    pacing.recordWrong(locked, clock);
    EXPECT_EQ(pacing.waitMs(locked, clock), 0);
    EXPECT_EQ(pacing.waitMs(other, clock), 30'000);
}

// Two rows, an active local one and an account one, with a controller whose outside contacts are
// scripted. Tests queue PIN entries in m_typed before running an action, then read what was
// checked, shown and confirmed from the recorded lists.
class PlaylistsSectionTest : public AppScopeTest
{
protected:
    void SetUp() override
    {
        AppScopeTest::SetUp();
        addRow(QStringLiteral("local"), true, 0);
        addRow(QStringLiteral("zelvonet-7"), false, 1, QStringLiteral("http://h.example"), QStringLiteral("m3u"));
        m_page = std::make_unique<PlaylistsSectionController>();
        // The callbacks, the clock and the pacing all go in before attach, so the controller has
        // them from the moment it starts working with the scope.
        m_page->setClock(&m_clock);
        m_page->setPinPacing(&m_pacing);
        // Only the account playlist is protected, by "12".
        m_page->setPinCheck([this](QString playlistId, std::optional<QString> pin) {
            // Playlists without the account prefix pass at once and are not recorded, so m_sent
            // holds just the checks made for account playlists.
            if (!playlistId.startsWith(QStringLiteral("zelvonet-")))
                return detail::readyTask<PlaylistPinAnswer>(PlaylistPinAnswer::ok);
            m_sent << pin.value_or(QStringLiteral("<none>"));
            const PlaylistPinAnswer answer = pin && *pin == QStringLiteral("12") ? PlaylistPinAnswer::ok : PlaylistPinAnswer::wrongPin;
            return detail::readyTask<PlaylistPinAnswer>(answer);
        });
        m_page->setPinDialog([this](QString error, int wait) {
            // Each dialog is kept as its error and its wait in seconds joined by a bar: "|0" is a
            // first ask with no error and no wait.
            m_dialogs << error + QLatin1Char('|') + QString::number(wait);
            std::optional<QString> typed;
            // An exhausted queue returns no value, which stands for the user cancelling. A test
            // that queues nothing is therefore a test of cancelling.
            if (!m_typed.empty()) {
                typed = m_typed.front();
                m_typed.pop_front();
            }
            return detail::readyTask<std::optional<QString>>(typed);
        });
        // Records the title and agrees every time, so a test that finds the data untouched knows
        // it was not for want of a confirmation.
        m_page->setConfirm([this](QString title, QString) {
            m_confirms << title;
            return detail::readyTask<bool>(true);
        });
        m_page->attach(c());
        // The rows come from the database later. Tests read them by index, 0 for "local" and 1 for
        // "zelvonet-7", so both have to be there before a test body starts.
        ASSERT_TRUE(waitUntil([&] { return m_page->rows().size() == 2; }));
    }
    void TearDown() override
    {
        // The controller is attached to the scope that the base class takes down, so it goes
        // first.
        m_page.reset();
        AppScopeTest::TearDown();
    }

    // The controller gets the clock and the pacing as plain pointers. Both are declared before
    // m_page so that they are destroyed after it.
    FakeClock m_clock;
    PlaylistPinPacing m_pacing;
    std::unique_ptr<PlaylistsSectionController> m_page;
    QStringList m_sent, m_dialogs, m_confirms;
    std::deque<QString> m_typed;
};

TEST_F(PlaylistsSectionTest, TheActiveRowNamesItselfAndHasNoSetActive)
{
    const QVariantMap active = m_page->rows().at(0).toMap();
    EXPECT_EQ(active.value(QStringLiteral("subtitle")).toString(), QStringLiteral("XTREAM · Active"));
    EXPECT_FALSE(active.value(QStringLiteral("actions")).toStringList().contains(QStringLiteral("activate")));
    const QVariantMap other = m_page->rows().at(1).toMap();
    EXPECT_EQ(other.value(QStringLiteral("subtitle")).toString(), QStringLiteral("M3U"));
    EXPECT_TRUE(other.value(QStringLiteral("actions")).toStringList().contains(QStringLiteral("activate")));
}

TEST_F(PlaylistsSectionTest, AWrongPinAsksAgainOnceAndTheRightOneOpensTheEdit)
{
    QSignalSpy edits(m_page.get(), &PlaylistsSectionController::editRequested);
    // The first check goes out without a PIN and opens a dialog with no error. "9999" is refused
    // and brings a second dialog with the error text; "1a2b" is cleaned to "12" before it is sent
    // and passes.
    m_typed = {QStringLiteral("9999"), QStringLiteral("1a2b")};
    runTask(m_page->runAction(QStringLiteral("zelvonet-7"), QStringLiteral("edit")));
    EXPECT_EQ(m_sent, (QStringList{QStringLiteral("<none>"), QStringLiteral("9999"), QStringLiteral("12")}));
    EXPECT_EQ(m_dialogs, (QStringList{QStringLiteral("|0"), QStringLiteral("Wrong PIN. Try again.|0")}));
    ASSERT_EQ(edits.size(), 1);
    EXPECT_EQ(edits[0].at(0).toString(), QStringLiteral("zelvonet-7"));
    // The accepted PIN travels with the signal, in its cleaned form and not as typed.
    EXPECT_EQ(edits[0].at(1).toString(), QStringLiteral("12"));
}

TEST_F(PlaylistsSectionTest, AFourthTryWaitsThirtySeconds)
{
    QSignalSpy edits(m_page.get(), &PlaylistsSectionController::editRequested);
    // Only the three typed wrong answers count towards the wait. If the opening check without a
    // PIN counted too, the fourth dialog would show 60 seconds instead of 30.
    m_typed = {QStringLiteral("1111"), QStringLiteral("2222"), QStringLiteral("3333"), QStringLiteral("12")};
    bool done = false;
    // The action will sleep on the fake clock, which this test has to advance itself, so it cannot
    // simply run the task to its end. The lambda starts it as a coroutine and reports through a
    // flag. Task and flag are parameters, not captures: parameters live in the coroutine frame,
    // while the lambda object is gone after this statement.
    [](auto task, bool &finished) -> QCoro::Task<void> {
        co_await std::move(task);
        finished = true;
    }(m_page->runAction(QStringLiteral("zelvonet-7"), QStringLiteral("edit")), done);

    // Four checks have gone out: none, "1111", "2222" and "3333". The right PIN has been typed by
    // now but is held back. Waiting for the pending sleep matters, because advancing the clock
    // before the sleep is registered would not count towards it.
    ASSERT_TRUE(waitUntil([&] { return m_sent.size() == 4 && m_clock.pendingSleeps() == 1; }));
    EXPECT_EQ(m_dialogs.last(), QStringLiteral("Wrong PIN. Try again.|30"));
    m_clock.advanceMs(29'000);
    // Lets the event loop run so that a check sent too early, at 29 of the 30 seconds, would show
    // up in m_sent.
    spin(20);
    EXPECT_EQ(m_sent.size(), 4);
    m_clock.advanceMs(1'000);
    ASSERT_TRUE(waitUntil([&] { return done; }));
    EXPECT_EQ(m_sent.last(), QStringLiteral("12"));
    EXPECT_EQ(edits.size(), 1);
}

TEST_F(PlaylistsSectionTest, CancellingThePinAbandonsTheActionQuietly)
{
    QSignalSpy notices(m_page.get(), &PlaylistsSectionController::notice);
    // Nothing is queued in m_typed, so the PIN dialog returns no value. The action has to end
    // there: before the confirmation, without a notice, and with both rows still listed.
    runTask(m_page->runAction(QStringLiteral("zelvonet-7"), QStringLiteral("delete")));
    EXPECT_TRUE(m_confirms.isEmpty());
    EXPECT_TRUE(notices.isEmpty());
    EXPECT_EQ(m_page->rows().size(), 2);
}

TEST_F(PlaylistsSectionTest, APlaylistOfThisDeviceOnlyIsNotRemovedHere)
{
    QSignalSpy notices(m_page.get(), &PlaylistsSectionController::notice);
    // A local id passes the PIN check unasked and the confirmation is accepted, so the refusal
    // comes after both. It shows as one notice, and the database row is still there.
    runTask(m_page->runAction(QStringLiteral("local"), QStringLiteral("remove_here")));
    EXPECT_EQ(m_confirms, QStringList{QStringLiteral("Remove “local” from this device?")});
    ASSERT_EQ(notices.size(), 1);
    EXPECT_EQ(notices[0].at(0).toString(), english(QStringLiteral("remove_this_device_failed")));
    EXPECT_TRUE(runTask(db().playlistById(QStringLiteral("local"))).has_value());
}

TEST_F(PlaylistsSectionTest, AnAccountPlaylistSwitchedOffHereGoesAndActivatingRestarts)
{
    // Says yes just for server id "7" being switched off. The action can therefore succeed only if
    // the controller strips the prefix from "zelvonet-7" and passes false.
    m_page->setEnableHere([](QString serverId, bool enabled) { return detail::readyTask<bool>(serverId == QStringLiteral("7") && !enabled); });
    m_typed = {QStringLiteral("12")};
    runTask(m_page->runAction(QStringLiteral("zelvonet-7"), QStringLiteral("remove_here")));
    // Once the account has agreed to switch the playlist off here, its local row is gone from the
    // database as well.
    EXPECT_FALSE(runTask(db().playlistById(QStringLiteral("zelvonet-7"))).has_value());

    addRow(QStringLiteral("third"), false, 2);
    QSignalSpy restarts(m_page.get(), &PlaylistsSectionController::restartRequested);
    // An id without the account prefix needs no PIN, so nothing more is queued. Activating stores
    // the flag and asks for a restart through a signal; making the new scope is left to whoever
    // listens.
    runTask(m_page->runAction(QStringLiteral("third"), QStringLiteral("activate")));
    EXPECT_EQ(restarts.size(), 1);
    EXPECT_TRUE(runTask(db().playlistById(QStringLiteral("third")))->isActive);
}

// The page's states around its rows, each on a scope of its own so the list is read afresh.
class PlaylistsSectionStatesTest : public AppScopeTest
{
protected:
    void TearDown() override
    {
        m_page.reset();
        AppScopeTest::TearDown();
    }
    // Replaces m_page with a newly attached controller, which destroys the previous one, so a
    // reference from an earlier call must not be used after the next. Without a library argument
    // the controller keeps the one it has by default.
    PlaylistsSectionController &attached(PlaylistsSectionController::Library library = {})
    {
        m_page = std::make_unique<PlaylistsSectionController>();
        if (library)
            m_page->setLibrary(std::move(library));
        m_page->attach(c());
        return *m_page;
    }
    // Another connection holds the file exclusively before the scope opens it again.
    void reopenLockedOutBy(SqlConnection &holder)
    {
        holder.open(m_dir.filePath(QStringLiteral("zelvoview.sqlite")));
        holder.execute(QStringLiteral("PRAGMA locking_mode = EXCLUSIVE"));
        holder.execute(QStringLiteral("CREATE TABLE IF NOT EXISTS hold (x)"));
        holder.execute(QStringLiteral("BEGIN EXCLUSIVE"));
        m_container->dispose();
        // Set before the new container is made, since that is the scope that has to run into the
        // lock and give up after a short wait.
        m_busyTimeout = std::chrono::milliseconds(100);
        m_container = makeContainer();
    }

    std::unique_ptr<PlaylistsSectionController> m_page;
};

TEST_F(PlaylistsSectionStatesTest, TheListLoadsBeforeItsRowsCome)
{
    addRow(QStringLiteral("a"), true, 0);
    PlaylistsSectionController &page = attached();
    // Nothing in this scope had asked for the list: the database answers on its worker later.
    EXPECT_TRUE(page.loading());
    // Loading, rows and error are checked together: while the list is awaited the page must look
    // neither empty for good nor failed.
    EXPECT_TRUE(page.rows().isEmpty());
    EXPECT_TRUE(page.errorText().isEmpty());
    ASSERT_TRUE(waitUntil([&] { return !page.loading(); }));
    EXPECT_EQ(page.rows().size(), 1);
    EXPECT_TRUE(page.errorText().isEmpty());
}

TEST_F(PlaylistsSectionStatesTest, AListThatCannotBeReadShowsTheErrorInPlaceOfTheRows)
{
    SqlConnection holder;
    reopenLockedOutBy(holder);

    PlaylistsSectionController &page = attached();
    // The failure arrives only after the attempt to read has given up, so the error text is what
    // to wait for. Once it is there, loading must have ended too.
    ASSERT_TRUE(waitUntil([&] { return !page.errorText().isEmpty(); }));
    EXPECT_TRUE(page.errorText().startsWith(QStringLiteral("Error: "))) << page.errorText().toStdString();
    EXPECT_GT(page.errorText().size(), QStringLiteral("Error: ").size()) << "the reason follows";
    EXPECT_FALSE(page.loading());
    EXPECT_TRUE(page.rows().isEmpty());
    holder.execute(QStringLiteral("COMMIT"));
}

TEST_F(PlaylistsSectionStatesTest, TheAccountsPartHasItsHeadingOnlyOverPlaylistsToUseHere)
{
    using Entries = QList<ZelvonetLibraryEntry>;
    // The last field tells whether the playlist is already used on this device. Entries with true
    // are left out of the offered list, so of these two only "Elsewhere" may appear.
    const ZelvonetLibraryEntry usedHere{QStringLiteral("7"), QStringLiteral("Here"), QStringLiteral("xtream"), true};
    const ZelvonetLibraryEntry notHere{QStringLiteral("8"), QStringLiteral("Elsewhere"), QStringLiteral("m3u"), false};
    const struct
    {
        const char *name;
        std::function<QCoro::Task<Entries>()> library;
        QStringList rows;
    } cases[] = {
        {"one not used here", [=]() -> QCoro::Task<Entries> { co_return Entries{usedHere, notHere}; }, {QStringLiteral("Elsewhere")}},
        {"all used here", [=]() -> QCoro::Task<Entries> { co_return Entries{usedHere}; }, {}},
        {"an empty account", []() -> QCoro::Task<Entries> { co_return Entries{}; }, {}},
        {"a failed read", []() -> QCoro::Task<Entries> { throw std::runtime_error("unreachable"); }, {}},
    };
    for (const auto &row : cases) {
        // The account answers once the latch opens; the latch outlives the page.
        ReadyLatch answer;
        // The latch is captured by copy, yet opening the outer one releases the waiting copy, so
        // copies share their state. It holds the answer back long enough to look at the page while
        // the account is still being read.
        PlaylistsSectionController &page = attached([answer, library = row.library]() -> QCoro::Task<Entries> {
            co_await answer.wait();
            // The failing case has no co_ keyword in its lambda, so it throws right at this call
            // and not when awaited. Because the call happens inside a coroutine, the exception
            // still reaches the controller through the returned task.
            auto reading = library();
            co_return co_await std::move(reading);
        });
        // The latch is still closed here, so the spy can be created after attach without missing
        // the change it waits for.
        QSignalSpy changes(&page, &PlaylistsSectionController::offHereChanged);
        spin(5);
        EXPECT_TRUE(page.offHere().isEmpty()) << row.name;
        EXPECT_TRUE(page.offHereHeading().isEmpty()) << row.name << ": nothing while the account is read";
        answer.open();
        // One change is announced in each of the four cases, including those that end with an
        // empty list, so the signal also serves as the sign that reading is over.
        ASSERT_TRUE(waitUntil([&] { return changes.size() == 1; })) << row.name;
        QStringList names;
        for (const QVariant &entry : page.offHere())
            names << entry.toMap().value(QStringLiteral("name")).toString();
        EXPECT_EQ(names, row.rows) << row.name;
        // The heading depends on the filtered list, not on the account's: with one playlist that
        // is already used here the account is not empty, but the heading stays away.
        EXPECT_EQ(page.offHereHeading(), row.rows.isEmpty() ? QString() : QStringLiteral("On your account, not on this device"))
            << row.name;
        if (!row.rows.isEmpty()) {
            EXPECT_EQ(page.offHere().first().toMap().value(QStringLiteral("subtitle")).toString(),
                      QStringLiteral("M3U · Tap to use it here"));
        }
    }
}

// Two stand-in panels added through the form's repository; the second becomes active the way
// the page switches: the flag, then the app's scope made afresh over the same files.
class PlaylistsSwitchTest : public PlaylistsSectionStatesTest
{
protected:
    // Adds both playlists through the repository, against panels that serve different logins.
    // Different names and passwords let a later check tell whether a request carried the login of
    // its own panel.
    void SetUp() override
    {
        PlaylistsSectionStatesTest::SetUp();
        XtreamPanelAccount first;
        first.username = QStringLiteral("first_user");
        first.password = QStringLiteral("first_pass");
        m_first.setAccount(first);
        XtreamPanelAccount second;
        second.username = QStringLiteral("second_user");
        second.password = QStringLiteral("second_pass");
        // Twelve days left: the expiry line is amber.
        second.expiry = m_wall.nowMs() / 1000 + 12 * 86'400 + 3'600;
        m_second.setAccount(second);
        const auto playlists = c().read(playlistRepositoryProvider);
        m_firstId = runTask(playlists->addXtream(QStringLiteral("First"), first.password, m_first.baseUrl(), first.username)).id;
        m_secondId = runTask(playlists->addXtream(QStringLiteral("Second"), second.password, m_second.baseUrl(), second.username)).id;
    }
    void restartScope()
    {
        // The database is fetched while the old container can still hand it out, and the shared
        // pointer keeps it alive past dispose. Waiting for it to close before the new container is
        // made keeps the two scopes from having the same files open together.
        const std::shared_ptr<AppDatabase> opened = c().read(appDatabaseProvider);
        m_page.reset();
        m_container->dispose();
        runTask(opened->closeOnce());
        m_container = makeContainer();
    }
    // Every player_api.php request that went out without the line's user name and password,
    // but for the reachability check's plain ask, whose answer of any kind means reachable.
    static QStringList bareRequests(const XtreamPanel &panel)
    {
        QStringList bare;
        const XtreamPanelAccount account = panel.account();
        for (const StandInRequest &request : panel.requests()) {
            // Skips only the exact target without a query. "/player_api.php?username=second_user"
            // goes on to the comparison and is listed, because its password is missing.
            if (request.rawTarget == "/player_api.php")
                continue;
            if (request.queryValue(QStringLiteral("username")) != account.username
                || request.queryValue(QStringLiteral("password")) != account.password)
                bare << QString::fromLatin1(request.rawTarget);
        }
        return bare;
    }
    // An id that is not listed gives an empty map, whose values read as empty strings. A wait can
    // therefore poll this before the rows have come.
    QVariantMap rowOf(const QString &id) const
    {
        for (const QVariant &row : m_page->rows()) {
            if (row.toMap().value(QStringLiteral("id")).toString() == id)
                return row.toMap();
        }
        return {};
    }

    XtreamPanel m_first, m_second;
    QString m_firstId, m_secondId;
};

TEST_F(PlaylistsSwitchTest, TheSecondPanelOnceActiveNamesItselfWithItsExpiryAndNoCallGoesWithoutTheLogin)
{
    PlaylistsSectionController &before = attached();
    ASSERT_TRUE(waitUntil([&] { return before.rows().size() == 2; }));
    EXPECT_EQ(rowOf(m_secondId).value(QStringLiteral("subtitle")).toString(), QStringLiteral("XTREAM"));

    runTask(c().read(playlistRepositoryProvider)->setActive(m_secondId));
    // Cleared after the switch and before the restart, so what the panels hold at the end are the
    // requests sent from the restart on.
    m_first.clearRequests();
    m_second.clearRequests();
    restartScope();

    // Starts at the wall clock's present because the panel's expiry was computed from that. A
    // clock with another start would shift the days left and with them the tone.
    FakeClock clock(m_wall.nowMs());
    m_page = std::make_unique<PlaylistsSectionController>();
    m_page->setClock(&clock);
    m_page->attach(c());
    // Waits for the expiry text and not just for the rows, as a row can be listed before its
    // expiry is known. The subtitle is printed if it never comes.
    ASSERT_TRUE(waitUntil([&] { return !rowOf(m_secondId).value(QStringLiteral("expiry")).toString().isEmpty(); }))
        << rowOf(m_secondId).value(QStringLiteral("subtitle")).toString().toStdString();
    const QVariantMap second = rowOf(m_secondId);
    EXPECT_EQ(second.value(QStringLiteral("subtitle")).toString(), QStringLiteral("XTREAM · Active"));
    EXPECT_TRUE(second.value(QStringLiteral("expiry")).toString().startsWith(QStringLiteral("Expires "))) << second.value(QStringLiteral("expiry")).toString().toStdString();
    // About twelve days are left, which lies within the 30 days that count as amber.
    EXPECT_EQ(second.value(QStringLiteral("expiryTone")).toInt(), int(ExpiryTone::amber));
    const QVariantMap first = rowOf(m_firstId);
    EXPECT_EQ(first.value(QStringLiteral("subtitle")).toString(), QStringLiteral("XTREAM"));
    EXPECT_TRUE(first.value(QStringLiteral("expiry")).toString().isEmpty());

    // The new scope's health checks have all answered by now.
    ASSERT_TRUE(waitUntil([&] {
        // Waits until the result is there and no reload is under way. Checking the recorded
        // requests earlier could pass merely because they had not been sent yet.
        const auto reachable = c().read(providerReachableProvider);
        return reachable.hasValue() && !reachable.isLoading();
    }));
    EXPECT_TRUE(bareRequests(m_second).isEmpty()) << bareRequests(m_second).join(QLatin1Char(' ')).toStdString();
    EXPECT_TRUE(bareRequests(m_first).isEmpty()) << bareRequests(m_first).join(QLatin1Char(' ')).toStdString();
}

// Searches depth first through the visual children and returns the first match, or null for a miss
// or a null start. Items made by a repeater are found this way, whereas findChild follows QObject
// parents.
QQuickItem *playlistsPageItem(QQuickItem *from, const QString &name)
{
    if (!from)
        return nullptr;
    if (from->objectName() == name)
        return from;
    for (QQuickItem *child : from->childItems()) {
        if (QQuickItem *found = playlistsPageItem(child, name))
            return found;
    }
    return nullptr;
}

// Keeps the database's worker in a job of its own until let go, so reads issued meanwhile wait.
class HeldDatabaseWorker
{
public:
    explicit HeldDatabaseWorker(AppDatabase &db)
    {
        std::shared_future<void> free = m_free.get_future().share();
        // The job captures its own copy of the shared future, so it does not depend on this
        // object's members while it waits. Jobs posted later queue up behind it.
        db.post([free](SqlConnection &) { free.wait(); }, nullptr, {});
    }
    // Releases the worker also when a failed ASSERT leaves the test early, before its own call to
    // letGo.
    ~HeldDatabaseWorker() { letGo(); }
    void letGo()
    {
        // Makes a second call harmless. Setting a promise twice throws, and the destructor runs
        // after tests that have already let go.
        if (std::exchange(m_held, false))
            m_free.set_value();
    }

private:
    std::promise<void> m_free;
    bool m_held = true;
};

// The page itself in a window over the same kind of scope.
class PlaylistsSectionOnScreen : public PlaylistsSectionStatesTest
{
protected:
    void TearDown() override
    {
        m_view.reset();
        PlaylistsSectionStatesTest::TearDown();
    }
    // Returns null if the navigator or the page's item does not come up, so callers assert on the
    // result before using it. The opened page is the second route on the stack.
    QQuickItem *openPage()
    {
        QString error;
        m_nav = showRootNavigator(m_engine, c(), m_window, m_view, QStringLiteral("playlists_section_test"), &error);
        EXPECT_TRUE(m_nav) << error.toStdString();
        if (!m_nav)
            return nullptr;
        NavRoute *pushed = m_nav->push(QVariant(settingsRoute(QStringLiteral("playlists"))->page));
        if (!pushed || !waitUntil([&] { return pushed->item() != nullptr; }))
            return nullptr;
        return pushed->item();
    }
    // An item counts as shown only if it exists, is visible along with its ancestors, and has some
    // height; one collapsed to zero does not.
    static bool shows(QQuickItem *page, const char *name)
    {
        QQuickItem *item = playlistsPageItem(page, QString::fromLatin1(name));
        return item && item->isVisible() && item->height() > 0;
    }

    // The view is declared after the engine and the window it depends on, so it would be destroyed
    // before them even without the reset in TearDown.
    QQmlEngine m_engine;
    QQuickWindow m_window;
    std::unique_ptr<QQuickItem> m_view;
    Navigator *m_nav = nullptr;
};

TEST_F(PlaylistsSectionOnScreen, TheRingShowsUntilTheRowsComeAndTheAccountsHeadingStandsOverItsRows)
{
    addRow(QStringLiteral("a"), true, 0);
    // Held after the row is written and before the page opens: the write needs the worker, and the
    // page's read has to wait behind the held job for the ring to be seen.
    HeldDatabaseWorker held(db());
    QQuickItem *page = openPage();
    ASSERT_TRUE(page);
    EXPECT_TRUE(shows(page, "playlistsLoading"));
    EXPECT_FALSE(shows(page, "playlistsError"));
    // The row must not exist at all yet, which is stricter than being hidden.
    EXPECT_FALSE(playlistsPageItem(page, QStringLiteral("playlistRow_a")));

    held.letGo();
    ASSERT_TRUE(waitUntil([&] { return shows(page, "playlistRow_a"); }));
    EXPECT_FALSE(shows(page, "playlistsLoading"));
    EXPECT_FALSE(shows(page, "offHereHeading"));
    EXPECT_FALSE(shows(page, "offHereDivider"));

    // The account's library as the maker's service would answer it.
    auto *controller = page->findChild<PlaylistsSectionController *>();
    ASSERT_TRUE(controller);
    // The page is already attached, so the replaced library is read by the explicit reload below.
    controller->setLibrary([]() -> QCoro::Task<QList<ZelvonetLibraryEntry>> {
        co_return QList<ZelvonetLibraryEntry>{{QStringLiteral("8"), QStringLiteral("Elsewhere"), QStringLiteral("m3u"), false}};
    });
    runTask(controller->reloadOffHere());
    ASSERT_TRUE(waitUntil([&] { return shows(page, "offHereRow_8"); }));
    QQuickItem *heading = playlistsPageItem(page, QStringLiteral("offHereHeading"));
    EXPECT_TRUE(shows(page, "offHereDivider"));
    EXPECT_TRUE(shows(page, "offHereHeading"));
    EXPECT_EQ(heading->property("text").toString(), QStringLiteral("On your account, not on this device"));
    // Top to bottom, once the column has laid them out: the playlist, the divider, the
    // heading, the account's row.
    const auto top = [&](const char *name) { return playlistsPageItem(page, QString::fromLatin1(name))->mapToScene({0, 0}).y(); };
    // Polled, because the items can be visible before the column has positioned them.
    EXPECT_TRUE(waitUntil([&] {
        return top("playlistRow_a") < top("offHereDivider") && top("offHereDivider") < top("offHereHeading")
               && top("offHereHeading") < top("offHereRow_8");
    })) << top("playlistRow_a") << " " << top("offHereDivider") << " " << top("offHereHeading") << " " << top("offHereRow_8");
}

TEST_F(PlaylistsSectionOnScreen, AListThatCannotBeReadShowsTheErrorAndNoRing)
{
    SqlConnection holder;
    reopenLockedOutBy(holder);

    QQuickItem *page = openPage();
    ASSERT_TRUE(page);
    ASSERT_TRUE(waitUntil([&] { return shows(page, "playlistsError"); }));
    // The page shows the controller's error with the same prefix that the controller test checks,
    // so the text reaches the screen and not just the property.
    EXPECT_TRUE(playlistsPageItem(page, QStringLiteral("playlistsError"))->property("text").toString().startsWith(QStringLiteral("Error: ")));
    EXPECT_FALSE(shows(page, "playlistsLoading"));
    holder.execute(QStringLiteral("COMMIT"));
}

TEST_F(PlaylistsSectionOnScreen, TheMenuOpensBesideItsButtonAndBackClosesOnlyTheMenu)
{
    addRow(QStringLiteral("a"), true, 0);
    QQuickItem *page = openPage();
    ASSERT_TRUE(page);
    QQuickItem *more = nullptr;
    // No key has been pressed yet: the page itself puts the focus on the first row's button. The
    // assignment inside the condition keeps the item for the steps below.
    ASSERT_TRUE(waitUntil([&] { return (more = playlistsPageItem(page, QStringLiteral("playlistMore_a"))) && more->hasActiveFocus(); }));

    QTest::keyClick(&m_window, Qt::Key_Return);
    // The menu is looked up as a QObject, since a popup is not an item in the page's visual tree.
    // Its entries are then searched from its contentItem.
    QObject *menu = page->findChild<QObject *>(QStringLiteral("playlistMenu"));
    ASSERT_TRUE(menu);
    const auto entry = [&](const char *action) {
        return playlistsPageItem(menu->property("contentItem").value<QQuickItem *>(),
                                 QStringLiteral("playlistMenuEntry_") + QString::fromLatin1(action));
    };
    ASSERT_TRUE(waitUntil([&] { return entry("edit") && entry("edit")->hasActiveFocus(); }));
    ASSERT_TRUE(entry("remove_here") && entry("delete"));
    for (QQuickItem *row : {entry("edit"), entry("remove_here"), entry("delete")}) {
        // Mapped to scene coordinates so that it can be compared with the window: an entry running
        // past an edge fails even if its own size is right.
        const QRectF inScene = row->mapRectToScene(QRectF(0, 0, row->width(), row->height()));
        EXPECT_GT(inScene.width(), 200) << row->objectName().toStdString();
        EXPECT_TRUE(QRectF(0, 0, m_window.width(), m_window.height()).contains(inScene)) << row->objectName().toStdString();
    }
    EXPECT_FALSE(entry("activate")) << "the active playlist is active";

    QTest::keyClick(&m_window, Qt::Key_Down);
    EXPECT_TRUE(waitUntil([&] { return entry("remove_here")->hasActiveFocus(); }));
    QTest::keyClick(&m_window, Qt::Key_Escape);
    EXPECT_TRUE(waitUntil([&] { return !menu->property("visible").toBool(); }));
    // The root and the playlists page make two. A depth of 1 would mean that the key had also
    // popped the page.
    EXPECT_EQ(m_nav->depth(), 2) << "Back closed the menu, not the page";
    EXPECT_TRUE(waitUntil([&] { return more->hasActiveFocus(); }));
}

// The way the menu is used: by keys from the active playlist's button down to its last entry,
// through the confirmation, to the page left with the other playlist.
TEST_F(PlaylistsSectionOnScreen, DeleteByKeysAsksFirstAndLeavesTheOtherPlaylistActive)
{
    addRow(QStringLiteral("a"), true, 0);
    addRow(QStringLiteral("b"), false, 1);
    QQuickItem *page = openPage();
    ASSERT_TRUE(page);
    QQuickItem *more = nullptr;
    ASSERT_TRUE(waitUntil([&] { return (more = playlistsPageItem(page, QStringLiteral("playlistMore_a"))) && more->hasActiveFocus(); }));
    QObject *menu = page->findChild<QObject *>(QStringLiteral("playlistMenu"));
    ASSERT_TRUE(menu);
    const auto entry = [&](const char *action) {
        return playlistsPageItem(menu->property("contentItem").value<QQuickItem *>(),
                                 QStringLiteral("playlistMenuEntry_") + QString::fromLatin1(action));
    };
    // Searches from the window's content, because the confirmation is not below the page item.
    const auto onScreen = [&](const char *name) { return playlistsPageItem(m_window.contentItem(), QString::fromLatin1(name)); };

    QTest::keyClick(&m_window, Qt::Key_Return);
    ASSERT_TRUE(waitUntil([&] { return entry("edit") && entry("edit")->hasActiveFocus(); }));
    // The active playlist's menu holds edit, remove_here and delete, so two steps down from the
    // first entry reach the last.
    QTest::keyClick(&m_window, Qt::Key_Down);
    QTest::keyClick(&m_window, Qt::Key_Down);
    ASSERT_TRUE(waitUntil([&] { return entry("delete")->hasActiveFocus(); }));
    QTest::keyClick(&m_window, Qt::Key_Return);

    // Cancel has the focus first; Right leads to Confirm.
    QQuickItem *cancel = nullptr;
    // The harmless button holds the focus when the dialog opens, so a repeated Return from the
    // menu would cancel and not delete.
    ASSERT_TRUE(waitUntil([&] { return (cancel = onScreen("cancelButton")) && cancel->hasActiveFocus(); }));
    EXPECT_EQ(onScreen("confirmTitle")->property("text").toString(), QStringLiteral("Delete from my account — a?"));
    EXPECT_TRUE(runTask(db().playlistById(QStringLiteral("a"))).has_value()) << "nothing goes before the answer";
    QTest::keyClick(&m_window, Qt::Key_Right);
    ASSERT_TRUE(waitUntil([&] { return onScreen("confirmButton")->hasActiveFocus(); }));
    QTest::keyClick(&m_window, Qt::Key_Return);

    ASSERT_TRUE(waitUntil([&] { return !runTask(db().playlistById(QStringLiteral("a"))).has_value(); }));
    // Deleting the active playlist hands the active flag to the one that is left, without a
    // further action. The provider and the rows catch up later than the database, hence the
    // separate waits.
    ASSERT_TRUE(waitUntil([&] { return activePlaylistIdOf(c().read(activePlaylistProvider)) == QStringLiteral("b"); }));
    auto *controller = page->findChild<PlaylistsSectionController *>();
    ASSERT_TRUE(waitUntil([&] { return controller->rows().size() == 1; }));
    EXPECT_EQ(controller->rows().first().toMap().value(QStringLiteral("subtitle")).toString(), QStringLiteral("XTREAM · Active"));
    EXPECT_EQ(m_nav->depth(), 2) << "the page stays";
}

// The PIN gate against the service itself: this device uploaded the playlist, and the account
// guards its copy with "12".
using PlaylistsSectionServiceTest = AppScopeServiceTest;

TEST_F(PlaylistsSectionServiceTest, AWrongThenRightPinOnTheServiceShowsWrongPinOnceAndOpensTheEdit)
{
    addRow(QStringLiteral("own"), true, 0);
    // Syncing uploads the local playlist together with its login, and the service gives the copy
    // an id. That id is known only afterwards, so the PIN and the account row are set up from it.
    runTask(m_secure->write(playlistSecretKey(QStringLiteral("own")), QStringLiteral(R"({"username":"u","password":"p"})")));
    runTask(c().read(zelvonetRepositoryProvider)->syncNow());
    ASSERT_TRUE(waitUntil([&] { return !m_service.accountPlaylists().isEmpty(); }));
    const QString serverId = QString::number(m_service.accountPlaylists().first().id);
    m_service.setPlaylistPin(serverId.toLongLong(), QStringLiteral("12"));
    addRow(QStringLiteral("zelvonet-") + serverId, false, 1);

    FakeClock clock;
    PlaylistPinPacing pacing;
    // No PIN check is set here, so the controller's own check reaches the service. The clock and
    // the pacing are declared earlier and so outlive the page that points to them.
    PlaylistsSectionController page;
    page.setClock(&clock);
    page.setPinPacing(&pacing);
    std::deque<QString> typed{QStringLiteral("9999"), QStringLiteral("12")};
    QStringList dialogs;
    page.setPinDialog([&](QString error, int wait) {
        dialogs << error + QLatin1Char('|') + QString::number(wait);
        std::optional<QString> next;
        if (!typed.empty()) {
            next = typed.front();
            typed.pop_front();
        }
        return detail::readyTask<std::optional<QString>>(next);
    });
    page.attach(c());
    QSignalSpy edits(&page, &PlaylistsSectionController::editRequested);
    // One wrong answer costs no wait, so the task can run to its end without the clock being
    // advanced.
    runTask(page.runAction(QStringLiteral("zelvonet-") + serverId, QStringLiteral("edit")));
    EXPECT_EQ(dialogs, (QStringList{QStringLiteral("|0"), english(QStringLiteral("wrong_pin")) + QStringLiteral("|0")}));
    ASSERT_EQ(edits.size(), 1);
    EXPECT_EQ(edits[0].at(1).toString(), QStringLiteral("12"));
    // One call without a PIN, one with "9999" and one with "12". The PIN that opened the edit is
    // not checked again.
    EXPECT_EQ(m_service.callCount(QStringLiteral("playlist-secret")), 3);
}

} // namespace
} // namespace zv::test
