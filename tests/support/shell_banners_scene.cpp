#include "support/shell_banners_scene.h"

#include "core/crash/maker_service_base.h"
#include "core/prefs/preferences_store.h"
#include "core/reactive/provider_container.h"
#include "core/reactive/qml_container_link.h"
#include "core/secure/memory_secure_backend.h"
#include "core/secure/secure_store.h"
#include "data/database/app_database.h"
#include "data/device/device_repository.h"
#include "state/maker_service.h"
#include "state/state_spine.h"
#include "support/maker_service_standin.h"
#include "support/run_task.h"

#include <QQmlEngine>
#include <QTemporaryDir>

#include <list>
#include <memory>

namespace zv::test {
namespace {

struct ShellBannersWorld
{
    // `id` empty and `registered` false: no id is known.
    ShellBannersWorld(const QString &id, bool registered)
        : prefs(home.filePath(QStringLiteral("preferences.json")))
        , secure(std::make_unique<MemorySecureBackend>())
    {
        AppDatabaseOptions db;
        db.directory = home.path();
        std::vector<Override> overrides{
            appDatabaseOptionsProvider.overrideWithValue(db),
            secureStorageProvider.overrideWithValue(&secure),
            preferencesStoreProvider.overrideWithValue(&prefs),
        };
        // The base address and the stored id are in place before the container exists, so its
        // providers cannot read an earlier state. Link info is not overridden in this case, which
        // leaves the real provider at work.
        if (registered) {
            setMakerServiceBase(service.base());
            runTask(secure.write(DeviceRepository::idKey, id));
        } else {
            // Here the link info is a fixed value, so the banners get their identity without a
            // registration. An empty id stands for no known identity.
            overrides.push_back(linkInfoProvider.overrideWithValue(LinkInfo{id, QString()}));
        }
        container = std::make_unique<ProviderContainer>(std::move(overrides));
    }
    ~ShellBannersWorld()
    {
        std::shared_ptr<AppDatabase> opened;
        // Asks first, because reading the provider would open a database just to close it again. A
        // test that never touched the database skips the close.
        if (container->contains(appDatabaseProvider))
            opened = container->read(appDatabaseProvider);
        // The container goes before the database is closed, so no provider is left using a closed
        // one.
        container->dispose();
        container.reset();
        if (opened)
            runTask(opened->closeOnce());
        // The service base is one setting for the whole process, so it is cleared here for
        // whatever runs next.
        setMakerServiceBase(QUrl());
    }

    QTemporaryDir home;
    MakerServiceStandIn service;
    PreferencesStore prefs;
    SecureStore secure;
    std::unique_ptr<ProviderContainer> container;
};

class ShellBannersScene : public QObject
{
    Q_OBJECT
public:
    explicit ShellBannersScene(QQmlEngine *engine) : QObject(engine), m_engine(engine) {}

    // A device whose identity is `id` with no key.
    Q_INVOKABLE void setUp(const QString &id)
    {
        // The new world goes to the end of the list, which is where keyOf() looks.
        m_worlds.emplace_back(std::make_unique<ShellBannersWorld>(id, false));
        QmlContainerLink::attach(*m_engine, m_worlds.back()->container.get());
    }
    // A device with the stored id `id` that registers with the stand-in.
    Q_INVOKABLE void setUpRegistered(const QString &id)
    {
        m_worlds.emplace_back(std::make_unique<ShellBannersWorld>(id, true));
        QmlContainerLink::attach(*m_engine, m_worlds.back()->container.get());
    }
    // The key the stand-in issued to `id`; empty before the registration.
    Q_INVOKABLE QString keyOf(const QString &id) const { return m_worlds.back()->service.keyOf(id); }

private:
    QQmlEngine *m_engine;
    // Kept until the scene goes, so a view that outlives its test still finds its container.
    std::list<std::unique_ptr<ShellBannersWorld>> m_worlds;
};

} // namespace

void registerShellBannersScene()
{
    // Registers once per process; further calls change nothing.
    static const bool registered = [] {
        qmlRegisterSingletonType<ShellBannersScene>("ZelvoViewTest", 1, 0, "ShellBannersScene",
                                                    [](QQmlEngine *e, QJSEngine *) -> QObject * { return new ShellBannersScene(e); });
        return true;
    }();
    Q_UNUSED(registered);
}

} // namespace zv::test

#include "shell_banners_scene.moc"
