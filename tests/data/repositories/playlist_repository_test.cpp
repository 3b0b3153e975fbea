#include "data/repositories/playlist_repository.h"

#include "core/async/clock.h"
#include "core/prefs/preferences_store.h"
#include "core/secure/memory_secure_backend.h"
#include "core/secure/secure_store.h"
#include "core/secure/secure_backend.h"
#include "data/database/app_database.h"
#include "data/m3u/m3u_parser.h"
#include "data/playlist_secret_key.h"
#include "data/sources/xtream_errors.h"
#include "state/state_spine.h"
#include "data/line_id.h"
#include "support/instant_clock.h"
#include "support/run_task.h"
#include "support/stand_in_server.h"
#include "support/xtream_panel.h"
#include "../db_test_util.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace std::chrono_literals;

namespace zv::test {
namespace {

// Real time that a test can move forward by hand: the governor's spacing still passes in
// real time, the holds of the scheme probe can be outlived at once.
class ShiftClock final : public Clock
{
public:
    // The shift is held in microseconds, so nowMs divides it by 1000 and both readings move
    // together: advance(601s) adds 601000000 here and 601000 ms there. Sleeps are not shortened by
    // it.
    std::int64_t monotonicMicros() const override { return systemClock().monotonicMicros() + m_shift; }
    std::int64_t nowMs() const override { return systemClock().nowMs() + m_shift / 1000; }
    QCoro::Task<void> sleep(std::chrono::microseconds delay) override { co_await systemClock().sleep(delay); }
    void advance(std::chrono::seconds by) { m_shift += std::chrono::duration_cast<std::chrono::microseconds>(by).count(); }

private:
    std::int64_t m_shift = 0;
};

// A keychain that takes nothing in: what a locked keyring does.
class RefusingBackend final : public SecureBackend
{
public:
    // Reading and removing succeed quietly; only storing fails. The repository therefore gets as
    // far as saving the credentials before it meets the error.
    QCoro::Task<std::optional<QString>> read(QString) override { co_return std::nullopt; }
    QCoro::Task<void> write(QString, QString) override
    {
        // The co_return behind the throw is never reached, but it makes this function a coroutine.
        // The exception is then carried by the task and surfaces where the task is awaited, not at
        // the call.
        throw SecureStoreError(SecureStoreError::Kind::NotAvailable, QStringLiteral("Keychain not available."));
        co_return;
    }
    QCoro::Task<void> remove(QString) override { co_return; }
};

class PlaylistRepositoryTest : public DbTest
{
protected:
    void SetUp() override
    {
        // The base class goes first, since the preferences file lies in its directory. The guard's
        // clock is set through a static call and is not tied to this fixture, which is why
        // TearDown has to put the system clock back before m_governor is gone.
        DbTest::SetUp();
        ProviderGuard::useClock(m_governor);
        m_prefs = std::make_unique<PreferencesStore>(m_dir.filePath(QStringLiteral("prefs.json")));
        m_secure = std::make_unique<SecureStore>(std::make_unique<MemorySecureBackend>());
    }
    void TearDown() override
    {
        // The order counts: the repository goes first so it starts no new work, the spin gives
        // pending work time to end, and only then is the database closed.
        m_repo.reset();
        spin(200);
        runTask(db().close());
        ProviderGuard::useClock(systemClock());
    }

    // Built on the first call and kept until reset, so the store argument has an effect on that
    // first call only. A test that wants another store must pass it before anything else touches
    // the repository.
    PlaylistRepository &repo(SecureStore *secure = nullptr)
    {
        if (!m_repo) {
            PlaylistRepository::Options options;
            options.secureStore = secure ? secure : m_secure.get();
            options.preferences = m_prefs.get();
            // As the app wires it: a delete also clears what the state layer keeps per playlist.
            options.deleteCleanups = playlistDeleteCleanups();
            // Two clocks are in play: requests of the API client wait on the instant clock, while
            // the provider guard runs on m_governor. The panel's certificates are given twice,
            // once for the API client and once for the repository itself; a TLS panel is not
            // accepted without them.
            options.apiOptions.clock = &m_instant;
            options.apiOptions.extraCaCertificates = XtreamPanel::caCertificates();
            options.extraCaCertificates = XtreamPanel::caCertificates();
            m_repo = std::make_unique<PlaylistRepository>(db(), options);
        }
        return *m_repo;
    }

    QList<Playlist> playlists() { return runTask(db().allPlaylists()); }
    // Looks into the fixture's own store, whichever store the repository was given.
    std::optional<QString> secret(const QString &id) { return runTask(m_secure->read(playlistSecretKey(id))); }

    // Every byte of the database file and its log.
    QByteArray databaseBytes()
    {
        QByteArray all;
        // SQLite in write-ahead mode keeps recent changes in the "-wal" file until a checkpoint,
        // so a secret just written might not show in the main file yet.
        for (const QString &suffix : {QString(), QStringLiteral("-wal")}) {
            QFile file(path() + suffix);
            if (file.open(QIODevice::ReadOnly))
                all += file.readAll();
        }
        return all;
    }

    // A row stored as the repository would have stored it, with its secret.
    Playlist storeXtream(const QString &id, const QString &server, const QString &user, const QString &pass)
    {
        // Goes round the repository's add, so no server is probed and the address is stored
        // exactly as passed. Tests use this for bare hosts, refused ports and wrong passwords,
        // which an add would correct or reject.
        PlaylistsCompanion row;
        row.id = id;
        row.name = QStringLiteral("P ") + id;
        row.type = QStringLiteral("xtream");
        row.serverUrl = OptText(server);
        row.isActive = false;
        row.createdAt = 1;
        runTask(db().upsertPlaylist(row));
        runTask(m_secure->write(playlistSecretKey(id), XtreamCreds{user, pass, std::nullopt, std::nullopt}.toJson()));
        // Reads the row back, so the test works with what the database holds and not with the
        // companion it filled in.
        return *runTask(db().playlistById(id));
    }

    // Takes the task by value and moves it into the run, as a task is awaited once. Other
    // exception types pass through and fail the test. When nothing is thrown, the failure is
    // recorded and an exception of kind unknown is returned, so the caller's further checks can
    // still run.
    template<typename Task>
    XtreamException expectXtreamFailure(Task task)
    {
        try {
            runTask(std::move(task));
        } catch (const XtreamException &e) {
            return e;
        }
        ADD_FAILURE() << "no XtreamException";
        return XtreamException(XtreamErrorKind::unknown, {});
    }

    ShiftClock m_governor;
    // Requests of a test may still retry after it ended: their clock lives as long as the program.
    static inline InstantClock m_instant;
    std::unique_ptr<PreferencesStore> m_prefs;
    std::unique_ptr<SecureStore> m_secure;
    // Declared after the preferences and the secret store because it holds plain pointers to both:
    // members are destroyed in reverse order, so it goes before them.
    std::unique_ptr<PlaylistRepository> m_repo;
};

QString hostAndPort(const QString &base)
{
    return base.section(QStringLiteral("://"), 1);
}

TEST_F(PlaylistRepositoryTest, ABareHostEndsOnHttpsWhenOnlyHttpsAuthenticatesAndTheLineCannotBeAddedTwice)
{
    XtreamPanel panel(XtreamPanel::Transport::Tls);
    const auto account = panel.account();
    const QString bare = hostAndPort(panel.baseUrl());

    // The arguments run name, password, server, username. They are all strings, so a swapped pair
    // would still compile.
    const Playlist added = runTask(repo().addXtream(QStringLiteral("Home"), account.password, bare, account.username));
    EXPECT_EQ(added.serverUrl, std::optional<QString>(panel.baseUrl()));
    EXPECT_TRUE(added.isActive) << "the first playlist becomes active";
    EXPECT_EQ(added.type, QStringLiteral("xtream"));
    // The returned row carries no credentials; they are found in the secret store under the
    // playlist's key, and the password must not appear anywhere in the database bytes.
    EXPECT_FALSE(added.username.has_value());
    EXPECT_FALSE(added.password.has_value());
    const auto creds = XtreamCreds::fromJson(secret(added.id).value_or(QString()));
    ASSERT_TRUE(creds);
    EXPECT_EQ(creds->username, account.username);
    EXPECT_EQ(creds->password, account.password);
    EXPECT_FALSE(databaseBytes().contains(account.password.toUtf8()));
    EXPECT_EQ(repo().verifiedBase(added.id), std::optional<QString>(panel.baseUrl()));

    // The same line again, written another way: scheme, trailing path, an M3U URL of it.
    const XtreamException again =
        expectXtreamFailure(repo().addXtream(QStringLiteral("Again"), account.password, panel.baseUrl() + QStringLiteral("/"), account.username));
    EXPECT_EQ(again.kind(), XtreamErrorKind::auth);
    EXPECT_EQ(again.message(), QStringLiteral("That provider is already added as \"Home\"."));
    const QString m3u = panel.baseUrl() + QStringLiteral("/get.php?username=") + account.username + QStringLiteral("&password=x&type=m3u");
    // The password in this URL is "x", not the account's, and the clash is reported all the same:
    // host and username are enough to recognise the line.
    EXPECT_EQ(expectXtreamFailure(repo().addM3u(std::nullopt, m3u, QStringLiteral("M"))).message(),
              QStringLiteral("That provider is already added as \"Home\"."));
    EXPECT_EQ(playlists().size(), 1);

    // Editing never reports a clash, and a second playlist leaves the active one alone.
    const Playlist other = runTask(repo().addM3u(std::nullopt, QStringLiteral("http://lists.example/a.m3u"), QStringLiteral("List")));
    EXPECT_FALSE(other.isActive);
    // Turns the M3U playlist into a second entry for the line "Home" already uses, which an add
    // would refuse. The type changes with it, and the M3U URL must leave the stored secret.
    const Playlist edited = runTask(repo().updateXtream(other.id, QStringLiteral("Copy"), account.password, bare, account.username));
    EXPECT_EQ(edited.type, QStringLiteral("xtream"));
    EXPECT_EQ(edited.serverUrl, std::optional<QString>(panel.baseUrl()));
    EXPECT_FALSE(XtreamCreds::fromJson(*secret(other.id))->m3uUrl.has_value());
}

TEST_F(PlaylistRepositoryTest, AnAddressTypedWithHttpsIsNeverTriedOnPlainHttp)
{
    XtreamPanel panel; // plain http only
    const auto account = panel.account();
    const QString https = QStringLiteral("https://") + hostAndPort(panel.baseUrl());

    const XtreamException failure = expectXtreamFailure(repo().addXtream(QStringLiteral("P"), account.password, https, account.username));
    // The panel cannot speak TLS, so the attempt ends as a network error. The empty request list
    // is the real proof: no request reached the panel over plain http after https had failed.
    EXPECT_EQ(failure.kind(), XtreamErrorKind::network);
    EXPECT_TRUE(panel.requests().isEmpty()) << "credentials went out over plain http";
    EXPECT_TRUE(playlists().isEmpty());
}

TEST_F(PlaylistRepositoryTest, WrongCredentialsReportThePanelsErrorAndStoreNothing)
{
    XtreamPanel panel;
    const auto account = panel.account();
    const XtreamException failure = expectXtreamFailure(repo().addXtream(QStringLiteral("P"), QStringLiteral("wrong"), hostAndPort(panel.baseUrl()), account.username));
    EXPECT_EQ(failure.kind(), XtreamErrorKind::auth);
    // The error text is meant for display, so it must not repeat the password that was typed.
    EXPECT_FALSE(failure.message().contains(QStringLiteral("wrong")));
    EXPECT_TRUE(playlists().isEmpty());
    // Reads the whole store, since a leftover secret would lie under an id the test never learned.
    EXPECT_TRUE(runTask(m_secure->readAll()).isEmpty());
}

TEST_F(PlaylistRepositoryTest, AKeychainThatRefusesTheCredentialsLeavesNoPlaylist)
{
    SecureStore refusing(std::make_unique<RefusingBackend>());
    try {
        // The store's own exception comes out of the add unchanged, not wrapped in an
        // XtreamException, and the playlist row must not outlive the failed write.
        runTask(repo(&refusing).addM3u(std::nullopt, QStringLiteral("http://lists.example/a.m3u"), QStringLiteral("List")));
        ADD_FAILURE() << "the add succeeded";
    } catch (const SecureStoreError &e) {
        EXPECT_EQ(e.kind(), SecureStoreError::Kind::NotAvailable);
    }
    EXPECT_TRUE(playlists().isEmpty());
}

TEST_F(PlaylistRepositoryTest, SchemeProbesAreHeldBackAfterSilenceButNotAfterAFailedLookup)
{
    LogCapture log;
    const QString refused = XtreamPanel::refusedBaseUrl();
    const Playlist silent = storeXtream(QStringLiteral("s"), refused, QStringLiteral("u"), QStringLiteral("p"));
    // Neither scheme answers here, yet a config still comes back, with the stored base. The failed
    // probe sets a hold, so the second call logs no new line and the count stays at 1.
    const auto first = runTask(repo().resolveReachableXtreamConfig(silent));
    ASSERT_TRUE(first);
    EXPECT_EQ(first->base, refused);
    EXPECT_TRUE(repo().hasSchemeHold(silent.id));
    runTask(repo().resolveReachableXtreamConfig(silent));
    EXPECT_EQ(log.matching(QStringLiteral("PLAYLIST scheme probe: 127.0.0.1 authenticated on neither scheme — not asking again for 600s")).size(), 1);

    // The log gives the hold as 600 seconds; 601 takes the clock just past it. The next call
    // probes again, logs a second line and starts a new hold.
    m_governor.advance(601s);
    runTask(repo().resolveReachableXtreamConfig(silent));
    EXPECT_EQ(log.matching(QStringLiteral("PLAYLIST scheme probe: ")).size(), 2) << "the hold ran out";

    // Changed credentials void the hold.
    runTask(m_secure->write(playlistSecretKey(silent.id), XtreamCreds{QStringLiteral("u2"), QStringLiteral("p"), {}, {}}.toJson()));
    runTask(repo().resolveReachableXtreamConfig(silent));
    EXPECT_EQ(log.matching(QStringLiteral("PLAYLIST scheme probe: ")).size(), 3);

    // The top-level domain "invalid" is reserved and does not resolve, so this fails at the name
    // lookup. That says nothing about the panel's schemes, and no hold may follow.
    const Playlist offline = storeXtream(QStringLiteral("o"), QStringLiteral("http://zelvoview-test.invalid"), QStringLiteral("u"), QStringLiteral("p"));
    runTask(repo().resolveReachableXtreamConfig(offline));
    EXPECT_FALSE(repo().hasSchemeHold(offline.id)) << "no connection could be opened: probe again next time";
}

TEST_F(PlaylistRepositoryTest, AVerifiedBaseIsNotProbedAgain)
{
    XtreamPanel panel;
    const auto account = panel.account();
    // Stored as a bare host, so the first use has to find the scheme by asking the panel.
    const Playlist row = storeXtream(QStringLiteral("v"), hostAndPort(panel.baseUrl()), account.username, account.password);
    const auto api = runTask(repo().buildXtreamApi(row));
    ASSERT_TRUE(api);
    EXPECT_EQ(api->baseUrl(), panel.baseUrl());
    const qsizetype asked = panel.requests(XtreamPanel::authAction).size();
    // The row passed in is the old one, still without a scheme. No further auth request means the
    // repository remembers the verified base by itself and does not depend on a refreshed row.
    runTask(repo().resolveReachableXtreamConfig(row));
    EXPECT_EQ(panel.requests(XtreamPanel::authAction).size(), asked);
    api->dispose();
}

TEST_F(PlaylistRepositoryTest, AGuideUrlWithCredentialsIsStoredWithoutThem)
{
    const QString epg = QStringLiteral("http://panel.example:8080/xmltv.php?username=u1&password=s3cretPw");
    const QString m3u = QStringLiteral("http://panel.example:8080/get.php?username=u1&password=s3cretPw&type=m3u_plus");
    const Playlist row = runTask(repo().addM3u(epg, m3u, QStringLiteral("Mine")));
    // The guide URL loses its whole query in the database. guideFetchUrl puts the credentials back
    // for this address and returns an address on another host untouched.
    EXPECT_EQ(row.epgUrl, std::optional<QString>(QStringLiteral("http://panel.example:8080/xmltv.php")));
    EXPECT_EQ(row.serverUrl, std::optional<QString>(QStringLiteral("panel.example")));
    EXPECT_FALSE(databaseBytes().contains("s3cretPw"));
    EXPECT_EQ(runTask(repo().guideFetchUrl(row.id, *row.epgUrl)), epg);
    EXPECT_EQ(runTask(repo().guideFetchUrl(row.id, QStringLiteral("http://other.example/g.xml"))), QStringLiteral("http://other.example/g.xml"));

    const auto config = runTask(repo().resolveXtreamConfig(row));
    ASSERT_TRUE(config);
    // The fields stand in the order base, password, username. The base has port 8080 although the
    // serverUrl column holds the bare host, so that column alone could not have supplied it.
    EXPECT_EQ(*config, (XtreamConfig{QStringLiteral("http://panel.example:8080"), QStringLiteral("s3cretPw"), QStringLiteral("u1")}));

    // Editing to a guide without credentials keeps it as it is; no guide clears it.
    const Playlist plain = runTask(repo().updateM3u(QStringLiteral("http://g.example/e.xml"), row.id, m3u, QStringLiteral("Mine")));
    EXPECT_EQ(plain.epgUrl, std::optional<QString>(QStringLiteral("http://g.example/e.xml")));
    EXPECT_FALSE(runTask(repo().updateM3u(std::nullopt, row.id, m3u, QStringLiteral("Mine"))).epgUrl.has_value());
}

TEST_F(PlaylistRepositoryTest, PanelCredentialsAreFoundInPlaylistUrls)
{
    struct Case
    {
        const char *url;
        std::optional<XtreamConfig> expected;
    };
    // Takes the user before the password, as the URLs below spell them, and swaps the two for
    // XtreamConfig.
    const auto cfg = [](const char *base, const char *user, const char *pass) {
        return std::optional<XtreamConfig>(XtreamConfig{QString::fromUtf8(base), QString::fromUtf8(pass), QString::fromUtf8(user)});
    };
    // Credentials come from the query or from the path. The host is lowercased and the default
    // port dropped, so "Host.Example:80" becomes "host.example", while 8443 stays; "%26" is
    // decoded to "&". In the path, the first segment must be a known word in any letter case
    // ("TIMESHIFT" passes, "other" does not), followed by both user and password.
    const Case cases[] = {
        {"http://Host.Example:80/get.php?username=a&password=b", cfg("http://host.example", "a", "b")},
        {"https://host.example:8443/get.php?username=a&password=b%26c", cfg("https://host.example:8443", "a", "b&c")},
        {"http://host.example/live/u1/p1/123.ts", cfg("http://host.example", "u1", "p1")},
        {"http://host.example/TIMESHIFT/u1/p1/60/x", cfg("http://host.example", "u1", "p1")},
        {"http://host.example/other/u1/p1/123.ts", std::nullopt},
        {"http://host.example/get.php?username=a", std::nullopt},
        {"http://host.example/live/u1", std::nullopt},
        {"not a url", std::nullopt},
        {"", std::nullopt},
    };
    for (const Case &c : cases)
        EXPECT_EQ(PlaylistRepository::tryXtreamFromUrl(QString::fromUtf8(c.url)), c.expected) << c.url;
    EXPECT_FALSE(PlaylistRepository::tryXtreamFromUrl(std::nullopt));
}

TEST_F(PlaylistRepositoryTest, RenameActivateAndDelete)
{
    const Playlist a = runTask(repo().addM3u(std::nullopt, QStringLiteral("http://a.example/a.m3u"), QStringLiteral("A")));
    const Playlist b = runTask(repo().addM3u(std::nullopt, QStringLiteral("http://b.example/b.m3u"), QStringLiteral("B")));
    // A name of nothing but spaces is ignored and the old one stays; otherwise the spaces around
    // it are trimmed.
    runTask(repo().rename(a.id, QStringLiteral("   ")));
    EXPECT_EQ(runTask(repo().byId(a.id))->name, QStringLiteral("A"));
    runTask(repo().rename(a.id, QStringLiteral("  Films ")));
    EXPECT_EQ(runTask(repo().byId(a.id))->name, QStringLiteral("Films"));
    // The first playlist was made active when it was added, so activating b must also switch a
    // off.
    runTask(repo().setActive(b.id));
    EXPECT_FALSE(runTask(repo().byId(a.id))->isActive);
    EXPECT_TRUE(runTask(repo().byId(b.id))->isActive);

    const QStringList keysOfB = {QStringLiteral("hidden_channels::") + b.id, QStringLiteral("hidden_at::hidden_channels::") + b.id,
                                 QStringLiteral("hidden_home_belts::") + b.id, QStringLiteral("playlist_colour_") + b.id,
                                 QStringLiteral("playlist_icon_") + b.id};
    // An integer is stored under every key, whatever type the app keeps there, because only the
    // presence of the key is checked.
    for (const QString &key : keysOfB)
        m_prefs->setInt(key, 3);
    // These two must survive the delete: the same kind of key for another playlist, and
    // "hidden_channels" without any id. A cleanup that matched on the prefix alone would remove
    // them too.
    m_prefs->setInt(QStringLiteral("playlist_colour_") + a.id, 4);
    m_prefs->setStringList(QStringLiteral("hidden_channels"), {QStringLiteral("9")});

    runTask(repo().deletePlaylist(b.id));
    EXPECT_FALSE(runTask(repo().byId(b.id)));
    EXPECT_FALSE(secret(b.id));
    for (const QString &key : keysOfB)
        EXPECT_FALSE(m_prefs->contains(key)) << key.toStdString();
    EXPECT_TRUE(m_prefs->contains(QStringLiteral("playlist_colour_") + a.id));
    EXPECT_TRUE(m_prefs->contains(QStringLiteral("hidden_channels")));
    EXPECT_TRUE(secret(a.id));

    // The address is free again once its playlist is deleted. The new entry gets a fresh id, so
    // nothing left under the old one could attach to it.
    const Playlist again = runTask(repo().addM3u(std::nullopt, QStringLiteral("http://b.example/b.m3u"), QStringLiteral("B")));
    EXPECT_NE(again.id, b.id);
}

TEST_F(PlaylistRepositoryTest, LineKeysFollowTheConfigElseTheStoredUrl)
{
    const Playlist panel = storeXtream(QStringLiteral("x"), QStringLiteral("http://host.example:8080"), QStringLiteral("u"), QStringLiteral("p"));
    // With a config, the key is built from base and username. A list without credentials falls
    // back to its full stored URL, and an unknown id gives no key.
    EXPECT_EQ(runTask(repo().lineKeyOf(panel.id)), lineIdFor(QStringLiteral("http://host.example:8080"), QStringLiteral("u"))->key);
    const Playlist list = runTask(repo().addM3u(std::nullopt, QStringLiteral("http://lists.example/all.m3u8"), QStringLiteral("L")));
    EXPECT_EQ(runTask(repo().lineKeyOf(list.id)), lineIdFor(QStringLiteral("http://lists.example/all.m3u8"))->key);
    EXPECT_FALSE(runTask(repo().lineKeyOf(QStringLiteral("nope"))));
}

TEST_F(PlaylistRepositoryTest, ReachabilityCountsAnyStatusAndListsEveryFailure)
{
    StandInServer server;
    // Even a 500 counts as reachable, because the question is whether the provider answers, not
    // whether it answers well.
    server.route("GET", QStringLiteral("/player_api.php"), StandInReply::withStatus(500));
    server.route("GET", QStringLiteral("/"), StandInReply::withStatus(404));
    const Playlist up = storeXtream(QStringLiteral("up"), server.url().toString(), QStringLiteral("u"), QStringLiteral("p"));

    // Two checks at once share one run.
    auto one = repo().providerReachable(up);
    auto two = repo().providerReachable(up);
    EXPECT_TRUE(runTask(std::move(one)));
    EXPECT_TRUE(runTask(std::move(two)));
    EXPECT_EQ(server.requestsTo(QStringLiteral("/player_api.php")).size(), 1);
    EXPECT_FALSE(PlaylistRepository::lastReachFailure());

    Playlist none = up;
    none.serverUrl = std::nullopt;
    // Without a server address there is nothing to ask, and the answer is true, not a failure.
    EXPECT_TRUE(runTask(repo().providerReachable(none)));

    const Playlist down = storeXtream(QStringLiteral("down"), XtreamPanel::refusedBaseUrl(), QStringLiteral("u"), QStringLiteral("p"));
    EXPECT_FALSE(runTask(repo().providerReachable(down)));
    const QString failure = PlaylistRepository::lastReachFailure().value_or(QString());
    EXPECT_TRUE(failure.startsWith(QStringLiteral("127.0.0.1: http/player_api.php: "))) << failure.toStdString();
    // Three separators mean four attempts: http and https, each with /player_api.php and with /.
    // Each is listed as scheme and path without "://", so no full address ends up in the text.
    EXPECT_EQ(failure.count(QStringLiteral(" | ")), 3) << failure.toStdString();
    EXPECT_TRUE(failure.contains(QStringLiteral("https/: ")));
    EXPECT_FALSE(failure.contains(QStringLiteral("://")));
}

TEST_F(PlaylistRepositoryTest, AccountProbesTellARejectedLineFromAPlainPlaylist)
{
    XtreamPanel panel;
    const auto account = panel.account();
    const Playlist plain = runTask(repo().addM3u(std::nullopt, panel.baseUrl() + QStringLiteral("/list.m3u"), QStringLiteral("Plain")));
    const AccountProbe none = runTask(repo().fetchAccountProbe(plain));
    EXPECT_FALSE(none.account);
    EXPECT_FALSE(none.rejected);
    // Must be checked before the next probe, which does contact the panel. A playlist without
    // credentials gives neither an account nor a rejection, and no request goes out for it.
    EXPECT_TRUE(panel.requests().isEmpty());

    const Playlist good = storeXtream(QStringLiteral("g"), panel.baseUrl(), account.username, account.password);
    const AccountProbe ok = runTask(repo().fetchAccountProbe(good));
    EXPECT_TRUE(ok.account);
    // The last reason is reached through a static call, not through one playlist. After a
    // successful probe it has to be empty, or an older failure would be shown for a working line.
    EXPECT_FALSE(PlaylistRepository::lastProbeReason());

    const Playlist bad = storeXtream(QStringLiteral("b"), panel.baseUrl(), account.username, QStringLiteral("wrongPass"));
    const AccountProbe refused = runTask(repo().fetchAccountProbe(bad));
    EXPECT_FALSE(refused.account);
    EXPECT_TRUE(refused.rejected);
    const QString reason = PlaylistRepository::lastProbeReason().value_or(QString());
    EXPECT_TRUE(reason.startsWith(QStringLiteral("127.0.0.1: auth: "))) << reason.toStdString();
    EXPECT_FALSE(reason.contains(QStringLiteral("wrongPass")));
    EXPECT_FALSE(reason.contains(QStringLiteral("http")));

    // The URL goes, then "USERNAME=bob&password=pw" in spite of its capitals, then "token=t". The
    // gaps they leave shrink to single spaces, which gives "h: auth: see now".
    EXPECT_EQ(PlaylistRepository::cleanReason(QStringLiteral("h: auth:  see http://x/y?a=1 USERNAME=bob&password=pw  token=t now")),
              QStringLiteral("h: auth: see now"));
}

TEST_F(PlaylistRepositoryTest, AnAccountProbeWhoseRepositoryWentMeanwhileAnswersNothing)
{
    XtreamPanel panel;
    const auto account = panel.account();
    const Playlist good = storeXtream(QStringLiteral("g"), panel.baseUrl(), account.username, account.password);
    // The stall of 400 outlasts the spin of 100, so the answer is still outstanding when the
    // repository is destroyed. The task must still finish, and without touching the repository
    // that is gone.
    panel.queueFaults(XtreamPanel::authAction, {PanelFault::stall(400)});
    auto probing = repo().fetchAccountProbe(good);
    spin(100);
    m_repo.reset();
    const AccountProbe probe = runTask(std::move(probing));
    EXPECT_FALSE(probe.account);
    EXPECT_FALSE(probe.rejected);
}

TEST_F(PlaylistRepositoryTest, CountingAnM3uFile)
{
    StandInServer server;
    server.route("GET", QStringLiteral("/list.m3u"),
                 StandInReply::text("#EXTM3U\n#EXTINF:-1,One\nhttp://s/1\n#EXTINF:-1,Two\nhttp://s/2\n", "audio/x-mpegurl"));
    // The count is asked for through a static function, so no repository is built in this test.
    // The two addresses make 2; the lines starting with "#" are not entries.
    EXPECT_EQ(runTask(PlaylistRepository::probeM3uChannelCount(server.url(QStringLiteral("/list.m3u")).toString())), 2);

    struct Case
    {
        QString url;
        const char *message;
    };
    // A server that answers without the file gives "did not download". No connection, a scheme
    // other than http and text that is no URL all give "Could not fetch". The kind is network in
    // each case.
    const Case failures[] = {
        {server.url(QStringLiteral("/missing.m3u")).toString(), "Playlist file did not download"},
        {XtreamPanel::refusedBaseUrl() + QStringLiteral("/list.m3u"), "Could not fetch the playlist file"},
        {QStringLiteral("file:///etc/passwd"), "Could not fetch the playlist file"},
        {QStringLiteral("not a url"), "Could not fetch the playlist file"},
    };
    for (const Case &c : failures) {
        const XtreamException e = expectXtreamFailure(PlaylistRepository::probeM3uChannelCount(c.url));
        EXPECT_EQ(e.kind(), XtreamErrorKind::network) << c.url.toStdString();
        EXPECT_EQ(e.message(), QString::fromUtf8(c.message)) << c.url.toStdString();
    }

    // A file announced at 2 GB is refused from its head, before a byte is kept.
    StandInReply huge = StandInReply::text("#EXTM3U\n", "audio/x-mpegurl");
    // Only the announced length is large; the body is 8 bytes, so reading it would never trip a
    // limit. The LL makes the product 64 bits wide.
    huge.declaredLength = 2LL * M3uParser::maxFileBytes;
    server.route("GET", QStringLiteral("/huge.m3u"), huge);
    const XtreamException tooLarge = expectXtreamFailure(PlaylistRepository::probeM3uChannelCount(server.url(QStringLiteral("/huge.m3u")).toString()));
    EXPECT_EQ(tooLarge.kind(), XtreamErrorKind::parse);
    EXPECT_EQ(tooLarge.message(), QStringLiteral("The playlist file is too large"));

    // Counting costs no memory per entry, but such a file would not load.
    server.route("GET", QStringLiteral("/crowded.m3u"), StandInReply::text(QByteArray("udp://\n").repeated(M3uParser::maxEntries + 1)));
    const XtreamException crowded = expectXtreamFailure(PlaylistRepository::probeM3uChannelCount(server.url(QStringLiteral("/crowded.m3u")).toString()));
    EXPECT_EQ(crowded.kind(), XtreamErrorKind::parse);
    EXPECT_EQ(crowded.message(), QStringLiteral("The playlist file has too many entries"));
}

} // namespace
} // namespace zv::test
