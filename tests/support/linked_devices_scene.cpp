#include "support/linked_devices_scene.h"

#include "core/crash/maker_service_base.h"
#include "core/prefs/preferences_store.h"
#include "core/reactive/provider_container.h"
#include "core/reactive/qml_container_link.h"
#include "core/secure/memory_secure_backend.h"
#include "core/secure/secure_store.h"
#include "data/database/app_database.h"
#include "state/active_content.h"
#include "state/state_spine.h"
#include "support/maker_service_standin.h"
#include "support/run_task.h"

#include <QJsonObject>
#include <QVariantMap>

#include <QQmlEngine>
#include <QTemporaryDir>

#include <list>
#include <memory>

namespace zv::test {
namespace {

// One device against the service stand-in.
struct LinkedDevicesWorld
{
    LinkedDevicesWorld() : prefs(home.filePath(QStringLiteral("preferences.json"))), secure(std::make_unique<MemorySecureBackend>())
    {
        setMakerServiceBase(service.base());
        AppDatabaseOptions db;
        db.directory = home.path();
        container = std::make_unique<ProviderContainer>(std::vector<Override>{
            appDatabaseOptionsProvider.overrideWithValue(db),
            secureStorageProvider.overrideWithValue(&secure),
            preferencesStoreProvider.overrideWithValue(&prefs),
        });
    }
    ~LinkedDevicesWorld()
    {
        container.reset();
        setMakerServiceBase(QUrl());
    }

    QTemporaryDir home;
    MakerServiceStandIn service;
    PreferencesStore prefs;
    SecureStore secure;
    std::unique_ptr<ProviderContainer> container;
};

class LinkedDevicesScene : public QObject
{
    Q_OBJECT
public:
    explicit LinkedDevicesScene(QQmlEngine *engine) : QObject(engine), m_engine(engine) {}

    Q_INVOKABLE void setUp()
    {
        m_worlds.emplace_back(std::make_unique<LinkedDevicesWorld>());
        QmlContainerLink::attach(*m_engine, m_worlds.back()->container.get());
    }

    // Devices of the account as the page's next load lists them, each a map of "id", "name",
    // optional "watching" and "via" (the id of the device it is linked through; none: linked
    // with this one).
    Q_INVOKABLE void linkDevices(const QVariantList &devices)
    {
        LinkedDevicesWorld &world = *m_worlds.back();
        const QString self = runTask(world.container->read(rawDeviceIdProvider.future()));
        for (const QVariant &entry : devices) {
            const QVariantMap device = entry.toMap();
            const QString id = device.value(QStringLiteral("id")).toString();
            QJsonObject fields{{QStringLiteral("name"), device.value(QStringLiteral("name")).toString()}};
            if (device.contains(QStringLiteral("watching")))
                fields.insert(QStringLiteral("now_watching"), device.value(QStringLiteral("watching")).toString());
            world.service.setDeviceFields(id, fields);
            const QString via = device.value(QStringLiteral("via")).toString();
            world.service.link(via.isEmpty() ? self : via, id);
        }
    }
    // Another device's code and PIN as the service holds them: {"code", "pin"}; it is named
    // `name` in the lists and claims of others.
    Q_INVOKABLE QVariantMap otherDevice(const QString &id, const QString &name)
    {
        MakerServiceStandIn &service = m_worlds.back()->service;
        service.setDeviceFields(id, {{QStringLiteral("name"), name}});
        const auto [code, pin] = service.linkCodeOf(id);
        return {{QStringLiteral("code"), code}, {QStringLiteral("pin"), pin}};
    }
    // Unlink requests the service received, by the other device's id.
    Q_INVOKABLE QStringList unlinked() const
    {
        QStringList ids;
        for (const ServiceCall &call : m_worlds.back()->service.calls(QStringLiteral("device-link"))) {
            if (call.json().value(QLatin1String("action")).toString() == QLatin1String("unlink"))
                ids.append(call.json().value(QLatin1String("other_device")).toString());
        }
        return ids;
    }

private:
    QQmlEngine *m_engine;
    // Kept until the scene goes, so a page that outlives its test still finds its container.
    std::list<std::unique_ptr<LinkedDevicesWorld>> m_worlds;
};

} // namespace

void registerLinkedDevicesScene()
{
    static const bool registered = [] {
        qmlRegisterSingletonType<LinkedDevicesScene>("ZelvoViewTest", 1, 0, "LinkedDevicesScene",
                                                     [](QQmlEngine *e, QJSEngine *) -> QObject * { return new LinkedDevicesScene(e); });
        return true;
    }();
    Q_UNUSED(registered);
}

} // namespace zv::test

#include "linked_devices_scene.moc"
