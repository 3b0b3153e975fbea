/*
 * Sets up the world a shared channel page needs: a container over a database, keychain and
 * preferences in a temporary folder, with two playlists stored. The scene keeps a list of such
 * worlds, and its methods work on the newest, so setUp() has to run before launch() or
 * favouritePlaylists(). Launch objects stay with the world that was current when they were made.
 * Database work runs to its end inside the call, so QML sees finished results.
 */
#include "support/shared_channel_scene.h"

#include "core/prefs/preferences_store.h"
#include "core/reactive/provider_container.h"
#include "core/reactive/qml_container_link.h"
#include "core/secure/memory_secure_backend.h"
#include "core/secure/secure_store.h"
#include "data/database/app_database.h"
#include "data/repositories/favourites_repository.h"
#include "features/friends/shared_channel_controller.h"
#include "state/active_content.h"
#include "state/state_spine.h"
#include "support/run_task.h"

#include <QQmlEngine>
#include <QTemporaryDir>

#include <list>
#include <memory>

namespace zv::test {
namespace {

// One test's surroundings. The container holds raw pointers to prefs, secure and clock, which are
// declared before it and so outlive it.
struct SharedChannelWorld
{
    // home has to be the first member, because the path of the preferences file is taken from it
    // here.
    SharedChannelWorld() : prefs(home.filePath(QStringLiteral("preferences.json"))), secure(std::make_unique<MemorySecureBackend>())
    {
        AppDatabaseOptions db;
        db.directory = home.path();
        container = std::make_unique<ProviderContainer>(std::vector<Override>{
            appDatabaseOptionsProvider.overrideWithValue(db),
            secureStorageProvider.overrideWithValue(&secure),
            preferencesStoreProvider.overrideWithValue(&prefs),
            sharedChannelClockProvider.overrideWithValue(static_cast<Clock *>(&clock)),
        });
        // Playlist "p" is the active one at position 0, and "b" is inactive at position 1.
        addPlaylist(QStringLiteral("p"), true, 0);
        addPlaylist(QStringLiteral("b"), false, 1);
        // Reading the active playlist starts its load, which finishes later. The constructor waits
        // until a loaded value that really holds a playlist is there, so a page opened right after
        // setUp() does not meet the loading state.
        waitUntil([this] {
            const auto active = container->read(activePlaylistProvider);
            return active.hasValue() && !active.isLoading() && active.valueOrNull()->has_value();
        });
    }
    ~SharedChannelWorld()
    {
        // Takes a share of the database while the container can still be read. The container goes
        // next, so its providers no longer use the database when it is closed. The read opens
        // nothing new, as addPlaylist() has already opened it.
        std::shared_ptr<AppDatabase> opened = container->read(appDatabaseProvider);
        container->dispose();
        container.reset();
        runTask(opened->closeOnce());
    }
    void addPlaylist(const QString &id, bool active, qint64 position)
    {
        PlaylistsCompanion row;
        row.id = id;
        // The id also serves as the name, and position doubles as the creation time, so the two
        // orders agree.
        row.name = id;
        row.type = QStringLiteral("xtream");
        row.serverUrl = OptText(QStringLiteral("http://h.example"));
        row.isActive = active;
        row.createdAt = position;
        row.position = position;
        // Runs the write to its end, so the playlists are stored before the constructor starts
        // waiting for the active one.
        runTask(container->read(appDatabaseProvider)->upsertPlaylist(row));
    }

    QTemporaryDir home;
    PreferencesStore prefs;
    SecureStore secure;
    // In milliseconds. now() in the scene gives the same moment in seconds, so the two numbers
    // have to change together.
    FakeClock clock{1'800'000'000'000};
    std::unique_ptr<ProviderContainer> container;
    std::list<std::unique_ptr<SharedChannelLaunch>> launches;
};

class SharedChannelScene : public QObject
{
    Q_OBJECT
    // The clock's time in whole seconds.
    Q_PROPERTY(double now READ now CONSTANT FINAL)
public:
    explicit SharedChannelScene(QQmlEngine *engine) : QObject(engine), m_engine(engine) {}

    // A fixed number, which fits the CONSTANT property: QML reads it without expecting a change
    // signal.
    double now() const { return 1'800'000'000; }

    Q_INVOKABLE void setUp()
    {
        // Earlier worlds stay in the list, and the engine is pointed at the new container.
        m_worlds.emplace_back(std::make_unique<SharedChannelWorld>());
        QmlContainerLink::attach(*m_engine, m_worlds.back()->container.get());
    }

    // A page's launch: channel 1001 named `name` of `playlistId` (none when empty), shared by
    // `sharedBy`, with the programme `title` from `start` to `end` (seconds from now) unless
    // `title` is empty.
    Q_INVOKABLE QObject *launch(const QString &name, const QString &playlistId, const QString &sharedBy, const QString &title,
                                double start, double end)
    {
        LiveChannel::Fields fields;
        fields.streamId = QStringLiteral("1001");
        fields.name = name;
        fields.categoryId = QStringLiteral("3");
        // Left unset rather than empty when no playlist is given, so the channel belongs to none.
        if (!playlistId.isEmpty())
            fields.playlistId = playlistId;
        std::optional<SharedProgramme> programme;
        // start and end are offsets from now(): -600 and 1200 give a programme from 1'799'999'400
        // to 1'800'001'200, one that is running at the fake time.
        if (!title.isEmpty())
            programme = SharedProgramme{title, qint64(now() + start), qint64(now() + end)};
        SharedChannelWorld &world = *m_worlds.back();
        world.launches.push_back(std::make_unique<SharedChannelLaunch>(LiveChannel(fields), sharedBy, programme));
        // The world keeps it; QML must not collect it.
        QQmlEngine::setObjectOwnership(world.launches.back().get(), QQmlEngine::CppOwnership);
        return world.launches.back().get();
    }
    // The playlist ids the stored channel favourites are kept under.
    Q_INVOKABLE QStringList favouritePlaylists()
    {
        SharedChannelWorld &world = *m_worlds.back();
        QStringList ids;
        // Reads the stored rows and not what a page shows, in the order the repository returns
        // them. An id appears once for each favourite kept under it.
        for (const Favourite &row : runTask(world.container->read(favouritesRepositoryProvider)->ordered(QStringLiteral("channel"))))
            ids.append(row.playlistId);
        return ids;
    }

private:
    QQmlEngine *m_engine;
    // Kept until the scene goes, so a page that outlives its test still finds its container.
    std::list<std::unique_ptr<SharedChannelWorld>> m_worlds;
};

} // namespace

void registerSharedChannelScene()
{
    // The static keeps a second call from registering the type again.
    static const bool registered = [] {
        qmlRegisterSingletonType<SharedChannelScene>("ZelvoViewTest", 1, 0, "SharedChannelScene",
                                                     [](QQmlEngine *e, QJSEngine *) -> QObject * { return new SharedChannelScene(e); });
        return true;
    }();
    Q_UNUSED(registered);
}

} // namespace zv::test

#include "shared_channel_scene.moc"
