/*
 * Mirrors one stored preference into value and writes choices back to the same container.
 * Completion attaches to the engine's container, and so does each later containerChanged that
 * brings one; attach binds a ViewRef whose callback, rebuild, reads the preference and signals
 * only a real change. set leaves m_value alone and relies on rebuild to bring the new value.
 */
#include "widgets/own_keyboard_switch.h"

#include "core/reactive/provider_container.h"
#include "core/reactive/qml_container_link.h"
#include "core/reactive/view_ref.h"
#include "state/preference_switches.h"

#include <QLoggingCategory>

namespace zv {

namespace {

Q_LOGGING_CATEGORY(lcOwnKeyboard, "zv.widgets.keyboard")

// The desktop is never a TV.
constexpr bool kTvFlag = false;

} // namespace

OwnKeyboardSwitch::OwnKeyboardSwitch(QObject *parent) : QObject(parent) {}

OwnKeyboardSwitch::~OwnKeyboardSwitch() = default;

void OwnKeyboardSwitch::componentComplete()
{
    QQmlEngine *engine = qmlEngine(this);
    // An object not created by a QML engine has none and stays unattached unless attach is called
    // directly.
    if (!engine)
        return;
    QmlContainerLink &link = QmlContainerLink::of(*engine);
    connect(&link, &QmlContainerLink::containerChanged, this, [this, &link] {
        if (link.container())
            attach(*link.container());
    });
    // The signal reports later changes only, so a container that is already there is attached
    // here.
    if (link.container())
        attach(*link.container());
}

void OwnKeyboardSwitch::attach(ProviderContainer &container)
{
    m_container = &container;
    m_ref = std::make_unique<ViewRef>(container);
    m_ref->bind([this] { rebuild(); });
}

void OwnKeyboardSwitch::rebuild()
{
    // Starting from the flag makes a throwing watch end in the fallback, not in the former value.
    bool next = kTvFlag;
    try {
        next = m_ref->watch(ownKeyboardProvider);
    } catch (const std::exception &e) {
        qCWarning(lcOwnKeyboard) << "own keyboard switch unreadable:" << e.what();
    }
    if (next == m_value)
        return;
    m_value = next;
    Q_EMIT valueChanged();
}

void OwnKeyboardSwitch::set(bool on)
{
    // m_container is a QPointer: once the container is destroyed it reads null and store drops the
    // choice silently.
    store(m_container, on);
}

bool OwnKeyboardSwitch::read(ProviderContainer *container)
{
    if (!container)
        return kTvFlag;
    try {
        return container->read(ownKeyboardProvider);
    } catch (const std::exception &e) {
        qCWarning(lcOwnKeyboard) << "own keyboard switch unreadable:" << e.what();
        return kTvFlag;
    }
}

void OwnKeyboardSwitch::store(ProviderContainer *container, bool on)
{
    if (!container)
        return;
    try {
        container->read(ownKeyboardProvider.notifier()).set(on);
    } catch (const std::exception &e) {
        qCWarning(lcOwnKeyboard) << "own keyboard switch not stored:" << e.what();
    }
}

} // namespace zv
