// The maker's service as the state layer holds it, against the loopback stand-in.

#include "state/maker_service.h"

#include "app_scope_service_fixture.h"

#include "core/crash/maker_service_base.h"
#include "core/shell/beta_flag.h"
#include "core/shell/my_device_name.h"
#include "support/maker_service_standin.h"
#include "support/xtream_panel.h"

#include <QDir>
#include <QFile>
#include <QLoggingCategory>
#include <QMutex>

namespace zv::test {
namespace {

// Preferences that outlive the test, so the switches never point at a store that is gone.
PreferencesStore &parkedPrefs()
{
    // The directory is declared first so that it is destroyed after the store. In the other order
    // the store could outlive the folder its file belongs to.
    static QTemporaryDir dir;
    static PreferencesStore prefs(dir.filePath(QStringLiteral("parked.json")));
    return prefs;
}

// Every message of every category, debug included, while it is alive.
class EverythingLog
{
public:
    // Empties the text before the handler goes in, because the text is static and would otherwise
    // still hold the lines of an earlier instance. For the same reason two instances must not be
    // alive together.
    EverythingLog()
    {
        QMutexLocker locker(&s_mutex);
        s_text.clear();
        QLoggingCategory::setFilterRules(QStringLiteral("*.debug=true"));
        m_previous = qInstallMessageHandler(&EverythingLog::handle);
    }
    // Puts back the earlier handler and clears the filter rules set above, so later tests log as
    // before.
    ~EverythingLog()
    {
        qInstallMessageHandler(m_previous);
        QLoggingCategory::setFilterRules(QString());
    }
    QString text() const
    {
        QMutexLocker locker(&s_mutex);
        return s_text;
    }

private:
    // Static because Qt takes a plain function pointer, which is also why the text and its lock
    // are static. Messages can come from several threads, hence the lock. The category is written
    // in front of the message so a test can look for it, and a null one becomes empty text.
    static void handle(QtMsgType, const QMessageLogContext &context, const QString &message)
    {
        QMutexLocker locker(&s_mutex);
        s_text += QLatin1String(context.category ? context.category : "") + QLatin1Char(' ') + message + QLatin1Char('\n');
    }
    static inline QMutex s_mutex;
    static inline QString s_text;
    QtMessageHandler m_previous = nullptr;
};

using MakerServiceStateTest = AppScopeServiceTest;

TEST_F(MakerServiceStateTest, HealthAsksTheServiceOnlyWhileTheProviderIsUnreachable)
{
    // The answer is set before the playlist exists, since adding the row can start the health
    // check.
    m_service.setAnswer(QStringLiteral("playlist-status"), {{QStringLiteral("status"), QStringLiteral("expired")}});
    // The provider at this address refuses connections, so the verdict "expired" can only come
    // from the service.
    addRow(QStringLiteral("d"), true, 0, XtreamPanel::refusedBaseUrl());
    EXPECT_TRUE(waitUntil([&] { return c().read(playlistHealthProvider) == PlaylistHealth::expired; }));
    const QList<ServiceCall> asked = m_service.calls(QStringLiteral("playlist-status"));
    ASSERT_EQ(asked.size(), 1);
    // An automatic check must not claim to be forced, so the field is absent from the request
    // altogether.
    EXPECT_FALSE(asked.first().json().contains(QLatin1String("force")));
    EXPECT_EQ(asked.first().status, 200);
}

TEST_F(MakerServiceStateTest, TheLinkAndThePooledGuideComeFromTheOneRepository)
{
    const LinkInfo link = runTask(c().read(linkInfoProvider.future()));
    // Exactly one key was issued, and it is the one the link information carries.
    ASSERT_EQ(m_service.issuedKeys(), QStringList{link.deviceKey});
    EXPECT_EQ(link.deviceId, runTask(c().read(rawDeviceIdProvider.future())));
    const PooledEpgFetch fetch = c().read(pooledEpgFetchProvider);
    const QList<PooledChannelGuide> guides = runTask(fetch(
        link.deviceId, link.deviceKey, QJsonArray{QJsonObject{{QStringLiteral("sid"), QStringLiteral("7")}, {QStringLiteral("name"), QStringLiteral("Seven")}}},
        2));
    ASSERT_EQ(guides.size(), 1);
    EXPECT_EQ(guides.first().streamId, QStringLiteral("7"));
    EXPECT_EQ(guides.first().programmes.size(), 2);
    // Reading the link and fetching a guide took one registration between them, which shows they
    // share the repository and its key. The line below checks that two reads give the same object.
    EXPECT_EQ(m_service.callCount(QStringLiteral("register")), 1);
    EXPECT_EQ(c().read(zelvonetRepositoryProvider), c().read(zelvonetRepositoryProvider));
}

TEST_F(MakerServiceStateTest, NoIssuedKeyReachesThePreferencesTheDatabaseOrTheLog)
{
    // Both are attached to this test's own preferences, so that what the service sends for them
    // ends up in the file searched below.
    BetaFlag::load(*m_prefs);
    MyDeviceName::load(*m_prefs);
    QStringList keys;
    QString log;
    {
        // The capture covers the whole life of the container, from adding the playlist to closing
        // the database. The block has to end before the switches are parked.
        EverythingLog everything;
        addRow(QStringLiteral("p"), true, 0, XtreamPanel::refusedBaseUrl());
        const std::shared_ptr<ZelvonetRepository> service = c().read(zelvonetRepositoryProvider);
        const LinkInfo link = runTask(c().read(linkInfoProvider.future()));
        m_service.setAnswer(QStringLiteral("heartbeat"),
                            {{QStringLiteral("beta"), true}, {QStringLiteral("device_name"), QStringLiteral("Den")}, {QStringLiteral("odd"), 1}});
        HeartbeatArgs args;
        args.playlistHealth = QStringLiteral("unreachable");
        // Carries a user name and password inside an address, as a failed probe might report it.
        // The last check looks for that password in the log.
        args.probeError = QStringLiteral("http://u:p@h/player_api.php?username=u&password=p refused");
        runTask(service->heartbeat(args));
        runTask(service->playlistStatus(true));
        runTask(service->reportPlay(QStringLiteral("Film")));
        const PooledEpgFetch fetch = c().read(pooledEpgFetchProvider);
        runTask(fetch(link.deviceId, link.deviceKey, QJsonArray{QJsonObject{{QStringLiteral("sid"), QStringLiteral("1")}}}, 1));
        // Set after a successful fetch, so the log holds the lines of both a good answer and a
        // failure. The same call must now throw.
        m_service.setFault(QStringLiteral("epg"), ServiceFault{500});
        EXPECT_ANY_THROW(runTask(fetch(link.deviceId, link.deviceKey, QJsonArray{QJsonObject{{QStringLiteral("sid"), QStringLiteral("1")}}}, 1)));
        runTask(service->renameThisDevice(QStringLiteral("Loft")));
        // Deleting the data sits in the middle on purpose: the calls after it use the service
        // again, and by the end a second key has been issued.
        EXPECT_TRUE(runTask(service->deleteAllData()));
        runTask(service->heartbeat({}));
        runTask(service->trendingTitles(QStringLiteral("panel.example")));
        waitUntil([&] { return c().read(playlistHealthProvider) != PlaylistHealth::ok; });
        // Taken while the service still runs. Both keys are kept, because the replaced one must
        // not have leaked either.
        keys = m_service.issuedKeys();
        ASSERT_EQ(keys.size(), 2);
        EXPECT_EQ(runTask(m_secure->read(ZelvonetRepository::kDeviceKeyKey)), keys.last()) << "the secure store holds it";

        // The files are read further down, so pending preferences are written out first and the
        // database is closed after the container has gone. The pointer to the database is fetched
        // beforehand, since the container can no longer supply it once reset.
        m_prefs->flush();
        const std::shared_ptr<AppDatabase> database = c().read(appDatabaseProvider);
        m_container->dispose();
        m_container.reset();
        runTask(database->closeOnce());
        // Read after the shutdown, so its messages are searched too, and inside the block, while
        // the capture still exists.
        log = everything.text();
    }
    BetaFlag::load(parkedPrefs());
    MyDeviceName::load(parkedPrefs());

    QStringList places{m_dir.filePath(QStringLiteral("prefs.json"))};
    // The pattern also matches side files such as a write-ahead log, where SQLite may keep recent
    // rows that are not in the main file.
    for (const QString &name : QDir(m_dir.path()).entryList({QStringLiteral("zelvoview.sqlite*")}, QDir::Files))
        places.append(m_dir.filePath(name));
    // The preferences file is one entry, so a second proves that at least one database file was
    // found and the search is not empty.
    ASSERT_GE(places.size(), 2) << "the database was written";
    for (const QString &path : places) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << qPrintable(path);
        // Searches the raw bytes, so a key would be found in whatever table or setting it was
        // stored.
        const QByteArray bytes = file.readAll();
        for (const QString &key : keys)
            EXPECT_FALSE(bytes.contains(key.toUtf8())) << qPrintable(path);
    }
    // Shows that the capture worked. With an empty log the checks that follow would pass without
    // proving anything.
    EXPECT_TRUE(log.contains(QLatin1String("zv.service"))) << "the service's lines were captured";
    for (const QString &key : keys)
        EXPECT_FALSE(log.contains(key)) << qPrintable(log);
    EXPECT_FALSE(log.contains(QLatin1String("password=p")));
}

} // namespace
} // namespace zv::test
