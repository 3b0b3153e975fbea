#include "features/onboarding/add_playlist_controller.h"

#include "../../state/app_scope_fixture.h"

#include "../../data/db_test_util.h"
#include "data/playlist_secret_key.h"
#include "support/silent_listener.h"
#include "support/stand_in_server.h"
#include "support/xtream_panel.h"

#include <QSignalSpy>

namespace zv::test {
namespace {

using Source = AddPlaylistController::SourceType;

// Two entries are enough for a link to count as a playlist; the header line alone is refused as
// empty.
const QByteArray kTwoEntries = "#EXTM3U\n#EXTINF:-1,One\nhttp://s/1\n#EXTINF:-1,Two\nhttp://s/2\n";

// These texts are compared in full, so a change of wording in the controller has to be repeated
// here.
const QString kCannotReach = QStringLiteral("Could not reach the server. Check the URL and your connection.");
const QString kLoginFailed = QStringLiteral("Login failed — check your username and password.");
const QString kExpired =
    QStringLiteral("Your details are correct — your provider says this playlist has expired. Contact them to renew it, then try again.");
const QString kOnHold =
    QStringLiteral("Your details are correct — your provider has put this playlist on hold. Contact them to sort it out, then try again.");
const QString kM3uEmpty = QStringLiteral(
    "That link downloaded, but there are no channels in it. Check it is the playlist URL your provider gave you.");

class AddPlaylistTest : public AppScopeTest
{
protected:
    // A form on this test's scope, its time limit on the fake clock.
    std::unique_ptr<AddPlaylistController> form(const QString &playlistId = {})
    {
        // The clock and the playlist id are set before attach(), so the controller has both when
        // it gets the scope. The clock belongs to the fixture and so outlives the forms, which are
        // locals of the tests.
        auto f = std::make_unique<AddPlaylistController>();
        f->setClock(&m_clock);
        f->setPlaylistId(playlistId);
        f->attach(c());
        return f;
    }

    static void fillXtream(AddPlaylistController &f, const QString &name, const QString &server, const QString &user, const QString &password)
    {
        // Fill a form before submitting it: while it is busy, pickType is ignored.
        f.pickType(Source::Xtream);
        f.setName(name);
        f.setServerUrl(server);
        f.setUsername(user);
        f.setPassword(password);
    }

    static void fillM3u(AddPlaylistController &f, const QString &name, const QString &url, const QString &guide = {})
    {
        f.pickType(Source::M3u);
        f.setName(name);
        f.setM3uUrl(url);
        // Without a guide argument the guide address is set to an empty string.
        f.setEpgUrl(guide);
    }

    // The 20 seconds are real time. The form's own limit runs on the fake clock, so it cannot end
    // a run here unless the test advances that clock.
    static bool settles(const AddPlaylistController &f) { return waitUntil([&] { return !f.busy(); }, std::chrono::seconds(20)); }

    QList<Playlist> playlists() { return runTask(db().allPlaylists()); }

    std::optional<XtreamCreds> credsOf(const QString &id)
    {
        // The login is kept apart from the playlist row, under a key made from the row's id. An id
        // without a secret gives nullopt.
        const auto json = runTask(m_secure->read(playlistSecretKey(id)));
        return json ? XtreamCreds::fromJson(*json) : std::nullopt;
    }

    FakeClock m_clock;
};

TEST_F(AddPlaylistTest, AnXtreamLineIsStoredActiveAndTheFormIsDoneOnce)
{
    XtreamPanel panel;
    auto account = panel.account();
    // The spaces belong to the password at the panel, so trimming it in the form would make this
    // login fail.
    account.password = QStringLiteral(" spaced pass ");
    panel.setAccount(account);

    auto f = form();
    QSignalSpy done(f.get(), &AddPlaylistController::done);
    // Read before a source is picked, so this is the label a fresh form starts with.
    EXPECT_EQ(f->submitLabelKey(), QStringLiteral("connect"));
    // The name, server and username get stray spaces that the form has to trim; the password goes
    // in with the spaces it really has.
    fillXtream(*f, QStringLiteral("  My Provider "), QStringLiteral(" ") + panel.baseUrl() + QStringLiteral(" "),
               QStringLiteral(" ") + account.username, account.password);
    ASSERT_TRUE(f->submit());
    EXPECT_TRUE(f->busy());
    EXPECT_FALSE(f->submit()) << "a second press while busy starts nothing";
    ASSERT_TRUE(settles(*f));
    // Gives a second done signal time to arrive, so that the count below would catch it.
    spin(50);

    EXPECT_FALSE(f->hasError()) << f->errorText().toStdString();
    EXPECT_EQ(done.count(), 1);
    const auto rows = playlists();
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows[0].name, QStringLiteral("My Provider"));
    EXPECT_EQ(rows[0].type, QStringLiteral("xtream"));
    EXPECT_TRUE(rows[0].isActive);
    const auto creds = credsOf(rows[0].id);
    ASSERT_TRUE(creds);
    EXPECT_EQ(creds->username, account.username);
    EXPECT_EQ(creds->password, QStringLiteral(" spaced pass ")) << "a password is kept exactly as typed";
}

TEST_F(AddPlaylistTest, TheSameLineTwiceIsRefusedWithTheNameItWasAddedAs)
{
    XtreamPanel panel;
    const auto account = panel.account();
    auto first = form();
    fillXtream(*first, QStringLiteral("Living room"), panel.baseUrl(), account.username, account.password);
    ASSERT_TRUE(first->submit());
    ASSERT_TRUE(settles(*first));
    ASSERT_FALSE(first->hasError());

    auto second = form();
    QSignalSpy done(second.get(), &AddPlaylistController::done);
    // The trailing slash must not make this another server. The name differs as well, so the
    // refusal has to rest on the server and login, and its text names the first playlist.
    fillXtream(*second, QStringLiteral("Again"), panel.baseUrl() + QStringLiteral("/"), account.username, account.password);
    ASSERT_TRUE(second->submit());
    ASSERT_TRUE(settles(*second));
    EXPECT_EQ(second->errorText(), QStringLiteral("That provider is already added as \"Living room\"."));
    EXPECT_FALSE(second->offerFreeContent());
    EXPECT_EQ(done.count(), 0);
    EXPECT_EQ(playlists().size(), 1);
}

TEST_F(AddPlaylistTest, ProviderFailuresShowTheirTextKeepTheFormAndNeverThePassword)
{
    struct Case
    {
        const char *what;
        QString status;     // the line's status at the panel
        bool wrongPassword; // type a password the panel does not accept
        bool unreachable;   // nothing listens at the address
        QString text;
        bool freeContent;
    };
    // Free content is offered where the login is right but the line is out of use, as with Expired
    // and Banned. A wrong password or an unreachable server can be put right on the form, so
    // nothing is offered there.
    const Case cases[] = {
        {"expired line", QStringLiteral("Expired"), false, false, kExpired, true},
        {"banned line", QStringLiteral("Banned"), false, false, kOnHold, true},
        {"wrong password", QStringLiteral("Active"), true, false, kLoginFailed, false},
        {"nothing listening", QStringLiteral("Active"), false, true, kCannotReach, false},
    };
    // Created before the loop, so the lines logged by all four runs are searched at the end.
    LogCapture log;
    for (const Case &tc : cases) {
        SCOPED_TRACE(tc.what);
        XtreamPanel panel;
        auto account = panel.account();
        account.status = tc.status;
        account.password = QStringLiteral("Hunter2-secret");
        panel.setAccount(account);
        // The wrong password contains "Hunter2" as well, so one search finds a leak of either the
        // typed or the real one.
        const QString typed = tc.wrongPassword ? QStringLiteral("Wrong-Hunter2-typed") : account.password;
        const QString server = tc.unreachable ? XtreamPanel::refusedBaseUrl() : panel.baseUrl();

        auto f = form();
        QSignalSpy done(f.get(), &AddPlaylistController::done);
        QSignalSpy ended(f.get(), &AddPlaylistController::busyEnded);
        fillXtream(*f, QStringLiteral("P"), server, account.username, typed);
        ASSERT_TRUE(f->submit());
        ASSERT_TRUE(settles(*f));

        EXPECT_EQ(f->errorText(), tc.text);
        EXPECT_EQ(f->offerFreeContent(), tc.freeContent);
        EXPECT_FALSE(f->errorText().contains(typed));
        EXPECT_FALSE(f->errorText().contains(QStringLiteral("Hunter2")));
        EXPECT_EQ(done.count(), 0);
        // busyEnded is emitted on failure too, unlike done, and once for the run.
        EXPECT_EQ(ended.count(), 1) << "the focus goes back to the submit button";
        EXPECT_EQ(f->password(), typed) << "the form keeps what was typed";
        EXPECT_EQ(f->serverUrl(), server);
        EXPECT_TRUE(playlists().isEmpty());

        // Choosing a source clears the error.
        f->pickType(Source::M3u);
        EXPECT_FALSE(f->hasError());
    }
    for (const QString &line : log.taken())
        EXPECT_FALSE(line.contains(QStringLiteral("Hunter2"))) << "a password reached the log: " << line.toStdString();
}

TEST_F(AddPlaylistTest, TheFreeContentWayOutTurnsDemoModeOnAndCompletesTheForm)
{
    XtreamPanel panel;
    auto account = panel.account();
    account.status = QStringLiteral("Expired");
    panel.setAccount(account);
    auto f = form();
    QSignalSpy done(f.get(), &AddPlaylistController::done);
    fillXtream(*f, QStringLiteral("P"), panel.baseUrl(), account.username, account.password);
    ASSERT_TRUE(f->submit());
    ASSERT_TRUE(settles(*f));
    ASSERT_TRUE(f->offerFreeContent());
    f->exploreFree();
    // The second call must not complete the form again: done is counted once below.
    f->exploreFree();
    EXPECT_TRUE(c().read(demoModeProvider));
    EXPECT_EQ(done.count(), 1);
}

TEST_F(AddPlaylistTest, AServerThatNeverAnswersTimesOutAfterTwoMinutes)
{
    // Takes the connection but sends no answer, so the run can end only through the form's own
    // limit.
    SilentListener silent;
    auto f = form();
    QSignalSpy done(f.get(), &AddPlaylistController::done);
    fillXtream(*f, QStringLiteral("P"), QStringLiteral("http://127.0.0.1:%1").arg(silent.port()), QStringLiteral("u"), QStringLiteral("p"));
    ASSERT_TRUE(f->submit());
    // The limit has to be sleeping on the fake clock before the clock is moved, or the time
    // advanced would not count towards it.
    ASSERT_TRUE(waitUntil([&] { return m_clock.pendingSleeps() > 0; }));

    // One second short of the limit: 119 seconds leave the form busy, and the 120th ends the run.
    // There is no wait after advance(), so the form has to react within that call.
    m_clock.advance(std::chrono::seconds(119));
    EXPECT_TRUE(f->busy());
    m_clock.advance(std::chrono::seconds(1));
    EXPECT_FALSE(f->busy());
    EXPECT_EQ(f->errorText(), kCannotReach);
    EXPECT_EQ(done.count(), 0);
    EXPECT_TRUE(f->notice().isEmpty());
}

TEST_F(AddPlaylistTest, AnM3uLinkIsDownloadedOnceBeforeItIsSaved)
{
    StandInServer host;
    host.route("GET", QStringLiteral("/list.m3u"), StandInReply::text(kTwoEntries, "audio/x-mpegurl"));
    // A valid header with no entries: the download succeeds, and the form has to refuse it for its
    // content.
    host.route("GET", QStringLiteral("/empty.m3u"), StandInReply::text("#EXTM3U\n", "audio/x-mpegurl"));

    // No entries: the form stays with its own text and no way out to the free content.
    auto empty = form();
    QSignalSpy emptyDone(empty.get(), &AddPlaylistController::done);
    fillM3u(*empty, QStringLiteral("Empty"), host.url(QStringLiteral("/empty.m3u")).toString());
    // The button's label follows the source: "add_playlist" for a link, "connect" for an Xtream
    // login.
    EXPECT_EQ(empty->submitLabelKey(), QStringLiteral("add_playlist"));
    ASSERT_TRUE(empty->submit());
    ASSERT_TRUE(settles(*empty));
    EXPECT_EQ(empty->errorText(), kM3uEmpty);
    EXPECT_FALSE(empty->offerFreeContent());
    EXPECT_EQ(emptyDone.count(), 0);
    EXPECT_TRUE(playlists().isEmpty());

    auto f = form();
    QSignalSpy done(f.get(), &AddPlaylistController::done);
    // Both addresses carry spaces to be trimmed. The stored values below are compared without
    // them.
    fillM3u(*f, QStringLiteral(" Lists "), QStringLiteral("  ") + host.url(QStringLiteral("/list.m3u")).toString(),
            QStringLiteral(" http://guide.example/xmltv.php "));
    ASSERT_TRUE(f->submit());
    ASSERT_TRUE(settles(*f));
    EXPECT_FALSE(f->hasError()) << f->errorText().toStdString();
    EXPECT_EQ(done.count(), 1);
    // One request in all: the check before saving downloads the list, and saving must not fetch it
    // again.
    EXPECT_EQ(host.requestsTo(QStringLiteral("/list.m3u")).size(), 1);
    const auto rows = playlists();
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows[0].name, QStringLiteral("Lists"));
    EXPECT_EQ(rows[0].type, QStringLiteral("m3u"));
    // The guide address is read from the row, the playlist link from the secret.
    EXPECT_EQ(rows[0].epgUrl, std::optional<QString>(QStringLiteral("http://guide.example/xmltv.php")));
    EXPECT_EQ(credsOf(rows[0].id)->m3uUrl, std::optional<QString>(host.url(QStringLiteral("/list.m3u")).toString()));
}

TEST_F(AddPlaylistTest, APanelsOwnPlaylistLinkIsSavedWithoutDownloadingIt)
{
    StandInServer host;
    // Both links carry a username and password, one in the path and one in the query. The host has
    // no routes for them, so a download attempt would fail and also show in the request count.
    const QStringList links = {
        host.url(QStringLiteral("/live/user1/pass1/list.m3u")).toString(),
        host.url(QStringLiteral("/get.php?username=user2&password=pass2&type=m3u_plus")).toString(),
    };
    for (const QString &link : links) {
        auto f = form();
        // The last eight characters give each playlist its own name: "list.m3u" for the first link
        // and "m3u_plus" for the second.
        fillM3u(*f, link.right(8), link);
        ASSERT_TRUE(f->submit());
        ASSERT_TRUE(settles(*f));
        EXPECT_FALSE(f->hasError()) << link.toStdString() << ": " << f->errorText().toStdString();
    }
    EXPECT_EQ(host.requestCount(), 0);
    // Same host but different logins, so the second link is not refused as a duplicate.
    EXPECT_EQ(playlists().size(), 2);
}

TEST_F(AddPlaylistTest, BlankRequiredFieldsStartNothing)
{
    XtreamPanel panel;
    const auto account = panel.account();
    struct Case
    {
        const char *what;
        Source source;
        QString name, server, user, password, m3u;
    };
    const QString spaces = QStringLiteral("   ");
    // Each row blanks one required field and fills the others its source needs. In the last row a
    // complete Xtream login is present, which must not make up for the missing link. A password of
    // spaces alone counts as blank, although spaces around a real one are kept.
    const Case cases[] = {
        {"xtream name", Source::Xtream, spaces, panel.baseUrl(), account.username, account.password, {}},
        {"xtream server", Source::Xtream, QStringLiteral("P"), spaces, account.username, account.password, {}},
        {"xtream user", Source::Xtream, QStringLiteral("P"), panel.baseUrl(), spaces, account.password, {}},
        {"xtream password", Source::Xtream, QStringLiteral("P"), panel.baseUrl(), account.username, spaces, {}},
        {"m3u url", Source::M3u, QStringLiteral("P"), panel.baseUrl(), account.username, account.password, spaces},
    };
    for (const Case &tc : cases) {
        SCOPED_TRACE(tc.what);
        auto f = form();
        f->pickType(tc.source);
        f->setName(tc.name);
        f->setServerUrl(tc.server);
        f->setUsername(tc.user);
        f->setPassword(tc.password);
        f->setM3uUrl(tc.m3u);
        EXPECT_FALSE(f->submit());
        EXPECT_FALSE(f->busy());
    }
    // Leaves time for a request started by mistake to reach the panel before the count is read.
    spin(100);
    EXPECT_EQ(panel.requestCount(), 0);
    EXPECT_TRUE(playlists().isEmpty());

    auto f = form();
    EXPECT_EQ(f->requiredError(spaces), QStringLiteral("Required"));
    // Spaces around a value do not make it blank; it has to be empty once trimmed.
    EXPECT_TRUE(f->requiredError(QStringLiteral(" x ")).isEmpty());
}

// The form lets go of a save (Cancel, or the two-minute limit) that then succeeds anyway:
// the form does not move on, but says that the playlist is there.
TEST_F(AddPlaylistTest, ASaveThatSucceedsAfterTheFormLetItGoIsAnnounced)
{
    enum class LetGo { Cancel, TimeLimit };
    for (const LetGo how : {LetGo::Cancel, LetGo::TimeLimit}) {
        SCOPED_TRACE(how == LetGo::Cancel ? "cancel" : "time limit");
        XtreamPanel panel;
        const auto account = panel.account();
        auto f = form();
        QSignalSpy done(f.get(), &AddPlaylistController::done);
        QSignalSpy ended(f.get(), &AddPlaylistController::busyEnded);
        fillXtream(*f, QStringLiteral("Late"), panel.baseUrl(), account.username, account.password);
        // The stall keeps the save waiting at the panel long enough for the form to let go of it
        // first.
        panel.setFault(XtreamPanel::anyAction, PanelFault::stall(600));
        ASSERT_TRUE(f->submit());
        // The request has to have reached the panel before the form lets go, or the save might not
        // be under way and could not succeed late.
        ASSERT_TRUE(waitUntil([&] { return panel.requestCount() > 0; }));
        if (how == LetGo::Cancel) {
            f->cancel();
        } else {
            // Moves the clock by the whole limit at once. This way shows an error straight away,
            // unlike Cancel.
            m_clock.advance(AddPlaylistController::saveTimeout);
            EXPECT_EQ(f->errorText(), kCannotReach);
        }
        EXPECT_FALSE(f->busy());
        EXPECT_EQ(ended.count(), 1);
        // Still empty: letting go says nothing about a late success, since the panel has not
        // answered yet.
        EXPECT_TRUE(f->notice().isEmpty());

        // Waits in real time for the stalled answer. The notice appears after the save has gone
        // through, so the row can be counted right after it.
        ASSERT_TRUE(waitUntil([&] { return !f->notice().isEmpty(); }, std::chrono::seconds(20)));
        EXPECT_EQ(f->notice(), QStringLiteral("The playlist was added after all — your provider answered late."));
        EXPECT_EQ(done.count(), 0) << "the form stays where it is";
        EXPECT_EQ(playlists().size(), 1);
        f->dismissNotice();
        EXPECT_TRUE(f->notice().isEmpty());

        // Both rounds expect exactly one playlist, so this round's row has to go before the next
        // one starts.
        runTask(db().deletePlaylist(playlists()[0].id));
    }
}

TEST_F(AddPlaylistTest, ACancelledRunThatAddsNothingLeavesNoTrace)
{
    StandInServer host;
    StandInReply slow = StandInReply::text(kTwoEntries, "audio/x-mpegurl");
    // Holds back the start of the reply, so cancel() arrives while the download is still running.
    slow.headDelayMs = 300;
    host.route("GET", QStringLiteral("/slow.m3u"), slow);
    XtreamPanel panel;

    enum class Run { Download, RefusedSave };
    for (const Run run : {Run::Download, Run::RefusedSave}) {
        SCOPED_TRACE(run == Run::Download ? "during the download" : "during a refused save");
        auto f = form();
        if (run == Run::Download) // the save never starts
            fillM3u(*f, QStringLiteral("P"), host.url(QStringLiteral("/slow.m3u")).toString());
        else // the save runs on and the panel turns the login down
            fillXtream(*f, QStringLiteral("P"), panel.baseUrl(), panel.account().username, QStringLiteral("wrong"));
        ASSERT_TRUE(f->submit());
        ASSERT_TRUE(f->busy());
        f->cancel();
        EXPECT_FALSE(f->busy());
        // A cancelled run no longer makes the form busy but is still counted here. Waiting for
        // zero lets it finish, so that the checks below see whatever it might have done.
        ASSERT_TRUE(waitUntil([&] { return f->runsUnderWay() == 0; }));
        EXPECT_TRUE(f->notice().isEmpty());
        EXPECT_FALSE(f->hasError()) << "a cancelled run changes nothing on the form";
        EXPECT_TRUE(playlists().isEmpty());
    }
    // These two counts show that both runs really went out; without them, an untouched form could
    // also mean that nothing had been sent.
    EXPECT_EQ(host.requestsTo(QStringLiteral("/slow.m3u")).size(), 1);
    EXPECT_GT(panel.requestCount(XtreamPanel::authAction), 0) << "the refused save did run";
}

TEST_F(AddPlaylistTest, EditingAnXtreamPlaylistPrefillsItAndSavesTheChanges)
{
    XtreamPanel panel;
    const auto account = panel.account();
    auto &repo = *c().read(playlistRepositoryProvider);
    // Added through the repository, not through a form. Mind the argument order: the password
    // comes second, before the server and the username.
    const Playlist added = runTask(repo.addXtream(QStringLiteral("Old name"), account.password, panel.baseUrl(), account.username));

    int pushes = 0;
    auto f = form(added.id);
    // The callback holds a reference to the counter, so the counter is declared before the form.
    f->setAccountPush([&pushes](PlaylistEditPush) -> QCoro::Task<void> {
        ++pushes;
        co_return;
    });
    QSignalSpy done(f.get(), &AddPlaylistController::done);
    EXPECT_TRUE(f->editing());
    EXPECT_EQ(f->titleKey(), QStringLiteral("edit_playlist"));
    EXPECT_EQ(f->submitLabelKey(), QStringLiteral("save_changes"));
    // The form is prefilled asynchronously. Once the password is there, the other fields are
    // expected to be in place too and are read without a further wait.
    ASSERT_TRUE(waitUntil([&] { return f->password() == account.password; }));
    EXPECT_EQ(f->sourceType(), Source::Xtream);
    EXPECT_EQ(f->name(), QStringLiteral("Old name"));
    EXPECT_EQ(f->serverUrl(), panel.baseUrl());
    EXPECT_EQ(f->username(), account.username);

    f->setName(QStringLiteral(" New name "));
    ASSERT_TRUE(f->submit());
    ASSERT_TRUE(settles(*f));
    EXPECT_FALSE(f->hasError()) << f->errorText().toStdString();
    EXPECT_EQ(done.count(), 1);
    const auto rows = playlists();
    ASSERT_EQ(rows.size(), 1);
    // The same id shows that the row was changed in place, and that the playlist did not count as
    // a duplicate of itself.
    EXPECT_EQ(rows[0].id, added.id);
    EXPECT_EQ(rows[0].name, QStringLiteral("New name"));
    // A push may follow the save a little later, so the count of zero is read after a pause.
    spin(50);
    EXPECT_EQ(pushes, 0) << "a local playlist's login is not sent to the account";
}

TEST_F(AddPlaylistTest, EditingAnAccountM3uPlaylistDownloadsOnlyAChangedLinkAndPushesTheEdit)
{
    StandInServer host;
    host.route("GET", QStringLiteral("/a.m3u"), StandInReply::text(kTwoEntries, "audio/x-mpegurl"));
    host.route("GET", QStringLiteral("/b.m3u"), StandInReply::text(kTwoEntries, "audio/x-mpegurl"));
    // The prefix makes this an account playlist, whose edits are pushed; the playlist in the
    // previous test has no such id and is not pushed.
    const QString id = AddPlaylistController::accountIdPrefix + QStringLiteral("77");
    addRow(id, true, 0, QStringLiteral("127.0.0.1"), QStringLiteral("m3u"));
    const QString guide = QStringLiteral("http://guide.example/xmltv.php?username=u&password=GuidePw");
    // Full addresses go into the secret, while the row gets the guide without its credentials. The
    // form has to put the two together again; the first two fields, which a link does not need,
    // stay empty.
    runTask(m_secure->write(playlistSecretKey(id), XtreamCreds{{}, {}, host.url(QStringLiteral("/a.m3u")).toString(), guide}.toJson()));
    PlaylistsCompanion patch;
    patch.epgUrl = OptText(PlaylistRepository::withoutCredentials(guide));
    runTask(db().patchPlaylist(id, patch));

    QList<PlaylistEditPush> pushes;
    // Stores each pushed edit in the list above, which is declared before both forms because the
    // callbacks refer to it.
    const auto pushInto = [&pushes](AddPlaylistController &f) {
        f.setAccountPush([&pushes](PlaylistEditPush edit) -> QCoro::Task<void> {
            pushes.append(edit);
            co_return;
        });
    };

    // Unchanged link: saved without a download; the guide keeps the credentials it came with.
    auto f = form(id);
    pushInto(*f);
    f->setAccountPin(QStringLiteral("1234"));
    ASSERT_TRUE(waitUntil([&] { return !f->m3uUrl().isEmpty(); }));
    EXPECT_EQ(f->sourceType(), Source::M3u);
    // The full guide address comes back from the secret. Had the form shown the row's version,
    // saving would have lost the credentials.
    EXPECT_EQ(f->epgUrl(), guide);
    f->setName(QStringLiteral("Renamed"));
    ASSERT_TRUE(f->submit());
    ASSERT_TRUE(settles(*f));
    EXPECT_FALSE(f->hasError()) << f->errorText().toStdString();
    // No request at all: the link is the one already stored, so there is nothing to check by
    // downloading.
    EXPECT_EQ(host.requestCount(), 0);
    EXPECT_EQ(credsOf(id)->epgUrl, std::optional<QString>(guide));
    // The push is waited for on its own, as the form can stop being busy before the edit is sent.
    ASSERT_TRUE(waitUntil([&] { return pushes.size() == 1; }));
    EXPECT_EQ(pushes[0].playlistId, id);
    EXPECT_EQ(pushes[0].name, QStringLiteral("Renamed"));
    EXPECT_EQ(pushes[0].pin, QStringLiteral("1234"));
    EXPECT_EQ(pushes[0].m3uUrl, std::optional<QString>(host.url(QStringLiteral("/a.m3u")).toString()));
    // A playlist added by link has no password to send, so the field stays unset and is not an
    // empty string.
    EXPECT_FALSE(pushes[0].password);

    // A changed link is downloaded first.
    auto g = form(id);
    pushInto(*g);
    ASSERT_TRUE(waitUntil([&] { return !g->m3uUrl().isEmpty(); }));
    // The prefilled link must have arrived before this; a prefill landing later could overwrite
    // the new address.
    g->setM3uUrl(host.url(QStringLiteral("/b.m3u")).toString());
    ASSERT_TRUE(g->submit());
    ASSERT_TRUE(settles(*g));
    EXPECT_FALSE(g->hasError()) << g->errorText().toStdString();
    EXPECT_EQ(host.requestsTo(QStringLiteral("/b.m3u")).size(), 1);
    EXPECT_EQ(credsOf(id)->m3uUrl, std::optional<QString>(host.url(QStringLiteral("/b.m3u")).toString()));
    EXPECT_TRUE(waitUntil([&] { return pushes.size() == 2; }));
}

TEST_F(AddPlaylistTest, BusyFormsIgnoreTheSourceChips)
{
    XtreamPanel panel;
    auto f = form();
    fillXtream(*f, QStringLiteral("P"), panel.baseUrl(), panel.account().username, panel.account().password);
    // Keeps the run going while the source is changed below, so the form is sure to be busy at
    // that moment.
    panel.setFault(XtreamPanel::anyAction, PanelFault::stall(300));
    ASSERT_TRUE(f->submit());
    f->pickType(Source::M3u);
    EXPECT_EQ(f->sourceType(), Source::Xtream);
    EXPECT_EQ(f->submitLabelKey(), QStringLiteral("connect"));
    // Lets the run end before the form and the panel leave the scope.
    ASSERT_TRUE(settles(*f));
}

} // namespace
} // namespace zv::test
