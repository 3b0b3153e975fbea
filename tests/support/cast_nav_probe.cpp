/*
 * Lets a QML test drive a CastNavState without a real receiver. The probe's container swaps the
 * Cast service for one whose state can be set directly; announce() and clear() set it, and the
 * attached state object follows.
 */
#include "support/cast_nav_probe.h"

#include "core/async/clock.h"
#include "core/reactive/provider_container.h"
#include "features/cast/cast_nav_state.h"
#include "state/cast_service_provider.h"

#include <QQmlEngine>

#include <memory>

namespace zv::test {

namespace {

// The service's state is what the button follows; here the test sets it, as a load would.
class AnnouncedCastService : public CastService
{
public:
    using CastService::CastService;
    void announce(std::optional<CastTarget> device) { setState(std::move(device)); }
};

class CastNavProbe : public QObject
{
    Q_OBJECT
public:
    explicit CastNavProbe(QObject *parent) : QObject(parent)
    {
        std::vector<Override> overrides;
        // The override goes in before the container exists, so the first read already creates the
        // test's service.
        overrides.push_back(castServiceProvider.overrideWith([](Ref &) -> std::unique_ptr<CastService> {
            CastServiceParts parts;
            parts.relay = makeIdleCastRelay();
            parts.clock = &systemClock();
            return std::make_unique<AnnouncedCastService>(std::move(parts));
        }));
        m_container = std::make_unique<ProviderContainer>(overrides);
    }
    ~CastNavProbe() override
    {
        // The state object is attached to the container, so it goes before the container is
        // disposed. Deleting a null pointer is harmless when state() was not called.
        delete m_state.data();
        m_container->dispose();
    }

    // One per probe, attached to the probe's container.
    Q_INVOKABLE QObject *state()
    {
        if (!m_state) {
            m_state = new CastNavState(this);
            // Keeps the QML engine from collecting an object that this class deletes itself.
            QQmlEngine::setObjectOwnership(m_state, QQmlEngine::CppOwnership);
            m_state->attach(*m_container);
        }
        return m_state;
    }
    Q_INVOKABLE void announce(const QString &name)
    {
        service().announce(CastTarget{QStringLiteral("Chromecast-1"), name, QStringLiteral("192.0.2.10"), 8009});
    }
    Q_INVOKABLE void clear() { service().announce(std::nullopt); }

private:
    AnnouncedCastService &service()
    {
        // The cast holds because the override above builds this very type.
        return static_cast<AnnouncedCastService &>(m_container->read(castServiceProvider.notifier()));
    }

    std::unique_ptr<ProviderContainer> m_container;
    QPointer<CastNavState> m_state;
};

} // namespace

void registerCastNavProbe()
{
    // A static's initialiser runs once, so repeated calls register the type once.
    static const bool registered = [] {
        qmlRegisterSingletonType<CastNavProbe>("ZelvoViewTest", 1, 0, "CastNavProbe",
                                               [](QQmlEngine *e, QJSEngine *) -> QObject * { return new CastNavProbe(e); });
        return true;
    }();
    Q_UNUSED(registered);
}

} // namespace zv::test

#include "cast_nav_probe.moc"
