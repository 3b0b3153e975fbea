// The account's playlist library and device linking over devices of one account: each device
// with its own database file and keychain, all against one loopback stand-in of the service.

#include "data/repositories/zelvonet_repository.h"

#include "core/crash/maker_service_base.h"
#include "core/secure/memory_secure_backend.h"
#include "data/playlist_secret_key.h"
#include "state/account_library.h"
#include "support/maker_service_standin.h"
#include "support/run_task.h"
#include "support/service_device.h"

#include <QDirIterator>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLoggingCategory>
#include <QMutex>

#include <gtest/gtest.h>

#include <memory>

namespace zv::test {
namespace {

// A device of the account, with what these tests read from and put in its database and keychain.
struct Device : ServiceDevice
{
    using ServiceDevice::ServiceDevice;

    QJsonObject credentials(const QString &playlistId)
    {
        return QJsonDocument::fromJson(stored(playlistSecretKey(playlistId)).value_or(QString()).toUtf8()).object();
    }
    QList<Playlist> rows() { return runTask(db->allPlaylists()); }
    std::optional<Playlist> row(const QString &id) { return runTask(db->playlistById(id)); }
    void addOwn(const QString &id, const QString &name, const QString &server, const QString &user, const QString &pass)
    {
        PlaylistsCompanion row;
        row.id = id;
        row.name = name;
        row.type = QStringLiteral("xtream");
        row.serverUrl = OptText(server);
        // Older rows kept a login in their columns; only the keychain's counts.
        row.username = OptText(QStringLiteral("column-user"));
        row.password = OptText(QStringLiteral("column-pass"));
        row.createdAt = 1;
        runTask(db->upsertPlaylist(row));
        const QJsonObject login{{QStringLiteral("username"), user}, {QStringLiteral("password"), pass}};
        runTask(secure.write(playlistSecretKey(id), QString::fromUtf8(QJsonDocument(login).toJson(QJsonDocument::Compact))));
    }
    // Whether any file of the device's database holds the text.
    bool filesHold(const QString &text)
    {
        runTask(db->close());
        QDirIterator it(dir.path(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            QFile file(it.next());
            if (file.open(QIODevice::ReadOnly) && file.readAll().contains(text.toUtf8()))
                return true;
        }
        return false;
    }
    QStringList tombstones()
    {
        QStringList ids;
        for (const QJsonValue &id : QJsonDocument::fromJson(stored(ZelvonetRepository::kDeletedPlaylistsKey).value_or(QString()).toUtf8()).array())
            ids.append(id.toString());
        return ids;
    }
};

class ZelvonetAccountTest : public ServiceDeviceTest
{
protected:
    std::unique_ptr<Device> device(char hardwareDigit) { return std::make_unique<Device>(m_clock, hardware(hardwareDigit)); }
    // Links b to a with a's code and PIN, as the user types them on b.
    void linkDevices(Device &a, Device &b)
    {
        const std::optional<LinkCode> code = runTask(a.repo->deviceLinkCode());
        ASSERT_TRUE(code);
        runTask(b.repo->deviceLinkClaim(code->code, code->pin));
    }
    // Uploads run on after the pass has returned: wait for the one whose entries are these.
    QJsonArray awaitPushOf(const QString &deviceId, const QString &localId)
    {
        QJsonArray entries;
        waitUntil([&] {
            for (const ServiceCall &call : m_service.calls(QStringLiteral("playlists"))) {
                const QJsonObject body = call.json();
                if (body.value(QLatin1String("device_id")).toString() != deviceId
                    || body.value(QLatin1String("method")).toString() != QLatin1String("push"))
                    continue;
                for (const QJsonValue &entry : body.value(QLatin1String("playlists")).toArray()) {
                    if (entry.toObject().value(QLatin1String("local_id")).toString() == localId)
                        entries = body.value(QLatin1String("playlists")).toArray();
                }
            }
            return !entries.isEmpty();
        });
        return entries;
    }
    int pushesOf(const QString &deviceId)
    {
        int n = 0;
        for (const ServiceCall &call : m_service.calls(QStringLiteral("playlists"))) {
            if (call.json().value(QLatin1String("method")).toString() == QLatin1String("push")
                && call.json().value(QLatin1String("device_id")).toString() == deviceId)
                ++n;
        }
        return n;
    }
};

TEST_F(ZelvonetAccountTest, APlaylistAddedOnOneDeviceIsAdoptedWithItsLoginOnAnother)
{
    auto a = device('a');
    auto b = device('b');
    a->addOwn(QStringLiteral("own-1"), QStringLiteral("Home line"), QStringLiteral("Panel.test:8080/"), QStringLiteral("kuser"),
              QStringLiteral("s3cret-Pass"));
    runTask(a->repo->renameThisDevice(QStringLiteral("Kitchen")));
    linkDevices(*a, *b);

    const SyncResult first = runTask(a->repo->syncNow());
    EXPECT_TRUE(first.linked);
    const QJsonArray pushed = awaitPushOf(a->id(), QStringLiteral("own-1"));
    ASSERT_EQ(pushed.size(), 1);
    const QList<ServiceCall> pushes = m_service.calls(QStringLiteral("playlists"));
    EXPECT_EQ(pushes.first().fieldOrder(),
              (QStringList{QStringLiteral("device_id"), QStringLiteral("device_key"), QStringLiteral("method"), QStringLiteral("playlists")}));
    // The entry's own order, and the login from the keychain rather than the row's columns.
    const QByteArray body = pushes.first().body;
    const QByteArray entry = body.mid(body.indexOf("[{"));
    EXPECT_TRUE(entry.startsWith(R"([{"local_id":"own-1","name":"Home line","type":"xtream","server_url":"Panel.test:8080/",)"
                                 R"("username":"kuser","password":"s3cret-Pass"}])"))
        << entry.constData();

    const SyncResult adopted = runTask(b->repo->syncNow());
    ASSERT_EQ(adopted.playlists.size(), 1);
    const QString serverId = adopted.playlists.first().id;
    const QString localId = ZelvonetRepository::localIdFor(serverId);
    EXPECT_EQ(localId, QStringLiteral("zelvonet-") + serverId);
    const std::optional<Playlist> row = b->row(localId);
    ASSERT_TRUE(row);
    EXPECT_EQ(row->name, QStringLiteral("Home line"));
    EXPECT_EQ(row->type, QStringLiteral("xtream"));
    EXPECT_EQ(row->serverUrl, OptText(QStringLiteral("http://Panel.test:8080")));
    EXPECT_EQ(row->username, std::nullopt) << "adopted logins go to the keychain only";
    EXPECT_EQ(row->password, std::nullopt);
    EXPECT_TRUE(row->isActive) << "the only playlist becomes the active one";
    EXPECT_EQ(b->credentials(localId),
              (QJsonObject{{QStringLiteral("username"), QStringLiteral("kuser")}, {QStringLiteral("password"), QStringLiteral("s3cret-Pass")}}));
    EXPECT_EQ(b->stored(playlistSecretKey(localId)).value_or(QString()), QStringLiteral(R"({"username":"kuser","password":"s3cret-Pass"})"));

    // A sees its own upload come back and leaves it alone.
    runTask(a->repo->syncNow(false));
    for (const Playlist &own : a->rows())
        EXPECT_FALSE(own.id.startsWith(ZelvonetRepository::kAccountPlaylistPrefix)) << own.id.toStdString();

    // Nothing changed: the row is not written again, but its login is.
    const std::optional<qint64> syncedAt = row->lastSynced;
    runTask(b->secure.remove(playlistSecretKey(localId)));
    m_clock.advanceMs(5000);
    runTask(b->repo->syncNow());
    EXPECT_EQ(b->row(localId)->lastSynced, syncedAt);
    EXPECT_EQ(b->credentials(localId).value(QLatin1String("password")).toString(), QStringLiteral("s3cret-Pass"));

    EXPECT_FALSE(b->filesHold(QStringLiteral("s3cret-Pass"))) << "the password is in B's database files";
}

// The program takes an adopted row up the moment it appears (it becomes the active playlist and
// its catalogue is built from the keychain's login), so the login must be there by then.
TEST_F(ZelvonetAccountTest, AnAdoptedRowAppearsOnlyOnceItsLoginIsInTheKeychain)
{
    auto a = device('a');
    auto b = device('b');
    a->addOwn(QStringLiteral("own-x"), QStringLiteral("Panel"), QStringLiteral("http://panel.test"), QStringLiteral("kuser"),
              QStringLiteral("pass-x"));
    PlaylistsCompanion m3u;
    m3u.id = QStringLiteral("own-m");
    m3u.name = QStringLiteral("List");
    m3u.type = QStringLiteral("m3u");
    m3u.createdAt = 2;
    runTask(a->db->upsertPlaylist(m3u));
    runTask(a->secure.write(playlistSecretKey(QStringLiteral("own-m")), QStringLiteral(R"({"m3uUrl":"http://lists.test/a.m3u"})")));
    linkDevices(*a, *b);
    runTask(a->repo->syncNow());
    awaitPushOf(a->id(), QStringLiteral("own-x"));

    const auto &entries = static_cast<MemorySecureBackend &>(b->secure.backend()).entries();
    // Each adopted row the table shows, with whether its login was stored when it showed.
    QMap<QString, bool> seen;
    QObject::connect(b->db.get(), &AppDatabase::tablesChanged, b->db.get(), [&](const QSet<QString> &tables) {
        if (!tables.contains(QStringLiteral("playlists")))
            return;
        // Taken before the rows are read: reading them turns the event loop.
        const QMap<QString, QString> stored = entries;
        for (const Playlist &row : b->rows()) {
            if (!seen.contains(row.id))
                seen.insert(row.id, stored.contains(playlistSecretKey(row.id)));
        }
    });
    const SyncResult adopted = runTask(b->repo->syncNow());
    ASSERT_EQ(adopted.playlists.size(), 2);
    ASSERT_EQ(seen.size(), 2) << "both rows were written";
    for (auto it = seen.cbegin(); it != seen.cend(); ++it)
        EXPECT_TRUE(it.value()) << it.key().toStdString() << " showed before its login was stored";
}

// What stays when the account's answer lists no playlist: the adopted copy, not made active.
TEST_F(ZelvonetAccountTest, AnAnswerWithoutAPlaylistListRemovesAndActivatesNothing)
{
    const QList<QByteArray> answers{R"({"ok":true,"playlists":[]})", R"({"ok":true})", R"({"ok":true,"playlists":{"1":{"id":1}}})",
                                    R"({"ok":true,"playlists":"none"})"};
    for (const QByteArray &answer : answers) {
        SCOPED_TRACE(answer.constData());
        auto d = device('c');
        PlaylistsCompanion adopted;
        adopted.id = QStringLiteral("zelvonet-9");
        adopted.name = QStringLiteral("Adopted");
        adopted.type = QStringLiteral("xtream");
        adopted.createdAt = 1;
        runTask(d->db->upsertPlaylist(adopted));
        m_service.setAnswerText(QStringLiteral("sync"), answer);
        runTask(d->repo->syncNow());
        const QList<Playlist> rows = d->rows();
        ASSERT_EQ(rows.size(), 1);
        EXPECT_FALSE(rows.first().isActive);
    }
}

// The reconciliation of one answer on a device that may already hold credentials.
TEST_F(ZelvonetAccountTest, ReconciliationKeepsWorkingLoginsAndActivatesTheFirstKeptEntry)
{
    const QString stored = QStringLiteral(R"({"username":"good","password":"works"})");
    struct Case
    {
        const char *name;
        QByteArray playlists; // the answer's list
        QStringList tombstones;
        std::optional<QString> storedLogin; // under playlist_secret_zelvonet-1 before the pass
        QString expectedLogin;              // what it holds after
        QString expectedActive;
        std::optional<QString> expectedServerUrl; // of zelvonet-1
    };
    const QList<Case> cases{
        {"a mis-split password does not replace a stored login", R"([{"id":1,"username":"u","password":"a&b"}])", {}, stored, stored,
         QStringLiteral("zelvonet-1"), std::nullopt},
        {"a user name holding get.php neither", R"([{"id":1,"username":"http://x/get.php","password":"p"}])", {}, stored, stored,
         QStringLiteral("zelvonet-1"), std::nullopt},
        {"a mis-split login is stored when none is", R"([{"id":1,"username":"u","password":"a&b"}])", {}, std::nullopt,
         QStringLiteral(R"({"username":"u","password":"a&b"})"), QStringLiteral("zelvonet-1"), std::nullopt},
        {"a clean login replaces the stored one", R"([{"id":1,"server_url":" panel.test/ ","username":"new","password":"pw"}])", {},
         stored, QStringLiteral(R"({"username":"new","password":"pw"})"), QStringLiteral("zelvonet-1"),
         QStringLiteral("http://panel.test")},
        {"an M3U entry keeps its host and its URL in the keychain",
         R"([{"id":1,"type":" M3U ","m3u_url":"https://lists.test:8443/get.php?username=u&password=p","username":"x"}])", {}, stored,
         QStringLiteral(R"({"username":"","password":"","m3uUrl":"https://lists.test:8443/get.php?username=u&password=p"})"),
         QStringLiteral("zelvonet-1"), QStringLiteral("lists.test")},
        {"a tombstoned first entry leaves the second active", R"([{"id":1,"name":"Gone"},{"id":2,"name":"Kept"}])",
         {QStringLiteral("1")}, std::nullopt, QString(), QStringLiteral("zelvonet-2"), std::nullopt},
        {"a tombstoned uploader's id is not adopted either",
         R"([{"id":1,"device_local_id":"old-own"},{"id":2},{"id":""}])", {QStringLiteral("old-own")}, std::nullopt, QString(),
         QStringLiteral("zelvonet-2"), std::nullopt},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        auto d = device('d');
        if (c.storedLogin)
            runTask(d->secure.write(playlistSecretKey(QStringLiteral("zelvonet-1")), *c.storedLogin));
        if (!c.tombstones.isEmpty())
            runTask(d->secure.write(ZelvonetRepository::kDeletedPlaylistsKey,
                                    QString::fromUtf8(QJsonDocument(QJsonArray::fromStringList(c.tombstones)).toJson())));
        m_service.setAnswerText(QStringLiteral("sync"), R"({"playlists":)" + c.playlists + "}");
        runTask(d->repo->syncNow());

        EXPECT_EQ(d->stored(playlistSecretKey(QStringLiteral("zelvonet-1"))).value_or(QString()), c.expectedLogin);
        QStringList active;
        QStringList ids;
        for (const Playlist &row : d->rows()) {
            ids.append(row.id);
            if (row.isActive)
                active.append(row.id);
        }
        EXPECT_EQ(active, QStringList{c.expectedActive});
        EXPECT_EQ(ids.contains(QStringLiteral("zelvonet-1")), c.tombstones.isEmpty()) << ids.join(u',').toStdString();
        if (c.tombstones.isEmpty())
            EXPECT_EQ(d->row(QStringLiteral("zelvonet-1"))->serverUrl, c.expectedServerUrl);
    }
}

TEST_F(ZelvonetAccountTest, AnEntryNoLongerListedGoesWithItsLoginAndEchoesOfOwnPlaylistsAreDropped)
{
    auto d = device('e');
    d->addOwn(QStringLiteral("own-1"), QStringLiteral("Mine"), QStringLiteral("panel.test"), QStringLiteral("u"), QStringLiteral("p"));
    m_service.setAnswerText(QStringLiteral("sync"), R"({"playlists":[{"id":4},{"id":5}]})");
    runTask(d->repo->syncNow(false));
    ASSERT_TRUE(d->row(QStringLiteral("zelvonet-5")));

    // 5 turns out to be this device's own upload; 4 is gone from the account.
    m_service.setAnswerText(QStringLiteral("sync"), R"({"playlists":[{"id":5,"device_local_id":"own-1"},{"id":6}]})");
    runTask(d->repo->syncNow(false));
    QStringList ids;
    for (const Playlist &row : d->rows())
        ids.append(row.id);
    ids.sort();
    EXPECT_EQ(ids, (QStringList{QStringLiteral("own-1"), QStringLiteral("zelvonet-6")}));
    EXPECT_EQ(d->stored(playlistSecretKey(QStringLiteral("zelvonet-4"))), std::nullopt);
    EXPECT_EQ(d->stored(playlistSecretKey(QStringLiteral("zelvonet-5"))), std::nullopt);
}

TEST_F(ZelvonetAccountTest, OnlyAPassThatPushesUploadsAndOnlyWhenThereIsAnOwnPlaylist)
{
    auto bare = device('f');
    auto owner = device('1');
    // The passes that must not upload run first; an upload they started wrongly would be
    // sent before the upload of the pass after them, which is awaited.
    runTask(bare->repo->syncNow());
    owner->addOwn(QStringLiteral("first"), QStringLiteral("First"), QStringLiteral("panel.test"), QStringLiteral("u"), QStringLiteral("p"));
    runTask(owner->repo->syncNow(false));
    bare->addOwn(QStringLiteral("later"), QStringLiteral("Later"), QStringLiteral("panel.test"), QStringLiteral("u"), QStringLiteral("p"));
    runTask(bare->repo->syncNow());
    runTask(owner->repo->syncNow());
    ASSERT_EQ(awaitPushOf(bare->id(), QStringLiteral("later")).size(), 1);
    ASSERT_EQ(awaitPushOf(owner->id(), QStringLiteral("first")).size(), 1);
    EXPECT_EQ(pushesOf(bare->id()), 1);
    EXPECT_EQ(pushesOf(owner->id()), 1);
}

TEST_F(ZelvonetAccountTest, ForgettingAPlaylistTombstonesItWhateverTheServiceDoes)
{
    enum class Trouble { down, unregistered };
    struct Case
    {
        const char *name;
        Trouble trouble;
        QString localId;
        QStringList tombstones;
    };
    const QList<Case> cases{
        {"an adopted playlist, service down", Trouble::down, QStringLiteral("zelvonet-1"), {QStringLiteral("zelvonet-1"), QStringLiteral("1")}},
        {"an own playlist, service down", Trouble::down, QStringLiteral("own-1"), {QStringLiteral("own-1")}},
        {"an adopted playlist, unregistered", Trouble::unregistered, QStringLiteral("zelvonet-1"), {QStringLiteral("zelvonet-1"), QStringLiteral("1")}},
        {"an own playlist, unregistered", Trouble::unregistered, QStringLiteral("own-1"), {QStringLiteral("own-1")}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        MakerServiceStandIn service;
        setMakerServiceBase(service.base());
        auto uploader = device('2');
        auto here = device('3');
        uploader->addOwn(QStringLiteral("up-1"), QStringLiteral("Shared"), QStringLiteral("panel.test"), QStringLiteral("u"), QStringLiteral("p"));
        const std::optional<LinkCode> code = runTask(uploader->repo->deviceLinkCode());
        ASSERT_TRUE(code);
        runTask(here->repo->deviceLinkClaim(code->code, code->pin));
        runTask(uploader->repo->syncNow());
        waitUntil([&] { return !service.accountPlaylists().isEmpty(); });
        ASSERT_EQ(service.accountPlaylists().size(), 1);
        service.setAnswerText(QStringLiteral("sync"), R"({"playlists":[{"id":1,"device_local_id":"own-1"}]})");

        if (c.trouble == Trouble::down) {
            for (const char *path : {"sync", "playlists"})
                service.setFault(QLatin1String(path), ServiceFault{.drop = true});
        } else {
            runTask(here->secure.remove(ZelvonetRepository::kDeviceKeyKey));
            service.setAnswer(QStringLiteral("register"), QJsonObject{{QStringLiteral("ok"), true}});
        }
        service.clearCalls();
        runTask(here->repo->forgetPlaylist(c.localId, std::nullopt));
        EXPECT_EQ(here->tombstones(), c.tombstones);
        if (c.trouble == Trouble::unregistered) {
            EXPECT_EQ(service.callCount(QStringLiteral("sync")), 0);
            EXPECT_EQ(service.callCount(QStringLiteral("playlists")), 0);
        }
        EXPECT_EQ(service.accountPlaylists().size(), 1) << "nothing was deleted on the account";

        service.clearFault(QStringLiteral("sync"));
        service.clearFault(QStringLiteral("playlists"));
        service.clearAnswer(QStringLiteral("register"));
        service.clearAnswer(QStringLiteral("sync"));
        if (c.localId == QLatin1String("own-1"))
            service.setAnswerText(QStringLiteral("sync"), R"({"playlists":[{"id":1,"device_local_id":"own-1"},{"id":2}]})");
        for (int pass = 0; pass < 2; ++pass)
            runTask(here->repo->syncNow(false));
        EXPECT_FALSE(here->row(QStringLiteral("zelvonet-1"))) << "a forgotten playlist came back";
        setMakerServiceBase(m_service.base());
    }
}

TEST_F(ZelvonetAccountTest, UseHereSwitchesPlaylistsButNeverTheLastOneOff)
{
    auto a = device('4');
    auto b = device('5');
    a->addOwn(QStringLiteral("own-1"), QStringLiteral("One"), QStringLiteral("panel.test"), QStringLiteral("u"), QStringLiteral("p"));
    a->addOwn(QStringLiteral("own-2"), QStringLiteral("Two"), QStringLiteral("panel.test"), QStringLiteral("u"), QStringLiteral("p"));
    linkDevices(*a, *b);
    runTask(a->repo->syncNow());
    waitUntil([&] { return m_service.accountPlaylists().size() == 2; });
    const QList<AccountPlaylist> held = m_service.accountPlaylists();
    ASSERT_EQ(held.size(), 2);
    const QString one = QString::number(held.at(0).id);
    const QString two = QString::number(held.at(1).id);

    EXPECT_TRUE(runTask(b->repo->setPlaylistEnabledHere(one, false)));
    QList<ZelvonetLibraryEntry> library = runTask(b->repo->accountLibrary());
    ASSERT_EQ(library.size(), 2);
    EXPECT_FALSE(library.at(0).enabled);
    EXPECT_TRUE(library.at(1).enabled);
    EXPECT_EQ(library.at(1).name, QStringLiteral("Two"));

    m_service.clearCalls();
    EXPECT_FALSE(runTask(b->repo->setPlaylistEnabledHere(two, false)));
    EXPECT_EQ(m_service.callCount(QStringLiteral("device-playlists")), 0);
    const QList<ServiceCall> asked = m_service.calls(QStringLiteral("sync"));
    ASSERT_EQ(asked.size(), 1);
    EXPECT_TRUE(runTask(b->repo->syncNow()).playlists.size() == 1);
    EXPECT_TRUE(b->row(ZelvonetRepository::localIdFor(two)));
    EXPECT_FALSE(b->row(ZelvonetRepository::localIdFor(one)));
}

TEST_F(ZelvonetAccountTest, ThePinCheckTellsProtectedFromWrongFromUnknown)
{
    auto a = device('6');
    a->addOwn(QStringLiteral("own-1"), QStringLiteral("One"), QStringLiteral("panel.test"), QStringLiteral("u"), QStringLiteral("p"));
    runTask(a->repo->syncNow());
    waitUntil([&] { return !m_service.accountPlaylists().isEmpty(); });
    ASSERT_EQ(m_service.accountPlaylists().size(), 1);
    const qint64 id = m_service.accountPlaylists().first().id;
    m_service.setPlaylistPin(id, QStringLiteral("4321"));
    const QString adopted = ZelvonetRepository::localIdFor(QString::number(id));

    struct Case
    {
        const char *name;
        QString localId;
        std::optional<QString> pin;
        std::optional<PlaylistPinCheck> expected; // none: an error
        PlaylistPinAnswer hook;                   // what the playlists page reads
        int requests; // of each of the two checks
        int fault = 0;
    };
    const QList<Case> cases{
        {"an own playlist asks nothing", QStringLiteral("own-1"), std::nullopt, PlaylistPinCheck{true, false}, PlaylistPinAnswer::ok, 0},
        {"no PIN given: 403", adopted, std::nullopt, PlaylistPinCheck{false, true}, PlaylistPinAnswer::wrongPin, 1},
        {"a wrong PIN: 403", adopted, QStringLiteral("1111"), PlaylistPinCheck{false, true}, PlaylistPinAnswer::wrongPin, 1},
        {"the right PIN", adopted, QStringLiteral("4321"), PlaylistPinCheck{true, true}, PlaylistPinAnswer::ok, 1},
        {"an id the service holds no PIN for: 404", QStringLiteral("zelvonet-999"), std::nullopt, PlaylistPinCheck{true, false},
         PlaylistPinAnswer::ok, 1},
        {"500 is an error", adopted, QStringLiteral("4321"), std::nullopt, PlaylistPinAnswer::failed, 1, 500},
    };
    const std::shared_ptr<ZelvonetRepository> shared(a->repo.get(), [](ZelvonetRepository *) {});
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        if (c.fault)
            m_service.setFault(QStringLiteral("playlist-secret"), ServiceFault{.status = c.fault});
        m_service.clearCalls();
        if (c.expected) {
            EXPECT_EQ(runTask(a->repo->checkPlaylistPin(c.localId, c.pin)), *c.expected);
        } else {
            EXPECT_THROW(runTask(a->repo->checkPlaylistPin(c.localId, c.pin)), HttpError);
        }
        EXPECT_EQ(runTask(checkPlaylistPin(shared, c.localId, c.pin)), c.hook);
        EXPECT_EQ(m_service.callCount(QStringLiteral("playlist-secret")), 2 * c.requests);
        m_service.clearFault(QStringLiteral("playlist-secret"));
    }

    // The PIN that passed goes with the edit; without it the account keeps the old name.
    runTask(a->repo->pushPlaylistEdit(adopted, PlaylistEdit{QStringLiteral("Renamed"), {}, {}, {}, {}, {}, QString()}));
    EXPECT_EQ(m_service.accountPlaylists().first().fields.value(QLatin1String("name")).toString(), QStringLiteral("One"));
    runTask(a->repo->pushPlaylistEdit(adopted, PlaylistEdit{QStringLiteral("Renamed"), {}, {}, {}, {}, {}, QStringLiteral("4321")}));
    EXPECT_EQ(m_service.accountPlaylists().first().fields.value(QLatin1String("name")).toString(), QStringLiteral("Renamed"));
    EXPECT_EQ(m_service.calls(QStringLiteral("playlists")).last().fieldOrder(),
              (QStringList{QStringLiteral("device_id"), QStringLiteral("device_key"), QStringLiteral("method"), QStringLiteral("id"),
                           QStringLiteral("name"), QStringLiteral("pin")}));
}

// --- Device linking ------------------------------------------------------------------------------

// Every message of every category, at debug, while alive.
class EveryLine
{
public:
    EveryLine()
    {
        QMutexLocker locker(&s_mutex);
        s_lines.clear();
        QLoggingCategory::setFilterRules(QStringLiteral("*.debug=true"));
        m_previous = qInstallMessageHandler(&EveryLine::handle);
    }
    ~EveryLine()
    {
        qInstallMessageHandler(m_previous);
        QLoggingCategory::setFilterRules(QString());
    }
    QString text() const
    {
        QMutexLocker locker(&s_mutex);
        return s_lines.join(u'\n');
    }

private:
    static void handle(QtMsgType, const QMessageLogContext &, const QString &text)
    {
        QMutexLocker locker(&s_mutex);
        s_lines.append(text);
    }
    static inline QMutex s_mutex;
    static inline QStringList s_lines;
    QtMessageHandler m_previous = nullptr;
};

TEST_F(ZelvonetAccountTest, AFailedClaimSaysWhy)
{
    enum class Setup { wrongFiveTimes, ownCode, bare404, fullDevice, serviceDown, unregistered };
    struct Case
    {
        const char *name;
        Setup setup;
        LinkError expected;
        bool requestSent = true;
    };
    const QList<Case> cases{
        {"429 with invalid_code after five wrong claims", Setup::wrongFiveTimes, LinkError::tooManyAttempts},
        {"404 with same_device", Setup::ownCode, LinkError::sameDevice},
        {"404 alone", Setup::bare404, LinkError::invalidCode},
        {"too_many_links", Setup::fullDevice, LinkError::tooManyLinks},
        {"no connection", Setup::serviceDown, LinkError::network},
        {"an unregistered device", Setup::unregistered, LinkError::network, false},
    };
    EveryLine log;
    QStringList secrets;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        MakerServiceStandIn service;
        setMakerServiceBase(service.base());
        auto a = device('7');
        auto b = device('8');
        std::optional<LinkCode> code = runTask(a->repo->deviceLinkCode());
        ASSERT_TRUE(code);
        secrets << code->code << code->pin;
        runTask(b->repo->ensureRegistered());
        switch (c.setup) {
        case Setup::wrongFiveTimes:
            for (int i = 0; i < 5; ++i)
                EXPECT_THROW(runTask(b->repo->deviceLinkClaim(code->code, QStringLiteral("000000"))), LinkFailure);
            break;
        case Setup::ownCode:
            code = runTask(b->repo->deviceLinkCode());
            secrets << code->code << code->pin;
            break;
        case Setup::bare404:
            service.setFault(QStringLiteral("device-link"), ServiceFault{.status = 404});
            break;
        case Setup::fullDevice:
            service.setMaxLinks(0);
            break;
        case Setup::serviceDown:
            service.setFault(QStringLiteral("device-link"), ServiceFault{.drop = true});
            break;
        case Setup::unregistered:
            runTask(b->secure.remove(ZelvonetRepository::kDeviceKeyKey));
            service.setAnswer(QStringLiteral("register"), QJsonObject{{QStringLiteral("ok"), true}});
            break;
        }
        service.clearCalls();
        std::optional<LinkError> failed;
        try {
            runTask(b->repo->deviceLinkClaim(code->code, code->pin));
        } catch (const LinkFailure &failure) {
            failed = failure.error();
        }
        EXPECT_EQ(failed, c.expected);
        EXPECT_EQ(service.callCount(QStringLiteral("device-link")) > 0, c.requestSent);
        EXPECT_TRUE(runTask(b->repo->deviceLinkList()).isEmpty());
        setMakerServiceBase(m_service.base());
    }
    EXPECT_EQ(LinkFailure(LinkError::tooManyAttempts).text(), QStringLiteral("LinkFailure(LinkError.tooManyAttempts)"));

    const QString everything = log.text();
    for (const QString &secret : std::as_const(secrets))
        EXPECT_FALSE(everything.contains(secret)) << "a link code or PIN reached the log";
}

TEST_F(ZelvonetAccountTest, LinkedDevicesListEachOtherAndUnlinkDirectLinks)
{
    EveryLine log;
    auto a = device('a');
    auto b = device('b');
    auto c = device('c');
    runTask(a->repo->renameThisDevice(QStringLiteral("Kitchen")));
    const std::optional<LinkCode> first = runTask(a->repo->deviceLinkCode());
    ASSERT_TRUE(first);
    EXPECT_EQ(first->code.size(), 8);
    EXPECT_EQ(runTask(a->repo->deviceLinkCode()), first) << "getting the code again keeps it";
    const std::optional<LinkCode> renewed = runTask(a->repo->deviceLinkCode(true));
    ASSERT_TRUE(renewed);
    EXPECT_NE(renewed, first);
    EXPECT_EQ(m_service.calls(QStringLiteral("device-link")).last().fieldOrder(),
              (QStringList{QStringLiteral("device_id"), QStringLiteral("device_key"), QStringLiteral("action")}));

    EXPECT_EQ(runTask(b->repo->deviceLinkClaim(renewed->code, renewed->pin)), QStringLiteral("Kitchen"));
    EXPECT_EQ(m_service.calls(QStringLiteral("device-link")).last().fieldOrder(),
              (QStringList{QStringLiteral("device_id"), QStringLiteral("device_key"), QStringLiteral("action"), QStringLiteral("code"),
                           QStringLiteral("pin")}));
    const std::optional<LinkCode> bCode = runTask(b->repo->deviceLinkCode());
    EXPECT_EQ(runTask(c->repo->deviceLinkClaim(bCode->code, bCode->pin)), QStringLiteral("Device")) << "b has no name";
    m_service.setDeviceFields(a->id(), QJsonObject{{QStringLiteral("live"), 1}, {QStringLiteral("now_watching"), QStringLiteral("News")}});

    const QList<LinkedDevice> seenFromC = runTask(c->repo->deviceLinkList());
    ASSERT_EQ(seenFromC.size(), 2);
    const auto entryOf = [&](const QString &id) {
        return *std::find_if(seenFromC.begin(), seenFromC.end(), [&](const LinkedDevice &d) { return d.deviceId == id; });
    };
    const LinkedDevice kitchen = entryOf(a->id());
    EXPECT_EQ(kitchen.name, QStringLiteral("Kitchen"));
    EXPECT_FALSE(kitchen.direct) << "c reached the kitchen through b";
    EXPECT_TRUE(kitchen.live);
    EXPECT_EQ(kitchen.nowWatching, QStringLiteral("News"));
    EXPECT_TRUE(entryOf(b->id()).direct);
    EXPECT_EQ(entryOf(b->id()).name, QStringLiteral("Device"));

    EXPECT_FALSE(runTask(c->repo->deviceUnlink(a->id()))) << "only a direct link can be undone";
    EXPECT_TRUE(runTask(c->repo->deviceUnlink(b->id())));
    EXPECT_EQ(m_service.calls(QStringLiteral("device-link")).last().fieldOrder(),
              (QStringList{QStringLiteral("device_id"), QStringLiteral("device_key"), QStringLiteral("action"),
                           QStringLiteral("other_device")}));
    EXPECT_TRUE(runTask(c->repo->deviceLinkList()).isEmpty());

    const QString everything = log.text();
    for (const QString &secret : {first->code, first->pin, renewed->code, renewed->pin, bCode->code, bCode->pin})
        EXPECT_FALSE(everything.contains(secret)) << "a link code or PIN reached the log";
}

// How the answers' lenient fields read, over real requests.
TEST_F(ZelvonetAccountTest, LinkAnswersReadLeniently)
{
    auto d = device('9');
    runTask(d->repo->ensureRegistered());

    m_service.setAnswerText(QStringLiteral("device-link"), R"({"ok":true})");
    EXPECT_EQ(runTask(d->repo->deviceLinkClaim(QStringLiteral("ABC123"), QStringLiteral("123456"))), QStringLiteral("Device"));
    m_service.setAnswerText(QStringLiteral("device-link"), R"({"device":"Kitchen"})");
    EXPECT_EQ(runTask(d->repo->deviceLinkClaim(QStringLiteral("ABC123"), QStringLiteral("123456"))), QStringLiteral("Device"));
    m_service.setAnswerText(QStringLiteral("device-link"), R"({"device":{"name":7}})");
    EXPECT_EQ(runTask(d->repo->deviceLinkClaim(QStringLiteral("ABC123"), QStringLiteral("123456"))), QStringLiteral("7"));

    for (const QByteArray answer : {QByteArray(R"({"code":"ABCD1234","pin":""})"), QByteArray(R"({"code":"ABCD1234"})"),
                                    QByteArray(R"({"pin":"123456"})"), QByteArray("[]")}) {
        m_service.setAnswerText(QStringLiteral("device-link"), answer);
        EXPECT_EQ(runTask(d->repo->deviceLinkCode()), std::nullopt) << answer.constData();
    }
    m_service.setAnswerText(QStringLiteral("device-link"), R"({"code":"ABCD1234","pin":12345})");
    EXPECT_EQ(runTask(d->repo->deviceLinkCode()), (LinkCode{QStringLiteral("ABCD1234"), QStringLiteral("12345")}));

    m_service.setAnswerText(QStringLiteral("device-link"),
                            R"({"devices":[{"device_id":"A1"},{"device_id":"B2","name":" Den ","live":true,"direct":false},)"
                            R"({"device_id":"C3","live":"1","direct":0},7,{"live":2,"direct":null,"now_watching":null}]})");
    const QList<LinkedDevice> devices = runTask(d->repo->deviceLinkList());
    ASSERT_EQ(devices.size(), 4);
    EXPECT_EQ(devices.at(0).name, QStringLiteral("Device"));
    EXPECT_TRUE(devices.at(0).direct);
    EXPECT_FALSE(devices.at(0).live);
    EXPECT_EQ(devices.at(1).name, QStringLiteral(" Den ")) << "names are kept as sent";
    EXPECT_TRUE(devices.at(1).live);
    EXPECT_FALSE(devices.at(1).direct);
    EXPECT_FALSE(devices.at(2).live) << "only true or 1 is live";
    EXPECT_TRUE(devices.at(2).direct) << "only false is not direct";
    EXPECT_EQ(devices.at(3).deviceId, QString());
    EXPECT_FALSE(devices.at(3).live);
    EXPECT_TRUE(devices.at(3).direct);
    EXPECT_EQ(devices.at(3).nowWatching, std::nullopt);

    m_service.setAnswerText(QStringLiteral("device-link"), R"({"devices":{"device_id":"A1"}})");
    EXPECT_TRUE(runTask(d->repo->deviceLinkList()).isEmpty());
    m_service.setAnswerText(QStringLiteral("device-link"), R"({"ok":1})");
    EXPECT_FALSE(runTask(d->repo->deviceUnlink(QStringLiteral("A1")))) << "only the JSON value true confirms";
}

} // namespace
} // namespace zv::test
